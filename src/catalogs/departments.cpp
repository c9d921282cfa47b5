#include "departments.h"

#include "catalognames.h"

#include "storage/database.h"
#include "storage/dbaccess.h"

#include <QSqlQuery>
#include <QVariant>

namespace marcora::catalogs {

using storage::Database;
using storage::DbAccess;

bool Departments::list(QList<Department>& out)
{
    return DbAccess::withRetry(m_prompter, [&](QString& error) {
        out.clear();
        QSqlDatabase db = Database::connection(&error);
        if (!db.isOpen())
            return false;
        QSqlQuery q(db);
        if (!DbAccess::exec(q, QStringLiteral("Select ID, Emp, Name FROM Dep WHERE Emp = ?") + QStringLiteral(" ORDER BY ") + Database::dialect().byName(QStringLiteral("Name")) + QStringLiteral(" ASC"),
                            {m_division}, error))
            return false;
        while (q.next())
            out.append({q.value(0).toInt(), q.value(1).toInt(), q.value(2).toString()});
        return true;
    });
}

bool Departments::save(Department& d, bool& nameRefused)
{
    nameRefused = false;
    d.Name = d.Name.trimmed();
    if (d.Name.isEmpty()) {
        m_prompter.warning(QStringLiteral("Error: Suministre un nombre corto para el departamento."));
        nameRefused = true;
        return false;
    }
    if (hasControlChars(d.Name)) {
        m_prompter.warning(controlCharsMessage());
        nameRefused = true;
        return false;
    }
    QString error;
    QSqlDatabase db = Database::connection(&error);
    if (!db.isOpen()) {
        m_prompter.warning(QStringLiteral("Error: ") + error);
        return false;
    }
    QSqlQuery check(db);
    if (!DbAccess::exec(check, QStringLiteral("Select ID, Name FROM Dep WHERE Emp = ?"), {m_division},
                        error)) {
        m_prompter.warning(QStringLiteral("Error: ") + error);
        return false;
    }
    const QString key = upperAZ(d.Name);
    while (check.next()) {
        if (upperAZ(check.value(1).toString()) == key && (d.ID == 0 || check.value(0).toInt() != d.ID)) {
            m_prompter.warning(
                QStringLiteral("Error: Ya existe una departamento con el nombre suministrado."));
            nameRefused = true;
            return false;
        }
    }
    check.finish();
    const bool pg = Database::dialect().isPostgres();
    bool ok = false;
    int newId = d.ID;
    {
        storage::Transaction tx(db);
        QSqlQuery q(db);
        if (!tx.ok()) {
            error = tx.error();
        } else if (d.ID != 0) {
            ok = DbAccess::exec(q, QStringLiteral("UPDATE Dep SET Name = ?, Emp = ? WHERE ID = ?"),
                                {d.Name, m_division, d.ID}, error);
        } else {
            ok = DbAccess::exec(q,
                                QStringLiteral("INSERT INTO Dep (Emp, Name) VALUES (?, ?)") +
                                    (pg ? QStringLiteral(" RETURNING ID") : QString()),
                                {m_division, d.Name}, error);
            if (ok)
                newId = (pg && q.next()) ? q.value(0).toInt() : q.lastInsertId().toInt();
        }
        if (ok)
            ok = tx.commit(&error);
    }
    if (!ok) {
        m_prompter.warning(QStringLiteral("Error: ") + error);
        return false;
    }
    d.ID = newId;
    d.Emp = m_division;
    return true;
}

bool Departments::remove(const Department& d)
{
    if (!m_prompter.askYesNo(QStringLiteral("¿Está usted seguro en eliminar el departamento: ") + d.Name +
                             QStringLiteral("?")))
        return false;
    return DbAccess::ExecuteInTransaction(m_prompter, [&](QSqlDatabase& db, QString& error) {
        QSqlQuery q(db);
        if (!DbAccess::exec(q, QStringLiteral("UPDATE Emplea SET DepID = NULL WHERE DepID = ? AND Emp = ?"),
                            {d.ID, m_division}, error))
            return false;
        QSqlQuery del(db);
        return DbAccess::exec(del, QStringLiteral("DELETE FROM Dep WHERE ID = ? AND Emp = ?"),
                              {d.ID, m_division}, error);
    });
}

} // namespace marcora::catalogs
