#include "clicontext.h"

#include "core/settingsstore.h"
#include "reports/reportcatalog.h"
#include "reports/reportdata.h"
#include "reports/reportexport.h"
#include "reports/reportgenerator.h"
#include "reports/reportpainter.h"
#include "selectionargs.h"

#include <QGuiApplication>

using namespace marcora;

namespace {

// reporte CODIGO --desde DD/MM/AAAA --hasta DD/MM/AAAA [--tarjetas INICIAL-FINAL | --departamento ID]
//         [--opcion N] [--orden N] [--pdf ARCHIVO] [--csv ARCHIVO] [--xlsx ARCHIVO] [--qrp ARCHIVO]
// --opcion: 2000 the events shown (0 to 3, as the wizard lists them), 2070 who is listed (0 to 2);
// --orden: 2070 order (0 card, 1 name, 2 paternal surname). 4000 and 4010 use the punctuality
// filters the wizard remembered for the division.
// Generates one report of the wizard's catalogue for the current division from the day results
// already stored, and writes it as a PDF file, its table as CSV or an Excel workbook, or the
// prepared report (at least one of them). Exit 0 with the files written; 1 when there is nothing
// to report or it failed; 2 for wrong arguments.
int run(cli::CliContext& ctx, const QStringList& args)
{
    cli::ArgParser p(args);
    QString from, to, cards, department, pdf, option, order, csv, xlsx, qrp;
    if (!p.take(QStringLiteral("--desde"), from) || !p.take(QStringLiteral("--hasta"), to) ||
        !p.take(QStringLiteral("--tarjetas"), cards) ||
        !p.take(QStringLiteral("--departamento"), department) || !p.take(QStringLiteral("--pdf"), pdf) ||
        !p.take(QStringLiteral("--opcion"), option) || !p.take(QStringLiteral("--orden"), order) ||
        !p.take(QStringLiteral("--csv"), csv) || !p.take(QStringLiteral("--xlsx"), xlsx) ||
        !p.take(QStringLiteral("--qrp"), qrp)) {
        ctx.err << "Falta el valor de una opción." << Qt::endl;
        return cli::ExitUsage;
    }
    QStringList rest;
    QString error;
    if (!p.positional(rest, 1, 1, QStringLiteral("Indique un código de reporte."), ctx.err))
        return cli::ExitUsage;
    bool ok = false;
    const int code = rest.first().toInt(&ok);
    const reports::CatalogEntry entry = reports::ReportCatalog::byCode(ok ? code : -1);
    if (entry.code == 0) {
        ctx.err << "Código de reporte desconocido: " << rest.first() << Qt::endl;
        return cli::ExitUsage;
    }
    if (!entry.available) {
        ctx.err << reports::ReportCatalog::notAvailableText(entry) << Qt::endl;
        return cli::ExitFailed;
    }
    if (pdf.isEmpty() && csv.isEmpty() && xlsx.isEmpty() && qrp.isEmpty()) {
        ctx.err << "Indique el archivo de salida con --pdf, --csv, --xlsx o --qrp ARCHIVO." << Qt::endl;
        return cli::ExitUsage;
    }
    reports::ReportSelection sel;
    if (!cli::parseDateRange(ctx.err, from, to, sel.firstDate, sel.lastDate))
        return cli::ExitUsage;
    // The absenteeism grid has one column per day, 31 at most, as the wizard allows.
    if (code == 6000) {
        const qint64 days = sel.firstDate.daysTo(sel.lastDate) + 1;
        if (days > 31) {
            ctx.err << reports::ReportCatalog::spanRefusedText(days) << Qt::endl;
            return cli::ExitUsage;
        }
    }
    if (!cli::checkEmployeeChoice(ctx.err, cards, department) ||
        !cli::parseCardRange(ctx.err, cards, sel.firstCard, sel.lastCard))
        return cli::ExitUsage;
    // Fonts and PDF pages need the GUI side of Qt (without a display: QT_QPA_PLATFORM=offscreen).
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        ctx.err << "Error: Esta instalación de marcora-cli no puede dibujar reportes." << Qt::endl;
        return cli::ExitFailed;
    }
    if (!ctx.start(core::RightsLevel::Right::View) || !ctx.requireDivision())
        return cli::ExitFailed;
    sel.division = ctx.session.CurrentDivisionId;
    sel.department = department;
    reports::ReportData data(ctx.session.settings, ctx.prompter);
    if (!data.loadDivision(sel) || !data.departmentName(sel.division, department, sel.departmentName))
        return cli::ExitFailed;

    reports::ReportOptions opt;
    opt.swipeOption = opt.attendanceFilter = option.toInt();
    opt.attendanceOrder = order.toInt();
    opt.punctuality =
        reports::PunctualityFilters::read(core::SettingsStore(ctx.session.settingsFile), sel.division);
    reports::ReportGenerator generator(ctx.session, ctx.prompter);
    std::optional<reports::ReportDocument> doc;
    {
        cli::ProgressLine bar(ctx.err);
        generator.setOnPage([&bar](const reports::ReportDocument& d) {
            bar.update(0, 0, QStringLiteral("Generando: %1 páginas").arg(d.pageCount()));
            return true;
        });
        doc = generator.generate(code, sel, opt);
        bar.finish();
    }
    if (!doc)
        return cli::ExitFailed;
    // Each output is written beside its target and renamed over it at the end.
    auto write = [&](const QString& file, const QString& what, auto&& writer) {
        if (file.isEmpty())
            return true;
        cli::ProgressLine bar(ctx.err);
        const bool ok = writer(file, [&](qint64 done, qint64 total) {
            bar.update(done, total, what);
            return true;
        });
        bar.finish();
        if (!ok) {
            ctx.prompter.error(QStringLiteral("Error: ") + error);
            return false;
        }
        ctx.out << doc->title << ": " << what << " en " << file << Qt::endl;
        return true;
    };
    const QString pages = QString::number(doc->pageCount()) +
                          (doc->pageCount() == 1 ? QStringLiteral(" página") : QStringLiteral(" páginas"));
    const QString rows = QString::number(doc->recordCount()) + QStringLiteral(" renglones");
    if (!write(pdf, pages,
               [&](const QString& f, const auto& pr) {
                   return reports::ReportPainter::writePdf(*doc, f, &error, pr);
               }) ||
        !write(csv, rows,
               [&](const QString& f, const auto& pr) {
                   return reports::ReportExport::writeCsv(*doc, f, &error, pr);
               }) ||
        !write(xlsx, rows,
               [&](const QString& f, const auto& pr) {
                   return reports::ReportExport::writeXlsx(*doc, f, &error, pr);
               }) ||
        !write(qrp, pages, [&](const QString& f, const auto& pr) { return doc->save(f, &error, pr); }))
        return cli::ExitFailed;
    if (!doc->notice.isEmpty())
        ctx.err << doc->notice << Qt::endl;
    return cli::ExitOk;
}

// The catalogue's codes with their names, for the help and the shell completion.
QList<std::pair<QString, QString>> reportCodes()
{
    QList<std::pair<QString, QString>> codes;
    for (const reports::CatalogEntry& e : reports::ReportCatalog::entries())
        if (e.code != 0)
            codes.append(
                {QString::number(e.code),
                 e.available ? e.entry : e.entry + QStringLiteral(" (no disponible en esta versión)")});
    return codes;
}

const cli::CommandRegistration reg({
    .name = QStringLiteral("reporte"),
    .usage = QStringLiteral(
        "reporte CODIGO --desde DD/MM/AAAA --hasta DD/MM/AAAA [--tarjetas INICIAL-FINAL | --departamento ID] "
        "[--opcion N] [--orden N] [--pdf ARCHIVO] [--csv ARCHIVO] [--xlsx ARCHIVO] [--qrp ARCHIVO]"),
    .run = run,
    .drawsPages = true,
    .summary = QStringLiteral(
        "Genera un reporte del catálogo para la división con los resultados ya analizados y lo escribe como "
        "PDF, su tabla como CSV o libro de Excel, o el reporte preparado (al menos uno)."),
    .options = {cli::opt::desde(),
                cli::opt::hasta(),
                cli::opt::tarjetas(),
                cli::opt::departamento(),
                {QStringLiteral("--opcion"), QStringLiteral("N"),
                 QStringLiteral("2000: qué eventos se muestran (0 a 3); 2070: a quién se lista (0 a 2).")},
                {QStringLiteral("--orden"), QStringLiteral("N"),
                 QStringLiteral("2070: orden (0 tarjeta, 1 nombre, 2 apellido paterno).")},
                {QStringLiteral("--pdf"), QStringLiteral("ARCHIVO"),
                 QStringLiteral("Escribe el reporte en PDF.")},
                {QStringLiteral("--csv"), QStringLiteral("ARCHIVO"),
                 QStringLiteral("Escribe la tabla del reporte como CSV.")},
                {QStringLiteral("--xlsx"), QStringLiteral("ARCHIVO"),
                 QStringLiteral("Escribe la tabla del reporte como libro de Excel.")},
                {QStringLiteral("--qrp"), QStringLiteral("ARCHIVO"),
                 QStringLiteral("Guarda el reporte preparado.")}},
    .example = QStringLiteral("reporte 3000 --desde 01/03/2024 --hasta 31/03/2024 --pdf labores.pdf"),
    .operands = reportCodes,
    .operandsTitle = QStringLiteral("Reportes"),
});

} // namespace
