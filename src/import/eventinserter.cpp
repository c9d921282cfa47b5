#include "eventinserter.h"

#include "storage/database.h"
#include "storage/pagecache.h"
#include "storage/pgcopy.h"

#include <QSqlError>
#include <QSqlQuery>

#include <sqlite3.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace marcora::import {

namespace {

// Text forms written straight into fixed buffers: no allocation per row on the bulk path.
void putDigits(char* out, qint64 v, int width)
{
    for (int i = width - 1; i >= 0; --i) {
        out[i] = char('0' + v % 10);
        v /= 10;
    }
}

constexpr int kCardLen = 15;
constexpr int kDateLen = 10;
constexpr int kTimeLen = 8;
constexpr int kKeyLen = kCardLen + kDateLen + kTimeLen;

// The key of a punch as stored, card, date and time side by side: comparing these bytes
// compares the keys in the table's own order.
struct KeyedRow
{
    char key[kKeyLen];
    int function; // < 0: stored as null

    explicit KeyedRow(const ClockPunch& p)
    {
        putDigits(key, p.card, kCardLen);
        char* date = key + kCardLen;
        int y = 0, m = 0, d = 0;
        p.date.getDate(&y, &m, &d); // one calendar conversion instead of three
        putDigits(date, y, 4);
        date[4] = '-';
        putDigits(date + 5, m, 2);
        date[7] = '-';
        putDigits(date + 8, d, 2);
        char* time = date + kDateLen;
        const int s = p.time % 86400;
        putDigits(time, s / 3600, 2);
        time[2] = ':';
        putDigits(time + 3, (s / 60) % 60, 2);
        time[5] = ':';
        putDigits(time + 6, s % 60, 2);
        function = p.storesFunction() ? p.function : -1;
    }
    const char* card() const { return key; }
    const char* date() const { return key + kCardLen; }
    const char* time() const { return key + kCardLen + kDateLen; }
    bool operator<(const KeyedRow& o) const { return std::memcmp(key, o.key, kKeyLen) < 0; }
};

// A whole number in decimal, without a temporary string per row.
void appendNumber(QByteArray& out, qint64 v)
{
    char digits[20];
    int n = 0;
    do {
        digits[n++] = char('0' + v % 10);
        v /= 10;
    } while (v > 0);
    while (n > 0)
        out.append(digits[--n]);
}

class SqliteInserter : public EventInserter
{
public:
    SqliteInserter(QSqlDatabase db, sqlite3* h, qint64 expectedBytes, bool joined)
        : m_db(std::move(db)), m_h(h), m_expectedBytes(expectedBytes), m_joined(joined)
    {
    }
    ~SqliteInserter() override
    {
        finalize();
    }

    bool begin(QString& error) override
    {
        if (!m_joined && !exec("BEGIN IMMEDIATE", error))
            return false;
        m_open = true;
        if (sqlite3_prepare_v2(m_h,
                               "INSERT OR IGNORE INTO Event (ID, EvDate, EvTime, EvType, EvFunction) "
                               "VALUES (?1, ?2, ?3, 1, ?4)",
                               -1, &m_stmt, nullptr) != SQLITE_OK) {
            error = engineError();
            rollback();
            return false;
        }
        // The table as it is plus about twice the file's bytes for the new rows and their pages.
        m_cache = std::make_unique<storage::PageCacheScope>(
            m_db, storage::PageCacheScope::databaseBytes(m_db) + 2 * m_expectedBytes);
        m_rows.reserve(kBlock);
        return true;
    }

    bool add(const ClockPunch& p, QString& error) override
    {
        m_rows.emplace_back(p);
        return m_rows.size() < kBlock || flush(error);
    }

    bool flush(QString& error) override
    {
        std::stable_sort(m_rows.begin(), m_rows.end());
        for (const KeyedRow& r : m_rows) {
            sqlite3_bind_text(m_stmt, 1, r.card(), kCardLen, SQLITE_STATIC);
            sqlite3_bind_text(m_stmt, 2, r.date(), kDateLen, SQLITE_STATIC);
            sqlite3_bind_text(m_stmt, 3, r.time(), kTimeLen, SQLITE_STATIC);
            if (r.function >= 0)
                sqlite3_bind_int(m_stmt, 4, r.function);
            else
                sqlite3_bind_null(m_stmt, 4);
            const int rc = sqlite3_step(m_stmt);
            sqlite3_reset(m_stmt);
            if (rc != SQLITE_DONE) {
                error = engineError();
                return false;
            }
            if (sqlite3_changes(m_h) > 0)
                ++m_accepted;
            else
                ++m_duplicates;
        }
        m_rows.clear();
        return true;
    }

    qint64 pending() const override { return qint64(m_rows.size()); }

    bool commit(QString& error) override
    {
        if (!flush(error))
            return false;
        finalize();
        if (!m_joined && !exec("COMMIT", error))
            return false;
        m_open = false;
        m_cache.reset();
        return true;
    }

    void rollback() override
    {
        m_rows.clear();
        finalize();
        if (m_open && !m_joined && !sqlite3_get_autocommit(m_h)) {
            QString ignored;
            exec("ROLLBACK", ignored);
        }
        m_open = false;
        m_cache.reset();
    }

private:
    // Rows sorted and written together; enough for each card to get several rows per sweep
    // while memory stays small and flat.
    static constexpr size_t kBlock = 1 << 16;

    void finalize()
    {
        if (m_stmt)
            sqlite3_finalize(m_stmt);
        m_stmt = nullptr;
    }
    QString engineError() const { return QString::fromUtf8(sqlite3_errmsg(m_h)); }
    bool exec(const char* sql, QString& error)
    {
        char* msg = nullptr;
        if (sqlite3_exec(m_h, sql, nullptr, nullptr, &msg) == SQLITE_OK)
            return true;
        error = msg ? QString::fromUtf8(msg) : engineError();
        sqlite3_free(msg);
        return false;
    }

    QSqlDatabase m_db;
    sqlite3* m_h;
    qint64 m_expectedBytes;
    bool m_joined;
    sqlite3_stmt* m_stmt = nullptr;
    bool m_open = false;
    std::vector<KeyedRow> m_rows;
    std::unique_ptr<storage::PageCacheScope> m_cache;
};

// PostgreSQL: COPY into a temporary table, then the database does the duplicate check while it
// moves the rows into Event.
class CopyInserter : public EventInserter
{
public:
    CopyInserter(QSqlDatabase db, bool joined) : m_db(std::move(db)), m_pg(m_db), m_joined(joined) {}

    bool begin(QString& error) override
    {
        // A step of staged rows then stays in the session's memory. The server refuses the
        // change once the session has used a temporary table; the default then stays. Inside
        // a caller's transaction a refused SET would end that transaction, so it is not tried.
        if (!m_joined) {
            QString ignored;
            m_pg.exec("SET temp_buffers = '32MB'", ignored);
        }
        if (!m_joined && !m_db.transaction()) {
            error = m_db.lastError().text();
            return false;
        }
        m_open = true;
        // A lock held elsewhere fails after a while instead of hanging the run, so the user
        // can retry or give up. The key-order sort of a step stays in memory.
        if (!m_pg.exec(QByteArrayLiteral("SET LOCAL lock_timeout = '") +
                           QByteArray::number(storage::Database::lockWaitSeconds()) + "s'",
                       error) ||
            !m_pg.exec("SET LOCAL work_mem = '64MB'", error) ||
            !m_pg.exec("LOCK TABLE Event IN EXCLUSIVE MODE", error) ||
            !m_pg.exec("CREATE TEMPORARY TABLE marcora_event_in (ID varchar(15), EvDate date, EvTime time, "
                       "EvFunction integer, Seq bigint) ON COMMIT DROP",
                       error) ||
            !startCopy(error)) {
            rollback();
            return false;
        }
        return true;
    }

    bool add(const ClockPunch& p, QString& error) override
    {
        const KeyedRow r(p);
        QByteArray& b = m_pg.buffer();
        b.append(r.card(), kCardLen).append('\t');
        b.append(r.date(), kDateLen).append('\t');
        b.append(r.time(), kTimeLen).append('\t');
        if (r.function >= 0)
            appendNumber(b, r.function);
        else
            storage::PgCopy::appendNull(b);
        b.append('\t');
        appendNumber(b, m_seq++);
        b.append('\n');
        ++m_staged;
        if (!m_pg.sendIfFull(error))
            return false;
        return m_staged < kStep || flush(error);
    }

    // Ends the COPY and moves the staged rows; the first of two equal punches (lowest Seq) is
    // inserted first, so it is the one kept.
    bool flush(QString& error) override
    {
        if (m_staged == 0)
            return true;
        qint64 moved = 0;
        if (!m_pg.end(error) ||
            !m_pg.exec("INSERT INTO Event (ID, EvDate, EvTime, EvType, EvFunction) SELECT ID, EvDate, EvTime, "
                       "1, EvFunction FROM marcora_event_in ORDER BY ID, EvDate, EvTime, Seq "
                       "ON CONFLICT DO NOTHING",
                       error, &moved) ||
            !m_pg.exec("TRUNCATE marcora_event_in", error) || !startCopy(error))
            return false;
        m_accepted += moved;
        m_duplicates += m_staged - moved;
        m_staged = 0;
        return true;
    }

    qint64 pending() const override { return m_staged; }

    bool commit(QString& error) override
    {
        if (!flush(error) || !m_pg.end(error))
            return false;
        // Joined to a longer transaction, the staging table goes now: the next run makes its own.
        if (m_joined && !m_pg.exec("DROP TABLE marcora_event_in", error))
            return false;
        if (!m_joined && !m_db.commit()) {
            error = m_db.lastError().text();
            return false;
        }
        m_open = false;
        return true;
    }

    void rollback() override
    {
        m_pg.abandon();
        m_staged = 0;
        if (m_open && !m_joined)
            m_db.rollback();
        m_open = false;
    }

private:
    static constexpr qint64 kStep = 200000; // about 20 MB staged

    bool startCopy(QString& error)
    {
        return m_pg.begin("COPY marcora_event_in (ID, EvDate, EvTime, EvFunction, Seq) FROM STDIN", error);
    }

    QSqlDatabase m_db;
    storage::PgCopy m_pg;
    qint64 m_staged = 0;
    qint64 m_seq = 0;
    bool m_joined;
    bool m_open = false;
};

} // namespace

std::unique_ptr<EventInserter> EventInserter::create(QSqlDatabase db, qint64 expectedBytes, bool joined)
{
    if (sqlite3* h = storage::Database::sqliteHandle(db))
        return std::make_unique<SqliteInserter>(db, h, expectedBytes, joined);
    return std::make_unique<CopyInserter>(std::move(db), joined);
}

} // namespace marcora::import
