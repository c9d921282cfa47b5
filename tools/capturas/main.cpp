// capturas: a developer's look at the whole interface without clicking through it. Builds a demo
// installation in a temporary folder, opens every window that exists in its usual states and
// writes one PNG per window and state. Run with QT_QPA_PLATFORM=offscreen on a machine without a
// display.
//
//   capturas [CARPETA]     (default: ./capturas)
//
// The windows are a table: a name (the window's object name, and the PNG's), the factory that
// builds the window on the demo installation, and the further states shot under their own names.
#include "analysis/analysisselection.h"
#include "core/job.h"
#include "core/prompter.h"
#include "core/sessionstate.h"
#include "demo/showcase.h"
#include "reports/cardsheet.h"
#include "reports/exportfile.h"
#include "reports/reportgenerator.h"
#include "storage/database.h"
#include "storage/installer.h"
#include "storage/startup.h"
#include "ui/analysis/analyzewindow.h"
#include "ui/analysis/dayexplanationwindow.h"
#include "ui/catalogs/departmentswindow.h"
#include "ui/catalogs/divisionswindow.h"
#include "ui/catalogs/employeedetailwindow.h"
#include "ui/catalogs/employeeswindow.h"
#include "ui/catalogs/eventaddwindow.h"
#include "ui/catalogs/eventfilterwindow.h"
#include "ui/catalogs/eventswindow.h"
#include "ui/catalogs/groupchangewizard.h"
#include "ui/catalogs/holidaydetailwindow.h"
#include "ui/catalogs/holidayswindow.h"
#include "ui/catalogs/overtimeeditor.h"
#include "ui/catalogs/permitdetailwindow.h"
#include "ui/catalogs/permitfilterwindow.h"
#include "ui/catalogs/permitswindow.h"
#include "ui/catalogs/scheduleextendededitor.h"
#include "ui/catalogs/schedulehourseditor.h"
#include "ui/catalogs/schedulekindchooser.h"
#include "ui/catalogs/schedulenormaleditor.h"
#include "ui/catalogs/schedulewindow.h"
#include "ui/help/helpwindow.h"
#include "ui/import/employeeimportwindow.h"
#include "ui/import/importwindow.h"
#include "ui/main/aboutwindow.h"
#include "ui/main/auditwindow.h"
#include "ui/main/loginwindow.h"
#include "ui/main/logowindow.h"
#include "ui/main/mainwindow.h"
#include "ui/main/optionbar.h"
#include "ui/main/waitwindow.h"
#include "ui/options/configwindow.h"
#include "ui/options/nomipaqfolderdialog.h"
#include "ui/reports/cardcanvas.h"
#include "ui/reports/carddesigner.h"
#include "ui/reports/cardviewer.h"
#include "ui/reports/dashboardwindow.h"
#include "ui/reports/exportprocesswindow.h"
#include "ui/reports/previewwindow.h"
#include "ui/reports/reportwizard.h"
#include "ui/users/userdetailwindow.h"
#include "ui/users/userswindow.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QSettings>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTextStream>
#include <QToolBox>
#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <thread>

using namespace marcora;

namespace {

// Pumps the event loop five times, each round also delivering events already posted, so layouts,
// resizes and paints triggered by a show() or a page change are handled before a widget is
// grabbed. Events that post further events need the extra rounds, and the count is fixed at five
// rather than looping until the queue is empty.
void settle()
{
    for (int i = 0; i < 5; ++i) {
        QApplication::processEvents();
        QApplication::sendPostedEvents();
    }
}

// Writes the PNGs into one folder and remembers what it wrote.
class Camera
{
public:
    // The folder must already exist, because save() does not create it; main calls mkpath on it
    // before building the Camera.
    explicit Camera(QString folder) : m_folder(std::move(folder)) {}

    // Showing first and then settling lets the widget be laid out and painted, so the grab
    // captures the window as it appears on screen rather than a widget that has not been laid out
    // yet.
    void shot(QWidget* w, const QString& name)
    {
        w->show();
        settle();
        save(w, name);
    }
    // A widget already on screen that show() would disturb (a popup menu).
    void save(QWidget* w, const QString& name)
    {
        // For example, the folder /tmp/capturas with the name frm_Main_2 gives
        // /tmp/capturas/frm_Main_2.png. A second shot under the same name writes to the same path
        // again.
        const QString file = QDir(m_folder).filePath(name + QStringLiteral(".png"));
        // grab() renders the widget into a pixmap. A failed save is only reported on stderr: the
        // run goes on, and the file is left out of the written list.
        if (w->grab().save(file))
            m_written << file;
        else
            std::fprintf(stderr, "No se pudo escribir %s\n", qPrintable(file));
    }
    // Paths in the order they were written; main prints them to stdout once every capture has run.
    const QStringList& written() const { return m_written; }

private:
    QString m_folder;
    QStringList m_written;
};

// What every factory may use: the demo session, a prompter that answers nothing, the main window
// as parent, and the camera for further states.
struct Scene
{
    // All four members are references, so a Scene must not outlive the objects in main that they
    // point to; main builds it inside the block where the main window lives.
    core::SessionState& session;
    core::Prompter& prompter;
    ui::MainWindow& main;
    Camera& camera;
    // The login window's own session, so the demo administrator stays logged in for the others.
    core::SessionState loginSession = {};
};

// One row of the table. An empty name means main takes no first shot, so the states function takes
// every picture itself under the names it chooses.
struct Capture
{
    QString name;
    // May return nullptr when the demo data cannot support the window; main then skips the row
    // entirely, including its states.
    std::function<std::unique_ptr<QWidget>(Scene&)> make;
    // Further states of the same window (its pages, its child dialogs), each shot under its own name.
    std::function<void(QWidget&, Scene&)> states = {};
};

// A list window opened from the main window keeps its own frame, as the menus open it.
template <typename W> std::unique_ptr<QWidget> listWindow(Scene& s)
{
    // W must accept the prompter and a parent widget. Setting Qt::Window turns a widget that has
    // the main window as its parent into a top-level window instead of drawing it inside the main
    // window.
    auto w = std::make_unique<W>(s.prompter, &s.main);
    w->setWindowFlag(Qt::Window);
    return w;
}

// Checks done before each round, then processes events for at most 50 ms and sleeps 20 ms. With
// 200 rounds, this gives up after about 200 × 70 ms = 14 s. It does not report a timeout, so the
// caller takes its shot either way.
void waitUntil(const std::function<bool()>& done, int rounds)
{
    for (int i = 0; i < rounds && !done(); ++i) {
        QApplication::processEvents(QEventLoop::AllEvents, 50);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

// Pages are shot starting from index 1; the state already shot by main as frm_Main is not
// repeated. A bar with four pages gives frm_Main_1 to frm_Main_3.
void mainWindowStates(QWidget& w, Scene& s)
{
    auto& main = static_cast<ui::MainWindow&>(w);
    if (QToolBox* bar = main.optionBar()) {
        for (int i = 1; i < bar->count(); ++i) {
            bar->setCurrentIndex(i);
            s.camera.shot(&main, QStringLiteral("frm_Main_%1").arg(i));
        }
    }
    // A read-only user, as the level rules show the bar.
    const int level = s.session.CurrentUserLevel;
    s.session.CurrentUserLevel = 1;
    main.refreshAll();
    main.optionBar()->setCurrentIndex(1);
    s.camera.shot(&main, QStringLiteral("frm_Main_nivel1"));
    s.session.CurrentUserLevel = level;
    main.refreshAll();

    // The administrator's "Opciones" menu, with the entry that brings an older installation over.
    if (auto* menu = main.findChild<QMenu*>(QStringLiteral("mnu_Opciones"))) {
        // The menu opens at the main window's top-left corner in global coordinates. It is saved
        // rather than shot, because the popup is already visible, and it is hidden afterwards so
        // it cannot cover later shots.
        menu->popup(main.mapToGlobal(QPoint(0, 0)));
        settle();
        s.camera.save(menu, QStringLiteral("mnu_Opciones"));
        menu->hide();
    }
}

// Division 1, Monday 4 March to Sunday 10 March 2024. The analysis uses this copy while the
// reports and the dashboard use demoWeek(), so both functions must keep the same dates for the
// reports to cover the week that was analysed.
analysis::AnalysisSelection demoWeekForAnalysis()
{
    analysis::AnalysisSelection sel;
    sel.division = 1;
    sel.firstDate = QDate(2024, 3, 4);
    sel.lastDate = QDate(2024, 3, 10);
    return sel;
}

// Same division and dates as demoWeekForAnalysis(), but in the selection type the report classes
// take.
reports::ReportSelection demoWeek()
{
    reports::ReportSelection sel;
    sel.division = 1;
    sel.firstDate = QDate(2024, 3, 4);
    sel.lastDate = QDate(2024, 3, 10);
    return sel;
}

// The report wizard with `row` chosen, moved on to the page numbered `page`.
std::function<std::unique_ptr<QWidget>(Scene&)> wizardAt(int row, const char* page)
{
    // The page text is compared against the wizard's currentPage(). The wizard advances at most
    // five times, so if the page is never reached, the wizard is returned on whatever page five
    // clicks reach. For example, wizardAt(21, "04") picks row 21 and clicks Next until page "04"
    // is showing.
    return [row, page](Scene& s) {
        auto wiz = std::make_unique<ui::ReportWizard>(s.prompter, &s.main);
        wiz->findChild<QListWidget*>(QStringLiteral("lst_Report"))->setCurrentRow(row);
        for (int i = 0; i < 5 && wiz->currentPage() != QLatin1String(page); ++i)
            wiz->nextClicked();
        return wiz;
    };
}

// An export process window while running: the work holds at 37 of 100 until cancelled.
Capture exportRunning(const QString& name)
{
    // The row has no name, so main takes no shot on creation; the states function shows the
    // window, waits, and shoots it under the name given here. The work reports 37 of 100, then
    // polls for cancellation every 10 ms, so the window stays in its running state for the shot.
    return {QString(),
            [name](Scene& s) {
                return std::make_unique<ui::ExportProcessWindow>(
                    name, QStringLiteral("/home/nomina/exportaciones/incapacidades_marzo_2024.txt"),
                    [](core::Prompter&, core::JobContext& job) {
                        job.progress(37, 100, QStringLiteral("Registros Exportados: 37"));
                        while (!job.cancelRequested())
                            std::this_thread::sleep_for(std::chrono::milliseconds(10));
                        return int(reports::ExportOutcome::Cancelled);
                    },
                    s.prompter, &s.main);
            },
            [name](QWidget& w, Scene& s) {
                auto& proc = static_cast<ui::ExportProcessWindow&>(w);
                proc.show();
                // About twenty settle rounds with 10 ms sleeps give the work time to report its
                // progress of 37 before the picture is taken.
                for (int i = 0; i < 20; ++i) {
                    settle();
                    std::this_thread::sleep_for(std::chrono::milliseconds(10));
                }
                s.camera.shot(&proc, name);
                // Clicking Cancel makes cancelRequested() true, which ends the work's loop. The
                // wait then allows up to 500 × 10 ms ≈ 5 s for the window to finish before main's
                // unique_ptr destroys it.
                proc.findChild<QPushButton*>(QStringLiteral("btn_Cancel"))->click();
                for (int i = 0; i < 500 && !proc.isFinished(); ++i) {
                    settle();
                    std::this_thread::sleep_for(std::chrono::milliseconds(10));
                }
            }};
}

// The demo week's cards, for the card viewer and designer.
QList<reports::CardSheet::Row> demoCards(Scene& s)
{
    // If loading the demo week fails, the list is cleared, so callers see an empty list and return
    // nullptr, skipping their capture.
    reports::CardSheet cards(s.session, s.prompter);
    QList<reports::CardSheet::Row> rows;
    if (!cards.load(demoWeek(), true, 0, rows))
        rows.clear();
    return rows;
}

std::function<std::unique_ptr<QWidget>(Scene&)> cardViewer(bool complete)
{
    // true selects the full default card layout and its title; false selects the default labels
    // layout. No rows means no viewer, and the capture is skipped.
    return [complete](Scene& s) -> std::unique_ptr<QWidget> {
        const auto rows = demoCards(s);
        if (rows.isEmpty())
            return nullptr;
        reports::CardDocument doc;
        doc.title = reports::CardSheet::title(complete);
        doc.layout = complete ? reports::CardTemplate::defaultCard() : reports::CardTemplate::defaultLabels();
        doc.rows = rows;
        auto viewer = std::make_unique<ui::CardViewer>(doc, QString(), s.prompter, &s.main);
        viewer->resize(1000, 700);
        return viewer;
    };
}

QList<Capture> captures()
{
    // Captured by value into the frm_Permiso states lambda and passed to the detail window by
    // address. The address stays valid because the list returned by captures() lives for the whole
    // range-for loop in main.
    const catalogs::Permit vacation{demo::Showcase::employeeKey(),
                                    7,
                                    QDate(2024, 4, 1),
                                    QDate(2024, 4, 12),
                                    QStringLiteral("Vacaciones de primavera"),
                                    QStringLiteral("Lic. Martínez"),
                                    QStringLiteral("VAC-2024-07")};
    // Rows run in this order, and some depend on earlier ones: the dashboard, day explanation and
    // audit rows come after the analysis row, and the export rows follow the wizard pages.
    return {
        {QStringLiteral("frm_Logo"),
         [](Scene& s) {
             // These values come from the settings that installDemo wrote into the INI file.
             return std::make_unique<ui::LogoWindow>(s.session.settings.RegUser,
                                                     s.session.settings.RegCompany);
         }},
        {QStringLiteral("frm_Login"),
         [](Scene& s) { return std::make_unique<ui::LoginWindow>(s.prompter, s.loginSession); }},
        {QStringLiteral("frm_About"),
         [](Scene& s) { return std::make_unique<ui::AboutWindow>(s.prompter, &s.main); }},
        {QStringLiteral("frm_Wait"),
         [](Scene& s) {
             auto w = std::make_unique<ui::WaitWindow>(&s.main);
             // With delete-on-close turned off, deletion is left to the unique_ptr alone, so
             // closing the window cannot free it a second time.
             w->setAttribute(Qt::WA_DeleteOnClose, false);
             return w;
         }},
        {QStringLiteral("frm_Users"), listWindow<ui::UsersWindow>,
         [](QWidget& w, Scene& s) {
             auto& users = static_cast<ui::UsersWindow&>(w);
             // The icon view gets its own shot; the view is then put back to Report before the
             // detail windows are opened over it.
             users.setView(ui::UsersWindow::View::Icon);
             s.camera.shot(&users, QStringLiteral("frm_Users_icono"));
             users.setView(ui::UsersWindow::View::Report);
             // Detail dialogs are stack objects parented to the list window. They are destroyed at
             // the end of the lambda, before main releases their parent.
             ui::UserDetailWindow add(s.prompter, QString(), false, &users);
             s.camera.shot(&add, QStringLiteral("frm_UserDet_agregar"));
             ui::UserDetailWindow mod(s.prompter, QStringLiteral("ana"), false, &users);
             s.camera.shot(&mod, QStringLiteral("frm_UserDet_modificar"));
         }},
        {QStringLiteral("frm_Empresa"), listWindow<ui::DivisionsWindow>,
         [](QWidget& w, Scene& s) {
             const catalogs::Division d{1, QStringLiteral("Matriz"),
                                        QStringLiteral("Industrias del Norte, S.A. de C.V."),
                                        QStringLiteral("Planta 1")};
             ui::DivisionDetailWindow det(s.prompter, d, &w);
             s.camera.shot(&det, QStringLiteral("frm_EmpDet"));
         }},
        {QStringLiteral("frm_Dep"), listWindow<ui::DepartmentsWindow>,
         [](QWidget& w, Scene& s) {
             // A default-constructed department, so the dialog shows empty fields.
             ui::DepartmentDetailWindow det(s.prompter, catalogs::Department{}, &w);
             s.camera.shot(&det, QStringLiteral("frm_DepDet"));
         }},
        {QStringLiteral("frm_Inhabil"), listWindow<ui::HolidaysWindow>,
         [](QWidget& w, Scene& s) {
             const catalogs::Holiday h{16, 9, QStringLiteral("Día de la Independencia"), true};
             // h is declared before det, so it is destroyed after the dialog that holds its
             // address.
             ui::HolidayDetailWindow det(s.prompter, &h, &w);
             s.camera.shot(&det, QStringLiteral("frm_InhDet"));
         }},
        {QStringLiteral("frm_Permiso"), listWindow<ui::PermitsWindow>,
         [vacation](QWidget& w, Scene& s) {
             ui::PermitDetailWindow det(s.prompter, &vacation, QString(), &w);
             s.camera.shot(&det, QStringLiteral("frm_PerDet"));
             ui::PermitFilterWindow cards(s.prompter, ui::PermitFilterWindow::Kind::Cards, std::nullopt,
                                          std::nullopt, &w);
             s.camera.shot(&cards, QStringLiteral("frm_Filter_permisos_tarjeta"));
             ui::PermitFilterWindow dates(s.prompter, ui::PermitFilterWindow::Kind::Dates, std::nullopt,
                                          std::nullopt, &w);
             s.camera.shot(&dates, QStringLiteral("frm_Filter_permisos_fecha"));
         }},
        {QStringLiteral("frm_Horario"), listWindow<ui::ScheduleWindow>,
         [](QWidget& w, Scene& s) {
             ui::ScheduleKindChooser chooser(s.prompter, &w);
             s.camera.shot(&chooser, QStringLiteral("frm_Habil"));
             ui::ScheduleNormalEditor normal(s.prompter, 1, &w);
             s.camera.shot(&normal, QStringLiteral("frm_Habil1"));
             ui::ScheduleHoursEditor hours(s.prompter, 0, &w);
             s.camera.shot(&hours, QStringLiteral("frm_Habil2"));
             ui::ScheduleExtendedEditor extended(s.prompter, 0, &w);
             s.camera.shot(&extended, QStringLiteral("frm_Habil3"));
             // Switches the extended editor to its second tab and shoots it again under a second
             // name.
             extended.findChild<QTabWidget*>(QStringLiteral("tab_Main"))->setCurrentIndex(1);
             s.camera.shot(&extended, QStringLiteral("frm_Habil3_rangos"));
             ui::OvertimeEditor overtime(s.prompter, 0, &w);
             s.camera.shot(&overtime, QStringLiteral("frm_Extra"));
         }},
        {QStringLiteral("frm_Personal"), listWindow<ui::EmployeesWindow>,
         [](QWidget& w, Scene& s) {
             // Custom field names and the photo option are set before the employee service is
             // built, so the detail window shows those fields and the photo page.
             s.session.config.EmpFldName[0] = QStringLiteral("Puesto");
             s.session.config.EmpFldName[2] = QStringLiteral("Número de seguro social");
             s.session.config.EmpPicture = true;
             // Departments, working schedules and overtime schedules are read first to fill the
             // detail window's choices; then the showcase employee is read into e.
             catalogs::Employees svc(s.prompter, 1, s.session.settings, s.session.config);
             QList<catalogs::NamedId> deps, normal, extra;
             svc.departments(deps);
             svc.workingSchedules(normal);
             svc.overtimeSchedules(extra);
             catalogs::Employee e;
             svc.read(demo::Showcase::employeeKey(), e);
             {
                 // The inner block destroys the dialog before the configuration is changed again
                 // below.
                 ui::EmployeeDetailWindow det(s.prompter, &e, deps, normal, extra, &w);
                 auto* tabs = det.findChild<QTabWidget*>(QStringLiteral("tab_Pages"));
                 const char* names[] = {"generales", "privilegios", "adicionales", "fotografia"};
                 // At most four tabs are shot, because names has four entries; the last gives
                 // frm_PersDetail_fotografia.
                 for (int i = 0; i < tabs->count() && i < 4; ++i) {
                     tabs->setCurrentIndex(i);
                     s.camera.shot(&det, QStringLiteral("frm_PersDetail_%1").arg(QLatin1String(names[i])));
                 }
             }
             // Reset to a default-constructed ConfigOptions rather than to the values held before,
             // so every later capture sees defaults.
             s.session.config = core::ConfigOptions{};
         }},
        {QStringLiteral("frm_Event"), listWindow<ui::EventsWindow>,
         [](QWidget& w, Scene& s) {
             ui::EventFilterWindow cards(s.prompter, ui::EventsWindow::cardFilter(), &w);
             s.camera.shot(&cards, QStringLiteral("frm_Filter_eventos_tarjeta"));
             ui::EventFilterWindow dates(s.prompter, ui::EventsWindow::dateFilter(), &w);
             s.camera.shot(&dates, QStringLiteral("frm_Filter_eventos_fecha"));
             ui::EventAddWindow add(s.prompter, nullptr, QStringLiteral("00042"), &w);
             s.camera.shot(&add, QStringLiteral("frm_EventAdd"));
         }},
        {QStringLiteral("frm_Grupal_1"),
         [](Scene& s) { return std::make_unique<ui::GroupChangeWizard>(s.prompter, &s.main); },
         [](QWidget& wizard, Scene& s) {
             // Row 5 is picked and shot on page 1. Each invoked click on Next then advances one
             // page, giving frm_Grupal_2 to frm_Grupal_4. The privilege box is checked just before
             // the step to page 4.
             wizard.findChild<QListWidget*>(QStringLiteral("lst_Changes"))->setCurrentRow(5);
             s.camera.shot(&wizard, QStringLiteral("frm_Grupal_1_elegido"));
             for (int page = 2; page <= 4; ++page) {
                 if (page == 4)
                     wizard.findChild<QCheckBox*>(QStringLiteral("chk_PrivCheck"))
                         ->setCheckState(Qt::Checked);
                 QMetaObject::invokeMethod(wizard.findChild<QPushButton*>(QStringLiteral("btn_Next")),
                                           "click");
                 s.camera.shot(&wizard, QStringLiteral("frm_Grupal_%1").arg(page));
             }
             // A division without the schedules the change needs.
             ui::GroupChangeWizard none(s.prompter, &s.main);
             // A second wizard with row 1 and two Next clicks, shot on the page it shows after
             // those clicks.
             none.findChild<QListWidget*>(QStringLiteral("lst_Changes"))->setCurrentRow(1);
             QMetaObject::invokeMethod(none.findChild<QPushButton*>(QStringLiteral("btn_Next")), "click");
             QMetaObject::invokeMethod(none.findChild<QPushButton*>(QStringLiteral("btn_Next")), "click");
             s.camera.shot(&none, QStringLiteral("frm_Grupal_sin_horarios"));
         }},
        {QString(), // one PNG per page, named after the page
         [](Scene& s) { return std::make_unique<ui::ConfigWindow>(s.prompter, &s.main); },
         [](QWidget& config, Scene& s) {
             auto* tabs = config.findChild<QTabWidget*>(QStringLiteral("tab_Pages"));
             for (int i = 0; i < tabs->count(); ++i) {
                 tabs->setCurrentIndex(i);
                 // The tab text becomes part of the file name: '&' mnemonics are dropped and
                 // spaces become underscores, so a first tab "&Base de datos" gives
                 // frm_Config_1_Base_de_datos. Other characters are kept as they are.
                 QString page = tabs->tabText(i).remove(QLatin1Char('&'));
                 s.camera.shot(&config, QStringLiteral("frm_Config_%1_%2")
                                            .arg(i + 1)
                                            .arg(page.replace(QLatin1Char(' '), QLatin1Char('_'))));
             }
         }},
        {QStringLiteral("dlg_NomipaqFolder"),
         [](Scene& s) { return std::make_unique<ui::NomipaqFolderDialog>(QDir::tempPath(), &s.main); }},
        {QStringLiteral("frm_Import"),
         [](Scene& s) { return std::make_unique<ui::ImportWindow>(s.session, s.prompter, &s.main); }},
        {QStringLiteral("frm_PersImport"),
         [](Scene& s) { return std::make_unique<ui::EmployeeImportWindow>(s.session, s.prompter, &s.main); }},
        {QString(), // shot once the analysis of the demo week has run
         [](Scene& s) -> std::unique_ptr<QWidget> {
             auto an = std::make_unique<ui::AnalyzeWindow>(s.session.settings, demoWeekForAnalysis(),
                                                           s.prompter, &s.main);
             // If prepare() fails, the row is skipped, and no analysis window is shot.
             if (!an->prepare())
                 return nullptr;
             return an;
         },
         [](QWidget& w, Scene& s) {
             auto& an = static_cast<ui::AnalyzeWindow&>(w);
             an.show();
             // Shoots after isDone() or after about 14 s, whichever comes first.
             waitUntil([&] { return an.isDone(); }, 200);
             s.camera.shot(&an, QStringLiteral("frm_Analize"));
             an.hide();
         }},
        {QString(), // the report wizard on each of its pages
         [](Scene& s) {
             auto wiz = std::make_unique<ui::ReportWizard>(s.prompter, &s.main);
             wiz->findChild<QListWidget*>(QStringLiteral("lst_Report"))->setCurrentRow(1);
             return wiz;
         },
         [](QWidget& w, Scene& s) {
             auto& wiz = static_cast<ui::ReportWizard&>(w);
             // Five shots with four Next steps between them, named by step and current page, such
             // as frm_Report_1_<page>. These names differ from the fixed frm_Report_04, _10 and
             // _05 rows further down.
             for (int i = 1; i <= 5; ++i) {
                 s.camera.shot(&wiz, QStringLiteral("frm_Report_%1_%2").arg(i).arg(wiz.currentPage()));
                 if (i < 5)
                     wiz.nextClicked();
             }
         }},
        {QStringLiteral("rep_Preview"),
         [](Scene& s) -> std::unique_ptr<QWidget> {
             reports::ReportGenerator gen(s.session, s.prompter);
             // No document means no preview, and the row is skipped.
             const auto doc = gen.generate(3000, demoWeek());
             if (!doc)
                 return nullptr;
             auto preview = std::make_unique<ui::PreviewWindow>(*doc, s.prompter, &s.main);
             preview->resize(1000, 700);
             return preview;
         }},
        // After the analysis: the dashboard over the demo week, one day explained, and the trail the
        // session has left so far.
        {QStringLiteral("frm_Tablero"),
         [](Scene& s) {
             auto w = std::make_unique<ui::DashboardWindow>(s.prompter, &s.main);
             // The period is set before reload() so that the data loaded covers the demo week.
             w->setPeriod(demoWeek().firstDate, demoWeek().lastDate);
             w->reload();
             w->resize(1100, 760);
             return w;
         }},
        {QStringLiteral("frm_Explain"),
         [](Scene& s) {
             // 5 March 2024 falls inside the demo week.
             auto w = std::make_unique<ui::DayExplanationWindow>(s.prompter, demo::Showcase::employeeKey(),
                                                                 QStringLiteral("Laura Martínez Soto"),
                                                                 QDate(2024, 3, 5), &s.main);
             w->resize(1000, 720);
             return w;
         }},
        {QStringLiteral("frm_Bitacora"),
         [](Scene& s) {
             auto w = std::make_unique<ui::AuditWindow>(s.prompter, &s.main);
             w->resize(1000, 600);
             return w;
         }},
        // The export and card pages: payroll export (21), employee export (23), cards (24).
        {QStringLiteral("frm_Report_04"), wizardAt(21, "04")},
        {QStringLiteral("frm_Report_10"), wizardAt(23, "10")},
        {QStringLiteral("frm_Report_05"), wizardAt(24, "05")},
        exportRunning(QStringLiteral("frm_ExpProcess")),
        exportRunning(QStringLiteral("frm_EmpExpProcess")),
        // The card viewer over the two default layouts, and the card designer.
        {QStringLiteral("frm_R1KRB"), cardViewer(true)},
        {QStringLiteral("frm_R1KRB_planilla"), cardViewer(false)},
        {QStringLiteral("frm_ReportDesigner"),
         [](Scene& s) -> std::unique_ptr<QWidget> {
             const auto rows = demoCards(s);
             if (rows.isEmpty())
                 return nullptr;
             auto designer = std::make_unique<ui::CardDesigner>(
                 QString(), reports::CardTemplate::defaultCard(), rows,
                 reports::CardSheet::fieldNames(s.session), s.prompter, &s.main);
             // Element 3 is put in the canvas selection before the shot.
             designer->canvas()->setSelection({3});
             return designer;
         }},
        {QStringLiteral("frm_Help"),
         [](Scene& s) {
             // The one help window lives under the main window; taking it here deletes it after its shot.
             return std::unique_ptr<QWidget>(ui::HelpWindow::showHelp(&s.main, QStringLiteral("contenido")));
         }},
    };
}

// A first installation in `folder` with the showcase rows, started as the administrator.
bool installDemo(const QTemporaryDir& tmp, const QString& settings, core::SessionState& s,
                 core::Prompter& quiet, storage::Startup& startup)
{
    storage::Installer::Options opt;
    // The installation's data goes into the temporary folder, so it is removed along with that
    // folder when main ends.
    opt.folder = tmp.filePath(QStringLiteral("datos"));
    storage::Installer::Result result;
    QString error;
    // A failed install prints the installer's error text, and main then exits with 1.
    if (!storage::Installer::install(settings, opt, result, &error)) {
        std::fprintf(stderr, "No se pudo crear la instalación de demostración: %s\n", qPrintable(error));
        return false;
    }
    {
        // Keeping QSettings in its own block destroys it at the closing brace, which writes the
        // values to the file before any start reads it.
        QSettings ini(settings, QSettings::IniFormat);
        ini.setValue(QStringLiteral("Logo"), QStringLiteral("0"));
        ini.setValue(QStringLiteral("RegUser"), QStringLiteral("Laura Martínez"));
        ini.setValue(QStringLiteral("RegCompany"), QStringLiteral("Industrias del Norte"));
        ini.setValue(QStringLiteral("Empresa"), QStringLiteral("1"));
    }
    s.settingsFile = settings;
    // Any open database connections are closed, so each start below opens its own.
    storage::Database::closeAll();
    // A first pass creates the database connection so the demo rows can go in before the real start.
    {
        // The probe start uses a separate session state, so the global session is first filled in
        // by the real start below.
        core::SessionState probe;
        storage::Startup first(probe, quiet);
        first.StartApplication(settings, {}, false);
        QSqlDatabase db = storage::Database::connection();
        // Showcase rows are written through the probe's connection; a failure aborts the demo with
        // the seeding error.
        if (!demo::Showcase::seed(db, error)) {
            std::fprintf(stderr, "No se pudieron escribir los datos de demostración: %s\n",
                         qPrintable(error));
            return false;
        }
        storage::processSessionSlots().release();
    }
    storage::Startup::Hooks hooks;
    // Takes the place of the login dialog: the session becomes the administrator at level 5, and
    // returning true lets the start go on without user input.
    hooks.loginWindow = [](core::SessionState& ss) {
        ss.CurrentUserName = QStringLiteral("admin");
        ss.CurrentUserFullName = QStringLiteral("Administrador del Sistema");
        ss.CurrentUserLevel = 5;
        return true;
    };
    // The real start fills the global session that every window in main works on.
    if (!startup.StartApplication(settings, hooks, false)) {
        std::fprintf(stderr, "El arranque de demostración falló.\n");
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    // Set before QApplication is created, so the qt.qpa log categories are silenced from the
    // start.
    qputenv("QT_LOGGING_RULES", "qt.qpa.*=false");
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Marcora"));
    // Absolute, since some windows (the NomiPaq folder chooser) move the current folder.
    const QString out =
        QDir(argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("capturas")).absolutePath();
    QDir().mkpath(out);
    // The help folder is set from the build's source tree only when the MARCORA_HELP_DIR variable
    // is empty or unset.
    if (qEnvironmentVariableIsEmpty("MARCORA_HELP_DIR"))
        ui::HelpWindow::setHelpDir(QStringLiteral(MARCORA_SOURCE_HELP_DIR));

    // Declared before everything else in main, so it is destroyed last and removes the demo
    // installation only after the database has been closed.
    QTemporaryDir tmp;
    const QString settings = tmp.filePath(QStringLiteral("Marcora.conf"));
    core::SessionState& s = core::session();
    core::SilentPrompter quiet(true);
    // Bound to the global session and the silent prompter; installDemo starts it, and main closes
    // its database at the end.
    storage::Startup startup(s, quiet);
    if (!installDemo(tmp, settings, s, quiet, startup))
        return 1;

    Camera camera(out);
    {
        // The block destroys the main window, and every window parented to it, before the database
        // is closed below.
        ui::MainWindow main(quiet);
        main.resize(960, 640);
        main.refreshAll();
        camera.shot(&main, QStringLiteral("frm_Main"));
        Scene scene{s, quiet, main, camera};
        mainWindowStates(main, scene);
        // Each captured window is destroyed at the end of its iteration, before the next row's
        // window is built.
        for (const Capture& c : captures()) {
            std::unique_ptr<QWidget> w = c.make(scene);
            if (!w)
                continue;
            if (!c.name.isEmpty())
                camera.shot(w.get(), c.name);
            if (c.states)
                c.states(*w, scene);
        }
    }
    s.StartingUp = false;
    startup.CloseDatabase();
    QTextStream text(stdout);
    // Only paths that were saved are printed, one per line. The exit code is 0 even if some shots
    // failed, since those were reported on stderr.
    for (const QString& f : camera.written())
        text << f << '\n';
    return 0;
}
