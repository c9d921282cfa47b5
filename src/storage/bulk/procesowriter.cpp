#include "procesowriter.h"

#include "storage/database.h"
#include "storage/daysummary.h"
#include "storage/dialect.h"
#include "storage/pgcopy.h"
#include "storage/tables/proceso.h"

#include <QSqlError>
#include <cstdio>
#include <sqlite3.h>

using marcora::storage::Dialect;
using marcora::storage::tables::SqlKind;
using marcora::storage::tables::SqlType;
using marcora::storage::tables::proceso::kColumnCount;
using marcora::storage::tables::proceso::kColumns;

namespace marcora::storage::bulk {

namespace {

void twoDigits(int v, char* out)
{
    out[0] = char('0' + v / 10);
    out[1] = char('0' + v % 10);
}

// A time of day as stored: "HH:MM:SS", the next day folded back onto the clock. Written by hand:
// a run formats a dozen of these per row.
int timeText(int seconds, char* buf)
{
    int s = seconds % 86400;
    if (s < 0)
        s += 86400;
    twoDigits(s / 3600, buf);
    buf[2] = ':';
    twoDigits((s / 60) % 60, buf + 3);
    buf[5] = ':';
    twoDigits(s % 60, buf + 6);
    buf[8] = 0;
    return 8;
}

int dateText(const QDate& d, char* buf)
{
    const int y = d.year();
    if (y < 1 || y > 9999)
        return std::snprintf(buf, 12, "%04d-%02d-%02d", y, d.month(), d.day());
    twoDigits(y / 100, buf);
    twoDigits(y % 100, buf + 2);
    buf[4] = '-';
    twoDigits(d.month(), buf + 5);
    buf[7] = '-';
    twoDigits(d.day(), buf + 8);
    buf[10] = 0;
    return 10;
}

// Texts that are short and plain ASCII (cards, day names, result letters, the default permit
// name: nearly every text a day holds) are converted without an allocation.
constexpr int kShortText = 32;

struct Utf8
{
    char buf[kShortText];
    QByteArray wide;
    const char* data = nullptr;
    int size = 0;

    void set(const QString& t)
    {
        const qsizetype n = t.size();
        if (n < kShortText) {
            const QChar* in = t.constData();
            bool ascii = true;
            for (qsizetype k = 0; k < n; ++k) {
                const char16_t c = in[k].unicode();
                if (c >= 0x80) {
                    ascii = false;
                    break;
                }
                buf[k] = char(c);
            }
            if (ascii) {
                data = buf;
                size = int(n);
                return;
            }
        }
        wide = t.toUtf8();
        data = wide.constData();
        size = int(wide.size());
    }
};

// Calls sink.put(type, value) for every column of the row, in kColumns order, with the member's
// own type: the sinks differ only in how they encode each kind of value.
// A member as its column keeps it: the domain kinds as their stored numbers.
template <class T> decltype(auto) stored(const T& v)
{
    if constexpr (core::DomainKind<T>)
        return core::toInt(v);
    else
        return (v);
}

template <class Sink> void putColumns(const storage::tables::ProcesoRow& r, Sink& sink)
{
    storage::tables::forEachField(kColumns, [&](const auto& f) { sink.put(f.type, stored(r.*(f.member))); });
}

// Binds a day's values to the prepared upsert. Texts are bound without a copy from buffers that
// live as long as the binder, one per column. A text is never bound as null.
struct SqliteBinder
{
    explicit SqliteBinder(sqlite3_stmt* statement) : st(statement) {}

    sqlite3_stmt* st;
    int i = 0;
    Utf8 texts[kColumnCount];
    char buf[kColumnCount][12];

    void put(SqlType, const QString& t)
    {
        Utf8& u = texts[i];
        u.set(t);
        sqlite3_bind_text(st, ++i, u.data, u.size, SQLITE_STATIC);
    }
    void put(SqlType, const QDate& d)
    {
        const int len = dateText(d, buf[i]);
        sqlite3_bind_text(st, i + 1, buf[i], len, SQLITE_STATIC);
        ++i;
    }
    void put(SqlType, bool v) { sqlite3_bind_int(st, ++i, v ? 1 : 0); }
    void put(SqlType, double v) { sqlite3_bind_double(st, ++i, v); }
    void put(SqlType t, int v)
    {
        if (t.kind == SqlKind::Time)
            put(t, std::optional<int>(v));
        else if (t.kind == SqlKind::Float)
            sqlite3_bind_double(st, ++i, double(v));
        else
            sqlite3_bind_int(st, ++i, v);
    }
    void put(SqlType, std::optional<int> t)
    {
        if (!t) {
            sqlite3_bind_null(st, ++i);
            return;
        }
        const int len = timeText(*t, buf[i]);
        sqlite3_bind_text(st, i + 1, buf[i], len, SQLITE_STATIC);
        ++i;
    }
};

// Writes a day's values into a binary COPY row. A null text is stored as null, as when the values
// are bound one by one; a day without messages stores an empty text.
struct CopyRowWriter
{
    explicit CopyRowWriter(storage::PgCopy& copy) : pg(copy) {}

    storage::PgCopy& pg;
    Utf8 text;

    void put(SqlType type, const QString& t)
    {
        if (t.isNull() && type.kind != SqlKind::Memo) {
            pg.putNull();
            return;
        }
        text.set(t);
        pg.putBytes(text.data, text.size);
    }
    void put(SqlType, const QDate& d)
    {
        if (d.isValid())
            pg.putDate(d);
        else
            pg.putNull();
    }
    void put(SqlType, bool v) { pg.putBool(v); }
    void put(SqlType, double v) { pg.putFloat8(v); }
    void put(SqlType t, int v)
    {
        if (t.kind == SqlKind::Time)
            pg.putTime(v);
        else if (t.kind == SqlKind::Float)
            pg.putFloat8(double(v));
        else
            pg.putInt32(v);
    }
    void put(SqlType, std::optional<int> t)
    {
        if (t)
            pg.putTime(*t);
        else
            pg.putNull();
    }
};

// Binds a day's values to Qt's prepared upsert, one by one.
struct QtBinder
{
    explicit QtBinder(QSqlQuery& query) : q(query) {}

    QSqlQuery& q;
    int i = 0;

    void bind(const QVariant& v) { q.bindValue(i++, v); }
    void put(SqlType type, const QString& t)
    {
        if (type.kind == SqlKind::Memo && t.isNull())
            bind(QString(QLatin1String("")));
        else
            bind(t);
    }
    void put(SqlType, const QDate& d) { bind(Dialect::date(d)); }
    void put(SqlType, bool v) { bind(v); }
    void put(SqlType, double v) { bind(v); }
    void put(SqlType t, int v)
    {
        if (t.kind == SqlKind::Time)
            bind(Dialect::time(v));
        else if (t.kind == SqlKind::Float)
            bind(double(v));
        else
            bind(v);
    }
    void put(SqlType, std::optional<int> t) { bind(Dialect::time(t)); }
};

} // namespace

ProcesoWriter::ProcesoWriter(QSqlDatabase db, bool allowNative)
    : m_db(std::move(db)), m_summary(std::make_unique<storage::DaySummaryWriter>(m_db))
{
    m_native = allowNative && storage::Database::sqliteHandle(m_db) != nullptr;
    m_copy = allowNative && storage::Database::postgresHandle(m_db) != nullptr;
}

ProcesoWriter::~ProcesoWriter()
{
    restoreDurability();
    if (m_stmt)
        sqlite3_finalize(m_stmt);
}

bool ProcesoWriter::write(const ProcesoBatch& batch, QString& error)
{
    if (batch.size() == 0)
        return true;
    if (m_native)
        return writeNative(batch, error);
    return m_copy ? writeCopy(batch, error) : writeQt(batch, error);
}

bool ProcesoWriter::writeNative(const ProcesoBatch& batch, QString& error)
{
    sqlite3* h = storage::Database::sqliteHandle(m_db);
    if (!h) {
        error = QStringLiteral("La conexión a la base de datos no está abierta.");
        return false;
    }
    if (!m_stmt) {
        const QByteArray sql = storage::tables::proceso::upsertSql().toUtf8();
        if (sqlite3_prepare_v3(h, sql.constData(), int(sql.size()), SQLITE_PREPARE_PERSISTENT, &m_stmt,
                               nullptr) != SQLITE_OK) {
            error = QString::fromUtf8(sqlite3_errmsg(h));
            m_stmt = nullptr;
            return false;
        }
    }
    const auto fail = [&]() {
        error = QString::fromUtf8(sqlite3_errmsg(h));
        sqlite3_reset(m_stmt);
        sqlite3_exec(h, "ROLLBACK", nullptr, nullptr, nullptr);
        return false;
    };
    // In WAL mode the batches' commits do not wait for the disk (the file stays consistent; a
    // crash can only lose whole batches of a run that is then never marked complete), as on
    // PostgreSQL: with thousands of batches a run would otherwise wait on as many syncs. A
    // rollback journal (a shared folder) keeps its setting. finish() puts it back before the
    // run's closing commit.
    if (m_synchronous < 0) {
        const auto pragma = [h](const char* sql) {
            QByteArray value;
            sqlite3_stmt* q = nullptr;
            if (sqlite3_prepare_v2(h, sql, -1, &q, nullptr) == SQLITE_OK && sqlite3_step(q) == SQLITE_ROW)
                value = QByteArray(reinterpret_cast<const char*>(sqlite3_column_text(q, 0)));
            sqlite3_finalize(q);
            return value;
        };
        m_synchronous = 0;
        if (pragma("PRAGMA journal_mode").toLower() == "wal") {
            m_synchronous = pragma("PRAGMA synchronous").toInt();
            if (m_synchronous > 1)
                sqlite3_exec(h, "PRAGMA synchronous=NORMAL", nullptr, nullptr, nullptr);
        }
    }
    if (sqlite3_exec(h, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK) {
        error = QString::fromUtf8(sqlite3_errmsg(h));
        return false;
    }
    SqliteBinder bind(m_stmt);
    for (qsizetype n = 0; n < batch.size(); ++n) {
        bind.i = 0;
        putColumns(batch.row(n), bind);
        Q_ASSERT(bind.i == kColumnCount);
        if (sqlite3_step(m_stmt) != SQLITE_DONE)
            return fail();
        sqlite3_reset(m_stmt);
    }
    if (!m_summary->write(batch, error)) {
        sqlite3_exec(h, "ROLLBACK", nullptr, nullptr, nullptr);
        return false;
    }
    if (sqlite3_exec(h, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK)
        return fail();
    return true;
}

namespace {

// Sends the batch by binary COPY with `copy`.
bool copyBatch(storage::PgCopy& pg, const QByteArray& copy, const ProcesoBatch& batch, QString& error)
{
    if (!pg.beginBinary(copy, error))
        return false;
    CopyRowWriter w(pg);
    for (qsizetype n = 0; n < batch.size(); ++n) {
        pg.row(qint16(kColumnCount));
        putColumns(batch.row(n), w);
        if (!pg.sendIfFull(error))
            return false;
    }
    return pg.end(error);
}

} // namespace

bool ProcesoWriter::writeCopy(const ProcesoBatch& batch, QString& error)
{
    storage::PgCopy pg(m_db);
    // The days of the batch as runs of consecutive days of one card: three arrays that line up.
    QByteArray cards;
    QByteArray froms;
    QByteArray tos;
    {
        char buf[16];
        const auto endRun = [&](const QDate& last) {
            storage::PgCopy::appendElement(tos, QByteArray(buf, dateText(last, buf)));
        };
        qsizetype previous = -1;
        for (qsizetype n = 0; n < batch.size(); ++n) {
            const QDate day = batch.row(n).ProcDay;
            if (previous >= 0 && batch.row(previous).ID == batch.row(n).ID &&
                batch.row(previous).ProcDay.addDays(1) == day) {
                previous = n;
                continue;
            }
            if (previous >= 0)
                endRun(batch.row(previous).ProcDay);
            storage::PgCopy::appendElement(cards, batch.row(n).ID.toUtf8());
            storage::PgCopy::appendElement(froms, QByteArray(buf, dateText(day, buf)));
            previous = n;
        }
        if (previous >= 0)
            endRun(batch.row(previous).ProcDay);
        storage::PgCopy::endArray(cards);
        storage::PgCopy::endArray(froms);
        storage::PgCopy::endArray(tos);
    }
    // A batch is one transaction. Its commit does not wait for the log to reach the disk: a crash
    // can lose only whole batches of a run that then never reports itself complete, and the
    // commit that marks the run complete waits for all of them.
    const auto attempt = [&](bool staged) {
        if (!m_db.transaction()) {
            error = m_db.lastError().text();
            return false;
        }
        bool ok = pg.exec("SET LOCAL synchronous_commit = off", error);
        // Days never analysed before are copied straight in. Days already stored are compared
        // from a staging table and only those whose values changed are rewritten: most of a
        // re-analysis is identical to what is stored, and every rewritten row leaves a dead
        // version behind until a vacuum.
        qint64 stored = staged ? -1 : 0;
        if (ok && !staged) {
            ok = pg.query(storage::tables::proceso::kCountDays, {cards, froms, tos}, error) && pg.rows() == 1;
            stored = ok ? pg.int64(0, 0) : 0;
        }
        qint64 updated = 0;
        if (ok && stored == 0) {
            ok = copyBatch(pg, storage::tables::proceso::copyIn(), batch, error);
        } else if (ok) {
            ok = pg.exec(QByteArray("SET LOCAL client_min_messages = warning; ") +
                             storage::tables::proceso::kCreateStaging + "; " +
                             storage::tables::proceso::kProbeByKey,
                         error) &&
                 copyBatch(pg, storage::tables::proceso::copyStaging(), batch, error) &&
                 pg.exec(storage::tables::proceso::updateChangedFromStaging(), error, &updated);
            // Every day of the batch already stored: nothing to add.
            if (ok && stored != qint64(batch.size()))
                ok = pg.exec(storage::tables::proceso::insertNewFromStaging(), error);
        }
        if (ok)
            ok = m_summary->write(batch, error);
        if (ok && m_db.commit()) {
            m_rewritten += updated;
            return true;
        }
        if (ok)
            error = m_db.lastError().text();
        pg.abandon();
        m_db.rollback();
        return false;
    };
    if (attempt(false))
        return true;
    // Another session added some of these days meanwhile: compared and merged from staging.
    return pg.sqlState() == storage::PgCopy::kUniqueViolation && attempt(true);
}

void ProcesoWriter::restoreDurability()
{
    if (m_synchronous > 1) {
        if (sqlite3* h = storage::Database::sqliteHandle(m_db)) {
            const QByteArray restore = "PRAGMA synchronous=" + QByteArray::number(m_synchronous);
            sqlite3_exec(h, restore.constData(), nullptr, nullptr, nullptr);
        }
    }
    m_synchronous = -1;
}

void ProcesoWriter::finish()
{
    restoreDurability();
    if (m_copy && m_summary->kept()) {
        // The summary's rows of the years the run touched were rewritten; their old versions go
        // now, as Proceso's do.
        storage::PgCopy pg(m_db);
        QString ignored;
        pg.exec("VACUUM (SKIP_LOCKED) ResumenAnual", ignored);
    }
    if (!m_copy || m_rewritten == 0)
        return;
    // The dead row versions of the days rewritten are reclaimed now rather than whenever
    // autovacuum comes round, so repeated re-analyses neither bloat the table nor slow down.
    // Skipped when a vacuum is already running; a failure here loses nothing.
    storage::PgCopy pg(m_db);
    QString ignored;
    pg.exec(storage::tables::proceso::kVacuum, ignored);
    m_rewritten = 0;
}

bool ProcesoWriter::writeQt(const ProcesoBatch& batch, QString& error)
{
    if (!m_query) {
        m_query = std::make_unique<QSqlQuery>(m_db);
        if (!m_query->prepare(storage::tables::proceso::upsertSql())) {
            error = m_query->lastError().text();
            m_query.reset();
            return false;
        }
    }
    if (!m_db.transaction()) {
        error = m_db.lastError().text();
        return false;
    }
    QSqlQuery& q = *m_query;
    for (qsizetype n = 0; n < batch.size(); ++n) {
        QtBinder bind(q);
        putColumns(batch.row(n), bind);
        if (!q.exec()) {
            error = q.lastError().text();
            q.finish();
            m_db.rollback();
            return false;
        }
    }
    q.finish();
    if (!m_summary->write(batch, error)) {
        m_db.rollback();
        return false;
    }
    if (!m_db.commit()) {
        error = m_db.lastError().text();
        m_db.rollback();
        return false;
    }
    return true;
}

} // namespace marcora::storage::bulk
