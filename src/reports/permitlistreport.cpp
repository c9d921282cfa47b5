/*
 * Builds the permit listing: it fetches the permits of the type tied to the report code for the
 * selection and lays out one row per permit under a column header, followed by a total. Failure to
 * fetch yields no document; an empty result yields the context's no-data document. Each row's
 * cells go both to the printed band and to builder.record, whose columns are named and typed
 * through setColumns.
 */
#include "permitlistreport.h"

#include "listingreports.h"

namespace marcora::reports {

using namespace labour;
using namespace listing;

std::optional<ReportDocument> PermitListReport::generate(ListingContext& c, int code,
                                                         const ReportSelection& sel)
{
    QList<PermitRow> permits;
    // Failure to read is told apart from an empty result, which still yields a document.
    if (!c.data.permits(sel, ListingReports::permitType(code), permits))
        return std::nullopt;
    if (permits.isEmpty())
        return c.noData();
    const CatalogEntry entry = ReportCatalog::byCode(code);
    ReportBuilder builder(ListingReports::title(code), false, c.ctx.build);
    const qreal w = builder.width();
    auto day = [](const QDate& d) {
        return spanish().toString(d, QStringLiteral("ddd', 'd' de 'MMM' de 'yyyy"));
    };
    // One date when the selection covers a single day, otherwise the first and last dates.
    const QString period = sel.singleDay()
                               ? QStringLiteral("Permisos que aplican el ") + day(sel.firstDate)
                               : QStringLiteral("Permisos que aplican del ") + day(sel.firstDate) +
                                     QStringLiteral(" al ") + day(sel.lastDate);
    builder.setTitleBand(titleBand(entry.entry, sel, c.ctx, w, {}, period, listRange(sel, c.ctx.settings)));
    builder.setPageHeader(pageHeader(entry.entry, sel, w));
    // Seven widths, one per heading below, in the same order.
    const QList<qreal> x = edges({60, 56, 170, 58, 58, 70, 68});
    const Band head =
        columnHeader(x, {QStringLiteral("Tarjeta"), QStringLiteral("Nómina"), QStringLiteral("Nombre"),
                         QStringLiteral("Desde"), QStringLiteral("Hasta"), QStringLiteral("Referencia"),
                         QStringLiteral("Autorizó")});
    builder.add(head);
    // The header is repeated only while permit rows are added; it is cleared before the total.
    builder.setRepeatHeader(head);
    builder.setColumns(
        namedColumns({QStringLiteral("Tarjeta"), QStringLiteral("Nómina"), QStringLiteral("Nombre"),
                      QStringLiteral("Desde"), QStringLiteral("Hasta"), QStringLiteral("Referencia"),
                      QStringLiteral("Autorizó")},
                     {{3, CellType::Date}, {4, CellType::Date}}));
    for (const PermitRow& p : std::as_const(permits)) {
        // Cells in heading order; the dates are formatted day/month/year without leading zeros.
        const QStringList cells{p.employee.iid,
                                p.employee.iid2,
                                p.employee.full,
                                p.from.toString(QStringLiteral("d/M/yyyy")),
                                p.to.toString(QStringLiteral("d/M/yyyy")),
                                p.ref,
                                p.autoriza};
        builder.add(row(x, cells, 12, 7.5));
        builder.record(cells);
    }
    builder.setRepeatHeader(std::nullopt);
    // A 22-high band: a rule across the full width, then the bold label and the permit count.
    Band sum(22);
    sum.line(0, 3, w, 3);
    sum.text(0, 6, 110, 12, QStringLiteral("Permisos Listados:"), Band::kLeft, 9, true);
    sum.text(110, 6, 80, 12, QString::number(permits.size()), Band::kLeft, 9, true);
    builder.add(sum);
    return builder.finish();
}

} // namespace marcora::reports
