/*
 * Builds a selection's employee filter as SQL text with positional placeholders, the values to
 * bind in the same order, and the caption shown for the run. whereClause and whereValues walk the
 * same ordered branches, so their placeholders and values line up one to one, and a new branch has
 * to go into both at the same position.
 */
#include "analysisselection.h"

#include "core/cardnumbers.h"
#include "core/settings.h"

namespace marcora::analysis {

QString AnalysisSelection::whereClause() const
{
    // "-1" is tested before the general non-empty check; otherwise it would be bound as a
    // department ID of -1 instead of selecting employees with no department.
    if (department == QLatin1String("-1"))
        return QStringLiteral("DepID IS NULL AND Emp = ?");
    if (!department.isEmpty())
        return QStringLiteral("DepID = ? AND Emp = ?");
    // A range whose first and last cards are equal falls through to the single-card branch, and so
    // binds one card rather than two.
    if (!firstCard.isEmpty() && firstCard != lastCard)
        return QStringLiteral("ID BETWEEN ? AND ? AND Emp = ?");
    if (!firstCard.isEmpty())
        return QStringLiteral("ID = ? AND Emp = ?");
    return QStringLiteral("Emp = ?");
}

QVariantList AnalysisSelection::whereValues() const
{
    if (department == QLatin1String("-1"))
        return {division};
    if (!department.isEmpty()) {
        bool ok = false;
        const int id = department.toInt(&ok);
        // A department that does not parse as an integer is bound as its text.
        return {ok ? QVariant(id) : QVariant(department), division};
    }
    if (!firstCard.isEmpty() && firstCard != lastCard)
        return {firstCard, lastCard, division};
    if (!firstCard.isEmpty())
        return {firstCard, division};
    return {division};
}

QString AnalysisSelection::caption(const core::Settings& settings) const
{
    const QString f = QStringLiteral("dd/MM/yyyy");
    // The same date on both ends gives "El dd/MM/yyyy"; a range gives "Del dd/MM/yyyy al
    // dd/MM/yyyy".
    QString text = firstDate == lastDate ? QStringLiteral("El ") + firstDate.toString(f)
                                         : QStringLiteral("Del ") + firstDate.toString(f) +
                                               QStringLiteral(" al ") + lastDate.toString(f);
    if (department == QLatin1String("-1"))
        text += QStringLiteral(", Sin Departamento.");
    else if (!department.isEmpty())
        text += QStringLiteral(", Departamento ") + departmentName + QLatin1Char('.');
    else if (!firstCard.isEmpty() && firstCard != lastCard)
        text += QStringLiteral(", Empleados del ") + core::FormatCardNumber(firstCard, settings) +
                QStringLiteral(" al ") + core::FormatCardNumber(lastCard, settings) + QLatin1Char('.');
    else if (!firstCard.isEmpty())
        text +=
            QStringLiteral(", Empleado ") + core::FormatCardNumber(firstCard, settings) + QLatin1Char('.');
    else
        text += QStringLiteral(", Todos los empleados.");
    return text;
}

} // namespace marcora::analysis
