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
// PostgreSQL: a staging table of Proceso's shape that empties at every commit, its COPY, and the
// upsert of its rows into Proceso, for a batch that meets days written meanwhile by someone else.
extern const char* const kCreateStaging;
const QByteArray& copyStaging();
const QByteArray& upsertStaging();
// PostgreSQL: whether any day of the cards in $1 from the dates in $2 to the dates in $3 (three
// arrays that line up) is already stored.
extern const char* const kAnyDays;
// PostgreSQL, a re-analysis: the staged days overwrite only the stored days whose values differ
// (an unchanged day leaves no dead row version behind), then the days not stored yet are added.
extern const char* const kAnalyzeStaging;
const QByteArray& updateChangedFromStaging();
const QByteArray& insertNewFromStaging();
// PostgreSQL: reclaims the row versions a re-analysis left behind; run outside a transaction.
extern const char* const kVacuum;
} // namespace proceso

} // namespace marcora::storage::tables
