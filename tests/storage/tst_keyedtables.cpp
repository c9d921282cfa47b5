/*
 * Tests how Startup moves the tables that Schema marks as stored by key from SQLite's row-number
 * form to the keyed form, and how PageCacheScope sizes the page cache. makeOldForm rebuilds the
 * schema without WITHOUT ROWID, fillEveryTable puts rows of varied value kinds in every table, and
 * snapshot records every row with its engine types. start runs StartApplication with a
 * ScriptedPrompter whose answers decide the upgrade question, and can record the upgrade's
 * progress reports. The tests compare snapshots and column lists before and after, check the
 * prompts in order, and show that a refused, failed or already done upgrade leaves the tables as
 * they were.
 */
#include "core/cardnumbers.h"
#include "core/sessionstate.h"
#include "storage/database.h"
#include "storage/keyedtables.h"
#include "storage/pagecache.h"
#include "storage/schema.h"
#include "storage/sessionslots.h"
#include "storage/startup.h"
#include "support/scriptedprompter.h"
#include "support/tempinstallation.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTest>

using namespace marcora;
using test::ScriptedPrompter;
using test::TempInstallation;

namespace {

// Must equal the prompt exactly, with its \r\n breaks and no final period, since p.texts() is
// compared whole.
const QString kAsk =
    "La base de datos está a punto de ser actualizada a la nueva versión.\r\n\r\n¿Desea actualizar la "
    "base de datos ahora?\r\n(De no hacerlo, el programa será terminado en este momento).";
const QString kDone = "La actualización de la base de datos ha sido exitosa.";

// Names come in the order of Schema::tables, so the last one is the last keyed table the upgrade
// reaches.
QStringList keyedTables()
{
    QStringList out;
    for (const auto& t : storage::Schema::tables())
        if (storage::Schema::storedByKey(t))
            out << t.name;
    return out;
}

// Rebuilds the database as older versions made it: every table with a row number, the key kept
// in a separate index.
void makeOldForm(TempInstallation& inst)
{
    // The view is dropped before the tables it selects from, and is made again by the create
    // statements.
    QVERIFY(inst.exec("DROP VIEW vw_emplea"));
    for (const auto& t : storage::Schema::tables())
        QVERIFY(inst.exec(QString("DROP TABLE %1").arg(t.name)));
    // A default Dialect gives the SQLite statements, which match the engine TempInstallation was
    // opened with here.
    for (QString sql : storage::Schema::createStatements(storage::Dialect())) {
        // Removing WITHOUT ROWID is all it takes to give each keyed table a row number again.
        sql.remove(" WITHOUT ROWID");
        QVERIFY(inst.exec(sql));
    }
    // Confirms the rebuild took, so the upgrade tests start from tables that are really in the old
    // form.
    for (const QString& t : keyedTables())
        QVERIFY2(!storage::KeyedTables::isStoredByKey(storage::Database::connection(), t), qPrintable(t));
}

// Rows of every kind of value in every table: nulls, accents, reals, a picture, reserved names.
void fillEveryTable(TempInstallation& inst)
{
    QVERIFY(
        inst.exec("INSERT INTO Empresa (Name, FullName, \"Desc\") VALUES ('Norte', 'Norte S.A.', 'Planta')"));
    QVERIFY(inst.exec("INSERT INTO Dep (Emp, Name) VALUES (1, 'Almacén')"));
    // Cards run 993, 986, … down to 720, so rows go in against key order and a keyed table must
    // reorder them.
    for (int i = 1; i <= 40; ++i) {
        // cardKey pads the number to 15 digits, the form every ID column holds.
        const QString card = core::cardKey(1000 - i * 7);
        // PrivEnt alternates 1 and 0, Add03 is set on every third row, Picture is a 3000-byte blob
        // on every fifth and a typed null otherwise, and DepID is null on every fourth, leaving 30
        // of the 40 in the department.
        QVERIFY(inst.exec(
            "INSERT INTO Emplea (ID, Emp, ID2, Name, Pat, \"Full\", Normal, PrivEnt, Add03, Picture, "
            "DepID) VALUES (?, 1, ?, ?, 'Peña', ?, 1, ?, ?, ?, ?)",
            {card, QString::number(i), QString("Ñandú %1").arg(i), QString("Peña Ñandú %1").arg(i), i % 2,
             i % 3 ? QVariant() : QVariant("extra"),
             i % 5 ? QVariant(QMetaType::fromType<QByteArray>()) : QVariant(QByteArray(3000, char(i))),
             i % 4 ? QVariant(1) : QVariant()}));
        // Twelve days with three punches each give 40 × 12 × 3 = 1440 Event rows.
        for (int d = 1; d <= 12; ++d) {
            const QString date = QString("2024-03-%1").arg(d, 2, 10, QChar('0'));
            // Punch hours are 07, 11 and 15 with the minute taken from the card's loop index; the
            // second punch has function 12 and the third type 2.
            for (int k = 0; k < 3; ++k)
                QVERIFY(inst.exec(
                    "INSERT INTO Event (ID, EvDate, EvTime, EvType, EvFunction) VALUES (?, ?, ?, ?, ?)",
                    {card, date,
                     QString("%1:%2:00").arg(7 + k * 4, 2, 10, QChar('0')).arg(i % 60, 2, 10, QChar('0')),
                     k == 2 ? 2 : 1, k == 1 ? QVariant(12) : QVariant()}));
            // Sal is null on even days and HoursAutAdj is d × 0.125, a real; the message carries a
            // dash and a CRLF so text must come through byte for byte.
            QVERIFY(inst.exec(
                "INSERT INTO Proceso (ID, ProcDay, DayType, DayName, Ent, Sal, HoursAutAdj, IDelay, "
                "Message, DayTypeExt, MMade) VALUES (?, ?, 1, 'Lun', '08:00:00', ?, ?, 0.25, ?, 'A', NULL)",
                {card, date, d % 2 ? QVariant("17:00:00") : QVariant(), d * 0.125,
                 QString("Día %1 — sin comida\r\nsegunda línea").arg(d)}));
        }
        // One Permiso and one Puntual row per card; Semaphore cycles 1, 2, 3.
        QVERIFY(inst.exec("INSERT INTO Permiso (ID, Type, PrFrom, PrTo, Name) VALUES (?, 5, '2024-03-02', "
                          "'2024-03-04', 'Incapacidad')",
                          {card}));
        QVERIFY(inst.exec("INSERT INTO Puntual (Semaphore, ID, Fal, Ret, Ant) VALUES (?, ?, 1.5, 0, NULL)",
                          {i % 3 + 1, card}));
    }
    // Times kept as text here must keep their form through the rebuild.
    QVERIFY(inst.exec("INSERT INTO Horario (Emp, Name, Type, LunE, LunS, Tol) VALUES (1, 'Oficina', 1, "
                      "'09:00:00', '18:00:00', '00:10:00')"));
    QVERIFY(inst.exec(
        "INSERT INTO Inhabil (Emp, InhDay, InhMonth, Name, Obliga) VALUES (1, 25, 12, 'Navidad', 1)"));
    QVERIFY(inst.exec(
        "INSERT INTO Inhabil (Emp, InhDay, InhMonth, Name, Obliga) VALUES (1, 1, 1, 'Año nuevo', 1)"));
    // The password is already in the $argon2id$ form, so the start leaves it as it is and the
    // snapshot comparison can hold for Users too.
    QVERIFY(inst.exec("INSERT INTO Users (UName, UPass, FName, ULevel) VALUES ('ana', ?, 'Ana', 5)",
                      {"$argon2id$v=19$m=65536,t=2,p=1$c2FsdA$aGFzaA"}));
    QVERIFY(inst.exec("INSERT INTO Func (FnNum, FnDesc) VALUES (12, 'Comida')"));
    // Key and Value are quoted column names; the row checks that such names survive a rebuild.
    QVERIFY(inst.exec("INSERT INTO Config (\"Key\", \"Value\") VALUES ('EmpFldName3', 'Turno')"));
}

using Snapshot = QMap<QString, QList<QVariantList>>;

// Every row of every table, in key order, with each value's engine type kept (integer, real,
// text, blob or null).
Snapshot snapshot()
{
    Snapshot out;
    QSqlDatabase db = storage::Database::connection();
    for (const auto& t : storage::Schema::tables()) {
        QSqlQuery q(db);
        QStringList order;
        // Ordering by every column position gives a total order that does not depend on how a
        // table stores its rows, so the old and keyed forms list rows alike.
        for (int i = 1; i <= t.columns.size(); ++i)
            order << QString::number(i);
        // qFatal stands in for QVERIFY, which cannot be used in a function that returns a value.
        if (!q.exec(QString("SELECT * FROM %1 ORDER BY %2").arg(t.name, order.join(", "))))
            qFatal("%s", qPrintable(q.lastError().text()));
        QList<QVariantList>& rows = out[t.name];
        while (q.next()) {
            QVariantList row;
            // Values are kept as QVariant, so their engine type travels with them into the
            // comparison.
            for (int i = 0; i < q.record().count(); ++i)
                row << q.value(i);
            rows << row;
        }
    }
    return out;
}

// Runs a whole application start against the installation's settings; progress, when given,
// receives every (done, total) report of the upgrade.
bool start(TempInstallation& inst, ScriptedPrompter& p, QList<std::pair<qint64, qint64>>* progress = nullptr)
{
    // Connections are closed first so the start opens the database afresh and sees what the test
    // changed.
    storage::Database::closeAll();
    core::SessionState s;
    storage::Startup st(s, p);
    storage::Startup::Hooks hooks;
    // The login window always accepts, so no login ends a start early.
    hooks.loginWindow = [](core::SessionState&) { return true; };
    if (progress)
        hooks.upgradeProgress = [progress](qint64 done, qint64 total, const QString&) {
            progress->append({done, total});
        };
    const bool ok = st.StartApplication(inst.settingsPath(), hooks, false);
    // Frees the session slot the start took, so a later start in the same process is not held back
    // by it.
    storage::processSessionSlots().release();
    return ok;
}

} // namespace

class TestKeyedTables : public QObject
{
    Q_OBJECT

private slots:
    // On a new database each table's form must be what Schema declares, and the tables that hold
    // punches, days and punctuality must be among the keyed ones.
    void newDatabaseStoresKeyedTablesByKey()
    {
        TempInstallation inst(TempInstallation::Engine::SQLite);
        QVERIFY(inst.ok());
        QSqlDatabase db = storage::Database::connection();
        for (const auto& t : storage::Schema::tables())
            QCOMPARE(storage::KeyedTables::isStoredByKey(db, t.name), storage::Schema::storedByKey(t));
        QVERIFY(keyedTables().contains("Event"));
        QVERIFY(keyedTables().contains("Proceso"));
        QVERIFY(keyedTables().contains("Puntual"));
    }

    void oldFormUpgradesKeepingEveryRow()
    {
        TempInstallation inst(TempInstallation::Engine::SQLite);
        QVERIFY(inst.ok());
        // Order matters: the old form is made first, then filled, so the rows go into row-number
        // tables.
        makeOldForm(inst);
        fillEveryTable(inst);
        const Snapshot before = snapshot();
        // Column names are kept to prove the rebuild changes neither names nor their order.
        QMap<QString, QStringList> columnsBefore;
        for (const auto& t : storage::Schema::tables())
            columnsBefore[t.name] = storage::Schema::columnsOf(storage::Database::connection(), t.name);

        ScriptedPrompter p;
        // One answer: the single upgrade question is accepted.
        p.answers = {true};
        QList<std::pair<qint64, qint64>> progress;
        QVERIFY2(start(inst, p, &progress), qPrintable(p.texts().join('|')));
        QCOMPARE(p.texts(), (QStringList{kAsk, kDone}));
        QVERIFY(!progress.isEmpty());
        // The total to expect is the row count of the keyed tables alone, e.g. Event contributes
        // its 1440 rows.
        qint64 keyedRows = 0;
        for (const QString& t : keyedTables())
            keyedRows += before.value(t).size();
        // The last report must say all rows done out of that same total, so rows of tables that
        // stay as they are never enter the count.
        QCOMPARE(progress.last(), std::make_pair(keyedRows, keyedRows));

        QSqlDatabase db = storage::Database::connection();
        for (const QString& t : keyedTables())
            QVERIFY2(storage::KeyedTables::isStoredByKey(db, t), qPrintable(t));
        for (const auto& t : storage::Schema::tables())
            QCOMPARE(storage::Schema::columnsOf(db, t.name), columnsBefore.value(t.name));
        const Snapshot after = snapshot();
        for (auto it = before.begin(); it != before.end(); ++it) {
            const QList<QVariantList>& rows = after.value(it.key());
            QCOMPARE(rows.size(), it.value().size());
            for (int r = 0; r < rows.size(); ++r)
                for (int c = 0; c < rows[r].size(); ++c) {
                    const QVariant& a = it.value()[r][c];
                    const QVariant& b = rows[r][c];
                    // Types are compared as well as values, so an integer turned into text or a
                    // null turned into an empty value fails even where == would pass.
                    if (a.typeId() != b.typeId() || a != b || a.isNull() != b.isNull())
                        QFAIL(qPrintable(QString("%1 row %2 column %3: %4 became %5")
                                             .arg(it.key())
                                             .arg(r)
                                             .arg(c)
                                             .arg(a.toString(), b.toString())));
                }
        }
        // The key still refuses a second row, the index and the view came through.
        QVERIFY(!inst.exec("INSERT INTO Event (ID, EvDate, EvTime, EvType) VALUES (?, '2024-03-01', ?, 1)",
                           {after["Event"][0][0], after["Event"][0][2]}, false));
        // Checks that the separate index on Emplea was made again after the rebuild.
        QSqlQuery q(db);
        QVERIFY(q.exec("SELECT COUNT(*) FROM sqlite_master WHERE type = 'index' AND name = 'ix_Emplea_1'"));
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toInt(), 1);
        QVERIFY(q.exec("SELECT COUNT(*) FROM vw_emplea WHERE DepName = 'Almacén'"));
        QVERIFY(q.next());
        // 30 is the 40 employees less the 10 with a null DepID.
        QCOMPARE(q.value(0).toInt(), 30);
        // Both handles are cleared so the next start's closeAll finds no query or database object
        // still holding the connection.
        q = QSqlQuery();
        db = QSqlDatabase();

        // A second start finds nothing to do.
        p.clear();
        progress.clear();
        QVERIFY2(start(inst, p, &progress), qPrintable(p.texts().join('|')));
        // No prompt at all: the upgrade is not offered again once the tables are keyed.
        QVERIFY(p.entries.isEmpty());
        QVERIFY(progress.isEmpty());
    }

    void refusedOrFailedUpgradeChangesNothing_data()
    {
        QTest::addColumn<bool>("answerYes");
        // With a no, nothing may be rebuilt.
        QTest::newRow("refused") << false;
        // The last table to move cannot be rebuilt: the tables moved before it are put back too.
        QTest::newRow("failed") << true;
    }
    void refusedOrFailedUpgradeChangesNothing()
    {
        QFETCH(bool, answerYes);
        TempInstallation inst(TempInstallation::Engine::SQLite);
        QVERIFY(inst.ok());
        makeOldForm(inst);
        fillEveryTable(inst);
        // The last keyed table is the one made to fail, so every table before it has already been
        // rebuilt when the failure comes.
        const QString last = keyedTables().last();
        // A view named after that table with _keyed added takes the name the rebuild needs, so
        // that table cannot be rebuilt.
        if (answerYes)
            QVERIFY(inst.exec(QString("CREATE VIEW %1_keyed AS SELECT 1 AS x").arg(last)));
        const Snapshot before = snapshot();
        ScriptedPrompter p;
        // The second answer declines the retry offered after the failure; in the refused row it is
        // never asked for.
        p.answers = {answerYes, false};
        QVERIFY(!start(inst, p));
        QCOMPARE(p.entries.first().text, kAsk);
        if (answerYes)
            QCOMPARE(p.entries.at(1).kind, QString("retry"));
        QVERIFY(
            p.texts().contains("Error: No ha sido posible la actualización del formato de las tablas de la "
                               "base de datos."));
        // A fresh connection reads the file as the failed start left it.
        storage::Database::closeAll();
        for (const QString& t : keyedTables())
            QVERIFY2(!storage::KeyedTables::isStoredByKey(storage::Database::connection(), t), qPrintable(t));
        // Every row and type must match the state before the start, so the tables rebuilt before
        // the failure were put back too.
        QCOMPARE(snapshot(), before);
    }

    void tableWithAnEmptyKeyPartKeepsItsForm()
    {
        TempInstallation inst(TempInstallation::Engine::SQLite);
        QVERIFY(inst.ok());
        makeOldForm(inst);
        fillEveryTable(inst);
        // Older row-number tables let a null into a key column; the new form would refuse the row.
        QVERIFY(inst.exec(
            "INSERT INTO Inhabil (Emp, InhDay, InhMonth, Name) VALUES (NULL, 5, 5, 'Sin división')"));
        ScriptedPrompter p;
        p.answers = {true};
        // The upgrade still reports success although one table could not change.
        QVERIFY2(start(inst, p), qPrintable(p.texts().join('|')));
        QCOMPARE(p.texts(), (QStringList{kAsk, kDone}));
        // Inhabil stays in the row-number form because of its null key part, while Event is
        // converted.
        QVERIFY(!storage::KeyedTables::isStoredByKey(storage::Database::connection(), "Inhabil"));
        QVERIFY(storage::KeyedTables::isStoredByKey(storage::Database::connection(), "Event"));
        // Three rows: the two holidays from fillEveryTable and the one with no division, none
        // lost.
        QCOMPARE(snapshot().value("Inhabil").size(), 3);
        p.clear();
        QVERIFY2(start(inst, p), qPrintable(p.texts().join('|')));
        // The table left in its old form does not bring the question back at the next start.
        QVERIFY(p.entries.isEmpty());
    }

    void pageCacheIsSizedAndRestored()
    {
        TempInstallation inst(TempInstallation::Engine::SQLite);
        QVERIFY(inst.ok());
        QSqlDatabase db = storage::Database::connection();
        // SQLite reports cache_size as a page count when positive and as minus KiB when negative.
        const auto cacheSize = [&db]() {
            QSqlQuery q(db);
            q.exec("PRAGMA cache_size");
            q.next();
            return q.value(0).toLongLong();
        };
        const qint64 before = cacheSize();
        {
            // A request below what the connection already has changes nothing, and bytes() reports
            // 0.
            storage::PageCacheScope small(db, 1024);
            QCOMPARE(small.bytes(), 0); // never smaller than what the connection has
            // Scopes nest; each one that enlarges the cache changes it again.
            storage::PageCacheScope big(db, 32LL << 20);
            QCOMPARE(big.bytes(), 32LL << 20);
            // 32 MiB is set as -(32 × 1024) = -32768, which SQLite reads as 32768 KiB.
            QCOMPARE(cacheSize(), -(32LL << 10));
            // 10 GiB is over the limit and is cut down to kMaxBytes.
            storage::PageCacheScope huge(db, 10LL << 30);
            QCOMPARE(huge.bytes(), storage::PageCacheScope::kMaxBytes);
        }
        // When the scopes end, in reverse order, the cache size is back to what it was before the
        // first one.
        QCOMPARE(cacheSize(), before);
    }
};

QTEST_GUILESS_MAIN(TestKeyedTables)
#include "tst_keyedtables.moc"
