// Migration of an older installation's Paradox folder, written here with pxlib itself.
#include "analysis/analysisrun.h"
#include "analysis/analysisselection.h"
#include "core/cardnumbers.h"
#include "import/legacymigration.h"
#include "storage/database.h"
#include "storage/dialect.h"
#include "storage/passwordhash.h"
#include "storage/schema.h"
#include "support/paradoxwriter.h"
#include "support/scriptedprompter.h"
#include "support/tempinstallation.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <QTime>

#include <sys/stat.h>

using namespace marcora;
using import::LegacyMigration;
using storage::Dialect;
using test::ParadoxWriter;
using test::TempInstallation;

namespace {

// Default table password that migrate() hands to the migration. writeCurrentFolder protects only
// the permits table with it; other tests protect every table with it.
const QString kPassword = QStringLiteral("Q271BRTM608ZPVD");

// Card-number columns are the ID of these five tables. oldValue fills them with the numbers 40,
// 41, …, and compareTable checks them through core::cardKey.
bool isCard(const QString& table, const QString& column)
{
    return column == QLatin1String("ID") &&
           QStringList({"Emplea", "Event", "Permiso", "Proceso", "Puntual"}).contains(table);
}

// Maps a schema column type to the writer's field-type code, setting length only where the writer
// needs one. Text width comes from "CHAR(n)", capped at 255, and the long-text blob gets 40. Any
// type not listed, such as other blobs, falls through to the picture code.
int paradoxType(const storage::ColumnDef& c, int& length)
{
    const QString t = c.type;
    length = 0;
    if (t.startsWith(QLatin1String("CHAR("))) {
        // For "CHAR(30)", mid(5, 8 - 6) takes "30", giving length 30.
        length = std::min(255, t.mid(5, t.size() - 6).toInt());
        return 0x01;
    }
    if (t == QLatin1String("AUTOINC"))
        return 0x16;
    if (t == QLatin1String("INTEGER"))
        return 0x04;
    if (t == QLatin1String("BOOLEAN"))
        return 0x09;
    if (t == QLatin1String("DATE"))
        return 0x02;
    if (t == QLatin1String("TIME"))
        return 0x14;
    if (t == QLatin1String("FLOAT"))
        return 0x06;
    if (t == QLatin1String("BLOB(240,1)")) {
        length = 40;
        return 0x0C;
    }
    return 0x10; // a picture: a graphic field
}

// A tiny PNG: what a photo field holds.
QByteArray png()
{
    return QByteArray::fromHex("89504e470d0a1a0a0000000d4948445200000001000000010806000000"
                               "1f15c4890000000d49444154789c6360000002000154a24f5d0000000049454e44ae426082");
}

// The value row r of a column holds in the old table, in the writer's forms.
QVariant oldValue(const QString& table, const storage::ColumnDef& c, int r)
{
    // Each value depends only on the table, column and row, so compareTable can rebuild the
    // expected value instead of storing it.
    const QString t = c.type;
    if (isCard(table, c.name))
        return QString::number(40 + r);
    if (t.startsWith(QLatin1String("CHAR("))) {
        const int width = t.mid(5, t.size() - 6).toInt();
        // Windows-1252 letters, also the ones Latin-1 lacks (€, —).
        const QString s =
            (r == 0 ? QStringLiteral("Año—€ ") : QStringLiteral("Niño ")) + c.name + QString::number(r);
        // One-character columns get 'A', 'B', 'C' by row. Wider ones are cut to width: a width of
        // 5 keeps "Año—€" from row 0's text.
        return width == 1 ? QString(QChar('A' + r)) : s.left(width);
    }
    // Rows 0, 1, 2 get 1, 3, 5. Empresa's autoincrement ID ends at 5, which is why a new division
    // gets 6.
    if (t == QLatin1String("AUTOINC"))
        return 1 + 2 * r; // kept as they were, gaps included
    if (t == QLatin1String("INTEGER"))
        return 1 + 7 * r;
    if (t == QLatin1String("BOOLEAN"))
        return r % 2 == 0;
    if (t == QLatin1String("DATE"))
        return QDate(2024, 2, 27).addDays(r);
    if (t == QLatin1String("TIME"))
        return QTime(7, 58).addSecs(r * 61);
    if (t == QLatin1String("FLOAT"))
        return 1.25 * r;
    if (t == QLatin1String("BLOB(240,1)"))
        return r == 0 ? QStringLiteral("Mensaje largo: ") + QString(300, QChar(u'á'))
                      : QStringLiteral("Corto %1").arg(r);
    // Row 1 has no picture, row 0 has the bare image, and row 2 has it followed by 6000 bytes of
    // value 2, so each stored photo differs.
    return r == 1 ? QVariant() : QVariant(png() + QByteArray(r * 3000, char(r)));
}

// Describes one old table to write: which table, how many leading columns of the current schema it
// had, and how many rows.
struct TableShape
{
    QString table;
    int columns = -1; // the first N columns of the current shape; -1 all
    // Three rows unless a test asks for more, as cancelWhileReading and unreadableTables do.
    int rows = 3;
};

// Takes the first n columns of the current schema in order. For example {"Event", 4} writes only
// Event's first four columns.
QList<ParadoxWriter::Field> fieldsOf(const TableShape& shape)
{
    QList<ParadoxWriter::Field> out;
    const auto& cols = storage::Schema::table(shape.table).columns;
    const int n = shape.columns < 0 ? int(cols.size()) : shape.columns;
    for (int i = 0; i < n; ++i) {
        int len = 0;
        const int type = paradoxType(cols[i], len);
        if (type)
            out.append({cols[i].name, type, len});
    }
    return out;
}

// Rows line up with fieldsOf's fields because both walk the same columns with the same paradoxType
// test.
QList<QVariantList> rowsOf(const TableShape& shape)
{
    QList<QVariantList> out;
    const auto& cols = storage::Schema::table(shape.table).columns;
    const int n = shape.columns < 0 ? int(cols.size()) : shape.columns;
    for (int r = 0; r < shape.rows; ++r) {
        QVariantList row;
        for (int i = 0; i < n; ++i) {
            int len = 0;
            if (paradoxType(cols[i], len))
                row.append(oldValue(shape.table, cols[i], r));
        }
        out.append(row);
    }
    return out;
}

// The file name defaults to the table name plus ".db". QVERIFY2 only returns from this helper, so
// callers check QTest::currentTestFailed() afterwards.
void writeTable(const QString& folder, const TableShape& shape, const QString& fileName = {},
                const QString& password = {})
{
    QString error;
    QVERIFY2(ParadoxWriter::write(QDir(folder).filePath(fileName.isEmpty() ? shape.table + ".db" : fileName),
                                  fieldsOf(shape), rowsOf(shape), &error, password),
             qPrintable(error));
}

// Every table but Config, in the current shape; the permits protected with the installation's
// password and some names in other letter cases, as Windows left them.
void writeCurrentFolder(const QString& folder)
{
    // Config is left out of the folder; the run's report ends with the configuration note.
    for (const storage::TableDef& t : storage::Schema::tables()) {
        if (t.name == QLatin1String("Config"))
            continue;
        // Event and Proceso are written under other letter cases than the schema's, so the
        // migration has to find tables whatever their case.
        const QString file = t.name == QLatin1String("Event")     ? QStringLiteral("EVENT.DB")
                             : t.name == QLatin1String("Proceso") ? QStringLiteral("proceso.db")
                                                                  : QString();
        writeTable(folder, {t.name}, file, t.name == QLatin1String("Permiso") ? kPassword : QString());
        if (t.name == QLatin1String("Proceso"))
            QVERIFY(QFile::rename(QDir(folder).filePath("proceso.mb"), QDir(folder).filePath("PROCESO.MB")));
    }
}

// Reads a table back ordered by its first columns and compares every value with what was written.
void compareTable(const TableShape& shape)
{
    // Checks a migrated table against oldValue. Every schema column is selected in order, and rows
    // are sorted by the first two columns. Since the written values grow with the row, row r of
    // the result is row r of what was written.
    const storage::TableDef& def = storage::Schema::table(shape.table);
    const Dialect d = storage::Database::dialect();
    QStringList ids;
    for (const auto& c : def.columns)
        ids << d.id(c.name);
    QSqlQuery q(storage::Database::connection());
    QVERIFY2(q.exec(QStringLiteral("SELECT %1 FROM %2 ORDER BY %3, %4")
                        .arg(ids.join(", "), def.name, ids.at(0), ids.at(1))),
             qPrintable(q.lastError().text()));
    // Columns past the old shape's count never existed in the old table and must come back null.
    const int present = shape.columns < 0 ? int(def.columns.size()) : shape.columns;
    int r = 0;
    for (; q.next(); ++r) {
        // More rows than written fails, naming the table.
        QVERIFY2(r < shape.rows, qPrintable(shape.table));
        for (int i = 0; i < def.columns.size(); ++i) {
            const storage::ColumnDef& c = def.columns[i];
            const QVariant got = q.value(i);
            int len = 0;
            // Message naming table, row (counted from 1) and column for a failing null check.
            const QString where = QStringLiteral("%1 renglón %2 %3").arg(shape.table).arg(r + 1).arg(c.name);
            // Columns the writer skips are expected null as well.
            if (i >= present || !paradoxType(c, len)) {
                QVERIFY2(got.isNull(), qPrintable(where));
                continue;
            }
            const QVariant want = oldValue(shape.table, c, r);
            // Each kind of column is compared the way the migration transforms it. Cards become
            // card keys, and user passwords become hashes that must verify against the old text.
            // User names are lowercased. Dates, times and booleans go through the dialect. Times
            // are compared in seconds, so row 2's 07:58 + 122 s is 28802, and a failed conversion
            // gives -1. Binary blobs compare byte for byte.
            if (isCard(shape.table, c.name))
                QCOMPARE(got.toString(), core::cardKey(want.toString()));
            else if (shape.table == QLatin1String("Users") && c.name == QLatin1String("UPass"))
                QVERIFY2(storage::PasswordHash::isHash(got.toString()) &&
                             storage::PasswordHash::verify(got.toString(), want.toString()),
                         qPrintable(where));
            else if (shape.table == QLatin1String("Users") && c.name == QLatin1String("UName"))
                QCOMPARE(got.toString(), want.toString().toLower());
            else if (c.type == QLatin1String("DATE"))
                QCOMPARE(Dialect::toDate(got), want.toDate());
            else if (c.type == QLatin1String("TIME"))
                QCOMPARE(Dialect::toTime(got).value_or(-1), want.toTime().msecsSinceStartOfDay() / 1000);
            else if (c.type == QLatin1String("BOOLEAN"))
                QCOMPARE(Dialect::toBool(got), want.toBool());
            else if (c.type == QLatin1String("FLOAT"))
                QCOMPARE(got.toDouble(), want.toDouble());
            else if (c.type == QLatin1String("INTEGER") || c.type == QLatin1String("AUTOINC"))
                QCOMPARE(got.toInt(), want.toInt());
            else if (c.type.startsWith(QLatin1String("BLOB(0")))
                QCOMPARE(got.toByteArray(), want.toByteArray());
            else
                QCOMPARE(got.toString(), want.toString());
        }
    }
    // Fewer rows than written fails here.
    QCOMPARE(r, shape.rows);
}

// Returns -1 when the query fails or yields no row, so a broken table is not mistaken for an empty
// one.
qint64 rowCount(const QString& table)
{
    QSqlQuery q(storage::Database::connection());
    if (!q.exec(QStringLiteral("SELECT COUNT(*) FROM %1").arg(table)) || !q.next())
        return -1;
    return q.value(0).toLongLong();
}

// Runs one migration with a scripted prompter and a null job context. replace and skip set
// Options::replace and Options::skipErrors.
LegacyMigration::Result migrate(const QString& folder, bool replace = false, bool skip = false,
                                const QString& password = kPassword)
{
    test::ScriptedPrompter p;
    LegacyMigration::Options o;
    o.folder = folder;
    o.replace = replace;
    o.skipErrors = skip;
    o.tablePassword = password;
    LegacyMigration m(o, p);
    core::NullJobContext job;
    return m.run(job);
}

// The pointer refers into r.tables, so it is valid only while r lives; it is null when the table
// is absent.
const LegacyMigration::TableResult* tableResult(const LegacyMigration::Result& r, const QString& table)
{
    for (const auto& t : r.tables)
        if (t.table == table)
            return &t;
    return nullptr;
}

} // namespace

// Each test builds its own installation through open(), and cleanup() drops it after every test
// function and data row.
class TestMigration : public QObject
{
    Q_OBJECT

    std::unique_ptr<TempInstallation> m_inst;

    // Adds the "engine" data column and one row per available database engine.
    void engines() { TempInstallation::engineRows(); }
    // Fails the test if the installation cannot be created or its session loaded.
    void open(TempInstallation::Engine engine)
    {
        m_inst = std::make_unique<TempInstallation>(engine);
        QVERIFY2(m_inst->ok(), qPrintable(m_inst->error()));
        QVERIFY(m_inst->loadSession());
    }

private slots:
    // Resetting here closes the database before the next row opens another.
    void cleanup() { m_inst.reset(); }

    void everyTableComesOverRowByRow_data() { engines(); }
    void everyTableComesOverRowByRow()
    {
        QFETCH(TempInstallation::Engine, engine);
        open(engine);
        QTemporaryDir old;
        writeCurrentFolder(old.path());
        // writeTable's QVERIFY2 cannot stop this function, so a failure while writing is checked
        // for here.
        if (QTest::currentTestFailed())
            return;
        const LegacyMigration::Result r = migrate(old.path());
        // On failure, the whole report is printed as the message.
        QVERIFY2(r.outcome == core::RunOutcome::Completed, qPrintable(LegacyMigration::report(r).join('\n')));
        QVERIFY(r.refusals.isEmpty());
        QVERIFY2(r.notes.isEmpty(), qPrintable(r.notes.join('\n')));
        for (const storage::TableDef& t : storage::Schema::tables()) {
            if (t.name == QLatin1String("Config"))
                continue;
            // The trail's entries are numbered after the ones already there; the run adds its own.
            if (t.name != QLatin1String("Bitacora"))
                compareTable({t.name});
            // Each table, the trail included, must show 3 read, 3 written and 0 refused.
            const auto* tr = tableResult(r, t.name);
            QVERIFY2(tr && tr->read == 3 && tr->written == 3 && tr->refused == 0, qPrintable(t.name));
        }
        // The dashboard's per-year summary follows the migrated days: a row per card and year.
        {
            // ResumenAnual must hold one row per distinct card and year in Proceso. The three rows
            // fall on 2024-02-27 to 29 for cards 40 to 42, which gives three pairs.
            QSqlQuery days(storage::Database::connection());
            QVERIFY(days.exec("SELECT ID, ProcDay FROM Proceso"));
            QSet<QString> years;
            while (days.next())
                years.insert(days.value(0).toString() + '/' +
                             QString::number(Dialect::toDate(days.value(1)).year()));
            QVERIFY(!years.isEmpty());
            QCOMPARE(rowCount("ResumenAnual"), qint64(years.size()));
        }
        const QStringList report = LegacyMigration::report(r);
        QVERIFY(report.contains(QStringLiteral("Event: 3 leídos, 3 escritos, 0 rechazados")));
        // The configuration note comes last, after every table line.
        QCOMPARE(report.last(), LegacyMigration::configurationNote());

        // Divisions keep their numbers and new ones continue after the highest.
        QVERIFY(m_inst->exec("INSERT INTO Empresa (Name) VALUES ('Nueva')"));
        QSqlQuery q(storage::Database::connection());
        QVERIFY(q.exec("SELECT ID FROM Empresa WHERE Name = 'Nueva'") && q.next());
        QCOMPARE(q.value(0).toInt(), 6);

        // A second run is refused; with replacing it leaves the same rows, not twice as many.
        QCOMPARE(migrate(old.path()).stop, LegacyMigration::Stop::HoldsData);
        QCOMPARE(rowCount("Empresa"), 4);
        // Replacing clears 'Nueva' along with the migrated rows and writes the 3 old ones again.
        const LegacyMigration::Result again = migrate(old.path(), true);
        QCOMPARE(again.outcome, core::RunOutcome::Completed);
        QCOMPARE(rowCount("Empresa"), 3);
        QCOMPARE(rowCount("Event"), 3);
        // Accounts already present stay as they are.
        QCOMPARE(tableResult(again, "Users")->kept, 3);
        QCOMPARE(rowCount("Users"), 3);
        // The trail keeps what it had: the old entries once, and one entry per run.
        QCOMPARE(tableResult(again, "Bitacora")->kept, 3);
        QCOMPARE(rowCount("Bitacora"), 5);
        QVERIFY(q.exec("SELECT COUNT(*) FROM Bitacora WHERE TableName = 'Migración'") && q.next());
        QCOMPARE(q.value(0).toInt(), 2);
        // The three old entries are found by the user names oldValue gave them, once each.
        QVERIFY(q.exec("SELECT COUNT(*) FROM Bitacora WHERE UName LIKE 'Niño UName%' OR UName LIKE 'Año%'") &&
                q.next());
        QCOMPARE(q.value(0).toInt(), 3);
    }

    // The old program leaves fields blank all the time: each comes over as an empty value, the
    // same from a protected folder, and the month analyses without a schedule complaint.
    void blankFieldsComeOverEmpty_data()
    {
        QTest::addColumn<TempInstallation::Engine>("engine");
        QTest::addColumn<QString>("password");
        QTest::newRow("sqlite") << TempInstallation::Engine::SQLite << QString();
        QTest::newRow("sqlite, protected") << TempInstallation::Engine::SQLite << kPassword;
        // The PostgreSQL row is added only when a server is available.
        if (TempInstallation::postgresAvailable())
            QTest::newRow("postgresql, protected") << TempInstallation::Engine::PostgreSQL << kPassword;
    }
    void blankFieldsComeOverEmpty()
    {
        QFETCH(TempInstallation::Engine, engine);
        QFETCH(QString, password);
        open(engine);
        QTemporaryDir old;
        // Every value of each row as the current shape has it, then the blanks.
        auto write = [&](const QString& table, const QStringList& blank) {
            // Rows and fields come from the same helpers, so index i of a row is field i.
            QList<QVariantList> rows = rowsOf({table});
            const QList<ParadoxWriter::Field> fields = fieldsOf({table});
            // Blanks are chosen by field name and applied to every row.
            for (QVariantList& row : rows)
                for (int i = 0; i < fields.size(); ++i)
                    if (blank.contains(fields[i].name))
                        row[i] = QVariant();
            QString error;
            QVERIFY2(ParadoxWriter::write(old.filePath(table + ".db"), fields, rows, &error, password),
                     qPrintable(error));
        };
        write("Horario",
              {"SabE", "SabS", "SabMS", "SabME", "DomE", "DomS", "DomMS", "DomME", "HoTo", "SabW"});
        write("Emplea", {"Extra", "Add01", "PrivEnt", "Picture"});
        write("Event", {"EvFunction", "EvType"});
        write("Permiso", {"PrTo"});
        // A failed write inside the lambda only left the lambda, so it is checked for here.
        if (QTest::currentTestFailed())
            return;
        // Unprotected files are still migrated with the default password configured, and the test
        // expects completion either way.
        const LegacyMigration::Result r =
            migrate(old.path(), false, false, password.isEmpty() ? kPassword : password);
        QVERIFY2(r.outcome == core::RunOutcome::Completed, qPrintable(LegacyMigration::report(r).join('\n')));
        QCOMPARE(rowCount("Horario"), 3);
        QCOMPARE(rowCount("Event"), 3);
        // Each query counts rows where every blanked column is null and an unblanked one is set,
        // so 3 means all three rows.
        const QStringList nulls = {
            "SELECT COUNT(*) FROM Horario WHERE SabE IS NULL AND DomME IS NULL AND HoTo IS "
            "NULL AND SabW IS NULL AND LunE IS NOT NULL",
            "SELECT COUNT(*) FROM Emplea WHERE Extra IS NULL AND Add01 IS NULL AND PrivEnt IS "
            "NULL AND Picture IS NULL AND Normal IS NOT NULL",
            "SELECT COUNT(*) FROM Event WHERE EvFunction IS NULL AND EvType IS NULL",
            "SELECT COUNT(*) FROM Permiso WHERE PrTo IS NULL AND PrFrom IS NOT NULL"};
        for (const QString& sql : nulls) {
            QSqlQuery q(storage::Database::connection());
            QVERIFY2(q.exec(sql) && q.next(), qPrintable(sql));
            QVERIFY2(q.value(0).toInt() == 3, qPrintable(sql));
        }
    }

    // A month of an old folder as the old program leaves it (no Saturday or Sunday times, no
    // overtime window, punches without a function), protected: the analysis of the migrated
    // month finds no schedule problem and works out every weekday at nine hours.
    void migratedMonthAnalysesCleanly()
    {
        open(TempInstallation::Engine::Default);
        QTemporaryDir old;
        QString error;
        // A single schedule: ID 1, division 1, type 1, then for each of the seven days four times
        // and a works flag.
        QList<ParadoxWriter::Field> hf = {{"ID", 0x16}, {"Emp", 0x04}, {"Name", 0x01, 30}, {"Type", 0x04}};
        QVariantList schedule = {1, 1, "Normal", 1};
        // Weekdays run 08:00 to 18:00 with a break from 14:00 to 15:00, which makes nine hours.
        // Saturday and Sunday are left wholly blank.
        for (const char* d : {"Lun", "Mar", "Mie", "Jue", "Vie", "Sab", "Dom"}) {
            const bool works = QByteArray(d) != "Sab" && QByteArray(d) != "Dom";
            for (const char* c : {"E", "S", "MS", "ME"})
                hf.append({QString::fromLatin1(d) + c, 0x14});
            hf.append({QString::fromLatin1(d) + "W", 0x09});
            schedule << (works ? QVariant(QTime(8, 0)) : QVariant())
                     << (works ? QVariant(QTime(18, 0)) : QVariant())
                     << (works ? QVariant(QTime(14, 0)) : QVariant())
                     << (works ? QVariant(QTime(15, 0)) : QVariant())
                     << (works ? QVariant(true) : QVariant());
        }
        QVERIFY2(ParadoxWriter::write(old.filePath("Horario.db"), hf, {schedule}, &error, kPassword),
                 qPrintable(error));
        QVERIFY(ParadoxWriter::write(old.filePath("Empresa.db"), {{"ID", 0x16}, {"Name", 0x01, 30}},
                                     {{1, "Planta"}}, &error, kPassword));
        QList<QVariantList> employees, punches;
        // Twenty employees with cards 100 to 119 on schedule 1, with Extra blank.
        for (int e = 0; e < 20; ++e)
            employees.append({QString::number(100 + e), 1, "Nombre", 1, QVariant()});
        QVERIFY(ParadoxWriter::write(
            old.filePath("Emplea.db"),
            {{"ID", 0x01, 15}, {"Emp", 0x04}, {"Name", 0x01, 30}, {"Normal", 0x04}, {"Extra", 0x04}},
            employees, &error, kPassword));
        // March 2024 has 21 weekdays. Each employee punches four times a day with no function: 21
        // × 20 × 4 = 1680 punches.
        for (QDate d(2024, 3, 1); d.month() == 3; d = d.addDays(1))
            if (d.dayOfWeek() <= 5)
                for (int e = 0; e < 20; ++e)
                    for (const QTime& t : {QTime(8, 0), QTime(14, 0), QTime(15, 0), QTime(18, 0)})
                        punches.append({QString::number(100 + e), d, t, 1, QVariant()});
        QVERIFY(ParadoxWriter::write(
            old.filePath("Event.db"),
            {{"ID", 0x01, 15}, {"EvDate", 0x02}, {"EvTime", 0x14}, {"EvType", 0x04}, {"EvFunction", 0x04}},
            punches, &error, kPassword));
        const LegacyMigration::Result r = migrate(old.path());
        QVERIFY2(r.outcome == core::RunOutcome::Completed, qPrintable(LegacyMigration::report(r).join('\n')));

        test::ScriptedPrompter prompter;
        // The analysis covers division 1 for all of March.
        analysis::AnalysisRun run(core::Settings(), prompter);
        analysis::AnalysisSelection sel;
        sel.division = 1;
        sel.firstDate = QDate(2024, 3, 1);
        sel.lastDate = QDate(2024, 3, 31);
        QVERIFY(run.prepare(sel));
        core::CallbackJobContext job;
        QStringList lines;
        // Every log line is collected, so none may mention a function, a window or a schedule.
        job.onLog = [&](const QString& l) { lines << l; };
        QCOMPARE(run.run(job), core::RunOutcome::Completed);
        for (const QString& l : std::as_const(lines))
            QVERIFY2(!l.contains("función") && !l.contains("ventana") &&
                         !l.contains("horario", Qt::CaseInsensitive),
                     qPrintable(l));
        QSqlQuery q(storage::Database::connection());
        // Nine hours a weekday: the meal punches count as such, not dropped as punches "with a function".
        QVERIFY(q.prepare("SELECT COUNT(*) FROM Proceso WHERE Worked = ?"));
        // 9 × 3600 = 32400 seconds, written in the dialect's time form.
        q.addBindValue(Dialect::time(9 * 3600));
        QVERIFY(q.exec() && q.next());
        // One nine-hour day per weekday and employee: 21 × 20 = 420.
        QCOMPARE(q.value(0).toInt(), 21 * 20);
        QVERIFY(q.exec("SELECT COUNT(*) FROM Proceso WHERE MsgStat <> 0") && q.next());
        QCOMPARE(q.value(0).toInt(), 0);
    }

    // A picture and its memo file: the photo comes over with the employee; without the memo
    // file the employees still come over, and the summary counts and names what was lost.
    void picturesComeOver()
    {
        open(TempInstallation::Engine::Default);
        QTemporaryDir old;
        writeTable(old.path(), {"Emplea"});
        QVERIFY(migrate(old.path()).outcome == core::RunOutcome::Completed);
        compareTable({"Emplea"});
        // Removing the memo file and migrating again with replace shows the rows still come over
        // without it.
        QVERIFY(QFile::remove(old.filePath("Emplea.mb")));
        const LegacyMigration::Result r = migrate(old.path(), true);
        QVERIFY2(r.outcome == core::RunOutcome::Completed, qPrintable(LegacyMigration::report(r).join('\n')));
        QCOMPARE(rowCount("Emplea"), 3);
        // Rows 0 and 2 had photos and row 1 had none, so two values are lost.
        QCOMPARE(tableResult(r, "Emplea")->lostValues, 2);
        const QStringList report = LegacyMigration::report(r);
        QVERIFY2(
            report.contains("Emplea: 3 leídos, 3 escritos, 0 rechazados, 2 imágenes o memos ilegibles quedan "
                            "vacíos"),
            qPrintable(report.join('\n')));
        QVERIFY2(report.contains(
                     "  Emplea, renglón 1, Picture: falta el archivo de memos de la tabla (queda vacío)"),
                 qPrintable(report.join('\n')));
        QSqlQuery q(storage::Database::connection());
        QVERIFY(q.exec("SELECT COUNT(*) FROM Emplea WHERE Picture IS NULL") && q.next());
        // Every photo is now empty: two lost and one that was blank to begin with.
        QCOMPARE(q.value(0).toInt(), 3);
    }

    // Left out with --omitir-errores, a schedule takes no employee's reference with it dangling:
    // the reference is emptied and the summary names the employees.
    void skippedRowsLeaveNoDanglingReference()
    {
        open(TempInstallation::Engine::Default);
        QTemporaryDir old;
        QString error;
        // Schedule 3's "25:99" is not a time of day, so skipping errors leaves that schedule out
        // while schedule 1 stays.
        QVERIFY2(ParadoxWriter::write(old.filePath("Horario.db"),
                                      {{"ID", 0x16}, {"Emp", 0x04}, {"Name", 0x01, 30}, {"LunE", 0x01, 8}},
                                      {{1, 1, "Normal", "08:00"}, {3, 1, "Roto", "25:99"}}, &error),
                 qPrintable(error));
        // Card 1 points at schedule 3 through Extra, card 2 through Normal, and card 3 only at
        // schedule 1.
        QVERIFY2(ParadoxWriter::write(old.filePath("Emplea.db"),
                                      {{"ID", 0x01, 15}, {"Emp", 0x04}, {"Normal", 0x04}, {"Extra", 0x04}},
                                      {{"1", 1, 1, 3}, {"2", 1, 3, 0}, {"3", 1, 1, QVariant()}}, &error),
                 qPrintable(error));
        const LegacyMigration::Result r = migrate(old.path(), false, true);
        QCOMPARE(r.outcome, core::RunOutcome::Completed);
        const QStringList report = LegacyMigration::report(r);
        QVERIFY2(report.contains("  Horario, renglón 2, LunE = '25:99': no es una hora del día válida"),
                 qPrintable(report.join('\n')));
        QVERIFY2(
            report.contains("  Emplea: 1 empleados (tarjetas 000000000000002) tenían un horario que se dejó "
                            "fuera; su columna Normal queda vacía"),
            qPrintable(report.join('\n')));
        QVERIFY2(
            report.contains("  Emplea: 1 empleados (tarjetas 000000000000001) tenían un ventana de tiempo "
                            "extra que se dejó fuera; su columna Extra queda vacía"),
            qPrintable(report.join('\n')));
        QSqlQuery q(storage::Database::connection());
        // Counts employees whose Normal, or a nonzero Extra, points at no schedule; Extra 0 is not
        // a reference.
        QVERIFY(
            q.exec(
                "SELECT COUNT(*) FROM Emplea e WHERE (e.Normal IS NOT NULL AND NOT EXISTS (SELECT 1 FROM "
                "Horario h WHERE h.ID = e.Normal)) OR (e.Extra IS NOT NULL AND e.Extra <> 0 AND NOT EXISTS "
                "(SELECT 1 FROM Horario h WHERE h.ID = e.Extra))") &&
            q.next());
        QCOMPARE(q.value(0).toInt(), 0);
        // Card 1, first by ID, still points at schedule 1.
        QVERIFY(q.exec("SELECT Normal FROM Emplea ORDER BY ID") && q.next());
        QCOMPARE(q.value(0).toInt(), 1); // the sound reference stays
    }

    // A table of a million refusals keeps the first thousand for the report and counts the rest.
    void refusalsAreBounded()
    {
        open(TempInstallation::Engine::Default);
        QTemporaryDir old;
        QList<QVariantList> rows;
        // Every row leaves EvDate blank, so each of the 1300 rows is refused for an empty key
        // column.
        for (int i = 0; i < 1300; ++i)
            rows.append({QString::number(i + 1), QVariant(), QTime(8, 0)});
        QString error;
        QVERIFY2(ParadoxWriter::write(old.filePath("Event.db"),
                                      {{"ID", 0x01, 15}, {"EvDate", 0x02}, {"EvTime", 0x14}}, rows, &error),
                 qPrintable(error));
        const LegacyMigration::Result r = migrate(old.path());
        QCOMPARE(r.outcome, core::RunOutcome::Failed);
        QCOMPARE(r.stop, LegacyMigration::Stop::RowsRefused);
        QCOMPARE(r.refusals.size(), LegacyMigration::kKeptRefusals);
        QCOMPARE(r.refusalCount, 1300);
        const QStringList report = LegacyMigration::report(r);
        // 1300 refusals minus the thousand kept leaves 300 counted.
        QVERIFY(report.contains("  … y 300 problemas más."));
        QVERIFY(report.last().contains("hay 1300 problemas"));
    }

    // A cancel confirmed while the tables are read leaves nothing written.
    void cancelWhileReading()
    {
        open(TempInstallation::Engine::Default);
        QTemporaryDir old;
        writeTable(old.path(), {"Empresa"});
        // 2000 Event rows keep the read going long enough for a progress report to arrive.
        writeTable(old.path(), {"Event", -1, 2000});
        test::ScriptedPrompter p;
        LegacyMigration::Options o;
        o.folder = old.path();
        o.tablePassword = kPassword;
        LegacyMigration m(o, p);
        core::CallbackJobContext job;
        int asked = 0;
        // The confirmation always answers yes; counting the calls shows the cancel was asked
        // about.
        job.onConfirmCancel = [&](const QString&) { return ++asked > 0; };
        // The first progress report with work done requests the cancel, so it lands while tables
        // are read.
        job.onProgress = [&](qint64 done, qint64, const QString&) {
            if (done > 0)
                job.requestCancel();
        };
        QCOMPARE(m.run(job).outcome, core::RunOutcome::Cancelled);
        QVERIFY(asked > 0);
        // Both tables stay empty, including Empresa, which was fully readable.
        QCOMPARE(rowCount("Empresa"), 0);
        QCOMPARE(rowCount("Event"), 0);
    }

    void oldShapesAreCompleted_data() { engines(); }
    void oldShapesAreCompleted()
    {
        QFETCH(TempInstallation::Engine, engine);
        open(engine);
        QTemporaryDir old;
        // Each table lacks trailing columns of the current shape; compareTable expects those
        // columns null.
        const QList<TableShape> shapes = {{"Emplea", 13}, {"Horario", 53}, {"Proceso", 31}, {"Event", 4}};
        for (const TableShape& s : shapes)
            writeTable(old.path(), s);
        const LegacyMigration::Result r = migrate(old.path());
        QVERIFY2(r.outcome == core::RunOutcome::Completed, qPrintable(LegacyMigration::report(r).join('\n')));
        for (const TableShape& s : shapes)
            compareTable(s);
        // completed lists the columns the old table lacked; for Event, written with four columns,
        // that is EvFunction alone.
        QCOMPARE(tableResult(r, "Event")->completed, QStringList{"EvFunction"});
        QVERIFY(LegacyMigration::report(r).contains(
            QStringLiteral("  columnas que la tabla anterior no tenía (quedan vacías): EvFunction")));
    }

    void refusedRows_data()
    {
        QTest::addColumn<QList<ParadoxWriter::Field>>("fields");
        QTest::addColumn<QVariantList>("bad");
        QTest::addColumn<QString>("line");
        // EvDate is written as 10-character text so that dates which do not exist can be stored.
        const QList<ParadoxWriter::Field> textDate = {
            {"ID", 0x01, 15}, {"EvDate", 0x01, 10}, {"EvTime", 0x14}};
        QTest::newRow("date") << textDate << QVariantList{"7", "31/02/2020", QTime(8, 0)}
                              << "  Event, renglón 2, EvDate = '31/02/2020': no es una fecha válida";
        QTest::newRow("card")
            << textDate << QVariantList{"12A", "01/03/2020", QTime(8, 0)}
            << "  Event, renglón 2, ID = '12A': no es un número de tarjeta (hasta 15 dígitos)";
        // "0042" and "42" become the same card key, and both dates read as 27 February 2024 at
        // 07:58. So row 2 repeats row 1's key.
        QTest::newRow("repeated key") << textDate << QVariantList{"0042", "2024-02-27", QTime(7, 58)}
                                      << "  Event, renglón 2, ID, EvDate, EvTime = '000000000000042 "
                                         "2024-02-27 07:58:00': clave repetida (la "
                                         "tiene también el renglón 1)";
        // A blank EvDate is refused as a key column that cannot be empty.
        QTest::newRow("empty key")
            << textDate << QVariantList{"7", QVariant(), QTime(8, 0)}
            << "  Event, renglón 2, EvDate = '(vacío)': la columna es parte de la clave y no "
               "puede quedar vacía";
    }
    void refusedRows()
    {
        QFETCH(QList<ParadoxWriter::Field>, fields);
        QFETCH(QVariantList, bad);
        QFETCH(QString, line);
        open(TempInstallation::Engine::Default);
        QTemporaryDir old;
        writeTable(old.path(), {"Emplea"});
        QString error;
        // The bad row is always second, so each report names renglón 2.
        const QList<QVariantList> rows = {
            {"42", "27/02/2024", QTime(7, 58)}, bad, {"43", "28/02/2024", QTime(9, 0)}};
        QVERIFY2(ParadoxWriter::write(old.filePath("Event.db"), fields, rows, &error), qPrintable(error));

        // Without skipping, one refusal fails the whole run.
        LegacyMigration::Result r = migrate(old.path());
        QCOMPARE(r.outcome, core::RunOutcome::Failed);
        QCOMPARE(r.stop, LegacyMigration::Stop::RowsRefused);
        QStringList report = LegacyMigration::report(r);
        QVERIFY2(report.contains(line), qPrintable(report.join('\n')));
        QVERIFY(report.contains(QStringLiteral("No se pueden migrar:")));
        // Nothing is written, so a refusal in one table keeps the other tables out too.
        QCOMPARE(rowCount("Emplea"), 0); // nothing written, not even the sound tables
        QCOMPARE(rowCount("Event"), 0);

        // With errors skipped, the same data completes, writing 2 of the 3 events and all of
        // Emplea.
        r = migrate(old.path(), false, true);
        QCOMPARE(r.outcome, core::RunOutcome::Completed);
        report = LegacyMigration::report(r);
        QVERIFY2(report.contains(line), qPrintable(report.join('\n')));
        QVERIFY(report.contains(QStringLiteral("Se dejó fuera:")));
        QVERIFY(report.contains(QStringLiteral("Event: 3 leídos, 2 escritos, 1 rechazados")));
        QCOMPARE(rowCount("Emplea"), 3);
        QCOMPARE(rowCount("Event"), 2);
    }

    void unreadableTables_data()
    {
        // Each row names a way to damage Event.db and a piece of the reason the refusal must give.
        QTest::addColumn<QString>("damage");
        QTest::addColumn<QString>("reason");
        QTest::newRow("truncated") << "truncate"
                                   << "no caben en un archivo";
        QTest::newRow("not a table") << "garbage"
                                     << "tipo de archivo 7 desconocido";
        QTest::newRow("other password") << "password"
                                        << "contraseña distinta de la de la configuración (TablePassword)";
        QTest::newRow("damaged key word") << "word"
                                          << "contraseña distinta de la de la configuración (TablePassword)";
        QTest::newRow("looping block chain") << "loop"
                                             << "la cadena de bloques vuelve al bloque 2";
        QTest::newRow("pipe") << "fifo"
                              << "no es un archivo común";
        QTest::newRow("folder") << "folder"
                                << "es una carpeta, no una tabla";
        QTest::newRow("dangling link") << "dangling"
                                       << "el enlace no lleva a ningún archivo";
        QTest::newRow("looping link") << "looping"
                                      << "el enlace da vueltas sobre sí mismo";
    }
    void unreadableTables()
    {
        QFETCH(QString, damage);
        QFETCH(QString, reason);
        open(TempInstallation::Engine::Default);
        QTemporaryDir old;
        writeTable(old.path(), {"Emplea"});
        const QString table = QStringLiteral("Event");
        // Event gets 200 rows. For the two password cases it is written under another password
        // than the configured one.
        writeTable(old.path(), {table, -1, 200}, {},
                   damage == QLatin1String("password") || damage == QLatin1String("word") ? "OTRA"
                                                                                          : QString());
        const QString path = old.filePath(table + ".db");
        QFile f(path);
        // The table is rewritten under the configured password, then only its stored encryption
        // word is changed. The expected reason is the same as for a wrong password.
        if (damage == QLatin1String("word")) {
            QString error;
            QVERIFY(ParadoxWriter::write(path, fieldsOf({table}), rowsOf({table}), &error, kPassword));
            QVERIFY(ParadoxWriter::setEncryptionWord(path, 0x5C5D5E5F, &error));
        } else if (damage == QLatin1String("loop")) {
            QString error;
            // Makes the chain of blocks come back to block 2, as the expected reason says.
            QVERIFY(ParadoxWriter::linkBlock(path, 3, 2, &error));
        } else if (damage == QLatin1String("fifo")) {
            QVERIFY(f.remove());
            // A named pipe takes the table file's place.
            QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        } else if (damage == QLatin1String("folder")) {
            QVERIFY(f.remove());
            QVERIFY(QDir(old.path()).mkdir(table + ".db"));
        } else if (damage == QLatin1String("dangling")) {
            QVERIFY(f.remove());
            // A symbolic link to a file that does not exist.
            QVERIFY(QFile::link(old.filePath("nada.db"), path));
        } else if (damage == QLatin1String("looping")) {
            QVERIFY(f.remove());
            // Two links pointing at each other, so following them never ends.
            QVERIFY(QFile::link(old.filePath("b.db"), path));
            QVERIFY(QFile::link(path, old.filePath("b.db")));
        } else if (damage == QLatin1String("truncate")) {
            // Cuts the last 2048 bytes, leaving too little file for what the header describes.
            QVERIFY(f.resize(f.size() - 2048));
        } else if (damage == QLatin1String("garbage")) {
            QVERIFY(f.open(QIODevice::ReadWrite));
            // Overwrites two bytes at offset 4; the expected reason names the first of them as an
            // unknown file type.
            f.seek(4);
            f.write("\x07\x09", 2);
            f.close();
        }

        LegacyMigration::Result r = migrate(old.path());
        QCOMPARE(r.outcome, core::RunOutcome::Failed);
        QCOMPARE(r.stop, LegacyMigration::Stop::RowsRefused);
        QCOMPARE(r.refusals.size(), 1);
        QCOMPARE(r.refusals.first().table, table);
        // Row 0 marks a refusal of the whole table rather than of one row, and the reason must
        // name the file's path.
        QCOMPARE(r.refusals.first().row, 0);
        QVERIFY2(r.refusals.first().reason.contains(reason), qPrintable(r.refusals.first().reason));
        QVERIFY2(r.refusals.first().reason.contains(path), qPrintable(r.refusals.first().reason));
        QCOMPARE(rowCount("Emplea"), 0);

        // Skipping errors leaves the unreadable table out while Emplea still comes over.
        r = migrate(old.path(), false, true);
        QCOMPARE(r.outcome, core::RunOutcome::Completed);
        QVERIFY(tableResult(r, table)->leftOut);
        QVERIFY(LegacyMigration::report(r).contains(
            QStringLiteral("%1: no se leyó (0 leídos, 0 escritos)").arg(table)));
        QCOMPARE(rowCount("Emplea"), 3);
        QCOMPARE(rowCount(table), 0);
    }

    void commandLine()
    {
        QTemporaryDir dir;
        QProcess p;
        p.setWorkingDirectory(dir.path());
        // Installs a fresh data folder "datos" under the temporary directory, with settings kept
        // in m.conf there.
        p.start(QStringLiteral(MARCORA_BIN_DIR "/marcora-cli"),
                {"--settings", "m.conf", "instalar", "--carpeta", "datos"});
        QVERIFY(p.waitForFinished(60000) && p.exitCode() == 0);
        QDir(dir.path()).mkdir("anterior");
        writeTable(dir.filePath("anterior"), {"Empresa"});
        writeTable(dir.filePath("anterior"), {"Event"});
        // Migrating two tables of 3 rows each must report 6 rows written.
        p.start(QStringLiteral(MARCORA_BIN_DIR "/marcora-cli"),
                {"--settings", "m.conf", "migrar", "anterior"});
        QVERIFY(p.waitForFinished(60000));
        const QString out = QString::fromUtf8(p.readAllStandardOutput());
        QCOMPARE(p.exitCode(), 0);
        QVERIFY2(
            out.contains(
                "Empresa: 3 leídos, 3 escritos, 0 rechazados\nEvent: 3 leídos, 3 escritos, 0 rechazados\n"),
            qPrintable(out));
        QVERIFY(out.contains("Migración terminada: 6 renglones escritos."));
        // A second run without --reemplazar must exit 1 and tell the user how to replace.
        p.start(QStringLiteral(MARCORA_BIN_DIR "/marcora-cli"),
                {"--settings", "m.conf", "migrar", "anterior"});
        QVERIFY(p.waitForFinished(60000));
        QCOMPARE(p.exitCode(), 1);
        QVERIFY(
            QString::fromUtf8(p.readAllStandardError()).contains("Para reemplazarlos, use --reemplazar."));

        // A table whose chain of blocks loops is named on the console, and the run fails at once.
        QString error;
        const QString event = dir.filePath("anterior/Event.db");
        // Makes block 1 link to itself. --reemplazar is passed so that only the damage can stop
        // the run.
        QVERIFY(ParadoxWriter::linkBlock(event, 1, 1, &error));
        p.start(QStringLiteral(MARCORA_BIN_DIR "/marcora-cli"),
                {"--settings", "m.conf", "migrar", "anterior", "--reemplazar"});
        QVERIFY(p.waitForFinished(60000));
        QCOMPARE(p.exitCode(), 1);
        const QString err = QString::fromUtf8(p.readAllStandardError());
        QVERIFY2(err.contains("Event, toda la tabla: La tabla ") && err.contains("Event.db está dañada") &&
                     err.contains("la cadena de bloques vuelve al bloque 1"),
                 qPrintable(err));
    }
};

// Runs the tests with a QCoreApplication, with no GUI.
QTEST_GUILESS_MAIN(TestMigration)
#include "tst_migration.moc"
