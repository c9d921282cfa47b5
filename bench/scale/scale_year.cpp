// A year at once, on the large site:
//  - importar: `marcora-cli importar-reloj` of an 8226-S file of 20,000 cards × 365 days × 4
//    punches (29.2 M lines, made once beside the site) into a new SQLite installation; the
//    figure is the command's wall time and its peak resident memory.
//  - analizar: `marcora-cli analizar` of the whole year into an emptied Proceso, on a copy of the
//    site's database (made once beside it), against a bare upsert of as many Proceso rows through
//    the SQLite C API into a WITHOUT ROWID copy of the table in the same run; the peak is the
//    command's.
//  - analizar-pg: `marcora-cli analizar` of the same year on PostgreSQL into an emptied Proceso; the database
//    (the same demo, marcora_escala_EMPLEADOSxDÍAS) is made once on the server MARCORA_SCALE_PG names
//    (default the durable one, "host=127.0.0.1 port=25433 user=postgres").

#include "benchsupport.h"
#include "scale.h"

#include "core/prompter.h"
#include "core/settingsstore.h"
#include "import/clockfilewriter.h"
#include "storage/database.h"
#include "storage/schema.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QSqlQuery>

#include <libpq-fe.h>
#include <sqlite3.h>

#include <cstdio>

namespace marcora::scale {
namespace {

// Each card punches four times a day, so a year of 20,000 cards is 20,000 × 365 × 4 = 29,200,000
// lines.
constexpr int kPunchesPerDay = 4;

QString dateArg(const QDate& d)
{
    return d.toString(QStringLiteral("dd/MM/yyyy"));
}

// The clock file: day by day, each day the four punch rounds in turn (every card's entry, then
// every card's exit to lunch...), as a clock downloads them in time order.
QString clockFile(const Site& site)
{
    // The file is named by site size so sites of other sizes never share it; an existing one is
    // reused as it is.
    const QString path =
        QDir(site.dir).filePath(QStringLiteral("reloj-%1x%2.txt").arg(site.employees).arg(site.days));
    if (QFileInfo::exists(path))
        return path;
    std::printf("importar: escribiendo %s...\n", qPrintable(path));
    std::fflush(stdout);
    QElapsedTimer t;
    t.start();
    // Through `QSaveFile`, an interrupted write leaves no file at `path`, so the reuse check above
    // never finds a partial one.
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return {};
    import::ClockFileWriter w(f, import::ClockFormat::Dimep8226S);
    // Minute of the day on which each round is centred: 8:00, 13:00, 14:00 and 17:30.
    static constexpr int kRound[kPunchesPerDay] = {8 * 60, 13 * 60, 14 * 60, 17 * 60 + 30};
    for (int day = 0; day < site.days; ++day) {
        const QDate date = Site::firstDate().addDays(day);
        for (int round = 0; round < kPunchesPerDay; ++round)
            for (int e = 0; e < site.employees; ++e) {
                // Each punch falls 10 minutes before to 14 after its round; card 3 on day 1, round
                // 0 gives (21 + 3 + 0) % 25 = 24, so minute 480 - 10 + 24 = 494, 8:14.
                const int minute = kRound[round] - 10 + (e * 7 + day * 3 + round) % 25;
                // Cards are numbered from 1001, and the time is passed in seconds of the day.
                if (!w.write({1001 + e, date, minute * 60, 0}))
                    return {};
            }
    }
    if (!f.commit())
        return {};
    std::printf("importar: %lld bytes en %.1f s\n", static_cast<long long>(QFileInfo(path).size()),
                t.nsecsElapsed() / 1e9);
    return path;
}

int importYear(const Site& site, const Options& opt)
{
    // Without SQLite this measurement is skipped and counts as passed.
    if (!opt.sqlite)
        return 0;
    const QString file = clockFile(site);
    if (file.isEmpty()) {
        std::fprintf(stderr, "importar: no es posible escribir el archivo de marcas\n");
        return 1;
    }
    const qint64 lines = qint64(site.employees) * site.days * kPunchesPerDay;
    const QString folder = QDir(site.dir).filePath(QStringLiteral("importar"));
    const QString settings = QDir(folder).filePath(QStringLiteral("marcora.conf"));
    const QString log = QDir(site.dir).filePath(QStringLiteral("importar.log"));
    std::vector<double> secs;
    long peak = 0;
    for (int i = 0; i < opt.times; ++i) {
        // Each time starts from a new, empty installation, and a new log, so the check below reads
        // only this run's output.
        QDir(folder).removeRecursively();
        QFile::remove(log);
        if (runCli(site, settings,
                   {QStringLiteral("instalar"), QStringLiteral("--carpeta"),
                    QDir(folder).filePath(QStringLiteral("datos"))},
                   log)
                .exitCode != 0)
            return 1;
        const double load = loadAverage();
        const ChildRun r = runCli(site, settings, {QStringLiteral("importar-reloj"), file}, log);
        QFile out(log);
        const QString said = out.open(QIODevice::ReadOnly) ? QString::fromUtf8(out.readAll()) : QString();
        // The command must report that it imported every line, e.g. "de 29200000 registros,
        // 29200000 han sido importados"; an exit status of 0 alone is not enough.
        const QString expected = QStringLiteral("de %1 registros, %1 han sido importados").arg(lines);
        if (r.exitCode != 0 || !said.contains(expected)) {
            std::fprintf(stderr, "importar: terminó con %d sin «%s»; ver %s\n", r.exitCode,
                         qPrintable(expected), qPrintable(log));
            return 1;
        }
        secs.push_back(r.secs);
        // The peak reported is the highest of all the runs, while the time is their median.
        peak = std::max(peak, r.peakKb);
        std::printf("vez %d: importar-reloj %lld líneas en %.1f s (%.0f líneas/s), memoria máxima %.1f MiB; "
                    "carga media %.1f\n",
                    i + 1, static_cast<long long>(lines), r.secs, lines / r.secs, r.peakKb / 1024.0, load);
        std::fflush(stdout);
    }
    // The imported installation is removed after the last run, so each call of this measurement
    // starts again from an empty folder.
    QDir(folder).removeRecursively();
    const double m = median(secs);
    std::printf("importar-reloj (mediana de %d): %.1f s, %.0f líneas/s; memoria máxima %.1f MiB\n", opt.times,
                m, lines / m, peak / 1024.0);
    return 0;
}

// The settings of `settingsFile`; with `folder` the SQLite database is the one there instead.
bool openDatabase(const QString& settingsFile, const QString& folder, core::Settings& settings)
{
    core::SilentPrompter quiet;
    core::DatabaseAlias alias;
    if (!core::SettingsStore(settingsFile).readSettings(settings, alias, quiet, false)) {
        std::fprintf(stderr, "no es posible leer %s\n", qPrintable(settingsFile));
        return false;
    }
    if (!folder.isEmpty())
        alias.path = folder;
    // Connections to any previously configured database are closed before the alias is changed.
    storage::Database::closeAll();
    storage::Database::configure(alias);
    QString error;
    if (!storage::Database::connection(&error).isOpen()) {
        std::fprintf(stderr, "no es posible abrir la base: %s\n", qPrintable(error));
        return false;
    }
    return true;
}

// `marcora-cli analizar` of the whole year with `settingsFile`: its wall time and peak memory;
// `rows` gets the days it stored.
ChildRun analyse(const Site& site, const QString& settingsFile, qint64& rows)
{
    // This process holds no connection while the command writes the year.
    storage::Database::closeAll();
    const QString log = QDir(site.dir).filePath(QStringLiteral("analizar.log"));
    QFile::remove(log);
    const ChildRun r =
        runCli(site, settingsFile,
               {QStringLiteral("analizar"), QStringLiteral("--desde"), dateArg(Site::firstDate()),
                QStringLiteral("--hasta"), dateArg(site.lastDate())},
               log);
    if (r.exitCode != 0) {
        std::fprintf(stderr, "analizar terminó con %d; ver %s\n", r.exitCode, qPrintable(log));
        return r;
    }
    QSqlQuery q(storage::Database::connection());
    // A failed count leaves 0, which the callers treat as a failed run.
    rows = q.exec(QStringLiteral("SELECT COUNT(*) FROM Proceso")) && q.next() ? q.value(0).toLongLong() : 0;
    return r;
}

bool clearProceso()
{
    QSqlQuery q(storage::Database::connection());
    const bool pg = storage::Database::alias().isPostgres();
    // SQLite has no TRUNCATE statement, so there the rows are deleted.
    if (!q.exec(pg ? QStringLiteral("TRUNCATE Proceso") : QStringLiteral("DELETE FROM Proceso")))
        return false;
    // The dashboard's per-year summary goes with the days (absent from databases made before it).
    q.exec(pg ? QStringLiteral("TRUNCATE ResumenAnual") : QStringLiteral("DELETE FROM ResumenAnual"));
    // Folding the write-ahead log into the database and emptying it gives every run the same
    // starting log size.
    if (!pg)
        q.exec(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
    return true;
}

// The same number of rows with keys and values of Proceso's shape, upserted one prepared
// statement at a time in transactions of 2,000 into a WITHOUT ROWID copy of the table.
double bareUpsert(const Site& site, const QString& file, qint64 rows)
{
    sqlite3* h = nullptr;
    if (sqlite3_open(file.toUtf8().constData(), &h) != SQLITE_OK)
        return -1;
    // Waits up to 15 s for a lock held by another connection before a statement fails.
    sqlite3_busy_timeout(h, 15000);
    sqlite3_exec(h, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr);
    sqlite3_exec(h, "PRAGMA synchronous=NORMAL", nullptr, nullptr, nullptr);
    // The copy table is emptied and the log folded before the clock starts, so only the upserts
    // are timed.
    sqlite3_exec(h, "DELETE FROM ProcesoBase", nullptr, nullptr, nullptr);
    sqlite3_exec(h, "PRAGMA wal_checkpoint(TRUNCATE)", nullptr, nullptr, nullptr);
    const char* sql = bench::kBaseUpsertSql;
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(h, sql, -1, &st, nullptr) != SQLITE_OK) {
        std::fprintf(stderr, "base directa: %s\n", sqlite3_errmsg(h));
        sqlite3_close(h);
        return -1;
    }
    QElapsedTimer t;
    t.start();
    bool ok = true;
    sqlite3_exec(h, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    for (qint64 i = 0; ok && i < rows; ++i) {
        // A commit every 2,000 rows: 5,000 rows are written as 2,000, 2,000 and 1,000.
        if (i > 0 && i % 2000 == 0) {
            sqlite3_exec(h, "COMMIT", nullptr, nullptr, nullptr);
            sqlite3_exec(h, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
        }
        ok = bench::writeBaseRow(st, i, Site::firstDate(), site.days);
    }
    if (ok)
        sqlite3_exec(h, "COMMIT", nullptr, nullptr, nullptr);
    else
        std::fprintf(stderr, "base directa: %s\n", sqlite3_errmsg(h));
    sqlite3_finalize(st);
    // Finalizing, but not closing, is inside the timed span.
    const double secs = t.nsecsElapsed() / 1e9;
    sqlite3_close(h);
    return ok ? secs : -1;
}

// A copy of the site's database to empty and fill again, kept for the next run.
QString workCopy(const Site& site)
{
    const QString folder = QDir(site.dir).filePath(QStringLiteral("trabajo/datos"));
    const QString stamp = QDir(site.dir).filePath(QStringLiteral("trabajo/copia-lista"));
    // The stamp is written only after a complete copy, so a copy left without it is removed and
    // made again.
    if (QFileInfo::exists(stamp))
        return folder;
    QDir(QDir(site.dir).filePath(QStringLiteral("trabajo"))).removeRecursively();
    std::printf("analizar: copiando la base del sitio...\n");
    std::fflush(stdout);
    QDir().mkpath(folder);
    // `-a` with "dir/." copies the folder's contents, hidden files included, keeping their
    // attributes.
    const ChildRun cp = runChild(QStringLiteral("/bin/cp"),
                                 {QStringLiteral("-a"), site.database + QStringLiteral("/."), folder});
    QFile f(stamp);
    if (cp.exitCode != 0 || !f.open(QIODevice::WriteOnly))
        return {};
    return folder;
}

int analyseYear(const Site& site, const Options& opt)
{
    if (!opt.sqlite)
        return 0;
    const QString folder = workCopy(site);
    if (folder.isEmpty()) {
        std::fprintf(stderr, "analizar: no es posible copiar la base del sitio\n");
        return 1;
    }
    // The site's settings naming the copy.
    const QString settingsFile = QDir(site.dir).filePath(QStringLiteral("trabajo/marcora.conf"));
    {
        QFile in(site.settings);
        QSaveFile out(settingsFile);
        if (!in.open(QIODevice::ReadOnly) || !out.open(QIODevice::WriteOnly))
            return 1;
        // Every occurrence of the site's database path in the settings is replaced by the copy's
        // path.
        out.write(QString::fromUtf8(in.readAll()).replace(site.database, folder).toUtf8());
        if (!out.commit())
            return 1;
    }
    core::Settings settings;
    if (!openDatabase(settingsFile, QString(), settings))
        return 1;
    // If the opened database still lies under the site's own folder, it stops here, before Proceso
    // is emptied.
    if (storage::Database::sqliteFile(storage::Database::alias()).startsWith(site.database)) {
        std::fprintf(stderr, "analizar: la copia nombra la base del sitio\n");
        return 1;
    }
    {
        QString create;
        // The copy table is Proceso's own create statement under another name, so it has the same
        // columns and keys; if none is found, the empty statement fails below.
        for (QString s : storage::Schema::createStatements(storage::Dialect()))
            if (s.startsWith(QLatin1String("CREATE TABLE Proceso ")))
                create = s.replace(QStringLiteral("CREATE TABLE Proceso "),
                                   QStringLiteral("CREATE TABLE IF NOT EXISTS ProcesoBase "));
        QSqlQuery q(storage::Database::connection());
        if (!q.exec(create)) {
            std::fprintf(stderr, "analizar: tabla de la base directa\n");
            return 1;
        }
    }
    // The copy's file, opened separately through the SQLite C API by `bareUpsert`.
    const QString file = storage::Database::sqliteFile(storage::Database::alias());
    std::vector<double> runs, bases, ratios;
    long peak = 0;
    qint64 rows = 0;
    for (int i = 0; i < opt.times; ++i) {
        if (!clearProceso()) {
            std::fprintf(stderr, "analizar: no es posible vaciar Proceso\n");
            return 1;
        }
        const double load = loadAverage();
        const ChildRun r = analyse(site, settingsFile, rows);
        const double a = r.secs;
        const long p = r.peakKb;
        if (r.exitCode != 0 || rows <= 0)
            return 1;
        // The Qt connection is closed while the C API writes, so the two never hold the file at
        // once.
        storage::Database::closeAll();
        const double b = bareUpsert(site, file, rows);
        if (b < 0)
            return 1;
        runs.push_back(a);
        bases.push_back(b);
        // E.g. 120 s of analysis against 40 s of bare upserts gives 3.00x.
        ratios.push_back(a / b);
        peak = std::max(peak, p);
        std::printf(
            "vez %d: análisis %.1f s (%.0f empleado-días/s), directa WITHOUT ROWID %.1f s, proporción "
            "%.2fx; memoria máxima %.1f MiB; carga media %.1f\n",
            i + 1, a, rows / a, b, a / b, p / 1024.0, load);
        std::fflush(stdout);
    }
    std::printf("análisis SQLite de %lld empleado-días (mediana de %d): %.1f s, %.0f/s; directa %.1f s; "
                "mediana de las proporciones %.2fx; memoria máxima %.1f MiB\n",
                static_cast<long long>(rows), opt.times, median(runs), rows / median(runs), median(bases),
                median(ratios), peak / 1024.0);
    storage::Database::closeAll();
    return 0;
}

// The PostgreSQL site: the same demo in a database of the server, made once.
QString postgresSite(const Site& site)
{
    const QString folder = QDir(site.dir).filePath(QStringLiteral("pg"));
    const QString settings = QDir(folder).filePath(QStringLiteral("marcora.conf"));
    const QString stamp = QDir(folder).filePath(QStringLiteral("listo"));
    // A stamped database is reused; without the stamp it is dropped and made again.
    if (QFileInfo::exists(stamp))
        return settings;
    const QString server =
        qEnvironmentVariable("MARCORA_SCALE_PG", QStringLiteral("host=127.0.0.1 port=25433 user=postgres"));
    const QString database = QStringLiteral("marcora_escala_%1x%2").arg(site.employees).arg(site.days);
    {
        // The drop is issued from the server's `postgres` database, as a database cannot be
        // dropped while connected to it.
        PGconn* c = PQconnectdb((server + QStringLiteral(" dbname=postgres")).toUtf8().constData());
        if (PQstatus(c) != CONNECTION_OK) {
            std::fprintf(stderr, "analizar-pg: %s\n", PQerrorMessage(c));
            PQfinish(c);
            return {};
        }
        // Keeps the notice about a database that does not exist yet from being printed.
        PQclear(PQexec(c, "SET client_min_messages = warning"));
        // FORCE ends other sessions on the database so the drop does not fail on them.
        PQclear(PQexec(
            c, QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(database).toUtf8().constData()));
        PQfinish(c);
    }
    QDir(folder).removeRecursively();
    QDir().mkpath(folder);
    const QString log = QDir(site.dir).filePath(QStringLiteral("pg.log"));
    std::printf("analizar-pg: preparando la base %s (%s)...\n", qPrintable(database), qPrintable(server));
    std::fflush(stdout);
    const ChildRun inst = runCli(site, settings,
                                 {QStringLiteral("instalar"), QStringLiteral("--postgresql"),
                                  server + QStringLiteral(" dbname=") + database},
                                 log);
    // When installation fails its result stands in for the demo's, so the single check below
    // covers both steps.
    const ChildRun demo =
        inst.exitCode != 0
            ? inst
            : runCli(site, settings,
                     {QStringLiteral("demo"), QStringLiteral("--empleados"), QString::number(site.employees),
                      QStringLiteral("--dias"), QString::number(site.days), QStringLiteral("--desde"),
                      dateArg(Site::firstDate()), QStringLiteral("--semilla"), QStringLiteral("1")},
                     log);
    if (demo.exitCode != 0) {
        std::fprintf(stderr, "analizar-pg: no es posible preparar la base; ver %s\n", qPrintable(log));
        return {};
    }
    std::printf("analizar-pg: demo en %.1f s\n", demo.secs);
    // The stamp is an empty file, created only after both steps succeed.
    QFile f(stamp);
    if (!f.open(QIODevice::WriteOnly))
        return {};
    return settings;
}

int analysePostgres(const Site& site, const Options& opt)
{
    // Skipped, and counted as passed, under --solo-postgresql.
    if (!opt.postgres)
        return 0;
    const QString settingsFile = postgresSite(site);
    if (settingsFile.isEmpty())
        return 1;
    core::Settings settings;
    if (!openDatabase(settingsFile, QString(), settings))
        return 1;
    std::vector<double> rates;
    long peak = 0;
    qint64 rows = 0;
    for (int i = 0; i < opt.times; ++i) {
        if (!clearProceso()) {
            std::fprintf(stderr, "analizar-pg: no es posible vaciar Proceso\n");
            return 1;
        }
        const double load = loadAverage();
        const ChildRun r = analyse(site, settingsFile, rows);
        const double a = r.secs;
        const long p = r.peakKb;
        if (r.exitCode != 0 || rows <= 0)
            return 1;
        // The median here is of rates, rows per second, not of times.
        rates.push_back(rows / a);
        peak = std::max(peak, p);
        std::printf(
            "vez %d: análisis PostgreSQL %.1f s, %.0f empleado-días/s; memoria máxima %.1f MiB; carga "
            "media %.1f\n",
            i + 1, a, rows / a, p / 1024.0, load);
        std::fflush(stdout);
    }
    std::printf(
        "análisis PostgreSQL de %lld empleado-días (mediana de %d): %.0f/s; memoria máxima %.1f MiB\n",
        static_cast<long long>(rows), opt.times, median(rates), peak / 1024.0);
    storage::Database::closeAll();
    return 0;
}

// Order 10 puts the import first among the parts; the trailing `false` fills the field after
// `run`.
const ScalePartRegistration importPart({QStringLiteral("importar"),
                                        QStringLiteral("importar-reloj de 29 M líneas: tiempo y memoria"), 10,
                                        importYear, false});
const ScalePartRegistration analysePart({QStringLiteral("analizar"),
                                         QStringLiteral("análisis SQLite del año frente al upsert directo"),
                                         20, analyseYear});
const ScalePartRegistration analysePgPart(
    {QStringLiteral("analizar-pg"), QStringLiteral("análisis PostgreSQL del año (servidor MARCORA_SCALE_PG)"),
     30, analysePostgres, false});

} // namespace
} // namespace marcora::scale
