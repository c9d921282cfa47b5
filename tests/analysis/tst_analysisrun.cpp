/*
 * Qt Test cases that drive a whole AnalysisRun against a temporary installation holding demo
 * catalogs, then read the Proceso table back to check what was written. Fixture owns the
 * installation and demo data and inserts punches. analyse prepares and runs an analysis with
 * chosen bulk options, collecting log lines. procesoRows, procesoValue and procesoCount read
 * results in a form that matches across engines. Cases cover overwritten and failed days,
 * selections, an empty selection, bulk paths, cancelling, a read failure with retry, a write
 * failure and message levels; several run once per engine through engines_data.
 */
#include "analysis/analysisrun.h"
#include "core/cardnumbers.h"
#include "demo/demodata.h"
#include "storage/database.h"
#include "storage/dialect.h"
#include "support/scriptedprompter.h"
#include "support/tempinstallation.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <QTest>

using namespace marcora;
using analysis::AnalysisRun;
using analysis::AnalysisSelection;
using demo::DemoData;
using test::TempInstallation;

namespace {

// Base date for every test; other days are offsets from it.
const QDate MON(2024, 3, 4);

QString card(qint64 n)
{
    // Card numbers become the stored employee key through core::cardKey, so tests can write plain
    // numbers like 1002.
    return core::cardKey(n);
}

// A small demo division with a few employees and no punches; punches are added by each test.
struct Fixture
{
    // Builds the installation and demo catalogs on the shared connection, then empties Permiso so
    // no demo permit affects a day's outcome.
    explicit Fixture(TempInstallation::Engine engine, int employees = 3)
        : inst(engine), demo({employees, 31, QDate(2024, 3, 1), 7})
    {
        QVERIFY2(inst.ok(), qPrintable(inst.error()));
        QSqlDatabase db = storage::Database::connection();
        QString error;
        QVERIFY2(demo.createCatalogs(db, error), qPrintable(error));
        QVERIFY(inst.exec(QStringLiteral("DELETE FROM Permiso")));
    }

    void punch(qint64 number, const QDate& date, const QString& time)
    {
        // Every punch is stored with EvType 1 and its time as "HH:MM:SS" text; the date goes
        // through Dialect for the engine in use.
        QVERIFY(
            inst.exec(QStringLiteral("INSERT INTO Event (ID, EvDate, EvTime, EvType) VALUES (?, ?, ?, 1)"),
                      {card(number), storage::Dialect::date(date), time}));
    }

    AnalysisSelection selection(qint64 first, qint64 last, const QDate& from, const QDate& to) const
    {
        AnalysisSelection s;
        s.division = demo.divisionId();
        // A first card of 0 leaves the card range unset, so the whole division is selected.
        if (first) {
            s.firstCard = card(first);
            s.lastCard = card(last);
        }
        s.firstDate = from;
        s.lastDate = to;
        return s;
    }

    TempInstallation inst;
    DemoData demo;
};

struct RunResult
{
    core::RunOutcome outcome = core::RunOutcome::Failed;
    QStringList lines;
    bool prepared = false;
};

// The defaults are the native interface, chunk 1000 and batch 2000. When prepare fails, the result
// keeps outcome Failed and run() is never called.
RunResult analyse(const AnalysisSelection& sel, test::ScriptedPrompter& prompter,
                  const core::Settings& settings = {}, bool native = true, int chunk = 1000, int batch = 2000)
{
    RunResult r;
    AnalysisRun run(settings, prompter);
    run.setNativeSqlite(native);
    run.setChunkSize(chunk);
    run.setBatchSize(batch);
    r.prepared = run.prepare(sel);
    if (!r.prepared)
        return r;
    core::CallbackJobContext job;
    // Log lines are captured so tests can compare the exact error lines a run emits.
    job.onLog = [&](const QString& l) { r.lines << l; };
    r.outcome = run.run(job);
    return r;
}

// Proceso rows as text, in key order, for comparing whole tables.
QStringList procesoRows(const QString& where = QString(), const QVariantList& values = {})
{
    QSqlQuery q(storage::Database::connection());
    // ORDER BY ID, ProcDay gives a fixed order, so rows from different runs compare as lists.
    q.prepare(QStringLiteral("SELECT * FROM Proceso ") + where + QStringLiteral(" ORDER BY ID, ProcDay"));
    for (const auto& v : values)
        q.addBindValue(v);
    // A failed query yields one marker row, which no real table equals.
    if (!q.exec())
        return {QStringLiteral("query failed")};
    QStringList rows;
    while (q.next()) {
        QStringList cols;
        const QSqlRecord rec = q.record();
        for (int i = 0; i < rec.count(); ++i) {
            // Names are lower-cased, and dates, times and booleans are normalised, so a row reads
            // the same from either engine. For example, a bool true gives "1" and a QTime gives
            // "HH:mm:ss".
            const QString name = rec.fieldName(i).toLower();
            QVariant v = q.value(i);
            if (name == QLatin1String("procday"))
                v = storage::Dialect::toDate(v);
            else if (v.typeId() == QMetaType::QTime)
                v = v.toTime().toString(QStringLiteral("HH:mm:ss"));
            else if (v.typeId() == QMetaType::Bool)
                v = int(v.toBool());
            cols << name + QLatin1Char('=') + v.toString();
        }
        rows << cols.join(QLatin1Char(' '));
    }
    return rows;
}

QVariant procesoValue(qint64 number, const QDate& day, const QString& column)
{
    QSqlQuery q(storage::Database::connection());
    // The column name is spliced into the SQL text; only the key values are bound.
    q.prepare(QStringLiteral("SELECT %1 FROM Proceso WHERE ID = ? AND ProcDay = ?").arg(column));
    q.addBindValue(card(number));
    q.addBindValue(storage::Dialect::date(day));
    if (!q.exec() || !q.next())
        return QStringLiteral("<none>");
    return q.value(0);
}

int procesoCount()
{
    QSqlQuery q(storage::Database::connection());
    q.exec(QStringLiteral("SELECT COUNT(*) FROM Proceso"));
    // -1 when the count cannot be read.
    return q.next() ? q.value(0).toInt() : -1;
}

} // namespace

class TstAnalysisRun : public QObject
{
    Q_OBJECT

private slots:
    // One data row per available engine, named by engineName; the _data slots that call this reuse
    // it.
    void engines_data()
    {
        QTest::addColumn<TempInstallation::Engine>("engine");
        for (auto e : TempInstallation::engines())
            QTest::newRow(TempInstallation::engineName(e).toLatin1()) << e;
    }

    // A second analysis of a day overwrites the first; a failed day keeps the older row; a
    // missing schedule gives one error line and no row.
    void overwriteAndFailure_data() { engines_data(); }
    void overwriteAndFailure()
    {
        QFETCH(TempInstallation::Engine, engine);
        Fixture f(engine);
        for (const char* t : {"09:05:00", "14:00:00", "15:00:00", "18:00:00"})
            f.punch(1002, MON, QString::fromLatin1(t));
        test::ScriptedPrompter prompter;
        auto r = analyse(f.selection(1002, 1002, MON, MON), prompter);
        QVERIFY(r.prepared);
        QCOMPARE(r.outcome, core::RunOutcome::Completed);
        // The first run leaves exactly one row. With punches at 09:05, 14:00, 15:00 and 18:00,
        // HoursAut is 8*3600 = 28800.
        QCOMPARE(procesoCount(), 1);
        QCOMPARE(storage::Dialect::toTime(procesoValue(1002, MON, QStringLiteral("HoursAut"))),
                 std::optional<int>(8 * 3600));
        QCOMPARE(procesoValue(1002, MON, QStringLiteral("DayTypeExt")).toString(), QStringLiteral("A"));
        // A day without messages reads the same from either engine: an empty text, not NULL.
        QCOMPARE(procesoValue(1002, MON, QStringLiteral("MsgStat")).toInt(), 0);
        // Message must be empty text and not NULL, whichever engine is used.
        QVERIFY(!procesoValue(1002, MON, QStringLiteral("Message")).isNull());
        QCOMPARE(procesoValue(1002, MON, QStringLiteral("Message")).toString(), QString());

        QVERIFY(f.inst.exec(QStringLiteral("UPDATE Event SET EvTime = ? WHERE ID = ? AND EvTime = ?"),
                            {QStringLiteral("09:20:00"), card(1002), QStringLiteral("09:05:00")}));
        // The same day is analysed again with the entry moved to 09:20. Still one row, so a rerun
        // replaces the day's row rather than adding one.
        r = analyse(f.selection(1002, 1002, MON, MON), prompter);
        QCOMPARE(r.outcome, core::RunOutcome::Completed);
        QCOMPARE(procesoCount(), 1);
        QCOMPARE(storage::Dialect::toTime(procesoValue(1002, MON, QStringLiteral("Ent"))),
                 std::optional<int>(9 * 3600 + 20 * 60));
        QVERIFY(storage::Dialect::toBool(procesoValue(1002, MON, QStringLiteral("Delayed"))));
        const QStringList before = procesoRows();

        // The schedule disappears: the day fails, its row stays, the next day gets no row.
        QVERIFY(f.inst.exec(QStringLiteral("UPDATE Emplea SET Normal = 9999 WHERE ID = ?"), {card(1002)}));
        // The 9999 written just above is a schedule number the employee can no longer find.
        core::Settings settings;
        // Both days now fail. Each gives one E001 or E002 line, yet the run counts as Completed.
        // The table equals its earlier copy, so the first day keeps its 09:20 row and the next day
        // gets none.
        r = analyse(f.selection(1002, 1002, MON, MON.addDays(1)), prompter, settings);
        QCOMPARE(r.outcome, core::RunOutcome::Completed);
        QCOMPARE(r.lines, (QStringList{QStringLiteral("E001 01002 04/03/2024 Horarios:"),
                                       QStringLiteral("E002 01002 05/03/2024 Horarios:")}));
        QCOMPARE(procesoRows(), before);
    }

    void selections_data()
    {
        // "-1" goes into the selection unchanged; a name is looked up to its ID below.
        QTest::addColumn<QString>("department"); // a department name, "-1", or empty
        QTest::addColumn<qint64>("first");
        QTest::addColumn<qint64>("last");
        QTest::addColumn<int>("employees");
        QTest::addColumn<QString>("caption");
        QTest::newRow("all") << "" << qint64(0) << qint64(0) << 25 << "El 04/03/2024, Todos los empleados.";
        QTest::newRow("range") << "" << qint64(1003) << qint64(1007) << 5
                               << "El 04/03/2024, Empleados del 01003 al 01007.";
        QTest::newRow("one") << "" << qint64(1004) << qint64(1004) << 1 << "El 04/03/2024, Empleado 01004.";
        // Department -1 wins over the 1001–1002 card range: one employee is selected, and the
        // caption names the no-department case.
        QTest::newRow("no department wins over a range")
            << "-1" << qint64(1001) << qint64(1002) << 1 << "El 04/03/2024, Sin Departamento.";
        QTest::newRow("department") << "Vigilancia" << qint64(0) << qint64(0) << 3
                                    << "El 04/03/2024, Departamento Vigilancia.";
    }
    void selections()
    {
        QFETCH(QString, department);
        QFETCH(qint64, first);
        QFETCH(qint64, last);
        QFETCH(int, employees);
        QFETCH(QString, caption);
        Fixture f(TempInstallation::Engine::Default, 25);
        AnalysisSelection sel = f.selection(first, last, MON, MON);
        // A named department is resolved to its ID through Dep, and both ID and name go in the
        // selection. Empty and "-1" are passed as the department unchanged.
        if (!department.isEmpty() && department != QLatin1String("-1")) {
            QSqlQuery q(storage::Database::connection());
            q.prepare(QStringLiteral("SELECT ID FROM Dep WHERE Name = ?"));
            q.addBindValue(department);
            QVERIFY(q.exec() && q.next());
            sel.department = q.value(0).toString();
            sel.departmentName = department;
        } else {
            sel.department = department;
        }
        test::ScriptedPrompter prompter;
        AnalysisRun run(core::Settings{}, prompter);
        QVERIFY(run.prepare(sel));
        // prepare alone fills employeeCount and the caption. run then writes one row per selected
        // employee for the single day.
        QCOMPARE(run.counters().employeeCount, employees);
        QCOMPARE(run.rangeCaption(), caption);
        core::NullJobContext job;
        QCOMPARE(run.run(job), core::RunOutcome::Completed);
        QCOMPARE(procesoCount(), employees);
        // A finished run reports 100 percent and the concluded action caption.
        QCOMPARE(run.percent(), 100);
        QCOMPARE(run.actionCaption(), QStringLiteral("Análisis Concluído"));
    }

    void emptySelection()
    {
        Fixture f(TempInstallation::Engine::Default);
        test::ScriptedPrompter prompter;
        // Cards 5000 to 6000 hold no demo employees, so prepare fails with a single error prompt
        // and nothing is run.
        const auto r = analyse(f.selection(5000, 6000, MON, MON), prompter);
        QVERIFY(!r.prepared);
        QCOMPARE(prompter.texts(),
                 QStringList{QStringLiteral(
                     "Error: En el rango de empleados seleccionado no hay registros a ser analizados")});
    }

    // The bulk paths (engine's own interface, slices and batches of any size, slices read ahead
    // on their own connection) write what the plain path writes.
    void bulkPathsAgree_data() { engines_data(); }
    void bulkPathsAgree()
    {
        QFETCH(TempInstallation::Engine, engine);
        // A bare installation is used instead of Fixture because this test needs the demo's own
        // punches, which insertPunches adds.
        TempInstallation inst(engine);
        QVERIFY(inst.ok());
        DemoData demo({30, 12, QDate(2024, 3, 1), 3});
        QSqlDatabase db = storage::Database::connection();
        QString error;
        QVERIFY2(demo.createCatalogs(db, error), qPrintable(error));
        QVERIFY2(demo.insertPunches(db, error), qPrintable(error));
        AnalysisSelection sel;
        sel.division = demo.divisionId();
        sel.firstDate = demo.options().from;
        sel.lastDate = demo.lastDate();
        test::ScriptedPrompter prompter;
        core::Settings settings;
        // Reference run: native interface with the default chunk and batch sizes.
        auto r = analyse(sel, prompter, settings, true);
        QCOMPARE(r.outcome, core::RunOutcome::Completed);
        const QStringList native = procesoRows();
        QCOMPARE(native.size(), 30 * 12);
        for (const bool nativeSlices : {false, true}) {
            // Proceso is emptied so each variant writes from scratch and is compared whole with
            // the reference.
            QVERIFY(inst.exec(QStringLiteral("DELETE FROM Proceso")));
            // Chunk 7 and batch 13 divide neither 30 nor 360, so the last slice and batch are only
            // partly full. Both the plain and native slice reads are tried.
            r = analyse(sel, prompter, settings, nativeSlices, 7, 13);
            QCOMPARE(r.outcome, core::RunOutcome::Completed);
            QCOMPARE(procesoRows(), native);
        }
    }

    // Also with the next employee's slice being read ahead when the run stops.
    void cancel_data()
    {
        QTest::addColumn<int>("chunk");
        QTest::newRow("one slice") << 1000;
        // A chunk of 1 puts each employee in a slice of its own, the case the comment above
        // describes.
        QTest::newRow("slices of one") << 1;
    }
    void cancel()
    {
        QFETCH(int, chunk);
        Fixture f(TempInstallation::Engine::Default);
        // Only 1003 has punches, one on each of ten consecutive days.
        for (int d = 0; d < 10; ++d)
            f.punch(1003, MON.addDays(d), QStringLiteral("09:00:00"));
        test::ScriptedPrompter prompter;
        AnalysisRun run(core::Settings{}, prompter);
        run.setChunkSize(chunk);
        QVERIFY(run.prepare(f.selection(0, 0, MON, MON.addDays(9))));
        core::CallbackJobContext job;
        QStringList questions;
        int asked = 0;
        job.onConfirmCancel = [&](const QString& q) {
            questions << q;
            // The first cancel request is refused and the run continues; the second is accepted.
            return ++asked == 2; // No the first time, Yes the second
        };
        job.onProgress = [&](qint64, qint64, const QString& text) {
            // Cancel is requested as progress reaches the second employee and again at the third.
            if (text == QLatin1String("Empleado 2 de 3") || text == QLatin1String("Empleado 3 de 3"))
                job.requestCancel();
        };
        QCOMPARE(run.run(job), core::RunOutcome::Cancelled);
        QCOMPARE(questions, QStringList(2, AnalysisRun::cancelQuestion()));
        // The first employee's ten days and the second's, resumed after "No", are kept.
        QCOMPARE(procesoCount(), 20);
        // Two employees times ten days. Since only one of the three has punches, rows are written
        // for days without punches too.
        QCOMPARE(run.counters().daysProcessed, 20);
    }

    // A later slice that cannot be read (read ahead or not, whichever the table's loss meets)
    // is asked about and read again after Retry: no employee is skipped and the run completes.
    void laterSliceReadFailure()
    {
        Fixture f(TempInstallation::Engine::SQLite);
        // Three employees, three days, two punches each day.
        for (qint64 n = 1001; n <= 1003; ++n)
            for (int d = 0; d < 3; ++d) {
                f.punch(n, MON.addDays(d), QStringLiteral("09:00:00"));
                f.punch(n, MON.addDays(d), QStringLiteral("18:00:00"));
            }
        // The punches' table is gone while the first employee is analysed and back when asked.
        struct Prompter : test::ScriptedPrompter
        {
            TempInstallation* inst = nullptr;
            bool askRetry(const QString& t, Icon icon) override
            {
                // The table is renamed back before the scripted answer is given, so the retried
                // read succeeds.
                inst->exec(QStringLiteral("ALTER TABLE EventAparte RENAME TO Event"));
                return ScriptedPrompter::askRetry(t, icon);
            }
        } prompter;
        prompter.inst = &f.inst;
        // The single scripted answer, true, chooses Retry.
        prompter.answers = {true};
        AnalysisRun run(core::Settings{}, prompter);
        run.setChunkSize(1);
        QVERIFY(run.prepare(f.selection(0, 0, MON, MON.addDays(2))));
        core::CallbackJobContext job;
        job.onProgress = [&](qint64, qint64, const QString& text) {
            // Renaming Event away while the first employee is reported makes a later slice read
            // fail.
            if (text == QLatin1String("Empleado 1 de 3"))
                QVERIFY(f.inst.exec(QStringLiteral("ALTER TABLE Event RENAME TO EventAparte")));
        };
        QCOMPARE(run.run(job), core::RunOutcome::Completed);
        // Exactly one retry prompt that names Event. All 9 rows then exist, and every employee's
        // last day counts both punches, so nobody was skipped.
        QCOMPARE(prompter.entries.size(), 1);
        QCOMPARE(prompter.entries[0].kind, QStringLiteral("retry"));
        QVERIFY(prompter.entries[0].text.contains(QLatin1String("Event")));
        QCOMPARE(procesoCount(), 9);
        for (qint64 n = 1001; n <= 1003; ++n)
            QCOMPARE(procesoValue(n, MON.addDays(2), QStringLiteral("CTotalEv")).toInt(), 2);
    }

    void writeFailure()
    {
        Fixture f(TempInstallation::Engine::SQLite);
        // The trigger aborts every insert into Proceso with "tabla bloqueada", so no write can
        // succeed.
        QVERIFY(f.inst.exec(QStringLiteral("CREATE TRIGGER no_rows BEFORE INSERT ON Proceso BEGIN SELECT "
                                           "RAISE(ABORT, 'tabla bloqueada'); END")));
        test::ScriptedPrompter prompter;
        prompter.answers = {true, false}; // retry once, then give up
        const auto r = analyse(f.selection(1001, 1001, MON, MON), prompter);
        // Giving up after a failed write ends the run as Cancelled, with both prompts recorded and
        // no row written.
        QCOMPARE(r.outcome, core::RunOutcome::Cancelled);
        QCOMPARE(prompter.entries.size(), 2);
        QCOMPARE(prompter.entries[0].kind, QStringLiteral("retry"));
        QVERIFY(prompter.entries[0].text.startsWith(QLatin1String("Error: ")));
        QVERIFY(prompter.entries[0].text.contains(QLatin1String("tabla bloqueada")));
        QCOMPARE(procesoCount(), 0);
    }

    // Counters count every level; lines appear only for levels shown.
    void messageLevels()
    {
        Fixture f(TempInstallation::Engine::Default);
        // A single punch makes the day an absence and raises a message-level entry.
        f.punch(1002, MON, QStringLiteral("09:00:00")); // one punch: absence, a message
        // 1003's schedule number is pointed at a missing schedule, which raises an error.
        QVERIFY(f.inst.exec(QStringLiteral("UPDATE Emplea SET Normal = 9999 WHERE ID = ?"), {card(1003)}));
        core::Settings settings;
        // Messages and warnings are hidden; errors are still shown.
        settings.AnalisisMsg = false;
        settings.AnalisisWrn = false;
        test::ScriptedPrompter prompter;
        AnalysisRun run(settings, prompter);
        QVERIFY(run.prepare(f.selection(1002, 1003, MON, MON)));
        QStringList lines;
        core::CallbackJobContext job;
        job.onLog = [&](const QString& l) { lines << l; };
        QCOMPARE(run.run(job), core::RunOutcome::Completed);
        // Only the error reaches the log lines.
        QCOMPARE(lines, QStringList{QStringLiteral("E001 01003 04/03/2024 Horarios:")});
        // Captions count hidden levels too and mark them as not shown. Warnings were never
        // counted, so their caption has no suffix.
        QCOMPARE(run.log().caption(1), QStringLiteral("1 Mensajes (no mostrados)"));
        QCOMPARE(run.log().caption(3), QStringLiteral("1 Errores"));
        QCOMPARE(run.log().caption(2), QStringLiteral("0 Advertencias")); // never counted: no suffix
        // The message text and MsgStat 1 are stored in Proceso even though the message was not
        // displayed.
        QCOMPARE(procesoValue(1002, MON, QStringLiteral("Message")).toString(),
                 QStringLiteral("Hay 1 eventos, se esperan 4 o 2, se asume falta."));
        QCOMPARE(procesoValue(1002, MON, QStringLiteral("MsgStat")).toInt(), 1);
    }
};

// QTEST_GUILESS_MAIN runs the test class under a QCoreApplication, without a GUI.
QTEST_GUILESS_MAIN(TstAnalysisRun)
#include "tst_analysisrun.moc"
