#pragma once

#include "tabledef.h"

#include <QList>
#include <QSqlDatabase>
#include <QString>

namespace marcora::storage::tables {

// An Empresa row: a division.
struct EmpresaRow
{
    int id = 0; // numbered by the engine
    QString name;
    QString fullName;
    QString desc;

    bool operator==(const EmpresaRow&) const = default;
};

const Table<EmpresaRow>& empresa();

// Every division in Spanish name order.
bool listEmpresas(QSqlDatabase& db, QList<EmpresaRow>& out, QString& error);
bool findEmpresa(QSqlDatabase& db, int id, EmpresaRow& out, bool& found, QString& error);
// The divisions whose name, in capitals, is `upperName`.
bool findEmpresasNamed(QSqlDatabase& db, const QString& upperName, QList<int>& ids, QString& error);
// Inserts (setting `row.id`) or updates the row.
bool saveEmpresa(QSqlDatabase& db, EmpresaRow& row, QString& error);
// Deletes the division with its schedules, non-working days and departments; its employees
// must be gone first.
bool deleteEmpresaAndCatalogs(QSqlDatabase& db, int id, QString& error);

} // namespace marcora::storage::tables
