#pragma once

#include "listinglayout.h"

#include <optional>

namespace marcora::reports {

// Reports 4000 (detailed) and 4010 (brief): the employees whose absences, delays and early exits
// meet the punctuality filters, counted in the session's rows of the work table.
class PunctualityReport
{
public:
    static std::optional<ReportDocument> generate(ListingContext& c, int code, const ReportSelection& sel,
                                                  const ReportOptions& opt);
};

} // namespace marcora::reports
