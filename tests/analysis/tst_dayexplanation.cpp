/*
 * Checks that explaining one employee-day with DayExplainer reproduces the row that an AnalysisRun
 * stored, and that the explanation's trace says what became of each punch near that day. A Fixture
 * creates a temporary installation with the demo division. By default it clears the demo's permits
 * and privileges, then writes punches from a short text notation. It runs the analysis over one
 * card or the whole division and asks the explainer about a card and date using the same settings.
 * The days table gives each row its own employee, so rows of one engine share one installation.
 * The other tests build a fresh installation and cover a whole demo month, reported differences
 * and errors, and the Spanish text a clerk reads.
 */
#include "analysis/analysisrun.h"
#include "analysis/dayexplainer.h"
#include "core/cardnumbers.h"
#include "demo/demodata.h"
#include "storage/database.h"
#include "storage/dialect.h"
#include "support/scriptedprompter.h"
#include "support/tempinstallation.h"

#include <QJsonObject>
#include <QSqlQuery>
#include <QTest>
#include <memory>

using namespace marcora;
using analysis::DayExplainer;
using analysis::DayExplanation;
using analysis::PunchFate;
using demo::DemoData;
using test::TempInstallation;

namespace {

// First date of the demo data; the whole-month test analyses and explains from here to the demo's
// last date.
const QDate kFrom(2024, 3, 1);

// Demo division (employees 0-5 office, 6-7 by hours, 8-9 night; office employees 0, 3, ... have
// the overtime window; 15/03 is an obligatory holiday) without its permits and punches.
struct Fixture
{
    // `plain`: without the demo's permits and privileges, for cases that set their own.
    Fixture(TempInstallation::Engine e, int employees, bool plain = true)
        : engine(e), inst(e), demo({employees, 31, kFrom, 7})
    {
        // A failed QVERIFY only returns from this constructor, so callers must check
        // QTest::currentTestFailed() before using the fixture.
        QVERIFY2(inst.ok(), qPrintable(inst.error()));
        QSqlDatabase db = storage::Database::connection();
        QString error;
        QVERIFY2(demo.createCatalogs(db, error), qPrintable(error));
        // With `plain` false, the demo's own permits and employee privileges stay in place, as the
        // whole-month test needs.
        if (!plain)
            return;
        // Every permit is removed, so a table row's "Perm=N" setup is the only permit its employee
        // has that day.
        QVERIFY(inst.exec(QStringLiteral("DELETE FROM Permiso")));
        // Privileges only where a case asks for them.
        QVERIFY(inst.exec(
            QStringLiteral("UPDATE Emplea SET PrivEnt = ?, PrivSal = ?, PrivCheck = ?, PrivRepon = ?"),
            {false, false, false, false}));
    }

    // `index` must be below the employee count passed to the constructor, or the vector access
    // goes out of range.
    QString card(int index) const { return DemoData::cardKey(demo.employees()[size_t(index)].card); }

    // "09:05", "+06:00" the next day, "-23:00" the day before, "14:00#7" with a function.
    void punches(int index, const QDate& date, const QString& text)
    {
        // Worked example: "+02:30" has no '#', so the function is an empty QVariant, the date
        // moves one day ahead, the sign is stripped and the time becomes "02:30:00"; "14:00#7"
        // keeps the date with time "14:00:00" and function 7; "09:00:30" already has seconds and
        // is left as is.
        for (const QString& token : text.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
            QString t = token.section(QLatin1Char('#'), 0, 0);
            const QVariant function = token.contains(QLatin1Char('#'))
                                          ? QVariant(token.section(QLatin1Char('#'), 1).toInt())
                                          : QVariant();
            QDate d = date;
            if (t.startsWith(QLatin1Char('+')))
                d = date.addDays(1);
            else if (t.startsWith(QLatin1Char('-')))
                d = date.addDays(-1);
            // The sign is stripped only after it has chosen the date; a token without a sign
            // starts with a digit and is untouched.
            if (!t.at(0).isDigit())
                t.remove(0, 1);
            if (t.size() == 5)
                t += QStringLiteral(":00");
            // Every punch is written with EvType 1, and the card comes from `card(index)`.
            QVERIFY(
                inst.exec(QStringLiteral("INSERT INTO Event (ID, EvDate, EvTime, EvType, EvFunction) VALUES "
                                         "(?, ?, ?, 1, ?)"),
                          {card(index), storage::Dialect::date(d), t, function}));
        }
    }

    // An index of -1 leaves the card range open, so the whole division is analysed; otherwise the
    // first and last card are the same single card. Returns false if prepare fails or the run ends
    // in any outcome but Completed.
    bool analyse(int index, const QDate& from, const QDate& to)
    {
        test::ScriptedPrompter prompter;
        analysis::AnalysisRun run(settings, prompter);
        analysis::AnalysisSelection sel;
        sel.division = demo.divisionId();
        if (index >= 0)
            sel.firstCard = sel.lastCard = card(index);
        sel.firstDate = from;
        sel.lastDate = to;
        if (!run.prepare(sel))
            return false;
        core::CallbackJobContext job;
        return run.run(job) == core::RunOutcome::Completed;
    }

    // Uses the same `settings` as `analyse`, so the explanation repeats the analysis under the
    // same configuration and can be compared with the stored row.
    bool explain(int index, const QDate& date, DayExplanation& out, QString& error)
    {
        QSqlDatabase db = storage::Database::connection();
        return DayExplainer(settings).explain(db, demo.divisionId(), card(index), date, out, error);
    }

    TempInstallation::Engine engine;
    TempInstallation inst;
    DemoData demo;
    // Default-constructed and shared by `analyse` and `explain`; a test that changes it affects
    // both.
    core::Settings settings;
};

// One letter per punch: T taken, R repeated, F function, B before the range, A after, D discarded.
QString fates(const analysis::DayTrace& t)
{
    // Appends one letter per punch in trace order, so "TRTTT" means the second punch was a repeat
    // and the others were kept.
    QString s;
    for (const auto& p : t.punches) {
        switch (p.fate) {
        case PunchFate::Kept:
            s += QLatin1Char('T');
            break;
        case PunchFate::Repeated:
            s += QLatin1Char('R');
            break;
        case PunchFate::Function:
            s += QLatin1Char('F');
            break;
        case PunchFate::BeforeRange:
            s += QLatin1Char('B');
            break;
        case PunchFate::AfterRange:
            s += QLatin1Char('A');
            break;
        case PunchFate::Discarded:
            s += QLatin1Char('D');
            break;
        }
    }
    return s;
}

} // namespace

class TstDayExplanation : public QObject
{
    Q_OBJECT

    std::unique_ptr<Fixture> m_fixture;

    // Rebuilds only when no fixture exists or the engine changes, so consecutive rows of one
    // engine reuse an installation with 30 employees.
    Fixture& fixture(TempInstallation::Engine engine)
    {
        // One installation at a time: the rows of one engine share it, each on its own employee.
        if (!m_fixture || m_fixture->engine != engine) {
            // The old installation is released before the new one is built, so two installations
            // never exist at once.
            m_fixture.reset();
            m_fixture = std::make_unique<Fixture>(engine, 30);
        }
        return *m_fixture;
    }

private slots:
    // Releases the last shared installation once all tests have run.
    void cleanupTestCase() { m_fixture.reset(); }

    // A table of days: the explanation's row equals the one the run stored, and its punch list
    // says what became of every punch near the day.
    void days_data()
    {
        QTest::addColumn<TempInstallation::Engine>("engine");
        QTest::addColumn<int>("employee");
        QTest::addColumn<QDate>("date");
        QTest::addColumn<QString>("punches");
        QTest::addColumn<QString>("setup");
        QTest::addColumn<QString>("fates");
        QTest::addColumn<QString>("dayType"); // DayTypeExt
        QTest::addColumn<QString>("reason");  // part of the reason of the first punch not taken

        // 2024-03-04 is a Monday, 03-05 a Tuesday and 03-08 a Friday; 03-15 is the demo's
        // obligatory holiday.
        const QDate mon(2024, 3, 4);
        const QDate tue(2024, 3, 5);
        const QDate fri(2024, 3, 8);
        const QDate holiday(2024, 3, 15);
        for (auto e : TempInstallation::engines()) {
            const QByteArray n = TempInstallation::engineName(e).toLatin1() + ": ";
            // Prefixes each row name with the engine name so rows stay unique across engines, and
            // streams the engine as the first column.
            const auto row = [&](const char* name) -> QTestData& { return QTest::newRow(n + name) << e; };
            row("normal day") << 1 << mon << "09:05 14:00 15:00 18:00"
                              << ""
                              << "TTTT"
                              << "A"
                              << "";
            row("repeated within the event distance") << 2 << mon << "09:00 09:00:30 14:00 15:00 18:00"
                                                      << ""
                                                      << "TRTTT"
                                                      << "A"
                                                      << "repetido";
            row("too many: first and last") << 4 << mon << "09:00 12:00 14:00 15:00 18:00"
                                            << ""
                                            << "TDDDT"
                                            << "A"
                                            << "primer y último evento";
            // A single punch on a working day is still kept, yet the day is expected to come out
            // as type "F".
            row("too few: absence") << 10 << tue << "09:00"
                                    << ""
                                    << "T"
                                    << "F"
                                    << "";
            row("the next day's punch") << 13 << mon << "09:00 18:00 +08:00"
                                        << ""
                                        << "TTA"
                                        << "A"
                                        << "del día siguiente";
            row("function punch between others") << 14 << tue << "09:00 14:00#7 15:00 18:00"
                                                 << ""
                                                 << "TFDT"
                                                 << "A"
                                                 << "con función 7";
            row("by hours, odd: last dropped") << 6 << mon << "06:00 10:00 11:00 14:30 15:00"
                                               << ""
                                               << "TTTTD"
                                               << "A"
                                               << "último evento";
            row("by hours on an office Friday") << 15 << fri << "08:00 16:30"
                                                << ""
                                                << "TT"
                                                << "A"
                                                << "";
            // The first three punches are expected before the range and the +11:00 punch after it;
            // the four from 22:05 to +06:10 are kept.
            row("extended across midnight")
                << 8 << mon << "-23:00 06:00 18:00 22:05 +02:00 +02:30 +06:10 +11:00"
                << ""
                << "BBBTTTTA"
                << "A"
                << "del día anterior";
            // No punches plus a one-day permit of type 4 are expected to give day type "P" with
            // nothing to trace.
            row("permit: paid leave") << 16 << tue << ""
                                      << "Perm=4"
                                      << ""
                                      << "P"
                                      << "";
            row("permit: late entry") << 20 << tue << "09:40 14:00 15:00 18:00"
                                      << "Perm=1"
                                      << "TTTT"
                                      << "A"
                                      << "";
            row("holiday, rest") << 21 << holiday << ""
                                 << ""
                                 << ""
                                 << "D"
                                 << "";
            row("holiday worked, overtime") << 0 << holiday << "09:00 13:00"
                                            << ""
                                            << "TT"
                                            << "A"
                                            << "";
            // A setup that is not "Perm=N" names an Emplea column that is set true for this
            // employee only.
            row("privilege to attend") << 22 << tue << "09:00"
                                       << "PrivCheck"
                                       << "T"
                                       << "A"
                                       << "";
            row("privilege on entry") << 23 << tue << "09:40 14:00 15:00 18:00"
                                      << "PrivEnt"
                                      << "TTTT"
                                      << "A"
                                      << "";
            // Six punches on a night shift: the first four are expected to be kept and the last
            // two discarded.
            row("night shift, too many punches: first four")
                << 9 << tue << "22:00 +01:00 +01:30 +06:00 +06:05 +07:00"
                << ""
                << "TTTTDD"
                << "A"
                << "primeros 4";
        }
    }

    void days()
    {
        QFETCH(TempInstallation::Engine, engine);
        QFETCH(int, employee);
        QFETCH(QDate, date);
        QFETCH(QString, punches);
        QFETCH(QString, setup);
        QFETCH(QString, fates);
        QFETCH(QString, dayType);
        QFETCH(QString, reason);
        Fixture& f = fixture(engine);
        // Stops when the shared fixture failed to build, since the installation would be unusable.
        if (QTest::currentTestFailed())
            return;
        const QString card = f.card(employee);
        // "Perm=N" adds a permit of type N covering exactly this date; an empty setup changes
        // nothing.
        if (setup.startsWith(QLatin1String("Perm=")))
            QVERIFY(f.inst.exec(
                QStringLiteral("INSERT INTO Permiso (ID, Type, PrFrom, PrTo, Name) VALUES (?, ?, ?, ?, ?)"),
                {card, setup.mid(5).toInt(), storage::Dialect::date(date), storage::Dialect::date(date),
                 QStringLiteral("Permiso de prueba")}));
        else if (!setup.isEmpty())
            QVERIFY(f.inst.exec(QStringLiteral("UPDATE Emplea SET %1 = ? WHERE ID = ?").arg(setup),
                                {true, card}));
        f.punches(employee, date, punches);
        // Analyses only this employee and day, so other rows' employees on the shared installation
        // are not touched.
        QVERIFY(f.analyse(employee, date, date));

        DayExplanation x;
        QString error;
        QVERIFY2(f.explain(employee, date, x, error), qPrintable(error));
        QVERIFY(x.trace.saved);
        // On a mismatch the failure message lists the explainer's own field-by-field comparison
        // lines.
        QVERIFY2(x.matches(), qPrintable(x.comparisonLines().join(QLatin1Char('\n'))));
        QCOMPARE(x.trace.result.DayTypeExt, dayType);
        QCOMPARE(::fates(x.trace), fates);
        // Every punch not kept must give a reason, but the expected fragment is checked only
        // against the first such punch and then cleared.
        for (const auto& p : x.trace.punches) {
            if (p.fate == PunchFate::Kept)
                continue;
            QVERIFY2(!p.reason.isEmpty(), "every punch not taken says why");
            if (!reason.isEmpty()) {
                QVERIFY2(p.reason.contains(reason), qPrintable(p.reason));
                reason.clear();
            }
        }
        // An expected reason left unchecked is accepted only when every punch was kept.
        QVERIFY(reason.isEmpty() || fates.count(QLatin1Char('T')) == fates.size());
        // Every phase that ran left words behind, ending with the result.
        QVERIFY(!x.trace.notes.isEmpty());
        // The explainer's notes must end with the Result phase.
        QCOMPARE(x.trace.notes.last().phase, analysis::TracePhase::Result);
    }

    void engines_data()
    {
        // One row per available engine; the tests that take no other data reuse this.
        QTest::addColumn<TempInstallation::Engine>("engine");
        for (auto e : TempInstallation::engines())
            QTest::newRow(TempInstallation::engineName(e).toLatin1()) << e;
    }

    // Every employee-day of a demo month (leave, holidays, night shifts, doubled and function
    // punches) explained again comes out as the run stored it.
    void wholeDemoMonth_data() { engines_data(); }
    // Builds its own installation with 10 employees, keeping the demo's permits and privileges,
    // and releases the shared fixture first so only one installation exists.
    void wholeDemoMonth()
    {
        QFETCH(TempInstallation::Engine, engine);
        m_fixture.reset();
        Fixture f(engine, 10, false);
        if (QTest::currentTestFailed())
            return;
        QSqlDatabase db = storage::Database::connection();
        QString error;
        QVERIFY2(f.demo.insertPunches(db, error), qPrintable(error));
        // Analyses the whole division over the full demo range before any day is explained.
        QVERIFY(f.analyse(-1, kFrom, f.demo.lastDate()));
        int explained = 0;
        for (int e = 0; e < 10; ++e) {
            for (QDate d = kFrom; d <= f.demo.lastDate(); d = d.addDays(1)) {
                DayExplanation x;
                QVERIFY2(f.explain(e, d, x, error), qPrintable(error));
                // Days the run did not save are skipped rather than compared.
                if (!x.trace.saved)
                    continue;
                QVERIFY2(x.matches(),
                         qPrintable(f.card(e) + QLatin1Char(' ') + d.toString(Qt::ISODate) +
                                    QLatin1Char('\n') + x.comparisonLines().join(QLatin1Char('\n'))));
                ++explained;
            }
        }
        // Guards against a pass in which most days were skipped as unsaved.
        QVERIFY(explained > 250);
    }

    // A changed stored row is reported field by field; a day never analysed has no row; a card
    // outside the division is refused.
    void differencesAndErrors_data() { engines_data(); }
    // Uses three employees and analyses one Monday for employee 1, then alters that card's stored
    // Proceso rows.
    void differencesAndErrors()
    {
        QFETCH(TempInstallation::Engine, engine);
        m_fixture.reset();
        Fixture f(engine, 3);
        if (QTest::currentTestFailed())
            return;
        const QDate mon(2024, 3, 4);
        f.punches(1, mon, QStringLiteral("09:00 14:00 15:00 18:00"));
        QVERIFY(f.analyse(1, mon, mon));
        // Only the Monday was analysed, so this changes one row; HoursAut and Message are the only
        // altered fields.
        QVERIFY(f.inst.exec(QStringLiteral("UPDATE Proceso SET HoursAut = ?, Message = ? WHERE ID = ?"),
                            {QStringLiteral("05:00:00"), QStringLiteral("cambiado"), f.card(1)}));
        DayExplanation x;
        QString error;
        QVERIFY2(f.explain(1, mon, x, error), qPrintable(error));
        QVERIFY(x.hasStoredRow);
        QVERIFY(!x.matches());
        // Differences come in column order, HoursAut before Message. The analysed HoursAut is 5
        // hours from 09:00–14:00 plus 3 hours from 15:00–18:00, giving "08:00:00".
        QCOMPARE(x.differences.size(), 2);
        QCOMPARE(x.differences[0].column, QStringLiteral("HoursAut"));
        QCOMPARE(x.differences[0].stored, QStringLiteral("05:00:00"));
        QCOMPARE(x.differences[0].analysed, QStringLiteral("08:00:00"));
        QCOMPARE(x.differences[1].column, QStringLiteral("Message"));
        QCOMPARE(x.comparisonLines().first(),
                 QStringLiteral("El registro guardado difiere del análisis en 2 campos:"));

        // The Tuesday was never analysed, so no stored row exists and the comparison is the single
        // "no row" line.
        QVERIFY2(f.explain(1, mon.addDays(1), x, error), qPrintable(error));
        QVERIFY(!x.hasStoredRow);
        QCOMPARE(x.comparisonLines(),
                 QStringList{QStringLiteral("No hay registro guardado de este día en Proceso.")});

        QSqlDatabase db = storage::Database::connection();
        // Card 987654 belongs to no employee of the demo division, so explain fails and sets a
        // Spanish error naming the card.
        QVERIFY(
            !DayExplainer(f.settings).explain(db, f.demo.divisionId(), core::cardKey(987654), mon, x, error));
        QCOMPARE(error, QStringLiteral("No hay un empleado con la tarjeta 987654 en la división actual."));
    }

    // What a clerk reads: the employee's name in the heading and in the JSON, counts that agree
    // with their word, the stored row under Spanish names, and what "+06:00" means.
    void textAClerkReads()
    {
        // SQLite only: the checks concern wording, not the engine.
        m_fixture.reset();
        Fixture f(TempInstallation::Engine::SQLite, 10);
        if (QTest::currentTestFailed())
            return;
        const QDate tue(2024, 3, 5);
        f.punches(1, tue, QStringLiteral("09:00"));
        f.punches(9, tue, QStringLiteral("22:00 +06:00"));
        // Employee 1 has one punch and employee 9 a night pair ending the next day; both are
        // analysed in one division run.
        QVERIFY(f.analyse(-1, tue, tue));

        DayExplanation x;
        QString error;
        QVERIFY2(f.explain(1, tue, x, error), qPrintable(error));
        QVERIFY(!x.employeeName.isEmpty());
        QCOMPARE(x.toJson().value(QStringLiteral("nombre")).toString(), x.employeeName);
        QStringList lines = analysis::explanationLines(x.trace);
        const QString heading = QStringLiteral("Empleado %1, %2, ")
                                    .arg(core::FormatCardNumber(f.card(1), f.settings), x.employeeName);
        // The heading starts with the card as formatted under the settings, followed by the
        // employee's name.
        QVERIFY2(lines.first().startsWith(heading), qPrintable(lines.first()));
        // A count of one must use the singular words.
        QVERIFY2(lines.contains(QStringLiteral("  1 evento en el rango de captura, 1 tomado.")),
                 qPrintable(lines.join(QLatin1Char('\n'))));
        QString text = lines.join(QLatin1Char('\n'));
        QVERIFY(text.contains(QStringLiteral("  Tiempo laborado:")));
        // Field labels must be in Spanish, and the «+» note must not appear when no punch falls on
        // the next day.
        QVERIFY(!text.contains(QStringLiteral("  Worked ")));
        QVERIFY(!text.contains(QStringLiteral("«+»")));
        // The JSON keeps the table's own column names.
        QVERIFY(x.toJson().value(QStringLiteral("registro")).toObject().contains(QStringLiteral("Worked")));

        QVERIFY2(f.explain(9, tue, x, error), qPrintable(error));
        text = analysis::explanationLines(x.trace).join(QLatin1Char('\n'));
        // Employee 9's next-day punch shows its «+» prefix, and the note explaining it appears.
        QVERIFY2(text.contains(QStringLiteral("+06:00")), qPrintable(text));
        QVERIFY(text.contains(QStringLiteral("Las horas con «+» son del día siguiente")));
        // The count of two kept punches may open the line or follow a comma, and must use the
        // plural.
        QVERIFY(text.contains(QStringLiteral("  2 tomados.")) ||
                text.contains(QStringLiteral(", 2 tomados.")));
    }
};

// Runs the tests without a GUI application; the moc include is needed because the Q_OBJECT class
// is declared in this source file.
QTEST_GUILESS_MAIN(TstDayExplanation)
#include "tst_dayexplanation.moc"
