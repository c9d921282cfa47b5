#pragma once

#include "core/prompter.h"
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

} // namespace marcora::catalogs
