/*
 * Tests the reading of NomiPaq company period tables and the payroll export built on them. Each
 * test writes a company folder of Paradox tables through pxlib with writeTable and writeCompany,
 * then opens it with NomipaqPeriods or runs PayrollExport against a temporary SQLite installation
 * seeded by addSickDays or by inline inserts. The damage tests rewrite header bytes with fileBytes
 * and writeBytes. They check that opening either ends or is refused with a message naming the
 * table, and that the bytes on disk stay as written. The console test runs the built marcora-cli
 * in a temporary working folder that has its own settings file and database.
 */
#include "core/cardnumbers.h"
#include "core/job.h"
#include "reports/nomipaqperiods.h"
#include "reports/payrollexport.h"
#include "storage/configtable.h"
#include "storage/database.h"
#include "storage/dialect.h"
#include "storage/paradoxheader.h"
#include "support/paradoxwriter.h"
#include "support/scriptedprompter.h"
#include "support/tempinstallation.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSettings>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

#include <cstring>
// pxlib's header declares no C linkage of its own.
extern "C" {
#include <paradox.h>
}

using namespace marcora;
using namespace marcora::reports;
using storage::Dialect;
using test::TempInstallation;

namespace {

// One field of a fixture table: its name, pxlib field type code and length in bytes, copied as
// they are into a pxfield_t by writeTable.
struct Column
{
    const char* name;
    char type;
    int len;
};

// Writes a Paradox table with pxlib's own writer. Row values: QString for alpha fields, int for
// short and long fields, double for numbers, QDate for dates and timestamps; an invalid QVariant
// is a null value.
bool writeTable(const QString& path, const QList<Column>& columns, const QList<QVariantList>& rows)
{
    pxdoc_t* doc = PX_new();
    if (!doc)
        return false;
    // One pxfield_t per column, allocated through the document's own allocator and filled in
    // column order, so field order in the file follows the columns list.
    auto* fields =
        static_cast<pxfield_t*>(doc->malloc(doc, sizeof(pxfield_t) * columns.size(), "fixture fields"));
    for (int i = 0; i < columns.size(); ++i) {
        fields[i].px_fname = PX_strdup(doc, columns[i].name);
        fields[i].px_ftype = columns[i].type;
        fields[i].px_flen = columns[i].len;
        fields[i].px_fdc = 0;
    }
    // The table is created non-indexed; if creation fails the document is deleted and false
    // returned before any row is written.
    if (PX_create_file(doc, fields, int(columns.size()), QFile::encodeName(path).constData(),
                       pxfFileTypNonIndexDB) < 0) {
        PX_delete(doc);
        return false;
    }
    bool ok = true;
    for (const QVariantList& row : rows) {
        // One value pointer per column, null until filled; each row must hold at least as many
        // entries as there are columns, because row.at(i) is read for every column.
        QList<pxval_t*> vals(columns.size(), nullptr);
        // Alpha values point into the Latin-1 bytes kept here, so the bytes must outlive
        // PX_insert_record for this row; texts is rebuilt per row.
        QList<QByteArray> texts;
        for (int i = 0; i < columns.size(); ++i) {
            const QVariant& v = row.at(i);
            const char type = columns[i].type;
            // A valid date or timestamp goes through pxlib's constructors; a timestamp gets
            // midnight. An invalid QVariant falls through to the null path below.
            if (type == pxfDate && v.isValid()) {
                const QDate d = v.toDate();
                vals[i] = PX_make_date(doc, d.year(), d.month(), d.day());
                continue;
            }
            if (type == pxfTimestamp && v.isValid()) {
                const QDate d = v.toDate();
                vals[i] = PX_make_timestamp(doc, d.year(), d.month(), d.day(), 0, 0, 0);
                continue;
            }
            // Every other value, and every null, starts from a blank pxval whose type is set from
            // the column.
            MAKE_PXVAL(doc, vals[i]);
            vals[i]->type = type;
            if (!v.isValid()) {
                vals[i]->isnull = 1;
            } else if (type == pxfAlpha) {
                texts.append(v.toString().toLatin1());
                vals[i]->value.str.val = texts.last().data();
                vals[i]->value.str.len = int(texts.last().size());
            } else if (type == pxfNumber) {
                vals[i]->value.dval = v.toDouble();
            } else {
                // Short and long fields both store through lval; for example, the IDTipoPeriodo
                // value 1 goes here whether the column is pxfShort or pxfLong.
                vals[i]->value.lval = v.toInt();
            }
        }
        // A failed insert makes the whole call return false, but the remaining rows are still
        // tried and the file is still closed.
        if (PX_insert_record(doc, vals.data()) < 0)
            ok = false;
        for (pxval_t* v : vals)
            FREE_PXVAL(doc, v);
    }
    PX_close(doc);
    PX_delete(doc);
    return ok;
}

// A NomiPaq company folder: employee A12 is paid weekly (type 1), b7 fortnightly (type 2), Z9 has a
// period type without periods. Period 10 of 2024 runs from 4 to 10 March (weekly), period 5 of
// 2024 from 1 to 15 March (fortnightly). The field types differ between tables as they may in
// NomiPaq's own files (long and short keys, number years, dates and timestamps).
bool writeCompany(const QString& folder)
{
    // Beyond what is listed above: employee 4 has a null code, period 6 of type 2 has null dates,
    // and nom10022 has one field and no rows. The && chain stops at the first table that fails to
    // write.
    const QDir dir(folder);
    return writeTable(
               dir.filePath(QStringLiteral("nom10001.db")),
               {{"IDEmpleado", pxfLong, 4}, {"CodigoEmpleado", pxfAlpha, 10}, {"IDTipoPeriodo", pxfLong, 4}},
               {{1, "A12", 1}, {2, "b7", 2}, {3, "Z9", 3}, {4, QVariant(), 1}}) &&
           writeTable(dir.filePath(QStringLiteral("nom10002.db")),
                      {{"IDPeriodo", pxfLong, 4},
                       {"IDTipoPeriodo", pxfShort, 2},
                       {"NumeroPeriodo", pxfLong, 4},
                       {"Ejercicio", pxfNumber, 8},
                       {"FechaInicio", pxfDate, 4},
                       {"FechaFin", pxfTimestamp, 8}},
                      {{1, 1, 9, 2024.0, QDate(2024, 2, 26), QDate(2024, 3, 3)},
                       {2, 1, 10, 2024.0, QDate(2024, 3, 4), QDate(2024, 3, 10)},
                       {3, 2, 5, 2024.0, QDate(2024, 3, 1), QDate(2024, 3, 15)},
                       {4, 2, 6, 2024.0, QVariant(), QVariant()}}) &&
           writeTable(dir.filePath(QStringLiteral("nom10023.db")),
                      {{"IDTipoPeriodo", pxfLong, 4}, {"NombreTipoPeriodo", pxfAlpha, 30}},
                      {{1, "Semanal"}, {2, "Quincenal"}, {3, "Mensual"}}) &&
           writeTable(dir.filePath(QStringLiteral("nom10022.db")), {{"IDEmpleado", pxfLong, 4}}, {});
}

// A file that cannot be opened reads as the marker "<no file>". A missing output then shows up in
// a comparison instead of matching an empty file.
QByteArray fileBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<no file>");
}

bool writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    // True only when the whole buffer was written; Truncate drops the old content, so a shortened
    // buffer really gives a shorter file.
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

// Two employees with sick-leave days in March 2024: A12 (with a period) and 777 (without).
void addSickDays(TempInstallation& inst)
{
    // The Full column name goes through the dialect's identifier quoting, so the same insert works
    // on the engine in use.
    const Dialect d = storage::Database::dialect();
    const QString emp =
        QStringLiteral("INSERT INTO Emplea (ID, Emp, ID2, Name, Pat, Mat, %1) VALUES (?, 1, ?, 'N', "
                       "'P', 'M', 'N P M')")
            .arg(d.id("Full"));
    // Card 1 is employee A12, who exists in the company tables; card 3 is 777, who has no row
    // there.
    QVERIFY(inst.exec(emp, {core::cardKey(1), "A12"}));
    QVERIFY(inst.exec(emp, {core::cardKey(3), "777"}));
    // Every day has DayType 1 and Perm 5; only the worked flag is bound per day, and here it is
    // always false.
    const QString day =
        QStringLiteral("INSERT INTO Proceso (ID, ProcDay, DayType, EWorked, Perm) VALUES (?, ?, 1, ?, 5)");
    // 7 March lies inside A12's weekly period 10 (4 to 10 March). 6 March for 777 can find no
    // period, so it is expected in the log.
    QVERIFY(inst.exec(day, {core::cardKey(1), Dialect::date(QDate(2024, 3, 7)), false}));
    QVERIFY(inst.exec(day, {core::cardKey(3), Dialect::date(QDate(2024, 3, 6)), false}));
}

// Division 1 and all of March 2024, which covers every day the tests insert.
ReportSelection march()
{
    ReportSelection sel;
    sel.division = 1;
    sel.firstDate = QDate(2024, 3, 1);
    sel.lastDate = QDate(2024, 3, 31);
    return sel;
}

} // namespace

class TestNomipaq : public QObject
{
    Q_OBJECT
private slots:
    void lookup_data();
    void lookup();
    void unreadableCompany();
    void damagedHeader_data();
    void damagedHeader();
    void headerFuzz();
    void upperCaseNames();
    void cancelWhileReading();
    void cyclicBlockChain();
    void exportEndToEnd();
    void logNeverTheExport();
    void consoleExport();
};

void TestNomipaq::lookup_data()
{
    // Each row looks up one employee code on one day against the folder from writeCompany.
    QTest::addColumn<QString>("number");
    QTest::addColumn<QDate>("day");
    QTest::addColumn<QString>("found"); // "type|number|year", empty for none

    QTest::newRow("weekly, inside") << "A12" << QDate(2024, 3, 7) << "Semanal|10|2024";
    QTest::newRow("first day") << "A12" << QDate(2024, 3, 4) << "Semanal|10|2024";
    QTest::newRow("last day (timestamp)") << "A12" << QDate(2024, 3, 10) << "Semanal|10|2024";
    // 3 March is the last day of period 9 (26 February to 3 March), so the previous period is
    // found rather than period 10.
    QTest::newRow("previous week") << "A12" << QDate(2024, 3, 3) << "Semanal|9|2024";
    // 11 March is after period 10 ends, and no later weekly period exists, so nothing is found.
    QTest::newRow("no period created yet") << "A12" << QDate(2024, 3, 11) << "";
    QTest::newRow("case ignored") << "a12" << QDate(2024, 3, 5) << "Semanal|10|2024";
    // B7 matches the stored b7 ignoring case; 5 March is inside period 5 of type 2 (1 to 15
    // March), named Quincenal.
    QTest::newRow("fortnightly, other case") << "B7" << QDate(2024, 3, 5) << "Quincenal|5|2024";
    // Z9 has type 3, Mensual, which has a name in nom10023 but no rows in nom10002.
    QTest::newRow("type without periods") << "Z9" << QDate(2024, 3, 5) << "";
    QTest::newRow("unknown code") << "999" << QDate(2024, 3, 5) << "";
    // A1 is a prefix of A12 and must not match it.
    QTest::newRow("no partial match") << "A1" << QDate(2024, 3, 5) << "";
}

// The period of the employee's period type that contains the day, bounds included.
void TestNomipaq::lookup()
{
    QFETCH(QString, number);
    QFETCH(QDate, day);
    QFETCH(QString, found);
    QTemporaryDir dir;
    QVERIFY(writeCompany(dir.path()));
    NomipaqPeriods periods;
    QString error;
    // On failure the reader's message is printed.
    QVERIFY2(periods.open(dir.path(), error), qPrintable(error));
    const std::optional<PayrollPeriod> p = periods.find(number, day);
    if (found.isEmpty()) {
        QVERIFY(!p);
    } else {
        QVERIFY(p);
        // The found period is joined into the same "type|number|year" form as the data column
        // before comparing.
        QCOMPARE(p->typeName + '|' + QString::number(p->number) + '|' + QString::number(p->year), found);
    }
}

// A missing table, a file that is not a Paradox table and a table without a needed field are
// refused with a message that names the file or the field; the tables are never written.
void TestNomipaq::unreadableCompany()
{
    QTemporaryDir dir;
    QVERIFY(writeCompany(dir.path()));
    const QString types = QDir(dir.path()).filePath(QStringLiteral("nom10023.db"));
    // A snapshot of the period table, taken to show later that a successful open only reads it.
    const QByteArray before = fileBytes(QDir(dir.path()).filePath(QStringLiteral("nom10002.db")));
    NomipaqPeriods periods;
    QString error;
    QVERIFY(periods.open(dir.path(), error));
    QCOMPARE(fileBytes(QDir(dir.path()).filePath(QStringLiteral("nom10002.db"))), before);

    QVERIFY(QFile::remove(types));
    // With the period type table gone, the open fails and the message carries its full path.
    QVERIFY(!periods.open(dir.path(), error));
    QVERIFY2(error.contains(types), qPrintable(error));

    QFile junk(types);
    QVERIFY(junk.open(QIODevice::WriteOnly));
    // Plain text in place of the table: it has the right name but is not a Paradox file.
    junk.write("esto no es una tabla");
    junk.close();
    // Cleared so the next check can only pass on a message from this open.
    error.clear();
    QVERIFY(!periods.open(dir.path(), error));
    QVERIFY2(error.contains(types), qPrintable(error));

    QVERIFY(QFile::remove(types));
    // The table is rewritten with a field called Nombre instead of NombreTipoPeriodo, so the
    // message must name the missing field.
    QVERIFY(writeTable(types, {{"IDTipoPeriodo", pxfLong, 4}, {"Nombre", pxfAlpha, 30}}, {{1, "Semanal"}}));
    error.clear();
    QVERIFY(!periods.open(dir.path(), error));
    QVERIFY2(error.contains(QStringLiteral("NombreTipoPeriodo")), qPrintable(error));
}

void TestNomipaq::damagedHeader_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<int>("offset");
    // For the "cut short" row, the file is truncated to 0x30 bytes instead of having a byte
    // changed.
    QTest::addColumn<int>("value"); // the new byte; -1 cuts the file there
    QTest::addColumn<QString>("reason");

    // Either encryption word set: the reader would look for the password forever.
    QTest::newRow("encrypted (old word)") << "nom10002.db" << 38 << 0x12 << "protegida con contraseña";
    QTest::newRow("encrypted (new word)") << "nom10002.db" << 95 << 0x01 << "protegida con contraseña";
    QTest::newRow("header size beyond file") << "nom10001.db" << 3 << 0x7F << "encabezado";
    QTest::newRow("unknown block size") << "nom10023.db" << 5 << 7 << "bloque";
    QTest::newRow("more blocks than file") << "nom10002.db" << 0x0C << 9 << "no caben";
    QTest::newRow("no fields") << "nom10001.db" << 0x21 << 0 << "campos";
    QTest::newRow("unknown field type") << "nom10001.db" << 0x78 << 0x42 << "tipo";
    QTest::newRow("records beyond blocks") << "nom10002.db" << 0x09 << 0x40 << "registros";
    QTest::newRow("cut short") << "nom10023.db" << 0x30 << -1 << "corto";
}

// A damaged company table is refused before it is read, with a message that names the file and
// what is wrong; nothing of the table is changed.
void TestNomipaq::damagedHeader()
{
    QFETCH(QString, table);
    QFETCH(int, offset);
    QFETCH(int, value);
    QFETCH(QString, reason);
    QTemporaryDir dir;
    QVERIFY(writeCompany(dir.path()));
    const QString path = QDir(dir.path()).filePath(table);
    QByteArray bytes = fileBytes(path);
    // A negative value truncates at the offset; otherwise the single byte at the offset is
    // overwritten.
    if (value < 0)
        bytes.truncate(offset);
    else
        bytes[offset] = char(value);
    QVERIFY(writeBytes(path, bytes));

    NomipaqPeriods periods;
    QString error;
    QVERIFY(!periods.open(dir.path(), error, {}, 20000));
    // The message must hold both the table's path and the reason word from the data row.
    QVERIFY2(error.contains(path) && error.contains(reason), qPrintable(error));
    // The file still holds exactly the damaged bytes, so the refused open neither repaired nor
    // rewrote it.
    QCOMPARE(fileBytes(path), bytes);
}

// Every header byte of each table changed in turn: the read ends (refused or read) in every case,
// and a refusal names the table.
void TestNomipaq::headerFuzz()
{
    QTemporaryDir dir;
    QVERIFY(writeCompany(dir.path()));
    int refused = 0, read = 0;
    for (const char* name : {"nom10001.db", "nom10002.db", "nom10023.db"}) {
        const QString path = QDir(dir.path()).filePath(QLatin1String(name));
        const QByteArray original = fileBytes(path);
        storage::ParadoxHeader header;
        QString error;
        // The intact header is parsed first, only to learn how many fields the table has.
        QVERIFY2(storage::ParadoxHeader::read(path, header, error), qPrintable(error));
        // Offsets checked run up to 0x78 plus two per field; nom10001 has three fields, so offsets
        // 0 to 125 are changed.
        const int end = 0x78 + 2 * int(header.fields.size());
        for (int offset = 0; offset < end; ++offset)
            for (int flip : {0x01, 0x40, 0xFF}) {
                QByteArray bytes = original;
                bytes[offset] = char(bytes.at(offset) ^ flip);
                QVERIFY(writeBytes(path, bytes));
                // A fresh reader for each attempt, so no state carries over from a previous
                // damaged file.
                NomipaqPeriods periods;
                error.clear();
                // Either outcome is accepted here; what is tested is that open returns, and that
                // any refusal names the path.
                if (periods.open(dir.path(), error, {}, 20000)) {
                    ++read;
                } else {
                    ++refused;
                    QVERIFY2(error.contains(path), qPrintable(QStringLiteral("%1 @%2 ^%3: %4")
                                                                  .arg(QLatin1String(name))
                                                                  .arg(offset)
                                                                  .arg(flip)
                                                                  .arg(error)));
                }
            }
        // The original bytes are restored before the next table, so each table is damaged on its
        // own.
        QVERIFY(writeBytes(path, original));
    }
    // At least one refusal and one successful read overall show that the changes reached both
    // checked and unchecked bytes.
    QVERIFY(refused > 0 && read > 0);
}

// Tables copied from Windows with upper-case names: the folder check and the reader find them.
void TestNomipaq::upperCaseNames()
{
    QTemporaryDir dir;
    QVERIFY(writeCompany(dir.path()));
    const QDir d(dir.path());
    // All four tables are renamed, including nom10022, which is empty but still part of the folder
    // check.
    for (const char* name : {"nom10001.db", "nom10002.db", "nom10022.db", "nom10023.db"})
        QVERIFY(
            QFile::rename(d.filePath(QLatin1String(name)), d.filePath(QString::fromLatin1(name).toUpper())));
    test::ScriptedPrompter prompter;
    // The folder check must pass; on failure every prompt text it showed is printed, joined by
    // "|".
    QVERIFY2(storage::CheckNomipaqDirectory(dir.path(), prompter), qPrintable(prompter.texts().join('|')));
    // A passing check must also have shown no prompt at all.
    QVERIFY(prompter.texts().isEmpty());
    NomipaqPeriods periods;
    QString error;
    QVERIFY2(periods.open(dir.path(), error), qPrintable(error));
    const std::optional<PayrollPeriod> p = periods.find(QStringLiteral("A12"), QDate(2024, 3, 7));
    QVERIFY(p);
    QCOMPARE(p->number, 10);
}

// "Cancelar" while the tables are read: the read stops at once, and the export ends cancelled
// without a file; answering No carries on.
void TestNomipaq::cancelWhileReading()
{
    QTemporaryDir company;
    QVERIFY(writeCompany(company.path()));
    NomipaqPeriods periods;
    QString error;
    // A cancel callback that always answers true: open fails, stopped() reports it, and the error
    // stays empty, which sets a cancel apart from a damaged folder.
    QVERIFY(!periods.open(company.path(), error, [] { return true; }));
    QVERIFY(periods.stopped());
    QVERIFY(error.isEmpty());

    TempInstallation inst(TempInstallation::Engine::SQLite);
    QVERIFY2(inst.ok(), qPrintable(inst.error()));
    QVERIFY(inst.loadSession());
    addSickDays(inst);
    QTemporaryDir out;
    const QString path = out.filePath(QStringLiteral("nomi.txt"));
    test::ScriptedPrompter prompter;
    core::CallbackJobContext job;
    QStringList asked;
    bool answer = true;
    // Each confirmation question is recorded, and the current value of answer is returned; true
    // accepts the cancel.
    job.onConfirmCancel = [&](const QString& q) {
        asked << q;
        return answer;
    };
    // The cancel is requested before run starts, so the first check inside the export sees it.
    job.requestCancel();
    PayrollExport exp(march(), PayrollFormat::NomiPaq, true, path, core::Settings(), prompter);
    exp.setNomipaq(company.path(), QStringLiteral("INC"), QStringLiteral("FAL"));
    QCOMPARE(exp.run(job), ExportOutcome::Cancelled);
    // The question is asked exactly once, and nothing reaches the prompter.
    QCOMPARE(asked, QStringList{PayrollExport::cancelQuestion()});
    QVERIFY(prompter.texts().isEmpty());
    // An empty output folder means neither the export file nor a log was written.
    QVERIFY(QDir(out.path()).isEmpty());

    // Declining the same cancel request lets the run complete. Only A12's day is written, because
    // 777 is not in the company tables.
    answer = false;
    job.requestCancel();
    QCOMPARE(exp.run(job), ExportOutcome::Completed);
    QCOMPARE(fileBytes(path), QByteArray("A12|Semanal|10|2024|INC|07/03/2024|1.00\r\n"));
}

// A company table whose first block names itself as the next one: refused by name at once
// instead of reading for ever.
void TestNomipaq::cyclicBlockChain()
{
    QTemporaryDir company;
    QVERIFY(writeCompany(company.path()));
    const QString path = QDir(company.path()).filePath(QStringLiteral("nom10002.db"));
    QString error;
    // Block 1 of the period table is linked to itself as its next block.
    QVERIFY(test::ParadoxWriter::linkBlock(path, 1, 1, &error));
    NomipaqPeriods periods;
    QVERIFY(!periods.open(company.path(), error));
    // stopped() stays false, so this failure is reported as a damaged table, not as a cancel.
    QVERIFY(!periods.stopped());
    QVERIFY2(error.contains(path) &&
                 error.contains(QStringLiteral("la cadena de bloques vuelve al bloque 1")),
             qPrintable(error));
}

// Sick-leave export in the NomiPaq layout against the company folder: days with a period give
// a pipe-separated line, days without one go to the ".log" file, and the final message names it.
void TestNomipaq::exportEndToEnd()
{
    TempInstallation inst(TempInstallation::Engine::SQLite);
    QVERIFY2(inst.ok(), qPrintable(inst.error()));
    QVERIFY(inst.loadSession());
    const Dialect d = storage::Database::dialect();
    const QString emp =
        QStringLiteral("INSERT INTO Emplea (ID, Emp, ID2, Name, Pat, Mat, %1) VALUES (?, 1, ?, 'N', "
                       "'P', 'M', 'N P M')")
            .arg(d.id("Full"));
    QVERIFY(inst.exec(emp, {core::cardKey(1), "A12"}));
    QVERIFY(inst.exec(emp, {core::cardKey(2), "b7"}));
    QVERIFY(inst.exec(emp, {core::cardKey(3), "777"}));
    const QString day =
        QStringLiteral("INSERT INTO Proceso (ID, ProcDay, DayType, EWorked, Perm) VALUES (?, ?, 1, ?, ?)");
    struct R
    {
        int card;
        int day;
        bool worked;
        int perm;
    };
    // Cards 1, 2 and 3 are A12, b7 and 777. The Perm 5 days are A12 on the 7th and 11th, b7 on the
    // 5th and 777 on the 6th. b7's 8th is the only Perm 0 day.
    const R rows[] = {
        {1, 7, false, 5}, {1, 11, false, 5}, {2, 5, true, 5}, {3, 6, false, 5}, {2, 8, false, 0}};
    for (const R& r : rows)
        QVERIFY(
            inst.exec(day, {core::cardKey(r.card), Dialect::date(QDate(2024, 3, r.day)), r.worked, r.perm}));

    QTemporaryDir company;
    QVERIFY(writeCompany(company.path()));
    QTemporaryDir out;
    const QString path = out.filePath(QStringLiteral("incapacidades.txt"));
    const QString log = out.filePath(QStringLiteral("incapacidades.log"));
    ReportSelection sel;
    sel.division = 1;
    sel.firstDate = QDate(2024, 3, 1);
    sel.lastDate = QDate(2024, 3, 31);
    core::Settings st;
    test::ScriptedPrompter prompter;
    core::NullJobContext job;

    PayrollExport sick(sel, PayrollFormat::NomiPaq, true, path, st, prompter);
    sick.setNomipaq(company.path(), QStringLiteral("INC"), QStringLiteral("FAL"));
    QCOMPARE(sick.run(job), ExportOutcome::Completed);
    // count() is 4 for the four Perm 5 days, although only two of them become lines; the other two
    // go to the log.
    QCOMPARE(sick.count(), 4);
    // Line layout: employee code, period type name, period number, year, the sick-leave code given
    // to setNomipaq, the day as dd/MM/yyyy, and 1.00, ending in CRLF.
    QCOMPARE(fileBytes(path), QByteArray("b7|Quincenal|5|2024|INC|05/03/2024|1.00\r\n"
                                         "A12|Semanal|10|2024|INC|07/03/2024|1.00\r\n"));
    // The log's CRLF-ended lines are compared as Latin-1 text. They name the code and day with no
    // period: 777 has no company row, and A12's 11 March has no period.
    QCOMPARE(
        QString::fromLatin1(fileBytes(log)),
        QStringLiteral("No hay datos en Nomipaq para el num de nómina: 777 En la fecha: 06/03/2024. "
                       "Probablemente el período no esté creado aún o el número de nómina no corresponde en "
                       "NomiPaq.\r\n"
                       "No hay datos en Nomipaq para el num de nómina: A12 En la fecha: 11/03/2024. "
                       "Probablemente el período no esté creado aún o el número de nómina no corresponde en "
                       "NomiPaq.\r\n"));
    // One closing message is shown, with the record count, the export path and, because days were
    // logged, the log path.
    QCOMPARE(
        prompter.texts(),
        QStringList{
            QStringLiteral("El proceso de exportación ha concluído exitosamente.\r\n4 registros han sido "
                           "escritos al archivo: \r\n") +
            path +
            QStringLiteral("\r\n\r\nAdicionalmente se han encontrado errores que se detallan en el "
                           "archivo:\r\n") +
            log});

    // Unpaid absence with every day found: the code for absences, and no log left behind.
    prompter.clear();
    QVERIFY(QFile::remove(path));
    QVERIFY(QFile::remove(log));
    // With false, only b7's Perm 0 day of 8 March is exported, with the absence code FAL. That day
    // has a period, so no log file is created.
    PayrollExport absent(sel, PayrollFormat::NomiPaq, false, path, st, prompter);
    absent.setNomipaq(company.path(), QStringLiteral("INC"), QStringLiteral("FAL"));
    QCOMPARE(absent.run(job), ExportOutcome::Completed);
    QCOMPARE(fileBytes(path), QByteArray("b7|Quincenal|5|2024|FAL|08/03/2024|1.00\r\n"));
    QVERIFY(!QFile::exists(log));
    // Without a log, the closing message has a different layout and ends with the export path.
    QCOMPARE(prompter.texts(),
             QStringList{QStringLiteral("El proceso de exportación ha concluído exitosamente.\r\n\r\n"
                                        "1 registros han sido escritos al archivo: ") +
                         path});
}

// An export named "*.log" keeps its records: the log takes another name. An unrelated ".log"
// beside an export is left alone unless the run has days to log.
void TestNomipaq::logNeverTheExport()
{
    // The log takes the export's name with its extension changed to .log.
    QCOMPARE(PayrollExport::logPath(QStringLiteral("/a/nomi.txt")), QStringLiteral("/a/nomi.log"));
    // When the export itself ends in .log, "errores" is put before the extension so the two files
    // never share a name.
    QCOMPARE(PayrollExport::logPath(QStringLiteral("/a/nomi.log")), QStringLiteral("/a/nomi.errores.log"));

    TempInstallation inst(TempInstallation::Engine::SQLite);
    QVERIFY2(inst.ok(), qPrintable(inst.error()));
    QVERIFY(inst.loadSession());
    addSickDays(inst);
    QTemporaryDir company;
    QVERIFY(writeCompany(company.path()));
    QTemporaryDir out;
    test::ScriptedPrompter prompter;
    core::NullJobContext job;

    const QString path = out.filePath(QStringLiteral("nomi.log"));
    PayrollExport exp(march(), PayrollFormat::NomiPaq, true, path, core::Settings(), prompter);
    exp.setNomipaq(company.path(), QStringLiteral("INC"), QStringLiteral("FAL"));
    QCOMPARE(exp.run(job), ExportOutcome::Completed);
    // The export named nomi.log holds the records, and the unmatched day for 777 went to
    // nomi.errores.log.
    QCOMPARE(fileBytes(path), QByteArray("A12|Semanal|10|2024|INC|07/03/2024|1.00\r\n"));
    QVERIFY(
        fileBytes(out.filePath(QStringLiteral("nomi.errores.log"))).startsWith("No hay datos en Nomipaq"));
    QVERIFY(prompter.texts().value(0).endsWith(out.filePath(QStringLiteral("nomi.errores.log"))));

    // A run with nothing to log leaves a file named like its log untouched.
    const QString other = out.filePath(QStringLiteral("solo.txt"));
    const QString mine = out.filePath(QStringLiteral("solo.log"));
    QVERIFY(writeBytes(mine, "mis notas\n"));
    // Removing 777's day leaves only A12's 7 March, which has a period, so this run has nothing to
    // log.
    QVERIFY(inst.exec(QStringLiteral("DELETE FROM Proceso WHERE ID = ?"), {core::cardKey(3)}));
    PayrollExport clean(march(), PayrollFormat::NomiPaq, true, other, core::Settings(), prompter);
    clean.setNomipaq(company.path(), QStringLiteral("INC"), QStringLiteral("FAL"));
    QCOMPARE(clean.run(job), ExportOutcome::Completed);
    // The file named like the export's log keeps the bytes written before the run.
    QCOMPARE(fileBytes(mine), QByteArray("mis notas\n"));
}

// The console: --formato noi writes NOI even with the integration on, a damaged table is an
// error that leaves no file, an unrelated ".log" survives --si, and the closing message stands on
// its own line after the progress line.
void TestNomipaq::consoleExport()
{
    const QString cli = QStringLiteral(MARCORA_BIN_DIR "/marcora-cli");
    QTemporaryDir dir;
    // Runs the CLI in the temporary folder with the settings file m.conf, optionally capturing
    // stderr and stdout. It returns the exit code, or -1 when the process did not exit normally.
    auto run = [&](const QStringList& args, QString* err = nullptr, QString* out = nullptr) {
        QProcess p;
        p.setWorkingDirectory(dir.path());
        p.start(cli, QStringList{"--settings", "m.conf"} + args);
        p.waitForFinished(120000);
        if (err)
            *err = QString::fromUtf8(p.readAllStandardError());
        if (out)
            *out = QString::fromUtf8(p.readAllStandardOutput());
        return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    };
    // instalar creates the database under the folder db, which the inserts below then open
    // directly.
    QCOMPARE(run({"instalar", "--carpeta", "db"}), 0);
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("nomipaq")));
    QVERIFY(writeCompany(dir.filePath(QStringLiteral("nomipaq"))));
    {
        // A separately named connection seeds the company, one employee, one sick day and the
        // NomiPaq settings. It is closed and removed before the CLI runs again.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("direct"));
        db.setDatabaseName(dir.filePath(QStringLiteral("db/marcora.sqlite")));
        QVERIFY(db.open());
        QSqlQuery q(db);
        for (const char* sql :
             {"INSERT INTO Empresa (Name) VALUES ('Central')",
              "INSERT INTO Emplea (ID, Emp, ID2, Name) VALUES ('000000000000001', 1, 'A12', 'Ana')",
              "INSERT INTO Proceso (ID, ProcDay, DayType, EWorked, Perm) VALUES ('000000000000001', "
              "'2024-03-07', 1, 0, 5)",
              "INSERT INTO Config (Key, Value) VALUES ('UseNomipaq', '1')",
              "INSERT INTO Config (Key, Value) VALUES ('NomiInc', 'INC')",
              "INSERT INTO Config (Key, Value) VALUES ('NomiFal', 'FAL')"})
            QVERIFY2(q.exec(QLatin1String(sql)), sql);
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("direct"));
    // The CLI's settings file points NomipaqPath at the company folder written above.
    QSettings(dir.filePath(QStringLiteral("m.conf")), QSettings::IniFormat)
        .setValue(QStringLiteral("NomipaqPath"), dir.filePath(QStringLiteral("nomipaq")));
    const QStringList base{"--division", "1",          "exportar-nomina", "--tipo",    "incapacidades",
                           "--desde",    "01/03/2024", "--hasta",         "31/03/2024"};
    QString err, out;
    // NOI is chosen explicitly while UseNomipaq is on, and the NOI layout is still what gets
    // written.
    QVERIFY2(run(base + QStringList{"noi.txt", "--formato", "noi"}, &err, &out) == 0, qPrintable(err));
    const QByteArray noi = QByteArray("  A12f0004070324070324") + '1' + QByteArray(22, '0') + "1\r\n";
    QCOMPARE(fileBytes(dir.filePath("noi.txt")), noi);
    // The closing summary is the command's output; standard error keeps only what went wrong.
    QVERIFY2(out.startsWith(QStringLiteral("El proceso de exportación ha concluído exitosamente.")),
             qPrintable(out));
    QVERIFY2(!err.contains(QStringLiteral("El proceso de exportación")), qPrintable(err));

    // Without --formato, the NomiPaq layout from the integration is used.
    QCOMPARE(run(base + QStringList{"nomi.txt"}, &err), 0);
    QCOMPARE(fileBytes(dir.filePath("nomi.txt")), QByteArray("A12|Semanal|10|2024|INC|07/03/2024|1.00\r\n"));

    // An unrelated log beside a NOI export, replaced with --si.
    QVERIFY(writeBytes(dir.filePath("noi.log"), "mis notas\n"));
    // The NOI run has nothing to log, so even with --si the existing noi.log is not replaced.
    QCOMPARE(run(QStringList{"--si"} + base + QStringList{"noi.txt", "--formato", "noi"}, &err), 0);
    QCOMPARE(fileBytes(dir.filePath("noi.log")), QByteArray("mis notas\n"));

    // A damaged period table: an error naming it, and the old export kept.
    const QString periods = dir.filePath(QStringLiteral("nomipaq/nom10002.db"));
    QByteArray bytes = fileBytes(periods);
    // Byte 95 of the period table is the offset used by the "encrypted (new word)" row in
    // damagedHeader.
    bytes[95] = char(0x33);
    QVERIFY(writeBytes(periods, bytes));
    // Exit code 1, an error naming the damaged table, and nomi.txt still holding the previous
    // run's line.
    QCOMPARE(run(QStringList{"--si"} + base + QStringList{"nomi.txt"}, &err), 1);
    QVERIFY2(err.contains(QStringLiteral("Error: La tabla ") + periods), qPrintable(err));
    QCOMPARE(fileBytes(dir.filePath("nomi.txt")), QByteArray("A12|Semanal|10|2024|INC|07/03/2024|1.00\r\n"));
}

// Runs the tests without creating a GUI application.
QTEST_GUILESS_MAIN(TestNomipaq)
#include "tst_nomipaq.moc"
