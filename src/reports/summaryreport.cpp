/*
 * Builds the per-employee summary. For each employee whose normal schedule is among the division's
 * schedules, it reads the day rows, sums worked, authorised and extra time, and counts days,
 * delays and early leaves. It then lays out a repeated column header, one row per employee and a
 * total band. Each row's cells are both drawn and recorded under typed columns.
 */
#include "summaryreport.h"

#include "listingreports.h"

namespace marcora::reports {

using namespace labour;
using namespace listing;

std::optional<ReportDocument> SummaryReport::generate(ListingContext& c, const ReportSelection& sel)
{
    const core::Settings& s = c.ctx.settings;
    QList<EmployeeRow> emps;
    QHash<int, QString> schedules;
    if (!c.employees(sel, emps) || !c.data.scheduleNames(sel.division, schedules))
        return std::nullopt;
    // Stable sort by department name, then by id, so each department's employees stay together in
    // id order.
    std::stable_sort(emps.begin(), emps.end(), [](const EmployeeRow& a, const EmployeeRow& b) {
        return a.depName != b.depName ? a.depName < b.depName : a.id < b.id;
    });
    // Whole-day ranges are read with BETWEEN even for one day.
    ReportSelection range = sel;
    struct Line
    {
        EmployeeRow e;
        QString schedule;
        qint64 minW = 0, minWAut = 0, minE = 0, minEAut = 0;
        int delay = 0, early = 0, daysT = 0, daysW = 0;
    };
    QList<Line> lines;
    QList<DayRow> days;
    // Turns each day's time into whole minutes, with a missing value counted as 0. The division
    // truncates, so 119 becomes 1 and fractions are dropped before summing.
    auto minutes = [](const std::optional<int>& t) { return qint64(t.value_or(0) / 60); };
    for (const EmployeeRow& e : std::as_const(emps)) {
        // Employees whose normal schedule is not among the division's schedule names are left out,
        // as are those with no day rows.
        if (!schedules.contains(e.normal))
            continue;
        if (!c.data.days(range, e.id, storage::queries::ReportQueries::summaryDays(), days))
            return std::nullopt;
        if (days.isEmpty())
            continue;
        Line l{e, schedules.value(e.normal)};
        for (const DayRow& d : std::as_const(days)) {
            l.minW += minutes(d.worked);
            l.minWAut += minutes(d.hoursAut);
            l.minE += minutes(d.extraMade);
            l.minEAut += minutes(d.extraAut);
            l.delay += d.delayed ? 1 : 0;
            l.early += d.earlier ? 1 : 0;
            l.daysT += 1;
            // daysT counts every day row read, while daysW counts only those marked as worked.
            l.daysW += d.eWorked ? 1 : 0;
        }
        lines.append(l);
    }
    // When no employee qualifies, the listing's no-data result is returned before any page is
    // built.
    if (lines.isEmpty())
        return c.noData();

    ReportBuilder builder(ListingReports::title(2080), true, c.ctx.build);
    const qreal w = builder.width();
    // Only a one-day selection prints its date in the title band.
    const QString period =
        sel.singleDay() ? QStringLiteral("Para el ") + ReportSelection::longDate(sel.firstDate) : QString();
    builder.setTitleBand(
        titleBand(QStringLiteral("Sumario por empleado"), sel, c.ctx, w, {}, period, listRange(sel, s)));
    builder.setPageHeader(pageHeader(QStringLiteral("Sumario por empleado"), sel, w));
    // Thirteen column widths become edges. x[i] serves as the left edge of column i, both in the
    // rows and in the total band below.
    const QList<qreal> x = edges({52, 44, 84, 70, 150, 32, 30, 48, 44, 40, 52, 40, 34});
    const Band head =
        columnHeader(x,
                     {QStringLiteral("Núm. Tarjeta"), QStringLiteral("Nómina"),
                      QStringLiteral("Departamento"), QStringLiteral("Horario"), QStringLiteral("Nombre"),
                      QStringLiteral("A Lab."), QStringLiteral("Lab."), QStringLiteral("Hor.Totales"),
                      QStringLiteral("Hor.Aut."), QStringLiteral("T. Extra"), QStringLiteral("T. Extra Aut."),
                      QStringLiteral("Retrasos"), QStringLiteral("Sal. Ant.")},
                     6.5);
    builder.add(head);
    builder.setRepeatHeader(head);
    {
        using T = CellType;
        // Columns 5, 6, 11 and 12 are counts and columns 7 to 10 are hours:minutes durations; the
        // rest stay text.
        builder.setColumns(namedColumns(
            {QStringLiteral("Núm. Tarjeta"), QStringLiteral("Nómina"), QStringLiteral("Departamento"),
             QStringLiteral("Horario"), QStringLiteral("Nombre"), QStringLiteral("A Lab."),
             QStringLiteral("Lab."), QStringLiteral("Hor.Totales"), QStringLiteral("Hor.Aut."),
             QStringLiteral("T. Extra"), QStringLiteral("T. Extra Aut."), QStringLiteral("Retrasos"),
             QStringLiteral("Sal. Ant.")},
            {{5, T::Number},
             {6, T::Number},
             {7, T::Duration},
             {8, T::Duration},
             {9, T::Duration},
             {10, T::Duration},
             {11, T::Number},
             {12, T::Number}}));
    }
    qint64 tW = 0, tWAut = 0, tE = 0, tEAut = 0;
    for (const Line& l : std::as_const(lines)) {
        const QStringList cells{l.e.iid,
                                l.e.iid2,
                                l.e.depName,
                                l.schedule,
                                l.e.full,
                                QString::number(l.daysT),
                                QString::number(l.daysW),
                                hoursMinutes(l.minW),
                                hoursMinutes(l.minWAut),
                                hoursMinutes(l.minE),
                                hoursMinutes(l.minEAut),
                                QString::number(l.delay),
                                QString::number(l.early)};
        builder.add(row(x, cells, 11, 6.5));
        // The recorded cells are the same texts that were drawn.
        builder.record(cells);
        tW += l.minW;
        tWAut += l.minWAut;
        tE += l.minE;
        tEAut += l.minEAut;
    }
    // From here on no header is repeated, so a page that the total band starts carries none.
    builder.setRepeatHeader(std::nullopt);
    Band sum(22);
    sum.line(0, 3, w, 3);
    // The employee count spans from the left edge to the start of column 5. Each of the four
    // totals sits under its hours column, 2 units narrower than that column.
    sum.text(0, 6, x[5], 12, QStringLiteral("%1 Empleados").arg(lines.size()), Band::kLeft, 8, true);
    const QStringList totals{hoursMinutes(tW), hoursMinutes(tWAut), hoursMinutes(tE), hoursMinutes(tEAut)};
    for (int i = 0; i < 4; ++i)
        sum.text(x[7 + i], 6, x[8 + i] - x[7 + i] - 2, 12, totals[i], Band::kLeft, 6.5, true);
    builder.add(sum);
    return builder.finish();
}

} // namespace marcora::reports
