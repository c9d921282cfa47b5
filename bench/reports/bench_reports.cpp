// Report building, output and prepared files: reports 3000 (detailed) and 3010 (brief) over the
// demo division (default 1,000 and 10,000 employees × 31 days), analysed first. For each size and
// report: time to the first finished page (what the preview waits for), to the whole document,
// to the PDF, to save and to load the prepared report (.qrp), the sizes, and the peak memory of
// the process that built and wrote them and of the one that loaded the file back. Each step runs
// in a process of its own so that one's memory does not hide another's.
//
// Each PDF is also written by a bare writer: QPdfWriter drawing the same strings and lines at
// fixed points, with the same fonts and no layout; the table gives the ratio of the two.
//
//   QT_QPA_PLATFORM=offscreen bench_reports [EMPLOYEES...]
//   bench_reports --pdf|--pdf-desnudo FILE.qrp OUT.pdf   (one PDF from a prepared report)

#include "analysis/analysisrun.h"
#include "core/sessionstate.h"
#include "demo/demodata.h"
#include "reports/reportgenerator.h"
#include "reports/reportpainter.h"
#include "storage/database.h"
#include "storage/installer.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHash>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <QTemporaryDir>

#include <sys/resource.h>

#include <cstdio>

using namespace marcora;

namespace {

const QDate kFrom(2024, 3, 1);
constexpr int kDays = 31;

long peakRssMb()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss / 1024;
}

core::DatabaseAlias aliasAt(const QString& folder)
{
    core::DatabaseAlias a;
    a.name = QStringLiteral("Bench");
    a.path = folder;
    return a;
}

// Child: the demo division, analysed.
int prepare(const QString& folder, int employees)
{
    QString error;
    bool created = false;
    const core::DatabaseAlias alias = aliasAt(folder);
    if (!storage::Installer::createDatabase(alias, created, &error)) {
        std::fprintf(stderr, "no database: %s\n", qPrintable(error));
        return 1;
    }
    storage::Database::configure(alias);
    QSqlDatabase db = storage::Database::connection(&error);
    demo::DemoData demo({employees, kDays, kFrom, 11});
    if (!db.isOpen() || !demo.createCatalogs(db, error) || !demo.insertPunches(db, error)) {
        std::fprintf(stderr, "demo data: %s\n", qPrintable(error));
        return 1;
    }
    core::Settings settings;
    core::SilentPrompter quiet;
    analysis::AnalysisRun run(settings, quiet);
    analysis::AnalysisSelection sel;
    sel.division = demo.divisionId();
    sel.firstDate = kFrom;
    sel.lastDate = kFrom.addDays(kDays - 1);
    core::NullJobContext job;
    if (!run.prepare(sel) || run.run(job) != core::RunOutcome::Completed) {
        std::fprintf(stderr, "analysis failed\n");
        return 1;
    }
    std::printf("division=%d\n", demo.divisionId());
    return 0;
}

// Child: builds the report, writes the PDF and saves the prepared report.
int build(const QString& folder, int division, int code, const QString& out)
{
    storage::Database::configure(aliasAt(folder));
    core::SessionState s;
    s.settings.Print12Hour = false;
    core::SilentPrompter quiet;
    reports::ReportGenerator gen(s, quiet);
    reports::ReportSelection sel;
    sel.division = division;
    sel.firstDate = kFrom;
    sel.lastDate = kFrom.addDays(kDays - 1);
    QElapsedTimer t;
    t.start();
    double first = -1;
    gen.setOnPage([&](const reports::ReportDocument&) {
        if (first < 0)
            first = t.nsecsElapsed() / 1e9;
        return true;
    });
    const std::optional<reports::ReportDocument> doc = gen.generate(code, sel);
    const double whole = t.nsecsElapsed() / 1e9;
    if (!doc) {
        std::fprintf(stderr, "report failed\n");
        return 1;
    }
    const long buildMb = peakRssMb();
    t.restart();
    QString error;
    if (!reports::ReportPainter::writePdf(*doc, out + QStringLiteral(".pdf"), &error)) {
        std::fprintf(stderr, "pdf: %s\n", qPrintable(error));
        return 1;
    }
    const double pdf = t.nsecsElapsed() / 1e9;
    t.restart();
    if (!doc->save(out + QStringLiteral(".qrp"), &error)) {
        std::fprintf(stderr, "qrp: %s\n", qPrintable(error));
        return 1;
    }
    const double save = t.nsecsElapsed() / 1e9;
    std::printf("%d %.2f %.2f %.2f %.2f %ld %ld\n", doc->pageCount(), first, whole, pdf, save, buildMb,
                peakRssMb());
    return 0;
}

// Child: loads the prepared report and reads every page once.
int load(const QString& file)
{
    QElapsedTimer t;
    t.start();
    reports::ReportDocument doc;
    QString error;
    if (!reports::ReportDocument::load(file, doc, &error)) {
        std::fprintf(stderr, "load: %s\n", qPrintable(error));
        return 1;
    }
    const double open = t.nsecsElapsed() / 1e9;
    qint64 items = 0;
    for (int i = 0; i < doc.pageCount(); ++i)
        items += doc.page(i).items.size();
    std::printf("%.2f %.2f %ld %lld\n", open, t.nsecsElapsed() / 1e9, peakRssMb(),
                static_cast<long long>(items));
    return 0;
}

// The yardstick for writePdf: the same page set-up, fonts, strings and lines, each string drawn at
// its rectangle's top-left corner with no alignment, wrapping or eliding.
bool writeBarePdf(const reports::ReportDocument& doc, const QString& fileName)
{
    QPdfWriter writer(fileName);
    writer.setCreator(QStringLiteral("Marcora"));
    writer.setTitle(doc.title);
    writer.setResolution(720);
    writer.setPageLayout(QPageLayout(QPageSize(QPageSize::Letter),
                                     doc.landscape() ? QPageLayout::Landscape : QPageLayout::Portrait,
                                     QMarginsF(0, 0, 0, 0)));
    QPainter p;
    if (!p.begin(&writer))
        return false;
    QPen pen(Qt::black);
    pen.setWidthF(6);
    p.setPen(pen);
    QHash<int, QFont> fonts;
    int current = -1;
    reports::ReportPage page;
    for (int i = 0; i < doc.pageCount(); ++i) {
        if (i > 0)
            writer.newPage();
        if (!doc.readPage(i, page))
            return false;
        for (const reports::ReportItem& it : page.items) {
            if (it.kind == reports::ReportItem::Kind::Line) {
                p.drawLine(QLineF(it.rect.topLeft() * 10, it.rect.bottomRight() * 10));
                continue;
            }
            if (it.kind == reports::ReportItem::Kind::Frame) {
                p.drawRect(QRectF(it.rect.topLeft() * 10, it.rect.size() * 10));
                continue;
            }
            const int px = qMax(1, qRound(it.size * 10));
            const int key = px * 4 + (it.bold ? 1 : 0) + (it.mono ? 2 : 0);
            if (key != current) {
                QFont& f = fonts[key];
                if (f.pixelSize() != px) {
                    f = QFont(reports::ReportPainter::fontFamily(it.mono));
                    f.setPixelSize(px);
                    f.setBold(it.bold);
                    f.setStyleStrategy(QFont::StyleStrategy(QFont::PreferOutline | QFont::PreferNoShaping));
                    f.setHintingPreference(QFont::PreferNoHinting);
                }
                p.setFont(f);
                current = key;
            }
            p.drawText(QPointF(it.rect.left() * 10, it.rect.top() * 10 + px),
                       it.kind == reports::ReportItem::Kind::PageNumber ? doc.pageNumberText(it, i)
                                                                        : it.text);
        }
    }
    return p.end();
}

// Child: one PDF from a prepared report, by the report painter or by the bare writer.
int pdfOnly(bool bare, const QString& file, const QString& out)
{
    reports::ReportDocument doc;
    QString error;
    if (!reports::ReportDocument::load(file, doc, &error)) {
        std::fprintf(stderr, "load: %s\n", qPrintable(error));
        return 1;
    }
    QElapsedTimer t;
    t.start();
    const bool ok = bare ? writeBarePdf(doc, out) : reports::ReportPainter::writePdf(doc, out, &error);
    if (!ok) {
        std::fprintf(stderr, "pdf: %s\n", qPrintable(error));
        return 1;
    }
    std::printf("%d %.2f\n", doc.pageCount(), t.nsecsElapsed() / 1e9);
    return 0;
}

QString runChild(const QStringList& args)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p.start(QCoreApplication::applicationFilePath(), args);
    p.waitForFinished(-1);
    return p.exitCode() == 0 ? QString::fromUtf8(p.readAllStandardOutput()).trimmed() : QString();
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.value(0) == QLatin1String("--preparar"))
        return prepare(args.value(1), args.value(2).toInt());
    if (args.value(0) == QLatin1String("--generar"))
        return build(args.value(1), args.value(2).toInt(), args.value(3).toInt(), args.value(4));
    if (args.value(0) == QLatin1String("--leer"))
        return load(args.value(1));
    if (args.value(0) == QLatin1String("--pdf") || args.value(0) == QLatin1String("--pdf-desnudo"))
        return pdfOnly(args.value(0) == QLatin1String("--pdf-desnudo"), args.value(1), args.value(2));

    QList<int> sizes;
    for (const QString& a : args)
        sizes << a.toInt();
    if (sizes.isEmpty())
        sizes = {1000, 10000};
    std::printf(
        "| empleados × días | reporte | páginas | 1ª página | documento | PDF | .qrp guardar | .qrp leer "
        "| memoria (generar+PDF+guardar) | memoria (leer) | PDF | .qrp | PDF desnudo | PDF / desnudo |\n");
    std::printf("|---|---|---|---|---|---|---|---|---|---|---|---|---|---|\n");
    for (int n : sizes) {
        QTemporaryDir dir;
        const QString folder = dir.filePath(QStringLiteral("datos"));
        QElapsedTimer t;
        t.start();
        const QString prepared = runChild({QStringLiteral("--preparar"), folder, QString::number(n)});
        const int division = prepared.section(QStringLiteral("division="), 1).trimmed().toInt();
        if (division <= 0)
            return 1;
        std::fprintf(stderr, "%d empleados preparados y analizados en %.0f s\n", n, t.nsecsElapsed() / 1e9);
        for (int code : {3000, 3010}) {
            const QString out = dir.filePath(QStringLiteral("r%1").arg(code));
            const QStringList b = runChild({QStringLiteral("--generar"), folder, QString::number(division),
                                            QString::number(code), out})
                                      .split(QLatin1Char(' '));
            const QStringList l =
                runChild({QStringLiteral("--leer"), out + QStringLiteral(".qrp")}).split(QLatin1Char(' '));
            const QStringList bare = runChild({QStringLiteral("--pdf-desnudo"), out + QStringLiteral(".qrp"),
                                               out + QStringLiteral("-desnudo.pdf")})
                                         .split(QLatin1Char(' '));
            if (b.size() < 7 || l.size() < 4 || bare.size() < 2)
                return 1;
            std::printf("| %d × %d | %d | %s | %s s | %s s | %s s | %s s | %s s | %s MB | %s MB | %.1f MB | "
                        "%.1f MB | %s s | %.2f |\n",
                        n, kDays, code, qPrintable(b[0]), qPrintable(b[1]), qPrintable(b[2]),
                        qPrintable(b[3]), qPrintable(b[4]), qPrintable(l[1]), qPrintable(b[6]),
                        qPrintable(l[2]), QFileInfo(out + QStringLiteral(".pdf")).size() / 1048576.0,
                        QFileInfo(out + QStringLiteral(".qrp")).size() / 1048576.0, qPrintable(bare[1]),
                        b[3].toDouble() / qMax(0.01, bare[1].toDouble()));
            std::fflush(stdout);
        }
    }
    return 0;
}
