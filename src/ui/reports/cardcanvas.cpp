/*
 * Draws one card template at true size times the zoom, inside a fixed pixel margin, and turns
 * mouse and key input into changes it makes in place through the layout pointer it was given. Card
 * coordinates are points: scale() gives device pixels per point, and toWidget and toCard map
 * between the two spaces. A press snapshots the layout and the selected rectangles, each move
 * recomputes those rectangles from the snapshot, and the release emits edited with the snapshot
 * only if something changed. Key nudges and deletion emit edited at once. The drawing itself is
 * left to CardDocument::paintCard.
 */
#include "cardcanvas.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

namespace marcora::ui {

namespace {

constexpr qreal kMargin = 16; // pixels around the card
constexpr qreal kHandle = 7;  // handle size in pixels

using reports::CardElement;

// For example, a horizontal line of height 0 at y = 50 gets a box from 48.5 to 51.5; the selection
// marks in paintEvent use the same box.
QRectF normalizedBox(const CardElement& e)
{
    // A line's box may be flat or run backwards; its hit area is at least a few points thick.
    QRectF r = e.rect.normalized();
    if (r.width() < 3)
        r.adjust(-1.5, 0, 1.5, 0);
    if (r.height() < 3)
        r.adjust(0, -1.5, 0, 1.5);
    return r;
}

} // namespace

CardCanvas::CardCanvas(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("cnv_Card"));
    // Strong focus lets the arrow and Delete keys reach keyPressEvent; mouse tracking delivers
    // moves with no button held, so the cursor can change over the handle.
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(true);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(0x80, 0x80, 0x80));
    setPalette(pal);
}

void CardCanvas::setPreviewRow(const reports::CardRow* row)
{
    m_preview = row;
    update();
}

void CardCanvas::setZoom(int percent)
{
    // The zoom is clamped to 25–800 %, and resizing to the new hint lets a scroll area around the
    // widget follow it.
    m_zoom = qBound(25, percent, 800);
    updateGeometry();
    resize(sizeHint());
    update();
}

void CardCanvas::setSelection(const QList<int>& items)
{
    m_selection = items;
    update();
    emit selectionChanged();
}

qreal CardCanvas::scale() const
{
    // At 96 dpi and 200 % zoom: 96 / 72 × 2 ≈ 2.67 pixels per point.
    return logicalDpiX() / 72.0 * m_zoom / 100.0;
}

QPointF CardCanvas::toWidget(const QPointF& p) const
{
    return QPointF(kMargin, kMargin) + p * scale();
}

QPointF CardCanvas::toCard(const QPointF& p) const
{
    return (p - QPointF(kMargin, kMargin)) / scale();
}

QSize CardCanvas::sizeHint() const
{
    if (!m_layout)
        return QSize(200, 100);
    const QSizeF s = m_layout->cardSize * scale();
    // The +1 keeps the truncation to int from cutting off the last fractional pixel.
    return QSize(int(s.width() + 2 * kMargin + 1), int(s.height() + 2 * kMargin + 1));
}

void CardCanvas::paintEvent(QPaintEvent*)
{
    if (!m_layout)
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing, true);
    const qreal s = scale();
    const QRectF card(QPointF(kMargin, kMargin), m_layout->cardSize * s);
    p.fillRect(card.translated(3, 3), QColor(0, 0, 0, 60));
    p.fillRect(card, Qt::white);

    // The names row: each field shows its own name (a barcode, a sample code).
    if (!m_preview) {
        // Rebuilt on each paint, so it follows field changes; a field named X shows as [X].
        m_names.values.clear();
        for (const CardElement& e : m_layout->items)
            if (!e.field.isEmpty())
                m_names.values.insert(e.field, QLatin1Char('[') + e.field + QLatin1Char(']'));
    }
    p.save();
    p.translate(card.topLeft());
    p.scale(s / 10.0, s / 10.0); // the card painter draws in tenths of a point
    reports::CardDocument::paintCard(p, *m_layout, m_preview ? *m_preview : m_names, true);
    p.restore();
    // When no outline is printed, a dotted rectangle still shows where the card ends.
    if (!m_layout->frame) {
        QPen outline(QColor(0x40, 0x40, 0xC0));
        outline.setStyle(Qt::DotLine);
        p.setPen(outline);
        p.setBrush(Qt::NoBrush);
        p.drawRect(card);
    }

    QPen sel(QColor(0x20, 0x60, 0xE0));
    sel.setStyle(Qt::DashLine);
    for (int i : m_selection) {
        if (i < 0 || i >= m_layout->items.size())
            continue;
        const QRectF r(toWidget(normalizedBox(m_layout->items[i]).topLeft()),
                       normalizedBox(m_layout->items[i]).size() * s);
        p.setPen(sel);
        p.setBrush(Qt::NoBrush);
        p.drawRect(r);
        // This filled square on the bottom-right corner is the resize handle that onHandle tests
        // for.
        p.fillRect(QRectF(r.bottomRight() - QPointF(kHandle / 2, kHandle / 2), QSizeF(kHandle, kHandle)),
                   QColor(0x20, 0x60, 0xE0));
    }
}

int CardCanvas::hitTest(const QPointF& pt) const
{
    // Walks from last to first, so where boxes overlap the later item wins; -1 means empty space.
    for (int i = int(m_layout->items.size()) - 1; i >= 0; --i)
        if (normalizedBox(m_layout->items[i]).contains(pt))
            return i;
    return -1;
}

bool CardCanvas::onHandle(const QPointF& pt) const
{
    // The tolerance is kHandle pixels turned into points: 7 / 2.67 ≈ 2.6 at 200 % and 96 dpi.
    const qreal tol = kHandle / scale();
    for (int i : m_selection)
        if (i >= 0 && i < m_layout->items.size()) {
            const QPointF corner = normalizedBox(m_layout->items[i]).bottomRight();
            if (qAbs(pt.x() - corner.x()) <= tol && qAbs(pt.y() - corner.y()) <= tol)
                return true;
        }
    return false;
}

void CardCanvas::mousePressEvent(QMouseEvent* e)
{
    if (!m_layout || e->button() != Qt::LeftButton)
        return;
    setFocus();
    const QPointF pt = toCard(e->position());
    // Snapshot for undo; mouseReleaseEvent compares the layout against it.
    m_before = *m_layout;
    m_dragStart = pt;
    // Resizing needs exactly one selected element; with more, a press on a handle counts as a
    // plain click.
    if (m_selection.size() == 1 && onHandle(pt)) {
        m_drag = Drag::Resize;
    } else {
        const int hit = hitTest(pt);
        QList<int> sel = m_selection;
        if (e->modifiers() & Qt::ControlModifier) {
            if (hit >= 0) {
                if (sel.contains(hit))
                    sel.removeAll(hit);
                else
                    sel.append(hit);
            }
        } else if (hit < 0) {
            sel.clear();
        } else if (!sel.contains(hit)) {
            sel = {hit};
        }
        if (sel != m_selection)
            setSelection(sel);
        m_drag = hit >= 0 && sel.contains(hit) ? Drag::Move : Drag::None;
    }
    m_startRects.clear();
    // Parallel to m_selection: entry k is the rectangle of item m_selection[k] at the press.
    for (int i : m_selection)
        m_startRects.append(m_layout->items[i].rect);
}

void CardCanvas::mouseMoveEvent(QMouseEvent* e)
{
    if (!m_layout)
        return;
    const QPointF pt = toCard(e->position());
    if (m_drag == Drag::None) {
        setCursor(onHandle(pt) && m_selection.size() == 1 ? Qt::SizeFDiagCursor : Qt::ArrowCursor);
        return;
    }
    // The offset is measured from the press and applied to the start rectangles, so rounding does
    // not build up over a drag.
    const QPointF d = pt - m_dragStart;
    for (int k = 0; k < m_selection.size(); ++k) {
        QRectF r = m_startRects[k];
        if (m_drag == Drag::Move)
            r.translate(d);
        else
            r.setSize(QSizeF(qMax(m_layout->items[m_selection[k]].type == CardElement::Type::Line ? 0.0 : 2.0,
                                  r.width() + d.x()),
                             qMax(m_layout->items[m_selection[k]].type == CardElement::Type::Line ? 0.0 : 2.0,
                                  r.height() + d.y())));
        // Snapped to half points: 10.3 gives qRound(20.6) / 2 = 10.5. Resizing pulls the
        // bottom-right corner and keeps boxes at least 2 points wide and high, lines at least 0.
        m_layout->items[m_selection[k]].rect =
            QRectF(qRound(r.x() * 2) / 2.0, qRound(r.y() * 2) / 2.0, qRound(r.width() * 2) / 2.0,
                   qRound(r.height() * 2) / 2.0);
    }
    update();
}

void CardCanvas::mouseReleaseEvent(QMouseEvent*)
{
    // A click without movement leaves the layout equal to the snapshot and records nothing.
    if (m_drag != Drag::None && m_layout && !(m_before == *m_layout))
        emit edited(m_before);
    m_drag = Drag::None;
}

void CardCanvas::moveSelection(const QPointF& delta)
{
    const reports::CardTemplate before = *m_layout;
    for (int i : m_selection)
        m_layout->items[i].rect.translate(delta);
    update();
    // Each nudge is its own edit, without the snapping a drag applies.
    emit edited(before);
}

void CardCanvas::keyPressEvent(QKeyEvent* e)
{
    if (!m_layout || m_selection.isEmpty()) {
        QWidget::keyPressEvent(e);
        return;
    }
    const qreal step = (e->modifiers() & Qt::ShiftModifier) ? 5 : 1;
    switch (e->key()) {
    case Qt::Key_Left:
        moveSelection(QPointF(-step, 0));
        break;
    case Qt::Key_Right:
        moveSelection(QPointF(step, 0));
        break;
    case Qt::Key_Up:
        moveSelection(QPointF(0, -step));
        break;
    case Qt::Key_Down:
        moveSelection(QPointF(0, step));
        break;
    case Qt::Key_Delete:
    case Qt::Key_Backspace: {
        const reports::CardTemplate before = *m_layout;
        QList<int> sel = m_selection;
        // Removing from the highest index down keeps the lower ones valid: selection {1, 3}
        // removes item 3, then item 1.
        std::sort(sel.begin(), sel.end(), std::greater<int>());
        for (int i : sel)
            m_layout->items.removeAt(i);
        // Cleared before edited is emitted, because the designer's handler reads the selection.
        setSelection({});
        emit edited(before);
        break;
    }
    default:
        QWidget::keyPressEvent(e);
    }
}

} // namespace marcora::ui
