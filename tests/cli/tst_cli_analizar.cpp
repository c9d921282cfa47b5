/*
 * Drives the console binary end to end against a new database in a temporary folder: it installs,
 * loads the demo and runs analizar with date, card and department filters, then checks both the
 * printed text and the SQLite tables. cli() runs every command with the same settings file in the
 * test folder, so the database location chosen by instalar carries over to later commands. count()
 * opens that database under its own connection name to read one number. Each slot depends on its
 * own call order: instalar first, then demo, then analizar or the division commands.
 */
#include "support/clirun.h"

#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>

using marcora::test::CliRun;

namespace {

// Used for the direct QProcess starts, where the environment or the signal sent must be controlled
// by the test rather than by runCli.
const QString kCli = marcora::test::cliPath();

// The console in the test's folder, on its settings file there.
CliRun cli(const QTemporaryDir& dir, const QStringList& args)
{
    return marcora::test::runCli(QStringList{QStringLiteral("--settings"), QStringLiteral("m.conf")} + args,
                                 dir.path());
}

int count(const QTemporaryDir& dir, const QString& sql)
{
    // Stays -1 when the database cannot be opened or the query fails or returns no row, so a
    // comparison with 0 fails instead of passing on a missing database.
    int n = -1;
    {
        // The inner scope destroys db and q before removeDatabase runs; Qt warns if a connection
        // is removed while still in use.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("count"));
        db.setDatabaseName(dir.filePath("db/marcora.sqlite"));
        QSqlQuery q(db);
        if (db.open() && q.exec(sql) && q.next())
            n = q.value(0).toInt();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("count"));
    return n;
}

} // namespace

class TestCliAnalizar : public QObject
{
    Q_OBJECT

private slots:
    // demo loads its punches through the clock import; analizar writes one row per employee-day.
    void demoThenAnalyse()
    {
        QTemporaryDir dir;
        QCOMPARE(cli(dir, {"instalar", "--carpeta", "db"}).code, 0);
        // 20 employees over 14 days, starting on 01/03/2024 with a fixed seed so the counts below
        // repeat; the clock files go to relojes.
        CliRun r = cli(dir, {"demo", "--empleados", "20", "--dias", "14", "--desde", "01/03/2024",
                             "--semilla", "4", "--carpeta", "relojes"});
        QVERIFY2(r.code == 0, qPrintable(r.err));
        QVERIFY(r.out.contains(QStringLiteral("División Demo creada")));
        // One "eventos importados." line per clock file, matching the three files counted on the
        // next line.
        QCOMPARE(r.out.count(QStringLiteral(" eventos importados.")), 3);
        QCOMPARE(QDir(dir.filePath("relojes")).entryList(QDir::Files).size(), 3);

        r = cli(dir, {"analizar", "--desde", "01/03/2024", "--hasta", "14/03/2024"});
        QVERIFY2(r.code == 0, qPrintable(r.err));
        QVERIFY(r.out.contains(QStringLiteral("Del 01/03/2024 al 14/03/2024, Todos los empleados.")));
        QVERIFY(r.out.contains(QStringLiteral("[M/A/E Núm] [Empleado] [ Fecha] [Evento]:[Descripción]")));
        QVERIFY(r.out.contains(QStringLiteral("Análisis Concluído")));
        // 280 is 20 employees times the 14 days from 01/03 to 14/03 inclusive, one Proceso row
        // each.
        QVERIFY(
            r.out.contains(QStringLiteral("280 días analizados de 20 empleados, 280 registros guardados.")));
        // Message and warning counts depend on the generated punches, so only the error count is
        // fixed.
        QVERIFY(QRegularExpression(
                    QStringLiteral("\\d+ Mensajes \\(no mostrados\\), \\d+ Advertencias, 0 Errores"))
                    .match(r.out)
                    .hasMatch());

        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("check"));
            db.setDatabaseName(dir.filePath("db/marcora.sqlite"));
            QVERIFY(db.open());
            QSqlQuery q(db);
            QVERIFY(q.exec(QStringLiteral("SELECT COUNT(*), COUNT(DISTINCT ID) FROM Proceso")));
            QVERIFY(q.next());
            QCOMPARE(q.value(0).toInt(), 280);
            QCOMPARE(q.value(1).toInt(), 20);
            QVERIFY(q.exec(QStringLiteral("SELECT COUNT(*) FROM Event")));
            QVERIFY(q.next());
            // More than 280 events means more than one punch per employee-day on average.
            QVERIFY(q.value(0).toInt() > 20 * 14);
        }
        QSqlDatabase::removeDatabase(QStringLiteral("check"));

        // A card range with nobody in it fails with the selection message.
        r = cli(dir,
                {"analizar", "--desde", "01/03/2024", "--hasta", "02/03/2024", "--tarjetas", "5000-6000"});
        // A valid request that selects nobody exits with 1, unlike the argument errors in
        // badArguments, which exit with 2.
        QCOMPARE(r.code, 1);
        QVERIFY(r.err.contains(
            QStringLiteral("En el rango de empleados seleccionado no hay registros a ser analizados")));

        // One department.
        r = cli(dir, {"analizar", "--desde", "01/03/2024", "--hasta", "01/03/2024", "--departamento", "-1"});
        QCOMPARE(r.code, 0);
        QVERIFY(r.out.contains(QStringLiteral("El 01/03/2024, Sin Departamento.")));
        QVERIFY(r.out.contains(QStringLiteral("1 días analizados de 1 empleados")));
    }

    void badArguments_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::newRow("no dates") << QStringList{"analizar"};
        // 31/02/2024 is not a real date.
        QTest::newRow("bad date") << QStringList{"analizar", "--desde", "31/02/2024", "--hasta",
                                                 "01/03/2024"};
        QTest::newRow("reversed") << QStringList{"analizar", "--desde", "02/03/2024", "--hasta",
                                                 "01/03/2024"};
        QTest::newRow("both filters")
            << QStringList{"analizar",   "--desde", "01/03/2024",     "--hasta", "01/03/2024",
                           "--tarjetas", "1-2",     "--departamento", "3"};
        // The card range starts above its end.
        QTest::newRow("bad range") << QStringList{"analizar",   "--desde",    "01/03/2024", "--hasta",
                                                  "01/03/2024", "--tarjetas", "9-2"};
    }
    void badArguments()
    {
        QFETCH(QStringList, args);
        QTemporaryDir dir;
        const CliRun r = cli(dir, args);
        // Every case runs in an empty folder and must be rejected with code 2 and some text on
        // stderr.
        QCOMPARE(r.code, 2);
        QVERIFY(!r.err.isEmpty());
    }

    // The demo is one transaction: stopped or killed while it imports, it leaves no division,
    // no employees and no punches, and no clock files in the temporary folder; it can be run
    // again at once, and --reemplazar swaps an existing demo for a new one.
    void demoIsAllOrNothing_data()
    {
        QTest::addColumn<int>("signal");
        QTest::newRow("interrupted") << int(SIGTERM);
        QTest::newRow("killed") << int(SIGKILL);
    }
    void demoIsAllOrNothing()
    {
        QFETCH(int, signal);
        QTemporaryDir dir;
        // TMPDIR is pointed here so the demo's marcora-demo-* working folders can be seen and
        // counted by the test.
        QVERIFY(QDir(dir.path()).mkdir("tmp"));
        QCOMPARE(cli(dir, {"instalar", "--carpeta", "db"}).code, 0);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("TMPDIR"), dir.filePath("tmp"));

        QProcess p;
        p.setProcessEnvironment(env);
        p.setWorkingDirectory(dir.path());
        // 3000 employees over 31 days make the import last long enough to be stopped partway;
        // --progreso writes the percentage lines read below.
        p.start(kCli, {"--settings", "m.conf", "--progreso", "demo", "--empleados", "3000", "--dias", "31",
                       "--desde", "01/03/2024"});
        QVERIFY(p.waitForStarted());
        // The progress line of the first clock file: catalogues and employees are in by now.
        QString err;
        // The comma expression appends each new stderr chunk and then tests for '%', polling for
        // up to 60 seconds.
        QTRY_VERIFY_WITH_TIMEOUT((err += QString::fromUtf8(p.readAllStandardError()), err.contains('%')),
                                 60000);
        QVERIFY(!QDir(dir.filePath("tmp")).entryList({"marcora-demo-*"}, QDir::Dirs).isEmpty());
        ::kill(pid_t(p.processId()), signal);
        QVERIFY(p.waitForFinished(60000));
        // All three tables are empty, so nothing from the stopped demo was committed.
        QCOMPARE(count(dir, "SELECT COUNT(*) FROM Empresa"), 0);
        QCOMPARE(count(dir, "SELECT COUNT(*) FROM Emplea"), 0);
        QCOMPARE(count(dir, "SELECT COUNT(*) FROM Event"), 0);
        if (signal != SIGKILL)
            QCOMPARE(QDir(dir.filePath("tmp")).entryList({"marcora-demo-*"}, QDir::Dirs), QStringList());

        // The same QProcess is reused once the first run has finished; this small demo must
        // succeed straight after the stopped one.
        p.start(kCli,
                {"--settings", "m.conf", "demo", "--empleados", "5", "--dias", "3", "--desde", "01/03/2024"});
        QVERIFY(p.waitForFinished(60000));
        QVERIFY2(p.exitCode() == 0, p.readAllStandardError().constData());
        // Whatever a killed run left in the temporary folder is swept by the next one.
        QCOMPARE(QDir(dir.filePath("tmp")).entryList({"marcora-demo-*"}, QDir::Dirs), QStringList());
        QCOMPARE(count(dir, "SELECT COUNT(*) FROM Emplea"), 5);

        // Without --reemplazar a second demo is refused because the Demo division already exists.
        CliRun r = cli(dir, {"demo", "--empleados", "4", "--dias", "3", "--desde", "01/03/2024"});
        QCOMPARE(r.code, 1);
        QVERIFY2(r.err.contains(QStringLiteral("Error: Ya existe una división llamada Demo.")),
                 qPrintable(r.err));
        r = cli(dir, {"demo", "--empleados", "4", "--dias", "3", "--desde", "01/03/2024", "--reemplazar"});
        QVERIFY2(r.code == 0, qPrintable(r.err));
        QVERIFY(r.out.contains(QStringLiteral("La división Demo anterior fue reemplazada.")));
        QCOMPARE(count(dir, "SELECT COUNT(*) FROM Empresa"), 1);
        QCOMPARE(count(dir, "SELECT COUNT(*) FROM Emplea"), 4);

        // And the console removes a division by its number once it has no employees.
        r = cli(dir, {"--si", "divisiones", "eliminar", "2"});
        // Division 2 holds the demo's 4 employees, so deleting it is refused.
        QCOMPARE(r.code, 1);
        QVERIFY2(r.err.contains(QStringLiteral("Tiene 4 empleados que deben ser eliminados primero.")),
                 qPrintable(r.err));
        QCOMPARE(cli(dir, {"divisiones", "agregar", "Vacia"}).code, 0);
        // "Vacia" is division 3 and has no employees, so deleting it succeeds and the Empresa
        // count goes back to one.
        r = cli(dir, {"--si", "divisiones", "eliminar", "3"});
        QVERIFY2(r.code == 0, qPrintable(r.err));
        QCOMPARE(count(dir, "SELECT COUNT(*) FROM Empresa"), 1);
    }
};

// The tests only start processes and query SQLite, so no GUI application object is created.
QTEST_GUILESS_MAIN(TestCliAnalizar)
#include "tst_cli_analizar.moc"
