#pragma once

// Pieces the benchmarks share: this process's peak memory and the bare SQLite upsert of day rows
// that the analysis is measured against.

#include <QByteArray>
#include <QDate>
#include <QFile>

#include <sqlite3.h>

#include <cstdio>

namespace marcora::bench {

// VmHWM of this process in KiB; resetPeak() starts it again from the current size.
inline long peakKb()
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    return -1;
}

inline void resetPeak()
{
    QFile f(QStringLiteral("/proc/self/clear_refs"));
    if (f.open(QIODevice::WriteOnly))
        f.write("5");
}

// The bare baseline: an upsert of rows shaped like Proceso's into a WITHOUT ROWID copy of it.
inline constexpr const char* kBaseUpsertSql =
    "INSERT INTO ProcesoBase (ID, ProcDay, DayType, DayName, HorType, CTotalEv, TTotalEv, EWorked, Ent, Sal, "
    "MSal, MEnt, MMade, ToWork, Worked, ShowTimes, HoursAut, HoursAutAdj, ExtraMade, ExtraAut, ExtraAutAdj, "
    "Extra, Delayed, TDelay, ADelay, IDelay, Earlier, TEarly, AEarly, IEarly, Perm, NamePerm, MsgStat, "
    "Message, DayTypeExt) VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?) ON "
    "CONFLICT (ID, ProcDay) DO UPDATE SET DayType = excluded.DayType, HoursAut = excluded.HoursAut, "
    "Message = excluded.Message";

// Writes baseline row `i` (employee i / days, day i % days from `from`) through `st`, prepared from
// kBaseUpsertSql; false when the step fails.
inline bool writeBaseRow(sqlite3_stmt* st, qint64 i, const QDate& from, int days)
{
    char card[32], date[16];
    const QDate d = from.addDays(i % days);
    std::snprintf(card, sizeof card, "%015lld", static_cast<long long>(1001 + i / days));
    std::snprintf(date, sizeof date, "%04d-%02d-%02d", d.year(), d.month(), d.day());
    int c = 0;
    const auto text = [&](const char* v) { sqlite3_bind_text(st, ++c, v, -1, SQLITE_STATIC); };
    const auto integer = [&](int v) { sqlite3_bind_int(st, ++c, v); };
    const auto real = [&](double v) { sqlite3_bind_double(st, ++c, v); };
    text(card);
    text(date);
    integer(1);
    text("Lun");
    integer(1);
    integer(4);
    integer(4);
    integer(1);
    text("09:02:00");
    text("18:05:00");
    text("14:00:00");
    text("15:00:00");
    text("01:00:00");
    text("08:00:00");
    text("08:03:00");
    integer(1);
    text("08:00:00");
    real(0);
    text("00:00:00");
    text("00:00:00");
    real(0);
    integer(0);
    integer(0);
    text("00:00:00");
    integer(0);
    real(0);
    integer(0);
    text("00:00:00");
    integer(0);
    real(0);
    integer(0);
    text("(Sin Nombre)");
    integer(0);
    text("");
    text("A");
    const bool ok = sqlite3_step(st) == SQLITE_DONE;
    sqlite3_reset(st);
    return ok;
}

} // namespace marcora::bench
