/*
 * Implements the normal (type 1) editor on top of the shared week form: reading a row, checking
 * the typed shift and break times, and writing them back. fromRecord and applyTo rely on readDay
 * and writeDay for the shared day boxes and add only the break times. validate runs the shared
 * field and day checks before the per-shift order check, so the ParseTime results it dereferences
 * come from times already found valid.
 */
#include "schedulenormalform.h"

#include "core/timehelpers.h"

namespace marcora::catalogs {

using Field = ScheduleProblem::Field;
using Page = ScheduleProblem::Page;

NormalScheduleForm NormalScheduleForm::defaults()
{
    NormalScheduleForm f;
    for (int i = 0; i < 5; ++i)
        f.days[size_t(i)].checked = true;
    return f;
}

NormalScheduleForm NormalScheduleForm::fromRecord(const ScheduleRecord& rec)
{
    NormalScheduleForm f = defaults();
    // Only "too few events" codes up to MarkWorked and "too many" codes up to TakeAvailable are
    // taken; other stored codes keep the defaults.
    f.readFields(rec, core::PunchPolicy::MarkWorked, core::PunchPolicy::TakeAvailable);
    for (int i = 0; i < 7; ++i) {
        const ScheduleDayRecord& r = rec.days[size_t(i)];
        Day& d = f.days[size_t(i)];
        // Each day is reset so the Monday-to-Friday checks from defaults do not survive; only days
        // the row marks as worked become checked.
        d = Day{};
        // readDay returns true only for a worked day that is not counted by hours; the break is
        // read only then, and only when the schedule has a meal.
        if (schedule::readDay(r, d) && f.meal) {
            if (r.MS)
                d.mealOut = schedule::clockText(*r.MS);
            if (r.ME)
                d.mealIn = schedule::clockText(*r.ME);
        }
    }
    return f;
}

ScheduleProblem NormalScheduleForm::validate() const
{
    if (auto p = checkFields(Page::None); !p.ok())
        return p;
    if (auto p = checkAnyDay(Page::None); !p.ok())
        return p;
    // A break is checked once either of its boxes is filled.
    const auto breakTimes = [this](int i, const Day& d) -> ScheduleProblem {
        if (!meal || (schedule::isBlank(d.mealOut) && schedule::isBlank(d.mealIn)))
            return {};
        if (!core::IsValidTime(d.mealOut))
            return {schedule::timeMessage(), Field::MealOut, i, Page::None};
        if (!core::IsValidTime(d.mealIn))
            return {schedule::timeMessage(), Field::MealIn, i, Page::None};
        return {};
    };
    if (auto p = checkWeekTimes(Page::None, breakTimes); !p.ok())
        return p;

    for (int i = 0; i < 7; ++i) {
        const Day& d = days[size_t(i)];
        if (!d.isShift())
            continue;
        // These dereferences rely on checkWeekTimes having validated the entry and exit of every
        // shift.
        schedule::ShiftTimes t{*core::ParseTime(d.entry), *core::ParseTime(d.exit), {}, {}};
        // A half-filled break has already been rejected by breakTimes, so here both boxes are
        // blank or both are valid times.
        if (meal && !schedule::isBlank(d.mealOut) && !schedule::isBlank(d.mealIn)) {
            t.mealOut = core::ParseTime(d.mealOut);
            t.mealIn = core::ParseTime(d.mealIn);
        }
        if (auto p = schedule::checkShiftOrder(t, i, schedule::dayName(i), Page::None); !p.ok())
            return p;
    }
    return {};
}

void NormalScheduleForm::applyTo(ScheduleRecord& rec) const
{
    writeFields(rec, 1);
    // Normal schedules do not determine ranges, so the flag is nulled.
    rec.DetRang = std::nullopt;
    for (int i = 0; i < 7; ++i) {
        const Day& d = days[size_t(i)];
        ScheduleDayRecord& r = rec.days[size_t(i)];
        // writeDay already cleared the break of a day off; for a day counted by hours it returns
        // false and MS and ME keep what the row held.
        if (schedule::writeDay(d, r)) {
            if (meal && !schedule::isBlank(d.mealOut) && !schedule::isBlank(d.mealIn)) {
                r.MS = core::ParseTime(d.mealOut);
                r.ME = core::ParseTime(d.mealIn);
            } else {
                r.MS = r.ME = std::nullopt;
            }
        }
        // The next-day flags and event ranges are cleared on every day.
        r.N = r.NMS = r.NME = std::nullopt;
        r.RB = r.RE = std::nullopt;
        r.RN = std::nullopt;
    }
}

} // namespace marcora::catalogs
