#include "reports/reportbuilder.h"
#include "reports/reportexport.h"
#include "reports/reportpainter.h"

#include <QBuffer>
#include <QDataStream>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

#include <sys/stat.h>

using namespace marcora::reports;

class TestReportEngine : public QObject
{
    Q_OBJECT

private slots:
    void pagination();
    void preparedFileRoundTrip();
    void pdfPages();
    void pdfTextWithoutLigatures();
    void hostilePreparedFiles_data();
    void hostilePreparedFiles();
    void damagedLaterPage();
    void pdfPageOrderAndCancel();
    void pdfSearchableText();
    void pdfPlacesTextLikePainter_data();
    void pdfPlacesTextLikePainter();
    void pdfRightAlignedTextEndsAtItsEdge();
};

namespace {

// A prepared-report file of one chunk, written by hand the way PageStore lays it out.
QByteArray preparedFile(char type, const QByteArray& payload)
{
    QByteArray out("MARCORA-QRP\n");
    {
        QDataStream ds(&out, QIODevice::WriteOnly | QIODevice::Append);
        ds.setVersion(QDataStream::Qt_6_0);
        ds << quint32(2) << QStringLiteral("Hostil") << 612.0 << 792.0 << QString() << qint32(0);
    }
    char head[5];
    head[0] = type;
    qToBigEndian(quint32(payload.size()), head + 1);
    out += QByteArray(head, 5) + payload + QByteArray("E\0\0\0\0", 5);
    return out;
}

ReportDocument sample(int lines, bool landscape = false)
{
    ReportBuilder b(QStringLiteral("Marcora : Prueba"), landscape);
    Band title(40);
    title.text(0, 0, b.width(), 20, QStringLiteral("Título"), Band::kCenter, 14, true);
    b.setTitleBand(title);
    Band header(16);
    header.text(0, 0, b.width(), 12, QStringLiteral("Encabezado"));
    b.setPageHeader(header);
    for (int i = 0; i < lines; ++i) {
        Band line(12);
        line.text(0, 0, 100, 12, QStringLiteral("Línea %1").arg(i + 1));
        b.add(line);
    }
    return b.finish();
}

// Runs a tool on files; its standard output, or a null array when it is missing or fails.
QByteArray runTool(const QString& name, const QStringList& args)
{
    const QString tool = QStandardPaths::findExecutable(name);
    if (tool.isEmpty())
        return {};
    QProcess p;
    p.start(tool, args);
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return {};
    const QByteArray out = p.readAllStandardOutput();
    return out.isNull() ? QByteArray("") : out;
}

// The smallest rectangle holding every dark pixel.
QRect inkBox(const QImage& image)
{
    const QImage g = image.convertToFormat(QImage::Format_Grayscale8);
    QRect box;
    for (int y = 0; y < g.height(); ++y) {
        const uchar* row = g.constScanLine(y);
        for (int x = 0; x < g.width(); ++x)
            if (row[x] < 128)
                box |= QRect(x, y, 1, 1);
    }
    return box;
}

ReportDocument oneItemDocument(const ReportItem& item)
{
    ReportDocument d;
    d.title = QStringLiteral("Prueba");
    d.pages << ReportPage{{item}};
    return d;
}

} // namespace

// Bands flow onto new pages when they no longer fit; the title band is only on the first page,
// the page header on the others, the footer numbers every page; a group header repeats; a
// requested break does not leave an empty page.
void TestReportEngine::pagination()
{
    // Portrait Letter: 792 - 2*36 - 20 = 700 points of body; 40 of title, 16 of header.
    ReportDocument d = sample(55);
    QCOMPARE(d.pageCount(), 1);
    d = sample(56);
    QCOMPARE(d.pageCount(), 2);
    QVERIFY(d.texts(0).contains(QStringLiteral("Título")));
    QVERIFY(!d.texts(1).contains(QStringLiteral("Título")));
    QVERIFY(d.texts(1).contains(QStringLiteral("Encabezado")));
    QVERIFY(d.texts(1).contains(QStringLiteral("Línea 56")));
    QCOMPARE(d.texts(1).last(), QStringLiteral("Página 2 de 2"));

    ReportBuilder b(QStringLiteral("x"), false);
    Band group(12);
    group.text(0, 0, 100, 12, QStringLiteral("Grupo"));
    Band line(300);
    line.text(0, 0, 100, 12, QStringLiteral("Alta"));
    b.newPage(); // nothing printed yet: no empty first page
    b.setRepeatHeader(group);
    b.add(line);
    b.add(line);
    b.add(line);
    b.newPage();
    b.newPage();
    b.setRepeatHeader(std::nullopt);
    b.add(line);
    d = b.finish();
    QCOMPARE(d.pageCount(), 3);
    QCOMPARE(d.texts(0).count(QStringLiteral("Grupo")), 1);
    QCOMPARE(d.texts(1).count(QStringLiteral("Grupo")), 1);
    QCOMPARE(d.texts(2).count(QStringLiteral("Grupo")), 0);

    QCOMPARE(ReportBuilder(QStringLiteral("x"), true).finish().pageCount(), 1);
}

// A prepared report saves and loads back to the same pages and table; a file of the first
// format still loads; a file that is not one, or was cut short, is refused with a reason.
void TestReportEngine::preparedFileRoundTrip()
{
    QTemporaryDir dir;
    ReportBuilder b(QStringLiteral("Marcora : Prueba"), true);
    b.setColumns({{QStringLiteral("Línea")}, {QStringLiteral("Valor"), CellType::Number}});
    for (int i = 0; i < 120; ++i) {
        Band line(12);
        line.text(0, 0, 100, 12, QStringLiteral("Línea %1").arg(i + 1));
        line.mono(100, 0, 100, 12, QStringLiteral(" A  F "), 7);
        line.frame(200, 0, 20, 10);
        b.add(line);
        b.record({QStringLiteral("Línea %1").arg(i + 1), QString::number(i)});
    }
    const ReportDocument d = b.finish();
    QVERIFY(d.pageCount() > 1);
    const QString file = dir.filePath(QStringLiteral("informe.qrp"));
    QString error;
    QVERIFY2(d.save(file, &error), qPrintable(error));
    ReportDocument back;
    QVERIFY2(ReportDocument::load(file, back, &error), qPrintable(error));
    QCOMPARE(back.title, d.title);
    QCOMPARE(back.pageCount(), d.pageCount());
    QVERIFY(back.landscape());
    QVERIFY(back.complete());
    for (int p = 0; p < d.pageCount(); ++p) {
        const ReportPage a = d.page(p), c = back.page(p);
        QCOMPARE(c.items.size(), a.items.size());
        for (int i = 0; i < a.items.size(); ++i) {
            QCOMPARE(c.items[i].kind, a.items[i].kind);
            QCOMPARE(c.items[i].rect, a.items[i].rect);
            QCOMPARE(c.items[i].text, a.items[i].text);
            QCOMPARE(c.items[i].align, a.items[i].align);
            QCOMPARE(c.items[i].size, a.items[i].size);
            QCOMPARE(c.items[i].bold, a.items[i].bold);
            QCOMPARE(c.items[i].mono, a.items[i].mono);
        }
        QCOMPARE(back.texts(p), d.texts(p));
    }
    QCOMPARE(back.columns().size(), 2);
    QCOMPARE(back.columns().at(1).type, CellType::Number);
    QCOMPARE(back.recordCount(), 120);
    QStringList last;
    QVERIFY(back.forEachRecord([&](const QStringList& r) {
        last = r;
        return true;
    }));
    QCOMPARE(last, (QStringList{QStringLiteral("Línea 120"), QStringLiteral("119")}));

    // The first format: one JSON document.
    QFile old(dir.filePath(QStringLiteral("viejo.qrp")));
    QVERIFY(old.open(QIODevice::WriteOnly));
    old.write(
        R"({"format": "marcora-prepared-report", "version": 1, "title": "T", "width": 612, "height": 792,
                 "pages": [[{"k": "t", "x": 1, "y": 2, "w": 3, "h": 4, "s": "Hola", "a": 1, "z": 8}]]})");
    old.close();
    ReportDocument v1;
    QVERIFY(ReportDocument::load(old.fileName(), v1, &error));
    QCOMPARE(v1.texts(0), QStringList{QStringLiteral("Hola")});

    // Not a prepared report, or cut short: refused with a reason, the target left as it was.
    QFile junk(dir.filePath(QStringLiteral("otro.qrp")));
    QVERIFY(junk.open(QIODevice::WriteOnly));
    junk.write("{\"pages\": []}");
    junk.close();
    ReportDocument keep = back;
    QVERIFY(!ReportDocument::load(junk.fileName(), keep, &error));
    QVERIFY(!error.isEmpty());
    QCOMPARE(keep.pageCount(), back.pageCount());
    QFile whole(file);
    QVERIFY(whole.open(QIODevice::ReadOnly));
    const QByteArray bytes = whole.readAll();
    for (qsizetype cut : {bytes.size() - 3, bytes.size() / 2, qsizetype(20)}) {
        QFile part(dir.filePath(QStringLiteral("corto.qrp")));
        QVERIFY(part.open(QIODevice::WriteOnly | QIODevice::Truncate));
        part.write(bytes.left(cut));
        part.close();
        error.clear();
        QVERIFY(!ReportDocument::load(part.fileName(), keep, &error));
        QVERIFY(!error.isEmpty());
    }
    QVERIFY(!ReportDocument::load(dir.filePath(QStringLiteral("falta.qrp")), keep, &error));
}

void TestReportEngine::pdfPages()
{
    QTemporaryDir dir;
    const ReportDocument d = sample(130);
    QCOMPARE(d.pageCount(), 3);
    const QString pdf = dir.filePath(QStringLiteral("r.pdf"));
    QString error;
    QVERIFY2(ReportPainter::writePdf(d, pdf, &error), qPrintable(error));
    QFile f(pdf);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    QVERIFY(bytes.startsWith("%PDF"));
    QCOMPARE(int(bytes.count("/Type /Page\n")) + int(bytes.count("/Type /Page ")) +
                 int(bytes.count("/Type /Page\r")),
             3);
    // An image of a page has the page's proportions and is not blank.
    const QImage img = ReportPainter::renderPage(d, 0, 50);
    QCOMPARE(img.width(), 408);
    QCOMPARE(img.height(), 528);
    QVERIFY(!ReportPainter::writePdf(d, dir.filePath(QStringLiteral("no/such/dir/r.pdf")), &error));
}

// Words with "fi", "ff" or "fl" come out of the PDF as typed, so copying and searching find them.
void TestReportEngine::pdfTextWithoutLigatures()
{
    const QString tool = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
    if (tool.isEmpty())
        QSKIP("pdftotext is not installed");
    ReportBuilder b(QStringLiteral("x"), false);
    Band line(14);
    line.text(0, 0, 300, 12, QStringLiteral("3 Faltas Justificadas, oficina, diferencia, flujo"));
    line.text(300, 0, 200, 12, QStringLiteral("Justificadas"), Band::kLeft, 8, true);
    b.add(line);
    const ReportDocument d = b.finish();
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("l.pdf"));
    QVERIFY(ReportPainter::writePdf(d, pdf));
    QProcess p;
    p.start(tool, {pdf, QStringLiteral("-")});
    QVERIFY(p.waitForFinished(30000));
    const QString text = QString::fromUtf8(p.readAllStandardOutput());
    QVERIFY2(text.contains(QStringLiteral("3 Faltas Justificadas, oficina, diferencia, flujo")),
             qPrintable(text));
    QCOMPARE(int(text.count(QStringLiteral("Justificadas"))), 2);
}

// Pages are read ahead while the previous one is drawn: every page lands in its place, a progress
// callback that reads the document meanwhile (the preview repainting) sees the right texts, and a
// cancelled file leaves nothing behind.
void TestReportEngine::pdfPageOrderAndCancel()
{
    const QString tool = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
    if (tool.isEmpty())
        QSKIP("pdftotext is not installed");
    QTemporaryDir dir;
    const ReportDocument d = sample(400);
    QVERIFY(d.pageCount() >= 7);
    const QString pdf = dir.filePath(QStringLiteral("r.pdf"));
    QString error;
    QStringList seen;
    QVERIFY2(ReportPainter::writePdf(d, pdf, &error,
                                     [&](qint64 done, qint64) {
                                         seen << d.texts(int(done - 1)).join(QLatin1Char('|'));
                                         return true;
                                     }),
             qPrintable(error));
    QCOMPARE(seen.size(), d.pageCount());
    QProcess p;
    p.start(tool, {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    QVERIFY(p.waitForFinished(30000));
    const QStringList pages = QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\f'));
    QVERIFY(pages.size() >= d.pageCount());
    for (int i = 0; i < d.pageCount(); ++i) {
        QCOMPARE(seen[i], d.texts(i).join(QLatin1Char('|')));
        for (const QString& t : d.texts(i))
            QVERIFY2(pages[i].contains(t), qPrintable(QStringLiteral("%1 / %2").arg(i).arg(t)));
    }

    const QString stopped = dir.filePath(QStringLiteral("parado.pdf"));
    QVERIFY(!ReportPainter::writePdf(d, stopped, &error, [](qint64 done, qint64) { return done < 3; }));
    QCOMPARE(error, QStringLiteral("Cancelado."));
    QVERIFY(!QFile::exists(stopped));
    QCOMPARE(d.damagedPage(), -1);
    QVERIFY(d.texts(d.pageCount() - 1).join(QString()).contains(QStringLiteral("Línea 400")));
}

// A prepared report from elsewhere is bounded: a page that inflates past what it announces or
// past any real page, a block claiming more rows than it holds, and a FIFO are refused at once.
void TestReportEngine::hostilePreparedFiles_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("reason");
    QByteArray bomb = qCompress(QByteArray(80 * 1024 * 1024, '\0'), 9);
    QTest::newRow("page past the limit") << preparedFile('P', bomb) << "dañado";
    qToBigEndian(quint32(1000), bomb.data()); // announces a small page, inflates to 80 MB
    QTest::newRow("page larger than announced") << preparedFile('P', bomb) << "dañado";
    QByteArray rows(4, '\0');
    qToBigEndian(quint32(1000000000), rows.data());
    rows += qCompress(QByteArray("\0\0\0\0", 4));
    QTest::newRow("rows past their block") << preparedFile('R', rows) << "dañado";
    QTest::newRow("fifo") << QByteArray() << "no es un archivo común";
}

void TestReportEngine::hostilePreparedFiles()
{
    QFETCH(QByteArray, file);
    QFETCH(QString, reason);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("hostil.qrp"));
    if (file.isEmpty()) {
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    } else {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(file);
    }
    ReportDocument d;
    QString error;
    QVERIFY(!ReportDocument::load(path, d, &error));
    QVERIFY2(error.contains(reason), qPrintable(error));
}

// A long prepared report opens without reading every page, so a damaged page further on is found
// when it is read: the first page still shows, and a PDF, a text export or a copy of the file stops
// there with a message naming the page, leaving no file behind.
void TestReportEngine::damagedLaterPage()
{
    QTemporaryDir dir;
    const ReportDocument d = sample(200);
    QVERIFY(d.pageCount() >= 3);
    const QString file = dir.filePath(QStringLiteral("largo.qrp"));
    QString error;
    QVERIFY2(d.save(file, &error), qPrintable(error));
    QFile f(file);
    QVERIFY(f.open(QIODevice::ReadWrite));
    QByteArray bytes = f.readAll();
    // Past the header, walk the chunks to the second page and spoil its compressed data.
    qint64 pos = 0;
    {
        QBuffer buf(&bytes);
        buf.open(QIODevice::ReadOnly);
        buf.seek(12);
        QDataStream ds(&buf);
        ds.setVersion(QDataStream::Qt_6_0);
        quint32 version = 0;
        QString title, notice;
        double w = 0, h = 0;
        qint32 ncols = 0;
        ds >> version >> title >> w >> h >> notice >> ncols;
        QCOMPARE(ncols, 0);
        pos = buf.pos();
    }
    int pages = 0;
    while (bytes.at(pos) != 'E') {
        const quint32 len = qFromBigEndian<quint32>(bytes.constData() + pos + 1);
        if (bytes.at(pos) == 'P' && ++pages == 2) {
            for (int i = 0; i < 16; ++i)
                bytes[pos + 5 + 12 + i] = char(0xA5);
            break;
        }
        pos += 5 + len;
    }
    QCOMPARE(pages, 2);
    QVERIFY(f.seek(0));
    QCOMPARE(f.write(bytes), bytes.size());
    f.close();

    ReportDocument back;
    QVERIFY2(ReportDocument::load(file, back, &error), qPrintable(error));
    QCOMPARE(back.pageCount(), d.pageCount());
    QCOMPARE(back.texts(0), d.texts(0));
    QCOMPARE(back.damagedPage(), -1);
    const QString pdf = dir.filePath(QStringLiteral("largo.pdf"));
    QVERIFY(!ReportPainter::writePdf(back, pdf, &error));
    QVERIFY2(error.contains(QStringLiteral("La página 2 del reporte está dañada")), qPrintable(error));
    QVERIFY(!QFile::exists(pdf));
    QCOMPARE(back.damagedPage(), 1);
    const QString copy = dir.filePath(QStringLiteral("copia.qrp"));
    QVERIFY(!back.save(copy, &error));
    QVERIFY2(error.contains(QStringLiteral("La página 2")), qPrintable(error));
    QVERIFY(!QFile::exists(copy));
    const QString txt = dir.filePath(QStringLiteral("largo.txt"));
    QVERIFY(!ReportExport::writeText(back, txt, &error));
    QVERIFY(!QFile::exists(txt));
}

// Every text of a page comes out of the PDF as it was written, accents and ñ included, and the
// fonts are embedded subsets that carry a map back to the characters.
void TestReportEngine::pdfSearchableText()
{
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty() ||
        QStandardPaths::findExecutable(QStringLiteral("pdffonts")).isEmpty())
        QSKIP("poppler's tools are not installed");
    const auto item = [](qreal x, qreal y, qreal w, const QString& text, int align, qreal size, bool bold,
                         bool mono) {
        ReportItem it;
        it.rect = QRectF(x, y, w, 14);
        it.text = text;
        it.align = align;
        it.size = size;
        it.bold = bold;
        it.mono = mono;
        return it;
    };
    ReportDocument d;
    d.title = QStringLiteral("Año de Peña");
    d.pageSize = QSizeF(792, 612);
    ReportPage page;
    page.items << item(36, 36, 720, QStringLiteral("Señor Ávila Muñoz: «Éxito» ¿Qué? ¡Sí! Ü ç € ½"),
                       Band::kCenter, 14, true, false)
               << item(36, 80, 200, QStringLiteral("Nómina 0001 jueves 23:59"), Band::kLeft, 8, false, false)
               << item(236, 110, 100, QStringLiteral("12:05"), Band::kRight, 8, false, false)
               << item(336, 140, 200, QStringLiteral("Tarjeta 000123"), Band::kLeft, 8, true, false)
               << item(36, 170, 400, QStringLiteral("Columna fija ñ"), Band::kLeft, 8, true, true);
    ReportItem number = item(36, 560, 720, QStringLiteral("Página %1 de %2"), Band::kRight, 7, false, false);
    number.kind = ReportItem::Kind::PageNumber;
    page.items << number;
    d.pages << page << page;
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("t.pdf"));
    QString error;
    QVERIFY2(ReportPainter::writePdf(d, pdf, &error), qPrintable(error));

    const QStringList lines =
        QString::fromUtf8(runTool(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")}))
            .split(QRegularExpression(QStringLiteral("[\n\f]")), Qt::SkipEmptyParts);
    for (int i = 0; i < d.pageCount(); ++i)
        for (const QString& t : d.texts(i))
            QVERIFY2(lines.count(t) == 2 || (t.startsWith(QStringLiteral("Página")) && lines.count(t) == 1),
                     qPrintable(t + QStringLiteral(" / ") + lines.join(QLatin1Char('|'))));
    QVERIFY(lines.contains(QStringLiteral("Página 2 de 2")));

    // name, type, encoding, emb, sub, uni, object: one row per font, every one embedded.
    const QStringList fonts =
        QString::fromUtf8(runTool(QStringLiteral("pdffonts"), {pdf})).split(QLatin1Char('\n'));
    QStringList rows;
    for (const QString& row : fonts.mid(2))
        if (!row.trimmed().isEmpty())
            rows << row.simplified();
    // One font for each face and size (14 and 8 bold, 8 and 7 plain, 8 fixed-pitch bold), the
    // sizes of a face sharing one embedded subset.
    QCOMPARE(rows.size(), 5);
    for (const QString& row : rows) {
        QVERIFY2(row.contains(QStringLiteral("CID TrueType Identity-H yes yes yes")), qPrintable(row));
        QVERIFY2(row.contains(QStringLiteral("DejaVu")), qPrintable(row));
    }

    if (!QStandardPaths::findExecutable(QStringLiteral("qpdf")).isEmpty()) {
        QProcess check;
        check.start(QStringLiteral("qpdf"), {QStringLiteral("--check"), pdf});
        QVERIFY(check.waitForFinished(60000));
        QVERIFY2(check.exitCode() == 0, check.readAllStandardOutput().constData());
    }
}

// A text lands where the painter puts it in its rectangle: aligned, broken into lines, and cut
// at the rectangle's edges when it does not fit. The PDF, rasterised by poppler, inks the same
// area as the painter's own rendering of the page, to within half a point.
void TestReportEngine::pdfPlacesTextLikePainter_data()
{
    QTest::addColumn<QRectF>("rect");
    QTest::addColumn<int>("align");
    QTest::addColumn<QString>("text");
    QTest::addColumn<qreal>("size");
    QTest::addColumn<bool>("mono");

    const QString name = QStringLiteral("Peña Ávila");
    const QString longText = QStringLiteral("Una línea demasiado larga para su caja, con más palabras");
    QTest::newRow("left top") << QRectF(100, 100, 200, 30) << int(Qt::AlignLeft | Qt::AlignTop) << name
                              << qreal(8) << false;
    QTest::newRow("right vcenter") << QRectF(100, 100, 200, 30) << int(Qt::AlignRight | Qt::AlignVCenter)
                                   << name << qreal(9.5) << false;
    QTest::newRow("center bottom") << QRectF(100, 100, 200, 30) << int(Qt::AlignHCenter | Qt::AlignBottom)
                                   << name << qreal(12) << false;
    QTest::newRow("mono right") << QRectF(100, 100, 200, 12) << int(Qt::AlignRight)
                                << QStringLiteral("00:45  8.50") << qreal(7.5) << true;
    QTest::newRow("overflow left") << QRectF(100, 100, 80, 12) << int(Qt::AlignLeft) << longText << qreal(8)
                                   << false;
    QTest::newRow("overflow right") << QRectF(100, 100, 80, 12) << int(Qt::AlignRight | Qt::AlignVCenter)
                                    << longText << qreal(8) << false;
    QTest::newRow("overflow height") << QRectF(100, 100, 300, 5) << int(Qt::AlignLeft | Qt::AlignVCenter)
                                     << name << qreal(10) << false;
    QTest::newRow("wrapped") << QRectF(100, 100, 90, 200) << int(Qt::AlignLeft | Qt::TextWordWrap) << longText
                             << qreal(8) << false;
    QTest::newRow("wrapped centered")
        << QRectF(100, 100, 90, 200) << int(Qt::AlignHCenter | Qt::AlignBottom | Qt::TextWordWrap) << longText
        << qreal(8) << false;
    QTest::newRow("wrapped cut") << QRectF(100, 100, 90, 25) << int(Qt::AlignLeft | Qt::TextWordWrap)
                                 << longText << qreal(8) << false;
}

void TestReportEngine::pdfPlacesTextLikePainter()
{
    QFETCH(QRectF, rect);
    QFETCH(int, align);
    QFETCH(QString, text);
    QFETCH(qreal, size);
    QFETCH(bool, mono);
    if (QStandardPaths::findExecutable(QStringLiteral("pdftoppm")).isEmpty())
        QSKIP("pdftoppm is not installed");
    ReportItem it;
    it.rect = rect;
    it.align = align;
    it.text = text;
    it.size = size;
    it.mono = mono;
    const ReportDocument d = oneItemDocument(it);
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("p.pdf"));
    QString error;
    QVERIFY2(ReportPainter::writePdf(d, pdf, &error), qPrintable(error));
    // 144 dots per inch on both sides: two pixels a point.
    QVERIFY(!runTool(QStringLiteral("pdftoppm"),
                     {QStringLiteral("-r"), QStringLiteral("144"), QStringLiteral("-singlefile"),
                      QStringLiteral("-png"), pdf, dir.filePath(QStringLiteral("p"))})
                 .isNull());
    const QRect fromPdf = inkBox(QImage(dir.filePath(QStringLiteral("p.png"))));
    const QRect painted = inkBox(ReportPainter::renderPage(d, 0, 150));
    QVERIFY(!painted.isEmpty());
    const QString both = QStringLiteral("pdf %1,%2 %3x%4 painter %5,%6 %7x%8")
                             .arg(fromPdf.x())
                             .arg(fromPdf.y())
                             .arg(fromPdf.width())
                             .arg(fromPdf.height())
                             .arg(painted.x())
                             .arg(painted.y())
                             .arg(painted.width())
                             .arg(painted.height());
    QVERIFY2(qAbs(fromPdf.left() - painted.left()) <= 1 && qAbs(fromPdf.right() - painted.right()) <= 1 &&
                 qAbs(fromPdf.top() - painted.top()) <= 1 && qAbs(fromPdf.bottom() - painted.bottom()) <= 1,
             qPrintable(both));
    // Nothing spills out of the rectangle.
    QVERIFY2(QRectF(rect.x() * 2 - 1, rect.y() * 2 - 1, rect.width() * 2 + 2, rect.height() * 2 + 2)
                 .contains(QRectF(fromPdf)),
             qPrintable(both));
}

// Glyphs advance in the PDF exactly as in the painter's layout, so a long right-aligned text ends
// on its rectangle's edge rather than a little past or short of it.
void TestReportEngine::pdfRightAlignedTextEndsAtItsEdge()
{
    ReportItem it;
    it.rect = QRectF(50, 100, 450, 12);
    it.align = Qt::AlignRight | Qt::AlignVCenter;
    it.size = 7.5;
    it.text = QStringLiteral("Número de Nómina 0123456789, miércoles y sábado: Producción");
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("d.pdf"));
    QVERIFY(ReportPainter::writePdf(oneItemDocument(it), pdf));
    const QByteArray words =
        runTool(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), pdf, QStringLiteral("-")});
    if (words.isNull())
        QSKIP("pdftotext is not installed");
    const QRegularExpressionMatch last =
        QRegularExpression(QStringLiteral("xMax=\"([0-9.]+)\"[^>]*>Producción<"))
            .match(QString::fromUtf8(words));
    QVERIFY2(last.hasMatch(), words.constData());
    QVERIFY2(qAbs(last.captured(1).toDouble() - 500) < 0.005, qPrintable(last.captured(1)));
}

QTEST_MAIN(TestReportEngine)
#include "tst_reportengine.moc"
