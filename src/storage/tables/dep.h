#pragma once

#include "tabledef.h"

#include <QList>
#include <QSqlDatabase>
#include <QString>

namespace marcora::storage::tables {

// A Dep row: a department of a division.
struct DepRow
{
    int id = 0; // numbered by the engine
    int emp = 0;
    QString name;
};

const Table<DepRow>& dep();

// The division's departments in Spanish name order.
bool listDeps(QSqlDatabase& db, int division, QList<DepRow>& out, QString& error);
bool findDep(QSqlDatabase& db, int division, int id, DepRow& out, bool& found, QString& error);
// Inserts (setting `row.id`) or updates the row.
bool saveDep(QSqlDatabase& db, DepRow& row, QString& error);
// Deletes the department of the division; the caller first clears it from the employees.
bool deleteDep(QSqlDatabase& db, int division, int id, QString& error);

} // namespace marcora::storage::tables
