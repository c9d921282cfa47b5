#pragma once

#include <QByteArray>
#include <QDate>
#include <QSqlDatabase>
#include <QString>
#include <array>
#include <optional>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace marcora::storage {

namespace tables {
struct ProcesoRow;
}
namespace bulk {
class ProcesoBatch;
}

// What the attendance dashboard counts of one analysed day: the one category the day falls in
// and its minutes of unexcused lateness and early exit and of overtime made and authorised.
struct DayCounts
{
    // In the order of the dashboard's per-day counts.
    enum Category : quint8 { Worked, Permit, Justified, Unjustified, Rest, NotCalculated };

    Category category = NotCalculated;
    bool late = false;        // an attended working day late beyond tolerance, no permit covering it
    quint16 lateMinutes = 0;  // its minutes; 0 unless late
    quint16 earlyMinutes = 0; // the same for an early exit
    quint16 extraMadeMinutes = 0;
    quint16 extraAutMinutes = 0;

    bool operator==(const DayCounts&) const = default;
};

// The stored values of a Proceso row that decide its counts, nulls kept; minutes are whole
// minutes of the stored time, 0 when null.
struct DayFacts
{
    std::optional<int> dayType;
    bool eWorked = false;
    bool extra = false;
    std::optional<int> perm;
    bool paidLeaveLetter = false; // the day's result letter is P, I or V
    bool delayed = false;
    bool aDelay = false;
    bool earlier = false;
    bool aEarly = false;
    int delayMinutes = 0;
    int earlyMinutes = 0;
    int extraMadeMinutes = 0;
    int extraAutMinutes = 0;
};

// The rule the dashboard's statements apply on PostgreSQL, in C++.
DayCounts countsOf(const DayFacts& facts);
DayCounts countsOf(const tables::ProcesoRow& row);

// The counts of every analysed day, kept per employee and calendar year in one row of
// ResumenAnual beside Proceso. A year of a large site is millions of wide Proceso rows, and
// reading or grouping them is what a year's dashboard spent its time on; here it reads one short
// row per employee and year. Every writer of Proceso keeps it in step in its own transaction: the
// analysis batch by batch, the removal of employees, and a restore or a migration, which fill it
// again whole.
class DaySummary
{
public:
    static constexpr int kSlots = 366; // a slot per day of the year, leap day included
    using Year = std::array<std::optional<DayCounts>, kSlots>;

    static const char* const kTable;
    static QString createStatement(bool postgres);

    // One year's days as stored: a format byte, a byte per day (none, or its category, its
    // lateness and which of its minutes follow), then the minutes that are not 0, two bytes each.
    static QByteArray encode(const Year& year);
    static bool decode(const void* data, int size, Year& out);

    // Whether the database keeps the summary (one made or opened by this version).
    static bool exists(const QSqlDatabase& db);
    static bool exists(sqlite3* h);
    // Makes the table when missing and fills it from Proceso, in its own transaction.
    static bool ensure(QSqlDatabase& db, QString& error);
    // Fills it again from the whole of Proceso, inside the caller's transaction; nothing to do
    // where the table is missing.
    static bool rebuild(QSqlDatabase& db, QString& error);
    static bool rebuild(sqlite3* h, QString& error);
};

// Brings the summary in step with the batches of Proceso rows a run writes, each inside its
// batch's transaction: a year a batch holds whole is written afresh, any other is read and its
// days replaced. On SQLite through the engine's own statements, a year at a time; on PostgreSQL one
// statement reads the years held in part and another writes them all.
class DaySummaryWriter
{
public:
    explicit DaySummaryWriter(QSqlDatabase db);
    ~DaySummaryWriter();
    DaySummaryWriter(const DaySummaryWriter&) = delete;
    DaySummaryWriter& operator=(const DaySummaryWriter&) = delete;

    // Whether the database keeps the summary (asked once).
    bool kept();
    bool write(const bulk::ProcesoBatch& batch, QString& error);

private:
    // The rows of one card and one year in a batch.
    struct Year
    {
        QByteArray card;
        int year;
        std::vector<qsizetype> rows;
    };
    static std::vector<Year> yearsOf(const bulk::ProcesoBatch& batch);
    static bool holdsWhole(const Year& y)
    {
        return qsizetype(y.rows.size()) >= QDate(y.year, 12, 31).dayOfYear();
    }
    static void patch(DaySummary::Year& days, const Year& year, const bulk::ProcesoBatch& batch);
    bool writeSqlite(sqlite3* h, const std::vector<Year>& years, const bulk::ProcesoBatch& batch,
                     QString& error);
    bool writePostgres(const std::vector<Year>& years, const bulk::ProcesoBatch& batch, QString& error);

    QSqlDatabase m_db;
    int m_exists = -1;
    sqlite3_stmt* m_read = nullptr;
    sqlite3_stmt* m_write = nullptr;
};

} // namespace marcora::storage
