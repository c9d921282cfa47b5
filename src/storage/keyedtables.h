#pragma once

#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <functional>

namespace marcora::storage {

// Older SQLite databases keep the tables keyed by their natural identity (Event, Proceso, ...)
// as a row-number table plus a separate index for the key, so every row is written into two
// B-trees. This moves them to the one-B-tree form (WITHOUT ROWID) with the same columns in the
// same order, keeping every row. PostgreSQL has no such form: nothing is ever pending there.
class KeyedTables
{
public:
    using Progress = std::function<void(qint64 done, qint64 total, const QString& table)>;

    // The tables still in the old form that can move: they declare the key they have now and no
    // row has an empty key part (the new form requires one; such a table keeps working as it is).
    static bool pending(const QSqlDatabase& db, QStringList& tables, QString& error);

    // Rebuilds `tables` inside one transaction: on any failure nothing has changed.
    static bool convert(const QSqlDatabase& db, const QStringList& tables, const Progress& progress,
                        QString& error);

    // Whether a table is stored in its key (WITHOUT ROWID) on this SQLite database.
    static bool isStoredByKey(const QSqlDatabase& db, const QString& table);
};

} // namespace marcora::storage
