/*
 * Tests the attendance dashboard against a temporary installation on each engine. fillDivisions
 * loads two divisions of employees and a week and a half of day results, then rebuilds the day
 * summary so the queries can read it. The tests compare DashboardQueries' per-day, per-department
 * totals with a plain row-by-row reading made in this file, with and without the yearly summary
 * table. They also check the DashboardData that AttendanceDashboard builds (days, Monday weeks,
 * department lateness, rankings), department filters, the default period, and the pure shape step
 * on its own. ranks and totalsText turn results into text so whole lists compare in one step.
 */
#include "core/cardnumbers.h"
#include "core/sessionstate.h"
#include "reports/attendancedashboard.h"
#include "reports/wizardchoices.h"
#include "storage/database.h"
#include "storage/daysummary.h"
#include "storage/dialect.h"
#include "support/scriptedprompter.h"
#include "support/tempinstallation.h"

#include <QSqlQuery>
#include <QTest>

using namespace marcora;
using namespace marcora::reports;
using storage::Dialect;
using storage::queries::DashboardQueries;
using test::TempInstallation;

namespace {

// One Proceso row for insertDay. The defaults describe a working day (DayType 1) that was worked,
// with extension "A", no permit, no lateness, no early exit and no overtime. Times are "hh:mm:ss"
// text.
struct Day
{
    int card;
    int day; // of March 2024
    // plainTotals counts 2 or 3 as rest, 1 as a working day, and any other value as not
    // calculated.
    int dayType = 1;
    bool worked = true;
    QString ext = QStringLiteral("A");
    // On a working day not attended, plainTotals counts 3, 4 or 5 as a justified absence and any
    // other value as unjustified.
    int perm = 0;
    QString tDelay = {}; // late when set
    // When true the lateness is excused, and plainTotals adds none of its minutes.
    bool aDelay = false;
    QString tEarly = {}; // early exit when set
    bool aEarly = false;
    // Any value other than "00:00:00" also sets the Extra flag in insertDay, and that makes a day
    // not worked count as present.
    QString extraMade = QStringLiteral("00:00:00");
    QString extraAut = QStringLiteral("00:00:00");
};

// A working day not attended. ext defaults to "F", and perm decides whether plainTotals counts it
// justified or unjustified.
Day absent(int card, int day, int perm = 0, const QString& ext = QStringLiteral("F"))
{
    Day d{card, day};
    d.worked = false, d.perm = perm, d.ext = ext;
    return d;
}

// DayType 2 or 3 is counted as rest before anything else is looked at, so worked and ext do not
// change its category.
Day rest(int card, int day, int dayType = 2)
{
    Day d{card, day, dayType};
    d.worked = false, d.ext = QStringLiteral("D");
    return d;
}

// With covered set, the day still counts as worked but adds no late minutes.
Day late(int card, int day, const QString& tDelay, bool covered = false)
{
    Day d{card, day};
    d.tDelay = tDelay, d.aDelay = covered;
    return d;
}

// Delayed and Earlier are set from whether tDelay and tEarly are non-empty, and Extra from whether
// extraMade differs from zero. An empty time is stored as "00:00:00". A failing QVERIFY here
// returns only from this helper, so the calling test records the failure and goes on.
void insertDay(TempInstallation& inst, const Day& d)
{
    QVERIFY(inst.exec(
        QStringLiteral(
            "INSERT INTO Proceso (ID, ProcDay, DayType, HorType, EWorked, DayTypeExt, Perm, Delayed, TDelay, "
            "ADelay, Earlier, TEarly, AEarly, Extra, ExtraMade, ExtraAut, ToWork, Worked, HoursAut, "
            "ShowTimes, MsgStat, CTotalEv, TTotalEv) VALUES (?, ?, ?, 1, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, "
            "?, '08:00:00', '08:00:00', '08:00:00', ?, 0, 2, 2)"),
        {core::cardKey(d.card), Dialect::date({2024, 3, d.day}), d.dayType, d.worked, d.ext, d.perm,
         !d.tDelay.isEmpty(), d.tDelay.isEmpty() ? QStringLiteral("00:00:00") : d.tDelay, d.aDelay,
         !d.tEarly.isEmpty(), d.tEarly.isEmpty() ? QStringLiteral("00:00:00") : d.tEarly, d.aEarly,
         d.extraMade != QLatin1String("00:00:00"), d.extraMade, d.extraAut, true}));
}

// Division 1: Ana 101 and Beto 102 in Ventas, Ciro 103 in Almacén, Dora 104 without a
// department; division 2: Eli 201. Days of Thursday 7 to Tuesday 12 March 2024 (two weeks),
// one of each kind, with lateness in seconds, excused lateness and overtime on a rest day and on
// a day not attended.
void fillDivisions(TempInstallation& inst)
{
    // Emplea's full-name column is named through the dialect's id(), as in the other inserts the
    // queries read.
    const Dialect d = storage::Database::dialect();
    QVERIFY(
        inst.exec(QStringLiteral("INSERT INTO Empresa (Name, FullName) VALUES ('Norte', 'Planta Norte')")));
    QVERIFY(inst.exec(QStringLiteral("INSERT INTO Empresa (Name, FullName) VALUES ('Sur', 'Planta Sur')")));
    QVERIFY(inst.exec(QStringLiteral("INSERT INTO Dep (Emp, Name) VALUES (1, 'Ventas')")));
    QVERIFY(inst.exec(QStringLiteral("INSERT INTO Dep (Emp, Name) VALUES (1, 'Almacén')")));
    QVERIFY(inst.exec(QStringLiteral("INSERT INTO Dep (Emp, Name) VALUES (2, 'Otra')")));
    // Department ids 1, 2 and 3 are taken to be Ventas, Almacén and Otra, in the order they were
    // inserted above; a null dep leaves the employee without a department.
    const struct
    {
        int card;
        int division;
        QVariant dep;
        const char* name;
    } people[] = {{101, 1, 1, "Ana Ruiz"},
                  {102, 1, 1, "Beto Paz"},
                  {103, 1, 2, "Ciro Alba"},
                  {104, 1, QVariant(), "Dora Cruz"},
                  {201, 2, 3, "Eli Sol"}};
    // ID2 is the card plus 900, so 101 gets payroll "1001", as checked later. Name is the first
    // word of the full name.
    for (const auto& p : people)
        QVERIFY(inst.exec(
            QStringLiteral("INSERT INTO Emplea (ID, Emp, ID2, Name, %1, DepID) VALUES (?, ?, ?, ?, ?, ?)")
                .arg(d.id("Full")),
            {core::cardKey(p.card), p.division, QString::number(p.card + 900),
             QString::fromUtf8(p.name).section(' ', 0, 0), QString::fromUtf8(p.name), p.dep}));

    // 20 minutes late but excused, and 15 minutes early not excused. Ventas therefore gets 15
    // early minutes in the second week and no late minutes from this day.
    Day anaEarly = late(101, 12, "00:20:00", true);
    anaEarly.tEarly = "00:15:00";
    // 120 minutes made and 90 authorised on a rest day. With Ciro's 45 this gives the first week's
    // 165 made and 90 authorised.
    Day anaRestExtra = rest(101, 9);
    anaRestExtra.extraMade = "02:00:00", anaRestExtra.extraAut = "01:30:00";
    Day ciroLate = late(103, 8, "00:30:00");
    // "00:07:59" counts as 7 minutes because the seconds of each row are dropped.
    ciroLate.tEarly = "00:07:59", ciroLate.extraMade = "00:45:00";
    // Worked with extension "V", so it counts as a permit, not as worked.
    Day betoVacation{102, 7, 1, true, "V", 7};
    Day doraOvertime = absent(104, 11); // not attended, but with overtime: no absence
    doraOvertime.extraMade = "01:00:00";
    // "i" is upper-cased to "I", a leave, so 12 March gets a permit.
    Day betoSick{102, 12, 1, true, "i", 5};
    // Division 1 per day, traced through plainTotals. On 7 March: Ana worked, Beto permit, Ciro
    // not calculated (DayType 0), Dora unjustified. On 8 March: Ana and Dora unjustified, Beto
    // justified (Perm 3), Ciro worked.
    const QList<Day> days = {late(101, 7, "00:10:40"),
                             absent(101, 8),
                             anaRestExtra,
                             rest(101, 10),
                             absent(101, 11, 7),
                             anaEarly,
                             betoVacation,
                             absent(102, 8, 3, "S"),
                             rest(102, 9, 3),
                             late(102, 11, "00:05:00"),
                             betoSick,
                             absent(102, 6), // before the period
                             Day{103, 7, 0, false, "?"},
                             ciroLate,
                             absent(103, 11, 5),
                             absent(103, 12),
                             absent(104, 7),
                             absent(104, 8),
                             doraOvertime,
                             late(104, 12, "00:10:00"),
                             absent(201, 7),
                             late(201, 8, "01:00:00")};
    for (const Day& day : days)
        insertDay(inst, day);
    // Days written by hand: the dashboard's summary is filled again as a restore fills it.
    QSqlDatabase db = storage::Database::connection();
    QString error;
    // The summary is rebuilt only after every row is in; a failure shows the rebuild's error.
    QVERIFY2(storage::DaySummary::rebuild(db, error), qPrintable(error));
}

// Division 1 from Thursday 7 to Tuesday 12 March 2024: six days in the weeks of Monday 4 and
// Monday 11 March.
DashboardScope scope(DepartmentFilter dep = DepartmentFilter::all())
{
    return DashboardScope{1, dep, QDate(2024, 3, 7), QDate(2024, 3, 12)};
}

// The day's values read one row at a time, without aggregates, and put in their category here.
QMap<QPair<QDate, int>, DayDepartmentTotals> plainTotals(const DashboardScope& s)
{
    // Keyed by day and department id, with -1 for employees without a department.
    QMap<QPair<QDate, int>, DayDepartmentTotals> out;
    QSqlQuery q(storage::Database::connection());
    q.prepare(QStringLiteral(
        "SELECT Emplea.DepID, Proceso.ProcDay, Proceso.DayType, Proceso.EWorked, "
        "Proceso.DayTypeExt, Proceso.Perm, Proceso.Delayed, Proceso.TDelay, Proceso.ADelay, "
        "Proceso.Earlier, Proceso.TEarly, Proceso.AEarly, Proceso.ExtraMade, Proceso.ExtraAut, Proceso.Extra "
        "FROM Proceso, Emplea WHERE Proceso.ID = Emplea.ID AND Emplea.Emp = ? "
        "AND Proceso.ProcDay >= ? AND Proceso.ProcDay <= ?"));
    q.addBindValue(s.division);
    q.addBindValue(Dialect::date(s.from));
    q.addBindValue(Dialect::date(s.to));
    if (!q.exec())
        qFatal("%s", qPrintable(q.lastQuery()));
    // Integer division drops each row's seconds before summing, so "00:10:40" gives 10; a time
    // that cannot be read counts as 0.
    const auto minutes = [](const QVariant& v) { return Dialect::toTime(v).value_or(0) / 60; };
    while (q.next()) {
        const QDate day = Dialect::toDate(q.value(1));
        const int dep = q.value(0).isNull() ? -1 : q.value(0).toInt();
        DayDepartmentTotals& t = out[{day, dep}];
        t.day = day;
        if (dep >= 0)
            t.department = dep;
        const int dayType = q.value(2).toInt();
        const bool worked = Dialect::toBool(q.value(3));
        // A day not worked but with overtime counts as present, which is why Dora's 11 March is
        // worked and not an absence.
        const bool present = worked || Dialect::toBool(q.value(14));
        const QString ext = q.value(4).toString().trimmed().toUpper();
        const int perm = q.value(5).toInt();
        const bool leave = ext == "P" || ext == "I" || ext == "V";
        // The order decides the category: rest types first, then any type other than 1 as not
        // calculated, and only then present or absent.
        if (dayType == 2 || dayType == 3)
            ++t.rest;
        else if (dayType != 1)
            ++t.notCalculated;
        else if (present)
            ++(leave ? t.permit : t.worked);
        else
            ++(perm == 3 || perm == 4 || perm == 5 ? t.justified : t.unjustified);
        // Minutes count only on working days actually worked, with the flag set and not excused.
        // The early-exit test below follows the same rule.
        if (dayType == 1 && worked && Dialect::toBool(q.value(6)) && !Dialect::toBool(q.value(8)))
            t.lateMinutes += minutes(q.value(7));
        if (dayType == 1 && worked && Dialect::toBool(q.value(9)) && !Dialect::toBool(q.value(11)))
            t.earlyMinutes += minutes(q.value(10));
        // Overtime is summed on every kind of day, rest and not attended included.
        t.extraMadeMinutes += minutes(q.value(12));
        t.extraAutMinutes += minutes(q.value(13));
    }
    return out;
}

// One "card name department value day" entry per rank. The card is its last three characters, "-"
// stands for no department, and the day is the day of the month of lastDay, for example "101 Ana
// Ruiz Ventas 2 11".
QString ranks(const QList<EmployeeRank>& list)
{
    QStringList out;
    for (const EmployeeRank& r : list)
        out << QStringLiteral("%1 %2 %3 %4 %5")
                   .arg(r.card.right(3), r.fullName,
                        r.department.isEmpty() ? QStringLiteral("-") : r.department)
                   .arg(r.value)
                   .arg(r.lastDay.day());
    return out.join(QStringLiteral("; "));
}

// One line per totals entry, with department -1 when there is none, so two lists compare equal
// only with the same values in the same order.
QStringList totalsText(const QList<DayDepartmentTotals>& list)
{
    QStringList out;
    for (const DayDepartmentTotals& t : list)
        out << QStringLiteral("%1 %2: %3 %4 %5 %6 %7 %8 / %9 %10 %11 %12")
                   .arg(t.day.toString(Qt::ISODate))
                   .arg(t.department.value_or(-1))
                   .arg(t.worked)
                   .arg(t.permit)
                   .arg(t.justified)
                   .arg(t.unjustified)
                   .arg(t.rest)
                   .arg(t.notCalculated)
                   .arg(t.lateMinutes)
                   .arg(t.earlyMinutes)
                   .arg(t.extraMadeMinutes)
                   .arg(t.extraAutMinutes);
    return out;
}

// Adds one data row per engine, for the QFETCH(engine) of the tests below.
void engines()
{
    TempInstallation::engineRows();
}

} // namespace

class TestDashboard : public QObject
{
    Q_OBJECT

private slots:
    void aggregatesEqualPlainReading_data() { engines(); }
    void aggregatesEqualPlainReading();
    void weeksDepartmentsAndRanks_data() { engines(); }
    void weeksDepartmentsAndRanks();
    void departmentFilter_data() { engines(); }
    void departmentFilter();
    void defaultPeriod();
    void shapeFoldsWeeksAndNamesDepartments();
};

// For each filter, the aggregated totals must match the plain reading exactly, and the combined
// summary call must match the separate calls.
void TestDashboard::aggregatesEqualPlainReading()
{
    QFETCH(TempInstallation::Engine, engine);
    TempInstallation inst(engine);
    QVERIFY2(inst.ok(), qPrintable(inst.error()));
    fillDivisions(inst);

    // The days are counted from the per-year summary, and where a database keeps none, from
    // Proceso itself (SQLite) or by the statements (PostgreSQL): all give what the statements give.
    for (const bool summaryKept : {true, false}) {
        // The table is dropped once, on the second pass; the first pass reads with the summary in
        // place.
        if (!summaryKept)
            QVERIFY(inst.exec(QStringLiteral("DROP TABLE ResumenAnual")));
        // Whole division, Ventas, Almacén, and employees without a department.
        for (const DepartmentFilter& dep : {DepartmentFilter::all(), DepartmentFilter::one(1),
                                            DepartmentFilter::one(2), DepartmentFilter::without()}) {
            const DashboardScope s = scope(dep);
            QList<DayDepartmentTotals> totals;
            QString error;
            QVERIFY2(DashboardQueries(storage::Database::connection()).dayDepartmentTotals(s, totals, error),
                     qPrintable(error));
            QMap<QPair<QDate, int>, DayDepartmentTotals> expected = plainTotals(s);
            // The plain reading is over the whole division; keep what the filter keeps.
            for (auto it = expected.begin(); it != expected.end();) {
                // Without keeps only rows whose department is unset, which the plain reading
                // stores under -1.
                const bool keep = dep.kind == DepartmentFilter::Kind::All ||
                                  (dep.kind == DepartmentFilter::Kind::Without && !it->department) ||
                                  (dep.kind == DepartmentFilter::Kind::One && it->department == dep.id);
                it = keep ? std::next(it) : expected.erase(it);
            }
            // Equal sizes, together with every query row being found below, make the two sets
            // equal.
            QCOMPARE(totals.size(), expected.size());
            for (const DayDepartmentTotals& t : std::as_const(totals)) {
                // A missing key gives default totals whose day is invalid, and the next check
                // fails on it.
                const DayDepartmentTotals e = expected.value({t.day, t.department.value_or(-1)});
                const QString where = t.day.toString(Qt::ISODate) + QLatin1Char('/') +
                                      QString::number(t.department.value_or(-1));
                QVERIFY2(e.day.isValid(), qPrintable(where));
                QCOMPARE(
                    QList<qint64>({t.worked, t.permit, t.justified, t.unjustified, t.rest, t.notCalculated,
                                   t.lateMinutes, t.earlyMinutes, t.extraMadeMinutes, t.extraAutMinutes}),
                    QList<qint64>({e.worked, e.permit, e.justified, e.unjustified, e.rest, e.notCalculated,
                                   e.lateMinutes, e.earlyMinutes, e.extraMadeMinutes, e.extraAutMinutes}));
            }

            // Read all at once, as the window does, the same totals in the same order and the same
            // rankings, ties and the cut at the ranking's size included.
            DashboardQueries q(storage::Database::connection());
            QList<DayDepartmentTotals> together;
            QList<EmployeeRank> absences, late, absencesAlone, lateAlone;
            // A ranking size of 2 makes the cut fall between Ana and Dora, who tie in late
            // minutes.
            QVERIFY2(q.summary(s, 2, together, absences, late, error), qPrintable(error));
            QVERIFY2(q.topUnjustifiedAbsences(s, 2, absencesAlone, error) &&
                         q.topLateMinutes(s, 2, lateAlone, error),
                     qPrintable(error));
            QCOMPARE(totalsText(together), totalsText(totals));
            QCOMPARE(ranks(absences), ranks(absencesAlone));
            QCOMPARE(ranks(late), ranks(lateAlone));
            // Payroll is compared on its own because ranks() leaves it out.
            for (int i = 0; i < absences.size(); ++i)
                QCOMPARE(absences[i].payroll, absencesAlone[i].payroll);
        }
    }
}

// What the window draws for the whole division, with the values worked out by hand.
void TestDashboard::weeksDepartmentsAndRanks()
{
    QFETCH(TempInstallation::Engine, engine);
    TempInstallation inst(engine);
    QVERIFY2(inst.ok(), qPrintable(inst.error()));
    fillDivisions(inst);
    test::ScriptedPrompter prompter;
    // load gives no value on failure. An empty prompter afterwards means no message was shown.
    const std::optional<DashboardData> data = AttendanceDashboard(prompter).load(scope());
    QVERIFY(data);
    QVERIFY(prompter.entries.isEmpty());

    // worked, permit, justified, unjustified, rest, not calculated per day of 7 to 12 March.
    const QList<QList<int>> perDay = {{1, 1, 0, 1, 0, 1}, {1, 0, 1, 2, 0, 0}, {0, 0, 0, 0, 2, 0},
                                      {0, 0, 0, 0, 1, 0}, {2, 0, 1, 1, 0, 0}, {2, 1, 0, 1, 0, 0}};
    QCOMPARE(data->days.size(), 6);
    for (int i = 0; i < 6; ++i) {
        const DashboardData::Day& d = data->days[i];
        QCOMPARE(d.date, QDate(2024, 3, 7 + i));
        QCOMPARE(QList<int>({d.worked, d.permit, d.justified, d.unjustified, d.rest, d.notCalculated}),
                 perDay[i]);
    }
    // Weeks are keyed by their Monday.
    QCOMPARE(data->weeks, QList<QDate>({QDate(2024, 3, 4), QDate(2024, 3, 11)}));
    // 165 = Ana's 120 on 9 March plus Ciro's 45; the second week has only Dora's 60.
    QCOMPARE(data->extraMadeMinutes, QList<qint64>({165, 60}));
    QCOMPARE(data->extraAutMinutes, QList<qint64>({90, 0}));

    // Spanish order, the employees without a department last; seconds dropped per day; lateness
    // under a late-entry permit left out.
    QStringList deps;
    for (const auto& d : data->departments)
        deps << QStringLiteral("%1 late %2/%3 early %4/%5")
                    .arg(d.name)
                    .arg(d.lateMinutes[0])
                    .arg(d.lateMinutes[1])
                    .arg(d.earlyMinutes[0])
                    .arg(d.earlyMinutes[1]);
    // Ventas: Ana's 10 minutes on 7 March, then Beto's 5; Ana's excused 20 are left out. Almacén's
    // 7 early minutes come from "00:07:59".
    QCOMPARE(deps, QStringList({"Almacén late 30/0 early 7/0", "Ventas late 10/5 early 0/15",
                                "Sin departamento late 0/10 early 0/0"}));

    // Most first, card order among equals, the last contributing day; division 2 never appears.
    QCOMPARE(ranks(data->topAbsences), QStringLiteral("101 Ana Ruiz Ventas 2 11; 104 Dora Cruz - 2 8; "
                                                      "103 Ciro Alba Almacén 1 12"));
    QCOMPARE(ranks(data->topLate), QStringLiteral("103 Ciro Alba Almacén 30 8; 101 Ana Ruiz Ventas 10 7; "
                                                  "104 Dora Cruz - 10 12; 102 Beto Paz Ventas 5 11"));
    QCOMPARE(data->topAbsences.first().payroll, QStringLiteral("1001"));

    // The ranking stops at its size.
    QList<EmployeeRank> two;
    QString error;
    // With size 2 the list cuts after Ana, leaving out Dora, who ties with Ana at 10 minutes but
    // has a later card.
    QVERIFY(DashboardQueries(storage::Database::connection()).topLateMinutes(scope(), 2, two, error));
    QCOMPARE(ranks(two), QStringLiteral("103 Ciro Alba Almacén 30 8; 101 Ana Ruiz Ventas 10 7"));
}

void TestDashboard::departmentFilter()
{
    QFETCH(TempInstallation::Engine, engine);
    TempInstallation inst(engine);
    QVERIFY2(inst.ok(), qPrintable(inst.error()));
    fillDivisions(inst);
    test::ScriptedPrompter prompter;
    AttendanceDashboard dashboard(prompter);

    const std::optional<DashboardData> ventas = dashboard.load(scope(DepartmentFilter::one(1)));
    QVERIFY(ventas);
    QCOMPARE(ventas->departments.size(), 1);
    QCOMPARE(ventas->departments.first().name, QStringLiteral("Ventas"));
    // In Ventas only Ana has unjustified absences; Beto's absence on 8 March carries Perm 3.
    QCOMPARE(ranks(ventas->topAbsences), QStringLiteral("101 Ana Ruiz Ventas 2 11"));
    // days[1] is 8 March, where Beto's Perm 3 absence is justified.
    QCOMPARE(ventas->days[1].justified, 1);

    const std::optional<DashboardData> none = dashboard.load(scope(DepartmentFilter::without()));
    QVERIFY(none);
    QCOMPARE(ranks(none->topAbsences), QStringLiteral("104 Dora Cruz - 2 8"));
    QCOMPARE(none->departments.first().name, QStringLiteral("Sin departamento"));

    // A department of another division reads nothing of it.
    const std::optional<DashboardData> other = dashboard.load(scope(DepartmentFilter::one(3)));
    QVERIFY(other);
    // Even with no rows, days keeps one entry per day of the period; only hasDays is false.
    QVERIFY(!other->hasDays());
    QVERIFY(other->topLate.isEmpty());
    QCOMPARE(other->days.size(), 6);
}

void TestDashboard::defaultPeriod()
{
    TempInstallation inst(TempInstallation::Engine::SQLite);
    QVERIFY2(inst.ok(), qPrintable(inst.error()));
    test::ScriptedPrompter prompter;
    AttendanceDashboard dashboard(prompter);
    const QDate today(2024, 5, 20);
    using Period = std::pair<QDate, QDate>;

    // With no days stored, the period runs from the first of today's month to today.
    QCOMPARE(dashboard.defaultPeriod(1, today), Period(QDate(2024, 5, 1), today));
    fillDivisions(inst);
    // Division 2's latest day is 8 March; division 1's is 12 March.
    QCOMPARE(dashboard.defaultPeriod(2, today), Period(QDate(2024, 3, 1), QDate(2024, 3, 8)));
    QCOMPARE(dashboard.defaultPeriod(1, today), Period(QDate(2024, 3, 1), QDate(2024, 3, 12)));

    // A completed analysis the wizard remembers gives its own dates.
    WizardRequest r;
    r.report = 3000;
    r.analyse = true;
    r.dateFrom = QDate(2024, 2, 16);
    r.dateTo = QDate(2024, 3, 15);
    // The choices are stored and then marked completed for division 1, after which defaultPeriod
    // returns their dates.
    storeWizardChoices(1, r, false, today, prompter);
    storeCompleted(1, prompter);
    QCOMPARE(dashboard.defaultPeriod(1, today), Period(r.dateFrom, r.dateTo));
    QVERIFY(prompter.entries.isEmpty());
}

void TestDashboard::shapeFoldsWeeksAndNamesDepartments()
{
    auto totals = [](int day, std::optional<int> dep, int late, int extra) {
        DayDepartmentTotals t;
        t.day = QDate(2024, 3, day);
        t.department = dep;
        t.worked = 1;
        t.lateMinutes = late;
        t.extraMadeMinutes = extra;
        return t;
    };
    // Saturday 2 to Monday 11 March: three weeks, the first of one day inside the period.
    const DashboardData d = AttendanceDashboard::shape(
        QDate(2024, 3, 2), QDate(2024, 3, 11),
        {totals(2, 5, 4, 60), totals(3, 5, 6, 0), totals(4, 5, 1, 30), totals(11, 9, 7, 0),
         totals(11, {}, 2, 0), totals(20, 5, 100, 100)}, // outside the period: ignored
        {{5, QStringLiteral("Ñandú")}, {6, QStringLiteral("Sin uso")}});
    // 2 to 11 March inclusive is ten days.
    QCOMPARE(d.days.size(), 10);
    QCOMPARE(d.days[1].worked, 1);
    // days[5] is 7 March, which has no totals, so its total is 0.
    QCOMPARE(d.days[5].total(), 0);
    // The first week, of Monday 26 February, holds only Saturday 2 and Sunday 3 March.
    QCOMPARE(d.weeks, QList<QDate>({QDate(2024, 2, 26), QDate(2024, 3, 4), QDate(2024, 3, 11)}));
    // 60 from 2 March in the first week, 30 from 4 March in the second, nothing in the third.
    QCOMPARE(d.extraMadeMinutes, QList<qint64>({60, 30, 0}));
    // Departments 5, 9 and none. Department 6 has a name but no rows, so it is not listed.
    QCOMPARE(d.departments.size(), 3);
    // A department removed since the analysis keeps a name; Ñ sorts after D.
    QCOMPARE(d.departments[0].name, QStringLiteral("Departamento 9"));
    QCOMPARE(d.departments[1].name, QStringLiteral("Ñandú"));
    // Week by week: 4 + 6 = 10, then 1, then 0.
    QCOMPARE(d.departments[1].lateMinutes, QList<qint64>({10, 1, 0}));
    QCOMPARE(d.departments[2].name, QStringLiteral("Sin departamento"));
    QCOMPARE(d.departments[2].lateMinutes, QList<qint64>({0, 0, 2}));

    // A start after the end gives no days.
    QVERIFY(AttendanceDashboard::shape(QDate(2024, 3, 5), QDate(2024, 3, 4), {}, {}).days.isEmpty());
}

QTEST_GUILESS_MAIN(TestDashboard)
#include "tst_dashboard.moc"
