#pragma once

#include "listinglayout.h"

#include <optional>

namespace marcora::reports {

// Reports 2010 to 2055: the permits of one type that lie inside the period.
class PermitListReport
{
public:
    static std::optional<ReportDocument> generate(ListingContext& c, int code, const ReportSelection& sel);
};

} // namespace marcora::reports
