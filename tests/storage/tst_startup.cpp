/*
 * Runs Startup::StartApplication against temporary installations, with a ScriptedPrompter that
 * records every message shown and answers questions from a list. The cases cover stops caused by
 * broken settings or a file that is not a database, the journal mode chosen for a network folder,
 * the session state after a normal start, the login and password hashing, column upgrades of
 * tables made with fewer columns, the per-year day summary, departments of other divisions and
 * session slot numbers. The start helper closes every connection before each start and releases
 * the session slot after it, so several starts can follow one another in one test.
 */
#include "core/sessionstate.h"
#include "storage/database.h"
#include "storage/daysummary.h"
#include "storage/dialect.h"
#include "storage/passwordhash.h"
#include "storage/schema.h"
#include "storage/schemaupgrade.h"
#include "storage/sessionslots.h"
#include "storage/startup.h"
#include "support/scriptedprompter.h"
#include "support/tempinstallation.h"

#include <QDir>
#include <QSettings>
#include <QSqlQuery>
#include <QTest>

using namespace marcora;
using test::ScriptedPrompter;
using test::TempInstallation;

namespace {

// Every stop ends with this message after the specific one.
const QString kClosing =
    "Imposible continuar con la ejecución del programa.\r\nSi este problema persiste, por favor "
    "comuníquese con el departamento de soporte técnico.";
// No final period: some questions end with one and the tests append it where it is expected.
const QString kAsk =
    "La base de datos está a punto de ser actualizada a la nueva versión.\r\n\r\n¿Desea actualizar la "
    "base de datos ahora?\r\n(De no hacerlo, el programa será terminado en este momento)";

// Rebuilds a table with only its first `keep` columns, as an older version made it.
void makeOld(TempInstallation& inst, const QString& table, int keep, const QString& extra = {})
{
    // The dialect decides how each column's name and type are written for the engine in use.
    const auto d = storage::Database::dialect();
    const auto& def = storage::Schema::table(table);
    QStringList cols;
    for (int i = 0; i < keep; ++i) {
        // An AUTOINC column is made as a plain INTEGER in the older form.
        const QString type = def.columns[i].type == "AUTOINC" ? "INTEGER" : def.columns[i].type;
        cols << d.id(def.columns[i].name) + ' ' + d.columnType(type);
    }
    // An extra column goes after the kept ones, so it lies outside the columns the schema knows.
    if (!extra.isEmpty())
        cols << extra;
    // CASCADE is tried first without reporting failure, since PostgreSQL needs it to drop a table
    // other objects depend on; SQLite does not take it and falls back to the plain DROP.
    QVERIFY(inst.exec(QString("DROP TABLE %1 CASCADE").arg(table), {}, false) ||
            inst.exec(QString("DROP TABLE %1").arg(table)));
    QVERIFY(inst.exec(QString("CREATE TABLE %1 (%2)").arg(table, cols.join(", "))));
}

// Returns whether the start succeeded; withUsersLogin is what the login window answers.
bool start(TempInstallation& inst, ScriptedPrompter& p, core::SessionState& s, bool withUsersLogin = true)
{
    // Closing every connection makes the start open the database as the test left it.
    storage::Database::closeAll();
    storage::Startup st(s, p);
    storage::Startup::Hooks hooks;
    // The hook sets level 1 before answering, so a start that goes through the login shows level 1
    // in the state.
    hooks.loginWindow = [&](core::SessionState& ss) {
        ss.CurrentUserLevel = 1;
        return withUsersLogin;
    };
    const bool ok = st.StartApplication(inst.settingsPath(), hooks, false);
    // Frees the session slot so the next start can take one again.
    storage::processSessionSlots().release();
    return ok;
}

} // namespace

class TestStartup : public QObject
{
    Q_OBJECT

private slots:
    void stopsWithTheMessagesInOrder_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<QStringList>("expected");
        const QString corrupt = "Error: El registro de la aplicación se encuentra corrupto\r\nSe requiere "
                                "reinstalar la aplicación.";
        // Each row names a change to make to the installation and the messages expected, in order.
        QTest::newRow("missing settings file")
            << "nofile"
            << QStringList{
                   "Error: El registro de la aplicacion no existe.\r\nSe requiere reinstalar la aplicación.",
                   kClosing};
        QTest::newRow("empty alias") << "emptyalias"
                                     << QStringList{"Error: El alias de la base de datos no existe", corrupt,
                                                    kClosing};
        QTest::newRow("unknown alias")
            << "unknownalias"
            << QStringList{"Error: El alias de la base de datos Otro no se encuentra declarado en la "
                           "maquinaria de base de datos.",
                           corrupt, kClosing};
        // The %1 is filled in the test with the folder the alias is pointed to.
        QTest::newRow("missing folder")
            << "nofolder"
            << QStringList{"Error: El directorio de la base de datos %1 asignado al alias Prueba no existe.",
                           corrupt, kClosing};
    }
    void stopsWithTheMessagesInOrder()
    {
        QFETCH(QString, change);
        QFETCH(QStringList, expected);
        TempInstallation inst(TempInstallation::Engine::SQLite);
        QVERIFY(inst.ok());
        if (change == "nofile")
            QFile::remove(inst.settingsPath());
        else if (change == "emptyalias")
            inst.setSetting("DBAlias", "");
        else if (change == "unknownalias")
            inst.setSetting("DBAlias", "Otro");
        else if (change == "nofolder") {
            // A folder that does not exist, next to the real one.
            const QString gone = inst.folder() + "-movido";
            inst.setSetting("Aliases/Prueba/Path", gone);
            // The expected text gets the same path the setting was given.
            expected[0] = expected[0].arg(gone);
        }
        ScriptedPrompter p;
        core::SessionState s;
        bool shown = false;
        storage::Startup st(s, p);
        storage::Startup::Hooks hooks;
        // The flag shows the main window was never reached.
        hooks.showMainWindow = [&] { shown = true; };
        QVERIFY(!st.StartApplication(inst.settingsPath(), hooks, false));
        QVERIFY(!shown);
        // The whole list must match, in order, and every message must be shown as an error.
        QCOMPARE(p.texts(), expected);
        for (const auto& e : p.entries)
            QCOMPARE(e.kind, QString("error"));
    }

    // A file that is not a database is named as such; the start does not send the user after
    // damaged configuration files that are not there.
    void notADatabaseIsNamed()
    {
        TempInstallation inst(TempInstallation::Engine::SQLite);
        QVERIFY(inst.ok());
        // Connections are closed before the file is overwritten.
        storage::Database::closeAll();
        const QString file = storage::Database::sqliteFile(inst.alias());
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // 4096 bytes of 'x' make a file of the right size that the engine cannot read as a
        // database.
        f.write(QByteArray(4096, 'x'));
        f.close();
        ScriptedPrompter p;
        core::SessionState s;
        // The messages name the file, then the settings that could not be read, then the closing;
        // no settings file is named as damaged.
        QVERIFY(!start(inst, p, s));
        QCOMPARE(p.texts(),
                 QStringList(
                     {"Error: El archivo " + file + " no es una base de datos.",
                      "Error: No ha sido posible la lectura de las opciones de configuración en la base de "
                      "datos.",
                      kClosing}));
    }

    // On a network filesystem the database keeps the rollback journal (WAL needs one host), and
    // the start says so once. Every commit is synchronised in full on either kind of folder.
    void networkFolderUsesTheRollbackJournal_data()
    {
        // An empty filesystem name stands for a local folder.
        QTest::addColumn<QString>("filesystem");
        QTest::addColumn<QString>("journal");
        QTest::newRow("local") << QString() << "wal";
        QTest::newRow("nfs") << "NFS"
                             << "delete";
    }
    void networkFolderUsesTheRollbackJournal()
    {
        QFETCH(QString, filesystem);
        QFETCH(QString, journal);
        TempInstallation inst(TempInstallation::Engine::SQLite);
        QVERIFY(inst.ok());
        // The probe is swapped before the start so the start sees the filesystem name given by the
        // row.
        storage::Database::setFilesystemProbe([filesystem](const QString&) { return filesystem; });
        ScriptedPrompter p;
        core::SessionState s;
        const bool ok = start(inst, p, s);
        QSqlQuery q(storage::Database::connection());
        QVERIFY(q.exec("PRAGMA journal_mode") && q.next());
        const QString mode = q.value(0).toString();
        QVERIFY(q.exec("PRAGMA synchronous") && q.next());
        const int sync = q.value(0).toInt();
        // Resetting here, before the first QVERIFY, keeps a failure from leaving the fake probe in
        // place for later tests.
        storage::Database::setFilesystemProbe({});
        QVERIFY(ok);
        QCOMPARE(mode, journal);
        // SQLite reports synchronous FULL as 2.
        QCOMPARE(sync, 2);
        // A local folder gives no message; a network one gives exactly the network folder text,
        // once.
        QCOMPARE(p.texts(), filesystem.isEmpty()
                                ? QStringList()
                                : QStringList{storage::Startup::networkFolderText(filesystem)});
        if (!filesystem.isEmpty())
            QVERIFY(p.texts().first().startsWith("La carpeta de datos está en una unidad de red (NFS)."));
    }

    void currentDatabaseStartsWithoutQuestions_data() { TempInstallation::engineRows(); }
    void currentDatabaseStartsWithoutQuestions()
    {
        QFETCH(TempInstallation::Engine, engine);
        TempInstallation inst(engine);
        QVERIFY(inst.ok());
        inst.setSetting("Empresa", "99"); // a division that no longer exists
        ScriptedPrompter p;
        core::SessionState s;
        QVERIFY(start(inst, p, s));
        QVERIFY(p.entries.isEmpty());
        QVERIFY(!s.DatabaseUpgraded);
        // A division in the settings that is not in the database leaves division 0 and the name
        // "(Ninguna)".
        QCOMPARE(s.CurrentDivisionId, 0);
        QCOMPARE(s.CurrentDivisionName, QString("(Ninguna)"));
        QCOMPARE(s.CurrentUserLevel, 5); // no users: no login, full rights
        QVERIFY(s.CurrentUserName.isEmpty());
        QVERIFY(s.SessionNumber >= 1);
    }

    void usersMakeTheLoginDecide()
    {
        // The default engine is used; the login is what matters here.
        TempInstallation inst;
        QVERIFY(inst.ok());
        QVERIFY(inst.exec("INSERT INTO Empresa (Name) VALUES ('Norte')"));
        // A user row is what makes the start call the login window.
        QVERIFY(inst.exec("INSERT INTO Users (UName, UPass, FName, ULevel) VALUES ('ana', 'x', 'Ana', 1)"));
        inst.setSetting("Empresa", "1");
        ScriptedPrompter p;
        core::SessionState s;
        // The hook answers no: the start fails without showing any message.
        QVERIFY(!start(inst, p, s, false));
        QVERIFY(p.entries.isEmpty()); // a refused login ends quietly
        // A fresh state, so nothing from the refused start carries over.
        core::SessionState s2;
        QVERIFY(start(inst, p, s2, true));
        // The division comes from the Empresa setting, 1, now that such a division exists.
        QCOMPARE(s2.CurrentDivisionName, QString("Norte"));
        // Level 1 was set by the login hook, so the login window was called.
        QCOMPARE(s2.CurrentUserLevel, 1);
    }

    void clearPasswordsAreHashedAtStart()
    {
        TempInstallation inst;
        QVERIFY(inst.ok());
        // A clear-text password, not in the hashed form.
        QVERIFY(inst.exec(
            "INSERT INTO Users (UName, UPass, FName, ULevel) VALUES ('ana', 'Secreto 1', 'Ana', 5)"));
        ScriptedPrompter p;
        core::SessionState s;
        QVERIFY(start(inst, p, s));
        QVERIFY(p.entries.isEmpty());
        QSqlQuery q(storage::Database::connection());
        QVERIFY(q.exec("SELECT UPass FROM Users"));
        QVERIFY(q.next());
        const QString stored = q.value(0).toString();
        QVERIFY(stored.startsWith("$argon2id$"));
        // The stored hash verifies the original password and not one differing only in case.
        QVERIFY(storage::PasswordHash::verify(stored, "Secreto 1"));
        QVERIFY(!storage::PasswordHash::verify(stored, "secreto 1"));
    }

    void oldTablesAreUpgraded_data() { TempInstallation::engineRows(); }
    void oldTablesAreUpgraded()
    {
        QFETCH(TempInstallation::Engine, engine);
        TempInstallation inst(engine);
        QVERIFY(inst.ok());
        // Emplea keeps 12 of its 20 columns, Horario 60 of 118, Proceso 20 of 35 and Event 3 of 5.
        makeOld(inst, "Emplea", 12);
        makeOld(inst, "Horario", 60);
        makeOld(inst, "Proceso", 20);
        makeOld(inst, "Event", 3);
        ScriptedPrompter p;
        // Two yeses, one for each question asked.
        p.answers = {true, true};
        core::SessionState s;
        QVERIFY(start(inst, p, s));
        // Asked by Emplea (with the final period) and by Horario (always, without it); Proceso and
        // Event follow the first answer.
        QCOMPARE(p.texts(),
                 (QStringList{kAsk + ".", kAsk, "La actualización de la base de datos ha sido exitosa."}));
        QCOMPARE(p.entries.last().kind, QString("info"));
        {
            QSqlDatabase db = storage::Database::connection();
            // Each table has its full column count again.
            QCOMPARE(storage::Schema::columnsOf(db, "Emplea").size(), 20);
            QCOMPARE(storage::Schema::columnsOf(db, "Horario").size(), 118);
            QCOMPARE(storage::Schema::columnsOf(db, "Proceso").size(), 35);
            QCOMPARE(storage::Schema::columnsOf(db, "Event").size(), 5);
        }
        // MMade and DayTypeExt are the last two Proceso columns, beyond the 20 kept, so this
        // insert works only after the upgrade.
        QVERIFY(inst.exec("INSERT INTO Proceso (ID, ProcDay, MMade, DayTypeExt) VALUES ('1', '2024-01-01', "
                          "'00:30:00', 'A')"));

        // A second start finds nothing to do.
        p.clear();
        core::SessionState s2;
        QVERIFY(start(inst, p, s2));
        // No question at the second start: the tables are already complete.
        QVERIFY(p.entries.isEmpty());
    }

    void refusingTheUpgradeStops()
    {
        TempInstallation inst;
        QVERIFY(inst.ok());
        // Horario with 100 of its 118 columns.
        makeOld(inst, "Horario", 100);
        ScriptedPrompter p;
        // The only answer is no.
        p.answers = {false};
        core::SessionState s;
        QVERIFY(!start(inst, p, s));
        QCOMPARE(p.texts(), (QStringList{kAsk,
                                         "Error: No ha sido posible la actualización de los nuevos campos en "
                                         "la base de datos de Horario.",
                                         kClosing}));
        // The table keeps its 100 columns: a refused upgrade adds nothing.
        QCOMPARE(storage::Schema::columnsOf(storage::Database::connection(), "Horario").size(), 100);
    }

    // A database from before the dashboard's per-year summary gets it at the first start, filled
    // from the days already analysed, without a word.
    void daySummaryIsMadeFromTheDaysStored_data() { TempInstallation::engineRows(); }
    void daySummaryIsMadeFromTheDaysStored()
    {
        QFETCH(TempInstallation::Engine, engine);
        TempInstallation inst(engine);
        QVERIFY2(inst.ok(), qPrintable(inst.error()));
        // Dropping the summary table puts the database in the state from before it existed.
        QVERIFY(inst.exec("DROP TABLE ResumenAnual"));
        using storage::Dialect;
        const QString insert =
            QStringLiteral("INSERT INTO Proceso (ID, ProcDay, DayType, EWorked, Delayed, TDelay, "
                           "ADelay) VALUES (?, ?, 1, ?, ?, ?, ?)");
        // TDelay is 25 × 60 + 40 = 1540 seconds, and EWorked and Delayed are true on the Monday.
        QVERIFY(inst.exec(insert, {QStringLiteral("000000000000001"), Dialect::date(QDate(2024, 3, 4)),
                                   Dialect::boolean(true), Dialect::boolean(true),
                                   Dialect::time(25 * 60 + 40), Dialect::boolean(false)}));
        // On the Tuesday nothing was worked and nothing was late.
        QVERIFY(inst.exec(insert, {QStringLiteral("000000000000001"), Dialect::date(QDate(2024, 3, 5)),
                                   Dialect::boolean(false), Dialect::boolean(false), Dialect::time(0),
                                   Dialect::boolean(false)}));
        ScriptedPrompter p;
        core::SessionState s;
        QVERIFY(start(inst, p, s));
        QVERIFY(p.entries.isEmpty());
        QSqlQuery q(storage::Database::connection());
        QVERIFY(q.exec("SELECT ID, Year, Days FROM ResumenAnual"));
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toString(), QStringLiteral("000000000000001"));
        QCOMPARE(q.value(1).toInt(), 2024);
        storage::DaySummary::Year year;
        const QByteArray days = q.value(2).toByteArray();
        QVERIFY(storage::DaySummary::decode(days.constData(), int(days.size()), year));
        // dayOfYear counts from 1, the summary from 0: 31 + 29 + 4 = 64, so the Monday sits at 63.
        const int monday = QDate(2024, 3, 4).dayOfYear() - 1;
        QVERIFY(year[size_t(monday)]);
        QCOMPARE(year[size_t(monday)]->category, storage::DayCounts::Worked);
        QVERIFY(year[size_t(monday)]->late);
        // 1540 seconds give 25 whole minutes; the 40 seconds left over are dropped.
        QCOMPARE(year[size_t(monday)]->lateMinutes, quint16(25));
        QVERIFY(year[size_t(monday + 1)]);
        // A day not worked with no other reason counts as unjustified.
        QCOMPARE(year[size_t(monday + 1)]->category, storage::DayCounts::Unjustified);
        // Only the two days stored are present; every other day of the year is empty.
        QCOMPARE(std::count_if(year.cbegin(), year.cend(), [](const auto& d) { return d.has_value(); }), 2);
        QVERIFY(!q.next());
    }

    void sixColumnEventCountsAsOldAndAddsNothing()
    {
        TempInstallation inst;
        QVERIFY(inst.ok());
        // Event keeps its 5 columns and gets an unknown sixth.
        makeOld(inst, "Event", 5, "Extra6 INTEGER");
        ScriptedPrompter p;
        p.answers = {true};
        core::SessionState s;
        QVERIFY(start(inst, p, s));
        // The column count differs from the schema, so the question is asked and accepted.
        QCOMPARE(p.texts(),
                 (QStringList{kAsk + ".", "La actualización de la base de datos ha sido exitosa."}));
        // The extra column is not removed and nothing is added: 6 columns remain.
        QCOMPARE(storage::Schema::columnsOf(storage::Database::connection(), "Event").size(), 6);
    }

    void departmentsOfOtherDivisionsAreRemoved()
    {
        TempInstallation inst;
        QVERIFY(inst.ok());
        // Divisions A and B get IDs 1 and 2.
        QVERIFY(inst.exec("INSERT INTO Empresa (Name) VALUES ('A')"));
        QVERIFY(inst.exec("INSERT INTO Empresa (Name) VALUES ('B')"));
        // Department 1 belongs to division 2.
        QVERIFY(inst.exec("INSERT INTO Dep (Emp, Name) VALUES (2, 'De B')"));     // ID 1
        QVERIFY(inst.exec("INSERT INTO Dep (Emp, Name) VALUES (7, 'Huérfano')")); // ID 2, deleted division
        // Ten employees of division 1 point at the department of division 2.
        for (int i = 1; i <= 10; ++i)
            QVERIFY(inst.exec("INSERT INTO Emplea (ID, Emp, DepID) VALUES (?, 1, 1)", {QString::number(i)}));
        // An employee of division 2 in its own division's department, which must be kept.
        QVERIFY(inst.exec("INSERT INTO Emplea (ID, Emp, DepID) VALUES ('99', 2, 1)"));
        ScriptedPrompter p;
        p.answers = {true};
        core::SessionState s;
        QVERIFY(start(inst, p, s));
        // Two messages: the question, which counts the 10 employees, and one more after the
        // accepted answer.
        QCOMPARE(p.entries.size(), 2);
        QVERIFY(
            p.entries[0].text.startsWith("Se ha detectado que 10 empleados tienen asignados departamentos"));
        QVERIFY(p.entries[0].text.endsWith("\r\n\r\n¿Desea actualizar la base de datos ahora?\r\n(De no "
                                           "hacerlo, el programa será terminado en este momento)."));
        QSqlQuery q(storage::Database::connection());
        QVERIFY(q.exec("SELECT COUNT(*) FROM Emplea WHERE DepID IS NULL"));
        QVERIFY(q.next());
        // Only the ten employees of division 1 lose their department.
        QCOMPARE(q.value(0).toInt(), 10);
        QVERIFY(q.exec("SELECT COUNT(*) FROM Dep"));
        QVERIFY(q.next());
        // The department of the missing division 7 is deleted and division 2's department is kept.
        QCOMPARE(q.value(0).toInt(), 1);
    }

    void sessionNumbersAreHeldAndReleased_data() { TempInstallation::engineRows(); }
    void sessionNumbersAreHeldAndReleased()
    {
        QFETCH(TempInstallation::Engine, engine);
        TempInstallation inst(engine);
        QVERIFY(inst.ok());
        // Three slot holders on the same alias.
        storage::SessionSlots a, b, c;
        QString err;
        QCOMPARE(a.claim(inst.alias(), &err), 1);
        QCOMPARE(b.claim(inst.alias(), &err), 2);
        a.release();
        // c takes the lowest free number, the 1 that a released, while b keeps its 2.
        QCOMPARE(c.claim(inst.alias(), &err), 1);
        QCOMPARE(b.number(), 2);
    }
};

QTEST_GUILESS_MAIN(TestStartup)
#include "tst_startup.moc"
