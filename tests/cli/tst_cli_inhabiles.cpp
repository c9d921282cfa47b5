/*
 * Drives the console's `inhabiles` command (add, list and remove non-working days) for division 1
 * of a fresh SQLite installation. Two divisions are created and a 25/12 row is planted for `Emp`
 * 2, so the final count shows that each command touches only the division given with --division.
 * Each runCli call starts a separate process and is checked through its exit code and its two
 * streams. A direct query closes the test.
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

class TestCliInhabiles : public QObject
{
    Q_OBJECT

private slots:
    void nonWorkingDaysAreScripted()
    {
        TempInstallation inst(TempInstallation::Engine::SQLite);
        QVERIFY2(inst.ok(), qPrintable(inst.error()));
        // The two inserts create the divisions; the planted holiday row uses `Emp` 2, so division
        // 1 starts with no days of its own.
        QVERIFY(inst.exec("INSERT INTO Empresa (Name) VALUES ('Norte')"));
        QVERIFY(inst.exec("INSERT INTO Empresa (Name) VALUES ('Sur')"));
        QVERIFY(inst.exec(
            "INSERT INTO Inhabil (Emp, InhDay, InhMonth, Name, Obliga) VALUES (2, 25, 12, 'Navidad', 1)"));
        // The test's own connections are closed before the console processes open the same
        // database; the query at the end asks for a connection again.
        storage::Database::closeAll();
        // --division is a global option and must come before the command name. Every call below
        // reuses this prefix.
        const QStringList one{"--division", "1", "inhabiles"};

        CliRun r = runCli(inst, one + QStringList{"agregar", "25/12", "Navidad", "--obligatorio"});
        QVERIFY2(r.code == 0, qPrintable(r.err));
        r = runCli(inst, one + QStringList{"agregar", "1/5", "Día del Trabajo"});
        QVERIFY2(r.code == 0, qPrintable(r.err));
        // 29/02 is accepted because a holiday is stored as a day and a month with no year, so a
        // leap day is always a valid date.
        r = runCli(inst, one + QStringList{"agregar", "29/02", "Bisiesto"});
        QVERIFY2(r.code == 0, qPrintable(r.err));
        // The editor's refusals, in its order.
        r = runCli(inst, one + QStringList{"agregar", "25/12", "Otra"});
        QCOMPARE(r.code, 1);
        QVERIFY2(r.err.contains("Error: Ya existe un día inhábil dado de alta con la fecha seleccionada"),
                 qPrintable(r.err));
        // This date is also a duplicate, but the blank name is what gets reported, so the name is
        // checked before the duplicate date.
        r = runCli(inst, one + QStringList{"agregar", "25/12", "  "});
        QCOMPARE(r.code, 1);
        QVERIFY(r.err.contains("Error: Suministre un nombre corto para el día festivo."));
        // A date that does not exist (April has 30 days) and a 31-character name are usage errors,
        // exit 2, not refusals with exit 1.
        QCOMPARE(runCli(inst, one + QStringList{"agregar", "31/04", "Nada"}).code, 2);
        QCOMPARE(runCli(inst, one + QStringList{"agregar", "1/1", QString(31, 'x')}).code, 2);

        r = runCli(inst, one + QStringList{"listar"});
        // The rows are ordered by month and then day, not in the order they were added, and days
        // and months are padded to two digits.
        QCOMPARE(r.out, QString("29/02\tBisiesto\tno obligatorio\n01/05\tDía del Trabajo\tno obligatorio\n"
                                "25/12\tNavidad\tobligatorio\n"));

        // Removing asks; without --si nothing goes. The date names one day: another of the same
        // name stays.
        QVERIFY(runCli(inst, one + QStringList{"agregar", "24/12", "Navidad"}).code == 0);
        // Without --si the confirmation question goes to standard error and the run ends with exit
        // 1, removing nothing.
        r = runCli(inst, one + QStringList{"eliminar", "25/12"});
        QCOMPARE(r.code, 1);
        QVERIFY(r.err.contains("Está usted seguro en eliminar el día inhábil: Navidad?"));
        // --si is a global option, so it goes before --division.
        r = runCli(inst, QStringList{"--si"} + one + QStringList{"eliminar", "25/12"});
        QVERIFY2(r.code == 0, qPrintable(r.err));
        QVERIFY(r.out.contains("Día inhábil eliminado: 25/12\tNavidad"));
        QCOMPARE(runCli(inst, one + QStringList{"listar"}).out,
                 QString("29/02\tBisiesto\tno obligatorio\n01/05\tDía del Trabajo\tno obligatorio\n"
                         "24/12\tNavidad\tno obligatorio\n"));
        // Even with --si, a date that names no holiday is a failure, exit 1.
        QCOMPARE(runCli(inst, QStringList{"--si"} + one + QStringList{"eliminar", "23/12"}).code, 1);

        // Only one 25/12 row may remain in the whole table, which is the one planted for the other
        // division.
        QSqlQuery q(storage::Database::connection());
        QVERIFY(q.exec("SELECT COUNT(*) FROM Inhabil WHERE InhDay = 25 AND InhMonth = 12") && q.next());
        QCOMPARE(q.value(0).toInt(), 1); // the other division's
    }
};

QTEST_GUILESS_MAIN(TestCliInhabiles)
#include "tst_cli_inhabiles.moc"
