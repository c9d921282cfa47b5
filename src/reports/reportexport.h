#pragma once

#include "reportdocument.h"

#include <QString>

namespace marcora::reports {

// Exports of a prepared report besides PDF and print.
class ReportExport
{
public:
    // Plain text: one line per printed line, cells separated by tabs, a form feed after each page.
    static QString text(const ReportDocument& doc);
};

} // namespace marcora::reports
