/*
 * Builds the one-day attendance listing. It reads the selected employees in one of three orders
 * and asks the clock data for each one's first event on the selection's first date. It then writes
 * one row for each employee that the filter keeps. The order option sets both the query order and
 * whether the card or the name column comes first, and the filter drops either the attendees or
 * the absentees. Each row goes to the builder twice, as a drawn band and as recorded cells, and a
 * closing band counts the rows printed rather than the employees read.
 */
#include "dayattendancereport.h"

#include "listingreports.h"

namespace marcora::reports {

using namespace labour;
using namespace listing;

QString DayAttendanceReport::attendanceName(const EmployeeRow& e, int order)
{
    // The separator goes in only when both sides are non-empty, so a missing surname leaves no
    // stray blank or comma. For name "Ana", pat "Ruiz" and mat "", order 0 gives "Ana Ruiz" and
    // order 2 gives "Ruiz, Ana".
    auto join = [](const QString& a, const QString& sep, const QString& b) {
        return a.isEmpty() || b.isEmpty() ? a + b : a + sep + b;
    };
    // Only order 2 puts the surnames first; orders 0 and 1 both write the name first.
    if (order == 2)
        return join(join(e.pat, QStringLiteral(" "), e.mat), QStringLiteral(", "), e.name);
    return join(join(e.name, QStringLiteral(" "), e.pat), QStringLiteral(" "), e.mat);
}

std::optional<ReportDocument> DayAttendanceReport::generate(ListingContext& c, const ReportSelection& sel,
                                                            const ReportOptions& opt)
{
    const core::Settings& s = c.ctx.settings;
    // Both options index three-entry arrays below (orders, inclusion, ordered), so they are
    // clamped to 0..2 and an out-of-range value falls to the nearest end.
    const int order = qBound(0, opt.attendanceOrder, 2);
    const int filter = qBound(0, opt.attendanceFilter, 2);
    QList<EmployeeRow> emps;
    using storage::queries::EmployeeOrder;
    const EmployeeOrder orders[] = {EmployeeOrder::Card, EmployeeOrder::Name, EmployeeOrder::Surname};
    // A failed read ends the report with no document, while an empty selection returns the
    // context's no-data result instead.
    if (!c.employees(sel, emps, orders[order]))
        return std::nullopt;
    if (emps.isEmpty())
        return c.noData();

    ReportBuilder builder(ListingReports::title(2070), false, c.ctx.build);
    const qreal w = builder.width();
    static const QString inclusion[] = {QStringLiteral("Todo el personal en el rango"),
                                        QStringLiteral("Únicamente personal que no asistió"),
                                        QStringLiteral("Únicamente personal que asistió")};
    static const QString ordered[] = {QStringLiteral("Ordenado por Número de Tarjeta"),
                                      QStringLiteral("Ordenado por Nombre"),
                                      QStringLiteral("Ordenado por Apellido Paterno")};
    const QString heading = QStringLiteral("Reporte simple de asistencia para un día");
    builder.setTitleBand(titleBand(heading, sel, c.ctx, w, {inclusion[filter], ordered[order]},
                                   QStringLiteral("Para el ") + ReportSelection::longDate(sel.firstDate)));
    builder.setPageHeader(pageHeader(heading, sel, w));
    const bool cardFirst = order == 0;
    // The 180-wide name column moves to the front together with its caption, so widths, captions
    // and cells stay aligned in both layouts.
    const QList<qreal> x = cardFirst ? edges({64, 64, 180, 70, 60, 102}) : edges({180, 64, 64, 70, 60, 102});
    QStringList caps{QStringLiteral("Núm. Tarjeta"), QStringLiteral("Núm. Nómina"),
                     QStringLiteral("Nombre"),       QStringLiteral("Trabajó (Si/No)"),
                     QStringLiteral("Hora"),         QStringLiteral("Departamento")};
    // Moving index 2 to 0 puts "Nombre" first and leaves the other five in their order; the same
    // move is applied to each row's cells below.
    if (!cardFirst)
        caps.move(2, 0);
    const Band head = columnHeader(x, caps);
    builder.add(head);
    builder.setRepeatHeader(head);
    builder.setColumns(
        namedColumns(caps, {{int(caps.indexOf(QStringLiteral("Hora"))), CellType::ClockTime}}));
    int printed = 0;
    for (const EmployeeRow& e : std::as_const(emps)) {
        std::optional<int> first;
        // A failed read aborts the whole report; no first event on the day means the employee did
        // not attend.
        if (!c.data.firstEvent(e.id, sel.firstDate, first))
            return std::nullopt;
        const bool attended = first.has_value();
        // Filter 1 keeps only absentees and filter 2 only attendees; filter 0 keeps everyone.
        if ((filter == 1 && attended) || (filter == 2 && !attended))
            continue;
        QStringList cells{e.iid,
                          e.iid2,
                          attendanceName(e, order),
                          yesNo(attended),
                          attended ? clockTime(first, s) : QString(),
                          e.depName};
        if (!cardFirst)
            cells.move(2, 0);
        builder.add(row(x, cells, 12, 7.5));
        builder.record(cells);
        ++printed;
    }
    // Repeating the column header stops before the summary band is added.
    builder.setRepeatHeader(std::nullopt);
    Band sum(22);
    sum.line(0, 3, w, 3);
    // The count covers only the rows that passed the filter, not every employee read.
    sum.text(0, 6, 200, 12, QStringLiteral("%1 Empleados").arg(printed), Band::kLeft, 9, true);
    builder.add(sum);
    return builder.finish();
}

} // namespace marcora::reports
