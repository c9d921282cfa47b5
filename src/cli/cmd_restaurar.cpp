/*
 * Registers the restaurar command, which takes a --reemplazar flag, a lock-wait option and exactly
 * one backup path, checks the Administer right, then runs the restore as an interruptible progress
 * job. The job's outcome picks the message and exit code. Cancelled gives a warning and the
 * stopped exit. Any other outcome that is not Completed prints the error text the restore filled
 * in. Completed prints the path that was loaded.
 */
#include "clicontext.h"
#include "selectionargs.h"

#include "storage/backup.h"

using namespace marcora;

namespace {

// restaurar ARCHIVO [--reemplazar]: loads a backup into this installation in one transaction;
// an installation that holds data is only replaced when asked. Ctrl+C rolls everything back.
int run(cli::CliContext& ctx, const QStringList& args)
{
    cli::ArgParser p(args);
    // The flag and the wait option are taken out of the arguments first, so only ARCHIVO is left
    // for the positional check.
    const bool replace = p.takeFlag(QStringLiteral("--reemplazar"));
    if (!cli::takeLockWait(p, ctx.err))
        return cli::ExitUsage;
    QStringList rest;
    if (!p.positional(rest, 1, 1, QStringLiteral("Uso: restaurar ARCHIVO [--reemplazar]"), ctx.err))
        return cli::ExitUsage;
    if (!ctx.start(core::RightsLevel::Right::Administer))
        return cli::ExitFailed;
    QString error;
    cli::ProgressJob job(ctx.err);
    const auto outcome =
        job.runInterruptible([&] { return storage::Backup::restore(rest.first(), replace, job, error); });
    // Nothing is written to the database on cancellation, so the message can say it was left as it
    // was.
    if (outcome == core::RunOutcome::Cancelled) {
        ctx.prompter.warning(
            QStringLiteral("La restauración fue cancelada; la base de datos quedó como estaba."));
        return cli::stoppedExit();
    }
    if (outcome != core::RunOutcome::Completed) {
        ctx.prompter.error(QStringLiteral("Error: ") + error);
        return cli::ExitFailed;
    }
    ctx.out << "Respaldo restaurado desde " << rest.first() << Qt::endl;
    return cli::ExitOk;
}

// The options listed here feed the command's help, the shell completion and the manual page.
const cli::CommandRegistration reg({
    .name = QStringLiteral("restaurar"),
    .usage = QStringLiteral("restaurar ARCHIVO [--reemplazar] [--esperar SEGUNDOS]"),
    .run = run,
    .summary = QStringLiteral(
        "Carga un respaldo en esta instalación en una sola transacción; una instalación con "
        "datos solo se reemplaza con --reemplazar. Ctrl+C deshace todo."),
    .options = {{QStringLiteral("--reemplazar"),
                 {},
                 QStringLiteral("Reemplaza los datos que la instalación ya tiene.")},
                cli::opt::esperar()},
    .example = QStringLiteral("restaurar respaldo-2024-03.sqlite --reemplazar"),
});

} // namespace
