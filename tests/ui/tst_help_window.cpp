#include "ui/help/helpwindow.h"

#include <QTabWidget>
#include <QTest>
#include <QTextBrowser>

using namespace marcora;

class TestHelpWindow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { ui::HelpWindow::setHelpDir(QStringLiteral(MARCORA_SOURCE_DIR "/docs/help")); }

    void contentsAndSearchCoverThePages()
    {
        ui::HelpWindow* w = ui::HelpWindow::showHelp(nullptr, "contenido");
        QVERIFY(w->findChild<QTextBrowser*>("txt_Page")
                    ->toPlainText()
                    .contains("Contenido de la ayuda de Marcora"));
        // Accents and letter case do not matter; every word must be on the page.
        QCOMPARE(w->search("CONTRASENA olvida"), QStringList({"Usuarios y acceso al sistema"}));
        QVERIFY(w->search("dias inhabiles").contains("Divisiones y departamentos"));
        QVERIFY(w->search("palabrainexistente").isEmpty());
        ui::HelpWindow::showHelp(nullptr, "buscar");
        QCOMPARE(w->findChild<QTabWidget*>("tab_Help")->currentIndex(), 1);
        ui::HelpWindow::showHelp(nullptr, "ayuda");
        QVERIFY(w->findChild<QTextBrowser*>("txt_Page")->toPlainText().startsWith("Cómo usar la ayuda"));
        w->close();
    }
};

QTEST_MAIN(TestHelpWindow)
#include "tst_help_window.moc"
