/*
 * Tests the card designer together with its viewer. One test follows a fresh installation from the
 * viewer's empty cards through adding and dragging elements in the designer and saving the
 * template file. It then checks the PDF with the external pdftotext, pdftoppm and zbarimg tools.
 * Another covers undo and redo, the refusal of unknown fields at save, the level needed to open
 * the designer and the question asked on closing with changes. The last checks millimetre entry
 * and that new elements get distinct places; template rectangles are in points, so 72 / 25.4 turns
 * millimetres into points and 200 / 72 turns points into pixels of the 200 dpi page.
 */
#include "core/cardnumbers.h"
#include "core/sessionstate.h"
#include "reports/cardsheet.h"
#include "storage/database.h"
#include "storage/dialect.h"
#include "support/scriptedprompter.h"
#include "support/tempinstallation.h"
#include "ui/reports/cardcanvas.h"
#include "ui/reports/carddesigner.h"
#include "ui/reports/cardviewer.h"

#include <QApplication>
#include <QBuffer>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QUndoStack>

using namespace marcora;
using reports::CardElement;
using test::TempInstallation;

namespace {

// The only colour the rendered page should show where the photograph is drawn, compared through
// near.
const QColor kPhoto(20, 160, 60);

// A plain 60 by 80 image encoded as PNG in memory, stored in the employee's Picture column.
QByteArray photoPng()
{
    QImage img(60, 80, QImage::Format_RGB32);
    img.fill(kPhoto);
    QByteArray png;
    QBuffer b(&png);
    b.open(QIODevice::WriteOnly);
    img.save(&b, "PNG");
    return png;
}

// Runs a tool and returns its standard output; returns an empty string when it does not finish
// within 60 seconds, leaving code untouched.
QString run(const QString& program, const QStringList& args, int* code = nullptr)
{
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(60000))
        return QString();
    if (code)
        *code = p.exitCode();
    return QString::fromUtf8(p.readAllStandardOutput());
}

// Colours match when every channel differs by at most 39, so rendered shades close to the
// photograph's still count.
bool near(const QColor& a, const QColor& b)
{
    return qAbs(a.red() - b.red()) < 40 && qAbs(a.green() - b.green()) < 40 && qAbs(a.blue() - b.blue()) < 40;
}

} // namespace

class TestCardDesigner : public QObject
{
    Q_OBJECT
private slots:
    void designAndPrint();
    void undoRefuseAndRights();
    void millimetresAndNewElementsApart();
};

// The whole path of a new installation without templates: the viewer opens with empty cards, the
// designer adds the name, the barcode and the photograph (the photograph dragged into place),
// saves, and the viewer lays the cards out anew. The PDF carries the name as text, a barcode
// that reads back as the employee's number, and the photograph inside its frame.
void TestCardDesigner::designAndPrint()
{
    // Skips rather than fails on machines without the tools the page checks use.
    if (QStandardPaths::findExecutable(QStringLiteral("zbarimg")).isEmpty() ||
        QStandardPaths::findExecutable(QStringLiteral("pdftoppm")).isEmpty())
        QSKIP("zbarimg (zbar-tools) and pdftoppm (poppler-utils) are needed");
    // Default engine, so this runs on PostgreSQL when MARCORA_TEST_DEFAULT_PG asks for it.
    TempInstallation inst;
    QVERIFY2(inst.ok(), qPrintable(inst.error()));
    QVERIFY(inst.loadSession());
    const storage::Dialect d = storage::Database::dialect();
    QVERIFY(
        inst.exec(QStringLiteral("INSERT INTO Empresa (Name, FullName) VALUES ('Norte', 'Planta Norte')")));
    QVERIFY(inst.exec(QStringLiteral("INSERT INTO Horario (Emp, Name, Type) VALUES (1, 'Diurno', 1)")));
    // Card key 42 and the PNG go in as bound values; the full-name column's name passes through
    // the dialect of the engine in use.
    QVERIFY(
        inst.exec(QStringLiteral("INSERT INTO Emplea (ID, Emp, Name, Pat, %1, Normal, Picture) VALUES (?, 1, "
                                 "'Ana', 'Ruiz', 'Ana Ruiz Paz', 1, ?)")
                      .arg(d.id("Full")),
                  {core::cardKey(42), photoPng()}));
    core::session().CurrentDivisionId = 1;
    core::session().CurrentUserLevel = 4;
    core::session().settings.IDDigits = 5;
    core::session().settings.ImportAuto = false;
    QTemporaryDir folder;
    // Templates are looked up and saved in this temporary folder, where R1000.rtm must appear
    // after saving.
    core::session().settings.DBPath = folder.path();

    test::ScriptedPrompter p;
    QWidget main;
    reports::ReportSelection sel;
    sel.division = 1;
    ui::CardViewer* viewer = ui::CardViewer::open(core::session(), sel, true, false, 0, p, &main);
    QVERIFY(viewer);
    QCOMPARE(p.texts().size(), 1); // the missing template
    QVERIFY(viewer->document().layout.items.isEmpty());

    reports::CardTemplate saved;
    // The designer's steps are queued with a zero timer so they run inside its own event loop;
    // btn_Edit's click returns only after btn_Close, so saved is filled when the checks after the
    // click run.
    connect(viewer, &ui::CardViewer::designerOpened, this, [&](QWidget* w) {
        auto* designer = qobject_cast<ui::CardDesigner*>(w);
        QTimer::singleShot(0, designer, [&, designer] {
            QCOMPARE(designer->windowTitle(), QStringLiteral("Edición de Reporte"));
            designer->findChild<QToolButton*>(QStringLiteral("btn_AddText"))->click();
            designer->findChild<QToolButton*>(QStringLiteral("btn_AddBarcode"))->click();
            designer->findChild<QToolButton*>(QStringLiteral("btn_AddPhoto"))->click();
            const auto& items = designer->cardLayout().items;
            QCOMPARE(items.size(), 3);
            // The text button adds the full-name field, the first of the three elements.
            QCOMPARE(items[0].field, QStringLiteral("Nombre Completo"));
            QCOMPARE(items[1].type, CardElement::Type::Barcode);
            QCOMPARE(items[2].type, CardElement::Type::Photo);
            // Drag the photograph 10 points right and 4 down, on the card itself.
            ui::CardCanvas* canvas = designer->canvas();
            const QRectF before = items[2].rect;
            // Card points are mapped to widget pixels so the drag covers 10 by 4 points whatever
            // the canvas scale.
            const QPoint from = canvas->toWidget(before.center()).toPoint();
            const QPoint to = canvas->toWidget(before.center() + QPointF(10, 4)).toPoint();
            QTest::mousePress(canvas, Qt::LeftButton, {}, from);
            // Sent directly so the move carries the left button as held between press and release.
            QMouseEvent move(QEvent::MouseMove, to, canvas->mapToGlobal(to), Qt::NoButton, Qt::LeftButton,
                             {});
            QApplication::sendEvent(canvas, &move);
            QTest::mouseRelease(canvas, Qt::LeftButton, {}, to);
            const QPointF moved = designer->cardLayout().items[2].rect.topLeft() - before.topLeft();
            // One point either way absorbs rounding through widget pixels.
            QVERIFY2(qAbs(moved.x() - 10) <= 1 && qAbs(moved.y() - 4) <= 1,
                     qPrintable(QStringLiteral("%1,%2").arg(moved.x()).arg(moved.y())));
            // The name's box made bold through the property panel.
            canvas->setSelection({0});
            designer->findChild<QCheckBox*>(QStringLiteral("chk_Bold"))->setChecked(true);
            QVERIFY(designer->cardLayout().items[0].bold);
            designer->findChild<QPushButton*>(QStringLiteral("btn_Save"))->click();
            saved = designer->cardLayout();
            designer->findChild<QPushButton*>(QStringLiteral("btn_Close"))->click();
        });
    });
    viewer->findChild<QToolButton*>(QStringLiteral("btn_Edit"))->click();
    QCOMPARE(saved.items.size(), 3);
    QVERIFY(QFile::exists(folder.filePath(QStringLiteral("R1000.rtm"))));
    // The viewer takes the saved layout and lays the cards out again, now showing the name.
    QVERIFY(viewer->document().layout == saved);
    QVERIFY(viewer->document().texts(0).contains(QStringLiteral("Ana Ruiz Paz")));

    QTemporaryDir out;
    const QString pdf = out.filePath(QStringLiteral("tarjetas.pdf"));
    QVERIFY(viewer->saveFile(pdf));
    // pdftotext must find the name, so it is in the PDF as text and not only as drawn pixels.
    QVERIFY(run(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")})
                .contains(QStringLiteral("Ana Ruiz Paz")));
    int code = -1;
    // -singlefile writes page.png with no page number appended, rendered at 200 dpi.
    run(QStringLiteral("pdftoppm"),
        {QStringLiteral("-r"), QStringLiteral("200"), QStringLiteral("-png"), QStringLiteral("-singlefile"),
         pdf, out.filePath(QStringLiteral("page"))},
        &code);
    QCOMPARE(code, 0);
    const QString png = out.filePath(QStringLiteral("page.png"));
    const QString decoded = run(QStringLiteral("zbarimg"), {QStringLiteral("--quiet"), png}, &code);
    // zbarimg prints the symbology before the data, so the expected text pins both the barcode
    // type and the number.
    QVERIFY2(decoded.trimmed() == QStringLiteral("I2/5:000042"), qPrintable(decoded));

    // The photograph inside its frame: its colour at the frame's centre, paper around the frame.
    const QImage page(png);
    // Pixels per point at 200 dpi: a point at x 100 lands on pixel 278.
    const qreal px = 200.0 / 72.0;
    // Element rectangles are relative to their card; cardOrigin(0) moves the frame onto the page
    // for the first card.
    const QRectF frame = saved.items[2].rect.translated(saved.cardOrigin(0));
    auto at = [&](const QPointF& pt) { return page.pixelColor((pt * px).toPoint()); };
    QVERIFY(near(at(frame.center()), kPhoto));
    // A second sample 30% of the height below the centre must still be the photograph.
    QVERIFY(near(at(frame.center() + QPointF(0, frame.height() * 0.3)), kPhoto));
    // Three points outside opposite corners must be paper, so nothing of the photograph is drawn
    // past its frame.
    QVERIFY(!near(at(frame.topLeft() - QPointF(3, 3)), kPhoto));
    QVERIFY(!near(at(frame.bottomRight() + QPointF(3, 3)), kPhoto));
    viewer->close();
}

// Undo and redo walk the changes back and forth; a field the cards do not have is refused at
// save; users below level 4 cannot open the designer.
void TestCardDesigner::undoRefuseAndRights()
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("R1001.rtm"));
    test::ScriptedPrompter p;
    // Built without a database: a file path, a starting template and the field names a template
    // may use.
    ui::CardDesigner designer(path, reports::CardTemplate::defaultLabels(), {},
                              {QStringLiteral("Nombre Completo"), QStringLiteral("Numero Codigo de Barras")},
                              p);
    // Counts are taken relative to whatever defaultLabels already holds.
    const int start = int(designer.cardLayout().items.size());
    designer.findChild<QToolButton*>(QStringLiteral("btn_AddLine"))->click();
    designer.findChild<QToolButton*>(QStringLiteral("btn_AddFrame"))->click();
    QCOMPARE(designer.cardLayout().items.size(), start + 2);
    // Each add is one undo step: undo takes back only the frame, redo restores it.
    designer.findChild<QToolButton*>(QStringLiteral("btn_Undo"))->click();
    QCOMPARE(designer.cardLayout().items.size(), start + 1);
    designer.findChild<QToolButton*>(QStringLiteral("btn_Redo"))->click();
    QCOMPARE(designer.cardLayout().items.size(), start + 2);
    // Deleting the frame and undoing puts it back at the end of the list.
    designer.canvas()->setSelection({start + 1});
    designer.findChild<QToolButton*>(QStringLiteral("btn_Delete"))->click();
    QCOMPARE(designer.cardLayout().items.size(), start + 1);
    designer.findChild<QToolButton*>(QStringLiteral("btn_Undo"))->click();
    QCOMPARE(designer.cardLayout().items.last().type, CardElement::Type::Frame);

    reports::CardTemplate bad = designer.cardLayout();
    CardElement e;
    e.field = QStringLiteral("Sueldo");
    bad.items.append(e);
    // applyLayout enters the bad template as one more undo step, which the undo below takes back
    // before the save that works.
    designer.applyLayout(bad, QStringLiteral("prueba"));
    // The refused save writes no file and names the unknown field in a single error.
    QVERIFY(!designer.save());
    QVERIFY(!QFile::exists(path));
    QCOMPARE(p.texts(),
             QStringList{QStringLiteral("Error: La plantilla usa campos que no existen: Sueldo. No se ha "
                                        "guardado.")});
    designer.undoStack()->undo();
    QVERIFY(designer.save());
    QVERIFY(QFile::exists(path));
    QVERIFY(!designer.isModified());

    // Edit access is decided from the session level when a viewer is built: 3 disables it, 5
    // enables it, and 4 sufficed in the first test.
    core::session().CurrentUserLevel = 3;
    reports::CardDocument doc;
    ui::CardViewer viewer(doc, path, p);
    QVERIFY(!viewer.findChild<QToolButton*>(QStringLiteral("btn_Edit"))->isEnabled());
    core::session().CurrentUserLevel = 5;
    ui::CardViewer admin(doc, path, p);
    QVERIFY(admin.findChild<QToolButton*>(QStringLiteral("btn_Edit"))->isEnabled());

    // Closing with a change asks; "Cancelar" goes back to the designer with the change in place,
    // "No" closes without saving.
    designer.show();
    designer.findChild<QToolButton*>(QStringLiteral("btn_AddLine"))->click();
    p.clear();
    // The prompter is cleared so only the closing question is compared; the first Escape gets
    // Cancel and stays open, the second gets No and closes.
    p.choices = {core::Prompter::Answer::Cancel, core::Prompter::Answer::No};
    QTest::keyClick(&designer, Qt::Key_Escape);
    QCOMPARE(p.texts(), QStringList{QStringLiteral("La plantilla ha cambiado. ¿Desea guardar los cambios?")});
    QVERIFY(designer.isVisible());
    QVERIFY(designer.isModified());
    QTest::keyClick(&designer, Qt::Key_Escape);
    QVERIFY(!designer.isVisible());
    QVERIFY(designer.isModified()); // not saved
}

// Places and sizes are typed in millimetres (the template keeps points); a new element never lands
// exactly on one already there.
void TestCardDesigner::millimetresAndNewElementsApart()
{
    QTemporaryDir folder;
    test::ScriptedPrompter p;
    ui::CardDesigner designer(folder.filePath(QStringLiteral("R1000.rtm")),
                              reports::CardTemplate::defaultCard(), {}, {QStringLiteral("Nombre Completo")},
                              p);
    // Points per millimetre: 60 mm is about 170.08 points.
    const qreal mm = 72.0 / 25.4;
    auto* width = designer.findChild<QDoubleSpinBox*>(QStringLiteral("spn_CardW"));
    auto* height = designer.findChild<QDoubleSpinBox*>(QStringLiteral("spn_CardH"));
    QCOMPARE(width->suffix(), QStringLiteral(" mm"));
    // The width box shows the template's points converted to millimetres, within 0.06.
    QVERIFY(qAbs(width->value() - designer.cardLayout().cardSize.width() / mm) < 0.06);
    // Setting 60 mm stores 60 * mm points as the card height.
    height->setValue(60);
    QVERIFY(qAbs(designer.cardLayout().cardSize.height() - 60 * mm) < 0.01);

    const int before = int(designer.cardLayout().items.size());
    for (int i = 0; i < 3; ++i)
        designer.findChild<QToolButton*>(QStringLiteral("btn_AddText"))->click();
    const auto& items = designer.cardLayout().items;
    QCOMPARE(int(items.size()), before + 3);
    // Each new element is compared with every element before it, old or new, so none shares a
    // top-left corner with an earlier one.
    for (int b = before; b < items.size(); ++b)
        for (int a = 0; a < b; ++a)
            QVERIFY2(items[a].rect.topLeft() != items[b].rect.topLeft(),
                     qPrintable(QStringLiteral("%1 %2").arg(a).arg(b)));
    // The selected element's place reads in millimetres too.
    auto* x = designer.findChild<QDoubleSpinBox*>(QStringLiteral("spn_X"));
    // The selected element after adding is the last one, and its X box reads its point position in
    // millimetres.
    QVERIFY(qAbs(x->value() - items.last().rect.x() / mm) < 0.06);
}

QTEST_MAIN(TestCardDesigner)
#include "tst_carddesigner.moc"
