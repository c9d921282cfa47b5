/*
 * Exercises the graphical start when the settings file is missing, refused or damaged. Each test
 * gets a fresh temporary directory and a reset global session in init, and cleanup closes the
 * databases before that directory is removed. answerAssistant registers an onModal handler that
 * drives the FirstStartWindow once GuiStart::run shows it. Afterwards the test checks run's
 * result, which files were left on disk, the main window's visibility and the prompter's recorded
 * messages.
 */
#include "core/sessionstate.h"
#include "core/settingsstore.h"
#include "demo/demodata.h"
#include "storage/database.h"
#include "support/guidriver.h"
#include "support/scriptedprompter.h"
#include "ui/main/firststartwindow.h"
#include "ui/main/guistart.h"
#include "ui/main/mainwindow.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTest>

using namespace marcora;
using test::ScriptedPrompter;

namespace {

// Compared as the whole text, so any change to the notice's wording fails the new-installation
// test.
const QString kNoDivision =
    "No existe una división dada de alta y seleccionada.\r\nPor favor seleccione o dé de alta "
    "una división para usar el sistema.";

// Fills the assistant when the start opens it: `steps` picks the choice and fields, then
// "Continuar" is pressed. Records whether it was opened at all.
void answerAssistant(bool& opened, std::function<void(ui::FirstStartWindow*)> steps)
{
    // Reset first, so a run that never shows the assistant leaves the caller's flag false.
    opened = false;
    // steps is captured by value because the handler runs later, inside run(), after this function
    // has returned. opened is captured by reference, so the caller's flag must outlive the run.
    test::onModal([&opened, steps](QDialog* d) {
        auto* w = qobject_cast<ui::FirstStartWindow*>(d);
        // A failing QVERIFY returns only from the handler, so steps is never called with a null
        // window.
        QVERIFY(w);
        opened = true;
        steps(w);
    });
}

void setText(QWidget* w, const char* name, const QString& text)
{
    auto* e = w->findChild<QLineEdit*>(QString::fromLatin1(name));
    // On a missing field the helper returns with the failure recorded under the field's name.
    QVERIFY2(e, name);
    e->setText(text);
}

bool guideShown(const ui::MainWindow& main)
{
    auto* desk = main.findChild<QStackedWidget*>(QStringLiteral("stk_Desk"));
    // False when the stacked desk is missing or its current page is not pnl_Guide.
    return desk && desk->currentWidget()->objectName() == QLatin1String("pnl_Guide");
}

} // namespace

class TestFirstStart : public QObject
{
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;

    // The conf folder does not exist beforehand; only run or the damaged-settings test creates it.
    QString settingsPath() const { return m_dir->filePath(QStringLiteral("conf/Marcora.conf")); }
    QString dataFolder() const { return m_dir->filePath(QStringLiteral("datos")); }

private slots:
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
        // The session is global, so division and user values from a previous test would otherwise
        // leak into this one.
        core::session() = core::SessionState();
    }
    void cleanup()
    {
        // Closing every connection before the directory goes away means no database file is still
        // held open when it is deleted.
        storage::Database::closeAll();
        m_dir.reset();
    }

    // The whole first hour's start: no settings file, the assistant, a new installation, and
    // the main window guiding to the first division.
    void newInstallationReachesGuidedMainWindow()
    {
        ScriptedPrompter p;
        ui::MainWindow main(p);
        ui::GuiStart start(core::session(), p, main);
        bool opened = false;
        answerAssistant(opened, [this](ui::FirstStartWindow* w) {
            // With nothing chosen, the assistant offers a new installation.
            QCOMPARE(w->choice(), ui::FirstStartWindow::Choice::NewInstallation);
            setText(w, "txt_Folder", dataFolder());
            test::click(w, QStringLiteral("btn_OK"));
            QVERIFY(!w->isVisible());
        });
        QVERIFY(start.run(settingsPath(), false));
        QVERIFY(opened);
        QVERIFY(main.isVisible());
        QVERIFY(QFileInfo::exists(settingsPath()));
        QVERIFY(QFileInfo::exists(QDir(dataFolder()).filePath(QStringLiteral("marcora.sqlite"))));
        // The closing message of a failed start never appears; the usual notice of a database
        // without divisions does.
        QCOMPARE(p.texts(), QStringList{kNoDivision});

        QVERIFY(guideShown(main));
        auto* first = main.findChild<QAbstractButton*>(QStringLiteral("btn_Step90"));
        auto* departments = main.findChild<QAbstractButton*>(QStringLiteral("btn_Step120"));
        QVERIFY(first && departments);
        QVERIFY(first->isEnabled());
        QVERIFY(!departments->isEnabled()); // no division selected yet
        start.startup().CloseDatabase();
    }

    // Demonstration data: the division is selected and has employees, so the usual desk shows.
    void demoDataStartsOnTheDemoDivision()
    {
        ScriptedPrompter p;
        ui::MainWindow main(p);
        ui::GuiStart start(core::session(), p, main);
        // The loader is replaced with a fixed date, so the demonstration data do not depend on the
        // day the test runs.
        start.demoLoader = [](QString& error) {
            return demo::DemoData::loadIntoNewInstallation(QDate(2024, 4, 15), error);
        };
        bool opened = false;
        answerAssistant(opened, [this](ui::FirstStartWindow* w) {
            w->setChoice(ui::FirstStartWindow::Choice::Demo);
            setText(w, "txt_Folder", dataFolder());
            test::click(w, QStringLiteral("btn_OK"));
        });
        QVERIFY(start.run(settingsPath(), false));
        QVERIFY(opened);
        // Not even the no-division notice appears, because the demonstration data select a
        // division.
        QVERIFY(p.texts().isEmpty());
        QVERIFY(core::session().CurrentDivisionId != 0);
        QCOMPARE(core::session().CurrentDivisionName, QStringLiteral("Demo"));
        QVERIFY(!guideShown(main));
        start.startup().CloseDatabase();
    }

    // Giving up, or a form the assistant refuses, leaves nothing behind and the start fails.
    void refusedOrCancelledLeavesNothing_data()
    {
        // choice picks the branch taken in the handler below, and message is the single refusal
        // text expected. An empty choice means cancelling, which shows no message.
        QTest::addColumn<QString>("choice");
        QTest::addColumn<QString>("message");
        QTest::newRow("cancel") << ""
                                << "";
        QTest::newRow("no folder") << "new"
                                   << "Indique la carpeta de datos.";
        QTest::newRow("share without group") << "share"
                                             << "Indique el grupo con el que se comparten los datos.";
        QTest::newRow("blank in server user") << "server"
                                              << "El dato no puede contener espacios ni el signo «=».";
        QTest::newRow("old folder missing") << "migrate"
                                            << "La carpeta /no/existe no existe.";
        QTest::newRow("group not there") << "badgroup"
                                         << "Error: No existe el grupo grupo-que-no-existe.";
    }
    void refusedOrCancelledLeavesNothing()
    {
        QFETCH(QString, choice);
        QFETCH(QString, message);
        ScriptedPrompter p;
        ui::MainWindow main(p);
        ui::GuiStart start(core::session(), p, main);
        bool opened = false;
        answerAssistant(opened, [&](ui::FirstStartWindow* w) {
            if (choice.isEmpty()) {
                test::click(w, QStringLiteral("btn_Cancel"));
                return;
            }
            // Only the "new" row leaves the folder blank. Every other row fills in a valid folder,
            // so only the field that row targets is at fault.
            setText(w, "txt_Folder", choice == "new" ? QString() : dataFolder());
            if (choice == "share" || choice == "badgroup") {
                w->findChild<QCheckBox*>(QStringLiteral("chk_Share"))->setChecked(true);
                w->findChild<QComboBox*>(QStringLiteral("cmb_Group"))
                    ->setEditText(choice == "share" ? QString() : QStringLiteral("grupo-que-no-existe"));
            } else if (choice == "server") {
                w->setChoice(ui::FirstStartWindow::Choice::Server);
                // The user name holds both a blank and an "=".
                setText(w, "txt_User", QStringLiteral("ana dbname=otra"));
            } else if (choice == "migrate") {
                w->setChoice(ui::FirstStartWindow::Choice::Migration);
                setText(w, "txt_OldFolder", QStringLiteral("/no/existe"));
            }
            test::click(w, QStringLiteral("btn_OK"));
            // Refused: the window stays open for a correction.
            QVERIFY(w->isVisible());
            // Checked inside the handler, so the message must have come from pressing OK, and only
            // one message may have appeared.
            QCOMPARE(p.texts(), QStringList{message});
        });
        QVERIFY(!start.run(settingsPath(), false));
        QVERIFY(opened);
        QVERIFY(!main.isVisible());
        QVERIFY(!QFileInfo::exists(settingsPath()));
        // The data folder was either never created or was left empty.
        QVERIFY(!QFileInfo::exists(dataFolder()) || QDir(dataFolder()).isEmpty());
    }

    // A settings file that exists but is damaged is not a first start: the reinstall message
    // stays, and the assistant is not offered over an installation that may hold data.
    void damagedSettingsKeepTheReinstallMessage()
    {
        // QFile does not create missing folders, so the conf folder is made first.
        QVERIFY(QDir().mkpath(QFileInfo(settingsPath()).path()));
        QFile f(settingsPath());
        QVERIFY(f.open(QIODevice::WriteOnly));
        // A settings file whose DBAlias entry is empty.
        f.write("DBAlias=\n");
        f.close();
        ScriptedPrompter p;
        ui::MainWindow main(p);
        ui::GuiStart start(core::session(), p, main);
        QVERIFY(!start.run(settingsPath(), false));
        QVERIFY(!main.isVisible());
        QVERIFY(p.texts().contains("Error: El registro de la aplicación se encuentra corrupto\r\nSe requiere "
                                   "reinstalar la aplicación."));
        // Guards the loop below, which would pass vacuously over an empty list.
        QVERIFY(QApplication::topLevelWidgets().size() > 0);
        for (QWidget* w : QApplication::topLevelWidgets())
            QVERIFY(!qobject_cast<ui::FirstStartWindow*>(w));
    }
};

QTEST_MAIN(TestFirstStart)
#include "tst_firststart.moc"
