#pragma once

#include <QDate>
#include <QString>
#include <array>
#include <optional>

namespace marcora::analysis {

// One weekday's columns of a schedule row (prefixes Lun..Dom). Times are seconds from midnight;
// a null flag column reads as false, a null time stays absent.
struct ScheduleDay
{
    bool W = false;
    bool Hor = false;
    std::optional<int> E;
    std::optional<int> S;
    std::optional<int> MS;
    std::optional<int> ME;
    bool N = false;
    bool NMS = false;
    bool NME = false;
    bool MealHor = false;
    bool Opc = false;
    std::optional<int> RB;
    std::optional<int> RE;
    bool RN = false;
};

// A row of Horario as the analysis reads it: working schedules (Type 1..3) and overtime windows (4).
struct Schedule
{
    int ID = 0;
    int Emp = 0;
    QString Name;
    int Type = 0;
    bool SMeal = false;
    std::optional<int> MissES;
    std::optional<int> MissEX;
    std::optional<int> MissRE;
    std::optional<int> MissHR;
    int Tol = 0;                     // seconds; null reads as no tolerance
    int MTol = 0;                    // seconds
    std::array<ScheduleDay, 7> days; // Monday (Lun) .. Sunday (Dom)

    // Overtime window fields.
    QDate HoFrom;
    QDate HoTo;
    bool ExtraMeal = false;
    bool ExtraAnt = false;
    bool ExtraDesp = false;
    bool ExtraFest = false;
    std::optional<int> ExtraMin;
    std::optional<int> ExtraMax;

    ScheduleDay& day(const QDate& date) { return days[size_t(date.dayOfWeek() - 1)]; }
    const ScheduleDay& day(const QDate& date) const { return days[size_t(date.dayOfWeek() - 1)]; }
};

// The weekday prefix of the per-day columns: "Lun" for Monday .. "Dom" for Sunday.
QString dayPrefix(const QDate& date);
// The same by index 0 (Monday) .. 6 (Sunday).
QString dayPrefix(int index);

} // namespace marcora::analysis
