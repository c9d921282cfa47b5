#pragma once

#include "listinglayout.h"

#include <optional>

namespace marcora::reports {

// Report 2080: one line per employee with his working days, hours, overtime, delays and early exits.
class SummaryReport
{
public:
    static std::optional<ReportDocument> generate(ListingContext& c, const ReportSelection& sel);
};

} // namespace marcora::reports
