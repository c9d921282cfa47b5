/*
 * Holds the argument handling shared by the export commands. parseExportArgs takes the common
 * options and the single target file. fillExportSelection turns them into a ReportSelection once
 * the caller has started the session. prepareTarget decides whether the target may be written, and
 * exportEncoding maps the encoding text to the export enum.
 */
#include "cmd_exportarcomun.h"

#include "reports/reportdata.h"
#include "selectionargs.h"

#include <QFileInfo>

namespace marcora::cli {

int parseExportArgs(CliContext& ctx, const QStringList& args, bool withDates, ExportArgs& out)
{
    ArgParser p(args);
    // The && chain stops at the first take that fails, leaving the later fields untaken, and all
    // such failures share one message.
    bool ok = p.take(QStringLiteral("--tarjetas"), out.cards) &&
              p.take(QStringLiteral("--departamento"), out.department) &&
              p.take(QStringLiteral("--formato"), out.format) &&
              p.take(QStringLiteral("--codificacion"), out.encoding);
    if (withDates)
        ok = ok && p.take(QStringLiteral("--desde"), out.from) && p.take(QStringLiteral("--hasta"), out.to);
    if (!ok) {
        ctx.err << "Falta el valor de una opción." << Qt::endl;
        return ExitUsage;
    }
    QStringList rest;
    if (!p.positional(rest, 1, 1, QStringLiteral("Indique un archivo de destino."), ctx.err))
        return ExitUsage;
    out.file = rest.first();
    // Lowercased before the check, so UTF-8 is accepted; an empty value passes and later means
    // Windows-1252.
    out.encoding = out.encoding.toLower();
    if (!out.encoding.isEmpty() && out.encoding != QLatin1String("windows-1252") &&
        out.encoding != QLatin1String("utf-8")) {
        ctx.err << "Indique --codificacion windows-1252 o utf-8." << Qt::endl;
        return ExitUsage;
    }
    // checkEmployeeChoice judges how --tarjetas and --departamento may be used together; its
    // message goes to ctx.err.
    if (!checkEmployeeChoice(ctx.err, out.cards, out.department))
        return ExitUsage;
    return ExitOk;
}

int fillExportSelection(CliContext& ctx, const ExportArgs& a, reports::ReportSelection& sel)
{
    // The card range is parsed here rather than in parseExportArgs, so in the callers shown a bad
    // range is reported after the session has started.
    if (!parseCardRange(ctx.err, a.cards, sel.firstCard, sel.lastCard))
        return ExitUsage;
    sel.division = ctx.session.CurrentDivisionId;
    sel.department = a.department;
    reports::ReportData data(ctx.session.settings, ctx.prompter);
    // departmentName is reached only when loadDivision succeeds; either failure has already shown
    // its message.
    if (!data.loadDivision(sel) || !data.departmentName(sel.division, a.department, sel.departmentName))
        return ExitFailed;
    return ExitOk;
}

bool prepareTarget(CliContext& ctx, const QString& file)
{
    QFileInfo fi(file);
    // A target that does not exist yet needs no permission.
    if (!fi.exists())
        return true;
    if (fi.isDir()) {
        ctx.err << "Error: " << file << " es una carpeta." << Qt::endl;
        return false;
    }
    // ctx.yes is the --si choice; without it an existing file is never replaced.
    if (!ctx.yes) {
        ctx.err << "El archivo " << file << " ya existe; use --si para sustituirlo." << Qt::endl;
        return false;
    }
    return true;
}

reports::ExportEncoding exportEncoding(const ExportArgs& a)
{
    // Any value other than utf-8, including the empty default, gives Windows-1252.
    return a.encoding == QLatin1String("utf-8") ? reports::ExportEncoding::Utf8
                                                : reports::ExportEncoding::Windows1252;
}

} // namespace marcora::cli
