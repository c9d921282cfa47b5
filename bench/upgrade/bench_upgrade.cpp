// Moving an older SQLite database to the one-B-tree form: a database made the old way (row-number
// tables with a separate key index) holding EVENTS clock events and DAYS Proceso rows (default
// 1,000,000 and 310,000) is upgraded by the start-up's step, timed, and its rows counted again.
//
//   bench_upgrade [EVENTS] [DAYS]

#include "core/sessionstate.h"
#include "storage/database.h"
#include "storage/keyedtables.h"
#include "storage/schema.h"
#include "storage/schemaupgrade.h"
#include "support/scriptedprompter.h"
#include "support/tempinstallation.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSqlQuery>

#include <sqlite3.h>

#include <cstdio>

using namespace marcora;

namespace {

// Runs the query on the shared connection and returns the first column of its one row, or -1 when
// the query yields no row, for example because the table is missing.
qint64 count(const char* table)
{
    QSqlQuery q(storage::Database::connection());
    q.exec(QStringLiteral("SELECT COUNT(*) FROM %1").arg(QString::fromLatin1(table)));
    return q.next() ? q.value(0).toLongLong() : -1;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    // An argument that does not parse as a number becomes 0, which gives an empty table rather
    // than the default size.
    const qint64 events = args.size() > 1 ? args[1].toLongLong() : 1'000'000;
    const qint64 days = args.size() > 2 ? args[2].toLongLong() : 310'000;

    test::TempInstallation inst(test::TempInstallation::Engine::SQLite);
    if (!inst.ok())
        return 1;
    {
        // Rebuilds the schema in its older form: the view is dropped first, then every table, and
        // each is recreated with WITHOUT ROWID stripped, so the tables use row numbers again.
        // Failures of single statements are not checked.
        QSqlQuery q(storage::Database::connection());
        q.exec(QStringLiteral("DROP VIEW vw_emplea"));
        for (const auto& t : storage::Schema::tables())
            q.exec(QStringLiteral("DROP TABLE %1").arg(t.name));
        for (QString sql : storage::Schema::createStatements(storage::Dialect()))
            q.exec(sql.remove(QStringLiteral(" WITHOUT ROWID")));
    }
    // Inserts go through the SQLite handle with prepared statements bound once, which is far
    // lighter per row than QSqlQuery.
    sqlite3* h = storage::Database::sqliteHandle(storage::Database::connection());
    // A single transaction around all inserts, committed at the end, so rows are not synced to
    // disk one by one.
    sqlite3_exec(h, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_stmt* ev = nullptr;
    sqlite3_prepare_v2(h, "INSERT INTO Event VALUES (?1, ?2, ?3, 1, NULL)", -1, &ev, nullptr);
    // Card numbers cycle through 10,000 values, 1001 to 11000, padded to 15 digits.
    const int cards = 10000;
    char card[32], date[16], time[16];
    for (qint64 i = 0; i < events; ++i) {
        // File order: time of day first, cards interleaved, as clock files come.
        std::snprintf(card, sizeof card, "%015lld", static_cast<long long>(1001 + i % cards));
        // Each block of 10,000 consecutive events shares a slot. For example, i = 25003 gives card
        // 000000000006004 and slot 2, so the date is 2024-03-01 (2/4 = 0) and the time is 13:43:00
        // (7 + 2*3 hours, 25003 % 60 minutes).
        const qint64 slot = i / cards;
        std::snprintf(date, sizeof date, "2024-03-%02d", int(1 + slot / 4 % 28));
        std::snprintf(time, sizeof time, "%02d:%02d:00", int(7 + slot % 4 * 3), int(i % 60));
        // The lengths 15, 10 and 8 match the fixed widths written by snprintf. SQLITE_TRANSIENT
        // makes SQLite copy the text, because the buffers are overwritten on the next pass.
        sqlite3_bind_text(ev, 1, card, 15, SQLITE_TRANSIENT);
        sqlite3_bind_text(ev, 2, date, 10, SQLITE_TRANSIENT);
        sqlite3_bind_text(ev, 3, time, 8, SQLITE_TRANSIENT);
        sqlite3_step(ev);
        sqlite3_reset(ev);
    }
    sqlite3_finalize(ev);
    sqlite3_stmt* pr = nullptr;
    sqlite3_prepare_v2(
        h,
        "INSERT INTO Proceso (ID, ProcDay, DayType, DayName, Ent, Sal, Worked, HoursAutAdj, Message, "
        "NamePerm, DayTypeExt) VALUES (?1, ?2, 1, 'Lun', '09:00:00', '18:00:00', '08:00:00', 0.5, "
        "'', '(Sin Nombre)', 'A')",
        -1, &pr, nullptr);
    for (qint64 i = 0; i < days; ++i) {
        std::snprintf(card, sizeof card, "%015lld", static_cast<long long>(1001 + i % cards));
        // With k = i / 10000, each block of cards gets one date: year 2024 + k/365, month 1 + k/28
        // % 12, day 1 + k % 28. The last default row, i = 309999, gives k = 30 and so 2024-02-03.
        std::snprintf(date, sizeof date, "%04d-%02d-%02d", int(2024 + i / cards / 365),
                      int(1 + i / cards / 28 % 12), int(1 + i / cards % 28));
        sqlite3_bind_text(pr, 1, card, 15, SQLITE_TRANSIENT);
        sqlite3_bind_text(pr, 2, date, 10, SQLITE_TRANSIENT);
        sqlite3_step(pr);
        sqlite3_reset(pr);
    }
    sqlite3_finalize(pr);
    sqlite3_exec(h, "COMMIT", nullptr, nullptr, nullptr);
    // These counts are taken before the upgrade, so the exit status can check that none of the
    // rows are lost.
    const qint64 evBefore = count("Event"), prBefore = count("Proceso");
    std::printf("base antigua: %lld eventos, %lld filas de Proceso\n", static_cast<long long>(evBefore),
                static_cast<long long>(prBefore));
    std::fflush(stdout);

    core::SessionState session;
    test::ScriptedPrompter prompter;
    // Answers yes to the first question the prompter is asked.
    prompter.answers = {true};
    storage::SchemaUpgrade upgrade(session, prompter);
    QElapsedTimer t;
    // Only the upgrade call itself is timed, not the filling of the tables.
    t.start();
    const bool ok = upgrade.upgradeTableForms();
    const double secs = t.nsecsElapsed() / 1e9;
    // The return value alone is not trusted: both tables must also be found stored by key
    // afterwards.
    const bool converted =
        storage::KeyedTables::isStoredByKey(storage::Database::connection(), QStringLiteral("Event")) &&
        storage::KeyedTables::isStoredByKey(storage::Database::connection(), QStringLiteral("Proceso"));
    std::printf("actualización: %.2f s, %s; %lld eventos, %lld filas de Proceso después\n", secs,
                ok && converted ? "hecha" : "FALLÓ", static_cast<long long>(count("Event")),
                static_cast<long long>(count("Proceso")));
    // Exits with 0 only when the upgrade reports success, both tables are converted and both row
    // counts are unchanged.
    return ok && converted && count("Event") == evBefore && count("Proceso") == prBefore ? 0 : 1;
}
