/*
 * Maps a schedule record field by field to and from the storage row, and supplies small text
 * helpers the editors share. toRow and fromRow copy each nullable column unchanged, so a round
 * trip keeps nulls distinct from false or zero. The day-name helpers wrap any index into 0 to 6.
 */
#include "schedulerecord.h"

#include "core/domainkinds.h"
#include "core/timehelpers.h"

namespace marcora::catalogs {

storage::tables::HorarioRow ScheduleRecord::toRow() const
{
    storage::tables::HorarioRow r;
    r.id = ID;
    r.emp = Emp;
    r.name = Name;
    r.type = Type;
    r.sMeal = SMeal;
    r.detRang = DetRang;
    r.missES = MissES;
    r.missEX = MissEX;
    r.missRE = MissRE;
    r.missHR = MissHR;
    r.tol = Tol;
    r.mTol = MTol;
    for (size_t i = 0; i < 7; ++i) {
        const ScheduleDayRecord& d = days[i];
        // The brace order must match the member order of the storage day struct, since the
        // aggregate is filled by position; fromRow relies on the same order for ScheduleDayRecord.
        r.days[i] = {d.W, d.Hor, d.E, d.S, d.MS, d.ME, d.N, d.NMS, d.NME, d.MealHor, d.Opc, d.RB, d.RE, d.RN};
    }
    r.hoFrom = HoFrom;
    r.hoTo = HoTo;
    r.extraMeal = ExtraMeal;
    r.extraAnt = ExtraAnt;
    r.extraDesp = ExtraDesp;
    r.extraFest = ExtraFest;
    r.extraMin = ExtraMin;
    r.extraMax = ExtraMax;
    return r;
}

ScheduleRecord ScheduleRecord::fromRow(const storage::tables::HorarioRow& r)
{
    ScheduleRecord s;
    s.ID = r.id;
    s.Emp = r.emp;
    s.Name = r.name;
    s.Type = r.type;
    s.SMeal = r.sMeal;
    s.DetRang = r.detRang;
    s.MissES = r.missES;
    s.MissEX = r.missEX;
    s.MissRE = r.missRE;
    s.MissHR = r.missHR;
    s.Tol = r.tol;
    s.MTol = r.mTol;
    for (size_t i = 0; i < 7; ++i) {
        const storage::tables::HorarioDay& d = r.days[i];
        s.days[i] = {d.w, d.hor, d.e, d.s, d.ms, d.me, d.n, d.nms, d.nme, d.mealHor, d.opc, d.rb, d.re, d.rn};
    }
    s.HoFrom = r.hoFrom;
    s.HoTo = r.hoTo;
    s.ExtraMeal = r.extraMeal;
    s.ExtraAnt = r.extraAnt;
    s.ExtraDesp = r.extraDesp;
    s.ExtraFest = r.extraFest;
    s.ExtraMin = r.extraMin;
    s.ExtraMax = r.extraMax;
    return s;
}

namespace schedule {

QString kindText(int type)
{
    // An unknown code falls back to the labels of ScheduleKind::None.
    return core::text(
        core::labels(core::fromInt<core::ScheduleKind>(type).value_or(core::ScheduleKind::None)).list);
}

QString dayPrefix(int index)
{
    static const char* const p[] = {"Lun", "Mar", "Mie", "Jue", "Vie", "Sab", "Dom"};
    // The double modulo also wraps negatives: index -1 gives ((-1 % 7) + 7) % 7 = 6, Sunday; index
    // 8 gives 1, Tuesday.
    return QString::fromLatin1(p[((index % 7) + 7) % 7]);
}

QString dayName(int index)
{
    static const char* const n[] = {"Lunes", "Martes", "Miércoles", "Jueves", "Viernes", "Sábado", "Domingo"};
    // fromUtf8 is needed because some names carry accented letters.
    return QString::fromUtf8(n[((index % 7) + 7) % 7]);
}

bool isBlank(const QString& text)
{
    const QString t = text.trimmed();
    // A lone ':' separator left after trimming counts as blank, just like empty text.
    return t.isEmpty() || t == QLatin1String(":");
}

QString clockText(int seconds)
{
    return core::FormatClockTime(seconds);
}

QString format24(int seconds)
{
    // Wraps into one day before formatting, and seconds are dropped: 90000 gives 3600, shown as
    // "01:00"; -60 gives 86340, "23:59".
    int s = ((seconds % 86400) + 86400) % 86400;
    return QString::asprintf("%02d:%02d", s / 3600, (s / 60) % 60);
}

} // namespace schedule

} // namespace marcora::catalogs
