/*
 * Tests that Backup::write and Backup::restore carry an installation's data to a SQLite file and
 * back, between each pair of engines, and that they refuse what they should. Each test builds a
 * throwaway TempInstallation, fills it through fill(), writes a backup into the shared temporary
 * folder m_dir, then opens a second installation and restores into it. dump() turns every table
 * but the trail into sorted text, so both "nothing changed" and "everything came back" are checked
 * by comparing two dumps. onFile() edits a written backup through a connection of its own to make
 * damaged or hostile copies, and rows() counts rows for targeted checks.
 */
#include "core/cardnumbers.h"
#include "demo/demodata.h"
#include "storage/backup.h"
#include "storage/database.h"
#include "storage/dialect.h"
#include "storage/passwordhash.h"
#include "storage/schema.h"
#include "support/tempinstallation.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>
#include <unistd.h>

using namespace marcora;
using storage::Backup;
using storage::Dialect;
using test::TempInstallation;

namespace {

// Every table's rows in one engine-neutral text, sorted, for comparing installations. The trail
// is left out: a restore keeps it and adds to it.
QStringList dump()
{
    QSqlDatabase db = storage::Database::connection();
    const Dialect d = Dialect::of(db);
    QStringList out;
    // Tables come in the schema's order and rows are sorted only within each table, so two dumps
    // are equal only when every table holds the same rows.
    for (const storage::TableDef& t : storage::Schema::tables()) {
        if (t.name == QLatin1String("Bitacora"))
            continue;
        QStringList names;
        // Columns are named from the schema and quoted with the dialect's id(), so the query reads
        // the same columns on every engine, and a missing column makes the SELECT fail.
        for (const auto& c : t.columns)
            names << d.id(c.name);
        QSqlQuery q(db);
        if (!q.exec(QStringLiteral("SELECT %1 FROM %2").arg(names.join(QStringLiteral(", ")), t.name)))
            qFatal("%s", qPrintable(q.lastError().text()));
        QStringList rows;
        while (q.next()) {
            QStringList cols;
            for (int i = 0; i < t.columns.size(); ++i) {
                const QString& type = t.columns.at(i).type;
                const QVariant v = q.value(i);
                QString text;
                // Each type is turned into one engine-neutral text, because the engines return
                // different variants for the same value: for fill()'s Proceso row the TIME 9*3600
                // + 5*60 becomes "32700", the BOOLEAN true becomes "1", and a TIME that can't be
                // read becomes "-1".
                if (q.isNull(i))
                    text = QStringLiteral("<null>");
                else if (type == QLatin1String("DATE"))
                    text = Dialect::toDate(v).toString(Qt::ISODate);
                else if (type == QLatin1String("TIME"))
                    text = QString::number(Dialect::toTime(v).value_or(-1));
                else if (type == QLatin1String("BOOLEAN"))
                    text = QString::number(int(Dialect::toBool(v)));
                else if (type == QLatin1String("FLOAT"))
                    text = QString::number(v.toDouble(), 'g', 12);
                else if (type.startsWith(QLatin1String("BLOB(0")))
                    text = QString::fromLatin1(v.toByteArray().toHex());
                else
                    text = v.toString();
                cols << text;
            }
            // Each row starts with its table's name, so equal rows from different tables stay
            // apart in the combined list.
            rows << t.name + QLatin1Char('|') + cols.join(QLatin1Char('|'));
        }
        rows.sort();
        out += rows;
    }
    return out;
}

// Fills the current installation with demo catalogs and punches, then adds rows where a round trip
// can go wrong: a user with a hashed password, a Config row whose Key and Value columns are quoted
// by the dialect, and a Proceso row with a card key, a date, a time, a boolean, a fraction and a
// message holding CRLF and an accented letter. Returns false with error set only when the demo
// data fails; the three inserts' results are not checked.
bool fill(TempInstallation& inst, QString& error)
{
    demo::DemoData demo({6, 5, QDate(2024, 3, 1), 3});
    QSqlDatabase db = storage::Database::connection();
    if (!demo.createCatalogs(db, error) || !demo.insertPunches(db, error))
        return false;
    inst.exec(QStringLiteral("INSERT INTO Users (UName, UPass, FName, ULevel) VALUES (?, ?, ?, 5)"),
              {QStringLiteral("ana"), storage::PasswordHash::hash(QStringLiteral("secreta")),
               QStringLiteral("Ana")});
    inst.exec(QStringLiteral("INSERT INTO Config (%1, %2) VALUES ('EmpFldName1', 'Puesto')")
                  .arg(storage::Database::dialect().id(QStringLiteral("Key")),
                       storage::Database::dialect().id(QStringLiteral("Value"))));
    inst.exec(QStringLiteral("INSERT INTO Proceso (ID, ProcDay, DayType, Ent, ShowTimes, IDelay, Message) "
                             "VALUES (?, ?, 1, ?, ?, 0.25, ?)"),
              {core::cardKey(qint64(1001)), Dialect::date(QDate(2024, 3, 4)),
               Dialect::time(9 * 3600 + 5 * 60), Dialect::boolean(true),
               QStringLiteral("Llegó tarde.\r\nSalió temprano.")});
    return true;
}

// Counts the rows of table, adding where as raw SQL when it isn't empty; returns -1 when the query
// gives no row, as for an unknown table.
int rows(const QString& table, const QString& where = QString())
{
    QSqlQuery q(storage::Database::connection());
    q.exec(QStringLiteral("SELECT COUNT(*) FROM ") + table +
           (where.isEmpty() ? QString() : " WHERE " + where));
    return q.next() ? q.value(0).toInt() : -1;
}

// Runs statements on a SQLite file of its own (a backup being tampered with).
bool onFile(const QString& file, const QStringList& statements, QString& error)
{
    // ok starts true and runs the statements in order until one fails; the rest are then skipped
    // and error names the failing statement with the driver's message. If the file doesn't open,
    // no statement runs.
    bool ok = true;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("tamper"));
        db.setDatabaseName(file);
        ok = db.open();
        QSqlQuery q(db);
        for (const QString& sql : statements) {
            if (ok && !q.exec(sql)) {
                error = sql + QStringLiteral(": ") + q.lastError().text();
                ok = false;
            }
        }
        q.finish();
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("tamper"));
    return ok;
}

} // namespace

// m_dir is one temporary folder shared by all tests, so each test gives its backup file a name of
// its own, often from the data tag.
class TstBackup : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

private slots:
    // A backup taken on one engine and restored on either gives back every row as it was; the
    // keys handed out afterwards continue after the restored ones.
    void roundTrip_data()
    {
        QTest::addColumn<TempInstallation::Engine>("from");
        QTest::addColumn<TempInstallation::Engine>("to");
        // Every ordered pair of engines is a row, an engine with itself included, so each engine
        // is checked as both source and target.
        for (auto a : TempInstallation::engines())
            for (auto b : TempInstallation::engines())
                QTest::newRow(qPrintable(TempInstallation::engineName(a) + QStringLiteral(" to ") +
                                         TempInstallation::engineName(b)))
                    << a << b;
    }
    void roundTrip()
    {
        QFETCH(TempInstallation::Engine, from);
        QFETCH(TempInstallation::Engine, to);
        // The data tag in the file name gives each engine pair its own backup in the shared
        // folder.
        const QString file = m_dir.filePath(QStringLiteral("copia-%1.sqlite").arg(QTest::currentDataTag()));
        QStringList before;
        {
            TempInstallation inst(from);
            QVERIFY2(inst.ok(), qPrintable(inst.error()));
            QString error;
            QVERIFY2(fill(inst, error), qPrintable(error));
            before = dump();
            core::NullJobContext job;
            QCOMPARE(Backup::write(file, job, error), core::RunOutcome::Completed);
            QVERIFY(error.isEmpty());
        }
        // Personal data and password hashes: readable by its owner only.
        struct stat st
        {
        };
        QCOMPARE(::stat(QFile::encodeName(file).constData(), &st), 0);
        // 0777 keeps only the permission bits, and 0600 is read and write for the owner alone.
        QCOMPARE(int(st.st_mode & 0777), 0600);
        // No file whose name holds "parcial", hidden ones included, may be left beside the
        // finished backup.
        QVERIFY(QDir(m_dir.path())
                    .entryList({QStringLiteral("*parcial*")}, QDir::Files | QDir::Hidden)
                    .isEmpty());

        TempInstallation inst(to);
        QVERIFY2(inst.ok(), qPrintable(inst.error()));
        QString error;
        core::NullJobContext job;
        // replace is false: the fresh target holds no data, so nothing has to be overwritten.
        QCOMPARE(Backup::restore(file, false, job, error), core::RunOutcome::Completed);
        QCOMPARE(dump(), before);
        // The dashboard's per-year summary follows the restored day.
        QCOMPARE(rows(QStringLiteral("ResumenAnual")), 1);
        // Inserting without an ID lets the target engine hand out the key; it has to come after
        // the restored keys instead of starting again at 1.
        QVERIFY(inst.exec(QStringLiteral("INSERT INTO Empresa (Name) VALUES ('Nueva')")));
        QSqlQuery q(storage::Database::connection());
        QVERIFY(q.exec(QStringLiteral("SELECT ID FROM Empresa WHERE Name = 'Nueva'")) && q.next());
        QVERIFY(q.value(0).toInt() > 1);
    }

    // An installation that holds data is left as it is unless the restore is told to replace it;
    // a cancelled restore changes nothing either.
    void replaceOnlyWhenAsked()
    {
        const QString file = m_dir.filePath(QStringLiteral("reemplazo.sqlite"));
        QString error;
        {
            TempInstallation inst(TempInstallation::Engine::SQLite);
            QVERIFY(inst.ok());
            QVERIFY(fill(inst, error));
            core::NullJobContext job;
            QCOMPARE(Backup::write(file, job, error), core::RunOutcome::Completed);
        }
        // The target uses the default engine and gets one division of its own, which is enough for
        // the restore to treat it as holding data.
        TempInstallation inst;
        QVERIFY(inst.ok());
        QVERIFY(inst.exec(QStringLiteral("INSERT INTO Empresa (Name) VALUES ('Propia')")));
        const QStringList own = dump();
        core::NullJobContext job;
        QCOMPARE(Backup::restore(file, false, job, error), core::RunOutcome::Failed);
        QCOMPARE(error, QStringLiteral(
                            "La base de datos actual ya tiene datos (tabla Empresa). Para sustituirlos por "
                            "los del respaldo use --reemplazar."));
        QCOMPARE(dump(), own);

        // Cancel is requested before the call, so the restore is cancelled even with replace set,
        // and the data stays as it was.
        core::CallbackJobContext cancelled;
        cancelled.requestCancel();
        QCOMPARE(Backup::restore(file, true, cancelled, error), core::RunOutcome::Cancelled);
        QCOMPARE(dump(), own);

        // With replace set and a job not cancelled the restore completes; the counts checked are
        // those of the filled backup, not the installation's own row added to them.
        QCOMPARE(Backup::restore(file, true, job, error), core::RunOutcome::Completed);
        QCOMPARE(rows(QStringLiteral("Empresa")), 1);
        QCOMPARE(rows(QStringLiteral("Emplea")), 6);
    }

    // A backup of an older shape: a results table without the later columns, no audit trail,
    // passwords in clear. Missing columns load as empty, passwords go in hashed.
    void olderShapeIsUpgraded()
    {
        const QString file = m_dir.filePath(QStringLiteral("antiguo.sqlite"));
        {
            // The old-shape backup is built by hand on a connection of its own: the current schema
            // is created and then parts are taken away.
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("antiguo"));
            db.setDatabaseName(file);
            QVERIFY(db.open());
            QString error;
            QVERIFY2(storage::Schema::create(db, &error), qPrintable(error));
            QSqlQuery q(db);
            // Proceso is made again without Worked and the later columns but with an extra
            // Obsoleta column; the user row holds its password in clear, and the division is given
            // key 7.
            for (const char* sql :
                 {"DROP VIEW vw_emplea", "DROP TABLE Bitacora", "DROP TABLE Proceso",
                  "CREATE TABLE Proceso (ID TEXT, ProcDay TEXT, DayType INTEGER, HorType INTEGER, DayName "
                  "TEXT, "
                  "CTotalEv INTEGER, TTotalEv INTEGER, EWorked INTEGER, Ent TEXT, Obsoleta TEXT)",
                  "INSERT INTO Empresa (ID, Name, FullName) VALUES (7, 'Centro', 'División Centro')",
                  "INSERT INTO Users VALUES ('jefe', 'clave1', 'El Jefe', 5)",
                  "INSERT INTO Proceso (ID, ProcDay, DayType, Ent, Obsoleta) VALUES ('000000000001001', "
                  "'2020-01-02', 1, '08:00:00', 'x')"})
                QVERIFY2(q.exec(QString::fromLatin1(sql)), qPrintable(q.lastError().text()));
            db.close();
        }
        // The connection is removed once db has gone out of scope, so the file is free before the
        // restore reads it.
        QSqlDatabase::removeDatabase(QStringLiteral("antiguo"));

        TempInstallation inst;
        QVERIFY(inst.ok());
        QString error;
        core::NullJobContext job;
        QCOMPARE(Backup::restore(file, false, job, error), core::RunOutcome::Completed);
        QSqlQuery q(storage::Database::connection());
        QVERIFY(q.exec(QStringLiteral("SELECT UPass FROM Users WHERE UName = 'jefe'")) && q.next());
        // The clear password came in as a hash that still verifies against "clave1".
        QVERIFY(storage::PasswordHash::isHash(q.value(0).toString()));
        QVERIFY(storage::PasswordHash::verify(q.value(0).toString(), QStringLiteral("clave1")));
        QVERIFY(q.exec(QStringLiteral("SELECT Ent, Worked FROM Proceso")) && q.next());
        // The old text time '08:00:00' reads back as 28800 seconds (8*3600), and Worked, absent
        // from the backup, comes back null.
        QCOMPARE(Dialect::toTime(q.value(0)), std::optional<int>(8 * 3600));
        QVERIFY(q.isNull(1));
        QVERIFY(q.exec(QStringLiteral("SELECT ID, Name FROM Empresa")) && q.next());
        // The division keeps its key 7 from the backup instead of getting a new one.
        QCOMPARE(q.value(0).toInt(), 7);
    }

    // A backup is loaded only when every table is there with its columns and every value fits
    // its column; anything else is refused, naming table and row, with the installation as it
    // was. Values are read with their column's size limit (no value is read whole first).
    void hostileBackups_data()
    {
        // Each row lists statements run on a freshly written backup and a part of the expected
        // refusal. A first statement "<empty>" means the backup is deleted first, so the rest
        // build a new file from nothing.
        QTest::addColumn<QStringList>("tamper");
        QTest::addColumn<QString>("message");
        QTest::newRow("no employees table")
            << QStringList{"DROP VIEW vw_emplea", "DROP TABLE Emplea"} << "le falta la tabla Emplea.";
        QTest::newRow("only a divisions table")
            << QStringList{"<empty>", "CREATE TABLE Empresa(ID, Name)"} << "le falta la tabla Emplea.";
        QTest::newRow("column missing")
            << QStringList{"DROP TABLE Dep", "CREATE TABLE Dep (ID INTEGER, Emp INTEGER)"}
            << "a la tabla Dep le falta la columna Name.";
        // A VIRTUAL generated column is computed when read and never stored, so the file stays
        // small while the value to be measured is 900000000 bytes, set against FullName's limit of
        // 150.
        QTest::newRow("huge generated value")
            << QStringList{"DROP TABLE Empresa",
                           "CREATE TABLE Empresa (ID INTEGER PRIMARY KEY, Name TEXT, FullName BLOB GENERATED "
                           "ALWAYS "
                           "AS (zeroblob(900000000)) VIRTUAL, \"Desc\" TEXT)",
                           "INSERT INTO Empresa (ID, Name) VALUES (1, 'Norte')"}
            << "tabla Empresa, renglón 1, columna FullName: el valor mide 900000000 y la columna admite 150.";
        // With no primary key the table accepts NULL in ID, and the second inserted row is
        // reported as renglón 2.
        QTest::newRow("null key")
            << QStringList{"DROP TABLE Empresa",
                           "CREATE TABLE Empresa (ID INTEGER, Name TEXT, FullName TEXT, "
                           "\"Desc\" TEXT)",
                           "INSERT INTO Empresa VALUES (1, 'a', 'b', 'c')",
                           "INSERT INTO Empresa VALUES (NULL, 'd', 'e', 'f')"}
            << "tabla Empresa, renglón 2, columna ID: la columna es parte de la clave";
        QTest::newRow("garbage date")
            << QStringList{"INSERT INTO Permiso (ID, Type, PrFrom, PrTo, Name) VALUES "
                           "('000000000001001', 1, '2024-03-01', 'basura', 'x')"}
            << "columna PrTo: no es una fecha válida.";
        // hex() writes two characters for each byte, so 5000000 zero bytes give a name of 10000000
        // characters against Name's limit of 30.
        QTest::newRow("ten megabyte name")
            << QStringList{"UPDATE Empresa SET Name = hex(zeroblob(5000000))"}
            << "tabla Empresa, renglón 1, columna Name: el valor mide 10000000 y la columna admite 30.";
        // Only the Emplea row with the smallest ID gets text in Normal.
        QTest::newRow("text in a number")
            << QStringList{"UPDATE Emplea SET Normal = 'x' WHERE ID = (SELECT MIN(ID) FROM Emplea)"}
            << "columna Normal: no es un número entero.";
    }
    void hostileBackups()
    {
        QFETCH(QStringList, tamper);
        QFETCH(QString, message);
        const QString file = m_dir.filePath(QStringLiteral("hostil-%1.sqlite").arg(QTest::currentDataTag()));
        QString error;
        {
            TempInstallation source(TempInstallation::Engine::SQLite);
            QVERIFY(source.ok());
            QVERIFY(fill(source, error));
            core::NullJobContext job;
            QCOMPARE(Backup::write(file, job, error), core::RunOutcome::Completed);
        }
        // "<empty>" is a marker, not SQL: it is dropped once the backup is deleted, and onFile
        // then creates a new SQLite file at the same path.
        if (tamper.first() == QLatin1String("<empty>")) {
            QVERIFY(QFile::remove(file));
            tamper.removeFirst();
        }
        QVERIFY2(onFile(file, tamper, error), qPrintable(error));

        // The target holds a division and a function of its own, and replace is set, so any change
        // a refusal made would show in the dump.
        TempInstallation inst;
        QVERIFY(inst.ok());
        QVERIFY(inst.exec(QStringLiteral("INSERT INTO Empresa (Name) VALUES ('Propia')")));
        QVERIFY(inst.exec(QStringLiteral("INSERT INTO Func (FnNum, FnDesc) VALUES (4, 'Comida')")));
        const QStringList own = dump();
        core::NullJobContext job;
        QCOMPARE(Backup::restore(file, true, job, error), core::RunOutcome::Failed);
        // The message names the backup file first and ends by saying nothing was changed, with the
        // cause in between.
        QVERIFY2(error.startsWith(QStringLiteral("El respaldo %1 no se puede restaurar: ").arg(file)),
                 qPrintable(error));
        QVERIFY2(error.contains(message), qPrintable(error));
        QVERIFY(error.endsWith(QStringLiteral("No se cambió nada.")));
        QCOMPARE(dump(), own);
    }

    // Replacing the data keeps the trail: the installation's own entries stay, the backup's are
    // added once, and the restore itself is recorded.
    void restoreKeepsTheTrail()
    {
        const QString file = m_dir.filePath(QStringLiteral("bitacora.sqlite"));
        QString error;
        {
            TempInstallation source(TempInstallation::Engine::SQLite);
            QVERIFY(source.ok());
            QVERIFY(fill(source, error));
            // The backup carries one trail entry by 'ana'; the target gets its own entry by
            // 'admin' before any restore.
            QVERIFY(
                source.exec(QStringLiteral("INSERT INTO Bitacora (Stamp, UName, Action, TableName) VALUES "
                                           "('2024-01-01 08:00:00', 'ana', 'alta', 'Emplea')")));
            core::NullJobContext job;
            QCOMPARE(Backup::write(file, job, error), core::RunOutcome::Completed);
        }
        TempInstallation inst;
        QVERIFY(inst.ok());
        QVERIFY(inst.exec(QStringLiteral("INSERT INTO Bitacora (Stamp, UName, Action, TableName) VALUES "
                                         "('2025-05-05 09:00:00', 'admin', 'inicio de sesión', 'Users')")));
        core::NullJobContext job;
        // Restoring the same backup twice checks that the backup's entry is added once, while each
        // restore records itself under TableName 'Respaldo': one entry after the first run, two
        // after the second.
        for (int run = 1; run <= 2; ++run) {
            QCOMPARE(Backup::restore(file, true, job, error), core::RunOutcome::Completed);
            QCOMPARE(rows("Bitacora", "UName = 'admin'"), 1);
            QCOMPARE(rows("Bitacora", "UName = 'ana'"), 1);
            QCOMPARE(rows("Bitacora", "TableName = 'Respaldo'"), run);
        }
        QSqlQuery q(storage::Database::connection());
        QVERIFY(q.exec("SELECT ValAfter FROM Bitacora WHERE TableName = 'Respaldo'") && q.next());
        QVERIFY2(q.value(0).toString().contains(file), qPrintable(q.value(0).toString()));
    }

    // Each row gives what to put at the backup path and a part of the expected message: an empty
    // content creates nothing, "<folder>" makes a directory, "<damaged>" writes a real backup and
    // then spoils it, and "<db>" points at the installation's own database file.
    void refusals_data()
    {
        QTest::addColumn<QString>("content");
        QTest::addColumn<QString>("message");
        QTest::newRow("not a database")
            << QStringLiteral("texto") << QStringLiteral("no es un respaldo de Marcora.");
        QTest::newRow("missing") << QString() << QStringLiteral("No existe el archivo de respaldo");
        QTest::newRow("a folder") << QStringLiteral("<folder>") << QStringLiteral("es una carpeta");
        QTest::newRow("damaged backup") << QStringLiteral("<damaged>") << QStringLiteral("está dañado.");
        QTest::newRow("the database itself")
            << QStringLiteral("<db>")
            << QStringLiteral("El archivo seleccionado es la propia base de datos, no "
                              "un respaldo.");
    }
    void refusals()
    {
        QFETCH(QString, content);
        QFETCH(QString, message);
        // SQLite is used so that "<db>" has a database file to point at.
        TempInstallation inst(TempInstallation::Engine::SQLite);
        QVERIFY(inst.ok());
        QString file = m_dir.filePath(QStringLiteral("rechazo-%1").arg(QTest::currentDataTag()));
        if (content == QLatin1String("<db>")) {
            file = storage::Database::sqliteFile(inst.alias());
        } else if (content == QLatin1String("<folder>")) {
            QVERIFY(QDir().mkpath(file));
        } else if (content == QLatin1String("<damaged>")) {
            // A sound backup whose table pages were overwritten.
            {
                TempInstallation source(TempInstallation::Engine::SQLite);
                QVERIFY(source.ok());
                QString error;
                QVERIFY(fill(source, error));
                core::NullJobContext job;
                QCOMPARE(Backup::write(file, job, error), core::RunOutcome::Completed);
            }
            QFile f(file);
            QVERIFY(f.open(QIODevice::ReadWrite));
            // Starting at 4096 leaves the first block, with the SQLite header, as it was; each
            // later 4096-byte block gets its first 512 bytes overwritten. A file of 20480 bytes is
            // written at 4096, 8192, 12288 and 16384.
            for (qint64 at = 4096; at < f.size(); at += 4096) {
                f.seek(at);
                f.write(QByteArray(512, '\xA5'));
            }
        } else if (!content.isEmpty()) {
            QFile f(file);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(content.toUtf8());
        }
        QString error;
        core::NullJobContext job;
        // replace is set in every case, so the refusal comes from the file and not from data
        // already in the installation.
        QCOMPARE(Backup::restore(file, true, job, error), core::RunOutcome::Failed);
        QVERIFY2(error.contains(message), qPrintable(error));
        if (content != QLatin1String("<db>")) {
            // The file at fault is named, never the installation's own.
            QVERIFY2(error.contains(file), qPrintable(error));
            QVERIFY2(!error.contains(storage::Database::sqliteFile(inst.alias())), qPrintable(error));
        }
        // The installation's own file is also refused as a place to write a backup, with a message
        // of its own.
        if (content == QLatin1String("<db>")) {
            QCOMPARE(Backup::write(file, job, error), core::RunOutcome::Failed);
            QCOMPARE(error, QStringLiteral("El respaldo no puede escribirse sobre la propia base de datos."));
        }
    }

    // A destination without room names the destination, not the installation's disk, and
    // leaves no partial file.
    void fullDestinationIsNamed()
    {
        QTemporaryDir mount;
        // Mounting a 48k tmpfs needs root; without it, or when mount fails, the test is skipped
        // rather than failed.
        if (::geteuid() != 0 || QProcess::execute(QStringLiteral("mount"), {"-t", "tmpfs", "-o", "size=48k",
                                                                            "tmpfs", mount.path()}) != 0)
            QSKIP("a small file system cannot be mounted here");
        TempInstallation inst(TempInstallation::Engine::SQLite);
        QVERIFY(inst.ok());
        QString error;
        QVERIFY(fill(inst, error));
        const QString file = QDir(mount.path()).filePath(QStringLiteral("copia.sqlite"));
        core::NullJobContext job;
        const core::RunOutcome o = Backup::write(file, job, error);
        // The folder is listed before unmounting, since after umount the path shows the empty
        // mount point instead of the small file system.
        const QStringList left = QDir(mount.path()).entryList(QDir::Files | QDir::Hidden);
        QProcess::execute(QStringLiteral("umount"), {mount.path()});
        QCOMPARE(o, core::RunOutcome::Failed);
        QVERIFY2(
            error.contains(QStringLiteral("El disco donde se escribe el respaldo %1 está lleno").arg(file)),
            qPrintable(error));
        QVERIFY(left.isEmpty());
    }

    // Backups taken before purging or compacting: in "respaldos", the newest five kept.
    void automaticKeepsTheNewestFive()
    {
        TempInstallation inst(TempInstallation::Engine::SQLite);
        QVERIFY(inst.ok());
        const QString folder = Backup::automaticFolder(inst.alias());
        QVERIFY(QDir().mkpath(folder));
        // i + 1 puts 1 to 6 in the last digit, giving six empty placeholder files.
        for (int i = 0; i < 6; ++i) {
            QFile f(QDir(folder).filePath(QStringLiteral("respaldo-2020010%1-000000.sqlite").arg(i + 1)));
            QVERIFY(f.open(QIODevice::WriteOnly));
        }
        QString path, error;
        // With the new backup seven files exist; keeping five by name drops the two placeholders
        // that sort first, so the third placeholder comes first and the new, non-empty backup
        // last.
        QVERIFY2(Backup::automatic(path, error), qPrintable(error));
        const QStringList kept =
            QDir(folder).entryList({QStringLiteral("respaldo-*.sqlite")}, QDir::Files, QDir::Name);
        QCOMPARE(kept.size(), 5);
        QCOMPARE(kept.first(), QStringLiteral("respaldo-20200103-000000.sqlite"));
        QCOMPARE(QDir(folder).filePath(kept.last()), path);
        QVERIFY(QFileInfo(path).size() > 0);
    }

    // In a group-shared data folder the backups' folder and files are shared the same way, so
    // that every member's maintenance can add its backup and read the others'; in a private
    // folder they stay private.
    void automaticFollowsTheDataFolder_data()
    {
        QTest::addColumn<bool>("shared");
        QTest::newRow("private") << false;
        QTest::newRow("group") << true;
    }
    void automaticFollowsTheDataFolder()
    {
        QFETCH(bool, shared);
        TempInstallation inst(TempInstallation::Engine::SQLite);
        QVERIFY(inst.ok());
        const QByteArray data = QFile::encodeName(inst.alias().path);
        // 02770 is the setgid bit with full rights for owner and group; 0700 leaves the folder to
        // its owner alone.
        QCOMPARE(::chmod(data.constData(), shared ? 02770 : 0700), 0);
        // Gives the permission and special bits as octal text, such as "2770" for a setgid folder
        // shared with its group.
        const auto modeOf = [](const QString& path) {
            struct stat st
            {
            };
            ::stat(QFile::encodeName(path).constData(), &st);
            return QString::number(st.st_mode & 07777, 8);
        };
        QString path, error;
        QVERIFY2(Backup::automatic(path, error), qPrintable(error));
        // Shared, the backup is 660 and its folder 2770 with setgid kept; private, they are 600
        // and 700.
        QCOMPARE(modeOf(path), shared ? QString("660") : QString("600"));
        QCOMPARE(modeOf(Backup::automaticFolder(inst.alias())), shared ? QString("2770") : QString("700"));
    }
};

QTEST_GUILESS_MAIN(TstBackup)
#include "tst_backup.moc"
