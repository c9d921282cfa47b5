/*
 * Tests the dashboard window on a small seeded division. fill() writes a company, two departments,
 * two employees and six processed days, then rebuilds the day summary that the dashboard reads.
 * The tests check the default period, the attendance and overtime chart values, the absence and
 * lateness grids, the department and measure filters, saving to PNG and PDF, the day-explanation
 * signal, and the refusal of a reversed period. Prompts go to a ScriptedPrompter, whose entries
 * must stay empty on paths that succeed.
 */
#include "core/cardnumbers.h"
#include "core/sessionstate.h"
#include "storage/database.h"
#include "storage/daysummary.h"
#include "storage/dialect.h"
#include "support/scriptedprompter.h"
#include "support/tempinstallation.h"
#include "ui/reports/dashboardwindow.h"

#include <QBarSet>
#include <QChartView>
#include <QComboBox>
#include <QDateEdit>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QSignalSpy>
#include <QStackedBarSeries>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

using namespace marcora;
using storage::Dialect;
using test::ScriptedPrompter;
using test::TempInstallation;

namespace {

// Division 1: Ana (card 101, Ventas) late on the 4th and absent on the 5th and 6th; Ciro (card
// 103, Almacén) absent on the 4th, worked on the 5th with overtime, resting on the 6th.
void fill(TempInstallation& inst)
{
    // Full is passed through the dialect's id() before it is placed in the SQL.
    const Dialect d = storage::Database::dialect();
    QVERIFY(inst.exec("INSERT INTO Empresa (Name, FullName) VALUES ('Norte', 'Planta Norte')"));
    QVERIFY(inst.exec("INSERT INTO Dep (Emp, Name) VALUES (1, 'Ventas')"));
    QVERIFY(inst.exec("INSERT INTO Dep (Emp, Name) VALUES (1, 'Almacén')"));
    // Card numbers are stored in the form core::cardKey produces; Name and Full get the same text.
    for (const auto& [card, name, dep] : {std::tuple{101, "Ana Ruiz", 1}, std::tuple{103, "Ciro Alba", 2}})
        QVERIFY(inst.exec(
            QStringLiteral("INSERT INTO Emplea (ID, Emp, ID2, Name, %1, DepID) VALUES (?, 1, '', ?, ?, ?)")
                .arg(d.id("Full")),
            {core::cardKey(card), QString::fromUtf8(name), QString::fromUtf8(name), dep}));
    // Perm is the literal 0 and TEarly the literal '00:00:00'; all the other columns are bound in
    // order below.
    const QString insert = QStringLiteral(
        "INSERT INTO Proceso (ID, ProcDay, DayType, EWorked, DayTypeExt, Perm, Delayed, TDelay, ADelay, "
        "Earlier, "
        "TEarly, AEarly, ExtraMade, ExtraAut) VALUES (?, ?, ?, ?, ?, 0, ?, ?, ?, ?, '00:00:00', ?, ?, ?)");
    // One row per employee and day. A null delay means not late.
    const struct
    {
        int card, day, dayType;
        bool worked;
        const char* ext;
        const char* delay;
        const char* extra;
    } days[] = {{101, 4, 1, true, "A", "00:25:00", "00:00:00"}, {101, 5, 1, false, "F", nullptr, "00:00:00"},
                {101, 6, 1, false, "F", nullptr, "00:00:00"},   {103, 4, 1, false, "F", nullptr, "00:00:00"},
                {103, 5, 1, true, "A", nullptr, "01:30:00"},    {103, 6, 2, false, "D", nullptr, "00:00:00"}};
    // Delayed is set from whether a delay is given, and TDelay falls back to zero. ADelay, Earlier
    // and AEarly are bound false, and the extra time fills both ExtraMade and ExtraAut.
    for (const auto& x : days)
        QVERIFY(inst.exec(insert, {core::cardKey(x.card), Dialect::date({2024, 3, x.day}), x.dayType,
                                   x.worked, QString::fromLatin1(x.ext), x.delay != nullptr,
                                   QString::fromLatin1(x.delay ? x.delay : "00:00:00"), false, false, false,
                                   QString::fromLatin1(x.extra), QString::fromLatin1(x.extra)}));
    // Days written by hand: the dashboard's summary is filled again as a restore fills it.
    QSqlDatabase db = storage::Database::connection();
    QString error;
    // Without this rebuild the dashboard would not see the rows inserted by hand.
    QVERIFY2(storage::DaySummary::rebuild(db, error), qPrintable(error));
}

// Copies a bar set's values in order so QCOMPARE can compare whole lists.
QList<qreal> values(QBarSet* set)
{
    QList<qreal> out;
    for (int i = 0; i < set->count(); ++i)
        out << set->at(i);
    return out;
}

} // namespace

class TestDashboardWindow : public QObject
{
    Q_OBJECT

    std::unique_ptr<TempInstallation> m_inst;

private slots:
    void init()
    {
        m_inst = std::make_unique<TempInstallation>(TempInstallation::Engine::SQLite);
        QVERIFY2(m_inst->ok(), qPrintable(m_inst->error()));
        QVERIFY(m_inst->loadSession());
        // fill() puts everything in division 1, which the window reads from the session.
        core::session().CurrentDivisionId = 1;
        core::session().CurrentUserLevel = 1;
        fill(*m_inst);
    }
    void cleanup() { m_inst.reset(); }

    void opensOnTheLastAnalysedDays()
    {
        ScriptedPrompter p;
        ui::DashboardWindow w(p);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        // The period ends on the last processed day and starts on the first of that month.
        QCOMPARE(w.findChild<QDateEdit*>("dtp_From")->date(), QDate(2024, 3, 1));
        QCOMPARE(w.findChild<QDateEdit*>("dtp_To")->date(), QDate(2024, 3, 6));
        QVERIFY(!w.findChild<QLabel*>("lbl_Aviso")->isVisible());

        auto* chart = w.findChild<QChartView*>("chv_Asistencia")->chart();
        auto* stacked = qobject_cast<QStackedBarSeries*>(chart->series().value(0));
        QVERIFY(stacked);
        // count() on a bar series is the number of bar sets. Each set holds one value per day of
        // the period.
        QCOMPARE(stacked->count(), 6);
        QCOMPARE(stacked->barSets()[0]->label(), QStringLiteral("Trabajado"));
        // Ana worked on the 4th and Ciro on the 5th, which are indexes 3 and 4.
        QCOMPARE(values(stacked->barSets()[0]), QList<qreal>({0, 0, 0, 1, 1, 0}));
        // Ciro's absence on the 4th and Ana's on the 5th and the 6th.
        QCOMPARE(values(stacked->barSets()[3]), QList<qreal>({0, 0, 0, 1, 1, 1})); // unjustified
        QCOMPARE(values(stacked->barSets()[4]), QList<qreal>({0, 0, 0, 0, 0, 1})); // rest

        auto* absences = w.findChild<QTableWidget*>("grd_Faltas");
        // Ana has 2 absences, the last on the 6th; Ciro has 1.
        QCOMPARE(absences->rowCount(), 2);
        QCOMPARE(absences->item(0, 1)->text(), QStringLiteral("Ana Ruiz"));
        QCOMPARE(absences->item(0, 3)->text(), QStringLiteral("2"));
        QCOMPARE(absences->item(0, 4)->text(), QStringLiteral("6/mar/2024"));
        auto* late = w.findChild<QTableWidget*>("grd_Retardos");
        QCOMPARE(late->rowCount(), 1);
        // 25 minutes shown as hours:minutes.
        QCOMPARE(late->item(0, 3)->text(), QStringLiteral("0:25"));

        auto* overtime = w.findChild<QChartView*>("chv_Extra")->chart();
        auto* bars = qobject_cast<QAbstractBarSeries*>(overtime->series().value(0));
        QVERIFY(bars);
        // Ciro's 01:30 of overtime is 1.5 hours.
        QCOMPARE(values(bars->barSets()[0]), QList<qreal>({0, 1.5})); // weeks of 26 Feb and 4 Mar
        QVERIFY(p.entries.isEmpty());
    }

    void departmentFilterRedraws()
    {
        ScriptedPrompter p;
        ui::DashboardWindow w(p);
        w.show();
        auto* dep = w.findChild<QComboBox*>("cbo_Dep");
        QCOMPARE(dep->count(), 4); // all, Almacén, Ventas, none
        dep->setCurrentIndex(dep->findText(QStringLiteral("Almacén")));
        // The filter reloads data for the chosen department only.
        QCOMPARE(w.data().departments.size(), 1);
        auto* absences = w.findChild<QTableWidget*>("grd_Faltas");
        QCOMPARE(absences->rowCount(), 1);
        QCOMPARE(absences->item(0, 1)->text(), QStringLiteral("Ciro Alba"));
        // Ciro was never late.
        QCOMPARE(w.findChild<QTableWidget*>("grd_Retardos")->rowCount(), 0);

        // Lateness by department: the measure switch redraws from the same data.
        auto* lateness = w.findChild<QChartView*>("chv_Retardos");
        auto* measure = w.findChild<QComboBox*>("cbo_Medida");
        // Index 1 changes the measure, and the redrawn title names it.
        measure->setCurrentIndex(1);
        QVERIFY(lateness->chart()->title().contains(QStringLiteral("salida anticipada")));

        dep->setCurrentIndex(dep->findText(QStringLiteral("Sin departamento")));
        // No employee lacks a department, so the notice shows and the grid empties.
        QVERIFY(w.findChild<QLabel*>("lbl_Aviso")->isVisible());
        QCOMPARE(absences->rowCount(), 0);
        QVERIFY(p.entries.isEmpty());
    }

    void savesChartsAsPngAndPdf()
    {
        ScriptedPrompter p;
        ui::DashboardWindow w(p);
        // A fixed size keeps the rendered image above the size check.
        w.resize(1000, 760);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QTemporaryDir dir;
        // The name has no extension and a .png file is written; the PDF below is chosen by its
        // extension.
        QVERIFY(w.saveChart(ui::DashboardWindow::Chart::Attendance, dir.filePath("asistencia")));
        const QImage png(dir.filePath("asistencia.png"));
        QVERIFY(!png.isNull());
        QVERIFY(png.width() > 200 && png.height() > 100);
        QVERIFY(w.saveChart(ui::DashboardWindow::Chart::Overtime, dir.filePath("extra.pdf")));
        QFile pdf(dir.filePath("extra.pdf"));
        QVERIFY(pdf.open(QIODevice::ReadOnly));
        // Every PDF file starts with this header.
        QVERIFY(pdf.read(5) == "%PDF-");

        // A folder that does not exist: the error is shown and nothing is claimed.
        QVERIFY(!w.saveChart(ui::DashboardWindow::Chart::Lateness, dir.filePath("no/existe.png")));
        // The failed save produced exactly one entry, and it is an error.
        QCOMPARE(p.entries.size(), 1);
        QVERIFY(p.entries.first().text.startsWith(QStringLiteral("Error: ")));
    }

    void doubleClickAsksForTheDay()
    {
        ScriptedPrompter p;
        ui::DashboardWindow w(p);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QSignalSpy asked(&w, &ui::DashboardWindow::dayExplanationRequested);
        auto* late = w.findChild<QTableWidget*>("grd_Retardos");
        const QRect cell = late->visualItemRect(late->item(0, 1));
        // The click selects the row first; Ana's late day on the 4th is row 0.
        QTest::mouseClick(late->viewport(), Qt::LeftButton, {}, cell.center());
        QTest::mouseDClick(late->viewport(), Qt::LeftButton, {}, cell.center());
        QCOMPARE(asked.size(), 1);
        // The arguments are the card key, the day and the employee's name.
        QCOMPARE(asked[0][0].toString(), core::cardKey(101));
        QCOMPARE(asked[0][1].toDate(), QDate(2024, 3, 4));
        QVERIFY(!asked[0][2].toString().isEmpty()); // the name, for the explanation's title
        // Enter on the selected row does the same.
        late->setFocus();
        QTest::keyClick(late, Qt::Key_Return);
        QCOMPARE(asked.size(), 2);
    }

    void refusesReversedDates()
    {
        ScriptedPrompter p;
        ui::DashboardWindow w(p);
        // Set without showing the window, so only the reload is tested.
        w.setPeriod(QDate(2024, 3, 6), QDate(2024, 3, 1));
        // reload() returns false and shows the error instead of loading.
        QVERIFY(!w.reload());
        QCOMPARE(p.texts(), QStringList({"Error: La fecha inicial es posterior a la fecha final."}));
        // What was shown stays.
        QCOMPARE(w.data().to, QDate(2024, 3, 6));
    }
};

QTEST_MAIN(TestDashboardWindow)
#include "tst_dashboardwindow.moc"
