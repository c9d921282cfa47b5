#include "clicontext.h"

#include "analysis/analysisrun.h"
#include "storage/database.h"
#include "storage/dbaccess.h"
#include "storage/dialect.h"
#include "storage/tables/dep.h"

#include <atomic>
#include <csignal>

using namespace marcora;
using analysis::AnalysisRun;

namespace {

std::atomic<core::JobContext*> g_job{nullptr};

extern "C" void onAnalysisInterrupt(int)
{
    if (core::JobContext* job = g_job.load())
        job->requestCancel();
}

QString plain(QString t)
{
    return t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
}

// analizar --desde DD/MM/AAAA --hasta DD/MM/AAAA [--tarjetas INICIAL-FINAL | --departamento ID]
// Analyses the current division's selection: the log lines the settings show and the counters go
// to standard output, progress to standard error. Ctrl+C stops the run (days already analysed
// stay written). Exit 0 when the run completed; 1 for an empty selection or a failed run.
int run(cli::CliContext& ctx, const QStringList& args)
{
    cli::ArgParser p(args);
    QString from, to, cards, department;
    if (!p.take(QStringLiteral("--desde"), from) || !p.take(QStringLiteral("--hasta"), to) ||
        !p.take(QStringLiteral("--tarjetas"), cards) ||
        !p.take(QStringLiteral("--departamento"), department)) {
        ctx.err << "Falta el valor de una opción." << Qt::endl;
        return cli::ExitUsage;
    }
    if (!cli::takeLockWait(p, ctx.err))
        return cli::ExitUsage;
    QStringList rest;
    QString error;
    if (!p.positional(rest, error) || !rest.isEmpty()) {
        ctx.err << (error.isEmpty() ? QStringLiteral("Argumentos de más.") : error) << Qt::endl;
        return cli::ExitUsage;
    }
    analysis::AnalysisSelection sel;
    sel.firstDate = QDate::fromString(from, QStringLiteral("dd/MM/yyyy"));
    sel.lastDate = QDate::fromString(to, QStringLiteral("dd/MM/yyyy"));
    if (!sel.firstDate.isValid() || !sel.lastDate.isValid()) {
        ctx.err << "Indique --desde y --hasta como DD/MM/AAAA." << Qt::endl;
        return cli::ExitUsage;
    }
    if (sel.lastDate < sel.firstDate) {
        ctx.err << "La fecha final es anterior a la inicial." << Qt::endl;
        return cli::ExitUsage;
    }
    if (!cards.isEmpty() && !department.isEmpty()) {
        ctx.err << "Use --tarjetas o --departamento, no ambos." << Qt::endl;
        return cli::ExitUsage;
    }
    if (!cards.isEmpty()) {
        const QStringList parts = cards.split(QLatin1Char('-'));
        sel.firstCard = storage::Dialect::cardKey(parts.value(0));
        sel.lastCard = parts.size() > 1 ? storage::Dialect::cardKey(parts.value(1)) : sel.firstCard;
        if (parts.size() > 2 || sel.firstCard.isEmpty() || sel.lastCard.isEmpty() ||
            sel.lastCard < sel.firstCard) {
            ctx.err << "Indique --tarjetas como INICIAL-FINAL (números, el inicial no mayor que el final)."
                    << Qt::endl;
            return cli::ExitUsage;
        }
    }
    if (!department.isEmpty() && department != QLatin1String("-1")) {
        bool ok = false;
        department.toInt(&ok);
        if (!ok) {
            ctx.err << "Indique --departamento como el número del departamento, o -1 para los que no tienen."
                    << Qt::endl;
            return cli::ExitUsage;
        }
    }
    if (!ctx.start() || !ctx.requireDivision())
        return cli::ExitFailed;
    sel.division = ctx.session.CurrentDivisionId;
    sel.department = department;
    if (!department.isEmpty() && department != QLatin1String("-1")) {
        storage::tables::DepRow dep;
        bool found = false;
        if (!storage::DbAccess::withRetry(ctx.prompter, [&](QString& error) {
                QSqlDatabase db = storage::Database::connection(&error);
                return db.isOpen() &&
                       storage::tables::findDep(db, sel.division, department.toInt(), dep, found, error);
            }))
            return cli::ExitFailed;
        sel.departmentName = found ? dep.name : department;
    }

    AnalysisRun analysis(ctx.session.settings, ctx.prompter);
    if (!analysis.prepare(sel))
        return cli::ExitFailed;
    ctx.out << "División " << ctx.session.CurrentDivisionName << ". " << analysis.rangeCaption() << Qt::endl;
    if (analysis.log().display().detail)
        ctx.out << analysis::MessageLog::header() << Qt::endl;

    cli::ProgressLine bar(ctx.err);
    core::CallbackJobContext job;
    job.onProgress = [&](qint64 done, qint64 total, const QString& text) { bar.update(done, total, text); };
    job.onLog = [&](const QString& line) { ctx.out << plain(line) << '\n'; };
    job.onConfirmCancel = [&](const QString& question) {
        bar.finish();
        ctx.err << question << " (Ctrl+C: Sí)" << Qt::endl;
        return true;
    };
    g_job.store(&job);
    auto previous = std::signal(SIGINT, onAnalysisInterrupt);
    const AnalysisRun::Outcome outcome = analysis.run(job);
    std::signal(SIGINT, previous);
    g_job.store(nullptr);
    bar.finish();
    ctx.out.flush();

    const analysis::MessageLog& log = analysis.log();
    ctx.out << analysis.actionCaption() << Qt::endl;
    if (log.display().detail)
        ctx.out << log.linesCaption() << ", ";
    ctx.out << log.caption(1) << ", " << log.caption(2) << ", " << log.caption(3) << Qt::endl;
    ctx.out << analysis.counters().daysProcessed << " días analizados de "
            << analysis.counters().employeeCount << " empleados, " << analysis.counters().rowsWritten
            << " registros guardados." << Qt::endl;
    return outcome == AnalysisRun::Outcome::Completed ? cli::ExitOk : cli::ExitFailed;
}

const cli::CommandRegistration
    reg(QStringLiteral("analizar"),
        QStringLiteral(
            "analizar --desde DD/MM/AAAA --hasta DD/MM/AAAA [--tarjetas INICIAL-FINAL | --departamento ID] "
            "[--esperar SEGUNDOS]"),
        run);

} // namespace
