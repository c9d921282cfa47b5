#include "schedules.h"

#include "catalognames.h"

#include "storage/database.h"
#include "storage/dbaccess.h"

#include <QSqlQuery>
#include <QStringList>
#include <QVariant>

namespace marcora::catalogs {

using storage::Database;
using storage::DbAccess;

bool Schedules::list(int division, Listing listing, QList<ScheduleListRow>& out)
{
    QList<ScheduleListRow> rows;
    const bool ok = DbAccess::withRetry(m_prompter, [&](QString& error) {
        rows.clear();
        QSqlDatabase db = Database::connection(&error);
        if (!db.isOpen())
            return false;
        QSqlQuery q(db);
        const QString kinds = listing == Listing::Working
                                  ? QStringLiteral(" AND (Type = 1 OR Type = 2 OR Type = 3)")
                                  : QStringLiteral(" AND Type = 4");
        if (!DbAccess::exec(q,
                            QStringLiteral("Select ID, Name, Type FROM Horario WHERE Emp = ?") + kinds +
                                QStringLiteral(" ORDER BY ") + Database::dialect().byName(QStringLiteral("Name")) +
                                QStringLiteral(" ASC"),
                            {division}, error))
            return false;
        while (q.next())
            rows.append({q.value(0).toInt(), q.value(1).toString(), q.value(2).toInt()});
        return true;
    });
    if (ok)
        out = rows;
    return ok;
}

bool Schedules::load(int id, ScheduleRecord& out)
{
    QString error;
    QSqlDatabase db = Database::connection(&error);
    if (db.isOpen()) {
        QSqlQuery q(db);
        if (DbAccess::exec(q, QStringLiteral("Select * FROM Horario WHERE ID = ?"), {id}, error)) {
            if (q.next()) {
                out = ScheduleRecord::fromQuery(q);
                return true;
            }
            error = QStringLiteral("El horario ya no existe.");
        }
    }
    m_prompter.error(QStringLiteral("Error: ") + error);
    return false;
}

Schedules::SaveResult Schedules::save(ScheduleRecord& rec, int division)
{
    rec.Name = rec.Name.trimmed();
    rec.Emp = division;
    // The overtime editor reports a failed save as a warning; the working-schedule editors as an error.
    const auto failed = [&](const QString& text) {
        if (rec.Type == 4)
            m_prompter.warning(QStringLiteral("Error: ") + text);
        else
            m_prompter.error(QStringLiteral("Error: ") + text);
    };
    QString error;
    QSqlDatabase db = Database::connection(&error);
    if (!db.isOpen()) {
        failed(error);
        return SaveResult::Failed;
    }
    // The name is bound, never joined into the statement; the a-to-z folding is done here so that
    // both engines compare the same way.
    {
        QSqlQuery check(db);
        if (!DbAccess::exec(check, QStringLiteral("Select ID, Name FROM Horario WHERE Emp = ?"), {division},
                            error)) {
            failed(error);
            return SaveResult::Failed;
        }
        const QString key = upperAZ(rec.Name);
        while (check.next()) {
            if (upperAZ(check.value(1).toString()) == key &&
                (rec.ID == 0 || check.value(0).toInt() != rec.ID)) {
                m_prompter.warning(QStringLiteral("Error: Ya existe un horario con el nombre seleccionado."));
                return SaveResult::DuplicateName;
            }
        }
    }

    const auto columns = rec.columnValues();
    QStringList names;
    QVariantList values;
    for (const auto& [name, value] : columns) {
        names << name;
        values << value;
    }
    const auto dl = Database::dialect();
    bool ok = false;
    int newId = rec.ID;
    {
        storage::Transaction tx(db);
        if (!tx.ok()) {
            error = tx.error();
        } else {
            bool inserted = rec.ID == 0;
            ok = true;
            if (!inserted) {
                QStringList sets;
                for (const QString& n : std::as_const(names))
                    sets << n + QStringLiteral(" = ?");
                QSqlQuery q(db);
                QVariantList v = values;
                v << rec.ID;
                ok = DbAccess::exec(q,
                                    QStringLiteral("UPDATE Horario SET ") + sets.join(QStringLiteral(", ")) +
                                        QStringLiteral(" WHERE ID = ?"),
                                    v, error);
                // Deleted meanwhile by another workstation: the row is written anew rather than lost.
                if (ok && q.numRowsAffected() == 0)
                    inserted = true;
            }
            if (ok && inserted) {
                QSqlQuery q(db);
                const QString marks =
                    QStringList(names.size(), QStringLiteral("?")).join(QStringLiteral(", "));
                const QString sql = QStringLiteral("INSERT INTO Horario (") +
                                    names.join(QStringLiteral(", ")) + QStringLiteral(") VALUES (") + marks +
                                    QStringLiteral(")") +
                                    (dl.isPostgres() ? QStringLiteral(" RETURNING ID") : QString());
                ok = DbAccess::exec(q, sql, values, error);
                if (ok) {
                    if (dl.isPostgres() && q.next())
                        newId = q.value(0).toInt();
                    else
                        newId = q.lastInsertId().toInt();
                }
            }
            if (ok)
                ok = tx.commit(&error);
        }
    }
    if (!ok) {
        failed(error);
        return SaveResult::Failed;
    }
    rec.ID = newId;
    return SaveResult::Saved;
}

int Schedules::employeesUsing(int id, QString& error)
{
    QSqlDatabase db = Database::connection(&error);
    if (!db.isOpen())
        return -1;
    QSqlQuery q(db);
    if (!DbAccess::exec(q, QStringLiteral("SELECT COUNT(*) FROM Emplea WHERE Normal = ? OR Extra = ?"),
                        {id, id}, error))
        return -1;
    return q.next() ? q.value(0).toInt() : 0;
}

Schedules::Removal Schedules::remove(const ScheduleListRow& row)
{
    if (!m_prompter.askYesNo(QStringLiteral("Está usted seguro en eliminar el horario ") + row.Name +
                             QStringLiteral("?")))
        return Removal::Declined;
    int employees = 0;
    const bool ok = DbAccess::withRetry(m_prompter, [&](QString& error) {
        employees = employeesUsing(row.ID, error);
        if (employees < 0)
            return false;
        if (employees > 0)
            return true;
        QSqlDatabase db = Database::connection(&error);
        storage::Transaction tx(db);
        if (!tx.ok()) {
            error = tx.error();
            return false;
        }
        QSqlQuery del(db);
        if (!DbAccess::exec(del, QStringLiteral("DELETE FROM Horario WHERE ID = ?"), {row.ID}, error))
            return false;
        return tx.commit(&error);
    });
    if (!ok)
        return Removal::Failed;
    if (employees > 0) {
        m_prompter.warning(QStringLiteral("No es posible eliminar el horario ") + row.Name +
                           QStringLiteral(".\r\nEstá asignado a ") + QString::number(employees) +
                           QStringLiteral(" empleados."));
        return Removal::InUse;
    }
    return Removal::Removed;
}

} // namespace marcora::catalogs
