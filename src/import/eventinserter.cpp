#include "eventinserter.h"

#include "storage/database.h"
#include "storage/dialect.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QTime>
#include <QVariant>

#include <sqlite3.h>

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

struct RowText
{
    char card[16];
    char date[11];
    char time[9];

    explicit RowText(const ClockPunch& p)
    {
        putDigits(card, p.card, 15);
        card[15] = 0;
        putDigits(date, p.date.year(), 4);
        date[4] = '-';
        putDigits(date + 5, p.date.month(), 2);
        date[7] = '-';
        putDigits(date + 8, p.date.day(), 2);
        date[10] = 0;
        const int s = p.time % 86400;
        putDigits(time, s / 3600, 2);
        time[2] = ':';
        putDigits(time + 3, (s / 60) % 60, 2);
        time[5] = ':';
        putDigits(time + 6, s % 60, 2);
        time[8] = 0;
    }
};

class SqliteInserter : public EventInserter
{
public:
    explicit SqliteInserter(sqlite3* h) : m_h(h) {}
    ~SqliteInserter() override
    {
        if (m_stmt)
            sqlite3_finalize(m_stmt);
    }

    bool begin(QString& error) override
    {
        if (!exec("BEGIN IMMEDIATE", error))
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
        return true;
    }

    bool add(const ClockPunch& p, QString& error) override
    {
        const RowText t(p);
        sqlite3_bind_text(m_stmt, 1, t.card, 15, SQLITE_STATIC);
        sqlite3_bind_text(m_stmt, 2, t.date, 10, SQLITE_STATIC);
        sqlite3_bind_text(m_stmt, 3, t.time, 8, SQLITE_STATIC);
        if (p.storesFunction())
            sqlite3_bind_int(m_stmt, 4, p.function);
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
        return true;
    }

    bool flush(QString&) override { return true; }

    bool commit(QString& error) override
    {
        finalize();
        if (!exec("COMMIT", error))
            return false;
        m_open = false;
        return true;
    }

    void rollback() override
    {
        finalize();
        if (m_open && !sqlite3_get_autocommit(m_h)) {
            QString ignored;
            exec("ROLLBACK", ignored);
        }
        m_open = false;
    }

private:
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

    sqlite3* m_h;
    sqlite3_stmt* m_stmt = nullptr;
    bool m_open = false;
};

// Any other engine (PostgreSQL): batches of multi-row statements through Qt.
class BatchInserter : public EventInserter
{
public:
    explicit BatchInserter(QSqlDatabase db) : m_db(std::move(db)), m_full(m_db), m_tail(m_db) {}

    bool begin(QString& error) override
    {
        if (!m_db.transaction()) {
            error = m_db.lastError().text();
            return false;
        }
        m_open = true;
        QSqlQuery q(m_db);
        // A lock held elsewhere fails after a while instead of hanging the run, so the user
        // can retry or give up.
        if (!q.exec(QStringLiteral("SET LOCAL lock_timeout = '15s'")) ||
            !q.exec(QStringLiteral("LOCK TABLE Event IN EXCLUSIVE MODE")) ||
            !m_full.prepare(statement(kBatch))) {
            error = (q.lastError().isValid() ? q.lastError() : m_full.lastError()).text();
            rollback();
            return false;
        }
        m_rows.reserve(kBatch);
        return true;
    }

    bool add(const ClockPunch& p, QString& error) override
    {
        m_rows.append(p);
        return m_rows.size() < kBatch || flush(error);
    }

    bool flush(QString& error) override
    {
        if (m_rows.isEmpty())
            return true;
        QSqlQuery* q = &m_full;
        if (m_rows.size() != kBatch) {
            if (!m_tail.prepare(statement(int(m_rows.size())))) {
                error = m_tail.lastError().text();
                return false;
            }
            q = &m_tail;
        }
        int i = 0;
        for (const ClockPunch& p : m_rows) {
            q->bindValue(i++, storage::Dialect::cardKey(p.card));
            q->bindValue(i++, p.date);
            q->bindValue(i++, QTime::fromMSecsSinceStartOfDay((p.time % 86400) * 1000));
            q->bindValue(i++, p.storesFunction() ? QVariant(p.function) : QVariant(QMetaType::fromType<int>()));
        }
        if (!q->exec()) {
            error = q->lastError().text();
            return false;
        }
        const qint64 added = q->numRowsAffected();
        m_accepted += added;
        m_duplicates += m_rows.size() - added;
        m_rows.clear();
        return true;
    }

    bool commit(QString& error) override
    {
        if (!flush(error))
            return false;
        if (!m_db.commit()) {
            error = m_db.lastError().text();
            return false;
        }
        m_open = false;
        return true;
    }

    void rollback() override
    {
        m_rows.clear();
        m_full.finish();
        m_tail.finish();
        if (m_open)
            m_db.rollback();
        m_open = false;
    }

private:
    static constexpr int kBatch = 500;

    static QString statement(int rows)
    {
        QString sql = QStringLiteral("INSERT INTO Event (ID, EvDate, EvTime, EvType, EvFunction) VALUES ");
        for (int r = 0; r < rows; ++r)
            sql += r ? QStringLiteral(",(?,?,?,1,?)") : QStringLiteral("(?,?,?,1,?)");
        return sql + QStringLiteral(" ON CONFLICT DO NOTHING");
    }

    QSqlDatabase m_db;
    QSqlQuery m_full;
    QSqlQuery m_tail;
    QList<ClockPunch> m_rows;
    bool m_open = false;
};

} // namespace

std::unique_ptr<EventInserter> EventInserter::create(QSqlDatabase db)
{
    if (sqlite3* h = storage::Database::sqliteHandle(db))
        return std::make_unique<SqliteInserter>(h);
    return std::make_unique<BatchInserter>(std::move(db));
}

} // namespace marcora::import
