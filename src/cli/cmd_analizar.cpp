/*
 * Registers the "analizar" command: it reads the period and the optional card range or department,
 * runs the start-up chain with the View right, and hands the selection to AnalysisRun. While the
 * run goes on, its log lines reach standard output through the job's onLog callback, and
 * ProgressJob draws the bar on standard error. Afterwards a summary of the log captions and the
 * run's counters is printed. The exit code comes from the run's outcome, and stoppedExit tells a
 * Ctrl+C apart from a failure.
 */
#include "clicontext.h"

#include "analysis/analysisrun.h"
#include "selectionargs.h"
#include "storage/dbaccess.h"
#include "storage/tables/dep.h"

using namespace marcora;
using analysis::AnalysisRun;

namespace {

// Log lines may carry "\r\n" line ends; turning them into "\n" keeps carriage returns out of the
// console and out of any file the output is redirected to.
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
    // take fails only when an option is present without a value; an option that is absent leaves
    // its string empty.
    if (!p.take(QStringLiteral("--desde"), from) || !p.take(QStringLiteral("--hasta"), to) ||
        !p.take(QStringLiteral("--tarjetas"), cards) ||
        !p.take(QStringLiteral("--departamento"), department)) {
        ctx.err << "Falta el valor de una opción." << Qt::endl;
        return cli::ExitUsage;
    }
    // --esperar is taken out before the positional check, or it would be left over and reported as
    // an unknown option.
    if (!cli::takeLockWait(p, ctx.err))
        return cli::ExitUsage;
    QStringList rest;
    // With min and max both 0, any leftover word is an error; an unknown option is reported
    // instead of "Argumentos de más.".
    if (!p.positional(rest, 0, 0, QStringLiteral("Argumentos de más."), ctx.err))
        return cli::ExitUsage;
    analysis::AnalysisSelection sel;
    // Every argument check runs before ctx.start, so a mistyped command exits with 2 without
    // connecting or logging in.
    if (!cli::parseDateRange(ctx.err, from, to, sel.firstDate, sel.lastDate) ||
        !cli::checkEmployeeChoice(ctx.err, cards, department) ||
        !cli::parseCardRange(ctx.err, cards, sel.firstCard, sel.lastCard))
        return cli::ExitUsage;
    if (!ctx.start(core::RightsLevel::Right::View) || !ctx.requireDivision())
        return cli::ExitFailed;
    sel.division = ctx.session.CurrentDivisionId;
    sel.department = department;
    // "-1" counts as no department. Any other ID is looked up in the current division only to name
    // it in the captions; an ID with no row keeps the ID itself as the name, e.g. "7".
    if (!department.isEmpty() && department != QLatin1String("-1")) {
        storage::tables::DepRow dep;
        bool found = false;
        // A connection or query failure stops with exit 1; a department that is not found is not a
        // failure.
        if (!storage::DbAccess::withConnection(ctx.prompter, [&](QSqlDatabase& db, QString& error) {
                return storage::tables::findDep(db, sel.division, department.toInt(), dep, found, error);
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

    cli::ProgressJob job(ctx.err);
    // Log lines are written without a flush as they arrive, while the bar stays on stderr, so the
    // two streams can be redirected separately.
    job.onLog = [&](const QString& line) { ctx.out << plain(line) << '\n'; };
    // Returning true accepts the cancel with no further question. The bar is ended first so the
    // question prints on its own line, and the Ctrl+C that caused it stands as the answer Sí.
    job.onConfirmCancel = [&](const QString& question) {
        job.bar().finish();
        ctx.err << question << " (Ctrl+C: Sí)" << Qt::endl;
        return true;
    };
    const core::RunOutcome outcome = job.runInterruptible([&] { return analysis.run(job); });
    // Pushes out the buffered log lines before the captions are printed.
    ctx.out.flush();

    const analysis::MessageLog& log = analysis.log();
    ctx.out << analysis.actionCaption() << Qt::endl;
    if (log.display().detail)
        ctx.out << log.linesCaption() << ", ";
    ctx.out << log.caption(1) << ", " << log.caption(2) << ", " << log.caption(3) << Qt::endl;
    // A stopped run counts the employees it reached, not the ones it was given.
    const AnalysisRun::Counters& c = analysis.counters();
    ctx.out << c.daysProcessed << " días analizados de " << c.employeesStarted << " empleados";
    // Only a stopped run also shows the selected count, e.g. "120 días analizados de 4 empleados
    // (de 10 seleccionados)".
    if (outcome != core::RunOutcome::Completed)
        ctx.out << " (de " << c.employeeCount << " seleccionados)";
    ctx.out << ", " << c.rowsWritten << " registros guardados." << Qt::endl;
    if (outcome == core::RunOutcome::Completed)
        return cli::ExitOk;
    return cli::stoppedExit();
}

// Built during static initialization, so the command is in commandTable before main parses the
// command line.
const cli::CommandRegistration reg({
    .name = QStringLiteral("analizar"),
    .usage = QStringLiteral("analizar --desde DD/MM/AAAA --hasta DD/MM/AAAA [--tarjetas INICIAL-FINAL | "
                            "--departamento ID] [--esperar SEGUNDOS]"),
    .run = run,
    .summary = QStringLiteral("Analiza la asistencia de los empleados de la división en el periodo y guarda "
                              "el resultado de cada día. Ctrl+C detiene el análisis; los días ya analizados "
                              "quedan guardados y la orden termina con el código 130."),
    .options = {cli::opt::desde(), cli::opt::hasta(), cli::opt::tarjetas(), cli::opt::departamento(),
                cli::opt::esperar()},
    .example = QStringLiteral("analizar --desde 01/03/2024 --hasta 31/03/2024 --departamento 2"),
});

} // namespace
