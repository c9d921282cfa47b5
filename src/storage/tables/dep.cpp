#include "dep.h"

#include "storage/dbaccess.h"

namespace marcora::storage::tables {

const Table<DepRow>& dep()
{
    using R = DepRow;
    static const Table<R> t(
        QStringLiteral("Dep"),
        {col::integer("ID", &R::id), col::integer("Emp", &R::emp), col::text("Name", &R::name)},
        {QStringLiteral("ID")}, true);
    return t;
}

bool listDeps(QSqlDatabase& db, int division, QList<DepRow>& out, QString& error)
{
    out.clear();
    const Dialect d = Dialect::of(db);
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!DbAccess::exec(q,
                        dep().select(d, QStringLiteral("Emp = ?")) + QStringLiteral(" ORDER BY ") +
                            d.byName(QStringLiteral("Name")) + QStringLiteral(" ASC"),
                        {division}, error))
        return false;
    while (q.next())
        out.append(dep().read(q));
    return true;
}

bool findDep(QSqlDatabase& db, int division, int id, DepRow& out, bool& found, QString& error)
{
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!DbAccess::exec(q, dep().select(Dialect::of(db), QStringLiteral("ID = ? AND Emp = ?")),
                        {id, division}, error))
        return false;
    found = q.next();
    if (found)
        out = dep().read(q);
    return true;
}

bool saveDep(QSqlDatabase& db, DepRow& row, QString& error)
{
    const Dialect d = Dialect::of(db);
    QSqlQuery q(db);
    if (row.id != 0)
        return DbAccess::exec(q, dep().update(d), dep().updateValues(row), error);
    if (!DbAccess::exec(q, dep().insert(d), dep().values(row), error))
        return false;
    row.id = d.isPostgres() && q.next() ? q.value(0).toInt() : q.lastInsertId().toInt();
    return true;
}

bool deleteDep(QSqlDatabase& db, int division, int id, QString& error)
{
    QSqlQuery q(db);
    return DbAccess::exec(q, QStringLiteral("DELETE FROM Dep WHERE ID = ? AND Emp = ?"), {id, division},
                          error);
}

} // namespace marcora::storage::tables
