#include "clicontext.h"

#include "import/clockimportrun.h"
#include "import/clockrecognizer.h"

#include <atomic>
#include <csignal>

using namespace marcora;

namespace {

std::atomic<core::JobContext*> g_job{nullptr};

extern "C" void onInterrupt(int)
{
    if (core::JobContext* job = g_job.load())
        job->requestCancel();
}

// The closing summary goes to standard output; everything else as the CLI prompter says.
class ReportPrompter : public core::Prompter
{
public:
    ReportPrompter(core::Prompter& inner, QTextStream& out) : m_inner(inner), m_out(out) {}
    void info(const QString& text) override
    {
        m_out << QString(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n")) << Qt::endl;
    }
    void warning(const QString& text) override { m_inner.warning(text); }
    void error(const QString& text) override { m_inner.error(text); }
    bool askYesNo(const QString& text, Icon icon) override { return m_inner.askYesNo(text, icon); }
    bool askRetry(const QString& text, Icon icon) override { return m_inner.askRetry(text, icon); }

private:
    core::Prompter& m_inner;
    QTextStream& m_out;
};

} // namespace

// importar-reloj ARCHIVO: recognises a clock file with the installation's import settings and
// loads its punches into Event. Ctrl+C cancels the run (rolled back). Exit 0 when the run
// completed, even with refused lines; 1 when the file is not recognised or the run failed.
int cmdImportarReloj(cli::CliContext& ctx, const QStringList& args)
{
    cli::ArgParser p(args);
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

    ReportPrompter prompter(ctx.prompter, ctx.out);
    cli::ProgressLine bar(ctx.err);
    core::CallbackJobContext job;
    job.onProgress = [&bar](qint64 done, qint64 total, const QString& text) { bar.update(done, total, text); };
    // An interrupt at the terminal is the user's own confirmation.
    job.onConfirmCancel = [&bar](const QString& question) {
        bar.finish();
        bar.update(0, 0, question);
        bar.finish();
        return true;
    };
    import::ClockImportRun run(path, rec, prompter);
    g_job.store(&job);
    auto previous = std::signal(SIGINT, onInterrupt);
    const auto outcome = run.run(job);
    std::signal(SIGINT, previous);
    g_job.store(nullptr);
    bar.update(run.counters().bytesRead, run.counters().fileSize, run.counters().countersLine());
    bar.finish();
    return outcome == import::ClockImportRun::Outcome::Completed ? cli::ExitOk : cli::ExitFailed;
}

namespace {
const cli::CommandRegistration reg(QStringLiteral("importar-reloj"), QStringLiteral("importar-reloj ARCHIVO"),
                                   cmdImportarReloj);
}
