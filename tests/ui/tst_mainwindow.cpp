/*
 * Qt Test suite that drives the main window of the program against a fresh SQLite installation for
 * every test function. init builds the installation and loads its session, and cleanup drops it.
 * Each test seeds the Empresa table and sets fields of the shared core::session() before it builds
 * a MainWindow around a ScriptedPrompter, which records every message and answers questions from a
 * scripted list. refreshAll then rebuilds folders, menus and status labels from that session.
 * Assertions find widgets and actions by object name or numeric tag, and also read the prompter's
 * recorded texts and the installation's settings file.
 */
#include "core/sessionstate.h"
#include "core/settingsstore.h"
#include "core/userstate.h"
#include "storage/database.h"
#include "support/scriptedprompter.h"
#include "support/tempinstallation.h"
#include "ui/main/backupwindow.h"
#include "ui/main/mainwindow.h"
#include "ui/main/optionbar.h"
#include "ui/widgets/jobrunner.h"
#include "ui/widgets/windowstate.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QTest>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <thread>

using namespace marcora;
using test::ScriptedPrompter;
using test::TempInstallation;

namespace {
// Expected notice when no division is selected; the \r\n is part of the text, because the recorded
// prompter texts are compared verbatim.
const QString kNoDivision =
    "No existe una división dada de alta y seleccionada.\r\nPor favor seleccione o dé de alta "
    "una división para usar el sistema.";

// Selects the folder first so its list is current, then scrolls the item into view so its visual
// rect lies inside the viewport before the click; a click outside the viewport would miss the
// item.
void clickItem(ui::OptionBar* bar, int folder, const QString& caption)
{
    QListWidget* list = bar->folderList(folder);
    bar->setCurrentIndex(folder);
    QListWidgetItem* item = bar->findItem(folder, caption);
    // A QVERIFY failure here returns only from this helper, so the calling test records the
    // failure but keeps running.
    QVERIFY2(item, qPrintable(caption));
    list->scrollToItem(item);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(item).center());
}
} // namespace

// m_inst is rebuilt for every test function, and for every data row, so each test starts with an
// empty database whose first inserted division gets id 1.
class TestMainWindow : public QObject
{
    Q_OBJECT

    std::unique_ptr<TempInstallation> m_inst;

private slots:
    void init()
    {
        m_inst = std::make_unique<TempInstallation>(TempInstallation::Engine::SQLite);
        QVERIFY2(m_inst->ok(), qPrintable(m_inst->error()));
        QVERIFY(m_inst->loadSession());
        // Called after the session loads and before any window is built in the test.
        ui::WindowState::install();
    }
    void cleanup() { m_inst.reset(); }

    // Level 1 gets the four working folders without "Sistema", loses the import, group and users
    // entries, and shows "(Lectura)" beside the user's full name.
    void levelOneSeesReadOnlyFolders()
    {
        QVERIFY(m_inst->exec("INSERT INTO Empresa (Name, FullName) VALUES ('Norte', 'División Norte')"));
        auto& s = core::session();
        s.CurrentDivisionId = 1;
        s.CurrentUserName = "ana";
        s.CurrentUserFullName = "Ana López";
        s.CurrentUserLevel = 1;
        ScriptedPrompter p;
        ui::MainWindow w(p);
        w.show();
        w.refreshAll();
        ui::OptionBar* bar = w.findChild<ui::OptionBar*>("olb_Opt");
        QVERIFY(bar);
        QCOMPARE(bar->folderCaptions(),
                 QStringList({"Divisiones", "Catálogos", "Eventos de Reloj", "Reportes y Movimientos"}));
        QCOMPARE(bar->itemCaptions(2), QStringList({"Eventos de reloj"}));
        QCOMPARE(bar->itemCaptions(3), QStringList({"Reportes", "Tablero de Asistencia"}));
        QCOMPARE(bar->itemCaptions(1), QStringList({"Departamentos", "Horarios", "Empleados",
                                                    "Días Inhábiles", "Permisos e Incapacidades"}));
        QVERIFY(!w.findChild<QAction*>("itm_Importar")->isVisible());
        QVERIFY(!w.findChild<QAction*>("itm_Grupo")->isVisible());
        QVERIFY(!w.findChild<QAction*>("itm_Usuarios")->isVisible());
        QVERIFY(w.findChild<QAction*>("itm_Departamentos")->isVisible());
        QVERIFY(w.findChild<QAction*>("itm_Salir")->isVisible());
        // The division label shows Name ("Norte"), not FullName ("División Norte").
        QCOMPARE(w.findChild<QLabel*>("pan_User")->text(), QString("Ana López (Lectura)"));
        QCOMPARE(w.findChild<QLabel*>("pan_Company")->text(), QString("Norte"));
        // With a division selected, the window raises no notice at all.
        QVERIFY(p.entries.isEmpty());
    }

    // Each row maps a user level to the expected visibility. Level 2 shows import only, levels 3
    // and 4 add group changes, and only level 5 gets the "Sistema" folder and tags 110 to 116.
    void levelsShowImportAndGroupChanges_data()
    {
        QTest::addColumn<int>("level");
        QTest::addColumn<bool>("import");
        QTest::addColumn<bool>("group");
        QTest::addColumn<bool>("system");
        QTest::newRow("importación") << 2 << true << false << false;
        QTest::newRow("modificar") << 3 << true << true << false;
        QTest::newRow("completo") << 4 << true << true << false;
        QTest::newRow("administrador") << 5 << true << true << true;
    }
    void levelsShowImportAndGroupChanges()
    {
        QFETCH(int, level);
        QFETCH(bool, import);
        QFETCH(bool, group);
        QFETCH(bool, system);
        QVERIFY(m_inst->exec("INSERT INTO Empresa (Name) VALUES ('Norte')"));
        core::session().CurrentDivisionId = 1;
        core::session().CurrentUserLevel = level;
        ScriptedPrompter p;
        ui::MainWindow w(p);
        w.refreshAll();
        QCOMPARE(w.menuAction(60)->isVisible(), import);
        QCOMPARE(w.menuAction(80)->isVisible(), group);
        // folderIndex returns a negative value when no folder has that caption.
        QCOMPARE(w.optionBar()->folderIndex("Sistema") >= 0, system);
        QCOMPARE(w.menuAction(110)->isVisible(), system);
        QCOMPARE(w.menuAction(112)->isVisible(), system);
        QCOMPARE(w.menuAction(114)->isVisible(), system);
        QCOMPARE(w.menuAction(116)->isVisible(), system);
    }

    // Every item of the system folder has a picture of its own, so the eye finds it without the caption.
    void systemItemsHaveDistinctIcons()
    {
        QVERIFY(m_inst->exec("INSERT INTO Empresa (Name) VALUES ('Norte')"));
        core::session().CurrentDivisionId = 1;
        // Level 5 is needed, or the "Sistema" folder does not exist.
        core::session().CurrentUserLevel = 5;
        ScriptedPrompter p;
        ui::MainWindow w(p);
        w.refreshAll();
        const int folder = w.optionBar()->folderIndex("Sistema");
        QVERIFY(folder >= 0);
        QListWidget* list = w.optionBar()->folderList(folder);
        QCOMPARE(list->count(), 6);
        QList<QImage> seen;
        for (int i = 0; i < list->count(); ++i) {
            // Icons are compared as 32-pixel images, so two entries drawn with identical pixels
            // count as the same picture.
            const QImage picture = list->item(i)->icon().pixmap(32).toImage();
            QVERIFY2(!seen.contains(picture), qPrintable(list->item(i)->text()));
            seen << picture;
        }
    }

    // "Respaldar..." writes the chosen file with progress in its own window. "Restaurar..." checks
    // the file first (a file that is no backup gets no question), asks with what the backup holds,
    // loads it over the current data and takes the session again on them.
    void backupAndRestoreFromTheSystemMenu()
    {
        QVERIFY(m_inst->exec("INSERT INTO Empresa (Name) VALUES ('Norte')"));
        core::session().CurrentDivisionId = 1;
        core::session().CurrentUserLevel = 5;
        // The backup file is placed in the parent of the installation folder, outside the
        // installation itself.
        QString file = m_inst->folder() + "/../copia.sqlite";
        // The hook captures file by reference, so reassigning file later redirects both backup and
        // restore; it is cleared at the end so no later test calls into this dead frame.
        ui::BackupWindow::chooseFile = [&](QWidget*, ui::BackupWindow::Mode) { return file; };
        ScriptedPrompter p;
        ui::MainWindow w(p);
        int reopened = 0;
        // Counts how often the window asks for the session to be taken again, and reports success.
        w.setReopenSession([&] {
            ++reopened;
            return true;
        });
        w.show();
        w.refreshAll();
        w.menuAction(112)->trigger();
        // The backup runs in its own progress window, so the test polls until the completion
        // message is recorded.
        QTRY_VERIFY(!p.entries.isEmpty());
        QCOMPARE(p.texts(), QStringList{"El respaldo ha concluido.\r\n\r\nArchivo: " + file});
        QVERIFY(QFileInfo(file).size() > 0);

        // A PDF renamed .sqlite: told at once, never asked about.
        const QString good = file;
        file = m_inst->folder() + "/../informe.sqlite";
        {
            QFile pdf(file);
            QVERIFY(pdf.open(QIODevice::WriteOnly));
            pdf.write("%PDF-1.4\n%\xe2\xe3\xcf\xd3\n1 0 obj\n<<>>\nendobj\n");
        }
        p.clear();
        w.menuAction(114)->trigger();
        // Exactly one entry, an error: no question is put for a file that fails the check.
        QCOMPARE(p.entries.size(), 1);
        QCOMPARE(p.entries[0].kind, QString("error"));
        QVERIFY2(p.texts().first().contains("no es un respaldo de Marcora"), qPrintable(p.texts().first()));
        file = good;

        // Changes the data after the backup, so restoring it is visible as the name going back
        // from 'Cambiada' to 'Norte'.
        QVERIFY(m_inst->exec("UPDATE Empresa SET Name = 'Cambiada'"));
        p.clear();
        p.answers = {false};
        w.menuAction(114)->trigger();
        QCOMPARE(p.entries.size(), 1);
        QCOMPARE(p.entries[0].kind, QString("question"));
        // The question gives the backup's date and time, then its contents: 1 division, 0
        // employees and 0 marks, matching what was seeded.
        QVERIFY2(p.texts().first().contains(
                     QRegularExpression("Respaldo del \\d\\d/\\d\\d/\\d{4} \\d\\d:\\d\\d: 1 "
                                        "división, 0 empleados, 0 marcas\\.")),
                 qPrintable(p.texts().first()));
        // Answering No leaves the window open and the data alone.
        QVERIFY(w.isVisible());

        p.clear();
        p.answers = {true};
        w.menuAction(114)->trigger();
        // Polls until the reopen hook has run exactly once after a Yes.
        QTRY_COMPARE(reopened, 1);
        QVERIFY(w.isVisible());
        QCOMPARE(
            p.texts().last(),
            QString("La restauración ha concluido. La sesión se abrirá de nuevo con los datos restaurados."));
        // Reads through the shared database connection, so it sees the data the restore wrote.
        QSqlQuery q(storage::Database::connection());
        QVERIFY(q.exec("SELECT Name FROM Empresa") && q.next());
        QCOMPARE(q.value(0).toString(), QString("Norte"));
        ui::BackupWindow::chooseFile = {};
    }

    // No division row exists, so only "Divisiones" and, at level 5, "Sistema" are offered, and the
    // session takes the "(Ninguna División)" placeholder.
    void noDivisionShowsOnlyDivisionsAndNoticeOnce()
    {
        core::session().CurrentUserLevel = 5;
        ScriptedPrompter p;
        ui::MainWindow w(p);
        w.refreshAll();
        QCOMPARE(w.optionBar()->folderCaptions(), QStringList({"Divisiones", "Sistema"}));
        QCOMPARE(core::session().CurrentDivisionName, QString("(Ninguna División)"));
        // A second refresh must not repeat the notice: the recorded texts still hold kNoDivision
        // once.
        w.refreshAll();
        QCOMPARE(p.texts(), QStringList({kNoDivision}));
        // No user name is set, so the label falls back to "Genérico", with the level-5 suffix
        // "(Admin.)".
        QCOMPARE(w.findChild<QLabel*>("pan_User")->text(), QString("Genérico (Admin.)"));

        // Dropping to level 1 also removes the "Sistema" folder.
        core::session().CurrentUserLevel = 1;
        w.refreshAll();
        QCOMPARE(w.optionBar()->folderCaptions(), QStringList({"Divisiones"}));
    }

    // The status bar follows the users window: the first user replaces "Genérico", and a new
    // full name of the user logged in shows at once.
    void statusBarFollowsUserChanges()
    {
        core::session().CurrentUserLevel = 5;
        ScriptedPrompter p;
        ui::MainWindow w(p);
        w.show();
        w.refreshAll();
        auto* status = w.findChild<QLabel*>("pan_User");
        QCOMPARE(status->text(), QString("Genérico (Admin.)"));
        // Tag 100 opens the users window, frm_Users.
        w.menuAction(100)->trigger();
        QWidget* users = w.findChild<QWidget*>("frm_Users");
        QVERIFY(users);
        // Queued before the click, because the click opens a modal dialog whose event loop blocks;
        // the timer fires inside that loop, fills in the new user and presses OK.
        QTimer::singleShot(0, [] {
            QWidget* d = QApplication::activeModalWidget();
            QVERIFY(d);
            QTest::keyClicks(d->findChild<QLineEdit*>("txt_Name"), "jefe");
            QTest::keyClicks(d->findChild<QLineEdit*>("txt_Password"), "Clave 1");
            QTest::keyClicks(d->findChild<QLineEdit*>("txt_Confirm"), "Clave 1");
            QTest::keyClicks(d->findChild<QLineEdit*>("txt_FullName"), "Jefe de Personal");
            QTest::mouseClick(d->findChild<QPushButton*>("btn_Ok"), Qt::LeftButton);
        });
        QTest::mouseClick(users->findChild<QPushButton*>("btn_Add"), Qt::LeftButton);
        // Once the modal dialog returns, the status label already shows the new full name.
        QCOMPARE(status->text(), QString("Jefe de Personal (Admin.)"));
    }

    void clickingADivisionBuildsTheFoldersAndRemembersIt()
    {
        // Two divisions get ids 1 and 2; Norte has a full name, while the folder lists Name only.
        QVERIFY(m_inst->exec("INSERT INTO Empresa (Name, FullName) VALUES ('Norte', 'División Norte')"));
        QVERIFY(m_inst->exec("INSERT INTO Empresa (Name) VALUES ('Sur')"));
        core::session().CurrentUserLevel = 5;
        ScriptedPrompter p;
        ui::MainWindow w(p);
        w.show();
        w.refreshAll();
        QCOMPARE(w.optionBar()->folderCaptions(), QStringList({"Divisiones", "Sistema"}));
        QCOMPARE(w.optionBar()->itemCaptions(0), QStringList({"Norte", "Sur"}));
        clickItem(w.optionBar(), 0, "Sur");
        // Clicking "Sur" makes it the current division, with id 2.
        QCOMPARE(core::session().CurrentDivisionId, 2);
        QCOMPARE(core::session().CurrentDivisionName, QString("Sur"));
        QCOMPARE(w.findChild<QLabel*>("pan_Company")->text(), QString("Sur"));
        QCOMPARE(w.optionBar()->folderCaptions(), QStringList({"Divisiones", "Catálogos", "Eventos de Reloj",
                                                               "Reportes y Movimientos", "Sistema"}));
        // The chosen division id is stored in the installation's settings under "Empresa", as the
        // string "2".
        QCOMPARE(core::SettingsStore(m_inst->settingsPath()).value("Empresa"), QString("2"));
        QVERIFY(p.entries.isEmpty());
    }

    void switchingDivisionClosesOtherWindowsAndHidesTheWizard()
    {
        QVERIFY(m_inst->exec("INSERT INTO Empresa (Name) VALUES ('Norte')"));
        QVERIFY(m_inst->exec("INSERT INTO Empresa (Name) VALUES ('Sur')"));
        core::session().CurrentDivisionId = 1;
        core::session().CurrentUserLevel = 5;
        ScriptedPrompter p;
        ui::MainWindow w(p);
        w.show();
        w.refreshAll();
        w.dispatch(120); // departments
        // The QPointer turns null once the departments window is deleted.
        QPointer<QWidget> deps = w.findChild<QWidget*>("frm_Dep");
        QVERIFY(deps && deps->isVisible());
        // A separate top-level widget with the wizard's object name, not owned by the main window;
        // switching division must hide it, while it stays alive on the stack.
        QWidget wizard;
        wizard.setObjectName("frm_Report");
        wizard.show();
        clickItem(w.optionBar(), 0, "Sur");
        // QTRY processes events while it waits, so a deferred deletion of the departments window
        // can complete.
        QTRY_VERIFY(deps.isNull());
        QVERIFY(!wizard.isVisible());
        // Only one function window at a time.
        w.dispatch(100);
        QVERIFY(w.findChild<QWidget*>("frm_Users"));
        w.dispatch(120);
        // Opening departments closes the users window.
        QTRY_VERIFY(!w.findChild<QWidget*>("frm_Users"));
    }

    // No user level is set here; entries must still be enabled at whatever level loadSession
    // leaves.
    void entriesAreEnabledAndUnknownTagsRefused()
    {
        QVERIFY(m_inst->exec("INSERT INTO Empresa (Name) VALUES ('Norte')"));
        core::session().CurrentDivisionId = 1;
        ScriptedPrompter p;
        ui::MainWindow w(p);
        w.refreshAll();
        QVERIFY(w.menuAction(120)->isEnabled());
        QVERIFY(w.menuAction(10)->isEnabled());
        w.dispatch(999);
        // An unassigned tag is reported, with its number, as an error text.
        QCOMPARE(p.texts(), QStringList({"Error: El numero 999 no está asignado."}));
    }

    void closingAsksAndShutsDownOnYes()
    {
        ScriptedPrompter p;
        // Answers are used in order: No to the first close, Yes to the second.
        p.answers = {false, true};
        int shutdowns = 0;
        {
            ui::MainWindow w(p);
            w.setShutdown([&] { ++shutdowns; });
            w.show();
            // Declining makes close() return false; the window stays visible and the shutdown hook
            // is not called.
            QVERIFY(!w.close());
            QVERIFY(w.isVisible());
            QCOMPARE(shutdowns, 0);
            QVERIFY(w.close());
            QCOMPARE(shutdowns, 1);
        }
        // The confirmation question was asked once for each close attempt.
        QCOMPARE(p.texts().count("¿Está usted seguro de terminar el programa?"), 2);
        // Size and position are kept for the next run, in the user's own state: the installation's
        // file is shared by every user of the machine.
        QVERIFY(!core::UserState::value("ventanas/frm_Main/geometria").toByteArray().isEmpty());
        // The installation's settings file gets no geometry entry.
        QVERIFY(core::SettingsStore(m_inst->settingsPath()).value("MainWindowGeometry").isEmpty());
    }

    void closingWaitsForARunningJob()
    {
        // Ending the program under a window's job would unwind the window's wait while the
        // worker still uses the window's data.
        ScriptedPrompter p;
        p.answers = {true};
        int shutdowns = 0;
        ui::MainWindow w(p);
        w.setShutdown([&] { ++shutdowns; });
        w.show();
        // Shared with the worker thread, which polls it; until it is set, the job keeps running.
        std::atomic<bool> release{false};
        ui::JobRunner runner(p);
        // Declared after the runner, so it is destroyed first; a failed check that leaves the test
        // early still releases the job instead of blocking the runner's destruction.
        const auto releaseAtEnd = qScopeGuard([&] { release = true; }); // before the runner joins
        // The job sleeps in 5 ms steps until released, then returns 0.
        runner.start([&](core::Prompter&, core::JobContext&) {
            while (!release.load())
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            return 0;
        });
        QVERIFY(ui::JobRunner::anyRunning());
        // While any job runs, close is refused with a notice and no question, so the scripted Yes
        // stays unused.
        QVERIFY(!w.close());
        QVERIFY(w.isVisible());
        QCOMPARE(shutdowns, 0);
        QCOMPARE(p.texts(), QStringList({"Hay un proceso en curso. Espere a que termine o cancélelo antes "
                                         "de terminar el programa."}));
        release = true;
        QSignalSpy done(&runner, &ui::JobRunner::finished);
        // Waits up to five seconds for the runner's finished signal.
        QVERIFY(done.wait(5000));
        QVERIFY(!ui::JobRunner::anyRunning());
        // With no job running, close asks again and uses the scripted Yes.
        QVERIFY(w.close());
        QCOMPARE(shutdowns, 1);
    }

    void menusCarryEveryEntryWithItsAccelerator()
    {
        ScriptedPrompter p;
        ui::MainWindow w(p);
        QStringList titles;
        for (QAction* a : w.menuBar()->actions())
            titles << a->text();
        // Menu titles carry their accelerator markers; the check compares them with the ampersands
        // included.
        QCOMPARE(titles, QStringList({"&Opciones", "&Ver", "&Ayuda"}));
        QStringList options;
        // Separators are skipped, so only the text of each entry is compared, in menu order.
        for (QAction* a : w.findChild<QMenu*>("mnu_Opciones")->actions())
            if (!a->isSeparator())
                options << a->text();
        QCOMPARE(options,
                 QStringList({"Depar&tamentos...", "&Horarios...", "&Personal...", "&Días Inhábiles...",
                              "Per&misos...", "E&ventos...", "&Importar Archivo de Reloj...", "&Reportes...",
                              "Ta&blero de Asistencia...", "Cambios en &Grupo...", "Divisio&nes...",
                              "&Usuarios...", "&Opciones y Utilerías...", "Respald&ar...", "R&estaurar...",
                              "Bitá&cora...", "Importar datos de una instalación anterior...", "&Salir"}));
        QStringList help;
        for (QAction* a : w.findChild<QMenu*>("mnu_Ayuda")->actions())
            if (!a->isSeparator())
                help << a->text();
        QCOMPARE(help, QStringList({"C&ontenido...", "&Buscar Ayuda en...", "Cómo &Usar la Ayuda...",
                                    "Ortivex en el &Internet..", "Actuali&zaciones de Marcora...",
                                    "Reporte de &Errores...", "Acerca de &Marcora..."}));
        // Tag 60 is the entry whose visibility follows the import permission in the level test.
        QCOMPARE(w.menuAction(60)->statusTip(), QString("Lee desde la unidad de disco el archivo de reloj"));
    }

    // Hides the options bar and status line and changes the bar speed in one window, then checks
    // that the settings file and a second window see the same state.
    void barAndStatusLineRememberTheirState()
    {
        ScriptedPrompter p;
        {
            ui::MainWindow w(p);
            w.show();
            w.findChild<QAction*>("itm_BarraOpciones")->trigger();
            QVERIFY(!w.optionBar()->isVisible());
            w.findChild<QAction*>("itm_LineaEstado")->trigger();
            w.setOutlookSpeed(10);
        }
        // By the time the first window is destroyed, the three values are in the installation's
        // settings as strings.
        const core::SettingsStore store(m_inst->settingsPath());
        QCOMPARE(store.value("OutlookShow"), QString("0"));
        QCOMPARE(store.value("StatusShow"), QString("0"));
        QCOMPARE(store.value("OutlookSpeed"), QString("10"));
        ui::MainWindow again(p);
        // A new window starts with both toggle actions unchecked, read back from those settings.
        QVERIFY(!again.findChild<QAction*>("itm_BarraOpciones")->isChecked());
        QVERIFY(!again.findChild<QAction*>("itm_LineaEstado")->isChecked());
    }
};

QTEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
