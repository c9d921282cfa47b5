#include "reportgenerator.h"

#include "labourreport.h"
#include "listingreports.h"
#include "reportcatalog.h"
#include "reportcommon.h"
#include "reportdata.h"

namespace marcora::reports {

ReportGenerator::ReportGenerator(const core::SessionState& session, core::Prompter& prompter)
    : m_session(session), m_prompter(prompter)
{
}

bool ReportGenerator::canGenerate(int code)
{
    return LabourReport::handles(code) || ListingReports::handles(code);
}

QString ReportGenerator::reportTitle(int code)
{
    if (LabourReport::handles(code))
        return LabourReport::title(code);
    if (ListingReports::handles(code))
        return ListingReports::title(code);
    return QStringLiteral("Marcora : ") + ReportCatalog::byCode(code).entry;
}

std::optional<ReportDocument> ReportGenerator::generate(int code, const ReportSelection& sel, const ReportOptions& opt)
{
    if (!canGenerate(code)) {
        m_prompter.info(ReportCatalog::notAvailableText(ReportCatalog::byCode(code)));
        return std::nullopt;
    }
    ReportContext ctx;
    ctx.settings = m_session.settings;
    ctx.organisation = m_session.config.ShowRegName ? m_session.settings.RegCompany : QString();
    if (m_printed.isValid())
        ctx.printed = m_printed;
    if (ListingReports::handles(code))
        return ListingReports(ctx, m_prompter, m_session.SessionNumber).generate(code, sel, opt);

    ReportData data(ctx.settings, m_prompter);
    QList<EmployeeRow> employees;
    if (!data.employees(sel, employees))
        return std::nullopt;
    if (employees.isEmpty()) {
        m_prompter.info(noDataText());
        return std::nullopt;
    }
    LabourReport report(code, sel, ctx);
    QList<DayRow> days;
    for (const EmployeeRow& e : std::as_const(employees)) {
        if (!data.days(sel, e.id, days))
            return std::nullopt;
        report.addEmployee(e, days);
    }
    return report.finish();
}

} // namespace marcora::reports
