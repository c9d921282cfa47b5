// The "Bitácora" window: the entries the filters choose, the selected one's before and after.
#include "catalogs/departments.h"
#include "core/sessionstate.h"
#include "storage/database.h"
#include "support/scriptedprompter.h"
#include "support/tempinstallation.h"
#include "ui/main/auditwindow.h"

#include <QComboBox>
#include <QDir>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

using namespace marcora;
using test::ScriptedPrompter;
using test::TempInstallation;

// Each department save writes an audit entry; the test reads them back through the window's grid,
// its filters and the before and after panes.
class TestAuditWindow : public QObject
{
    Q_OBJECT

private slots:
    void showsEntriesAndTheSelectedChange()
    {
        TempInstallation inst(TempInstallation::Engine::SQLite);
        QVERIFY2(inst.ok(), qPrintable(inst.error()));
        QVERIFY(inst.loadSession());
        QVERIFY(inst.exec("INSERT INTO Empresa (Name) VALUES ('Norte')"));
        // The entries are recorded under this user, which the user filter below searches for.
        core::session().CurrentUserName = "ana";
        core::session().CurrentUserLevel = 5;
        ScriptedPrompter p;
        // Two saves of one department, the first adding it and the second renaming it, give
        // exactly two entries.
        catalogs::Departments deps(p, 1);
        catalogs::Department d{0, 1, "Ventas"};
        QVERIFY(deps.save(d).isSaved());
        d.Name = "Ventas y Cobranza";
        QVERIFY(deps.save(d).isSaved());

        // The right to open the window begins at level 5.
        QVERIFY(ui::AuditWindow::allowed(5));
        QVERIFY(!ui::AuditWindow::allowed(4));
        auto* w = new ui::AuditWindow(p);
        w->show();
        QCOMPARE(w->rowCount(), 2);
        auto* grid = w->findChild<QTableWidget*>("grd_Bitacora");
        // Row 1 is the rename, the newer entry; column 4 shows the kind of change.
        QCOMPARE(grid->item(1, 4)->text(), QString("cambio"));
        // Tables and fields as a clerk names them, a division's number beside its name.
        QCOMPARE(grid->item(1, 5)->text(), QString("Departamentos"));
        // The newest entry is selected and its values shown.
        QCOMPARE(w->findChild<QPlainTextEdit*>("txt_Antes")->toPlainText(), QString("Nombre: Ventas"));
        QCOMPARE(w->findChild<QPlainTextEdit*>("txt_Despues")->toPlainText(),
                 QString("Nombre: Ventas y Cobranza"));
        // Row 0 is the creation: nothing before, and after every field, the division shown by
        // number and name.
        grid->selectRow(0);
        QCOMPARE(w->findChild<QPlainTextEdit*>("txt_Antes")->toPlainText(), QString());
        const QString added = w->findChild<QPlainTextEdit*>("txt_Despues")->toPlainText();
        QVERIFY2(added.contains("Nombre: Ventas") && added.contains("División: 1 (Norte)"),
                 qPrintable(added));
        // The table filter shows the Spanish name and still filters on the table.
        auto* table = w->findChild<QComboBox*>("cmb_Tabla");
        QVERIFY(table);
        const int depIndex = table->findText("Departamentos");
        QVERIFY(depIndex > 0);
        table->setCurrentIndex(depIndex);
        // Both entries belong to Departamentos, so filtering on it after Buscar still lists two.
        QTest::mouseClick(w->findChild<QPushButton*>("btn_Buscar"), Qt::LeftButton);
        QCOMPARE(w->rowCount(), 2);
        table->setCurrentIndex(0);
        QVERIFY(w->findChild<QPlainTextEdit*>("txt_Despues")->isReadOnly());

        auto* user = w->findChild<QComboBox*>("cmb_Usuario");
        // No entry was made by luis, so the search leaves the grid empty.
        user->setEditText("luis");
        QTest::mouseClick(w->findChild<QPushButton*>("btn_Buscar"), Qt::LeftButton);
        QCOMPARE(w->rowCount(), 0);
        // Only with MARCORA_GRAB_DIR set is a picture of the window, searched back to ana, saved
        // there as bitacora.png.
        if (!qEnvironmentVariableIsEmpty("MARCORA_GRAB_DIR")) {
            user->setEditText("ana");
            QTest::mouseClick(w->findChild<QPushButton*>("btn_Buscar"), Qt::LeftButton);
            w->grab().save(QDir(qEnvironmentVariable("MARCORA_GRAB_DIR")).filePath("bitacora.png"));
        }
        w->close();
    }
};

QTEST_MAIN(TestAuditWindow)
#include "tst_auditwindow.moc"
