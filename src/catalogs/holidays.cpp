/*
 * Edits a division's non-working days, stored as day-and-month rows of the Inhabil table. list
 * reads them through readRows. save validates, checks whether the date already exists, then
 * inserts or updates inside a transaction audited with before and after images. remove asks first,
 * listing every day that shares the name when there is more than one, then deletes and writes one
 * audit entry per removed row. Every audit entry is keyed by holidayKey.
 */
#include "holidays.h"

#include "storage/audit.h"
#include "storage/database.h"
#include "storage/dbaccess.h"
#include "storage/tables/inhabil.h"
#include "tableaccess.h"

namespace marcora::catalogs {

using storage::Database;
using storage::DbAccess;
namespace tables = storage::tables;

namespace {
// Division, day and month: the row's key.
QString holidayKey(int division, int day, int month)
{
    // Example: division 3 and 5 January give "3/05/01"; day and month are zero-padded to two
    // digits, the division is not.
    return QStringLiteral("%1/%2/%3")
        .arg(division)
        .arg(day, 2, 10, QLatin1Char('0'))
        .arg(month, 2, 10, QLatin1Char('0'));
}
} // namespace

// Tries year and the seven following years and returns the first one in which the day exists.
// Example: 29/02 with year 2023 fails in 2023 and returns 29 February 2024. Eight years cover the
// longest Gregorian gap between leap years, 1896 to 1904. A day and month that never form a date
// give a null QDate.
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
    return readRows<tables::InhabilRow>(
        m_prompter, out,
        [&](QSqlDatabase& db, auto& rows, QString& error) {
            return tables::listInhabil(db, m_division, rows, error);
        },
        [](const tables::InhabilRow& r) {
            return Holiday{r.inhDay, r.inhMonth, r.name, r.obliga};
        });
}

SaveOutcome<Holidays::Field> Holidays::save(Holiday& h, bool adding)
{
    // The trimmed name is written back into the caller's holiday.
    h.Name = h.Name.trimmed();
    if (h.Name.isEmpty()) {
        m_prompter.warning(QStringLiteral("Error: Suministre un nombre corto para el día festivo."));
        return SaveOutcome<Field>::refused(Field::Name);
    }
    if (!isValidDayMonth(h.InhDay, h.InhMonth)) {
        // Only scripts can get here: the editor always has a calendar date.
        m_prompter.warning(QStringLiteral("Error: La fecha suministrada no es válida."));
        return SaveOutcome<Field>::refused(Field::Date);
    }
    QString error;
    QSqlDatabase db = Database::connection(&error);
    if (!db.isOpen()) {
        m_prompter.warning(QStringLiteral("Error: ") + error);
        return SaveOutcome<Field>::failed();
    }
    bool exists = false;
    // exists decides both whether a new day is refused and, below, whether the row is updated or
    // inserted.
    if (!tables::inhabilExists(db, m_division, h.InhDay, h.InhMonth, exists, error)) {
        m_prompter.warning(QStringLiteral("Error: ") + error);
        return SaveOutcome<Field>::failed();
    }
    if (exists && adding) {
        m_prompter.warning(
            QStringLiteral("Error: Ya existe un día inhábil dado de alta con la fecha seleccionada"));
        return SaveOutcome<Field>::refused(Field::Date);
    }
    bool ok = false;
    {
        storage::Transaction tx(db);
        const tables::InhabilRow row{m_division, h.InhDay, h.InhMonth, h.Name, h.Obliga};
        const QString where = QStringLiteral("Emp = ? AND InhDay = ? AND InhMonth = ?");
        const QVariantList key{m_division, h.InhDay, h.InhMonth};
        storage::audit::Change change(db, QStringLiteral("Inhabil"));
        // ok stays false on a failed start or a failed before-image. The after-image and the
        // commit run only once the write has succeeded.
        if (!tx.ok())
            error = tx.error();
        else if (!change.before(where, key, error))
            ok = false;
        else if (exists)
            ok = tables::updateInhabil(db, row, error);
        else
            ok = tables::insertInhabil(db, row, error);
        if (ok)
            ok = change.after(holidayKey(m_division, h.InhDay, h.InhMonth), where, key, error) &&
                 tx.commit(&error);
    }
    if (!ok) {
        m_prompter.warning(QStringLiteral("Error: ") + error);
        return SaveOutcome<Field>::failed();
    }
    return SaveOutcome<Field>::saved();
}

RemoveOutcome Holidays::remove(const Holiday& h, Scope scope)
{
    QString question =
        QStringLiteral("Está usted seguro en eliminar el día inhábil: ") + h.Name + QStringLiteral("?");
    // Day scope asks only the plain question. SameName first lists the division's rows with that
    // name, and a failed listing ends the removal as Failed without asking.
    if (scope == Scope::SameName) {
        // The user picked one row; before more than that goes, he is told which days.
        QString error;
        QStringList days;
        QSqlDatabase db = Database::connection(&error);
        QList<tables::InhabilRow> rows;
        if (!db.isOpen() || !tables::listInhabil(db, m_division, rows, error, h.Name)) {
            m_prompter.error(QStringLiteral("Error: ") + error);
            return RemoveOutcome::Failed;
        }
        for (const tables::InhabilRow& r : std::as_const(rows))
            days << QStringLiteral("%1/%2")
                        .arg(r.inhDay, 2, 10, QLatin1Char('0'))
                        .arg(r.inhMonth, 2, 10, QLatin1Char('0'));
        // A single match adds nothing. Example: three matches add the count and the list "24/12,
        // 25/12, 26/12".
        if (days.size() > 1)
            question += QStringLiteral("\r\n\r\nSe eliminarán los %1 días inhábiles con este nombre: %2.")
                            .arg(days.size())
                            .arg(days.join(QStringLiteral(", ")));
    }
    if (!m_prompter.askYesNo(question))
        return RemoveOutcome::Declined;
    // The snapshot uses the same filter as the delete that follows, so gone holds exactly the rows
    // being removed, read before they go.
    const bool ok = DbAccess::executeInTransaction(m_prompter, [&](QSqlDatabase& db, QString& error) {
        // One entry per day removed.
        QList<storage::audit::Fields> gone;
        const bool one = scope == Scope::Day;
        if (!storage::audit::snapshot(db, QStringLiteral("Inhabil"),
                                      one ? QStringLiteral("Emp = ? AND InhDay = ? AND InhMonth = ?")
                                          : QStringLiteral("Emp = ? AND Name = ?"),
                                      one ? QVariantList{m_division, h.InhDay, h.InhMonth}
                                          : QVariantList{m_division, h.Name},
                                      gone, error) ||
            !(one ? tables::deleteInhabil(db, m_division, h.InhDay, h.InhMonth, error)
                  : tables::deleteInhabilNamed(db, m_division, h.Name, error)))
            return false;
        for (const storage::audit::Fields& day : std::as_const(gone)) {
            const QString key =
                holidayKey(m_division, storage::audit::valueOf(day, QStringLiteral("InhDay")).toInt(),
                           storage::audit::valueOf(day, QStringLiteral("InhMonth")).toInt());
            // An empty after-image marks each entry as a removal. Any recording failure returns
            // false to executeInTransaction, as a failed snapshot or delete does.
            if (!storage::audit::record(db, storage::audit::change(QStringLiteral("Inhabil"), key, day, {}),
                                        error))
                return false;
        }
        return true;
    });
    return ok ? RemoveOutcome::Removed : RemoveOutcome::Failed;
}

} // namespace marcora::catalogs
