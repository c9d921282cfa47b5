#pragma once

#include "tabledef.h"

#include <QDate>
#include <QHash>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <array>
#include <optional>

namespace marcora::storage::tables {

// One weekday's columns of a Horario row (prefixes Lun..Dom), each nullable as stored; times are
// seconds since midnight.
struct HorarioDay
{
    std::optional<bool> w;
    std::optional<bool> hor;
    std::optional<int> e;
    std::optional<int> s;
    std::optional<int> ms;
    std::optional<int> me;
    std::optional<bool> n;
    std::optional<bool> nms;
    std::optional<bool> nme;
    std::optional<bool> mealHor;
    std::optional<bool> opc;
    std::optional<int> rb;
    std::optional<int> re;
    std::optional<bool> rn;

    bool operator==(const HorarioDay&) const = default;
};

// A Horario row: working schedules (Type 1 to 3) and overtime windows (Type 4) of a division.
struct HorarioRow
{
    int id = 0; // numbered by the engine; 0 until the row exists
    int emp = 0;
    QString name;
    int type = 0;
    std::optional<bool> sMeal;
    std::optional<bool> detRang;
    std::array<HorarioDay, 7> days; // Monday (Lun) .. Sunday (Dom)
    std::optional<int> missES;
    std::optional<int> missRE;
    std::optional<int> tol; // seconds
    std::optional<int> mTol;
    QDate hoFrom; // invalid = null
    QDate hoTo;
    std::optional<bool> extraMeal;
    std::optional<bool> extraAnt;
    std::optional<bool> extraDesp;
    std::optional<bool> extraFest;
    std::optional<int> extraMin;
    std::optional<int> extraMax;
    std::optional<int> missEX;
    std::optional<int> missHR;

    bool operator==(const HorarioRow&) const = default;
};

// The columns in the table's own order, key ID numbered by the engine.
const Table<HorarioRow>& horario();

// The schedule kinds a list asks for.
enum class HorarioKinds { All, Working, Overtime };

// An ID and a name, for lists and choices.
struct HorarioName
{
    int id = 0;
    QString name;
    int type = 0;
};

// Every row, by ID (the analysis applies working schedules and overtime windows alike).
bool loadAllHorarios(QSqlDatabase& db, QHash<int, HorarioRow>& out, QString& error);
// One row; `found` false when it no longer exists.
bool findHorario(QSqlDatabase& db, int id, HorarioRow& out, bool& found, QString& error);
// The division's schedules of the given kinds, in Spanish name order.
bool listHorarioNames(QSqlDatabase& db, int division, HorarioKinds kinds, QList<HorarioName>& out,
                      QString& error);
// The division's schedules of one type, in Spanish name order.
bool listHorarioNamesOfType(QSqlDatabase& db, int division, int type, QList<HorarioName>& out,
                            QString& error);
// Writes the row: an update when it has an ID and still exists, else an insert that sets
// `row.id`. A row deleted meanwhile by another workstation is thus written anew, not lost.
bool saveHorario(QSqlDatabase& db, HorarioRow& row, QString& error);
bool insertHorario(QSqlDatabase& db, HorarioRow& row, QString& error);
bool deleteHorario(QSqlDatabase& db, int id, QString& error);

} // namespace marcora::storage::tables
