/*
 * Computes the shortest line a layout needs, and builds a layout from the user's fixed-position
 * settings.
 */
#include "clocklayout.h"

#include <algorithm>

namespace marcora::import {

int ClockLayout::endPosition() const
{
    // Day, month, hour and minute are two bytes wide, so each ends at its position plus one. In
    // the station layout the function field ends last, at 30 + 2 - 1 = 31.
    int end = IDPos + IDLen - 1;
    end = std::max(end, DayPos + 1);
    end = std::max(end, MonthPos + 1);
    end = std::max(end, YearPos + YearLen - 1);
    end = std::max(end, HourPos + 1);
    end = std::max(end, MinPos + 1);
    if (hasFunction())
        end = std::max(end, FuncPos + FuncLen - 1);
    return end;
}

ClockLayout ClockLayout::fromSettings(const core::Settings& s)
{
    ClockLayout l;
    l.IDPos = s.ImportIDPos;
    l.IDLen = s.ImportIDLen;
    l.DayPos = s.ImportDayPos;
    l.MonthPos = s.ImportMonthPos;
    l.YearPos = s.ImportYearPos;
    l.YearLen = s.ImportYearLen;
    l.HourPos = s.ImportHourPos;
    l.MinPos = s.ImportMinPos;
    l.FuncPos = s.ImportFuncPos;
    l.FuncLen = s.ImportFuncLen;
    return l;
}

} // namespace marcora::import
