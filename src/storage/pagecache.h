#pragma once

#include <QSqlDatabase>

namespace marcora::storage {

// Gives a bulk run a page cache sized to its work on SQLite, and puts the connection's own size
// back when the run ends. Without it, a run that touches more pages than the default cache
// (a few MB) holds keeps writing pages out and reading them back within one transaction.
// Does nothing on PostgreSQL.
class PageCacheScope
{
public:
    // `workBytes`: about how many bytes of table the run reads and writes. The cache never goes
    // below the connection's current size nor above kMaxBytes.
    PageCacheScope(const QSqlDatabase& db, qint64 workBytes);
    ~PageCacheScope();
    PageCacheScope(const PageCacheScope&) = delete;
    PageCacheScope& operator=(const PageCacheScope&) = delete;

    // The size the database file has now (page count times page size); 0 when not SQLite.
    static qint64 databaseBytes(const QSqlDatabase& db);
    // The cache size the run has, in bytes (0 when unchanged or not SQLite).
    qint64 bytes() const { return m_bytes; }

    // Beyond this the process would grow with the data (a year of punches is gigabytes of
    // table); pages evicted stay in the system's file cache, which is cheap to read back.
    static constexpr qint64 kMaxBytes = 64LL * 1024 * 1024;

private:
    QSqlDatabase m_db;
    qint64 m_previous = 0; // as PRAGMA cache_size reports it
    qint64 m_bytes = 0;
};

} // namespace marcora::storage
