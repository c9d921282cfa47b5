/*
 * Keeps ResumenAnual, with one row per card and year whose Days blob holds per-day counts derived
 * from Proceso. countsOf turns a day's Proceso facts into a category, a late flag and four minute
 * totals. encode and decode pack a year of these into a format byte, one head byte per day slot
 * and trailing little-endian minute values. rebuild recomputes the whole table from Proceso,
 * through raw SQLite statements or paged PostgreSQL queries, and ensure creates and fills it in
 * one transaction. DaySummaryWriter updates only the card-years a bulk Proceso batch touches,
 * merging with the stored blob when the batch holds part of a year.
 */
#include "daysummary.h"

#include "database.h"
#include "dialect.h"
#include "pgcopy.h"
#include "storage/bulk/procesowriter.h"
#include "storage/tables/proceso.h"

#include "core/domainkinds.h"

#include <QDate>
#include <QHash>
#include <QSqlError>
#include <QSqlQuery>
#include <sqlite3.h>

#include <cstring>
#include <memory>

namespace marcora::storage {

namespace {

using core::DayType;
using core::PermitKind;

// First byte of every blob; decode rejects any other value.
constexpr quint8 kFormat = 1;
// Late flag in the head byte; below it the low three bits hold the category plus one, so a zero
// head marks an empty slot.
constexpr quint8 kLate = 0x08;
constexpr quint8 kMinutesShift = 4; // four bits: late, early, made, authorised minutes follow

int clampMinutes(int m)
{
    // Minute values are stored in 16 bits, so 70000 becomes 65535 and -5 becomes 0.
    return qBound(0, m, 0xFFFF);
}

bool isPaidLeaveLetter(const QString& ext)
{
    // Exactly one letter, in either case: "p" counts, while "PV" and an empty value do not.
    if (ext.size() != 1)
        return false;
    const QChar c = ext.at(0).toUpper();
    return c == QLatin1Char('P') || c == QLatin1Char('I') || c == QLatin1Char('V');
}

// Whole minutes of a stored time, folded onto the clock as the writers store it.
int minutesOfSeconds(int seconds)
{
    // The C++ remainder keeps the sign, so negatives wrap forward: -60 seconds gives 86340, minute
    // 1439; 90060 gives 3660, minute 61.
    int s = seconds % 86400;
    if (s < 0)
        s += 86400;
    return s / 60;
}

// Lets Statement finalize on every return path, early errors included.
struct StatementDeleter
{
    void operator()(sqlite3_stmt* st) const { sqlite3_finalize(st); }
};
using Statement = std::unique_ptr<sqlite3_stmt, StatementDeleter>;

Statement prepare(sqlite3* h, const char* sql, QString& error)
{
    sqlite3_stmt* raw = nullptr;
    // On failure the result is null and error holds SQLite's message; callers test the result
    // rather than the error.
    if (sqlite3_prepare_v2(h, sql, -1, &raw, nullptr) != SQLITE_OK) {
        error = QString::fromUtf8(sqlite3_errmsg(h));
        sqlite3_finalize(raw);
        return nullptr;
    }
    return Statement(raw);
}

// CAST(text AS INTEGER) of SQLite: leading blanks, a sign, the digits up to the first other.
int leadingInteger(const unsigned char* p, int n)
{
    // " -12x" gives -12; text with no digits gives 0.
    int i = 0;
    while (i < n && (p[i] == ' ' || p[i] == '\t'))
        ++i;
    bool negative = false;
    if (i < n && (p[i] == '-' || p[i] == '+'))
        negative = p[i++] == '-';
    int v = 0;
    for (; i < n && p[i] >= '0' && p[i] <= '9'; ++i)
        v = v * 10 + (p[i] - '0');
    return negative ? -v : v;
}

// Minutes of a stored time as the dashboard's statements take them: hours from its first two
// characters, minutes from the fourth and fifth; 0 when null.
int storedMinutes(sqlite3_stmt* st, int column)
{
    // For example "08:30:00" gives 8 * 60 + 30 = 510.
    if (sqlite3_column_type(st, column) == SQLITE_NULL)
        return 0;
    const unsigned char* t = sqlite3_column_text(st, column);
    const int n = sqlite3_column_bytes(st, column);
    if (!t)
        return 0;
    // Hours read at most the first two bytes and minutes the two after the separator, so text of
    // three bytes or fewer gives 0 minutes.
    const int hours = leadingInteger(t, qMin(n, 2));
    const int minutes = n > 3 ? leadingInteger(t + 3, qMin(n - 3, 2)) : 0;
    return hours * 60 + minutes;
}

bool storedFlag(sqlite3_stmt* st, int column)
{
    // Null counts as false, like zero.
    return sqlite3_column_type(st, column) != SQLITE_NULL && sqlite3_column_int64(st, column) != 0;
}

std::optional<int> storedInt(sqlite3_stmt* st, int column)
{
    // Null stays absent, so countsOf can tell a missing day type or permit from zero.
    if (sqlite3_column_type(st, column) == SQLITE_NULL)
        return std::nullopt;
    return int(sqlite3_column_int64(st, column));
}

// 'YYYY-MM-DD' as the day's year and slot (day of the year, from 0).
bool yearAndSlot(const unsigned char* t, int n, int& year, int& slot)
{
    // Rejects text shorter than ten bytes, with dashes out of place, with non-digits, or naming an
    // impossible day; the first day of a year gives slot 0 and the last gives 364 or 365.
    if (!t || n < 10 || t[4] != '-' || t[7] != '-')
        return false;
    for (const int i : {0, 1, 2, 3, 5, 6, 8, 9})
        if (t[i] < '0' || t[i] > '9')
            return false;
    const QDate d((t[0] - '0') * 1000 + (t[1] - '0') * 100 + (t[2] - '0') * 10 + (t[3] - '0'),
                  (t[5] - '0') * 10 + (t[6] - '0'), (t[8] - '0') * 10 + (t[9] - '0'));
    if (!d.isValid())
        return false;
    year = d.year();
    slot = d.dayOfYear() - 1;
    return true;
}

bool bindCardYear(sqlite3_stmt* st, const QByteArray& card, int year)
{
    // Parameters 1 and 2 are the card and year in both the read statement and kUpsert;
    // SQLITE_TRANSIENT has SQLite copy the bytes, so card may change afterwards.
    return sqlite3_bind_text(st, 1, card.constData(), int(card.size()), SQLITE_TRANSIENT) == SQLITE_OK &&
           sqlite3_bind_int(st, 2, year) == SQLITE_OK;
}

bool store(sqlite3* h, sqlite3_stmt* st, const QByteArray& card, int year, const DaySummary::Year& days,
           QString& error)
{
    const QByteArray blob = DaySummary::encode(days);
    const bool ok =
        bindCardYear(st, card, year) &&
        sqlite3_bind_blob(st, 3, blob.constData(), int(blob.size()), SQLITE_TRANSIENT) == SQLITE_OK &&
        sqlite3_step(st) == SQLITE_DONE;
    if (!ok)
        error = QString::fromUtf8(sqlite3_errmsg(h));
    // Reset runs whether or not the step succeeded, so the same statement serves the next
    // card-year.
    sqlite3_reset(st);
    return ok;
}

// An existing card-year row gets the new blob instead of failing on the primary key.
const char* const kUpsert =
    "INSERT INTO ResumenAnual (ID, Year, Days) VALUES (?, ?, ?) ON CONFLICT (ID, Year) DO UPDATE SET "
    "Days = excluded.Days";

} // namespace

const char* const DaySummary::kTable = "ResumenAnual";
// The key is card and year on both engines; only the column types differ.
QString DaySummary::createStatement(bool postgres)
{
    // The card as Proceso keeps it on each engine.
    return QStringLiteral("CREATE TABLE IF NOT EXISTS ResumenAnual (ID %1 NOT NULL, Year INTEGER NOT NULL, "
                          "Days %2 NOT NULL, PRIMARY KEY (ID, Year))")
        .arg(postgres ? QStringLiteral("VARCHAR(15)") : QStringLiteral("TEXT"),
             postgres ? QStringLiteral("BYTEA") : QStringLiteral("BLOB"));
}

DayCounts countsOf(const DayFacts& f)
{
    DayCounts c;
    // A missing day type is treated as not calculated.
    const int dayType = f.dayType.value_or(core::toInt(DayType::NotCalculated));
    const bool working = dayType == core::toInt(DayType::Working);
    const bool present = f.eWorked || f.extra;
    const auto permIs = [&f](std::initializer_list<PermitKind> kinds) {
        if (!f.perm)
            return false;
        for (const PermitKind k : kinds)
            if (*f.perm == core::toInt(k))
                return true;
        return false;
    };
    // The order decides the category. Non-working days and holidays are Rest, and any other
    // non-working type is NotCalculated. On a working day, presence gives Worked, or Permit when
    // the day carries a paid-leave letter. Absence with unpaid, paid or sick leave gives
    // Justified, and anything else gives Unjustified.
    if (f.dayType &&
        (*f.dayType == core::toInt(DayType::NonWorking) || *f.dayType == core::toInt(DayType::Holiday)))
        c.category = DayCounts::Rest;
    else if (!working)
        c.category = DayCounts::NotCalculated;
    else if (present)
        c.category = f.paidLeaveLetter ? DayCounts::Permit : DayCounts::Worked;
    else if (permIs({PermitKind::UnpaidLeave, PermitKind::PaidLeave, PermitKind::SickLeave}))
        c.category = DayCounts::Justified;
    else
        c.category = DayCounts::Unjustified;
    // Late and early minutes count only on a working day with a worked entry and no authorisation;
    // extra minutes count on any day.
    c.late = working && f.eWorked && f.delayed && !f.aDelay;
    c.lateMinutes = quint16(c.late ? clampMinutes(f.delayMinutes) : 0);
    c.earlyMinutes =
        quint16(working && f.eWorked && f.earlier && !f.aEarly ? clampMinutes(f.earlyMinutes) : 0);
    c.extraMadeMinutes = quint16(clampMinutes(f.extraMadeMinutes));
    c.extraAutMinutes = quint16(clampMinutes(f.extraAutMinutes));
    return c;
}

DayCounts countsOf(const tables::ProcesoRow& r)
{
    // Builds the same facts the raw statement readers take from columns, with stored times in
    // seconds folded to minutes of the clock.
    DayFacts f;
    f.dayType = core::toInt(r.DayType);
    f.eWorked = r.EWorked;
    f.extra = r.Extra;
    f.perm = core::toInt(r.Perm);
    f.paidLeaveLetter = isPaidLeaveLetter(r.DayTypeExt);
    f.delayed = r.Delayed;
    f.aDelay = r.ADelay;
    f.earlier = r.Earlier;
    f.aEarly = r.AEarly;
    f.delayMinutes = minutesOfSeconds(r.TDelay);
    f.earlyMinutes = minutesOfSeconds(r.TEarly);
    f.extraMadeMinutes = minutesOfSeconds(r.ExtraMade);
    f.extraAutMinutes = minutesOfSeconds(r.ExtraAut);
    return countsOf(f);
}

QByteArray DaySummary::encode(const Year& year)
{
    // Starts with the format byte and one zero head per slot; each day's minute bytes are appended
    // after the heads. Example: category c, late, 75 late minutes and no others give head (c + 1)
    // | 0x08 | 0x10 and append 0x4B, 0x00.
    QByteArray out(1 + kSlots, '\0');
    out[0] = char(kFormat);
    for (int i = 0; i < kSlots; ++i) {
        const std::optional<DayCounts>& d = year[size_t(i)];
        if (!d)
            continue;
        const quint16 minutes[] = {d->lateMinutes, d->earlyMinutes, d->extraMadeMinutes, d->extraAutMinutes};
        quint8 head = quint8(d->category + 1) | (d->late ? kLate : 0);
        for (int m = 0; m < 4; ++m) {
            if (minutes[m] == 0)
                continue;
            head |= quint8(1 << (kMinutesShift + m));
            // Low byte first, then high.
            out.append(char(minutes[m] & 0xFF));
            out.append(char(minutes[m] >> 8));
        }
        out[1 + i] = char(head);
    }
    return out;
}

bool DaySummary::decode(const void* data, int size, Year& out)
{
    // Cleared first so zero heads come out empty; on a false return the slots decoded before the
    // failure remain filled.
    out.fill(std::nullopt);
    const auto* p = static_cast<const unsigned char*>(data);
    if (!p || size < 1 + kSlots || p[0] != kFormat)
        return false;
    int at = 1 + kSlots;
    for (int i = 0; i < kSlots; ++i) {
        const quint8 head = p[1 + i];
        if (head == 0)
            continue;
        const int category = (head & 0x07) - 1;
        // A head whose low bits name no category makes the whole blob invalid.
        if (category < DayCounts::Worked || category > DayCounts::NotCalculated)
            return false;
        DayCounts d;
        d.category = DayCounts::Category(category);
        d.late = (head & kLate) != 0;
        quint16* const minutes[] = {&d.lateMinutes, &d.earlyMinutes, &d.extraMadeMinutes, &d.extraAutMinutes};
        for (int m = 0; m < 4; ++m) {
            if (!(head & (1 << (kMinutesShift + m))))
                continue;
            // A minute value cut short by the end of the blob fails the decode.
            if (at + 2 > size)
                return false;
            *minutes[m] = quint16(p[at] | (p[at + 1] << 8));
            at += 2;
        }
        out[size_t(i)] = d;
    }
    // Leftover bytes after the last minute value also fail, so a valid blob is consumed exactly.
    return at == size;
}

bool DaySummary::exists(const QSqlDatabase& db)
{
    if (sqlite3* h = Database::sqliteHandle(db))
        return exists(h);
    QSqlQuery q(db);
    // PostgreSQL folds unquoted names to lower case, hence the lower-case table name; only the
    // current schema is searched.
    return q.exec(
               QStringLiteral("SELECT COUNT(*) FROM pg_catalog.pg_tables WHERE schemaname = current_schema() "
                              "AND tablename = 'resumenanual'")) &&
           q.next() && q.value(0).toInt() > 0;
}

bool DaySummary::exists(sqlite3* h)
{
    if (!h)
        return false;
    // Succeeds only when the table and its Days column exist in the main database.
    return sqlite3_table_column_metadata(h, "main", kTable, "Days", nullptr, nullptr, nullptr, nullptr,
                                         nullptr) == SQLITE_OK;
}

namespace {

// Minutes of a time as PostgreSQL hands it over; 0 when null.
int minutesOf(const QVariant& v)
{
    // Dialect::toTime yields seconds, which are folded the same way as SQLite's stored values.
    const std::optional<int> s = Dialect::toTime(v);
    return s ? minutesOfSeconds(*s) : 0;
}

// PostgreSQL: Proceso read in pieces in key order (the whole table at once would be held by the
// client), each employee-year stored as it ends.
bool rebuildPostgres(QSqlDatabase& db, QString& error)
{
    QSqlQuery q(db);
    // The table is emptied first, so the plain INSERT below never meets an existing card-year.
    if (!q.exec(QStringLiteral("DELETE FROM ResumenAnual"))) {
        error = q.lastError().text();
        return false;
    }
    QSqlQuery write(db);
    if (!write.prepare(QStringLiteral("INSERT INTO ResumenAnual (ID, Year, Days) VALUES (?, ?, ?)"))) {
        error = write.lastError().text();
        return false;
    }
    // Each piece is fetched whole (not row by row) so that the rows written meanwhile do not
    // discard it.
    QSqlQuery read(db);
    read.setForwardOnly(false);
    const QString columns = QStringLiteral("SELECT ID, ProcDay, DayType, EWorked, Extra, Perm, DayTypeExt, "
                                           "Delayed, ADelay, Earlier, AEarly, TDelay, "
                                           "TEarly, ExtraMade, ExtraAut FROM Proceso");
    // Keyset paging: each page starts after the last card and day seen, in key order, so no row is
    // skipped or repeated and no page holds more than 100000 rows.
    if (!read.prepare(columns +
                      QStringLiteral(" WHERE (ID, ProcDay) > (?, ?) ORDER BY ID, ProcDay LIMIT 100000"))) {
        error = read.lastError().text();
        return false;
    }
    QString card;
    QString lastCard = QStringLiteral(""); // before every card (a null would match nothing)
    QDate lastDay(1, 1, 1);
    int year = 0;
    DaySummary::Year days;
    days.fill(std::nullopt);
    bool pending = false;
    const auto store = [&]() {
        write.bindValue(0, card);
        write.bindValue(1, year);
        write.bindValue(2, DaySummary::encode(days));
        if (!write.exec()) {
            error = write.lastError().text();
            return false;
        }
        return true;
    };
    for (;;) {
        read.bindValue(0, lastCard);
        read.bindValue(1, Dialect::date(lastDay));
        if (!read.exec()) {
            error = read.lastError().text();
            return false;
        }
        int rows = 0;
        while (read.next()) {
            ++rows;
            lastCard = read.value(0).toString();
            lastDay = Dialect::toDate(read.value(1));
            if (!lastDay.isValid())
                continue;
            // Rows come sorted by card and day, so each card-year is contiguous; when the card or
            // year changes, the finished year is stored and a fresh one begins.
            if (!pending || lastDay.year() != year || lastCard != card) {
                if (pending && !store())
                    return false;
                card = lastCard;
                year = lastDay.year();
                days.fill(std::nullopt);
                pending = true;
            }
            DayFacts f;
            if (!read.value(2).isNull())
                f.dayType = read.value(2).toInt();
            f.eWorked = Dialect::toBool(read.value(3));
            f.extra = Dialect::toBool(read.value(4));
            if (!read.value(5).isNull())
                f.perm = read.value(5).toInt();
            f.paidLeaveLetter = isPaidLeaveLetter(read.value(6).toString());
            f.delayed = Dialect::toBool(read.value(7));
            f.aDelay = Dialect::toBool(read.value(8));
            f.earlier = Dialect::toBool(read.value(9));
            f.aEarly = Dialect::toBool(read.value(10));
            f.delayMinutes = minutesOf(read.value(11));
            f.earlyMinutes = minutesOf(read.value(12));
            f.extraMadeMinutes = minutesOf(read.value(13));
            f.extraAutMinutes = minutesOf(read.value(14));
            // The slot is the day of the year counted from 0.
            days[size_t(lastDay.dayOfYear() - 1)] = countsOf(f);
        }
        // A short page means Proceso is exhausted; a full page triggers another query from the
        // last key.
        if (rows < 100000)
            break;
    }
    // Stores the last card-year; an empty Proceso writes nothing.
    return !pending || store();
}

} // namespace

bool DaySummary::rebuild(QSqlDatabase& db, QString& error)
{
    if (sqlite3* h = Database::sqliteHandle(db))
        return rebuild(h, error);
    // On PostgreSQL nothing is rebuilt when the table is absent.
    return !exists(db) || rebuildPostgres(db, error);
}

bool DaySummary::rebuild(sqlite3* h, QString& error)
{
    // No table means nothing to keep current, which counts as success; this function opens no
    // transaction of its own.
    if (!exists(h))
        return true;
    if (sqlite3_exec(h, "DELETE FROM ResumenAnual", nullptr, nullptr, nullptr) != SQLITE_OK) {
        error = QString::fromUtf8(sqlite3_errmsg(h));
        return false;
    }
    const Statement read =
        prepare(h,
                "SELECT ID, ProcDay, DayType, EWorked, Extra, Perm, DayTypeExt, Delayed, "
                "ADelay, Earlier, AEarly, TDelay, TEarly, ExtraMade, ExtraAut FROM Proceso "
                "ORDER BY ID, ProcDay",
                error);
    // The upsert is prepared only when the read succeeded, so error keeps the first failure's
    // message.
    const Statement write = read ? prepare(h, kUpsert, error) : nullptr;
    if (!write)
        return false;
    QByteArray card;
    int year = 0;
    Year days;
    days.fill(std::nullopt);
    bool pending = false;
    int rc = SQLITE_ROW;
    while ((rc = sqlite3_step(read.get())) == SQLITE_ROW) {
        sqlite3_stmt* st = read.get();
        int dayYear = 0;
        int slot = 0;
        if (!yearAndSlot(sqlite3_column_text(st, 1), sqlite3_column_bytes(st, 1), dayYear, slot))
            continue; // a date no period can hold
        // The card is compared as the column's raw bytes, which avoids a text conversion per row;
        // a change of bytes or of year closes the current card-year.
        const auto* id = static_cast<const char*>(sqlite3_column_blob(st, 0));
        const int idSize = sqlite3_column_bytes(st, 0);
        if (!pending || dayYear != year || card.size() != idSize ||
            std::memcmp(card.constData(), id, size_t(idSize)) != 0) {
            if (pending && !store(h, write.get(), card, year, days, error))
                return false;
            card = QByteArray(id, idSize);
            year = dayYear;
            days.fill(std::nullopt);
            pending = true;
        }
        DayFacts f;
        f.dayType = storedInt(st, 2);
        f.eWorked = storedFlag(st, 3);
        f.extra = storedFlag(st, 4);
        f.perm = storedInt(st, 5);
        // A null DayTypeExt leaves the paid-leave flag at its default.
        if (sqlite3_column_type(st, 6) != SQLITE_NULL)
            f.paidLeaveLetter = isPaidLeaveLetter(QString::fromUtf8(
                reinterpret_cast<const char*>(sqlite3_column_text(st, 6)), sqlite3_column_bytes(st, 6)));
        f.delayed = storedFlag(st, 7);
        f.aDelay = storedFlag(st, 8);
        f.earlier = storedFlag(st, 9);
        f.aEarly = storedFlag(st, 10);
        f.delayMinutes = storedMinutes(st, 11);
        f.earlyMinutes = storedMinutes(st, 12);
        f.extraMadeMinutes = storedMinutes(st, 13);
        f.extraAutMinutes = storedMinutes(st, 14);
        days[size_t(slot)] = countsOf(f);
    }
    // Any step result other than done is reported as SQLite's current error.
    if (rc != SQLITE_DONE) {
        error = QString::fromUtf8(sqlite3_errmsg(h));
        return false;
    }
    return !pending || store(h, write.get(), card, year, days, error);
}

bool DaySummary::ensure(QSqlDatabase& db, QString& error)
{
    // Nothing is done when the table exists; otherwise it is created and filled in one
    // transaction, so other connections never see it empty.
    if (exists(db))
        return true;
    sqlite3* h = Database::sqliteHandle(db);
    if (!h) {
        if (!db.transaction()) {
            error = db.lastError().text();
            return false;
        }
        QSqlQuery q(db);
        // Create, fill and commit run in that order; the first failure stops the chain and
        // everything is rolled back.
        const bool ok = q.exec(createStatement(true)) && rebuildPostgres(db, error) && db.commit();
        if (!ok) {
            // rebuildPostgres fills error itself; otherwise the query's or the connection's error
            // is used.
            if (error.isEmpty())
                error = q.lastError().isValid() ? q.lastError().text() : db.lastError().text();
            db.rollback();
        }
        return ok;
    }
    // IMMEDIATE takes the write lock at once, so a second station doing the same waits on the busy
    // timeout here rather than meeting the lock halfway through the fill.
    if (sqlite3_exec(h, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK) {
        error = QString::fromUtf8(sqlite3_errmsg(h));
        return false;
    }
    // Another workstation may have made it meanwhile: IF NOT EXISTS, and the fill is idempotent.
    const QByteArray create = createStatement(false).toUtf8();
    const bool ok = sqlite3_exec(h, create.constData(), nullptr, nullptr, nullptr) == SQLITE_OK &&
                    rebuild(h, error) && sqlite3_exec(h, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK;
    if (!ok) {
        if (error.isEmpty())
            error = QString::fromUtf8(sqlite3_errmsg(h));
        // The rollback's own result is ignored; the error reported is the first one.
        sqlite3_exec(h, "ROLLBACK", nullptr, nullptr, nullptr);
    }
    return ok;
}

DaySummaryWriter::DaySummaryWriter(QSqlDatabase db) : m_db(std::move(db)) {}

DaySummaryWriter::~DaySummaryWriter()
{
    // Finalizing a statement that was never prepared, a null pointer, does nothing.
    sqlite3_finalize(m_read);
    sqlite3_finalize(m_write);
}

bool DaySummaryWriter::kept()
{
    // Negative means not checked yet; the answer is then cached, so a table created later is not
    // seen by this writer.
    if (m_exists < 0)
        m_exists = DaySummary::exists(m_db) ? 1 : 0;
    return m_exists > 0;
}

std::vector<DaySummaryWriter::Year> DaySummaryWriter::yearsOf(const bulk::ProcesoBatch& batch)
{
    // Runs of consecutive days of one card and one year; a card and year that comes back later in
    // the batch joins its first run (the days are in card and day order, so that is rare).
    std::vector<Year> years;
    // Maps a card and year to its index in years for the rare return described above. Example:
    // rows A/Y, A/Y, B/Y, A/Y make two entries, with A's holding rows 0, 1 and 3.
    QHash<QPair<QByteArray, int>, size_t> at;
    for (qsizetype n = 0; n < batch.size(); ++n) {
        const tables::ProcesoRow& r = batch.row(n);
        // Rows without a valid day have no slot and are left out.
        if (!r.ProcDay.isValid())
            continue;
        // Fast path: same year and same card as the last row of the latest run.
        if (!years.empty() && years.back().year == r.ProcDay.year() &&
            batch.row(years.back().rows.back()).ID == r.ID) {
            years.back().rows.push_back(n);
            continue;
        }
        QPair<QByteArray, int> key{r.ID.toUtf8(), r.ProcDay.year()};
        const auto found = at.constFind(key);
        if (found != at.cend()) {
            years[*found].rows.push_back(n);
            continue;
        }
        at.insert(key, years.size());
        years.push_back(Year{std::move(key.first), key.second, {n}});
    }
    return years;
}

void DaySummaryWriter::patch(DaySummary::Year& days, const Year& year, const bulk::ProcesoBatch& batch)
{
    // Each row overwrites its day's slot; when a day appears twice, the later row wins.
    for (const qsizetype n : year.rows)
        days[size_t(batch.row(n).ProcDay.dayOfYear() - 1)] = countsOf(batch.row(n));
}

bool DaySummaryWriter::write(const bulk::ProcesoBatch& batch, QString& error)
{
    // An empty batch or a missing table writes nothing and succeeds.
    if (batch.size() == 0 || !kept())
        return true;
    const std::vector<Year> years = yearsOf(batch);
    if (sqlite3* h = Database::sqliteHandle(m_db))
        return writeSqlite(h, years, batch, error);
    return writePostgres(years, batch, error);
}

bool DaySummaryWriter::writeSqlite(sqlite3* h, const std::vector<Year>& years,
                                   const bulk::ProcesoBatch& batch, QString& error)
{
    const auto make = [&](const char* sql, sqlite3_stmt** st) {
        // Statements are prepared once and kept for the writer's life; on failure the pointer is
        // reset to null, so a later call prepares again.
        if (*st || sqlite3_prepare_v3(h, sql, -1, SQLITE_PREPARE_PERSISTENT, st, nullptr) == SQLITE_OK)
            return true;
        error = QString::fromUtf8(sqlite3_errmsg(h));
        sqlite3_finalize(*st);
        *st = nullptr;
        return false;
    };
    if (!make("SELECT Days FROM ResumenAnual WHERE ID = ? AND Year = ?", &m_read) || !make(kUpsert, &m_write))
        return false;
    for (const Year& y : years) {
        DaySummary::Year days;
        days.fill(std::nullopt);
        if (!holdsWhole(y)) {
            // Part of the year: the days stored before keep their counts.
            if (!bindCardYear(m_read, y.card, y.year)) {
                error = QString::fromUtf8(sqlite3_errmsg(h));
                sqlite3_reset(m_read);
                return false;
            }
            // With no stored row the year stays empty; a stored blob is decoded over it.
            const int rc = sqlite3_step(m_read);
            if (rc == SQLITE_ROW)
                DaySummary::decode(sqlite3_column_blob(m_read, 0), sqlite3_column_bytes(m_read, 0), days);
            // Reset before checking the result, so the statement is ready however this ends.
            sqlite3_reset(m_read);
            if (rc != SQLITE_ROW && rc != SQLITE_DONE) {
                error = QString::fromUtf8(sqlite3_errmsg(h));
                return false;
            }
        }
        // The batch's days overwrite their slots; other slots keep what was read, or stay empty
        // when the batch holds the whole year.
        patch(days, y, batch);
        if (!store(h, m_write, y.card, y.year, days, error))
            return false;
    }
    return true;
}

bool DaySummaryWriter::writePostgres(const std::vector<Year>& years, const bulk::ProcesoBatch& batch,
                                     QString& error)
{
    // One statement reads the years the batch holds only in part, another writes them all.
    PgCopy pg(m_db);
    // Stored years of the card-years the batch holds only in part, keyed like the groups; a blob
    // that does not decode is left out, so that year starts empty.
    QHash<QPair<QByteArray, int>, DaySummary::Year> stored;
    {
        QByteArray cards;
        QByteArray numbers;
        for (const Year& y : years)
            if (!holdsWhole(y)) {
                PgCopy::appendElement(cards, y.card);
                PgCopy::appendElement(numbers, QByteArray::number(y.year));
            }
        // The read is skipped when every group covers its whole year.
        if (!cards.isEmpty()) {
            PgCopy::endArray(cards);
            PgCopy::endArray(numbers);
            // unnest pairs the two arrays element by element, and the join fetches all wanted rows
            // in one round trip.
            if (!pg.query("SELECT s.ID, s.Year, s.Days FROM unnest($1::varchar[], $2::int[]) AS k(ID, Year) "
                          "JOIN ResumenAnual s ON s.ID = k.ID AND s.Year = k.Year",
                          {cards, numbers}, error))
                return false;
            for (int i = 0; i < pg.rows(); ++i) {
                DaySummary::Year days;
                if (DaySummary::decode(pg.value(i, 2), pg.length(i, 2), days))
                    stored.insert({QByteArray(pg.value(i, 0), pg.length(i, 0)), pg.int32(i, 1)}, days);
            }
        }
    }
    QByteArray cards;
    QByteArray numbers;
    QByteArray blobs;
    for (const Year& y : years) {
        const auto it = stored.constFind({y.card, y.year});
        DaySummary::Year days;
        if (it != stored.cend())
            days = *it;
        else
            days.fill(std::nullopt);
        patch(days, y, batch);
        PgCopy::appendElement(cards, y.card);
        PgCopy::appendElement(numbers, QByteArray::number(y.year));
        // PostgreSQL accepts bytea text in hex form, "\x" followed by hex digits.
        PgCopy::appendElement(blobs, "\\x" + DaySummary::encode(days).toHex());
    }
    PgCopy::endArray(cards);
    PgCopy::endArray(numbers);
    PgCopy::endArray(blobs);
    // One statement inserts or replaces every card-year of the batch.
    return pg.query(
        "INSERT INTO ResumenAnual (ID, Year, Days) SELECT * FROM unnest($1::varchar[], $2::int[], "
        "$3::bytea[]) ON CONFLICT (ID, Year) DO UPDATE SET Days = EXCLUDED.Days",
        {cards, numbers, blobs}, error);
}

} // namespace marcora::storage
