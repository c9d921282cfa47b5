#include "procesowriter.h"

#include "storage/database.h"
#include "storage/dialect.h"
#include "storage/pgcopy.h"

#include <QSqlError>
#include <QStringList>
#include <cstdio>
#include <sqlite3.h>

using marcora::storage::Dialect;

namespace marcora::analysis {

namespace {

const char* const kColumns[] = {
    "ID",      "ProcDay",   "DayType",  "DayName",     "HorType",   "CTotalEv", "TTotalEv",
    "EWorked", "Ent",       "Sal",      "MSal",        "MEnt",      "MMade",    "ToWork",
    "Worked",  "ShowTimes", "HoursAut", "HoursAutAdj", "ExtraMade", "ExtraAut", "ExtraAutAdj",
    "Extra",   "Delayed",   "TDelay",   "ADelay",      "IDelay",    "Earlier",  "TEarly",
    "AEarly",  "IEarly",    "Perm",     "NamePerm",    "MsgStat",   "Message",  "DayTypeExt"};
constexpr int kColumnCount = int(sizeof(kColumns) / sizeof(kColumns[0]));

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

} // namespace

QString ProcesoWriter::upsertSql()
{
    const Dialect d; // the names need no quoting in either engine
    QStringList cols;
    QStringList marks;
    QStringList sets;
    for (const char* c : kColumns) {
        const QString name = d.id(QString::fromLatin1(c));
        cols << name;
        marks << QStringLiteral("?");
        if (qstrcmp(c, "ID") != 0 && qstrcmp(c, "ProcDay") != 0)
            sets << name + QStringLiteral(" = excluded.") + name;
    }
    return QStringLiteral("INSERT INTO Proceso (%1) VALUES (%2) ON CONFLICT (ID, ProcDay) DO UPDATE SET %3")
        .arg(cols.join(QStringLiteral(", ")), marks.join(QStringLiteral(", ")),
             sets.join(QStringLiteral(", ")));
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
    sqlite3_stmt* st = m_stmt;
    char buf[18][12];
    // The same card repeats for every day of an employee, and most texts are one of a few values:
    // they are converted once and bound without a copy.
    QString lastId;
    QByteArray id;
    QByteArray namePerm;
    QByteArray message;
    static const QString noName = QStringLiteral("(Sin Nombre)");
    for (const DayRecord& r : batch) {
        int i = 0;
        int b = 0;
        const auto text = [&](const QByteArray& t) {
            sqlite3_bind_text(st, ++i, t.constData(), int(t.size()), SQLITE_STATIC);
        };
        const auto latin = [&](const QString& t) {
            // Short texts of the day record that are plain ASCII (day names, outcome letters).
            char* out = buf[b++];
            int n = 0;
            for (; n < t.size() && n < 11; ++n)
                out[n] = char(t.at(n).unicode());
            sqlite3_bind_text(st, ++i, out, n, SQLITE_STATIC);
        };
        const auto integer = [&](int v) { sqlite3_bind_int(st, ++i, v); };
        const auto real = [&](double v) { sqlite3_bind_double(st, ++i, v); };
        const auto time = [&](std::optional<int> t) {
            if (!t) {
                sqlite3_bind_null(st, ++i);
                return;
            }
            const int len = timeText(*t, buf[b]);
            sqlite3_bind_text(st, ++i, buf[b++], len, SQLITE_STATIC);
        };
        const QDate d = r.ProcDay;
        const int dateLen = dateText(d, buf[b]);
        if (r.ID != lastId) {
            lastId = r.ID;
            id = r.ID.toUtf8();
        }
        text(id);
        sqlite3_bind_text(st, ++i, buf[b++], dateLen, SQLITE_STATIC);
        integer(r.DayType);
        latin(r.DayName);
        integer(r.HorType);
        integer(r.CTotalEv);
        integer(r.TTotalEv);
        integer(r.EWorked);
        time(r.Ent);
        time(r.Sal);
        time(r.MSal);
        time(r.MEnt);
        time(r.MMade);
        time(r.ToWork);
        time(r.Worked);
        integer(r.ShowTimes);
        time(r.HoursAut);
        real(r.HoursAutAdj);
        time(r.ExtraMade);
        time(r.ExtraAut);
        real(r.ExtraAutAdj);
        integer(r.Extra);
        integer(r.Delayed);
        time(r.TDelay);
        integer(r.ADelay);
        real(r.IDelay);
        integer(r.Earlier);
        time(r.TEarly);
        integer(r.AEarly);
        real(r.IEarly);
        integer(r.Perm);
        if (r.NamePerm == noName) {
            sqlite3_bind_text(st, ++i, "(Sin Nombre)", 12, SQLITE_STATIC);
        } else {
            namePerm = r.NamePerm.toUtf8();
            text(namePerm);
        }
        integer(r.MsgStat);
        if (r.Message.isEmpty()) {
            sqlite3_bind_text(st, ++i, "", 0, SQLITE_STATIC);
        } else {
            message = r.Message.toUtf8();
            text(message);
        }
        latin(r.DayTypeExt);
        Q_ASSERT(i == kColumnCount);
        if (sqlite3_step(st) != SQLITE_DONE)
            return fail();
        sqlite3_reset(st);
    }
    if (sqlite3_exec(h, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK)
        return fail();
    return true;
}

bool ProcesoWriter::writeCopy(const std::vector<DayRecord>& batch, QString& error)
{
    static const QByteArray columns = [] {
        QByteArray c;
        for (const char* name : kColumns)
            c += (c.isEmpty() ? "" : ", ") + QByteArray(name);
        return c;
    }();
    static const QByteArray move = [] {
        QString sql = upsertSql();
        // The same upsert, its rows taken from the staging table instead of one set of values.
        const qsizetype values = sql.indexOf(QStringLiteral(" VALUES ("));
        const qsizetype conflict = sql.indexOf(QStringLiteral(" ON CONFLICT"));
        sql.replace(values, conflict - values,
                    QStringLiteral(" SELECT %1 FROM marcora_proceso_in").arg(QString::fromLatin1(columns)));
        return sql.toUtf8();
    }();
    storage::PgCopy pg(m_db);
    if (!m_db.transaction()) {
        error = m_db.lastError().text();
        return false;
    }
    const auto fail = [&]() {
        pg.abandon();
        m_db.rollback();
        return false;
    };
    // The staging table lives as long as the connection and empties itself at every commit.
    if (!pg.exec("SET LOCAL client_min_messages = warning; CREATE TEMPORARY TABLE IF NOT EXISTS "
                 "marcora_proceso_in (LIKE Proceso) ON COMMIT DELETE ROWS",
                 error) ||
        !pg.begin("COPY marcora_proceso_in (" + columns + ") FROM STDIN", error))
        return fail();
    QByteArray& b = pg.buffer();
    char buf[16];
    QString lastId;
    QByteArray id;
    for (const DayRecord& r : batch) {
        const auto sep = [&]() { b.append('\t'); };
        const auto text = [&](const QString& t) {
            // A null text is stored as null, as when the values are bound one by one.
            if (t.isNull())
                storage::PgCopy::appendNull(b);
            else
                storage::PgCopy::appendText(b, t);
            sep();
        };
        const auto integer = [&](qint64 v) {
            b.append(QByteArray::number(v));
            sep();
        };
        const auto boolean = [&](bool v) {
            b.append(v ? 't' : 'f');
            sep();
        };
        const auto real = [&](double v) {
            b.append(QByteArray::number(v, 'g', 17));
            sep();
        };
        const auto time = [&](std::optional<int> t) {
            if (t)
                b.append(buf, timeText(*t, buf));
            else
                storage::PgCopy::appendNull(b);
            sep();
        };
        if (r.ID != lastId || lastId.isNull()) {
            lastId = r.ID;
            id.clear();
            storage::PgCopy::appendText(id, r.ID);
        }
        if (r.ID.isNull())
            storage::PgCopy::appendNull(b);
        else
            b.append(id);
        sep();
        if (r.ProcDay.isValid())
            b.append(buf, dateText(r.ProcDay, buf));
        else
            storage::PgCopy::appendNull(b);
        sep();
        integer(r.DayType);
        text(r.DayName);
        integer(r.HorType);
        integer(r.CTotalEv);
        integer(r.TTotalEv);
        boolean(r.EWorked);
        time(r.Ent);
        time(r.Sal);
        time(r.MSal);
        time(r.MEnt);
        time(r.MMade);
        time(r.ToWork);
        time(r.Worked);
        boolean(r.ShowTimes);
        time(r.HoursAut);
        real(r.HoursAutAdj);
        time(r.ExtraMade);
        time(r.ExtraAut);
        real(r.ExtraAutAdj);
        boolean(r.Extra);
        boolean(r.Delayed);
        time(r.TDelay);
        boolean(r.ADelay);
        real(double(r.IDelay));
        boolean(r.Earlier);
        time(r.TEarly);
        boolean(r.AEarly);
        real(double(r.IEarly));
        integer(r.Perm);
        text(r.NamePerm);
        integer(r.MsgStat);
        // A day without messages stores an empty text, as the SQLite path does, never NULL.
        text(r.Message.isNull() ? QString(QLatin1String("")) : r.Message);
        text(r.DayTypeExt);
        b.back() = '\n';
        if (!pg.sendIfFull(error))
            return fail();
    }
    // Overwriting a day in place makes PostgreSQL write a new version of the row and of its
    // key entry one by one; removing the old days in one join and inserting afresh is several
    // times faster. The upsert stays for days another session wrote meanwhile.
    if (!pg.end(error) ||
        !pg.exec("DELETE FROM Proceso p USING marcora_proceso_in s WHERE p.ID = s.ID AND p.ProcDay = s.ProcDay",
                 error) ||
        !pg.exec(move, error))
        return fail();
    if (!m_db.commit()) {
        error = m_db.lastError().text();
        m_db.rollback();
        return false;
    }
    return true;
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
