#include "storage/database.h"
#include "storage/passwordhash.h"
#include "support/clirun.h"
#include "support/tempinstallation.h"

#include <QSqlQuery>
#include <QTest>

using namespace marcora;
using test::CliRun;
using test::runCli;
using test::TempInstallation;

class TestCliUsuarios : public QObject
{
    Q_OBJECT

private slots:
    void usersAreAddedAndResetFromStandardInput()
    {
        TempInstallation inst(TempInstallation::Engine::SQLite);
        QVERIFY2(inst.ok(), qPrintable(inst.error()));
        storage::Database::closeAll();
        // The first user becomes an administrator whatever level was asked.
        CliRun r = runCli(
            inst, {"usuarios", "agregar", "Jefe", "--nivel", "2", "--nombre-completo", "Jefe de Personal"},
            "Primera1\n");
        QVERIFY2(r.code == 0, qPrintable(r.err));
        r = runCli(inst, {"usuarios", "agregar", "ana", "--nivel", "1", "--nombre-completo", "Ana"}, "x\n");
        QVERIFY2(r.code == 0, qPrintable(r.err));
        r = runCli(inst, {"usuarios", "agregar", "ana", "--nivel", "1", "--nombre-completo", "Ana"}, "x\n");
        QCOMPARE(r.code, 1);
        QVERIFY(r.err.contains("Error: Ya existe un usuario con el nombre seleccionado."));
        r = runCli(inst, {"usuarios", "listar"});
        QCOMPARE(r.out, QString("ana\tAna\t1: Lectura\njefe\tJefe de Personal\t5: Administrador\n"));

        // A forgotten administrator password is replaced.
        r = runCli(inst, {"usuarios", "contrasena", "JEFE"}, "Nueva-2\n");
        QVERIFY2(r.code == 0, qPrintable(r.err));
        r = runCli(inst, {"usuarios", "contrasena", "nadie"}, "x\n");
        QCOMPARE(r.code, 1);
        r = runCli(inst, {"usuarios", "contrasena", "ana"}, "");
        QCOMPARE(r.code, 1);

        QSqlQuery q(storage::Database::connection());
        QVERIFY(q.exec("SELECT UName, UPass FROM Users ORDER BY UName"));
        QStringList hashes;
        while (q.next()) {
            const QString pass = q.value(1).toString();
            QVERIFY2(pass.startsWith("$argon2id$"), qPrintable(pass));
            hashes << pass;
        }
        QCOMPARE(hashes.size(), 2);
        QVERIFY(storage::PasswordHash::verify(hashes[1], "Nueva-2"));
        QVERIFY(!storage::PasswordHash::verify(hashes[1], "Primera1"));
        QVERIFY(storage::PasswordHash::verify(hashes[0], "x"));
    }

    void divisionsAreAddedAndListed()
    {
        TempInstallation inst(TempInstallation::Engine::SQLite);
        QVERIFY2(inst.ok(), qPrintable(inst.error()));
        storage::Database::closeAll();
        CliRun r = runCli(
            inst, {"divisiones", "agregar", "Norte", "--nombre-completo", "División Norte", "--datos", "P1"});
        QVERIFY2(r.code == 0, qPrintable(r.err));
        r = runCli(inst, {"divisiones", "agregar", "NORTE"});
        QCOMPARE(r.code, 1);
        QVERIFY(r.err.contains("Error: Ya existe una división con el nombre corto seleccionado."));
        r = runCli(inst, {"divisiones", "agregar", "UnNombreDemasiadoLargo"});
        QCOMPARE(r.code, 2);
        r = runCli(inst, {"divisiones", "listar"});
        QCOMPARE(r.out, QString("1\tNorte\tDivisión Norte\tP1\n"));
    }
};

QTEST_MAIN(TestCliUsuarios)
#include "tst_cli_usuarios.moc"
