#pragma once

#include "scheduleproblem.h"
#include "schedulerecord.h"

#include <QString>
#include <array>

namespace marcora::catalogs {

// What the by-hours (type 2) schedule editor holds, as typed.
struct HoursScheduleForm
{
    QString name;
    int missHR = 2;
    std::array<bool, 7> checked{true, true, true, true, true, false, false};
    std::array<QString, 7> hours;

    static HoursScheduleForm defaults() { return {}; }
    static HoursScheduleForm fromRecord(const ScheduleRecord& rec);
    ScheduleProblem validate() const;
    void applyTo(ScheduleRecord& rec) const;
};

} // namespace marcora::catalogs
