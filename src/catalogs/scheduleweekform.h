#pragma once

#include "scheduleproblem.h"
#include "schedulerecord.h"

#include "core/domainkinds.h"

#include <QString>
#include <array>
#include <optional>

namespace marcora::catalogs {

// The boxes of a day that the normal and the extended editors both show.
struct WeekDayForm
{
    bool checked = false;
    bool hor = false; // counted by hours: `entry` holds the length and the other times are unused
    bool opc = false;
    QString entry;
    QString exit;
    QString mealOut;
    QString mealIn;

    // A working day with an entry and an exit time.
    bool isShift() const { return checked && !hor; }
};

// The name, meal, tolerance and option fields of the normal and extended editors.
struct WeekScheduleFields
{
    QString name;
    bool meal = true;
    QString tolerance = QStringLiteral("10");
    QString mealTolerance = QStringLiteral("10");
    int missES = 1;
    int missEX = 1;
    int missRE = 1;
    int missHR = 1;

protected:
    // Takes the stored fields the editor can show: "too few events" up to `lastES`, "too many" up
    // to `lastEX`; a code the editor does not offer leaves the default.
    void readFields(const ScheduleRecord& rec, core::PunchPolicy lastES, core::PunchPolicy lastEX);
    // Writes the fields of schedule kind `type` and empties the overtime-window columns.
    void writeFields(ScheduleRecord& rec, int type) const;
    // Name, both tolerances; a missing name brings `namePage` forward.
    ScheduleProblem checkFields(ScheduleProblem::Page namePage) const;
};

namespace schedule {

// A shift in seconds from the day's midnight, with its break when both ends are given.
struct ShiftTimes
{
    int entry = 0;
    int exit = 0;
    std::optional<int> mealOut;
    std::optional<int> mealIn;
};

// The entry of a working day and the exit of a shift must be times.
ScheduleProblem checkDayTimes(const WeekDayForm& d, int i, ScheduleProblem::Page page);
// Entry before exit and the break inside the shift; `day` names the day in the messages.
ScheduleProblem checkShiftOrder(const ShiftTimes& t, int i, const QString& day, ScheduleProblem::Page page);

// Reads the shared boxes of day `r`; true when it is a shift, whose break the kind reads.
bool readDay(const ScheduleDayRecord& r, WeekDayForm& d);
// Writes the shared columns of a day (a day off empties its times); true when it is a shift, whose
// break the kind writes.
bool writeDay(const WeekDayForm& d, ScheduleDayRecord& r);

// Whole minutes 0 to 59 of a validated tolerance as the time 00:mm.
int toleranceSeconds(const QString& text);
// The time message of the normal and extended editors.
QString timeMessage();

} // namespace schedule

// A week of `Day`s (the shared boxes plus the kind's own) and the loops over it both kinds run.
template <class Day> struct WeekScheduleForm : WeekScheduleFields
{
    std::array<Day, 7> days;

protected:
    // At least one working day.
    ScheduleProblem checkAnyDay(ScheduleProblem::Page page) const
    {
        for (const Day& d : days)
            if (d.checked)
                return {};
        return {
            QStringLiteral("Error: Necesita seleccionar cuando menos un día de la semana como laborable.."),
            ScheduleProblem::Field::Day, 0, page};
    }

    // The entry of each working day and the exit of each shift must be times; `breakCheck(i, day)`
    // then checks the break boxes of a shift as the kind requires.
    template <class BreakCheck>
    ScheduleProblem checkWeekTimes(ScheduleProblem::Page page, BreakCheck breakCheck) const
    {
        for (int i = 0; i < 7; ++i) {
            const Day& d = days[size_t(i)];
            if (!d.checked)
                continue;
            if (auto p = schedule::checkDayTimes(d, i, page); !p.ok())
                return p;
            if (!d.hor)
                if (auto p = breakCheck(i, d); !p.ok())
                    return p;
        }
        return {};
    }
};

} // namespace marcora::catalogs
