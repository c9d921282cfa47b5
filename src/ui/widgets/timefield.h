#pragma once

#include <QLineEdit>
#include <optional>

namespace marcora::ui {

// The one box for a time of day. It takes digits, ":" and, on the 12-hour clock, the "am"/"pm"
// marker in any case; any other key is refused as it is typed, so a letter never waits for the
// save to be found. A half-typed time ("8:", "08:3") is let through for the save's own check to
// name, as a blank box (or one holding only ":") is.
class TimeField : public QLineEdit
{
    Q_OBJECT
public:
    enum class Clock {
        Both,  // "hh:mm", optionally followed by "am" or "pm"
        Hours, // "hh:mm" on the 24-hour clock, for hours of work and lengths
    };

    explicit TimeField(QWidget* parent = nullptr, Clock clock = Clock::Both);

    Clock clock() const { return m_clock; }
    // Switching to Hours drops a marker already typed.
    void setClock(Clock clock);

    // The typed time in seconds; empty when the box is blank or not a time.
    std::optional<int> time() const;
    // Shows a time through the one formatter (core::FormatClockTime on the 12-hour clock, "hh:mm"
    // on Hours); empty clears the box.
    void setTime(std::optional<int> seconds);

private:
    Clock m_clock;
};

} // namespace marcora::ui
