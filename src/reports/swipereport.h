#pragma once

#include "listinglayout.h"

#include <optional>

namespace marcora::reports {

// Report 2000: each employee's clock events of the period as a signed statement.
class SwipeReport
{
public:
    static std::optional<ReportDocument> generate(ListingContext& c, const ReportSelection& sel,
                                                  const ReportOptions& opt);
    // The event lines of one employee's events. option: 0 no function shown, 1 number only,
    // 2 number and name, 3 events with function left out.
    static QStringList swipeLines(const QList<EventRow>& events, int option,
                                  const QHash<int, QString>& functions, const core::Settings& settings);
};

} // namespace marcora::reports
