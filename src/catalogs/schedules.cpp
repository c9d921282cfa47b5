/*
 * Carries out the database work behind the schedule list and editors, reporting failures through
 * the prompter it holds. list and load read rows. save trims the name, checks it against every
 * schedule of the division and writes the row under an audit. remove asks first; then, inside a
 * retried transaction, it counts the employees using the schedule and deletes it only when none
 * do.
 */
#include "schedules.h"

#include "catalognames.h"

#include "core/domainkinds.h"
#include "storage/audit.h"
#include "storage/database.h"
#include "storage/dbaccess.h"
#include "storage/tables/emplea.h"
#include "storage/tables/horario.h"
#include "tableaccess.h"

namespace marcora::catalogs {

using storage::Database;
using storage::DbAccess;
namespace tables = storage::tables;

bool Schedules::list(int division, Listing listing, QList<ScheduleListRow>& out)
{
    // The listing picks between the working-schedule kinds and the overtime windows.
    const tables::HorarioKinds kinds =
        listing == Listing::Working ? tables::HorarioKinds::Working : tables::HorarioKinds::Overtime;
    // After Cancel `out` keeps what it held.
    QList<ScheduleListRow> rows;
    // Rows are gathered in a local list and copied to out only on success, so a false result
    // leaves out as it was.
    if (!readRows<tables::HorarioName>(
            m_prompter, rows,
            [&](QSqlDatabase& db, auto& names, QString& error) {
                return tables::listHorarioNames(db, division, kinds, names, error);
            },
            [](const tables::HorarioName& n) {
                return ScheduleListRow{n.id, n.name, n.type};
            }))
        return false;
    out = rows;
    return true;
}

bool Schedules::load(int id, ScheduleRecord& out)
{
    QString error;
    QSqlDatabase db = Database::connection(&error);
    if (db.isOpen()) {
        tables::HorarioRow row;
        bool found = false;
        // A true result with found false means the query worked but the row is gone, which gets
        // its own message.
        if (tables::findHorario(db, id, row, found, error)) {
            if (found) {
                out = ScheduleRecord::fromRow(row);
                return true;
            }
            error = QStringLiteral("El horario ya no existe.");
        }
    }
    // Reached on a closed connection, a failed query or a missing row; each case shows the error
    // text and gives false.
    m_prompter.error(QStringLiteral("Error: ") + error);
    return false;
}

SaveOutcome<ScheduleProblem::Field> Schedules::save(ScheduleRecord& rec, int division)
{
    // The trimmed name is stored back into rec, so the duplicate check and the written row use the
    // same text.
    rec.Name = rec.Name.trimmed();
    rec.Emp = division;
    // The overtime editor reports a failed save as a warning; the working-schedule editors as an error.
    const auto failed = [&](const QString& text) {
        if (rec.Type == core::toInt(core::ScheduleKind::Overtime))
            m_prompter.warning(QStringLiteral("Error: ") + text);
        else
            m_prompter.error(QStringLiteral("Error: ") + text);
    };
    QString error;
    QSqlDatabase db = Database::connection(&error);
    if (!db.isOpen()) {
        failed(error);
        return SaveOutcome<ScheduleProblem::Field>::failed();
    }
    // The a-to-z folding is done here so that both engines compare names the same way.
    {
        QList<tables::HorarioName> names;
        // All kinds are listed, so a working schedule and an overtime window cannot share a name
        // within a division.
        if (!tables::listHorarioNames(db, division, tables::HorarioKinds::All, names, error)) {
            failed(error);
            return SaveOutcome<ScheduleProblem::Field>::failed();
        }
        if (nameTaken(names, rec.Name, rec.ID)) {
            m_prompter.warning(QStringLiteral("Error: Ya existe un horario con el nombre seleccionado."));
            // A duplicate name is a refusal that carries the Name field for the focus, not a
            // failure.
            return SaveOutcome<ScheduleProblem::Field>::refused(ScheduleProblem::Field::Name);
        }
    }

    tables::HorarioRow row = rec.toRow();
    // The save goes through writeAudited with the table name and the row id; any failure from it
    // or from saveHorario is reported like a connection error.
    const bool ok = writeAudited(
        db, QStringLiteral("Horario"), row.id, [&](QString& e) { return tables::saveHorario(db, row, e); },
        error);
    if (!ok) {
        failed(error);
        return SaveOutcome<ScheduleProblem::Field>::failed();
    }
    // Copied back so that, after an add, rec carries the new ID.
    rec.ID = row.id;
    return SaveOutcome<ScheduleProblem::Field>::saved();
}

int Schedules::employeesUsing(int id, QString& error)
{
    QSqlDatabase db = Database::connection(&error);
    // -1 marks failure because 0 is a valid count.
    if (!db.isOpen())
        return -1;
    int count = 0;
    if (!tables::countEmpleadosWithSchedule(db, id, count, error))
        return -1;
    return count;
}

RemoveOutcome Schedules::remove(const ScheduleListRow& row)
{
    if (!m_prompter.askYesNo(QStringLiteral("Está usted seguro en eliminar el horario ") + row.Name +
                             QStringLiteral("?")))
        return RemoveOutcome::Declined;
    int employees = 0;
    // The whole lambda reruns on each retry, so the employee count is taken again before every
    // delete attempt.
    const bool ok = DbAccess::withRetry(m_prompter, [&](QString& error) {
        employees = employeesUsing(row.ID, error);
        if (employees < 0)
            return false;
        // A schedule in use ends the attempt as a success with nothing changed; the refusal is
        // shown after the retry loop.
        if (employees > 0)
            return true;
        QSqlDatabase db = Database::connection(&error);
        storage::Transaction tx(db);
        if (!tx.ok()) {
            error = tx.error();
            return false;
        }
        storage::audit::Change change(db, QStringLiteral("Horario"));
        // The && chain stops at the first false, so commit is reached only after the snapshot, the
        // delete and the audit record all succeed; before snapshots the row while it still exists.
        return change.before(QStringLiteral("ID = ?"), {row.ID}, error) &&
               tables::deleteHorario(db, row.ID, error) && change.removed(QString::number(row.ID), error) &&
               tx.commit(&error);
    });
    if (!ok)
        return RemoveOutcome::Failed;
    // Checked after the loop because a true result covers both a deletion and a schedule still in
    // use.
    if (employees > 0) {
        m_prompter.warning(QStringLiteral("No es posible eliminar el horario ") + row.Name +
                           QStringLiteral(".\r\nEstá asignado a ") + QString::number(employees) +
                           QStringLiteral(" empleados."));
        return RemoveOutcome::Refused;
    }
    return RemoveOutcome::Removed;
}

} // namespace marcora::catalogs
