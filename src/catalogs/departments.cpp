/*
 * Loads, saves and removes the departments of the one division fixed at construction. list reads
 * through readRows, with Retry/Cancel on errors. save checks the trimmed name and refuses a
 * duplicate within the division. It then writes the row together with an audit entry through
 * writeAudited, without retry. remove asks first, then records the audit entry, clears the
 * employees' department and deletes the row in one transaction.
 */
#include "departments.h"

#include "catalognames.h"

#include "storage/audit.h"
#include "storage/database.h"
#include "storage/dbaccess.h"
#include "storage/tables/dep.h"
#include "storage/tables/emplea.h"
#include "tableaccess.h"

namespace marcora::catalogs {

using storage::Database;
using storage::DbAccess;
namespace tables = storage::tables;

bool Departments::list(QList<Department>& out)
{
    return readRows<tables::DepRow>(
        m_prompter, out,
        [&](QSqlDatabase& db, auto& rows, QString& error) {
            return tables::listDeps(db, m_division, rows, error);
        },
        [](const tables::DepRow& r) {
            return Department{r.id, r.emp, r.name};
        });
}

SaveOutcome<Departments::Field> Departments::save(Department& d)
{
    // Trimming comes before the checks, so a name of only spaces counts as empty, and the trimmed
    // name is the one that is stored.
    d.Name = d.Name.trimmed();
    if (d.Name.isEmpty()) {
        m_prompter.warning(QStringLiteral("Error: Suministre un nombre corto para el departamento."));
        return SaveOutcome<Field>::refused(Field::Name);
    }
    if (hasControlChars(d.Name)) {
        m_prompter.warning(controlCharsMessage());
        return SaveOutcome<Field>::refused(Field::Name);
    }
    QString error;
    QSqlDatabase db = Database::connection(&error);
    if (!db.isOpen()) {
        m_prompter.warning(QStringLiteral("Error: ") + error);
        return SaveOutcome<Field>::failed();
    }
    QList<tables::DepRow> existing;
    if (!tables::listDeps(db, m_division, existing, error)) {
        m_prompter.warning(QStringLiteral("Error: ") + error);
        return SaveOutcome<Field>::failed();
    }
    // Passing d.ID leaves the row's own name out of the comparison, so re-saving an unchanged
    // department passes. "ventas" against an existing "Ventas" is refused.
    if (nameTaken(existing, d.Name, d.ID)) {
        m_prompter.warning(QStringLiteral("Error: Ya existe una departamento con el nombre suministrado."));
        return SaveOutcome<Field>::refused(Field::Name);
    }
    tables::DepRow row{d.ID, m_division, d.Name};
    const bool ok = writeAudited(
        db, QStringLiteral("Dep"), row.id, [&](QString& e) { return tables::saveDep(db, row, e); }, error);
    if (!ok) {
        m_prompter.warning(QStringLiteral("Error: ") + error);
        return SaveOutcome<Field>::failed();
    }
    // The ID is copied back from the row after the save, because it receives the new ID when d.ID
    // was 0.
    d.ID = row.id;
    d.Emp = m_division;
    return SaveOutcome<Field>::saved();
}

RemoveOutcome Departments::remove(const Department& d)
{
    if (!m_prompter.askYesNo(QStringLiteral("¿Está usted seguro en eliminar el departamento: ") + d.Name +
                             QStringLiteral("?")))
        return RemoveOutcome::Declined;
    const bool removed = DbAccess::executeInTransaction(m_prompter, [&](QSqlDatabase& db, QString& error) {
        storage::audit::Change change(db, QStringLiteral("Dep"));
        // The before snapshot is taken while the row still exists. Employees are cleared from the
        // department before it is deleted. The && chain stops at the first false, and that false
        // becomes the transaction's result.
        return change.before(QStringLiteral("ID = ? AND Emp = ?"), {d.ID, m_division}, error) &&
               tables::clearEmpleadosDepartment(db, m_division, d.ID, error) &&
               tables::deleteDep(db, m_division, d.ID, error) && change.removed(QString::number(d.ID), error);
    });
    return removed ? RemoveOutcome::Removed : RemoveOutcome::Failed;
}

} // namespace marcora::catalogs
