#include "clicontext.h"

#include "storage/backup.h"

using namespace marcora;

namespace {

// restaurar ARCHIVO [--reemplazar]: loads a backup into this installation in one transaction;
// an installation that holds data is only replaced when asked. Ctrl+C rolls everything back.
int run(cli::CliContext& ctx, const QStringList& args)
{
    cli::ArgParser p(args);
    const bool replace = p.takeFlag(QStringLiteral("--reemplazar"));
    if (!cli::takeLockWait(p, ctx.err))
        return cli::ExitUsage;
    QStringList rest;
    QString error;
    if (!p.positional(rest, error) || rest.size() != 1) {
        ctx.err << (error.isEmpty() ? QStringLiteral("Uso: restaurar ARCHIVO [--reemplazar]") : error)
                << Qt::endl;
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
        return storage::Backup::restore(rest.first(), replace, job, error);
    }();
    bar.finish();
    if (outcome == storage::Backup::Outcome::Cancelled) {
        ctx.prompter.warning(
            QStringLiteral("La restauración fue cancelada; la base de datos quedó como estaba."));
        return cli::ExitFailed;
    }
    if (outcome != storage::Backup::Outcome::Completed) {
        ctx.prompter.error(QStringLiteral("Error: ") + error);
        return cli::ExitFailed;
    }
    ctx.out << "Respaldo restaurado desde " << rest.first() << Qt::endl;
    return cli::ExitOk;
}

const cli::CommandRegistration reg(QStringLiteral("restaurar"),
                                   QStringLiteral("restaurar ARCHIVO [--reemplazar] [--esperar SEGUNDOS]"),
                                   run);

} // namespace
