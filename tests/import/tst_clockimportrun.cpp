/*
 * Integration tests for importing clock files into the Event table, run against each database
 * engine that `TempInstallation` provides. Fixtures are written into one temporary folder, either
 * by hand or through `StationFileWriter` and `ClockFileWriter`. `ClockRecognizer` then recognises
 * each fixture and `ClockImportRun` imports it, and the tests check the rows read back from Event,
 * the `ImportCounters` and the messages the `ScriptedPrompter` collected. Some tests pass a
 * `CallbackJobContext` whose progress hook acts during the run: it requests a cancel, truncates
 * the file or probes the table from a second connection. Tests that shrink the `EventInserter`
 * step or the `DistinctCounter` block restore the old sizes through a scope guard.
 */
#include "core/cardnumbers.h"
#include "import/clockfilewriter.h"
#include "import/clockimportrun.h"
#include "import/clockrecognizer.h"
#include "import/stationcheck.h"
#include "import/stationfilewriter.h"
#include "storage/bulk/eventinserter.h"
#include "storage/database.h"
#include "storage/dialect.h"
#include "support/scriptedprompter.h"
#include "support/tempinstallation.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

#include <optional>

using namespace marcora;
using namespace marcora::import;
using storage::bulk::EventInserter;
using test::TempInstallation;

namespace {

// One Event row in a comparable form; `time` is -1 when EvTime cannot be read, and `function` is
// empty when EvFunction is NULL.
struct EventRow
{
    QString id;
    QDate date;
    int time;
    int type;
    std::optional<int> function;
};

// The ORDER BY fixes the row order, so the tests can index rows by position; a failed query aborts
// the whole test run.
QList<EventRow> events()
{
    QSqlQuery q(storage::Database::connection());
    if (!q.exec(QStringLiteral(
            "SELECT ID, EvDate, EvTime, EvType, EvFunction FROM Event ORDER BY ID, EvDate, EvTime")))
        qFatal("%s", qPrintable(q.lastError().text()));
    QList<EventRow> out;
    while (q.next())
        out.append({q.value(0).toString(), storage::Dialect::toDate(q.value(1)),
                    storage::Dialect::toTime(q.value(2)).value_or(-1), q.value(3).toInt(),
                    q.value(4).isNull() ? std::nullopt : std::optional<int>(q.value(4).toInt())});
    return out;
}

// Returns -1 if the count query yields no row.
qint64 eventCount()
{
    QSqlQuery q(storage::Database::connection());
    q.exec(QStringLiteral("SELECT COUNT(*) FROM Event"));
    return q.next() ? q.value(0).toLongLong() : -1;
}

// The `Settings` used for every recognition in this file: automatic import on, with
// `ImportAutoType` 0.
core::Settings dimep()
{
    core::Settings s;
    s.ImportAuto = true;
    s.ImportAutoType = 0;
    return s;
}

// Seconds in an hour, the unit of the punch times.
constexpr int H = 3600;

} // namespace

// `m_files` lives as long as the test object, so fixtures that share a file name replace each
// other between slots.
class TstClockImportRun : public QObject
{
    Q_OBJECT

    QTemporaryDir m_files;

    // Truncates the file, so writing under an existing name replaces its contents.
    QString writeFile(const QString& name, const QByteArray& data)
    {
        const QString path = m_files.filePath(name);
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            qFatal("cannot write fixture");
        f.write(data);
        return path;
    }

    // Adds the engine column and rows for the slots that use it, so each of those tests runs once
    // per engine.
    static void engines() { TempInstallation::engineRows(); }

    // Recognises and imports a file, answering the cancel question with `answers`.
    static core::RunOutcome import(const QString& path, test::ScriptedPrompter& prompter,
                                   core::JobContext& job, ImportCounters* counters = nullptr, int year = 2026)
    {
        // Recognition uses `dimep()`; a fixture that is not recognised ends the test run, because
        // no later check could mean anything.
        const ClockRecognition rec = ClockRecognizer::recognize(path, dimep());
        if (!rec.recognised)
            qFatal("fixture not recognised: %s", qPrintable(rec.message));
        ClockImportRun run(path, rec, prompter);
        // Fixes the year that two-digit years are read against, so results do not depend on the
        // date the tests run.
        run.setCurrentYear(year);
        const auto outcome = run.run(job);
        // The counters are copied only after `run` returns, so they are the final totals.
        if (counters)
            *counters = run.counters();
        return outcome;
    }

private slots:
    // Good lines become rows; every kind of bad line is refused alone and the run goes on.
    void stationFileLineByLine_data() { engines(); }
    void stationFileLineByLine()
    {
        QFETCH(TempInstallation::Engine, engine);
        TempInstallation inst(engine);
        QVERIFY2(inst.ok(), qPrintable(inst.error()));

        const QDate d(2026, 1, 15);
        QByteArray data =
            StationFileWriter::headerLine(QStringLiteral("Porteria"), QDateTime::currentDateTime()) + "\r\n";
        auto add = [&data](const QByteArray& line) { data += line + "\r\n"; };
        add(StationFileWriter::punchLine({42, d, 8 * H, 1}));            // function 1 -> null
        add(StationFileWriter::punchLine({42, d, 17 * H + 30 * 60, 7})); // function 7 kept
        add(StationFileWriter::punchLine({42, d, 17 * H + 30 * 60, 7})); // same again: duplicate
        QByteArray altered = StationFileWriter::punchLine({43, d, 9 * H, 0});
        altered[20] = '2'; // month changed after the station wrote it
        add(altered);
        auto withCheck = [](QByteArray body) { // a line with a valid check over arbitrary text
            QByteArray line = "#0000# " + body;
            // "#0000# " is seven characters, so the check is computed over the text after it and
            // written over the four zeros at offsets 1 to 4.
            line.replace(1, 4, StationCheck::digits(QByteArrayView(line).sliced(7)));
            return line;
        };
        add(withCheck("000000000015012026080000"));     // card 0
        add(withCheck("00000000A415012026080000"));     // card not a number
        add(withCheck("000000004431022026080000"));     // 31 February
        add(withCheck("000000004415012026250000"));     // hour 25
        add(withCheck("0000000044150120260800"));       // too short
        add(QByteArray(1'000'000, 'z'));                // a line of a million characters
        add(QByteArray("\x00\x01\xff\xfe binary", 11)); // binary bytes
        add(QByteArray("#1234# Jos\xe9 Pe\xf1"
                       "a 000000000150120260800")); // Latin-1 text
        // Added without "\r\n", so the last line has no line end.
        data +=
            StationFileWriter::punchLine({44, QDate(2026, 2, 28), 23 * H + 59 * 60, 0}); // no last line end
        const QString path = writeFile(QStringLiteral("fichora.txt"), data);

        test::ScriptedPrompter prompter;
        core::NullJobContext job;
        ImportCounters c;
        // The header is not counted: the 13 lines are the three good punches, the duplicate, the
        // altered line, the eight hand-made lines and the last punch.
        QCOMPARE(import(path, prompter, job, &c), core::RunOutcome::Completed);
        // 3 accepted (cards 42, 42 and 44) and 10 refused: 7 unreadable, 2 with card 0 or a card
        // that is not a number, and 1 duplicate.
        QCOMPARE(c.processed, 13);
        QCOMPARE(c.accepted, 3);
        QCOMPARE(c.rejected, 10);
        QCOMPARE(c.percent(), 100);
        // The quoted summary, then why the other ten were refused.
        QCOMPARE(
            prompter.texts(),
            QStringList{
                QStringLiteral("El proceso de importación ha concluído.\r\n\r\nde 13 registros, 3 han sido "
                               "importados del archivo: ") +
                path +
                QStringLiteral("\r\nRechazados: 7 ilegibles, 2 con tarjeta no válida, 1 repetido en "
                               "el archivo.")});
        // Sorted by ID, date and time, the rows are 42 at 8:00, 42 at 17:30 and 44.
        const QList<EventRow> rows = events();
        QCOMPARE(rows.size(), 3);
        QCOMPARE(rows[0].id, QStringLiteral("000000000000042"));
        QCOMPARE(rows[0].date, d);
        QCOMPARE(rows[0].time, 8 * H);
        QCOMPARE(rows[0].type, 1);
        QCOMPARE(rows[0].function, std::nullopt);
        QCOMPARE(rows[1].time, 17 * H + 30 * 60);
        QCOMPARE(rows[1].function, std::optional<int>(7));
        QCOMPARE(rows[2].id, QStringLiteral("000000000000044"));
        QCOMPARE(rows[2].date, QDate(2026, 2, 28));

        // The same file again: every line is a duplicate now.
        prompter.clear();
        QCOMPARE(import(path, prompter, job, &c), core::RunOutcome::Completed);
        QCOMPARE(c.accepted, 0);
        QCOMPARE(c.rejected, 13);
        // Only the three lines that were stored before count as already stored.
        QCOMPARE(c.alreadyStored, 3);
        // The repeated line still counts as repeated in the file, not as stored, so 7 + 2 + 1 + 3
        // = 13.
        QCOMPARE(c.repeatedInFile, 1);
        QCOMPARE(
            prompter.texts(),
            QStringList{
                QStringLiteral("El proceso de importación ha concluído.\r\n\r\nde 13 registros, 0 han sido "
                               "importados del archivo: ") +
                path +
                QStringLiteral("\r\nRechazados: 7 ilegibles, 2 con tarjeta no válida, 1 repetido en "
                               "el archivo, 3 ya existían.")});
        // The second run adds no rows.
        QCOMPARE(eventCount(), 3);
    }

    // Two-digit years read from the run's current year; LF line ends work as CR LF do.
    void twoDigitYearAndLineEnds_data() { engines(); }
    void twoDigitYearAndLineEnds()
    {
        QFETCH(TempInstallation::Engine, engine);
        TempInstallation inst(engine);
        QVERIFY(inst.ok());
        const QString path = writeFile(QStringLiteral("m.txt"), "0000000000000421501990830 07  001\n"
                                                                "0000000000000421501990900 00  001\n");
        test::ScriptedPrompter prompter;
        core::NullJobContext job;
        // The current year is set to 2030 and no counters are wanted.
        QCOMPARE(import(path, prompter, job, nullptr, 2030), core::RunOutcome::Completed);
        const QList<EventRow> rows = events();
        QCOMPARE(rows.size(), 2);
        // With 2030 as the current year, the two-digit year in these lines is read as 2099.
        QCOMPARE(rows[0].date, QDate(2099, 1, 15));
        QCOMPARE(rows[0].function, std::optional<int>(7));
        // The second line's function is stored as NULL.
        QCOMPARE(rows[1].function, std::nullopt);
    }

    // CR, LF and CR LF each end a line, mixed or not, with or without an end after the last line;
    // a blank line is passed over and counted nowhere.
    void lineEnds_data()
    {
        // Line texts, plus the end written after each one, matched by index.
        QTest::addColumn<QList<QByteArray>>("lines");
        QTest::addColumn<QList<QByteArray>>("ends");
        // The third line is empty, which makes the blank line that must be skipped.
        const QList<QByteArray> micropoint{"1,42,260115 08:30", "1,42,260115 12:00", "", "1,43,260115 13:05"};
        const QList<QByteArray> micropointS{"0000000000000422601150830 07  001",
                                            "0000000000000422601151200 07  001", "",
                                            "0000000000000432601151305 07  001"};
        const QList<QPair<const char*, QList<QByteArray>>> endings{
            {"LF", {"\n", "\n", "\n", "\n"}},
            {"CR", {"\r", "\r", "\r", "\r"}},
            {"CR LF", {"\r\n", "\r\n", "\r\n", "\r\n"}},
            {"mixed", {"\r\n", "\r", "\n", "\r"}},
            {"none at the end", {"\r", "\r", "\r", ""}},
        };
        // Each set of line ends is applied to both line formats, giving ten rows.
        for (const auto& [name, ends] : endings) {
            QTest::addRow("8226 %s", name) << micropoint << ends;
            QTest::addRow("8226-S %s", name) << micropointS << ends;
        }
    }
    // Runs on SQLite only, because the line splitting does not depend on the engine.
    void lineEnds()
    {
        QFETCH(QList<QByteArray>, lines);
        QFETCH(QList<QByteArray>, ends);
        TempInstallation inst(TempInstallation::Engine::SQLite);
        QVERIFY(inst.ok());
        QByteArray data;
        for (int i = 0; i < lines.size(); ++i)
            data += lines[i] + ends[i];
        const QString path = writeFile(QStringLiteral("finales.txt"), data);
        test::ScriptedPrompter prompter;
        core::NullJobContext job;
        ImportCounters counters;
        QCOMPARE(import(path, prompter, job, &counters), core::RunOutcome::Completed);
        // Processed is 3, not 4: the blank line is not counted.
        QCOMPARE(counters.processed, 3);
        QCOMPARE(counters.accepted, 3);
        const QList<EventRow> rows = events();
        QCOMPARE(rows.size(), 3);
        QCOMPARE(rows[0].time, 8 * H + 30 * 60);
        QCOMPARE(rows[1].time, 12 * H);
        // The integer overload of `cardKey` gives the padded form stored in ID.
        QCOMPARE(rows[2].id, core::cardKey(qint64(43)));
        QCOMPARE(rows[2].time, 13 * H + 5 * 60);
    }

    // Cancelling half-way and confirming leaves Event as it was; declining carries on.
    void cancel_data()
    {
        // The engine column is declared here instead of by `engines()` because each engine needs
        // two rows.
        QTest::addColumn<TempInstallation::Engine>("engine");
        QTest::addColumn<bool>("confirm");
        for (auto e : TempInstallation::engines()) {
            QTest::addRow("%s yes", qPrintable(TempInstallation::engineName(e))) << e << true;
            QTest::addRow("%s no", qPrintable(TempInstallation::engineName(e))) << e << false;
        }
    }
    void cancel()
    {
        QFETCH(TempInstallation::Engine, engine);
        QFETCH(bool, confirm);
        TempInstallation inst(engine);
        QVERIFY(inst.ok());
        // An existing row, so that a confirmed cancel must leave exactly one row.
        QVERIFY(inst.exec(
            QStringLiteral("INSERT INTO Event (ID, EvDate, EvTime, EvType) VALUES (?, ?, ?, 2)"),
            {QStringLiteral("000000000000007"), QStringLiteral("2025-12-31"), QStringLiteral("08:00:00")}));
        QList<ClockPunch> punches;
        // 100 cards over 100 days, card 1 + i % 100 on day i / 100, which makes all 10000 punches
        // distinct.
        for (int i = 0; i < 10000; ++i)
            punches.append({1 + i % 100, QDate(2026, 1, 1).addDays(i / 100), 8 * H, 0});
        const QString path = m_files.filePath(QStringLiteral("Moviment.txt"));
        QVERIFY(ClockFileWriter::writeFile(path, ClockFormat::Dimep8606, punches));

        test::ScriptedPrompter prompter;
        core::CallbackJobContext job;
        QStringList questions;
        // Requests a cancel once half the work is done (done*2 >= total).
        job.onProgress = [&job](qint64 done, qint64 total, const QString&) {
            if (total > 0 && done * 2 >= total)
                job.requestCancel();
        };
        // Records the question and clears the progress hook so that the cancel is not requested
        // again after it is declined; the row decides the answer.
        job.onConfirmCancel = [&](const QString& q) {
            questions << q;
            job.onProgress = nullptr;
            return confirm;
        };
        ImportCounters c;
        const auto outcome = import(path, prompter, job, &c);
        // Exactly one question was asked, and it was the run's cancel question.
        QCOMPARE(questions, QStringList{ClockImportRun::cancelQuestion()});
        if (confirm) {
            QCOMPARE(outcome, core::RunOutcome::Cancelled);
            QVERIFY(c.processed > 0 && c.processed < 10000);
            // A confirmed cancel leaves the prompter without any message.
            QVERIFY(prompter.entries.isEmpty());
            // Only the row inserted before the run is left.
            QCOMPARE(eventCount(), 1);
        } else {
            QCOMPARE(outcome, core::RunOutcome::Completed);
            // A declined cancel imports all 10000 punches plus the existing row.
            QCOMPARE(eventCount(), 10001);
        }
    }

    // Nothing to import, a file gone before the run, a file cut short during it: a clear message
    // and no row written.
    void badFiles_data() { engines(); }
    void badFiles()
    {
        QFETCH(TempInstallation::Engine, engine);
        TempInstallation inst(engine);
        QVERIFY(inst.ok());
        test::ScriptedPrompter prompter;
        core::NullJobContext quiet;

        // A station export whose header is its only line, handed to the run directly.
        const QString header = writeFile(
            QStringLiteral("h.txt"),
            StationFileWriter::headerLine(QStringLiteral("E"), QDateTime::currentDateTime()) + "\r\n\r\n");
        // Recognises the header text directly, so that a header-only file can reach the run.
        ClockRecognition rec = ClockRecognizer::recognizeFirstLine(
            StationFileWriter::headerLine(QStringLiteral("E"), QDateTime::currentDateTime()), 40, true,
            QStringLiteral("h.txt"), dimep());
        // A file with nothing after its header fails with the empty-file message.
        QCOMPARE(ClockImportRun(header, rec, prompter).run(quiet), core::RunOutcome::Failed);
        QCOMPARE(prompter.texts(), QStringList{QStringLiteral("Error: El archivo seleccionado está vacío.")});

        // Gone between recognition and run.
        QList<ClockPunch> punches;
        for (int i = 0; i < 20000; ++i)
            punches.append({1 + i, QDate(2026, 1, 2), 8 * H, 0});
        const QString path = m_files.filePath(QStringLiteral("Moviment.txt"));
        QVERIFY(ClockFileWriter::writeFile(path, ClockFormat::Dimep8606, punches));
        // Recognised while the file exists, then removed, so the run starts with a valid
        // recognition for a file that is gone.
        rec = ClockRecognizer::recognize(path, dimep());
        QVERIFY(QFile::remove(path));
        prompter.clear();
        QCOMPARE(ClockImportRun(path, rec, prompter).run(quiet), core::RunOutcome::Failed);
        QCOMPARE(prompter.entries.size(), 1);
        QVERIFY(
            prompter.entries[0].text.startsWith(QStringLiteral("Error: No es posible abrir el archivo ")));

        // Cut short while it is read.
        QVERIFY(ClockFileWriter::writeFile(path, ClockFormat::Dimep8606, punches));
        core::CallbackJobContext job;
        // Truncates the file to zero bytes once the run has reported progress, while the file is
        // still being read.
        job.onProgress = [&](qint64 done, qint64, const QString&) {
            if (done > 0)
                QFile::resize(path, 0);
        };
        prompter.clear();
        // The same recognition from before is reused on the rewritten file.
        QCOMPARE(ClockImportRun(path, rec, prompter).run(job), core::RunOutcome::Failed);
        QCOMPARE(prompter.entries.size(), 1);
        QCOMPARE(prompter.entries[0].kind, QStringLiteral("error"));
        QVERIFY(prompter.entries[0].text.contains(QStringLiteral("cambió mientras se importaba")));
        // None of the three failures writes a row, not even the truncated run that had already
        // read part of the file.
        QCOMPARE(eventCount(), 0);
    }

    // While a run holds Event, another session can read it but not write to it.
    // Rows are written sorted by key in blocks (on PostgreSQL the first step straight into Event,
    // the second, which repeats a punch of the first, through the staging table), yet the first
    // of two equal punches in the file is still the one kept, however far apart they are, and the
    // counters stay exact.
    void firstOfEqualPunchesIsKept_data() { engines(); }
    void firstOfEqualPunchesIsKept()
    {
        QFETCH(TempInstallation::Engine, engine);
        TempInstallation inst(engine);
        QVERIFY(inst.ok());
        // `setStepRows` returns the previous size, and the scope guard puts it back even if a
        // check fails; 1 << 16 = 65536 rows, so the 70004 rows take two steps.
        const qint64 step = EventInserter::setStepRows(1 << 16);
        const auto restore = qScopeGuard([step] { EventInserter::setStepRows(step); });
        const QDate d(2026, 1, 5);
        QList<ClockPunch> punches;
        // The first punch for card 42 at 8:00, with function 5.
        punches.append({42, d, 8 * H, 5});
        for (int i = 0; i < 70000; ++i) // more than one block of sorted rows
            punches.append({100 + i % 7000, d.addDays(1 + i / 7000), 7 * H + (i % 60) * 60, 0});
        // Two punches for card 41 with the same time but different functions: the function is not
        // part of what makes two punches equal.
        punches.append({41, d, 8 * H, 3});
        punches.append({41, d, 8 * H, 4});
        // Equal to the first punch apart from its function, and more than 70000 lines after it.
        punches.append({42, d, 8 * H, 9});
        const QString path = m_files.filePath(QStringLiteral("MicropointS.txt"));
        QVERIFY(ClockFileWriter::writeFile(path, ClockFormat::Dimep8226S, punches));

        test::ScriptedPrompter prompter;
        core::NullJobContext job;
        ImportCounters c;
        QCOMPARE(import(path, prompter, job, &c), core::RunOutcome::Completed);
        QCOMPARE(c.processed, 70004);
        QCOMPARE(c.accepted, 70002);
        // The two refusals are the second punch for 41 and the last punch for 42.
        QCOMPARE(c.rejected, 2);
        QCOMPARE(eventCount(), 70002);
        QSqlQuery q(storage::Database::connection());
        // The IDs are padded to 15 digits, so the text comparison selects cards 41 and 42.
        QVERIFY(q.exec("SELECT ID, EvFunction FROM Event WHERE ID < '000000000000100' ORDER BY ID"));
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toString(), QString("000000000000041"));
        // Card 41 keeps function 3, from the first of its two lines.
        QCOMPARE(q.value(1).toInt(), 3);
        QVERIFY(q.next());
        // Card 42 keeps function 5 from the first line, not 9 from the last.
        QCOMPARE(q.value(1).toInt(), 5);
        QVERIFY(!q.next());
    }

    // The refusals split into "repeated in the file" and "already stored" however far apart the
    // repeats are: the keys are tallied in runs kept on disk, and on PostgreSQL each step is
    // written on its own. A stored punch that the file repeats counts once as stored.
    void repeatsAndStoredAcrossRuns_data() { engines(); }
    void repeatsAndStoredAcrossRuns()
    {
        QFETCH(TempInstallation::Engine, engine);
        TempInstallation inst(engine);
        QVERIFY(inst.ok());
        // Steps of two rows, so that the rows are written in several steps.
        const qint64 step = EventInserter::setStepRows(2);
        // Three keys per block, so the tally spills into several runs.
        const size_t block = storage::bulk::DistinctCounter::setBlockKeys(3);
        const auto restore = qScopeGuard([step, block] {
            EventInserter::setStepRows(step);
            storage::bulk::DistinctCounter::setBlockKeys(block);
        });
        const QDate d(2026, 1, 5);
        // Four cards at 8:00 and a fifth at 9:00, so every punch differs from the others.
        const ClockPunch a{1, d, 8 * H, 0}, b{2, d, 8 * H, 0}, c{3, d, 8 * H, 0}, dd{4, d, 8 * H, 0},
            e{5, d, 9 * H, 0};
        test::ScriptedPrompter prompter;
        core::NullJobContext job;
        ImportCounters n;
        // Kept in a subfolder so that the second file, which has the same name, does not overwrite
        // it.
        const QString stored = m_files.filePath(QStringLiteral("guardadas/MicropointS.txt"));
        QVERIFY(QDir().mkpath(QFileInfo(stored).path()));
        // c and e are stored before the second file is imported.
        QVERIFY(ClockFileWriter::writeFile(stored, ClockFormat::Dimep8226S, {c, e}));
        QCOMPARE(import(stored, prompter, job, &n), core::RunOutcome::Completed);
        QCOMPARE(n.accepted, 2);

        const QString path = m_files.filePath(QStringLiteral("MicropointS.txt"));
        // a, b and dd are accepted; the second a, b and c are repeats in the file; the first c and
        // e are already stored.
        QVERIFY(ClockFileWriter::writeFile(path, ClockFormat::Dimep8226S, {a, b, c, a, dd, b, e, c}));
        prompter.clear();
        QCOMPARE(import(path, prompter, job, &n), core::RunOutcome::Completed);
        QCOMPARE(n.processed, 8);
        QCOMPARE(n.accepted, 3);
        QCOMPARE(n.rejected, 5);
        QCOMPARE(n.repeatedInFile, 3);
        QCOMPARE(n.alreadyStored, 2);
        QVERIFY(prompter.texts().value(0).endsWith(
            QStringLiteral("Rechazados: 3 repetidos en el archivo, 2 ya existían.")));
        // 2 punches from the first file plus 3 from the second.
        QCOMPARE(eventCount(), 5);
    }

    void otherSessionsCannotWrite_data() { engines(); }
    // During a run, a second connection can read Event but its insert into Event must fail.
    void otherSessionsCannotWrite()
    {
        QFETCH(TempInstallation::Engine, engine);
        TempInstallation inst(engine);
        QVERIFY(inst.ok());
        const QString path = m_files.filePath(QStringLiteral("Moviment.txt"));
        QList<ClockPunch> punches;
        for (int i = 0; i < 5000; ++i)
            punches.append({1 + i, QDate(2026, 1, 3), 8 * H, 0});
        QVERIFY(ClockFileWriter::writeFile(path, ClockFormat::Dimep8606, punches));

        const QString other = QStringLiteral("other-session");
        {
            QSqlDatabase db;
            // PostgreSQL needs a separate session opened through `Database`; SQLite opens the same
            // file with a busy timeout of 0, so that a locked write fails at once instead of
            // waiting.
            if (inst.isPostgres()) {
                QString error;
                db = storage::Database::openNamed(inst.alias(), other, &error);
                QVERIFY2(db.isOpen(), qPrintable(error));
            } else {
                db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), other);
                db.setDatabaseName(storage::Database::sqliteFile(inst.alias()));
                db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=0"));
                QVERIFY(db.open());
            }
            bool checked = false;
            core::CallbackJobContext job;
            // The probe runs only once, at the first progress report after some work is done.
            job.onProgress = [&](qint64 done, qint64, const QString&) {
                if (checked || done == 0)
                    return;
                checked = true;
                QSqlQuery q(db);
                // Makes the blocked insert fail after 200 ms instead of waiting until the run
                // ends.
                if (inst.isPostgres())
                    q.exec(QStringLiteral("SET lock_timeout = '200ms'"));
                QVERIFY(q.exec(QStringLiteral("SELECT COUNT(*) FROM Event")));
                QVERIFY(!q.exec(QStringLiteral("INSERT INTO Event (ID, EvDate, EvTime, EvType) "
                                               "VALUES ('000000000099999', '2026-01-01', '08:00:00', 2)")));
            };
            test::ScriptedPrompter prompter;
            QCOMPARE(import(path, prompter, job), core::RunOutcome::Completed);
            // Makes sure the probe ran, since otherwise the checks inside the hook never took
            // place.
            QVERIFY(checked);
            // Exactly the file's 5000 rows, so the other session's insert did not land.
            QCOMPARE(eventCount(), 5000);
            // The connection is closed and `db` goes out of scope before `removeDatabase`, which
            // Qt expects to be called with no QSqlDatabase object still using the connection.
            db.close();
        }
        QSqlDatabase::removeDatabase(other);
    }
};

// Runs the slots under a QCoreApplication, with no GUI.
QTEST_GUILESS_MAIN(TstClockImportRun)
#include "tst_clockimportrun.moc"
