#pragma once

#include "listinglayout.h"

#include <optional>

namespace marcora::reports {

// Report 2060: the clock events with a function code, by employee.
class FunctionEventsReport
{
public:
    static std::optional<ReportDocument> generate(ListingContext& c, const ReportSelection& sel);
};

} // namespace marcora::reports
