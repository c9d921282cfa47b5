/*
 * Exercises the console's `instalar` command in temporary folders, along with the `info` and
 * `verificar` commands run against the resulting installation. The tests cover the settings file
 * and schema creation, the permission bits and group of the data folder and its files, refusal of
 * unsafe folders, exit codes for bad lines, session numbering across live processes, and a schema
 * upgrade that needs --si. modeOf and sessionNumberOf read results back from the file system and
 * from the console's output. Most runs pass a working directory, so the relative paths m.conf and
 * db resolve inside the temporary folder.
 */
#include "support/clirun.h"
#include "support/tempinstallation.h"

#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

using marcora::test::CliRun;
using marcora::test::runCli;

namespace {

// Path to the console binary, resolved once at start-up and used where a QProcess is started
// directly instead of through runCli.
const QString kCli = marcora::test::cliPath();

// Permission bits (with setgid) and group of a file.
QPair<int, int> modeOf(const QString& path)
{
    // Returns the permission bits, including setuid, setgid and sticky (mask 07777), together with
    // the file's group id. Both values are -1 when stat fails, so a missing file never matches an
    // expected mode.
    struct stat st;
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return {-1, -1};
    return {int(st.st_mode & 07777), int(st.st_gid)};
}

// Takes the number after "Número de sesión: " in the console's output, or -1 if the line is
// absent.
int sessionNumberOf(const QString& out)
{
    const auto m = QRegularExpression("Número de sesión: (\\d+)").match(out);
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

} // namespace

class TestCliInstalar : public QObject
{
    Q_OBJECT

private slots:
    void installCreatesSettingsAndSchemaOnce()
    {
        QTemporaryDir dir;
        // The folder is given as the relative "db", and the settings are expected to record it as
        // an absolute path.
        CliRun r = runCli({"--settings", "m.conf", "instalar", "--carpeta", "db"}, dir.path());
        QCOMPARE(r.code, 0);
        QVERIFY(r.out.contains("Archivo de configuración creado"));
        QVERIFY(r.out.contains("Base de datos creada"));
        QVERIFY(QFile::exists(dir.filePath("db/marcora.sqlite")));
        QSettings s(dir.filePath("m.conf"), QSettings::IniFormat);
        QCOMPARE(s.value("DBAlias").toString(), QString("Marcora"));
        QCOMPARE(s.value("Aliases/Marcora/Path").toString(), dir.filePath("db"));

        // The sqlite3 shell sees every table and the view.
        QProcess sh;
        // If the sqlite3 shell cannot be started, the schema check is skipped and the rest of the
        // test still runs.
        sh.start("sqlite3", {dir.filePath("db/marcora.sqlite"), ".schema"});
        if (sh.waitForStarted(5000)) {
            sh.waitForFinished(10000);
            const QString schema = QString::fromUtf8(sh.readAllStandardOutput());
            for (const char* t : {"Emplea", "Empresa", "Event", "Horario", "Inhabil", "Permiso", "Proceso",
                                  "Users", "Func", "Dep", "Puntual", "Config"})
                QVERIFY2(schema.contains(QString("CREATE TABLE %1 (").arg(t)), t);
            QVERIFY(schema.contains("CREATE VIEW vw_emplea"));
        }

        // A second run keeps the database.
        r = runCli({"--settings", "m.conf", "instalar", "--carpeta", "db"}, dir.path());
        QCOMPARE(r.code, 0);
        QVERIFY(r.out.contains("Base de datos existente (no se modificó)"));

        r = runCli({"--settings", "m.conf", "info"}, dir.path());
        QCOMPARE(r.code, 0);
        QVERIFY(r.out.contains("Controlador: QSQLITE"));
        QVERIFY(r.out.contains("Esquema: actual"));
        // No other process holds a session, so this run gets number 1.
        QCOMPARE(sessionNumberOf(r.out), 1);
    }

    // The data folder and every file in it are private to the installing user by default; with
    // --grupo they are shared with that group, and files made later (the session lock, SQLite's
    // -wal/-shm) follow the database's bits whatever the umask of the user who starts first.
    void installedFilesArePrivateOrGroupShared_data()
    {
        QTest::addColumn<bool>("group");
        QTest::newRow("private") << false;
        QTest::newRow("group") << true;
    }
    void installedFilesArePrivateOrGroupShared()
    {
        QFETCH(bool, group);
        QTemporaryDir dir;
        // Uses the effective group of the test process, so --grupo names a group the user belongs
        // to.
        const struct group* own = ::getgrgid(::getegid());
        QVERIFY(own);
        const QString groupName = QString::fromLocal8Bit(own->gr_name);
        const int gid = int(own->gr_gid);
        QStringList args{"--settings", "m.conf", "instalar", "--carpeta", "db"};
        if (group)
            args << "--grupo" << groupName;
        const mode_t previous = ::umask(022); // inherited by the processes started below
        CliRun r = runCli(args, dir.path());
        QCOMPARE(r.code, 0);
        // The info run is what creates the session lock file checked in the loop below.
        r = runCli({"--settings", "m.conf", "info"}, dir.path());
        ::umask(previous);
        QCOMPARE(r.code, 0);
        // With umask 022 a file would otherwise come out as 0644. Expecting 0600 or 0660 shows
        // that the program sets the bits itself.
        const int file = group ? 0660 : 0600;
        // A shared folder is expected to carry the setgid bit (02770), so files created in it
        // later take the folder's group.
        QCOMPARE(modeOf(dir.filePath("db")).first, group ? 02770 : 0700);
        for (const char* name : {"m.conf", "db/marcora.sqlite", "db/marcora.lock"}) {
            const auto [mode, owner] = modeOf(dir.filePath(QString::fromLatin1(name)));
            // Modes are compared as octal strings so that a failure prints readable values such as
            // 644 against 600.
            QCOMPARE(QString::number(mode, 8), QString::number(file, 8));
            if (group)
                QCOMPARE(owner, gid);
        }
        if (group)
            QCOMPARE(modeOf(dir.filePath("db")).second, gid);
        // A group name that does not resolve makes `instalar` fail with exit 1.
        QCOMPARE(
            runCli({"--settings", "m.conf", "instalar", "--grupo", "no-existe-este-grupo"}, dir.path()).code,
            1);
    }

    // An existing folder that others can write is refused as the data folder: another user could
    // have planted a database or a special file there, or do it later. Shared with the
    // installation's own group (--grupo) it is the shape a shared installation has.
    void unsafeDataFolderIsRefused_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("group");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("writable by all") << 0777 << false << false;
        QTest::newRow("writable by all, --grupo") << 0777 << true << false;
        QTest::newRow("writable by its group") << 0770 << false << false;
        // The only group-writable mode accepted is 02770 together with --grupo. Plain 0770 without
        // --grupo is refused.
        QTest::newRow("writable by the --grupo group") << 02770 << true << true;
        QTest::newRow("private") << 0700 << false << true;
        QTest::newRow("readable by all") << 0755 << false << true;
    }
    void unsafeDataFolderIsRefused()
    {
        QFETCH(int, mode);
        QFETCH(bool, group);
        QFETCH(bool, accepted);
        QTemporaryDir dir;
        const QString db = dir.filePath("db");
        QVERIFY(QDir().mkpath(db));
        // The folder is chmod'ed explicitly, because mkpath's result depends on the umask and
        // cannot set the setgid bit.
        QCOMPARE(::chmod(QFile::encodeName(db).constData(), mode_t(mode)), 0);
        QStringList args{"--settings", "m.conf", "instalar", "--carpeta", "db"};
        if (group)
            args << "--grupo" << QString::fromLocal8Bit(::getgrgid(::getegid())->gr_name);
        const CliRun r = runCli(args, dir.path());
        QCOMPARE(r.code, accepted ? 0 : 1);
        // A refused installation leaves neither the database nor the settings file behind.
        QCOMPARE(QFile::exists(dir.filePath("db/marcora.sqlite")), accepted);
        QCOMPARE(QFile::exists(dir.filePath("m.conf")), accepted);
        if (!accepted) {
            QVERIFY2(r.err.contains(QStringLiteral("La carpeta de datos %1 no es segura").arg(db)),
                     qPrintable(r.err));
            // The refusal must leave the folder's mode untouched.
            QCOMPARE(modeOf(db).first, mode);
        }
    }

    void usageAndFailureExitCodes()
    {
        // Empty lines, unknown commands and a non-numeric division are usage errors, exit 2. A
        // settings file that does not exist is a runtime failure, exit 1.
        QCOMPARE(runCli({}).code, 2);
        QCOMPARE(runCli({"no-such-command"}).code, 2);
        QCOMPARE(runCli({"--division", "x", "info"}).code, 2);
        QTemporaryDir dir;
        const CliRun r = runCli({"--settings", dir.filePath("none.conf"), "info"});
        QCOMPARE(r.code, 1);
        QVERIFY(r.err.contains("Error: El registro de la aplicacion no existe."));
        QVERIFY(r.err.contains("Imposible continuar con la ejecución del programa."));
    }

    void sessionNumbersAcrossProcesses()
    {
        QTemporaryDir dir;
        QCOMPARE(runCli({"--settings", "m.conf", "instalar", "--carpeta", "db"}, dir.path()).code, 0);
        // Starts `info --esperar 30` so the process keeps its session open. The helper waits until
        // the session number appears in the output before returning, so the first holder has its
        // number before the second starts.
        auto startHolder = [&](QProcess& p) {
            p.setWorkingDirectory(dir.path());
            p.start(kCli, {"--settings", "m.conf", "info", "--esperar", "30"});
            QVERIFY(p.waitForStarted(10000));
            // The output is only peeked, not read, so readAllStandardOutput below still gets the
            // whole text.
            QTRY_VERIFY_WITH_TIMEOUT(p.canReadLine() || p.bytesAvailable() > 0, 20000);
            QTRY_VERIFY_WITH_TIMEOUT(QString::fromUtf8(p.peek(4096)).contains("Número de sesión"), 20000);
        };
        QProcess first, second;
        startHolder(first);
        startHolder(second);
        QCOMPARE(sessionNumberOf(QString::fromUtf8(first.readAllStandardOutput())), 1);
        QCOMPARE(sessionNumberOf(QString::fromUtf8(second.readAllStandardOutput())), 2);
        ::kill(pid_t(first.processId()), SIGKILL);
        QVERIFY(first.waitForFinished(10000));
        const CliRun third = runCli({"--settings", "m.conf", "info"}, dir.path());
        QCOMPARE(sessionNumberOf(third.out), 1);
        // The second holder is stopped here so it does not outlive the test.
        second.kill();
        second.waitForFinished(10000);
    }

    void upgradeNeedsYes()
    {
        QTemporaryDir dir;
        QCOMPARE(runCli({"--settings", "m.conf", "instalar", "--carpeta", "db"}, dir.path()).code, 0);
        QProcess sh;
        // Dropping a column from Proceso makes the schema look out of date for the `info` and
        // `verificar` runs that follow.
        sh.start("sqlite3", {dir.filePath("db/marcora.sqlite"), "ALTER TABLE Proceso DROP COLUMN MMade;"});
        if (!sh.waitForStarted(5000))
            QSKIP("sqlite3 shell not available");
        sh.waitForFinished(10000);
        CliRun r = runCli({"--settings", "m.conf", "info"}, dir.path());
        QVERIFY(r.out.contains("Esquema: requiere actualización"));
        // Without --si the question is printed and the program stops.
        r = runCli({"--settings", "m.conf", "verificar"}, dir.path());
        QCOMPARE(r.code, 1);
        QVERIFY(r.err.contains("¿Desea actualizar la base de datos ahora?"));
        QVERIFY(r.err.contains("Error: No ha sido posible la actualización de los nuevos campos en la base "
                               "de datos de Proceso."));
        // Global options may come in any order before the command; here --si follows --settings.
        r = runCli({"--settings", "m.conf", "--si", "verificar"}, dir.path());
        QCOMPARE(r.code, 0);
        QVERIFY(r.err.contains("La actualización de la base de datos ha sido exitosa."));
        r = runCli({"--settings", "m.conf", "info"}, dir.path());
        QVERIFY(r.out.contains("Esquema: actual"));
    }
};

QTEST_GUILESS_MAIN(TestCliInstalar)
#include "tst_cli_instalar.moc"
