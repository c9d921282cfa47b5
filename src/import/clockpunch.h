#pragma once

#include <QDate>

namespace marcora::import {

// One punch as a clock line holds it. `time` is seconds since midnight (whole minutes for
// clock files); `function` is the code pressed at the clock, 0 when none.
struct ClockPunch
{
    qint64 card = 0;
    QDate date;
    int time = 0;
    int function = 0;

    // The value stored in Event.EvFunction: codes 0 and 1 are plain punches, kept as null.
    bool storesFunction() const { return function > 1; }

    bool operator==(const ClockPunch&) const = default;
};

} // namespace marcora::import
