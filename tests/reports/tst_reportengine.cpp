#include "reports/reportbuilder.h"
#include "reports/reportpainter.h"

#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace marcora::reports;

class TestReportEngine : public QObject
{
    Q_OBJECT

private slots:
    void pagination();
    void preparedFileRoundTrip();
    void pdfPages();
    void pdfTextWithoutLigatures();
};

namespace {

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

void TestReportEngine::preparedFileRoundTrip()
{
    QTemporaryDir dir;
    ReportDocument d = sample(80, true);
    d.pages[0].items.last().mono = true;
    const QString file = dir.filePath(QStringLiteral("informe.qrp"));
    QVERIFY(d.save(file));
    ReportDocument back;
    QVERIFY(ReportDocument::load(file, back));
    QCOMPARE(back.title, d.title);
    QCOMPARE(back.pageCount(), d.pageCount());
    QVERIFY(back.landscape());
    for (int p = 0; p < d.pageCount(); ++p) {
        QCOMPARE(back.pages[p].items.size(), d.pages[p].items.size());
        for (int i = 0; i < d.pages[p].items.size(); ++i) {
            const ReportItem& a = d.pages[p].items[i];
            const ReportItem& c = back.pages[p].items[i];
            QCOMPARE(c.kind, a.kind);
            QCOMPARE(c.rect, a.rect);
            QCOMPARE(c.text, a.text);
            QCOMPARE(c.align, a.align);
            QCOMPARE(c.size, a.size);
            QCOMPARE(c.bold, a.bold);
            QCOMPARE(c.mono, a.mono);
        }
    }
    // Not a prepared report: refused with a reason, the target left as it was.
    QFile junk(dir.filePath(QStringLiteral("otro.qrp")));
    QVERIFY(junk.open(QIODevice::WriteOnly));
    junk.write("{\"pages\": []}");
    junk.close();
    QString error;
    ReportDocument keep = back;
    QVERIFY(!ReportDocument::load(junk.fileName(), keep, &error));
    QVERIFY(!error.isEmpty());
    QCOMPARE(keep.pageCount(), back.pageCount());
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
    QCOMPARE(int(bytes.count("/Type /Page\n")) + int(bytes.count("/Type /Page ")) + int(bytes.count("/Type /Page\r")),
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
    QVERIFY2(text.contains(QStringLiteral("3 Faltas Justificadas, oficina, diferencia, flujo")), qPrintable(text));
    QCOMPARE(int(text.count(QStringLiteral("Justificadas"))), 2);
}

QTEST_MAIN(TestReportEngine)
#include "tst_reportengine.moc"
