#pragma once

#include "holidaycalendar.h"
#include "schedule.h"

#include "storage/tables/horario.h"

#include <QHash>
#include <QSqlDatabase>
#include <QString>

namespace marcora::analysis {

// Reads the catalogues the analysis applies: every schedule row (working schedules and overtime
// windows, by ID) and the non-working days of a division.
class CatalogReader
{
public:
    static bool loadSchedules(QSqlDatabase& db, QHash<int, Schedule>& out, QString& error);
    static bool loadHolidays(QSqlDatabase& db, int division, HolidayCalendar& out, QString& error);

    // The analysis's reading of a stored row: null flags are false, null tolerances none.
    static Schedule scheduleFromRow(const storage::tables::HorarioRow& row);
};

} // namespace marcora::analysis
