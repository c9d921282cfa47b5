#pragma once

#include "labourtexts.h"
#include "reportcommon.h"
#include "reportdata.h"
#include "reportdocument.h"

#include <optional>

namespace marcora::reports {

// Reports 3000 and 3001 (detailed: a block of lines per day, each employee on a new page) and
// 3010 and 3011 (brief: one line per day in columns).
class LabourReport
{
public:
    LabourReport(int code, const ReportSelection& sel, const ReportContext& ctx);

    static bool handles(int code) { return code == 3000 || code == 3001 || code == 3010 || code == 3011; }
    static QString title(int code);
    static QString heading(int code);
    static QList<TableColumn> columns(int code);

    // Adds one employee with his day rows.
    void addEmployee(const EmployeeRow& e, const QList<DayRow>& days);
    ReportDocument finish();

    // Totals over every employee added so far (3010 prints them).
    const labour::LabourTotals& reportTotals() const { return m_total; }

private:
    void detailedEmployee(const EmployeeRow& e, const QList<DayRow>& days);
    void briefEmployee(const EmployeeRow& e, const QList<DayRow>& days);
    Band detailedDay(const DayRow& d) const;
    Band briefColumns() const;
    // The printed line, with its values appended to `record` one per table column.
    Band briefDay(const DayRow& d, QStringList& record) const;
    QStringList detailedRecord(const DayRow& d) const;

    int m_code;
    bool m_brief;
    const ReportSelection& m_sel;
    const ReportContext& m_ctx;
    ReportBuilder m_builder;
    labour::LabourTotals m_total;
    int m_employees = 0;
    QList<qreal> m_cols; // brief column left edges, last = right edge
};

} // namespace marcora::reports
