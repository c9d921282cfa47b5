/*
 * Kills the marcora-cli console with SIGKILL at random moments during clock imports, analysis,
 * demo generation and restore. After each kill it checks that the database passes the engine's
 * check and holds either all of the run's rows or none (whole batches for analysis); it also runs
 * two or three imports at once and counts every row. Site builds one installation per test in a
 * temporary folder through `instalar`, runs commands there with `--settings m.conf`, and reads
 * counts over its own named connection, set up again for each query. Delays come from one
 * generator seeded once in initTestCase, so a printed seed given back through MARCORA_SEED repeats
 * the same delays.
 */
#include "import/clockfilewriter.h"
#include "support/tempinstallation.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QProcess>
#include <QRandomGenerator>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>

using namespace marcora;
using test::TempInstallation;

namespace {

// The string is concatenated with the macro at compile time; every Site command and concurrent
// import starts this path.
const QString kCli = QStringLiteral(MARCORA_BIN_DIR "/marcora-cli");

// How many kills each run gets; a long campaign raises it (bench/reliability-campaign.sh).
int killsPerRun()
{
    // qEnvironmentVariableIntValue gives 0 when the variable is unset or not a number, so unset,
    // zero, negative or unreadable values all fall back to 3.
    const int n = qEnvironmentVariableIntValue("MARCORA_KILLS");
    return n > 0 ? n : 3;
}

// An installation made and driven through the console, as a site would: SQLite in a folder, or
// a database of its own on the test PostgreSQL server.
class Site
{
public:
    // m_ok records whether `instalar` exited with 0, and each test checks ok() first. The
    // PostgreSQL name joins the process id, the milliseconds modulo one million and a per-process
    // counter (e.g. marcora_rel_4242_123456_1), so Sites of one process never share a database.
    explicit Site(TempInstallation::Engine engine) : m_pg(engine == TempInstallation::Engine::PostgreSQL)
    {
        QStringList args{QStringLiteral("instalar"), QStringLiteral("--carpeta"), QStringLiteral("db")};
        if (m_pg) {
            static int seq = 0;
            m_database = QStringLiteral("marcora_rel_%1_%2_%3")
                             .arg(QCoreApplication::applicationPid())
                             .arg(QDateTime::currentMSecsSinceEpoch() % 1000000)
                             .arg(++seq);
            args << QStringLiteral("--alias") << QStringLiteral("Central") << QStringLiteral("--postgresql")
                 << QStringLiteral("host=%1 port=%2 dbname=%3 user=%4")
                        .arg(qEnvironmentVariable("MARCORA_TEST_PGHOST"))
                        .arg(qEnvironmentVariableIntValue("MARCORA_TEST_PGPORT"))
                        .arg(m_database, user());
        }
        m_ok = run(args) == 0;
        // The object's address keeps each live Site's connection name distinct; the destructor
        // removes it.
        m_connection = QStringLiteral("site-%1").arg(quintptr(this));
    }
    ~Site()
    {
        // The helpers below close their handles in inner scopes, so no QSqlDatabase copy is alive
        // when the connection is removed.
        QSqlDatabase::removeDatabase(m_connection);
        if (m_pg) {
            {
                // Connects to the postgres maintenance database, since a database cannot be
                // dropped while connected to it; WITH (FORCE) ends sessions still attached, such
                // as a killed command's.
                QSqlDatabase admin =
                    QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), QStringLiteral("site-drop"));
                admin.setHostName(qEnvironmentVariable("MARCORA_TEST_PGHOST"));
                admin.setPort(qEnvironmentVariableIntValue("MARCORA_TEST_PGPORT"));
                admin.setUserName(user());
                admin.setDatabaseName(QStringLiteral("postgres"));
                if (admin.open())
                    QSqlQuery(admin).exec(
                        QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(m_database));
            }
            // Runs after the scope above ends, so the admin handle is already gone.
            QSqlDatabase::removeDatabase(QStringLiteral("site-drop"));
        }
    }

    bool ok() const { return m_ok; }
    bool isPostgres() const { return m_pg; }
    QString path(const QString& name) const { return m_dir.filePath(name); }

    // The relative file resolves inside the site's folder because run and runAndKill set the
    // working directory to it.
    QStringList base() const { return {QStringLiteral("--settings"), QStringLiteral("m.conf")}; }

    // Waits up to five minutes; a crashed or killed process yields -1, otherwise the command's
    // exit code, with stderr copied into err when one is given.
    int run(const QStringList& args, QString* err = nullptr) const
    {
        QProcess p;
        p.setWorkingDirectory(m_dir.path());
        p.start(kCli, base() + args);
        p.waitForFinished(300000);
        if (err)
            *err = QString::fromUtf8(p.readAllStandardError());
        return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    }

    // Starts a command and kills it after `ms`; true when it had already finished by then.
    bool runAndKill(const QStringList& args, int ms) const
    {
        QProcess p;
        p.setWorkingDirectory(m_dir.path());
        p.start(kCli, base() + args);
        // A command that never started counts as not finished, which only loosens the checks that
        // follow.
        if (!p.waitForStarted())
            return false;
        if (p.waitForFinished(ms))
            return true;
        ::kill(pid_t(p.processId()), SIGKILL);
        // Reaps the killed process before the caller inspects the database.
        p.waitForFinished(60000);
        return false;
    }

    // A value of one query, on a fresh connection each time (a killed writer's leftovers are
    // dealt with by the engine on open, as they would be on the next start).
    qint64 value(const QString& sql) const
    {
        // -1 marks a failed query, whose SQL and error are logged; none of the tests' count checks
        // accepts -1.
        qint64 v = -1;
        {
            QSqlDatabase db = open();
            QSqlQuery q(db);
            if (q.exec(sql) && q.next())
                v = q.value(0).toLongLong();
            else
                qWarning("%s: %s", qPrintable(sql), qPrintable(q.lastError().text()));
            db.close();
        }
        return v;
    }
    bool exec(const QString& sql) const
    {
        bool ok = false;
        {
            QSqlDatabase db = open();
            ok = QSqlQuery(db).exec(sql);
            db.close();
        }
        return ok;
    }
    // SQLite's own check of the file; PostgreSQL keeps its files itself.
    QString integrity() const
    {
        // Returning "ok" lets the same QCOMPARE pass on PostgreSQL.
        if (m_pg)
            return QStringLiteral("ok");
        QString r;
        {
            QSqlDatabase db = open();
            QSqlQuery q(db);
            // integrity_check yields a single "ok" row for a sound file and rows of problems
            // otherwise; only the first row is kept, or the error text if the query fails.
            r = q.exec(QStringLiteral("PRAGMA integrity_check")) && q.next() ? q.value(0).toString()
                                                                             : q.lastError().text();
            db.close();
        }
        return r;
    }

private:
    // Falls back to the postgres user when MARCORA_TEST_PGUSER is unset.
    static QString user() { return qEnvironmentVariable("MARCORA_TEST_PGUSER", QStringLiteral("postgres")); }

    QSqlDatabase open() const
    {
        // Reuses the named connection without opening it when it exists, and sets its parameters
        // again each time; the result of open() is not checked here, so a failure shows up in the
        // next query.
        QSqlDatabase db = QSqlDatabase::contains(m_connection)
                              ? QSqlDatabase::database(m_connection, false)
                              : QSqlDatabase::addDatabase(
                                    m_pg ? QStringLiteral("QPSQL") : QStringLiteral("QSQLITE"), m_connection);
        if (m_pg) {
            db.setHostName(qEnvironmentVariable("MARCORA_TEST_PGHOST"));
            db.setPort(qEnvironmentVariableIntValue("MARCORA_TEST_PGPORT"));
            db.setUserName(user());
            db.setDatabaseName(m_database);
        } else {
            // The file `instalar --carpeta db` creates in the site's folder.
            db.setDatabaseName(m_dir.filePath(QStringLiteral("db/marcora.sqlite")));
        }
        db.open();
        return db;
    }

    QTemporaryDir m_dir;
    bool m_pg;
    bool m_ok = false;
    QString m_database;
    QString m_connection;
};

// Four punches per card per day at 08:00, 14:00, 15:00 and 18:00, each shifted by (c % 7) minutes,
// from a fixed first day. The list has cards × days × 4 entries (1500 × 30 gives 180000), and
// cards are numbered from firstCard upward.
QList<import::ClockPunch> punches(int firstCard, int cards, int days)
{
    QList<import::ClockPunch> out;
    for (int c = 0; c < cards; ++c)
        for (int d = 0; d < days; ++d)
            for (int t : {8 * 3600, 14 * 3600, 15 * 3600, 18 * 3600})
                out.append({qint64(firstCard + c), QDate(2025, 3, 1).addDays(d), t + (c % 7) * 60, 0});
    return out;
}

} // namespace

// Runs stopped with SIGKILL at random moments leave a sound database holding all of a run or
// none of it (the analysis: whole batches); imports running side by side lose no row.
class TstKilledRuns : public QObject
{
    Q_OBJECT

    QRandomGenerator m_random;

    // Uniform in [from, to); to must exceed from.
    int randomDelay(int from, int to) { return from + int(m_random.bounded(quint32(to - from))); }

private slots:
    void initTestCase()
    {
        const quint32 seed = qEnvironmentVariableIsSet("MARCORA_SEED")
                                 ? quint32(qEnvironmentVariableIntValue("MARCORA_SEED"))
                                 : quint32(QDateTime::currentMSecsSinceEpoch());
        m_random.seed(seed);
        qInfo("semilla %u, %d interrupciones por corrida", seed, killsPerRun());
    }

    // Every killed-run test reuses TempInstallation's engine rows, fetched as "engine".
    void engines_data() { TempInstallation::engineRows(); }

    void importKilled_data() { engines_data(); }
    void importKilled()
    {
        QFETCH(TempInstallation::Engine, engine);
        Site site(engine);
        QVERIFY(site.ok());
        // 1500 cards over 30 days: 180000 punches in one file.
        const QList<import::ClockPunch> all = punches(1, 1500, 30);
        QVERIFY(import::ClockFileWriter::writeFile(site.path(QStringLiteral("Arqmovim.txt")),
                                                   import::ClockFormat::Dimep8506, all));
        for (int k = 0; k < killsPerRun(); ++k) {
            const bool finished = site.runAndKill(
                {QStringLiteral("importar-reloj"), QStringLiteral("Arqmovim.txt")}, randomDelay(100, 2500));
            QCOMPARE(site.integrity(), QStringLiteral("ok"));
            const qint64 n = site.value(QStringLiteral("SELECT COUNT(*) FROM Event"));
            // Any partial count fails: the import must commit its rows all at once or not at all.
            QVERIFY2(n == 0 || n == all.size(), qPrintable(QString::number(n)));
            // A run that ended on its own before the kill must have imported every row.
            if (finished)
                QCOMPARE(n, qint64(all.size()));
            // Empties the table so each kill starts from the same state.
            QVERIFY(site.exec(QStringLiteral("DELETE FROM Event")));
        }
    }

    void analysisKilled_data() { engines_data(); }
    void analysisKilled()
    {
        QFETCH(TempInstallation::Engine, engine);
        Site site(engine);
        QVERIFY(site.ok());
        QString err;
        QVERIFY2(site.run({QStringLiteral("demo"), QStringLiteral("--empleados"), QStringLiteral("400"),
                           QStringLiteral("--dias"), QStringLiteral("30"), QStringLiteral("--desde"),
                           QStringLiteral("01/03/2024")},
                          &err) == 0,
                 qPrintable(err));
        // The Proceso row count that the check treats as a complete analysis of 400 employees over
        // 30 days.
        const qint64 total = 400 * 30;
        for (int k = 0; k < killsPerRun(); ++k) {
            site.runAndKill({QStringLiteral("analizar"), QStringLiteral("--desde"),
                             QStringLiteral("01/03/2024"), QStringLiteral("--hasta"),
                             QStringLiteral("30/03/2024")},
                            randomDelay(100, 3000));
            QCOMPARE(site.integrity(), QStringLiteral("ok"));
            const qint64 n = site.value(QStringLiteral("SELECT COUNT(*) FROM Proceso"));
            // Rows are committed a batch at a time (2000 on SQLite, 20000 on PostgreSQL).
            const qint64 batch = site.isPostgres() ? 20000 : 2000;
            // On SQLite, 6000 passes as three batches and 12000 as complete, while 5000 fails; on
            // PostgreSQL, 12000 is below one batch, so only 0 or 12000 pass.
            QVERIFY2(n % batch == 0 || n == total, qPrintable(QString::number(n)));
            // Only analysis results are cleared; the demo data stays, so each kill re-analyses the
            // same events.
            QVERIFY(site.exec(QStringLiteral("DELETE FROM Proceso")));
        }
    }

    void demoKilled_data() { engines_data(); }
    void demoKilled()
    {
        QFETCH(TempInstallation::Engine, engine);
        Site site(engine);
        QVERIFY(site.ok());
        for (int k = 0; k < killsPerRun(); ++k) {
            const bool finished =
                site.runAndKill({QStringLiteral("demo"), QStringLiteral("--empleados"), QStringLiteral("600"),
                                 QStringLiteral("--dias"), QStringLiteral("31"), QStringLiteral("--desde"),
                                 QStringLiteral("01/03/2024"), QStringLiteral("--reemplazar")},
                                randomDelay(100, 4000));
            QCOMPARE(site.integrity(), QStringLiteral("ok"));
            const qint64 divisions = site.value(QStringLiteral("SELECT COUNT(*) FROM Empresa"));
            const qint64 employees = site.value(QStringLiteral("SELECT COUNT(*) FROM Emplea"));
            const qint64 events = site.value(QStringLiteral("SELECT COUNT(*) FROM Event"));
            // Either no division with no employees and no events, or exactly one with all 600
            // employees and some events; anything in between fails.
            QVERIFY(divisions == 0 || divisions == 1);
            QCOMPARE(employees, divisions * 600);
            QCOMPARE(events > 0, divisions == 1);
            if (finished)
                QCOMPARE(divisions, qint64(1));
        }
    }

    void restoreKilled_data() { engines_data(); }
    void restoreKilled()
    {
        QFETCH(TempInstallation::Engine, engine);
        // The pid and data tag keep each engine row's backup distinct; the file is in the system
        // temporary folder, so it outlives the source Site.
        const QString backup = QDir::temp().filePath(QStringLiteral("marcora-rel-%1-%2.sqlite")
                                                         .arg(QCoreApplication::applicationPid())
                                                         .arg(QTest::currentDataTag()));
        qint64 events = 0;
        {
            // The source is always SQLite; its scope ends before the target Site is made, leaving
            // only the backup file.
            Site source(TempInstallation::Engine::SQLite);
            QVERIFY(source.ok());
            QVERIFY(source.run({QStringLiteral("demo"), QStringLiteral("--empleados"), QStringLiteral("600"),
                                QStringLiteral("--dias"), QStringLiteral("31"), QStringLiteral("--desde"),
                                QStringLiteral("01/03/2024")}) == 0);
            events = source.value(QStringLiteral("SELECT COUNT(*) FROM Event"));
            QVERIFY(source.run({QStringLiteral("respaldar"), backup}) == 0);
        }
        Site site(engine);
        QVERIFY(site.ok());
        // The extra division marks the installation as it was; a complete restore of the backup
        // replaces it.
        QVERIFY(site.run({QStringLiteral("divisiones"), QStringLiteral("agregar"),
                          QStringLiteral("Previa")}) == 0);
        for (int k = 0; k < killsPerRun(); ++k) {
            site.runAndKill({QStringLiteral("restaurar"), backup, QStringLiteral("--reemplazar")},
                            randomDelay(50, 2500));
            QCOMPARE(site.integrity(), QStringLiteral("ok"));
            const qint64 n = site.value(QStringLiteral("SELECT COUNT(*) FROM Event"));
            const qint64 previous =
                site.value(QStringLiteral("SELECT COUNT(*) FROM Empresa WHERE Name = 'Previa'"));
            // Either the installation as it was, or the backup whole.
            if (previous == 1) {
                QCOMPARE(n, qint64(0));
                QCOMPARE(site.value(QStringLiteral("SELECT COUNT(*) FROM Emplea")), qint64(0));
            } else {
                QCOMPARE(n, events);
                QCOMPARE(site.value(QStringLiteral("SELECT COUNT(*) FROM Emplea")), qint64(600));
            }
        }
        // Removes the shared backup after all kills.
        QFile::remove(backup);
    }

    // Two and three imports at once, each of its own cards: every row of every file arrives.
    void concurrentImports_data()
    {
        QTest::addColumn<TempInstallation::Engine>("engine");
        QTest::addColumn<int>("importers");
        // One row per engine and importer count.
        for (auto e : TempInstallation::engines())
            for (int n : {2, 3})
                QTest::newRow(qPrintable(TempInstallation::engineName(e) + QStringLiteral(" x%1").arg(n)))
                    << e << n;
    }
    void concurrentImports()
    {
        QFETCH(TempInstallation::Engine, engine);
        QFETCH(int, importers);
        Site site(engine);
        QVERIFY(site.ok());
        QList<QProcess*> runs;
        qint64 expected = 0;
        for (int i = 0; i < importers; ++i) {
            // Card ranges start at 10000, 20000 and 30000 with 400 cards each, so no two files
            // share a card; each file holds 400 × 20 × 4 = 32000 punches.
            const QList<import::ClockPunch> rows = punches(10000 * (i + 1), 400, 20);
            expected += rows.size();
            const QString name = QStringLiteral("Arqmovim%1.txt").arg(i);
            QVERIFY(
                import::ClockFileWriter::writeFile(site.path(name), import::ClockFormat::Dimep8506, rows));
            // Every import starts before any is waited on, so they overlap; each QProcess is
            // parented to the test object.
            auto* p = new QProcess(this);
            p->setWorkingDirectory(site.path(QString()));
            p->start(kCli, site.base() + QStringList{QStringLiteral("importar-reloj"), name,
                                                     QStringLiteral("--esperar"), QStringLiteral("300")});
            runs << p;
        }
        for (QProcess* p : runs) {
            // Waits up to five minutes for each import in turn; each must exit with 0, and its
            // stderr is shown if it does not.
            QVERIFY(p->waitForFinished(300000));
            QVERIFY2(p->exitCode() == 0, p->readAllStandardError().constData());
            delete p;
        }
        QCOMPARE(site.integrity(), QStringLiteral("ok"));
        // The sum of every file's punches: no row lost to the imports racing each other.
        QCOMPARE(site.value(QStringLiteral("SELECT COUNT(*) FROM Event")), expected);
    }
};

// Runs under QCoreApplication, since the test uses no GUI.
QTEST_GUILESS_MAIN(TstKilledRuns)
#include "tst_killedruns.moc"
