#pragma once

#include <QByteArray>
#include <QDate>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <memory>

struct sqlite3;
struct sqlite3_stmt;

namespace marcora::storage {
class PgCopy;
}

namespace marcora::storage::queries {

// Clock punches of origin 1 ("Archivo") written in bulk, a punch whose key is stored already
// left out. SQLite binds one prepared statement straight through its own interface and commits
// every 20,000 rows; PostgreSQL streams the rows by COPY into a staging table and moves them into
// Event with one statement in one transaction. A large demo division thus loads in seconds.
class ArchivePunchWriter
{
public:
    explicit ArchivePunchWriter(const QSqlDatabase& db);
    // Rolls back whatever was not finished.
    ~ArchivePunchWriter();
    ArchivePunchWriter(const ArchivePunchWriter&) = delete;
    ArchivePunchWriter& operator=(const ArchivePunchWriter&) = delete;

    bool begin(QString& error);
    // `card`: the stored card key (15 digits); `time`: seconds from midnight; `function` 0 or 1
    // stores none.
    bool add(const QByteArray& card, const QDate& date, int time, int function, QString& error);
    bool finish(QString& error);
    // The punches handed over so far.
    qint64 count() const { return m_count; }

private:
    void abandon();
    bool sqliteFailed(QString& error);

    QSqlDatabase m_db;
    sqlite3* m_sqlite = nullptr;
    sqlite3_stmt* m_statement = nullptr;
    std::unique_ptr<PgCopy> m_pg;
    QSqlQuery m_query;
    qint64 m_count = 0;
    int m_inBatch = 0;
    bool m_open = false;
};

} // namespace marcora::storage::queries
