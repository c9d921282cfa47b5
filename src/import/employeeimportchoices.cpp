/*
 * Loads a division's schedule, overtime and department lists from the database as plain id/name
 * items, and looks items up by name.
 */
#include "employeeimportchoices.h"

#include "storage/database.h"
#include "storage/tables/dep.h"
#include "storage/tables/horario.h"

namespace marcora::import {

bool EmployeeImportChoices::load(int divisionId, QString* error)
{
    // Cleared first, so a failed load leaves all three lists empty rather than stale.
    schedules.clear();
    overtime.clear();
    departments.clear();
    QString openError;
    QSqlDatabase db = storage::Database::connection(&openError);
    if (!db.isOpen()) {
        // error may be null when the caller only needs the result.
        if (error)
            *error = openError;
        return false;
    }
    QString readError;
    QList<storage::tables::HorarioName> working, windows;
    QList<storage::tables::DepRow> deps;
    // The reads stop at the first failure, whose message readError then holds.
    const bool ok = storage::tables::listHorarioNames(db, divisionId, storage::tables::HorarioKinds::Working,
                                                      working, readError) &&
                    storage::tables::listHorarioNames(db, divisionId, storage::tables::HorarioKinds::Overtime,
                                                      windows, readError) &&
                    storage::tables::listDeps(db, divisionId, deps, readError);
    if (!ok) {
        if (error)
            *error = readError;
        return false;
    }
    for (const auto& h : std::as_const(working))
        schedules.append({h.id, h.name});
    for (const auto& h : std::as_const(windows))
        overtime.append({h.id, h.name});
    for (const auto& d : std::as_const(deps))
        departments.append({d.id, d.name});
    return true;
}

std::optional<int> EmployeeImportChoices::find(const QList<Item>& items, const QString& name)
{
    // The first match wins: " ventas " finds an item named "Ventas", and no match gives nullopt.
    const QString want = name.trimmed().toUpper();
    for (const Item& i : items)
        if (i.name.trimmed().toUpper() == want)
            return i.id;
    return std::nullopt;
}

} // namespace marcora::import
