/*
 * Describes the Inhabil table of yearly non-working days per division and its queries. The key is
 * (Emp, InhDay, InhMonth), and deleteInhabil binds its values in that order. Lists come back in
 * calendar order, and rows can also be removed by name.
 */
#include "inhabil.h"

#include "storage/dbaccess.h"

namespace marcora::storage::tables {

const Table<InhabilRow>& inhabil()
{
    using R = InhabilRow;
    static const Table<R> t(
        QStringLiteral("Inhabil"),
        {col::integer("Emp", &R::emp, sql::integer), col::integer("InhDay", &R::inhDay, sql::integer),
         col::integer("InhMonth", &R::inhMonth, sql::integer), col::text("Name", &R::name, sql::chars(30)),
         col::flag("Obliga", &R::obliga, sql::boolean)},
        {QStringLiteral("Emp"), QStringLiteral("InhDay"), QStringLiteral("InhMonth")});
    return t;
}

bool listInhabil(QSqlDatabase& db, int division, QList<InhabilRow>& out, QString& error, const QString& name)
{
    QVariantList values{division};
    QString where = QStringLiteral("Emp = ?");
    // The default argument is a null string, which adds no filter; an empty but non-null name
    // still filters on Name = ''.
    if (!name.isNull()) {
        where += QStringLiteral(" AND Name = ?");
        values << name;
    }
    return selectRows(db, inhabil(), where, values, QStringLiteral("InhMonth ASC, InhDay ASC"), out, error);
}

bool inhabilExists(QSqlDatabase& db, int division, int day, int month, bool& exists, QString& error)
{
    int n = 0;
    // A count of two or more also reports true, as does a count of one.
    if (!countRows(
            db, QStringLiteral("SELECT COUNT(*) FROM Inhabil WHERE Emp = ? AND InhDay = ? AND InhMonth = ?"),
            {division, day, month}, n, error))
        return false;
    exists = n > 0;
    return true;
}

bool insertInhabil(QSqlDatabase& db, const InhabilRow& row, QString& error)
{
    return insertRow(db, inhabil(), row, error);
}

bool updateInhabil(QSqlDatabase& db, const InhabilRow& row, QString& error)
{
    return updateRow(db, inhabil(), row, error);
}

bool deleteInhabil(QSqlDatabase& db, int division, int day, int month, QString& error)
{
    return run(db, inhabil().removeByKey(Dialect::of(db)), {division, day, month}, error);
}

bool deleteInhabilNamed(QSqlDatabase& db, int division, const QString& name, QString& error)
{
    // The values follow the placeholders: name first, then division.
    return run(db, QStringLiteral("DELETE FROM Inhabil WHERE Name = ? AND Emp = ?"), {name, division}, error);
}

} // namespace marcora::storage::tables
