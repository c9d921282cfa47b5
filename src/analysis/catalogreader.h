#pragma once

#include "holidaycalendar.h"
#include "schedule.h"

#include <QHash>
#include <QSqlDatabase>
#include <QString>

class QSqlQuery;

namespace marcora::analysis {

// Reads the catalogues the analysis applies: every schedule row (working schedules and overtime
// windows, by ID) and the non-working days of a division.
class CatalogReader
{
public:
    static bool loadSchedules(QSqlDatabase& db, QHash<int, Schedule>& out, QString& error);
    static bool loadHolidays(QSqlDatabase& db, int division, HolidayCalendar& out, QString& error);

    // One schedule from a query positioned on a Horario row selected with "*".
    static Schedule scheduleFromRow(const QSqlQuery& query);
};

} // namespace marcora::analysis
