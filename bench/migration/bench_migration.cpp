// bench_migration [EMPLEADOS] [EVENTOS] [--postgresql]: writes an older installation's folder with
// pxlib (employees, one schedule, events spread over them), migrates it into a new database and
// prints the time, the peak memory and whether every count and row came over.
#include "core/cardnumbers.h"
#include "import/legacymigration.h"
#include "storage/database.h"
#include "storage/dialect.h"
#include "support/paradoxwriter.h"
#include "support/scriptedprompter.h"
#include "support/tempinstallation.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTime>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <tuple>

using namespace marcora;
using test::ParadoxWriter;

namespace {

// Returns this process's peak resident memory so far, which is in kilobytes on Linux. It is a
// high-water mark, so a later reading is never lower than an earlier one.
long peakKiB()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    // The flag may appear anywhere among the arguments. Every argument not starting with "--" is
    // positional: the first gives the employee count (default 1000), the second the event count
    // (default 100000).
    const bool pg = args.contains(QStringLiteral("--postgresql"));
    QStringList numbers;
    for (const QString& a : args.mid(1))
        if (!a.startsWith(QLatin1String("--")))
            numbers << a;
    const int employees = numbers.value(0, QStringLiteral("1000")).toInt();
    const int events = numbers.value(1, QStringLiteral("100000")).toInt();

    QTemporaryDir old;
    // The child uses these punch times to write the events, and the parent uses them to rebuild
    // the expected rows, so both sides must keep the same four values.
    const QTime times[4] = {QTime(8, 0), QTime(14, 0), QTime(15, 0), QTime(18, 0)};
    // The folder is written by a child process, so that its memory does not count in the peak.
    const pid_t child = fork();
    if (child == 0) {
        QString error;
        QList<QVariantList> rows;
        rows.append(
            {1, QStringLiteral("Planta"), QStringLiteral("Planta Norte"), QStringLiteral("Año 2024")});
        if (!ParadoxWriter::write(
                old.filePath(QStringLiteral("Empresa.db")),
                {{"ID", 0x16}, {"Name", 0x01, 30}, {"FullName", 0x01, 150}, {"Desc", 0x01, 150}}, rows,
                &error))
            _exit((std::fprintf(stderr, "%s\n", qPrintable(error)), 1));
        rows.clear();
        // Employee IDs run upward from 1000, and every third employee (e % 3 == 0) has the tenth
        // field set to true.
        for (int e = 0; e < employees; ++e)
            rows.append({QString::number(1000 + e), 1, QString::number(e), QStringLiteral("Nombre %1").arg(e),
                         QStringLiteral("Muñoz"), QStringLiteral("Peña"),
                         QStringLiteral("Nombre %1 Muñoz Peña").arg(e), 1, QVariant(), e % 3 == 0, false,
                         false, false});
        // This table is written with a password, and the same string is passed to the migration as
        // tablePassword below. The two must match, or the migration cannot read the employees.
        if (!ParadoxWriter::write(old.filePath(QStringLiteral("Emplea.db")),
                                  {{"ID", 0x01, 15},
                                   {"Emp", 0x04},
                                   {"ID2", 0x01, 30},
                                   {"Name", 0x01, 30},
                                   {"Pat", 0x01, 30},
                                   {"Mat", 0x01, 30},
                                   {"Full", 0x01, 100},
                                   {"Normal", 0x04},
                                   {"Extra", 0x04},
                                   {"PrivEnt", 0x09},
                                   {"PrivSal", 0x09},
                                   {"PrivCheck", 0x09},
                                   {"PrivRepon", 0x09}},
                                  rows, &error, QStringLiteral("Q271BRTM608ZPVD")))
            _exit((std::fprintf(stderr, "%s\n", qPrintable(error)), 1));
        rows.clear();
        // Four punches a working day per employee, as many days as it takes.
        for (int i = 0; i < events; ++i) {
            // Each group of four consecutive events belongs to one employee, cycling through all
            // employees before the day advances. With 1000 employees, i = 4005 gives i/4 = 1001,
            // so e = 1 and day = 1. That is 2023-01-03 at times[1] plus 1 minute, 14:01.
            const int e = (i / 4) % employees;
            const int day = (i / 4) / employees;
            rows.append({QString::number(1000 + e), QDate(2023, 1, 2).addDays(day),
                         times[i % 4].addSecs(e % 7 * 60), 1, QVariant()});
        }
        if (!ParadoxWriter::write(old.filePath(QStringLiteral("Event.db")),
                                  {{"ID", 0x01, 15},
                                   {"EvDate", 0x02},
                                   {"EvTime", 0x14},
                                   {"EvType", 0x04},
                                   {"EvFunction", 0x04}},
                                  rows, &error))
            _exit((std::fprintf(stderr, "%s\n", qPrintable(error)), 1));
        _exit(0);
    }
    int status = 0;
    waitpid(child, &status, 0);
    // A failed fork leaves `child` negative and is caught here. A child that exits non-zero or is
    // killed by a signal also stops the benchmark.
    if (child < 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return std::fprintf(stderr, "no se pudo escribir la carpeta anterior\n"), 1;

    test::TempInstallation inst(pg ? test::TempInstallation::Engine::PostgreSQL
                                   : test::TempInstallation::Engine::SQLite);
    if (!inst.ok() || !inst.loadSession())
        return std::fprintf(stderr, "no database: %s\n", qPrintable(inst.error())), 1;

    std::printf("carpeta anterior: 1 división, %d empleados (tabla protegida), %d eventos\n", employees,
                events);
    // The reading is taken after the database is set up and the child has been reaped. `after -
    // before` is then how far the migration alone raised the peak, or 0 if it stayed under the
    // earlier high-water mark.
    const long before = peakKiB();
    test::ScriptedPrompter prompter;
    import::LegacyMigration::Options o;
    o.folder = old.path();
    o.tablePassword = QStringLiteral("Q271BRTM608ZPVD");
    import::LegacyMigration m(o, prompter);
    core::NullJobContext job;
    QElapsedTimer timer;
    timer.start();
    // Only the migration itself is timed. Printing the report and verifying the data both come
    // after the timer is read.
    const import::LegacyMigration::Result r = m.run(job);
    const double secs = timer.elapsed() / 1000.0;
    const long after = peakKiB();
    const QStringList report = import::LegacyMigration::report(r);
    for (const QString& line : report)
        if (line != import::LegacyMigration::configurationNote())
            std::printf("%s\n", qPrintable(line));
    if (r.outcome != core::RunOutcome::Completed)
        return 1;

    // Counts and rows compared one by one.
    QSqlQuery q(storage::Database::connection());
    auto count = [&q](const char* table) {
        q.exec(QStringLiteral("SELECT COUNT(*) FROM %1").arg(QLatin1String(table)));
        // Gives -1 when the query returns no row, so a missing table never matches an expected
        // count.
        return q.next() ? q.value(0).toLongLong() : -1;
    };
    bool equal = count("Emplea") == employees && count("Event") == events;
    // Set before exec, so the query keeps no cache of rows already read while the events are
    // walked.
    q.setForwardOnly(true);
    q.exec(QStringLiteral("SELECT ID, EvDate, EvTime FROM Event ORDER BY EvDate, EvTime, ID"));
    QList<std::tuple<QString, QDate, int>> want;
    want.reserve(events);
    // The expected rows are rebuilt with the same formula the child used. The ID goes through
    // cardKey, and the time is held as whole seconds since midnight, matching what toTime returns.
    for (int i = 0; i < events; ++i) {
        const int e = (i / 4) % employees;
        const int day = (i / 4) / employees;
        want.append({core::cardKey(qint64(1000 + e)), QDate(2023, 1, 2).addDays(day),
                     times[i % 4].addSecs(e % 7 * 60).msecsSinceStartOfDay() / 1000});
    }
    // The sort key is date, then time, then ID, the same order the SELECT asks for, so the rows
    // can be compared pair by pair.
    std::sort(want.begin(), want.end(), [](const auto& a, const auto& b) {
        return std::tie(std::get<1>(a), std::get<2>(a), std::get<0>(a)) <
               std::tie(std::get<1>(b), std::get<2>(b), std::get<0>(b));
    });
    int i = 0;
    // A time that cannot be read becomes -1 and so never matches. A surplus row fails the `i <
    // want.size()` test.
    for (; q.next(); ++i)
        equal = equal && i < want.size() && q.value(0).toString() == std::get<0>(want[i]) &&
                storage::Dialect::toDate(q.value(1)) == std::get<1>(want[i]) &&
                storage::Dialect::toTime(q.value(2)).value_or(-1) == std::get<2>(want[i]);
    // This catches rows missing from the database, which the loop alone would not notice.
    equal = equal && i == events;
    std::printf("migración (%s): %.2f s, %.0f renglones/s\n", pg ? "PostgreSQL" : "SQLite", secs,
                (employees + events + 1) / secs);
    std::printf("memoria máxima: %ld KiB antes, %ld KiB después (+%ld KiB)\n", before, after, after - before);
    std::printf("conteos y renglones iguales: %s\n", equal ? "sí" : "NO");
    return equal ? 0 : 1;
}
