#include "clicontext.h"

#include "storage/backup.h"

#include <atomic>
#include <csignal>

using namespace marcora;

namespace {

std::atomic<core::JobContext*> g_job{nullptr};

extern "C" void onBackupInterrupt(int)
{
    if (core::JobContext* job = g_job.load())
        job->requestCancel();
}

// respaldar ARCHIVO: a consistent copy of every table into one SQLite file, from either engine.
// Ctrl+C stops it and leaves no file behind.
int run(cli::CliContext& ctx, const QStringList& args)
{
    cli::ArgParser p(args);
    QStringList rest;
    QString error;
    if (!p.positional(rest, error) || rest.size() != 1) {
        ctx.err << (error.isEmpty() ? QStringLiteral("Uso: respaldar ARCHIVO") : error) << Qt::endl;
        return cli::ExitUsage;
    }
    if (!ctx.start())
        return cli::ExitFailed;
    cli::ProgressLine bar(ctx.err);
    core::CallbackJobContext job;
    job.onProgress = [&bar](qint64 done, qint64 total, const QString& text) { bar.update(done, total, text); };
    job.onConfirmCancel = [](const QString&) { return true; };
    g_job.store(&job);
    auto previous = std::signal(SIGINT, onBackupInterrupt);
    const auto outcome = storage::Backup::write(rest.first(), job, error);
    std::signal(SIGINT, previous);
    g_job.store(nullptr);
    bar.finish();
    if (outcome == storage::Backup::Outcome::Cancelled) {
        ctx.prompter.warning(QStringLiteral("El respaldo fue cancelado; no se escribió ningún archivo."));
        return cli::ExitFailed;
    }
    if (outcome != storage::Backup::Outcome::Completed) {
        ctx.prompter.error(QStringLiteral("Error: ") + error);
        return cli::ExitFailed;
    }
    ctx.out << "Respaldo escrito en " << rest.first() << Qt::endl;
    return cli::ExitOk;
}

const cli::CommandRegistration reg(QStringLiteral("respaldar"), QStringLiteral("respaldar ARCHIVO"), run);

} // namespace
