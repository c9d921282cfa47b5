/*
 * Defines the Bitacora audit table as a Table of column accessors on BitacoraRow, and the
 * statements that insert, list, name, count and purge its entries. Stamps are kept as 19-character
 * text "yyyy-MM-dd HH:mm:ss", so text comparison on Stamp orders them as times. Day bounds are
 * passed as bare ISO dates, which compare below every stamp of that day and above every stamp of
 * the day before.
 */
#include "bitacora.h"

#include "storage/dbaccess.h"

#include <QSqlQuery>
#include <QVariant>

namespace marcora::storage::tables {

QString bitacoraStamp(const QDateTime& when)
{
    // Same pattern as the reader in bitacora(); its 19 characters fill the Stamp column exactly.
    return when.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

namespace {

using R = BitacoraRow;

// Empty, never null: filters and exports then see one form on both engines.
Column<R> entryText(const char* name, QString R::*m, SqlType type)
{
    // A null string is written as an empty one; reading gives back whatever text the column holds.
    return {QString::fromLatin1(name), type,
            [m](const R& r) { return (r.*m).isNull() ? QVariant(QStringLiteral("")) : QVariant(r.*m); },
            [m](R& r, const QVariant& v) { r.*m = v.toString(); }};
}

} // namespace

const Table<BitacoraRow>& bitacora()
{
    // ID is engine-numbered and the table key; the other columns are text except SessNum.
    static const Table<R> t(QStringLiteral("Bitacora"),
                            {{QStringLiteral("ID"), sql::autoInc, [](const R& r) { return QVariant(r.id); },
                              [](R& r, const QVariant& v) { r.id = v.toLongLong(); }},
                             {QStringLiteral("Stamp"), sql::chars(19),
                              [](const R& r) { return QVariant(bitacoraStamp(r.stamp)); },
                              [](R& r, const QVariant& v) {
                                  // A text not in this pattern gives an invalid QDateTime.
                                  r.stamp = QDateTime::fromString(v.toString(),
                                                                  QStringLiteral("yyyy-MM-dd HH:mm:ss"));
                              }},
                             entryText("UName", &R::uName, sql::chars(60)),
                             col::integer("SessNum", &R::sessNum, sql::integer),
                             entryText("Host", &R::host, sql::chars(100)),
                             entryText("Action", &R::action, sql::chars(20)),
                             entryText("TableName", &R::tableName, sql::chars(30)),
                             entryText("RecKey", &R::recKey, sql::chars(100)),
                             entryText("Card", &R::card, sql::chars(15)),
                             entryText("ValBefore", &R::valBefore, sql::memo),
                             entryText("ValAfter", &R::valAfter, sql::memo)},
                            {QStringLiteral("ID")}, true);
    return t;
}

namespace {

// Example: a date D gives D's ISO text, a prefix of every stamp that day, so "Stamp >= D" takes
// the whole day.
QString dayStart(const QDate& d)
{
    return d.toString(Qt::ISODate);
}

} // namespace

BitacoraRow bitacoraFromQuery(const QSqlQuery& q)
{
    return bitacora().read(q);
}

bool insertBitacora(QSqlDatabase& db, const BitacoraRow& row, QString& error)
{
    // Every column but the engine-numbered ID; nothing to read back.
    const Table<BitacoraRow>& t = bitacora();
    // The placeholder count is taken from the same list, so columns and values stay in step.
    const QStringList cols = t.nonKey();
    QSqlQuery q(db);
    return DbAccess::exec(q,
                          QStringLiteral("INSERT INTO Bitacora (%1) VALUES (%2)")
                              .arg(t.list(Dialect::of(db), {}, cols),
                                   QStringList(cols.size(), QStringLiteral("?")).join(QStringLiteral(", "))),
                          t.values(row, cols), error);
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
    // The end day is included by comparing below the start of the day after.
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
    QString sql = QStringLiteral("SELECT %1 FROM Bitacora").arg(bitacora().list(Dialect::of(db)));
    if (!where.isEmpty())
        sql += QStringLiteral(" WHERE ") + where.join(QStringLiteral(" AND "));
    // ID breaks ties between entries stamped in the same second.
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
    // Users include an empty name; empty table names are left out below.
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

// Counts entries for one record and action stamped at or after `since`, but only those after the
// last entry with resetAction for that record; with no reset entry COALESCE gives 0. Example: IDs
// 10 and 12 with `action` and 11 with resetAction count only 12.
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
    // A query that returns no row gives 0.
    count = q.next() ? q.value(0).toInt() : 0;
    return true;
}

bool purgeBitacora(QSqlDatabase& db, const QDate& upTo, qint64& removed, QString& error)
{
    QSqlQuery q(db);
    // Removes every entry through the end of upTo.
    if (!DbAccess::exec(q, QStringLiteral("DELETE FROM Bitacora WHERE Stamp < ?"),
                        {dayStart(upTo.addDays(1))}, error))
        return false;
    // Qt gives -1 when the driver cannot tell the count.
    removed = q.numRowsAffected();
    return true;
}

} // namespace marcora::storage::tables
