#include "clicontext.h"
#include "selectionargs.h"

#include "import/clockimportrun.h"
#include "import/clockrecognizer.h"

using namespace marcora;

// importar-reloj ARCHIVO: recognises a clock file with the installation's import settings and
// loads its punches into Event. Ctrl+C cancels the run (rolled back). Exit 0 when the run
// completed, even with refused lines; 1 when the file is not recognised or the run failed.
int cmdImportarReloj(cli::CliContext& ctx, const QStringList& args)
{
    cli::ArgParser p(args);
    if (!cli::takeLockWait(p, ctx.err))
        return cli::ExitUsage;
    QStringList rest;
    QString error;
    if (!p.positional(rest, 1, 1, QStringLiteral("Uso: importar-reloj ARCHIVO"), ctx.err))
        return cli::ExitUsage;
    if (!ctx.start(core::RightsLevel::Right::Import))
        return cli::ExitFailed;
    const QString path = rest.first();
    const import::ClockRecognition rec = import::ClockRecognizer::recognize(path, ctx.session.settings);
    ctx.out << rec.caption << ' ' << rec.clockName << Qt::endl;
    if (!rec.warning.isEmpty())
        ctx.prompter.warning(QStringLiteral("Advertencia: ") + rec.warning);
    if (!rec.recognised) {
        if (!rec.message.isEmpty())
            ctx.prompter.warning(rec.message);
        else
            ctx.prompter.error(QStringLiteral("Error: No es posible identificar el archivo seleccionado."));
        return cli::ExitFailed;
    }

    cli::ProgressJob job(ctx.err);
    job.showCancelQuestion();
    cli::RunPrompter prompter(ctx.prompter, ctx.out, job.bar());
    import::ClockImportRun run(path, rec, prompter);
    const auto outcome = job.runInterruptible([&] { return run.run(job); });
    return outcome == core::RunOutcome::Completed ? cli::ExitOk : cli::stoppedExit();
}

namespace {
const cli::CommandRegistration reg({
    .name = QStringLiteral("importar-reloj"),
    .usage = QStringLiteral("importar-reloj ARCHIVO [--esperar SEGUNDOS]"),
    .run = cmdImportarReloj,
    .summary = QStringLiteral(
        "Reconoce un archivo de marcas de reloj checador con la configuración de importación "
        "de la instalación y carga sus marcas. Ctrl+C cancela la carga sin dejar nada."),
    .options = {cli::opt::esperar()},
    .example = QStringLiteral("importar-reloj /media/reloj/MARCAS.TXT"),
});
}
