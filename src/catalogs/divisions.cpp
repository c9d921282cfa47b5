#include "divisions.h"

#include "catalognames.h"

#include "storage/database.h"
#include "storage/dbaccess.h"

#include <QSqlQuery>
#include <QVariant>

namespace marcora::catalogs {

using storage::Database;
using storage::DbAccess;

namespace {
QVariant nullWhenEmpty(const QString& s)
{
    return s.isEmpty() ? QVariant(QMetaType(QMetaType::QString)) : QVariant(s);
}

} // namespace

bool Divisions::list(QList<Division>& out)
{
    return DbAccess::withRetry(m_prompter, [&](QString& error) {
        out.clear();
        QSqlDatabase db = Database::connection(&error);
        if (!db.isOpen())
            return false;
        const auto d = Database::dialect();
        QSqlQuery q(db);
        if (!DbAccess::exec(q,
                            QStringLiteral("Select ID, Name, FullName, %1 FROM Empresa ORDER BY %2 ASC")
                                .arg(d.id(QStringLiteral("Desc")), d.byName(QStringLiteral("Name"))),
                            {}, error))
            return false;
        while (q.next())
            out.append(
                {q.value(0).toInt(), q.value(1).toString(), q.value(2).toString(), q.value(3).toString()});
        return true;
    });
}

bool Divisions::save(Division& d, core::SessionState& session, bool& nameRefused)
{
    nameRefused = false;
    d.Name = d.Name.trimmed();
    d.FullName = d.FullName.trimmed();
    d.Desc = d.Desc.trimmed();
    if (d.Name.isEmpty()) {
        m_prompter.info(QStringLiteral("Error: Suministre un nombre corto para la división."));
        nameRefused = true;
        return false;
    }
    if (hasControlChars(d.Name) || hasControlChars(d.FullName)) {
        m_prompter.info(controlCharsMessage());
        nameRefused = true;
        return false;
    }
    QString error;
    QSqlDatabase db = Database::connection(&error);
    if (!db.isOpen()) {
        m_prompter.error(QStringLiteral("Error: ") + error);
        return false;
    }
    // Names are compared with a to z upper-cased on both sides.
    QSqlQuery check(db);
    if (!DbAccess::exec(check, QStringLiteral("Select ID, Name FROM Empresa"), {}, error)) {
        m_prompter.error(QStringLiteral("Error: ") + error);
        return false;
    }
    const QString key = upperAZ(d.Name);
    while (check.next()) {
        if (upperAZ(check.value(1).toString()) == key && (d.ID == 0 || check.value(0).toInt() != d.ID)) {
            m_prompter.warning(
                QStringLiteral("Error: Ya existe una división con el nombre corto seleccionado."));
            nameRefused = true;
            return false;
        }
    }
    check.finish();

    const auto dl = Database::dialect();
    bool ok = false;
    int newId = d.ID;
    {
        storage::Transaction tx(db);
        QSqlQuery q(db);
        if (!tx.ok()) {
            error = tx.error();
        } else if (d.ID != 0) {
            ok = DbAccess::exec(
                q,
                QStringLiteral("UPDATE Empresa SET Name = ?, FullName = ?, %1 = ? WHERE ID = ?")
                    .arg(dl.id(QStringLiteral("Desc"))),
                {d.Name, nullWhenEmpty(d.FullName), nullWhenEmpty(d.Desc), d.ID}, error);
        } else {
            const QString sql = QStringLiteral("INSERT INTO Empresa (Name, FullName, %1) VALUES (?, ?, ?)")
                                    .arg(dl.id(QStringLiteral("Desc"))) +
                                (dl.isPostgres() ? QStringLiteral(" RETURNING ID") : QString());
            ok = DbAccess::exec(q, sql, {d.Name, nullWhenEmpty(d.FullName), nullWhenEmpty(d.Desc)}, error);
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
    if (!ok) {
        m_prompter.error(QStringLiteral("Error: ") + error);
        return false;
    }
    d.ID = newId;
    if (d.ID == session.CurrentDivisionId && d.ID != 0)
        session.CurrentDivisionName = d.Name;
    return true;
}

Divisions::Removal Divisions::remove(const Division& d, core::SessionState& session)
{
    if (!m_prompter.askYesNo(
            QStringLiteral("Al eliminar la división serán eliminados los horarios y días inhábiles "
                           "bajo esta, con la excepción de los empleados.\r\n\r\n¿Está usted "
                           "seguro en eliminar la división ") +
            d.Name + QStringLiteral("?")))
        return Removal::Declined;
    int employees = 0;
    const bool ok = DbAccess::withRetry(m_prompter, [&](QString& error) {
        QSqlDatabase db = Database::connection(&error);
        if (!db.isOpen())
            return false;
        QSqlQuery q(db);
        if (!DbAccess::exec(q, QStringLiteral("SELECT COUNT(*) FROM Emplea WHERE Emp = ?"), {d.ID}, error))
            return false;
        employees = q.next() ? q.value(0).toInt() : 0;
        q.finish();
        if (employees > 0)
            return true;
        storage::Transaction tx(db);
        if (!tx.ok()) {
            error = tx.error();
            return false;
        }
        for (const char* sql : {"DELETE FROM Horario WHERE Emp = ?", "DELETE FROM Inhabil WHERE Emp = ?",
                                "DELETE FROM Empresa WHERE ID = ?", "DELETE FROM Dep WHERE Emp = ?"}) {
            QSqlQuery del(db);
            if (!DbAccess::exec(del, QString::fromLatin1(sql), {d.ID}, error))
                return false;
        }
        return tx.commit(&error);
    });
    if (!ok)
        return Removal::Failed;
    if (employees > 0) {
        m_prompter.warning(QStringLiteral("No es posible eliminar la división ") + d.Name +
                           QStringLiteral(".\r\nTiene ") + QString::number(employees) +
                           QStringLiteral(" empleados que deben ser eliminados primero."));
        return Removal::HasEmployees;
    }
    if (session.CurrentDivisionId == d.ID) {
        session.CurrentDivisionId = 0;
        session.CurrentDivisionName = QStringLiteral("(Ninguna)");
    }
    return Removal::Removed;
}

} // namespace marcora::catalogs
