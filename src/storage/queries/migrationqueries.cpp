#include "migrationqueries.h"

#include "storage/dbaccess.h"
#include "storage/dialect.h"
#include "storage/schema.h"

#include <algorithm>

namespace marcora::storage::queries {

namespace {

const TableDef* tableOf(const QString& table, QString& error)
{
    const TableDef& def = Schema::table(table);
    if (!def.name.isEmpty() && def.name == table)
        return &def;
    error = QStringLiteral("La tabla %1 no existe.").arg(table);
    return nullptr;
}

bool hasColumn(const TableDef& def, const QString& column)
{
    return std::any_of(def.columns.cbegin(), def.columns.cend(),
                       [&](const ColumnDef& c) { return c.name == column; });
}

} // namespace

bool tableHasRows(QSqlDatabase& db, const QString& table, bool& has, QString& error)
{
    if (!tableOf(table, error))
        return false;
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!DbAccess::exec(q, QStringLiteral("SELECT 1 FROM %1 LIMIT 1").arg(table), {}, error))
        return false;
    has = q.next();
    return true;
}

bool emptyTable(QSqlDatabase& db, const QString& table, QString& error)
{
    if (!tableOf(table, error))
        return false;
    QSqlQuery q(db);
    return DbAccess::exec(q, QStringLiteral("DELETE FROM %1").arg(table), {}, error);
}

bool columnValues(QSqlDatabase& db, const QString& table, const QString& column, QStringList& out,
                  QString& error)
{
    out.clear();
    const TableDef* def = tableOf(table, error);
    if (!def)
        return false;
    if (!hasColumn(*def, column)) {
        error = QStringLiteral("La tabla %1 no tiene la columna %2.").arg(table, column);
        return false;
    }
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!DbAccess::exec(q, QStringLiteral("SELECT %1 FROM %2").arg(Dialect::of(db).id(column), table), {},
                        error))
        return false;
    while (q.next())
        out << q.value(0).toString();
    return true;
}

bool followNumbering(QSqlDatabase& db, const QString& table, QString& error)
{
    const TableDef* def = tableOf(table, error);
    if (!def)
        return false;
    const bool numbered = def->primaryKey.isEmpty() && !def->columns.isEmpty() &&
                          def->columns.first().type == QLatin1String("AUTOINC");
    if (!numbered || !Dialect::of(db).isPostgres())
        return true;
    QSqlQuery q(db);
    return DbAccess::exec(q,
                          QStringLiteral("SELECT setval(pg_get_serial_sequence('%1', 'id'), "
                                         "COALESCE(MAX(ID), 0) + 1, false) FROM %2")
                              .arg(table.toLower(), table),
                          {}, error);
}

BatchInserter::BatchInserter(const QSqlDatabase& db, const QString& table, const QStringList& columns)
    : m_db(db), m_columns(columns)
{
    const TableDef* def = tableOf(table, m_problem);
    for (const QString& c : columns) {
        if (def && !hasColumn(*def, c))
            m_problem = QStringLiteral("La tabla %1 no tiene la columna %2.").arg(table, c);
    }
    const Dialect d = Dialect::of(db);
    QStringList ids;
    for (const QString& c : columns)
        ids << d.id(c);
    m_head = QStringLiteral("INSERT INTO %1 (%2) VALUES ").arg(table, ids.join(QStringLiteral(", ")));
    m_tuple = QLatin1Char('(') + QStringList(columns.size(), QStringLiteral("?")).join(QStringLiteral(", ")) +
              QLatin1Char(')');
    m_batch =
        d.isPostgres() ? std::max(1, std::min(500, 20000 / int(std::max<qsizetype>(1, columns.size())))) : 1;
}

bool BatchInserter::add(const QVariantList& row, QString& error)
{
    m_pending += row;
    if (m_pending.size() / m_columns.size() >= m_batch)
        return flush(error);
    return true;
}

bool BatchInserter::flush(QString& error)
{
    if (!m_problem.isEmpty()) {
        error = m_problem;
        return false;
    }
    const int rows = int(m_pending.size() / m_columns.size());
    if (rows == 0)
        return true;
    QSqlQuery* q = rows == m_batch ? &m_full : &m_tail;
    if (rows != m_preparedFor[q == &m_full ? 0 : 1]) {
        *q = QSqlQuery(m_db);
        QStringList tuples(rows, m_tuple);
        if (!q->prepare(m_head + tuples.join(QStringLiteral(", ")))) {
            error = DbAccess::errorText(*q);
            return false;
        }
        m_preparedFor[q == &m_full ? 0 : 1] = rows;
    }
    for (int i = 0; i < m_pending.size(); ++i)
        q->bindValue(i, m_pending.at(i));
    m_pending.clear();
    if (!q->exec()) {
        error = DbAccess::errorText(*q);
        return false;
    }
    return true;
}

} // namespace marcora::storage::queries
