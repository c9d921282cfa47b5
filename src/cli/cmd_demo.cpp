/*
 * Registers "demo", which builds a demonstration division inside one locked transaction. DemoData
 * creates the catalogues and employees, then its generated punches are written to three clock
 * files (two clock formats and a station). Each file is loaded back through the clock import,
 * joined to that transaction. The files go in a temporary folder unless --carpeta names one. Their
 * paths sit in a fixed table that a signal handler clears with unlink and rmdir, and a later run
 * sweeps folders whose creating process is gone. After the commit, the Empresa setting names the
 * new division.
 */
#include "clicontext.h"

#include "core/settingsstore.h"
#include "core/userfiles.h"
#include "demo/demodata.h"
#include "import/clockfilewriter.h"
#include "import/clockimportrun.h"
#include "import/clockrecognizer.h"
#include "import/stationfilewriter.h"
#include "storage/database.h"
#include "storage/engineerror.h"
#include "storage/lockedtransaction.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstring>
#include <signal.h>
#include <unistd.h>

using namespace marcora;
using demo::DemoData;

namespace {

// The demo's punches are written as the clocks would write them, one file per kind of clock, and
// loaded through the clock import like any other file.
struct ClockFile
{
    import::ClockFormat format;
    // Full path of the finished file; the recognizer and the import read it from there.
    QString name;
    std::unique_ptr<core::OutputFile> file;
    // Only one of writer and station is set, chosen by format; the punch loop tells them apart by
    // whether station is null.
    std::unique_ptr<import::ClockFileWriter> writer;
    std::unique_ptr<import::StationFileWriter> station;
    // Punches sent to this file; a file that got none is skipped at import.
    qint64 lines = 0;
};

// The import's closing box is left out: the demo prints its own line per file.
class QuietInfo : public core::Prompter
{
public:
    // Forwards everything except info to the inner prompter, so warnings, errors and questions
    // still reach the console.
    explicit QuietInfo(core::Prompter& inner) : m_inner(inner) {}
    void info(const QString&) override {}
    void warning(const QString& t) override { m_inner.warning(t); }
    void error(const QString& t) override { m_inner.error(t); }
    bool askYesNo(const QString& t, Icon i) override { return m_inner.askYesNo(t, i); }
    bool askRetry(const QString& t, Icon i) override { return m_inner.askRetry(t, i); }

private:
    core::Prompter& m_inner;
};

// The temporary clock files go with the process however it ends: a normal return removes them
// with their folder, an interruption through the handler below (only async-signal-safe calls),
// and a kill that no handler sees at the next demo, which sweeps folders whose process is gone.
constexpr int kMaxTempPaths = 8;
// Fixed char buffers instead of QStrings, because the handler may only make async-signal-safe
// calls. At most eight paths fit; extra or too-long paths are silently not remembered.
char g_tempPaths[kMaxTempPaths][PATH_MAX];
// volatile sig_atomic_t, so the handler reads the count the main flow last stored.
volatile sig_atomic_t g_tempCount = 0;
const char* const kTempPrefix = "marcora-demo-";

void removeTempPaths()
{
    // Removed newest first. Files are remembered after their folder, so they are unlinked before
    // rmdir meets the folder, which by then is empty. Each entry tries unlink and falls back to
    // rmdir, since the table mixes files and folders.
    for (int i = int(g_tempCount) - 1; i >= 0; --i) {
        if (::unlink(g_tempPaths[i]) != 0)
            ::rmdir(g_tempPaths[i]);
    }
    g_tempCount = 0;
}

extern "C" void onDemoSignal(int sig)
{
    removeTempPaths();
    // Restores the default action and raises the signal again, so the process still ends as that
    // signal would; after Ctrl+C the shell sees 130.
    std::signal(sig, SIG_DFL);
    std::raise(sig);
}

void rememberTempPath(const QString& path)
{
    // encodeName gives the file-system bytes. The size check leaves room for the terminating zero
    // that memcpy copies as size + 1; with PATH_MAX 4096, a path of 4095 bytes fits and one of
    // 4096 does not.
    const QByteArray p = QFile::encodeName(path);
    if (g_tempCount >= kMaxTempPaths || p.size() >= PATH_MAX)
        return;
    std::memcpy(g_tempPaths[g_tempCount], p.constData(), size_t(p.size()) + 1);
    // The count rises only after the copy, so a handler running in between never reads a
    // half-written entry.
    g_tempCount = g_tempCount + 1;
}

void sweepAbandonedFolders()
{
    QDir temp = QDir::temp();
    const QStringList names = temp.entryList({QString::fromLatin1(kTempPrefix) + QLatin1Char('*')},
                                             QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& name : names) {
        const QString rest = name.mid(int(std::strlen(kTempPrefix)));
        bool ok = false;
        // Folder names are the prefix, a pid, a dash and a random suffix, as created in run; the
        // pid is the text up to the first dash.
        const qint64 pid = rest.section(QLatin1Char('-'), 0, 0).toLongLong(&ok);
        // Skips names that give no positive pid, and folders this user cannot write.
        if (!ok || pid <= 0 || !QFileInfo(temp.filePath(name)).isWritable())
            continue;
        // Signal 0 only probes the process. ESRCH means it no longer exists, so its folder is
        // removed; any other error, such as EPERM for another user's live process, leaves the
        // folder alone.
        if (::kill(pid_t(pid), 0) != 0 && errno == ESRCH)
            QDir(temp.filePath(name)).removeRecursively();
    }
}

class SignalGuard
{
public:
    SignalGuard()
    {
        // Installs the same handler for SIGINT, SIGTERM and SIGHUP, keeping each previous handler
        // to restore.
        for (int i = 0; i < 3; ++i)
            m_previous[i] = std::signal(kSignals[i], onDemoSignal);
    }
    ~SignalGuard()
    {
        for (int i = 0; i < 3; ++i)
            std::signal(kSignals[i], m_previous[i]);
        // The table is emptied as the handlers are restored, so a later guard starts with no
        // remembered paths.
        g_tempCount = 0;
    }
    SignalGuard(const SignalGuard&) = delete;
    SignalGuard& operator=(const SignalGuard&) = delete;

private:
    static constexpr int kSignals[3] = {SIGINT, SIGTERM, SIGHUP};
    void (*m_previous[3])(int) = {};
};

int run(cli::CliContext& ctx, const QStringList& args)
{
    cli::ArgParser p(args);
    // Defaults match the help text: 50 employees, 31 days, seed 1.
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
    const bool replace = p.takeFlag(QStringLiteral("--reemplazar"));
    QStringList rest;
    QString error;
    if (!p.positional(rest, 0, 0, QStringLiteral("Argumentos de más."), ctx.err))
        return cli::ExitUsage;
    DemoData::Options opt;
    bool ok1 = false, ok2 = false, ok3 = false;
    opt.employees = employees.toInt(&ok1);
    opt.days = days.toInt(&ok2);
    opt.seed = seed.toUInt(&ok3);
    // Employees must be 1 to 100000 and days 1 to 366; the seed only has to parse as an unsigned
    // number.
    if (!ok1 || !ok2 || !ok3 || opt.employees < 1 || opt.employees > 100000 || opt.days < 1 ||
        opt.days > 366) {
        ctx.err << "Valores no válidos: --empleados 1 a 100000, --dias 1 a 366, --semilla un número."
                << Qt::endl;
        return cli::ExitUsage;
    }
    if (!from.isEmpty()) {
        // The format "dd/MM/yyyy" needs two-digit day and month, unlike parseDate.
        opt.from = QDate::fromString(from, QStringLiteral("dd/MM/yyyy"));
        if (!opt.from.isValid()) {
            ctx.err << "Fecha no válida: " << from << " (DD/MM/AAAA)" << Qt::endl;
            return cli::ExitUsage;
        }
    } else {
        const QDate today = QDate::currentDate();
        // Without --desde, the first day of the previous month: a run on 15/07 starts at 01/06.
        opt.from = QDate(today.year(), today.month(), 1).addMonths(-1);
    }
    if (!ctx.start(core::RightsLevel::Right::Administer))
        return cli::ExitFailed;

    // The whole demo is one transaction: catalogues, employees and every imported punch are
    // committed together at the end, or nothing is.
    DemoData demo(opt);
    QSqlDatabase db = storage::Database::connection(&error);
    if (!db.isOpen()) {
        ctx.prompter.error(QStringLiteral("Error: ") + storage::EngineError::describe(error));
        return cli::ExitFailed;
    }
    // Set up before the sweep and the folder creation, so every path remembered from here on is
    // removed on SIGINT, SIGTERM or SIGHUP.
    const SignalGuard signalGuard;
    sweepAbandonedFolders();
    storage::LockedTransaction tx(db);
    if (!tx.begin(QStringLiteral("Empresa"), error)) {
        ctx.prompter.error(QStringLiteral("Error: ") + storage::EngineError::describe(error));
        return cli::ExitFailed;
    }
    bool replaced = false;
    // With --reemplazar the existing Demo division is removed inside the same transaction;
    // replaced records whether there was one, for the closing message.
    if (replace && !DemoData::removeExisting(db, error, &replaced)) {
        ctx.prompter.error(QStringLiteral("Error: ") + storage::EngineError::describe(error));
        return cli::ExitFailed;
    }
    if (!demo.createCatalogs(db, error, false)) {
        ctx.prompter.error(QStringLiteral("Error: ") + storage::EngineError::describe(error));
        // The hint is printed on any catalogue failure when --reemplazar was not given.
        if (!replace)
            ctx.err << "Use --reemplazar para sustituir la división Demo existente." << Qt::endl;
        return cli::ExitFailed;
    }

    // The clock files.
    std::unique_ptr<QTemporaryDir> temp;
    if (folder.isEmpty()) {
        // The name carries this process's id so that a later sweepAbandonedFolders can tell
        // whether its creator is still running; QTemporaryDir fills in the XXXXXX.
        temp = std::make_unique<QTemporaryDir>(QDir::temp().filePath(
            QString::fromLatin1(kTempPrefix) + QString::number(::getpid()) + QStringLiteral("-XXXXXX")));
        if (!temp->isValid()) {
            ctx.prompter.error(QStringLiteral("Error: No es posible crear una carpeta temporal: ") +
                               temp->errorString());
            return cli::ExitFailed;
        }
        folder = temp->path();
        // The folder is remembered before its files, which the newest-first removal in the handler
        // relies on.
        rememberTempPath(folder);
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
        f.file = std::make_unique<core::OutputFile>(f.name);
        if (!f.file->create(error)) {
            ctx.prompter.error(QStringLiteral("Error: ") + error);
            return cli::ExitFailed;
        }
        // Named for the signal handler: an interrupted demo leaves no half-written file.
        rememberTempPath(f.file->tempPath());
        if (temp)
            rememberTempPath(f.name);
        if (f.format == import::ClockFormat::Station) {
            f.station = std::make_unique<import::StationFileWriter>(*f.file);
            f.station->writeHeader(QStringLiteral("Estación Demo"), QDateTime::currentDateTime());
        } else {
            f.writer = std::make_unique<import::ClockFileWriter>(*f.file, f.format, 15);
        }
    }
    bool written = true;
    QString writeError;
    demo.generatePunches([&](const DemoData::DemoPunch& dp) {
        // Office staff punch at one clock, hourly staff at another, the night shift at a station.
        const int i = int((dp.card - opt.firstCard) % 10);
        ClockFile& f = files[i < 6 ? 0 : (i < 8 ? 1 : 2)];
        const import::ClockPunch punch{dp.card, dp.date, dp.time, dp.function};
        // After the first failed write, written stays false and later punches are not written,
        // though lines still counts them.
        if (written && !(f.station ? f.station->write(punch) : f.writer->write(punch))) {
            written = false;
            writeError = f.station ? f.station->errorString() : f.writer->errorString();
        }
        ++f.lines;
    });
    for (ClockFile& f : files) {
        // On a write error every file is discarded, none is committed, and the error is reported
        // below.
        if (!written) {
            f.file->discard();
            continue;
        }
        if (!f.file->commit(error)) {
            ctx.prompter.error(QStringLiteral("Error: ") + error);
            return cli::ExitFailed;
        }
    }
    if (!written) {
        ctx.prompter.error(QStringLiteral("Error: ") + writeError);
        return cli::ExitFailed;
    }

    // Loaded through the clock import.
    for (ClockFile& f : files) {
        if (f.lines == 0)
            continue;
        // Each file is recognized as a user's own clock file would be; a file that is not
        // recognized ends the run with exit 1.
        const import::ClockRecognition rec = import::ClockRecognizer::recognize(f.name, ctx.session.settings);
        if (!rec.recognised) {
            ctx.prompter.error(
                QStringLiteral("Error: El archivo %1 no fue reconocido: %2").arg(f.name, rec.clockName));
            return cli::ExitFailed;
        }
        QuietInfo prompter(ctx.prompter);
        import::ClockImportRun importRun(f.name, rec, prompter);
        importRun.setCurrentYear(opt.from.year());
        // Joined to the open transaction, so the imported punches are committed together with the
        // catalogues and employees.
        importRun.setJoinTransaction(true);
        // A new job per file, run without runInterruptible, so Ctrl+C here reaches the SignalGuard
        // handler. The bar is finished before the per-file line is printed.
        cli::ProgressJob job(ctx.err);
        const auto outcome = importRun.run(job);
        job.bar().finish();
        if (outcome != core::RunOutcome::Completed)
            return cli::ExitFailed;
        ctx.out << rec.clockName << ": " << importRun.counters().accepted << " de "
                << importRun.counters().processed << " eventos importados." << Qt::endl;
    }

    // Nothing from the demo is committed before this point.
    if (!tx.commit(error)) {
        ctx.prompter.error(QStringLiteral("Error: ") + storage::EngineError::describe(error));
        return cli::ExitFailed;
    }
    if (replaced)
        ctx.out << "La división Demo anterior fue reemplazada." << Qt::endl;
    ctx.out << "División Demo creada (ID " << demo.divisionId() << "): " << opt.employees
            << " empleados, del " << opt.from.toString(QStringLiteral("dd/MM/yyyy")) << " al "
            << demo.lastDate().toString(QStringLiteral("dd/MM/yyyy")) << '.' << Qt::endl;

    // The demo division becomes the current one for the next commands.
    core::SettingsStore(ctx.settingsPath)
        .writeSetting(QStringLiteral("Empresa"), QString::number(demo.divisionId()), &ctx.prompter);
    ctx.out << "Para analizar: marcora-cli analizar --desde "
            << opt.from.toString(QStringLiteral("dd/MM/yyyy")) << " --hasta "
            << demo.lastDate().toString(QStringLiteral("dd/MM/yyyy")) << Qt::endl;
    return cli::ExitOk;
}

// Built during static initialization, so "demo" is in commandTable before the command line is
// parsed.
const cli::CommandRegistration reg({
    .name = QStringLiteral("demo"),
    .usage = QStringLiteral(
        "demo --empleados N --dias D [--desde DD/MM/AAAA] [--semilla S] [--carpeta DIR] [--reemplazar]"),
    .run = run,
    .summary = QStringLiteral(
        "Crea una instalación de demostración con empleados, horarios y marcas de reloj inventadas."),
    .options = {{QStringLiteral("--empleados"), QStringLiteral("N"),
                 QStringLiteral("Cuántos empleados (1 a 100000; por omisión 50).")},
                {QStringLiteral("--dias"), QStringLiteral("D"),
                 QStringLiteral("Cuántos días de marcas (1 a 366; por omisión 31).")},
                {QStringLiteral("--desde"), QStringLiteral("DD/MM/AAAA"),
                 QStringLiteral("Primer día de las marcas.")},
                {QStringLiteral("--semilla"), QStringLiteral("S"),
                 QStringLiteral("Semilla de los datos inventados (por omisión 1).")},
                {QStringLiteral("--carpeta"), QStringLiteral("DIR"),
                 QStringLiteral("Carpeta de la base de datos de demostración.")},
                {QStringLiteral("--reemplazar"),
                 {},
                 QStringLiteral("Reemplaza los datos de una instalación que ya los tiene.")}},
    .example = QStringLiteral("demo --empleados 200 --dias 31 --desde 01/03/2024"),
});

} // namespace
