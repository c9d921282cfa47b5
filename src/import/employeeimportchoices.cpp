#include "employeeimportchoices.h"

#include "storage/database.h"

#include <QSqlError>
#include <QSqlQuery>

namespace marcora::import {

bool EmployeeImportChoices::load(int divisionId, QString* error)
{
    schedules.clear();
    overtime.clear();
    departments.clear();
    QString openError;
    QSqlDatabase db = storage::Database::connection(&openError);
    if (!db.isOpen()) {
        if (error)
            *error = openError;
        return false;
    }
    auto read = [&](const QString& sql, QList<Item>& into) {
        QSqlQuery q(db);
        q.setForwardOnly(true);
        if (!q.prepare(sql)) {
            if (error)
                *error = q.lastError().text();
            return false;
        }
        q.addBindValue(divisionId);
        if (!q.exec()) {
            if (error)
                *error = q.lastError().text();
            return false;
        }
        while (q.next())
            into.append({q.value(0).toInt(), q.value(1).toString()});
        return true;
    };
    const QString byName = QStringLiteral(" ORDER BY ") + storage::Database::dialect().byName(QStringLiteral("Name"));
    return read(QStringLiteral("SELECT ID, Name FROM Horario WHERE Emp = ? AND Type IN (1, 2, 3)") + byName,
                schedules) &&
           read(QStringLiteral("SELECT ID, Name FROM Horario WHERE Emp = ? AND Type = 4") + byName, overtime) &&
           read(QStringLiteral("SELECT ID, Name FROM Dep WHERE Emp = ?") + byName, departments);
}

std::optional<int> EmployeeImportChoices::find(const QList<Item>& items, const QString& name)
{
    const QString want = name.trimmed().toUpper();
    for (const Item& i : items)
        if (i.name.trimmed().toUpper() == want)
            return i.id;
    return std::nullopt;
}

} // namespace marcora::import
