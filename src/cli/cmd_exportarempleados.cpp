/*
 * Implements `exportar-empleados`. After the shared export parsing, it maps the --formato word to
 * an EmployeeExportFormat, starts the session with View rights, fills the selection and checks the
 * target file. It then runs an EmployeeExport under a ProgressJob. The export reports through a
 * RunPrompter that joins the context prompter with standard output and the job's progress bar.
 */
#include "cmd_exportarcomun.h"
#include "selectionargs.h"

#include "reports/employeeexport.h"

using namespace marcora;

namespace {

// exportar-empleados ARCHIVO [--formato dimep|coma|tab|fijo] [--codificacion windows-1252|utf-8]
//                    [--tarjetas INICIAL-FINAL | --departamento ID]
// Writes the employees of the current division to ARCHIVO in one of the employee export layouts
// (default: the DIMEP clock software). Exit 0 with the file written; 1 when there is nothing to
// export or it failed; 2 for wrong arguments.
int run(cli::CliContext& ctx, const QStringList& args)
{
    cli::ExportArgs a;
    // withDates is false, so this command takes no --desde or --hasta.
    if (const int rc = cli::parseExportArgs(ctx, args, false, a); rc != cli::ExitOk)
        return rc;
    // Built once per process; the keys are lowercase because the typed value is lowercased before
    // the lookup.
    static const QMap<QString, reports::EmployeeExportFormat> formats{
        {QStringLiteral("dimep"), reports::EmployeeExportFormat::Dimep},
        {QStringLiteral("coma"), reports::EmployeeExportFormat::Semicolon},
        {QStringLiteral("tab"), reports::EmployeeExportFormat::Tab},
        {QStringLiteral("fijo"), reports::EmployeeExportFormat::Fixed},
    };
    // An empty --formato means dimep; for example, `--formato TAB` becomes tab and selects the Tab
    // layout.
    const QString f = a.format.isEmpty() ? QStringLiteral("dimep") : a.format.toLower();
    if (!formats.contains(f)) {
        // The message echoes the format as typed, not the lowercased key.
        ctx.err << "Formato desconocido: " << a.format << " (dimep, coma, tab o fijo)." << Qt::endl;
        return cli::ExitUsage;
    }
    // The format is checked before start(), so an unknown name fails as usage without opening a
    // session.
    if (!ctx.start(core::RightsLevel::Right::View) || !ctx.requireDivision())
        return cli::ExitFailed;
    reports::ReportSelection sel;
    if (const int rc = cli::fillExportSelection(ctx, a, sel); rc != cli::ExitOk)
        return rc;
    // The target is examined only after the selection was filled, so an existing file blocks the
    // run only when the selection itself was valid.
    if (!cli::prepareTarget(ctx, a.file))
        return cli::ExitFailed;

    cli::ProgressJob job(ctx.err);
    // The prompter shares the job's bar, as runExport expects, so the export's closing summary
    // reaches standard output.
    cli::RunPrompter prompter(ctx.prompter, ctx.out, job.bar());
    reports::EmployeeExport exp(sel, formats.value(f), a.file, prompter);
    return cli::runExport(exp, a, job);
}

const cli::CommandRegistration reg({
    .name = QStringLiteral("exportar-empleados"),
    .usage = QStringLiteral("exportar-empleados ARCHIVO [--formato dimep|coma|tab|fijo] [--codificacion "
                            "windows-1252|utf-8] [--tarjetas INICIAL-FINAL | --departamento ID]"),
    .run = run,
    .summary = QStringLiteral(
        "Escribe los empleados de la división en ARCHIVO para el software de los relojes o como archivo "
        "delimitado o de columnas fijas. Un archivo existente solo se reemplaza con --si."),
    .options = {{QStringLiteral("--formato"), QStringLiteral("dimep|coma|tab|fijo"),
                 QStringLiteral("Formato del archivo (por omisión dimep).")},
                cli::opt::codificacion(),
                cli::opt::tarjetas(),
                cli::opt::departamento()},
    .example = QStringLiteral("exportar-empleados empleados.txt --formato tab --codificacion utf-8"),
});

} // namespace
