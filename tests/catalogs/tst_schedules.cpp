/*
 * Tests the schedule catalog: how the four editor forms (normal, by-hours, extended and overtime)
 * validate their input and map it to a ScheduleRecord, how extended schedules get their day
 * ranges, and how Schedules stores, lists, renames and removes rows on each database engine. The
 * form tests are mostly data driven. A _data slot adds rows that each pair an edit lambda with the
 * expected message, and sometimes the field and day. The test slot starts from a form known to
 * pass, applies the edit and compares the first problem reported. Storage tests first call
 * openEngine, which builds a fresh temporary installation for the current engine row and seeds two
 * divisions; cleanup drops it again. A ScriptedPrompter records every text shown and supplies the
 * yes/no answers, so the tests check both the outcome and what the user would be told.
 */
#include "analysis/catalogreader.h"
#include "catalogs/overtimeform.h"
#include "catalogs/scheduleextendedform.h"
#include "catalogs/schedulehoursform.h"
#include "catalogs/schedulenormalform.h"
#include "catalogs/schedules.h"
#include "core/sessionstate.h"
#include "storage/database.h"
#include "support/scriptedprompter.h"
#include "support/tempinstallation.h"

#include <QSqlQuery>
#include <QTest>
#include <functional>

using namespace marcora;
using catalogs::ExtendedScheduleForm;
using catalogs::HoursScheduleForm;
using catalogs::NormalScheduleForm;
using catalogs::OvertimeForm;
using catalogs::RemoveOutcome;
using catalogs::SaveStatus;
using catalogs::ScheduleProblem;
using catalogs::ScheduleRecord;
using catalogs::Schedules;
using test::ScriptedPrompter;
using test::TempInstallation;

using NormalEdit = std::function<void(NormalScheduleForm&)>;
using ExtendedEdit = std::function<void(ExtendedScheduleForm&)>;
using OvertimeEdit = std::function<void(OvertimeForm&)>;
// These declarations let the std::function aliases and the Field enum be stored in QTest data
// columns and read back with QFETCH.
Q_DECLARE_METATYPE(NormalEdit)
Q_DECLARE_METATYPE(ExtendedEdit)
Q_DECLARE_METATYPE(OvertimeEdit)
Q_DECLARE_METATYPE(ScheduleProblem::Field)

namespace {

// Seconds per hour. Records hold clock times and durations as seconds, so 08:00 is 8 * H = 28800
// and a 5-minute tolerance is 5 * 60 = 300.
constexpr int H = 3600;

// A valid office week: 08:00 am to 06:00 pm with a meal from 2 to 3 pm, Monday to Friday.
NormalScheduleForm officeWeek()
{
    // Starting from the defaults leaves the tolerances and the meal flag at their default values.
    // normalFields relies on this: the meal is on and the meal tolerance comes out as 10 minutes.
    NormalScheduleForm f = NormalScheduleForm::defaults();
    f.name = QStringLiteral("Oficina");
    // Indices 0 to 4 are Monday to Friday, as the day names in the expected messages show (day 0
    // is "Lunes", day 4 is "Viernes").
    for (int i = 0; i < 5; ++i) {
        auto& d = f.days[size_t(i)];
        d.entry = QStringLiteral("08:00 am");
        d.exit = QStringLiteral("06:00 pm");
        d.mealOut = QStringLiteral("02:00 pm");
        d.mealIn = QStringLiteral("03:00 pm");
    }
    return f;
}

// Extended days given as entry/exit pairs with the next-day flag; days left out are free.
ExtendedScheduleForm shifts(const QList<std::tuple<int, QString, QString, bool>>& days)
{
    // The name is fixed and the meal is turned off, so break checks only run in rows that turn the
    // meal back on.
    ExtendedScheduleForm f = ExtendedScheduleForm::defaults();
    f.name = QStringLiteral("Noche");
    f.meal = false;
    // Every day is unchecked first, so only the days listed by the caller are working days.
    for (auto& d : f.days)
        d.checked = false;
    // Each tuple is (day index, entry text, exit text, exit falls on the next day).
    for (const auto& [i, e, s, next] : days) {
        auto& d = f.days[size_t(i)];
        d.checked = true;
        d.entry = e;
        d.exit = s;
        d.exitNext = next;
    }
    return f;
}

// Renders the seven computed ranges as "begin-end" joined by spaces, with a trailing "+" when the
// range ends on the next day. A night day gives "14:01-14:00+" and a day whose range fields are
// blank gives "-".
QString ranges(const ExtendedScheduleForm& f)
{
    QStringList out;
    for (const auto& d : f.days)
        out << d.rangeBegin + QLatin1Char('-') + d.rangeEnd + (d.rangeNext ? QStringLiteral("+") : QString());
    return out.join(QLatin1Char(' '));
}

} // namespace

// m_inst owns the temporary installation of the storage tests. It is null for the pure form tests
// and is reset after each run.
class TestSchedules : public QObject
{
    Q_OBJECT

    std::unique_ptr<TempInstallation> m_inst;

    // Reads the engine column of the current data row, so it can only be called from a test slot
    // whose _data slot called engines(). It also inserts the divisions Norte and Sur; the tests
    // then save under division ids 1 and 2.
    void openEngine()
    {
        QFETCH(TempInstallation::Engine, engine);
        m_inst = std::make_unique<TempInstallation>(engine);
        QVERIFY2(m_inst->ok(), qPrintable(m_inst->error()));
        QVERIFY(m_inst->loadSession());
        for (const char* name : {"Norte", "Sur"})
            QVERIFY(m_inst->exec("INSERT INTO Empresa (Name) VALUES (?)", {QString::fromLatin1(name)}));
    }
    // Adds one data row per engine that TempInstallation offers, so each storage test runs once
    // per engine.
    void engines() { TempInstallation::engineRows(); }

private slots:
    // QTest calls cleanup after each test run, including each data row, so the next openEngine
    // starts from an empty installation.
    void cleanup() { m_inst.reset(); }

    // ---- normal editor checks, in order ----
    void normalValidation_data()
    {
        // Each row is an edit to apply to officeWeek(), the expected message (empty when valid),
        // the focused field and the focused day (-1 when no day).
        QTest::addColumn<NormalEdit>("edit");
        QTest::addColumn<QString>("message");
        QTest::addColumn<ScheduleProblem::Field>("field");
        QTest::addColumn<int>("day");
        using F = ScheduleProblem::Field;
        // This text is shared by every unreadable clock time in the normal editor. Its wording
        // names the hh:mm am-pm format.
        const QString time = QStringLiteral("Error: Suministre un valor válido de tiempo (hh:mm am-pm) para "
                                            "el campo de tiempo seleccionado.");
        // Wraps QTest::newRow so each row reads as name, edit, message, field, day.
        auto row = [](const char* name, NormalEdit e, const QString& msg, F f, int day) {
            QTest::newRow(name) << e << msg << f << day;
        };
        // The baseline: with no edit the problem has an empty message, Field::None and day -1.
        row(
            "valid office week", [](NormalScheduleForm&) {}, QString(), F::None, -1);
        // The name is checked first. A name of spaces only counts as blank and wins over the empty
        // tolerance and the missing working days set in the same edit.
        row(
            "blank name beats everything",
            [](NormalScheduleForm& f) {
                f.name = QStringLiteral("   ");
                f.tolerance.clear();
                for (auto& d : f.days)
                    d.checked = false;
            },
            QStringLiteral("Error: Suministre un nombre corto para el horario."), F::Name, -1);
        // A tolerance of one space counts as empty, and the entry tolerance is checked before the
        // meal tolerance.
        row(
            "empty tolerance before empty meal tolerance",
            [](NormalScheduleForm& f) {
                f.tolerance = QStringLiteral(" ");
                f.mealTolerance.clear();
            },
            QStringLiteral("Error: Suministre un valor para la tolerancia."), F::Tolerance, -1);
        row(
            "empty meal tolerance", [](NormalScheduleForm& f) { f.mealTolerance.clear(); },
            QStringLiteral("Error: Suministre un valor para la tolerancia de entrada de comida."),
            F::MealTolerance, -1);
        // The meal tolerance is only required while the meal is on.
        row(
            "empty meal tolerance without meal is ignored",
            [](NormalScheduleForm& f) {
                f.meal = false;
                f.mealTolerance.clear();
            },
            QString(), F::None, -1);
        // When both tolerances hold letters, the entry tolerance is reported. The non-numeric meal
        // message speaks of "regreso", while the empty one speaks of "entrada".
        row(
            "letters in both tolerances: the entry tolerance first",
            [](NormalScheduleForm& f) {
                f.tolerance = QStringLiteral("a");
                f.mealTolerance = QStringLiteral("b");
            },
            QStringLiteral("Error: Suministre un valor numérico para la tolerancia."), F::Tolerance, -1);
        row(
            "letters in meal tolerance",
            [](NormalScheduleForm& f) { f.mealTolerance = QStringLiteral("x1"); },
            QStringLiteral("Error: Suministre un valor numérico para la tolerancia de regreso de comida."),
            F::MealTolerance, -1);
        // Tolerances must lie in 0..59 minutes. 60 is one past the top, and "tolerances 0 and 59"
        // shows both ends are accepted.
        row(
            "tolerance 60", [](NormalScheduleForm& f) { f.tolerance = QStringLiteral("60"); },
            QStringLiteral("Error: Suministre un valor entre 0 y 59 minutos para la tolerancia."),
            F::Tolerance, -1);
        // A negative value is reported with the same range message, not as non-numeric.
        row(
            "tolerance -1", [](NormalScheduleForm& f) { f.tolerance = QStringLiteral("-1"); },
            QStringLiteral("Error: Suministre un valor entre 0 y 59 minutos para la tolerancia."),
            F::Tolerance, -1);
        row(
            "meal tolerance 60", [](NormalScheduleForm& f) { f.mealTolerance = QStringLiteral("60"); },
            QStringLiteral(
                "Error: Suministre un valor entre 0 y 59 minutos para la tolerancia de regreso de comida."),
            F::MealTolerance, -1);
        row(
            "tolerances 0 and 59",
            [](NormalScheduleForm& f) {
                f.tolerance = QStringLiteral("0");
                f.mealTolerance = QStringLiteral("59");
            },
            QString(), F::None, -1);
        // With no day checked, the focus goes to the first day (day 0). The message ends with two
        // periods, and the comparison expects them.
        row(
            "no working day",
            [](NormalScheduleForm& f) {
                for (auto& d : f.days)
                    d.checked = false;
            },
            QStringLiteral("Error: Necesita seleccionar cuando menos un día de la semana como laborable.."),
            F::Day, 0);
        // Time formats are checked in day order. The first bad field found is reported, so
        // Wednesday's exit (day 2) is reported before Friday's entry (day 4).
        row(
            "bad exit on Wednesday before a bad entry on Friday",
            [](NormalScheduleForm& f) {
                f.days[2].exit = QStringLiteral("25:00");
                f.days[4].entry = QStringLiteral("xx");
            },
            time, F::Exit, 2);
        // mealOut keeps its 02:00 pm from officeWeek. A return of ":" counts as blank, and a blank
        // return next to a filled meal exit is refused on MealIn.
        row(
            "only the meal exit filled: the blank return is refused",
            [](NormalScheduleForm& f) { f.days[1].mealIn = QStringLiteral(":"); }, time, F::MealIn, 1);
        // When both meal boxes are blank (a lone colon and spaces count as blank), the day simply
        // has no meal.
        row(
            "both meal boxes blank: day without meal",
            [](NormalScheduleForm& f) {
                f.days[1].mealIn.clear();
                f.days[1].mealOut = QStringLiteral(" : ");
            },
            QString(), F::None, -1);
        // A day by hours only needs its entry, given as a 24-hour duration, and its exit text is
        // not checked at all.
        row(
            "day by hours needs only its entry",
            [](NormalScheduleForm& f) {
                f.days[0].hor = true;
                f.days[0].entry = QStringLiteral("08:00");
                f.days[0].exit = QStringLiteral("garbage");
            },
            QString(), F::None, -1);
        // Monday's 07:00 pm entry is after its 06:00 pm exit, yet Thursday's unreadable exit is
        // reported instead. All format checks finish before any order check runs.
        row(
            "time checks run for every day before any order check",
            [](NormalScheduleForm& f) {
                f.days[0].entry = QStringLiteral("07:00 pm");
                f.days[3].exit = QStringLiteral("nope");
            },
            time, F::Exit, 3);
        // The normal editor has no next-day exit, so 10 pm to 6 am fails the order check. Order
        // problems focus Field::Entry of the day.
        row(
            "night shift refused",
            [](NormalScheduleForm& f) {
                f.days[0].entry = QStringLiteral("10:00 pm");
                f.days[0].exit = QStringLiteral("06:00 am");
                f.days[0].mealOut.clear();
                f.days[0].mealIn.clear();
            },
            QStringLiteral("Error: La hora de entrada el Lunes es después de la hora de salida."), F::Entry,
            0);
        // Without am/pm, "08:00" is read as 24-hour 08:00. That equals the 08:00 am entry, so the
        // day is refused as equal, not as reversed.
        row(
            "entry equals exit (pm read as 24-hour)",
            [](NormalScheduleForm& f) { f.days[3].exit = QStringLiteral("08:00"); },
            QStringLiteral("Error: La hora de entrada el Jueves es igual a la hora de salida."), F::Entry, 3);
        // The meal order checks also focus Field::Entry. Here 03:30 pm is after the 03:00 pm
        // return.
        row(
            "meal exit after return",
            [](NormalScheduleForm& f) { f.days[2].mealOut = QStringLiteral("03:30 pm"); },
            QStringLiteral(
                "Error: La hora de salida a comer el Miércoles es después de la hora de regreso de comida."),
            F::Entry, 2);
        // "15:00" in 24-hour form equals the 03:00 pm return.
        row(
            "meal exit equals return",
            [](NormalScheduleForm& f) { f.days[2].mealOut = QStringLiteral("15:00"); },
            QStringLiteral(
                "Error: La hora de salida a comer el Miércoles es igual a la hora de regreso de comida."),
            F::Entry, 2);
        // A 07:00 am meal exit is before the 08:00 am entry.
        row(
            "meal exit before entry",
            [](NormalScheduleForm& f) { f.days[4].mealOut = QStringLiteral("07:00 am"); },
            QStringLiteral("Error: La hora de salida a comer el Viernes es antes de la hora de entrada."),
            F::Entry, 4);
        // A one-digit hour and an uppercase "AM" are accepted, so "8:00 AM" equals the entry.
        row(
            "meal exit equals entry",
            [](NormalScheduleForm& f) { f.days[4].mealOut = QStringLiteral("8:00 AM"); },
            QStringLiteral("Error: La hora de salida a comer el Viernes es igual a la hora de entrada."),
            F::Entry, 4);
        // A 07:00 pm return is after the 06:00 pm exit.
        row(
            "meal return after exit",
            [](NormalScheduleForm& f) { f.days[1].mealIn = QStringLiteral("07:00 pm"); },
            QStringLiteral("Error: La hora de regreso de comida el Martes es mayor a la hora de salida."),
            F::Entry, 1);
        row(
            "meal return equals exit",
            [](NormalScheduleForm& f) { f.days[0].mealIn = QStringLiteral("06:00 pm"); },
            QStringLiteral("Error: La hora de regreso de comida el Lunes es igual a la hora de salida."),
            F::Entry, 0);
        // With the meal off, the meal boxes are not even checked for format.
        row(
            "meal order ignored without meal",
            [](NormalScheduleForm& f) {
                f.meal = false;
                f.days[0].mealIn = QStringLiteral("nonsense");
            },
            QString(), F::None, -1);
        // Saturday is index 5, and this editor writes it with its accent; the extended editor's
        // order check does not.
        row(
            "Saturday named with its accent",
            [](NormalScheduleForm& f) {
                f.days[5].checked = true;
                f.days[5].entry = QStringLiteral("09:00");
                f.days[5].exit = QStringLiteral("09:00");
            },
            QStringLiteral("Error: La hora de entrada el Sábado es igual a la hora de salida."), F::Entry, 5);
    }
    // Each row starts from the valid office week, applies its edit, and compares the message,
    // field and day of the first problem validate() finds.
    void normalValidation()
    {
        QFETCH(NormalEdit, edit);
        QFETCH(QString, message);
        QFETCH(ScheduleProblem::Field, field);
        QFETCH(int, day);
        NormalScheduleForm f = officeWeek();
        edit(f);
        const ScheduleProblem p = f.validate();
        QCOMPARE(p.message, message);
        QCOMPARE(p.field, field);
        QCOMPARE(p.day, day);
    }

    // Checks how NormalScheduleForm::applyTo fills a ScheduleRecord and how fromRecord reads it
    // back.
    void normalFields()
    {
        NormalScheduleForm f = officeWeek();
        f.tolerance = QStringLiteral("5");
        // With both meal boxes blank, Tuesday is stored without meal times (MS and ME null).
        f.days[1].mealOut.clear();
        f.days[1].mealIn.clear();
        // Wednesday by hours stores its entry as a duration: "07:30" becomes 7 * 3600 + 30 * 60 =
        // 27000 seconds.
        f.days[2].hor = true;
        f.days[2].entry = QStringLiteral("07:30");
        f.days[4].opc = true;
        ScheduleRecord r;
        // Whatever a loaded row held in the overtime and range fields is cleared.
        r.ExtraMin = 60;
        r.days[0].RB = 0;
        r.DetRang = true;
        f.applyTo(r);
        // Type 1 is the kind written by the normal editor.
        QCOMPARE(r.Type, 1);
        // Tolerances are stored in seconds: "5" minutes becomes 300, and the default meal
        // tolerance becomes 600.
        QCOMPARE(r.Tol, std::optional<int>(5 * 60));
        QCOMPARE(r.MTol, std::optional<int>(10 * 60));
        // Clock times are seconds since midnight: 08:00 am is 28800, 06:00 pm is 64800 and the
        // 02:00 pm meal exit is 50400.
        QCOMPARE(r.days[0].E, std::optional<int>(8 * H));
        QCOMPARE(r.days[0].S, std::optional<int>(18 * H));
        QCOMPARE(r.days[0].MS, std::optional<int>(14 * H));
        QCOMPARE(r.days[1].MS, std::nullopt);
        QCOMPARE(r.days[1].ME, std::nullopt);
        QCOMPARE(r.days[2].Hor, std::optional<bool>(true));
        QCOMPARE(r.days[2].E, std::optional<int>(7 * H + 30 * 60));
        QCOMPARE(r.days[4].Opc, std::optional<bool>(true));
        // An unchecked day is stored with W false, and its times and Opc are null.
        QCOMPARE(r.days[5].W, std::optional<bool>(false));
        QCOMPARE(r.days[5].E, std::nullopt);
        QCOMPARE(r.days[5].Opc, std::nullopt);
        QCOMPARE(r.ExtraMin, std::nullopt);
        QCOMPARE(r.days[0].RB, std::nullopt);
        QCOMPARE(r.DetRang, std::nullopt);

        // Without meal MTol is null; loading shows 12-hour times and hours as 24-hour.
        f.meal = false;
        // The same record is reused, so this second applyTo must overwrite the meal values written
        // by the first.
        f.applyTo(r);
        QCOMPARE(r.MTol, std::nullopt);
        QCOMPARE(r.days[0].MS, std::nullopt);
        // The meal flag and Monday's meal times are put back by hand, so fromRecord has meal times
        // to show.
        r.SMeal = true;
        r.days[0].MS = 14 * H;
        r.days[0].ME = 15 * H;
        // fromRecord turns the stored seconds back into text: 12-hour clock times for a normal day
        // and 24-hour text for a day by hours.
        const NormalScheduleForm back = NormalScheduleForm::fromRecord(r);
        QCOMPARE(back.days[0].entry, QStringLiteral("08:00 am"));
        QCOMPARE(back.days[0].mealIn, QStringLiteral("03:00 pm"));
        QCOMPARE(back.days[2].entry, QStringLiteral("07:30"));
        // Tol of 300 seconds reads back as the minutes text "5".
        QCOMPARE(back.tolerance, QStringLiteral("5"));
        QVERIFY(!back.days[5].checked);
    }

    // ---- by-hours editor ----
    void hoursEditor()
    {
        // The defaults leave the name blank, so the name check fails first.
        HoursScheduleForm f = HoursScheduleForm::defaults();
        QCOMPARE(f.validate().message, QStringLiteral("Error: Suministre un nombre corto para el horario."));
        f.name = QStringLiteral("Medio tiempo");
        // All days are cleared to reach the working-day check.
        f.checked.fill(false);
        QCOMPARE(
            f.validate().message,
            QStringLiteral("Error: Necesita seleccionar cuando menos un día de la semana como laborable.."));
        f.checked[0] = f.checked[6] = true;
        // Hours must stay below 24:00. "23:59" passes on Monday, while "24:00" fails on Sunday
        // (day 6) with the hh:mm message of this editor.
        f.hours[0] = QStringLiteral("23:59");
        f.hours[6] = QStringLiteral("24:00");
        const ScheduleProblem p = f.validate();
        QCOMPARE(
            p.message,
            QStringLiteral(
                "Error: Suministre un valor válido de tiempo (hh:mm) para el campo de tiempo seleccionado."));
        QCOMPARE(p.day, 6);
        // "00:00" is accepted as a length of zero hours.
        f.hours[6] = QStringLiteral("00:00");
        QVERIFY(f.validate().ok());

        // A row whose choice was kept in MissES opens with it and saves it into MissHR.
        ScheduleRecord r;
        // Type 2 is the by-hours kind. The hours are held in E, so 6 * H reads back as "06:00".
        r.Type = 2;
        r.MissES = 3;
        r.MissEX = 4; // not written by this editor
        r.days[1].W = true;
        r.days[1].E = 6 * H;
        r.days[1].S = 9 * H;
        HoursScheduleForm loaded = HoursScheduleForm::fromRecord(r);
        QCOMPARE(loaded.missHR, 3);
        QCOMPARE(loaded.hours[1], QStringLiteral("06:00"));
        QVERIFY(!loaded.checked[0]);
        r.MissES = std::nullopt;
        // When MissES is null, the form falls back to missHR 1.
        QCOMPARE(HoursScheduleForm::fromRecord(r).missHR, 1);
        r.MissES = 3;
        loaded.checked[1] = false; // unchecking clears the hours
        loaded.checked[2] = true;
        loaded.hours[2] = QStringLiteral("04:30");
        // applyTo writes the choice into MissHR, nulls MissES and leaves MissEX as it was.
        // Unchecked Tuesday loses its hours, and Wednesday's "04:30" becomes 16200 seconds.
        loaded.applyTo(r);
        QCOMPARE(r.MissHR, std::optional<int>(3));
        QCOMPARE(r.MissES, std::nullopt);
        QCOMPARE(r.MissEX, std::optional<int>(4));
        QCOMPARE(r.days[1].W, std::optional<bool>(false));
        QCOMPARE(r.days[1].E, std::nullopt);
        QCOMPARE(r.days[1].S, std::nullopt);
        QCOMPARE(r.days[2].E, std::optional<int>(4 * H + 30 * 60));
    }

    // ---- overtime editor ----
    void overtimeValidation_data()
    {
        // Each row is an edit to a valid overtime form, the expected message and the focused
        // field.
        QTest::addColumn<OvertimeEdit>("edit");
        QTest::addColumn<QString>("message");
        QTest::addColumn<ScheduleProblem::Field>("field");
        using F = ScheduleProblem::Field;
        // The overtime editor's time message asks for hh:mm without am-pm.
        const QString time = QStringLiteral(
            "Error: Suministre un valor válido de tiempo (hh:mm) para el campo de tiempo seleccionado.");
        QTest::newRow("valid") << OvertimeEdit([](OvertimeForm&) {}) << QString() << F::None;
        // The ant flag is also cleared, yet the blank name is reported, so the name is checked
        // before the flags.
        QTest::newRow("no name") << OvertimeEdit([](OvertimeForm& f) {
            f.name = QStringLiteral(" ");
            f.ant = false;
        }) << QStringLiteral("Error: Suministre un nombre corto para el horario de tiempo extra.")
                                 << F::Name;
        // At least one authorization flag is needed. The base form sets ant, and this row clears
        // it.
        QTest::newRow("no flag")
            << OvertimeEdit([](OvertimeForm& f) { f.ant = false; })
            << QStringLiteral(
                   "Error: Necesita seleccionar cuando menos un tipo de autorización para tiempo extra.")
            << F::OvertimeFlags;
        // The enabled minimum "1:" is refused. The bad maximum text is not reached, and its box is
        // not enabled anyway.
        QTest::newRow("bad minimum") << OvertimeEdit([](OvertimeForm& f) {
            f.minOn = true;
            f.minText = QStringLiteral("1:");
            f.maxText = QStringLiteral("bad");
        }) << time << F::MinLimit;
        // The text of a limit whose box is clear is not checked.
        QTest::newRow("bad maximum ignored while its box is clear")
            << OvertimeEdit([](OvertimeForm& f) { f.maxText = QStringLiteral("bad"); }) << QString()
            << F::None;
        // "99:99" is refused in an enabled maximum.
        QTest::newRow("bad maximum") << OvertimeEdit([](OvertimeForm& f) {
            f.maxOn = true;
            f.maxText = QStringLiteral("99:99");
        }) << time << F::MaxLimit;
        // Equal limits are refused on MinLimit. The reversed dates set in the same edit are not
        // reported, so limits are checked before dates.
        QTest::newRow("minimum equal to maximum")
            << OvertimeEdit([](OvertimeForm& f) {
                   f.minOn = f.maxOn = true;
                   f.minText = f.maxText = QStringLiteral("02:00");
                   f.to = f.from.addDays(-1);
               })
            << QStringLiteral(
                   "Error: El límite de tiempo superior es superior o igual al límite de tiempo inferior.")
            << F::MinLimit;
        // An end date one day before the start is refused, with the focus on DateFrom.
        QTest::newRow("dates reversed")
            << OvertimeEdit([](OvertimeForm& f) { f.to = f.from.addDays(-1); })
            << QStringLiteral("Error: La fecha de finalización del período es superior a la fecha de inicio.")
            << F::DateFrom;
    }
    void overtimeValidation()
    {
        QFETCH(OvertimeEdit, edit);
        QFETCH(QString, message);
        QFETCH(ScheduleProblem::Field, field);
        // The defaults are built for a fixed start date. The name and the ant flag are set so the
        // unedited form passes.
        OvertimeForm f = OvertimeForm::defaults(QDate(2024, 3, 1));
        f.name = QStringLiteral("Marzo");
        f.ant = true;
        edit(f);
        const ScheduleProblem p = f.validate();
        QCOMPARE(p.message, message);
        QCOMPARE(p.field, field);
    }

    // ---- extended editor ----
    void extendedValidation_data()
    {
        // Each row edits the night week built in extendedValidation and gives the message expected
        // from checkForSave (empty when it passes).
        QTest::addColumn<ExtendedEdit>("edit");
        QTest::addColumn<QString>("message");
        const QString time = QStringLiteral("Error: Suministre un valor válido de tiempo (hh:mm am-pm) para "
                                            "el campo de tiempo seleccionado.");
        // A Monday-to-Friday 22:00 to 06:00 week passes every check.
        QTest::newRow("night week is valid") << ExtendedEdit([](ExtendedScheduleForm&) {}) << QString();
        // Without the next-day box, 10 pm to 6 am on Wednesday is a same-day shift whose entry
        // comes after its exit.
        QTest::newRow("night shift without next-day box")
            << ExtendedEdit([](ExtendedScheduleForm& f) { f.days[2].exitNext = false; })
            << QStringLiteral("Error: La hora de entrada el Miércoles es después de la hora de salida.");
        // Monday's shift runs until 06:00 on Tuesday, so a 05:00 entry on Tuesday crosses it. The
        // problem is reported against Monday's exit.
        QTest::newRow("crossing into the next day's entry") << ExtendedEdit([](ExtendedScheduleForm& f) {
            f.days[1].entry = QStringLiteral("05:00");
        }) << QStringLiteral("Error: La hora de salida el Lunes se cruza con la hora de entrada del Martes.");
        // Saturday runs from 09:00 to 08:00 on the same day. In this message Saturday is written
        // "Sabado", without the accent.
        QTest::newRow("Saturday written without accent in the order check")
            << ExtendedEdit([](ExtendedScheduleForm& f) {
                   f.days[5].checked = true;
                   f.days[5].entry = QStringLiteral("09:00");
                   f.days[5].exit = QStringLiteral("08:00");
               })
            << QStringLiteral("Error: La hora de entrada el Sabado es después de la hora de salida.");
        // With both next-day boxes ticked, the 02:00 to 02:30 break falls inside the shift that
        // runs from 22:00 to 06:00 the next morning.
        QTest::newRow("break counted on the next day") << ExtendedEdit([](ExtendedScheduleForm& f) {
            f.meal = true;
            f.days[0].mealOut = QStringLiteral("02:00");
            f.days[0].mealIn = QStringLiteral("02:30");
            f.days[0].mealOutNext = f.days[0].mealInNext = true;
        }) << QString();
        // Without those boxes the break is placed at 02:00 on Monday itself, before the 22:00
        // entry.
        QTest::newRow("break before midnight without its boxes") << ExtendedEdit([](ExtendedScheduleForm& f) {
            f.meal = true;
            f.days[0].mealOut = QStringLiteral("02:00");
            f.days[0].mealIn = QStringLiteral("02:30");
        }) << QStringLiteral("Error: La hora de salida a comer el Lunes es antes de la hora de entrada.");
        QTest::newRow("Monday break end alone is ignored") << ExtendedEdit([](ExtendedScheduleForm& f) {
            f.meal = true;
            f.days[0].mealIn = QStringLiteral("03:00");
        }) << QString();
        // The same lone break end on Tuesday is reported with the generic time message.
        QTest::newRow("Tuesday break end alone is refused on the start")
            << ExtendedEdit([](ExtendedScheduleForm& f) {
                   f.meal = true;
                   f.days[1].mealIn = QStringLiteral("03:00");
               })
            << time;
        // Friday from 07:00 to 07:30 the next day is 24.5 hours long. The automatic ranges cannot
        // be computed, and the message asks the user to check the data or edit the ranges by hand.
        QTest::newRow("day longer than 24 hours")
            << ExtendedEdit([](ExtendedScheduleForm& f) {
                   f.days[4].entry = QStringLiteral("07:00");
                   f.days[4].exit = QStringLiteral("07:30");
               })
            << QStringLiteral(
                   "Error: La determinación de rangos automática no ha podido calcular adecuadamente rangos "
                   "válidos para el horario suministrado.\r\n\r\nPor favor, verifique los datos del horario, "
                   "o en su defecto edite manualmente los rangos para poder almacenar este horario.");
        // A same-day shift starting at 00:00 gets an automatic range whose begin falls outside its
        // entry. That detailed error is appended after the generic text.
        QTest::newRow("same-day shift from midnight")
            << ExtendedEdit([](ExtendedScheduleForm& f) {
                   f.days[0].entry = QStringLiteral("00:00");
                   f.days[0].exit = QStringLiteral("08:00");
                   f.days[0].exitNext = false;
               })
            << QStringLiteral(
                   "Error: La determinación de rangos automática no ha podido calcular adecuadamente rangos "
                   "válidos para el horario suministrado. Por favor, edite manualmente los rangos para "
                   "poder almacenar este horario.\r\n\r\nError detectado: El rango inicial para el día Lunes "
                   "está fuera de la hora de entrada.");
    }
    void extendedValidation()
    {
        QFETCH(ExtendedEdit, edit);
        QFETCH(QString, message);
        // Wednesday is written in 12-hour form so the base week shows both notations parse.
        ExtendedScheduleForm f = shifts({{0, "22:00", "06:00", true},
                                         {1, "22:00", "06:00", true},
                                         {2, "10:00 pm", "06:00 am", true},
                                         {3, "22:00", "06:00", true},
                                         {4, "22:00", "06:00", true}});
        edit(f);
        // checkForSave runs the format, order and range checks together and returns the first
        // problem found.
        QCOMPARE(f.checkForSave().message, message);
    }

    void rangeDetermination_data()
    {
        // Each row is a form, whether determineRanges succeeds, and the expected rendering of all
        // seven ranges.
        QTest::addColumn<ExtendedScheduleForm>("form");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QString>("ranges");
        // The exit at 06:00 and the next entry at 22:00 are 16 hours apart; each range ends at
        // 14:00 on the next day, halfway between them, and the next range begins one minute later
        // at 14:01. The free weekend gets the same ranges.
        QTest::newRow("night week") << shifts({{0, "22:00", "06:00", true},
                                               {1, "22:00", "06:00", true},
                                               {2, "22:00", "06:00", true},
                                               {3, "22:00", "06:00", true},
                                               {4, "22:00", "06:00", true}})
                                    << true
                                    << QStringLiteral("14:01-14:00+ 14:01-14:00+ 14:01-14:00+ 14:01-14:00+ "
                                                      "14:01-14:00+ 14:01-14:00+ 14:01-14:00+");
        // Day shifts get the whole day, 00:00 to 23:59. Friday's night shift ends its range at
        // 14:00 on Saturday, so Saturday's range starts at 14:01.
        QTest::newRow("days and a Friday night")
            << shifts({{0, "08:00", "17:00", false},
                       {1, "08:00", "17:00", false},
                       {2, "08:00", "17:00", false},
                       {3, "08:00", "17:00", false},
                       {4, "22:00", "06:00", true}})
            << true
            << QStringLiteral("00:00-23:59 00:00-23:59 00:00-23:59 00:00-23:59 "
                              "00:00-14:00+ 14:01-23:59 00:00-23:59");
        // With only day shifts, every day, working or free, gets 00:00 to 23:59.
        QTest::newRow("day shifts") << shifts({{0, "08:00", "17:00", false}, {4, "08:00", "17:00", false}})
                                    << true
                                    << QStringLiteral(
                                           "00:00-23:59 00:00-23:59 00:00-23:59 00:00-23:59 00:00-23:59 "
                                           "00:00-23:59 00:00-23:59");
        // A checked day with blank times makes determination fail and leaves every range blank.
        QTest::newRow("blank shifts")
            << shifts({{0, "", "", false}}) << false << QStringLiteral("- - - - - - -");
    }
    void rangeDetermination()
    {
        QFETCH(ExtendedScheduleForm, form);
        QFETCH(bool, ok);
        QFETCH(QString, ranges);
        // determineRanges fills the range fields of all days, and its result is compared with the
        // rendering.
        QCOMPARE(form.determineRanges(), ok);
        QCOMPARE(::ranges(form), ranges);
        // A successful determination must also pass validateRanges. The message is printed if it
        // does not.
        if (ok)
            QVERIFY2(form.validateRanges().ok(), qPrintable(form.validateRanges().message));
        else
            QCOMPARE(form.days[3].status, QStringLiteral("Información errónea"));
    }

    void manualRanges_data()
    {
        // Each row gives Tuesday's hand-written range begin, the expected message, and an optional
        // Monday begin.
        QTest::addColumn<QString>("tuesdayBegin");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("mondayBegin"); // empty: as determined
        const QString gap = QStringLiteral("Error: Entre el fin del día Lunes y el inicio del día Martes hay "
                                           "un espacio en tiempo que no ha sido "
                                           "cubierto.\r\n\r\nNo debe haber espacios vacíos entre rangos de "
                                           "días, la diferencia debe ser de un minuto.");
        // Monday's range ends at 14:00 on Tuesday. A Tuesday begin of 14:05 leaves four uncovered
        // minutes, 13:50 overlaps by ten, and 14:00 coincides; only 14:01, one minute later, is
        // accepted.
        QTest::newRow("gap") << "14:05" << gap << QString();
        QTest::newRow("overlap") << "13:50"
                                 << QStringLiteral(
                                        "Error: Se traslapan los rangos en el fin del día Lunes y el inicio "
                                        "del día Martes.\r\n\r\nNo deben traslaparse los rangos de días, la "
                                        "diferencia debe ser de un minuto.")
                                 << QString();
        QTest::newRow("same minute") << "14:00"
                                     << QStringLiteral(
                                            "Error: El fin del día Lunes y el inicio del día Martes es a la "
                                            "misma hora.\r\n\r\nNo deben igualarse las horas de finalización "
                                            "e inicio de rangos, la diferencia debe ser de un minuto.")
                                     << QString();
        QTest::newRow("one minute apart") << "14:01" << QString() << QString();
        // Monday's own checks come before the look at Tuesday's begin.
        QTest::newRow("Monday begin after its entry, Tuesday begin unreadable")
            << "14:xx"
            << QStringLiteral("Error: El rango inicial para el día Lunes está fuera de la hora de entrada.")
            << "23:00";
    }
    void manualRanges()
    {
        QFETCH(QString, tuesdayBegin);
        QFETCH(QString, message);
        QFETCH(QString, mondayBegin);
        ExtendedScheduleForm f = shifts({{0, "22:00", "06:00", true},
                                         {1, "22:00", "06:00", true},
                                         {2, "22:00", "06:00", true},
                                         {3, "22:00", "06:00", true},
                                         {4, "22:00", "06:00", true}});
        // The automatic ranges serve as the starting point. Clearing autoRanges makes checkForSave
        // take the edited begins as manual ranges.
        QVERIFY(f.determineRanges());
        f.autoRanges = false;
        f.days[1].rangeBegin = tuesdayBegin;
        if (!mondayBegin.isEmpty())
            f.days[0].rangeBegin = mondayBegin;
        const ScheduleProblem p = f.checkForSave();
        QCOMPARE(p.message, message);
        if (!p.ok()) {
            // Every boundary problem, even a gap found at Tuesday's begin, focuses Monday's
            // RangeBegin (day 0).
            QCOMPARE(p.field, ScheduleProblem::Field::RangeBegin);
            QCOMPARE(p.day, 0);
        }
    }

    void extendedFields()
    {
        // Monday is a night shift, and Tuesday is a day shift from 08:00 to 04:00 pm that mixes
        // 24-hour and 12-hour notation.
        ExtendedScheduleForm f = shifts({{0, "22:00", "06:00", true}, {1, "08:00", "04:00 pm", false}});
        f.meal = true;
        f.days[0].mealOut = QStringLiteral("02:00 am");
        f.days[0].mealIn = QStringLiteral("02:30 am");
        f.days[0].mealOutNext = f.days[0].mealInNext = true;
        // With the break by hours, mealOut is a duration: "00:45" is stored as 2700 seconds, and
        // the return box is not used.
        f.days[1].mealHor = true;
        f.days[1].mealOut = QStringLiteral("00:45");
        f.days[1].mealIn = QStringLiteral("01:00 pm"); // ignored with the break by hours
        QVERIFY2(f.checkForSave().ok(), qPrintable(f.checkForSave().message));
        ScheduleRecord r;
        // ExtraAnt is filled beforehand to show that applyTo nulls the overtime fields.
        r.ExtraAnt = true;
        QVERIFY(f.applyTo(r).ok());
        // Type 3 is the extended kind. DetRang records that the ranges were determined
        // automatically.
        QCOMPARE(r.Type, 3);
        QCOMPARE(r.DetRang, std::optional<bool>(true));
        QCOMPARE(r.ExtraAnt, std::nullopt);
        // N marks Monday's exit as being on the next day. The 02:00 am break is stored as 7200
        // seconds with its next-day flag NMS.
        QCOMPARE(r.days[0].N, std::optional<bool>(true));
        QCOMPARE(r.days[0].MS, std::optional<int>(2 * H));
        QCOMPARE(r.days[0].NMS, std::optional<bool>(true));
        // RN is true because Monday's range ends on Tuesday.
        QCOMPARE(r.days[0].RN, std::optional<bool>(true));
        QCOMPARE(r.days[1].MealHor, std::optional<bool>(true));
        QCOMPARE(r.days[1].MS, std::optional<int>(45 * 60));
        QCOMPARE(r.days[1].ME, std::nullopt);
        // "04:00 pm" becomes 16 * 3600 = 57600 seconds.
        QCOMPARE(r.days[1].S, std::optional<int>(16 * H));
        // Free days still carry their ranges.
        QCOMPARE(r.days[6].W, std::optional<bool>(false));
        // A free day has W false and no entry, but it still has a range begin and end.
        QVERIFY(r.days[6].RB.has_value());
        QVERIFY(r.days[6].RE.has_value());
        QCOMPARE(r.days[6].E, std::nullopt);

        // A break start without its end passes the checks but cannot be written: nothing changes.
        f.days[1].mealHor = false;
        f.days[1].mealIn.clear();
        f.days[1].mealOut = QStringLiteral("12:00 pm");
        QVERIFY(f.checkForSave().ok());
        ScheduleRecord before = r;
        // applyTo reports the problem and leaves the record untouched, so the whole record still
        // equals the copy taken before.
        const ScheduleProblem p = f.applyTo(r);
        QVERIFY(!p.ok());
        QVERIFY(p.message.startsWith(QStringLiteral("Error: ")));
        QCOMPARE(r, before);

        // Reading back: ranges as 12-hour times, break by hours as 24-hour.
        const ExtendedScheduleForm back = ExtendedScheduleForm::fromRecord(before);
        QCOMPARE(back.days[1].mealOut, QStringLiteral("00:45"));
        QVERIFY(back.days[1].mealHor);
        QCOMPARE(back.days[0].entry, QStringLiteral("10:00 pm"));
        // Monday has no night shift before it, so its range starts at midnight, shown as "12:00
        // am". It ends at 07:00 am, halfway between the 06:00 exit and Tuesday's 08:00 entry.
        QCOMPARE(back.days[0].rangeBegin, QStringLiteral("12:00 am"));
        QCOMPARE(back.days[0].rangeEnd, QStringLiteral("07:00 am"));
        QVERIFY(back.days[0].mealOutNext);
        // autoRanges comes back true from DetRang.
        QVERIFY(back.autoRanges);

        // A night shift turned into a day shift: the next-day break boxes, still ticked but
        // disabled, are stored false.
        ExtendedScheduleForm day = shifts({{0, "08:00", "05:00 pm", false}});
        day.meal = true;
        day.days[0].mealOut = QStringLiteral("12:00 pm");
        day.days[0].mealIn = QStringLiteral("01:00 pm");
        day.days[0].mealOutNext = day.days[0].mealInNext = true;
        QVERIFY2(day.checkForSave().ok(), qPrintable(day.checkForSave().message));
        ScheduleRecord dr;
        QVERIFY(day.applyTo(dr).ok());
        // The exit is on the same day, so N is false and both break flags are stored false even
        // though they were ticked.
        QCOMPARE(dr.days[0].N, std::optional<bool>(false));
        QCOMPARE(dr.days[0].NMS, std::optional<bool>(false));
        QCOMPARE(dr.days[0].NME, std::optional<bool>(false));
    }

    // ---- storage ----
    void roundTrip_data() { engines(); }
    void roundTrip()
    {
        // Each engine row gets its own installation with the two divisions.
        openEngine();
        ScriptedPrompter prompter;
        // Schedules reports its messages through the prompter and asks it for confirmations.
        Schedules schedules(prompter);
        // Every column set to a value that is not its default.
        ScheduleRecord r;
        r.Name = QStringLiteral("Todo");
        r.Type = 3;
        r.SMeal = true;
        r.DetRang = false;
        r.MissES = 4;
        r.MissEX = 5;
        r.MissRE = 3;
        r.MissHR = 2;
        r.Tol = 7 * 60;
        r.MTol = 59 * 60;
        // Each day gets different values. For day 2: E = 3 * 3600 + 300 = 11100, S = 12 * 3600 +
        // 3540 = 46740, RB = 120 and RE = 86340 - 120 = 86220.
        for (int i = 0; i < 7; ++i) {
            auto& d = r.days[size_t(i)];
            d.W = i % 2 == 0;
            d.Hor = i % 3 == 0;
            d.E = (i + 1) * H + 5 * 60;
            d.S = (i + 10) * H + 59 * 60;
            d.MS = (i + 2) * H;
            d.ME = (i + 3) * H + 30 * 60;
            d.N = i % 2 == 1;
            d.NMS = true;
            d.NME = false;
            d.MealHor = i == 4;
            d.Opc = i == 6;
            d.RB = i * 60;
            d.RE = 23 * H + 59 * 60 - i * 60;
            d.RN = i < 3;
        }
        r.HoFrom = QDate(2024, 3, 1);
        r.HoTo = QDate(2024, 3, 31);
        r.ExtraMeal = true;
        r.ExtraAnt = false;
        r.ExtraDesp = true;
        r.ExtraFest = false;
        r.ExtraMin = H;
        r.ExtraMax = 2 * H + 15 * 60;
        // Saving a record with no ID inserts it under division 1 and writes the new ID back into
        // r.
        QVERIFY(schedules.save(r, 1).isSaved());
        QVERIFY(r.ID > 0);
        ScheduleRecord back;
        QVERIFY(schedules.load(r.ID, back));
        // A load equal to the saved record shows that every column round-trips.
        QCOMPARE(back, r);

        // The analysis reads the same meaning from the row.
        QHash<int, analysis::Schedule> read;
        QString error;
        // CatalogReader reads the same table through the shared connection and keeps each schedule
        // under its ID.
        QSqlDatabase db = storage::Database::connection();
        QVERIFY2(analysis::CatalogReader::loadSchedules(db, read, error), qPrintable(error));
        const analysis::Schedule& a = read.value(r.ID);
        QCOMPARE(a.Type, 3);
        QCOMPARE(a.Tol, 7 * 60);
        QCOMPARE(a.days[2].E, r.days[2].E);
        // Day 1 has N true (i is odd), so its stored NMS true is kept.
        QCOMPARE(a.days[1].N, true);
        // Next-day break flags stored on a day without a next-day exit read as false.
        QCOMPARE(a.days[1].NMS, true);
        QCOMPARE(a.days[0].NMS, false);
        QCOMPARE(a.days[4].MealHor, true);
        QCOMPARE(a.HoTo, QDate(2024, 3, 31));
        QCOMPARE(a.ExtraMax, r.ExtraMax);

        // Modifying writes nulls where the record has them.
        ScheduleRecord blank;
        // Keeping r's ID makes this save update the existing row.
        blank.ID = r.ID;
        blank.Name = QStringLiteral("Vacío");
        blank.Type = 2;
        // The ID is unchanged after the update, and the record loaded back matches the mostly
        // empty record, so the earlier values were overwritten with nulls.
        QVERIFY(schedules.save(blank, 1).isSaved());
        QCOMPARE(blank.ID, r.ID);
        QVERIFY(schedules.load(r.ID, back));
        QCOMPARE(back, blank);
        // Emp is the division passed to save.
        QCOMPARE(back.Emp, 1);
        // Successful saves show nothing to the user.
        QVERIFY(prompter.entries.isEmpty());
    }

    void names_data() { engines(); }
    void names()
    {
        openEngine();
        ScriptedPrompter prompter;
        Schedules schedules(prompter);
        ScheduleRecord a;
        // Leading and trailing spaces are trimmed on save, and the trimmed name is written back
        // into the record.
        a.Name = QStringLiteral("  Turno Ñandú ");
        a.Type = 1;
        QVERIFY(schedules.save(a, 1).isSaved());
        QCOMPARE(a.Name, QStringLiteral("Turno Ñandú"));
        ScheduleRecord ot;
        ot.Name = QStringLiteral("turno ñandú"); // ñ and ú are compared as typed
        ot.Type = 4;
        // This name differs from the first only in the case of T and Ñ, and it is accepted. The
        // duplicate check does not fold Ñ to ñ.
        QVERIFY(schedules.save(ot, 1).isSaved());
        ScheduleRecord dup;
        dup.Name = QStringLiteral("TURNO Ñandú");
        dup.Type = 4; // another kind does not matter
        // "TURNO Ñandú" differs from "Turno Ñandú" only in ASCII case, so it is refused as a
        // duplicate. The focus is on Name, a warning is shown and dup keeps ID 0.
        QCOMPARE(schedules.save(dup, 1).focus, ScheduleProblem::Field::Name);
        QCOMPARE(prompter.texts(),
                 QStringList{QStringLiteral("Error: Ya existe un horario con el nombre seleccionado.")});
        QCOMPARE(prompter.entries.first().kind, QStringLiteral("warning"));
        QCOMPARE(dup.ID, 0);
        // Another division may use it.
        QVERIFY(schedules.save(dup, 2).isSaved());
        // Renaming to its own name (other case) is accepted; to another schedule's name is not.
        a.Name = QStringLiteral("turno Ñandú");
        // The new name clashes with no other schedule; its own row is excluded from the check.
        QVERIFY(schedules.save(a, 1).isSaved());
        ot.Name = QStringLiteral("TURNO ÑANDÚ");
        // "TURNO ÑANDÚ" differs from "turno Ñandú" in ú versus Ú, so it is not taken as the same
        // name.
        QVERIFY(schedules.save(ot, 1).isSaved());
        ot.Name = QStringLiteral("Turno Ñandú");
        // "Turno Ñandú" now matches the first schedule's "turno Ñandú" under ASCII case folding
        // and is refused.
        QCOMPARE(schedules.save(ot, 1).focus, ScheduleProblem::Field::Name);
        // An apostrophe is just a character.
        ScheduleRecord q;
        q.Name = QStringLiteral("O'Brien");
        q.Type = 1;
        // The apostrophe goes through the save without breaking the query.
        QVERIFY(schedules.save(q, 1).isSaved());

        QList<catalogs::ScheduleListRow> rows;
        // The Working listing of division 1 holds only its two type-1 schedules, and the one with
        // the apostrophe comes first.
        QVERIFY(schedules.list(1, Schedules::Listing::Working, rows));
        QCOMPARE(rows.size(), 2);
        QCOMPARE(rows[0].Name, QStringLiteral("O'Brien"));
        // The Overtime listing holds only type-4 rows. Each division has one.
        QVERIFY(schedules.list(1, Schedules::Listing::Overtime, rows));
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows[0].Type, 4);
        QVERIFY(schedules.list(2, Schedules::Listing::Overtime, rows));
        QCOMPARE(rows.size(), 1);

        // A database failure: the overtime editor shows it as a warning, the others as an error.
        QVERIFY(m_inst->exec("ALTER TABLE Horario RENAME TO HorarioOff"));
        prompter.clear();
        ScheduleRecord lost;
        lost.Name = QStringLiteral("Perdido");
        lost.Type = 4;
        // The type-4 failure is shown as a warning and the type-1 failure as an error. Both texts
        // start with "Error: ".
        QCOMPARE(schedules.save(lost, 1).status, SaveStatus::Failed);
        lost.Type = 1;
        QCOMPARE(schedules.save(lost, 1).status, SaveStatus::Failed);
        QCOMPARE(prompter.entries.size(), 2);
        QCOMPARE(prompter.entries[0].kind, QStringLiteral("warning"));
        QCOMPARE(prompter.entries[1].kind, QStringLiteral("error"));
        QVERIFY(prompter.entries[0].text.startsWith(QStringLiteral("Error: ")));
    }

    void remove_data() { engines(); }
    void remove()
    {
        openEngine();
        ScriptedPrompter prompter;
        Schedules schedules(prompter);
        // One working schedule and one overtime schedule are created in division 1.
        ScheduleRecord normal;
        normal.Name = QStringLiteral("Diurno");
        normal.Type = 1;
        ScheduleRecord extra;
        extra.Name = QStringLiteral("Extra");
        extra.Type = 4;
        QVERIFY(schedules.save(normal, 1).isSaved());
        QVERIFY(schedules.save(extra, 1).isSaved());
        // Employees of any division count; the overtime schedule alone is enough.
        QVERIFY(m_inst->exec("INSERT INTO Emplea (ID, Emp, Normal) VALUES ('000000000000001', 1, ?)",
                             {normal.ID}));
        // This employee's Normal column holds 99, which matches neither schedule, so it counts
        // toward the overtime schedule alone.
        QVERIFY(m_inst->exec(
            "INSERT INTO Emplea (ID, Emp, Normal, Extra) VALUES ('000000000000002', 2, 99, ?)", {extra.ID}));
        QVERIFY(m_inst->exec("INSERT INTO Emplea (ID, Emp, Normal) VALUES ('000000000000003', 2, ?)",
                             {normal.ID}));

        const catalogs::ScheduleListRow n{normal.ID, normal.Name, 1};
        const catalogs::ScheduleListRow x{extra.ID, extra.Name, 4};
        // The prompter has no scripted answer, so the confirmation is declined. Nothing else is
        // shown and nothing is removed.
        QCOMPARE(schedules.remove(n), RemoveOutcome::Declined);
        QCOMPARE(prompter.texts(),
                 QStringList{QStringLiteral("Está usted seguro en eliminar el horario Diurno?")});
        prompter.clear();
        // Each answer serves one confirmation, so a fresh true is queued before every remove.
        prompter.answers = {true};
        QCOMPARE(schedules.remove(n), RemoveOutcome::Refused);
        QCOMPARE(prompter.entries.last().kind, QStringLiteral("warning"));
        // The count covers employees in both divisions: one in division 1 and one in division 2.
        QCOMPARE(prompter.entries.last().text,
                 QStringLiteral("No es posible eliminar el horario Diurno.\r\nEstá asignado a 2 empleados."));
        prompter.answers = {true};
        // The overtime schedule is referenced only through the Extra column, and that is enough to
        // refuse.
        QCOMPARE(schedules.remove(x), RemoveOutcome::Refused);
        QCOMPARE(prompter.entries.last().text,
                 QStringLiteral("No es posible eliminar el horario Extra.\r\nEstá asignado a 1 empleados."));

        // With no employees left, the confirmed removal goes through.
        QVERIFY(m_inst->exec("DELETE FROM Emplea"));
        prompter.answers = {true};
        QCOMPARE(schedules.remove(x), RemoveOutcome::Removed);
        ScheduleRecord gone;
        prompter.clear();
        // Loading the removed ID fails and shows exactly one message, while the other schedule
        // still loads.
        QVERIFY(!schedules.load(extra.ID, gone));
        QCOMPARE(prompter.entries.size(), 1);
        QVERIFY(schedules.load(normal.ID, gone));
    }
};

// Runs the tests without a GUI application. The moc include is needed because the Q_OBJECT class
// is defined in this .cpp file.
QTEST_GUILESS_MAIN(TestSchedules)
#include "tst_schedules.moc"
