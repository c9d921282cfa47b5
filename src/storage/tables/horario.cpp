/*
 * Maps Horario rows onto the table and reads and writes them. A row is a fixed header plus seven
 * weekday groups of columns. horarioColumns lists the columns in the table's own order, producing
 * each weekday's columns through dayColumn from a name prefix and a HorarioDay member, so the list
 * must stay in step with the stored table. horario() builds the descriptor once, and the load,
 * find, insert, update and delete functions go through it. listNames runs its own query for the
 * short ID, name and type lists, and saveHorario falls back from an update to an insert.
 */
#include "horario.h"

#include "core/domainkinds.h"

namespace marcora::storage::tables {

namespace {

// Index i of HorarioRow::days picks the prefix, so day 0 is Monday; e.g. dayColumn(2, "E", ...)
// names the column "MieE".
const char* const kDayPrefixes[7] = {"Lun", "Mar", "Mie", "Jue", "Vie", "Sab", "Dom"};

// A per-day column: the member of day `i` under the name prefix + suffix.
template <class T>
Column<HorarioRow> dayColumn(int i, const char* suffix, std::optional<T> HorarioDay::*m, SqlType type)
{
    const QString name = QLatin1String(kDayPrefixes[i]) + QLatin1String(suffix);
    // The getter and setter are chosen at compile time for bool members, and by the SQL kind for
    // int members. Time columns convert through Dialect, and other ints go through the
    // optional-int helpers. The lambdas copy i and the member pointer, so the column stays usable
    // after this function returns.
    if constexpr (std::is_same_v<T, bool>) {
        return {
            name, type, [i, m](const HorarioRow& r) { return value::optionalFlag(r.days[size_t(i)].*m); },
            [i, m](HorarioRow& r, const QVariant& v) { r.days[size_t(i)].*m = value::toOptionalFlag(v); }};
    } else if (type.kind == SqlKind::Time) {
        return {name, type, [i, m](const HorarioRow& r) { return Dialect::time(r.days[size_t(i)].*m); },
                [i, m](HorarioRow& r, const QVariant& v) { r.days[size_t(i)].*m = Dialect::toTime(v); }};
    } else {
        return {name, type, [i, m](const HorarioRow& r) { return value::optionalInt(r.days[size_t(i)].*m); },
                [i, m](HorarioRow& r, const QVariant& v) { r.days[size_t(i)].*m = value::toOptionalInt(v); }};
    }
}

QList<Column<HorarioRow>> horarioColumns()
{
    using R = HorarioRow;
    using D = HorarioDay;
    // Each append below follows the stored column order. For example, all seven days' E, S, MS, ME
    // and W come before MissES, and the N to RN block comes after ExtraMax, so reordering a loop
    // changes which column each value lands in.
    QList<Column<R>> c{col::integer("ID", &R::id, sql::autoInc),
                       col::integer("Emp", &R::emp, sql::integer),
                       col::text("Name", &R::name, sql::chars(30)),
                       col::integer("Type", &R::type, sql::integer),
                       col::optionalFlag("SMeal", &R::sMeal, sql::boolean),
                       col::optionalFlag("DetRang", &R::detRang, sql::boolean)};
    for (int i = 0; i < 7; ++i) {
        c << dayColumn(i, "E", &D::e, sql::time) << dayColumn(i, "S", &D::s, sql::time)
          << dayColumn(i, "MS", &D::ms, sql::time) << dayColumn(i, "ME", &D::me, sql::time)
          << dayColumn(i, "W", &D::w, sql::boolean);
    }
    c << col::optionalInt("MissES", &R::missES, sql::integer)
      << col::optionalInt("MissRE", &R::missRE, sql::integer) << col::time("Tol", &R::tol, sql::time)
      << col::time("MTol", &R::mTol, sql::time) << col::date("HoFrom", &R::hoFrom, sql::date)
      << col::date("HoTo", &R::hoTo, sql::date) << col::optionalFlag("ExtraMeal", &R::extraMeal, sql::boolean)
      << col::optionalFlag("ExtraAnt", &R::extraAnt, sql::boolean)
      << col::optionalFlag("ExtraDesp", &R::extraDesp, sql::boolean)
      << col::optionalFlag("ExtraFest", &R::extraFest, sql::boolean)
      << col::time("ExtraMin", &R::extraMin, sql::time) << col::time("ExtraMax", &R::extraMax, sql::time);
    for (int i = 0; i < 7; ++i) {
        c << dayColumn(i, "N", &D::n, sql::boolean) << dayColumn(i, "NMS", &D::nms, sql::boolean)
          << dayColumn(i, "NME", &D::nme, sql::boolean) << dayColumn(i, "RB", &D::rb, sql::time)
          << dayColumn(i, "RE", &D::re, sql::time) << dayColumn(i, "RN", &D::rn, sql::boolean);
    }
    // MissEX sits between two per-day blocks, and the Opc and Hor loops run one after the other,
    // giving LunOpc..DomOpc and then LunHor..DomHor.
    c << col::optionalInt("MissEX", &R::missEX, sql::integer);
    for (int i = 0; i < 7; ++i)
        c << dayColumn(i, "Opc", &D::opc, sql::boolean);
    for (int i = 0; i < 7; ++i)
        c << dayColumn(i, "Hor", &D::hor, sql::boolean);
    c << col::optionalInt("MissHR", &R::missHR, sql::integer);
    for (int i = 0; i < 7; ++i)
        c << dayColumn(i, "MealHor", &D::mealHor, sql::boolean);
    return c;
}

} // namespace

const Table<HorarioRow>& horario()
{
    // The function-local static builds the column list only on the first call.
    static const Table<HorarioRow> t(QStringLiteral("Horario"), horarioColumns(), {QStringLiteral("ID")},
                                     true);
    return t;
}

bool loadAllHorarios(QSqlDatabase& db, QHash<int, HorarioRow>& out, QString& error)
{
    // The map is cleared before the query, so on a failed select it is left empty.
    out.clear();
    QList<HorarioRow> rows;
    if (!selectRows(db, horario(), {}, {}, {}, rows, error))
        return false;
    for (HorarioRow& r : rows)
        out.insert(r.id, std::move(r));
    return true;
}

bool findHorario(QSqlDatabase& db, int id, HorarioRow& out, bool& found, QString& error)
{
    return findByKey(db, horario(), {id}, out, found, error);
}

namespace {

bool listNames(QSqlDatabase& db, const QString& where, const QVariantList& values, QList<HorarioName>& out,
               QString& error)
{
    out.clear();
    const Dialect d = Dialect::of(db);
    QSqlQuery q(db);
    q.setForwardOnly(true);
    // `where` is spliced into the text and its ? placeholders take `values` in order. The dialect
    // supplies the ordering expression for Name.
    if (!DbAccess::exec(q,
                        QStringLiteral("SELECT ID, Name, Type FROM Horario WHERE ") + where +
                            QStringLiteral(" ORDER BY ") + d.byName(QStringLiteral("Name")) +
                            QStringLiteral(" ASC"),
                        values, error))
        return false;
    while (q.next())
        out.append({q.value(0).toInt(), q.value(1).toString(), q.value(2).toInt()});
    return true;
}

} // namespace

bool listHorarioNames(QSqlDatabase& db, int division, HorarioKinds kinds, QList<HorarioName>& out,
                      QString& error)
{
    QString where = QStringLiteral("Emp = ?");
    // All adds no type filter. Working accepts the Normal, Hours and Extended kinds, and Overtime
    // accepts one kind, written into the SQL as literal integers.
    if (kinds == HorarioKinds::Working)
        where += QStringLiteral(" AND Type IN (%1, %2, %3)")
                     .arg(core::toInt(core::ScheduleKind::Normal))
                     .arg(core::toInt(core::ScheduleKind::Hours))
                     .arg(core::toInt(core::ScheduleKind::Extended));
    else if (kinds == HorarioKinds::Overtime)
        where += QStringLiteral(" AND Type = %1").arg(core::toInt(core::ScheduleKind::Overtime));
    return listNames(db, where, {division}, out, error);
}

bool listHorarioNamesOfType(QSqlDatabase& db, int division, int type, QList<HorarioName>& out, QString& error)
{
    return listNames(db, QStringLiteral("Emp = ? AND Type = ?"), {division, type}, out, error);
}

bool insertHorario(QSqlDatabase& db, HorarioRow& row, QString& error)
{
    // Passing &row.id lets insertRow store the ID the engine assigns.
    return insertRow(db, horario(), row, error, &row.id);
}

bool saveHorario(QSqlDatabase& db, HorarioRow& row, QString& error)
{
    // An ID of 0 means the row was never stored, so it goes straight to an insert. When updateRow
    // reports no change, the row is inserted and receives a new ID.
    if (row.id != 0) {
        bool changed = false;
        if (!updateRow(db, horario(), row, error, &changed))
            return false;
        if (changed)
            return true;
    }
    return insertHorario(db, row, error);
}

bool deleteHorario(QSqlDatabase& db, int id, QString& error)
{
    // The key has the single column ID, so only `id` is bound.
    return run(db, horario().removeByKey(Dialect::of(db)), {id}, error);
}

} // namespace marcora::storage::tables
