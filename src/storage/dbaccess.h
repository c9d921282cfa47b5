#pragma once

#include "core/prompter.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVariantList>
#include <functional>

namespace marcora::storage {

// The database helpers every service uses: each runs on the calling thread's connection and,
// when the engine fails, shows "Error: " + the engine's message with Retry and Cancel;
// Retry repeats the whole operation, Cancel gives it up (the helper returns false).
class DbAccess
{
public:
    // Runs `work` until it succeeds or the user cancels. `work` returns false and fills
    // `error` on failure; it must leave no transaction open when it fails.
    static bool withRetry(core::Prompter& prompter, const std::function<bool(QString& error)>& work,
                          core::Prompter::Icon icon = core::Prompter::Icon::Error);
    // withRetry with the thread's connection opened for `work`.
    static bool withConnection(core::Prompter& prompter,
                               const std::function<bool(QSqlDatabase& db, QString& error)>& work,
                               core::Prompter::Icon icon = core::Prompter::Icon::Error);

    // Runs a statement that returns no rows, with its values bound in order.
    static bool executeSql(core::Prompter& prompter, const QString& sql, const QVariantList& values = {});
    // Opens a query (forward only) with its values bound; `query` is ready to be read.
    static bool openQuery(core::Prompter& prompter, QSqlQuery& query, const QString& sql,
                          const QVariantList& values = {});
    // Opens every row of one of the database's tables; the name must be one of them, since a
    // table name cannot be bound as a value.
    static bool openTable(core::Prompter& prompter, QSqlQuery& query, const QString& table);
    // Runs several statements in one transaction; any failure rolls back all of them.
    static bool executeInTransaction(core::Prompter& prompter,
                                     const std::function<bool(QSqlDatabase& db, QString& error)>& work);

    // Single attempt helpers for services that handle errors themselves.
    // `work` in a transaction on the thread's connection: committed when it succeeds, rolled
    // back otherwise.
    static bool inTransaction(const std::function<bool(QSqlDatabase& db, QString& error)>& work,
                              QString& error);
    static bool exec(QSqlQuery& query, const QString& sql, const QVariantList& values, QString& error);
    static QString errorText(const QSqlQuery& query);
};

// A transaction that rolls back unless committed.
class Transaction
{
public:
    explicit Transaction(QSqlDatabase db);
    ~Transaction();
    bool ok() const { return m_open; }
    bool commit(QString* error = nullptr);
    void rollback();
    const QString& error() const { return m_error; }

    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

private:
    QSqlDatabase m_db;
    bool m_open = false;
    QString m_error;
};

} // namespace marcora::storage
