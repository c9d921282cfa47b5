/*
 * Chooses how a report code is built. Listing reports go to ListingReports, and codes that
 * LabourReport handles are built employee by employee from ReportData. generate() first fills a
 * ReportContext from the session: settings, organisation name, fixed print time, page hook and a
 * notice about an incomplete analysis. It also turns ReportCancelled and ReportFailed thrown by
 * the builders into an empty result.
 */
#include "reportgenerator.h"

#include "analysis/analysismarks.h"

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
    // Codes that neither builder handles still get a title from their catalogue entry.
    return QStringLiteral("Marcora : ") + ReportCatalog::byCode(code).entry;
}

bool ReportGenerator::readsDayResults(int code)
{
    switch (code) {
    case 3000:
    case 3001:
    case 3010:
    case 3011:
    case 2080:
    case 3020:
    case 3030:
    case 3040:
    case 6000:
    case 4000:
    case 4010:
        return true;
    default:
        return false;
    }
}

std::optional<ReportDocument> ReportGenerator::generate(int code, const ReportSelection& sel,
                                                        const ReportOptions& opt)
{
    // Reset on each call, so cancelled() describes only this run.
    m_cancelled = false;
    if (!canGenerate(code)) {
        m_prompter.info(ReportCatalog::notAvailableText(ReportCatalog::byCode(code)));
        return std::nullopt;
    }
    ReportContext ctx;
    ctx.settings = m_session.settings;
    // The organisation name is filled in only when the configuration enables ShowRegName;
    // otherwise it stays empty.
    ctx.organisation = m_session.config.ShowRegName ? m_session.settings.RegCompany : QString();
    if (m_printed.isValid())
        ctx.printed = m_printed;
    ctx.build.onPage = m_onPage;
    // Only reports that read day results are checked for an incomplete analysis over the selected
    // division and dates. Any notice found travels in the build context.
    if (readsDayResults(code)) {
        if (const auto cut =
                analysis::AnalysisMarks::incomplete(sel.division, sel.firstDate, sel.lastDate, m_prompter))
            ctx.build.notice = analysis::AnalysisMarks::notice(*cut);
    }
    try {
        return build(code, sel, opt, ctx);
    } catch (const ReportCancelled&) {
        m_cancelled = true;
    } catch (const ReportFailed& f) {
        m_prompter.error(QStringLiteral("Error: ") + f.message);
    }
    return std::nullopt;
}

std::optional<ReportDocument> ReportGenerator::build(int code, const ReportSelection& sel,
                                                     const ReportOptions& opt, ReportContext& ctx)
{
    // Listing reports read their own data and never reach the employee loop below.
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
    // The same days list is passed to data.days() for each employee and then to addEmployee(). A
    // single read failure abandons the whole report.
    for (const EmployeeRow& e : std::as_const(employees)) {
        if (!data.days(sel, e.id, days))
            return std::nullopt;
        report.addEmployee(e, days);
    }
    return report.finish();
}

} // namespace marcora::reports
