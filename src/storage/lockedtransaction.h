#pragma once

#include <QSqlDatabase>
#include <QString>

namespace marcora::storage {

// A transaction that keeps other sessions from writing one table until it ends, while they can
// still read it: SQLite takes the database's write lock at once (BEGIN IMMEDIATE; readers go on
// under WAL), PostgreSQL locks the table IN EXCLUSIVE MODE. Rolls back unless committed.
class LockedTransaction
{
public:
    explicit LockedTransaction(QSqlDatabase db) : m_db(std::move(db)) {}
    ~LockedTransaction() { rollback(); }
    LockedTransaction(const LockedTransaction&) = delete;
    LockedTransaction& operator=(const LockedTransaction&) = delete;

    // `table` is a fixed table name of the schema, never user input.
    bool begin(const QString& table, QString& error);
    bool commit(QString& error);
    void rollback();
    bool isOpen() const { return m_open; }

private:
    QSqlDatabase m_db;
    bool m_open = false;
};

} // namespace marcora::storage
