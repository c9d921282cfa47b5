// Clock import throughput: a generated 8226-S punch file (default 1,000,000 lines: several
// thousand cards over one month) imported into a fresh database by the product's import run,
// side by side in the same run with a bare baseline of the same rows in the file's order:
//  - SQLite: one prepared INSERT through the C API, one transaction, into the same table
//    (key ID, EvDate, EvTime, WITHOUT ROWID) with a 256 MB page cache; the row texts are made
//    before the clock starts, so the baseline times the inserts alone;
//  - PostgreSQL (when MARCORA_TEST_PGHOST/PGPORT/PGUSER name a server, as for the tests): COPY of
//    the same rows into a table with that key, one transaction.
// Prints each run, the medians, the ratio product/baseline and the import's peak memory (the
// process's high-water mark is reset before each import, and the baselines run after it).
//
//   bench_clockimport [LINES] [--veces N] [--sin-postgresql | --solo-postgresql]

#include "benchsupport.h"
#include "import/clockfilewriter.h"
#include "import/clockimportrun.h"
#include "import/clockrecognizer.h"
#include "storage/database.h"
#include "storage/schema.h"
#include "support/tempinstallation.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QSaveFile>
#include <QTemporaryDir>
#include <QTime>

#include <libpq-fe.h>
#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

using namespace marcora;
using namespace marcora::import;

namespace {

using bench::peakKb;
using bench::resetPeak;

// Line i of the generated month: cards 1..cards, each with punches through the day.
ClockPunch punchAt(qint64 i, int cards)
{
    const qint64 card = 1 + i % cards;
    const qint64 slot = i / cards; // 0.. lines/cards - 1
    const int perDay = 8;
    const QDate date = QDate(2026, 3, 1).addDays(slot / perDay % 31);
    const int minute = 6 * 60 + int(slot % perDay) * 95 + int(card % 37);
    return {card, date, minute * 60, int(slot % 3)};
}

// QSaveFile only replaces the target on commit(), so a failed write leaves no partial file behind.
bool writeFile(const QString& path, qint64 lines, int cards)
{
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    ClockFileWriter w(f, ClockFormat::Dimep8226S);
    for (qint64 i = 0; i < lines; ++i)
        if (!w.write(punchAt(i, cards)))
            return false;
    return f.commit();
}

// The stored texts of one row: card, date, time, each zero-ended.
struct RowText
{
    // The sizes fit the texts plus their terminating zero: 15 card digits, a 10-character ISO date
    // and an 8-character time.
    char card[16];
    char date[11];
    char time[9];
    // -1 means EvFunction is stored as NULL in both baselines.
    int function;
};

// Rebuilds the rows the import will store, from the same punchAt sequence and in file order. Each
// memcpy copies the text together with the zero ending the QByteArray data.
std::vector<RowText> rowTexts(qint64 lines, int cards)
{
    std::vector<RowText> rows(static_cast<size_t>(lines));
    for (qint64 i = 0; i < lines; ++i) {
        const ClockPunch p = punchAt(i, cards);
        RowText& r = rows[size_t(i)];
        const QByteArray card = QByteArray::number(p.card).rightJustified(15, '0');
        const QByteArray date = p.date.toString(Qt::ISODate).toLatin1();
        const QByteArray time =
            QTime::fromMSecsSinceStartOfDay(p.time * 1000).toString(Qt::ISODate).toLatin1();
        std::memcpy(r.card, card.constData(), 16);
        std::memcpy(r.date, date.constData(), 11);
        std::memcpy(r.time, time.constData(), 9);
        r.function = p.storesFunction() ? p.function : -1;
    }
    return rows;
}

// Each statement is taken by value, so renaming one does not change the schema's list. An empty
// string means no Event table was found.
QString eventTableSql(const storage::Dialect& d, const QString& name)
{
    for (QString s : storage::Schema::createStatements(d))
        if (s.startsWith(QLatin1String("CREATE TABLE Event ")))
            return s.replace(QLatin1String("CREATE TABLE Event "),
                             QStringLiteral("CREATE TABLE %1 ").arg(name));
    return {};
}

// Writes into a fresh file whose table is named Event and has Event's key. It refuses to run
// unless the statement is WITHOUT ROWID, so the layout matches the product's table. A negative
// cache_size is in KiB: 262,144 KiB is 256 MiB. The timing covers prepare, every insert and the
// single commit.
double bareSqlite(const QString& dbFile, const std::vector<RowText>& rows)
{
    sqlite3* h = nullptr;
    if (sqlite3_open(dbFile.toUtf8().constData(), &h) != SQLITE_OK)
        return -1;
    sqlite3_exec(h, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr);
    sqlite3_exec(h, "PRAGMA synchronous=NORMAL", nullptr, nullptr, nullptr);
    sqlite3_exec(h, "PRAGMA cache_size=-262144", nullptr, nullptr, nullptr);
    const QString create = eventTableSql(storage::Dialect(), QStringLiteral("Event"));
    if (!create.contains(QLatin1String("WITHOUT ROWID")) ||
        sqlite3_exec(h, create.toUtf8().constData(), nullptr, nullptr, nullptr) != SQLITE_OK) {
        std::fprintf(stderr, "bare table: %s\n", qPrintable(create));
        return -1;
    }
    QElapsedTimer t;
    t.start();
    sqlite3_stmt* st = nullptr;
    sqlite3_exec(h, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_prepare_v2(
        h, "INSERT INTO Event (ID, EvDate, EvTime, EvType, EvFunction) VALUES (?1, ?2, ?3, 1, ?4)", -1, &st,
        nullptr);
    for (const RowText& r : rows) {
        // The lengths exclude the terminating zero. SQLITE_STATIC works here because each row
        // outlives its step.
        sqlite3_bind_text(st, 1, r.card, 15, SQLITE_STATIC);
        sqlite3_bind_text(st, 2, r.date, 10, SQLITE_STATIC);
        sqlite3_bind_text(st, 3, r.time, 8, SQLITE_STATIC);
        if (r.function >= 0)
            sqlite3_bind_int(st, 4, r.function);
        else
            sqlite3_bind_null(st, 4);
        if (sqlite3_step(st) != SQLITE_DONE) {
            std::fprintf(stderr, "bare insert: %s\n", sqlite3_errmsg(h));
            return -1;
        }
        sqlite3_reset(st);
    }
    sqlite3_finalize(st);
    sqlite3_exec(h, "COMMIT", nullptr, nullptr, nullptr);
    const double secs = t.nsecsElapsed() / 1e9;
    sqlite3_close(h);
    return secs;
}

bool pgOk(PGconn* c, const char* sql)
{
    PGresult* r = PQexec(c, sql);
    const bool ok = PQresultStatus(r) == PGRES_COMMAND_OK;
    if (!ok)
        std::fprintf(stderr, "%s: %s\n", sql, PQresultErrorMessage(r));
    PQclear(r);
    return ok;
}

// COPY of the same rows into a table of Event's shape and key, in the import's database.
double barePostgres(const core::DatabaseAlias& a, const std::vector<RowText>& rows)
{
    const QByteArray conn = QStringLiteral("host=%1 port=%2 dbname=%3 user=%4")
                                .arg(a.host)
                                .arg(a.port)
                                .arg(a.database, a.user)
                                .toUtf8();
    PGconn* c = PQconnectdb(conn.constData());
    if (PQstatus(c) != CONNECTION_OK) {
        std::fprintf(stderr, "bare COPY: %s\n", PQerrorMessage(c));
        PQfinish(c);
        return -1;
    }
    const QByteArray create =
        eventTableSql(storage::Dialect(storage::Dialect::Engine::PostgreSQL), QStringLiteral("EventBase"))
            .toUtf8();
    QByteArray data;
    data.reserve(qsizetype(rows.size()) * 48);
    for (const RowText& r : rows) {
        data.append(r.card, 15)
            .append('\t')
            .append(r.date, 10)
            .append('\t')
            .append(r.time, 8)
            .append("\t1\t");
        if (r.function >= 0)
            data.append(QByteArray::number(r.function));
        else
            data.append("\\N");
        data.append('\n');
    }
    QElapsedTimer t;
    t.start();
    bool ok = pgOk(c, "BEGIN") && pgOk(c, create.constData());
    PGresult* r = PQexec(c, "COPY EventBase (ID, EvDate, EvTime, EvType, EvFunction) FROM STDIN");
    ok = ok && PQresultStatus(r) == PGRES_COPY_IN;
    PQclear(r);
    for (qsizetype at = 0; ok && at < data.size(); at += 1 << 18)
        ok =
            PQputCopyData(c, data.constData() + at, int(std::min<qsizetype>(1 << 18, data.size() - at))) == 1;
    ok = ok && PQputCopyEnd(c, nullptr) == 1;
    while (PGresult* res = PQgetResult(c)) {
        if (PQresultStatus(res) != PGRES_COMMAND_OK) {
            std::fprintf(stderr, "bare COPY: %s\n", PQresultErrorMessage(res));
            ok = false;
        }
        PQclear(res);
    }
    ok = ok && pgOk(c, "COMMIT");
    const double secs = t.nsecsElapsed() / 1e9;
    PQfinish(c);
    return ok ? secs : -1;
}

// secs stays -1 on any failure. Both memory readings are in KiB, taken after the high-water mark
// was reset.
struct Import
{
    double secs = -1;
    long peakKb = 0;
    long startKb = 0;
};

// Each call builds a fresh installation and hands it back through inst, so the caller decides when
// it is destroyed. The alias is copied out for barePostgres. Recognition and opening the
// connection happen before the peak is reset and the clock starts. The run counts as failed unless
// every line was accepted.
Import importFile(const QString& file, test::TempInstallation::Engine engine, qint64 lines,
                  core::DatabaseAlias* alias, std::unique_ptr<test::TempInstallation>& inst)
{
    Import out;
    inst = std::make_unique<test::TempInstallation>(engine);
    if (!inst->ok()) {
        std::fprintf(stderr, "no database: %s\n", qPrintable(inst->error()));
        return out;
    }
    *alias = inst->alias();
    core::Settings s;
    const ClockRecognition rec = ClockRecognizer::recognize(file, s);
    core::SilentPrompter quiet;
    core::NullJobContext job;
    ClockImportRun run(file, rec, quiet);
    storage::Database::connection(); // open before timing, as a window has it open
    resetPeak();
    // Read right after the reset, this shows the memory the process already held when the import
    // began.
    out.startKb = peakKb();
    QElapsedTimer t;
    t.start();
    const auto outcome = run.run(job);
    const double secs = t.nsecsElapsed() / 1e9;
    out.peakKb = peakKb();
    if (outcome != core::RunOutcome::Completed || run.counters().accepted != lines) {
        std::fprintf(stderr, "import failed: %lld accepted\n",
                     static_cast<long long>(run.counters().accepted));
        return out;
    }
    out.secs = secs;
    return out;
}

// Returns 0 for an empty vector, which is the case for an engine that was skipped.
double median(std::vector<double> v)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    qint64 lines = 1'000'000;
    int times = 3;
    bool pg = test::TempInstallation::postgresAvailable();
    bool sqlite = true;
    const QStringList args = app.arguments().mid(1);
    // --veces consumes the next argument as its value; any other argument that is not a flag sets
    // the line count.
    for (int i = 0; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--veces"))
            times = std::max(1, args.value(++i).toInt());
        else if (args[i] == QLatin1String("--sin-postgresql"))
            pg = false;
        else if (args[i] == QLatin1String("--solo-postgresql"))
            sqlite = false;
        else
            lines = args[i].toLongLong();
    }
    // Eight punches a day over at most 25 days per card: one month, never a duplicate.
    const int cards = int(std::max<qint64>(5000, (lines + 199) / 200));
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("MicropointS.txt"));
    if (!writeFile(file, lines, cards)) {
        std::fprintf(stderr, "cannot write the punch file\n");
        return 1;
    }
    std::printf("archivo 8226-S: %lld líneas, %d tarjetas, %lld bytes; %d veces\n",
                static_cast<long long>(lines), cards, static_cast<long long>(QFile(file).size()), times);
    std::fflush(stdout);

    std::vector<double> sqlImport, sqlBare, sqlRatio, pgImport, pgBare;
    long sqlPeak = 0, pgPeak = 0;
    // Each run imports into new installations, so every import starts from an empty database.
    for (int i = 0; i < times; ++i) {
        std::unique_ptr<test::TempInstallation> inst;
        core::DatabaseAlias alias;
        if (sqlite) {
            const Import imp = importFile(file, test::TempInstallation::Engine::SQLite, lines, &alias, inst);
            if (imp.secs < 0)
                return 1;
            // The SQLite installation is destroyed before the bare insert. The rows live only
            // inside the block below, so they are freed before the bare files are removed.
            inst.reset();
            double bare = 0;
            {
                const std::vector<RowText> rows = rowTexts(lines, cards);
                bare = bareSqlite(dir.filePath(QStringLiteral("bare%1.sqlite").arg(i)), rows);
            }
            QFile::remove(dir.filePath(QStringLiteral("bare%1.sqlite").arg(i)));
            QFile::remove(dir.filePath(QStringLiteral("bare%1.sqlite-wal").arg(i)));
            if (bare < 0)
                return 1;
            sqlImport.push_back(imp.secs);
            sqlBare.push_back(bare);
            sqlRatio.push_back(imp.secs / bare);
            sqlPeak = std::max(sqlPeak, imp.peakKb);
            std::printf("vez %d SQLite: importación %.2f s (%.0f líneas/s), directa WITHOUT ROWID %.2f s, "
                        "proporción %.2fx; memoria máxima %.1f MiB (%.1f al empezar)\n",
                        i + 1, imp.secs, lines / imp.secs, bare, imp.secs / bare, imp.peakKb / 1024.0,
                        imp.startKb / 1024.0);
            std::fflush(stdout);
        }
        if (!pg)
            continue;
        const Import pimp = importFile(file, test::TempInstallation::Engine::PostgreSQL, lines, &alias, inst);
        if (pimp.secs < 0)
            return 1;
        double pbare = 0;
        {
            const std::vector<RowText> rows = rowTexts(lines, cards);
            // The product's connections are closed, so only the bare connection is active during
            // the COPY. The installation is kept until after the COPY because the COPY writes into
            // its database.
            storage::Database::closeAll();
            pbare = barePostgres(alias, rows);
        }
        inst.reset();
        if (pbare < 0)
            return 1;
        pgImport.push_back(pimp.secs);
        pgBare.push_back(pbare);
        pgPeak = std::max(pgPeak, pimp.peakKb);
        std::printf(
            "vez %d PostgreSQL: importación %.2f s (%.0f líneas/s), COPY directa %.2f s (%.0f filas/s), "
            "proporción %.2fx; memoria máxima %.1f MiB\n",
            i + 1, pimp.secs, lines / pimp.secs, pbare, lines / pbare, pimp.secs / pbare,
            pimp.peakKb / 1024.0);
        std::fflush(stdout);
    }
    // These medians are computed even when SQLite was skipped; they are 0 then and are not
    // printed.
    const double a = median(sqlImport), b = median(sqlBare);
    if (sqlite)
        std::printf(
            "SQLite (mediana de %d): importación %.2f s, %.0f líneas/s; directa %.2f s, %.0f filas/s; "
            "proporción %.2fx (mediana de las proporciones %.2fx); memoria máxima %.1f MiB\n",
            times, a, lines / a, b, lines / b, a / b, median(sqlRatio), sqlPeak / 1024.0);
    if (pg) {
        const double pa = median(pgImport), pb = median(pgBare);
        std::printf(
            "PostgreSQL (mediana de %d): importación %.2f s, %.0f líneas/s; COPY directa %.2f s, %.0f "
            "filas/s; proporción %.2fx; memoria máxima %.1f MiB\n",
            times, pa, lines / pa, pb, lines / pb, pa / pb, pgPeak / 1024.0);
    }
    return 0;
}
