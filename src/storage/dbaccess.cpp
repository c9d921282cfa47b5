/*
 * Runs SQL on the calling thread's connection, showing the engine's error with a Retry/Cancel
 * prompt. withRetry is the loop every prompting helper goes through: withConnection reopens the
 * connection for each attempt, and executeSql, openQuery and openTable run their statement through
 * it. executeInTransaction retries inTransaction, which wraps `work` in a Transaction guard. The
 * guard begins in its constructor and rolls back on destruction unless commit succeeded, so any
 * early return undoes the work.
 */
#include "dbaccess.h"

#include "database.h"
#include "engineerror.h"
#include "schema.h"

#include <QSqlError>

namespace marcora::storage {

QString DbAccess::errorText(const QSqlQuery& query)
{
    const QSqlError e = query.lastError();
    // The engine's own message is preferred; the driver's general text is used only when the
    // engine gave none.
    QString t = e.databaseText().trimmed();
    if (t.isEmpty())
        t = e.text().trimmed();
    return t;
}

bool DbAccess::exec(QSqlQuery& query, const QString& sql, const QVariantList& values, QString& error)
{
    // PostgreSQL prepares only queries and data changes; statements without values run directly.
    if (values.isEmpty()) {
        if (!query.exec(sql)) {
            error = errorText(query);
            return false;
        }
        return true;
    }
    if (!query.prepare(sql)) {
        error = errorText(query);
        return false;
    }
    for (int i = 0; i < values.size(); ++i)
        query.bindValue(i, values.at(i));
    if (!query.exec()) {
        error = errorText(query);
        return false;
    }
    return true;
}

bool DbAccess::withRetry(core::Prompter& prompter, const std::function<bool(QString&)>& work,
                         core::Prompter::Icon icon)
{
    for (;;) {
        // A fresh string each attempt keeps an earlier failure's message from being shown again.
        QString error;
        if (work(error))
            return true;
        // Cancel ends the loop with false; Retry runs `work` again from the start.
        if (!prompter.askRetry(QStringLiteral("Error: ") + EngineError::describe(error), icon))
            return false;
    }
}

bool DbAccess::withConnection(core::Prompter& prompter,
                              const std::function<bool(QSqlDatabase&, QString&)>& work,
                              core::Prompter::Icon icon)
{
    return withRetry(
        prompter,
        [&](QString& error) {
            // Fetched anew on every attempt, so a Retry after a lost connection tries to reopen
            // it; when it stays closed, `work` is not called.
            QSqlDatabase db = Database::connection(&error);
            return db.isOpen() && work(db, error);
        },
        icon);
}

bool DbAccess::executeSql(core::Prompter& prompter, const QString& sql, const QVariantList& values)
{
    return withConnection(prompter, [&](QSqlDatabase& db, QString& error) {
        QSqlQuery q(db);
        return exec(q, sql, values, error);
    });
}

bool DbAccess::openQuery(core::Prompter& prompter, QSqlQuery& query, const QString& sql,
                         const QVariantList& values)
{
    return withConnection(prompter, [&](QSqlDatabase& db, QString& error) {
        // Reassigned on every attempt so a retry starts from an empty query on the current
        // connection.
        query = QSqlQuery(db);
        query.setForwardOnly(true);
        return exec(query, sql, values, error);
    });
}

bool DbAccess::openTable(core::Prompter& prompter, QSqlQuery& query, const QString& table)
{
    const TableDef& def = Schema::table(table);
    // An unknown name yields a definition with an empty name; it is reported without a Retry,
    // since repeating cannot help.
    if (def.name.isEmpty()) {
        prompter.error(QStringLiteral("Error: La tabla %1 no existe.").arg(table));
        return false;
    }
    // The schema's name is put in the SQL, not the caller's text, so only known table names reach
    // the statement.
    return openQuery(prompter, query, QStringLiteral("SELECT * FROM %1").arg(def.name));
}

bool DbAccess::executeInTransaction(core::Prompter& prompter,
                                    const std::function<bool(QSqlDatabase&, QString&)>& work)
{
    return withRetry(prompter, [&](QString& error) { return inTransaction(work, error); });
}

bool DbAccess::inTransaction(const std::function<bool(QSqlDatabase&, QString&)>& work, QString& error)
{
    QSqlDatabase db = Database::connection(&error);
    if (!db.isOpen())
        return false;
    Transaction tx(db);
    if (!tx.ok()) {
        error = tx.error();
        return false;
    }
    // Returning here destroys `tx`, whose destructor rolls back.
    if (!work(db, error))
        return false; // the guard rolls back
    return tx.commit(&error);
}

Transaction::Transaction(QSqlDatabase db) : m_db(std::move(db))
{
    m_open = m_db.transaction();
    // When begin fails, m_open stays false, so commit returns false and rollback does nothing.
    if (!m_open)
        m_error = m_db.lastError().text();
}

Transaction::~Transaction()
{
    // After a successful commit m_open is false, so this does nothing.
    rollback();
}

bool Transaction::commit(QString* error)
{
    if (!m_open)
        return false;
    if (!m_db.commit()) {
        m_error = m_db.lastError().text();
        if (error)
            *error = m_error;
        // A failed commit is rolled back so the connection is not left inside an open transaction.
        rollback();
        return false;
    }
    m_open = false;
    return true;
}

void Transaction::rollback()
{
    if (m_open) {
        m_db.rollback();
        m_open = false;
    }
}

} // namespace marcora::storage
