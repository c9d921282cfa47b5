/*
 * Drives the report wizard end to end for an employee export against a temporary installation
 * holding one division and one employee. The wizard's list and next button are clicked page by
 * page. A zero-interval timer then inspects the top-level widgets while the blocking final click
 * is inside the modal process window, recording its name, modality and path label. The prompter's
 * recorded message and the written file's bytes are checked afterwards.
 */
#include "core/cardnumbers.h"
#include "core/sessionstate.h"
#include "storage/database.h"
#include "storage/dialect.h"
#include "support/scriptedprompter.h"
#include "support/tempinstallation.h"
#include "ui/reports/exportprocesswindow.h"
#include "ui/reports/reportwizard.h"

#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace marcora;
using test::TempInstallation;

class TestExportProcess : public QObject
{
    Q_OBJECT
private slots:
    void employeeExportThroughWindow();
};

// Report 7000 from the wizard: page "10" shows the file remembered in the settings, "&Finalizar"
// runs the export in frm_EmpExpProcess (modal, on its worker), the file holds the one employee
// and the closing message names it.
void TestExportProcess::employeeExportThroughWindow()
{
    TempInstallation inst;
    QVERIFY2(inst.ok(), qPrintable(inst.error()));
    QTemporaryDir out;
    const QString path = out.filePath(QStringLiteral("empleados.txt"));
    // Written before the session is loaded; page "10" later shows only the file-name part of this
    // path.
    inst.setSetting(QStringLiteral("ExportedEmployees"), path);
    QVERIFY(inst.loadSession());
    // The dialect quotes the "Full" column name in the form the current engine expects, through
    // d.id.
    const storage::Dialect d = storage::Database::dialect();
    QVERIFY(
        inst.exec(QStringLiteral("INSERT INTO Empresa (Name, FullName) VALUES ('Norte', 'Planta Norte')")));
    // The ID is bound as cardKey(42), and the export writes it back as the leading "42;" field
    // checked at the end. Emp 1 matches the division inserted just above and the CurrentDivisionId
    // set below.
    QVERIFY(
        inst.exec(QStringLiteral("INSERT INTO Emplea (ID, Emp, ID2, Name, Pat, Mat, %1) VALUES (?, 1, '77', "
                                 "'Ana', 'Ruiz', 'Paz', 'Ana Ruiz Paz')")
                      .arg(d.id("Full")),
                  {core::cardKey(42)}));
    // An old file of the same name is replaced when page "10" is left.
    QFile old(path);
    // One CRLF line of old content; the final check that the file has exactly one "\r\n" proves
    // this line did not survive.
    QVERIFY(old.open(QIODevice::WriteOnly));
    old.write("viejo\r\n");
    old.close();
    core::session().CurrentDivisionId = 1;

    test::ScriptedPrompter p;
    QWidget main;
    auto* w = new ui::ReportWizard(p, &main);
    w->initialize();
    w->show();
    auto* list = w->findChild<QListWidget*>(QStringLiteral("lst_Report"));
    auto* next = w->findChild<QPushButton*>(QStringLiteral("btn_Next"));
    QVERIFY(list && next);
    list->setCurrentRow(23);
    next->click();
    w->findChild<QRadioButton*>(QStringLiteral("opt_All"))->setChecked(true);
    next->click();
    QCOMPARE(w->currentPage(), QStringLiteral("10"));
    QCOMPARE(w->findChild<QLabel*>(QStringLiteral("lbl_EmpName"))->text(), QStringLiteral("empleados.txt"));
    w->findChild<QRadioButton*>(QStringLiteral("opt_ExEmpComa"))->setChecked(true);
    next->click();
    QCOMPARE(w->currentPage(), QStringLiteral("99"));
    // The old file is already gone after leaving page "10", before any export has run.
    QVERIFY(!QFile::exists(path));

    QString seenName;
    QString seenPath;
    bool seenModal = false;
    // Looked for while the window runs (the wait window lets earlier events through first).
    QTimer look;
    // With interval 0 the timer fires on each pass of the event loop, including the nested loop of
    // the modal window. The isEmpty guard keeps only the first sighting.
    connect(&look, &QTimer::timeout, this, [&] {
        for (QWidget* top : QApplication::topLevelWidgets())
            if (auto* win = qobject_cast<ui::ExportProcessWindow*>(top); win && seenName.isEmpty()) {
                seenName = win->objectName();
                seenModal = win->isModal() && win->isVisible();
                seenPath = win->findChild<QLabel*>(QStringLiteral("lbl_Path"))->text();
            }
    });
    look.start(0);
    next->click(); // "&Finalizar": returns once the process window has closed
    look.stop();
    QCOMPARE(seenName, QStringLiteral("frm_EmpExpProcess"));
    QVERIFY(seenModal);
    QCOMPARE(seenPath, path);
    // The message carries the record count, 1 here, followed by the full path.
    QCOMPARE(p.texts(),
             QStringList{QStringLiteral("El proceso de exportación ha concluído exitosamente.\r\n1 "
                                        "registros han sido escritos al archivo: \r\n") +
                         path});
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    // The file bytes are printed on failure; exactly one "\r\n" means one employee record and no
    // leftover old line.
    QVERIFY2(bytes.startsWith("42;") && bytes.endsWith("\r\n") && bytes.count("\r\n") == 1,
             bytes.constData());
    QVERIFY(bytes.contains("Ana"));
}

QTEST_MAIN(TestExportProcess)
#include "tst_exportprocess.moc"
