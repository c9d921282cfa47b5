#include "inhabil.h"

#include "storage/dbaccess.h"

namespace marcora::storage::tables {

const Table<InhabilRow>& inhabil()
{
    using R = InhabilRow;
    static const Table<R> t(QStringLiteral("Inhabil"),
                            {col::integer("Emp", &R::emp), col::integer("InhDay", &R::inhDay),
                             col::integer("InhMonth", &R::inhMonth), col::text("Name", &R::name),
                             col::flag("Obliga", &R::obliga)},
                            {QStringLiteral("Emp"), QStringLiteral("InhDay"), QStringLiteral("InhMonth")});
    return t;
}

bool listInhabil(QSqlDatabase& db, int division, QList<InhabilRow>& out, QString& error, const QString& name)
{
    out.clear();
    QVariantList values{division};
    QString where = QStringLiteral("Emp = ?");
    if (!name.isNull()) {
        where += QStringLiteral(" AND Name = ?");
        values << name;
    }
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!DbAccess::exec(q,
                        inhabil().select(Dialect::of(db), where) +
                            QStringLiteral(" ORDER BY InhMonth ASC, InhDay ASC"),
                        values, error))
        return false;
    while (q.next())
        out.append(inhabil().read(q));
    return true;
}

bool inhabilExists(QSqlDatabase& db, int division, int day, int month, bool& exists, QString& error)
{
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!DbAccess::exec(
            q, QStringLiteral("SELECT COUNT(*) FROM Inhabil WHERE Emp = ? AND InhDay = ? AND InhMonth = ?"),
            {division, day, month}, error))
        return false;
    exists = q.next() && q.value(0).toInt() > 0;
    return true;
}

bool insertInhabil(QSqlDatabase& db, const InhabilRow& row, QString& error)
{
    QSqlQuery q(db);
    return DbAccess::exec(q, inhabil().insert(Dialect::of(db)), inhabil().values(row), error);
}

bool updateInhabil(QSqlDatabase& db, const InhabilRow& row, QString& error)
{
    QSqlQuery q(db);
    return DbAccess::exec(q, inhabil().update(Dialect::of(db)), inhabil().updateValues(row), error);
}

bool deleteInhabil(QSqlDatabase& db, int division, int day, int month, QString& error)
{
    QSqlQuery q(db);
    return DbAccess::exec(q, inhabil().removeByKey(Dialect::of(db)), {division, day, month}, error);
}

bool deleteInhabilNamed(QSqlDatabase& db, int division, const QString& name, QString& error)
{
    QSqlQuery q(db);
    return DbAccess::exec(q, QStringLiteral("DELETE FROM Inhabil WHERE Name = ? AND Emp = ?"),
                          {name, division}, error);
}

} // namespace marcora::storage::tables
