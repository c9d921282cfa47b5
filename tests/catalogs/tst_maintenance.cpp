/*
 * Exercises the maintenance tools and the function-code options against a temporary installation,
 * once per engine. open() reads the engine from the current data row, so only test functions whose
 * data function supplies an engine column can call it. Maintenance runs report progress through a
 * callback that receives a label and a percentage, and the tests collect these to check their
 * order and values. Prompts go to a ScriptedPrompter. Backups are checked by listing the automatic
 * backup folder for the installation's alias.
 */
#include "catalogs/maintenance.h"
#include "catalogs/options.h"
#include "storage/backup.h"
#include "storage/database.h"
#include "support/scriptedprompter.h"
#include "support/tempinstallation.h"

#include <QDir>
#include <QSqlError>
#include <QSqlQuery>
#include <QTest>

using namespace marcora;
using test::ScriptedPrompter;
using test::TempInstallation;

namespace {
// Runs the SQL unprepared and returns the first column of the first row, or -1 when the query
// fails or yields no row.
int count(const QString& sql)
{
    QSqlQuery q(storage::Database::connection());
    return q.exec(sql) && q.next() ? q.value(0).toInt() : -1;
}
} // namespace

class TestMaintenance : public QObject
{
    Q_OBJECT

    std::unique_ptr<TempInstallation> m_inst;

    void engines() { TempInstallation::engineRows(); }
    // QFETCH here reads the engine of the data row currently running.
    void open()
    {
        QFETCH(TempInstallation::Engine, engine);
        m_inst = std::make_unique<TempInstallation>(engine);
        QVERIFY2(m_inst->ok(), qPrintable(m_inst->error()));
        QVERIFY(m_inst->loadSession());
    }

private slots:
    void cleanup() { m_inst.reset(); }

    void functionCodesFailureKeepsTheOldList_data() { engines(); }
    // Seeds two codes, then saves a list that repeats number 04. The save must fail and leave the
    // old two in place, so the delete that runs before the inserts is undone along with them.
    void functionCodesFailureKeepsTheOldList()
    {
        open();
        QVERIFY(m_inst->exec("INSERT INTO Func (FnNum, FnDesc) VALUES (2, 'Comida')"));
        QVERIFY(m_inst->exec("INSERT INTO Func (FnNum, FnDesc) VALUES (3, 'Comisión')"));
        ScriptedPrompter p;
        catalogs::Options options(p);
        // The same number twice breaks the key on the second insert, after the delete ran.
        QVERIFY(!options.saveFunctions({"04 Uno", "04 Dos"}));
        // The failure is reported as exactly one error prompt.
        QCOMPARE(p.entries.size(), 1);
        QVERIFY(p.texts().first().startsWith("Error: "));
        // Still 2 rows, so the delete that ran before the failing insert did not stick.
        QCOMPARE(count("SELECT COUNT(*) FROM Func"), 2);
        QStringList list;
        QVERIFY(options.loadFunctions(list));
        QCOMPARE(list, QStringList({"02 Comida", "03 Comisión"}));
        // A valid save replaces the whole list, leaving only 09.
        QVERIFY(options.saveFunctions({"09 Nueve"}));
        QVERIFY(options.loadFunctions(list));
        QCOMPARE(list, QStringList({"09 Nueve"}));
    }

    // Adds one row per engine and tool. The tool travels as an int, so the data table needs no
    // extra metatype.
    void compactAndReindexVisitEveryTable_data()
    {
        QTest::addColumn<TempInstallation::Engine>("engine");
        QTest::addColumn<int>("tool");
        for (auto e : TempInstallation::engines()) {
            QTest::newRow(qPrintable(TempInstallation::engineName(e) + " compact"))
                << e << int(catalogs::Maintenance::Tool::Compact);
            QTest::newRow(qPrintable(TempInstallation::engineName(e) + " reindex"))
                << e << int(catalogs::Maintenance::Tool::Reindex);
        }
    }
    void compactAndReindexVisitEveryTable()
    {
        open();
        QFETCH(int, tool);
        // The Empresa row must survive both tools, which is checked at the end.
        QVERIFY(m_inst->exec("INSERT INTO Empresa (Name) VALUES ('Norte')"));
        ScriptedPrompter p;
        catalogs::Maintenance m(p);
        QStringList labels;
        QList<int> steps;
        // The callback records every label and percentage in call order.
        const bool ok = m.run(catalogs::Maintenance::Tool(tool), [&](const QString& l, int pc) {
            labels << l;
            steps << pc;
        });
        // On failure, the prompter's texts are joined into the failure message.
        QVERIFY2(ok, qPrintable(p.texts().join('|')));
        QCOMPARE(p.entries.size(), 0);
        // Compacting rewrites the whole database: a backup is taken first.
        const bool compact = tool == int(catalogs::Maintenance::Tool::Compact);
        if (compact) {
            // For compact, the first progress call is the backup label. It and its step are
            // dropped so the remaining lists line up with the reindex case.
            QCOMPARE(labels.takeFirst(), QString("Respaldando la base de datos, por favor espere..."));
            steps.takeFirst();
        }
        // Compacting leaves exactly one automatic backup file, and reindexing leaves none.
        QCOMPARE(QDir(storage::Backup::automaticFolder(m_inst->alias())).entryList(QDir::Files).size(),
                 compact ? 1 : 0);
        // The first twelve labels are the table names, one per table, in the order tables() gives.
        QCOMPARE(labels.mid(0, 12), catalogs::Maintenance::tables());
        // 8, 16 and 25 match 100 * i / 12 truncated for i = 1, 2, 3.
        QCOMPARE(steps.mid(0, 3), QList<int>({8, 16, 25}));
        QCOMPARE(labels.last(), tool == int(catalogs::Maintenance::Tool::Compact)
                                    ? QString("Compactación completada.")
                                    : QString("Regeneración de índices completada"));
        // Whatever the tool, the final call reports 100.
        QCOMPARE(steps.last(), 100);
        // The seeded Empresa row is still there after the run.
        QCOMPARE(count("SELECT COUNT(*) FROM Empresa"), 1);
        // The connection keeps the lock wait it had before the run.
        if (!storage::Database::dialect().isPostgres())
            QCOMPARE(count("PRAGMA busy_timeout"), 15000);
    }

    void anotherSessionStopsTheRunAtItsTable_data() { engines(); }
    // A second named connection holds an open transaction with an uncommitted Emplea insert. A
    // reindex run then fails at Emplea, reports the stop as its last label and shows one error
    // prompt.
    void anotherSessionStopsTheRunAtItsTable()
    {
        open();
        QString error;
        QSqlDatabase other = storage::Database::openNamed(m_inst->alias(), "otra-sesion", &error);
        QVERIFY2(other.isOpen(), qPrintable(error));
        {
            QSqlQuery q(other);
            QVERIFY(other.transaction());
            // Another session in the middle of writing employees.
            QVERIFY2(q.exec("INSERT INTO Emplea (ID, Emp, Name) VALUES ('000000000000001', 1, 'Uno')"),
                     qPrintable(q.lastError().text()));
            ScriptedPrompter p;
            catalogs::Maintenance m(p);
            QStringList labels;
            QVERIFY(
                !m.run(catalogs::Maintenance::Tool::Reindex, [&](const QString& l, int) { labels << l; }));
            QCOMPARE(labels.last(), QString("Error al abrir la tabla Emplea, el proceso se ha detenido."));
            QCOMPARE(p.entries.size(), 1);
            QVERIFY(p.texts().first().startsWith("Error: "));
            // Ends the other session's transaction before its connection is closed.
            other.rollback();
        }
        other.close();
        // Drops the last handle before removeDatabase, so no copy of that named connection is
        // still alive when it is removed.
        other = QSqlDatabase();
        QSqlDatabase::removeDatabase("otra-sesion");
    }

    void purgeRunsEveryKindInOneTransaction_data() { engines(); }
    // Seeds two events on 10 and 11 March, an overtime schedule ending 10 March, a normal schedule
    // with no end, and a permit ending 11 March. Purging up to 10 March must remove the event of
    // the 10th and the overtime schedule, and keep the rest.
    void purgeRunsEveryKindInOneTransaction()
    {
        open();
        QVERIFY(m_inst->exec(
            "INSERT INTO Event (ID, EvDate, EvTime, EvType) VALUES ('000000000000001', '2024-03-10', "
            "'08:00:00', 1)"));
        QVERIFY(m_inst->exec(
            "INSERT INTO Event (ID, EvDate, EvTime, EvType) VALUES ('000000000000001', '2024-03-11', "
            "'08:00:00', 1)"));
        QVERIFY(m_inst->exec("INSERT INTO Horario (Emp, Name, Type, HoFrom, HoTo) VALUES (1, 'Extra', 4, "
                             "'2024-01-01', '2024-03-10')"));
        QVERIFY(m_inst->exec("INSERT INTO Horario (Emp, Name, Type) VALUES (1, 'Diurno', 1)"));
        QVERIFY(m_inst->exec("INSERT INTO Permiso (ID, Type, PrFrom, PrTo) VALUES ('000000000000001', 3, "
                             "'2024-03-01', '2024-03-11')"));
        ScriptedPrompter p;
        catalogs::Maintenance m(p);
        QStringList labels;
        QList<int> steps;
        using K = catalogs::Maintenance::PurgeKind;
        // The kinds are flags combined with bitwise or into one int.
        QVERIFY(m.purge(int(K::Events) | int(K::Overtime) | int(K::Permits), QDate(2024, 3, 10),
                        [&](const QString& l, int pc) {
                            labels << l;
                            steps << pc;
                        }));
        // The backup comes first, then each kind announces itself and reports a short result
        // label, and the final phase closes the run.
        QCOMPARE(labels,
                 QStringList({"Respaldando la base de datos, por favor espere...", "",
                              "Purgando Eventos de Reloj, por favor espere...", "OK",
                              "Purgando Tiempos Extra, por favor espere...", "Ok",
                              "Purgando Permisos, por favor espere...", "Ok",
                              "Completando fase final de purga, por favor espere...", "Purga concluida"}));
        // 0 for the backup, then 16 per label across the three kinds, 96 for the final phase and
        // 100 at the end.
        QCOMPARE(steps, QList<int>({0, 0, 16, 32, 48, 64, 80, 96, 96, 100}));
        // What was purged is still in the automatic backup taken first.
        const QStringList backups =
            QDir(storage::Backup::automaticFolder(m_inst->alias())).entryList(QDir::Files);
        // Exactly one automatic backup file was written before purging.
        QCOMPARE(backups.size(), 1);
        QCOMPARE(count("SELECT COUNT(*) FROM Event"), 1);
        QCOMPARE(count("SELECT COUNT(*) FROM Horario"), 1); // the normal schedule has no end date
        QCOMPARE(count("SELECT COUNT(*) FROM Permiso"), 1); // ends on the 11th
    }
};

QTEST_MAIN(TestMaintenance)
#include "tst_maintenance.moc"
