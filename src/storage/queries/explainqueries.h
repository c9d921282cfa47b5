#pragma once

#include <QDate>
#include <QSqlDatabase>
#include <QSqlRecord>
#include <QString>

namespace marcora::storage::queries {

// The stored Proceso row of one employee-day; `found` false when the day has none.
bool procesoRow(QSqlDatabase& db, const QString& card, const QDate& date, QSqlRecord& row, bool& found,
                QString& error);

} // namespace marcora::storage::queries
