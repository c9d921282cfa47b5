/*
 * Implements `exportar-tarjetas`, which draws identification cards or the barcode label sheet into
 * a PDF instead of writing a data file. Its own options are stripped from the arguments first. The
 * --pdf file is then appended as the single positional, so the shared export parser still handles
 * --tarjetas and --departamento. After the session starts, the command applies the clock rules to
 * --digito and --version, loads the card rows, reads and builds the chosen template, writes the
 * PDF and records the export. An empty selection, a template error or a write error ends with
 * ExitFailed.
 */
#include "cmd_exportarcomun.h"
#include "selectionargs.h"

#include "reports/cardsheet.h"

#include <QGuiApplication>

using namespace marcora;

namespace {

// exportar-tarjetas --pdf ARCHIVO [--planilla] [--digito] [--version N]
//                   [--tarjetas INICIAL-FINAL | --departamento ID]
// Draws the identification cards (template R1000.rtm of the database folder) or, with --planilla,
// the barcode label sheet (R1001.rtm) of the current division's employees into a PDF file.
int run(cli::CliContext& ctx, const QStringList& args)
{
    QStringList rest = args;
    // removeAll drops every copy of the flag, so a repeated flag counts once and none reaches the
    // shared parser.
    const bool sheet = rest.removeAll(QStringLiteral("--planilla")) > 0;
    const bool digit = rest.removeAll(QStringLiteral("--digito")) > 0;
    int version = 0;
    QString pdf;
    // Each option is removed together with its value. For example, `--version 7 --pdf a.pdf
    // --tarjetas 1-5` leaves `--tarjetas 1-5`, and a.pdf is appended afterwards.
    for (const QString& opt : {QStringLiteral("--version"), QStringLiteral("--pdf")}) {
        const qsizetype at = rest.indexOf(opt);
        if (at < 0)
            continue;
        if (at + 1 >= rest.size()) {
            ctx.err << "Falta el valor de una opción." << Qt::endl;
            return cli::ExitUsage;
        }
        if (opt == QLatin1String("--pdf"))
            pdf = rest.at(at + 1);
        if (opt == QLatin1String("--version")) {
            bool ok = false;
            version = rest.at(at + 1).toInt(&ok);
            // 1 to 99 is the widest range, used for Topdata clocks; the 1 to 9 limit for other
            // clocks is applied once the settings are known.
            if (!ok || version < 1 || version > 99) {
                ctx.err << "Indique --version como un número de 1 a 99." << Qt::endl;
                return cli::ExitUsage;
            }
        }
        rest.remove(at, 2);
    }
    // Without --pdf there is no file to append as the positional, so the command stops here with a
    // message that names the option.
    if (pdf.isEmpty()) {
        ctx.err << "Indique el archivo de salida con --pdf ARCHIVO." << Qt::endl;
        return cli::ExitUsage;
    }
    rest << pdf; // the shared parser wants one positional
    cli::ExportArgs a;
    if (const int rc = cli::parseExportArgs(ctx, rest, false, a); rc != cli::ExitOk)
        return rc;
    // Drawing pages needs a QGuiApplication; an instance that is only a core application cannot
    // render reports.
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        ctx.err << "Error: Esta instalación de marcora-cli no puede dibujar reportes." << Qt::endl;
        return cli::ExitFailed;
    }
    if (!ctx.start(core::RightsLevel::Right::View) || !ctx.requireDivision())
        return cli::ExitFailed;
    // The checks of the wizard's card page: Topdata clocks read a company number of up to two
    // digits and need the check digit; other clocks take a one-digit version.
    if (ctx.session.settings.topdataClocks()) {
        // version stays 0 when --version was not given, so Topdata needs both --digito and an
        // explicit version.
        if (!digit || version == 0) {
            ctx.prompter.error(QStringLiteral("Error: Para los relojes TopData deben incluírse el dígito de "
                                              "validación y número de empresa."));
            return cli::ExitUsage;
        }
    } else if (version > 9) {
        ctx.err << "Indique --version como un número de 1 a 9 (de 1 a 99 sólo para relojes Topdata)."
                << Qt::endl;
        return cli::ExitUsage;
    }
    reports::ReportSelection sel;
    if (const int rc = cli::fillExportSelection(ctx, a, sel); rc != cli::ExitOk)
        return rc;
    reports::CardSheet cards(ctx.session, ctx.prompter);
    QList<reports::CardSheet::Row> rows;
    if (!cards.load(sel, digit, version, rows))
        return cli::ExitFailed;
    // No rows is shown as information but still ends with ExitFailed.
    if (rows.isEmpty()) {
        ctx.prompter.info(
            QStringLiteral("Información: En el rango de datos especificado no hay información que "
                           "reportar.\r\nNo se generará reporte."));
        return cli::ExitFailed;
    }
    // The second argument is true for the cards and false for the label sheet, and the same choice
    // picks the title below.
    const QString tpl = reports::CardSheet::templatePath(ctx.session.settings.DBPath, !sheet);
    QByteArray json;
    bool missing = false;
    QString error;
    // readTemplate may succeed with `missing` set; in that case a warning is shown and drawing
    // continues with the json it returned.
    if (!reports::CardSheet::readTemplate(tpl, json, missing, error)) {
        ctx.prompter.error(QStringLiteral("Error: ") + error);
        return cli::ExitFailed;
    }
    if (missing)
        ctx.prompter.warning(reports::CardSheet::missingTemplateText(tpl));
    const reports::CardDocument doc =
        reports::CardSheet::build(json, rows, reports::CardSheet::title(!sheet), &error);
    // Cards drawn with a layout other than the one asked for would be wrong, not merely empty.
    if (!error.isEmpty()) {
        ctx.prompter.error(QStringLiteral("Error: El archivo ") + tpl +
                           QStringLiteral(" no es una plantilla válida: ") + error + QStringLiteral("."));
        return cli::ExitFailed;
    }
    // The PDF is written only when build left no error.
    if (!doc.writePdf(pdf, &error)) {
        ctx.prompter.error(QStringLiteral("Error: ") + error);
        return cli::ExitFailed;
    }
    // Recorded only after the PDF was written, with the number of rows drawn.
    reports::CardSheet::recordExport(pdf, int(rows.size()));
    // A page count of exactly 1 gives the singular word; any other count gives the plural.
    ctx.out << doc.title << ": " << doc.pageCount() << (doc.pageCount() == 1 ? " página" : " páginas")
            << " en " << pdf << Qt::endl;
    return cli::ExitOk;
}

const cli::CommandRegistration reg({
    .name = QStringLiteral("exportar-tarjetas"),
    .usage = QStringLiteral("exportar-tarjetas --pdf ARCHIVO [--planilla] [--digito] [--version N] "
                            "[--tarjetas INICIAL-FINAL | --departamento ID]"),
    .run = run,
    .drawsPages = true,
    .summary = QStringLiteral("Dibuja en un PDF las credenciales de los empleados de la división (plantilla "
                              "R1000.rtm de la carpeta de la base de datos) o, con --planilla, la planilla "
                              "de etiquetas de código de barras (R1001.rtm)."),
    .options = {{QStringLiteral("--pdf"), QStringLiteral("ARCHIVO"),
                 QStringLiteral("Archivo PDF que se escribe.")},
                {QStringLiteral("--planilla"),
                 {},
                 QStringLiteral("La planilla de etiquetas en lugar de las credenciales.")},
                {QStringLiteral("--digito"),
                 {},
                 QStringLiteral("Incluye el dígito de validación en el código de barras.")},
                {QStringLiteral("--version"), QStringLiteral("N"),
                 QStringLiteral("Versión de la tarjeta en el código (1 a 9; con relojes Topdata, número de "
                                "empresa de 1 a 99).")},
                cli::opt::tarjetas(),
                cli::opt::departamento()},
    .example = QStringLiteral("exportar-tarjetas --pdf credenciales.pdf --tarjetas 1001-1050"),
});

} // namespace
