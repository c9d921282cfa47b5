/*
 * Reads and changes one card's rows in Event, each row keyed by card, date and time. The functions
 * list a card's events, test whether one exists, and insert, move or delete events typed in by
 * hand. Dates and times go through Dialect in both directions, so the stored form matches the
 * database in use. Failures come back through `error` from DbAccess::exec.
 */
#include "clockeventqueries.h"

#include "storage/dbaccess.h"
#include "storage/dialect.h"

#include <QSqlQuery>

namespace marcora::storage::queries {

namespace {

QVariant functionValue(std::optional<int> function)
{
    // A null integer variant, so the driver binds an SQL NULL of integer type when no function was
    // chosen.
    return function ? QVariant(*function) : QVariant(QMetaType(QMetaType::Int));
}

} // namespace

bool listCardEvents(QSqlDatabase& db, const QString& card, bool byDate, const QDate& from, const QDate& to,
                    QList<tables::EventRow>& out, QString& error)
{
    out.clear();
    QString sql = QStringLiteral("SELECT ID, EvDate, EvTime, EvType, EvFunction FROM Event WHERE ID = ?");
    QVariantList values{card};
    if (byDate) {
        sql += QStringLiteral(" AND EvDate BETWEEN ? AND ?");
        // BETWEEN includes both end days.
        values << Dialect::date(from) << Dialect::date(to);
    }
    sql += QStringLiteral(" ORDER BY EvDate DESC, EvTime DESC");
    QSqlQuery q(db);
    // Forward-only, because the rows are read once and in order; the driver need not keep them.
    q.setForwardOnly(true);
    if (!DbAccess::exec(q, sql, values, error))
        return false;
    while (q.next()) {
        tables::EventRow e;
        e.id = q.value(0).toString();
        e.evDate = Dialect::toDate(q.value(1));
        // A time that fails to convert becomes 0, so the row is kept rather than dropped.
        e.evTime = Dialect::toTime(q.value(2)).value_or(0);
        e.evType = q.value(3).toInt();
        if (!q.value(4).isNull())
            e.evFunction = q.value(4).toInt();
        out.append(e);
    }
    return true;
}

bool clockEventExists(QSqlDatabase& db, const QString& card, const QDate& date, int time, bool& exists,
                      QString& error)
{
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!DbAccess::exec(q, QStringLiteral("SELECT ID FROM Event WHERE ID = ? AND EvDate = ? AND EvTime = ?"),
                        {card, Dialect::date(date), Dialect::time(time)}, error))
        return false;
    // Only whether any row came back matters; several matching rows still give true.
    exists = q.next();
    return true;
}

bool insertManualEvent(QSqlDatabase& db, const QString& card, const QDate& date, int time,
                       std::optional<int> function, QString& error)
{
    QSqlQuery q(db);
    return DbAccess::exec(
        q,
        QStringLiteral("INSERT INTO Event (ID, EvDate, EvTime, EvType, EvFunction) VALUES (?, ?, ?, 2, ?)"),
        {card, Dialect::date(date), Dialect::time(time), functionValue(function)}, error);
}

bool updateManualEvent(QSqlDatabase& db, const QString& card, const QDate& oldDate, int oldTime,
                       const QDate& date, int time, std::optional<int> function, bool& changed,
                       QString& error)
{
    QSqlQuery q(db);
    // The old date and time locate the row. EvType becomes 2 whatever it was before.
    if (!DbAccess::exec(q,
                        QStringLiteral("UPDATE Event SET EvDate = ?, EvTime = ?, EvType = 2, EvFunction = ? "
                                       "WHERE ID = ? AND EvDate = ? AND EvTime = ?"),
                        {Dialect::date(date), Dialect::time(time), functionValue(function), card,
                         Dialect::date(oldDate), Dialect::time(oldTime)},
                        error))
        return false;
    // Zero affected rows means no event was at the old date and time. That case is reported
    // through `changed`, not as an error.
    changed = q.numRowsAffected() != 0;
    return true;
}

bool deleteClockEvent(QSqlDatabase& db, const QString& card, const QDate& date, int time, QString& error)
{
    QSqlQuery q(db);
    // Deleting an event that is not there is not an error: the statement succeeds and changes no
    // rows.
    return DbAccess::exec(q, QStringLiteral("DELETE FROM Event WHERE ID = ? AND EvDate = ? AND EvTime = ?"),
                          {card, Dialect::date(date), Dialect::time(time)}, error);
}

} // namespace marcora::storage::queries
