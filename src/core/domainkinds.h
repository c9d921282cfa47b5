#pragma once

#include <QString>

#include <cstddef>
#include <optional>

// The small closed lists the day logic and the windows branch on, each with the one table of its
// texts. The database keeps them as integers: rows convert with fromInt/toInt at the storage edge
// and everything past that edge compares enumerators, never numbers.
namespace marcora::core {

// Kind of a permit (Permiso.Type, Proceso.Perm); None is a day without a permit.
enum class PermitKind : int {
    None = 0,
    LateEntry = 1,
    EarlyExit = 2,
    UnpaidLeave = 3,
    PaidLeave = 4,
    SickLeave = 5,
    TemporaryLeave = 6,
    Vacation = 7,
};

// Kind of an analysed day (Proceso.DayType).
enum class DayType : int {
    NotCalculated = 0,
    Working = 1,
    NonWorking = 2,
    Holiday = 3,
};

// Kind of a schedule (Horario.Type, Proceso.HorType); None is a day without a working schedule.
enum class ScheduleKind : int {
    None = 0,
    Normal = 1,
    Hours = 2,
    Extended = 3,
    Overtime = 4, // an overtime window, not a working schedule
};

// What a normal or extended schedule does with too few (MissES) or too many (MissEX) punches.
enum class PunchPolicy : int {
    MarkAbsent = 1,
    NotCalculated = 2,
    MarkWorked = 3,
    TakeAvailable = 4, // too few: spread them over the day; too many: the first and the last
    Bravane = 5,       // too many on an extended schedule only
};

// What a schedule does when the break was not punched (MissRE).
enum class MealPolicy : int {
    Deduct = 1,
    NotCalculated = 3,
};

// What a day by hours does with an odd number of punches (MissHR).
enum class HoursPolicy : int {
    CalculatePairs = 1,
    MarkAbsent = 2,
    NotCalculated = 3,
};

// ---- The tables ---------------------------------------------------------------------------------

struct PermitKindLabels
{
    PermitKind kind;
    const char* list;        // the permits list
    const char* option;      // the editor's choice
    const char* hint;        // the editor's tooltip
    const char* report;      // the labour reports
    const char* brief;       // the brief layouts
    const char* explanation; // the day's explanation
    const char* dayLetter;   // Proceso.DayTypeExt of a day without punches it covers
    bool oneDay;             // given for one day only
    bool paysFullDay;        // a day without punches counts in full
};
inline constexpr PermitKindLabels kPermitKinds[] = {
    {PermitKind::None, "Desconocido", "", "", "Desconocido", "", "sin tipo", "", false, false},
    {PermitKind::LateEntry, "Ent. después de hora", "&Entrada después de hora",
     "Permiso después de la hora de entrada que omitirá un retardo.", "Entrada después de la hora entrada",
     "Ent. desp.", "Entrada después de hora", "", true, false},
    {PermitKind::EarlyExit, "Sal. antes de hora", "&Salida antes de hora",
     "Permiso antes de la hora de salida que omitirá salida antes.", "Salida antes de la hora de salida",
     "Sal. ant.", "Salida antes de hora", "", true, false},
    {PermitKind::UnpaidLeave, "Per. sin goce de sueldo", "Permiso &sin goce de sueldo.",
     "Permiso con descuento de horas. (Informativo ya que marcará falta)", "Permiso sin goce de sueldo",
     "Per. sin sueldo", "Permiso sin goce de sueldo", "S", false, false},
    {PermitKind::PaidLeave, "Per. con goce de sueldo", "Permiso &con goce de sueldo.",
     "Permiso sin descuento de horas que marcará un día no laborado como laborado.",
     "Permiso con goce de sueldo", "Per. con sueldo", "Permiso con goce de sueldo", "P", false, true},
    {PermitKind::SickLeave, "Incapacidad", "&Incapacidad",
     "Permiso de tipo incapacidad, marcará un día no laborado como laborado.", "Incapacidad", "Incap.",
     "Incapacidad", "I", false, true},
    {PermitKind::TemporaryLeave, "Sal. Temp. de Labores", "&Salida temporal de labores",
     "Permiso que calcula el día por las horas efectivas laboradas (debe haber más de 4 eventos en pares)",
     "Permiso Temporal de Labores", "Per. temp. lab.", "Salida temporal de labores", "", true, false},
    {PermitKind::Vacation, "Vacaciones", "&Vacaciones (Permiso con goce de sueldo)",
     "Permiso sin descuento de horas que marcará un día no laborado como laborado.", "Vacaciones", "Vacac.",
     "Vacaciones (Permiso con goce de sueldo)", "V", false, true},
};

struct DayTypeLabels
{
    DayType kind;
    const char* report; // the labour and punctuality reports
    const char* brief;  // the brief layouts
};
inline constexpr DayTypeLabels kDayTypes[] = {
    {DayType::NotCalculated, "No Calculado", "No Calc."},
    {DayType::Working, "Laborable", "Lab."},
    {DayType::NonWorking, "No Laborable", "No Lab."},
    {DayType::Holiday, "Festivo", "Fest."},
};

struct ScheduleKindLabels
{
    ScheduleKind kind;
    const char* list;            // the schedules list
    const char* explanation;     // the day's explanation
    const char* analysis;        // the analysis a day of the kind gets, as its failures are logged
    const char* analysisByHours; // ... when the day itself is counted by hours
    bool working;                // a schedule an employee works by, not an overtime window
};
inline constexpr ScheduleKindLabels kScheduleKinds[] = {
    {ScheduleKind::None, "", "sin horario", "Horario Normal", "Horario Normal Por Horas", false},
    {ScheduleKind::Normal, "Estándar", "horario normal", "Horario Normal", "Horario Normal Por Horas", true},
    {ScheduleKind::Hours, "Por Hora", "horario por horas", "Horario Por Horas", "Horario Por Horas", true},
    {ScheduleKind::Extended, "Extendido", "horario extendido", "Horario Extendido",
     "Horario Extendido Por Horas", true},
    {ScheduleKind::Overtime, "Tiempo Extra", "horario de tiempo extra", "Horario Normal",
     "Horario Normal Por Horas", false},
};

struct PunchPolicyLabels
{
    PunchPolicy kind;
    const char* option;        // the normal editor's choice, for too few and too many punches alike
    const char* missingOption; // the extended editor's choice for too few punches
    const char* missingHint;
    const char* extraOption; // the extended editor's choice for too many punches
    const char* extraHint;
    const char* missingRule; // the day's explanation, too few punches
    const char* extraRule;   // the day's explanation, too many punches
};
inline constexpr PunchPolicyLabels kPunchPolicies[] = {
    {PunchPolicy::MarkAbsent, "Marcar el día como no laborado", "Marcar el día como no laborado", "",
     "Marcar el día como no laborado", "", "«Marcar el día como no laborado»",
     "«Marcar el día como no laborado»"},
    {PunchPolicy::NotCalculated, "Reportar su estado y NO calcular", "Reportar su estado y NO calcular", "",
     "Reportar su estado y NO calcular", "", "«Reportar su estado y NO calcular»",
     "«Reportar su estado y NO calcular»"},
    {PunchPolicy::MarkWorked, "Marcar el día como laborado", "Marcar el día como laborado", "",
     "Marcar el día como laborado", "", "«Marcar el día como laborado»", "«Marcar el día como laborado»"},
    {PunchPolicy::TakeAvailable, "Usar el primer y último evento y calcular",
     "Distribuír eventos y marcar día como laborado",
     "Asignará los eventos existentes a la entrada, salida y recesos conforme su número",
     "Usar el primer y último evento", "", "«Distribuír eventos y marcar día como laborado»",
     "«Usar el primer y último evento»"},
    {PunchPolicy::Bravane, "", "", "", "Regla especial Bravane",
     "Si hay más de 4 eventos toma sólo 4, si hay menos de cuatro toma el primero y último. Si el día no es "
     "laborable toma el primero y último.",
     "«Regla especial Bravane»", "«Regla especial Bravane»"},
};

struct MealPolicyLabels
{
    MealPolicy kind;
    const char* option;
};
inline constexpr MealPolicyLabels kMealPolicies[] = {
    {MealPolicy::Deduct, "Descontarlo si no hay tiempo extra en comida autorizado"},
    {MealPolicy::NotCalculated, "Reportar su ausencia y no hacer cálculo para el día"},
};

struct HoursPolicyLabels
{
    HoursPolicy kind;
    const char* option;      // the schedule by hours' editor
    const char* shortOption; // the weekly editors' page for days by hours
    const char* hint;
    const char* rule; // the day's explanation
};
inline constexpr HoursPolicyLabels kHoursPolicies[] = {
    {HoursPolicy::CalculatePairs, "Calcular con pares de eventos", "Calcular con pares de eventos",
     "Eliminará el último evento y se calculará con los pares restantes.", "«Calcular con pares de eventos»"},
    {HoursPolicy::MarkAbsent, "Marcar el día como no laborado", "Marcar el día como no laborado",
     "En caso de no haber pares de eventos asume falta por el día.", "«Marcar el día como no laborado»"},
    {HoursPolicy::NotCalculated, "Reportar su ausencia y no hacer cálculo para el día",
     "Reportar su ausencia NO calcular", "No se hará cálculo si no hay un par de eventos de entrada/salida",
     "«Reportar su ausencia NO calcular»"},
};

// ---- Conversions --------------------------------------------------------------------------------

template <class Kind> struct KindTable;
template <> struct KindTable<PermitKind>
{
    static constexpr const auto& rows = kPermitKinds;
};
template <> struct KindTable<DayType>
{
    static constexpr const auto& rows = kDayTypes;
};
template <> struct KindTable<ScheduleKind>
{
    static constexpr const auto& rows = kScheduleKinds;
};
template <> struct KindTable<PunchPolicy>
{
    static constexpr const auto& rows = kPunchPolicies;
};
template <> struct KindTable<MealPolicy>
{
    static constexpr const auto& rows = kMealPolicies;
};
template <> struct KindTable<HoursPolicy>
{
    static constexpr const auto& rows = kHoursPolicies;
};

template <class Kind>
concept DomainKind = requires
{
    KindTable<Kind>::rows[0].kind;
};

// The stored number of a kind.
template <DomainKind Kind> constexpr int toInt(Kind kind)
{
    return static_cast<int>(kind);
}

// The kind a stored number names; nothing for a number outside the list.
template <DomainKind Kind> constexpr std::optional<Kind> fromInt(int value)
{
    for (const auto& row : KindTable<Kind>::rows)
        if (toInt(row.kind) == value)
            return row.kind;
    return std::nullopt;
}

// The row of texts of a kind.
template <DomainKind Kind> constexpr const auto& labels(Kind kind)
{
    for (const auto& row : KindTable<Kind>::rows)
        if (row.kind == kind)
            return row;
    return KindTable<Kind>::rows[0];
}

// Every table lists each enumerator once, in the order of their numbers.
template <DomainKind Kind> constexpr bool tableInOrder()
{
    const auto& rows = KindTable<Kind>::rows;
    for (std::size_t i = 1; i < std::size(rows); ++i)
        if (toInt(rows[i].kind) <= toInt(rows[i - 1].kind))
            return false;
    return true;
}
static_assert(tableInOrder<PermitKind>() && tableInOrder<DayType>() && tableInOrder<ScheduleKind>() &&
              tableInOrder<PunchPolicy>() && tableInOrder<MealPolicy>() && tableInOrder<HoursPolicy>());

// A label of a table as the windows and reports show it.
inline QString text(const char* label)
{
    return QString::fromUtf8(label);
}

} // namespace marcora::core
