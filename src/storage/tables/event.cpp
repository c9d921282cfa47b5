/*
 * Defines the Event table of clock punches and the SQL text of its bulk paths. events() builds the
 * table descriptor once, with columns ID, EvDate, EvTime, EvType and EvFunction, keyed by card,
 * date and time, and insertEvent writes one row through the generic insertRow with it. The
 * constants in namespace event are fixed statements for the SQLite and PostgreSQL bulk loaders.
 * punchesOfSelection splices a caller's condition on Emplea into a query whose remaining
 * placeholders the caller binds.
 */
#include "event.h"

namespace marcora::storage::tables {

const Table<EventRow>& events()
{
    using R = EventRow;
    static const Table<R> t(
        QStringLiteral("Event"),
        {col::text("ID", &R::id, sql::chars(15)), col::date("EvDate", &R::evDate, sql::date),
         col::clock("EvTime", &R::evTime, sql::time), col::integer("EvType", &R::evType, sql::integer),
         col::optionalInt("EvFunction", &R::evFunction, sql::integer)},
        {QStringLiteral("ID"), QStringLiteral("EvDate"), QStringLiteral("EvTime")});
    return t;
}

bool insertEvent(QSqlDatabase& db, const EventRow& row, QString& error)
{
    return insertRow(db, events(), row, error);
}

namespace event {

// EvType is written as the literal 1, not bound, so only four placeholders are used and a row's
// own evType has no effect on this path.
const char* const kInsertOrIgnore =
    "INSERT OR IGNORE INTO Event (ID, EvDate, EvTime, EvType, EvFunction) VALUES (?1, ?2, ?3, 1, ?4)";
const char* const kCopyIn = "COPY Event (ID, EvDate, EvTime, EvType, EvFunction) FROM STDIN (FORMAT binary)";
const char* const kCreateStaging =
    "CREATE TEMPORARY TABLE marcora_event_in (ID varchar(15), EvDate date, EvTime time, EvType integer, "
    "EvFunction integer) ON COMMIT DROP";
const char* const kCopyStaging =
    "COPY marcora_event_in (ID, EvDate, EvTime, EvType, EvFunction) FROM STDIN (FORMAT binary)";
// ON CONFLICT with no target skips a staged row that clashes with any unique constraint, not only
// the (ID, EvDate, EvTime) key.
const char* const kMoveStaging =
    "INSERT INTO Event (ID, EvDate, EvTime, EvType, EvFunction) SELECT ID, EvDate, "
    "EvTime, EvType, EvFunction FROM marcora_event_in ON CONFLICT DO NOTHING";
const char* const kEmptyStaging = "TRUNCATE marcora_event_in";
const char* const kDropStaging = "DROP TABLE IF EXISTS marcora_event_in";
const char* const kPunchesOfCards =
    "SELECT ID, EvDate, EvTime, EvFunction FROM Event WHERE ID = ANY($1::varchar[]) "
    "AND EvDate >= $2::date AND EvDate <= $3::date";

// The values bind in text order: first every ? inside `selection`, then card from, card to, date
// from and date to.
QString punchesOfSelection(const QString& selection)
{
    return QStringLiteral(
               "SELECT ID, EvDate, EvTime, EvFunction FROM Event WHERE ID IN (SELECT ID FROM Emplea "
               "WHERE ") +
           selection +
           QStringLiteral(
               " AND ID >= ? AND ID <= ?) AND EvDate >= ? AND EvDate <= ? ORDER BY ID, EvDate, EvTime");
}

} // namespace event

} // namespace marcora::storage::tables
