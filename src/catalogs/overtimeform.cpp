/*
 * Converts between the overtime schedule editor (type 4) and a ScheduleRecord. defaults or
 * fromRecord fill the form, and validate returns the first problem together with the field to
 * focus. applyTo writes the form back into the record. An empty ScheduleProblem from validate
 * means the form may be applied, so validate is meant to run before applyTo.
 */
#include "overtimeform.h"

#include "catalognames.h"

#include "core/timehelpers.h"

namespace marcora::catalogs {

using Field = ScheduleProblem::Field;

OvertimeForm OvertimeForm::defaults(const QDate& today)
{
    OvertimeForm f;
    f.from = f.to = today;
    return f;
}

OvertimeForm OvertimeForm::fromRecord(const ScheduleRecord& rec, const QDate& today)
{
    // Starting from defaults means today's date stays in place for any record date that is not
    // valid.
    OvertimeForm f = defaults(today);
    f.name = rec.Name;
    if (rec.HoFrom.isValid())
        f.from = rec.HoFrom;
    if (rec.HoTo.isValid())
        f.to = rec.HoTo;
    f.ant = rec.ExtraAnt.value_or(false);
    f.desp = rec.ExtraDesp.value_or(false);
    f.meal = rec.ExtraMeal.value_or(false);
    f.fest = rec.ExtraFest.value_or(false);
    // A zero limit is the same as none.
    if (rec.ExtraMin && *rec.ExtraMin / 60 != 0) {
        f.minOn = true;
        f.minText = schedule::format24(*rec.ExtraMin);
    }
    if (rec.ExtraMax && *rec.ExtraMax / 60 != 0) {
        f.maxOn = true;
        f.maxText = schedule::format24(*rec.ExtraMax);
    }
    return f;
}

ScheduleProblem OvertimeForm::validate() const
{
    const QString time = QStringLiteral(
        "Error: Suministre un valor válido de tiempo (hh:mm) para el campo de tiempo seleccionado.");
    if (name.trimmed().isEmpty())
        return {QStringLiteral("Error: Suministre un nombre corto para el horario de tiempo extra."),
                Field::Name,
                -1,
                {}};
    if (hasControlChars(name))
        return {controlCharsMessage(), Field::Name, -1, {}};
    if (!ant && !desp && !meal && !fest)
        return {QStringLiteral(
                    "Error: Necesita seleccionar cuando menos un tipo de autorización para tiempo extra."),
                Field::OvertimeFlags,
                -1,
                {}};
    if (minOn && !core::IsValidTime(minText))
        return {time, Field::MinLimit, -1, {}};
    if (maxOn && !core::IsValidTime(maxText))
        return {time, Field::MaxLimit, -1, {}};
    // This is reached only when both texts passed IsValidTime just above. Equal limits, such as
    // 02:00 and 02:00, are refused as well.
    if (minOn && maxOn && *core::ParseTime(minText) >= *core::ParseTime(maxText))
        return {QStringLiteral(
                    "Error: El límite de tiempo superior es superior o igual al límite de tiempo inferior."),
                Field::MinLimit,
                -1,
                {}};
    // A period whose start and end fall on the same day passes; only a reversed period is refused.
    if (to < from)
        return {
            QStringLiteral("Error: La fecha de finalización del período es superior a la fecha de inicio."),
            Field::DateFrom,
            -1,
            {}};
    return {};
}

void OvertimeForm::applyTo(ScheduleRecord& rec) const
{
    // Type 4 is written whatever type the record held before.
    rec.Type = 4;
    rec.Name = name.trimmed();
    rec.HoFrom = from;
    rec.HoTo = to;
    rec.ExtraAnt = ant;
    rec.ExtraDesp = desp;
    rec.ExtraMeal = meal;
    rec.ExtraFest = fest;
    rec.ExtraMin = minOn ? core::ParseTime(minText) : std::nullopt;
    rec.ExtraMax = maxOn ? core::ParseTime(maxText) : std::nullopt;
    // Clears the fields that other schedule types use, and every day's entries, so a record edited
    // here keeps none of them.
    rec.MissES = rec.MissRE = std::nullopt;
    rec.Tol = rec.MTol = std::nullopt;
    rec.SMeal = std::nullopt;
    for (ScheduleDayRecord& r : rec.days) {
        r.W = std::nullopt;
        r.E = r.S = r.MS = r.ME = std::nullopt;
    }
}

} // namespace marcora::catalogs
