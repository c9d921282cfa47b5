#pragma once

#include "listinglayout.h"

#include <optional>

namespace marcora::reports {

// Report 2070: who attended on one day, read from the clock events.
class DayAttendanceReport
{
public:
    static std::optional<ReportDocument> generate(ListingContext& c, const ReportSelection& sel,
                                                  const ReportOptions& opt);
    // "Nombre": "Name Pat Mat", or "Pat Mat, Name" when ordered by surname.
    static QString attendanceName(const EmployeeRow& e, int order);
};

} // namespace marcora::reports
