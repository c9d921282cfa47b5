#include "schedulenormalform.h"

#include "catalognames.h"

#include "core/timehelpers.h"

namespace marcora::catalogs {

using Field = ScheduleProblem::Field;
using Page = ScheduleProblem::Page;

namespace schedule {

QString timeMessage()
{
    return QStringLiteral("Error: Suministre un valor válido de tiempo (hh:mm am-pm) para el campo de tiempo "
                          "seleccionado.");
}

ScheduleProblem checkNameAndTolerances(const QString& name, bool meal, const QString& tolerance,
                                       const QString& mealTolerance, Page namePage)
{
    const QString tol = tolerance.trimmed();
    const QString mtol = mealTolerance.trimmed();
    if (name.trimmed().isEmpty())
        return {QStringLiteral("Error: Suministre un nombre corto para el horario."), Field::Name, -1,
                namePage};
    if (hasControlChars(name))
        return {controlCharsMessage(), Field::Name, -1, namePage};
    if (tol.isEmpty())
        return {QStringLiteral("Error: Suministre un valor para la tolerancia."), Field::Tolerance, -1,
                Page::Tolerance};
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

int toleranceSeconds(const QString& text)
{
    return text.trimmed().toInt() * 60;
}

} // namespace schedule

NormalScheduleForm NormalScheduleForm::defaults()
{
    NormalScheduleForm f;
    for (int i = 0; i < 5; ++i)
        f.days[size_t(i)].checked = true;
    return f;
}

NormalScheduleForm NormalScheduleForm::fromRecord(const ScheduleRecord& rec)
{
    NormalScheduleForm f = defaults();
    f.name = rec.Name;
    f.meal = rec.SMeal.value_or(true);
    auto code = [](const std::optional<int>& v, int lo, int hi, int& target) {
        if (v && *v >= lo && *v <= hi)
            target = *v;
    };
    code(rec.MissES, 1, 3, f.missES);
    code(rec.MissEX, 1, 4, f.missEX);
    if (rec.MissRE && (*rec.MissRE == 1 || *rec.MissRE == 3))
        f.missRE = *rec.MissRE;
    code(rec.MissHR, 1, 3, f.missHR);
    if (rec.Tol)
        f.tolerance = QString::number(*rec.Tol / 60 % 60);
    if (rec.MTol)
        f.mealTolerance = QString::number(*rec.MTol / 60 % 60);
    for (int i = 0; i < 7; ++i) {
        const ScheduleDayRecord& r = rec.days[size_t(i)];
        Day& d = f.days[size_t(i)];
        d = Day{};
        if (!r.W.value_or(false))
            continue;
        d.checked = true;
        d.hor = r.Hor.value_or(false);
        d.opc = r.Opc.value_or(false);
        if (d.hor) {
            if (r.E)
                d.entry = schedule::format24(*r.E);
            continue;
        }
        if (r.E)
            d.entry = schedule::format12(*r.E);
        if (r.S)
            d.exit = schedule::format12(*r.S);
        if (f.meal) {
            if (r.MS)
                d.mealOut = schedule::format12(*r.MS);
            if (r.ME)
                d.mealIn = schedule::format12(*r.ME);
        }
    }
    return f;
}

ScheduleProblem NormalScheduleForm::validate() const
{
    if (auto p = schedule::checkNameAndTolerances(name, meal, tolerance, mealTolerance, Page::None); !p.ok())
        return p;
    bool any = false;
    for (const Day& d : days)
        any = any || d.checked;
    if (!any)
        return {
            QStringLiteral("Error: Necesita seleccionar cuando menos un día de la semana como laborable.."),
            Field::Day, 0, Page::None};

    for (int i = 0; i < 7; ++i) {
        const Day& d = days[size_t(i)];
        if (!d.checked)
            continue;
        if (!core::IsValidTime(d.entry))
            return {schedule::timeMessage(), Field::Entry, i, Page::None};
        if (d.hor)
            continue;
        if (!core::IsValidTime(d.exit))
            return {schedule::timeMessage(), Field::Exit, i, Page::None};
        if (meal && (!schedule::isBlank(d.mealOut) || !schedule::isBlank(d.mealIn))) {
            if (!core::IsValidTime(d.mealOut))
                return {schedule::timeMessage(), Field::MealOut, i, Page::None};
            if (!core::IsValidTime(d.mealIn))
                return {schedule::timeMessage(), Field::MealIn, i, Page::None};
        }
    }

    for (int i = 0; i < 7; ++i) {
        const Day& d = days[size_t(i)];
        if (!d.checked || d.hor)
            continue;
        const QString day = schedule::dayName(i);
        auto fail = [&](const QString& text) {
            return ScheduleProblem{QStringLiteral("Error: ") + text, Field::Entry, i, Page::None};
        };
        const int e = *core::ParseTime(d.entry);
        const int s = *core::ParseTime(d.exit);
        if (e > s)
            return fail(QStringLiteral("La hora de entrada el ") + day +
                        QStringLiteral(" es después de la hora de salida."));
        if (e == s)
            return fail(QStringLiteral("La hora de entrada el ") + day +
                        QStringLiteral(" es igual a la hora de salida."));
        if (!meal || schedule::isBlank(d.mealOut) || schedule::isBlank(d.mealIn))
            continue;
        const int ms = *core::ParseTime(d.mealOut);
        const int me = *core::ParseTime(d.mealIn);
        if (ms > me)
            return fail(QStringLiteral("La hora de salida a comer el ") + day +
                        QStringLiteral(" es después de la hora de regreso de comida."));
        if (ms == me)
            return fail(QStringLiteral("La hora de salida a comer el ") + day +
                        QStringLiteral(" es igual a la hora de regreso de comida."));
        if (e > ms)
            return fail(QStringLiteral("La hora de salida a comer el ") + day +
                        QStringLiteral(" es antes de la hora de entrada."));
        if (e == ms)
            return fail(QStringLiteral("La hora de salida a comer el ") + day +
                        QStringLiteral(" es igual a la hora de entrada."));
        if (me > s)
            return fail(QStringLiteral("La hora de regreso de comida el ") + day +
                        QStringLiteral(" es mayor a la hora de salida."));
        if (me == s)
            return fail(QStringLiteral("La hora de regreso de comida el ") + day +
                        QStringLiteral(" es igual a la hora de salida."));
    }
    return {};
}

void NormalScheduleForm::applyTo(ScheduleRecord& rec) const
{
    rec.Type = 1;
    rec.Name = name.trimmed();
    rec.SMeal = meal;
    rec.MissES = missES;
    rec.MissEX = missEX;
    rec.MissRE = missRE;
    rec.MissHR = missHR;
    rec.Tol = schedule::toleranceSeconds(tolerance);
    rec.MTol = meal ? std::optional<int>(schedule::toleranceSeconds(mealTolerance)) : std::nullopt;
    for (int i = 0; i < 7; ++i) {
        const Day& d = days[size_t(i)];
        ScheduleDayRecord& r = rec.days[size_t(i)];
        r.W = d.checked;
        if (!d.checked) {
            r.E = r.S = r.MS = r.ME = std::nullopt;
            r.Hor = r.Opc = std::nullopt;
        } else {
            r.Hor = d.hor;
            r.E = core::ParseTime(d.entry);
            r.Opc = d.opc;
            if (!d.hor) {
                r.S = core::ParseTime(d.exit);
                if (meal && !schedule::isBlank(d.mealOut) && !schedule::isBlank(d.mealIn)) {
                    r.MS = core::ParseTime(d.mealOut);
                    r.ME = core::ParseTime(d.mealIn);
                } else {
                    r.MS = r.ME = std::nullopt;
                }
            }
        }
        r.N = r.NMS = r.NME = std::nullopt;
        r.RB = r.RE = std::nullopt;
        r.RN = std::nullopt;
    }
    rec.HoFrom = rec.HoTo = QDate();
    rec.ExtraMeal = rec.ExtraAnt = rec.ExtraDesp = rec.ExtraFest = std::nullopt;
    rec.ExtraMin = rec.ExtraMax = std::nullopt;
    rec.DetRang = std::nullopt;
}

} // namespace marcora::catalogs
