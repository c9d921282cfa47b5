#include "core/job.h"
#include "reports/nomipaqperiods.h"
#include "reports/payrollexport.h"
#include "storage/database.h"
#include "storage/dialect.h"
#include "support/scriptedprompter.h"
#include "support/tempinstallation.h"

#include <QDir>
#include <QFile>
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
    auto* fields = static_cast<pxfield_t*>(doc->malloc(doc, sizeof(pxfield_t) * columns.size(), "fixture fields"));
    for (int i = 0; i < columns.size(); ++i) {
        fields[i].px_fname = PX_strdup(doc, columns[i].name);
        fields[i].px_ftype = columns[i].type;
        fields[i].px_flen = columns[i].len;
        fields[i].px_fdc = 0;
    }
    if (PX_create_file(doc, fields, int(columns.size()), QFile::encodeName(path).constData(),
                       pxfFileTypNonIndexDB) < 0) {
        PX_delete(doc);
        return false;
    }
    bool ok = true;
    for (const QVariantList& row : rows) {
        QList<pxval_t*> vals(columns.size(), nullptr);
        QList<QByteArray> texts;
        for (int i = 0; i < columns.size(); ++i) {
            const QVariant& v = row.at(i);
            const char type = columns[i].type;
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
                vals[i]->value.lval = v.toInt();
            }
        }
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
    const QDir dir(folder);
    return writeTable(dir.filePath(QStringLiteral("nom10001.db")),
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

QByteArray fileBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<no file>");
}

} // namespace

class TestNomipaq : public QObject
{
    Q_OBJECT
private slots:
    void lookup_data();
    void lookup();
    void unreadableCompany();
    void exportEndToEnd();
};

void TestNomipaq::lookup_data()
{
    QTest::addColumn<QString>("number");
    QTest::addColumn<QDate>("day");
    QTest::addColumn<QString>("found"); // "type|number|year", empty for none

    QTest::newRow("weekly, inside") << "A12" << QDate(2024, 3, 7) << "Semanal|10|2024";
    QTest::newRow("first day") << "A12" << QDate(2024, 3, 4) << "Semanal|10|2024";
    QTest::newRow("last day (timestamp)") << "A12" << QDate(2024, 3, 10) << "Semanal|10|2024";
    QTest::newRow("previous week") << "A12" << QDate(2024, 3, 3) << "Semanal|9|2024";
    QTest::newRow("no period created yet") << "A12" << QDate(2024, 3, 11) << "";
    QTest::newRow("case ignored") << "a12" << QDate(2024, 3, 5) << "Semanal|10|2024";
    QTest::newRow("fortnightly, other case") << "B7" << QDate(2024, 3, 5) << "Quincenal|5|2024";
    QTest::newRow("type without periods") << "Z9" << QDate(2024, 3, 5) << "";
    QTest::newRow("unknown code") << "999" << QDate(2024, 3, 5) << "";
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
    QVERIFY2(periods.open(dir.path(), error), qPrintable(error));
    const std::optional<PayrollPeriod> p = periods.find(number, day);
    if (found.isEmpty()) {
        QVERIFY(!p);
    } else {
        QVERIFY(p);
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
    const QByteArray before = fileBytes(QDir(dir.path()).filePath(QStringLiteral("nom10002.db")));
    NomipaqPeriods periods;
    QString error;
    QVERIFY(periods.open(dir.path(), error));
    QCOMPARE(fileBytes(QDir(dir.path()).filePath(QStringLiteral("nom10002.db"))), before);

    QVERIFY(QFile::remove(types));
    QVERIFY(!periods.open(dir.path(), error));
    QVERIFY2(error.contains(types), qPrintable(error));

    QFile junk(types);
    QVERIFY(junk.open(QIODevice::WriteOnly));
    junk.write("esto no es una tabla");
    junk.close();
    error.clear();
    QVERIFY(!periods.open(dir.path(), error));
    QVERIFY2(error.contains(types), qPrintable(error));

    QVERIFY(QFile::remove(types));
    QVERIFY(writeTable(types, {{"IDTipoPeriodo", pxfLong, 4}, {"Nombre", pxfAlpha, 30}}, {{1, "Semanal"}}));
    error.clear();
    QVERIFY(!periods.open(dir.path(), error));
    QVERIFY2(error.contains(QStringLiteral("NombreTipoPeriodo")), qPrintable(error));
}

// Sick-leave export in the NomiPaq layout against the company folder: days with a period give
// a pipe-separated line, days without one go to the ".log" file, and the final message names it.
void TestNomipaq::exportEndToEnd()
{
    TempInstallation inst(TempInstallation::Engine::SQLite);
    QVERIFY2(inst.ok(), qPrintable(inst.error()));
    QVERIFY(inst.loadSession());
    const Dialect d = storage::Database::dialect();
    const QString emp = QStringLiteral("INSERT INTO Emplea (ID, Emp, ID2, Name, Pat, Mat, %1) VALUES (?, 1, ?, 'N', "
                                       "'P', 'M', 'N P M')")
                            .arg(d.id("Full"));
    QVERIFY(inst.exec(emp, {Dialect::cardKey(1), "A12"}));
    QVERIFY(inst.exec(emp, {Dialect::cardKey(2), "b7"}));
    QVERIFY(inst.exec(emp, {Dialect::cardKey(3), "777"}));
    const QString day = QStringLiteral("INSERT INTO Proceso (ID, ProcDay, DayType, EWorked, Perm) VALUES (?, ?, 1, ?, ?)");
    struct R { int card; int day; bool worked; int perm; };
    const R rows[] = {{1, 7, false, 5}, {1, 11, false, 5}, {2, 5, true, 5}, {3, 6, false, 5}, {2, 8, false, 0}};
    for (const R& r : rows)
        QVERIFY(inst.exec(day, {Dialect::cardKey(r.card), Dialect::date(QDate(2024, 3, r.day)), r.worked, r.perm}));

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
    QCOMPARE(sick.count(), 4);
    QCOMPARE(fileBytes(path), QByteArray("b7|Quincenal|5|2024|INC|05/03/2024|1.00\r\n"
                                         "A12|Semanal|10|2024|INC|07/03/2024|1.00\r\n"));
    QCOMPARE(QString::fromLatin1(fileBytes(log)),
             QStringLiteral("No hay datos en Nomipaq para el num de nómina: 777 En la fecha: 06/03/2024. "
                            "Probablemente el período no esté creado aún o el número de nómina no corresponde en "
                            "NomiPaq.\r\n"
                            "No hay datos en Nomipaq para el num de nómina: A12 En la fecha: 11/03/2024. "
                            "Probablemente el período no esté creado aún o el número de nómina no corresponde en "
                            "NomiPaq.\r\n"));
    QCOMPARE(prompter.texts(),
             QStringList{QStringLiteral("El proceso de exportación ha concluído exitosamente.\r\n4 registros han sido "
                                        "escritos al archivo: \r\n") +
                         path +
                         QStringLiteral("\r\n\r\nAdicionalmente se han encontrado errores que se detallan en el "
                                        "archivo:\r\n") +
                         log});

    // Unpaid absence with every day found: the code for absences, and no log left behind.
    prompter.clear();
    QVERIFY(QFile::remove(path));
    PayrollExport absent(sel, PayrollFormat::NomiPaq, false, path, st, prompter);
    absent.setNomipaq(company.path(), QStringLiteral("INC"), QStringLiteral("FAL"));
    QCOMPARE(absent.run(job), ExportOutcome::Completed);
    QCOMPARE(fileBytes(path), QByteArray("b7|Quincenal|5|2024|FAL|08/03/2024|1.00\r\n"));
    QVERIFY(!QFile::exists(log));
    QCOMPARE(prompter.texts(), QStringList{QStringLiteral("El proceso de exportación ha concluído exitosamente.\r\n\r\n"
                                                          "1 registros han sido escritos al archivo: ") +
                                           path});
}

QTEST_GUILESS_MAIN(TestNomipaq)
#include "tst_nomipaq.moc"
