#pragma once

#include <QDate>
#include <QSqlDatabase>
#include <QString>

namespace marcora::storage::queries {

// Takes one of the database's tables for this session alone for a moment, failing at once
// when another session holds it. SQLite: an exclusive transaction that reads the table;
// PostgreSQL: an ACCESS EXCLUSIVE lock that is not waited for.
bool takeTableExclusive(QSqlDatabase& db, const QString& table, QString& error);
// Rebuilds the table's indexes.
bool reindexTable(QSqlDatabase& db, const QString& table, QString& error);
// PostgreSQL rewrites one table at a time; SQLite compacts the whole file (compactDatabase).
bool compactTable(QSqlDatabase& db, const QString& table, QString& error);
bool compactDatabase(QSqlDatabase& db, QString& error);

// Purges of old data, each up to and including `upTo`.
bool purgeClockEvents(QSqlDatabase& db, const QDate& upTo, QString& error);
bool purgeOvertimeWindows(QSqlDatabase& db, const QDate& upTo, QString& error);
bool purgePermits(QSqlDatabase& db, const QDate& upTo, QString& error);
// How many rows each purge would delete, counted with the same condition.
bool countClockEvents(QSqlDatabase& db, const QDate& upTo, qint64& rows, QString& error);
bool countOvertimeWindows(QSqlDatabase& db, const QDate& upTo, qint64& rows, QString& error);
bool countPermits(QSqlDatabase& db, const QDate& upTo, qint64& rows, QString& error);

} // namespace marcora::storage::queries
