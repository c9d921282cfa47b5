/*
 * Tests the listing reports end to end. Each test opens a temporary installation, loads the
 * session and fills division 1 with three employees and their processed days through fillDivision
 * and insertDay. It then asks a ReportGenerator for reports by numeric code, with march() or
 * week() as the selection and category() for the punctuality filters, and checks the printed
 * texts, the page counts and the PDF output. A ScriptedPrompter collects every message, so tests
 * can assert that only the no-data message appeared, or none. The order inside each test matters:
 * inst.ok(), then loadSession(), then fillDivision(), then generate.
 */
#include "core/cardnumbers.h"
#include "core/sessionstate.h"
#include "core/settingsstore.h"
#include "reports/listingreports.h"
#include "reports/reportcatalog.h"
#include "reports/reportgenerator.h"
#include "reports/reportpainter.h"
#include "reports/swipereport.h"
#include "storage/database.h"
#include "storage/dialect.h"
#include "support/scriptedprompter.h"
#include "support/tempinstallation.h"

#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

using namespace marcora;
using namespace marcora::reports;
using storage::Dialect;
using test::TempInstallation;

namespace {

// Fixed values fill the columns these tests never vary: HorType 1, ToWork 08:00, both adjustments
// 0, an empty NamePerm and two events per day. The 22 placeholders are bound by insertDay in
// column order, so the two lists must change together.
const QString kInsertDay = QStringLiteral(
    "INSERT INTO Proceso (ID, ProcDay, DayType, HorType, EWorked, Extra, Ent, Sal, ToWork, Worked, HoursAut, "
    "HoursAutAdj, ExtraMade, ExtraAut, ExtraAutAdj, Delayed, TDelay, ADelay, IDelay, Earlier, TEarly, "
    "AEarly, IEarly, "
    "Perm, NamePerm, MsgStat, CTotalEv, TTotalEv, ShowTimes, DayTypeExt) VALUES (?, ?, ?, 1, ?, ?, ?, ?, "
    "'08:00:00', "
    "?, ?, 0, ?, ?, 0, ?, ?, ?, ?, ?, ?, ?, ?, ?, '', 0, 2, 2, ?, ?)");

// One processed day for one card; the defaults describe an ordinary worked day of eight hours with
// no incident and the code "A".
struct Day
{
    int card;
    int day; // of March 2024
    int dayType = 1;
    bool worked = true;
    bool extra = false;
    QString workedTime = QStringLiteral("08:00:00");
    QString extraAut = QStringLiteral("00:00:00");
    bool delayed = false;
    QString tDelay = QStringLiteral("00:00:00");
    bool earlier = false;
    QString tEarly = QStringLiteral("00:00:00");
    int perm = 0;
    QString ext = QStringLiteral("A");
    bool aDelay = false;
    int iDelay = 0;
    bool aEarly = false;
    int iEarly = 0;
};

void insertDay(TempInstallation& inst, const Day& d)
{
    // Entry and exit times exist only on worked days; on an absence both columns are bound as
    // NULL.
    const bool times = d.worked;
    // workedTime fills both Worked and HoursAut, extraAut fills both ExtraMade and ExtraAut, and
    // ShowTimes is always true; a failing QVERIFY here returns from insertDay only, while the
    // calling test goes on.
    QVERIFY(inst.exec(kInsertDay, {core::cardKey(d.card),
                                   Dialect::date({2024, 3, d.day}),
                                   d.dayType,
                                   d.worked,
                                   d.extra,
                                   times ? QVariant("08:00:00") : QVariant(),
                                   times ? QVariant("16:00:00") : QVariant(),
                                   d.workedTime,
                                   d.workedTime,
                                   d.extraAut,
                                   d.extraAut,
                                   d.delayed,
                                   d.tDelay,
                                   d.aDelay,
                                   d.iDelay,
                                   d.earlier,
                                   d.tEarly,
                                   d.aEarly,
                                   d.iEarly,
                                   d.perm,
                                   true,
                                   d.ext}));
}

// Three employees of division 1 with a schedule, and their days of 4 to 8 March 2024:
// 15: two absences (one under paid leave), one 10-minute delay, one 30-minute delay, 1:30 overtime;
// 16: perfect; 17: one early exit of 5 minutes, one sick day ("f" written in lower case).
void fillDivision(TempInstallation& inst)
{
    // Desc and Full are SQL keywords, so their column names come from the dialect of the engine in
    // use rather than being written literally.
    const Dialect d = storage::Database::dialect();
    // The schedule and employee rows below refer to this division as Emp 1, and its full name
    // matches the one march() sets.
    QVERIFY(inst.exec(
        QStringLiteral("INSERT INTO Empresa (Name, FullName, %1) VALUES ('Norte', 'Planta Norte', 'X')")
            .arg(d.id("Desc"))));
    // Schedule 1 is the name the summary report 2080 is expected to print.
    QVERIFY(
        inst.exec(QStringLiteral("INSERT INTO Horario (ID, Emp, Name, Type) VALUES (1, 1, 'Oficina', 1)")));
    // Cards 15, 16 and 17 get the IDs 70, 71 and 72, and full names such as "Ana Ruiz Sol", which
    // the tests look for verbatim.
    const char* names[3][3] = {{"Ana", "Ruiz", "Sol"}, {"Luis", "Paz", "Mar"}, {"Eva", "Alba", "Cruz"}};
    for (int i = 0; i < 3; ++i)
        QVERIFY(
            inst.exec(QStringLiteral("INSERT INTO Emplea (ID, Emp, ID2, Name, Pat, Mat, %1, Normal) "
                                     "VALUES (?, 1, ?, ?, ?, ?, ?, 1)")
                          .arg(d.id("Full")),
                      {core::cardKey(15 + i), QString::number(70 + i), names[i][0], names[i][1], names[i][2],
                       QStringLiteral("%1 %2 %3").arg(names[i][0], names[i][1], names[i][2])}));
    // Card 15, day 4: an absence with no permit, code "F".
    Day a{15, 4};
    a.worked = false, a.workedTime = "00:00:00", a.ext = "F";
    insertDay(inst, a);
    // Card 15, day 5: an absence under permit type 4, which several tests expect to be left out
    // unless permits are ignored.
    Day b{15, 5};
    b.worked = false, b.workedTime = "00:00:00", b.perm = 4, b.ext = "F";
    insertDay(inst, b);
    // Card 15, day 6: a 10-minute delay plus 1:30 of authorised overtime.
    Day c{15, 6};
    c.delayed = true, c.tDelay = "00:10:00", c.extra = true, c.extraAut = "01:30:00";
    insertDay(inst, c);
    // Card 15, day 7: a 30-minute delay, the one that a "from 00:20" filter keeps.
    Day e{15, 7};
    e.delayed = true, e.tDelay = "00:30:00";
    insertDay(inst, e);
    insertDay(inst, Day{15, 8});
    // Card 16 works all five days with no incident.
    for (int day = 4; day <= 8; ++day)
        insertDay(inst, Day{16, day});
    // Card 17, day 4: leaves 5 minutes early.
    Day g{17, 4};
    g.earlier = true, g.tEarly = "00:05:00";
    insertDay(inst, g);
    // Card 17, day 5: an absence under permit type 5, written with the lower-case code "f" that
    // the grid must print as is.
    Day h{17, 5};
    h.worked = false, h.workedTime = "00:00:00", h.perm = 5, h.ext = "f";
    insertDay(inst, h);
    for (int day = 6; day <= 8; ++day)
        insertDay(inst, Day{17, day});
}

// Monday 4 to Friday 8 March 2024 for division 1, the range in which fillDivision wrote every day.
ReportSelection march()
{
    ReportSelection sel;
    sel.division = 1;
    sel.divisionFullName = QStringLiteral("Planta Norte");
    sel.firstDate = QDate(2024, 3, 4);
    sel.lastDate = QDate(2024, 3, 8);
    return sel;
}

// Builds a checked filter. The counts and times are taken as given; timeFrom and timeTo are in
// seconds, so 300 reads back as "00:05". The count and time types follow the row names and
// captions below; for example, countType 3 with timeType 2 prints "Entre 1 y 4, entre 00:05min. y
// 00:15min.".
PunctualityCategory category(int countType, int from, int to = 0, int timeType = 0, int tFrom = 0,
                             int tTo = 0)
{
    PunctualityCategory c;
    c.checked = true;
    c.countType = countType;
    c.countFrom = from;
    c.countTo = to;
    c.timeType = timeType;
    c.timeFrom = tFrom;
    c.timeTo = tTo;
    return c;
}

} // namespace

// Qt Test runs each private slot as a test, and each slot ending in _data supplies the rows of the
// slot with the same name.
class TestListingReports : public QObject
{
    Q_OBJECT

private slots:
    void summaryValues_data();
    void summaryValues();
    void punctuality_data();
    void punctuality();
    void punctualRowsPerSession();
    void filtersRemembered();
    void swipeLines_data();
    void swipeLines();
    void listsAndPdf();
    void lateDaysNotCovered();
    void absenteeismGridByDate();
    void punctualityOneCondition_data();
    void punctualityOneCondition();
    void rangeWithoutDepartment();
};

void TestListingReports::summaryValues_data()
{
    // Adds the engine column that summaryValues fetches, so that test runs once for each database
    // engine.
    TempInstallation::engineRows();
}

// Counts and totals each summary report prints for the small division.
void TestListingReports::summaryValues()
{
    QFETCH(TempInstallation::Engine, engine);
    TempInstallation inst(engine);
    QVERIFY2(inst.ok(), qPrintable(inst.error()));
    QVERIFY(inst.loadSession());
    fillDivision(inst);
    core::SessionState s = core::session();
    // 24-hour printing makes the expected durations read "01:30" and "24:00".
    s.settings.Print12Hour = false;
    s.config.ShowRegName = false;
    test::ScriptedPrompter prompter;
    ReportGenerator gen(s, prompter);
    const ReportSelection sel = march();

    auto texts = [&](int code) {
        const std::optional<ReportDocument> doc = gen.generate(code, sel);
        return doc ? doc->allTexts() : QStringList{QStringLiteral("<none>")};
    };
    // Card 15 prints "1" for its unexcused absence on the 4th, card 17 prints "0", and card 16 has
    // no absence and is not listed.
    const QStringList absences = texts(3040);
    // The paid-leave day is left out of the query; the sick day is listed but not counted.
    QVERIFY(absences.contains(QStringLiteral("1 Faltas injustificadas")));
    QVERIFY(absences.contains(QStringLiteral("0 Faltas injustificadas")));
    QCOMPARE(absences.count(QStringLiteral("Sí")), 2);
    QVERIFY(absences.contains(QStringLiteral("Número de empleados procesados:")));
    QVERIFY(!absences.contains(QStringLiteral("Luis Paz Mar")));

    // Card 15 has two days with delays (10 and 30 minutes) and card 17 has one early exit; each
    // time prints with "No." because nothing covers it.
    const QStringList late = texts(3020);
    QVERIFY(late.contains(QStringLiteral("2 días con retardos/salidas antes no justificadas")));
    QVERIFY(late.contains(QStringLiteral("1 días con retardos/salidas antes no justificadas")));
    QVERIFY(late.contains(QStringLiteral("00:10 / No.")));
    QVERIFY(late.contains(QStringLiteral("00:05 / No.")));

    // Generated twice: the same report-wide totals.
    for (int round = 0; round < 2; ++round) {
        // A second run with the same generator must print the same figures, so totals must not
        // carry over from one generate call to the next.
        const QStringList extra = texts(3030);
        QVERIFY(extra.contains(QStringLiteral("1 Días con tiempo extra.")));
        QCOMPARE(extra.count(QStringLiteral("01:30 Horas")), 2);
        QVERIFY(extra.contains(QStringLiteral("08:00 / 08:00")));
    }

    // One column per date and one code per employee row; the paid-leave "F" and the sick "f" both
    // keep their own letters.
    const QStringList grid = texts(6000);
    QVERIFY(grid.contains(QStringLiteral("04 05 06 07 08 ")));
    QVERIFY(grid.contains(QStringLiteral(" F  F  A  A  A ")));
    QVERIFY(grid.contains(QStringLiteral(" A  f  A  A  A ")));
    QVERIFY(grid.contains(QStringLiteral("3 Empleados")));
    QCOMPARE(grid.count(QStringLiteral("2")), 1);

    const QStringList summary = texts(2080);
    QVERIFY(summary.contains(QStringLiteral("Para todos los empleados")));
    QVERIFY(summary.contains(QStringLiteral("3 Empleados")));
    QVERIFY(summary.contains(QStringLiteral("Oficina")));
    // 15: 5 working days, 3 worked, 24 hours, 1:30 authorised overtime; totals over the three.
    QVERIFY(summary.contains(QStringLiteral("24:00")));
    QVERIFY(summary.contains(QStringLiteral("40:00")));
    QVERIFY(summary.contains(QStringLiteral("96:00")));
    QVERIFY(summary.contains(QStringLiteral("01:30")));
    // None of the reports above may have prompted at all; the joined texts explain a failure.
    QVERIFY2(prompter.entries.isEmpty(), qPrintable(prompter.texts().join('|')));
}

void TestListingReports::punctuality_data()
{
    // what selects which of the three filters gets cat; the others keep their defaults.
    QTest::addColumn<int>("what"); // 0 absences, 1 delays, 2 early
    QTest::addColumn<PunctualityCategory>("cat");
    QTest::addColumn<bool>("ignorePermits");
    // Names appear in the order Ana, Luis, Eva, the order punctuality() collects them.
    QTest::addColumn<QStringList>("expected"); // full names listed by 4010

    QTest::newRow("sin faltas") << 0 << category(0, 0) << false << QStringList{"Luis Paz Mar"};
    QTest::newRow("faltas >= 1") << 0 << category(2, 1) << false
                                 << QStringList{"Ana Ruiz Sol", "Eva Alba Cruz"};
    // With permits ignored, card 15 counts both absences (days 4 and 5), so only card 15 reaches
    // two.
    QTest::newRow("faltas >= 2 con permisos") << 0 << category(2, 2) << true << QStringList{"Ana Ruiz Sol"};
    // Respecting permits drops the day-5 absence, card 17 has one, so nobody reaches two and no
    // report is produced.
    QTest::newRow("faltas >= 2 sin permisos") << 0 << category(2, 2) << false << QStringList{};
    QTest::newRow("retardos >= 2") << 1 << category(2, 2, 0, 1, 0) << false << QStringList{"Ana Ruiz Sol"};
    // The time comparison always applies to a count: "Hasta: 00:00" keeps no delay.
    QTest::newRow("retardos >= 1 hasta 00:00") << 1 << category(2, 1) << false << QStringList{};
    // 600 seconds keeps only the 10-minute delay, so card 15 has exactly one delay that qualifies.
    QTest::newRow("retardos >= 1 hasta 00:10")
        << 1 << category(2, 1, 0, 0, 600) << false << QStringList{"Ana Ruiz Sol"};
    QTest::newRow("retardos >= 2 hasta 00:10") << 1 << category(2, 2, 0, 0, 600) << false << QStringList{};
    // 1200 seconds keeps only the 30-minute delay on the 7th.
    QTest::newRow("retardos entre 1 y 1, a partir de 00:20")
        << 1 << category(3, 1, 1, 1, 1200) << false << QStringList{"Ana Ruiz Sol"};
    QTest::newRow("sin salidas antes")
        << 2 << category(0, 0) << false << QStringList{"Ana Ruiz Sol", "Luis Paz Mar"};
    QTest::newRow("salidas hasta 1") << 2 << category(1, 1, 0, 1, 0) << false << QStringList{"Eva Alba Cruz"};
}

// Registers PunctualityCategory with QVariant, which the data columns and QFETCH need to carry it.
Q_DECLARE_METATYPE(PunctualityCategory)

// Who the brief punctuality report lists for each filter.
void TestListingReports::punctuality()
{
    QFETCH(int, what);
    QFETCH(PunctualityCategory, cat);
    QFETCH(bool, ignorePermits);
    QFETCH(QStringList, expected);
    TempInstallation inst(TempInstallation::Engine::SQLite);
    QVERIFY2(inst.ok(), qPrintable(inst.error()));
    QVERIFY(inst.loadSession());
    fillDivision(inst);
    core::SessionState s = core::session();
    s.SessionNumber = 7;
    test::ScriptedPrompter prompter;
    ReportGenerator gen(s, prompter);
    ReportOptions opt;
    (what == 0 ? opt.punctuality.absences : what == 1 ? opt.punctuality.delays : opt.punctuality.early) = cat;
    opt.punctuality.ignorePermits = ignorePermits;
    const std::optional<ReportDocument> doc = gen.generate(4010, march(), opt);
    // An empty expectation means nobody qualifies: generate returns nothing, and the only prompt
    // is the no-data message.
    if (expected.isEmpty()) {
        QVERIFY(!doc);
        QCOMPARE(prompter.texts(), QStringList{ReportGenerator::noDataText()});
        return;
    }
    QVERIFY(doc);
    const QStringList t = doc->allTexts();
    QStringList listed;
    // The order of this loop fixes the order of listed, and QCOMPARE with expected depends on it.
    for (const char* n : {"Ana Ruiz Sol", "Luis Paz Mar", "Eva Alba Cruz"})
        if (t.contains(QLatin1String(n)))
            listed << QLatin1String(n);
    QCOMPARE(listed, expected);

    // The detailed report lists the days that break the filter.
    const std::optional<ReportDocument> det = gen.generate(4000, march(), opt);
    QVERIFY(det);
    QVERIFY(det->allTexts().contains(QStringLiteral("Eventos que no cumplen la Puntualidad:")));
}

// Each session keeps and replaces only its own rows of the work table.
void TestListingReports::punctualRowsPerSession()
{
    TempInstallation inst(TempInstallation::Engine::SQLite);
    QVERIFY2(inst.ok(), qPrintable(inst.error()));
    QVERIFY(inst.loadSession());
    fillDivision(inst);
    // A row of session 3 for card 99 is written first; it must survive both the fills and the
    // clear of session 5.
    QVERIFY(inst.exec(QStringLiteral("INSERT INTO Puntual (Semaphore, ID, Fal) VALUES (3, ?, 9)"),
                      {core::cardKey(99)}));
    test::ScriptedPrompter prompter;
    ListingData data(core::session().settings, prompter);
    PunctualityFilters f;
    f.absences = category(0, 0);
    f.delays = category(2, 1, 0, 1, 0);
    f.ignorePermits = false;
    // Filling twice shows that a second fill replaces the session's rows instead of adding to
    // them.
    for (int round = 0; round < 2; ++round)
        QVERIFY(data.fillPunctual(march(), f, 5));
    // Each row reads "card:Fal:Ret", using the last two characters of the card key and "-" for
    // NULL.
    auto rows = [](int session) {
        QSqlQuery q(storage::Database::connection());
        q.prepare(QStringLiteral("SELECT ID, Fal, Ret FROM Puntual WHERE Semaphore = ? ORDER BY ID"));
        q.addBindValue(session);
        q.exec();
        QStringList out;
        while (q.next())
            out << QStringLiteral("%1:%2:%3")
                       .arg(q.value(0).toString().right(2), q.value(1).isNull() ? "-" : q.value(1).toString(),
                            q.value(2).isNull() ? "-" : q.value(2).toString());
        return out;
    };
    // 15 has an absence (the paid-leave day is not counted) and two delays; 17's sick day counts
    // as an absence; 16 gets Fal 0 and no delay count.
    QCOMPARE(rows(5), (QStringList{"15:1:2", "16:0:-", "17:1:-"}));
    QCOMPARE(rows(3), QStringList{"99:9:-"});
    // Clearing session 5 removes all its rows and leaves the row of session 3 untouched.
    QVERIFY(data.clearPunctual(5));
    QVERIFY(rows(5).isEmpty());
    QCOMPARE(rows(3), QStringList{"99:9:-"});
}

// The filters written by the wizard read back; a checked category with an empty field reads unchecked.
void TestListingReports::filtersRemembered()
{
    // An empty configuration file is created first, and SettingsStore is then opened on that path.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("m.conf"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    core::SettingsStore store(path);
    PunctualityFilters f;
    // Delays between 1 and 4, lasting between 300 and 900 seconds; the lower time is stored as
    // "00:05".
    f.delays = category(3, 1, 4, 2, 300, 900);
    f.early = category(0, 0);
    f.ignorePermits = false;
    // Keys are written with the prefix Rep2 for division 2; the absence filter was never set, so
    // it is stored as "0" and reads back unchecked.
    f.write(store, 2);
    QCOMPARE(store.value(QStringLiteral("Rep2PuntRetTFrom")), QStringLiteral("00:05"));
    QCOMPARE(store.value(QStringLiteral("Rep2PuntFalta")), QStringLiteral("0"));
    const PunctualityFilters r = PunctualityFilters::read(store, 2);
    QVERIFY(!r.absences.checked);
    QVERIFY(r.delays.checked);
    QCOMPARE(r.delays.countType, 3);
    QCOMPARE(r.delays.countTo, 4);
    QCOMPARE(r.delays.timeTo, 900);
    QVERIFY(r.early.checked);
    QVERIFY(!r.ignorePermits);
    // Captions come in the order absences, delays, early exits, and the last one also states how
    // permits are treated.
    QCOMPARE(r.captions(),
             (QStringList{"No se contarán Faltas", "Retardos: Entre 1 y 4, entre 00:05min. y 00:15min.",
                          "Sin Salidas Antes. No se cuentan los días con permiso."}));
    // Emptying one time field is enough to make the whole delay filter read unchecked.
    store.writeSetting(QStringLiteral("Rep2PuntRetTFrom"), QString());
    QVERIFY(!PunctualityFilters::read(store, 2).delays.checked);
    // Nothing stored for another division: permits ignored, nothing checked.
    const PunctualityFilters none = PunctualityFilters::read(store, 9);
    QVERIFY(!none.any());
    QVERIFY(none.ignorePermits);
}

void TestListingReports::swipeLines_data()
{
    QTest::addColumn<int>("option");
    QTest::addColumn<int>("events");
    QTest::addColumn<int>("function");
    QTest::addColumn<QStringList>("expected");
    // Each line starts with the date; a continuation line starts with 19 spaces instead.
    const QString d = QStringLiteral("04/mar/2024:");
    const QString pad(7, QLatin1Char(' '));
    const QString cont(19, QLatin1Char(' '));
    // Each event prints as three spaces, "08:MM" and the suffix that the option chooses.
    auto ev = [&](int minute, const QString& suffix) {
        return QStringLiteral("   08:%1").arg(minute, 2, 10, QLatin1Char('0')) + suffix;
    };
    // With option 0, events carry seven spaces of padding, and the eighth event starts a new line.
    QString first = d, second = cont;
    for (int i = 0; i < 7; ++i)
        first += ev(i, pad);
    second += ev(7, pad) + ev(8, pad);
    QTest::newRow("nine events wrap after seven") << 0 << 9 << 0 << QStringList{first, second};
    // Option 1 adds the two-digit function number in brackets.
    QTest::newRow("number only") << 1 << 2 << 3 << QStringList{d + ev(0, " [03]") + ev(1, " [03]")};
    // With option 2 and code 7, each event gets its own line, and the bracket reads "07
    // (Desconocida)".
    QTest::newRow("name, unknown code alone")
        << 2 << 2 << 7 << QStringList{d + ev(0, " [07 (Desconocida)]"), cont + ev(1, " [07 (Desconocida)]")};
}

// The lines of the card-swipe statement.
void TestListingReports::swipeLines()
{
    QFETCH(int, option);
    QFETCH(int, events);
    QFETCH(int, function);
    QFETCH(QStringList, expected);
    core::Settings s;
    s.Print12Hour = false;
    QList<EventRow> list;
    for (int i = 0; i < events; ++i)
        list.append({QDate(2024, 3, 4), 8 * 3600 + i * 60, function});
    // The third argument is passed empty.
    const QStringList lines = SwipeReport::swipeLines(list, option, {}, s);
    QCOMPARE(lines, expected);
}

// Every list and report of the division rendered to PDF, with the expected page counts.
void TestListingReports::listsAndPdf()
{
    TempInstallation inst(TempInstallation::Engine::SQLite);
    QVERIFY2(inst.ok(), qPrintable(inst.error()));
    QVERIFY(inst.loadSession());
    fillDivision(inst);
    // Card 15 gets two events on the 4th, one of them with function 3; card 16 gets one event on
    // the 5th with a NULL function; card 17 gets none.
    QVERIFY(
        inst.exec(QStringLiteral("INSERT INTO Event (ID, EvDate, EvTime, EvType, EvFunction) VALUES "
                                 "(?, '2024-03-04', '07:58:00', 1, 0), (?, '2024-03-04', '12:00:00', 1, 3), "
                                 "(?, '2024-03-05', '08:01:00', 1, NULL)"),
                  {core::cardKey(15), core::cardKey(15), core::cardKey(16)}));
    QVERIFY(inst.exec(QStringLiteral("INSERT INTO Func (FnNum, FnDesc) VALUES (3, 'Comida')")));
    // Card 15's permit lies wholly inside the range, while card 16's starts on 1 March, before it.
    QVERIFY(
        inst.exec(QStringLiteral("INSERT INTO Permiso (ID, Type, PrFrom, PrTo, Name, Autoriza, Ref) VALUES "
                                 "(?, 4, '2024-03-05', '2024-03-05', 'Boda', 'Jefe', 'R-1'), "
                                 "(?, 4, '2024-03-01', '2024-03-05', 'Viaje', 'Jefe', 'R-2')"),
                  {core::cardKey(15), core::cardKey(16)}));
    core::SessionState s = core::session();
    s.settings.Print12Hour = false;
    test::ScriptedPrompter prompter;
    ReportGenerator gen(s, prompter);
    ReportOptions opt;
    opt.punctuality.absences = category(2, 1);
    opt.swipeOption = 2;
    QTemporaryDir tmp;
    // Each report code paired with its expected page count; only 2000 takes three pages.
    const QList<QPair<int, int>> pages{{2080, 1}, {3020, 1}, {3030, 1}, {3040, 1}, {6000, 1}, {4000, 1},
                                       {4010, 1}, {2000, 3}, {2060, 1}, {2010, 1}, {2070, 1}};
    for (const auto& [code, count] : pages) {
        QVERIFY(ReportCatalog::isAvailable(code));
        const std::optional<ReportDocument> doc = gen.generate(code, march(), opt);
        QVERIFY2(doc, qPrintable(QString::number(code) + prompter.texts().join('|')));
        QCOMPARE(doc->title, ListingReports::title(code));
        QCOMPARE(doc->pageCount(), count);
        QString error;
        const QString pdf = tmp.filePath(QStringLiteral("r%1.pdf").arg(code));
        QVERIFY2(ReportPainter::writePdf(*doc, pdf, &error), qPrintable(error));
        QFile f(pdf);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray bytes = f.readAll();
        // Counting "/Type /Page" followed by a newline, a space or a carriage return counts page
        // objects and leaves out the "/Type /Pages" tree node.
        QCOMPARE(int(bytes.count("/Type /Page\n")) + int(bytes.count("/Type /Page ")) +
                     int(bytes.count("/Type /Page\r")),
                 count);
        const QStringList t = doc->allTexts();
        if (code == 2010) {
            // Only the permit lying wholly inside the dates.
            QVERIFY(t.contains(QStringLiteral("R-1")));
            QVERIFY(!t.contains(QStringLiteral("R-2")));
            // The exact text "1" is expected to be among the printed items.
            QVERIFY(t.contains(QStringLiteral("1")));
        } else if (code == 2060) {
            // The no-events text and the total of one event with a function are both expected in
            // the printed texts.
            QVERIFY(t.contains(QStringLiteral("(No hay eventos con funciones en el período)")));
            QVERIFY(t.contains(QStringLiteral("1 Eventos Totales con Función.")));
        } else if (code == 2000) {
            // The report prints "2 Eventos Totales." and also its no-events text.
            QVERIFY(t.contains(QStringLiteral("2 Eventos Totales.")));
            QVERIFY(t.contains(QStringLiteral("(No hay eventos en el período)")));
        } else if (code == 2070) {
            // The earliest swipe of the 4th is printed, and all three employees are counted.
            QVERIFY(t.contains(QStringLiteral("07:58")));
            QVERIFY(t.contains(QStringLiteral("3 Empleados")));
        }
    }
    // One day, only those who attended: nobody clocked on the 8th.
    opt.attendanceFilter = 2;
    ReportSelection day = march();
    day.firstDate = day.lastDate = QDate(2024, 3, 8);
    const std::optional<ReportDocument> none = gen.generate(2070, day, opt);
    QVERIFY(none);
    QVERIFY(none->allTexts().contains(QStringLiteral("0 Empleados")));
}

// Same division as march(), with any range of days in March 2024.
ReportSelection week(int from, int to)
{
    ReportSelection sel = march();
    sel.firstDate = QDate(2024, 3, from);
    sel.lastDate = QDate(2024, 3, to);
    return sel;
}

// A day is listed for a delay or an early exit that nothing covers; a permit or the entry
// privilege covers it, and the covered half of a listed day reads "Sí.".
void TestListingReports::lateDaysNotCovered()
{
    TempInstallation inst(TempInstallation::Engine::SQLite);
    QVERIFY2(inst.ok(), qPrintable(inst.error()));
    QVERIFY(inst.loadSession());
    fillDivision(inst);
    // Card 15, day 11: a 55-minute early exit marked as covered, so the day is not listed.
    Day permitted{15, 11};
    permitted.earlier = true, permitted.tEarly = "00:55:00", permitted.aEarly = true, permitted.iEarly = 1;
    insertDay(inst, permitted);
    // Card 15, day 12: a 7-minute delay with iDelay 2, the entry privilege, so the day is not
    // listed either.
    Day privileged{15, 12};
    privileged.delayed = true, privileged.tDelay = "00:07:00", privileged.iDelay = 2;
    insertDay(inst, privileged);
    // Card 15, day 13: an uncovered 10-minute delay plus a covered 20-minute early exit, so the
    // day is listed with "No." and "Sí.".
    Day mixed{15, 13};
    mixed.delayed = true, mixed.tDelay = "00:10:00", mixed.earlier = true, mixed.tEarly = "00:20:00";
    mixed.aEarly = true, mixed.iEarly = 1;
    insertDay(inst, mixed);
    // Card 16's only incident is covered, so Luis must not appear.
    Day covered{16, 11};
    covered.earlier = true, covered.tEarly = "00:30:00", covered.aEarly = true, covered.iEarly = 1;
    insertDay(inst, covered);
    core::SessionState s = core::session();
    s.settings.Print12Hour = false;
    test::ScriptedPrompter prompter;
    ReportGenerator gen(s, prompter);
    const std::optional<ReportDocument> doc = gen.generate(3020, week(11, 15));
    QVERIFY(doc);
    const QStringList t = doc->allTexts();
    QVERIFY(t.contains(QStringLiteral("13/03/2024")));
    QVERIFY(!t.contains(QStringLiteral("11/03/2024")));
    QVERIFY(!t.contains(QStringLiteral("12/03/2024")));
    QVERIFY(t.contains(QStringLiteral("00:10 / No.")));
    QVERIFY(t.contains(QStringLiteral("00:20 / Sí.")));
    QVERIFY(!t.contains(QStringLiteral("Luis Paz Mar")));
    QVERIFY(t.contains(QStringLiteral("1 días con retardos/salidas antes no justificadas")));

    // Only covered days in the range: nothing to report.
    QVERIFY(!gen.generate(3020, week(11, 12)));
    QCOMPARE(prompter.texts(), QStringList{ReportGenerator::noDataText()});
}

// Each code stands under its own date; a date never analysed shows the mark the legend explains.
void TestListingReports::absenteeismGridByDate()
{
    TempInstallation inst(TempInstallation::Engine::SQLite);
    QVERIFY2(inst.ok(), qPrintable(inst.error()));
    QVERIFY(inst.loadSession());
    fillDivision(inst);
    // Card 15 gets day 11 coded "A", day 13 with an empty code and day 15 coded "F"; days 12 and
    // 14 have no row at all.
    insertDay(inst, Day{15, 11});
    Day blank{15, 13};
    blank.ext = QString();
    insertDay(inst, blank);
    Day absent{15, 15};
    absent.worked = false, absent.workedTime = "00:00:00", absent.ext = "F";
    insertDay(inst, absent);
    test::ScriptedPrompter prompter;
    ReportGenerator gen(core::session(), prompter);
    ReportSelection sel = week(11, 15);
    // Restricting the cards to 15 leaves a single grid row.
    sel.firstCard = sel.lastCard = core::cardKey(15);
    const std::optional<ReportDocument> doc = gen.generate(6000, sel);
    QVERIFY(doc);
    const QStringList t = doc->allTexts();
    QVERIFY(t.contains(QStringLiteral("11 12 13 14 15 ")));
    // Each date takes three characters: the missing days 12 and 14 show "-", and the empty code of
    // day 13 shows blank.
    QVERIFY2(t.contains(QStringLiteral(" A  -     -  F ")), qPrintable(t.join('|')));
    QVERIFY(t.contains(QStringLiteral("1")));
    QVERIFY(t.join('|').contains(QStringLiteral("[-] Sin analizar")));
    QVERIFY(t.contains(QStringLiteral("Parte del período no ha sido analizada.")));

    // Fully analysed: no mark, no note.
    const std::optional<ReportDocument> full = gen.generate(6000, march());
    QVERIFY(full);
    QVERIFY(!full->allTexts().contains(QStringLiteral("Parte del período no ha sido analizada.")));
}

void TestListingReports::punctualityOneCondition_data()
{
    QTest::addColumn<bool>("ignorePermits");
    QTest::addColumn<int>("absences");
    QTest::addColumn<int>("delays");
    QTest::addColumn<QString>("caption");
    // 15: absent on the 4th, absent under paid leave on the 5th, late under a late-entry permit on the 18th.
    QTest::newRow("permits ignored") << true << 2 << 1
                                     << "Sin Salidas Antes. Se cuentan también los días con permiso.";
    // Respecting permits drops the day-5 absence and the covered delay, leaving one absence and no
    // "00:12".
    QTest::newRow("permits respected")
        << false << 1 << 0 << "Sin Salidas Antes. No se cuentan los días con permiso.";
}

// The detailed punctuality report lists exactly the days its counts count, and its caption says
// whether days under permits are among them.
void TestListingReports::punctualityOneCondition()
{
    QFETCH(bool, ignorePermits);
    QFETCH(int, absences);
    QFETCH(int, delays);
    QFETCH(QString, caption);
    TempInstallation inst(TempInstallation::Engine::SQLite);
    QVERIFY2(inst.ok(), qPrintable(inst.error()));
    QVERIFY(inst.loadSession());
    fillDivision(inst);
    // Card 15, day 18: a 12-minute delay under permit 1, marked as covered.
    Day late{15, 18};
    late.delayed = true, late.tDelay = "00:12:00", late.perm = 1, late.aDelay = true, late.iDelay = 1;
    insertDay(inst, late);
    core::SessionState s = core::session();
    s.SessionNumber = 4;
    test::ScriptedPrompter prompter;
    ReportGenerator gen(s, prompter);
    ReportOptions opt;
    opt.punctuality.absences = category(2, 1);
    // Count at least 0 with a time from 0, so every uncovered delay is listed.
    opt.punctuality.delays = category(2, 0, 0, 1, 0);
    opt.punctuality.early = category(0, 0);
    opt.punctuality.ignorePermits = ignorePermits;
    // Days 9 to 17 have no rows, so within 4 to 18 only the days fillDivision wrote and day 18 can
    // be counted.
    ReportSelection sel = week(4, 18);
    sel.firstCard = sel.lastCard = core::cardKey(15);
    const std::optional<ReportDocument> doc = gen.generate(4000, sel, opt);
    QVERIFY2(doc, qPrintable(prompter.texts().join('|')));
    const QStringList t = doc->allTexts();
    // One "Sí" cell per listed absence and one "00:12" per listed delay must match the expected
    // counts.
    QCOMPARE(int(t.count(QStringLiteral("Sí"))), absences);
    QCOMPARE(int(t.count(QStringLiteral("00:12"))), delays);
    // The text right after the footer label is the count it prints, which must equal the number of
    // absences listed.
    const int footer = int(t.indexOf(QStringLiteral("Eventos que no cumplen la Puntualidad:")));
    QVERIFY(footer >= 0);
    QCOMPARE(t.value(footer + 1), QString::number(absences));
    QVERIFY2(t.contains(caption), qPrintable(t.join('|')));
}

// Employees without a department are named as such, not with a bare "Departamento".
void TestListingReports::rangeWithoutDepartment()
{
    ReportSelection sel = march();
    // Department "-1" stands for employees without a department.
    sel.department = QStringLiteral("-1");
    QCOMPARE(sel.rangeCaption(core::Settings()), QStringLiteral("Sin departamento"));
    sel.department = QStringLiteral("3");
    sel.departmentName = QStringLiteral("Taller");
    QCOMPARE(sel.rangeCaption(core::Settings()), QStringLiteral("Departamento Taller"));

    TempInstallation inst(TempInstallation::Engine::SQLite);
    QVERIFY2(inst.ok(), qPrintable(inst.error()));
    QVERIFY(inst.loadSession());
    fillDivision(inst);
    test::ScriptedPrompter prompter;
    ReportGenerator gen(core::session(), prompter);
    sel.department = QStringLiteral("-1");
    sel.departmentName.clear();
    // The exact item "Departamento " with its trailing space must not appear in the heading of
    // either report.
    for (int code : {2080, 3010}) {
        const std::optional<ReportDocument> doc = gen.generate(code, sel);
        QVERIFY(doc);
        QVERIFY(doc->allTexts().contains(QStringLiteral("Sin departamento")));
        QVERIFY(!doc->allTexts().contains(QStringLiteral("Departamento ")));
    }
}

// Qt Test's main runs the slots above; the moc include is needed because the Q_OBJECT class is
// declared in this .cpp.
QTEST_MAIN(TestListingReports)
#include "tst_listingreports.moc"
