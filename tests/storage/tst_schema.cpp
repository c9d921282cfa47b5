/*
 * Checks, on each engine row from TempInstallation::engineRows, the schema a new installation
 * creates. Column names and their order are compared with the Schema definitions, the keys of
 * Event and Proceso are shown to refuse duplicates, and Dialect is used to write and read dates,
 * times and booleans, including through vw_emplea. Name ordering through Dialect::byName is
 * checked on the main connection and on a connection opened by another thread.
 */
#include "core/cardnumbers.h"
#include "storage/database.h"
#include "storage/dialect.h"
#include "storage/schema.h"
#include "support/tempinstallation.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <QTest>

#include <thread>

using namespace marcora;
using test::TempInstallation;

class TestSchema : public QObject
{
    Q_OBJECT

private:
    // Each _data slot calls this so every test runs once per engine.
    void addEngines() { TempInstallation::engineRows(); }

private slots:
    void tablesHaveTheirColumnsInOrder_data() { addEngines(); }
    void tablesHaveTheirColumnsInOrder()
    {
        QFETCH(TempInstallation::Engine, engine);
        TempInstallation inst(engine);
        QVERIFY2(inst.ok(), qPrintable(inst.error()));
        QSqlDatabase db = storage::Database::connection();
        // Each entry is "table:count"; section splits it at the colon.
        const QStringList expectedCounts = {"Emplea:20", "Empresa:4", "Event:5",    "Horario:118",
                                            "Inhabil:5", "Permiso:7", "Proceso:35", "Users:4",
                                            "Func:2",    "Dep:3",     "Puntual:5",  "Config:2"};
        for (const QString& ec : expectedCounts) {
            // The table name is the part before the colon, the count the part after it.
            const QString table = ec.section(':', 0, 0);
            const QStringList cols = storage::Schema::columnsOf(db, table);
            QCOMPARE(cols.size(), ec.section(':', 1).toInt());
            const auto& def = storage::Schema::table(table);
            // Names are compared in lower case, since engines may report a column name in a
            // different case than the definition.
            for (int i = 0; i < cols.size(); ++i)
                QCOMPARE(cols.at(i).toLower(), def.columns.at(i).name.toLower());
        }
        // A few positions that other programs rely on.
        const QStringList horario = storage::Schema::columnsOf(db, "Horario");
        // Positions are zero-based: column 6 of Horario must be LunE and column 40 DomW.
        QCOMPARE(horario.at(6).toLower(), QString("lune"));
        QCOMPARE(horario.at(40).toLower(), QString("domw"));
        QCOMPARE(horario.last().toLower(), QString("dommealhor"));
        // Proceso grew at the end over the years; older databases and backups have that order.
        QCOMPARE(storage::Schema::columnsOf(db, "Proceso").join(',').toLower(),
                 QString("ID,ProcDay,DayType,HorType,DayName,CTotalEv,TTotalEv,EWorked,Ent,Sal,MSal,MEnt,"
                         "ToWork,Worked,ShowTimes,HoursAut,HoursAutAdj,Extra,ExtraMade,ExtraAut,Delayed,"
                         "TDelay,ADelay,Earlier,TEarly,AEarly,Perm,NamePerm,MsgStat,IDelay,IEarly,Message,"
                         "ExtraAutAdj,DayTypeExt,MMade")
                     .toLower());
    }

    void keysRefuseDuplicates_data() { addEngines(); }
    void keysRefuseDuplicates()
    {
        QFETCH(TempInstallation::Engine, engine);
        TempInstallation inst(engine);
        QVERIFY(inst.ok());
        const QString card = core::cardKey(42);
        // The card key is the number padded with zeros to 15 digits.
        QCOMPARE(card, QString("000000000000042"));
        const QString ev =
            "INSERT INTO Event (ID, EvDate, EvTime, EvType, EvFunction) VALUES (?, ?, ?, 1, NULL)";
        QVERIFY(inst.exec(ev, {card, "2024-03-01", "08:00:00"}));
        // The very same card, day and time is refused by the key.
        QVERIFY(!inst.exec(ev, {card, "2024-03-01", "08:00:00"}, false));
        // One minute later is a different key, so the time is part of Event's key.
        QVERIFY(inst.exec(ev, {card, "2024-03-01", "08:01:00"}));
        const QString pr = "INSERT INTO Proceso (ID, ProcDay, DayType) VALUES (?, ?, 1)";
        QVERIFY(inst.exec(pr, {card, "2024-03-01"}));
        // For Proceso, card and day alone already make the key.
        QVERIFY(!inst.exec(pr, {card, "2024-03-01"}, false));
    }

    void valueFormsAndView_data() { addEngines(); }
    void valueFormsAndView()
    {
        QFETCH(TempInstallation::Engine, engine);
        TempInstallation inst(engine);
        QVERIFY(inst.ok());
        QVERIFY(inst.exec("INSERT INTO Empresa (Name) VALUES (?)", {"Norte"}));
        QVERIFY(inst.exec("INSERT INTO Dep (Emp, Name) VALUES (1, ?)", {"Ventas"}));
        // id quotes Full in the form the dialect needs, and boolean gives the engine's form of
        // true.
        QVERIFY(inst.exec(
            QString("INSERT INTO Emplea (ID, Emp, Name, %1, PrivEnt, DepID) VALUES (?, 1, ?, ?, ?, 1)")
                .arg(storage::Database::dialect().id("Full")),
            {core::cardKey(7), "Ana", "Ana Pérez", storage::Dialect::boolean(true)}));
        // The second employee has no department, so the view gives a null DepName for that row.
        QVERIFY(inst.exec(QString("INSERT INTO Emplea (ID, Emp, Name) VALUES (?, 1, ?)"),
                          {core::cardKey(10), "Luis"}));
        QVERIFY(inst.exec("INSERT INTO Event (ID, EvDate, EvTime, EvType) VALUES (?, ?, ?, 1)",
                          {core::cardKey(7), storage::Dialect::date(QDate(2024, 2, 29)),
                           storage::Dialect::time(8 * 3600 + 5 * 60)}));

        QSqlQuery q(storage::Database::connection());
        // Ordering by the padded text puts card 7 before card 10, as their numbers would.
        QVERIFY(q.exec("SELECT ID, DepName, PrivEnt FROM vw_emplea ORDER BY ID"));
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toString(), QString("000000000000007"));
        QCOMPARE(q.value(1).toString(), QString("Ventas"));
        QVERIFY(storage::Dialect::toBool(q.value(2)));
        QVERIFY(q.next());
        // The employee without a department is still in the view, with a null department name.
        QVERIFY(q.value(1).isNull());

        QVERIFY(q.exec("SELECT EvDate, EvTime FROM Event"));
        QVERIFY(q.next());
        QCOMPARE(storage::Dialect::toDate(q.value(0)), QDate(2024, 2, 29));
        QCOMPARE(storage::Dialect::toTime(q.value(1)), std::optional<int>(8 * 3600 + 5 * 60));
        // On SQLite dates and times come back as ISO text; the PostgreSQL driver gives typed
        // values, so the text form is checked only on SQLite.
        if (!inst.isPostgres()) {
            QCOMPARE(q.value(0).toString(), QString("2024-02-29"));
            QCOMPARE(q.value(1).toString(), QString("08:05:00"));
        }
        // Card ranges compare the 15-digit texts.
        QVERIFY(q.exec(QString("SELECT COUNT(*) FROM Emplea WHERE ID BETWEEN '%1' AND '%2'")
                           .arg(core::cardKey(8), core::cardKey(100))));
        QVERIFY(q.next());
        // Only card 10 lies between card 8 and card 100; with padding the texts compare like
        // numbers, whereas unpadded "10" would sort before "8".
        QCOMPARE(q.value(0).toInt(), 1);
    }

    // Names sort as a Spanish reader expects on both engines: letters first, then accents and
    // case (Ávila before centro before Norte), ñ after n; the lists of the catalogues use it.
    void namesSortInSpanish_data() { addEngines(); }
    void namesSortInSpanish()
    {
        QFETCH(TempInstallation::Engine, engine);
        TempInstallation inst(engine);
        QVERIFY2(inst.ok(), qPrintable(inst.error()));
        // Names go in out of order, mixing case, accents and ñ.
        for (const char* name : {"Sur", "Norte", "centro", "Ñandú", "Ávila", "Nube", "avena"})
            QVERIFY(inst.exec("INSERT INTO Empresa (Name) VALUES (?)", {QString::fromUtf8(name)}));
        const auto d = storage::Database::dialect();
        QSqlQuery q(storage::Database::connection());
        // byName wraps the column in the dialect's Spanish ordering.
        QVERIFY(q.exec("SELECT Name FROM Empresa ORDER BY " + d.byName("Name") + " ASC"));
        QStringList names;
        while (q.next())
            names << q.value(0).toString();
        QCOMPARE(names, (QStringList{"avena", QString::fromUtf8("Ávila"), "centro", "Norte", "Nube",
                                     QString::fromUtf8("Ñandú"), "Sur"}));
        // The same order from another thread's connection, which registers its own collation.
        QStringList fromThread;
        // The thread asks in descending order and prepends each name, so its list equals the
        // ascending one only if the order is the same in both directions.
        std::thread t([&] {
            QSqlQuery tq(storage::Database::connection());
            if (tq.exec("SELECT Name FROM Empresa ORDER BY " + d.byName("Name") + " DESC"))
                while (tq.next())
                    fromThread.prepend(tq.value(0).toString());
            // The thread closes its own connection before it ends.
            storage::Database::closeThreadConnection();
        });
        t.join();
        // Compared only after join, so the list is complete and no longer written by the thread.
        QCOMPARE(fromThread, names);
    }
};

QTEST_GUILESS_MAIN(TestSchema)
#include "tst_schema.moc"
