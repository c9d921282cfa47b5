#pragma once

#include "listinglayout.h"
#include "reportdocument.h"
#include "reportgenerator.h"

#include "core/domainkinds.h"

#include <optional>

namespace marcora::reports {

// The reports that select, count and total day results (2080, 2070, 3020, 3030, 3040, 6000,
// and the punctuality reports 4000 and 4010) and the lists of clock events (2000, 2060) and of
// permits (2010 to 2055), each family in its own file; this class names them and hands a code
// to its family.
class ListingReports
{
public:
    ListingReports(const ReportContext& ctx, core::Prompter& prompter, int sessionNumber);

    static bool handles(int code);
    static QString title(int code);
    // The permit type a permit list prints; 0 for other codes.
    static core::PermitKind permitType(int code);

    // Nothing when no employee qualifies (the information message is shown) or reading failed.
    std::optional<ReportDocument> generate(int code, const ReportSelection& sel, const ReportOptions& opt);

private:
    ListingContext m_context;
};

} // namespace marcora::reports
