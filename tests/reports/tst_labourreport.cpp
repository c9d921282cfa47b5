/*
 * Exercises the labour report path from the text formatters up to finished files. The labour
 * namespace turns seconds, flags and day types into the printed strings, and LabourTotals sums day
 * rows into per-employee totals. ReportGenerator reads analysis rows that are either inserted
 * straight into a TempInstallation's tables or produced by an AnalysisRun over a demo division,
 * and builds a ReportDocument. ReportPainter and ReportExport then write that document as PDF, tab
 * text, CSV and a workbook. Each database test must create its installation and load its session
 * before it fills tables, and must fill them before it builds a generator. The ScriptedPrompter's
 * recorded entries show any message a run raised.
 */
#include "analysis/analysismarks.h"
#include "analysis/analysisrun.h"
#include "core/cardnumbers.h"
#include "core/sessionstate.h"
#include "demo/demodata.h"
#include "reports/labourreport.h"
#include "reports/labourtexts.h"
#include "reports/reportexport.h"
#include "reports/reportgenerator.h"
#include "reports/reportpainter.h"
#include "storage/database.h"
#include "storage/dialect.h"
#include "support/scriptedprompter.h"
#include "support/tempinstallation.h"

#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTest>
#include <QXmlStreamReader>

using namespace marcora;
using namespace marcora::reports;
using storage::Dialect;
using test::TempInstallation;

namespace {

// Converts hours and minutes into the seconds that the labour functions take. For example, hm(17,
// 5) is 61200 + 300 = 61500.
int hm(int h, int m)
{
    return h * 3600 + m * 60;
}

// Sets only the three print switches and the decimal precision. Every other setting keeps the
// default of a fresh Settings.
core::Settings settingsFor(bool print12, bool decimal, bool fit, int precision = 1)
{
    core::Settings s;
    s.Print12Hour = print12;
    s.PrintDecimalHour = decimal;
    s.FitDecimalTimes = fit;
    s.PrintDecimalHourPrecision = precision;
    return s;
}

} // namespace

// Qt Test case. Each slot that has a _data partner runs once per row that the partner adds.
class TestLabourReport : public QObject
{
    Q_OBJECT

private slots:
    void clockAndDuration_data();
    void clockAndDuration();
    void dayTexts_data();
    void dayTexts();
    void totals_data();
    void totals();
    void reportOnDatabase_data();
    void reportOnDatabase();
    void demoReports();
    void permitKinds_data();
    void permitKinds();
    void vacationAndTextExport();
    void spreadsheets();
    void buildStreamsAndStops();
    void cutAnalysisNoted();
};

// Times as the report lines print them, in every combination of the three print settings.
void TestLabourReport::clockAndDuration_data()
{
    // The value column is in seconds. adj is the adjustment in hours that duration adds only when
    // decimal and fit are both on. clock follows print12, while clock24 always prints 24-hour
    // time.
    QTest::addColumn<bool>("print12");
    QTest::addColumn<bool>("decimal");
    QTest::addColumn<bool>("fit");
    QTest::addColumn<int>("value");
    QTest::addColumn<double>("adj");
    QTest::addColumn<QString>("clock");
    QTest::addColumn<QString>("clock24");
    QTest::addColumn<QString>("duration");

    // 17:05 with print12 prints "05:05 Pm", but clock24 and duration stay 17:05, so the 12-hour
    // switch affects clockTime alone.
    QTest::newRow("12h") << true << false << false << hm(17, 5) << 0.25 << "05:05 Pm"
                         << "17:05"
                         << "17:05";
    QTest::newRow("24h") << false << false << false << hm(8, 30) << 0.25 << "08:30"
                         << "08:30"
                         << "08:30";
    QTest::newRow("decimal, no fit") << true << true << false << hm(8, 0) << 0.25 << "08:00 Am"
                                     << "08:00"
                                     << "08.00";
    // Decimal with fit adds the adjustment: 8.00 + 0.25 prints as 08.25.
    QTest::newRow("decimal with fit") << false << true << true << hm(8, 0) << 0.25 << "08:00"
                                      << "08:00"
                                      << "08.25";
    // Fit is on but decimal is off, so the 0.01 adjustment is ignored and the value prints as
    // hh:nn.
    QTest::newRow("fit off in hh:nn") << false << false << true << hm(7, 49) << 0.01 << "07:49"
                                      << "07:49"
                                      << "07:49";
    // 7:49 is 7 + 49/60 = 7.8166…, printed with two decimals as 07.82 even though the precision
    // setting is left at 1.
    QTest::newRow("decimal rounds minutes") << false << true << false << hm(7, 49) << 0.0 << "07:49"
                                            << "07:49"
                                            << "07.82";
}

void TestLabourReport::clockAndDuration()
{
    QFETCH(bool, print12);
    QFETCH(bool, decimal);
    QFETCH(bool, fit);
    QFETCH(int, value);
    QFETCH(double, adj);
    const core::Settings s = settingsFor(print12, decimal, fit);
    QTEST(labour::clockTime(value, s), "clock");
    QTEST(labour::clockTime24(value, s), "clock24");
    QTEST(labour::duration(value, s, adj), "duration");
    // An absent value prints as an empty string, whatever the settings.
    QCOMPARE(labour::clockTime(std::nullopt, s), QString());
    QCOMPARE(labour::duration(std::nullopt, s, adj), QString());
}

void TestLabourReport::dayTexts_data()
{
    QTest::addColumn<bool>("eWorked");
    QTest::addColumn<bool>("extra");
    QTest::addColumn<int>("dayType");
    QTest::addColumn<QString>("status");

    // Each row gives the worked flag, the overtime flag and a day type converted through fromInt.
    // The "inconsistent" row (not worked, with overtime, on type 1) gets the calculation-error
    // sentence instead of a status.
    QTest::newRow("absence") << false << false << 1 << "Día no laborado, se asume falta.";
    QTest::newRow("rest") << false << false << 2 << "Día no laborado, no laborable.";
    QTest::newRow("worked") << true << false << 1 << "Día laborado.";
    QTest::newRow("worked on rest day")
        << true << false << 3 << "Día laborado, con tiempo extra no autorizado.";
    QTest::newRow("worked with overtime")
        << true << true << 1 << "Día laborado, con tiempo extra autorizado.";
    QTest::newRow("overtime only") << true << true << 2
                                   << "Día laborado, únicamente tiempo extra autorizado.";
    QTest::newRow("inconsistent")
        << false << true << 1
        << "Error de cálculo, el día aparece como no laborado pero con tiempo extra autorizado.";
    QTest::newRow("not worked, overtime")
        << false << true << 2 << "Día no laborado, únicamente tiempo extra autorizado.";
}

void TestLabourReport::dayTexts()
{
    QFETCH(bool, eWorked);
    QFETCH(bool, extra);
    QFETCH(int, dayType);
    QTEST(labour::dayStatusText(eWorked, extra, core::fromInt<core::DayType>(dayType)), "status");

    // The delay and early-departure sentences and the brief columns follow their flags.
    const core::Settings s = settingsFor(false, false, false);
    // A default DayRow has neither flag set, so delayText gives the no-delay sentence.
    DayRow d;
    QCOMPARE(labour::delayText(d, s), QStringLiteral("Sin retraso."));
    d.delayed = true;
    d.tDelay = hm(0, 15);
    // IDelay 2 selects the "privilegio" wording. The late day inserted in reportOnDatabase has
    // IDelay 0 and prints "sin permiso".
    d.iDelay = 2;
    QCOMPARE(labour::delayText(d, s), QStringLiteral("De 00:15, con privilegio para llegar tarde."));
    d.earlier = true;
    d.tEarly = hm(0, 40);
    QCOMPARE(labour::earlyText(d, s), QStringLiteral("De 00:40, sin permiso para salir antes."));
    // Moving iEarly from 0 to 1 switches "sin permiso" to "con permiso" for the same 00:40.
    d.iEarly = 1;
    QCOMPARE(labour::earlyText(d, s), QStringLiteral("De 00:40, con permiso para salir antes."));
    // The brief late cell joins the time with a yes/no answer. With the first flag false, the cell
    // is empty whatever time is passed.
    QCOMPARE(labour::briefLateText(true, d.tDelay, true, s), QStringLiteral("00:15 / Sí."));
    QCOMPARE(labour::briefLateText(false, d.tDelay, true, s), QString());
    // Values outside the known kinds fall back to fixed texts. Day type 7 prints "No Definido",
    // day type 0 prints "No Calc." in the brief form, and permit 9 prints "Desconocido".
    QCOMPARE(labour::dayTypeText(core::fromInt<core::DayType>(7)), QStringLiteral("No Definido"));
    QCOMPARE(labour::briefDayTypeText(core::fromInt<core::DayType>(0)), QStringLiteral("No Calc."));
    QCOMPARE(labour::permitKindText(core::fromInt<core::PermitKind>(9)), QStringLiteral("Desconocido"));
    QCOMPARE(labour::messageKindText(2), QStringLiteral("Advertencia:"));
}

// Per-employee totals: exact sums in hours and minutes (not wrapping at 24) or the sum of the
// printed decimal values, and the absence counts by permit.
void TestLabourReport::totals_data()
{
    QTest::addColumn<bool>("decimal");
    QTest::addColumn<bool>("fit");
    QTest::addColumn<QString>("hoursAut");
    QTest::addColumn<QString>("extraAut");

    // In hours and minutes, 23:50 + 23:50 + 0:30 = 48:10, printed past 24 without wrapping.
    QTest::newRow("hours and minutes") << false << false << "48:10"
                                       << "01:30";
    // The decimal totals add the printed values: 23.83 + 23.83 + 0.50.
    QTest::newRow("decimal") << true << false << "48.16"
                             << "1.50";
    // With fit, day a prints 23.83 + 0.25 = 24.08, so the total is 24.08 + 23.83 + 0.50 = 48.41.
    // The overtime carries no adjustment and stays 1.50.
    QTest::newRow("decimal squared") << true << true << "48.41"
                                     << "1.50";
}

void TestLabourReport::totals()
{
    QFETCH(bool, decimal);
    QFETCH(bool, fit);
    const core::Settings s = settingsFor(false, decimal, fit);
    // add takes the settings because decimal totals sum the values as printed, not the raw
    // seconds.
    labour::LabourTotals t;
    DayRow a;
    a.dayType = core::DayType::Working;
    a.eWorked = true;
    a.hoursAut = hm(23, 50);
    a.hoursAutAdj = 0.25;
    t.add(a, s);
    // b copies a, drops the adjustment and adds 1:30 of authorized overtime.
    DayRow b = a;
    b.hoursAutAdj = 0;
    b.extra = true;
    b.extraAut = hm(1, 30);
    t.add(b, s);
    // c is worked on a non-working day. It adds hours and a worked day but no day to work.
    DayRow c;
    c.dayType = core::DayType::NonWorking;
    c.eWorked = true;
    c.hoursAut = hm(0, 30);
    t.add(c, s);
    DayRow sick; // working day, not worked, sick leave: justified
    sick.dayType = core::DayType::Working;
    sick.perm = core::PermitKind::SickLeave;
    t.add(sick, s);
    DayRow absent; // temporary-absence permit does not justify
    absent.dayType = core::DayType::Working;
    absent.perm = core::PermitKind::TemporaryLeave;
    t.add(absent, s);
    QTEST(t.hoursAut.text(s), "hoursAut");
    QTEST(t.extraAut.text(s), "extraAut");
    // The expected counts follow from the five rows. daysToWork counts the four Working rows (a,
    // b, sick, absent). daysWorked counts the three eWorked rows (a, b, c). The sick-leave day is
    // the justified absence and the temporary-leave day the unjustified one.
    QCOMPARE(t.daysToWork, 4);
    QCOMPARE(t.daysWorked, 3);
    QCOMPARE(t.justified, 1);
    QCOMPARE(t.unjustified, 1);
}

void TestLabourReport::reportOnDatabase_data()
{
    // The engine column and its rows come from engineRows, so reportOnDatabase runs once per
    // engine row.
    TempInstallation::engineRows();
}

// A small division written straight into the tables: what the detailed and brief reports print
// for its day rows, which rows a single-day range reads, and the message for an empty selection.
void TestLabourReport::reportOnDatabase()
{
    QFETCH(TempInstallation::Engine, engine);
    // Each engine row gets a fresh installation. It must report ok() and load its session before
    // any insert.
    TempInstallation inst(engine);
    QVERIFY2(inst.ok(), qPrintable(inst.error()));
    QVERIFY(inst.loadSession());
    // The Desc and Full column names go through the engine's dialect id(), so each engine receives
    // its own spelling of them.
    const Dialect d = storage::Database::dialect();
    QVERIFY(
        inst.exec(QStringLiteral("INSERT INTO Empresa (Name, FullName, %1) VALUES ('Norte', 'Planta Norte', "
                                 "'Ensamble')")
                      .arg(d.id("Desc"))));
    QVERIFY(inst.exec(QStringLiteral("INSERT INTO Dep (Emp, Name) VALUES (1, 'Taller')")));
    // Card 15 belongs to department 1. Card 16 has no DepID and no Proceso rows, so it never adds
    // day lines.
    QVERIFY(inst.exec(QStringLiteral("INSERT INTO Emplea (ID, Emp, ID2, Name, Pat, Mat, %1, DepID) VALUES "
                                     "(?, 1, '77', 'Ana', 'Ruiz', 'Sol', 'Ana Ruiz Sol', 1)")
                          .arg(d.id("Full")),
                      {core::cardKey(15)}));
    QVERIFY(inst.exec(QStringLiteral("INSERT INTO Emplea (ID, Emp, ID2, Name, Pat, Mat, %1) VALUES "
                                     "(?, 1, '78', 'Luis', 'Paz', 'Mar', 'Luis Paz Mar')")
                          .arg(d.id("Full")),
                      {core::cardKey(16)}));
    // HorType is fixed at 1, MSal and MEnt are NULL and both adjustments are 0. The 28
    // placeholders take the listed values in column order.
    const QString ins = QStringLiteral(
        "INSERT INTO Proceso (ID, ProcDay, DayType, HorType, EWorked, Extra, Ent, Sal, MSal, MEnt, ToWork, "
        "Worked, HoursAut, HoursAutAdj, ExtraMade, ExtraAut, ExtraAutAdj, Delayed, TDelay, ADelay, IDelay, "
        "Earlier, TEarly, AEarly, IEarly, Perm, NamePerm, MsgStat, Message, CTotalEv, TTotalEv, ShowTimes, "
        "DayTypeExt) VALUES (?, ?, ?, 1, ?, ?, ?, ?, NULL, NULL, ?, ?, ?, 0, ?, ?, 0, ?, ?, ?, ?, ?, ?, ?, "
        "?, ?, "
        "?, ?, ?, ?, ?, ?, ?)");
    const QString c15 = core::cardKey(15);
    // A late day with overtime, a sick day, a rest day.
    QVERIFY(inst.exec(ins, {c15,        Dialect::date({2024, 3, 4}),
                            1,          true,
                            true,       "08:15:00",
                            "19:00:00", "08:00:00",
                            "10:45:00", "07:45:00",
                            "02:00:00", "01:30:00",
                            true,       "00:15:00",
                            false,      0,
                            false,      "00:00:00",
                            false,      0,
                            0,          "",
                            2,          "Evento duplicado.",
                            5,          4,
                            true,       "A"}));
    // Row for 5 March: type 1, not worked, with NULL entry and exit times. Permit 5 is named
    // "Gripe", which the totals count as a justified absence.
    QVERIFY(inst.exec(ins, {c15,        Dialect::date({2024, 3, 5}),
                            1,          false,
                            false,      QVariant(),
                            QVariant(), "08:00:00",
                            "00:00:00", "00:00:00",
                            "00:00:00", "00:00:00",
                            false,      "00:00:00",
                            false,      0,
                            false,      "00:00:00",
                            false,      0,
                            5,          "Gripe",
                            0,          "",
                            0,          0,
                            true,       "I"}));
    // Row for 9 March: type 2, not worked, no permit. It prints as a rest day.
    QVERIFY(inst.exec(ins, {c15,        Dialect::date({2024, 3, 9}),
                            2,          false,
                            false,      QVariant(),
                            QVariant(), "00:00:00",
                            "00:00:00", "00:00:00",
                            "00:00:00", "00:00:00",
                            false,      "00:00:00",
                            false,      0,
                            false,      "00:00:00",
                            false,      0,
                            0,          "",
                            0,          "",
                            0,          0,
                            true,       "D"}));

    // The generator keeps referring to this local copy. The decimal switch set further down, after
    // construction, changes the brief report's output.
    core::SessionState s = core::session();
    s.settings.Print12Hour = false;
    s.config.ShowRegName = false;
    test::ScriptedPrompter prompter;
    ReportGenerator gen(s, prompter);
    ReportSelection sel;
    sel.division = 1;
    sel.divisionFullName = QStringLiteral("Planta Norte");
    sel.firstDate = QDate(2024, 3, 1);
    sel.lastDate = QDate(2024, 3, 31);
    sel.firstCard = c15;
    sel.lastCard = c15;

    // Code 3000 gives the detailed report. The prompter must stay empty while rows exist.
    std::optional<ReportDocument> doc = gen.generate(3000, sel);
    QVERIFY(doc.has_value());
    QVERIFY2(prompter.entries.isEmpty(), qPrintable(prompter.texts().join('|')));
    QCOMPARE(doc->title, QStringLiteral("Marcora : Reporte de labores detallado"));
    QCOMPARE(doc->pageCount(), 1);
    const QStringList t = doc->allTexts();
    // "00077" is ID2 '77' padded to five digits, as card 15 prints as "00015". "Días a Trabajar:
    // 2" counts the two type-1 days and "Días Trabajados: 1" counts 4 March only. The Incapacidad
    // day is the single justified absence.
    for (const char* expected : {"Reporte Completo de Asistencia",
                                 "Empleado 00015",
                                 "Número de Tarjeta:",
                                 "00015",
                                 "00077",
                                 "Taller",
                                 "Día laborado, con tiempo extra autorizado.",
                                 "Eventos totales: 5",
                                 "Eventos válidos: 4",
                                 "Hora de Entrada:",
                                 "08:15",
                                 "19:00",
                                 "07:45",
                                 "De 00:15, sin permiso para llegar tarde.",
                                 "Sin retraso.",
                                 "Tiempo Extra Autorizado",
                                 "01:30",
                                 "Advertencia:",
                                 "Evento duplicado.",
                                 "Permiso usado en este día:",
                                 "Incapacidad",
                                 "Gripe",
                                 "Día no laborado, no laborable.",
                                 "Días Trabajados: 1",
                                 "Días a Trabajar: 2",
                                 "Horas Trabajadas Autorizadas: 07:45",
                                 "Tiempo Extra Autorizado: 01:30",
                                 "Faltas No Justificadas : 0",
                                 "Faltas Justificadas : 1",
                                 "Número de empleados procesados:"})
        QVERIFY2(t.contains(QString::fromUtf8(expected)), expected);
    // The not-worked days print no times block.
    QCOMPARE(t.count(QStringLiteral("Horas a laborar")), 1);

    // Brief report in decimal hours, whole department range.
    s.settings.PrintDecimalHour = true;
    sel.firstCard.clear();
    sel.lastCard.clear();
    // Code 3010 is the landscape brief report, now in decimal hours. 10:45 becomes 10.75 and 07:45
    // becomes 07.75. The total line prints "10.75 / 7.75" without the leading zero, and the late
    // cell reads "00.25 / No.".
    doc = gen.generate(3010, sel);
    QVERIFY(doc.has_value());
    QVERIFY(doc->landscape());
    const QStringList b = doc->allTexts();
    for (const char* expected :
         {"Reporte Breve de Labores", "Todos los empleados", "04/03/2024", "Lab.", "08:15 / 19:00",
          "10.75 / 07.75", "02.00 / 01.50", "00.25 / No.", "Incap.", "1 Días Trabajados de  2",
          "10.75 / 7.75", "1 Faltas Justificadas", "0 Faltas No Justificadas", "Horas Totales trabajadas:"})
        QVERIFY2(b.contains(QString::fromUtf8(expected)), expected);

    // One day only: only that day's row is read.
    sel.firstDate = sel.lastDate = QDate(2024, 3, 5);
    // With a one-day range only the 5 March row is read, so the 4 March date must be absent.
    doc = gen.generate(3010, sel);
    QVERIFY(doc.has_value());
    QVERIFY(doc->allTexts().contains(QStringLiteral("05/03/2024")));
    QVERIFY(!doc->allTexts().contains(QStringLiteral("04/03/2024")));

    // No employee in the range.
    sel.firstCard = sel.lastCard = core::cardKey(99);
    // Card 99 has no employee, so generate returns nothing and shows exactly one message. The
    // earlier runs left the prompter empty, so the list holds only noDataText.
    QVERIFY(!gen.generate(3000, sel).has_value());
    QCOMPARE(prompter.texts(), QStringList{ReportGenerator::noDataText()});
}

// The demo division analysed and printed: each employee of the detailed report on his own pages,
// and the PDF holds the same number of pages as the prepared report. Set MARCORA_REPORT_DUMP to a
// folder to keep the PDFs.
void TestLabourReport::demoReports()
{
    // The demo tests run on SQLite only.
    TempInstallation inst(TempInstallation::Engine::SQLite);
    QVERIFY2(inst.ok(), qPrintable(inst.error()));
    QVERIFY(inst.loadSession());
    // Catalogs must exist before punches are inserted.
    demo::DemoData demo({6, 31, QDate(2024, 3, 1), 3});
    QSqlDatabase db = storage::Database::connection();
    QString error;
    QVERIFY2(demo.createCatalogs(db, error), qPrintable(error));
    QVERIFY2(demo.insertPunches(db, error), qPrintable(error));
    test::ScriptedPrompter prompter;
    ReportSelection sel;
    sel.division = demo.divisionId();
    sel.firstDate = QDate(2024, 3, 1);
    sel.lastDate = QDate(2024, 3, 31);
    {
        analysis::AnalysisRun run(core::session().settings, prompter);
        QVERIFY(run.prepare(sel.toAnalysis()));
        core::CallbackJobContext job;
        QCOMPARE(run.run(job), core::RunOutcome::Completed);
    }
    ReportGenerator gen(core::session(), prompter);
    // If the variable is empty, the PDFs go to a temporary folder that is removed when the test
    // ends.
    const QString dump = qEnvironmentVariable("MARCORA_REPORT_DUMP");
    QTemporaryDir tmp;
    const QString dir = dump.isEmpty() ? tmp.path() : dump;
    // All four codes are written to PDF. Only 3000 and 3011 are checked for one card heading per
    // page.
    for (int code : {3000, 3001, 3010, 3011}) {
        const std::optional<ReportDocument> doc = gen.generate(code, sel);
        QVERIFY(doc.has_value());
        if (code == 3000 || code == 3011) {
            // Every employee starts a page: no page holds two employees' headings.
            int headings = 0;
            for (int p = 0; p < doc->pageCount(); ++p) {
                const int n = int(doc->texts(p).count(QStringLiteral("Número de Tarjeta:")));
                QVERIFY(n <= 1);
                headings += n;
            }
            // The headings summed over all pages must reach six at least.
            QVERIFY(headings >= 6);
        }
        const QString pdf = QDir(dir).filePath(QStringLiteral("r%1.pdf").arg(code));
        QVERIFY2(ReportPainter::writePdf(*doc, pdf, &error), qPrintable(error));
        QFile f(pdf);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray bytes = f.readAll();
        // "/Type /Page" followed by a newline, space or carriage return matches page objects but
        // not "/Type /Pages", so the sum must equal the prepared page count.
        QCOMPARE(int(bytes.count("/Type /Page\n")) + int(bytes.count("/Type /Page ")) +
                     int(bytes.count("/Type /Page\r")),
                 doc->pageCount());
    }

    // Pages that continue an employee name him, and a footer never opens a page on its own.
    const QRegularExpression date(QStringLiteral("^\\d\\d/\\d\\d/\\d{4}$"));
    // A page names its employee either with a heading ending in "(continúa)" or with the
    // card-number label.
    auto names = [](const QStringList& t) {
        for (const QString& x : t)
            if (x.endsWith(QStringLiteral("(continúa)")) || x == QStringLiteral("Número de Tarjeta:"))
                return true;
        return false;
    };
    // The event list 2000 is checked together with the two labour reports.
    for (int code : {3010, 3000, 2000}) {
        const std::optional<ReportDocument> doc = gen.generate(code, sel);
        QVERIFY(doc.has_value());
        QVERIFY(doc->pageCount() >= 6);
        for (int p = 0; p < doc->pageCount(); ++p) {
            const QStringList t = doc->texts(p);
            QVERIFY2(names(t), qPrintable(QStringLiteral("%1 page %2").arg(code).arg(p + 1)));
            for (int i = 0; i < t.size(); ++i) {
                // Footer lines are recognised by "Días Trabajados" or "Eventos Totales.". A page's
                // texts are in order, so index i marks the footer's position.
                if (!t[i].contains(QStringLiteral("Días Trabajados")) &&
                    !t[i].contains(QStringLiteral("Eventos Totales.")))
                    continue;
                // Something of the employee's own lines stands above his footer on that page.
                bool above = false;
                // Any line above the footer counts as employee content if it is a dd/mm/yyyy date,
                // contains "/mar/2024", is indented by three spaces, or starts a "(No hay" note. A
                // footer opening a page therefore fails.
                for (int j = 0; j < i && !above; ++j)
                    above = date.match(t[j]).hasMatch() || t[j].contains(QStringLiteral("/mar/2024")) ||
                            t[j].startsWith(QStringLiteral("   ")) ||
                            t[j].contains(QStringLiteral("(No hay"));
                QVERIFY2(above, qPrintable(QStringLiteral("%1 page %2").arg(code).arg(p + 1)));
            }
        }
    }
}

void TestLabourReport::permitKinds_data()
{
    QTest::addColumn<int>("perm");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("brief");
    // Kinds 1 to 7 have both texts. 8 is unknown and prints "Desconocido" with an empty brief
    // form.
    QTest::newRow("1") << 1 << "Entrada después de la hora entrada"
                       << "Ent. desp.";
    QTest::newRow("2") << 2 << "Salida antes de la hora de salida"
                       << "Sal. ant.";
    QTest::newRow("3") << 3 << "Permiso sin goce de sueldo"
                       << "Per. sin sueldo";
    QTest::newRow("4") << 4 << "Permiso con goce de sueldo"
                       << "Per. con sueldo";
    QTest::newRow("5") << 5 << "Incapacidad"
                       << "Incap.";
    QTest::newRow("6") << 6 << "Permiso Temporal de Labores"
                       << "Per. temp. lab.";
    QTest::newRow("7") << 7 << "Vacaciones"
                       << "Vacac.";
    QTest::newRow("unknown") << 8 << "Desconocido"
                             << "";
}

// Every permit kind has its name in the detailed reports and its short name in the brief ones.
void TestLabourReport::permitKinds()
{
    QFETCH(int, perm);
    const auto kind = core::fromInt<core::PermitKind>(perm);
    QTEST(labour::permitKindText(kind), "name");
    QTEST(labour::briefPermitText(kind), "brief");
}

// A vacation day names its permit in both layouts, and the text export keeps every cell in its
// column, empty or not.
void TestLabourReport::vacationAndTextExport()
{
    TempInstallation inst(TempInstallation::Engine::SQLite);
    QVERIFY2(inst.ok(), qPrintable(inst.error()));
    QVERIFY(inst.loadSession());
    const Dialect d = storage::Database::dialect();
    // The Desc column name goes through the dialect, as in reportOnDatabase.
    QVERIFY(inst.exec(
        QStringLiteral("INSERT INTO Empresa (Name, FullName, %1) VALUES ('Norte', 'Planta Norte', 'X')")
            .arg(d.id("Desc"))));
    QVERIFY(inst.exec(QStringLiteral("INSERT INTO Emplea (ID, Emp, ID2, Name, Pat, Mat, %1) VALUES "
                                     "(?, 1, '77', 'Ana', 'Ruiz', 'Sol', 'Ana Ruiz Sol')")
                          .arg(d.id("Full")),
                      {core::cardKey(15)}));
    // The fixed values give day type 1, 08:00 to work and authorized, nothing worked, no events,
    // and permit 7 named 'Verano'. The placeholders take ID, date, EWorked, Extra, Delayed,
    // Earlier and ShowTimes.
    const QString ins = QStringLiteral(
        "INSERT INTO Proceso (ID, ProcDay, DayType, HorType, EWorked, Extra, ToWork, Worked, HoursAut, "
        "ExtraMade, "
        "ExtraAut, Delayed, Earlier, Perm, NamePerm, MsgStat, CTotalEv, TTotalEv, ShowTimes, DayTypeExt) "
        "VALUES (?, ?, 1, 1, ?, ?, '08:00:00', '00:00:00', '08:00:00', '00:00:00', '00:00:00', ?, ?, 7, "
        "'Verano', 0, 0, 0, ?, 'V')");
    // Worked is set and every other flag is false, ShowTimes included.
    QVERIFY(
        inst.exec(ins, {core::cardKey(15), Dialect::date({2024, 3, 4}), true, false, false, false, false}));
    core::SessionState s = core::session();
    s.settings.Print12Hour = false;
    test::ScriptedPrompter prompter;
    ReportGenerator gen(s, prompter);
    ReportSelection sel;
    sel.division = 1;
    sel.firstDate = QDate(2024, 3, 4);
    // The range covers 4 to 8 March, but only the 4th has a row.
    sel.lastDate = QDate(2024, 3, 8);
    std::optional<ReportDocument> doc = gen.generate(3000, sel);
    QVERIFY(doc);
    QVERIFY(doc->allTexts().contains(QStringLiteral("Vacaciones")));
    // The permit prints its kind name, so the unknown-permit text must not appear anywhere.
    QVERIFY(!doc->allTexts().contains(QStringLiteral("Desconocido")));
    doc = gen.generate(3010, sel);
    QVERIFY(doc);
    QVERIFY(doc->allTexts().contains(QStringLiteral("Vacac.")));

    // The text export writes one line per printed line with tab-separated cells. The heading line
    // starts with "Fecha" and the day line with its date.
    const QStringList lines = ReportExport::text(*doc).split(QLatin1Char('\n'));
    QString heading, day;
    for (const QString& l : lines) {
        if (l.startsWith(QStringLiteral("Fecha\t")))
            heading = l;
        if (l.startsWith(QStringLiteral("04/03/2024")))
            day = l;
    }
    // Both lines keep 11 cells even though several are empty, so empty cells are never dropped.
    QCOMPARE(heading.split(QLatin1Char('\t')).size(), 11);
    const QStringList cells = day.split(QLatin1Char('\t'));
    QCOMPARE(cells.size(), 11);
    // Cell 2 is empty because the row has no entry or exit. Cell 4 joins Worked 00:00 and HoursAut
    // 08:00 as printed.
    QCOMPARE(cells.value(2), QString()); // no entry or exit
    QCOMPARE(cells.value(4), QStringLiteral("00:00 / 08:00"));
    QCOMPARE(cells.value(10), QStringLiteral("Vacac."));
}

namespace {

// Rows of a CSV file written by the reports (no field here holds a comma or a quote).
QList<QStringList> readCsv(const QString& path)
{
    // A file that cannot be opened yields no rows, which then fails the row-count comparison.
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QByteArray bytes = f.readAll();
    // A leading UTF-8 byte-order mark is removed so the first header cell compares equal to the
    // column name.
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes.remove(0, 3);
    QList<QStringList> rows;
    // Records end in CRLF, and empty ones are skipped. Fields are split on every comma with no
    // unquoting.
    for (const QString& line : QString::fromUtf8(bytes).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts))
        rows << line.split(QLatin1Char(','));
    return rows;
}

// The cells of the first sheet of a workbook, by row and column: strings as they are, numbers as
// their text.
QList<QStringList> readSheet(const QString& path, int columns)
{
    // unzip -p prints the sheet part to standard output. Without unzip the output is empty, no
    // rows result, and the caller skips the workbook checks.
    QProcess unzip;
    unzip.start(QStringLiteral("unzip"),
                {QStringLiteral("-p"), path, QStringLiteral("xl/worksheets/sheet1.xml")});
    // The wait is capped at 30 seconds; whatever output has arrived is parsed.
    unzip.waitForFinished(30000);
    QXmlStreamReader xml(unzip.readAllStandardOutput());
    QList<QStringList> rows;
    int col = -1;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement() && xml.name() == QLatin1String("row")) {
            // The row attribute is 1-based. Missing rows are padded with lists of `columns` empty
            // cells, so row indexes match the CSV's.
            const int r = xml.attributes().value(QLatin1String("r")).toInt() - 1;
            while (rows.size() <= r)
                rows << QStringList(columns);
        } else if (xml.isStartElement() && xml.name() == QLatin1String("c")) {
            const QString ref = xml.attributes().value(QLatin1String("r")).toString();
            // Column letters are read as base 26 and made zero-based, stopping at the first
            // non-letter. "C7" gives 3, then 2. "AB3" gives 1 × 26 + 2 = 28, then 27.
            col = 0;
            for (QChar ch : ref) {
                if (!ch.isLetter())
                    break;
                col = col * 26 + (ch.unicode() - 'A' + 1);
            }
            col -= 1;
        } else if (xml.isStartElement() &&
                   (xml.name() == QLatin1String("v") || xml.name() == QLatin1String("t"))) {
            // The text is appended to the current row's cell, so several v or t parts of one cell
            // join. Columns outside the requested count are dropped.
            const QString v = xml.readElementText();
            if (col >= 0 && col < columns)
                rows.last()[col] += v;
        }
    }
    return rows;
}

} // namespace

// The brief report as CSV and as a workbook: one header row, one row per printed day line with
// the employee's columns, and cells that hold the printed values (numbers and times as numbers
// in the workbook).
void TestLabourReport::spreadsheets()
{
    TempInstallation inst(TempInstallation::Engine::SQLite);
    QVERIFY2(inst.ok(), qPrintable(inst.error()));
    QVERIFY(inst.loadSession());
    // Here the demo division is analysed over 1 to 10 March.
    demo::DemoData demo({3, 10, QDate(2024, 3, 1), 3});
    QSqlDatabase db = storage::Database::connection();
    QString error;
    QVERIFY2(demo.createCatalogs(db, error), qPrintable(error));
    QVERIFY2(demo.insertPunches(db, error), qPrintable(error));
    test::ScriptedPrompter prompter;
    ReportSelection sel;
    sel.division = demo.divisionId();
    sel.firstDate = QDate(2024, 3, 1);
    sel.lastDate = QDate(2024, 3, 10);
    {
        analysis::AnalysisRun run(core::session().settings, prompter);
        QVERIFY(run.prepare(sel.toAnalysis()));
        core::CallbackJobContext job;
        QCOMPARE(run.run(job), core::RunOutcome::Completed);
    }
    core::SessionState s = core::session();
    s.settings.Print12Hour = false;
    ReportGenerator gen(s, prompter);
    const std::optional<ReportDocument> doc = gen.generate(3010, sel);
    QVERIFY(doc);
    QTemporaryDir dir;
    const QString csv = dir.filePath(QStringLiteral("breve.csv"));
    const QString xlsx = dir.filePath(QStringLiteral("breve.xlsx"));
    QVERIFY2(ReportExport::writeCsv(*doc, csv, &error), qPrintable(error));
    QVERIFY2(ReportExport::writeXlsx(*doc, xlsx, &error), qPrintable(error));

    // The printed day lines, in order.
    QList<QStringList> printed;
    // The printed day lines are picked from the text export by their leading date and tab.
    for (const QString& l : ReportExport::text(*doc).split(QLatin1Char('\n')))
        if (QRegularExpression(QStringLiteral("^\\d\\d/\\d\\d/\\d{4}\t")).match(l).hasMatch())
            printed << l.split(QLatin1Char('\t'));
    // The document prints 30 day lines.
    QCOMPARE(printed.size(), 30);

    const QList<TableColumn> cols = doc->columns();
    const QList<QStringList> rows = readCsv(csv);
    // The CSV holds one header row plus one row per printed day line.
    QCOMPARE(rows.size(), 31);
    QStringList names;
    for (const TableColumn& c : cols)
        names << c.name;
    QCOMPARE(rows.first(), names);
    // Values that share a printed column are joined back as printed.
    const QList<int> parts{1, 1, 2, 3, 2, 2, 2, 2, 1, 1, 1};
    for (int r = 0; r < printed.size(); ++r) {
        const QStringList& row = rows[r + 1];
        QCOMPARE(row.size(), cols.size());
        QStringList joined;
        int c = 4;
        for (int n : parts) {
            const QStringList v = row.mid(c, n);
            c += n;
            joined << (v.join(QString()).isEmpty() ? QString() : v.join(QStringLiteral(" / ")));
        }
        QCOMPARE(joined, printed[r].mid(0, 11));
        // Columns 0 and 2 of every CSV row must be filled.
        QVERIFY(!row[0].isEmpty() && !row[2].isEmpty());
    }

    // The sheet must match the CSV cell by cell, with numbers in place of their typed text.
    const QList<QStringList> sheet = readSheet(xlsx, int(cols.size()));
    if (sheet.isEmpty())
        QSKIP("unzip is not available");
    QCOMPARE(sheet.size(), rows.size());
    QCOMPARE(sheet.first(), names);
    for (int r = 1; r < rows.size(); ++r) {
        for (int c = 0; c < cols.size(); ++c) {
            const QString text = rows[r][c];
            // cellValue gives a number for a typed text. The sheet's number must lie within 1e-9
            // of it, and any other cell must equal the CSV text.
            const auto number = ReportExport::cellValue(cols[c].type, text);
            if (number)
                QVERIFY2(
                    qAbs(sheet[r][c].toDouble() - number->number) < 1e-9,
                    qPrintable(QStringLiteral("%1 %2: %3 / %4").arg(r).arg(names[c], text, sheet[r][c])));
            else
                QCOMPARE(sheet[r][c], text);
        }
    }
    // 01/03/2024 is day 45352 of the spreadsheets' calendar; 08:00 a third of a day.
    QCOMPARE(sheet[1][4], QStringLiteral("45352"));
    // 08:00 as a duration is 8/24 = 1/3 of a day.
    QVERIFY(qAbs(ReportExport::cellValue(CellType::Duration, QStringLiteral("08:00"))->number - 1.0 / 3) <
            1e-12);
    // "05:05 Pm" reads as 17:05, that is (17 × 60 + 5) / 1440 = 1025/1440 of a day.
    QCOMPARE(ReportExport::cellValue(CellType::ClockTime, QStringLiteral("05:05 Pm"))->number,
             (17 * 60 + 5) / 1440.0);
    // A decimal duration stays a count of hours, not a fraction of a day.
    QCOMPARE(ReportExport::cellValue(CellType::Duration, QStringLiteral("08.25"))->number, 8.25);
}

// Pages leave the builder as they are finished, the page numbers are filled in once the count is
// known, and the page hook can stop the build without a message.
void TestLabourReport::buildStreamsAndStops()
{
    TempInstallation inst(TempInstallation::Engine::SQLite);
    QVERIFY2(inst.ok(), qPrintable(inst.error()));
    QVERIFY(inst.loadSession());
    demo::DemoData demo({4, 31, QDate(2024, 3, 1), 3});
    QSqlDatabase db = storage::Database::connection();
    QString error;
    QVERIFY2(demo.createCatalogs(db, error), qPrintable(error));
    QVERIFY2(demo.insertPunches(db, error), qPrintable(error));
    test::ScriptedPrompter prompter;
    ReportSelection sel;
    sel.division = demo.divisionId();
    sel.firstDate = QDate(2024, 3, 1);
    sel.lastDate = QDate(2024, 3, 31);
    ReportGenerator gen(core::session(), prompter);
    QList<int> seen;
    QStringList whileBuilding;
    // The hook runs after each finished page with the document so far. Its page counts must run 1,
    // 2, … n. The first snapshot carries "Página 1" before the total is known.
    gen.setOnPage([&](const ReportDocument& d) {
        seen << d.pageCount();
        if (seen.size() == 1)
            whileBuilding = d.texts(0);
        return true;
    });
    const std::optional<ReportDocument> doc = gen.generate(3000, sel);
    QVERIFY(doc);
    QVERIFY(doc->complete());
    QCOMPARE(seen.size(), doc->pageCount());
    for (int i = 0; i < seen.size(); ++i)
        QCOMPARE(seen[i], i + 1);
    QVERIFY(whileBuilding.contains(QStringLiteral("Página 1")));
    // Once the build ends, the first page reads "Página 1 de N" with the final count.
    QVERIFY(doc->texts(0).contains(QStringLiteral("Página 1 de %1").arg(doc->pageCount())));

    // Returning false when the third page is finished stops the build. generate returns nothing,
    // cancelled() is set, and no message reaches the prompter.
    gen.setOnPage([](const ReportDocument& d) { return d.pageCount() < 3; });
    QVERIFY(!gen.generate(3000, sel));
    QVERIFY(gen.cancelled());
    QVERIFY2(prompter.entries.isEmpty(), qPrintable(prompter.texts().join('|')));
}

// A period whose last analysis was stopped says so on the first page and in the caption, until a
// complete analysis of every employee covers it again.
void TestLabourReport::cutAnalysisNoted()
{
    TempInstallation inst(TempInstallation::Engine::SQLite);
    QVERIFY2(inst.ok(), qPrintable(inst.error()));
    QVERIFY(inst.loadSession());
    demo::DemoData demo({3, 10, QDate(2024, 3, 1), 3});
    QSqlDatabase db = storage::Database::connection();
    QString error;
    QVERIFY2(demo.createCatalogs(db, error), qPrintable(error));
    QVERIFY2(demo.insertPunches(db, error), qPrintable(error));
    test::ScriptedPrompter prompter;
    ReportSelection sel;
    sel.division = demo.divisionId();
    sel.firstDate = QDate(2024, 3, 1);
    sel.lastDate = QDate(2024, 3, 10);
    {
        // Stopped at its first day.
        analysis::AnalysisRun run(core::session().settings, prompter);
        QVERIFY(run.prepare(sel.toAnalysis()));
        core::CallbackJobContext job;
        // Cancel is requested before the run starts, so it ends Cancelled and marks 1 to 10 March
        // as incomplete.
        job.requestCancel();
        QCOMPARE(run.run(job), core::RunOutcome::Cancelled);
    }
    ReportGenerator gen(core::session(), prompter);
    ReportSelection part = sel;
    // This range of 8 to 20 March only overlaps the cut period. The notice still names the whole
    // cut period, not the selection.
    part.firstDate = QDate(2024, 3, 8);
    part.lastDate = QDate(2024, 3, 20);
    const QString notice = QStringLiteral("Análisis incompleto del 01/03/2024 al 10/03/2024");
    // The notice must be set on the document and must also appear among the first page's texts.
    for (int code : {3010, 6000, 3000}) {
        const std::optional<ReportDocument> doc = gen.generate(code, part);
        QVERIFY(doc);
        QCOMPARE(doc->notice, notice);
        QVERIFY(doc->texts(0).contains(notice));
    }
    // Event lists do not read the analysis.
    std::optional<ReportDocument> doc = gen.generate(2000, part);
    QVERIFY(doc);
    QVERIFY(doc->notice.isEmpty());
    // Outside the cut dates, nothing to say.
    ReportSelection later = sel;
    later.firstDate = later.lastDate = QDate(2024, 3, 11);
    // 11 March lies outside the cut dates, so incomplete returns false.
    QVERIFY(!analysis::AnalysisMarks::incomplete(sel.division, later.firstDate, later.lastDate, prompter));

    // A complete run of one employee leaves the mark; of everyone, clears it.
    ReportSelection one = sel;
    // one restricts the run to card 1001, while sel leaves the card bounds empty.
    one.firstCard = one.lastCard = core::cardKey(1001);
    // A run over one card leaves the mark in place, because hasCards is true. The full run clears
    // it, because hasCards is false.
    for (const ReportSelection& run : {one, sel}) {
        analysis::AnalysisRun r(core::session().settings, prompter);
        QVERIFY(r.prepare(run.toAnalysis()));
        core::CallbackJobContext job;
        QCOMPARE(r.run(job), core::RunOutcome::Completed);
        QCOMPARE(
            bool(analysis::AnalysisMarks::incomplete(sel.division, sel.firstDate, sel.lastDate, prompter)),
            run.hasCards());
    }
    // With the mark cleared, the brief report over the overlapping range carries no notice.
    doc = gen.generate(3010, part);
    QVERIFY(doc);
    QVERIFY(doc->notice.isEmpty());
    QVERIFY(!doc->texts(0).contains(notice));
    // None of these runs may have shown a message.
    QVERIFY2(prompter.entries.isEmpty(), qPrintable(prompter.texts().join('|')));
}

QTEST_MAIN(TestLabourReport)
#include "tst_labourreport.moc"
