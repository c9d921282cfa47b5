#include "clicontext.h"

#include "storage/audit.h"
#include "storage/backup.h"

using namespace marcora;

namespace {

// respaldar ARCHIVO: a consistent copy of every table into one SQLite file, from either engine.
// Ctrl+C stops it and leaves no file behind.
int run(cli::CliContext& ctx, const QStringList& args)
{
    cli::ArgParser p(args);
    QStringList rest;
    if (!p.positional(rest, 1, 1, QStringLiteral("Uso: respaldar ARCHIVO"), ctx.err))
        return cli::ExitUsage;
    if (!ctx.start(core::RightsLevel::Right::Administer))
        return cli::ExitFailed;
    QString error;
    cli::ProgressJob job(ctx.err);
    const auto outcome =
        job.runInterruptible([&] { return storage::Backup::write(rest.first(), job, error); });
    if (outcome == core::RunOutcome::Cancelled) {
        ctx.prompter.warning(QStringLiteral("El respaldo fue cancelado; no se escribió ningún archivo."));
        return cli::stoppedExit();
    }
    if (outcome != core::RunOutcome::Completed) {
        ctx.prompter.error(QStringLiteral("Error: ") + error);
        return cli::ExitFailed;
    }
    {
        // A backup carries every table, password hashes included: who took one is recorded. The
        // file is written; an entry that cannot be added does not undo it.
        QString ignored;
        storage::audit::recordAlone(storage::audit::run(storage::audit::Action::Exportacion, QString(),
                                                        {{QStringLiteral("Respaldo"), rest.first()}}),
                                    ignored);
    }
    ctx.out << "Respaldo escrito en " << rest.first() << Qt::endl;
    return cli::ExitOk;
}

const cli::CommandRegistration reg({
    .name = QStringLiteral("respaldar"),
    .usage = QStringLiteral("respaldar ARCHIVO"),
    .run = run,
    .summary = QStringLiteral("Escribe una copia consistente de todas las tablas en un archivo SQLite, desde "
                              "cualquiera de los dos motores. Ctrl+C la detiene sin dejar archivo."),
    .options = {},
    .example = QStringLiteral("respaldar respaldo-2024-03.sqlite"),
});

} // namespace
