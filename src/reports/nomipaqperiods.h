#pragma once

#include "payrollexport.h"

#include <optional>

namespace marcora::reports {

// The payroll periods of the NomiPaq company database (its Paradox tables nom10001, nom10002 and
// nom10023), read only: the period of an employee's period type that contains a day.
class NomipaqPeriods
{
public:
    bool open(const QString& folder, QString& error);
    std::optional<PayrollPeriod> find(const QString& payrollNumber, const QDate& day) const;
};

} // namespace marcora::reports
