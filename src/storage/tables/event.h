#pragma once

#include "tabledef.h"

#include <QByteArray>
#include <QDate>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <optional>

namespace marcora::storage::tables {

// One clock punch as stored; the key is (ID, EvDate, EvTime).
struct EventRow
{
    QString id; // card, 15 digits
    QDate evDate;
    int evTime = 0; // seconds from midnight
    int evType = 1;
    std::optional<int> evFunction;
};

// The table, keyed by (ID, EvDate, EvTime).
const Table<EventRow>& events();

// Writes one punch with its type and function as given.
bool insertEvent(QSqlDatabase& db, const EventRow& row, QString& error);

// Statements of the bulk paths. The PostgreSQL ones take their values by COPY in binary form or
// as bound parameters; the SQLite insert binds ?1 card, ?2 date, ?3 time, ?4 function.
namespace event {
// SQLite: adds one punch unless its key is there already (changes() tells which).
extern const char* const kInsertOrIgnore;
// PostgreSQL: every column of Event straight from COPY.
extern const char* const kCopyIn;
// PostgreSQL: a temporary table of Event's shape for rows that may repeat stored keys, its COPY,
// and the move into Event that refuses the repeated ones (the rows it inserts are the new ones).
extern const char* const kCreateStaging;
extern const char* const kCopyStaging;
extern const char* const kMoveStaging;
extern const char* const kEmptyStaging;
extern const char* const kDropStaging;
// PostgreSQL: the punches of a list of cards ($1, an array) from $2 to $3, in no set order.
extern const char* const kPunchesOfCards;
// The punches of the employees `selection` (a condition on Emplea with `?` values) chooses, with
// cards from ? to ? and dates from ? to ?, ordered by the key.
QString punchesOfSelection(const QString& selection);
} // namespace event

} // namespace marcora::storage::tables
