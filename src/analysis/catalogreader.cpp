/*
 * Turns stored schedule rows and a division's non-working days into the forms the analysis reads.
 * loadSchedules maps each row through scheduleFromRow under the same key. loadHolidays adds each
 * row's day, month and obliga flag to the calendar. Both clear their output before reading, so
 * after a failed read the caller holds an empty catalogue and the error text.
 */
#include "catalogreader.h"

#include "storage/tables/inhabil.h"

namespace marcora::analysis {

Schedule CatalogReader::scheduleFromRow(const storage::tables::HorarioRow& r)
{
    Schedule s;
    s.ID = r.id;
    s.Emp = r.emp;
    s.Name = r.name;
    s.Type = r.type;
    s.SMeal = r.sMeal.value_or(false);
    // The miss policies stay optional because their absence is tested later. For example, an hours
    // schedule falls back from MissHR to MissES, and a missing policy is a failure there.
    s.MissES = r.missES;
    s.MissEX = r.missEX;
    s.MissRE = r.missRE;
    s.MissHR = r.missHR;
    s.Tol = r.tol.value_or(0);
    s.MTol = r.mTol.value_or(0);
    // Copies all seven day entries by index, turning null flags into false and keeping optional
    // times as they are.
    for (size_t i = 0; i < 7; ++i) {
        const storage::tables::HorarioDay& from = r.days[i];
        ScheduleDay& d = s.days[i];
        d.W = from.w.value_or(false);
        d.Hor = from.hor.value_or(false);
        d.E = from.e;
        d.S = from.s;
        d.MS = from.ms;
        d.ME = from.me;
        d.N = from.n.value_or(false);
        // Without a next-day exit the break is on the same day, whatever older rows say.
        d.NMS = d.N && from.nms.value_or(false);
        // For example, a row with n null and nms true gives NMS false, so fixedScheduleTimes never
        // moves the break to the next day for a same-day exit.
        d.NME = d.N && from.nme.value_or(false);
        d.MealHor = from.mealHor.value_or(false);
        d.Opc = from.opc.value_or(false);
        d.RB = from.rb;
        d.RE = from.re;
        d.RN = from.rn.value_or(false);
    }
    s.HoFrom = r.hoFrom;
    s.HoTo = r.hoTo;
    s.ExtraMeal = r.extraMeal.value_or(false);
    s.ExtraAnt = r.extraAnt.value_or(false);
    s.ExtraDesp = r.extraDesp.value_or(false);
    s.ExtraFest = r.extraFest.value_or(false);
    s.ExtraMin = r.extraMin;
    s.ExtraMax = r.extraMax;
    return s;
}

bool CatalogReader::loadSchedules(QSqlDatabase& db, QHash<int, Schedule>& out, QString& error)
{
    // Cleared first, so a failed read leaves no schedules from an earlier load.
    out.clear();
    QHash<int, storage::tables::HorarioRow> rows;
    if (!storage::tables::loadAllHorarios(db, rows, error))
        return false;
    // The key is the one loadAllHorarios gave the row, not re-read from the converted schedule.
    for (auto it = rows.cbegin(); it != rows.cend(); ++it)
        out.insert(it.key(), scheduleFromRow(it.value()));
    return true;
}

bool CatalogReader::loadHolidays(QSqlDatabase& db, int division, HolidayCalendar& out, QString& error)
{
    // Cleared first, so holidays of a previously loaded division do not remain.
    out.clear();
    QList<storage::tables::InhabilRow> rows;
    if (!storage::tables::listInhabil(db, division, rows, error))
        return false;
    for (const storage::tables::InhabilRow& r : std::as_const(rows))
        out.add(r.inhDay, r.inhMonth, r.obliga);
    return true;
}

} // namespace marcora::analysis
