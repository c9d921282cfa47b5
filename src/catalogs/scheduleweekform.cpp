/*
 * Holds the logic the normal and extended editors share: reading, writing and checking the name,
 * meal, missing-event and tolerance fields, and a day's times. A kind's validate calls
 * checkFields, then the week loops, then checkShiftOrder on each shift. Its fromRecord and applyTo
 * call readFields or writeFields, then readDay or writeDay for each day, and add the break
 * themselves when those return true.
 */
#include "scheduleweekform.h"

#include "catalognames.h"

#include "core/timehelpers.h"

namespace marcora::catalogs {

using Field = ScheduleProblem::Field;
using Page = ScheduleProblem::Page;

void WeekScheduleFields::readFields(const ScheduleRecord& rec, core::PunchPolicy lastES,
                                    core::PunchPolicy lastEX)
{
    name = rec.Name;
    // A null meal flag reads as having a break.
    meal = rec.SMeal.value_or(true);
    // A stored code is taken only when it names a known policy no higher than `last`; otherwise
    // target keeps its default.
    auto code = [](const std::optional<int>& v, core::PunchPolicy last, int& target) {
        const auto p = v ? core::fromInt<core::PunchPolicy>(*v) : std::nullopt;
        if (p && core::toInt(*p) <= core::toInt(last))
            target = *v;
    };
    code(rec.MissES, lastES, missES);
    code(rec.MissEX, lastEX, missEX);
    if (rec.MissRE && core::fromInt<core::MealPolicy>(*rec.MissRE))
        missRE = *rec.MissRE;
    if (rec.MissHR && core::fromInt<core::HoursPolicy>(*rec.MissHR))
        missHR = *rec.MissHR;
    // Tolerances are stored as seconds of a time 00:mm; dividing by 60 and taking mod 60 gives the
    // minutes, e.g. 600 seconds shows as "10".
    if (rec.Tol)
        tolerance = QString::number(*rec.Tol / 60 % 60);
    if (rec.MTol)
        mealTolerance = QString::number(*rec.MTol / 60 % 60);
}

void WeekScheduleFields::writeFields(ScheduleRecord& rec, int type) const
{
    rec.Type = type;
    rec.Name = name.trimmed();
    rec.SMeal = meal;
    rec.MissES = missES;
    rec.MissEX = missEX;
    rec.MissRE = missRE;
    rec.MissHR = missHR;
    // The tolerance text is expected to have passed checkFields; "10" becomes 600 seconds.
    rec.Tol = schedule::toleranceSeconds(tolerance);
    // Without a break, the meal tolerance is nulled rather than stored.
    rec.MTol = meal ? std::optional<int>(schedule::toleranceSeconds(mealTolerance)) : std::nullopt;
    // These kinds do not use the overtime-window columns, so they are cleared.
    rec.HoFrom = rec.HoTo = QDate();
    rec.ExtraMeal = rec.ExtraAnt = rec.ExtraDesp = rec.ExtraFest = std::nullopt;
    rec.ExtraMin = rec.ExtraMax = std::nullopt;
}

ScheduleProblem WeekScheduleFields::checkFields(Page namePage) const
{
    const QString tol = tolerance.trimmed();
    const QString mtol = mealTolerance.trimmed();
    if (name.trimmed().isEmpty())
        return {QStringLiteral("Error: Suministre un nombre corto para el horario."), Field::Name, -1,
                namePage};
    if (hasControlChars(name))
        return {controlCharsMessage(), Field::Name, -1, namePage};
    // All emptiness checks come before the numeric checks, and those before the 0 to 59 ranges, so
    // the message shown is the first problem in that order.
    if (tol.isEmpty())
        return {QStringLiteral("Error: Suministre un valor para la tolerancia."), Field::Tolerance, -1,
                Page::Tolerance};
    // The meal tolerance is checked only when the schedule has a break.
    if (meal && mtol.isEmpty())
        return {QStringLiteral("Error: Suministre un valor para la tolerancia de entrada de comida."),
                Field::MealTolerance, -1, Page::Tolerance};
    if (!core::IsValidInteger(tol))
        return {QStringLiteral("Error: Suministre un valor numérico para la tolerancia."), Field::Tolerance,
                -1, Page::Tolerance};
    if (meal && !core::IsValidInteger(mtol))
        return {
            QStringLiteral("Error: Suministre un valor numérico para la tolerancia de regreso de comida."),
            Field::MealTolerance, -1, Page::Tolerance};
    // The integer check above ensures that toInt parses this text.
    const int t = tol.toInt();
    if (t < 0 || t > 59)
        return {QStringLiteral("Error: Suministre un valor entre 0 y 59 minutos para la tolerancia."),
                Field::Tolerance, -1, Page::Tolerance};
    if (meal) {
        const int m = mtol.toInt();
        if (m < 0 || m > 59)
            return {QStringLiteral("Error: Suministre un valor entre 0 y 59 minutos para la tolerancia de "
                                   "regreso de comida."),
                    Field::MealTolerance, -1, Page::Tolerance};
    }
    return {};
}

namespace schedule {

QString timeMessage()
{
    return QStringLiteral("Error: Suministre un valor válido de tiempo (hh:mm am-pm) para el campo de tiempo "
                          "seleccionado.");
}

int toleranceSeconds(const QString& text)
{
    // The text is trimmed before toInt; text that does not parse gives 0, so 0 seconds.
    return text.trimmed().toInt() * 60;
}

ScheduleProblem checkDayTimes(const WeekDayForm& d, int i, Page page)
{
    if (!core::IsValidTime(d.entry))
        return {timeMessage(), Field::Entry, i, page};
    // A day counted by hours has no exit, so only its entry, the length, is checked.
    if (!d.hor && !core::IsValidTime(d.exit))
        return {timeMessage(), Field::Exit, i, page};
    return {};
}

ScheduleProblem checkShiftOrder(const ShiftTimes& t, int i, const QString& day, Page page)
{
    auto fail = [&](const char* before, const char* after) {
        return ScheduleProblem{QStringLiteral("Error: ") + QString::fromUtf8(before) + day +
                                   QString::fromUtf8(after),
                               Field::Entry, i, page};
    };
    // Equal times are rejected separately, with their own message; every failure focuses the day's
    // entry box.
    if (t.entry > t.exit)
        return fail("La hora de entrada el ", " es después de la hora de salida.");
    if (t.entry == t.exit)
        return fail("La hora de entrada el ", " es igual a la hora de salida.");
    // Without both break ends, only entry against exit is checked.
    if (!t.mealOut || !t.mealIn)
        return {};
    const int ms = *t.mealOut;
    const int me = *t.mealIn;
    if (ms > me)
        return fail("La hora de salida a comer el ", " es después de la hora de regreso de comida.");
    if (ms == me)
        return fail("La hora de salida a comer el ", " es igual a la hora de regreso de comida.");
    // The break must lie strictly inside the shift: entry 08:00, break 13:00 to 14:00 and exit
    // 17:00 pass, but a break starting at 08:00 fails.
    if (t.entry > ms)
        return fail("La hora de salida a comer el ", " es antes de la hora de entrada.");
    if (t.entry == ms)
        return fail("La hora de salida a comer el ", " es igual a la hora de entrada.");
    if (me > t.exit)
        return fail("La hora de regreso de comida el ", " es mayor a la hora de salida.");
    if (me == t.exit)
        return fail("La hora de regreso de comida el ", " es igual a la hora de salida.");
    return {};
}

bool readDay(const ScheduleDayRecord& r, WeekDayForm& d)
{
    // A null or false W means a day off; d is left as given.
    if (!r.W.value_or(false))
        return false;
    d.checked = true;
    d.hor = r.Hor.value_or(false);
    d.opc = r.Opc.value_or(false);
    // A day counted by hours shows its length as 24-hour text and returns false, so no break is
    // read.
    if (d.hor) {
        if (r.E)
            d.entry = format24(*r.E);
        return false;
    }
    if (r.E)
        d.entry = clockText(*r.E);
    if (r.S)
        d.exit = clockText(*r.S);
    return true;
}

bool writeDay(const WeekDayForm& d, ScheduleDayRecord& r)
{
    r.W = d.checked;
    // A day off clears its times and flags; the next-day and range columns are left for the kind
    // to handle.
    if (!d.checked) {
        r.E = r.S = r.MS = r.ME = std::nullopt;
        r.Hor = r.Opc = std::nullopt;
        return false;
    }
    r.Hor = d.hor;
    r.E = core::ParseTime(d.entry);
    r.Opc = d.opc;
    // A day counted by hours stores only its length in E; S is left as the row held it.
    if (d.hor)
        return false;
    r.S = core::ParseTime(d.exit);
    return true;
}

} // namespace schedule

} // namespace marcora::catalogs
