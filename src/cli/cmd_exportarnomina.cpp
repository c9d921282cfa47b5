/*
 * Implements `exportar-nomina`. --tipo is taken out of the arguments by hand before the shared
 * parser sees them, and the dates are parsed into the selection. The --formato word is resolved to
 * a PayrollFormat only after the session's configuration is known. The export then runs as a
 * PayrollExport given the NomipaqPath setting and the configured NomiInc and NomiFal values, under
 * the same ProgressJob and RunPrompter arrangement as the other exports.
 */
#include "cmd_exportarcomun.h"
#include "selectionargs.h"

#include "reports/payrollexport.h"

using namespace marcora;

namespace {

// exportar-nomina ARCHIVO --tipo incapacidades|faltas --desde DD/MM/AAAA --hasta DD/MM/AAAA
//                 [--formato noi|noi35|nomipaq|coma|tab|fijo] [--codificacion windows-1252|utf-8]
//                 [--tarjetas INICIAL-FINAL | --departamento ID]
// Exports the sick-leave days or the unpaid absences of the stored day results for the payroll.
// Each format name means that layout; without --formato the wizard's first option is used
// (NomiPaq when the integration is on, NOI otherwise).
// Exit 0 with the file written; 1 when there is nothing to export or it failed; 2 for wrong arguments.
int run(cli::CliContext& ctx, const QStringList& args)
{
    QStringList rest = args;
    QString kind;
    // --tipo and its value are removed before parseExportArgs, which does not take that option;
    // indexOf finds only the first occurrence.
    const qsizetype at = rest.indexOf(QStringLiteral("--tipo"));
    if (at >= 0) {
        // --tipo as the last word has no value and is a usage error.
        if (at + 1 >= rest.size()) {
            ctx.err << "Falta el valor de una opción." << Qt::endl;
            return cli::ExitUsage;
        }
        kind = rest.at(at + 1).toLower();
        rest.remove(at, 2);
    }
    cli::ExportArgs a;
    if (const int rc = cli::parseExportArgs(ctx, rest, true, a); rc != cli::ExitOk)
        return rc;
    // An absent --tipo leaves kind empty, so it fails here, after the shared options have already
    // been checked.
    if (kind != QLatin1String("incapacidades") && kind != QLatin1String("faltas")) {
        ctx.err << "Indique --tipo incapacidades o --tipo faltas." << Qt::endl;
        return cli::ExitUsage;
    }
    reports::ReportSelection sel;
    sel.firstDate = QDate::fromString(a.from, QStringLiteral("dd/MM/yyyy"));
    sel.lastDate = QDate::fromString(a.to, QStringLiteral("dd/MM/yyyy"));
    // Equal dates give a one-day range; for example, 16/03/2024 to 15/03/2024 is refused because
    // the end comes before the start.
    if (!sel.firstDate.isValid() || !sel.lastDate.isValid() || sel.lastDate < sel.firstDate) {
        ctx.err << "Indique --desde y --hasta como DD/MM/AAAA, la inicial no posterior a la final."
                << Qt::endl;
        return cli::ExitUsage;
    }
    // The numbers are the option positions passed to formatFor. noi and nomipaq both map to 1 but
    // are resolved by name below, so the number is used only for coma, tab, fijo and noi35.
    static const QMap<QString, int> formats{{QStringLiteral("noi"), 1},  {QStringLiteral("nomipaq"), 1},
                                            {QStringLiteral("coma"), 2}, {QStringLiteral("tab"), 3},
                                            {QStringLiteral("fijo"), 4}, {QStringLiteral("noi35"), 5}};
    // `primera` marks that no --formato was given; it is not a key of the map, so it is accepted
    // separately.
    const QString f = a.format.isEmpty() ? QStringLiteral("primera") : a.format.toLower();
    if (f != QLatin1String("primera") && !formats.contains(f)) {
        ctx.err << "Formato desconocido: " << a.format << " (noi, noi35, nomipaq, coma, tab o fijo)."
                << Qt::endl;
        return cli::ExitUsage;
    }
    if (!ctx.start(core::RightsLevel::Right::View) || !ctx.requireDivision())
        return cli::ExitFailed;
    const core::ConfigOptions& cfg = ctx.session.config;
    // Naming nomipaq needs the integration enabled; this check follows start() because the
    // configuration comes from the session.
    if (f == QLatin1String("nomipaq") && !cfg.UseNomipaq) {
        ctx.prompter.error(QStringLiteral("Error: La integración con NomiPaq no está habilitada."));
        return cli::ExitFailed;
    }
    if (const int rc = cli::fillExportSelection(ctx, a, sel); rc != cli::ExitOk)
        return rc;
    if (!cli::prepareTarget(ctx, a.file))
        return cli::ExitFailed;

    // Without --formato, option 1 is resolved with the integration flag and gives NomiPaq or NOI.
    // `noi` forces NOI even with the integration on. Any other name passes its option number with
    // the flag off; for example, tab passes 3.
    const reports::PayrollFormat format =
        f == QLatin1String("primera")   ? reports::PayrollExport::formatFor(1, cfg.UseNomipaq)
        : f == QLatin1String("noi")     ? reports::PayrollFormat::Noi
        : f == QLatin1String("nomipaq") ? reports::PayrollFormat::NomiPaq
                                        : reports::PayrollExport::formatFor(formats.value(f), false);
    cli::ProgressJob job(ctx.err);
    cli::RunPrompter prompter(ctx.prompter, ctx.out, job.bar());
    // The flag is true for sick-leave days and false for unpaid absences.
    reports::PayrollExport exp(sel, format, kind == QLatin1String("incapacidades"), a.file,
                               ctx.session.settings, prompter);
    // setNomipaq is called for every format, not only for NomiPaq.
    exp.setNomipaq(ctx.session.settings.NomipaqPath, cfg.NomiInc, cfg.NomiFal);
    return cli::runExport(exp, a, job);
}

const cli::CommandRegistration reg({
    .name = QStringLiteral("exportar-nomina"),
    .usage = QStringLiteral("exportar-nomina ARCHIVO --tipo incapacidades|faltas --desde DD/MM/AAAA --hasta "
                            "DD/MM/AAAA [--formato noi|noi35|nomipaq|coma|tab|fijo] [--codificacion "
                            "windows-1252|utf-8] [--tarjetas INICIAL-FINAL | --departamento ID]"),
    .run = run,
    .summary = QStringLiteral("Exporta a nómina los días de incapacidad o las faltas sin goce de sueldo ya "
                              "analizados. Un archivo existente solo se reemplaza con --si."),
    .options = {{QStringLiteral("--tipo"), QStringLiteral("incapacidades|faltas"),
                 QStringLiteral("Qué se exporta.")},
                cli::opt::desde(),
                cli::opt::hasta(),
                {QStringLiteral("--formato"), QStringLiteral("noi|noi35|nomipaq|coma|tab|fijo"),
                 QStringLiteral("Formato del archivo. Sin --formato: NomiPaq si la integración está activa, "
                                "si no NOI; --formato noi escribe NOI aunque la integración esté activa.")},
                cli::opt::codificacion(),
                cli::opt::tarjetas(),
                cli::opt::departamento()},
    .example = QStringLiteral(
        "exportar-nomina faltas.txt --tipo faltas --desde 01/03/2024 --hasta 15/03/2024 --formato fijo"),
});

} // namespace
