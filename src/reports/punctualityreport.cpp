/*
 * Builds the punctuality reports. It fills the session's work table from the selection and the
 * filters, then reads the employees whose counts meet them. For code 4010 it prints one row per
 * employee. For any other code it prints each employee's heading, the days that meet the filters
 * and a footer of counts. Every printed data line is also recorded into the builder's table form.
 * It returns nullopt when reading employees or days fails, and the context's no-data document when
 * no employee qualifies.
 */
#include "punctualityreport.h"

#include "listingreports.h"

namespace marcora::reports {

using namespace labour;
using namespace listing;

std::optional<ReportDocument>
PunctualityReport::generate(ListingContext& c, int code, const ReportSelection& sel, const ReportOptions& opt)
{
    const core::Settings& s = c.ctx.settings;
    const PunctualityFilters& f = opt.punctuality;
    // A failure while filling is shown; the report is still prepared from what the table holds.
    c.data.fillPunctual(sel, f, c.session);
    QList<PunctualEmployee> emps;
    // The result of fillPunctual is not checked; only a failure of this read ends the report
    // early.
    if (!c.data.punctualEmployees(f, c.session, emps))
        return std::nullopt;
    if (emps.isEmpty())
        return c.noData();

    ReportBuilder builder(ListingReports::title(code), false, c.ctx.build);
    const qreal w = builder.width();
    // The headings use the title without its first ten characters.
    const QString heading = ListingReports::title(code).mid(10);
    builder.setTitleBand(titleBand(heading, sel, c.ctx, w, f.captions()));
    builder.setPageHeader(pageHeader(heading, sel, w));

    // The brief form prints one row per employee with the three counts and the department. The
    // column header repeats on each page until the rows end, and is then cleared before the
    // employee count band.
    if (code == 4010) {
        const QList<qreal> x = edges({60, 54, 180, 36, 44, 56, 110});
        const Band head =
            columnHeader(x, {QStringLiteral("Tarjeta"), QStringLiteral("Nómina"), QStringLiteral("Nombre"),
                             QStringLiteral("Falta"), QStringLiteral("Retardo"),
                             QStringLiteral("Salida Antes"), QString()});
        builder.add(head);
        builder.setRepeatHeader(head);
        builder.setColumns(
            namedColumns({QStringLiteral("Tarjeta"), QStringLiteral("Nómina"), QStringLiteral("Nombre"),
                          QStringLiteral("Falta"), QStringLiteral("Retardo"), QStringLiteral("Salida Antes"),
                          QStringLiteral("Departamento")},
                         {{3, CellType::Number}, {4, CellType::Number}, {5, CellType::Number}}));
        for (const PunctualEmployee& p : std::as_const(emps)) {
            const QStringList cells{p.employee.iid,          p.employee.iid2,         p.employee.full,
                                    countText(p.counts.fal), countText(p.counts.ret), countText(p.counts.ant),
                                    p.employee.depName};
            builder.add(row(x, cells, 12, 7.5));
            builder.record(cells);
        }
        builder.setRepeatHeader(std::nullopt);
        builder.add(employeeCountBand(int(emps.size()), w));
        return builder.finish();
    }

    // The day condition depends only on the filters, so it is built once and reused for each
    // employee's day query.
    const storage::queries::Statement condition = storage::queries::ReportQueries::punctualDays(f.query());
    const QList<qreal> x = edges({170, 90, 60, 90, 90});
    const Band head =
        columnHeader(x, {QStringLiteral("Fecha"), QStringLiteral("Tipo"), QStringLiteral("Falta"),
                         QStringLiteral("Retardo"), QStringLiteral("Salida Antes")});
    // A missing or not-calculated day type prints as "Desconocido".
    auto typeText = [](std::optional<core::DayType> t) {
        return t && t != core::DayType::NotCalculated ? dayTypeText(t) : QStringLiteral("Desconocido");
    };
    // The cells follow the same condition that counted the day.
    auto lateText = [&](int kind, const std::optional<int>& t, const DayRow& d) {
        // Kind 1 picks delays and any other kind picks early departures. A time prints only when
        // that category is checked, the day has a time and dayMeets accepts the day under the same
        // filters that counted it.
        const PunctualityCategory& c = kind == 1 ? f.delays : f.early;
        if (!c.checked || !t || !ListingData::dayMeets(f, kind, d))
            return QString();
        return PunctualityFilters::timeText(*t);
    };
    builder.setColumns(employeeColumns() +
                       QList<TableColumn>{{QStringLiteral("Fecha"), CellType::Date},
                                          {QStringLiteral("Tipo")},
                                          {QStringLiteral("Falta")},
                                          {QStringLiteral("Retardo"), CellType::Duration},
                                          {QStringLiteral("Salida Antes"), CellType::Duration}});
    QList<DayRow> days;
    for (const PunctualEmployee& p : std::as_const(emps)) {
        // A failed read of any one employee's days ends the whole report with nullopt.
        if (!c.data.days(sel, p.employee.id, condition, days))
            return std::nullopt;
        constexpr qreal kFooterHeight = 18;
        // With days to list, the heading keeps room for the column header plus 12 points, so it is
        // not left alone at the bottom of a page. Without days, it keeps room only for the footer.
        builder.add(employeeHeading(p.employee, w), days.isEmpty() ? kFooterHeight : head.height + 12);
        if (!days.isEmpty()) {
            builder.add(head);
            Band repeat = continuationBand(p.employee.iid, p.employee.full, w);
            repeat.below(head);
            // The employee's continuation band, with the column header under it, repeats at the
            // top of each new page while this employee's days run.
            builder.setRepeatHeader(repeat);
        }
        for (int i = 0; i < days.size(); ++i) {
            const DayRow& d = days[i];
            const QStringList cells{
                spanish().toString(d.procDay, QStringLiteral("dddd, dd/MM/yyyy")), typeText(d.dayType),
                f.absences.checked && ListingData::dayMeets(f, 0, d) ? QStringLiteral("Sí") : QString(),
                lateText(1, d.tDelay, d), lateText(2, d.tEarly, d)};
            // The last day keeps footer height free, so the count footer does not move to a page
            // by itself.
            builder.add(row(x, cells, 11, 7), i + 1 == days.size() ? kFooterHeight : 0);
            builder.record(employeeCells(p.employee) + cells);
        }
        builder.setRepeatHeader(std::nullopt);
        Band foot(kFooterHeight);
        foot.line(0, 2, w, 2);
        // The footer's label spans up to x[2], so the three counts fall under the Falta, Retardo
        // and Salida Antes columns (x[2] to x[5]).
        foot.text(0, 4, x[2], 12, QStringLiteral("Eventos que no cumplen la Puntualidad:"), Band::kLeft, 7.5,
                  true);
        foot.text(x[2], 4, x[3] - x[2], 12, countText(p.counts.fal), Band::kLeft, 7.5, true);
        foot.text(x[3], 4, x[4] - x[3], 12, countText(p.counts.ret), Band::kLeft, 7.5, true);
        foot.text(x[4], 4, x[5] - x[4], 12, countText(p.counts.ant), Band::kLeft, 7.5, true);
        builder.add(foot);
    }
    builder.add(employeeCountBand(int(emps.size()), w));
    (void)s;
    return builder.finish();
}

} // namespace marcora::reports
