#pragma once

#include "core/prompter.h"
#include "storage/audit.h"
#include "storage/database.h"
#include "storage/dbaccess.h"

#include <QList>
#include <QSqlDatabase>
#include <QString>

namespace marcora::catalogs {

// A catalogue's list read from its table: `list(db, rows, error)` reads the rows and `out` receives
// `toItem(row)` for each. A failure offers Retry and Cancel as every catalogue read does; after
// Cancel `out` is empty.
template <class Row, class Item, class List, class ToItem>
bool readRows(core::Prompter& prompter, QList<Item>& out, List list, ToItem toItem)
{
    const bool ok = storage::DbAccess::withRetry(prompter, [&](QString& error) {
        out.clear();
        QSqlDatabase db = storage::Database::connection(&error);
        if (!db.isOpen())
            return false;
        QList<Row> rows;
        if (!list(db, rows, error))
            return false;
        for (const Row& r : std::as_const(rows))
            out.append(toItem(r));
        return true;
    });
    if (!ok)
        out.clear();
    return ok;
}

// Writes a row of `table` keyed by its number `ID` in one transaction with its Bitácora entry:
// `write(error)` stores the row and, when it adds it, sets `id` to the new number.
template <class Write>
bool writeAudited(QSqlDatabase& db, const QString& table, const int& id, Write write, QString& error)
{
    storage::Transaction tx(db);
    if (!tx.ok()) {
        error = tx.error();
        return false;
    }
    storage::audit::Change change(db, table);
    return change.before(QStringLiteral("ID = ?"), {id}, error) && write(error) &&
           change.after(QString::number(id), QStringLiteral("ID = ?"), {id}, error) && tx.commit(&error);
}

} // namespace marcora::catalogs
