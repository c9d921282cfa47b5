/*
 * Maps each listing report code to its title, its permit type and the report family that builds
 * it. handles() names the codes that belong here, and title() puts the program's name before the
 * Spanish title. generate() passes the shared ListingContext, with its session number and listing
 * reads, to the family's static generate. Any code not matched by generate's cases, including one
 * that handles() refuses, reaches the permit list family.
 */
#include "listingreports.h"

#include "absenteeismreport.h"
#include "dayattendancereport.h"
#include "functioneventsreport.h"
#include "permitlistreport.h"
#include "punctualityreport.h"
#include "qualifyingdaysreport.h"
#include "summaryreport.h"
#include "swipereport.h"

namespace marcora::reports {

// One context is built per instance and shared by every report it generates, so all of them use
// the same session number and reads.
ListingReports::ListingReports(const ReportContext& ctx, core::Prompter& prompter, int sessionNumber)
    : m_context(ctx, prompter, sessionNumber)
{
}

bool ListingReports::handles(int code)
{
    // Seventeen codes: the seven permit lists 2010 to 2055, the event lists 2000 and 2060, the
    // day-result reports and the punctuality reports.
    switch (code) {
    case 2000:
    case 2010:
    case 2020:
    case 2030:
    case 2040:
    case 2045:
    case 2050:
    case 2055:
    case 2060:
    case 2070:
    case 2080:
    case 3020:
    case 3030:
    case 3040:
    case 4000:
    case 4010:
    case 6000:
        return true;
    default:
        return false;
    }
}

QString ListingReports::title(int code)
{
    // An unknown code keeps this empty text, so its title is the prefix alone.
    const char* t = "";
    switch (code) {
    case 2000:
        t = "Reporte de asistencia por deslice de tarjeta";
        break;
    case 2060:
        t = "Lista de eventos de deslice de tarjeta con función";
        break;
    case 2010:
        t = "Reporte de permisos con goce de sueldo";
        break;
    case 2020:
        t = "Reporte de permisos sin goce de sueldo";
        break;
    case 2030:
        t = "Reporte de permisos de entrada después de la hora";
        break;
    case 2040:
        t = "Reporte de permisos de salida antes de la hora";
        break;
    case 2045:
        t = "Reporte de permisos de salida temporal de labores";
        break;
    case 2050:
        t = "Reporte de Incapacidades";
        break;
    case 2055:
        t = "Reporte de Vacaciones";
        break;
    case 2080:
        t = "Sumario por empleado";
        break;
    case 2070:
        t = "Reporte simple de asistencia para un día";
        break;
    case 3030:
        t = "Reporte de tiempo extra";
        break;
    case 3040:
        t = "Reporte de faltas injustificadas";
        break;
    case 3020:
        t = "Reporte de retardos / salida a destiempo injustificadas";
        break;
    case 6000:
        t = "Reporte de Ausentismo";
        break;
    case 4000:
        t = "Reporte de Puntualidad Detallado";
        break;
    case 4010:
        t = "Reporte de Puntualidad Breve";
        break;
    default:
        break;
    }
    // The titles hold accented letters, so they are read as UTF-8.
    return QStringLiteral("Marcora : ") + QString::fromUtf8(t);
}

core::PermitKind ListingReports::permitType(int code)
{
    using core::PermitKind;
    // Only the seven permit list codes have a kind; every other code gives PermitKind::None.
    switch (code) {
    case 2010:
        return PermitKind::PaidLeave;
    case 2020:
        return PermitKind::UnpaidLeave;
    case 2030:
        return PermitKind::LateEntry;
    case 2040:
        return PermitKind::EarlyExit;
    case 2045:
        return PermitKind::TemporaryLeave;
    case 2050:
        return PermitKind::SickLeave;
    case 2055:
        return PermitKind::Vacation;
    default:
        return PermitKind::None;
    }
}

std::optional<ReportDocument> ListingReports::generate(int code, const ReportSelection& sel,
                                                       const ReportOptions& opt)
{
    // 3020, 3030 and 3040 share one family, as do 4000 and 4010, so these families receive the
    // code to tell their reports apart.
    switch (code) {
    case 2080:
        return SummaryReport::generate(m_context, sel);
    case 2070:
        return DayAttendanceReport::generate(m_context, sel, opt);
    case 3020:
    case 3030:
    case 3040:
        return QualifyingDaysReport::generate(m_context, code, sel);
    case 6000:
        return AbsenteeismReport::generate(m_context, sel);
    case 4000:
    case 4010:
        return PunctualityReport::generate(m_context, code, sel, opt);
    case 2000:
        return SwipeReport::generate(m_context, sel, opt);
    case 2060:
        return FunctionEventsReport::generate(m_context, sel);
    default:
        // Every code not matched above lands here, and the permit list receives the code itself.
        return PermitListReport::generate(m_context, code, sel);
    }
}

} // namespace marcora::reports
