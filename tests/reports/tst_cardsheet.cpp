#include "reports/barcode.h"
#include "reports/cardsheet.h"

#include <QBuffer>
#include <QFile>
#include <QPainter>
#include <QProcess>
#include <QSettings>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace marcora::reports;

class TestCardSheet : public QObject
{
    Q_OBJECT
private slots:
    void interleaved();
    void layout();
    void templateRoundTrip();
    void drawing();
    void storedPhotoDecodedAtDrawnSize();
    void defaults();
    void console();
};

namespace {

CardRow row(const QString& name, const QImage& photo = QImage())
{
    CardRow r;
    r.values = {{QStringLiteral("Nombre Completo"), name},
                {QStringLiteral("Numero Codigo de Barras"), "000042"}};
    r.photo = photo;
    return r;
}

} // namespace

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

// Cards fill a page in rows and columns and go on to the next page; fields and prefixes come
// from the template; a template that is not JSON gives an empty layout and its error.
void TestCardSheet::layout()
{
    const QByteArray tpl = R"({"page": {"width": 612, "height": 792, "marginX": 10, "marginY": 10},
        "card": {"width": 100, "height": 50, "columns": 2, "rows": 2, "gapX": 0, "gapY": 0, "frame": true},
        "items": [{"type": "text", "field": "Nombre Completo", "prefix": "Sr. ", "x": 0, "y": 0, "w": 100, "h": 10},
                  {"type": "barcode", "field": "Numero Codigo de Barras", "x": 0, "y": 10, "w": 100, "h": 30}]})";
    QList<CardRow> rows;
    for (int i = 0; i < 5; ++i)
        rows.append(row(QStringLiteral("E%1").arg(i)));
    QString error;
    const CardDocument doc = CardSheet::build(tpl, rows, CardSheet::title(true), &error);
    QVERIFY(error.isEmpty());
    QCOMPARE(doc.pageCount(), 2);
    QCOMPARE(doc.texts(0), (QStringList{"Sr. E0", "Sr. E1", "Sr. E2", "Sr. E3"}));
    QCOMPARE(doc.texts(1), QStringList{"Sr. E4"});
    QCOMPARE(doc.layout.cardOrigin(3), QPointF(110, 60));

    const CardDocument bad = CardSheet::build("not json", rows, CardSheet::title(false), &error);
    QVERIFY(!error.isEmpty());
    QVERIFY(bad.layout.items.isEmpty());
    QCOMPARE(bad.title, QStringLiteral("Marcora : Etiquetas con código de barras"));
}

// A template saved and read back is the same layout, images included; unknown data fields are
// listed, fixed texts and pictures are not fields.
void TestCardSheet::templateRoundTrip()
{
    CardTemplate t = CardTemplate::defaultCard();
    CardElement logo;
    logo.type = CardElement::Type::Image;
    logo.rect = QRectF(200, 4, 30, 20);
    QImage img(4, 4, QImage::Format_RGB32);
    img.fill(Qt::red);
    QByteArray png;
    {
        QBuffer b(&png);
        b.open(QIODevice::WriteOnly);
        img.save(&b, "PNG");
    }
    logo.image = png;
    t.items.append(logo);
    CardElement fixed;
    fixed.text = QStringLiteral("Credencial");
    fixed.rect = QRectF(0, 0, 50, 10);
    fixed.align = Qt::AlignRight;
    t.items.append(fixed);
    CardElement unknown;
    unknown.field = QStringLiteral("Sueldo");
    t.items.append(unknown);

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("R1000.rtm"));
    QString error;
    QVERIFY2(t.save(path, &error), qPrintable(error));
    CardTemplate back;
    QVERIFY2(CardTemplate::load(path, back, &error), qPrintable(error));
    QCOMPARE(back.items.size(), t.items.size());
    QVERIFY(back == t);
    QCOMPARE(t.unknownFields({QStringLiteral("Nombre Completo"), QStringLiteral("Empresa Nombre"),
                              QStringLiteral("Departamento"), QStringLiteral("Numero Tarjeta con Formato"),
                              QStringLiteral("Numero Nomina con Formato"),
                              QStringLiteral("Numero Codigo de Barras")}),
             QStringList{QStringLiteral("Sueldo")});
    QVERIFY(!CardTemplate::load(dir.filePath(QStringLiteral("no.rtm")), back, &error));
    QVERIFY(error.contains(QStringLiteral("no.rtm")));
}

// Bars are solid black rectangles; the photograph fills its frame with its aspect kept (centred),
// and a card without one leaves the frame white.
void TestCardSheet::drawing()
{
    CardTemplate t;
    t.pageSize = QSizeF(200, 100);
    t.marginX = t.marginY = 0;
    t.cardSize = QSizeF(200, 100);
    t.columns = t.rows = 1;
    t.frame = false;
    CardElement bars;
    bars.type = CardElement::Type::Barcode;
    bars.field = QStringLiteral("Numero Codigo de Barras");
    bars.rect = QRectF(0, 0, 100, 40);
    CardElement photo;
    photo.type = CardElement::Type::Photo;
    photo.rect = QRectF(120, 0, 80, 80); // a square frame for a 2:1 picture
    t.items = {bars, photo};
    QImage pic(40, 20, QImage::Format_RGB32);
    pic.fill(QColor(0, 200, 0));

    CardDocument doc;
    doc.layout = t;
    doc.rows = {row(QStringLiteral("A"), pic)};
    const QImage page = doc.renderPage(0, 2.0); // 2 px per point
    // The first bar of the start pattern is solid from top to bottom.
    int modules = 0;
    Barcode::interleaved2of5(QStringLiteral("000042"), &modules);
    // Ten modules of quiet zone, then the first bar, one module wide.
    const qreal module = 200.0 / (modules + 20);
    const int x = int(module * 10.5);
    for (int y : {2, 40, 78})
        QCOMPARE(page.pixelColor(x, y), QColor(Qt::black));
    QCOMPARE(page.pixelColor(int(module * 9), 40), QColor(Qt::white));
    // 80 x 40 points of picture, centred vertically in the 80-point frame: rows 20 to 60.
    QCOMPARE(page.pixelColor(2 * 160, 2 * 40), QColor(0, 200, 0));
    QCOMPARE(page.pixelColor(2 * 125, 2 * 25), QColor(0, 200, 0));
    QCOMPARE(page.pixelColor(2 * 160, 2 * 10), QColor(Qt::white));
    QCOMPARE(page.pixelColor(2 * 160, 2 * 70), QColor(Qt::white));

    doc.rows = {row(QStringLiteral("B"))};
    const QImage empty = doc.renderPage(0, 2.0);
    for (int y = 0; y < 160; y += 10)
        QCOMPARE(empty.pixelColor(2 * 160, y), QColor(Qt::white));
}

// A stored photograph is decoded at the size its frame takes on the page, never whole: a small
// file of a large picture costs the frame's pixels, and it is drawn like a decoded one.
void TestCardSheet::storedPhotoDecodedAtDrawnSize()
{
    QImage big(4000, 2000, QImage::Format_RGB32);
    big.fill(QColor(0, 200, 0));
    QByteArray png;
    {
        QBuffer b(&png);
        b.open(QIODevice::WriteOnly);
        big.save(&b, "PNG");
    }
    QCOMPARE(CardDocument::decodeImage(png, QSize(160, 160)).size(), QSize(160, 80));
    QCOMPARE(CardDocument::decodeImage(png, QSize(8000, 8000)).size(), QSize(4000, 2000));
    QVERIFY(CardDocument::decodeImage("no es una imagen", QSize(160, 160)).isNull());

    CardTemplate t;
    t.pageSize = t.cardSize = QSizeF(200, 100);
    t.marginX = t.marginY = 0;
    t.columns = t.rows = 1;
    t.frame = false;
    CardElement photo;
    photo.type = CardElement::Type::Photo;
    photo.rect = QRectF(120, 0, 80, 80);
    t.items = {photo};
    CardDocument doc;
    doc.layout = t;
    CardRow r = row(QStringLiteral("A"));
    r.photoData = png;
    doc.rows = {r};
    const QImage page = doc.renderPage(0, 2.0);
    QCOMPARE(page.pixelColor(2 * 160, 2 * 40), QColor(0, 200, 0));
    QCOMPARE(page.pixelColor(2 * 160, 2 * 10), QColor(Qt::white));
}

// The two layouts of a new installation are written once and never over the user's own.
void TestCardSheet::defaults()
{
    QTemporaryDir dir;
    QStringList written;
    QString error;
    QVERIFY(CardTemplate::installDefaults(dir.path(), &written, &error));
    QCOMPARE(written, (QStringList{dir.filePath("R1000.rtm"), dir.filePath("R1001.rtm")}));
    CardTemplate card, labels;
    QVERIFY(CardTemplate::load(dir.filePath("R1000.rtm"), card));
    QVERIFY(CardTemplate::load(dir.filePath("R1001.rtm"), labels));
    QVERIFY(card == CardTemplate::defaultCard());
    QVERIFY(labels.perPage() == 30);
    bool hasPhoto = false, hasBarcode = false;
    for (const CardElement& e : card.items) {
        hasPhoto |= e.type == CardElement::Type::Photo;
        hasBarcode |= e.type == CardElement::Type::Barcode;
    }
    QVERIFY(hasPhoto && hasBarcode);

    QFile mine(dir.filePath("R1000.rtm"));
    QVERIFY(mine.open(QIODevice::WriteOnly));
    mine.write("{}");
    mine.close();
    written.clear();
    QVERIFY(CardTemplate::installDefaults(dir.path(), &written, &error));
    QVERIFY(written.isEmpty());
    QVERIFY(mine.open(QIODevice::ReadOnly));
    QCOMPARE(mine.readAll(), QByteArray("{}"));
}

// instalar writes the two layouts; exportar-tarjetas applies the wizard's checks of the barcode
// options and draws the cards with the installed layout.
void TestCardSheet::console()
{
    const QString cli = QStringLiteral(MARCORA_BIN_DIR "/marcora-cli");
    QTemporaryDir dir;
    QString out, err;
    auto run = [&](const QStringList& args) {
        QProcess p;
        p.setWorkingDirectory(dir.path());
        p.start(cli, QStringList{"--settings", "m.conf", "--division", "1"} + args);
        p.waitForFinished(120000);
        out = QString::fromUtf8(p.readAllStandardOutput());
        err = QString::fromUtf8(p.readAllStandardError());
        return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    };
    QCOMPARE(run({"instalar", "--carpeta", "db"}), 0);
    QVERIFY2(out.contains(QStringLiteral(" ") + dir.filePath("db/R1000.rtm")), qPrintable(out));
    CardTemplate card;
    QVERIFY(CardTemplate::load(dir.filePath("db/R1000.rtm"), card));
    QVERIFY(card == CardTemplate::defaultCard());
    QVERIFY(QFile::exists(dir.filePath("db/R1001.rtm")));
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("direct"));
        db.setDatabaseName(dir.filePath(QStringLiteral("db/marcora.sqlite")));
        QVERIFY(db.open());
        QSqlQuery q(db);
        for (const char* sql :
             {"INSERT INTO Empresa (Name, FullName) VALUES ('Norte', 'Planta Norte')",
              "INSERT INTO Horario (Emp, Name, Type) VALUES (1, 'Diurno', 1)",
              "INSERT INTO Emplea (ID, Emp, Name, \"Full\", Normal) VALUES ('000000000000042', 1, "
              "'Ana', 'Ana Ruiz', 1)"})
            QVERIFY2(q.exec(QLatin1String(sql)), sql);
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("direct"));

    QCOMPARE(run({"exportar-tarjetas", "--pdf", "a.pdf", "--version", "12"}), 2);
    QVERIFY2(err.contains(QStringLiteral("de 1 a 9")), qPrintable(err));
    QCOMPARE(run({"exportar-tarjetas", "--pdf", "a.pdf", "--version", "3"}), 0);
    QVERIFY(QFile::exists(dir.filePath("a.pdf")));
    // The installed layout's barcode reads back (version 3 in front of 00042).
    if (!QStandardPaths::findExecutable(QStringLiteral("zbarimg")).isEmpty()) {
        QProcess ppm;
        ppm.start(QStringLiteral("pdftoppm"),
                  {"-r", "200", "-png", "-singlefile", dir.filePath("a.pdf"), dir.filePath("a")});
        QVERIFY(ppm.waitForFinished(60000));
        QProcess zbar;
        zbar.start(QStringLiteral("zbarimg"), {"--quiet", dir.filePath("a.png")});
        QVERIFY(zbar.waitForFinished(60000));
        QCOMPARE(QString::fromUtf8(zbar.readAllStandardOutput()).trimmed(), QStringLiteral("I2/5:300042"));
    }

    QSettings conf(dir.filePath(QStringLiteral("m.conf")), QSettings::IniFormat);
    conf.setValue(QStringLiteral("ImportAuto"), QStringLiteral("1"));
    conf.setValue(QStringLiteral("ImportAutoType"), QStringLiteral("1"));
    conf.sync();
    QCOMPARE(run({"exportar-tarjetas", "--pdf", "b.pdf", "--version", "12"}), 2);
    QVERIFY2(err.contains(
                 QStringLiteral("Para los relojes TopData deben incluírse el dígito de validación y número "
                                "de empresa.")),
             qPrintable(err));
    QVERIFY(!QFile::exists(dir.filePath("b.pdf")));
    QCOMPARE(run({"exportar-tarjetas", "--pdf", "b.pdf", "--version", "12", "--digito"}), 0);
    QVERIFY(QFile::exists(dir.filePath("b.pdf")));
}

QTEST_MAIN(TestCardSheet)
#include "tst_cardsheet.moc"
