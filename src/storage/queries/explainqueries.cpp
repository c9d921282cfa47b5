/*
 * Looks up the stored Proceso row for one card and date with bound values, and returns the row's
 * record when there is one.
 */
#include "explainqueries.h"

#include "storage/dbaccess.h"
#include "storage/dialect.h"

#include <QSqlQuery>

namespace marcora::storage::queries {

bool procesoRow(QSqlDatabase& db, const QString& card, const QDate& date, QSqlRecord& row, bool& found,
                QString& error)
{
    QSqlQuery q(db);
    // Reset first, so a failed query also leaves found false.
    found = false;
    if (!DbAccess::exec(q, QStringLiteral("SELECT * FROM Proceso WHERE ID = ? AND ProcDay = ?"),
                        {card, Dialect::date(date)}, error))
        return false;
    if (q.next()) {
        found = true;
        row = q.record();
    }
    return true;
}

} // namespace marcora::storage::queries
