#include "procesowriter.h"

#include "storage/database.h"
#include "storage/dialect.h"
#include "storage/pgcopy.h"
#include "storage/tables/proceso.h"

#include <QSqlError>
#include <QStringList>
#include <cstdio>
#include <sqlite3.h>

using marcora::storage::Dialect;

namespace marcora::analysis {

namespace {

const int kColumnCount = int(storage::tables::procesoColumns().size());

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

// The columns after the key (card, day) in procesoColumns() order, each handed to the sink as the
// kind of value it is: the engines' writers differ only in how they encode each kind, so the order
// is written once.
template <class Sink> void eachValue(const DayRecord& r, Sink& s)
{
    s.number(r.DayType);
    s.shortText(r.DayName);
    s.number(r.HorType);
    s.number(r.CTotalEv);
    s.number(r.TTotalEv);
    s.flag(r.EWorked);
    s.time(r.Ent);
    s.time(r.Sal);
    s.time(r.MSal);
    s.time(r.MEnt);
    s.time(r.MMade);
    s.time(r.ToWork);
    s.time(r.Worked);
    s.flag(r.ShowTimes);
    s.time(r.HoursAut);
    s.real(r.HoursAutAdj);
    s.time(r.ExtraMade);
    s.time(r.ExtraAut);
    s.real(r.ExtraAutAdj);
    s.flag(r.Extra);
    s.flag(r.Delayed);
    s.time(r.TDelay);
    s.flag(r.ADelay);
    s.real(double(r.IDelay));
    s.flag(r.Earlier);
    s.time(r.TEarly);
    s.flag(r.AEarly);
    s.real(double(r.IEarly));
    s.number(r.Perm);
    s.permitName(r.NamePerm);
    s.number(r.MsgStat);
    s.message(r.Message);
    s.shortText(r.DayTypeExt);
}

// Binds a day's values to the prepared upsert. Texts are bound without a copy: the short ones from
// `buf`, the others from byte arrays that live as long as the sink.
struct SqliteBinder
{
    explicit SqliteBinder(sqlite3_stmt* statement) : st(statement) {}

    sqlite3_stmt* st;
    int i = 0;
    int b = 0;
    char buf[18][12];
    QByteArray namePermBytes;
    QByteArray messageBytes;

    void text(const QByteArray& t)
    {
        sqlite3_bind_text(st, ++i, t.constData(), int(t.size()), SQLITE_STATIC);
    }
    void number(int v) { sqlite3_bind_int(st, ++i, v); }
    void flag(bool v) { sqlite3_bind_int(st, ++i, v ? 1 : 0); }
    void real(double v) { sqlite3_bind_double(st, ++i, v); }
    // Short texts of the day record that are plain ASCII (day names, outcome letters).
    void shortText(const QString& t)
    {
        char* out = buf[b++];
        int n = 0;
        for (; n < t.size() && n < 11; ++n)
            out[n] = char(t.at(n).unicode());
        sqlite3_bind_text(st, ++i, out, n, SQLITE_STATIC);
    }
    void time(std::optional<int> t)
    {
        if (!t) {
            sqlite3_bind_null(st, ++i);
            return;
        }
        const int len = timeText(*t, buf[b]);
        sqlite3_bind_text(st, ++i, buf[b++], len, SQLITE_STATIC);
    }
    // Most days carry the one default name: bound as a constant.
    void permitName(const QString& t)
    {
        static const QString noName = QStringLiteral("(Sin Nombre)");
        if (t == noName) {
            sqlite3_bind_text(st, ++i, "(Sin Nombre)", 12, SQLITE_STATIC);
        } else {
            namePermBytes = t.toUtf8();
            text(namePermBytes);
        }
    }
    void message(const QString& t)
    {
        if (t.isEmpty()) {
            sqlite3_bind_text(st, ++i, "", 0, SQLITE_STATIC);
        } else {
            messageBytes = t.toUtf8();
            text(messageBytes);
        }
    }
};

// Writes a day's values into a binary COPY row. A null text is stored as null, as when the values
// are bound one by one; a day without messages stores an empty text.
struct CopyRowWriter
{
    storage::PgCopy& pg;

    void number(int v) { pg.putInt32(v); }
    void flag(bool v) { pg.putBool(v); }
    void real(double v) { pg.putFloat8(v); }
    void shortText(const QString& t)
    {
        if (t.isNull())
            pg.putNull();
        else
            pg.putText(t.toUtf8());
    }
    void permitName(const QString& t) { shortText(t); }
    void time(std::optional<int> t)
    {
        if (t)
            pg.putTime(*t);
        else
            pg.putNull();
    }
    void message(const QString& t)
    {
        if (t.isEmpty())
            pg.putBytes("", 0);
        else
            pg.putText(t.toUtf8());
    }
};

} // namespace

QString ProcesoWriter::upsertSql()
{
    return storage::tables::proceso::upsertSql();
}

ProcesoWriter::ProcesoWriter(QSqlDatabase db, bool allowNative) : m_db(std::move(db))
{
    m_native = allowNative && storage::Database::sqliteHandle(m_db) != nullptr;
    m_copy = allowNative && storage::Database::postgresHandle(m_db) != nullptr;
}

ProcesoWriter::~ProcesoWriter()
{
    if (m_stmt)
        sqlite3_finalize(m_stmt);
}

bool ProcesoWriter::write(const std::vector<DayRecord>& batch, QString& error)
{
    if (batch.empty())
        return true;
    if (m_native)
        return writeNative(batch, error);
    return m_copy ? writeCopy(batch, error) : writeQt(batch, error);
}

bool ProcesoWriter::writeNative(const std::vector<DayRecord>& batch, QString& error)
{
    sqlite3* h = storage::Database::sqliteHandle(m_db);
    if (!h) {
        error = QStringLiteral("La conexión a la base de datos no está abierta.");
        return false;
    }
    if (!m_stmt) {
        const QByteArray sql = upsertSql().toUtf8();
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
    if (sqlite3_exec(h, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK) {
        error = QString::fromUtf8(sqlite3_errmsg(h));
        return false;
    }
    SqliteBinder bind(m_stmt);
    // The same card repeats for every day of an employee: converted once and bound without a copy.
    QString lastId;
    QByteArray id;
    for (const DayRecord& r : batch) {
        bind.i = 0;
        bind.b = 0;
        if (r.ID != lastId) {
            lastId = r.ID;
            id = r.ID.toUtf8();
        }
        bind.text(id);
        const int dateLen = dateText(r.ProcDay, bind.buf[bind.b]);
        sqlite3_bind_text(m_stmt, ++bind.i, bind.buf[bind.b++], dateLen, SQLITE_STATIC);
        eachValue(r, bind);
        Q_ASSERT(bind.i == kColumnCount);
        if (sqlite3_step(m_stmt) != SQLITE_DONE)
            return fail();
        sqlite3_reset(m_stmt);
    }
    if (sqlite3_exec(h, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK)
        return fail();
    return true;
}

namespace {

// One day as a binary COPY row, in procesoColumns() order.
void putRow(storage::PgCopy& pg, const DayRecord& r, const QByteArray& id)
{
    pg.row(qint16(kColumnCount));
    if (r.ID.isNull())
        pg.putNull();
    else
        pg.putText(id);
    if (r.ProcDay.isValid())
        pg.putDate(r.ProcDay);
    else
        pg.putNull();
    CopyRowWriter w{pg};
    eachValue(r, w);
}

// Sends the batch by binary COPY with `copy`.
bool copyBatch(storage::PgCopy& pg, const QByteArray& copy, const std::vector<DayRecord>& batch,
               QString& error)
{
    if (!pg.beginBinary(copy, error))
        return false;
    QString lastId;
    QByteArray id;
    for (const DayRecord& r : batch) {
        // The same card repeats for every day of an employee: converted once.
        if (r.ID != lastId || id.isNull()) {
            lastId = r.ID;
            id = r.ID.toUtf8();
        }
        putRow(pg, r, id);
        if (!pg.sendIfFull(error))
            return false;
    }
    return pg.end(error);
}

} // namespace

bool ProcesoWriter::writeCopy(const std::vector<DayRecord>& batch, QString& error)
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
        const DayRecord* previous = nullptr;
        for (const DayRecord& r : batch) {
            if (previous && previous->ID == r.ID && previous->ProcDay.addDays(1) == r.ProcDay) {
                previous = &r;
                continue;
            }
            if (previous)
                endRun(previous->ProcDay);
            storage::PgCopy::appendElement(cards, r.ID.toUtf8());
            storage::PgCopy::appendElement(froms, QByteArray(buf, dateText(r.ProcDay, buf)));
            previous = &r;
        }
        if (previous)
            endRun(previous->ProcDay);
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

void ProcesoWriter::finish()
{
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

bool ProcesoWriter::writeQt(const std::vector<DayRecord>& batch, QString& error)
{
    if (!m_query) {
        m_query = std::make_unique<QSqlQuery>(m_db);
        if (!m_query->prepare(upsertSql())) {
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
    for (const DayRecord& r : batch) {
        int i = 0;
        const auto bind = [&](const QVariant& v) { q.bindValue(i++, v); };
        const auto time = [&](std::optional<int> t) { bind(Dialect::time(t)); };
        bind(r.ID);
        bind(Dialect::date(r.ProcDay));
        bind(r.DayType);
        bind(r.DayName);
        bind(r.HorType);
        bind(r.CTotalEv);
        bind(r.TTotalEv);
        bind(r.EWorked);
        time(r.Ent);
        time(r.Sal);
        time(r.MSal);
        time(r.MEnt);
        time(r.MMade);
        time(r.ToWork);
        time(r.Worked);
        bind(r.ShowTimes);
        time(r.HoursAut);
        bind(r.HoursAutAdj);
        time(r.ExtraMade);
        time(r.ExtraAut);
        bind(r.ExtraAutAdj);
        bind(r.Extra);
        bind(r.Delayed);
        time(r.TDelay);
        bind(r.ADelay);
        bind(double(r.IDelay));
        bind(r.Earlier);
        time(r.TEarly);
        bind(r.AEarly);
        bind(double(r.IEarly));
        bind(r.Perm);
        bind(r.NamePerm);
        bind(r.MsgStat);
        // A day without messages stores an empty text, as the SQLite path does, never NULL.
        bind(r.Message.isNull() ? QVariant(QString(QLatin1String(""))) : QVariant(r.Message));
        bind(r.DayTypeExt);
        if (!q.exec()) {
            error = q.lastError().text();
            q.finish();
            m_db.rollback();
            return false;
        }
    }
    q.finish();
    if (!m_db.commit()) {
        error = m_db.lastError().text();
        m_db.rollback();
        return false;
    }
    return true;
}

} // namespace marcora::analysis
