#pragma once

#include "tabledef.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

class QSqlQuery;

namespace marcora::storage::tables {

// One entry of the audit trail. Entries are only ever added; the purge is the one way out.
struct BitacoraRow
{
    qint64 id = 0;
    QDateTime stamp; // local time, to the second
    QString uName;
    int sessNum = 0;
    QString host;
    QString action;
    QString tableName;
    QString recKey;
    QString card; // the employee the entry concerns, when there is one
    QString valBefore;
    QString valAfter;
};

// The table; ID is numbered by the engine.
const Table<BitacoraRow>& bitacora();

// The stamp as stored: text that sorts in time order on both engines.
QString bitacoraStamp(const QDateTime& when);

BitacoraRow bitacoraFromQuery(const QSqlQuery& q); // every column, in declared order

// Adds one entry on `db`, inside whatever transaction the caller holds.
bool insertBitacora(QSqlDatabase& db, const BitacoraRow& row, QString& error);

struct BitacoraFilter
{
    QDate from; // inclusive; invalid: no lower bound
    QDate to;   // inclusive; invalid: no upper bound
    QString user;
    QString table;
    QString card; // stored form (15 digits)
};

// Entries matching the filter, oldest first.
bool listBitacora(QSqlDatabase& db, const BitacoraFilter& filter, QList<BitacoraRow>& out, QString& error);

// The user names and table names the trail holds, sorted (for filters).
bool bitacoraNames(QSqlDatabase& db, QStringList& users, QStringList& tables, QString& error);

// How many entries of `action` on `table` for the record `key` were stamped at or after `since`
// and after the last entry of `resetAction` for the same record (refused logins since the last
// accepted one).
bool countRecentEntries(QSqlDatabase& db, const QString& table, const QString& key, const QString& action,
                        const QString& resetAction, const QDateTime& since, int& count, QString& error);

// Removes the entries dated up to `upTo` (inclusive); `removed` receives how many went.
bool purgeBitacora(QSqlDatabase& db, const QDate& upTo, qint64& removed, QString& error);

} // namespace marcora::storage::tables
