/*
 * Runs the command-line program as a separate process against a temporary SQLite installation and
 * checks its exit codes, error texts and listings. A helper starts the program with the
 * installation's settings file, feeds it standard input and collects both output streams. One test
 * adds users, refuses a duplicate, lists the users and resets passwords, then reads the stored
 * hashes straight from the database. The other test adds and lists divisions.
 */
#include "storage/passwordhash.h"
#include "storage/database.h"
#include "support/tempinstallation.h"

#include <QProcess>
#include <QSqlQuery>
#include <QTest>

using namespace marcora;
using test::TempInstallation;

namespace {
struct Run
{
    int code;
    QString out;
    QString err;
};

// Standard input is closed after writing, so a program reading a password sees end of input
// instead of waiting; the wait is capped at 60 seconds.
Run cli(const TempInstallation& inst, const QStringList& args, const QByteArray& input = {})
{
    QProcess p;
    p.start(QStringLiteral(MARCORA_BIN_DIR "/marcora-cli"), QStringList{"--settings", inst.settingsPath()} + args);
    p.write(input);
    p.closeWriteChannel();
    p.waitForFinished(60000);
    return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()), QString::fromUtf8(p.readAllStandardError())};
}
} // namespace

class TestCliUsuarios : public QObject
{
    Q_OBJECT

private slots:
    void usersAreAddedAndResetFromStandardInput()
    {
        TempInstallation inst(TempInstallation::Engine::SQLite);
        QVERIFY2(inst.ok(), qPrintable(inst.error()));
        // This process closes its own connections before the child processes work on the same
        // database.
        storage::Database::closeAll();
        // The first user becomes an administrator whatever level was asked.
        Run r = cli(inst, {"usuarios", "agregar", "Jefe", "--nivel", "2", "--nombre-completo", "Jefe de Personal"},
                    "Primera1\n");
        QVERIFY2(r.code == 0, qPrintable(r.err));
        r = cli(inst, {"usuarios", "agregar", "ana", "--nivel", "1", "--nombre-completo", "Ana"}, "x\n");
        QVERIFY2(r.code == 0, qPrintable(r.err));
        r = cli(inst, {"usuarios", "agregar", "ana", "--nivel", "1", "--nombre-completo", "Ana"}, "x\n");
        // A second add with the same name is refused with exit code 1.
        QCOMPARE(r.code, 1);
        QVERIFY(r.err.contains("Error: Ya existe un usuario con el nombre seleccionado."));
        r = cli(inst, {"usuarios", "listar"});
        // Names come back lower-cased and sorted, and Jefe is listed at level 5 although level 2
        // was asked.
        QCOMPARE(r.out, QString("ana\tAna\t1: Lectura\njefe\tJefe de Personal\t5: Administrador\n"));

        // A forgotten administrator password is replaced.
        r = cli(inst, {"usuarios", "contrasena", "JEFE"}, "Nueva-2\n");
        // The upper-case JEFE found the user stored as jefe.
        QVERIFY2(r.code == 0, qPrintable(r.err));
        // An unknown user ends with exit code 1, and so does an empty standard input below.
        r = cli(inst, {"usuarios", "contrasena", "nadie"}, "x\n");
        QCOMPARE(r.code, 1);
        r = cli(inst, {"usuarios", "contrasena", "ana"}, "");
        QCOMPARE(r.code, 1);

        QSqlQuery q(storage::Database::connection());
        // Ordering by UName puts ana at index 0 and jefe at index 1.
        QVERIFY(q.exec("SELECT UName, UPass FROM Users ORDER BY UName"));
        QStringList hashes;
        while (q.next()) {
            const QString pass = q.value(1).toString();
            QVERIFY2(pass.startsWith("$argon2id$"), qPrintable(pass));
            hashes << pass;
        }
        QCOMPARE(hashes.size(), 2);
        // Only the replacement password matches the administrator's hash, while ana's hash still
        // matches x.
        QVERIFY(storage::PasswordHash::verify(hashes[1], "Nueva-2"));
        QVERIFY(!storage::PasswordHash::verify(hashes[1], "Primera1"));
        QVERIFY(storage::PasswordHash::verify(hashes[0], "x"));
    }

    void divisionsAreAddedAndListed()
    {
        TempInstallation inst(TempInstallation::Engine::SQLite);
        QVERIFY2(inst.ok(), qPrintable(inst.error()));
        storage::Database::closeAll();
        Run r = cli(inst, {"divisiones", "agregar", "Norte", "--nombre-completo", "División Norte", "--datos", "P1"});
        QVERIFY2(r.code == 0, qPrintable(r.err));
        // Short names clash regardless of case.
        r = cli(inst, {"divisiones", "agregar", "NORTE"});
        QCOMPARE(r.code, 1);
        QVERIFY(r.err.contains("Error: Ya existe una división con el nombre corto seleccionado."));
        r = cli(inst, {"divisiones", "agregar", "UnNombreDemasiadoLargo"});
        // An over-long short name ends with exit code 2, distinct from the duplicate's 1.
        QCOMPARE(r.code, 2);
        r = cli(inst, {"divisiones", "listar"});
        // The columns are the number, short name, full name and the --datos value, separated by
        // tabs.
        QCOMPARE(r.out, QString("1\tNorte\tDivisión Norte\tP1\n"));
    }
};

QTEST_MAIN(TestCliUsuarios)
#include "tst_cli_usuarios.moc"
