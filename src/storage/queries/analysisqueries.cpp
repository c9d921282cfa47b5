/*
 * Builds the SQL text for the analysis run's bulk reads. The selection condition is pasted in as
 * given, so its placeholders come before the card and limit bound after it.
 */
#include "analysisqueries.h"

namespace marcora::storage::queries::analysis {

QString countEmployees(const QString& selection)
{
    return QStringLiteral("SELECT COUNT(*) FROM Emplea WHERE ") + selection;
}

QString employees(const QString& selection, bool afterCard)
{
    // Keyset paging: each page starts after the last card read, in ID order, so no OFFSET is
    // needed.
    return QStringLiteral(
               "SELECT ID, Normal, Extra, PrivEnt, PrivSal, PrivCheck, PrivRepon FROM Emplea WHERE ") +
           selection + (afterCard ? QStringLiteral(" AND ID > ?") : QString()) +
           QStringLiteral(" ORDER BY ID LIMIT ?");
}

QString permitsOfCards()
{
    return QStringLiteral("SELECT ID, Type, PrFrom, PrTo, Name FROM Permiso WHERE ID >= ? AND ID <= ? "
                          "AND PrFrom <= ? AND PrTo >= ? ORDER BY ID, PrFrom, PrTo, Type");
}

} // namespace marcora::storage::queries::analysis
