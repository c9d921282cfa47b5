#pragma once

#include "dayinputs.h"
#include "dayrecord.h"
#include "holidaycalendar.h"
#include "schedule.h"

#include <QHash>
#include <span>

namespace marcora::analysis {

class DayTrace;

// Everything one employee-day is analysed against. The spans hold the employee's own rows:
// permits in key order (PrFrom, PrTo, Type), punches ordered by date and time and covering at
// least the analysed date and the next one.
struct DayInputs
{
    const Employee* employee = nullptr;
    QDate date;
    const QHash<int, Schedule>* schedules = nullptr; // working schedules and overtime windows by ID
    const HolidayCalendar* holidays = nullptr;       // the current division's
    std::span<const Permit> permits;
    std::span<const Punch> punches;
};

// The steps of one employee-day, each filling the day record and returning success. On failure
// the pending text holds the failure's own text (empty when it has none).
class DayAnalyzer
{
public:
    // Which schedule analysis a day gets, and the label its failure is logged under.
    enum class Kind { Normal, Hours, Extended };

    // With a trace, every step also tells what it saw and decided; without one nothing is recorded.
    DayAnalyzer(const AnalysisSettings& settings, const DayInputs& in, DayRecord& record,
                DayTrace* trace = nullptr);

    bool GetHabil();
    bool GetInhabil();
    bool GetPermiso();
    bool GetExtra();
    bool GetEvents();
    bool NormalAnalize();
    bool HorasAnalize();
    bool ExtendedAnalize();

    // After GetHabil: the analysis the day needs and the label of its failure.
    Kind kind() const;
    QString failureLabel() const;
    bool analyze(); // the analysis of kind()

    const Schedule* schedule() const { return m_schedule; }

private:
    // The day's schedule on the analysed date (times from its midnight, next-day flags applied)
    // and the punches it expects; what the phases of a normal or extended day share.
    struct FixedDay
    {
        bool extended = false;
        bool working = false;
        bool byLength = false; // the break is given as a length, not as times
        bool hasE = false;
        bool hasS = false;
        bool hasMS = false;
        bool hasME = false;
        bool hasMeal = false; // the day has a meal or break to take
        bool hasB = false;    // the scheduled break has a known length
        int e0 = 0;
        int s0 = 0;
        int ms0 = 0;
        int me0 = 0;
        int b0 = 0;                              // the scheduled break's length
        std::optional<core::PunchPolicy> missES; // none for a value outside the list
        std::optional<core::PunchPolicy> missEX;
        std::optional<core::MealPolicy> missRE;
        int fullEvents = 2;
        int minEvents = 2;
        int n = 0; // punches taken
        bool mealPunched = false;
    };
    // Time that lateness and the punches outside the schedule move in or out of the authorised hours.
    struct Allowances
    {
        int tolDelay = 0;  // lateness within tolerance, forgiven
        int mealEarly = 0; // left for the meal before its time
        int timeAnt = 0;   // arrived before the entry
        int timeDesp = 0;  // left after the exit
        int timeMeal = 0;  // break shorter than scheduled
    };
    // A day counted by hours: the policy for an odd count and what the overtime inherits.
    struct HoursDay
    {
        bool working = false;
        std::optional<core::HoursPolicy> policy; // none for a value outside the list
        int n = 0;                               // punches taken
        double carry = 0;                        // decimal correction handed to the overtime
    };
    enum class Flow { Continue, Done };

    bool fail(const QString& text);
    bool fixedAnalize(bool extended);
    FixedDay fixedScheduleTimes(bool extended) const;
    void expectedPunches(FixedDay& f);
    bool timeToWork(const FixedDay& f);
    Flow dayWithoutPunches(const FixedDay& f);
    // Neither the full nor the minimum number of punches: the day context, then the policy for
    // too few or too many punches.
    Flow incompleteSet(FixedDay& f);
    Flow incompleteByDayContext(const FixedDay& f);
    Flow tooFewPunches(const FixedDay& f);
    Flow tooManyPunches(FixedDay& f);
    void takeTimes(FixedDay& f);
    void lateness(const FixedDay& f, Allowances& a);
    void authorisationMarks();
    void timeOutsideSchedule(const FixedDay& f, Allowances& a);
    void authorisedHours(const FixedDay& f, const Allowances& a);
    void overtime(const FixedDay& f, Allowances& a);
    void closeDay();
    // The phases of a day counted by hours.
    bool hoursToWork(HoursDay& h);
    Flow hoursWithoutPunches(const HoursDay& h);
    Flow oddPunches(HoursDay& h);
    void pairedTimes(HoursDay& h);
    void hoursAuthorised(HoursDay& h);
    void hoursOvertime(const HoursDay& h);
    core::ScheduleKind scheduleKind() const; // the schedule's kind on record, None without one

    // What the trace is told; called only when there is one.
    void traceEmployee() const;
    void traceExtraWindow(const Schedule& x) const;
    void traceSchedule(const FixedDay& f) const;
    void traceHoursSchedule(const HoursDay& h) const;
    void traceOutside(qint64 lo, qint64 hi, const QDate& endDate, bool before) const;
    void traceResultOf(const QString& what) const;
    QString countText(int n, int minEvents, int fullEvents, const QString& suffix) const;
    void absence(int level, const QString& text);
    void notCalculated(const QString& text);
    // keepTimes: the extended schedule keeps the times shown for the attendance privilege.
    void fullDay(bool keepTimes, const QString& text);
    void rest();

    const AnalysisSettings& m_settings;
    const DayInputs& m_in;
    DayRecord& m_rec;
    const Schedule* m_schedule = nullptr;
    const Schedule* m_extra = nullptr;
    DayTrace* m_trace = nullptr;
};

} // namespace marcora::analysis
