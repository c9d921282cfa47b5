/*
 * Tests the console program's user accounts, divisions and permission levels by running it through
 * runCli against temporary SQLite installations. initTestCase builds one shared installation with
 * a user of each level from 5 down to 1 and a division. levelsHoldForEveryCommand and then
 * refusedCommandsChangedNothing run against it. QTest runs the slots in declaration order, so the
 * second test sees whatever the table test left behind. The remaining tests each build their own
 * installation, and every installation is followed by Database::closeAll before the console is run
 * on it.
 */
#include "storage/database.h"
#include "storage/passwordhash.h"
#include "support/clirun.h"
#include "support/tempinstallation.h"

#include <QSettings>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

using namespace marcora;
using test::CliRun;
using test::runCli;
using test::TempInstallation;

namespace {
// Fragment of the refusal message on standard error. A lower user's run must contain it and an
// allowed user's run must not.
const char* const kRefused = "no tiene derechos para esta orden";

// The login name of the user of `level` in the installation of levelsHoldForEveryCommand.
QString userOf(int level)
{
    // Level 5 is "jefe", the account named by the "usuarios contrasena" row and by
    // infoChecksThePassword. Levels 1 to 4 become "nivel1" to "nivel4".
    return level == 5 ? QStringLiteral("jefe") : QStringLiteral("nivel%1").arg(level);
}
QByteArray passwordOf(int level)
{
    // The trailing newline ends the line read from standard input. In levelsHoldForEveryCommand
    // the row's input follows it, so level 4 with "Otra-1\n" feeds "Clave-4\nOtra-1\n".
    return QStringLiteral("Clave-%1\n").arg(level).toUtf8();
}
} // namespace

class TestCliUsuarios : public QObject
{
    Q_OBJECT

    // One installation with a user of every level and a division, shared by the table below.
    std::unique_ptr<TempInstallation> m_levels;
    // Holds paths passed as file arguments. No file is ever created here, and
    // refusedCommandsChangedNothing checks that r.sqlite stays absent.
    QTemporaryDir m_files;

private slots:
    void initTestCase()
    {
        m_levels = std::make_unique<TempInstallation>(TempInstallation::Engine::SQLite);
        QVERIFY2(m_levels->ok(), qPrintable(m_levels->error()));
        storage::Database::closeAll();
        // Each user is added without --usuario. Adding from 5 downwards makes the first account,
        // which usersAreAddedAndResetFromStandardInput shows becomes an administrator whatever
        // level is asked, the level-5 one anyway.
        for (int level = 5; level >= 1; --level) {
            const CliRun r = runCli(*m_levels,
                                    {"usuarios", "agregar", userOf(level), "--nivel", QString::number(level),
                                     "--nombre-completo", userOf(level)},
                                    passwordOf(level));
            QVERIFY2(r.code == 0, qPrintable(r.err));
        }
        // The only division, so it gets id 1. That id is passed as --division 1 below and appears
        // in the listing expected by refusedCommandsChangedNothing.
        const CliRun r = runCli(*m_levels, {"divisiones", "agregar", "Norte"});
        QVERIFY2(r.code == 0, qPrintable(r.err));
    }
    void cleanupTestCase() { m_levels.reset(); }

    // With --usuario every command asks the level the windows ask for the same work: the user
    // one level below is refused before anything is done, the user of that level is not.
    void levelsHoldForEveryCommand_data()
    {
        QTest::addColumn<QStringList>("args");
        // The lowest level allowed to run the command. A row of level 1 has no lower user to
        // refuse.
        QTest::addColumn<int>("level");
        QTest::addColumn<QByteArray>("input"); // read after the login's password
        // Rows with false are only tried as the lower user. Their commands add, change, replace or
        // write something, and refusedCommandsChangedNothing relies on none of that having
        // happened in the shared installation.
        QTest::addColumn<bool>("runAllowed");  // also run it as a user of that level
        // Never created, so an allowed run of restaurar, migrar or the importers fails on the
        // file. The allowed check only requires that no refusal or login error appears, not
        // success.
        const QString file = m_files.filePath("no-existe.txt");
        QTest::newRow("usuarios agregar")
            << QStringList{"usuarios", "agregar", "intruso", "--nivel", "5", "--nombre-completo", "Intruso"}
            << 5 << QByteArray("Otra-1\n") << false;
        QTest::newRow("usuarios contrasena")
            << QStringList{"usuarios", "contrasena", "jefe"} << 5 << QByteArray("Otra-1\n") << false;
        QTest::newRow("usuarios listar") << QStringList{"usuarios", "listar"} << 5 << QByteArray() << true;
        QTest::newRow("restaurar") << QStringList{"restaurar", file, "--reemplazar"} << 5 << QByteArray()
                                   << true;
        QTest::newRow("respaldar") << QStringList{"respaldar", m_files.filePath("r.sqlite")} << 5
                                   << QByteArray() << false;
        QTest::newRow("migrar") << QStringList{"migrar", file} << 5 << QByteArray() << true;
        QTest::newRow("demo") << QStringList{"demo", "--empleados", "1", "--dias", "1", "--reemplazar"} << 5
                              << QByteArray() << false;
        QTest::newRow("bitacora") << QStringList{"bitacora", "--desde", "01/01/2020", "--hasta", "01/01/2020"}
                                  << 5 << QByteArray() << true;
        QTest::newRow("divisiones agregar")
            << QStringList{"divisiones", "agregar", "Sur"} << 5 << QByteArray() << false;
        QTest::newRow("divisiones eliminar")
            << QStringList{"divisiones", "eliminar", "1"} << 5 << QByteArray() << false;
        QTest::newRow("divisiones listar")
            << QStringList{"divisiones", "listar"} << 1 << QByteArray() << true;
        QTest::newRow("importar-reloj") << QStringList{"importar-reloj", file} << 2 << QByteArray() << true;
        QTest::newRow("importar-empleados")
            << QStringList{"importar-empleados",      file,        "--informe",
                           m_files.filePath("i.txt"), "--horario", "X"}
            << 2 << QByteArray() << true;
        QTest::newRow("inhabiles agregar")
            << QStringList{"inhabiles", "agregar", "01/05", "Trabajo"} << 3 << QByteArray() << false;
        QTest::newRow("inhabiles eliminar")
            << QStringList{"inhabiles", "eliminar", "01/05"} << 3 << QByteArray() << true;
        QTest::newRow("inhabiles listar") << QStringList{"inhabiles", "listar"} << 1 << QByteArray() << true;
        QTest::newRow("permisos agregar")
            << QStringList{"permisos", "agregar",    "--tarjeta", "1",          "--tipo",   "3",
                           "--desde",  "01/03/2024", "--hasta",   "05/03/2024", "--nombre", "Vacaciones"}
            << 3 << QByteArray() << false;
        QTest::newRow("permisos eliminar")
            << QStringList{"permisos", "eliminar", "--tarjeta",  "1",       "--tipo",
                           "3",        "--desde",  "01/03/2024", "--hasta", "05/03/2024"}
            << 3 << QByteArray() << true;
        QTest::newRow("info") << QStringList{"info"} << 1 << QByteArray() << true;
    }
    void levelsHoldForEveryCommand()
    {
        QFETCH(QStringList, args);
        QFETCH(int, level);
        QFETCH(QByteArray, input);
        QFETCH(bool, runAllowed);
        // Global options go before the command; division 1 is "Norte" from initTestCase.
        const QStringList global{"--division", "1", "--usuario"};
        // For the "importar-reloj" row (level 2), nivel1 logs in with "Clave-1\n" and must be
        // refused; then nivel2 runs it.
        if (level > 1) {
            const CliRun r = runCli(*m_levels, global + QStringList{userOf(level - 1)} + args,
                                    passwordOf(level - 1) + input);
            // A refusal exits with 1 and names the user, as in "El usuario nivel1 (", next to the
            // refusal text.
            QCOMPARE(r.code, 1);
            QVERIFY2(r.err.contains(QStringLiteral("El usuario %1 (").arg(userOf(level - 1))) &&
                         r.err.contains(kRefused),
                     qPrintable(r.err));
        }
        if (runAllowed) {
            const CliRun r =
                runCli(*m_levels, global + QStringList{userOf(level)} + args, passwordOf(level) + input);
            // The exit code is not checked here. A run refused for a missing file is still an
            // allowed run.
            QVERIFY2(!r.err.contains(kRefused) && !r.err.contains("Usuario o contraseña incorrectos"),
                     qPrintable(r.err));
        }
    }

    // Nothing a refused user asked for happened.
    void refusedCommandsChangedNothing()
    {
        // "intruso" appears only if the refused "usuarios agregar" row had added it.
        CliRun r = runCli(*m_levels, {"usuarios", "listar"});
        QVERIFY2(r.code == 0, qPrintable(r.err));
        QVERIFY2(!r.out.contains("intruso"), qPrintable(r.out));
        r = runCli(*m_levels, {"divisiones", "listar"});
        // Only Norte remains, so "divisiones agregar Sur" and "divisiones eliminar 1" did nothing.
        // The two empty fields are the full name and data, which divisionsAreAddedAndListed fills.
        QCOMPARE(r.out, QString("1\tNorte\t\t\n"));
        // The refused respaldar must not have written its backup file.
        QVERIFY(!QFile::exists(m_files.filePath("r.sqlite")));
    }

    // info checks the password like every other command.
    void infoChecksThePassword()
    {
        // A wrong password exits with 1 before any information is printed.
        CliRun r = runCli(*m_levels, {"--usuario", "jefe", "info"}, "mala\n");
        QCOMPARE(r.code, 1);
        QVERIFY2(r.err.contains("Usuario o contraseña incorrectos."), qPrintable(r.err));
        QVERIFY2(!r.out.contains("Número de sesión"), qPrintable(r.out));
        r = runCli(*m_levels, {"--usuario", "nivel1", "info"}, passwordOf(1));
        QVERIFY2(r.code == 0, qPrintable(r.err));
        QVERIFY(r.out.contains("Esquema: actual"));
    }

    // An installation may ask every console run for its user (once there are users at all).
    void installationCanRequireTheUser()
    {
        TempInstallation inst(TempInstallation::Engine::SQLite);
        QVERIFY2(inst.ok(), qPrintable(inst.error()));
        storage::Database::closeAll();
        // Run on an existing installation without --usuario, before any account exists.
        CliRun r = runCli(inst, {"instalar", "--exigir-usuario"});
        QVERIFY2(r.code == 0, qPrintable(r.err));
        QVERIFY(r.out.contains("La consola exige --usuario en cada orden."));
        // Without accounts there is nobody to name, as in the windows.
        r = runCli(inst, {"usuarios", "agregar", "jefe", "--nombre-completo", "Jefe"}, "Clave-5\n");
        QVERIFY2(r.code == 0, qPrintable(r.err));

        // Once an account exists, even info and a password reset are refused without --usuario.
        // "Otra-1\n" would only be read if a command got past the check.
        for (const QStringList& args : {QStringList{"divisiones", "listar"}, QStringList{"info"},
                                        QStringList{"usuarios", "contrasena", "jefe"}}) {
            r = runCli(inst, args, "Otra-1\n");
            QCOMPARE(r.code, 1);
            QVERIFY2(r.err.contains("Esta instalación exige --usuario NOMBRE en cada orden de la consola."),
                     qPrintable(r.err));
        }
        r = runCli(inst, {"--usuario", "jefe", "divisiones", "listar"}, "Clave-5\n");
        QVERIFY2(r.code == 0, qPrintable(r.err));
        // instalar on it is an administrator's change too.
        r = runCli(inst, {"instalar", "--alias", "Otra"});
        // Refused without a user, and the settings file gains no alias key, so the refusal wrote
        // nothing.
        QCOMPARE(r.code, 1);
        QVERIFY(!QSettings(inst.settingsPath(), QSettings::IniFormat).contains("Aliases/Otra/Path"));
        // With jefe's login, instalar is accepted again.
        r = runCli(inst, {"--usuario", "jefe", "instalar", "--exigir-usuario"}, "Clave-5\n");
        QVERIFY2(r.code == 0, qPrintable(r.err));
    }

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
        // A second "ana" exits with 1 and the duplicate-name error.
        r = runCli(inst, {"usuarios", "agregar", "ana", "--nivel", "1", "--nombre-completo", "Ana"}, "x\n");
        QCOMPARE(r.code, 1);
        QVERIFY(r.err.contains("Error: Ya existe un usuario con el nombre seleccionado."));
        r = runCli(inst, {"usuarios", "listar"});
        // Sorted by login, one line each: login, full name, then level number and label. "Jefe"
        // asked for level 2 but is stored as "jefe" at level 5.
        QCOMPARE(r.out, QString("ana\tAna\t1: Lectura\njefe\tJefe de Personal\t5: Administrador\n"));

        // A forgotten administrator password is replaced.
        r = runCli(inst, {"usuarios", "contrasena", "JEFE"}, "Nueva-2\n");
        QVERIFY2(r.code == 0, qPrintable(r.err));
        // An unknown account and an empty standard input both exit with 1.
        r = runCli(inst, {"usuarios", "contrasena", "nadie"}, "x\n");
        QCOMPARE(r.code, 1);
        r = runCli(inst, {"usuarios", "contrasena", "ana"}, "");
        QCOMPARE(r.code, 1);

        // Reads the table directly through the test process's own connection.
        QSqlQuery q(storage::Database::connection());
        // Ordered by UName, so hashes[0] is ana's and hashes[1] is jefe's.
        QVERIFY(q.exec("SELECT UName, UPass FROM Users ORDER BY UName"));
        QStringList hashes;
        while (q.next()) {
            const QString pass = q.value(1).toString();
            // Passwords are stored only as Argon2id encoded hashes, never as the typed text.
            QVERIFY2(pass.startsWith("$argon2id$"), qPrintable(pass));
            hashes << pass;
        }
        QCOMPARE(hashes.size(), 2);
        QVERIFY(storage::PasswordHash::verify(hashes[1], "Nueva-2"));
        // After the reset the first password no longer verifies.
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
        // Short names are compared ignoring case, so "NORTE" clashes with "Norte" and exits with
        // 1.
        r = runCli(inst, {"divisiones", "agregar", "NORTE"});
        QCOMPARE(r.code, 1);
        QVERIFY(r.err.contains("Error: Ya existe una división con el nombre corto seleccionado."));
        r = runCli(inst, {"divisiones", "agregar", "UnNombreDemasiadoLargo"});
        // The overlong short name exits with 2, not with the 1 of the duplicate, and adds nothing.
        QCOMPARE(r.code, 2);
        r = runCli(inst, {"divisiones", "listar"});
        // Listing fields are id, short name, full name and data, separated by tabs.
        QCOMPARE(r.out, QString("1\tNorte\tDivisión Norte\tP1\n"));
    }
};

QTEST_MAIN(TestCliUsuarios)
#include "tst_cli_usuarios.moc"
