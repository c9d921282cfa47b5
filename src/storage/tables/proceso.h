#pragma once

#include "columns.h"

#include "core/domainkinds.h"

#include <QByteArray>
#include <QDate>
#include <QString>
#include <QStringList>
#include <optional>

namespace marcora::storage {
struct TableDef;
}

namespace marcora::storage::tables {

// A Proceso row: the result of analysing one employee-day. The members keep the columns' names,
// as the day analysis has always called them. Times are seconds from midnight of the analysed
// date (the next day counts from 86400) and are stored folded back onto the clock; durations are
// seconds.
struct ProcesoRow
{
    QString ID;
    QDate ProcDay;
    core::DayType DayType = core::DayType::NotCalculated;
    QString DayName;
    core::ScheduleKind HorType = core::ScheduleKind::None;
    int CTotalEv = 0;
    int TTotalEv = 0;
    bool EWorked = false;
    bool ShowTimes = true;
    std::optional<int> Ent;
    std::optional<int> Sal;
    std::optional<int> MSal;
    std::optional<int> MEnt;
    int MMade = 0;
    int ToWork = 0;
    int Worked = 0;
    int HoursAut = 0;
    double HoursAutAdj = 0;
    int ExtraMade = 0;
    int ExtraAut = 0;
    double ExtraAutAdj = 0;
    bool Extra = false;
    bool Delayed = false;
    int TDelay = 0;
    bool ADelay = false;
    int IDelay = 0;
    bool Earlier = false;
    int TEarly = 0;
    bool AEarly = false;
    int IEarly = 0;
    core::PermitKind Perm = core::PermitKind::None;
    QString NamePerm;
    int MsgStat = 0;
    QString Message; // the day's level 1 and 2 texts, joined by CR LF; empty, never null, when none
    QString DayTypeExt;
};

namespace proceso {

using R = ProcesoRow;

// Every column of Proceso, declared once, in the order a day is written and explained; `stored`
// is the column's place in the table, where the columns added over the years came last. The
// schema, the day writers, the explanation of a day and the reports' reading are built from it.
inline constexpr auto kColumns = std::make_tuple(
    field("ID", &R::ID, sql::chars(15), 0, "Tarjeta"),
    field("ProcDay", &R::ProcDay, sql::date, 1, "Día analizado"),
    field("DayType", &R::DayType, sql::integer, 2, "Tipo de día"),
    field("DayName", &R::DayName, sql::chars(10), 4, "Día del horario"),
    field("HorType", &R::HorType, sql::integer, 3, "Tipo de horario"),
    field("CTotalEv", &R::CTotalEv, sql::integer, 5, "Eventos leídos"),
    field("TTotalEv", &R::TTotalEv, sql::integer, 6, "Eventos tomados"),
    field("EWorked", &R::EWorked, sql::boolean, 7, "Cuenta como asistencia"),
    field("Ent", &R::Ent, sql::time, 8, "Entrada"), field("Sal", &R::Sal, sql::time, 9, "Salida"),
    field("MSal", &R::MSal, sql::time, 10, "Salida a comer"),
    field("MEnt", &R::MEnt, sql::time, 11, "Regreso de comer"),
    field("MMade", &R::MMade, sql::time, 34, "Tiempo de comida"),
    field("ToWork", &R::ToWork, sql::time, 12, "Tiempo a laborar"),
    field("Worked", &R::Worked, sql::time, 13, "Tiempo laborado"),
    field("ShowTimes", &R::ShowTimes, sql::boolean, 14, "Se muestran las horas"),
    field("HoursAut", &R::HoursAut, sql::time, 15, "Horas autorizadas"),
    field("HoursAutAdj", &R::HoursAutAdj, sql::real, 16, "Ajuste decimal de horas autorizadas"),
    field("ExtraMade", &R::ExtraMade, sql::time, 18, "Tiempo extra hecho"),
    field("ExtraAut", &R::ExtraAut, sql::time, 19, "Tiempo extra autorizado"),
    field("ExtraAutAdj", &R::ExtraAutAdj, sql::real, 32, "Ajuste decimal de tiempo extra"),
    field("Extra", &R::Extra, sql::boolean, 17, "Hay tiempo extra"),
    field("Delayed", &R::Delayed, sql::boolean, 20, "Retardo"),
    field("TDelay", &R::TDelay, sql::time, 21, "Tiempo de retardo"),
    field("ADelay", &R::ADelay, sql::boolean, 22, "Retardo con permiso"),
    field("IDelay", &R::IDelay, sql::real, 29, "Retardo perdonado"),
    field("Earlier", &R::Earlier, sql::boolean, 23, "Salida anticipada"),
    field("TEarly", &R::TEarly, sql::time, 24, "Tiempo de salida anticipada"),
    field("AEarly", &R::AEarly, sql::boolean, 25, "Salida anticipada con permiso"),
    field("IEarly", &R::IEarly, sql::real, 30, "Salida anticipada perdonada"),
    field("Perm", &R::Perm, sql::integer, 26, "Tipo de permiso"),
    field("NamePerm", &R::NamePerm, sql::chars(150), 27, "Permiso"),
    field("MsgStat", &R::MsgStat, sql::integer, 28, "Nivel de los mensajes"),
    field("Message", &R::Message, sql::memo, 31, "Mensajes"),
    field("DayTypeExt", &R::DayTypeExt, sql::chars(1), 33, "Resultado del día"));

inline constexpr int kColumnCount = int(std::tuple_size_v<decltype(kColumns)>);
// The first columns find one day: ID, ProcDay.
inline constexpr int kKeyColumns = 2;
static_assert(wellFormed(kColumns), "every Proceso column needs its own name and stored place");

// The field of a member, e.g. column<&ProcesoRow::Worked>().name.
template <auto Member> constexpr const auto& column()
{
    constexpr std::size_t i = fieldIndex<Member>(kColumns);
    static_assert(i < std::tuple_size_v<decltype(kColumns)>, "not a column of Proceso");
    return std::get<i>(kColumns);
}

// The column names in kColumns order (the order the writers bind them).
const QStringList& columnNames();
// The table as the schema creates it: the columns in stored order, keyed by (ID, ProcDay).
TableDef definition();

// Insert or overwrite one day: every column bound in kColumns order.
QString upsertSql();
// PostgreSQL: every column straight from binary COPY, in kColumns order.
const QByteArray& copyIn();
// PostgreSQL: a staging table of Proceso's shape that empties at every commit, and its COPY.
extern const char* const kCreateStaging;
const QByteArray& copyStaging();
// PostgreSQL: how many days of the cards in $1 from the dates in $2 to the dates in $3 (three
// arrays that line up) are already stored.
extern const char* const kCountDays;
// PostgreSQL, a re-analysis: the staged days overwrite only the stored days whose values differ
// (an unchanged day leaves no dead row version behind), then the days not stored yet are added
// (upserted, in case another session stored them meanwhile). kProbeByKey makes both look each
// staged day up by key: hashing or walking the whole of Proceso grows with the years it holds.
extern const char* const kProbeByKey;
const QByteArray& updateChangedFromStaging();
const QByteArray& insertNewFromStaging();
// PostgreSQL: reclaims the row versions a re-analysis left behind; run outside a transaction.
extern const char* const kVacuum;

} // namespace proceso

} // namespace marcora::storage::tables
