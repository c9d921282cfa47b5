/*
 * Formats one employee's clock events as fixed-width text lines and lays them out as report 2000,
 * a signed statement per employee. swipeLines groups events by date, caps each line at
 * kSwipeEvents events and, for option 2, gives each event with a function a line of its own.
 * generate reads the selected employees, builds a header band per employee, adds the statement
 * lines and a footer with total, declaration and signature, and records one data row per event.
 * Before each employee's first page it clears the repeated header, then sets that employee's
 * continuation band for any later pages.
 */
#include "swipereport.h"

#include "listingreports.h"

namespace marcora::reports {

using namespace labour;
using namespace listing;

QStringList SwipeReport::swipeLines(const QList<EventRow>& events, int option,
                                    const QHash<int, QString>& functions, const core::Settings& settings)
{
    // cur is the line being built and inLine counts the events already on it; prev is the date of
    // the previous event (null at first, so the first event always opens a date line).
    QStringList lines;
    QString cur;
    int inLine = 0;
    QDate prev;
    // Flushes cur only when it holds more than whitespace, so the first call (cur still empty)
    // adds nothing, then starts a continuation line that inLine counts from zero.
    auto close = [&] {
        if (!cur.trimmed().isEmpty())
            lines << cur;
        cur = kContinuation;
        inLine = 0;
    };
    for (const EventRow& e : events) {
        const bool hasFunction = e.function != 0;
        // Without a shown function the suffix is seven blanks, so events line up in columns;
        // option 3 always takes this branch because neither branch below matches it.
        QString suffix(7, QLatin1Char(' '));
        const QString code = QStringLiteral("%1").arg(e.function, 2, 10, QLatin1Char('0'));
        if (option == 1 && hasFunction)
            suffix = QStringLiteral(" [") + code + QLatin1Char(']');
        else if (option == 2 && hasFunction)
            suffix = QStringLiteral(" [") + code + QLatin1Char(' ') +
                     functions.value(e.function, QStringLiteral("(Desconocida)")) + QLatin1Char(']');
        // A new date closes the line and starts one headed by the Spanish date, e.g.
        // "05/ene/2024:"; on the same date a full line of kSwipeEvents events moves on to a
        // continuation line.
        if (e.date != prev) {
            close();
            cur = spanish().toString(e.date, QStringLiteral("dd/MMM/yyyy")) + QLatin1Char(':');
            prev = e.date;
        } else if (inLine == kSwipeEvents) {
            close();
        }
        // With number and name the suffix can be long, so such an event goes alone: the line is
        // closed first unless it is still empty (a date line with no events keeps its event), and
        // closed again after it.
        const bool alone = option == 2 && hasFunction;
        if (alone && inLine > 0)
            close();
        cur += QStringLiteral("   ") + clockTime(e.time, settings) + suffix;
        ++inLine;
        if (alone)
            close();
    }
    // Flushes the last line; with no events the result is an empty list.
    close();
    return lines;
}

std::optional<ReportDocument> SwipeReport::generate(ListingContext& c, const ReportSelection& sel,
                                                    const ReportOptions& opt)
{
    const core::Settings& s = c.ctx.settings;
    // Any option outside 0..3 is clamped; function names are read only for option 2, the one that
    // prints them.
    const int option = qBound(0, opt.swipeOption, 3);
    QList<EmployeeRow> emps;
    QHash<int, QString> functions;
    if (!c.employees(sel, emps) || (option == 2 && !c.data.functionNames(functions)))
        return std::nullopt;
    // A failed read ends with no document, while a selection with no employees gives the no-data
    // result instead.
    if (emps.isEmpty())
        return c.noData();
    ReportBuilder builder(ListingReports::title(2000), false, c.ctx.build);
    const qreal w = builder.width();
    const QString heading = QStringLiteral("Reporte de Deslice de Tarjeta");
    builder.setPageHeader(pageHeader(heading, sel, w));
    builder.setColumns(eventColumns());
    // One size for every line so that the continuation lines keep their columns.
    const int timeChars = clockTime(0, s).size();
    // Widest possible line: a 19-character date prefix plus, per event, three blanks, the time and
    // the seven-character suffix.
    const int longest = 19 + kSwipeEvents * (3 + timeChars + 7);
    // Fits that line to the page width, taking a character as about 0.61 of the font size wide,
    // and never above 8 points; e.g. 100 characters on 540 points gives 540/61 ≈ 8.85, so 8 is
    // used.
    const qreal mono = qMin<qreal>(8, w / (longest * 0.61));
    QList<EventRow> events;
    for (const EmployeeRow& e : std::as_const(emps)) {
        // Option 3 asks the data layer for the events with the function left out (flag 1).
        if (!c.data.events(sel, e.id, option == 3 ? 1 : 0, events))
            return std::nullopt;
        Band h = titleBand(heading, sel, c.ctx, w);
        qreal y = h.height;
        auto field = [&](qreal xx, qreal yy, qreal lw, qreal vw, const QString& label, const QString& value) {
            h.text(xx, yy, lw, 12, label, Band::kLeft, 8);
            h.text(xx + lw, yy, vw, 12, value, Band::kLeft, 8, true);
        };
        field(0, y, 90, 80, QStringLiteral("Número de Tarjeta:"), e.iid);
        field(180, y, 90, 80, QStringLiteral("Número de Nómina:"), e.iid2);
        h.text(360, y, w - 360, 12, e.depName, Band::kRight, 8, true);
        y += 14;
        field(0, y, 84, 90, QStringLiteral("Apellido Paterno:"), e.pat);
        field(180, y, 86, 90, QStringLiteral("Apellido Materno:"), e.mat);
        field(360, y, 56, w - 416, QStringLiteral("Nombre(s):"), e.name);
        y += 18;
        h.text(0, y, 200, 12, QStringLiteral("Fecha/Eventos:"), Band::kLeft, 8, true);
        y += 14;
        h.height = y;
        // Clearing the repeated header first keeps the previous employee's continuation band off
        // this employee's first page.
        builder.setRepeatHeader(std::nullopt);
        builder.newPage();
        builder.add(h);
        // A statement that runs over pages names its employee on each, and the declaration and
        // signature stay with the last events.
        builder.setRepeatHeader(continuationBand(e.iid, e.full, w));
        constexpr qreal kFooterHeight = 118;
        const QStringList lines = events.isEmpty()
                                      ? QStringList{QStringLiteral("(No hay eventos en el período)")}
                                      : swipeLines(events, option, functions, s);
        for (const EventRow& ev : std::as_const(events))
            builder.record(employeeCells(e) +
                           QStringList{ev.date.toString(QStringLiteral("dd/MM/yyyy")), clockTime(ev.time, s),
                                       ev.function ? QString::number(ev.function) : QString(),
                                       ev.function ? functions.value(ev.function) : QString()});
        for (int i = 0; i < lines.size(); ++i) {
            Band b(mono * 1.5);
            b.mono(0, 0, w, mono * 1.5, lines[i], mono);
            // The last line asks for the footer's height as extra room, so it moves to a new page
            // with the footer rather than leaving the signature alone.
            builder.add(b, i + 1 == lines.size() ? kFooterHeight : 0);
        }
        Band f(kFooterHeight);
        f.text(0, 6, w, 12, QStringLiteral("%1 Eventos Totales.").arg(events.size()), Band::kLeft, 8, true);
        f.text(0, 26, w, 12,
               QStringLiteral(
                   "Acredito que los eventos enlistados anteriormente han sido realizados por el firmante,"),
               Band::kLeft, 8);
        f.text(0, 38, w, 12,
               QStringLiteral(
                   "a las horas y en los días que se indican, reflejando las entradas y salidas de mi "
                   "jornada laboral."),
               Band::kLeft, 8);
        f.line(w / 2 - 110, 84, w / 2 + 110, 84);
        f.text(w / 2 - 110, 86, 220, 12, QStringLiteral("Firma"), Band::kCenter, 8);
        f.text(w / 2 - 110, 100, 220, 12,
               spanish().toString(c.ctx.printed.date(), QStringLiteral("dddd', 'dd' de 'MMMM' de 'yyyy")),
               Band::kCenter, 8);
        builder.add(f);
    }
    // Clears the continuation band so finish() does not repeat the last employee's header.
    builder.setRepeatHeader(std::nullopt);
    return builder.finish();
}

} // namespace marcora::reports
