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
// After rows were written with their engine-numbered ID given, the next number follows the
// highest one (PostgreSQL's counters do not follow keys written explicitly; SQLite's do).
bool followNumbering(QSqlDatabase& db, const QString& table, QString& error);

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
