#include "reports/barcode.h"
#include "reports/cardsheet.h"

#include <QTest>

using namespace marcora::reports;

class TestCardSheet : public QObject
{
    Q_OBJECT
private slots:
    void interleaved();
    void layout();
};

// Start pattern narrow bar/space pairs, stop pattern wide bar then narrow bar; odd digit counts refused.
void TestCardSheet::interleaved()
{
    int modules = 0;
    const auto bars = Barcode::interleaved2of5(QStringLiteral("000042"), &modules);
    QVERIFY(modules > 0);
    QCOMPARE(bars.first(), qMakePair(0, 1));
    QCOMPARE(bars.at(1), qMakePair(2, 1));
    QCOMPARE(bars.last().first + bars.last().second, modules);
}

// Cards fill a page in rows and columns and go on to the next page; fields, prefixes and
// barcodes come from the template; a template that is not JSON gives empty cards and its error.
void TestCardSheet::layout()
{
    const QByteArray tpl = R"({"page": {"width": 612, "height": 792, "marginX": 10, "marginY": 10},
        "card": {"width": 100, "height": 50, "columns": 2, "rows": 2, "gapX": 0, "gapY": 0, "frame": true},
        "items": [{"type": "text", "field": "Nombre Completo", "prefix": "Sr. ", "x": 0, "y": 0, "w": 100, "h": 10},
                  {"type": "barcode", "field": "Numero Codigo de Barras", "x": 0, "y": 10, "w": 100, "h": 30}]})";
    QList<CardSheet::Row> rows;
    for (int i = 0; i < 5; ++i)
        rows.append({{QStringLiteral("Nombre Completo"), QStringLiteral("E%1").arg(i)},
                     {QStringLiteral("Numero Codigo de Barras"), QStringLiteral("000042")}});
    QString error;
    const ReportDocument doc = CardSheet::build(tpl, rows, CardSheet::title(true), &error);
    QVERIFY(error.isEmpty());
    QCOMPARE(doc.pageCount(), 2);
    QCOMPARE(doc.texts(0), (QStringList{"Sr. E0", "Sr. E1", "Sr. E2", "Sr. E3"}));
    QCOMPARE(doc.texts(1), QStringList{"Sr. E4"});
    const auto& items = doc.pages[0].items;
    QCOMPARE(items[0].kind, ReportItem::Kind::Frame);
    QCOMPARE(items[0].rect, QRectF(10, 10, 100, 50));
    int lines = 0;
    for (const ReportItem& it : items)
        if (it.kind == ReportItem::Kind::Line) {
            ++lines;
            QVERIFY(it.rect.left() >= 10 && it.rect.left() <= 210);
        }
    QVERIFY(lines > 4 * 10);

    const ReportDocument bad = CardSheet::build("not json", rows, CardSheet::title(false), &error);
    QVERIFY(!error.isEmpty());
    QCOMPARE(bad.title, QStringLiteral("Marcora : Etiquetas con código de barras"));
}

QTEST_GUILESS_MAIN(TestCardSheet)
#include "tst_cardsheet.moc"
