/*
 * Carries out begin, commit and rollback with raw SQL on SQLite, and with QSqlDatabase's
 * transaction calls plus LOCK TABLE on PostgreSQL. `m_open` records whether a transaction is live,
 * so commit, rollback and the destructor act on it at most once.
 */
#include "lockedtransaction.h"

#include "storage/database.h"
#include "storage/dialect.h"

#include <QSqlError>
#include <QSqlQuery>

namespace marcora::storage {

bool LockedTransaction::begin(const QString& table, QString& error)
{
    QSqlQuery q(m_db);
    // The SQLite path sends BEGIN IMMEDIATE itself. commit() and rollback() must therefore pick
    // the same dialect branch and send COMMIT and ROLLBACK as SQL too.
    if (!storage::Dialect::of(m_db).isPostgres()) {
        if (!q.exec(QStringLiteral("BEGIN IMMEDIATE"))) {
            error = q.lastError().text();
            return false;
        }
        m_open = true;
        return true;
    }
    if (!m_db.transaction()) {
        error = m_db.lastError().text();
        return false;
    }
    // Marked open before taking the lock, so the rollback() below undoes the transaction if the
    // lock fails.
    m_open = true;
    // A lock held elsewhere fails after a while rather than hanging, so the user can retry.
    if (!q.exec(QStringLiteral("SET LOCAL lock_timeout = '%1s'").arg(storage::Database::lockWaitSeconds())) ||
        !q.exec(QStringLiteral("LOCK TABLE %1 IN EXCLUSIVE MODE").arg(table))) {
        error = q.lastError().text();
        rollback();
        return false;
    }
    return true;
}

bool LockedTransaction::commit(QString& error)
{
    // Commit without an open transaction returns false and leaves `error` untouched.
    if (!m_open)
        return false;
    bool ok;
    if (storage::Dialect::of(m_db).isPostgres()) {
        ok = m_db.commit();
        if (!ok)
            error = m_db.lastError().text();
    } else {
        QSqlQuery q(m_db);
        ok = q.exec(QStringLiteral("COMMIT"));
        if (!ok)
            error = q.lastError().text();
    }
    // After a failed commit the transaction stays marked open, so the destructor still rolls it
    // back.
    if (ok)
        m_open = false;
    return ok;
}

void LockedTransaction::rollback()
{
    if (!m_open)
        return;
    // Cleared first, so the rollback is attempted once. Its errors are ignored.
    m_open = false;
    if (storage::Dialect::of(m_db).isPostgres()) {
        m_db.rollback();
    } else {
        QSqlQuery q(m_db);
        q.exec(QStringLiteral("ROLLBACK"));
    }
}

} // namespace marcora::storage
