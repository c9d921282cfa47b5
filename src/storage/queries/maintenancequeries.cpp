/*
 * Maintenance statements run straight on the connection. Those given a table name check it with
 * knownTable before splicing it into the SQL text, and they pick their statement by engine through
 * Dialect. The exclusive take only tests that this session can hold the table alone, and it lets
 * the table go at once. Each purge deletes rows ending on or before a date, and each count uses
 * the same condition. All return false with the error text on failure.
 */
#include "maintenancequeries.h"

#include "storage/dbaccess.h"
#include "storage/dialect.h"
#include "storage/schema.h"

#include <QSqlError>
#include <QSqlQuery>

namespace marcora::storage::queries {

namespace {

// A table name goes into the statement text, so it must be one of the database's own.
bool knownTable(const QString& table, QString& error)
{
    // Only a non-empty definition whose name equals the one asked for counts as known, so nothing
    // but a schema table name reaches the statement.
    if (!Schema::table(table).name.isEmpty() && Schema::table(table).name == table)
        return true;
    error = QStringLiteral("La tabla %1 no existe.").arg(table);
    return false;
}

bool run(QSqlDatabase& db, const QString& sql, const QVariantList& values, QString& error)
{
    QSqlQuery q(db);
    return DbAccess::exec(q, sql, values, error);
}

bool count(QSqlDatabase& db, const QString& sql, const QDate& upTo, qint64& rows, QString& error)
{
    QSqlQuery q(db);
    if (!DbAccess::exec(q, sql, {Dialect::date(upTo)}, error))
        return false;
    // A missing row counts as zero.
    rows = q.next() ? q.value(0).toLongLong() : 0;
    return true;
}

} // namespace

bool takeTableExclusive(QSqlDatabase& db, const QString& table, QString& error)
{
    if (!knownTable(table, error))
        return false;
    QSqlQuery q(db);
    // NOWAIT fails at once on a held lock. Committing right away releases the lock, so the call
    // proves only that the lock could be had.
    if (Dialect::of(db).isPostgres()) {
        if (!db.transaction()) {
            error = db.lastError().text();
            return false;
        }
        if (!DbAccess::exec(q, QStringLiteral("LOCK TABLE %1 IN ACCESS EXCLUSIVE MODE NOWAIT").arg(table), {},
                            error)) {
            // The statement is finished before the transaction ends, so none stays active on it.
            q.finish();
            db.rollback();
            return false;
        }
        q.finish();
        db.commit();
        return true;
    }
    // Another session's lock must stop the run at once, not after a wait; afterwards the
    // connection gets back the wait it had, whoever set it.
    if (!DbAccess::exec(q, QStringLiteral("PRAGMA busy_timeout"), {}, error) || !q.next())
        return false;
    const int previousWait = q.value(0).toInt();
    q.finish();
    if (!DbAccess::exec(q, QStringLiteral("PRAGMA busy_timeout = 0"), {}, error))
        return false;
    // The count reads the table inside the exclusive transaction, and its outcome picks COMMIT or
    // ROLLBACK. Errors from ending the transaction are ignored.
    bool ok = DbAccess::exec(q, QStringLiteral("BEGIN EXCLUSIVE"), {}, error);
    if (ok) {
        ok = DbAccess::exec(q, QStringLiteral("SELECT COUNT(*) FROM %1").arg(table), {}, error);
        q.finish();
        QString ignored;
        QSqlQuery end(db);
        DbAccess::exec(end, ok ? QStringLiteral("COMMIT") : QStringLiteral("ROLLBACK"), {}, ignored);
    }
    // Runs whether or not the transaction began, and its error is dropped so `error` keeps the
    // first failure.
    QString ignored;
    QSqlQuery restore(db);
    DbAccess::exec(restore, QStringLiteral("PRAGMA busy_timeout = %1").arg(previousWait), {}, ignored);
    return ok;
}

bool reindexTable(QSqlDatabase& db, const QString& table, QString& error)
{
    if (!knownTable(table, error))
        return false;
    // SQLite's REINDEX takes the table name without the TABLE keyword.
    return run(
        db,
        (Dialect::of(db).isPostgres() ? QStringLiteral("REINDEX TABLE %1") : QStringLiteral("REINDEX %1"))
            .arg(table),
        {}, error);
}

bool compactTable(QSqlDatabase& db, const QString& table, QString& error)
{
    if (!knownTable(table, error))
        return false;
    // SQLite has no per-table compaction here, so the call succeeds without running a statement.
    if (!Dialect::of(db).isPostgres())
        return true;
    return run(db, QStringLiteral("VACUUM FULL %1").arg(table), {}, error);
}

bool compactDatabase(QSqlDatabase& db, QString& error)
{
    if (Dialect::of(db).isPostgres())
        return true;
    return run(db, QStringLiteral("VACUUM"), {}, error);
}

bool purgeClockEvents(QSqlDatabase& db, const QDate& upTo, QString& error)
{
    // Horario and Permiso are purged by their end dates, so a window or permit still running after
    // upTo stays.
    return run(db, QStringLiteral("DELETE FROM Event WHERE EvDate <= ?"), {Dialect::date(upTo)}, error);
}

bool purgeOvertimeWindows(QSqlDatabase& db, const QDate& upTo, QString& error)
{
    return run(db, QStringLiteral("DELETE FROM Horario WHERE HoTo <= ?"), {Dialect::date(upTo)}, error);
}

bool purgePermits(QSqlDatabase& db, const QDate& upTo, QString& error)
{
    return run(db, QStringLiteral("DELETE FROM Permiso WHERE PrTo <= ?"), {Dialect::date(upTo)}, error);
}

bool countClockEvents(QSqlDatabase& db, const QDate& upTo, qint64& rows, QString& error)
{
    return count(db, QStringLiteral("SELECT COUNT(*) FROM Event WHERE EvDate <= ?"), upTo, rows, error);
}

bool countOvertimeWindows(QSqlDatabase& db, const QDate& upTo, qint64& rows, QString& error)
{
    return count(db, QStringLiteral("SELECT COUNT(*) FROM Horario WHERE HoTo <= ?"), upTo, rows, error);
}

bool countPermits(QSqlDatabase& db, const QDate& upTo, qint64& rows, QString& error)
{
    return count(db, QStringLiteral("SELECT COUNT(*) FROM Permiso WHERE PrTo <= ?"), upTo, rows, error);
}

} // namespace marcora::storage::queries
