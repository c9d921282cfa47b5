#pragma once

#include "dialect.h"

#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

namespace marcora::storage {

struct ColumnDef
{
    QString name;
    QString type; // as the table-altering statements write it: CHAR(30), TIME, BLOB(240,1)...
};

struct TableDef
{
    QString name;
    QList<ColumnDef> columns;
    QStringList primaryKey; // empty when the first column is an AUTOINC key or there is none
    QList<QStringList> indexes;
};

// The tables of a Marcora database, in the order maintenance visits them, then Config.
class Schema
{
public:
    static const QList<TableDef>& tables();
    static const TableDef& table(const QString& name); // case-insensitive
    static QStringList createStatements(const Dialect& dialect);
    // Tables whose key is their natural identity; on SQLite they are stored in key order
    // (WITHOUT ROWID).
    static bool storedByKey(const TableDef& table) { return !table.primaryKey.isEmpty(); }
    // Creates every table, index and the view vw_emplea in one transaction.
    static bool create(QSqlDatabase& db, QString* error);
    // True when the database already holds Marcora tables.
    static bool exists(const QSqlDatabase& db);
    // The column names a table has now, as the engine reports them.
    static QStringList columnsOf(const QSqlDatabase& db, const QString& table, QString* error = nullptr);
};

} // namespace marcora::storage
