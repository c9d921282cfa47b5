#include "holidays.h"

#include "storage/database.h"
#include "storage/dbaccess.h"
#include "storage/dialect.h"

#include <QSqlQuery>
#include <QVariant>

namespace marcora::catalogs {

using storage::Database;
using storage::DbAccess;
using storage::Dialect;

QDate Holidays::dateIn(int year, int day, int month)
{
    for (int y = year; y < year + 8; ++y) {
        const QDate d(y, month, day);
        if (d.isValid())
            return d;
    }
    return {};
}

bool Holidays::list(QList<Holiday>& out)
{
    const bool ok = DbAccess::withRetry(m_prompter, [&](QString& error) {
        out.clear();
        QSqlDatabase db = Database::connection(&error);
        if (!db.isOpen())
            return false;
        QSqlQuery q(db);
        q.setForwardOnly(true);
        if (!DbAccess::exec(q,
                            QStringLiteral("SELECT InhDay, InhMonth, Name, Obliga FROM Inhabil WHERE Emp = ? "
                                           "ORDER BY InhMonth ASC, InhDay ASC"),
                            {m_division}, error))
            return false;
        while (q.next())
            out.append(
                {q.value(0).toInt(), q.value(1).toInt(), q.value(2).toString(), Dialect::toBool(q.value(3))});
        return true;
    });
    if (!ok)
        out.clear();
    return ok;
}

Holidays::Save Holidays::save(Holiday& h, bool adding)
{
    h.Name = h.Name.trimmed();
    if (h.Name.isEmpty()) {
        m_prompter.warning(QStringLiteral("Error: Suministre un nombre corto para el día festivo."));
        return Save::NameRefused;
    }
    if (!isValidDayMonth(h.InhDay, h.InhMonth)) {
        // Only scripts can get here: the editor always has a calendar date.
        m_prompter.warning(QStringLiteral("Error: La fecha suministrada no es válida."));
        return Save::DateRefused;
    }
    QString error;
    QSqlDatabase db = Database::connection(&error);
    if (!db.isOpen()) {
        m_prompter.warning(QStringLiteral("Error: ") + error);
        return Save::Failed;
    }
    bool exists = false;
    {
        QSqlQuery q(db);
        q.setForwardOnly(true);
        if (!DbAccess::exec(
                q,
                QStringLiteral("SELECT COUNT(*) FROM Inhabil WHERE Emp = ? AND InhDay = ? AND InhMonth = ?"),
                {m_division, h.InhDay, h.InhMonth}, error)) {
            m_prompter.warning(QStringLiteral("Error: ") + error);
            return Save::Failed;
        }
        exists = q.next() && q.value(0).toInt() > 0;
    }
    if (exists && adding) {
        m_prompter.warning(
            QStringLiteral("Error: Ya existe un día inhábil dado de alta con la fecha seleccionada"));
        return Save::DateRefused;
    }
    bool ok = false;
    {
        storage::Transaction tx(db);
        QSqlQuery q(db);
        if (!tx.ok())
            error = tx.error();
        else if (exists)
            ok =
                DbAccess::exec(q,
                               QStringLiteral("UPDATE Inhabil SET Name = ?, Obliga = ? "
                                              "WHERE Emp = ? AND InhDay = ? AND InhMonth = ?"),
                               {h.Name, Dialect::boolean(h.Obliga), m_division, h.InhDay, h.InhMonth}, error);
        else
            ok =
                DbAccess::exec(q,
                               QStringLiteral("INSERT INTO Inhabil (Emp, InhDay, InhMonth, Name, Obliga) "
                                              "VALUES (?, ?, ?, ?, ?)"),
                               {m_division, h.InhDay, h.InhMonth, h.Name, Dialect::boolean(h.Obliga)}, error);
        if (ok)
            ok = tx.commit(&error);
    }
    if (!ok) {
        m_prompter.warning(QStringLiteral("Error: ") + error);
        return Save::Failed;
    }
    return Save::Saved;
}

Holidays::Removal Holidays::remove(const Holiday& h, Scope scope)
{
    QString question = QStringLiteral("Está usted seguro en eliminar el día inhábil: ") + h.Name + QStringLiteral("?");
    if (scope == Scope::SameName) {
        // The user picked one row; before more than that goes, he is told which days.
        QString error;
        QStringList days;
        QSqlDatabase db = Database::connection(&error);
        QSqlQuery q(db);
        q.setForwardOnly(true);
        if (!db.isOpen() ||
            !DbAccess::exec(q,
                            QStringLiteral("SELECT InhDay, InhMonth FROM Inhabil WHERE Name = ? AND Emp = ? "
                                           "ORDER BY InhMonth ASC, InhDay ASC"),
                            {h.Name, m_division}, error)) {
            m_prompter.error(QStringLiteral("Error: ") + error);
            return Removal::Failed;
        }
        while (q.next())
            days << QStringLiteral("%1/%2")
                        .arg(q.value(0).toInt(), 2, 10, QLatin1Char('0'))
                        .arg(q.value(1).toInt(), 2, 10, QLatin1Char('0'));
        if (days.size() > 1)
            question += QStringLiteral("\r\n\r\nSe eliminarán los %1 días inhábiles con este nombre: %2.")
                            .arg(days.size())
                            .arg(days.join(QStringLiteral(", ")));
    }
    if (!m_prompter.askYesNo(question))
        return Removal::Declined;
    const bool ok = DbAccess::ExecuteInTransaction(m_prompter, [&](QSqlDatabase& db, QString& error) {
        QSqlQuery q(db);
        if (scope == Scope::Day)
            return DbAccess::exec(q, QStringLiteral("DELETE FROM Inhabil WHERE Emp = ? AND InhDay = ? AND InhMonth = ?"),
                                  {m_division, h.InhDay, h.InhMonth}, error);
        return DbAccess::exec(q, QStringLiteral("DELETE FROM Inhabil WHERE Name = ? AND Emp = ?"), {h.Name, m_division},
                              error);
    });
    return ok ? Removal::Removed : Removal::Failed;
}

} // namespace marcora::catalogs
