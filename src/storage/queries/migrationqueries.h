#pragma once

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QVariantList>

namespace marcora::storage::queries {

// Whole-table operations for copying an older installation in. Every table name must be one of
// the database's own (names cannot be bound as values); others are refused with an error.

bool tableHasRows(QSqlDatabase& db, const QString& table, bool& has, QString& error);
bool emptyTable(QSqlDatabase& db, const QString& table, QString& error);
// The values of one column of every row, as text.
bool columnValues(QSqlDatabase& db, const QString& table, const QString& column, QStringList& out,
                  QString& error);
// Whether a row with the key values of `row` (laid out as `columns`) is in the table.
bool keyExists(QSqlDatabase& db, const QString& table, const QStringList& keyColumns, const QVariantList& row,
               const QStringList& columns, bool& exists, QString& error);
// Empties `column` of every row of `table` (keyed by ID) that names an ID `target` does not have;
// `keys` are the IDs of the rows changed. Zero means "none" and is left alone.
bool clearDanglingReferences(QSqlDatabase& db, const QString& table, const QString& column,
                             const QString& target, QStringList& keys, QString& error);
// A named point inside the open transaction to go back to (`release` forgets it).
bool savepoint(QSqlDatabase& db, const QString& name, QString& error);
bool rollbackToSavepoint(QSqlDatabase& db, const QString& name, QString& error);
bool releaseSavepoint(QSqlDatabase& db, const QString& name, QString& error);

// Inserts rows of one table: one prepared statement per row on SQLite, multi-row statements on
// PostgreSQL, where each statement is a round trip.
class BatchInserter
{
public:
    BatchInserter(const QSqlDatabase& db, const QString& table, const QStringList& columns);

    bool add(const QVariantList& row, QString& error);
    bool flush(QString& error);

private:
    QSqlDatabase m_db;
    QStringList m_columns;
    QString m_problem; // the table or a column is not the database's
    QString m_head;
    QString m_tuple;
    int m_batch = 1;
    QVariantList m_pending;
    QSqlQuery m_full;
    QSqlQuery m_tail;
    int m_preparedFor[2] = {0, 0};
};

} // namespace marcora::storage::queries
