#pragma once

#include "scheduleweekform.h"

namespace marcora::catalogs {

// What the normal (type 1) schedule editor holds, as typed.
struct NormalScheduleForm : WeekScheduleForm<WeekDayForm>
{
    using Day = WeekDayForm;

    // The editor opens on marking a day with a missing event as not worked.
    NormalScheduleForm() { missHR = 2; }

    // Add mode: Monday to Friday working, everything else as the editor opens.
    static NormalScheduleForm defaults();
    static NormalScheduleForm fromRecord(const ScheduleRecord& rec);

    // The checks in the editor's order; stops at the first failure.
    ScheduleProblem validate() const;
    // Writes the fields of a normal schedule into `rec` (a loaded row or an empty one).
    void applyTo(ScheduleRecord& rec) const;
};

} // namespace marcora::catalogs
