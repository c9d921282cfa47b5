#pragma once

#include "reports/carddocument.h"

#include <QList>
#include <QWidget>

namespace marcora::ui {

// The card designer's drawing surface: one card at true size times the zoom, its elements drawn
// as they print (with the preview employee's data, or the field names), the selection marked
// with handles. Click selects (Ctrl adds), dragging moves, the corner handle resizes, the arrow
// keys nudge (Shift: 5 points), Delete removes. Every finished change is reported with the
// layout as it was before, for undo.
class CardCanvas : public QWidget
{
    Q_OBJECT
public:
    explicit CardCanvas(QWidget* parent = nullptr);

    void setLayoutRef(reports::CardTemplate* layout) { m_layout = layout; }
    // The data drawn on the card; nullptr draws each field's name.
    void setPreviewRow(const reports::CardRow* row);
    void setZoom(int percent);
    int zoom() const { return m_zoom; }

    const QList<int>& selection() const { return m_selection; }
    void setSelection(const QList<int>& items);
    // Points per device pixel and back, for tests that drag with QTest.
    QPointF toWidget(const QPointF& cardPoint) const;
    QPointF toCard(const QPointF& widgetPoint) const;
    QSize sizeHint() const override;

signals:
    void selectionChanged();
    // The layout changed; `before` is how it was.
    void edited(const reports::CardTemplate& before);

protected:
    void paintEvent(QPaintEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    qreal scale() const; // device pixels per point
    int hitTest(const QPointF& cardPoint) const;
    bool onHandle(const QPointF& cardPoint) const;
    void moveSelection(const QPointF& delta);

    reports::CardTemplate* m_layout = nullptr;
    const reports::CardRow* m_preview = nullptr;
    reports::CardRow m_names;
    int m_zoom = 200;
    QList<int> m_selection;
    enum class Drag { None, Move, Resize } m_drag = Drag::None;
    QPointF m_dragStart;
    reports::CardTemplate m_before;
    QList<QRectF> m_startRects;
};

} // namespace marcora::ui
