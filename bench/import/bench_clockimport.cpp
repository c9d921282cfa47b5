// Clock import throughput: a generated file of punch lines (default 1,000,000: several thousand
// cards over one month) imported into a fresh database, against a bare prepared INSERT through
// the SQLite C API in one transaction into a table of the same shape and key. Also prints the
// peak memory, which must not grow with the file (the file is streamed).
//
//   bench_clockimport [LINES] [--postgresql]
// --postgresql imports into a fresh PostgreSQL database named by MARCORA_TEST_PGHOST,
// MARCORA_TEST_PGPORT and MARCORA_TEST_PGUSER (as the tests do) instead of the SQLite baseline.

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

#include <sqlite3.h>
#include <sys/resource.h>

#include <algorithm>
#include <cstdio>

using namespace marcora;
using namespace marcora::import;

namespace {

long peakRssKb()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss;
}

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

double bareInsert(const QString& dbFile, qint64 lines, int cards)
{
    sqlite3* h = nullptr;
    if (sqlite3_open(dbFile.toUtf8().constData(), &h) != SQLITE_OK)
        return -1;
    // Same table and settings as an installed database.
    QString create;
    for (const QString& s : storage::Schema::createStatements(storage::Dialect()))
        if (s.startsWith(QLatin1String("CREATE TABLE Event ")))
            create = s;
    sqlite3_exec(h, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr);
    sqlite3_exec(h, "PRAGMA synchronous=NORMAL", nullptr, nullptr, nullptr);
    sqlite3_exec(h, create.toUtf8().constData(), nullptr, nullptr, nullptr);
    QElapsedTimer t;
    t.start();
    sqlite3_stmt* st = nullptr;
    sqlite3_exec(h, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_prepare_v2(h, "INSERT INTO Event (ID, EvDate, EvTime, EvType, EvFunction) VALUES (?1, ?2, ?3, 1, ?4)", -1,
                       &st, nullptr);
    char card[32], date[32], time[32];
    for (qint64 i = 0; i < lines; ++i) {
        const ClockPunch p = punchAt(i, cards);
        std::snprintf(card, sizeof card, "%015lld", static_cast<long long>(p.card));
        std::snprintf(date, sizeof date, "%04d-%02d-%02d", p.date.year(), p.date.month(), p.date.day());
        std::snprintf(time, sizeof time, "%02d:%02d:00", p.time / 3600, p.time / 60 % 60);
        sqlite3_bind_text(st, 1, card, 15, SQLITE_STATIC);
        sqlite3_bind_text(st, 2, date, 10, SQLITE_STATIC);
        sqlite3_bind_text(st, 3, time, 8, SQLITE_STATIC);
        if (p.function > 1)
            sqlite3_bind_int(st, 4, p.function);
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

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    qint64 lines = 1'000'000;
    bool pg = false;
    for (const QString& a : app.arguments().mid(1)) {
        if (a == QLatin1String("--postgresql"))
            pg = true;
        else
            lines = a.toLongLong();
    }
    // Eight punches a day over at most 25 days per card: one month, never a duplicate.
    const int cards = int(std::max<qint64>(5000, (lines + 199) / 200));
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("MicropointS.txt"));
    if (!writeFile(file, lines, cards)) {
        std::fprintf(stderr, "cannot write the punch file\n");
        return 1;
    }
    std::printf("archivo: %lld líneas, %d tarjetas, %lld bytes\n", static_cast<long long>(lines), cards,
                static_cast<long long>(QFile(file).size()));

    test::TempInstallation inst(pg ? test::TempInstallation::Engine::PostgreSQL
                                   : test::TempInstallation::Engine::SQLite);
    if (!inst.ok()) {
        std::fprintf(stderr, "no database: %s\n", qPrintable(inst.error()));
        return 1;
    }
    core::Settings s;
    const ClockRecognition rec = ClockRecognizer::recognize(file, s);
    core::SilentPrompter quiet;
    core::NullJobContext job;
    ClockImportRun run(file, rec, quiet);
    storage::Database::connection(); // open before timing, as a window has it open
    const long rssBefore = peakRssKb();
    QElapsedTimer t;
    t.start();
    const auto outcome = run.run(job);
    const double importSecs = t.nsecsElapsed() / 1e9;
    const long rssAfter = peakRssKb();
    if (outcome != ClockImportRun::Outcome::Completed || run.counters().accepted != lines) {
        std::fprintf(stderr, "import failed: %lld accepted\n", static_cast<long long>(run.counters().accepted));
        return 1;
    }
    const double importRate = lines / importSecs;
    std::printf("importación (%s): %.2f s, %.0f líneas/s\n", pg ? "PostgreSQL" : "SQLite", importSecs, importRate);
    std::printf("memoria máxima: %ld KiB antes, %ld KiB después (+%ld KiB)\n", rssBefore, rssAfter,
                rssAfter - rssBefore);
    if (!pg) {
        const double bareSecs = bareInsert(dir.filePath(QStringLiteral("bare.sqlite")), lines, cards);
        if (bareSecs < 0)
            return 1;
        const double bareRate = lines / bareSecs;
        std::printf("inserción directa (SQLite C): %.2f s, %.0f líneas/s\n", bareSecs, bareRate);
        std::printf("proporción importación/directa: %.2fx del tiempo\n", importSecs / bareSecs);
    }
    return 0;
}
