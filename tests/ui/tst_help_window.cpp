#include "core/sessionstate.h"
#include "import/clockrecognizer.h"
#include "reports/reportcatalog.h"
#include "support/guidriver.h"
#include "support/scriptedprompter.h"
#include "support/tempinstallation.h"
#include "ui/catalogs/employeeswindow.h"
#include "ui/help/helptopics.h"
#include "ui/help/helpwindow.h"
#include "ui/import/importwindow.h"
#include "ui/main/backupwindow.h"
#include "ui/main/mainwindow.h"

#include <QAction>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMap>
#include <QPointer>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTest>
#include <QTextBrowser>
#include <QTextDocument>
#include <QTimer>
#include <QTreeWidget>

using namespace marcora;
using test::ScriptedPrompter;
using test::TempInstallation;

namespace {

const QString kHelpDir = QStringLiteral(MARCORA_SOURCE_DIR "/docs/help");

QString pageText(ui::HelpWindow* w)
{
    return w->findChild<QTextBrowser*>("txt_Page")->toPlainText();
}

// F1 pressed where the user is: the help window that answered it.
ui::HelpWindow* pressF1(QWidget* focus)
{
    QTest::keyClick(focus, Qt::Key_F1);
    auto* help = qobject_cast<ui::HelpWindow*>(QApplication::activeWindow());
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* h = qobject_cast<ui::HelpWindow*>(w); h && h->isVisible())
            help = h;
    return help;
}

// Every window shown while it lives, with the help page F1 would open there (looked up while the
// window is up: a modal one is gone once its entry returns). The modal dialogs a menu entry runs
// are put away, so that opening each entry in turn never waits for a user.
class WindowWatcher : public QObject
{
public:
    QMap<QString, QString> pages; // window object name → page

    WindowWatcher()
    {
        qApp->installEventFilter(this);
        connect(&m_timer, &QTimer::timeout, this, [] {
            if (auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget()))
                d->reject();
        });
        m_timer.start(20);
    }
    ~WindowWatcher() override { qApp->removeEventFilter(this); }

protected:
    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (e->type() == QEvent::Show && o->isWidgetType()) {
            auto* w = static_cast<QWidget*>(o);
            const Qt::WindowType type = w->windowType();
            if (w->isWindow() && type != Qt::ToolTip && type != Qt::Popup && !w->objectName().isEmpty() &&
                !w->objectName().startsWith("qt_"))
                pages.insert(w->objectName(), ui::HelpTopics::pageFor(w));
        }
        return false;
    }

private:
    QTimer m_timer;
};

} // namespace

class TestHelpWindow : public QObject
{
    Q_OBJECT

    std::unique_ptr<TempInstallation> m_inst;

    void openInstallation()
    {
        m_inst = std::make_unique<TempInstallation>(TempInstallation::Engine::SQLite);
        QVERIFY2(m_inst->ok(), qPrintable(m_inst->error()));
        QVERIFY(m_inst->loadSession());
        QVERIFY(m_inst->exec("INSERT INTO Empresa (Name) VALUES ('Norte')"));
        core::session().CurrentDivisionId = 1;
        core::session().CurrentDivisionName = QStringLiteral("Norte");
        core::session().CurrentUserLevel = 5;
    }

private slots:
    void initTestCase()
    {
        ui::HelpWindow::setHelpDir(kHelpDir);
        ui::HelpTopics::installKey();
    }
    void cleanup()
    {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (qobject_cast<ui::HelpWindow*>(w))
                w->close();
        m_inst.reset();
    }

    void contentsAndSearchCoverThePages()
    {
        ui::HelpWindow* w = ui::HelpWindow::showHelp(nullptr, "contenido");
        QVERIFY(pageText(w).contains("Contenido de la ayuda de Marcora"));
        // Accents and letter case do not matter; every word must be on the page.
        QCOMPARE(w->search("CONTRASENA olvida"), QStringList({"Usuarios y acceso al sistema"}));
        QVERIFY(w->search("dias inhabiles").contains("Divisiones y departamentos"));
        QVERIFY(w->search("palabrainexistente").isEmpty());
        // The clock layouts and the employee file's columns can be found by what a clerk types.
        QVERIFY(w->search("tabuladores nomina fotografia").contains("Importar empleados"));
        QVERIFY(w->search("Micropoint posiciones").contains("Formatos de los archivos de reloj"));
        ui::HelpWindow::showHelp(nullptr, "buscar");
        QCOMPARE(w->findChild<QTabWidget*>("tab_Help")->currentIndex(), 1);
        ui::HelpWindow::showHelp(nullptr, "ayuda");
        QVERIFY(pageText(w).startsWith("Cómo usar la ayuda"));
    }

    // The contents follow the order a new user sets the system up in, not the file names.
    void contentsFollowTheSetupOrder()
    {
        ui::HelpWindow* w = ui::HelpWindow::showHelp(nullptr, "contenido");
        auto* tree = w->findChild<QTreeWidget*>("tre_Contents");
        QStringList titles;
        for (int i = 0; i < tree->topLevelItemCount(); ++i)
            titles << tree->topLevelItem(i)->text(0);
        QCOMPARE(titles.value(0), QString("Contenido de la ayuda de Marcora"));
        QCOMPARE(titles.value(1), QString("El primer inicio"));
        const QStringList order{"Divisiones y departamentos", "Horarios", "Empleados",
                                "Importar archivos de reloj", "Reportes", "Respaldar y restaurar",
                                "Cómo usar la ayuda"};
        for (int i = 1; i < order.size(); ++i)
            QVERIFY2(titles.indexOf(order[i - 1]) >= 0 &&
                         titles.indexOf(order[i - 1]) < titles.indexOf(order[i]),
                     qPrintable(order[i - 1] + " / " + order[i]));
    }

    // Every page is in the contents, and no link or picture of any page leads nowhere.
    void everyPageIsListedAndEveryLinkResolves()
    {
        const QDir dir(kHelpDir);
        QFile indexFile(dir.filePath("index.html"));
        QVERIFY(indexFile.open(QIODevice::ReadOnly));
        const QString index = QString::fromUtf8(indexFile.readAll());
        static const QRegularExpression refRe(QStringLiteral("(?:href|src)=\"([^\"#:]+)[^\"]*\""));
        for (const QString& f : dir.entryList({"*.html"}, QDir::Files)) {
            if (f != "index.html")
                QVERIFY2(index.contains("href=\"" + f + "\""), qPrintable(f + " no está en el contenido"));
            QFile page(dir.filePath(f));
            QVERIFY(page.open(QIODevice::ReadOnly));
            auto it = refRe.globalMatch(QString::fromUtf8(page.readAll()));
            while (it.hasNext()) {
                const QString target = it.next().captured(1);
                QVERIFY2(QFileInfo::exists(dir.filePath(target)), qPrintable(f + " → " + target));
            }
        }
        for (const QString& page : ui::HelpTopics::pages())
            QVERIFY2(QFileInfo::exists(dir.filePath(page)), qPrintable(page));
    }

    // The pages a clerk prepares files and picks reports from follow the program: every report
    // of the catalogue with its code, every clock the recognition knows.
    void referencePagesFollowTheProgram()
    {
        const auto plain = [](const QString& file) {
            QFile f(QDir(kHelpDir).filePath(file));
            if (!f.open(QIODevice::ReadOnly))
                return QString();
            QTextDocument doc;
            doc.setHtml(QString::fromUtf8(f.readAll()));
            return doc.toPlainText().simplified();
        };
        const QString reports = plain("reportes.html");
        for (const reports::CatalogEntry& e : reports::ReportCatalog::entries()) {
            QVERIFY2(reports.contains(QString::number(e.code)), qPrintable(e.entry));
            QVERIFY2(reports.contains(e.label), qPrintable(e.label));
        }
        const QString clocks = plain("formatos-de-reloj.html");
        using import::ClockFormat;
        for (ClockFormat f :
             {ClockFormat::Station, ClockFormat::Dimep8226, ClockFormat::Dimep8226S, ClockFormat::Dimep8506,
              ClockFormat::DimepXpIp, ClockFormat::Dimep8606, ClockFormat::Topdata}) {
            const QString name = import::ClockRecognizer::clockName(f);
            QVERIFY2(clocks.contains(name), qPrintable(name));
        }
    }

    void aMissingPageSaysSo()
    {
        ui::HelpWindow* w = ui::HelpWindow::showHelp(nullptr, "no-existe.html");
        QVERIFY(pageText(w).contains("no-existe.html"));
        QVERIFY(pageText(w).contains("no se encontró"));
        QVERIFY(w->currentPage().isEmpty());
        // Without a page of its own, F1 names the window instead of showing an empty page.
        QWidget odd;
        odd.setObjectName("frm_SinAyuda");
        odd.setWindowTitle("Ventana de prueba");
        auto* field = new QLineEdit(&odd);
        odd.show();
        QVERIFY(QTest::qWaitForWindowActive(&odd));
        ui::HelpWindow* help = pressF1(field);
        QVERIFY(help);
        QVERIFY(help->currentPage().isEmpty());
        QVERIFY(pageText(help).contains("«Ventana de prueba» todavía no tiene una página de ayuda"));
    }

    // F1 opens the page of the window that has the focus: a list, a dialog opened from it (which
    // has no page of its own and borrows its window's), and a modal dialog, over which the help
    // must still be usable.
    void f1OpensThePageOfTheFocusedWindow()
    {
        openInstallation();
        ScriptedPrompter p;
        ui::EmployeesWindow list(p);
        list.show();
        QVERIFY(QTest::qWaitForWindowActive(&list));
        ui::HelpWindow* help = pressF1(list.focusWidget() ? list.focusWidget() : &list);
        QVERIFY(help);
        QCOMPARE(help->currentPage(), QString("empleados.html"));
        QVERIFY(pageText(help).startsWith("Empleados"));
        help->close();

        QDialog filter(&list);
        filter.setObjectName("frm_Filter");
        auto* from = new QLineEdit(&filter);
        filter.show();
        QVERIFY(QTest::qWaitForWindowActive(&filter));
        help = pressF1(from);
        QCOMPARE(help->currentPage(), QString("empleados.html"));
        help->close();
        filter.close();

        ui::ImportWindow import(core::session(), p, &list);
        QString page;
        QPointer<QWidget> helpParent;
        test::onModal([&](QDialog* d) {
            ui::HelpWindow* h = pressF1(d->focusWidget() ? d->focusWidget() : d);
            QVERIFY(h);
            page = h->currentPage();
            helpParent = h->parentWidget();
            QVERIFY(h->isVisible());
        });
        import.exec();
        QCOMPARE(page, QString("importacion.html"));
        QCOMPARE(helpParent.data(), static_cast<QWidget*>(&import));
    }

    // Every window the main menu opens has its page, and the page is there.
    void everyWindowOfTheMenuHasAPage()
    {
        openInstallation();
        const QString backup = m_inst->folder() + "/../ayuda-respaldo.sqlite";
        ui::BackupWindow::chooseFile = [&](QWidget*, ui::BackupWindow::Mode) { return backup; };
        ScriptedPrompter p;
        ui::MainWindow main(p);
        main.show();
        main.refreshAll();
        WindowWatcher watcher;
        for (const ui::MainWindow::Entry& e : main.entries()) {
            if (e.tag == 114) // restoring replaces the data and ends the session
                continue;
            const qsizetype before = watcher.pages.size();
            main.dispatch(e.tag);
            QApplication::processEvents();
            QVERIFY2(watcher.pages.size() > before, qPrintable(e.caption));
            main.closeAllForms();
        }
        // The help menu's own windows too.
        for (const char* action : {"itm_Acerca", "itm_Contenido"}) {
            main.findChild<QAction*>(action)->trigger();
            QApplication::processEvents();
        }
        for (auto it = watcher.pages.cbegin(); it != watcher.pages.cend(); ++it) {
            QVERIFY2(!it.value().isEmpty(), qPrintable(it.key()));
            QVERIFY2(QFileInfo::exists(QDir(kHelpDir).filePath(it.value())), qPrintable(it.value()));
        }
        const QStringList opened = watcher.pages.keys();
        // The windows the clerk works in most, among them the modal ones, were really reached.
        for (const char* name :
             {"frm_Dep", "frm_Horario", "frm_Personal", "frm_Inhabil", "frm_Permiso", "frm_Event",
              "frm_Import", "frm_Report", "frm_Tablero", "frm_Grupal", "frm_Empresa", "frm_Users",
              "frm_Config", "frm_Respaldar", "frm_Bitacora", "frm_About", "frm_Help"})
            QVERIFY2(opened.contains(name), name);
        ui::BackupWindow::chooseFile = {};
    }
};

QTEST_MAIN(TestHelpWindow)
#include "tst_help_window.moc"
