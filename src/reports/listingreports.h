#pragma once

#include "listingdata.h"
#include "reportcommon.h"
#include "reportdocument.h"
#include "reportgenerator.h"

#include <optional>

namespace marcora::reports {

// The reports that select, count and total day results (2080, 2070, 3020, 3030, 3040, 6000,
// and the punctuality reports 4000 and 4010) and the lists of clock events (2000, 2060) and of
// permits (2010 to 2055).
class ListingReports
{
public:
    ListingReports(const ReportContext& ctx, core::Prompter& prompter, int sessionNumber);

    static bool handles(int code);
    static QString title(int code);
    // The permit type a permit list prints; 0 for other codes.
    static int permitType(int code);

    // Nothing when no employee qualifies (the information message is shown) or reading failed.
    std::optional<ReportDocument> generate(int code, const ReportSelection& sel, const ReportOptions& opt);

    // The event lines of the card-swipe statement (report 2000) for one employee's events.
    // option: 0 no function shown, 1 number only, 2 number and name, 3 events with function left out.
    static QStringList swipeLines(const QList<EventRow>& events, int option, const QHash<int, QString>& functions,
                                  const core::Settings& settings);
    // "Nombre" of report 2070: "Name Pat Mat", or "Pat Mat, Name" when ordered by surname.
    static QString attendanceName(const EmployeeRow& e, int order);

private:
    std::optional<ReportDocument> summary2080(const ReportSelection& sel);
    std::optional<ReportDocument> attendance2070(const ReportSelection& sel, const ReportOptions& opt);
    std::optional<ReportDocument> qualifying(int code, const ReportSelection& sel);
    std::optional<ReportDocument> absenteeism6000(const ReportSelection& sel);
    std::optional<ReportDocument> punctuality(int code, const ReportSelection& sel, const ReportOptions& opt);
    std::optional<ReportDocument> swipe2000(const ReportSelection& sel, const ReportOptions& opt);
    std::optional<ReportDocument> functions2060(const ReportSelection& sel);
    std::optional<ReportDocument> permitList(int code, const ReportSelection& sel);

    bool employees(const ReportSelection& sel, QList<EmployeeRow>& out, const QString& orderBy = QStringLiteral("Emplea.ID"));
    std::nullopt_t noData();

    const ReportContext& m_ctx;
    core::Prompter& m_prompter;
    int m_session;
    ListingData m_data;
};

} // namespace marcora::reports
