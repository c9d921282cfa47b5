#include "eventinserter.h"

#include "storage/database.h"
#include "storage/pagecache.h"
#include "storage/pgcopy.h"
#include "storage/tables/event.h"

#include <QSqlError>
#include <QSqlQuery>

#include <sqlite3.h>

#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

namespace marcora::storage::bulk {

namespace tables = storage::tables;

namespace {

// The key of Event (card, date, time) mixed into 64 bits; two different punches of one file
// share a value with a chance of about n²/2⁶⁵.
quint64 fingerprint(const EventPunch& p)
{
    auto mix = [](quint64 x) {
        x += 0x9e3779b97f4a7c15ULL;
        x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9ULL;
        x = (x ^ (x >> 27)) * 0x94d049bb133111ebULL;
        return x ^ (x >> 31);
    };
    return mix(quint64(p.card) ^ mix(quint64(p.date.toJulianDay()) * 86400ULL + quint64(p.time)));
}

// About 12 MB of rows: few savepoints per file and long sorted runs, memory flat.
qint64 s_stepRows = qint64(1) << 19;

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

    explicit KeyedRow(const EventPunch& p)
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

class SqliteInserter : public EventInserter
{
public:
    SqliteInserter(QSqlDatabase db, sqlite3* h, qint64 expectedBytes, bool joined)
        : m_db(std::move(db)), m_h(h), m_expectedBytes(expectedBytes), m_joined(joined)
    {
    }
    ~SqliteInserter() override { finalize(); }

    bool begin(QString& error) override
    {
        if (!m_joined && !exec("BEGIN IMMEDIATE", error))
            return false;
        m_open = true;
        if (sqlite3_prepare_v2(m_h, storage::tables::event::kInsertOrIgnore, -1, &m_stmt, nullptr) !=
            SQLITE_OK) {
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

    bool add(const EventPunch& p, QString& error) override
    {
        if (!noteKey(p, error))
            return false;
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

protected:
    void finishWriting() override { finalize(); }
    bool commitTransaction(QString& error) override
    {
        if (!m_joined && !exec("COMMIT", error))
            return false;
        m_open = false;
        m_cache.reset();
        return true;
    }

private:
    // Rows sorted and written together (about 20 MB). Each block is one sweep through the key
    // order of Event; with the page cache capped, a sweep of a large table reads pages back from
    // the system's file cache, so fewer, longer sweeps keep a large file fast while the memory
    // stays flat whatever its size.
    static constexpr size_t kBlock = 1 << 19;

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

// A punch as numbers; ordering these orders the stored keys (the card is written with a fixed
// width, so its digits sort as its value).
struct PunchKey
{
    qint64 card;
    qint32 day; // Julian day
    qint32 seconds;
    qint32 function; // < 0: stored as null

    explicit PunchKey(const EventPunch& p)
        : card(p.card), day(qint32(p.date.toJulianDay())), seconds(p.time % 86400),
          function(p.storesFunction() ? p.function : -1)
    {
    }
    bool sameKey(const PunchKey& o) const { return card == o.card && day == o.day && seconds == o.seconds; }
    bool operator<(const PunchKey& o) const
    {
        if (card != o.card)
            return card < o.card;
        if (day != o.day)
            return day < o.day;
        return seconds < o.seconds;
    }
};

// PostgreSQL. Rows are gathered in steps, each sorted by the key with its repeated punches taken
// out (the first in the file stays, as in a row by row insert), and sent by binary COPY. While no
// step has met a stored key they go straight into Event, each step behind a savepoint: the index
// is then filled in key order and nothing is written twice. A step that meets a stored key is
// taken back and sent again through a temporary table that the database moves into Event with
// ON CONFLICT DO NOTHING; the rest of the run goes that way, since a file that repeats stored
// punches usually goes on repeating them. Either way the database decides what is a duplicate.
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
            m_pg.exec("SET temp_buffers = '64MB'", ignored);
        }
        if (!m_joined && !m_db.transaction()) {
            error = m_db.lastError().text();
            return false;
        }
        m_open = true;
        // A lock held elsewhere fails after a while instead of hanging the run, so the user
        // can retry or give up.
        if (!m_pg.exec(QByteArrayLiteral("SET LOCAL lock_timeout = '") +
                           QByteArray::number(storage::Database::lockWaitSeconds()) + "s'",
                       error) ||
            !m_pg.exec("LOCK TABLE Event IN EXCLUSIVE MODE", error)) {
            rollback();
            return false;
        }
        m_rows.reserve(size_t(s_stepRows));
        return true;
    }

    bool add(const EventPunch& p, QString& error) override
    {
        if (!noteKey(p, error))
            return false;
        m_rows.emplace_back(p);
        return qint64(m_rows.size()) < s_stepRows || flush(error);
    }

    bool flush(QString& error) override
    {
        if (m_rows.empty())
            return true;
        std::stable_sort(m_rows.begin(), m_rows.end());
        const auto last = std::unique(m_rows.begin(), m_rows.end(),
                                      [](const PunchKey& a, const PunchKey& b) { return a.sameKey(b); });
        const qint64 repeated = qint64(m_rows.end() - last);
        m_rows.erase(last, m_rows.end());
        const qint64 n = qint64(m_rows.size());
        qint64 inserted = 0;
        if (!m_staging) {
            if (!m_pg.exec("SAVEPOINT marcora_event", error))
                return false;
            if (send(tables::event::kCopyIn, error, &inserted)) {
                if (!m_pg.exec("RELEASE SAVEPOINT marcora_event", error))
                    return false;
            } else if (m_pg.sqlState() == storage::PgCopy::kUniqueViolation) {
                if (!m_pg.exec("ROLLBACK TO SAVEPOINT marcora_event; RELEASE SAVEPOINT marcora_event", error))
                    return false;
                m_staging = true;
            } else {
                return false;
            }
        }
        if (m_staging && !sendStaged(error, inserted))
            return false;
        m_accepted += inserted;
        m_duplicates += repeated + n - inserted;
        m_rows.clear();
        return true;
    }

    qint64 pending() const override { return qint64(m_rows.size()); }

    void rollback() override
    {
        m_pg.abandon();
        m_rows.clear();
        if (m_open && !m_joined)
            m_db.rollback();
        m_open = false;
    }

protected:
    bool commitTransaction(QString& error) override
    {
        // Joined to a longer transaction, the staging table goes now: the next run makes its own.
        if (m_joined && m_stagingMade && !m_pg.exec(tables::event::kDropStaging, error))
            return false;
        if (!m_joined && !m_db.commit()) {
            error = m_db.lastError().text();
            return false;
        }
        m_open = false;
        return true;
    }

private:
    // The step's rows by binary COPY; `rows` gets how many the server took.
    bool send(const char* copy, QString& error, qint64* rows)
    {
        if (!m_pg.beginBinary(copy, error))
            return false;
        char card[kCardLen];
        for (const PunchKey& k : m_rows) {
            m_pg.row(5);
            putDigits(card, k.card, kCardLen);
            m_pg.putBytes(card, kCardLen);
            m_pg.putInt32(qint32(k.day - storage::PgCopy::kEpochJulianDay));
            m_pg.putInt64(qint64(k.seconds) * 1000000);
            m_pg.putInt32(1);
            if (k.function >= 0)
                m_pg.putInt32(k.function);
            else
                m_pg.putNull();
            if (!m_pg.sendIfFull(error)) {
                m_pg.abandon();
                return false;
            }
        }
        return m_pg.end(error, rows);
    }

    bool sendStaged(QString& error, qint64& inserted)
    {
        if (!m_pg.exec(m_stagingMade ? tables::event::kEmptyStaging : tables::event::kCreateStaging, error))
            return false;
        m_stagingMade = true;
        return send(tables::event::kCopyStaging, error, nullptr) &&
               m_pg.exec(tables::event::kMoveStaging, error, &inserted);
    }

    QSqlDatabase m_db;
    storage::PgCopy m_pg;
    std::vector<PunchKey> m_rows;
    bool m_joined;
    bool m_open = false;
    bool m_staging = false;
    bool m_stagingMade = false;
};

} // namespace

bool EventInserter::commit(QString& error)
{
    if (!flush(error))
        return false;
    finishWriting();
    if (beforeCommit && !beforeCommit(error))
        return false;
    return commitTransaction(error);
}

bool EventInserter::noteKey(const EventPunch& punch, QString& error)
{
    return m_keys.add(fingerprint(punch), error);
}

bool EventInserter::repeatedInRun(qint64& repeated, QString& error)
{
    repeated = 0;
    // Every punch written: no key can have come twice.
    if (m_duplicates == 0)
        return true;
    qint64 distinct = 0;
    if (!m_keys.count(distinct, error))
        return false;
    repeated = m_keys.added() - distinct;
    return true;
}

qint64 EventInserter::setStepRows(qint64 rows)
{
    return std::exchange(s_stepRows, std::max<qint64>(1, rows));
}

std::unique_ptr<EventInserter> EventInserter::create(QSqlDatabase db, qint64 expectedBytes, bool joined)
{
    if (sqlite3* h = storage::Database::sqliteHandle(db))
        return std::make_unique<SqliteInserter>(db, h, expectedBytes, joined);
    return std::make_unique<CopyInserter>(std::move(db), joined);
}

} // namespace marcora::storage::bulk
