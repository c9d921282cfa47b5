#include "labourtexts.h"

#include "core/timehelpers.h"

#include <cmath>
#include <iterator>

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

QString dayTypeText(int dayType)
{
    switch (dayType) {
    case 0:
        return QStringLiteral("No Calculado");
    case 1:
        return QStringLiteral("Laborable");
    case 2:
        return QStringLiteral("No Laborable");
    case 3:
        return QStringLiteral("Festivo");
    default:
        return QStringLiteral("No Definido");
    }
}

QString briefDayTypeText(int dayType)
{
    switch (dayType) {
    case 0:
        return QStringLiteral("No Calc.");
    case 1:
        return QStringLiteral("Lab.");
    case 2:
        return QStringLiteral("No Lab.");
    case 3:
        return QStringLiteral("Fest.");
    default:
        return QStringLiteral("¿?");
    }
}

QString dayStatusText(bool eWorked, bool extra, int dayType)
{
    const bool working = dayType == 1;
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

namespace {

// The seven permit kinds as the detailed and the brief layouts name them.
struct PermitKind
{
    const char* name;
    const char* brief;
};
constexpr PermitKind kPermitKinds[] = {
    {"Entrada después de la hora entrada", "Ent. desp."},
    {"Salida antes de la hora de salida", "Sal. ant."},
    {"Permiso sin goce de sueldo", "Per. sin sueldo"},
    {"Permiso con goce de sueldo", "Per. con sueldo"},
    {"Incapacidad", "Incap."},
    {"Permiso Temporal de Labores", "Per. temp. lab."},
    {"Vacaciones", "Vacac."},
};

const PermitKind* permitKind(int perm)
{
    return perm >= 1 && perm <= int(std::size(kPermitKinds)) ? &kPermitKinds[perm - 1] : nullptr;
}

} // namespace

QString permitKindText(int perm)
{
    const PermitKind* k = permitKind(perm);
    return k ? QString::fromUtf8(k->name) : QStringLiteral("Desconocido");
}

QString briefPermitText(int perm)
{
    const PermitKind* k = permitKind(perm);
    return k ? QString::fromUtf8(k->brief) : QString();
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
    return d.mSal.value_or(0) == 0 && d.mEnt.value_or(0) == 0;
}

bool isAbsence(const DayRow& d)
{
    return !d.eWorked && !d.extra && d.dayType == 1;
}

bool isJustifiedAbsence(const DayRow& d)
{
    return isAbsence(d) && (d.perm == 3 || d.perm == 4 || d.perm == 5);
}

void HourTotal::add(std::optional<int> t, double adjustment, const core::Settings& s)
{
    if (!t)
        return;
    seconds += *t;
    qint64 h = std::llround(core::DecimalHours(*t, s) * 100.0);
    if (s.FitDecimalTimes && std::isfinite(adjustment))
        h += std::llround(adjustment * 100.0);
    hundredths += h;
}

QString HourTotal::text(const core::Settings& s) const
{
    if (s.PrintDecimalHour) {
        const qint64 a = hundredths < 0 ? -hundredths : hundredths;
        return (hundredths < 0 ? QStringLiteral("-") : QString()) + QString::number(a / 100) +
               QLatin1Char('.') + QStringLiteral("%1").arg(a % 100, 2, 10, QLatin1Char('0'));
    }
    return core::FormatHoursMinutes(int(seconds / 3600), false, int(seconds % 3600), s);
}

void LabourTotals::add(const DayRow& d, const core::Settings& s)
{
    if (d.dayType == 1)
        ++daysToWork;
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
