/*
 * Exercises the employee catalogue service: field validation order and messages, card display,
 * privilege text, and saving, reading, listing and deleting. The pure checks build the service
 * from local settings and open no installation. The database tests run once per engine row and
 * open a fresh installation with two divisions, three schedules and a department, with the session
 * pointed at division 1. Cards are stored as 15-digit zero-padded text, so the tests compare
 * against k42 and k7 and seed rows with those keys directly. A scripted prompter records every
 * message and supplies the answers to confirmations and retries.
 */
#include "catalogs/employees.h"
#include "core/sessionstate.h"
#include "storage/database.h"
#include "support/scriptedprompter.h"
#include "support/tempinstallation.h"

#include <QSqlQuery>
#include <QTest>

using namespace marcora;
using catalogs::Employee;
using catalogs::Employees;
using catalogs::RemoveOutcome;
using catalogs::SaveOutcome;
using test::ScriptedPrompter;
using test::TempInstallation;

// Needed so Employees::Field can be a QTest data column and a QFETCH target.
Q_DECLARE_METATYPE(catalogs::Employees::Field)

namespace {
// Binds the values by position in order and returns -1 when the query fails or yields no row.
int count(const QString& sql, const QVariantList& values = {})
{
    QSqlQuery q(storage::Database::connection());
    q.prepare(sql);
    for (int i = 0; i < values.size(); ++i)
        q.bindValue(i, values[i]);
    return q.exec() && q.next() ? q.value(0).toInt() : -1;
}

QVariant value(const QString& sql, const QVariantList& values = {})
{
    QSqlQuery q(storage::Database::connection());
    q.prepare(sql);
    for (int i = 0; i < values.size(); ++i)
        q.bindValue(i, values[i]);
    // A missing row gives the text <no row> rather than a null variant, so isNull() checks can
    // only pass on a real NULL column.
    return q.exec() && q.next() ? q.value(0) : QVariant(QStringLiteral("<no row>"));
}

// Card 42 as stored, zero-padded to 15 digits.
const QString k42 = QStringLiteral("000000000000042");
const QString k7 = QStringLiteral("000000000000007");
} // namespace

class TestEmployees : public QObject
{
    Q_OBJECT

    std::unique_ptr<TempInstallation> m_inst;

    // Supplies the engine data rows that the database tests fetch as engine.
    void engines() { TempInstallation::engineRows(); }
    // Replaces any previous installation, loads its session and seeds reference rows; the service
    // defaults below use division 1.
    void open(TempInstallation::Engine engine)
    {
        m_inst = std::make_unique<TempInstallation>(engine);
        QVERIFY2(m_inst->ok(), qPrintable(m_inst->error()));
        QVERIFY(m_inst->loadSession());
        for (const char* name : {"Norte", "Sur"})
            QVERIFY(m_inst->exec("INSERT INTO Empresa (Name) VALUES (?)", {QString::fromLatin1(name)}));
        // Schedule 1 (normal) and 2 (overtime) in division 1, schedule 3 in division 2.
        QVERIFY(m_inst->exec("INSERT INTO Horario (Emp, Name, Type) VALUES (1, 'Diurno', 1)"));
        QVERIFY(m_inst->exec("INSERT INTO Horario (Emp, Name, Type) VALUES (1, 'Extra', 4)"));
        QVERIFY(m_inst->exec("INSERT INTO Horario (Emp, Name, Type) VALUES (2, 'Sur', 2)"));
        QVERIFY(m_inst->exec("INSERT INTO Dep (Emp, Name) VALUES (1, 'Ventas')"));
        core::session().CurrentDivisionId = 1;
    }
    // Minimal employee that passes validation: payroll 15, a name and normal schedule 1.
    Employee sample(const QString& name = QStringLiteral("Ana"))
    {
        Employee e;
        e.ID2 = QStringLiteral("15");
        e.Name = name;
        e.Normal = 1;
        return e;
    }
    // Takes settings and config from the session, so changes made to them before this call apply
    // to the service.
    Employees service(ScriptedPrompter& p, int division = 1)
    {
        return Employees(p, division, core::session().settings, core::session().config);
    }

private slots:
    // Dropping the installation after each test function gives the next one a fresh database.
    void cleanup() { m_inst.reset(); }

    void validationOrder_data()
    {
        QTest::addColumn<QString>("card");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("payroll");
        QTest::addColumn<int>("normal");
        QTest::addColumn<bool>("numericPayroll");
        QTest::addColumn<QString>("message");
        QTest::addColumn<Employees::Field>("field");
        // Identity lambda so the enum streams into the row with its own type.
        const auto F = [](Employees::Field f) { return f; };
        // Rows follow the order of the checks: a blank card wins over a blank name, but a blank
        // name wins over a bad card value.
        QTest::newRow("card empty before name")
            << "  "
            << ""
            << "" << 0 << true << "Error: Suministre un número de tarjeta." << F(Employees::Field::Card);
        QTest::newRow("name before card value")
            << "x"
            << " "
            << "" << 0 << true << "Error: Suministre el nombre del empleado." << F(Employees::Field::Name);
        QTest::newRow("card not numeric")
            << "4a"
            << "Ana"
            << "" << 0 << true << "Error: Suministre un valor numérico válido para el número de tarjeta."
            << F(Employees::Field::Card);
        // A leading sign is refused even when every other field is valid.
        QTest::newRow("card with sign")
            << "-5"
            << "Ana"
            << "1" << 1 << true << "Error: Suministre un valor numérico válido para el número de tarjeta."
            << F(Employees::Field::Card);
        // An all-zero card is numeric but still refused, with the shorter message.
        QTest::newRow("card zero") << "000"
                                   << "Ana"
                                   << "" << 0 << true
                                   << "Error: Suministre un valor válido para el número de tarjeta."
                                   << F(Employees::Field::Card);
        QTest::newRow("payroll empty")
            << "42"
            << "Ana"
            << " " << 0 << false << "Error: Suministre un valor válido para el número de nómina."
            << F(Employees::Field::Payroll);
        QTest::newRow("payroll letters numeric")
            << "42"
            << "Ana"
            << "A15" << 0 << true << "Error: Suministre un valor numérico válido para el número de nómina."
            << F(Employees::Field::Payroll);
        QTest::newRow("payroll zero numeric")
            << "42"
            << "Ana"
            << "00" << 0 << true << "Error: Suministre un valor válido para el número de nómina."
            << F(Employees::Field::Payroll);
        // With alphanumeric payrolls, A15 passes, so the next check, schedule 0, fires.
        QTest::newRow("payroll letters alphanumeric")
            << "42"
            << "Ana"
            << "A15" << 0 << false << "Error: Necesita seleccionar un horario hábil válido."
            << F(Employees::Field::Schedule);
        // Surrounding spaces are accepted here and trimmed in place, as the checks below confirm.
        QTest::newRow("valid") << " 42 "
                               << " Ana "
                               << " 15 " << 3 << true << "" << F(Employees::Field::None);
    }
    void validationOrder()
    {
        QFETCH(QString, card);
        QFETCH(QString, name);
        QFETCH(QString, payroll);
        QFETCH(int, normal);
        QFETCH(bool, numericPayroll);
        QFETCH(QString, message);
        QFETCH(Employees::Field, field);
        core::Settings settings;
        settings.IDNNumeric = numericPayroll;
        core::ConfigOptions config;
        ScriptedPrompter p;
        Employees svc(p, 1, settings, config);
        Employee e;
        e.Name = name;
        e.ID2 = payroll;
        e.Normal = normal;
        Employees::Field focus = Employees::Field::None;
        // validate returns true exactly when no message is expected, sets focus to the failing
        // field and shows at most one message.
        QCOMPARE(svc.validate(card, e, focus), message.isEmpty());
        QCOMPARE(focus, field);
        QCOMPARE(p.texts(), message.isEmpty() ? QStringList() : QStringList{message});
        // On success the card, name and payroll have been trimmed in place.
        if (message.isEmpty()) {
            QCOMPARE(card, QString("42"));
            QCOMPARE(e.Name, QString("Ana"));
            QCOMPARE(e.ID2, QString("15"));
        }
    }

    void displayTexts_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<int>("digits");
        QTest::addColumn<bool>("format");
        QTest::addColumn<QString>("shown");
        // With formatting on, the stored 15 digits are cut to IDDigits, so 42 becomes 00042; with
        // formatting off, the leading zeros go.
        QTest::newRow("padded to 5") << k42 << 5 << true << "00042";
        QTest::newRow("plain") << k42 << 5 << false << "42";
        // A card wider than IDDigits is shown whole and never truncated.
        QTest::newRow("wider than digits") << "000000001234567" << 5 << true << "1234567";
    }
    void displayTexts()
    {
        QFETCH(QString, stored);
        QFETCH(int, digits);
        QFETCH(bool, format);
        QFETCH(QString, shown);
        core::Settings settings;
        settings.IDDigits = digits;
        settings.IDFormat = format;
        core::ConfigOptions config;
        ScriptedPrompter p;
        QCOMPARE(Employees(p, 1, settings, config).cardText(stored), shown);
    }

    void privilegesText()
    {
        QCOMPARE(Employees::privilegesText(false, false, false, false), QString());
        // Set flags are joined with / in a fixed order; here the second and third are skipped.
        QCOMPARE(Employees::privilegesText(true, false, false, true), QString("Entrar/Reponer"));
        QCOMPARE(Employees::privilegesText(true, true, true, true), QString("Entrar/Salir/Asistir/Reponer"));
    }

    void saveAddsModifiesAndRefusesDuplicates_data() { engines(); }
    void saveAddsModifiesAndRefusesDuplicates()
    {
        QFETCH(TempInstallation::Engine, engine);
        open(engine);
        ScriptedPrompter p;
        Employees svc = service(p);
        Employee e = sample();
        e.DepID = 1;
        e.Extra = 2;
        e.PrivCheck = true;
        // Adding with card 42 stores it padded, as k42, in e.ID.
        QVERIFY(svc.save(e, true, "42").isSaved());
        QCOMPARE(e.ID, k42);
        // Full is quoted through the dialect; it is built as name, space, Pat, space, Mat, so
        // empty Pat and Mat leave two trailing spaces.
        QCOMPARE(value(QStringLiteral("SELECT %1 FROM Emplea WHERE ID = ?")
                           .arg(storage::Database::dialect().id("Full")),
                       {k42})
                     .toString(),
                 QString("Ana  "));
        // An empty Pat is stored as NULL, not as an empty string.
        QCOMPARE(value("SELECT Pat FROM Emplea WHERE ID = ?", {k42}).isNull(), true);
        QCOMPARE(value("SELECT Emp FROM Emplea WHERE ID = ?", {k42}).toInt(), 1);

        // The same card typed another way, from another division, is the same employee.
        Employees other = service(p, 2);
        Employee dup = sample(QStringLiteral("Otro"));
        dup.Normal = 3;
        // 0042 pads to the same k42, and card uniqueness ignores division, so the save is refused
        // with focus on Card and exactly one message.
        QCOMPARE(other.save(dup, true, "0042"),
                 SaveOutcome<Employees::Field>::refused(Employees::Field::Card));
        QCOMPARE(p.texts(),
                 QStringList{"Error: Ya existe un empleado con el número de tarjeta seleccionado."});
        QCOMPARE(count("SELECT COUNT(*) FROM Emplea"), 1);

        // Modify: surnames, no department, list shows names.
        e.Pat = QStringLiteral("Ruiz");
        e.Mat = QStringLiteral("Soto");
        e.DepID.reset();
        // Modifying passes false and no card, and the key stays k42.
        QVERIFY(svc.save(e, false, QString()).isSaved());
        QCOMPARE(value(QStringLiteral("SELECT %1 FROM Emplea WHERE ID = ?")
                           .arg(storage::Database::dialect().id("Full")),
                       {k42})
                     .toString(),
                 QString("Ana Ruiz Soto"));
        QList<Employee> rows;
        // list joins the schedule and department names; with DepID reset, the department name
        // comes back empty.
        QVERIFY(svc.list(rows));
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows[0].NormalName, QString("Diurno"));
        QCOMPARE(rows[0].ExtraName, QString("Extra"));
        QCOMPARE(rows[0].DepName, QString());
        QVERIFY(rows[0].PrivCheck && !rows[0].PrivEnt);
        // Division 2's service lists nothing, though one employee exists in division 1.
        QVERIFY(other.list(rows));
        QVERIFY(rows.isEmpty());
    }

    void additionalFieldsAndPicture_data() { engines(); }
    void additionalFieldsAndPicture()
    {
        QFETCH(TempInstallation::Engine, engine);
        open(engine);
        QVERIFY(m_inst->exec("INSERT INTO Emplea (ID, Emp, ID2, Name, Normal, Add01, Add03, Picture) VALUES "
                             "(?, 1, '1', 'Ana', 1, 'oculto', 'viejo', ?)",
                             {k42, QByteArray("BMfoto")}));
        core::ConfigOptions config;
        // Only field 3 has a caption, so Add[0] is hidden and Add[2] is shown.
        config.EmpFldName[2] = QStringLiteral("Puesto");
        ScriptedPrompter p;
        Employees svc(p, 1, core::session().settings, config);
        Employee e;
        QVERIFY(svc.read(k42, e));
        QCOMPARE(e.Picture, QByteArray("BMfoto"));
        e.Add[0].clear(); // hidden field: left as stored
        e.Add[2] = QStringLiteral("  Jefe  ");
        // A cleared hidden field keeps its stored value, and a shown field is trimmed before it is
        // stored.
        QVERIFY(svc.save(e, false, QString()).isSaved());
        QCOMPARE(value("SELECT Add01 FROM Emplea WHERE ID = ?", {k42}).toString(), QString("oculto"));
        QCOMPARE(value("SELECT Add03 FROM Emplea WHERE ID = ?", {k42}).toString(), QString("Jefe"));
        // Photographs off: the stored one stays.
        QCOMPARE(value("SELECT Picture FROM Emplea WHERE ID = ?", {k42}).toByteArray(), QByteArray("BMfoto"));
        // Emptying a shown field clears it; photographs on with none chosen clears the picture.
        config.EmpPicture = true;
        e.Add[2] = QStringLiteral("  ");
        e.Picture.clear();
        QVERIFY(svc.save(e, false, QString()).isSaved());
        // A blank shown field is stored as NULL.
        QVERIFY(value("SELECT Add03 FROM Emplea WHERE ID = ?", {k42}).isNull());
        QVERIFY(value("SELECT Picture FROM Emplea WHERE ID = ?", {k42}).isNull());
    }

    void deleteRemovesTheEmployeesRowsOnly_data() { engines(); }
    void deleteRemovesTheEmployeesRowsOnly()
    {
        QFETCH(TempInstallation::Engine, engine);
        open(engine);
        // Both employees get one row in each dependent table, so the deletion of one can be
        // checked against the other.
        for (const QString& k : {k42, k7}) {
            QVERIFY(m_inst->exec("INSERT INTO Emplea (ID, Emp, ID2, Name, Normal) VALUES (?, 1, '1', 'X', 1)",
                                 {k}));
            QVERIFY(m_inst->exec(
                "INSERT INTO Event (ID, EvDate, EvTime, EvType) VALUES (?, '2024-03-04', '08:00:00', 1)",
                {k}));
            QVERIFY(m_inst->exec(
                "INSERT INTO Permiso (ID, Type, PrFrom, PrTo) VALUES (?, 3, '2024-03-05', '2024-03-05')",
                {k}));
            QVERIFY(m_inst->exec("INSERT INTO Proceso (ID, ProcDay) VALUES (?, '2024-03-04')", {k}));
        }
        // Five-digit formatting makes the confirmation name the card as 00042.
        core::session().settings.IDDigits = 5;
        core::session().settings.IDFormat = true;
        ScriptedPrompter p;
        Employees svc = service(p);
        QList<Employee> rows;
        QVERIFY(svc.list(rows));
        QCOMPARE(rows.size(), 2);
        // Listed in card order, k7 comes first, so rows[1] is k42.
        QCOMPARE(rows[0].ID, k7);
        // No answers are queued yet, and the first remove is declined with both employees kept.
        const Employee& target = rows[1];
        // Declined: nothing happens.
        QCOMPARE(svc.remove(target), RemoveOutcome::Declined);
        QCOMPARE(count("SELECT COUNT(*) FROM Emplea"), 2);
        p.clear();
        p.answers = {true};
        QStringList busy;
        // The busy callback is switched on before the deletion work and off after it.
        QCOMPARE(svc.remove(target, [&](bool on) { busy << (on ? "on" : "off"); }), RemoveOutcome::Removed);
        QCOMPARE(busy, QStringList({"on", "off"}));
        QCOMPARE(p.texts(),
                 QStringList{"Al eliminar el empleado serán eliminados sus eventos de tarjeta, permisos y "
                             "datos analizados.\r\n\r\n¿Está usted seguro en eliminar el empleado 00042?"});
        // Each table lost only k42's rows.
        for (const char* t : {"Emplea", "Event", "Permiso", "Proceso"}) {
            QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE ID = ?").arg(t), {k42}), 0);
            QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE ID = ?").arg(t), {k7}), 1);
        }
    }

    void deleteFailureLeavesEveryTable_data() { engines(); }
    void deleteFailureLeavesEveryTable()
    {
        QFETCH(TempInstallation::Engine, engine);
        open(engine);
        QVERIFY(m_inst->exec("INSERT INTO Emplea (ID, Emp, ID2, Name, Normal) VALUES (?, 1, '1', 'X', 1)",
                             {k42}));
        QVERIFY(m_inst->exec(
            "INSERT INTO Event (ID, EvDate, EvTime, EvType) VALUES (?, '2024-03-04', '08:00:00', 1)", {k42}));
        QVERIFY(m_inst->exec(
            "INSERT INTO Permiso (ID, Type, PrFrom, PrTo) VALUES (?, 3, '2024-03-05', '2024-03-05')", {k42}));
        // The third statement fails: the first two must be undone.
        QVERIFY(m_inst->exec("DROP TABLE Proceso"));
        ScriptedPrompter p;
        p.answers = {true, true, false}; // Yes, Retry once, then Cancel
        Employees svc = service(p);
        QList<Employee> rows;
        QVERIFY(svc.list(rows));
        // Failed comes after the confirmation, one retry and a declined second retry prompt, three
        // prompter entries in all.
        QCOMPARE(svc.remove(rows[0]), RemoveOutcome::Failed);
        QCOMPARE(p.entries.size(), 3);
        // The second entry is the retry prompt carrying the database error.
        QCOMPARE(p.entries[1].kind, QString("retry"));
        QVERIFY(p.entries[1].text.startsWith("Error: "));
        // Event and Permiso hold their rows again and the employee remains.
        QCOMPARE(count("SELECT COUNT(*) FROM Event"), 1);
        QCOMPARE(count("SELECT COUNT(*) FROM Permiso"), 1);
        QCOMPARE(count("SELECT COUNT(*) FROM Emplea"), 1);
    }
};

QTEST_GUILESS_MAIN(TestEmployees)
#include "tst_employees.moc"
