#pragma once

#include "listinglayout.h"

#include <optional>

namespace marcora::reports {

// Report 6000: a grid of day codes per employee with his absences.
class AbsenteeismReport
{
public:
    static std::optional<ReportDocument> generate(ListingContext& c, const ReportSelection& sel);
};

} // namespace marcora::reports
