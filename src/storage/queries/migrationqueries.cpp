/*
 * Data helpers that check every table and column name against Schema before writing it into SQL
 * text. Reads test for rows or keys and list a column's values. Writes empty a table, set
 * references to missing rows to NULL, and manage savepoints by name. BatchInserter gathers rows
 * through add and sends them through flush, in multi-row statements on PostgreSQL and one row at a
 * time on SQLite. A final flush is needed for the rows left over.
 */
#include "migrationqueries.h"

#include "storage/dbaccess.h"
#include "storage/dialect.h"
#include "storage/schema.h"

#include <QRegularExpression>

#include <algorithm>

namespace marcora::storage::queries {

namespace {

// A schema definition counts only when its name equals the one asked for. Otherwise error is set
// and null is returned, and callers stop before building any SQL.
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
    // Only whether one row exists matters, hence LIMIT 1.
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
    // The column goes through the dialect's quoting, and the table, already checked, goes in as it
    // stands. A NULL value comes out as an empty string.
    if (!DbAccess::exec(q, QStringLiteral("SELECT %1 FROM %2").arg(Dialect::of(db).id(column), table), {},
                        error))
        return false;
    while (q.next())
        out << q.value(0).toString();
    return true;
}

bool keyExists(QSqlDatabase& db, const QString& table, const QStringList& keyColumns, const QVariantList& row,
               const QStringList& columns, bool& exists, QString& error)
{
    exists = false;
    const TableDef* def = tableOf(table, error);
    if (!def)
        return false;
    const Dialect d = Dialect::of(db);
    QStringList where;
    QVariantList values;
    // Each key column must exist in the table and be among `columns`. Its value is the one in row
    // at that position; for example, keys {ID} with columns {Name, ID} bind row[1].
    for (const QString& k : keyColumns) {
        const qsizetype at = columns.indexOf(k);
        if (!hasColumn(*def, k) || at < 0) {
            error = QStringLiteral("La tabla %1 no tiene la columna %2.").arg(table, k);
            return false;
        }
        where << d.id(k) + QStringLiteral(" = ?");
        values << row.value(at);
    }
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!DbAccess::exec(q,
                        QStringLiteral("SELECT 1 FROM %1 WHERE %2 LIMIT 1")
                            .arg(table, where.join(QStringLiteral(" AND "))),
                        values, error))
        return false;
    exists = q.next();
    return true;
}

bool clearDanglingReferences(QSqlDatabase& db, const QString& table, const QString& column,
                             const QString& target, QStringList& keys, QString& error)
{
    keys.clear();
    const TableDef* def = tableOf(table, error);
    // The target is checked only after the table passes, so error names the first unknown one.
    const TableDef* to = def ? tableOf(target, error) : nullptr;
    if (!to)
        return false;
    if (!hasColumn(*def, column) || !hasColumn(*def, QStringLiteral("ID")) ||
        !hasColumn(*to, QStringLiteral("ID"))) {
        error = QStringLiteral("La tabla %1 no tiene la columna %2.").arg(table, column);
        return false;
    }
    const Dialect d = Dialect::of(db);
    const QString col = d.id(column);
    // A reference dangles when it is neither NULL nor 0 and no target row has that ID. The same
    // condition lists the keys and then clears them, so the UPDATE touches the rows listed unless
    // something writes in between.
    const QString dangling =
        QStringLiteral("%1.%2 IS NOT NULL AND %1.%2 <> 0 AND NOT EXISTS (SELECT 1 FROM %3 "
                       "WHERE %3.ID = %1.%2)")
            .arg(table, col, target);
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!DbAccess::exec(q, QStringLiteral("SELECT ID FROM %1 WHERE %2 ORDER BY ID").arg(table, dangling), {},
                        error))
        return false;
    while (q.next())
        keys << q.value(0).toString().trimmed();
    if (keys.isEmpty())
        return true;
    QSqlQuery u(db);
    return DbAccess::exec(u, QStringLiteral("UPDATE %1 SET %2 = NULL WHERE %3").arg(table, col, dangling), {},
                          error);
}

namespace {

bool savepointStatement(QSqlDatabase& db, const QString& verb, const QString& name, QString& error)
{
    // Names are the program's own (letters only), never taken from outside.
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z_]+$"));
    // The name is appended unquoted, so only letters and underscores pass: before_import does,
    // step1 does not.
    if (!plain.match(name).hasMatch()) {
        error = QStringLiteral("Nombre de punto de regreso no válido: %1").arg(name);
        return false;
    }
    QSqlQuery q(db);
    return DbAccess::exec(q, verb + name, {}, error);
}

} // namespace

bool savepoint(QSqlDatabase& db, const QString& name, QString& error)
{
    return savepointStatement(db, QStringLiteral("SAVEPOINT "), name, error);
}

bool rollbackToSavepoint(QSqlDatabase& db, const QString& name, QString& error)
{
    return savepointStatement(db, QStringLiteral("ROLLBACK TO SAVEPOINT "), name, error);
}

bool releaseSavepoint(QSqlDatabase& db, const QString& name, QString& error)
{
    return savepointStatement(db, QStringLiteral("RELEASE SAVEPOINT "), name, error);
}

BatchInserter::BatchInserter(const QSqlDatabase& db, const QString& table, const QStringList& columns)
    : m_db(db), m_columns(columns)
{
    // Problems are not reported here. They wait in m_problem for the first flush, and a later
    // missing column overwrites an earlier one.
    const TableDef* def = tableOf(table, m_problem);
    for (const QString& c : columns) {
        if (def && !hasColumn(*def, c))
            m_problem = QStringLiteral("La tabla %1 no tiene la columna %2.").arg(table, c);
    }
    const Dialect d = Dialect::of(db);
    QStringList ids;
    for (const QString& c : columns)
        ids << d.id(c);
    // For example, columns {A, B} give the tuple (?, ?), and a flush of three rows joins three
    // such tuples after the head.
    m_head = QStringLiteral("INSERT INTO %1 (%2) VALUES ").arg(table, ids.join(QStringLiteral(", ")));
    m_tuple = QLatin1Char('(') + QStringList(columns.size(), QStringLiteral("?")).join(QStringLiteral(", ")) +
              QLatin1Char(')');
    // PostgreSQL gets at most 500 rows and about 20000 values per statement: 10 columns give 500
    // rows, 100 columns give 200, and more than 20000 columns give 1. SQLite inserts one row per
    // statement.
    m_batch =
        d.isPostgres() ? std::max(1, std::min(500, 20000 / int(std::max<qsizetype>(1, columns.size())))) : 1;
}

bool BatchInserter::add(const QVariantList& row, QString& error)
{
    // Values are kept flat, so each row must hold one value per column. A full batch is sent at
    // once, and any shorter rest waits for flush.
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
    // Two statements are kept: one for full batches, prepared once, and one for the shorter rest,
    // prepared again only when its row count changes. m_preparedFor holds each statement's row
    // count.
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
    // Cleared before exec, so the rows of a failed statement are dropped, not retried.
    m_pending.clear();
    if (!q->exec()) {
        error = DbAccess::errorText(*q);
        return false;
    }
    return true;
}

} // namespace marcora::storage::queries
