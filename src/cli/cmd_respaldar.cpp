#include "clicontext.h"

#include "storage/backup.h"

using namespace marcora;

namespace {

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
    job.onProgress = [&bar](qint64 done, qint64 total, const QString& text) {
        bar.update(done, total, text);
    };
    job.onConfirmCancel = [](const QString&) { return true; };
    const auto outcome = [&] {
        cli::CancelOnInterrupt interrupt(job);
        return storage::Backup::write(rest.first(), job, error);
    }();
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
