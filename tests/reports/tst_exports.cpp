/*
 * Tests the employee and payroll export files. The line tests call formatLine directly with one
 * row per layout, covering padding, cutting, quoting and the blanking of separators. The file
 * tests load data into a temporary installation on each engine and compare the written file byte
 * for byte with fixtures under MARCORA_TEST_DATA/exports. Other tests cover selection by
 * department and card range, an empty result, cancelling with and without confirmation through
 * CancelAt, Windows-1252 or UTF-8 output with fixed columns measured in bytes, the warning for
 * characters the code page lacks, and files that cannot be created. The ScriptedPrompter collects
 * the messages shown to the user so they can be checked word for word.
 */
#include "core/cardnumbers.h"
#include "core/sessionstate.h"
#include "reports/employeeexport.h"
#include "reports/payrollexport.h"
#include "storage/database.h"
#include "storage/dialect.h"
#include "support/scriptedprompter.h"
#include "support/tempinstallation.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

using namespace marcora;
using namespace marcora::reports;
using storage::Dialect;
using test::TempInstallation;

// Lets these enums be QTest data columns and be read with QFETCH.
Q_DECLARE_METATYPE(marcora::reports::EmployeeExportFormat)
Q_DECLARE_METATYPE(marcora::reports::PayrollFormat)

namespace {

// A missing fixture returns a message naming it, so the comparison fails with that name visible
// instead of matching an empty file.
QByteArray fixture(const QString& name)
{
    QFile f(QStringLiteral(MARCORA_TEST_DATA "/exports/") + name);
    if (!f.open(QIODevice::ReadOnly))
        return QByteArray("missing fixture ") + name.toUtf8();
    return f.readAll();
}

// Returns an empty array when the file cannot be opened.
QByteArray fileBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Asks to cancel at a given progress count, with a scripted answer.
class CancelAt : public core::JobContext
{
public:
    CancelAt(qint64 at) : m_at(at) {}
    // Requests cancellation only on the progress call whose done count equals m_at; the total and
    // the text are ignored.
    void progress(qint64 done, qint64, const QString&) override
    {
        if (done == m_at)
            requestCancel();
    }
    // Records every question so tests can check it was asked exactly once, then answers with
    // confirm.
    bool confirmCancel(const QString& q) override
    {
        questions << q;
        return confirm;
    }
    bool confirm = true;
    QStringList questions;

private:
    qint64 m_at;
};

// Three employees of division 1 (one without department, name or additional fields; one with
// accents and values longer than the fixed columns) and one of division 2.
void addEmployees(TempInstallation& inst)
{
    const Dialect d = storage::Database::dialect();
    QVERIFY(inst.exec(QStringLiteral("INSERT INTO Dep (Emp, Name) VALUES (1, 'Taller')")));
    const QString ins =
        QStringLiteral("INSERT INTO Emplea (ID, Emp, DepID, ID2, Name, Pat, Mat, %1, Add01, Add02, "
                       "Add03, Add04, Add05) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)")
            .arg(d.id("Full"));
    // A null QVariant binds SQL NULL; the exports write such fields as empty.
    const QVariant null;
    QVERIFY(inst.exec(ins, {core::cardKey(123), 1, 1, "00077", "Ana", "Ruiz", "Sol", "Ana Ruiz Sol",
                            "Turno A", null, null, null, null}));
    // Card 124 has no department and nothing but ID2, so only the department "-1" selection picks
    // it.
    QVERIFY(inst.exec(
        ins, {core::cardKey(124), 1, null, "A12", null, null, null, null, null, null, null, null, null}));
    // Card 125 has accents and an Add02 longer than the 30-column fields; Add05 is "x".
    QVERIFY(inst.exec(ins, {core::cardKey(125), 1, 1, "9", QString::fromUtf8("María José"),
                            QString::fromUtf8("de la Concepción"), QString::fromUtf8("Hernández"),
                            QString::fromUtf8("María José de la Concepción Hernández"), null,
                            "Una nota larga que pasa de treinta letras", null, null, "x"}));
    // Card 126 is in division 2, so no division 1 export may write it.
    QVERIFY(inst.exec(ins, {core::cardKey(126), 2, null, "1", "Otro", "De", "Fuera", "Otro De Fuera", null,
                            null, null, null, null}));
}

// Day results of March 2003: an unpaid absence, a worked sick day, unpaid leave (Perm 3), paid
// leave (Perm 4), sick leave of a payroll number longer than IDNDigits, a rest day, and an
// employee without payroll number.
void addDays(TempInstallation& inst)
{
    const Dialect d = storage::Database::dialect();
    const QString emp =
        QStringLiteral("INSERT INTO Emplea (ID, Emp, ID2, Name, Pat, Mat, %1) VALUES (?, 1, ?, 'N', "
                       "'P', 'M', 'N P M')")
            .arg(d.id("Full"));
    // Payroll numbers: "123", an alphanumeric one, seven digits (longer than the 5 of IDNDigits
    // used below), and none.
    QVERIFY(inst.exec(emp, {core::cardKey(1), "123"}));
    QVERIFY(inst.exec(emp, {core::cardKey(2), "A12"}));
    QVERIFY(inst.exec(emp, {core::cardKey(3), "1234567"}));
    QVERIFY(inst.exec(emp, {core::cardKey(4), QVariant()}));
    const QString day =
        QStringLiteral("INSERT INTO Proceso (ID, ProcDay, DayType, EWorked, Perm) VALUES (?, ?, ?, ?, ?)");
    struct R
    {
        int card;
        int day;
        int type;
        bool worked;
        int perm;
    };
    // No row falls before 7 March, which payrollEmptyCancelAndNomipaq relies on when it ends its
    // range on 6 March.
    const R rows[] = {{1, 7, 1, false, 0}, {1, 8, 1, true, 5},   {2, 7, 1, false, 3}, {2, 10, 1, false, 4},
                      {3, 9, 1, false, 5}, {3, 11, 2, false, 0}, {4, 7, 1, false, 0}};
    for (const R& r : rows)
        QVERIFY(inst.exec(
            day, {core::cardKey(r.card), Dialect::date(QDate(2003, 3, r.day)), r.type, r.worked, r.perm}));
}

// Division 1 for March 2024. The payroll tests replace the dates with March 2003 to match addDays.
ReportSelection division1()
{
    ReportSelection sel;
    sel.division = 1;
    sel.firstDate = QDate(2024, 3, 1);
    sel.lastDate = QDate(2024, 3, 31);
    return sel;
}

} // namespace

class TestExports : public QObject
{
    Q_OBJECT
private slots:
    void employeeLines_data();
    void employeeLines();
    void employeeFile_data();
    void employeeFile();
    void employeeSelectionAndCancel();
    void payrollLines_data();
    void payrollLines();
    void payrollFile_data();
    void payrollFile();
    void payrollEmptyCancelAndNomipaq();
    void encoding_data();
    void encoding();
    void fixedColumnsByBytes_data();
    void fixedColumnsByBytes();
    void lostCharactersReported();
    void writeFailures();
};

// The layouts' edge cases, line by line.
void TestExports::employeeLines_data()
{
    // full and add1 fill the row's full name and first additional field; every other field is
    // fixed in employeeLines.
    QTest::addColumn<EmployeeExportFormat>("format");
    QTest::addColumn<QString>("full");
    QTest::addColumn<QString>("add1");
    QTest::addColumn<QString>("expected");
    // 31 characters, one more than the 30-character columns.
    const QString long31 = QStringLiteral("1234567890123456789012345678901");
    // The card key is zero-padded to 20 digits and the full name blank-padded to 30, followed by a
    // constant tail.
    QTest::newRow("dimep pads card to 20")
        << EmployeeExportFormat::Dimep << "Ana"
        << ""
        << "00000000000000000123;Ana                           ;0;000;1;00;000000";
    // An empty name gets no padding at all.
    QTest::newRow("dimep empty name") << EmployeeExportFormat::Dimep << ""
                                      << ""
                                      << "00000000000000000123;;0;000;1;00;000000";
    QTest::newRow("dimep cuts at 30")
        << EmployeeExportFormat::Dimep << long31 << ""
        << "00000000000000000123;123456789012345678901234567890;0;000;1;00;000000";
    // The card without leading zeros, then ID2, Name, Pat, Mat and the five additional fields; the
    // full name is not written.
    QTest::newRow("semicolon") << EmployeeExportFormat::Semicolon << "Ana"
                               << "A"
                               << "123;7;N;P;M;A;;;;";
    QTest::newRow("tab") << EmployeeExportFormat::Tab << "Ana"
                         << ""
                         << "123\t7\tN\tP\tM\t\t\t\t\t";
    // A field holding the separator is wrapped in double quotes.
    QTest::newRow("semicolon quotes a separator") << EmployeeExportFormat::Semicolon << ""
                                                  << "Ana; Luisa"
                                                  << "123;7;N;P;M;\"Ana; Luisa\";;;;";
    // Inner quotes are doubled, and the line break stays inside the quotes.
    QTest::newRow("semicolon quotes quotes and line breaks") << EmployeeExportFormat::Semicolon << ""
                                                             << "dijo \"sí\"\r\nya"
                                                             << "123;7;N;P;M;\"dijo \"\"sí\"\"\r\nya\";;;;";
    // Tab quotes only its own separator, so a semicolon is left as is in the next row.
    QTest::newRow("tab quotes a tab") << EmployeeExportFormat::Tab << ""
                                      << "a\tb"
                                      << "123\t7\tN\tP\tM\t\"a\tb\"\t\t\t\t";
    QTest::newRow("tab leaves a semicolon") << EmployeeExportFormat::Tab << ""
                                            << "a;b"
                                            << "123\t7\tN\tP\tM\ta;b\t\t\t\t";
    // ';', '"' and the line break each become a blank, giving "Ana   Luisa  Ruiz", which is then
    // padded to 30.
    QTest::newRow("dimep blanks separators")
        << EmployeeExportFormat::Dimep << "Ana; \"Luisa\"\nRuiz"
        << ""
        << "00000000000000000123;Ana   Luisa  Ruiz             ;0;000;1;00;000000";
    // The 15-character key as stored, then nine fields right-aligned in 30 columns each. "\r\n"
    // becomes two blanks, so "a  b" has 26 blanks before it, and the four empty additional fields
    // give 120 blanks.
    QTest::newRow("fixed blanks line breaks")
        << EmployeeExportFormat::Fixed << ""
        << "a\r\nb"
        << QStringLiteral("000000000000123") + QString(29, ' ') + "7" + QString(29, ' ') + "N" +
               QString(29, ' ') + "P" + QString(29, ' ') + "M" + QString(26, ' ') + "a  b" +
               QString(120, ' ');
    // A value longer than its column is written whole, making the line one character longer.
    QTest::newRow("fixed long value whole")
        << EmployeeExportFormat::Fixed << "" << long31
        << QStringLiteral("000000000000123") + QString(29, ' ') + "7" + QString(29, ' ') + "N" +
               QString(29, ' ') + "P" + QString(29, ' ') + "M" + long31 + QString(120, ' ');
}

void TestExports::employeeLines()
{
    QFETCH(EmployeeExportFormat, format);
    QFETCH(QString, full);
    QFETCH(QString, add1);
    QFETCH(QString, expected);
    EmployeeExportRow r;
    // The stored card key, 15 characters with leading zeros, which the layouts pad or strip.
    r.id = QStringLiteral("000000000000123");
    r.id2 = QStringLiteral("7");
    r.name = QStringLiteral("N");
    r.pat = QStringLiteral("P");
    r.mat = QStringLiteral("M");
    r.full = full;
    r.add[0] = add1;
    QCOMPARE(EmployeeExport::formatLine(format, r), expected);
}

// Whole files, byte for byte, on every engine: CR LF, ISO-8859-1, nulls as empty, only the
// division's employees in card order.
void TestExports::employeeFile_data()
{
    // One row per engine and layout, each naming its fixture file.
    QTest::addColumn<TempInstallation::Engine>("engine");
    QTest::addColumn<EmployeeExportFormat>("format");
    QTest::addColumn<QString>("expected");
    for (auto e : TempInstallation::engines()) {
        const QString n = TempInstallation::engineName(e);
        QTest::newRow(qPrintable(n + " dimep")) << e << EmployeeExportFormat::Dimep << "empleados_dimep.txt";
        QTest::newRow(qPrintable(n + " coma"))
            << e << EmployeeExportFormat::Semicolon << "empleados_coma.txt";
        QTest::newRow(qPrintable(n + " tab")) << e << EmployeeExportFormat::Tab << "empleados_tab.txt";
        QTest::newRow(qPrintable(n + " fijo")) << e << EmployeeExportFormat::Fixed << "empleados_fijo.txt";
    }
}

void TestExports::employeeFile()
{
    QFETCH(TempInstallation::Engine, engine);
    QFETCH(EmployeeExportFormat, format);
    QFETCH(QString, expected);
    TempInstallation inst(engine);
    QVERIFY2(inst.ok(), qPrintable(inst.error()));
    QVERIFY(inst.loadSession());
    addEmployees(inst);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("emp.txt"));
    test::ScriptedPrompter prompter;
    EmployeeExport exp(division1(), format, path, prompter);
    core::NullJobContext job;
    // The message counts 3 records: cards 123, 124 and 125 of division 1.
    QCOMPARE(exp.run(job), ExportOutcome::Completed);
    QCOMPARE(fileBytes(path), fixture(expected));
    QCOMPARE(prompter.texts(),
             QStringList{QStringLiteral(
                             "El proceso de exportación ha concluído exitosamente.\r\n3 registros han sido "
                             "escritos al archivo: \r\n") +
                         path});
}

// A department, a card range, an empty selection, and cancelling with and without confirmation.
void TestExports::employeeSelectionAndCancel()
{
    TempInstallation inst(TempInstallation::Engine::SQLite);
    QVERIFY2(inst.ok(), qPrintable(inst.error()));
    QVERIFY(inst.loadSession());
    addEmployees(inst);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("emp.txt"));
    core::NullJobContext none;
    test::ScriptedPrompter prompter;

    ReportSelection sel = division1();
    // "-1" selects employees without a department: only 124, whose null fields are written empty.
    sel.department = QStringLiteral("-1");
    EmployeeExport noDep(sel, EmployeeExportFormat::Semicolon, path, prompter);
    QCOMPARE(noDep.run(none), ExportOutcome::Completed);
    QCOMPARE(fileBytes(path), QByteArray("124;A12;;;;;;;;\r\n"));

    sel = division1();
    sel.department = QStringLiteral("1");
    // Department 1 with cards 124 to 200 leaves only 125; 123 is below the range and 124 has no
    // department.
    sel.firstCard = core::cardKey(124);
    sel.lastCard = core::cardKey(200);
    EmployeeExport depRange(sel, EmployeeExportFormat::Semicolon, path, prompter);
    QCOMPARE(depRange.run(none), ExportOutcome::Completed);
    QVERIFY(fileBytes(path).startsWith("125;9;"));
    QCOMPARE(fileBytes(path).count("\r\n"), 1);

    prompter.clear();
    sel.firstCard = core::cardKey(900);
    sel.lastCard = core::cardKey(901);
    // The file is removed first, so an Empty outcome can be shown to create none.
    QFile::remove(path);
    EmployeeExport empty(sel, EmployeeExportFormat::Dimep, path, prompter);
    QCOMPARE(empty.run(none), ExportOutcome::Empty);
    QVERIFY(!QFile::exists(path));
    QCOMPARE(prompter.texts(),
             QStringList{QStringLiteral(
                 "Información: En el rango de datos especificado no hay datos que exportar.")});

    // Declined: the run goes on to the end. Confirmed: nothing of the run is left, and the file
    // written before keeps its content.
    prompter.clear();
    // Declined at the first progress call: the question is asked once and the run writes all 3
    // lines.
    CancelAt declined(1);
    declined.confirm = false;
    EmployeeExport a(division1(), EmployeeExportFormat::Dimep, path, prompter);
    QCOMPARE(a.run(declined), ExportOutcome::Completed);
    QCOMPARE(declined.questions, QStringList{EmployeeExport::cancelQuestion()});
    QCOMPARE(a.count(), 3);
    QCOMPARE(fileBytes(path), fixture(QStringLiteral("empleados_dimep.txt")));

    prompter.clear();
    // Confirmed at the second call: run a's file keeps its bytes, and emp.txt being the folder's
    // only file shows no partial or temporary file is left.
    CancelAt confirmed(2);
    EmployeeExport b(division1(), EmployeeExportFormat::Dimep, path, prompter);
    QCOMPARE(b.run(confirmed), ExportOutcome::Cancelled);
    QCOMPARE(fileBytes(path), fixture(QStringLiteral("empleados_dimep.txt")));
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("emp.txt")});
    QVERIFY(prompter.entries.isEmpty());
    QFile::remove(path);
    // With no earlier file, a confirmed cancel leaves no file at all.
    EmployeeExport c(division1(), EmployeeExportFormat::Dimep, path, prompter);
    CancelAt again(2);
    QCOMPARE(c.run(again), ExportOutcome::Cancelled);
    QVERIFY(!QFile::exists(path));
}

void TestExports::payrollLines_data()
{
    QTest::addColumn<PayrollFormat>("format");
    // numeric sets IDNNumeric, and sick chooses the sick-day export over the absence export.
    QTest::addColumn<bool>("numeric");
    QTest::addColumn<QString>("id2");
    QTest::addColumn<bool>("sick");
    QTest::addColumn<QString>("expected");
    // The number is right-aligned in IDNDigits (5) columns, 46 characters in all. The absence row
    // and the sick row below differ only in one digit, "2" against "1".
    QTest::newRow("noi absence 46 chars")
        << PayrollFormat::Noi << true << "123" << false << "  123f0004070303070303200000000000000000000001";
    // Numeric drops leading zeros, so "00123" is written as "  123".
    QTest::newRow("noi drops leading zeros")
        << PayrollFormat::Noi << true << "00123" << true << "  123f0004070303070303100000000000000000000001";
    QTest::newRow("noi alphanumeric setting keeps zeros") << PayrollFormat::Noi << false << "00123" << false
                                                          << "00123f0004070303070303200000000000000000000001";
    // Noi35 pads an alphanumeric number on the right: "A12  ".
    QTest::newRow("noi35 alphanumeric left-aligned")
        << PayrollFormat::Noi35 << false << "A12" << false
        << QStringLiteral("A12  f00040703030703032") + QString(22, ' ') + "1" + QString(29, ' ');
    // Seven digits exceed IDNDigits and are written whole, shifting the rest of the line.
    QTest::newRow("noi35 longer number whole")
        << PayrollFormat::Noi35 << true << "1234567" << true
        << QStringLiteral("1234567f00040703030703031") + QString(22, ' ') + "1" + QString(29, ' ');
    // Fields are separated by '|': the number as stored (zeros kept even when numeric), the period
    // name, number and year, the code passed in, the date as dd/MM/yyyy, and "1.00".
    QTest::newRow("nomipaq") << PayrollFormat::NomiPaq << true << "007" << true
                             << "007|Semanal|10|2003|INC|07/03/2003|1.00";
    QTest::newRow("semicolon as stored")
        << PayrollFormat::Semicolon << true << "007" << true << "007;07;03;2003";
    // The number right-aligned in 15 columns, then the date as ddMMyyyy, with no separators.
    QTest::newRow("fixed") << PayrollFormat::Fixed << true << "007" << true << "            00707032003";
    QTest::newRow("semicolon quotes a separator")
        << PayrollFormat::Semicolon << false << "A;7" << true << "\"A;7\";07;03;2003";
    QTest::newRow("tab quotes a line break")
        << PayrollFormat::Tab << false << "A\n7" << true << "\"A\n7\"\t07\t03\t2003";
    // '|' becomes a blank in NomiPaq, as a line break does in Noi below.
    QTest::newRow("nomipaq blanks a bar")
        << PayrollFormat::NomiPaq << false << "A|7" << true << "A 7|Semanal|10|2003|INC|07/03/2003|1.00";
    QTest::newRow("noi blanks a line break")
        << PayrollFormat::Noi << false << "A\r7" << false << "  A 7f0004070303070303200000000000000000000001";
}

void TestExports::encoding_data()
{
    // Each line is written with CR LF, which every expected byte string ends with.
    QTest::addColumn<bool>("utf8");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("1252 curly apostrophe") << false << QStringLiteral("O’Brien")
                                           << QByteArray("O\x92"
                                                         "Brien\r\n");
    QTest::newRow("1252 euro") << false << QStringLiteral("€ 5") << QByteArray("\x80 5\r\n");
    QTest::newRow("1252 latin letters") << false << QStringLiteral("Núñez")
                                        << QByteArray("N\xfa\xf1"
                                                      "ez\r\n");
    QTest::newRow("1252 dashes and quotes")
        << false << QStringLiteral("–“”Š") << QByteArray("\x96\x93\x94\x8a\r\n");
    QTest::newRow("1252 lacks it") << false << QStringLiteral("a日😀b") << QByteArray("a??b\r\n");
    // The text's own '?' and '¿' are written as they are.
    QTest::newRow("1252 question marks of its own")
        << false << QStringLiteral("¿Qué?") << QByteArray("\xbfQu\xe9?\r\n");
    QTest::newRow("utf-8") << true << QStringLiteral("O’Brien €")
                           << QByteArray("O\xe2\x80\x99"
                                         "Brien \xe2\x82\xac\r\n");
    QTest::newRow("utf-8 keeps them") << true << QStringLiteral("a日😀b")
                                      << QByteArray("a\xe6\x97\xa5\xf0\x9f\x98\x80"
                                                    "b\r\n");
}

// The Windows code page the payroll and clock programs read, or UTF-8 when chosen.
void TestExports::encoding()
{
    QFETCH(bool, utf8);
    QFETCH(QString, text);
    QFETCH(QByteArray, bytes);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("x.txt"));
    // A file is created, written line by line, then committed; the bytes are checked only after
    // commit.
    ExportFile f(path, utf8 ? ExportEncoding::Utf8 : ExportEncoding::Windows1252);
    QString error;
    QVERIFY(f.create(error));
    QVERIFY(f.writeLine(text, error));
    QVERIFY(f.commit(error));
    QCOMPARE(fileBytes(path), bytes);
    // Only the characters the code page lacks are counted, not a "?" of the text itself.
    QCOMPARE(f.replaced(), int(bytes.count('?') - text.count(QLatin1Char('?'))));
}

// A reader of a fixed layout finds each column at its byte position whatever the encoding: a
// value with letters that take two or more bytes in UTF-8 gets fewer blanks.
void TestExports::fixedColumnsByBytes_data()
{
    QTest::addColumn<bool>("utf8");
    QTest::newRow("windows-1252") << false;
    QTest::newRow("utf-8") << true;
}

void TestExports::fixedColumnsByBytes()
{
    QFETCH(bool, utf8);
    const ExportEncoding enc = utf8 ? ExportEncoding::Utf8 : ExportEncoding::Windows1252;
    // The expected bytes of a value in the chosen encoding.
    const auto bytesOf = [&](const QString& t) { return utf8 ? t.toUtf8() : ExportFile::toWindows1252(t); };
    EmployeeExportRow r;
    r.id = QStringLiteral("000000000000123");
    r.id2 = QStringLiteral("7");
    r.name = QStringLiteral("María José");
    r.pat = QStringLiteral("Muñoz");
    r.mat = QStringLiteral("Peña");
    r.full = QString(29, QLatin1Char('x')) + QStringLiteral("ñ"); // 30 letters, 31 bytes in UTF-8
    // "€" is one byte in Windows-1252 and three in UTF-8.
    r.add[0] = QStringLiteral("€");
    // formatLine is given the encoding so that padding counts bytes, not characters.
    QByteArray line =
        ExportFile::encode(EmployeeExport::formatLine(EmployeeExportFormat::Fixed, r, enc), enc);
    // 15 for the key, nine 30-byte columns and CR LF: 287.
    QCOMPARE(line.size(), 15 + 9 * 30 + 2);
    const QStringList columns{r.id2, r.name, r.pat, r.mat, r.add[0]};
    for (int c = 0; c < columns.size(); ++c) {
        // Column c starts at byte 15 + 30c. Right alignment puts the value at its end, with only
        // blanks before it.
        const QByteArray field = line.mid(15 + 30 * c, 30);
        QVERIFY2(field.endsWith(bytesOf(columns[c])), field.constData());
        QCOMPARE(field.trimmed(), bytesOf(columns[c]));
    }

    // The clock software's layout cuts the full name at 30 bytes, never inside a letter.
    line = ExportFile::encode(EmployeeExport::formatLine(EmployeeExportFormat::Dimep, r, enc), enc);
    // The name starts at byte 21, after the 20-digit card and ';'.
    const QByteArray name = line.mid(21, 30);
    // In UTF-8, 29 'x' plus the two-byte ñ make 31 bytes, so the ñ is dropped and a blank fills
    // byte 30. In Windows-1252 the ñ is one byte and fits.
    QCOMPARE(name, utf8 ? QByteArray(29, 'x') + ' ' : QByteArray(29, 'x') + '\xf1');
    QCOMPARE(line.mid(51), QByteArray(";0;000;1;00;000000\r\n"));

    PayrollRow p;
    p.id2 = QStringLiteral("Ñú");
    p.day = QDate(2003, 3, 4);
    line = ExportFile::encode(
        PayrollExport::formatLine(PayrollFormat::Fixed, p, false, core::Settings(), {}, {}, enc), enc);
    // 15 bytes in both encodings: "Ñú" takes 2 bytes in Windows-1252, so 13 blanks, and 4 in
    // UTF-8, so 11.
    QCOMPARE(line, QByteArray(utf8 ? 11 : 13, ' ') + bytesOf(p.id2) + "04032003\r\n");
}

// Characters the code page cannot hold are counted and the user told, beside the usual summary.
void TestExports::lostCharactersReported()
{
    TempInstallation inst(TempInstallation::Engine::SQLite);
    QVERIFY2(inst.ok(), qPrintable(inst.error()));
    QVERIFY(inst.loadSession());
    addEmployees(inst);
    // Two characters Windows-1252 lacks, which the warning below counts.
    QVERIFY(inst.exec(QStringLiteral("UPDATE Emplea SET Name = ? WHERE ID = ?"),
                      {QStringLiteral("Ana 日本"), core::cardKey(123)}));
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("emp.txt"));
    test::ScriptedPrompter prompter;
    EmployeeExport exp(division1(), EmployeeExportFormat::Tab, path, prompter);
    core::NullJobContext job;
    QCOMPARE(exp.run(job), ExportOutcome::Completed);
    QVERIFY(fileBytes(path).contains("Ana ??"));
    // The warning comes first, then the usual summary.
    QCOMPARE(prompter.texts().size(), 2);
    QCOMPARE(
        prompter.texts().first(),
        QStringLiteral("Aviso: 2 caracteres que la codificación Windows-1252 no admite se escribieron como "
                       "\"?\". Para conservarlos, exporte con la codificación UTF-8."));

    // In UTF-8 nothing is lost and nothing is said.
    test::ScriptedPrompter quiet;
    EmployeeExport utf8(division1(), EmployeeExportFormat::Tab, path, quiet);
    utf8.setEncoding(ExportEncoding::Utf8);
    QCOMPARE(utf8.run(job), ExportOutcome::Completed);
    QVERIFY(fileBytes(path).contains(QStringLiteral("Ana 日本").toUtf8()));
    // Only the summary.
    QCOMPARE(quiet.texts().size(), 1);
}

// A file that cannot be written: the message is Spanish, names the file and says what failed;
// nothing is left behind.
void TestExports::writeFailures()
{
    TempInstallation inst(TempInstallation::Engine::SQLite);
    QVERIFY2(inst.ok(), qPrintable(inst.error()));
    QVERIFY(inst.loadSession());
    addEmployees(inst);
    QTemporaryDir dir;
    test::ScriptedPrompter prompter;
    core::NullJobContext job;
    // Neither folder on the path exists.
    const QString missing = dir.filePath(QStringLiteral("no/existe/emp.txt"));
    EmployeeExport a(division1(), EmployeeExportFormat::Dimep, missing, prompter);
    QCOMPARE(a.run(job), ExportOutcome::Failed);
    QCOMPARE(prompter.texts(), QStringList{QStringLiteral("Error: No es posible crear el archivo ") +
                                           missing + QStringLiteral(": la carpeta no existe.")});

    prompter.clear();
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("ro")));
    const QString ro = dir.filePath(QStringLiteral("ro"));
    // Removes the owner's write permission from the folder.
    QFile::setPermissions(ro, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    // Some accounts can write despite folder permissions; the test cannot fail the creation for
    // them.
    if (QFileInfo(ro).isWritable())
        QSKIP("running with rights that ignore folder permissions");
    const QString denied = dir.filePath(QStringLiteral("ro/emp.txt"));
    EmployeeExport b(division1(), EmployeeExportFormat::Dimep, denied, prompter);
    QCOMPARE(b.run(job), ExportOutcome::Failed);
    QCOMPARE(prompter.texts(), QStringList{QStringLiteral("Error: No es posible crear el archivo ") + denied +
                                           QStringLiteral(": no se tiene permiso de escritura.")});
    // Write permission is given back before the check that no partial file was left in the folder.
    QFile::setPermissions(ro, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QVERIFY(QDir(ro).isEmpty());
}

void TestExports::payrollLines()
{
    QFETCH(PayrollFormat, format);
    QFETCH(bool, numeric);
    QFETCH(QString, id2);
    QFETCH(bool, sick);
    QFETCH(QString, expected);
    core::Settings st;
    st.IDNDigits = 5;
    st.IDNNumeric = numeric;
    // Card key, payroll number and day.
    PayrollRow r{core::cardKey(1), id2, QDate(2003, 3, 7)};
    // Period name, number and year, which only NomiPaq writes.
    PayrollPeriod p{QStringLiteral("Semanal"), 10, 2003};
    QCOMPARE(PayrollExport::formatLine(format, r, sick, st, p, QStringLiteral("INC")), expected);
}

// Whole files for both exports and every layout, byte for byte: which days each export takes
// and their order by day and card.
void TestExports::payrollFile_data()
{
    QTest::addColumn<TempInstallation::Engine>("engine");
    QTest::addColumn<PayrollFormat>("format");
    QTest::addColumn<bool>("numeric");
    QTest::addColumn<QString>("name");
    // Noi35 runs twice, numeric and alphanumeric; the other layouts run numeric only. name picks
    // the fixture.
    const struct
    {
        PayrollFormat f;
        bool numeric;
        const char* name;
    } formats[] = {{PayrollFormat::Noi, true, "noi"},          {PayrollFormat::Noi35, true, "noi35"},
                   {PayrollFormat::Noi35, false, "noi35alfa"}, {PayrollFormat::Semicolon, true, "coma"},
                   {PayrollFormat::Tab, true, "tab"},          {PayrollFormat::Fixed, true, "fijo"}};
    for (auto e : TempInstallation::engines())
        for (const auto& f : formats)
            QTest::newRow(qPrintable(TempInstallation::engineName(e) + " " + f.name))
                << e << f.f << f.numeric << QString::fromLatin1(f.name);
}

void TestExports::payrollFile()
{
    QFETCH(TempInstallation::Engine, engine);
    QFETCH(PayrollFormat, format);
    QFETCH(bool, numeric);
    QFETCH(QString, name);
    TempInstallation inst(engine);
    QVERIFY2(inst.ok(), qPrintable(inst.error()));
    QVERIFY(inst.loadSession());
    addDays(inst);
    core::Settings st;
    st.IDNDigits = 5;
    st.IDNNumeric = numeric;
    ReportSelection sel = division1();
    sel.firstDate = QDate(2003, 3, 1);
    sel.lastDate = QDate(2003, 3, 31);
    QTemporaryDir dir;
    // Sick days, then absences; each file holds 2 records and no log file is written for these
    // layouts.
    for (const bool sick : {true, false}) {
        const QString kind = sick ? QStringLiteral("incapacidades") : QStringLiteral("faltas");
        const QString path = dir.filePath(kind + QStringLiteral(".txt"));
        test::ScriptedPrompter prompter;
        PayrollExport exp(sel, format, sick, path, st, prompter);
        core::NullJobContext job;
        QCOMPARE(exp.run(job), ExportOutcome::Completed);
        QCOMPARE(fileBytes(path), fixture(QStringLiteral("nomina_%1_%2.txt").arg(name, kind)));
        QVERIFY(!QFile::exists(PayrollExport::logPath(path)));
        QCOMPARE(prompter.texts(),
                 QStringList{QStringLiteral("El proceso de exportación ha concluído exitosamente."
                                            "\r\n\r\n2 registros han sido escritos al archivo: ") +
                             path});
    }
}

// No rows leaves no file; a confirmed cancel removes the partial file; a card range; the
// NomiPaq layout refuses without writing anything while its tables cannot be read.
void TestExports::payrollEmptyCancelAndNomipaq()
{
    TempInstallation inst(TempInstallation::Engine::SQLite);
    QVERIFY2(inst.ok(), qPrintable(inst.error()));
    QVERIFY(inst.loadSession());
    addDays(inst);
    core::Settings st;
    ReportSelection sel = division1();
    sel.firstDate = QDate(2003, 3, 1);
    sel.lastDate = QDate(2003, 3, 31);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("n.txt"));
    test::ScriptedPrompter prompter;

    ReportSelection none = sel;
    // Ends on 6 March, before the first day addDays stores.
    none.lastDate = QDate(2003, 3, 6);
    PayrollExport empty(none, PayrollFormat::Noi, false, path, st, prompter);
    core::NullJobContext job;
    QCOMPARE(empty.run(job), ExportOutcome::Empty);
    QVERIFY(!QFile::exists(path));
    QCOMPARE(prompter.texts(),
             QStringList{QStringLiteral(
                 "Información: En el rango de datos especificado no hay información que exportar.")});

    ReportSelection one = sel;
    // Card 2 alone: the absence export writes only its 7 March leave with Perm 3.
    one.firstCard = core::cardKey(2);
    one.lastCard = core::cardKey(2);
    PayrollExport ranged(one, PayrollFormat::Semicolon, false, path, st, prompter);
    QCOMPARE(ranged.run(job), ExportOutcome::Completed);
    QCOMPARE(fileBytes(path), QByteArray("A12;07;03;2003\r\n"));

    // A confirmed cancel leaves the file as it was before the run (the wizard has removed it
    // when its page was left), and never touches a ".log" of the same name.
    const QString log = dir.filePath(QStringLiteral("n.log"));
    QFile notes(log);
    QVERIFY(notes.open(QIODevice::WriteOnly));
    notes.write("mis notas\n");
    notes.close();
    // Cancelled at the first progress call, the file keeps the line written by the ranged run
    // above.
    CancelAt cancel(1);
    PayrollExport cancelled(sel, PayrollFormat::Noi, false, path, st, prompter);
    QCOMPARE(cancelled.run(cancel), ExportOutcome::Cancelled);
    QCOMPARE(fileBytes(path), QByteArray("A12;07;03;2003\r\n"));
    QCOMPARE(fileBytes(log), QByteArray("mis notas\n"));
    QVERIFY(QFile::remove(path));
    // With the file removed beforehand, a confirmed cancel leaves none, and the .log file is still
    // untouched.
    CancelAt cancel2(1);
    PayrollExport cancelled2(sel, PayrollFormat::Semicolon, false, path, st, prompter);
    QCOMPARE(cancelled2.run(cancel2), ExportOutcome::Cancelled);
    QVERIFY(!QFile::exists(path));
    QCOMPARE(fileBytes(log), QByteArray("mis notas\n"));
    QVERIFY(QFile::remove(log));

    prompter.clear();
    PayrollExport nomipaq(sel, PayrollFormat::NomiPaq, true, path, st, prompter);
    // The temporary folder does not hold the tables NomiPaq reads, so the run fails before writing
    // a file or a log, with one message starting "Error: ".
    nomipaq.setNomipaq(dir.path(), QStringLiteral("INC"), QStringLiteral("FAL"));
    QCOMPARE(nomipaq.run(job), ExportOutcome::Failed);
    QVERIFY(!QFile::exists(path));
    QVERIFY(!QFile::exists(PayrollExport::logPath(path)));
    QCOMPARE(prompter.entries.size(), 1);
    QVERIFY(prompter.entries.first().text.startsWith(QStringLiteral("Error: ")));
}

QTEST_GUILESS_MAIN(TestExports)
#include "tst_exports.moc"
