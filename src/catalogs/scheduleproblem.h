#pragma once

#include <QString>

namespace marcora::catalogs {

// The first failed check of a schedule editor: the message to show (empty when all passed),
// the box that takes the focus and the day it belongs to.
struct ScheduleProblem
{
    enum class Field {
        None,
        Name,
        Tolerance,
        MealTolerance,
        Day,   // the day's check box
        Entry, // entry (or hours) box of the day
        Exit,
        MealOut,
        MealIn,
        RangeBegin,
        RangeEnd,
        AutoRanges,
        OvertimeFlags,
        MinLimit,
        MaxLimit,
        DateFrom,
    };
    // Which page the editor brings forward with the message.
    enum class Page { None, Schedule, Tolerance, Ranges };

    QString message;
    Field field = Field::None;
    int day = -1; // 0 Monday .. 6 Sunday, -1 when the field is not a day's
    Page page = Page::None;

    bool ok() const { return message.isEmpty(); }
    static ScheduleProblem none() { return {}; }
};

} // namespace marcora::catalogs
