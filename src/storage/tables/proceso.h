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
// PostgreSQL: removes the days of the cards in $1 from the dates in $2 to the dates in $3 (three
// arrays that line up); a batch then rewrites its days with a plain COPY.
extern const char* const kDeleteDays;
// PostgreSQL: a staging table of Proceso's shape that empties at every commit, its COPY, and the
// upsert of its rows into Proceso, for a batch that meets days written meanwhile by someone else.
extern const char* const kCreateStaging;
const QByteArray& copyStaging();
const QByteArray& upsertStaging();
} // namespace proceso

} // namespace marcora::storage::tables
