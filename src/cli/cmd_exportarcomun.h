#pragma once

#include "clicontext.h"

#include "reports/exportfile.h"
#include "reports/reportselection.h"

namespace marcora::cli {

// What the export commands share: the employee choice (--tarjetas / --departamento) and the
// target file, which an existing file of that name may only replace when --si was given.
struct ExportArgs
{
    QString file;
    QString cards;
    QString department;
    QString format;
    QString from;
    QString to;
    QString encoding; // "windows-1252" (default) or "utf-8"
};

// Takes --tarjetas, --departamento, --formato, --codificacion (and --desde/--hasta when
// `withDates`) and one positional file. Returns ExitOk or the exit code after printing the message.
int parseExportArgs(CliContext& ctx, const QStringList& args, bool withDates, ExportArgs& out);
// Fills cards and department of the selection (after start()); exit code as above.
int fillExportSelection(CliContext& ctx, const ExportArgs& a, reports::ReportSelection& sel);
// An existing target may only be replaced with --si; false (message printed) otherwise. The file
// itself is replaced when the export completes, so a failed run keeps it.
bool prepareTarget(CliContext& ctx, const QString& file);
// The file encoding chosen with --codificacion.
reports::ExportEncoding exportEncoding(const ExportArgs& a);

// Runs an employee or payroll export with the progress line of `job`; the exit code of its
// outcome. The export's prompter should be a RunPrompter on the same job, so its closing
// summary goes to standard output.
template <class Export> int runExport(Export& exp, const ExportArgs& a, ProgressJob& job)
{
    exp.setEncoding(exportEncoding(a));
    const reports::ExportOutcome outcome = job.runInterruptible([&] { return exp.run(job); });
    if (outcome == reports::ExportOutcome::Completed)
        return ExitOk;
    return stoppedExit();
}

} // namespace marcora::cli
