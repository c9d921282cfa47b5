/*
 * Drives the report wizard through the card report and checks the CardViewer it opens: page count,
 * card texts, caption, page navigation, zoom limits and PDF output. fill() seeds one division with
 * two employees and sets the session, and finish() clicks through the wizard pages, returning the
 * viewer caught from previewOpened. The tests point DBPath at an empty temporary folder, so the
 * layout template either exists because the test wrote it or is missing. The prompter records
 * every message the wizard or viewer shows, which is how warnings and notes are checked.
 */
#include "core/cardnumbers.h"
#include "core/sessionstate.h"
#include "storage/database.h"
#include "storage/dialect.h"
#include "support/scriptedprompter.h"
#include "support/tempinstallation.h"
#include "ui/reports/cardviewer.h"
#include "ui/reports/reportwizard.h"

#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

using namespace marcora;
using test::TempInstallation;

class TestCardViewer : public QObject
{
    Q_OBJECT
private slots:
    void wizardToCards();
    void missingTemplate();
    void cardPagePictures();

private:
    // Walks the wizard through report 1000 (all employees) with the sheet option and the check
    // digit, and returns the viewer it opened (nullptr when none).
    ui::CardViewer* finish(ui::ReportWizard* w, bool sheet);
    // Seeds division 1 with one schedule and employees on cards 42 and 43, then makes division 1
    // current with five-digit card numbers.
    void fill(TempInstallation& inst);
};

void TestCardViewer::fill(TempInstallation& inst)
{
    // The Full column name goes through the dialect's id() before it is placed in the statement,
    // so the column is written in the form the current engine expects.
    const storage::Dialect d = storage::Database::dialect();
    QVERIFY(
        inst.exec(QStringLiteral("INSERT INTO Empresa (Name, FullName) VALUES ('Norte', 'Planta Norte')")));
    QVERIFY(inst.exec(QStringLiteral("INSERT INTO Horario (Emp, Name, Type) VALUES (1, 'Diurno', 1)")));
    for (int card : {42, 43})
        QVERIFY(inst.exec(
            QStringLiteral("INSERT INTO Emplea (ID, Emp, Name, Pat, %1, Normal) VALUES (?, 1, ?, "
                           "'Ruiz', ?, 1)")
                .arg(d.id("Full")),
            {core::cardKey(card), QStringLiteral("E%1").arg(card), QStringLiteral("E%1 Ruiz").arg(card)}));
    // Division 1 is the one inserted above, so both employees fall in the report's range; IDDigits
    // 5 yields card texts like 00042.
    core::session().CurrentDivisionId = 1;
    core::session().settings.IDDigits = 5;
    core::session().settings.ImportAuto = false;
}

ui::CardViewer* TestCardViewer::finish(ui::ReportWizard* w, bool sheet)
{
    w->initialize();
    w->show();
    auto* list = w->findChild<QListWidget*>(QStringLiteral("lst_Report"));
    auto* next = w->findChild<QPushButton*>(QStringLiteral("btn_Next"));
    // A missing widget or a disabled row 24 yields nullptr, so the caller's check fails instead of
    // the walk going on.
    if (!list || !next || !(list->item(24)->flags() & Qt::ItemIsEnabled))
        return nullptr;
    // Row 24 is the card report, report 1000.
    list->setCurrentRow(24);
    next->click();
    w->findChild<QRadioButton*>(QStringLiteral("opt_All"))->setChecked(true);
    next->click();
    // Page 05 is where the layout options sit; landing on any other page ends the walk with
    // nullptr.
    if (w->currentPage() != QLatin1String("05"))
        return nullptr;
    // opt_ID02 is the sheet layout, read from R1001.rtm, and opt_ID01 the card layout, read from
    // R1000.rtm, as the two tests below show.
    w->findChild<QRadioButton*>(sheet ? QStringLiteral("opt_ID02") : QStringLiteral("opt_ID01"))
        ->setChecked(true);
    w->findChild<QCheckBox*>(QStringLiteral("chk_Validate"))->setChecked(true);
    w->findChild<QCheckBox*>(QStringLiteral("chk_Version"))->setChecked(false);
    next->click();
    // Page 99 is the last one, and there the Next button reads &Finalizar.
    if (w->currentPage() != QLatin1String("99") || next->text() != QLatin1String("&Finalizar"))
        return nullptr;
    ui::CardViewer* viewer = nullptr;
    // The viewer is only reachable through previewOpened, so it is captured while Finalizar is
    // clicked; qobject_cast leaves nullptr if the opened widget is no CardViewer.
    auto c = connect(w, &ui::ReportWizard::previewOpened, this,
                     [&](QWidget* pw) { viewer = qobject_cast<ui::CardViewer*>(pw); });
    next->click();
    // The lambda holds a reference to the local viewer, and missingTemplate drives the same wizard
    // twice, so the connection must not outlive this call.
    disconnect(c);
    return viewer;
}

// "&Finalizar" on report 1000 lays the cards out with the sheet template of the database folder
// and opens frm_R1KRB; the caption follows the page, the barcode number carries the check digit,
// and the cards can be saved as PDF.
void TestCardViewer::wizardToCards()
{
    TempInstallation inst;
    QVERIFY2(inst.ok(), qPrintable(inst.error()));
    QVERIFY(inst.loadSession());
    fill(inst);
    QTemporaryDir folder;
    // Templates are looked up in DBPath, so this empty folder holds only what the test writes.
    core::session().settings.DBPath = folder.path();
    QFile tpl(folder.filePath(QStringLiteral("R1001.rtm")));
    QVERIFY(tpl.open(QIODevice::WriteOnly));
    // One card per page (one column, one row) turns the two employees into two pages; the two text
    // items are what doc.texts() returns, in item order.
    tpl.write(R"({"page": {"width": 300, "height": 200, "marginX": 10, "marginY": 10},
        "card": {"width": 200, "height": 100, "columns": 1, "rows": 1},
        "items": [{"type": "text", "field": "Nombre Completo", "x": 0, "y": 0, "w": 200, "h": 12},
                  {"type": "text", "field": "Numero Codigo de Barras", "x": 0, "y": 14, "w": 200, "h": 12},
                  {"type": "barcode", "field": "Numero Codigo de Barras", "x": 0, "y": 30, "w": 200, "h": 40}]})");
    tpl.close();

    test::ScriptedPrompter p;
    QWidget main;
    auto* w = new ui::ReportWizard(p, &main);
    // sheet = true picks opt_ID02, whose template is the R1001.rtm written above.
    ui::CardViewer* viewer = finish(w, true);
    QVERIFY2(viewer, qPrintable(p.texts().join('|')));
    // An empty log means neither a missing-template warning nor an empty-range note was shown.
    QVERIFY(p.texts().isEmpty());
    QVERIFY(!w->isVisible());
    QCOMPARE(viewer->objectName(), QStringLiteral("frm_R1KRB"));
    QVERIFY(viewer->isVisible());
    const reports::CardDocument& doc = viewer->document();
    QCOMPARE(doc.pageCount(), 2);
    // 00042 with the modulus-11 check digit 6 (weights 2, 3 from the right: 4, 12 → 16, r 5, 11 - 5).
    QCOMPARE(doc.texts(0), (QStringList{QStringLiteral("E42 Ruiz"), QStringLiteral("000426")}));
    QCOMPARE(viewer->windowTitle(), QStringLiteral("Marcora : Etiquetas con código de barras - Página 1"));
    viewer->findChild<QToolButton*>(QStringLiteral("btn_Next"))->click();
    QCOMPARE(viewer->currentPage(), 2);
    QCOMPARE(viewer->windowTitle(), QStringLiteral("Marcora : Etiquetas con código de barras - Página 2"));
    // Zoom from 10 to 200 %.
    viewer->setZoom(500);
    QCOMPARE(viewer->zoom(), 200);
    // The zoom is clamped at both ends: 500 falls to 200 and 1 rises to 10.
    viewer->setZoom(1);
    QCOMPARE(viewer->zoom(), 10);

    QTemporaryDir out;
    const QString pdf = out.filePath(QStringLiteral("tarjetas.pdf"));
    QVERIFY(viewer->saveFile(pdf));
    QFile f(pdf);
    QVERIFY(f.open(QIODevice::ReadOnly));
    // PDF files start with the %PDF- signature, and that signature is all this checks of the
    // output.
    QVERIFY(f.read(5) == "%PDF-");
    viewer->close();
}

// Without the template file the user is warned and the viewer opens with empty cards; with no
// employee in the division nothing opens and the "no information" note is shown.
void TestCardViewer::missingTemplate()
{
    TempInstallation inst;
    QVERIFY2(inst.ok(), qPrintable(inst.error()));
    QVERIFY(inst.loadSession());
    fill(inst);
    QTemporaryDir folder;
    core::session().settings.DBPath = folder.path();
    test::ScriptedPrompter p;
    QWidget main;
    auto* w = new ui::ReportWizard(p, &main);
    // sheet = false picks opt_ID01, whose R1000.rtm is absent from the empty folder, hence the
    // warning.
    ui::CardViewer* viewer = finish(w, false);
    QVERIFY(viewer);
    QCOMPARE(p.texts(), QStringList{QStringLiteral("No se ha encontrado el archivo con el reporte:\r\n") +
                                    folder.filePath(QStringLiteral("R1000.rtm")) +
                                    QStringLiteral("\r\nEl reporte aparecerá vacío, será necesario editar un "
                                                   "nuevo reporte.")});
    // The card layout's caption says Identificaciones where the sheet's says Etiquetas.
    QCOMPARE(viewer->windowTitle(),
             QStringLiteral("Marcora : Identificaciones con código de barras - Página 1"));
    viewer->close();

    // Division 2 has no employees, so when the same wizard runs again, finish returns nullptr and
    // only the no-information note is logged.
    p.clear();
    core::session().CurrentDivisionId = 2;
    QVERIFY(!finish(w, false));
    QCOMPARE(p.texts(), QStringList{QStringLiteral("Información: En el rango de datos especificado no hay "
                                                   "información que reportar.\r\nNo se generará reporte.")});
}

// The wizard's card page shows each layout as a picture: the template of the database folder when
// there is one, the default layout otherwise.
void TestCardViewer::cardPagePictures()
{
    TempInstallation inst;
    QVERIFY2(inst.ok(), qPrintable(inst.error()));
    QVERIFY(inst.loadSession());
    fill(inst);
    QTemporaryDir folder;
    core::session().settings.DBPath = folder.path();
    test::ScriptedPrompter p;
    QWidget main;
    auto* w = new ui::ReportWizard(p, &main);
    // These are the same steps as finish() up to page 05, where the layout picture lives.
    w->initialize();
    w->show();
    auto* list = w->findChild<QListWidget*>(QStringLiteral("lst_Report"));
    auto* next = w->findChild<QPushButton*>(QStringLiteral("btn_Next"));
    list->setCurrentRow(24);
    next->click();
    w->findChild<QRadioButton*>(QStringLiteral("opt_All"))->setChecked(true);
    next->click();
    QCOMPARE(w->currentPage(), QStringLiteral("05"));
    auto* picture = w->findChild<QLabel*>(QStringLiteral("img_Layout"));
    QVERIFY(picture);
    w->findChild<QRadioButton*>(QStringLiteral("opt_ID01"))->setChecked(true);
    // Switching the option redraws the picture, so each pixmap is copied out before the next
    // switch.
    const QImage card = picture->pixmap().toImage();
    w->findChild<QRadioButton*>(QStringLiteral("opt_ID02"))->setChecked(true);
    const QImage labels = picture->pixmap().toImage();
    QVERIFY(!card.isNull() && !labels.isNull());
    // The two layouts must be drawn differently.
    QVERIFY(card != labels);
    // opt_ID02 was selected last, so the tooltip names the sheet template's path in the database
    // folder.
    QCOMPARE(picture->toolTip(), folder.filePath(QStringLiteral("R1001.rtm")));
}

QTEST_MAIN(TestCardViewer)
#include "tst_cardviewer.moc"
