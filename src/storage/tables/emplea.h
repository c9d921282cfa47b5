#pragma once

#include "tabledef.h"

#include <QByteArray>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <array>
#include <optional>

namespace marcora::storage::tables {

// An Emplea row: one employee, keyed by the stored card number (15 digits).
struct EmpleaRow
{
    QString id;
    int emp = 0; // division
    QString id2; // payroll number
    QString name;
    QString pat;
    QString mat;
    QString full;
    int normal = 0; // working schedule; 0 when none
    std::optional<int> extra;
    bool privEnt = false;
    bool privSal = false;
    bool privCheck = false;
    bool privRepon = false;
    std::array<QString, 5> add; // Add01 .. Add05
    QByteArray picture;
    std::optional<int> depId;

    bool operator==(const EmpleaRow&) const = default;
};

const Table<EmpleaRow>& emplea();
// The name of additional field i (0..4): Add01 .. Add05.
QString empleaAddColumn(int i);

// An employee with the names of his department and schedules, for lists.
struct EmpleaListed
{
    EmpleaRow row; // without the picture
    QString depName;
    QString normalName;
    QString extraName;
};

// The division's employees in card order, optionally only the cards from..to (inclusive).
bool listEmpleados(QSqlDatabase& db, int division, const QString& fromKey, const QString& toKey,
                   QList<EmpleaListed>& out, QString& error);
// One employee by card, in any division.
bool findEmpleado(QSqlDatabase& db, const QString& card, EmpleaRow& out, bool& found, QString& error);
// Whether a card is taken, in any division; `division` tells whose it is.
bool empleadoExists(QSqlDatabase& db, const QString& card, bool& exists, QString& error,
                    int* division = nullptr);
// Inserts the row, or updates `cols` (empty: every column) of the row with its card.
bool insertEmpleado(QSqlDatabase& db, const EmpleaRow& row, const QStringList& cols, QString& error);
bool updateEmpleado(QSqlDatabase& db, const EmpleaRow& row, const QStringList& cols, QString& error);
// Deletes the employee's clock events, permits and day results, then the employee; the caller
// holds the transaction.
bool deleteEmpleadoAndRecords(QSqlDatabase& db, const QString& card, QString& error);

// Counts for the checks before a delete.
bool countEmpleadosWithSchedule(QSqlDatabase& db, int scheduleId, int& count, QString& error);
bool countEmpleadosInDivision(QSqlDatabase& db, int division, int& count, QString& error);
// A department going away leaves its employees without one.
bool clearEmpleadosDepartment(QSqlDatabase& db, int division, int department, QString& error);

} // namespace marcora::storage::tables
