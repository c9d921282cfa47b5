#pragma once

#include "analysis/analysisselection.h"
#include "core/settings.h"
#include "storage/queries/reportqueries.h"

#include <QDate>
#include <QString>

namespace marcora::reports {

// What the wizard hands to every report: which employees, which dates, and the division's names.
struct ReportSelection
{
    int division = 0;
    QString divisionFullName;
    QString divisionDesc;
    QString department; // empty: none chosen; "-1": employees without a department; else Dep.ID
    QString departmentName;
    QString firstCard; // 15 digits, both empty unless a range was chosen
    QString lastCard;
    QDate firstDate;
    QDate lastDate;

    bool singleDay() const { return firstDate == lastDate; }
    bool hasCards() const { return !firstCard.isEmpty() && !lastCard.isEmpty(); }

    // "del 01 de marzo de 2024 al 31 de marzo de 2024"
    QString periodCaption() const;
    // "Todos los empleados", "Departamento " + name, "Empleado " + first + " al " + last, "Empleado " + card.
    QString rangeCaption(const core::Settings& settings) const;

    analysis::AnalysisSelection toAnalysis() const;
    // The employees and dates as the report statements take them.
    storage::queries::EmployeeScope employeeScope() const;
    storage::queries::DateScope dateScope() const { return {firstDate, lastDate}; }

    // Dates as the reports print them: 'dd" de "mmmm" de "yyyy'.
    static QString longDate(const QDate& d);
};

} // namespace marcora::reports
