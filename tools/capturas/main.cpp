// capturas: a developer's look at the whole interface without clicking through it. Builds a demo
// installation in a temporary folder, opens every window that exists in its usual states and
// writes one PNG per window. Run with QT_QPA_PLATFORM=offscreen on a machine without a display.
//
//   capturas [CARPETA]     (default: ./capturas)
#include "storage/passwordhash.h"
#include "core/prompter.h"
#include "core/sessionstate.h"
#include "storage/database.h"
#include "storage/installer.h"
#include "storage/startup.h"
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
#include "ui/catalogs/permitdetailwindow.h"
#include "ui/catalogs/permitfilterwindow.h"
#include "ui/catalogs/permitswindow.h"
#include "ui/catalogs/overtimeeditor.h"
#include "ui/catalogs/scheduleextendededitor.h"
#include "ui/catalogs/schedulehourseditor.h"
#include "ui/catalogs/schedulekindchooser.h"
#include "ui/catalogs/schedulenormaleditor.h"
#include "ui/catalogs/schedulewindow.h"
#include "analysis/analysisselection.h"
#include "ui/analysis/analyzewindow.h"
#include "ui/help/helpwindow.h"
#include "ui/import/importwindow.h"
#include "ui/import/employeeimportwindow.h"
#include "ui/main/aboutwindow.h"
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
#include "ui/reports/exportprocesswindow.h"
#include "ui/reports/previewwindow.h"
#include "reports/cardsheet.h"
#include "reports/exportfile.h"
#include "core/job.h"
#include "ui/reports/reportwizard.h"
#include "reports/reportgenerator.h"
#include "ui/users/userdetailwindow.h"
#include "ui/users/userswindow.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QSettings>
#include <QSqlQuery>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTextStream>
#include <QFile>
#include <QThread>
#include <QTimer>
#include <QToolBox>
#include <QTreeWidget>
#include <QVariant>
#include <cstdio>

using namespace marcora;

namespace {

QString g_out;
QStringList g_written;

void settle()
{
    for (int i = 0; i < 5; ++i) {
        QApplication::processEvents();
        QApplication::sendPostedEvents();
    }
}

void shot(QWidget* w, const QString& name)
{
    w->show();
    settle();
    const QString file = QDir(g_out).filePath(name + QStringLiteral(".png"));
    if (w->grab().save(file))
        g_written << file;
    else
        std::fprintf(stderr, "No se pudo escribir %s\n", qPrintable(file));
}

bool exec(const QString& sql, const QVariantList& values = {})
{
    QSqlQuery q(storage::Database::connection());
    q.prepare(sql);
    for (int i = 0; i < values.size(); ++i)
        q.bindValue(i, values[i]);
    if (!q.exec()) {
        std::fprintf(stderr, "%s\n", qPrintable(sql));
        return false;
    }
    return true;
}

void demoData()
{
    const auto d = storage::Database::dialect();
    exec(QStringLiteral("INSERT INTO Empresa (Name, FullName, %1) VALUES (?, ?, ?)").arg(d.id("Desc")),
         {QStringLiteral("Matriz"), QStringLiteral("Industrias del Norte, S.A. de C.V."), QStringLiteral("Planta 1")});
    exec(QStringLiteral("INSERT INTO Empresa (Name, FullName, %1) VALUES (?, ?, ?)").arg(d.id("Desc")),
         {QStringLiteral("Sucursal Sur"), QStringLiteral("Distribuidora del Sur"), QVariant()});
    for (const char* dep : {"Administración", "Almacén", "Producción", "Ventas"})
        exec(QStringLiteral("INSERT INTO Dep (Emp, Name) VALUES (1, ?)"), {QString::fromUtf8(dep)});
    const QString hash = storage::PasswordHash::hash(QStringLiteral("demo"));
    const struct
    {
        const char* name;
        const char* full;
        int level;
    } users[] = {{"admin", "Administrador del Sistema", 5},
                 {"ana", "Ana López Treviño", 1},
                 {"beto", "Roberto Garza", 2},
                 {"carmen", "Carmen Ruiz", 3},
                 {"diego", "Diego Salinas", 4}};
    for (const auto& u : users)
        exec(QStringLiteral("INSERT INTO Users (UName, UPass, FName, ULevel) VALUES (?, ?, ?, ?)"),
             {QString::fromLatin1(u.name), hash, QString::fromUtf8(u.full), u.level});
    exec(QStringLiteral("INSERT INTO Func (FnNum, FnDesc) VALUES (2, ?)"), {QStringLiteral("Comida")});
    exec(QStringLiteral("INSERT INTO Horario (Emp, Name, Type, LunE, LunS, LunW, MarE, MarS, MarW) VALUES "
                        "(1, 'Diurno', 1, '08:00:00', '17:00:00', ?, '08:00:00', '17:00:00', ?)"),
         {storage::Dialect::boolean(true), storage::Dialect::boolean(true)});
    exec(QStringLiteral("INSERT INTO Emplea (ID, Emp, ID2, Name, Pat, Mat, %1, Normal, DepID) VALUES "
                        "('000000000000042', 1, '42', 'Laura', 'Martínez', 'Soto', 'Laura Martínez Soto', 1, 1)")
             .arg(d.id("Full")));
    exec(QStringLiteral("INSERT INTO Event (ID, EvDate, EvTime, EvType) VALUES ('000000000000042', '2024-03-04', "
                        "'07:58:00', 1)"));
    exec(QStringLiteral("INSERT INTO Event (ID, EvDate, EvTime, EvType) VALUES ('000000000000042', '2024-03-04', "
                        "'17:03:00', 1)"));
    exec(QStringLiteral("INSERT INTO Func (FnNum, FnDesc) VALUES (3, ?)"), {QStringLiteral("Salida a comisión")});
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_LOGGING_RULES", "qt.qpa.*=false");
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Marcora"));
    g_out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("capturas");
    QDir().mkpath(g_out);
    if (qEnvironmentVariableIsEmpty("MARCORA_HELP_DIR"))
        ui::HelpWindow::setHelpDir(QStringLiteral(MARCORA_SOURCE_HELP_DIR));

    QTemporaryDir tmp;
    const QString settings = tmp.filePath(QStringLiteral("Marcora.conf"));
    storage::Installer::Options opt;
    opt.folder = tmp.filePath(QStringLiteral("datos"));
    storage::Installer::Result result;
    QString error;
    if (!storage::Installer::install(settings, opt, result, &error)) {
        std::fprintf(stderr, "No se pudo crear la instalación de demostración: %s\n", qPrintable(error));
        return 1;
    }
    {
        QSettings ini(settings, QSettings::IniFormat);
        ini.setValue(QStringLiteral("Logo"), QStringLiteral("0"));
        ini.setValue(QStringLiteral("RegUser"), QStringLiteral("Laura Martínez"));
        ini.setValue(QStringLiteral("RegCompany"), QStringLiteral("Industrias del Norte"));
        ini.setValue(QStringLiteral("Empresa"), QStringLiteral("1"));
    }
    core::SessionState& s = core::session();
    core::SilentPrompter quiet(true);
    storage::Startup startup(s, quiet);
    storage::Startup::Hooks hooks;
    hooks.loginWindow = [](core::SessionState& ss) {
        ss.CurrentUserName = QStringLiteral("admin");
        ss.CurrentUserFullName = QStringLiteral("Administrador del Sistema");
        ss.CurrentUserLevel = 5;
        return true;
    };
    s.settingsFile = settings;
    storage::Database::closeAll();
    // A first pass creates the database connection so the demo rows can go in before the real start.
    {
        core::SessionState probe;
        storage::Startup first(probe, quiet);
        first.StartApplication(settings, {}, false);
        demoData();
        storage::processSessionSlots().release();
    }
    if (!startup.StartApplication(settings, hooks, false)) {
        std::fprintf(stderr, "El arranque de demostración falló.\n");
        return 1;
    }

    {
        ui::LogoWindow logo(s.settings.RegUser, s.settings.RegCompany);
        shot(&logo, QStringLiteral("frm_Logo"));
    }
    {
        core::SessionState other;
        ui::LoginWindow login(quiet, other);
        shot(&login, QStringLiteral("frm_Login"));
    }
    {
        ui::MainWindow main(quiet);
        main.resize(960, 640);
        main.refreshAll();
        shot(&main, QStringLiteral("frm_Main"));
        if (QToolBox* bar = main.optionBar()) {
            for (int i = 1; i < bar->count(); ++i) {
                bar->setCurrentIndex(i);
                shot(&main, QStringLiteral("frm_Main_%1").arg(i));
            }
        }
        // A read-only user, as the level rules show the bar.
        const int level = s.CurrentUserLevel;
        s.CurrentUserLevel = 1;
        main.refreshAll();
        main.optionBar()->setCurrentIndex(1);
        shot(&main, QStringLiteral("frm_Main_nivel1"));
        s.CurrentUserLevel = level;
        main.refreshAll();

        // The administrator's "Opciones" menu, with the entry that brings an older installation over.
        if (auto* menu = main.findChild<QMenu*>(QStringLiteral("mnu_Opciones"))) {
            menu->popup(main.mapToGlobal(QPoint(0, 0)));
            settle();
            if (menu->grab().save(QDir(g_out).filePath(QStringLiteral("mnu_Opciones.png"))))
                g_written << QDir(g_out).filePath(QStringLiteral("mnu_Opciones.png"));
            menu->hide();
        }

        ui::AboutWindow about(quiet, &main);
        shot(&about, QStringLiteral("frm_About"));
        about.close();

        ui::WaitWindow wait(&main);
        wait.setAttribute(Qt::WA_DeleteOnClose, false);
        shot(&wait, QStringLiteral("frm_Wait"));
        wait.close();

        auto* users = new ui::UsersWindow(quiet, &main);
        users->setWindowFlag(Qt::Window);
        shot(users, QStringLiteral("frm_Users"));
        users->setView(ui::UsersWindow::View::Icon);
        shot(users, QStringLiteral("frm_Users_icono"));
        users->setView(ui::UsersWindow::View::Report);
        {
            ui::UserDetailWindow add(quiet, QString(), false, users);
            shot(&add, QStringLiteral("frm_UserDet_agregar"));
        }
        {
            ui::UserDetailWindow mod(quiet, QStringLiteral("ana"), false, users);
            shot(&mod, QStringLiteral("frm_UserDet_modificar"));
        }
        users->close();
        delete users;

        auto* divisions = new ui::DivisionsWindow(quiet, &main);
        divisions->setWindowFlag(Qt::Window);
        shot(divisions, QStringLiteral("frm_Empresa"));
        {
            catalogs::Division d{1, QStringLiteral("Matriz"), QStringLiteral("Industrias del Norte, S.A. de C.V."),
                                 QStringLiteral("Planta 1")};
            ui::DivisionDetailWindow det(quiet, d, divisions);
            shot(&det, QStringLiteral("frm_EmpDet"));
        }
        delete divisions;

        auto* deps = new ui::DepartmentsWindow(quiet, &main);
        deps->setWindowFlag(Qt::Window);
        shot(deps, QStringLiteral("frm_Dep"));
        {
            ui::DepartmentDetailWindow det(quiet, catalogs::Department{}, deps);
            shot(&det, QStringLiteral("frm_DepDet"));
        }
        delete deps;

        {
            exec(QStringLiteral("INSERT INTO Inhabil (Emp, InhDay, InhMonth, Name, Obliga) VALUES (1, 1, 1, ?, ?)"),
                 {QStringLiteral("Año Nuevo"), true});
            exec(QStringLiteral("INSERT INTO Inhabil (Emp, InhDay, InhMonth, Name, Obliga) VALUES (1, 16, 9, ?, ?)"),
                 {QStringLiteral("Día de la Independencia"), true});
            exec(QStringLiteral("INSERT INTO Inhabil (Emp, InhDay, InhMonth, Name, Obliga) VALUES (1, 24, 12, ?, ?)"),
                 {QStringLiteral("Nochebuena"), false});
            auto* holidays = new ui::HolidaysWindow(quiet, &main);
            holidays->setWindowFlag(Qt::Window);
            shot(holidays, QStringLiteral("frm_Inhabil"));
            {
                const catalogs::Holiday h{16, 9, QStringLiteral("Día de la Independencia"), true};
                ui::HolidayDetailWindow det(quiet, &h, holidays);
                shot(&det, QStringLiteral("frm_InhDet"));
            }
            delete holidays;
        }
        {
            exec(QStringLiteral("INSERT INTO Permiso (ID, Type, PrFrom, PrTo, Name, Autoriza, Ref) VALUES "
                                "('000000000000042', 7, '2024-04-01', '2024-04-12', ?, ?, 'VAC-2024-07')"),
                 {QStringLiteral("Vacaciones de primavera"), QStringLiteral("Lic. Martínez")});
            exec(QStringLiteral("INSERT INTO Permiso (ID, Type, PrFrom, PrTo, Name, Autoriza, Ref) VALUES "
                                "('000000000000042', 1, '2024-03-05', '2024-03-05', ?, ?, NULL)"),
                 {QStringLiteral("Cita médica"), QStringLiteral("Supervisor")});
            auto* permits = new ui::PermitsWindow(quiet, &main);
            permits->setWindowFlag(Qt::Window);
            shot(permits, QStringLiteral("frm_Permiso"));
            const catalogs::Permit p{QStringLiteral("000000000000042"), 7, QDate(2024, 4, 1), QDate(2024, 4, 12),
                                     QStringLiteral("Vacaciones de primavera"), QStringLiteral("Lic. Martínez"),
                                     QStringLiteral("VAC-2024-07")};
            {
                ui::PermitDetailWindow det(quiet, &p, QString(), permits);
                shot(&det, QStringLiteral("frm_PerDet"));
                ui::PermitFilterWindow cards(quiet, ui::PermitFilterWindow::Kind::Cards, std::nullopt, std::nullopt,
                                             permits);
                shot(&cards, QStringLiteral("frm_Filter_permisos_tarjeta"));
                ui::PermitFilterWindow dates(quiet, ui::PermitFilterWindow::Kind::Dates, std::nullopt, std::nullopt,
                                             permits);
                shot(&dates, QStringLiteral("frm_Filter_permisos_fecha"));
            }
            delete permits;
        }

        {
            auto* schedules = new ui::ScheduleWindow(quiet, &main);
            schedules->setWindowFlag(Qt::Window);
            shot(schedules, QStringLiteral("frm_Horario"));
            {
                ui::ScheduleKindChooser chooser(quiet, schedules);
                shot(&chooser, QStringLiteral("frm_Habil"));
                ui::ScheduleNormalEditor normal(quiet, 1, schedules);
                shot(&normal, QStringLiteral("frm_Habil1"));
                ui::ScheduleHoursEditor hours(quiet, 0, schedules);
                shot(&hours, QStringLiteral("frm_Habil2"));
                ui::ScheduleExtendedEditor extended(quiet, 0, schedules);
                shot(&extended, QStringLiteral("frm_Habil3"));
                extended.findChild<QTabWidget*>(QStringLiteral("tab_Main"))->setCurrentIndex(1);
                shot(&extended, QStringLiteral("frm_Habil3_rangos"));
                ui::OvertimeEditor overtime(quiet, 0, schedules);
                shot(&overtime, QStringLiteral("frm_Extra"));
            }
            delete schedules;
        }

        {
            auto* employees = new ui::EmployeesWindow(quiet, &main);
            employees->setWindowFlag(Qt::Window);
            shot(employees, QStringLiteral("frm_Personal"));
            s.config.EmpFldName[0] = QStringLiteral("Puesto");
            s.config.EmpFldName[2] = QStringLiteral("Número de seguro social");
            s.config.EmpPicture = true;
            catalogs::Employees svc(quiet, 1, s.settings, s.config);
            QList<catalogs::NamedId> deps, normal, extra;
            svc.departments(deps);
            svc.workingSchedules(normal);
            svc.overtimeSchedules(extra);
            catalogs::Employee e;
            svc.read(QStringLiteral("000000000000042"), e);
            {
                ui::EmployeeDetailWindow det(quiet, &e, deps, normal, extra, employees);
                auto* tabs = det.findChild<QTabWidget*>(QStringLiteral("tab_Pages"));
                const char* names[] = {"generales", "privilegios", "adicionales", "fotografia"};
                for (int i = 0; i < tabs->count() && i < 4; ++i) {
                    tabs->setCurrentIndex(i);
                    shot(&det, QStringLiteral("frm_PersDetail_%1").arg(QLatin1String(names[i])));
                }
            }
            s.config = core::ConfigOptions{};
            delete employees;

            auto* events = new ui::EventsWindow(quiet, &main);
            events->setWindowFlag(Qt::Window);
            shot(events, QStringLiteral("frm_Event"));
            {
                ui::EventFilterWindow cards(quiet, ui::EventsWindow::cardFilter(), events);
                shot(&cards, QStringLiteral("frm_Filter_eventos_tarjeta"));
                ui::EventFilterWindow dates(quiet, ui::EventsWindow::dateFilter(), events);
                shot(&dates, QStringLiteral("frm_Filter_eventos_fecha"));
                ui::EventAddWindow add(quiet, nullptr, QStringLiteral("00042"), events);
                shot(&add, QStringLiteral("frm_EventAdd"));
            }
            delete events;

            ui::GroupChangeWizard wizard(quiet, &main);
            shot(&wizard, QStringLiteral("frm_Grupal_1"));
            wizard.findChild<QListWidget*>(QStringLiteral("lst_Changes"))->setCurrentRow(5);
            shot(&wizard, QStringLiteral("frm_Grupal_1_elegido"));
            for (int page = 2; page <= 4; ++page) {
                if (page == 4)
                    wizard.findChild<QCheckBox*>(QStringLiteral("chk_PrivCheck"))->setCheckState(Qt::Checked);
                QMetaObject::invokeMethod(wizard.findChild<QPushButton*>(QStringLiteral("btn_Next")), "click");
                shot(&wizard, QStringLiteral("frm_Grupal_%1").arg(page));
            }
            ui::GroupChangeWizard none(quiet, &main);
            none.findChild<QListWidget*>(QStringLiteral("lst_Changes"))->setCurrentRow(1);
            QMetaObject::invokeMethod(none.findChild<QPushButton*>(QStringLiteral("btn_Next")), "click");
            QMetaObject::invokeMethod(none.findChild<QPushButton*>(QStringLiteral("btn_Next")), "click");
            shot(&none, QStringLiteral("frm_Grupal_sin_horarios"));
        }

        {
            ui::ConfigWindow config(quiet, &main);
            auto* tabs = config.findChild<QTabWidget*>(QStringLiteral("tab_Pages"));
            for (int i = 0; i < tabs->count(); ++i) {
                tabs->setCurrentIndex(i);
                QString page = tabs->tabText(i).remove(QLatin1Char('&'));
                shot(&config, QStringLiteral("frm_Config_%1_%2").arg(i + 1).arg(page.replace(QLatin1Char(' '), QLatin1Char('_'))));
            }
        }
        {
            ui::NomipaqFolderDialog dlg(QDir::tempPath(), &main);
            shot(&dlg, QStringLiteral("dlg_NomipaqFolder"));
        }
        {
            ui::ImportWindow imp(s, quiet, &main);
            shot(&imp, QStringLiteral("frm_Import"));
        }
        {
            ui::EmployeeImportWindow pers(s, quiet, &main);
            shot(&pers, QStringLiteral("frm_PersImport"));
        }
        {
            analysis::AnalysisSelection sel;
            sel.division = 1;
            sel.firstDate = QDate(2024, 3, 4);
            sel.lastDate = QDate(2024, 3, 10);
            ui::AnalyzeWindow an(s.settings, sel, quiet, &main);
            if (an.prepare()) {
                an.show();
                for (int i = 0; i < 200 && !an.isDone(); ++i) {
                    QApplication::processEvents(QEventLoop::AllEvents, 50);
                    QThread::msleep(20);
                }
                shot(&an, QStringLiteral("frm_Analize"));
                an.hide();
            }
        }
        {
            // The report wizard on each of its pages, then the preview of the detailed report.
            auto* wiz = new ui::ReportWizard(quiet, &main);
            wiz->findChild<QListWidget*>(QStringLiteral("lst_Report"))->setCurrentRow(1);
            for (int i = 1; i <= 5; ++i) {
                shot(wiz, QStringLiteral("frm_Report_%1_%2").arg(i).arg(wiz->currentPage()));
                if (i < 5)
                    wiz->nextClicked();
            }
            delete wiz;
            reports::ReportSelection sel;
            sel.division = 1;
            sel.firstDate = QDate(2024, 3, 4);
            sel.lastDate = QDate(2024, 3, 10);
            reports::ReportGenerator gen(s, quiet);
            if (const auto doc = gen.generate(3000, sel)) {
                auto* preview = new ui::PreviewWindow(*doc, quiet, &main);
                preview->resize(1000, 700);
                shot(preview, QStringLiteral("rep_Preview"));
                delete preview;
            }
            // The export and card pages: payroll export (21), employee export (23), cards (24).
            for (const auto& [row, page] : {std::pair{21, "04"}, std::pair{23, "10"}, std::pair{24, "05"}}) {
                auto* pages = new ui::ReportWizard(quiet, &main);
                pages->findChild<QListWidget*>(QStringLiteral("lst_Report"))->setCurrentRow(row);
                for (int i = 0; i < 5 && pages->currentPage() != QLatin1String(page); ++i)
                    pages->nextClicked();
                shot(pages, QStringLiteral("frm_Report_%1").arg(QLatin1String(page)));
                delete pages;
            }
            // The export process windows while running: the work holds at 37 of 100 until cancelled.
            for (const QString& name : {QStringLiteral("frm_ExpProcess"), QStringLiteral("frm_EmpExpProcess")}) {
                ui::ExportProcessWindow proc(
                    name, QStringLiteral("/home/nomina/exportaciones/incapacidades_marzo_2024.txt"),
                    [](core::Prompter&, core::JobContext& job) {
                        job.progress(37, 100, QStringLiteral("Registros Exportados: 37"));
                        while (!job.cancelRequested())
                            QThread::msleep(10);
                        return int(reports::ExportOutcome::Cancelled);
                    },
                    quiet, &main);
                proc.show();
                for (int i = 0; i < 20; ++i) {
                    settle();
                    QThread::msleep(10);
                }
                shot(&proc, name);
                proc.findChild<QPushButton*>(QStringLiteral("btn_Cancel"))->click();
                for (int i = 0; i < 500 && !proc.isFinished(); ++i) {
                    settle();
                    QThread::msleep(10);
                }
            }
            // The card viewer over the two default layouts, and the card designer.
            {
                reports::CardSheet cards(s, quiet);
                QList<reports::CardSheet::Row> rows;
                if (cards.load(sel, true, 0, rows) && !rows.isEmpty()) {
                    for (const bool complete : {true, false}) {
                        reports::CardDocument doc;
                        doc.title = reports::CardSheet::title(complete);
                        doc.layout = complete ? reports::CardTemplate::defaultCard()
                                              : reports::CardTemplate::defaultLabels();
                        doc.rows = rows;
                        auto* viewer = new ui::CardViewer(doc, QString(), quiet, &main);
                        viewer->resize(1000, 700);
                        shot(viewer, complete ? QStringLiteral("frm_R1KRB") : QStringLiteral("frm_R1KRB_planilla"));
                        delete viewer;
                    }
                    ui::CardDesigner designer(QString(), reports::CardTemplate::defaultCard(), rows,
                                              reports::CardSheet::fieldNames(s), quiet, &main);
                    designer.canvas()->setSelection({3});
                    shot(&designer, QStringLiteral("frm_ReportDesigner"));
                }
            }
        }
        {
            ui::HelpWindow* help = ui::HelpWindow::showHelp(&main, QStringLiteral("contenido"));
            shot(help, QStringLiteral("frm_Help"));
            help->close();
        }
    }
    s.StartingUp = false;
    startup.CloseDatabase();
    QTextStream out(stdout);
    for (const QString& f : std::as_const(g_written))
        out << f << '\n';
    return 0;
}
