#include "clicontext.h"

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
    if (!p.positional(rest, error) || rest.size() != 1) {
        ctx.err << (error.isEmpty() ? QStringLiteral("Uso: importar-reloj ARCHIVO") : error) << Qt::endl;
        return cli::ExitUsage;
    }
    if (!ctx.start())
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

    cli::ProgressLine bar(ctx.err);
    cli::RunPrompter prompter(ctx.prompter, ctx.out, bar);
    core::CallbackJobContext job;
    job.onProgress = [&bar](qint64 done, qint64 total, const QString& text) {
        bar.update(done, total, text);
    };
    job.onConfirmCancel = [&bar](const QString& question) {
        bar.finish();
        bar.update(0, 0, question);
        bar.finish();
        return true;
    };
    import::ClockImportRun run(path, rec, prompter);
    const auto outcome = [&] {
        const cli::CancelOnInterrupt interrupt(job);
        return run.run(job);
    }();
    bar.finish();
    return outcome == import::ClockImportRun::Outcome::Completed ? cli::ExitOk : cli::ExitFailed;
}

namespace {
const cli::CommandRegistration reg(QStringLiteral("importar-reloj"),
                                   QStringLiteral("importar-reloj ARCHIVO [--esperar SEGUNDOS]"),
                                   cmdImportarReloj);
}
