#include "clicontext.h"

#include "analysis/demodata.h"
#include "core/settingsstore.h"
#include "import/clockfilewriter.h"
#include "import/clockimportrun.h"
#include "import/clockrecognizer.h"
#include "import/stationfilewriter.h"
#include "storage/database.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using namespace marcora;
using analysis::DemoData;

namespace {

// The demo's punches are written as the clocks would write them, one file per kind of clock, and
// loaded through the clock import like any other file.
struct ClockFile
{
    import::ClockFormat format;
    QString name;
    std::unique_ptr<QFile> file;
    std::unique_ptr<import::ClockFileWriter> writer;
    std::unique_ptr<import::StationFileWriter> station;
    qint64 lines = 0;
};

// The import's closing box is left out: the demo prints its own line per file.
class QuietInfo : public core::Prompter
{
public:
    explicit QuietInfo(core::Prompter& inner) : m_inner(inner) {}
    void info(const QString&) override {}
    void warning(const QString& t) override { m_inner.warning(t); }
    void error(const QString& t) override { m_inner.error(t); }
    bool askYesNo(const QString& t, Icon i) override { return m_inner.askYesNo(t, i); }
    bool askRetry(const QString& t, Icon i) override { return m_inner.askRetry(t, i); }

private:
    core::Prompter& m_inner;
};

int run(cli::CliContext& ctx, const QStringList& args)
{
    cli::ArgParser p(args);
    QString employees = QStringLiteral("50");
    QString days = QStringLiteral("31");
    QString from;
    QString seed = QStringLiteral("1");
    QString folder;
    if (!p.take(QStringLiteral("--empleados"), employees) || !p.take(QStringLiteral("--dias"), days) ||
        !p.take(QStringLiteral("--desde"), from) || !p.take(QStringLiteral("--semilla"), seed) ||
        !p.take(QStringLiteral("--carpeta"), folder)) {
        ctx.err << "Falta el valor de una opción." << Qt::endl;
        return cli::ExitUsage;
    }
    QStringList rest;
    QString error;
    if (!p.positional(rest, error) || !rest.isEmpty()) {
        ctx.err << (error.isEmpty() ? QStringLiteral("Argumentos de más.") : error) << Qt::endl;
        return cli::ExitUsage;
    }
    DemoData::Options opt;
    bool ok1 = false, ok2 = false, ok3 = false;
    opt.employees = employees.toInt(&ok1);
    opt.days = days.toInt(&ok2);
    opt.seed = seed.toUInt(&ok3);
    if (!ok1 || !ok2 || !ok3 || opt.employees < 1 || opt.employees > 100000 || opt.days < 1 ||
        opt.days > 366) {
        ctx.err << "Valores no válidos: --empleados 1 a 100000, --dias 1 a 366, --semilla un número."
                << Qt::endl;
        return cli::ExitUsage;
    }
    if (!from.isEmpty()) {
        opt.from = QDate::fromString(from, QStringLiteral("dd/MM/yyyy"));
        if (!opt.from.isValid()) {
            ctx.err << "Fecha no válida: " << from << " (DD/MM/AAAA)" << Qt::endl;
            return cli::ExitUsage;
        }
    } else {
        const QDate today = QDate::currentDate();
        opt.from = QDate(today.year(), today.month(), 1).addMonths(-1);
    }
    if (!ctx.start())
        return cli::ExitFailed;

    DemoData demo(opt);
    QSqlDatabase db = storage::Database::connection(&error);
    if (!db.isOpen() || !demo.createCatalogs(db, error)) {
        ctx.prompter.error(QStringLiteral("Error: ") + error);
        return cli::ExitFailed;
    }
    ctx.out << "División Demo creada (ID " << demo.divisionId() << "): " << opt.employees
            << " empleados, del " << opt.from.toString(QStringLiteral("dd/MM/yyyy")) << " al "
            << demo.lastDate().toString(QStringLiteral("dd/MM/yyyy")) << '.' << Qt::endl;

    // The clock files.
    std::unique_ptr<QTemporaryDir> temp;
    if (folder.isEmpty()) {
        temp = std::make_unique<QTemporaryDir>(QDir::temp().filePath(QStringLiteral("marcora-demo-XXXXXX")));
        folder = temp->path();
    } else if (!QDir().mkpath(folder)) {
        ctx.prompter.error(QStringLiteral("Error: No es posible crear la carpeta ") + folder);
        return cli::ExitFailed;
    }
    ClockFile files[3];
    files[0].format = import::ClockFormat::Dimep8226S;
    files[1].format = import::ClockFormat::DimepXpIp;
    files[2].format = import::ClockFormat::Station;
    for (int i = 0; i < 3; ++i) {
        ClockFile& f = files[i];
        f.name = QDir(folder).filePath(QStringLiteral("demo%1-").arg(i + 1) +
                                       import::ClockFileWriter::suggestedFileName(f.format));
        f.file = std::make_unique<QFile>(f.name);
        if (!f.file->open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            ctx.prompter.error(QStringLiteral("Error: No es posible escribir ") + f.name);
            return cli::ExitFailed;
        }
        if (f.format == import::ClockFormat::Station) {
            f.station = std::make_unique<import::StationFileWriter>(*f.file);
            f.station->writeHeader(QStringLiteral("Estación Demo"), QDateTime::currentDateTime());
        } else {
            f.writer = std::make_unique<import::ClockFileWriter>(*f.file, f.format, 15);
        }
    }
    bool written = true;
    demo.generatePunches([&](const DemoData::DemoPunch& dp) {
        // Office staff punch at one clock, hourly staff at another, the night shift at a station.
        const int i = int((dp.card - opt.firstCard) % 10);
        ClockFile& f = files[i < 6 ? 0 : (i < 8 ? 1 : 2)];
        const import::ClockPunch punch{dp.card, dp.date, dp.time, dp.function};
        written = written && (f.station ? f.station->write(punch) : f.writer->write(punch));
        ++f.lines;
    });
    for (ClockFile& f : files)
        f.file->close();
    if (!written) {
        ctx.prompter.error(QStringLiteral("Error: No es posible escribir los archivos de reloj."));
        return cli::ExitFailed;
    }

    // Loaded through the clock import.
    for (ClockFile& f : files) {
        if (f.lines == 0)
            continue;
        const import::ClockRecognition rec = import::ClockRecognizer::recognize(f.name, ctx.session.settings);
        if (!rec.recognised) {
            ctx.prompter.error(
                QStringLiteral("Error: El archivo %1 no fue reconocido: %2").arg(f.name, rec.clockName));
            return cli::ExitFailed;
        }
        QuietInfo prompter(ctx.prompter);
        import::ClockImportRun importRun(f.name, rec, prompter);
        importRun.setCurrentYear(opt.from.year());
        cli::ProgressLine bar(ctx.err);
        core::CallbackJobContext job;
        job.onProgress = [&bar](qint64 done, qint64 total, const QString& text) {
            bar.update(done, total, text);
        };
        const auto outcome = importRun.run(job);
        bar.finish();
        if (outcome != import::ClockImportRun::Outcome::Completed)
            return cli::ExitFailed;
        ctx.out << rec.clockName << ": " << importRun.counters().accepted << " de "
                << importRun.counters().processed << " eventos importados." << Qt::endl;
    }

    // The demo division becomes the current one for the next commands.
    core::SettingsStore(ctx.settingsPath)
        .writeSetting(QStringLiteral("Empresa"), QString::number(demo.divisionId()), &ctx.prompter);
    ctx.out << "Para analizar: marcora-cli analizar --desde "
            << opt.from.toString(QStringLiteral("dd/MM/yyyy")) << " --hasta "
            << demo.lastDate().toString(QStringLiteral("dd/MM/yyyy")) << Qt::endl;
    return cli::ExitOk;
}

const cli::CommandRegistration
    reg(QStringLiteral("demo"),
        QStringLiteral("demo --empleados N --dias D [--desde DD/MM/AAAA] [--semilla S] [--carpeta DIR]"),
        run);

} // namespace
