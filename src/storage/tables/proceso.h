#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace marcora::storage::tables {

// The columns of Proceso in the order the analysis writes them; the key is (ID, ProcDay).
const QStringList& procesoColumns();

namespace proceso {
// Insert or overwrite one day: every column bound in procesoColumns() order.
QString upsertSql();
// PostgreSQL: every column straight from binary COPY, in procesoColumns() order.
const QByteArray& copyIn();
// PostgreSQL: a staging table of Proceso's shape that empties at every commit, and its COPY.
extern const char* const kCreateStaging;
const QByteArray& copyStaging();
// PostgreSQL: how many days of the cards in $1 from the dates in $2 to the dates in $3 (three
// arrays that line up) are already stored.
extern const char* const kCountDays;
// PostgreSQL, a re-analysis: the staged days overwrite only the stored days whose values differ
// (an unchanged day leaves no dead row version behind), then the days not stored yet are added
// (upserted, in case another session stored them meanwhile). kProbeByKey makes both look each
// staged day up by key: hashing or walking the whole of Proceso grows with the years it holds.
extern const char* const kProbeByKey;
const QByteArray& updateChangedFromStaging();
const QByteArray& insertNewFromStaging();
// PostgreSQL: reclaims the row versions a re-analysis left behind; run outside a transaction.
extern const char* const kVacuum;
} // namespace proceso

} // namespace marcora::storage::tables
