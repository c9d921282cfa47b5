#pragma once

#include "scheduleweekform.h"

namespace marcora::catalogs {

// A day of the extended editor: the shared boxes, the next-day flags, the break given as a length
// and the range of clock events that belongs to the day.
struct ExtendedScheduleDay : WeekDayForm
{
    bool mealHor = false;     // the break is given as a length in mealOut
    bool exitNext = false;    // N
    bool mealOutNext = false; // NMS
    bool mealInNext = false;  // NME
    bool rangeNext = false;   // RN
    QString rangeBegin;
    QString rangeEnd;
    QString status;
    bool statusRed = false;
};

// What the extended (type 3) schedule editor holds, as typed, with the event ranges and the
// status of their automatic determination.
struct ExtendedScheduleForm : WeekScheduleForm<ExtendedScheduleDay>
{
    using Day = ExtendedScheduleDay;

    bool autoRanges = true;

    // Add mode, after the first range determination has run on the blank shifts.
    static ExtendedScheduleForm defaults();
    static ExtendedScheduleForm fromRecord(const ScheduleRecord& rec);

    // The checks with messages, in order; `messages` false is the silent run of the range
    // determination (no name, tolerance or break checks).
    ScheduleProblem validate(bool messages = true) const;
    // Fills the range boxes and statuses; false when no valid ranges could be worked out.
    bool determineRanges();
    // The range checks, with the message for automatic or manual ranges.
    ScheduleProblem validateRanges() const;
    // The whole sequence of a save: checks, determination (when automatic), range checks.
    ScheduleProblem checkForSave();
    // Writes the fields of an extended schedule; a break start without its end cannot be written
    // and gives the problem instead (nothing is changed then).
    ScheduleProblem applyTo(ScheduleRecord& rec) const;

    static QString statusDefault() { return QStringLiteral("Valor por omisión"); }
};

} // namespace marcora::catalogs
