#pragma once

#include "tabledef.h"

#include <QByteArray>
#include <QList>
#include <QSqlDatabase>
#include <QSqlQuery>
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

// The employees of a division a group change touches: all, one department's (none: those
// without one) or a range of cards.
struct EmpleaSelection
{
    enum class Scope { Division, Department, Cards };
    int division = 0;
    Scope scope = Scope::Division;
    std::optional<int> department;
    QString fromKey;
    QString toKey;
};
bool countEmpleados(QSqlDatabase& db, const EmpleaSelection& sel, int& count, QString& error);
// Sets columns of the selected employees; each pair is a column of Emplea and its value.
bool setEmpleadosColumns(QSqlDatabase& db, const EmpleaSelection& sel,
                         const QList<QPair<QString, QVariant>>& sets, QString& error);
// Deletes the selected employees with their clock events, permits and day results.
bool deleteEmpleadosAndRecords(QSqlDatabase& db, const EmpleaSelection& sel, QString& error);

// Statements prepared once for a run that writes many employees (the employee import).
class EmpleaWriter
{
public:
    explicit EmpleaWriter(const QSqlDatabase& db) : m_db(db), m_find(db), m_insert(db), m_update(db) {}
    bool prepare(QString& error);
    // Whether the card is taken and, if so, in which division.
    bool find(const QString& card, bool& exists, int& division, QString& error);
    // Every column of the row.
    bool insert(const EmpleaRow& row, QString& error);
    // Payroll number and name from the row; surnames, additional fields and the picture only
    // where the row has them, so that what was typed in by hand is not erased by a shorter
    // source. The full name follows the result.
    bool updateGiven(const EmpleaRow& row, QString& error);

private:
    QSqlDatabase m_db;
    QSqlQuery m_find;
    QSqlQuery m_insert;
    QSqlQuery m_update;
};

// Counts for the checks before a delete.
bool countEmpleadosWithSchedule(QSqlDatabase& db, int scheduleId, int& count, QString& error);
bool countEmpleadosInDivision(QSqlDatabase& db, int division, int& count, QString& error);
// A department going away leaves its employees without one.
bool clearEmpleadosDepartment(QSqlDatabase& db, int division, int department, QString& error);

} // namespace marcora::storage::tables
