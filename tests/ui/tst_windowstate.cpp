/*
 * Qt Test cases check that window size, place and splitter sizes are kept per user through
 * WindowState and UserState. They also cover old values moving out of the installation's settings
 * file, first placement beside the main window's desk and the minimum sizes of two tall windows.
 * The file chooser's added extensions and remembered folders are checked too. initTestCase
 * installs WindowState once for the whole run, init builds a fresh SQLite installation before each
 * test, and cleanup clears the FileChooser dialog hook and drops the installation.
 */
#include "core/sessionstate.h"
#include "core/settingsstore.h"
#include "core/userstate.h"
#include "reports/cardtemplate.h"
#include "reports/reportdocument.h"
#include "support/scriptedprompter.h"
#include "support/tempinstallation.h"
#include "ui/main/mainwindow.h"
#include "ui/reports/carddesigner.h"
#include "ui/reports/dashboardwindow.h"
#include "ui/reports/exportpages.h"
#include "ui/reports/previewwindow.h"
#include "ui/widgets/filechooser.h"
#include "ui/widgets/windowstate.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QScreen>
#include <QSettings>
#include <QSplitter>
#include <QTemporaryDir>
#include <QTest>

using namespace marcora;
using test::ScriptedPrompter;
using test::TempInstallation;

namespace {

// A function window as the main window opens them: a child window with an object name.
QWidget* functionWindow(QWidget* parent, const QString& name)
{
    // Qt::Window makes it a top-level window even with a parent; its object name is the key its
    // state is stored under, as in "ventanas/frm_Tablero/geometria".
    auto* w = new QWidget(parent, Qt::Window);
    w->setObjectName(name);
    auto* split = new QSplitter(w);
    split->setObjectName(QStringLiteral("spl_Prueba"));
    split->addWidget(new QWidget(split));
    split->addWidget(new QWidget(split));
    split->resize(400, 200);
    // 420×260 is the size a window with nothing stored opens at, as the "frm_Otra" check expects.
    w->resize(420, 260);
    return w;
}

} // namespace

class TestWindowState : public QObject
{
    Q_OBJECT

    std::unique_ptr<TempInstallation> m_inst;

private slots:
    // Installed before any window in these tests is shown, so every window shown afterwards gets
    // its state saved and restored.
    void initTestCase() { ui::WindowState::install(); }
    void init()
    {
        m_inst = std::make_unique<TempInstallation>(TempInstallation::Engine::SQLite);
        QVERIFY2(m_inst->ok(), qPrintable(m_inst->error()));
        QVERIFY(m_inst->loadSession());
    }
    void cleanup()
    {
        ui::FileChooser::dialog = {};
        m_inst.reset();
    }

    // Size, place and splitter come back the next time the window opens, from the user's own
    // state; the installation's settings file gets none of it.
    void sizePlaceAndSplittersComeBack()
    {
        // The window is placed 30 and 40 pixels inside the screen's free area so the restored
        // place stays on screen.
        const QRect free = QGuiApplication::primaryScreen()->availableGeometry();
        QRect left;
        QList<int> sizes;
        {
            // The first window is destroyed when the block ends, so the second one can only get
            // its geometry and splitter sizes from what was stored on close.
            std::unique_ptr<QWidget> w(functionWindow(nullptr, QStringLiteral("frm_Prueba")));
            w->show();
            w->setGeometry(QRect(free.topLeft() + QPoint(30, 40), QSize(380, 240)));
            auto* split = w->findChild<QSplitter*>();
            split->setSizes({90, 280});
            sizes = split->sizes();
            left = w->geometry();
            w->close();
        }
        std::unique_ptr<QWidget> again(functionWindow(nullptr, QStringLiteral("frm_Prueba")));
        again->show();
        QCOMPARE(again->geometry(), left);
        QCOMPARE(again->findChild<QSplitter*>()->sizes(), sizes);

        // During tests the user's state file lies under the temp directory.
        QVERIFY(QFileInfo(core::UserState::filePath()).absolutePath().startsWith(QDir::tempPath()));
        // Passes if the settings file cannot be opened or none of its keys mentions "frm_".
        QVERIFY(
            !QFile(m_inst->settingsPath()).open(QIODevice::ReadOnly) ||
            !QSettings(m_inst->settingsPath(), QSettings::IniFormat).allKeys().join(' ').contains("frm_"));
        // A window of another name starts from its own defaults.
        std::unique_ptr<QWidget> other(functionWindow(nullptr, QStringLiteral("frm_Otra")));
        other->show();
        QCOMPARE(other->size(), QSize(420, 260));
    }

    // Sizes older versions wrote into the shared settings file move to the user and leave it.
    void oldSizesMoveOutOfTheInstallationFile()
    {
        QWidget probe;
        probe.setGeometry(100, 120, 640, 480);
        // Stored as base64 of saveGeometry, in the form the shared settings file held.
        m_inst->setSetting("DashboardGeometry", QString::fromLatin1(probe.saveGeometry().toBase64()));
        m_inst->setSetting("OutlookShow", "0");
        // Returns 1 because only the geometry key moves; "OutlookShow" stays in the file.
        QCOMPARE(core::UserState::adoptInstallationValues(m_inst->settingsPath()), 1);
        QVERIFY(core::SettingsStore(m_inst->settingsPath()).value("DashboardGeometry").isEmpty());
        QCOMPARE(core::SettingsStore(m_inst->settingsPath()).value("OutlookShow"), QString("0"));
        QWidget restored;
        QVERIFY(
            restored.restoreGeometry(core::UserState::value("ventanas/frm_Tablero/geometria").toByteArray()));
        QCOMPARE(restored.size(), QSize(640, 480));
        // A second start finds nothing left to move and keeps what the user has since.
        QCOMPARE(core::UserState::adoptInstallationValues(m_inst->settingsPath()), 0);
    }

    // Opened for the first time, a function window stands beside the option bar, not over it; a
    // saved size larger than the screen is brought inside it.
    void firstOpeningBesideTheBarAndInsideTheScreen()
    {
        ScriptedPrompter p;
        ui::MainWindow main(p);
        main.show();
        QVERIFY(QTest::qWaitForWindowExposed(&main));
        QWidget* desk = main.findChild<QWidget*>("pnl_Desk");
        QVERIFY(desk);
        QWidget* w = functionWindow(&main, QStringLiteral("frm_Nueva"));
        w->show();
        // The new window's left edge must not lie left of the desk panel's left edge in global
        // coordinates.
        QVERIFY2(w->x() >= desk->mapToGlobal(QPoint(0, 0)).x(), qPrintable(QString::number(w->x())));

        const QRect free = QGuiApplication::primaryScreen()->availableGeometry();
        QWidget huge;
        // A stored geometry twice the screen's size, starting 50 pixels above and left of it, must
        // be shrunk and moved to lie fully inside the free area.
        huge.setGeometry(QRect(free.topLeft() - QPoint(50, 50), free.size() * 2));
        core::UserState::setValue("ventanas/frm_Grande/geometria", huge.saveGeometry());
        std::unique_ptr<QWidget> big(functionWindow(nullptr, QStringLiteral("frm_Grande")));
        big->show();
        QVERIFY2(free.contains(big->geometry()), qPrintable(QStringLiteral("%1,%2 %3x%4")
                                                                .arg(big->x())
                                                                .arg(big->y())
                                                                .arg(big->width())
                                                                .arg(big->height())));
    }

    // The two tallest windows need no more than a 1366×768 screen leaves under a title bar.
    void tallWindowsFitASmallScreen_data()
    {
        QTest::addColumn<QString>("window");
        QTest::newRow("tablero") << "frm_Tablero";
        QTest::newRow("diseñador") << "frm_ReportDesigner";
    }
    void tallWindowsFitASmallScreen()
    {
        QFETCH(QString, window);
        QVERIFY(m_inst->exec("INSERT INTO Empresa (Name) VALUES ('Norte')"));
        core::session().CurrentDivisionId = 1;
        ScriptedPrompter p;
        std::unique_ptr<QWidget> w;
        if (window == "frm_Tablero")
            w = std::make_unique<ui::DashboardWindow>(p);
        else
            w = std::make_unique<ui::CardDesigner>(
                QDir(QDir::tempPath()).filePath("R1000.rtm"), reports::CardTemplate::defaultCard(),
                QList<reports::CardRow>{}, QStringList{"Nombre Completo", "Numero Codigo de Barras"}, p);
        // The size a window needs is the larger of its size hint and its set minimum in each
        // dimension; height is capped at 700.
        const QSize need = w->minimumSizeHint().expandedTo(w->minimumSize());
        QVERIFY2(need.width() <= 1366 && need.height() <= 700,
                 qPrintable(QStringLiteral("%1x%2").arg(need.width()).arg(need.height())));
    }

    void extensionOfTheChosenType_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QString>("saved");
        // An extension is added unless the name already ends in one of the filter's patterns,
        // regardless of case; "*" adds none, and a dot elsewhere in the name does not count.
        QTest::newRow("sin extensión") << "faltas-noi"
                                       << "Archivos de texto (*.txt)"
                                       << "faltas-noi.txt";
        QTest::newRow("con otro punto") << "informe.v2"
                                        << "Documento PDF (*.pdf)"
                                        << "informe.v2.pdf";
        QTest::newRow("ya la tiene") << "informe.PDF"
                                     << "Documento PDF (*.pdf)"
                                     << "informe.PDF";
        QTest::newRow("de otro tipo") << "informe.csv"
                                      << "Documento PDF (*.pdf)"
                                      << "informe.csv.pdf";
        QTest::newRow("una de varias") << "libro.xls"
                                       << "Libro (*.xlsx *.xls)"
                                       << "libro.xls";
        QTest::newRow("todos los archivos") << "faltas"
                                            << "Todos los archivos (*)"
                                            << "faltas";
    }
    void extensionOfTheChosenType()
    {
        QFETCH(QString, name);
        QFETCH(QString, filter);
        QFETCH(QString, saved);
        QCOMPARE(ui::FileChooser::withExtension("/tmp/" + name, filter), "/tmp/" + saved);
    }

    // The payroll export's file takes ".txt" when typed without it, and the next dialog of the
    // same kind starts in that folder; other kinds keep their own folder.
    void payrollFileNamedAndItsFolderRemembered()
    {
        QTemporaryDir dir;
        QDir(dir.path()).mkdir("nomina");
        const QString folder = dir.filePath("nomina");
        QStringList starts;
        ui::FileChooser::dialog = [&](ui::FileChooser::Request& r) {
            starts << r.start;
            return folder + "/faltas-noi";
        };
        ScriptedPrompter p;
        QWidget owner;
        ui::ExportPages pages(p, &owner);
        QWidget* page = pages.build("04", &owner);
        page->findChild<QPushButton*>("btn_Browse")->click();
        // The payroll page adds ".txt" to the returned name.
        QCOMPARE(pages.payrollFile(), folder + "/faltas-noi.txt");
        // With the file cleared, the second dialog's start comes from the remembered folder.
        pages.setPayrollFile(QString());
        page->findChild<QPushButton*>("btn_Browse")->click();
        QCOMPARE(starts.size(), 2);
        QCOMPARE(starts.last(), folder);
        // The folder is remembered under "exportaciones" only; "reportes" still falls back to the
        // home directory.
        QCOMPARE(ui::FileChooser::lastFolder("exportaciones"), folder);
        QCOMPARE(ui::FileChooser::lastFolder("reportes"), QDir::homePath());
    }

    // A report saved as PDF under a name with a dot in it still ends in ".pdf".
    void reportSavedWithTheTypesExtension()
    {
        QTemporaryDir dir;
        reports::ReportDocument doc;
        doc.title = "Prueba";
        doc.pages << reports::ReportPage();
        ScriptedPrompter p;
        ui::PreviewWindow preview(doc, p);
        // The dot in "informe.v2" is not taken as an extension, so ".pdf" is added and no file
        // named without it is written.
        QVERIFY(preview.saveFile(dir.filePath("informe.v2"), 1));
        QVERIFY(QFile::exists(dir.filePath("informe.v2.pdf")));
        QVERIFY(!QFile::exists(dir.filePath("informe.v2")));
        // Saving raises no prompt.
        QVERIFY(p.entries.isEmpty());
    }
};

// QTEST_MAIN creates the application and runs every private slot; the moc include is needed for
// the Q_OBJECT class defined in this file.
QTEST_MAIN(TestWindowState)
#include "tst_windowstate.moc"
