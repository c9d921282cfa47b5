#pragma once

#include <QDate>
#include <QString>
#include <QVariantList>

namespace marcora::core {
struct Settings;
}

namespace marcora::analysis {

// Which employees and dates an analysis run visits, as the report wizard hands them over.
struct AnalysisSelection
{
    int division = 0;
    QString department;     // empty: none chosen; "-1": employees without a department; else Dep.ID
    QString departmentName; // for the caption
    QString firstCard;      // 15 digits; both empty when no range was chosen
    QString lastCard;
    QDate firstDate;
    QDate lastDate;

    // The employee filter (first match wins: no department, a department, a card range, one
    // card, the whole division) with its values, to follow "WHERE".
    QString whereClause() const;
    QVariantList whereValues() const;

    int dayCount() const { return int(firstDate.daysTo(lastDate)) + 1; }
    // "El dd/mm/yyyy" or "Del ... al ...", followed by what was selected (", Todos los empleados.").
    QString caption(const core::Settings& settings) const;
};

} // namespace marcora::analysis
