#pragma once

#include "analysis/daytrace.h"

#include <QWidget>

class QPainter;

namespace marcora::ui {

// The picture of an explained day: an hour axis (a day, or two when the schedule ends the next
// day) with the capture range, the schedule and its meal, the time worked, lateness, early exit
// and time outside the schedule as coloured bars, and the punches as marks, the ones not taken
// in another colour.
class DayTimeline : public QWidget
{
    Q_OBJECT
public:
    explicit DayTimeline(QWidget* parent = nullptr);

    void setTrace(const analysis::DayTrace& trace);
    const analysis::DayTrace& trace() const { return m_trace; }

    // Draws the picture into `area`; the same drawing serves the screen, printing, PNG and PDF.
    void paint(QPainter& p, const QRectF& area) const;

    QSize sizeHint() const override { return {900, 250}; }
    QSize minimumSizeHint() const override { return {480, 220}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    analysis::DayTrace m_trace;
};

} // namespace marcora::ui
