/*
 * Runs the marcora-cli executable as a child process inside a temporary directory and checks its
 * exit code, its printed text and the SQLite database it leaves behind. Every call goes through
 * cli, which always passes "--settings m.conf", so all runs in one test share one settings file in
 * that directory. demoThenAnalyse needs its calls in order: instalar creates the database under
 * "db", demo writes and imports clock files, and only then does analizar have punches to read.
 * badArguments runs each bad command line in a fresh empty directory and expects exit code 2.
 */
#include <QProcess>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

namespace {

// MARCORA_BIN_DIR must expand to a string literal, because it is joined to "/marcora-cli" by
// literal concatenation at compile time.
const QString kCli = QStringLiteral(MARCORA_BIN_DIR "/marcora-cli");

struct Run
{
    int code = -1;
    QString out;
    QString err;
};

// The working directory is the temporary one, so the relative paths "m.conf", "db" and "relojes"
// all resolve inside it and each test leaves nothing behind. The wait is capped at 120000 ms, two
// minutes. Both streams are read only after the wait and decoded as UTF-8, so accented output such
// as "División" compares correctly.
Run cli(const QTemporaryDir& dir, const QStringList& args)
{
    QProcess p;
    p.setWorkingDirectory(dir.path());
    p.start(kCli, QStringList{QStringLiteral("--settings"), QStringLiteral("m.conf")} + args);
    p.waitForFinished(120000);
    return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()),
            QString::fromUtf8(p.readAllStandardError())};
}

} // namespace

class TstCliAnalizar : public QObject
{
    Q_OBJECT

private slots:
    // demo loads its punches through the clock import; analizar writes one row per employee-day.
    void demoThenAnalyse()
    {
        QTemporaryDir dir;
        QCOMPARE(cli(dir, {"instalar", "--carpeta", "db"}).code, 0);
        Run r = cli(dir, {"demo", "--empleados", "20", "--dias", "14", "--desde", "01/03/2024", "--semilla",
                          "4", "--carpeta", "relojes"});
        QVERIFY2(r.code == 0, qPrintable(r.err));
        QVERIFY(r.out.contains(QStringLiteral("División Demo creada")));
        // Three clock files are written and each is imported, so the import summary appears
        // exactly three times.
        QCOMPARE(r.out.count(QStringLiteral(" eventos importados.")), 3);
        QCOMPARE(QDir(dir.filePath("relojes")).entryList(QDir::Files).size(), 3);

        r = cli(dir, {"analizar", "--desde", "01/03/2024", "--hasta", "14/03/2024"});
        QVERIFY2(r.code == 0, qPrintable(r.err));
        QVERIFY(r.out.contains(QStringLiteral("Del 01/03/2024 al 14/03/2024, Todos los empleados.")));
        QVERIFY(r.out.contains(QStringLiteral("[M/A/E Núm] [Empleado] [ Fecha] [Evento]:[Descripción]")));
        QVERIFY(r.out.contains(QStringLiteral("Análisis Concluído")));
        // 280 is 20 employees times the 14 days from 01/03 to 14/03 inclusive, one saved record
        // per employee-day.
        QVERIFY(
            r.out.contains(QStringLiteral("280 días analizados de 20 empleados, 280 registros guardados.")));
        QVERIFY(QRegularExpression(
                    QStringLiteral("\\d+ Mensajes \\(no mostrados\\), \\d+ Advertencias, 0 Errores"))
                    .match(r.out)
                    .hasMatch());

        {
            // The connection gets its own name so it does not clash with the default connection.
            // It lives in an inner block so the database and query objects are destroyed before
            // removeDatabase runs; otherwise Qt reports the connection as still in use.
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
            // More events than employee-days means that, on average, each employee-day got more
            // than one punch.
            QVERIFY(q.value(0).toInt() > 20 * 14);
        }
        QSqlDatabase::removeDatabase(QStringLiteral("check"));

        // A card range with nobody in it fails with the selection message.
        r = cli(dir,
                {"analizar", "--desde", "01/03/2024", "--hasta", "02/03/2024", "--tarjetas", "5000-6000"});
        // A selection that matches nobody is a runtime failure with exit code 1, unlike argument
        // errors, which give 2.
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
        // Rows: dates missing, an impossible date (31 February), a start date after the end date,
        // card and department filters given together, and a card range whose low end exceeds its
        // high end.
        QTest::newRow("no dates") << QStringList{"analizar"};
        QTest::newRow("bad date") << QStringList{"analizar", "--desde", "31/02/2024", "--hasta",
                                                 "01/03/2024"};
        QTest::newRow("reversed") << QStringList{"analizar", "--desde", "02/03/2024", "--hasta",
                                                 "01/03/2024"};
        QTest::newRow("both filters")
            << QStringList{"analizar",   "--desde", "01/03/2024",     "--hasta", "01/03/2024",
                           "--tarjetas", "1-2",     "--departamento", "3"};
        QTest::newRow("bad range") << QStringList{"analizar",   "--desde",    "01/03/2024", "--hasta",
                                                  "01/03/2024", "--tarjetas", "9-2"};
    }
    void badArguments()
    {
        QFETCH(QStringList, args);
        QTemporaryDir dir;
        const Run r = cli(dir, args);
        // Exit code 2 marks rejected arguments, and the reason must appear on stderr.
        QCOMPARE(r.code, 2);
        QVERIFY(!r.err.isEmpty());
    }
};

// QTEST_GUILESS_MAIN creates a QCoreApplication, which QProcess and SQL driver loading need,
// without pulling in a GUI.
QTEST_GUILESS_MAIN(TstCliAnalizar)
#include "tst_cli_analizar.moc"
