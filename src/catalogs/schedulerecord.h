#pragma once

#include "storage/tables/horario.h"

#include <QDate>
#include <QList>
#include <QPair>
#include <QString>
#include <QVariant>
#include <array>
#include <optional>

namespace marcora::catalogs {

// One weekday's columns of a Horario row, each one nullable as stored.
struct ScheduleDayRecord
{
    std::optional<bool> W;
    std::optional<bool> Hor;
    std::optional<int> E; // seconds since midnight
    std::optional<int> S;
    std::optional<int> MS;
    std::optional<int> ME;
    std::optional<bool> N;
    std::optional<bool> NMS;
    std::optional<bool> NME;
    std::optional<bool> MealHor;
    std::optional<bool> Opc;
    std::optional<int> RB;
    std::optional<int> RE;
    std::optional<bool> RN;

    bool operator==(const ScheduleDayRecord&) const = default;
};

// A whole Horario row as the editors read and write it: working schedules (Type 1 to 3) and
// overtime windows (Type 4). A null column stays distinguishable from false or zero, so that a
// field an editor does not write keeps what the row held.
struct ScheduleRecord
{
    int ID = 0; // 0 until the row exists
    int Emp = 0;
    QString Name;
    int Type = 0;
    std::optional<bool> SMeal;
    std::optional<bool> DetRang;
    std::optional<int> MissES;
    std::optional<int> MissEX;
    std::optional<int> MissRE;
    std::optional<int> MissHR;
    std::optional<int> Tol; // seconds (00:mm)
    std::optional<int> MTol;
    std::array<ScheduleDayRecord, 7> days; // Monday (Lun) .. Sunday (Dom)
    QDate HoFrom;                          // invalid = null
    QDate HoTo;
    std::optional<bool> ExtraMeal;
    std::optional<bool> ExtraAnt;
    std::optional<bool> ExtraDesp;
    std::optional<bool> ExtraFest;
    std::optional<int> ExtraMin;
    std::optional<int> ExtraMax;

    bool operator==(const ScheduleRecord&) const = default;

    storage::tables::HorarioRow toRow() const;
    static ScheduleRecord fromRow(const storage::tables::HorarioRow& row);
};

namespace schedule {

// The list text of a kind code; empty for an unknown code.
QString kindText(int type);
// "Lun" .. "Dom" by index 0 (Monday) .. 6.
QString dayPrefix(int index);
// "Lunes" .. "Domingo".
QString dayName(int index);

// A box is blank when nothing but the separator is left after trimming.
bool isBlank(const QString& text);
// A time of day as the editors show it (core::FormatClockTime: "hh:mm am" or "hh:mm" as
// Print12Hour says), and the 24-hour "hh:mm" the boxes of hours and meal lengths take.
QString clockText(int seconds);
QString format24(int seconds);

} // namespace schedule

} // namespace marcora::catalogs
