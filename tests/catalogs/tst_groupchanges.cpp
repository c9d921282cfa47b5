/*
 * Tests GroupChanges, which applies one change to many employees at once: range and page
 * validation, then runs that set schedules, clear overtime, set privileges, move departments or
 * delete employees with their dependent rows. Every service is built with the prompter and 1. The
 * tests show that employees whose Emp is 2 are never touched. open() seeds six employees, each
 * with one Event, Permiso and Proceso row, so affected counts and remaining rows can be predicted
 * per scope. A ScriptedPrompter records the messages, and count() checks table contents.
 */
#include "catalogs/groupchanges.h"
#include "storage/database.h"
#include "support/scriptedprompter.h"
#include "support/tempinstallation.h"

#include <QSqlQuery>
#include <QTest>

using namespace marcora;
using catalogs::GroupChanges;
using test::ScriptedPrompter;
using test::TempInstallation;

namespace {
// Returns the first column of the first row, or -1 if the query fails or returns no row.
int count(const QString& sql)
{
    QSqlQuery q(storage::Database::connection());
    return q.exec(sql) && q.next() ? q.value(0).toInt() : -1;
}

// Zero-pads a card number to 15 digits: key(6) gives "000000000000006".
QString key(int n)
{
    return QStringLiteral("%1").arg(n, 15, 10, QLatin1Char('0'));
}

// Success message for three affected rows, shared by the schedule and range-deletion tests.
const QString kSuccess3 =
    QStringLiteral("Información: El proceso ha concluído con éxito.\r\n3 registros han sido afectados.");
} // namespace

class TestGroupChanges : public QObject
{
    Q_OBJECT

    std::unique_ptr<TempInstallation> m_inst;

    // Adds one data row per engine TempInstallation offers.
    void engines() { TempInstallation::engineRows(); }
    // Division 1: cards 1-3 without department, 4-5 in department 1; division 2: card 6 without
    // department. Every employee has one event, permit and day result.
    void open(TempInstallation::Engine engine)
    {
        m_inst = std::make_unique<TempInstallation>(engine);
        QVERIFY2(m_inst->ok(), qPrintable(m_inst->error()));
        QVERIFY(m_inst->loadSession());
        QVERIFY(m_inst->exec("INSERT INTO Dep (Emp, Name) VALUES (1, 'Ventas')"));
        for (int n = 1; n <= 6; ++n) {
            // Cards 4 and 5 get department 1. The others get a null typed as Int, so the bound
            // parameter is an integer NULL.
            const QVariant dep = n >= 4 && n <= 5 ? QVariant(1) : QVariant(QMetaType(QMetaType::Int));
            // Fixed starting values (Normal 1, Extra 9, privileges true, true, false, true) let
            // the tests detect exactly which columns a run changed. Card 6 is in division 2.
            QVERIFY(m_inst->exec(
                "INSERT INTO Emplea (ID, Emp, Name, Normal, Extra, DepID, PrivEnt, PrivSal, PrivCheck, "
                "PrivRepon) VALUES (?, ?, 'X', 1, 9, ?, ?, ?, ?, ?)",
                {key(n), n == 6 ? 2 : 1, dep, true, true, false, true}));
            QVERIFY(m_inst->exec(
                "INSERT INTO Event (ID, EvDate, EvTime, EvType) VALUES (?, '2024-03-04', '08:00:00', 1)",
                {key(n)}));
            QVERIFY(m_inst->exec(
                "INSERT INTO Permiso (ID, Type, PrFrom, PrTo) VALUES (?, 3, '2024-03-05', '2024-03-05')",
                {key(n)}));
            QVERIFY(m_inst->exec("INSERT INTO Proceso (ID, ProcDay) VALUES (?, '2024-03-04')", {key(n)}));
        }
    }

private slots:
    void cleanup() { m_inst.reset(); }

    // Unlike the clock-event card filter, letters here produce the "valor válido" message, and the
    // reversed-range wording begins with "En".
    void rangeChecks_data()
    {
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::addColumn<QString>("message");
        QTest::newRow("initial empty") << " "
                                       << "3"
                                       << "Error: Suministre un número para el rango superior.";
        QTest::newRow("final empty") << "1"
                                     << ""
                                     << "Error: Suministre un número para el rango inferior.";
        QTest::newRow("initial zero") << "0"
                                      << "3"
                                      << "Error: Suministre un valor válido para el rango superior.";
        QTest::newRow("initial letters") << "a"
                                         << "3"
                                         << "Error: Suministre un valor válido para el rango superior.";
        QTest::newRow("final letters") << "1"
                                       << "b"
                                       << "Error: Suministre un valor válido para el rango inferior.";
        QTest::newRow("reversed") << "5"
                                  << "3"
                                  << "Error: En valor de inicio es superior al valor final.";
        QTest::newRow("good") << "3"
                              << "5"
                              << "";
    }
    // checkRange returns true just when no message is expected, and shows at most that one
    // message. No database is needed.
    void rangeChecks()
    {
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(QString, message);
        ScriptedPrompter p;
        GroupChanges svc(p, 1);
        GroupChanges::Request r;
        GroupChanges::Field focus;
        QCOMPARE(svc.checkRange(from, to, r, focus), message.isEmpty());
        QCOMPARE(p.texts(), message.isEmpty() ? QStringList() : QStringList{message});
    }

    // Each failing check adds one message, in call order, so the final list holds four. A default
    // Request has every privilege unset and is refused. Setting entry 2 makes it acceptable.
    // Department scope with no department and no destination counts as moving to the same place.
    // Destination 2, or All scope, passes.
    void pageChecks()
    {
        ScriptedPrompter p;
        GroupChanges svc(p, 1);
        QVERIFY(!svc.checkSchedule(false, 0));
        QVERIFY(!svc.checkSchedule(true, 0));
        QVERIFY(svc.checkSchedule(true, 4));
        GroupChanges::Request r;
        QVERIFY(!svc.checkPrivileges(r));
        r.privileges[2] = false;
        QVERIFY(svc.checkPrivileges(r));
        r.scope = GroupChanges::Scope::Department; // none to none
        QVERIFY(!svc.checkDestination(r));
        r.destination = 2;
        QVERIFY(svc.checkDestination(r));
        r.scope = GroupChanges::Scope::All;
        r.destination.reset();
        QVERIFY(svc.checkDestination(r));
        QCOMPARE(p.texts(),
                 QStringList({"Error: no es posible continuar, no existe un horario que seleccionar.",
                              "Error: Seleccione un horario para poder continuar.",
                              "Error: necesita asignar o desasignar cuando menos un privilegio\r\nTodos los "
                              "privilegios están gris (Es decir: A no ser modificados).",
                              "Error: El departamento de origen y el de destino son el mismo."}));
        // RemoveOvertime has one page fewer than Normal.
        QCOMPARE(GroupChanges::pageCount(GroupChanges::Kind::RemoveOvertime), 3);
        QCOMPARE(GroupChanges::pageCount(GroupChanges::Kind::Normal), 4);
        QCOMPARE(GroupChanges::title(GroupChanges::Kind::ByHours), QString("Asignar horario por horas"));
    }

    void scheduleForEmployeesWithoutDepartment_data() { engines(); }
    // Department scope with no department selects division-1 employees without a department, cards
    // 1 to 3. The busy callback is called with true, then false, around the work. The schedule
    // lands in the Normal column.
    void scheduleForEmployeesWithoutDepartment()
    {
        QFETCH(TempInstallation::Engine, engine);
        open(engine);
        ScriptedPrompter p;
        GroupChanges svc(p, 1);
        GroupChanges::Request r;
        r.kind = GroupChanges::Kind::Extended;
        r.scope = GroupChanges::Scope::Department; // no department chosen
        r.schedule = 7;
        int affected = 0;
        QStringList busy;
        QVERIFY(svc.run(r, affected, [&](bool on) { busy << (on ? "on" : "off"); }));
        QCOMPARE(affected, 3);
        QCOMPARE(busy, QStringList({"on", "off"}));
        QCOMPARE(p.texts(), QStringList{kSuccess3});
        QCOMPARE(count("SELECT COUNT(*) FROM Emplea WHERE Normal = 7"), 3);
        QCOMPARE(count("SELECT COUNT(*) FROM Emplea WHERE Normal = 7 AND (DepID IS NOT NULL OR Emp <> 1)"),
                 0);
    }

    void emptyRangeChangesNothing_data() { engines(); }
    // Range 6 to 100 matches nothing in division 1. run still returns true, reports 0 and shows
    // only the informational message. Every table keeps its six rows.
    void emptyRangeChangesNothing()
    {
        QFETCH(TempInstallation::Engine, engine);
        open(engine);
        ScriptedPrompter p;
        GroupChanges svc(p, 1);
        GroupChanges::Request r;
        r.kind = GroupChanges::Kind::Delete;
        r.scope = GroupChanges::Scope::Range;
        r.from = 6; // card 6 belongs to the other division
        r.to = 100;
        int affected = -1;
        QVERIFY(svc.run(r, affected));
        QCOMPARE(affected, 0);
        QCOMPARE(p.texts(),
                 QStringList{"Información: En el rango de datos especificado no hay información que "
                             "modificar.\r\nNo se ha hecho ningún cambio en la base de datos."});
        QCOMPARE(count("SELECT COUNT(*) FROM Emplea"), 6);
        QCOMPARE(count("SELECT COUNT(*) FROM Event"), 6);
    }

    void overtimeAndPrivileges_data() { engines(); }
    // The steps reuse one Request, so earlier fields carry over. Clearing overtime over All scope
    // hits the five division-1 employees and leaves card 6 at 9. The checks show privilege index 0
    // is PrivEnt, 1 is PrivSal, 2 is PrivCheck and 3 is PrivRepon, and that a nullopt entry leaves
    // its column as it was.
    void overtimeAndPrivileges()
    {
        QFETCH(TempInstallation::Engine, engine);
        open(engine);
        ScriptedPrompter p;
        GroupChanges svc(p, 1);
        GroupChanges::Request r;
        r.kind = GroupChanges::Kind::RemoveOvertime;
        r.scope = GroupChanges::Scope::All;
        int affected = 0;
        QVERIFY(svc.run(r, affected));
        QCOMPARE(affected, 5);
        QCOMPARE(count("SELECT COUNT(*) FROM Emplea WHERE Extra IS NULL"), 5);
        QCOMPARE(count("SELECT COUNT(*) FROM Emplea WHERE Extra = 9"), 1);

        // Only attendance checked: the other privileges keep their values.
        r.kind = GroupChanges::Kind::Privileges;
        r.scope = GroupChanges::Scope::Range;
        r.from = 2;
        r.to = 4;
        r.privileges[2] = true;
        QVERIFY(svc.run(r, affected));
        QCOMPARE(affected, 3);
        // Boolean literals differ by engine: true/false on PostgreSQL, 1/0 otherwise.
        const auto d = storage::Database::dialect();
        const QString t = d.isPostgres() ? "true" : "1";
        const QString f = d.isPostgres() ? "false" : "0";
        QCOMPARE(count("SELECT COUNT(*) FROM Emplea WHERE PrivCheck = " + t), 3);
        QCOMPARE(count("SELECT COUNT(*) FROM Emplea WHERE PrivEnt = " + t + " AND PrivSal = " + t +
                       " AND PrivRepon = " + t),
                 6);
        r.privileges = {false, std::nullopt, std::nullopt, false};
        QVERIFY(svc.run(r, affected));
        QCOMPARE(count("SELECT COUNT(*) FROM Emplea WHERE PrivEnt = " + f + " AND PrivRepon = " + f), 3);
        QCOMPARE(count("SELECT COUNT(*) FROM Emplea WHERE PrivSal = " + t), 6);

        // Move department 1 to none.
        r.kind = GroupChanges::Kind::MoveDepartment;
        r.scope = GroupChanges::Scope::Department;
        r.department = 1;
        QVERIFY(svc.run(r, affected));
        QCOMPARE(affected, 2);
        QCOMPARE(count("SELECT COUNT(*) FROM Emplea WHERE DepID IS NOT NULL"), 0);
    }

    void deletingARangeRemovesItsRowsOnly_data() { engines(); }
    // Deleting cards 2 to 4 removes their Emplea, Event, Permiso and Proceso rows. Each table
    // keeps exactly the rows of cards 1, 5 and 6.
    void deletingARangeRemovesItsRowsOnly()
    {
        QFETCH(TempInstallation::Engine, engine);
        open(engine);
        ScriptedPrompter p;
        GroupChanges svc(p, 1);
        GroupChanges::Request r;
        r.kind = GroupChanges::Kind::Delete;
        r.scope = GroupChanges::Scope::Range;
        r.from = 2;
        r.to = 4;
        int affected = 0;
        QVERIFY(svc.run(r, affected));
        QCOMPARE(p.texts(), QStringList{kSuccess3});
        for (const char* table : {"Emplea", "Event", "Permiso", "Proceso"}) {
            QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM %1").arg(table)), 3);
            QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE ID IN ('%2', '%3', '%4')")
                               .arg(table, key(1), key(5), key(6))),
                     3);
        }
    }

    void deleteFailureRollsBackEverything_data() { engines(); }
    // Without Proceso the delete fails: run returns false and shows one error entry. Event,
    // Permiso and Emplea still hold all six rows, so no deletion from the run survives.
    void deleteFailureRollsBackEverything()
    {
        QFETCH(TempInstallation::Engine, engine);
        open(engine);
        QVERIFY(m_inst->exec("DROP TABLE Proceso"));
        ScriptedPrompter p;
        GroupChanges svc(p, 1);
        GroupChanges::Request r;
        r.kind = GroupChanges::Kind::Delete;
        r.scope = GroupChanges::Scope::All;
        int affected = 0;
        QVERIFY(!svc.run(r, affected));
        QCOMPARE(p.entries.size(), 1);
        QCOMPARE(p.entries[0].kind, QString("error"));
        QCOMPARE(count("SELECT COUNT(*) FROM Event"), 6);
        QCOMPARE(count("SELECT COUNT(*) FROM Permiso"), 6);
        QCOMPARE(count("SELECT COUNT(*) FROM Emplea"), 6);
    }
};

// Same test entry point and moc include as the other test file.
QTEST_GUILESS_MAIN(TestGroupChanges)
#include "tst_groupchanges.moc"
