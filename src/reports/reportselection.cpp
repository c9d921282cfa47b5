/*
 * Builds the captions that reports print for a selection and converts the selection into the
 * analysis selection and the query scope. Dates are printed with the Spanish (Mexico) locale, with
 * the month spelled out.
 */
#include "reportselection.h"

#include "core/cardnumbers.h"

#include <QLocale>

namespace marcora::reports {

QString ReportSelection::longDate(const QDate& d)
{
    return QLocale(QLocale::Spanish, QLocale::Mexico).toString(d, QStringLiteral("dd 'de' MMMM 'de' yyyy"));
}

QString ReportSelection::periodCaption() const
{
    return QStringLiteral("del ") + longDate(firstDate) + QStringLiteral(" al ") + longDate(lastDate);
}

QString ReportSelection::rangeCaption(const core::Settings& settings) const
{
    // The department is checked before cards: "-1" means employees without a department, and any
    // other non-empty value names a department. Cards count only when both ends are set.
    if (department == QLatin1String("-1"))
        return QStringLiteral("Sin departamento");
    if (!department.isEmpty())
        return QStringLiteral("Departamento ") + departmentName;
    if (!hasCards())
        return QStringLiteral("Todos los empleados");
    const QString a = core::FormatCardNumber(firstCard, settings);
    // Shows a single card when both ends match and a range otherwise, each formatted by
    // core::FormatCardNumber with the settings.
    if (firstCard == lastCard)
        return QStringLiteral("Empleado ") + a;
    return QStringLiteral("Empleado ") + a + QStringLiteral(" al ") +
           core::FormatCardNumber(lastCard, settings);
}

analysis::AnalysisSelection ReportSelection::toAnalysis() const
{
    analysis::AnalysisSelection a;
    a.division = division;
    a.department = department;
    a.departmentName = departmentName;
    a.firstCard = firstCard;
    a.lastCard = lastCard;
    a.firstDate = firstDate;
    a.lastDate = lastDate;
    return a;
}

storage::queries::EmployeeScope ReportSelection::employeeScope() const
{
    return {division, department, hasCards(), firstCard, lastCard};
}

} // namespace marcora::reports
