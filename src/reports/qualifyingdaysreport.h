#pragma once

#include "listinglayout.h"

#include <optional>

namespace marcora::reports {

// Reports 3020 (delays and early exits not excused), 3030 (overtime) and 3040 (unjustified
// absences): the employees with qualifying days, each with those days.
class QualifyingDaysReport
{
public:
    static std::optional<ReportDocument> generate(ListingContext& c, int code, const ReportSelection& sel);
};

} // namespace marcora::reports
