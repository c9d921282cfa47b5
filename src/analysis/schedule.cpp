/*
 * Maps weekday indexes and dates to the three-letter prefixes of a schedule's per-day columns.
 */
#include "schedule.h"

namespace marcora::analysis {

QString dayPrefix(int index)
{
    static const QString names[7] = {QStringLiteral("Lun"), QStringLiteral("Mar"), QStringLiteral("Mie"),
                                     QStringLiteral("Jue"), QStringLiteral("Vie"), QStringLiteral("Sab"),
                                     QStringLiteral("Dom")};
    if (index < 0 || index > 6)
        return {};
    return names[index];
}

QString dayPrefix(const QDate& date)
{
    // dayOfWeek runs from 1 (Monday) to 7, so Sunday becomes index 6, "Dom". An invalid date gives
    // an empty string.
    return date.isValid() ? dayPrefix(date.dayOfWeek() - 1) : QString();
}

} // namespace marcora::analysis
