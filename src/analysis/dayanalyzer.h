#pragma once

#include "dayinputs.h"
#include "dayrecord.h"
#include "holidaycalendar.h"
#include "schedule.h"

#include <QHash>
#include <span>

namespace marcora::analysis {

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

    DayAnalyzer(const AnalysisSettings& settings, const DayInputs& in, DayRecord& record);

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
    bool fail(const QString& text);
    bool fixedAnalize(bool extended);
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
};

} // namespace marcora::analysis
