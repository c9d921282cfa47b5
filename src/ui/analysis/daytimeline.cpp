/*
 * Draws an analysis::DayTrace as a chart: a title, five labelled rows over an hour axis, and a
 * colour legend. setTrace keeps a copy and schedules a repaint. Both paintEvent and outside
 * callers go through paint, which uses only the given painter and rectangle. That lets the same
 * drawing serve the screen, the PNG image and paged output. Times in seconds from 0 to axisEnd()
 * map linearly onto the width between the row-label column and a right margin.
 */
#include "daytimeline.h"

#include <QPainter>
#include <QPainterPath>

namespace marcora::ui {

using analysis::PunchFate;
using analysis::TraceSpan;

namespace {

const QColor kRange(0xe4, 0xe7, 0xeb);
const QColor kSchedule(0x3b, 0x6e, 0xb5);
const QColor kMeal(0xa9, 0xc4, 0xe8);
const QColor kWorked(0x3f, 0x9b, 0x4f);
const QColor kDelay(0xd6, 0x3a, 0x2f);
const QColor kTolerance(0xf0, 0xa8, 0x30);
const QColor kEarly(0x9c, 0x3f, 0xb0);
const QColor kOutside(0xe0, 0x7b, 0x1a);
const QColor kKept(0x1f, 0x5f, 0x2a);
const QColor kDropped(0xc0, 0x30, 0x30);

QColor spanColour(const TraceSpan& s)
{
    switch (s.kind) {
    case TraceSpan::Kind::CaptureRange:
        return kRange;
    case TraceSpan::Kind::Schedule:
        return kSchedule;
    case TraceSpan::Kind::Meal:
        return kMeal;
    case TraceSpan::Kind::Worked:
        return kWorked;
    case TraceSpan::Kind::Delay:
        // Delay spans are split by label: exactly "Retardo" is drawn in the delay colour, and any
        // other label in the tolerance colour.
        return s.label == QLatin1String("Retardo") ? kDelay : kTolerance;
    case TraceSpan::Kind::Early:
        return kEarly;
    case TraceSpan::Kind::BeforeEntry:
    case TraceSpan::Kind::AfterExit:
        return kOutside;
    }
    // Reached only for a kind value outside the listed cases.
    return Qt::gray;
}

// The row a span is drawn in: 0 capture range, 1 schedule, 2 worked, 3 incidents.
int spanRow(TraceSpan::Kind k)
{
    // Delay, Early, BeforeEntry and AfterExit all fall to the default and share row 3; the events
    // row (4) holds only punches.
    switch (k) {
    case TraceSpan::Kind::CaptureRange:
        return 0;
    case TraceSpan::Kind::Schedule:
    case TraceSpan::Kind::Meal:
        return 1;
    case TraceSpan::Kind::Worked:
        return 2;
    default:
        return 3;
    }
}

} // namespace

DayTimeline::DayTimeline(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("wdg_Timeline"));
    // Declaring the paint opaque holds because paint fills its whole area white before drawing.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void DayTimeline::setTrace(const analysis::DayTrace& trace)
{
    m_trace = trace;
    update();
}

void DayTimeline::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    paint(p, rect());
}

void DayTimeline::paint(QPainter& p, const QRectF& area) const
{
    // Saving and restoring leaves the caller's pen and font as they were, which matters when paint
    // is one step of a larger page.
    p.save();
    p.fillRect(area, Qt::white);
    const QFontMetricsF fm(p.font());
    const qreal lh = fm.height();
    // The label column is as wide as the longest row label, "Incidencias", plus 16.
    const qreal left = area.left() + fm.horizontalAdvance(QStringLiteral("Incidencias")) + 16;
    const qreal right = area.right() - 12;
    const qreal top = area.top() + lh + 6;
    const int end = m_trace.axisEnd();
    const qreal width = std::max<qreal>(1, right - left);
    // Seconds are clamped to [0, end], so spans reaching past the axis are pinned to its edges.
    // For example, with end 86400 and width 1000, 43200 maps to left + 500.
    const auto x = [&](int seconds) { return left + width * std::clamp(seconds, 0, end) / end; };

    // Title.
    QString title = m_trace.date.toString(QStringLiteral("dd/MM/yyyy"));
    if (!m_trace.scheduleName.isEmpty())
        title += QStringLiteral("  ·  ") + m_trace.scheduleName;
    if (!m_trace.analysis.isEmpty())
        title += QStringLiteral("  ·  ") + m_trace.analysis;
    p.setPen(Qt::black);
    p.drawText(QRectF(area.left() + 4, area.top() + 2, area.width() - 8, lh),
               Qt::AlignLeft | Qt::AlignVCenter, title);

    // Rows.
    const QStringList rows{QStringLiteral("Rango"), QStringLiteral("Horario"), QStringLiteral("Laborado"),
                           QStringLiteral("Incidencias"), QStringLiteral("Eventos")};
    // Below the rows: the hour labels, "día siguiente" and two lines of legend.
    const qreal rowH =
        std::max<qreal>(lh + 6, (area.height() - (top - area.top()) - 4 * lh - 20) / rows.size());
    const auto rowTop = [&](int r) { return top + r * rowH; };
    for (int r = 0; r < rows.size(); ++r) {
        // Odd rows get a faint shade so the rows stay apart.
        if (r % 2)
            p.fillRect(QRectF(area.left(), rowTop(r), area.width(), rowH), QColor(0xf7, 0xf7, 0xf9));
        p.setPen(Qt::darkGray);
        p.drawText(QRectF(area.left() + 4, rowTop(r), left - area.left() - 8, rowH),
                   Qt::AlignLeft | Qt::AlignVCenter, rows[r]);
    }
    // The axis and hour labels begin right below the last row.
    const qreal axisY = rowTop(rows.size());

    // Hour grid and labels.
    const int stepHours = end > 86400 ? 2 : 1;
    for (int h = 0; h * 3600 <= end; h += stepHours) {
        const qreal gx = x(h * 3600);
        // Midnight lines (h a multiple of 24) are darker and thicker, marking where each day
        // starts.
        p.setPen(
            QPen(h % 24 == 0 ? QColor(0x80, 0x80, 0x80) : QColor(0xdd, 0xdd, 0xdd), h % 24 == 0 ? 1.5 : 1));
        p.drawLine(QPointF(gx, top), QPointF(gx, axisY));
        // On a two-day axis a label appears every fourth hour; on one day every hour. Labels show
        // h % 24, so the next day counts from 00 again.
        if (h % (stepHours * 2) == 0 || end <= 86400) {
            p.setPen(Qt::black);
            const QString label = QStringLiteral("%1").arg(h % 24, 2, 10, QLatin1Char('0'));
            p.drawText(QRectF(gx - 15, axisY + 2, 30, lh), Qt::AlignCenter, label);
        }
    }
    if (end > 86400) {
        p.setPen(Qt::darkGray);
        p.drawText(QRectF(x(86400) + 4, axisY + lh + 2, 200, lh), Qt::AlignLeft,
                   QStringLiteral("día siguiente"));
    }

    // Spans.
    for (const TraceSpan& s : m_trace.spans) {
        // Empty or reversed spans are skipped.
        if (s.to <= s.from)
            continue;
        const int r = spanRow(s.kind);
        // Meal bars use more padding, so they show as a thinner band inside the schedule row.
        const qreal pad = s.kind == TraceSpan::Kind::Meal ? rowH * 0.3 : rowH * 0.2;
        // A width of at least 2 keeps very short spans visible.
        QRectF box(x(s.from), rowTop(r) + pad, std::max<qreal>(2, x(s.to) - x(s.from)), rowH - 2 * pad);
        p.fillRect(box, spanColour(s));
    }

    // Punches: a tick across the rows and a mark in the events row.
    const int eventsRow = rows.size() - 1;
    for (const analysis::TracedPunch& pu : m_trace.punches) {
        // Unlike spans, punches outside the axis are left out rather than pinned to an edge.
        if (pu.position < 0 || pu.position > end)
            continue;
        // A kept punch gets a solid tick and a filled triangle; any other fate gets a dotted tick
        // and an X.
        const bool kept = pu.fate == PunchFate::Kept;
        const QColor c = kept ? kKept : kDropped;
        const qreal px = x(pu.position);
        p.setPen(QPen(c, 1, kept ? Qt::SolidLine : Qt::DotLine));
        p.drawLine(QPointF(px, top), QPointF(px, rowTop(eventsRow) + 2));
        const qreal cy = rowTop(eventsRow) + rowH / 2;
        // The mark's half-size is at most 6 and at most a third of the row height.
        const qreal s = std::min<qreal>(6, rowH / 3);
        QPainterPath mark;
        if (kept) {
            mark.moveTo(px, cy - s);
            mark.lineTo(px + s, cy + s);
            mark.lineTo(px - s, cy + s);
            mark.closeSubpath();
            p.fillPath(mark, c);
        } else {
            p.setPen(QPen(c, 2));
            p.drawLine(QPointF(px - s, cy - s), QPointF(px + s, cy + s));
            p.drawLine(QPointF(px - s, cy + s), QPointF(px + s, cy - s));
        }
    }

    // Legend.
    struct Key
    {
        QColor colour;
        QString text;
    };
    const Key keys[] = {{kRange, QStringLiteral("Rango de captura")},
                        {kSchedule, QStringLiteral("Horario")},
                        {kMeal, QStringLiteral("Comida")},
                        {kWorked, QStringLiteral("Laborado")},
                        {kDelay, QStringLiteral("Retardo")},
                        {kTolerance, QStringLiteral("Tolerancia")},
                        {kEarly, QStringLiteral("Salida anticipada")},
                        {kOutside, QStringLiteral("Fuera del horario")},
                        {kKept, QStringLiteral("Evento tomado")},
                        {kDropped, QStringLiteral("Evento descartado")}};
    qreal lx = area.left() + 4;
    // The legend starts two lines below the axis, clearing the hour labels and the "día siguiente"
    // note.
    qreal ly = axisY + 2 * lh + 4;
    for (const Key& k : keys) {
        const qreal w = 14 + 4 + fm.horizontalAdvance(k.text) + 14;
        // Each key needs a 14-wide swatch, a 4 gap, its text and 14 spacing; a key that would pass
        // the right edge wraps to a new line.
        if (lx + w > area.right()) {
            lx = area.left() + 4;
            ly += lh + 2;
        }
        p.fillRect(QRectF(lx, ly + lh * 0.2, 14, lh * 0.6), k.colour);
        p.setPen(Qt::black);
        p.drawText(QRectF(lx + 18, ly, w, lh), Qt::AlignLeft | Qt::AlignVCenter, k.text);
        lx += w;
    }
    p.restore();
}

} // namespace marcora::ui
