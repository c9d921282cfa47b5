/*
 * Copies the data of an older installation's folder into the current database with
 * LegacyMigration, which needs the Administer right. Two flags set whether existing data are
 * replaced and whether refused rows are skipped. The run goes through a ProgressJob so Ctrl+C
 * interrupts it, and its result is turned into report lines, with a hint for the flag that would
 * get past the stop reason. Lines go to standard output when the run completed and to the error
 * stream otherwise.
 */
#include "clicontext.h"

#include "import/legacymigration.h"

using namespace marcora;

namespace {

// migrar CARPETA: brings an older installation's database folder into the current database.
// Exit 0 when the data were written; 1 when nothing was (refused rows, data already present,
// damaged tables, cancel).
int run(cli::CliContext& ctx, const QStringList& args)
{
    cli::ArgParser p(args);
    import::LegacyMigration::Options o;
    // Flags are taken before the operand is read, so they may come before or after the folder.
    o.replace = p.takeFlag(QStringLiteral("--reemplazar"));
    o.skipErrors = p.takeFlag(QStringLiteral("--omitir-errores"));
    QStringList rest;
    if (!p.positional(rest, 1, 1, QStringLiteral("Uso: migrar CARPETA [--reemplazar] [--omitir-errores]"),
                      ctx.err))
        return cli::ExitUsage;
    if (!ctx.start(core::RightsLevel::Right::Administer))
        return cli::ExitFailed;
    o.folder = rest.first();
    // The table password comes from the settings that ctx.start loaded, so this must follow the
    // login.
    o.tablePassword = ctx.session.settings.TablePassword;

    cli::ProgressJob job(ctx.err);
    // An interrupt at the terminal is the user's own confirmation.
    job.onConfirmCancel = [&job](const QString&) {
        job.bar().finish();
        return true;
    };
    import::LegacyMigration migration(o, ctx.prompter);
    const import::LegacyMigration::Result r = job.runInterruptible([&] { return migration.run(job); });
    QStringList lines = import::LegacyMigration::report(r);
    // Each hint names the flag that overcomes that stop: --reemplazar for data already present,
    // --omitir-errores for refused rows.
    if (r.stop == import::LegacyMigration::Stop::HoldsData)
        lines.last() += QStringLiteral(" Para reemplazarlos, use --reemplazar.");
    if (r.stop == import::LegacyMigration::Stop::RowsRefused)
        lines.last() += QStringLiteral(" Para escribir el resto, use --omitir-errores.");
    // The exit code follows the same outcome, so a script sees the report on stderr exactly when
    // it gets 1.
    QTextStream& stream = r.outcome == core::RunOutcome::Completed ? ctx.out : ctx.err;
    for (const QString& line : lines)
        stream << line << '\n';
    stream.flush();
    return r.outcome == core::RunOutcome::Completed ? cli::ExitOk : cli::ExitFailed;
}

const cli::CommandRegistration reg({
    .name = QStringLiteral("migrar"),
    .usage = QStringLiteral("migrar CARPETA [--reemplazar] [--omitir-errores]"),
    .run = run,
    .summary =
        QStringLiteral("Trae a la base de datos actual los datos de la carpeta de una instalación anterior."),
    .options =
        {{QStringLiteral("--reemplazar"), {}, QStringLiteral("Reemplaza los datos que la base ya tiene.")},
         {QStringLiteral("--omitir-errores"), {}, QStringLiteral("Sigue aunque haya renglones rechazados.")}},
    .example = QStringLiteral("migrar /mnt/viejo/datos"),
});

} // namespace
