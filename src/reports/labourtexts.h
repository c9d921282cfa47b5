#pragma once

#include "reportdata.h"

#include "core/domainkinds.h"
#include "core/settings.h"

#include <QString>
#include <optional>

namespace marcora::reports {

// The texts the labour, overtime and absence reports print for a day row.
namespace labour {

// Clock time "hh:nn Am/Pm" or "hh:nn" as Print12Hour says; empty for null.
QString clockTime(std::optional<int> t, const core::Settings& s);
// Clock time always on the 24-hour clock (the brief reports' lines).
QString clockTime24(std::optional<int> t, const core::Settings& s);
// Duration "hh:nn", or "00.00" decimal hours with PrintDecimalHour (plus the adjustment when
// FitDecimalTimes is on).
QString duration(std::optional<int> t, const core::Settings& s, double adjustment = 0);

// An unknown stored day type reads "No Definido" and "¿?".
QString dayTypeText(std::optional<core::DayType> dayType);      // "Laborable"...
QString briefDayTypeText(std::optional<core::DayType> dayType); // "Lab."...
QString dayStatusText(bool eWorked, bool extra, std::optional<core::DayType> dayType);
QString delayText(const DayRow& d, const core::Settings& s);
QString earlyText(const DayRow& d, const core::Settings& s);
QString permitKindText(std::optional<core::PermitKind> perm); // "Desconocido" for none or unknown
QString briefPermitText(std::optional<core::PermitKind> perm);
QString messageKindText(int msgStat);
// "00:15 / Sí." or "00:15 / No."; empty when the flag is off.
QString briefLateText(bool flag, std::optional<int> t, bool authorised, const core::Settings& s);
QString yesNo(bool b); // "Sí" / "No"
// A delay or early exit is covered when a permit or the employee's privilege forgave it.
bool delayCovered(const DayRow& d);
bool earlyCovered(const DayRow& d);
bool mealEmpty(const DayRow& d);
bool isAbsence(const DayRow& d);          // working day not worked and without overtime
bool isJustifiedAbsence(const DayRow& d); // ... with unpaid, paid or sick leave

// A sum of durations, kept both exactly (seconds) and as the sum of the printed decimal values.
struct HourTotal
{
    qint64 seconds = 0;
    qint64 hundredths = 0;
    void add(std::optional<int> t, double adjustment, const core::Settings& s);
    void add(const HourTotal& o)
    {
        seconds += o.seconds;
        hundredths += o.hundredths;
    }
    // "48:10", or "8.25" with PrintDecimalHour.
    QString text(const core::Settings& s) const;
};

struct LabourTotals
{
    int daysToWork = 0;
    int daysWorked = 0;
    int justified = 0;
    int unjustified = 0;
    HourTotal hoursAut;
    HourTotal extraAut;
    HourTotal worked;
    HourTotal extraMade;

    void add(const DayRow& d, const core::Settings& s);
    void add(const LabourTotals& o);
};

} // namespace labour
} // namespace marcora::reports
