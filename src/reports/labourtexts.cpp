/*
 * Turns DayRow fields into report wording and sums days into LabourTotals. The clock and duration
 * helpers all go through core::FormatTimeValue and differ only in the flags passed. The yes/no and
 * coverage helpers feed the brief lines, and isAbsence and isJustifiedAbsence decide the absence
 * counts. HourTotal keeps each sum twice, so the decimal total equals the sum of the rounded
 * decimal values rather than a rounding of the exact total.
 */
#include "labourtexts.h"

#include "core/timehelpers.h"

#include <cmath>

namespace marcora::reports::labour {

QString clockTime(std::optional<int> t, const core::Settings& s)
{
    return core::FormatTimeValue(t, true, true, 0, false, s);
}

QString clockTime24(std::optional<int> t, const core::Settings& s)
{
    return core::FormatTimeValue(t, false, true, 0, false, s);
}

QString duration(std::optional<int> t, const core::Settings& s, double adjustment)
{
    return core::FormatTimeValue(t, false, true, adjustment, true, s);
}

QString dayTypeText(std::optional<core::DayType> dayType)
{
    return dayType ? core::text(core::labels(*dayType).report) : QStringLiteral("No Definido");
}

QString briefDayTypeText(std::optional<core::DayType> dayType)
{
    return dayType ? core::text(core::labels(*dayType).brief) : QStringLiteral("¿?");
}

// A rest day with work but no authorised overtime reads "Día laborado, con tiempo extra no
// autorizado.". The last case, authorised overtime with no worked day on a working day, is
// reported as a calculation error.
QString dayStatusText(bool eWorked, bool extra, std::optional<core::DayType> dayType)
{
    const bool working = dayType == core::DayType::Working;
    if (!eWorked && !extra)
        return working ? QStringLiteral("Día no laborado, se asume falta.")
                       : QStringLiteral("Día no laborado, no laborable.");
    if (eWorked && !extra)
        return working ? QStringLiteral("Día laborado.")
                       : QStringLiteral("Día laborado, con tiempo extra no autorizado.");
    if (eWorked && extra)
        return working ? QStringLiteral("Día laborado, con tiempo extra autorizado.")
                       : QStringLiteral("Día laborado, únicamente tiempo extra autorizado.");
    return working ? QStringLiteral("Error de cálculo, el día aparece como no laborado pero con tiempo extra "
                                    "autorizado.")
                   : QStringLiteral("Día no laborado, únicamente tiempo extra autorizado.");
}

QString delayText(const DayRow& d, const core::Settings& s)
{
    if (!d.delayed)
        return QStringLiteral("Sin retraso.");
    const QString base = QStringLiteral("De ") + duration(d.tDelay, s);
    // iDelay 1 is a permit, 2 the employee's privilege, and any other value means no permission;
    // earlyText reads iEarly the same way.
    switch (d.iDelay) {
    case 1:
        return base + QStringLiteral(", con permiso para llegar tarde.");
    case 2:
        return base + QStringLiteral(", con privilegio para llegar tarde.");
    default:
        return base + QStringLiteral(", sin permiso para llegar tarde.");
    }
}

QString earlyText(const DayRow& d, const core::Settings& s)
{
    if (!d.earlier)
        return QStringLiteral("Sin retraso.");
    const QString base = QStringLiteral("De ") + duration(d.tEarly, s);
    switch (d.iEarly) {
    case 1:
        return base + QStringLiteral(", con permiso para salir antes.");
    case 2:
        return base + QStringLiteral(", con privilegio para salir antes.");
    default:
        return base + QStringLiteral(", sin permiso para salir antes.");
    }
}

QString permitKindText(std::optional<core::PermitKind> perm)
{
    return core::text(core::labels(perm.value_or(core::PermitKind::None)).report);
}

QString briefPermitText(std::optional<core::PermitKind> perm)
{
    return core::text(core::labels(perm.value_or(core::PermitKind::None)).brief);
}

QString messageKindText(int msgStat)
{
    switch (msgStat) {
    case 1:
        return QStringLiteral("Mensaje:");
    case 2:
        return QStringLiteral("Advertencia:");
    case 3:
        return QStringLiteral("Error:");
    default:
        return QStringLiteral("Estatus Desconocido");
    }
}

QString briefLateText(bool flag, std::optional<int> t, bool authorised, const core::Settings& s)
{
    if (!flag)
        return QString();
    return duration(t, s) + (authorised ? QStringLiteral(" / Sí.") : QStringLiteral(" / No."));
}

bool delayCovered(const DayRow& d)
{
    // Covered when aDelay is set or iDelay holds a nonzero code, the same codes delayText reads.
    return d.aDelay || d.iDelay != 0;
}

bool earlyCovered(const DayRow& d)
{
    return d.aEarly || d.iEarly != 0;
}

QString yesNo(bool b)
{
    return b ? QStringLiteral("Sí") : QStringLiteral("No");
}

bool mealEmpty(const DayRow& d)
{
    // A null time and a zero time both count as missing, so a meal at time 0 reads as empty.
    return d.mSal.value_or(0) == 0 && d.mEnt.value_or(0) == 0;
}

bool isAbsence(const DayRow& d)
{
    return !d.eWorked && !d.extra && d.dayType == core::DayType::Working;
}

bool isJustifiedAbsence(const DayRow& d)
{
    using core::PermitKind;
    // Sick leave justifies an absence here but does not exclude the day in ListingData::dayMeets.
    return isAbsence(d) && (d.perm == PermitKind::UnpaidLeave || d.perm == PermitKind::PaidLeave ||
                            d.perm == PermitKind::SickLeave);
}

void HourTotal::add(std::optional<int> t, double adjustment, const core::Settings& s)
{
    // A null duration is skipped in both sums.
    if (!t)
        return;
    seconds += *t;
    // Each value is rounded to hundredths before summing, so a DecimalHours result of 8.25 adds
    // 825. The adjustment changes only hundredths, so the two sums can disagree.
    qint64 h = std::llround(core::DecimalHours(*t, s) * 100.0);
    if (s.FitDecimalTimes && std::isfinite(adjustment))
        h += std::llround(adjustment * 100.0);
    hundredths += h;
}

QString HourTotal::text(const core::Settings& s) const
{
    if (s.PrintDecimalHour) {
        // The sign is printed apart from the magnitude, so -5 hundredths prints "-0.05" and 1234
        // prints "12.34".
        const qint64 a = hundredths < 0 ? -hundredths : hundredths;
        return (hundredths < 0 ? QStringLiteral("-") : QString()) + QString::number(a / 100) +
               QLatin1Char('.') + QStringLiteral("%1").arg(a % 100, 2, 10, QLatin1Char('0'));
    }
    // Otherwise whole hours and the remaining seconds go to FormatHoursMinutes; 173400 seconds
    // passes 48 and 600.
    return core::FormatHoursMinutes(int(seconds / 3600), false, int(seconds % 3600), s);
}

void LabourTotals::add(const DayRow& d, const core::Settings& s)
{
    if (d.dayType == core::DayType::Working)
        ++daysToWork;
    // An overtime-only day counts as worked, and on a working day it also adds to daysToWork.
    if (d.eWorked || d.extra)
        ++daysWorked;
    if (isAbsence(d)) {
        if (isJustifiedAbsence(d))
            ++justified;
        else
            ++unjustified;
    }
    hoursAut.add(d.hoursAut, d.hoursAutAdj, s);
    extraAut.add(d.extraAut, d.extraAutAdj, s);
    // Worked and overtime-made times take no adjustment; only the authorised totals do.
    worked.add(d.worked, 0, s);
    extraMade.add(d.extraMade, 0, s);
}

void LabourTotals::add(const LabourTotals& o)
{
    daysToWork += o.daysToWork;
    daysWorked += o.daysWorked;
    justified += o.justified;
    unjustified += o.unjustified;
    hoursAut.add(o.hoursAut);
    extraAut.add(o.extraAut);
    worked.add(o.worked);
    extraMade.add(o.extraMade);
}

} // namespace marcora::reports::labour
