#include "pagecache.h"

#include "database.h"

#include <sqlite3.h>

#include <algorithm>

namespace marcora::storage {

namespace {

bool pragmaValue(sqlite3* h, const char* sql, qint64& value)
{
    sqlite3_stmt* s = nullptr;
    bool ok = sqlite3_prepare_v2(h, sql, -1, &s, nullptr) == SQLITE_OK && sqlite3_step(s) == SQLITE_ROW;
    if (ok)
        value = sqlite3_column_int64(s, 0);
    sqlite3_finalize(s);
    return ok;
}

void setCacheSize(sqlite3* h, qint64 value)
{
    const QByteArray sql = "PRAGMA cache_size = " + QByteArray::number(value);
    sqlite3_exec(h, sql.constData(), nullptr, nullptr, nullptr);
}

// The cache size in bytes that a PRAGMA cache_size value stands for: negative values are KiB,
// positive ones pages.
qint64 cacheBytes(sqlite3* h, qint64 value)
{
    if (value < 0)
        return -value * 1024;
    qint64 pageSize = 4096;
    pragmaValue(h, "PRAGMA page_size", pageSize);
    return value * pageSize;
}

} // namespace

qint64 PageCacheScope::databaseBytes(const QSqlDatabase& db)
{
    sqlite3* h = Database::sqliteHandle(db);
    qint64 pages = 0, pageSize = 0;
    if (!h || !pragmaValue(h, "PRAGMA page_count", pages) || !pragmaValue(h, "PRAGMA page_size", pageSize))
        return 0;
    return pages * pageSize;
}

PageCacheScope::PageCacheScope(const QSqlDatabase& db, qint64 workBytes) : m_db(db)
{
    sqlite3* h = Database::sqliteHandle(m_db);
    if (!h || !pragmaValue(h, "PRAGMA cache_size", m_previous))
        return;
    const qint64 current = cacheBytes(h, m_previous);
    const qint64 wanted = std::min(kMaxBytes, workBytes);
    if (wanted <= current)
        return;
    setCacheSize(h, -(wanted / 1024));
    m_bytes = wanted;
}

PageCacheScope::~PageCacheScope()
{
    if (m_bytes == 0)
        return;
    if (sqlite3* h = Database::sqliteHandle(m_db)) {
        setCacheSize(h, m_previous);
        // Pages beyond the restored size are handed back now, not at the next write.
        sqlite3_db_release_memory(h);
    }
}

} // namespace marcora::storage
