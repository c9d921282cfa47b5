// Analysis throughput: the demo division (default 10,000 employees over 31 days, about 310,000
// employee-days and well over a million punches) analysed on SQLite, the whole run (load,
// analyse, write), against a bare baseline in the same process that upserts the same number of
// Proceso rows through the SQLite C API with one prepared statement in batched transactions
// into a table of Proceso's shape and key (WITHOUT ROWID). Each is run several times on an
// emptied Proceso table; every run, the medians and the ratio are printed, with the peak memory
// of the analysis (the database is built by a child process first, so its generation does not
// count, and the high-water mark is reset before each analysis).
// When MARCORA_TEST_PGHOST/PGPORT/PGUSER name a PostgreSQL server (as for the tests), the same
// division is also analysed there and its employee-days per second printed, against a bare COPY
// of as many Proceso rows into a table of its shape and key in the same run.
//
// With --reanalizar N the PostgreSQL part analyses the month once and then N times more over the
// stored results, as sites do every day, printing each run's employee-days per second and the dead
// row versions left in Proceso (exact with pgstattuple, otherwise the server's statistics).
//
//   bench_analysis [EMPLOYEES] [DAYS] [--veces N] [--reanalizar N] [--sin-postgresql | --solo-postgresql]

#include "analysis/analysisrun.h"
#include "benchsupport.h"
#include "demo/demodata.h"
#include "storage/database.h"
#include "storage/installer.h"
#include "storage/schema.h"
#include "support/tempinstallation.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <libpq-fe.h>
#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <utility>
#include <vector>

using namespace marcora;

namespace {

// Shared first day of the range: setup and main generate demo data from it, analyse selects from
// it, and both baselines place their rows on the days that follow it.
const QDate kFrom(2024, 3, 1);

using bench::resetPeak;
// Peak resident memory in KiB, read from VmHWM in /proc/self/status; it is -1 when that file
// cannot be read or has no such line.
constexpr auto peakRssKb = bench::peakKb;

// Both the child that builds the database and the parent that analyses it call this with the same
// folder, so they open the same database.
core::DatabaseAlias aliasAt(const QString& folder)
{
    core::DatabaseAlias a;
    a.name = QStringLiteral("Bench");
    a.path = folder;
    return a;
}

// Runs only in the child started with --preparar. It creates the database, fills it with demo
// catalogs and punches, and prints a summary. It exits 1 on any failure, and runSqlite checks that
// exit code.
int setup(const QString& folder, int employees, int days)
{
    QString error;
    bool created = false;
    const core::DatabaseAlias alias = aliasAt(folder);
    if (!storage::Installer::createDatabase(alias, created, &error)) {
        std::fprintf(stderr, "no database: %s\n", qPrintable(error));
        return 1;
    }
    // The alias has to be configured before connection() is asked for a handle, so the handle
    // opens this database.
    storage::Database::configure(alias);
    QSqlDatabase db = storage::Database::connection(&error);
    demo::DemoData demo({employees, days, kFrom, 11});
    qint64 punches = 0;
    QElapsedTimer t;
    t.start();
    // isOpen() is tested first, so a failed connection skips generation; error then holds
    // whichever step's message failed.
    if (!db.isOpen() || !demo.createCatalogs(db, error) || !demo.insertPunches(db, error, &punches)) {
        std::fprintf(stderr, "demo data: %s\n", qPrintable(error));
        return 1;
    }
    std::printf("datos: %d empleados, %d días, %lld eventos (%.1f s)\n", employees, days,
                static_cast<long long>(punches), t.nsecsElapsed() / 1e9);
    // This must be the last thing printed. runSqlite echoes everything before "division=" and
    // parses everything after it as the division id.
    std::printf("division=%d\n", demo.divisionId());
    return 0;
}

// Each timed run starts from an empty Proceso. On SQLite the DELETE is followed by a TRUNCATE
// checkpoint, so the previous run's write-ahead log is folded back and emptied before the clock
// starts.
void clearProceso()
{
    QSqlQuery q(storage::Database::connection());
    q.exec(storage::Database::alias().isPostgres() ? QStringLiteral("TRUNCATE Proceso")
                                                   : QStringLiteral("DELETE FROM Proceso"));
    if (!storage::Database::alias().isPostgres())
        q.exec(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
}

// Returns the wall-clock seconds of prepare() plus run(), so loading, analysing and writing are
// all timed. On failure it returns -1 and leaves rows untouched; on success rows receives the
// count of rows written. The selection spans days consecutive dates starting at kFrom.
double analyse(int division, int days, qint64& rows)
{
    core::Settings settings;
    core::SilentPrompter quiet;
    analysis::AnalysisRun run(settings, quiet);
    analysis::AnalysisSelection sel;
    sel.division = division;
    sel.firstDate = kFrom;
    // The last date is inclusive: with days = 31 it is kFrom plus 30, the 31st day.
    sel.lastDate = kFrom.addDays(days - 1);
    QElapsedTimer t;
    t.start();
    if (!run.prepare(sel))
        return -1;
    core::NullJobContext job;
    if (run.run(job) != core::RunOutcome::Completed)
        return -1;
    rows = run.counters().rowsWritten;
    return t.nsecsElapsed() / 1e9;
}

// The same number of rows, keys and column values of the same shape, straight through the C API.
double baseline(const QString& file, qint64 rows, int days)
{
    // Opens the database file on its own C API connection, separate from the Qt one. ProcesoBase
    // is emptied and checkpointed before the clock starts, so only prepare, the upserts and the
    // commits are timed. Returns -1 when open, prepare or a step fails.
    sqlite3* h = nullptr;
    if (sqlite3_open(file.toUtf8().constData(), &h) != SQLITE_OK)
        return -1;
    // The Qt connection in this process keeps the same file open, so lock conflicts wait up to 15
    // s instead of failing at once with SQLITE_BUSY.
    sqlite3_busy_timeout(h, 15000);
    sqlite3_exec(h, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr);
    sqlite3_exec(h, "PRAGMA synchronous=NORMAL", nullptr, nullptr, nullptr);
    // ProcesoBase was created by runSqlite before the first run; emptying it gives each run the
    // same starting state that clearProceso gives Proceso.
    sqlite3_exec(h, "DELETE FROM ProcesoBase", nullptr, nullptr, nullptr);
    sqlite3_exec(h, "PRAGMA wal_checkpoint(TRUNCATE)", nullptr, nullptr, nullptr);
    const char* sql = bench::kBaseUpsertSql;
    QElapsedTimer t;
    t.start();
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(h, sql, -1, &st, nullptr) != SQLITE_OK) {
        std::fprintf(stderr, "baseline: %s\n", sqlite3_errmsg(h));
        return -1;
    }
    // IMMEDIATE takes the write lock as the transaction begins, rather than at its first write.
    sqlite3_exec(h, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    for (qint64 i = 0; i < rows; ++i) {
        // Commits every 2,000 rows. For 310,000 rows that is 154 commits inside the loop plus the
        // final one, so 155 transactions.
        if (i > 0 && i % 2000 == 0) {
            sqlite3_exec(h, "COMMIT", nullptr, nullptr, nullptr);
            sqlite3_exec(h, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
        }
        // Row i goes to card 1001 + i / days on day i % days. With days = 31, row 40 is card 1002
        // on the day kFrom + 9.
        if (!bench::writeBaseRow(st, i, kFrom, days)) {
            std::fprintf(stderr, "baseline: %s\n", sqlite3_errmsg(h));
            return -1;
        }
    }
    sqlite3_exec(h, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_finalize(st);
    // The time is read after finalize but before close, so closing the connection is not counted.
    const double secs = t.nsecsElapsed() / 1e9;
    sqlite3_close(h);
    return secs;
}

// PostgreSQL: COPY of the same number of rows of Proceso's shape (text form, the values of the
// SQLite baseline) into an emptied copy of the table with its key, in transactions of 20,000
// rows as the analysis commits them; the rows are made before the clock starts.
double pgBaseline(qint64 rows, int days)
{
    // Uses the libpq handle under the Qt connection, so the COPY runs in the same session as the
    // analysis. The setup transaction lowers client_min_messages to keep the notice from CREATE
    // TABLE IF NOT EXISTS off the output. LIKE … INCLUDING ALL gives ProcesoBase Proceso's
    // columns, defaults and key.
    pg_conn* c = storage::Database::postgresHandle(storage::Database::connection());
    // PGRES_COPY_IN also counts as success, so the same helper can start each COPY below.
    const auto exec = [c](const char* sql) {
        PGresult* r = PQexec(c, sql);
        const bool ok = PQresultStatus(r) == PGRES_COMMAND_OK || PQresultStatus(r) == PGRES_COPY_IN;
        if (!ok)
            std::fprintf(stderr, "baseline: %s\n", PQresultErrorMessage(r));
        PQclear(r);
        return ok;
    };
    if (!c || !exec("BEGIN") || !exec("SET LOCAL client_min_messages = warning") ||
        !exec("CREATE TABLE IF NOT EXISTS ProcesoBase (LIKE Proceso INCLUDING ALL)") ||
        !exec("TRUNCATE ProcesoBase") || !exec("COMMIT"))
        return -1;
    // The COPY text is built before the clock starts, in batches of 20,000 rows. For 310,000 rows
    // that is 16 batches, the last one holding 10,000.
    std::vector<QByteArray> batches;
    const qint64 perBatch = 20000;
    for (qint64 i = 0; i < rows; ++i) {
        if (i % perBatch == 0)
            batches.emplace_back();
        const QDate d = kFrom.addDays(i % days);
        char line[320];
        // Each line uses the same card and day mapping as writeBaseRow, in COPY's tab-separated
        // text form. The empty field before the final A loads Message as an empty string, not
        // NULL. n is the length written, and only those bytes are appended.
        const int n =
            std::snprintf(line, sizeof line,
                          "%015lld\t%04d-%02d-%02d\t1\tLun\t1\t4\t4\tt\t09:02:00\t18:05:00\t14:00:00\t"
                          "15:00:00\t01:00:00\t08:00:00\t08:03:00\tt\t08:00:00\t0\t00:00:00\t00:00:00\t0\t"
                          "f\tf\t00:00:00\tf\t0\tf\t00:00:00\tf\t0\t0\t(Sin Nombre)\t0\t\tA\n",
                          static_cast<long long>(1001 + i / days), d.year(), d.month(), d.day());
        batches.back().append(line, n);
    }
    QElapsedTimer t;
    t.start();
    // Each batch is its own transaction: BEGIN, COPY, send data, end the copy, drain the results,
    // then COMMIT.
    for (const QByteArray& b : batches) {
        if (!exec("BEGIN") ||
            !exec(
                "COPY ProcesoBase (ID, ProcDay, DayType, DayName, HorType, CTotalEv, TTotalEv, EWorked, Ent, "
                "Sal, "
                "MSal, MEnt, MMade, ToWork, Worked, ShowTimes, HoursAut, HoursAutAdj, ExtraMade, ExtraAut, "
                "ExtraAutAdj, Extra, Delayed, TDelay, ADelay, IDelay, Earlier, TEarly, AEarly, IEarly, Perm, "
                "NamePerm, MsgStat, Message, DayTypeExt) FROM STDIN"))
            return -1;
        bool ok = PQputCopyData(c, b.constData(), int(b.size())) == 1 && PQputCopyEnd(c, nullptr) == 1;
        // After PQputCopyEnd the results are read until none remain; any result that is not
        // COMMAND_OK marks the batch as failed.
        while (PGresult* r = PQgetResult(c)) {
            if (PQresultStatus(r) != PGRES_COMMAND_OK) {
                std::fprintf(stderr, "baseline: %s\n", PQresultErrorMessage(r));
                ok = false;
            }
            PQclear(r);
        }
        if (!ok || !exec("COMMIT"))
            return -1;
    }
    return t.nsecsElapsed() / 1e9;
}

// Dead and live row versions of Proceso.
std::pair<qint64, qint64> procesoTuples()
{
    // pgstattuple scans the table and gives exact counts, but it only works once reanalyse has
    // created the extension. If the query fails, the statistics view is read instead. The name is
    // lowercase because PostgreSQL folds unquoted identifiers to lowercase.
    QSqlQuery q(storage::Database::connection());
    if (q.exec(QStringLiteral("SELECT dead_tuple_count, tuple_count FROM pgstattuple('proceso')")) &&
        q.next())
        return {q.value(0).toLongLong(), q.value(1).toLongLong()};
    // Asks for this session's pending statistics to be flushed, so the view reflects the writes
    // just made; its result is not checked.
    q.exec(QStringLiteral("SELECT pg_stat_force_next_flush()"));
    if (q.exec(QStringLiteral(
            "SELECT n_dead_tup, n_live_tup FROM pg_stat_user_tables WHERE relname = 'proceso'")) &&
        q.next())
        return {q.value(0).toLongLong(), q.value(1).toLongLong()};
    // When neither source answers, both counts are reported as -1.
    return {-1, -1};
}

// The first analysis fills an emptied Proceso. Each later analysis runs over the stored rows
// without clearing them, so every reanalysis rewrites existing rows and the dead-version count
// shows what that leaves behind. times is at least 1 by the time main calls this, so runs has a
// first and a last entry for the closing ratio.
int reanalyse(int division, int days, int times)
{
    {
        QSqlQuery q(storage::Database::connection());
        // Its result is not checked; without the extension, procesoTuples falls back to the
        // server's statistics.
        q.exec(QStringLiteral("CREATE EXTENSION IF NOT EXISTS pgstattuple"));
    }
    clearProceso();
    qint64 rows = 0;
    const double first = analyse(division, days, rows);
    if (first < 0)
        return 1;
    std::printf("PostgreSQL primer análisis: %.2f s, %.0f empleado-días/s\n", first, rows / first);
    std::vector<double> runs;
    for (int i = 0; i < times; ++i) {
        resetPeak();
        const double p = analyse(division, days, rows);
        if (p < 0)
            return 1;
        runs.push_back(p);
        const auto [dead, live] = procesoTuples();
        std::printf("reanálisis %d: %.2f s, %.0f empleado-días/s; Proceso: %lld vivas, %lld muertas; memoria "
                    "máxima %.1f MiB\n",
                    i + 1, p, rows / p, static_cast<long long>(live), static_cast<long long>(dead),
                    peakRssKb() / 1024.0);
        std::fflush(stdout);
    }
    // Compares the last reanalysis with the first reanalysis; the initial load is not part of the
    // ratio.
    std::printf("último/primero de los reanálisis: %.2fx\n", runs.back() / runs.front());
    return 0;
}

// Works on a sorted copy. An odd count gives the middle value ({3, 1, 2} gives 2); an even count
// gives the mean of the two middle values ({4, 1, 3, 2} gives 2.5).
double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// The database is built by a child run of this same executable. That way its generation never
// raises this process's memory high-water mark. The child's stderr is passed through, and its
// stdout is captured to read the division id.
int runSqlite(int employees, int days, int times)
{
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("datos"));
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--preparar"), folder, QString::number(employees), QString::number(days)});
    // -1 waits with no time limit, however long generation takes.
    child.waitForFinished(-1);
    const QString out = QString::fromUtf8(child.readAllStandardOutput());
    std::fputs(qPrintable(out.section(QStringLiteral("division="), 0, 0)), stdout);
    const int division = out.section(QStringLiteral("division="), 1).trimmed().toInt();
    // A missing or non-numeric id parses as 0, so it fails this check just as a non-zero exit code
    // does.
    if (child.exitCode() != 0 || division <= 0)
        return 1;

    const core::DatabaseAlias alias = aliasAt(folder);
    storage::Database::configure(alias);
    {
        // Takes Proceso's CREATE TABLE statement from the schema and renames it, so ProcesoBase
        // gets the same columns and key. The trailing space in the prefix keeps longer table names
        // that start with Proceso from matching. If nothing matches, create stays empty and the
        // exec below fails.
        QSqlQuery q(storage::Database::connection());
        QString create;
        for (const QString& s : storage::Schema::createStatements(storage::Dialect()))
            if (s.startsWith(QLatin1String("CREATE TABLE Proceso ")))
                create = s;
        create.replace(QStringLiteral("CREATE TABLE Proceso "), QStringLiteral("CREATE TABLE ProcesoBase "));
        if (!q.exec(create)) {
            std::fprintf(stderr, "baseline table\n");
            return 1;
        }
    }
    // The file path is handed to baseline, which opens its own C API connection to it.
    const QString file = storage::Database::sqliteFile(alias);
    std::vector<double> runs, bases, ratios;
    long peak = 0;
    qint64 rows = 0;
    // The baseline writes exactly as many rows as that run's analysis wrote. Two summaries come
    // from this loop. With runs {10, 12, 11} and bases {5, 5, 6}, the ratio of medians is 11 / 5 =
    // 2.2, while the median of the per-run ratios {2, 2.4, 1.83} is 2.0.
    for (int i = 0; i < times; ++i) {
        clearProceso();
        resetPeak();
        const double a = analyse(division, days, rows);
        // The peak is read before the baseline runs, so only the analysis counts toward it.
        peak = std::max(peak, peakRssKb());
        if (a < 0) {
            std::fprintf(stderr, "analysis failed\n");
            return 1;
        }
        const double b = baseline(file, rows, days);
        if (b < 0)
            return 1;
        runs.push_back(a);
        bases.push_back(b);
        ratios.push_back(a / b);
        std::printf("vez %d: análisis %.2f s, directa WITHOUT ROWID %.2f s, proporción %.2fx\n", i + 1, a, b,
                    a / b);
        std::fflush(stdout);
    }
    const double a = median(runs);
    const double b = median(bases);
    std::printf("empleado-días: %lld\n", static_cast<long long>(rows));
    std::printf("análisis completo (mediana de %d): %.2f s, %.0f empleado-días/s\n", times, a, rows / a);
    std::printf("inserción directa (SQLite C, mediana): %.2f s, %.0f filas/s\n", b, rows / b);
    std::printf(
        "proporción análisis/directa: %.2fx del tiempo (mediana de las proporciones de cada vez: %.2fx)\n",
        a / b, median(ratios));
    std::printf("memoria máxima del análisis: %.1f MiB\n", peak / 1024.0);
    std::fflush(stdout);

    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    // The child mode is checked first: a --preparar call builds the database and exits without
    // running any benchmark.
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    if (args.value(0) == QLatin1String("--preparar"))
        return setup(args.value(1), args.value(2).toInt(), args.value(3).toInt());

    int employees = 10000;
    int days = 31;
    int times = 3;
    bool pg = test::TempInstallation::postgresAvailable();
    // removeAll both tests for the flag and removes it, so only positional arguments remain at the
    // end.
    if (args.removeAll(QStringLiteral("--sin-postgresql")) > 0)
        pg = false;
    const bool sqlite = args.removeAll(QStringLiteral("--solo-postgresql")) == 0;
    int reanalyses = 0;
    const int ra = int(args.indexOf(QStringLiteral("--reanalizar")));
    if (ra >= 0) {
        // A missing or non-numeric value parses as 0, and max raises it to 1. Removing at most two
        // entries means a flag given last, with no value, removes only itself. --reanalizar
        // changes only the PostgreSQL part.
        reanalyses = std::max(1, args.value(ra + 1).toInt());
        args.remove(ra, std::min<qsizetype>(2, args.size() - ra));
    }
    const int v = int(args.indexOf(QStringLiteral("--veces")));
    if (v >= 0) {
        times = std::max(1, args.value(v + 1).toInt());
        args.remove(v, std::min<qsizetype>(2, args.size() - v));
    }
    // The remaining positional arguments are, in order, employees and days.
    if (!args.isEmpty())
        employees = args.value(0).toInt();
    if (args.size() > 1)
        days = args.value(1).toInt();

    // The SQLite part runs first, and its failure ends the program before PostgreSQL is touched.
    if (sqlite && runSqlite(employees, days, times) != 0)
        return 1;
    qint64 rows = 0;
    long peak = 0;
    if (!pg)
        return 0;
    // Here the data is generated in this process. The high-water mark is still reset before each
    // analysis, so generation does not enter the reported peak.
    test::TempInstallation inst(test::TempInstallation::Engine::PostgreSQL);
    QString error;
    QSqlDatabase db = storage::Database::connection(&error);
    demo::DemoData demo({employees, days, kFrom, 11});
    QElapsedTimer t;
    t.start();
    qint64 punches = 0;
    // The installation's state is checked in the same condition as the data steps, so a failed
    // installation is reported together with its own error text.
    if (!inst.ok() || !db.isOpen() || !demo.createCatalogs(db, error) ||
        !demo.insertPunches(db, error, &punches)) {
        std::fprintf(stderr, "PostgreSQL: %s %s\n", qPrintable(inst.error()), qPrintable(error));
        return 1;
    }
    std::printf("PostgreSQL: datos %lld eventos (%.1f s)\n", static_cast<long long>(punches),
                t.nsecsElapsed() / 1e9);
    // Reanalysis mode replaces both the timed loop and the COPY baseline.
    if (reanalyses > 0)
        return reanalyse(demo.divisionId(), days, reanalyses);
    std::vector<double> pgRuns, pgBases;
    peak = 0;
    // Same scheme as the SQLite loop: empty Proceso, reset the peak, analyse, then a COPY baseline
    // of the rows that analysis wrote.
    for (int i = 0; i < times; ++i) {
        clearProceso();
        resetPeak();
        const double p = analyse(demo.divisionId(), days, rows);
        peak = std::max(peak, peakRssKb());
        if (p < 0) {
            std::fprintf(stderr, "PostgreSQL analysis failed\n");
            return 1;
        }
        const double b = pgBaseline(rows, days);
        if (b < 0)
            return 1;
        pgRuns.push_back(p);
        pgBases.push_back(b);
        std::printf("vez %d PostgreSQL: análisis %.2f s, %.0f empleado-días/s; COPY directa %.2f s, "
                    "proporción %.2fx\n",
                    i + 1, p, rows / p, b, p / b);
        std::fflush(stdout);
    }
    const double p = median(pgRuns);
    const double pb = median(pgBases);
    std::printf(
        "PostgreSQL (mediana de %d): %.2f s, %.0f empleado-días/s; COPY directa %.2f s, %.0f filas/s; "
        "proporción %.2fx; memoria máxima %.1f MiB\n",
        times, p, rows / p, pb, rows / pb, p / pb, peak / 1024.0);
    return 0;
}
