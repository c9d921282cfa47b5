/*
 * Streams each slice's punches to a PunchSink by one of three paths chosen per call: SQLite's own
 * statement interface, PostgreSQL with binary results, or a plain Qt query. The SQLite and Qt
 * paths bind the selection's values, then the first and last card as a range, then the two dates.
 * They walk the returned rows against the card list, assuming the rows arrive in the list's
 * ascending card order, so rows for cards inside the range but not in the list are dropped. The
 * PostgreSQL path looks each card up in a hash and sorts the rows itself. Every path reports a
 * card as its index in the list given.
 */
#include "punchreader.h"

#include "storage/database.h"
#include "storage/dialect.h"
#include "storage/pgcopy.h"
#include "storage/tables/event.h"

#include <QHash>
#include <QSqlError>
#include <QSqlQuery>
#include <sqlite3.h>

#include <algorithm>
#include <cstring>
#include <utility>

namespace marcora::storage::bulk {

namespace {

// Binds one value at a 1-based index: whole numbers and booleans as 64-bit integers, anything else
// as its UTF-8 text. SQLITE_TRANSIENT makes the engine copy the text, which is needed because the
// byte array is gone when this returns.
int sqliteBind(sqlite3_stmt* st, int index, const QVariant& v)
{
    if (v.isNull())
        return sqlite3_bind_null(st, index);
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::Bool:
        return sqlite3_bind_int64(st, index, v.toLongLong());
    default: {
        const QByteArray text = v.toString().toUtf8();
        return sqlite3_bind_text(st, index, text.constData(), int(text.size()), SQLITE_TRANSIENT);
    }
    }
}

// Reads exactly n ASCII decimal digits as a number, or -1 if any byte is not a digit; e.g. "2024"
// gives 2024 and "2a" gives -1. Callers rely on -1 to make a date invalid or a time rejected.
int digits(const unsigned char* p, int n)
{
    int v = 0;
    for (int i = 0; i < n; ++i) {
        const int c = p[i] - '0';
        if (c < 0 || c > 9)
            return -1;
        v = v * 10 + c;
    }
    return v;
}

} // namespace

PunchReader::PunchReader(const QString& selection, QVariantList values, bool allowNative)
    : m_sql(tables::event::punchesOfSelection(selection)), m_values(std::move(values)),
      m_allowNative(allowNative)
{
}

PunchReader::~PunchReader()
{
    if (m_stmt)
        sqlite3_finalize(m_stmt);
}

bool PunchReader::read(QSqlDatabase& db, const std::vector<QString>& cards, const QDate& from,
                       const QDate& until, PunchSink& sink, QString& error)
{
    // An empty list has no front or back to bind, so it succeeds without touching the database.
    if (cards.empty())
        return true;
    // The engine is chosen per call from the connection's native handle; without one, or with
    // native access refused, the Qt path serves.
    if (m_allowNative && Database::sqliteHandle(db))
        return readNative(db, cards, from, until, sink, error);
    if (m_allowNative && Database::postgresHandle(db))
        return readPostgres(db, cards, from, until, sink, error);
    return readQt(db, cards, from, until, sink, error);
}

bool PunchReader::readQt(QSqlDatabase& db, const std::vector<QString>& cards, const QDate& from,
                         const QDate& until, PunchSink& sink, QString& error)
{
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!q.prepare(m_sql)) {
        error = q.lastError().text();
        return false;
    }
    for (const QVariant& v : m_values)
        q.addBindValue(v);
    // The card range is bound after the selection's own placeholders, in the order the statement's
    // text expects; the SQLite path binds in the same order.
    q.addBindValue(cards.front());
    q.addBindValue(cards.back());
    q.addBindValue(Dialect::date(from));
    q.addBindValue(Dialect::date(until));
    if (!q.exec()) {
        error = q.lastError().text();
        return false;
    }
    const size_t n = cards.size();
    size_t e = 0;
    while (q.next()) {
        const QString id = q.value(0).toString();
        // Merge walk: e only moves forward, so this relies on rows coming in ascending card order
        // matching the list's order; a row whose card lies between the first and last but is not
        // in the list is skipped.
        while (e < n && cards[e] < id)
            ++e;
        if (e >= n || cards[e] != id)
            continue;
        // Rows with an unreadable time or date are dropped rather than failing the read.
        const std::optional<int> t = Dialect::toTime(q.value(2));
        const QDate d = Dialect::toDate(q.value(1));
        if (!t || !d.isValid())
            continue;
        sink.punch(e, d, *t, q.value(3).toInt());
    }
    // A failure while fetching ends next() the same way the last row does, so the error is checked
    // only after the loop.
    if (q.lastError().isValid()) {
        error = q.lastError().text();
        return false;
    }
    return true;
}

// The slice's cards go to the server as one array and the rows come back in binary form, in no
// set order: the server then reads them by the key's index without sorting, and they are put in
// order here, where it is cheaper.
bool PunchReader::readPostgres(QSqlDatabase& db, const std::vector<QString>& cards, const QDate& from,
                               const QDate& until, PunchSink& sink, QString& error)
{
    const size_t n = cards.size();
    QByteArray array;
    // Maps each card's UTF-8 bytes to its index, so the result rows, which come in no order, find
    // their card without a walk.
    QHash<QByteArray, int> indexOf;
    indexOf.reserve(qsizetype(n));
    for (size_t i = 0; i < n; ++i) {
        const QByteArray id = cards[i].toUtf8();
        PgCopy::appendElement(array, id);
        indexOf.insert(id, int(i));
    }
    PgCopy::endArray(array);
    PgCopy pg(db);
    if (!pg.query(
            tables::event::kPunchesOfCards,
            {array, Dialect::date(from).toString().toLatin1(), Dialect::date(until).toString().toLatin1()},
            error))
        return false;
    struct Row
    {
        int card;
        qint32 day; // from 2000-01-01
        int seconds;
        int function;
    };
    const int count = pg.rows();
    std::vector<Row> rows;
    rows.reserve(size_t(count));
    for (int i = 0; i < count; ++i) {
        // fromRawData wraps the result's bytes for the lookup without copying them; rows for cards
        // not asked for are skipped.
        const auto c = indexOf.constFind(QByteArray::fromRawData(pg.value(i, 0), pg.length(i, 0)));
        if (c == indexOf.cend())
            continue;
        // A null function becomes 0, as the sink expects.
        rows.push_back({*c, pg.int32(i, 1), pg.seconds(i, 2), pg.isNull(i, 3) ? 0 : pg.int32(i, 3)});
    }
    // Restores the order the sink expects: by card index, then day, then second of the day.
    // std::sort is not stable, so punches at the same second of the same day may come in either
    // order.
    std::sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) {
        if (a.card != b.card)
            return a.card < b.card;
        return a.day != b.day ? a.day < b.day : a.seconds < b.seconds;
    });
    qint32 lastDay = 0;
    QDate lastDate;
    for (const Row& r : rows) {
        // The invalid starting date forces the first conversion; after that a new QDate is made
        // only when the day number changes, e.g. day 0 becomes 2000-01-01 by adding it to the
        // epoch's Julian day.
        if (!lastDate.isValid() || r.day != lastDay) {
            lastDay = r.day;
            lastDate = QDate::fromJulianDay(PgCopy::kEpochJulianDay + r.day);
        }
        sink.punch(size_t(r.card), lastDate, r.seconds, r.function);
    }
    return true;
}

bool PunchReader::readNative(QSqlDatabase& db, const std::vector<QString>& cards, const QDate& from,
                             const QDate& until, PunchSink& sink, QString& error)
{
    sqlite3* h = Database::sqliteHandle(db);
    // The statement is prepared on the first call and kept until destruction; a failed prepare
    // leaves it null, so the next call tries again.
    if (!m_stmt) {
        const QByteArray sql = m_sql.toUtf8();
        if (sqlite3_prepare_v2(h, sql.constData(), int(sql.size()), &m_stmt, nullptr) != SQLITE_OK) {
            error = QString::fromUtf8(sqlite3_errmsg(h));
            m_stmt = nullptr;
            return false;
        }
    }
    sqlite3_stmt* st = m_stmt;
    // Resetting and clearing the bindings makes the kept statement start afresh, even if an
    // earlier call stopped early.
    sqlite3_reset(st);
    sqlite3_clear_bindings(st);
    int index = 1;
    for (const QVariant& v : m_values)
        sqliteBind(st, index++, v);
    sqliteBind(st, index++, cards.front());
    sqliteBind(st, index++, cards.back());
    sqliteBind(st, index++, Dialect::date(from));
    sqliteBind(st, index++, Dialect::date(until));

    const size_t n = cards.size();
    size_t e = 0;
    QByteArray currentId;
    bool currentMatches = false;
    // Dates repeat for many punches in a row; convert each distinct text once.
    QDate lastDate;
    char lastDateText[10] = {};
    int rc;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
        const auto* idText = sqlite3_column_text(st, 0);
        const int idLen = sqlite3_column_bytes(st, 0);
        // The card's text is compared byte for byte with the last one seen, so the list is
        // searched only when the card changes; currentMatches carries the verdict to every row of
        // that card.
        if (currentId.size() != idLen || memcmp(currentId.constData(), idText, size_t(idLen)) != 0) {
            currentId = QByteArray(reinterpret_cast<const char*>(idText), idLen);
            const QString id = QString::fromLatin1(currentId);
            while (e < n && cards[e] < id)
                ++e;
            currentMatches = e < n && cards[e] == id;
        }
        if (!currentMatches)
            continue;
        // Every call into the engine takes its lock: each length is asked once and the function
        // is read as a number straight away (a null reads 0).
        const auto* dt = sqlite3_column_text(st, 1);
        const int dateLen = sqlite3_column_bytes(st, 1);
        const auto* tt = sqlite3_column_text(st, 2);
        const int timeLen = sqlite3_column_bytes(st, 2);
        // The date needs at least ten bytes laid out as YYYY-MM-DD and the time at least five as
        // HH:MM; shorter or missing texts drop the row.
        if (!dt || !tt || dateLen < 10 || timeLen < 5)
            continue;
        // lastDateText starts as zeros, so the first date is always parsed; a text that fails to
        // parse is cached as an invalid date, and its repeats are skipped without parsing again.
        if (memcmp(dt, lastDateText, 10) != 0) {
            memcpy(lastDateText, dt, 10);
            lastDate = QDate(digits(dt, 4), digits(dt + 5, 2), digits(dt + 8, 2));
        }
        if (!lastDate.isValid())
            continue;
        // Seconds are optional: "07:30" gives 7*3600 + 30*60 = 27000 and "07:30:15" gives 27015; a
        // non-digit in any field gives -1 and drops the row.
        const int hh = digits(tt, 2);
        const int mm = digits(tt + 3, 2);
        const int ss = timeLen >= 8 ? digits(tt + 6, 2) : 0;
        if (hh < 0 || mm < 0 || ss < 0)
            continue;
        sink.punch(e, lastDate, hh * 3600 + mm * 60 + ss, sqlite3_column_int(st, 3));
    }
    // Any step result other than SQLITE_DONE ends the loop as an error, and the engine's message
    // is taken before the statement is reset.
    const bool ok = rc == SQLITE_DONE;
    if (!ok)
        error = QString::fromUtf8(sqlite3_errmsg(h));
    // Resetting here stops the kept statement from holding its read open between calls.
    sqlite3_reset(st);
    return ok;
}

} // namespace marcora::storage::bulk
