/*
 * Checks keyboard behaviour across the application's windows: Delete in lists, Ctrl+F, Ctrl+Q, the
 * print, save and Escape keys of the document windows, Alt mnemonics and the import window's
 * initial focus. init gives each test a fresh SQLite installation with one division "Norte"
 * holding one department "Calidad" and a session at user level 5, and cleanup destroys it. For the
 * mnemonic test, makeWindow builds a window from its name and clashesInEveryPage steps it through
 * each tab and stacked page. At each step, clashes gathers the mnemonic letters of the visible
 * controls and reports letters reached by two or more captions that are not all in kKeptCaptions.
 */
#include "core/sessionstate.h"
#include "import/clockfilewriter.h"
#include "reports/reportdocument.h"
#include "support/guidriver.h"
#include "support/scriptedprompter.h"
#include "support/tempinstallation.h"
#include "ui/analysis/dayexplanationwindow.h"
#include "ui/catalogs/departmentswindow.h"
#include "ui/catalogs/divisionswindow.h"
#include "ui/catalogs/employeedetailwindow.h"
#include "ui/catalogs/employeeswindow.h"
#include "ui/catalogs/eventaddwindow.h"
#include "ui/catalogs/eventswindow.h"
#include "ui/catalogs/groupchangewizard.h"
#include "ui/catalogs/holidaydetailwindow.h"
#include "ui/catalogs/holidayswindow.h"
#include "ui/catalogs/overtimeeditor.h"
#include "ui/catalogs/permitdetailwindow.h"
#include "ui/catalogs/permitswindow.h"
#include "ui/catalogs/scheduleextendededitor.h"
#include "ui/catalogs/schedulehourseditor.h"
#include "ui/catalogs/schedulekindchooser.h"
#include "ui/catalogs/schedulenormaleditor.h"
#include "ui/catalogs/schedulewindow.h"
#include "ui/import/employeeimportwindow.h"
#include "ui/import/importwindow.h"
#include "ui/main/auditwindow.h"
#include "ui/main/mainwindow.h"
#include "ui/options/configwindow.h"
#include "ui/reports/dashboardwindow.h"
#include "ui/reports/previewwindow.h"
#include "ui/reports/reportwizard.h"
#include "ui/users/userdetailwindow.h"
#include "ui/users/userswindow.h"

#include <QAbstractButton>
#include <QFileDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMap>
#include <QPointer>
#include <QPushButton>
#include <QSet>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

using namespace marcora;
using test::ScriptedPrompter;
using test::TempInstallation;

namespace {

const QString kQuit = QStringLiteral("¿Está usted seguro de terminar el programa?");
// Only a prefix of the question: the test checks it with startsWith, so whatever the window adds
// after the department name does not matter.
const QString kDeleteDep = QStringLiteral("¿Está usted seguro en eliminar el departamento: Calidad");

// A QVERIFY failure here leaves only this helper; QTest records the failure, but the calling test
// carries on.
void showActive(QWidget& w)
{
    w.show();
    QVERIFY(QTest::qWaitForWindowActive(&w));
}

// The letter after a single "&" in `text`, or a null character.
QChar mnemonicOf(const QString& text)
{
    // Stops one short of the end because a trailing "&" has no letter after it.
    for (int i = 0; i + 1 < text.size(); ++i) {
        if (text[i] != QLatin1Char('&'))
            continue;
        // "&&" is a literal ampersand, so both characters are skipped. For "A&&B &Cd" the scan
        // passes the pair at index 1 and returns 'c' from index 5.
        if (text[i + 1] == QLatin1Char('&')) {
            ++i;
            continue;
        }
        // Lowercased so that "&E" and "&e" count as the same Alt key.
        return text[i + 1].toLower();
    }
    return QChar();
}

// Captions whose letters users of the earlier versions already know: two of them may share a
// letter (Alt then moves between them), but a caption of ours never takes a letter in use.
const QSet<QString> kKeptCaptions{
    "Número &de Tarjeta:",
    "&Departamento:",
    "Apellido Mat&erno:",
    "Tiempo &Extraordinario:",
    "Ti&empo de tolerancia de entrada:",
    "Ti&empo de tolerancia de regreso de comida:",
    "D&eterminar Rangos Automáticamente",
    "&Nombre Corto:",
    "&Nombre:",
    "Aceptar y &Nuevo",
    "&Cancelar",
    "Permiso &con goce de sueldo.",
    "&Salida antes de hora",
    "Permiso &sin goce de sueldo.",
    "&Salida temporal de labores",
    "Hora de &salida",
    "&Siguiente >>",
    "&Contraseña:",
    "&Funciones",
    "&Formato a números de tarjeta",
    "&Advertencias",
    "&Automáticamente continuar con el reporte cuando el cálculo no tenga advertencias o errores.",
    "R&eloj",
    "Distancia entre &eventos:",
    "&Función:",
    "Cálcul&o",
    "Añ&o:",
    "&Eventos de Reloj",
    "P&ermisos",
    "&General",
    "Pur&gar..."};

// Alt+letter pairs that reach two controls at once in `window` as it stands (only what is shown
// counts: the controls of other tabs or pages are not reachable), unless all of them are kept.
QStringList clashes(QWidget* window)
{
    // Maps each mnemonic letter to every caption that uses it in the current state of the window.
    QMap<QChar, QStringList> users;
    const auto note = [&](const QString& text) {
        const QChar c = mnemonicOf(text);
        if (!c.isNull())
            users[c] << text;
    };
    for (QWidget* w : window->findChildren<QWidget*>()) {
        // Skips widgets hidden in this state and those that belong to another top-level window,
        // such as a child dialog parented to this one.
        if (!w->isVisibleTo(window) || w->window() != window)
            continue;
        // Only controls that Alt can reach count: buttons, labels that have a buddy to pass focus
        // to, group boxes, and the visible tabs of a tab widget.
        if (auto* b = qobject_cast<QAbstractButton*>(w))
            note(b->text());
        else if (auto* l = qobject_cast<QLabel*>(w); l && l->buddy())
            note(l->text());
        else if (auto* g = qobject_cast<QGroupBox*>(w))
            note(g->title());
        else if (auto* t = qobject_cast<QTabWidget*>(w))
            for (int i = 0; i < t->count(); ++i)
                if (t->isTabVisible(i))
                    note(t->tabText(i));
    }
    QStringList out;
    // QMap iterates in letter order, so the report is stable from run to run.
    for (auto it = users.cbegin(); it != users.cend(); ++it) {
        if (it->size() < 2)
            continue;
        // A shared letter passes only when every caption using it is kept; one new caption among
        // them is enough to report the clash.
        bool allKept = true;
        for (const QString& text : *it)
            allKept = allKept && kKeptCaptions.contains(text);
        if (!allKept)
            out << QStringLiteral("Alt+") + it.key() + ": " + it->join(" / ");
    }
    return out;
}

// Every state of `window` a user can reach by its tabs and pages: each page in turn.
QStringList clashesInEveryPage(QWidget* window)
{
    // Checks the state as shown first, then again after each page change below; pages are not set
    // back afterwards.
    QStringList out = clashes(window);
    for (auto* tabs : window->findChildren<QTabWidget*>())
        for (int i = 0; i < tabs->count(); ++i) {
            tabs->setCurrentIndex(i);
            out << clashes(window);
        }
    for (auto* stack : window->findChildren<QStackedWidget*>()) {
        // A stacked widget directly under a tab widget is that tab widget's own page stack,
        // already covered by the tab loop.
        if (qobject_cast<QTabWidget*>(stack->parentWidget()))
            continue;
        for (int i = 0; i < stack->count(); ++i) {
            stack->setCurrentIndex(i);
            out << clashes(window);
        }
    }
    // The same clash seen on several pages is reported once.
    out.removeDuplicates();
    return out;
}

// Builds each window with empty, zero or null arguments. An unknown name returns nullptr, so the
// test's QVERIFY(w) catches a data row that has no entry here.
std::unique_ptr<QWidget> makeWindow(const QString& name, core::Prompter& p)
{
    using namespace ui;
    if (name == "frm_Personal")
        return std::make_unique<EmployeesWindow>(p);
    if (name == "frm_PersDetail")
        return std::make_unique<EmployeeDetailWindow>(p, nullptr, QList<catalogs::NamedId>{},
                                                      QList<catalogs::NamedId>{}, QList<catalogs::NamedId>{});
    if (name == "frm_PersImport")
        return std::make_unique<EmployeeImportWindow>(core::session(), p);
    if (name == "frm_Horario")
        return std::make_unique<ScheduleWindow>(p);
    if (name == "frm_Habil")
        return std::make_unique<ScheduleKindChooser>(p);
    if (name == "frm_Habil1")
        return std::make_unique<ScheduleNormalEditor>(p, 0);
    if (name == "frm_Habil2")
        return std::make_unique<ScheduleHoursEditor>(p, 0);
    if (name == "frm_Habil3")
        return std::make_unique<ScheduleExtendedEditor>(p, 0);
    if (name == "frm_Extra")
        return std::make_unique<OvertimeEditor>(p, 0);
    if (name == "frm_Dep")
        return std::make_unique<DepartmentsWindow>(p);
    if (name == "frm_DepDet")
        return std::make_unique<DepartmentDetailWindow>(p, catalogs::Department{});
    if (name == "frm_Empresa")
        return std::make_unique<DivisionsWindow>(p);
    if (name == "frm_EmpDet")
        return std::make_unique<DivisionDetailWindow>(p, catalogs::Division{});
    if (name == "frm_Inhabil")
        return std::make_unique<HolidaysWindow>(p);
    if (name == "frm_InhDet")
        return std::make_unique<HolidayDetailWindow>(p, nullptr);
    if (name == "frm_Permiso")
        return std::make_unique<PermitsWindow>(p);
    if (name == "frm_PerDet")
        return std::make_unique<PermitDetailWindow>(p, nullptr, QString());
    if (name == "frm_Event")
        return std::make_unique<EventsWindow>(p);
    if (name == "frm_EventAdd")
        return std::make_unique<EventAddWindow>(p, nullptr, QString());
    if (name == "frm_Grupal")
        return std::make_unique<GroupChangeWizard>(p);
    if (name == "frm_Users")
        return std::make_unique<UsersWindow>(p);
    if (name == "frm_UserDet")
        return std::make_unique<UserDetailWindow>(p, QString(), false);
    if (name == "frm_Config")
        return std::make_unique<ConfigWindow>(p);
    if (name == "frm_Report")
        return std::make_unique<ReportWizard>(p);
    if (name == "frm_Tablero")
        return std::make_unique<DashboardWindow>(p);
    if (name == "frm_Bitacora")
        return std::make_unique<AuditWindow>(p);
    return nullptr;
}

} // namespace

class TestKeyboard : public QObject
{
    Q_OBJECT

    std::unique_ptr<TempInstallation> m_inst;

private slots:
    void init()
    {
        m_inst = std::make_unique<TempInstallation>(TempInstallation::Engine::SQLite);
        QVERIFY2(m_inst->ok(), qPrintable(m_inst->error()));
        QVERIFY(m_inst->loadSession());
        // The Dep row refers to division 1, this first Empresa row, which is also the division the
        // session is set to.
        QVERIFY(m_inst->exec("INSERT INTO Empresa (Name) VALUES ('Norte')"));
        QVERIFY(m_inst->exec("INSERT INTO Dep (Emp, Name) VALUES (1, 'Calidad')"));
        core::session().CurrentDivisionId = 1;
        core::session().CurrentDivisionName = QStringLiteral("Norte");
        // Level 5 is the default for every test; deleteKeyDeletesInLists lowers it for its
        // read-only row.
        core::session().CurrentUserLevel = 5;
    }
    void cleanup() { m_inst.reset(); }

    // Delete in a list asks the list's own deletion question; in a text field it stays a text key;
    // a level that may not delete gets nothing.
    void deleteKeyDeletesInLists_data()
    {
        QTest::addColumn<int>("level");
        QTest::addColumn<bool>("inFilter");
        QTest::addColumn<bool>("asks");
        QTest::newRow("en la lista") << 5 << false << true;
        QTest::newRow("en un campo de texto") << 5 << true << false;
        // At level 1 Delete must do nothing, neither ask nor delete.
        QTest::newRow("nivel de sólo lectura") << 1 << false << false;
    }
    void deleteKeyDeletesInLists()
    {
        QFETCH(int, level);
        QFETCH(bool, inFilter);
        QFETCH(bool, asks);
        core::session().CurrentUserLevel = level;
        ScriptedPrompter p;
        ui::DepartmentsWindow w(p);
        // A line edit named "txt_Filter" is added to the window's layout, and both tests expect
        // the window to treat it as its filter field.
        auto* filter = new QLineEdit(&w);
        filter->setObjectName("txt_Filter");
        filter->setText("Cal");
        w.layout()->addWidget(filter);
        showActive(w);
        auto* grid = w.findChild<QTableWidget*>("grd_Dep");
        QCOMPARE(grid->rowCount(), 1);
        QWidget* target = inFilter ? static_cast<QWidget*>(filter) : grid;
        target->setFocus();
        // With the cursor at the start, a Delete that stays a text key removes the "C", leaving
        // "al" as checked at the end.
        filter->setCursorPosition(0);
        QTest::keyClick(target, Qt::Key_Delete);
        if (asks) {
            QCOMPARE(p.entries.size(), 1);
            QCOMPARE(p.entries[0].kind, QString("question"));
            QVERIFY2(p.entries[0].text.startsWith(kDeleteDep), qPrintable(p.entries[0].text));
        } else {
            QVERIFY2(p.entries.isEmpty(), qPrintable(p.texts().join('|')));
        }
        QCOMPARE(grid->rowCount(), 1); // answered No
        QCOMPARE(filter->text(), inFilter ? QString("al") : QString("Cal"));
    }

    // Ctrl+F goes to the list's filter field from anywhere in the list window.
    void ctrlFGoesToTheFilter()
    {
        ScriptedPrompter p;
        ui::DepartmentsWindow w(p);
        auto* filter = new QLineEdit(&w);
        filter->setObjectName("txt_Filter");
        filter->setText("Cal");
        w.layout()->addWidget(filter);
        showActive(w);
        auto* grid = w.findChild<QTableWidget*>("grd_Dep");
        grid->setFocus();
        QTest::keyClick(grid, Qt::Key_F, Qt::ControlModifier);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(filter));
        // The whole old search is selected when focus arrives.
        QCOMPARE(filter->selectedText(), QString("Cal")); // typing replaces the old search
    }

    // Ctrl+Q from a function window asks the closing question of the main window.
    void ctrlQQuitsFromAnyWindow()
    {
        ScriptedPrompter p;
        ui::MainWindow main(p);
        main.show();
        main.refreshAll();
        // After dispatch(120) the test expects a child window named "frm_Dep" to be open and
        // active.
        main.dispatch(120);
        auto* deps = main.findChild<QWidget*>("frm_Dep");
        QVERIFY(deps);
        QVERIFY(QTest::qWaitForWindowActive(deps));
        p.clear();
        // The key goes to the focused widget when there is one, or else to the window itself.
        QTest::keyClick(deps->focusWidget() ? deps->focusWidget() : deps, Qt::Key_Q, Qt::ControlModifier);
        QCOMPARE(p.texts(), QStringList{kQuit});
        QVERIFY(main.isVisible()); // answered No
        // The next question is answered yes. The main window closes later, hence QTRY_VERIFY.
        p.answers = {true};
        QTest::keyClick(deps->focusWidget() ? deps->focusWidget() : deps, Qt::Key_Q, Qt::ControlModifier);
        QTRY_VERIFY(!main.isVisible());
    }

    // The explanation prints with Ctrl+P, saves its document with Ctrl+S and closes with Escape.
    void explanationKeys()
    {
        ScriptedPrompter p;
        auto* w = new ui::DayExplanationWindow(p, "42", "Ana", QDate(2026, 3, 2));
        // With WA_DeleteOnClose, the Escape below destroys the window, and the QPointer turning
        // null is how the test sees it close.
        w->setAttribute(Qt::WA_DeleteOnClose);
        QPointer<QWidget> alive = w;
        QStringList asked;
        // Stands in for the save dialog: it records the offered filter and returns an empty path,
        // so nothing is saved.
        w->saveFileDialog = [&](const QString&, const QString& filter, const QString&) {
            asked << filter;
            return QString();
        };
        showActive(*w);
        QTest::keyClick(w, Qt::Key_S, Qt::ControlModifier);
        QCOMPARE(asked.size(), 1);
        QVERIFY2(asked[0].contains("pdf", Qt::CaseInsensitive), qPrintable(asked[0]));
        bool printAsked = false;
        // The callback is expected to run when a modal dialog opens, which shows that Ctrl+P asked
        // to print.
        test::onModal([&](QDialog*) { printAsked = true; });
        QTest::keyClick(w, Qt::Key_P, Qt::ControlModifier);
        QVERIFY(printAsked);
        // Activated again because the modal dialog may have left another window active, and Escape
        // must reach this one.
        w->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(w));
        QTest::keyClick(w, Qt::Key_Escape);
        QTRY_VERIFY(alive.isNull());
    }

    // The report preview saves with Ctrl+S and closes with Escape.
    void previewKeys()
    {
        ScriptedPrompter p;
        reports::ReportDocument doc;
        doc.title = "Prueba";
        auto* w = new ui::PreviewWindow(doc, p);
        QPointer<QWidget> alive = w;
        showActive(*w);
        QString saveTitle;
        // The preview has no replaceable save dialog, so a non-empty title on the modal dialog is
        // the proof that Ctrl+S opened one.
        test::onModal([&](QDialog* d) { saveTitle = d->windowTitle(); });
        QTest::keyClick(w, Qt::Key_S, Qt::ControlModifier);
        QVERIFY(!saveTitle.isEmpty());
        w->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(w));
        QTest::keyClick(w, Qt::Key_Escape);
        QTRY_VERIFY(alive.isNull());
    }

    // Alt+letter reaches one control in each window, on every tab and page of it.
    void mnemonicsAreUniqueInEachWindow_data()
    {
        QTest::addColumn<QString>("name");
        // Every name listed here must also be handled by makeWindow.
        for (const char* n :
             {"frm_Personal", "frm_PersDetail", "frm_PersImport", "frm_Horario", "frm_Habil",  "frm_Habil1",
              "frm_Habil2",   "frm_Habil3",     "frm_Extra",      "frm_Dep",     "frm_DepDet", "frm_Empresa",
              "frm_EmpDet",   "frm_Inhabil",    "frm_InhDet",     "frm_Permiso", "frm_PerDet", "frm_Event",
              "frm_EventAdd", "frm_Grupal",     "frm_Users",      "frm_UserDet", "frm_Config", "frm_Report",
              "frm_Tablero",  "frm_Bitacora"})
            QTest::newRow(n) << QString(n);
    }
    void mnemonicsAreUniqueInEachWindow()
    {
        QFETCH(QString, name);
        ScriptedPrompter p;
        std::unique_ptr<QWidget> w = makeWindow(name, p);
        QVERIFY(w);
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.get()));
        const QStringList found = clashesInEveryPage(w.get());
        QVERIFY2(found.isEmpty(), qPrintable(found.join("\n")));
    }

    // The import window leaves Enter on "Importar" for a recognised file, on the file chooser when
    // there is none yet.
    void importWindowFocusesItsNextStep()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("Moviment.txt");
        // One punch in the DIMEP 8606 format, which the window is expected to recognise.
        QVERIFY(import::ClockFileWriter::writeFile(path, import::ClockFormat::Dimep8606,
                                                   {{42, QDate(2026, 1, 5), 8 * 3600, 0}}));
        ScriptedPrompter p;
        {
            ui::ImportWindow w(core::session(), p);
            showActive(w);
            // With no remembered file, the first step is choosing one, so the chooser button holds
            // the focus.
            QCOMPARE(QApplication::focusWidget()->objectName(), QString("btn_Browse"));
            w.fileChooser = [&](const QString&) { return path; };
            // Space clicks the focused button, and the replaced fileChooser supplies the path.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
            QVERIFY(w.findChild<QPushButton*>("btn_Import")->isEnabled());
            QCOMPARE(QApplication::focusWidget()->objectName(), QString("btn_Import"));
        }
        // The inner window is already destroyed. Remembering the file and reloading the session
        // makes the next window start from a recognised file.
        m_inst->setSetting("Imported", path);
        QVERIFY(m_inst->loadSession());
        ui::ImportWindow again(core::session(), p);
        showActive(again);
        QCOMPARE(QApplication::focusWidget()->objectName(), QString("btn_Import"));
    }
};

QTEST_MAIN(TestKeyboard)
#include "tst_keyboard.moc"
