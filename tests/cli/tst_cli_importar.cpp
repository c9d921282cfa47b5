/*
 * Tests the importar-reloj and importar-empleados commands on one SQLite installation that
 * initTestCase builds, adding one division "Central" and one schedule "Oficina" directly to the
 * database. The slots share that database and run in declaration order, so employees and punches
 * added by one slot remain for the next. Cases that need merged output streams, a signal or a
 * concurrently held lock start the console through QProcess with kCli; the others use runCli. The
 * checks cover the summaries and exit codes, the rejection report, where the summary sits after
 * progress output, cancellation by SIGINT and waiting on a database another connection holds.
 */
#include "import/clockfilewriter.h"
#include "support/clirun.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>

using namespace marcora;
using test::CliRun;
using test::runCli;

namespace {

const QString kCli = marcora::test::cliPath();

} // namespace

class TestCliImportar : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

    // Opens a separate connection named "direct" to the installation's file, runs one statement
    // and closes it; the connection is removed only after its handle leaves scope, and false means
    // the open or the statement failed.
    bool sql(const QString& statement)
    {
        bool ok = false;
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("direct"));
            db.setDatabaseName(m_dir.filePath(QStringLiteral("db/marcora.sqlite")));
            ok = db.open() && QSqlQuery(db).exec(statement);
            db.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("direct"));
        return ok;
    }

private slots:
    void initTestCase()
    {
        QCOMPARE(runCli({"--settings", "m.conf", "instalar", "--carpeta", "db"}, m_dir.path()).code, 0);
        // The later --division 1 options refer to this row, which is the first division in the
        // freshly installed database.
        QVERIFY(sql(QStringLiteral("INSERT INTO Empresa (Name) VALUES ('Central')")));
        QVERIFY(sql(QStringLiteral("INSERT INTO Horario (Emp, Name, Type) VALUES (1, 'Oficina', 1)")));
    }

    // The clock, the summary on standard output, exit 0 even with refused lines; 1 when the
    // file is not recognised.
    void importarReloj()
    {
        QList<import::ClockPunch> punches;
        // 200 punches for cards 1 to 200, all on 7 Jan 2026 at 9 * 3600 = 32400 seconds, which is
        // 09:00.
        for (int i = 1; i <= 200; ++i)
            punches.append({i, QDate(2026, 1, 7), 9 * 3600, 0});
        const QString path = m_dir.filePath(QStringLiteral("Arqmovim.txt"));
        QVERIFY(import::ClockFileWriter::writeFile(path, import::ClockFormat::Dimep8506, punches));
        QFile f(path);
        QVERIFY(f.open(QIODevice::Append));
        // The appended line contains a letter in its card field, so the file holds 201 records of
        // which 200 are imported; refused lines still leave the exit code at 0.
        f.write("000000A0701260900 001\r\n");
        f.close();

        CliRun r = runCli({"--settings", "m.conf", "importar-reloj", "Arqmovim.txt"}, m_dir.path());
        QCOMPARE(r.code, 0);
        QVERIFY2(r.out.startsWith(QStringLiteral("Reloj: DIMEP 8506\n")), qPrintable(r.out));
        QVERIFY(r.out.contains(
            QStringLiteral("de 201 registros, 200 han sido importados del archivo: Arqmovim.txt")));
        QVERIFY2(r.err.contains(QStringLiteral("Advertencia: Si este archivo fué obtenido del reloj 8606")),
                 qPrintable(r.err));

        // A file whose format is not recognised reports the clock as Desconocido and ends with
        // exit 1; omitting the file argument is a usage error with exit 2.
        QFile odd(m_dir.filePath(QStringLiteral("raro.txt")));
        QVERIFY(odd.open(QIODevice::WriteOnly));
        odd.write("xyz\n");
        odd.close();
        r = runCli({"--settings", "m.conf", "importar-reloj", "raro.txt"}, m_dir.path());
        QCOMPARE(r.code, 1);
        QVERIFY(r.out.startsWith(QStringLiteral("Reloj: Desconocido")));
        QCOMPARE(runCli({"--settings", "m.conf", "importar-reloj"}, m_dir.path()).code, 2);
    }

    void importarEmpleados()
    {
        QFile f(m_dir.filePath(QStringLiteral("emp.txt")));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("42\t1001\tAna\n42\t1002\tOtra\n");
        f.close();
        const QStringList base{"--settings", "m.conf", "--division", "1", "importar-empleados", "emp.txt"};
        CliRun r = runCli(base + QStringList{"--informe", "emp.log"}, m_dir.path());
        // No --horario and no usable default schedule: the import is refused with exit 1 before
        // any employee is added.
        QCOMPARE(r.code, 1);
        QVERIFY(r.err.contains(QStringLiteral("Error: Necesita seleccionar un horario hábil válido.")));

        // "oficina" matches the schedule stored as "Oficina". Both lines use card 42, so the
        // second is refused, counted as not imported and written to the report together with the
        // reason.
        r = runCli(base + QStringList{"--informe", "emp.log", "--horario", "oficina"}, m_dir.path());
        QCOMPARE(r.code, 0);
        QVERIFY2(r.out.contains(QStringLiteral("de 2 registros, 1 han sido importados del archivo: emp.txt")),
                 qPrintable(r.out));
        QFile log(m_dir.filePath(QStringLiteral("emp.log")));
        QVERIFY(log.open(QIODevice::ReadOnly));
        QCOMPARE(QString::fromUtf8(log.readAll()),
                 QStringLiteral(
                     "Linea 1:42\t1002\tOtra\nEl empleado con número de tarjeta 000000000000042 ya existe "
                     "en la base de datos.\n"));

        // With --actualizar an existing card is updated instead of refused, so both lines count as
        // imported and both as updates, the first against the employee added by the previous run.
        r = runCli(base + QStringList{"--informe", "emp.log", "--horario", "oficina", "--actualizar"},
                   m_dir.path());
        QCOMPARE(r.code, 0);
        QVERIFY(r.out.contains(QStringLiteral("de 2 registros, 2 han sido importados")));
        QVERIFY(r.out.contains(QStringLiteral("Actualizados: 2")));
    }

    // Seen on one terminal, the summary starts a line of its own after the progress line.
    void summaryAfterProgress()
    {
        QFile f(m_dir.filePath(QStringLiteral("uno.txt")));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("77\t1\tUno\n");
        f.close();
        const QString clock = m_dir.filePath(QStringLiteral("Moviment.txt"));
        QVERIFY(import::ClockFileWriter::writeFile(clock, import::ClockFormat::Dimep8606,
                                                   {{77, QDate(2026, 2, 3), 9 * 3600, 0}}));
        // One employee file and one clock file, each run once with standard output and standard
        // error merged, as a terminal shows them.
        const QList<QStringList> commands{{"--settings", "m.conf", "--division", "1", "importar-empleados",
                                           "uno.txt", "--informe", "uno.log", "--horario", "Oficina"},
                                          {"--settings", "m.conf", "importar-reloj", "Moviment.txt"}};
        for (const QStringList& args : commands) {
            QProcess p;
            p.setWorkingDirectory(m_dir.path());
            p.setProcessChannelMode(QProcess::MergedChannels);
            p.start(kCli, args);
            QVERIFY(p.waitForFinished(120000));
            QCOMPARE(p.exitCode(), 0);
            const QString all = QString::fromUtf8(p.readAll());
            // at > 0 guarantees a preceding character, which must be a newline so that the summary
            // does not continue the progress line.
            const qsizetype at = all.indexOf(QStringLiteral("El proceso de importación ha concluído."));
            QVERIFY2(at > 0, qPrintable(all));
            QVERIFY2(all.at(at - 1) == QLatin1Char('\n'), qPrintable(all));
        }
    }

    // Ctrl+C cancels the employee import: nothing is added and the report file is removed.
    void interruptedEmployeeImport()
    {
        QFile f(m_dir.filePath(QStringLiteral("grande.txt")));
        QVERIFY(f.open(QIODevice::WriteOnly));
        QByteArray data;
        // 300000 lines with cards 100001 to 400000 keep the run going long enough to be
        // interrupted; --progreso makes it report progress on standard error.
        for (int i = 1; i <= 300000; ++i)
            data += QByteArray::number(100000 + i) + "\t" + QByteArray::number(i) + "\tNombre\tApellido\n";
        f.write(data);
        f.close();
        QProcess p;
        p.setWorkingDirectory(m_dir.path());
        p.start(kCli, {"--settings", "m.conf", "--division", "1", "--progreso", "importar-empleados",
                       "grande.txt", "--informe", "grande.log", "--horario", "Oficina"});
        QVERIFY(p.waitForStarted());
        p.setReadChannel(QProcess::StandardError);
        // The progress line shows the run is under way, past creating the report.
        QString err;
        // Reads standard error until the progress text appears or the process stops; the check
        // after the loop makes sure the signal is sent to a run that is still going.
        while (!err.contains(QStringLiteral("Registros Procesados")) && p.state() == QProcess::Running) {
            p.waitForReadyRead(1000);
            err += QString::fromUtf8(p.readAllStandardError());
        }
        QCOMPARE(p.state(), QProcess::Running);
        ::kill(pid_t(p.processId()), SIGINT);
        QVERIFY(p.waitForFinished(120000));
        QCOMPARE(p.exitStatus(), QProcess::NormalExit);
        // 130 is the exit code the console uses for a run cancelled by SIGINT; the report file
        // must be deleted and no card from the large file must be in Emplea.
        QCOMPARE(p.exitCode(), 130);
        QVERIFY(!QFile::exists(m_dir.filePath(QStringLiteral("grande.log"))));

        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("count"));
        db.setDatabaseName(m_dir.filePath(QStringLiteral("db/marcora.sqlite")));
        QVERIFY(db.open());
        QSqlQuery q(db);
        // IDs are zero-padded to 15 digits, so comparing them as text against '000000000100000'
        // selects exactly the cards above 100000 from the large file.
        QVERIFY(q.exec(QStringLiteral("SELECT COUNT(*) FROM Emplea WHERE ID > '000000000100000'")) &&
                q.next());
        QCOMPARE(q.value(0).toInt(), 0);
        // The query and the database handle are released before removeDatabase, so the named
        // connection is not removed while still in use.
        q = QSqlQuery();
        db.close();
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("count"));
    }

    // Another station holding the database: the import says so in Spanish, naming the file,
    // after the wait it was given; given a longer wait it goes through once the other ends.
    void lockedByAnotherStation()
    {
        QList<import::ClockPunch> punches;
        for (int i = 1; i <= 20; ++i)
            punches.append({i, QDate(2026, 2, 9), 8 * 3600, 0});
        const QString path = m_dir.filePath(QStringLiteral("Bloqueo.txt"));
        QVERIFY(import::ClockFileWriter::writeFile(path, import::ClockFormat::Dimep8506, punches));
        const QString file =
            QDir(m_dir.filePath(QStringLiteral("db"))).absoluteFilePath(QStringLiteral("marcora.sqlite"));

        QSqlDatabase other = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("other"));
        other.setDatabaseName(file);
        QVERIFY(other.open());
        QSqlQuery hold(other);
        // BEGIN IMMEDIATE takes SQLite's write lock on this separate connection and keeps it until
        // the ROLLBACK below, so the console cannot write in the meantime.
        QVERIFY(hold.exec(QStringLiteral("BEGIN IMMEDIATE")));

        // With a one-second wait the import gives up with exit 1. The message must name the
        // absolute database path in Spanish, and SQLite's own "locked" text must not leak through.
        CliRun r =
            runCli({"--settings", "m.conf", "importar-reloj", "Bloqueo.txt", "--esperar", "1"}, m_dir.path());
        QCOMPARE(r.code, 1);
        QVERIFY2(r.err.contains(QStringLiteral("Error: La base de datos ") + file +
                                QStringLiteral(" está ocupada por el trabajo de otra estación")),
                 qPrintable(r.err));
        QVERIFY2(!r.err.contains(QStringLiteral("locked")), qPrintable(r.err));

        QProcess p;
        p.setWorkingDirectory(m_dir.path());
        p.start(kCli, {"--settings", "m.conf", "importar-reloj", "Bloqueo.txt", "--esperar", "60"});
        QVERIFY(p.waitForStarted());
        // After 1.5 s the run with a 60-second wait must still be waiting. The ROLLBACK then frees
        // the lock, and the import must finish with exit 0 within the timeout.
        QTest::qWait(1500);
        QCOMPARE(p.state(), QProcess::Running);
        QVERIFY(hold.exec(QStringLiteral("ROLLBACK")));
        QVERIFY(p.waitForFinished(60000));
        QVERIFY2(p.exitCode() == 0, p.readAllStandardError().constData());
        hold.finish();
        other.close();
        other = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("other"));
        // A non-numeric --esperar value is a usage error with exit 2.
        QCOMPARE(
            runCli({"--settings", "m.conf", "importar-reloj", "x", "--esperar", "cero"}, m_dir.path()).code,
            2);
    }
};

QTEST_GUILESS_MAIN(TestCliImportar)
#include "tst_cli_importar.moc"
