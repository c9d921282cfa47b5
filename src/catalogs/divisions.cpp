/*
 * Maintains the division catalogue, keeping the session's current division in step. save trims and
 * validates the names, refuses a duplicate short name and writes the row with an audit entry. When
 * the saved division is the current one, it also refreshes the session's name for it. remove runs
 * in one withRetry attempt: it counts the division's employees and deletes only when there are
 * none. The delete takes the division's catalogues with it in a transaction. Afterwards the
 * session drops the division if it was current.
 */
#include "divisions.h"

#include "catalognames.h"

#include "storage/audit.h"
#include "storage/database.h"
#include "storage/dbaccess.h"
#include "storage/tables/emplea.h"
#include "storage/tables/empresa.h"
#include "tableaccess.h"

namespace marcora::catalogs {

using storage::Database;
using storage::DbAccess;
namespace tables = storage::tables;

bool Divisions::list(QList<Division>& out)
{
    return readRows<tables::EmpresaRow>(
        m_prompter, out,
        [](QSqlDatabase& db, auto& rows, QString& error) { return tables::listEmpresas(db, rows, error); },
        [](const tables::EmpresaRow& r) {
            return Division{r.id, r.name, r.fullName, r.desc};
        });
}

// -1 tells a read failure apart from a division with no employees. No prompt is shown here.
int Divisions::employeeCount(int divisionId)
{
    QString error;
    QSqlDatabase db = Database::connection(&error);
    int count = 0;
    if (!db.isOpen() || !tables::countEmpleadosInDivision(db, divisionId, count, error))
        return -1;
    return count;
}

SaveOutcome<Divisions::Field> Divisions::save(Division& d, core::SessionState& session)
{
    d.Name = d.Name.trimmed();
    d.FullName = d.FullName.trimmed();
    d.Desc = d.Desc.trimmed();
    if (d.Name.isEmpty()) {
        m_prompter.info(QStringLiteral("Error: Suministre un nombre corto para la división."));
        return SaveOutcome<Field>::refused(Field::Name);
    }
    // FullName is checked for control characters as well as Name, but Desc is only trimmed. Either
    // failure focuses the name field.
    if (hasControlChars(d.Name) || hasControlChars(d.FullName)) {
        m_prompter.info(controlCharsMessage());
        return SaveOutcome<Field>::refused(Field::Name);
    }
    QString error;
    QSqlDatabase db = Database::connection(&error);
    if (!db.isOpen()) {
        m_prompter.error(QStringLiteral("Error: ") + error);
        return SaveOutcome<Field>::failed();
    }
    // Names are compared with a to z upper-cased on both sides.
    QList<tables::EmpresaRow> existing;
    if (!tables::listEmpresas(db, existing, error)) {
        m_prompter.error(QStringLiteral("Error: ") + error);
        return SaveOutcome<Field>::failed();
    }
    if (nameTaken(existing, d.Name, d.ID)) {
        m_prompter.warning(QStringLiteral("Error: Ya existe una división con el nombre corto seleccionado."));
        return SaveOutcome<Field>::refused(Field::Name);
    }

    tables::EmpresaRow row{d.ID, d.Name, d.FullName, d.Desc};
    const bool ok = writeAudited(
        db, QStringLiteral("Empresa"), row.id, [&](QString& e) { return tables::saveEmpresa(db, row, e); },
        error);
    if (!ok) {
        m_prompter.error(QStringLiteral("Error: ") + error);
        return SaveOutcome<Field>::failed();
    }
    d.ID = row.id;
    // The d.ID != 0 test keeps an ID of 0 from matching a session whose current division is 0, the
    // value remove leaves when it clears the division.
    if (d.ID == session.CurrentDivisionId && d.ID != 0)
        session.CurrentDivisionName = d.Name;
    return SaveOutcome<Field>::saved();
}

RemoveOutcome Divisions::remove(const Division& d, core::SessionState& session)
{
    if (!m_prompter.askYesNo(
            QStringLiteral("Al eliminar la división serán eliminados los horarios y días inhábiles "
                           "bajo esta, con la excepción de los empleados.\r\n\r\n¿Está usted "
                           "seguro en eliminar la división ") +
            d.Name + QStringLiteral("?")))
        return RemoveOutcome::Declined;
    int employees = 0;
    const bool ok = DbAccess::withRetry(m_prompter, [&](QString& error) {
        QSqlDatabase db = Database::connection(&error);
        if (!db.isOpen())
            return false;
        // The count is taken in the same attempt as the delete. When employees remain, the lambda
        // returns true without deleting, so ok holds and the refusal is handled after the retry
        // loop.
        if (!tables::countEmpleadosInDivision(db, d.ID, employees, error))
            return false;
        if (employees > 0)
            return true;
        // The transaction opens only once no employees were found. tx.commit is reached only if
        // the audit snapshot, the delete and the removal entry all succeed.
        storage::Transaction tx(db);
        if (!tx.ok()) {
            error = tx.error();
            return false;
        }
        // One entry for the division; its schedules, days and departments go with it.
        storage::audit::Change change(db, QStringLiteral("Empresa"));
        return change.before(QStringLiteral("ID = ?"), {d.ID}, error) &&
               tables::deleteEmpresaAndCatalogs(db, d.ID, error) &&
               change.removed(QString::number(d.ID), error) && tx.commit(&error);
    });
    // Failed covers any withRetry result of false, before or after the employee count.
    if (!ok)
        return RemoveOutcome::Failed;
    if (employees > 0) {
        m_prompter.warning(QStringLiteral("No es posible eliminar la división ") + d.Name +
                           QStringLiteral(".\r\nTiene ") + QString::number(employees) +
                           QStringLiteral(" empleados que deben ser eliminados primero."));
        return RemoveOutcome::Refused;
    }
    // Removing the current division resets the session to id 0, named "(Ninguna)".
    if (session.CurrentDivisionId == d.ID) {
        session.CurrentDivisionId = 0;
        session.CurrentDivisionName = QStringLiteral("(Ninguna)");
    }
    return RemoveOutcome::Removed;
}

} // namespace marcora::catalogs
