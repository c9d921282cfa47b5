#include "bitacora.h"

#include "storage/dbaccess.h"

#include <QSqlQuery>
#include <QVariant>

namespace marcora::storage::tables {

const QStringList& bitacoraColumns()
{
    static const QStringList c = {QStringLiteral("Stamp"),     QStringLiteral("UName"),
                                  QStringLiteral("SessNum"),   QStringLiteral("Host"),
                                  QStringLiteral("Action"),    QStringLiteral("TableName"),
                                  QStringLiteral("RecKey"),    QStringLiteral("Card"),
                                  QStringLiteral("ValBefore"), QStringLiteral("ValAfter")};
    return c;
}

QString bitacoraStamp(const QDateTime& when)
{
    return when.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

namespace {

QString selectList()
{
    return QStringLiteral("ID, ") + bitacoraColumns().join(QStringLiteral(", "));
}

QString dayStart(const QDate& d)
{
    return d.toString(Qt::ISODate);
}

} // namespace

BitacoraRow bitacoraFromQuery(const QSqlQuery& q)
{
    BitacoraRow r;
    r.id = q.value(0).toLongLong();
    r.stamp = QDateTime::fromString(q.value(1).toString(), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    r.uName = q.value(2).toString();
    r.sessNum = q.value(3).toInt();
    r.host = q.value(4).toString();
    r.action = q.value(5).toString();
    r.tableName = q.value(6).toString();
    r.recKey = q.value(7).toString();
    r.card = q.value(8).toString();
    r.valBefore = q.value(9).toString();
    r.valAfter = q.value(10).toString();
    return r;
}

bool insertBitacora(QSqlDatabase& db, const BitacoraRow& row, QString& error)
{
    const QStringList& cols = bitacoraColumns();
    QStringList marks;
    for (int i = 0; i < cols.size(); ++i)
        marks << QStringLiteral("?");
    // Empty, never null: filters and exports then see one form on both engines.
    const auto text = [](const QString& s) { return s.isNull() ? QStringLiteral("") : s; };
    QSqlQuery q(db);
    return DbAccess::exec(q,
                          QStringLiteral("INSERT INTO Bitacora (%1) VALUES (%2)")
                              .arg(cols.join(QStringLiteral(", ")), marks.join(QStringLiteral(", "))),
                          {bitacoraStamp(row.stamp), text(row.uName), row.sessNum, text(row.host),
                           text(row.action), text(row.tableName), text(row.recKey), text(row.card),
                           text(row.valBefore), text(row.valAfter)},
                          error);
}

bool listBitacora(QSqlDatabase& db, const BitacoraFilter& filter, QList<BitacoraRow>& out, QString& error)
{
    out.clear();
    QStringList where;
    QVariantList values;
    if (filter.from.isValid()) {
        where << QStringLiteral("Stamp >= ?");
        values << dayStart(filter.from);
    }
    if (filter.to.isValid()) {
        where << QStringLiteral("Stamp < ?");
        values << dayStart(filter.to.addDays(1));
    }
    if (!filter.user.isEmpty()) {
        where << QStringLiteral("UName = ?");
        values << filter.user;
    }
    if (!filter.table.isEmpty()) {
        where << QStringLiteral("TableName = ?");
        values << filter.table;
    }
    if (!filter.card.isEmpty()) {
        where << QStringLiteral("Card = ?");
        values << filter.card;
    }
    QString sql = QStringLiteral("SELECT %1 FROM Bitacora").arg(selectList());
    if (!where.isEmpty())
        sql += QStringLiteral(" WHERE ") + where.join(QStringLiteral(" AND "));
    sql += QStringLiteral(" ORDER BY Stamp, ID");
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!DbAccess::exec(q, sql, values, error))
        return false;
    while (q.next())
        out.append(bitacoraFromQuery(q));
    return true;
}

bool bitacoraNames(QSqlDatabase& db, QStringList& users, QStringList& tables, QString& error)
{
    users.clear();
    tables.clear();
    QSqlQuery q(db);
    if (!DbAccess::exec(q, QStringLiteral("SELECT DISTINCT UName FROM Bitacora ORDER BY UName"), {}, error))
        return false;
    while (q.next())
        users << q.value(0).toString();
    q.finish();
    if (!DbAccess::exec(
            q,
            QStringLiteral(
                "SELECT DISTINCT TableName FROM Bitacora WHERE TableName <> '' ORDER BY TableName"),
            {}, error))
        return false;
    while (q.next())
        tables << q.value(0).toString();
    return true;
}

bool countRecentEntries(QSqlDatabase& db, const QString& table, const QString& key, const QString& action,
                        const QString& resetAction, const QDateTime& since, int& count, QString& error)
{
    QSqlQuery q(db);
    if (!DbAccess::exec(
            q,
            QStringLiteral("SELECT COUNT(*) FROM Bitacora WHERE TableName = ? AND RecKey = ? "
                           "AND Action = ? AND Stamp >= ? AND ID > COALESCE((SELECT MAX(ID) "
                           "FROM Bitacora WHERE TableName = ? AND RecKey = ? AND Action = ?), 0)"),
            {table, key, action, bitacoraStamp(since), table, key, resetAction}, error))
        return false;
    count = q.next() ? q.value(0).toInt() : 0;
    return true;
}

bool purgeBitacora(QSqlDatabase& db, const QDate& upTo, qint64& removed, QString& error)
{
    QSqlQuery q(db);
    if (!DbAccess::exec(q, QStringLiteral("DELETE FROM Bitacora WHERE Stamp < ?"),
                        {dayStart(upTo.addDays(1))}, error))
        return false;
    removed = q.numRowsAffected();
    return true;
}

} // namespace marcora::storage::tables
