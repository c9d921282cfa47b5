/*
 * Checks the table descriptors against the installed schema and the SQL text they generate for
 * SQLite and PostgreSQL. It also writes and reads back employee, schedule and audit rows on each
 * engine a temporary installation offers, and makes whole-table operations refuse names the
 * database does not know. Each data-driven test gets its rows from its `_data` slot. Each
 * round-trip row builds its own `TempInstallation` before fetching
 * `storage::Database::connection()`, so every engine starts from an empty installation.
 */
#include "core/cardnumbers.h"
#include "storage/database.h"
#include "storage/queries/maintenancequeries.h"
#include "storage/queries/migrationqueries.h"
#include "storage/schema.h"
#include "storage/tables/bitacora.h"
#include "storage/tables/dep.h"
#include "storage/tables/emplea.h"
#include "storage/tables/empresa.h"
#include "storage/tables/event.h"
#include "storage/tables/func.h"
#include "storage/tables/horario.h"
#include "storage/tables/inhabil.h"
#include "storage/tables/permiso.h"
#include "storage/tables/users.h"
#include "support/tempinstallation.h"

#include <QSqlQuery>
#include <QTest>

using namespace marcora;
using namespace marcora::storage::tables;
using storage::Dialect;
using test::TempInstallation;

namespace {

// Returns the column names in the order `storage::Schema` declares them, so the comparison with a
// descriptor's list also checks their order.
QStringList schemaColumns(const QString& table)
{
    QStringList out;
    for (const auto& c : storage::Schema::table(table).columns)
        out << c.name;
    return out;
}

// The accented texts, the trailing space in `full` and the binary picture must all come back
// unchanged, because the employee test compares the whole row read against this one.
EmpleaRow sampleEmployee()
{
    EmpleaRow r;
    r.id = core::cardKey(4711);
    r.emp = 2;
    r.id2 = QStringLiteral("0042");
    r.name = QStringLiteral("Íñigo");
    r.pat = QStringLiteral("Peña");
    r.full = QStringLiteral("Íñigo Peña ");
    r.normal = 3;
    r.extra = 9;
    r.privSal = true;
    r.privRepon = true;
    // Index 2 is the third additional text, stored in column Add03; the query below expects Add01
    // to stay null and Add03 to hold this text.
    r.add[2] = QStringLiteral("Turno B");
    // The explicit length of 3 keeps the leading zero byte and the 0xff byte; without it the
    // literal would end at its first byte.
    r.picture = QByteArray("\x00\x01\xff", 3);
    r.depId = 5;
    return r;
}

// The zero and false values (`missHR`, `sMeal`, `opc`) must read back as zero and false, not as
// null. Days 0 to 4 share the same times: for example `s` is 6·3600 + 30·60 + 15 = 23415 seconds
// and `e` is 79200.
HorarioRow sampleSchedule()
{
    HorarioRow r;
    r.emp = 1;
    r.name = QStringLiteral("Mañana");
    r.type = 3;
    r.sMeal = false;
    r.missES = 2;
    r.tol = 10 * 60;
    r.hoFrom = QDate(2024, 3, 1);
    r.extraFest = true;
    r.extraMax = 4 * 3600;
    r.missHR = 0;
    for (size_t i = 0; i < 5; ++i) {
        HorarioDay& d = r.days[i];
        d.w = true;
        d.e = 22 * 3600;
        d.s = 6 * 3600 + 30 * 60 + 15;
        d.n = true;
        // Alternates per day: true for days 0, 2 and 4, false for 1 and 3, so a mix-up between
        // days shows in the comparison.
        d.nme = i % 2 == 0;
        d.rb = 21 * 3600;
        d.opc = false;
        d.mealHor = true;
    }
    // Set false explicitly so the second save can flip it to true and show that an update reaches
    // per-day values.
    r.days[6].w = false;
    return r;
}

} // namespace

class TstTables : public QObject
{
    Q_OBJECT

private slots:
    // The declared columns are the installed table's, in its order: a read by position depends on it.
    void columnsFollowTheSchema_data()
    {
        QTest::addColumn<QStringList>("declared");
        QTest::addColumn<QString>("table");
        QTest::newRow("Emplea") << emplea().columns() << "Emplea";
        QTest::newRow("Horario") << horario().columns() << "Horario";
        QTest::newRow("Dep") << dep().columns() << "Dep";
        QTest::newRow("Empresa") << empresa().columns() << "Empresa";
        QTest::newRow("Inhabil") << inhabil().columns() << "Inhabil";
        QTest::newRow("Users") << users().columns() << "Users";
        QTest::newRow("Func") << func().columns() << "Func";
        QTest::newRow("Permiso") << permiso().columns() << "Permiso";
        QTest::newRow("Event") << events().columns() << "Event";
        QTest::newRow("Bitacora") << bitacora().columns() << "Bitacora";
    }
    void columnsFollowTheSchema()
    {
        QFETCH(QStringList, declared);
        QFETCH(QString, table);
        // The lists must match element by element and in the same order.
        QCOMPARE(declared, schemaColumns(table));
    }

    void statementTexts_data()
    {
        QTest::addColumn<bool>("postgres");
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("expected");
        // The arguments are the table, its columns and its key columns. `numbered` also passes
        // true, and its expected insert leaves out ID and adds RETURNING ID on PostgreSQL only.
        const TableSql t(QStringLiteral("Emplea"), {"ID", "Name", "Full"}, {"ID"});
        const TableSql numbered(QStringLiteral("Dep"), {"ID", "Emp", "Name"}, {"ID"}, true);
        // Each statement is built once per engine. On SQLite the Full column is quoted as "Full"
        // and on PostgreSQL as "full", while other names stay bare.
        for (const bool pg : {false, true}) {
            const Dialect d(pg ? Dialect::Engine::PostgreSQL : Dialect::Engine::SQLite);
            const QByteArray n = pg ? "postgresql " : "sqlite ";
            const QString full = pg ? "\"full\"" : "\"Full\"";
            QTest::newRow(n + "select") << pg << t.select(d, "Name = ?")
                                        << "SELECT ID, Name, " + full + " FROM Emplea WHERE Name = ?";
            // Only the requested columns appear, each with the alias and a dot in front.
            QTest::newRow(n + "select by key, alias list")
                << pg << t.list(d, "e", {"ID", "Full"}) << "e.ID, e." + full;
            QTest::newRow(n + "insert")
                << pg << t.insert(d) << "INSERT INTO Emplea (ID, Name, " + full + ") VALUES (?, ?, ?)";
            // Every non-key column is set, and the key goes into the WHERE clause.
            QTest::newRow(n + "update")
                << pg << t.update(d) << "UPDATE Emplea SET Name = ?, " + full + " = ? WHERE ID = ?";
            // With a column list, only those columns are set; the key still selects the row.
            QTest::newRow(n + "update some")
                << pg << t.update(d, {"Full"}) << "UPDATE Emplea SET " + full + " = ? WHERE ID = ?";
            QTest::newRow(n + "delete") << pg << t.removeByKey(d) << "DELETE FROM Emplea WHERE ID = ?";
            QTest::newRow(n + "numbered insert")
                << pg << numbered.insert(d)
                << QString("INSERT INTO Dep (Emp, Name) VALUES (?, ?)") + (pg ? " RETURNING ID" : "");
        }
    }
    void statementTexts()
    {
        QFETCH(QString, sql);
        QFETCH(QString, expected);
        QCOMPARE(sql, expected);
    }

    void employeeRoundTrip_data()
    {
        QTest::addColumn<TempInstallation::Engine>("engine");
        // One row per engine that `TempInstallation::engines()` reports, named after it.
        for (auto e : TempInstallation::engines())
            QTest::newRow(TempInstallation::engineName(e).toLatin1()) << e;
    }
    void employeeRoundTrip()
    {
        QFETCH(TempInstallation::Engine, engine);
        TempInstallation inst(engine);
        QVERIFY2(inst.ok(), qPrintable(inst.error()));
        QSqlDatabase db = storage::Database::connection();
        QString error;
        const EmpleaRow written = sampleEmployee();
        QVERIFY2(insertEmpleado(db, written, {}, error), qPrintable(error));

        EmpleaRow read;
        bool found = false;
        // A successful call with `found` set is the only sign that the row exists; a false return
        // means a failure, with text in `error`.
        QVERIFY2(findEmpleado(db, written.id, read, found, error), qPrintable(error));
        QVERIFY(found);
        QCOMPARE(read, written);
        // Empty optional texts are stored as null.
        QSqlQuery q(db);
        // Mat is never set in the sample and Add01 is empty, so both must be null; exactly one row
        // matches.
        QVERIFY(
            q.exec("SELECT COUNT(*) FROM Emplea WHERE Mat IS NULL AND Add01 IS NULL AND Add03 = 'Turno B'"));
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toInt(), 1);

        // An update of some columns leaves the others as they were.
        EmpleaRow changed = read;
        // Three fields change, but only Name and Extra are listed, so the stored picture must keep
        // its bytes while the name and a null Extra are written.
        changed.name = QStringLiteral("Iñaki");
        changed.picture.clear();
        changed.extra.reset();
        QVERIFY2(updateEmpleado(db, changed, {"Name", "Extra"}, error), qPrintable(error));
        QVERIFY(findEmpleado(db, written.id, read, found, error) && found);
        QCOMPARE(read.name, QStringLiteral("Iñaki"));
        QCOMPARE(read.extra, std::optional<int>());
        QCOMPARE(read.picture, written.picture);

        bool exists = false;
        int division = 0;
        // The optional last argument receives the employee's `emp` value, which is 2 in the
        // sample.
        QVERIFY(empleadoExists(db, written.id, exists, error, &division));
        QVERIFY(exists);
        QCOMPARE(division, 2);
        // An absent key is not an error: the call succeeds and `found` stays false.
        QVERIFY(findEmpleado(db, core::cardKey(1), read, found, error));
        QVERIFY(!found);
    }

    void scheduleRoundTrip_data() { employeeRoundTrip_data(); }
    void scheduleRoundTrip()
    {
        QFETCH(TempInstallation::Engine, engine);
        TempInstallation inst(engine);
        QVERIFY2(inst.ok(), qPrintable(inst.error()));
        QSqlDatabase db = storage::Database::connection();
        QString error;
        HorarioRow row = sampleSchedule();
        // A row without an id is inserted, and the number the database gives it is written back
        // into `row.id`.
        QVERIFY2(saveHorario(db, row, error), qPrintable(error));
        QVERIFY(row.id > 0);

        HorarioRow read;
        bool found = false;
        QVERIFY2(findHorario(db, row.id, read, found, error), qPrintable(error));
        QVERIFY(found);
        QCOMPARE(read, row); // nulls stay null, false stays false

        row.days[6].w = true;
        row.hoTo = QDate(2024, 12, 31);
        const int id = row.id;
        // Saving a row that still exists updates it in place, so the id does not change.
        QVERIFY2(saveHorario(db, row, error), qPrintable(error));
        QCOMPARE(row.id, id);
        QHash<int, HorarioRow> all;
        QVERIFY2(loadAllHorarios(db, all, error), qPrintable(error));
        // One row shows the second save updated rather than added a schedule.
        QCOMPARE(all.size(), 1);
        QCOMPARE(all.value(id), row);

        // Deleted meanwhile by another workstation: the save writes it anew under a new number.
        QVERIFY(deleteHorario(db, id, error));
        // The save must notice the row is gone and insert it again, giving `row.id` a fresh
        // number.
        QVERIFY2(saveHorario(db, row, error), qPrintable(error));
        QVERIFY(row.id != id);
        QVERIFY(findHorario(db, row.id, read, found, error) && found);
        QCOMPARE(read, row);
    }

    // An audit entry reads back as written; texts it leaves unset are stored empty, never null,
    // so that filters and exports see one form on both engines.
    void auditEntryRoundTrip_data() { employeeRoundTrip_data(); }
    void auditEntryRoundTrip()
    {
        QFETCH(TempInstallation::Engine, engine);
        TempInstallation inst(engine);
        QVERIFY2(inst.ok(), qPrintable(inst.error()));
        QSqlDatabase db = storage::Database::connection();
        QString error;
        BitacoraRow entry;
        // No milliseconds, so the read stamp can be compared directly.
        entry.stamp = QDateTime(QDate(2024, 3, 4), QTime(9, 15, 30));
        entry.uName = QStringLiteral("ana");
        entry.sessNum = 3;
        entry.action = QStringLiteral("Modificar");
        entry.tableName = QStringLiteral("Emplea");
        // The line break and the non-ASCII letters must come back unchanged.
        entry.valAfter = QStringLiteral("Nombre: Ñandú\nDepto: 2");
        QVERIFY2(insertBitacora(db, entry, error), qPrintable(error));

        QSqlQuery q(db);
        // Host, RecKey, Card and ValBefore were never set; the entry counts only if they hold
        // empty text, not null.
        QVERIFY(q.exec("SELECT COUNT(*) FROM Bitacora WHERE Host = '' AND RecKey = '' AND Card = '' AND "
                       "ValBefore = ''"));
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toInt(), 1);
        QList<BitacoraRow> rows;
        QVERIFY2(listBitacora(db, {}, rows, error), qPrintable(error));
        QCOMPARE(rows.size(), 1);
        // The id comes from the database, so only a positive value is checked.
        QVERIFY(rows[0].id > 0);
        QCOMPARE(rows[0].stamp, entry.stamp);
        QCOMPARE(rows[0].uName, entry.uName);
        QCOMPARE(rows[0].sessNum, 3);
        QCOMPARE(rows[0].action, entry.action);
        QCOMPARE(rows[0].tableName, entry.tableName);
        QCOMPARE(rows[0].valAfter, entry.valAfter);
    }

    // Table names cannot be bound, so the whole-table operations take only the database's own.
    void wholeTableOperationsTakeOnlyKnownTables()
    {
        TempInstallation inst(TempInstallation::Engine::SQLite);
        QVERIFY2(inst.ok(), qPrintable(inst.error()));
        QSqlDatabase db = storage::Database::connection();
        // A name that carries a second statement, which would run if it were pasted into SQL.
        const QString bad = QStringLiteral("Users; DROP TABLE Emplea");
        QString error;
        bool has = false;
        QVERIFY(!storage::queries::tableHasRows(db, bad, has, error));
        // The message quotes the rejected name exactly.
        QCOMPARE(error, QStringLiteral("La tabla %1 no existe.").arg(bad));
        QVERIFY(!storage::queries::emptyTable(db, bad, error));
        QVERIFY(!storage::queries::takeTableExclusive(db, bad, error));
        QVERIFY(!storage::queries::reindexTable(db, bad, error));
        QStringList values;
        // A column name carrying its own FROM clause and a comment marker must be refused as well.
        QVERIFY(!storage::queries::columnValues(db, QStringLiteral("Emplea"),
                                                QStringLiteral("ID FROM Users --"), values, error));
        // A column list that would close the insert's column list early; `add` must fail.
        storage::queries::BatchInserter writer(db, QStringLiteral("Emplea"),
                                               {QStringLiteral("ID) SELECT 1 --")});
        QVERIFY(!writer.add({QStringLiteral("1")}, error));
        // Emplea is still empty, so none of the refused calls wrote anything.
        QVERIFY(storage::queries::tableHasRows(db, QStringLiteral("Emplea"), has, error));
        QVERIFY(!has);
    }
};

QTEST_MAIN(TstTables)
#include "tst_tables.moc"
