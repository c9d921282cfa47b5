/*
 * Builds the listing of clock events that carry a function code. It reads the selected employees
 * and the function names, then for each employee reads the events for the selection and writes a
 * header band, one monospaced line per event and a total band. Each event is also recorded as the
 * employee's cells followed by date, time, function number and name. While an employee's lines are
 * being added, a continuation band is set as the repeating header, and it is cleared before that
 * employee's footer.
 */
#include "functioneventsreport.h"

#include "listingreports.h"

namespace marcora::reports {

using namespace labour;
using namespace listing;

std::optional<ReportDocument> FunctionEventsReport::generate(ListingContext& c, const ReportSelection& sel)
{
    const core::Settings& s = c.ctx.settings;
    QList<EmployeeRow> emps;
    QHash<int, QString> functions;
    // Missing employees or function names end the report with no document.
    if (!c.employees(sel, emps) || !c.data.functionNames(functions))
        return std::nullopt;
    if (emps.isEmpty())
        return c.noData();
    ReportBuilder builder(ListingReports::title(2060), false, c.ctx.build);
    const qreal w = builder.width();
    const QString heading = QStringLiteral("Lista de eventos de deslice de tarjeta con función");
    builder.setTitleBand(titleBand(heading, sel, c.ctx, w));
    builder.setPageHeader(pageHeader(heading, sel, w));
    const qreal mono = 7.5;
    builder.setColumns(eventColumns());
    QList<EventRow> events;
    for (const EmployeeRow& e : std::as_const(emps)) {
        // The events list is refilled for each employee, and a failed read aborts the whole
        // report.
        if (!c.data.events(sel, e.id, 2, events))
            return std::nullopt;
        Band h(20);
        h.line(0, 3, w, 3);
        h.text(0, 6, 62, 12, QStringLiteral("Núm. Tarjeta:"), Band::kLeft, 8);
        h.text(62, 6, 60, 12, e.iid, Band::kLeft, 8, true);
        h.text(124, 6, 62, 12, QStringLiteral("Núm. Nómina:"), Band::kLeft, 8);
        h.text(186, 6, 50, 12, e.iid2, Band::kLeft, 8, true);
        h.text(238, 6, 40, 12, QStringLiteral("Nombre:"), Band::kLeft, 8);
        h.text(278, 6, 170, 12, e.full, Band::kLeft, 8, true);
        h.text(448, 6, w - 448, 12, e.depName, Band::kRight, 8, true);
        constexpr qreal kFooterHeight = 16;
        // Each employee's data header is drawn only once; the continuation band set next stands in
        // for it on later pages.
        builder.add(h, 24);
        builder.setRepeatHeader(continuationBand(e.iid, e.full, w));
        QDate prev;
        // An employee with no events still gets a notice line and a footer that counts 0.
        if (events.isEmpty()) {
            Band b(12);
            b.mono(0, 0, w, 12, QStringLiteral("(No hay eventos con funciones en el período)"), mono);
            builder.add(b, kFooterHeight);
        }
        for (int i = 0; i < events.size(); ++i) {
            const EventRow& ev = events[i];
            // The date is written only when it differs from the previous line, and later events of
            // the same day start with kContinuation. prev starts invalid, so each employee's first
            // event always shows its date.
            QString line = ev.date != prev
                               ? spanish().toString(ev.date, QStringLiteral("dd/MMM/yyyy")) + QLatin1Char(':')
                               : kContinuation;
            prev = ev.date;
            line += QStringLiteral("   ") + clockTime(ev.time, s) + QStringLiteral(" [") +
                    QStringLiteral("%1").arg(ev.function, 2, 10, QLatin1Char('0')) + QLatin1Char(' ') +
                    functions.value(ev.function, QStringLiteral("(Desconocida)")) + QLatin1Char(']');
            Band b(11);
            b.mono(0, 0, w, 11, line, mono);
            // The footer's height goes with the last event line and 0 with the others, the same
            // value the empty-notice line passes.
            builder.add(b, i + 1 == events.size() ? kFooterHeight : 0);
            builder.record(employeeCells(e) +
                           QStringList{ev.date.toString(QStringLiteral("dd/MM/yyyy")), clockTime(ev.time, s),
                                       QString::number(ev.function),
                                       functions.value(ev.function, QStringLiteral("(Desconocida)"))});
        }
        // The repeating continuation band is cleared before the footer, so the next employee
        // starts without it.
        builder.setRepeatHeader(std::nullopt);
        Band f(kFooterHeight);
        f.text(0, 2, w, 12, QStringLiteral("%1 Eventos Totales con Función.").arg(events.size()), Band::kLeft,
               8, true);
        builder.add(f);
    }
    return builder.finish();
}

} // namespace marcora::reports
