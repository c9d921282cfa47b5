/*
 * Converts between a stored schedule row and the by-hours editor's fields, and checks what was
 * typed. fromRecord fills the name, the missing-hours choice and each day's length. validate stops
 * at the first failed check. applyTo marks the row as type 2, stores hour lengths only for checked
 * days and nulls every column the other kinds use.
 */
#include "schedulehoursform.h"

#include "catalognames.h"

#include "core/domainkinds.h"
#include "core/timehelpers.h"

namespace marcora::catalogs {

using Field = ScheduleProblem::Field;

HoursScheduleForm HoursScheduleForm::fromRecord(const ScheduleRecord& rec)
{
    HoursScheduleForm f;
    f.name = rec.Name;
    // Older rows kept the choice in MissES.
    const std::optional<int> stored = rec.MissHR ? rec.MissHR : rec.MissES;
    // An unknown stored code gives no policy, so the choice falls back to CalculatePairs.
    const auto policy = stored ? core::fromInt<core::HoursPolicy>(*stored) : std::nullopt;
    f.missHR = core::toInt(policy.value_or(core::HoursPolicy::CalculatePairs));
    for (int i = 0; i < 7; ++i) {
        const ScheduleDayRecord& r = rec.days[size_t(i)];
        f.checked[size_t(i)] = r.W.value_or(false);
        // A day that is not worked, or has no stored length, shows an empty box; a length shows as
        // 24-hour hh:mm, e.g. 5400 seconds gives "01:30".
        f.hours[size_t(i)] = f.checked[size_t(i)] && r.E ? schedule::format24(*r.E) : QString();
    }
    return f;
}

ScheduleProblem HoursScheduleForm::validate() const
{
    if (name.trimmed().isEmpty())
        return {QStringLiteral("Error: Suministre un nombre corto para el horario."), Field::Name, -1, {}};
    if (hasControlChars(name))
        return {controlCharsMessage(), Field::Name, -1, {}};
    bool any = false;
    for (bool c : checked)
        any = any || c;
    if (!any)
        return {
            QStringLiteral("Error: Necesita seleccionar cuando menos un día de la semana como laborable.."),
            Field::Day,
            0,
            {}};
    // Only checked days must hold a valid time; the index of the first bad one tells the editor
    // which box takes the focus.
    for (int i = 0; i < 7; ++i)
        if (checked[size_t(i)] && !core::IsValidTime(hours[size_t(i)]))
            return {
                QStringLiteral("Error: Suministre un valor válido de tiempo (hh:mm) para el campo de tiempo "
                               "seleccionado."),
                Field::Entry,
                i,
                {}};
    return {};
}

void HoursScheduleForm::applyTo(ScheduleRecord& rec) const
{
    rec.Type = 2;
    rec.Name = name.trimmed();
    // MissES is emptied because the choice is now kept in MissHR alone.
    rec.MissES = std::nullopt;
    rec.MissHR = missHR;
    rec.MissRE = std::nullopt;
    rec.Tol = rec.MTol = std::nullopt;
    rec.DetRang = rec.SMeal = std::nullopt;
    rec.HoFrom = rec.HoTo = QDate();
    rec.ExtraMeal = rec.ExtraAnt = rec.ExtraDesp = rec.ExtraFest = std::nullopt;
    rec.ExtraMin = rec.ExtraMax = std::nullopt;
    for (int i = 0; i < 7; ++i) {
        ScheduleDayRecord& r = rec.days[size_t(i)];
        r.W = checked[size_t(i)];
        // An unchecked day stores no length, even if its box still held text.
        r.E = checked[size_t(i)] ? core::ParseTime(hours[size_t(i)]) : std::nullopt;
        r.S = r.MS = r.ME = r.RB = r.RE = std::nullopt;
        r.N = r.NMS = r.NME = r.RN = r.Opc = std::nullopt;
    }
}

} // namespace marcora::catalogs
