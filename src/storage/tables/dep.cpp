/*
 * Stores each division's departments in the Dep table. dep() describes the table once, and the
 * list, find and delete functions filter on the Emp column, so a department id from another
 * division is not found or removed.
 */
#include "dep.h"

#include "storage/dbaccess.h"

namespace marcora::storage::tables {

const Table<DepRow>& dep()
{
    using R = DepRow;
    static const Table<R> t(QStringLiteral("Dep"),
                            {col::integer("ID", &R::id, sql::autoInc),
                             col::integer("Emp", &R::emp, sql::integer),
                             col::text("Name", &R::name, sql::chars(30))},
                            {QStringLiteral("ID")}, true);
    return t;
}

bool listDeps(QSqlDatabase& db, int division, QList<DepRow>& out, QString& error)
{
    return selectRows(db, dep(), QStringLiteral("Emp = ?"), {division},
                      Dialect::of(db).byName(QStringLiteral("Name")) + QStringLiteral(" ASC"), out, error);
}

bool findDep(QSqlDatabase& db, int division, int id, DepRow& out, bool& found, QString& error)
{
    QList<DepRow> rows;
    if (!selectRows(db, dep(), QStringLiteral("ID = ? AND Emp = ?"), {id, division}, {}, rows, error))
        return false;
    found = !rows.isEmpty();
    if (found)
        out = rows.first();
    return true;
}

// A zero id marks a new row: insertRow writes it and stores the engine's number in row.id, so
// saving the same row again updates it instead of adding a second one.
bool saveDep(QSqlDatabase& db, DepRow& row, QString& error)
{
    if (row.id != 0)
        return updateRow(db, dep(), row, error);
    return insertRow(db, dep(), row, error, &row.id);
}

bool deleteDep(QSqlDatabase& db, int division, int id, QString& error)
{
    return run(db, QStringLiteral("DELETE FROM Dep WHERE ID = ? AND Emp = ?"), {id, division}, error);
}

} // namespace marcora::storage::tables
