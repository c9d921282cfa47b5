#include "event.h"

#include "tabledef.h"

namespace marcora::storage::tables {

const QStringList& eventColumns()
{
    static const QStringList c = {QStringLiteral("ID"), QStringLiteral("EvDate"), QStringLiteral("EvTime"),
                                  QStringLiteral("EvType"), QStringLiteral("EvFunction")};
    return c;
}

bool insertEvent(QSqlDatabase& db, const EventRow& row, QString& error)
{
    return run(
        db,
        QStringLiteral("INSERT INTO Event (ID, EvDate, EvTime, EvType, EvFunction) VALUES (?, ?, ?, ?, ?)"),
        {row.id, Dialect::date(row.evDate), Dialect::time(row.evTime), row.evType,
         value::optionalInt(row.evFunction)},
        error);
}

namespace event {

const char* const kInsertOrIgnore =
    "INSERT OR IGNORE INTO Event (ID, EvDate, EvTime, EvType, EvFunction) VALUES (?1, ?2, ?3, 1, ?4)";
const char* const kCopyIn = "COPY Event (ID, EvDate, EvTime, EvType, EvFunction) FROM STDIN (FORMAT binary)";
const char* const kCreateStaging =
    "CREATE TEMPORARY TABLE marcora_event_in (ID varchar(15), EvDate date, EvTime time, EvType integer, "
    "EvFunction integer) ON COMMIT DROP";
const char* const kCopyStaging =
    "COPY marcora_event_in (ID, EvDate, EvTime, EvType, EvFunction) FROM STDIN (FORMAT binary)";
const char* const kMoveStaging =
    "INSERT INTO Event (ID, EvDate, EvTime, EvType, EvFunction) SELECT ID, EvDate, "
    "EvTime, EvType, EvFunction FROM marcora_event_in ON CONFLICT DO NOTHING";
const char* const kEmptyStaging = "TRUNCATE marcora_event_in";
const char* const kDropStaging = "DROP TABLE IF EXISTS marcora_event_in";
const char* const kPunchesOfCards =
    "SELECT ID, EvDate, EvTime, EvFunction FROM Event WHERE ID = ANY($1::varchar[]) "
    "AND EvDate >= $2::date AND EvDate <= $3::date";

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
