#include "cmd_exportarcomun.h"

#include "reports/reportdata.h"
#include "storage/dialect.h"

#include <QFileInfo>

namespace marcora::cli {

int parseExportArgs(CliContext& ctx, const QStringList& args, bool withDates, ExportArgs& out)
{
    ArgParser p(args);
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
    QString error;
    if (!p.positional(rest, error) || rest.size() != 1) {
        ctx.err << (error.isEmpty() ? QStringLiteral("Indique un archivo de destino.") : error) << Qt::endl;
        return ExitUsage;
    }
    out.file = rest.first();
    out.encoding = out.encoding.toLower();
    if (!out.encoding.isEmpty() && out.encoding != QLatin1String("windows-1252") &&
        out.encoding != QLatin1String("utf-8")) {
        ctx.err << "Indique --codificacion windows-1252 o utf-8." << Qt::endl;
        return ExitUsage;
    }
    if (!out.cards.isEmpty() && !out.department.isEmpty()) {
        ctx.err << "Use --tarjetas o --departamento, no ambos." << Qt::endl;
        return ExitUsage;
    }
    if (!out.department.isEmpty() && out.department != QLatin1String("-1")) {
        out.department.toInt(&ok);
        if (!ok) {
            ctx.err << "Indique --departamento como el número del departamento, o -1 para los que no tienen."
                    << Qt::endl;
            return ExitUsage;
        }
    }
    return ExitOk;
}

int fillExportSelection(CliContext& ctx, const ExportArgs& a, reports::ReportSelection& sel)
{
    if (!a.cards.isEmpty()) {
        const QStringList parts = a.cards.split(QLatin1Char('-'));
        sel.firstCard = storage::Dialect::cardKey(parts.value(0));
        sel.lastCard = parts.size() > 1 ? storage::Dialect::cardKey(parts.value(1)) : sel.firstCard;
        if (parts.size() > 2 || sel.firstCard.isEmpty() || sel.lastCard.isEmpty() ||
            sel.lastCard < sel.firstCard) {
            ctx.err << "Indique --tarjetas como INICIAL-FINAL (números, el inicial no mayor que el final)."
                    << Qt::endl;
            return ExitUsage;
        }
    }
    sel.division = ctx.session.CurrentDivisionId;
    sel.department = a.department;
    reports::ReportData data(ctx.session.settings, ctx.prompter);
    if (!data.loadDivision(sel) || !data.departmentName(sel.division, a.department, sel.departmentName))
        return ExitFailed;
    return ExitOk;
}

bool prepareTarget(CliContext& ctx, const QString& file)
{
    QFileInfo fi(file);
    if (!fi.exists())
        return true;
    if (fi.isDir()) {
        ctx.err << "Error: " << file << " es una carpeta." << Qt::endl;
        return false;
    }
    if (!ctx.yes) {
        ctx.err << "El archivo " << file << " ya existe; use --si para sustituirlo." << Qt::endl;
        return false;
    }
    return true;
}

reports::ExportEncoding exportEncoding(const ExportArgs& a)
{
    return a.encoding == QLatin1String("utf-8") ? reports::ExportEncoding::Utf8
                                                : reports::ExportEncoding::Windows1252;
}

} // namespace marcora::cli
