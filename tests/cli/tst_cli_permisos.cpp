/*
 * Drives the console's `permisos` command for division 1 through add, list and remove calls,
 * checking each refusal message and exit code. Employees 1 and 2 belong to division 1 and employee
 * 500 to division 2. The add lambda prefixes every call with the division and the `agregar`
 * subcommand. A final count on the Permiso table confirms what the commands stored.
 */
#include "storage/database.h"
#include "support/clirun.h"
#include "support/tempinstallation.h"

#include <QSqlQuery>
#include <QTest>

using namespace marcora;
using test::CliRun;
using test::runCli;
using test::TempInstallation;

class TestCliPermisos : public QObject
{
    Q_OBJECT

private slots:
    void permitsAreScripted()
    {
        TempInstallation inst(TempInstallation::Engine::SQLite);
        QVERIFY2(inst.ok(), qPrintable(inst.error()));
        QVERIFY(inst.exec("INSERT INTO Empresa (Name) VALUES ('Norte')"));
        QVERIFY(inst.exec("INSERT INTO Empresa (Name) VALUES ('Sur')"));
        // Card numbers are stored as 15-digit zero-padded text; listings show them with five
        // digits, such as 00001.
        QVERIFY(inst.exec("INSERT INTO Emplea (ID, Emp, Name) VALUES ('000000000000001', 1, 'Uno')"));
        QVERIFY(inst.exec("INSERT INTO Emplea (ID, Emp, Name) VALUES ('000000000000002', 1, 'Dos')"));
        QVERIFY(inst.exec("INSERT INTO Emplea (ID, Emp, Name) VALUES ('000000000000500', 2, 'Otro')"));
        storage::Database::closeAll();
        const QStringList cmd{"--division", "1", "permisos"};
        // Each call to `add` starts a separate console process with the given options appended.
        auto add = [&](const QStringList& more) { return runCli(inst, cmd + QStringList{"agregar"} + more); };

        CliRun r = add({"--tarjeta", "1", "--tipo", "7", "--desde", "10/03/2025", "--hasta", "12/03/2025",
                        "--nombre", "Verano", "--autoriza", "Jefe"});
        QVERIFY2(r.code == 0, qPrintable(r.err));
        // One-day types need no end; an overlapping day is refused, the next is not.
        r = add({"--tarjeta", "1", "--tipo", "1", "--desde", "12/03/2025", "--nombre", "Tarde"});
        QCOMPARE(r.code, 1);
        QVERIFY(r.err.contains(
            "Error: Ya existe en la base de datos un permiso para este empleado con fechas que se "
            "cruzan con las del permiso que se desea agregar."));
        r = add({"--tarjeta", "1", "--tipo", "1", "--desde", "13/03/2025", "--nombre", "Tarde"});
        QVERIFY2(r.code == 0, qPrintable(r.err));
        // An end date earlier than the start is refused with exit 1.
        r = add({"--tarjeta", "2", "--tipo", "7", "--desde", "20/03/2025", "--hasta", "10/03/2025",
                 "--nombre", "X"});
        QCOMPARE(r.code, 1);
        QVERIFY(
            r.err.contains("Error: La fecha de finalización del período es superior a la fecha de inicio."));
        // For card 0 and for card 99, which no employee has, only the message is checked, not the
        // exit code.
        r = add(
            {"--tarjeta", "0", "--tipo", "3", "--desde", "1/3/2025", "--hasta", "1/3/2025", "--nombre", "X"});
        QVERIFY(r.err.contains("Error: Suministre un valor válido para el número de tarjeta."));
        r = add({"--tarjeta", "99", "--tipo", "3", "--desde", "1/3/2025", "--hasta", "1/3/2025", "--nombre",
                 "X"});
        QVERIFY(r.err.contains(
            "Error: No existe en la base de datos ninguna tarjeta con el número suministrado"));
        // Another division's card is accepted.
        r = add({"--tarjeta", "500", "--tipo", "5", "--desde", "1/3/2025", "--hasta", "2/3/2025", "--nombre",
                 "Gripe"});
        QVERIFY2(r.code == 0, qPrintable(r.err));
        // A type of 8, a type 3 permit with no --hasta, and a six-digit card number are all usage
        // errors, exit 2. Type 3 needs an end date, while type 1 does not.
        QCOMPARE(add({"--tarjeta", "1", "--tipo", "8", "--desde", "1/3/2025", "--nombre", "X"}).code, 2);
        QCOMPARE(add({"--tarjeta", "1", "--tipo", "3", "--desde", "1/3/2025", "--nombre", "X"}).code, 2);
        QCOMPARE(add({"--tarjeta", "123456", "--tipo", "1", "--desde", "1/3/2025", "--nombre", "X"}).code, 2);

        r = runCli(inst, cmd + QStringList{"listar"});
        // Card 500 is missing from this list because its employee is in division 2. A one-day
        // permit shows the same date in both columns. The type 1 row comes first although its date
        // is later, so rows are not ordered by start date. The last two columns (authoriser and
        // reference) may be empty.
        QCOMPARE(r.out, QString("00001\t1\tEnt. después de hora\t13/03/2025\t13/03/2025\tTarde\t\t\n"
                                "00001\t7\tVacaciones\t10/03/2025\t12/03/2025\tVerano\tJefe\t\n"));
        // Naming the card explicitly lists the other division's permit.
        r = runCli(inst, cmd + QStringList{"listar", "--tarjeta", "500"});
        QCOMPARE(r.out, QString("00500\t5\tIncapacidad\t01/03/2025\t02/03/2025\tGripe\t\t\n"));

        // Removal needs the exact period: 10/03 to 11/03 matches nothing, so the run fails with
        // exit 1 even with --si.
        r = runCli(inst, QStringList{"--si"} + cmd +
                             QStringList{"eliminar", "--tarjeta", "1", "--tipo", "7", "--desde", "10/03/2025",
                                         "--hasta", "11/03/2025"});
        QCOMPARE(r.code, 1);
        r = runCli(inst, QStringList{"--si"} + cmd +
                             QStringList{"eliminar", "--tarjeta", "1", "--tipo", "7", "--desde", "10/03/2025",
                                         "--hasta", "12/03/2025"});
        QVERIFY2(r.code == 0, qPrintable(r.err));
        // With --si the question is still written to standard error, with both dates spelled out
        // in long form.
        QVERIFY(r.err.contains(
            "Está usted seguro en eliminar el permiso del empleado 00001 del lunes 10 de marzo de "
            "2025 al miércoles 12 de marzo de 2025?"));
        QSqlQuery q(storage::Database::connection());
        QVERIFY(q.exec("SELECT COUNT(*) FROM Permiso") && q.next());
        // Three permits were added and one removed, which leaves two.
        QCOMPARE(q.value(0).toInt(), 2);
    }
};

QTEST_GUILESS_MAIN(TestCliPermisos)
#include "tst_cli_permisos.moc"
