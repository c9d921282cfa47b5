#pragma once

#include "storage/tables/event.h"

#include <QDate>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <optional>

namespace marcora::storage::queries {

// A card's events, newest first; `byDate`: only the days from..to (inclusive).
bool listCardEvents(QSqlDatabase& db, const QString& card, bool byDate, const QDate& from, const QDate& to,
                    QList<tables::EventRow>& out, QString& error);
bool clockEventExists(QSqlDatabase& db, const QString& card, const QDate& date, int time, bool& exists,
                      QString& error);
// Events typed in by hand are type 2.
bool insertManualEvent(QSqlDatabase& db, const QString& card, const QDate& date, int time,
                       std::optional<int> function, QString& error);
// Moves the event at `oldDate`/`oldTime` and marks it typed in; `changed` false when it no longer exists.
bool updateManualEvent(QSqlDatabase& db, const QString& card, const QDate& oldDate, int oldTime,
                       const QDate& date, int time, std::optional<int> function, bool& changed,
                       QString& error);
bool deleteClockEvent(QSqlDatabase& db, const QString& card, const QDate& date, int time, QString& error);

} // namespace marcora::storage::queries
