#pragma once

#include "columns.h"

#include "storage/dbaccess.h"
#include "storage/dialect.h"

#include <QByteArray>
#include <QDate>
#include <QList>
#include <QSqlError>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <optional>

namespace marcora::storage::tables {

// The statement texts of one table, built from its column list: every value a `?` to bind, every
// name through the dialect (PostgreSQL needs reserved words such as Full quoted).
class TableSql
{
public:
    // `key`: the columns that find one row. `autoKey`: the single key column is numbered by the
    // engine, so inserts leave it out and report the new number.
    TableSql(QString table, QStringList columns, QStringList key, bool autoKey = false)
        : m_table(std::move(table)), m_columns(std::move(columns)), m_key(std::move(key)), m_autoKey(autoKey)
    {
    }

    const QString& table() const { return m_table; }
    const QStringList& columns() const { return m_columns; }
    const QStringList& key() const { return m_key; }
    bool autoKey() const { return m_autoKey; }
    // Every column but the key.
    QStringList nonKey() const
    {
        QStringList out;
        for (const QString& c : m_columns)
            if (!m_key.contains(c))
                out << c;
        return out;
    }
    // What an insert writes: every column, less an engine-numbered key.
    QStringList insertable() const { return m_autoKey ? nonKey() : m_columns; }

    // "ID, Emp, ..." (or "e.ID, e.Emp, ..." with an alias); `cols` empty means all of them.
    QString list(const Dialect& d, const QString& alias = {}, const QStringList& cols = {}) const
    {
        QStringList out;
        const QString prefix = alias.isEmpty() ? QString() : alias + QLatin1Char('.');
        for (const QString& c : cols.isEmpty() ? m_columns : cols)
            out << prefix + d.id(c);
        return out.join(QStringLiteral(", "));
    }
    // SELECT <every column> FROM <table> [WHERE <where>]; `where` holds only `?` for values.
    QString select(const Dialect& d, const QString& where = {}) const
    {
        QString sql = QStringLiteral("SELECT ") + list(d) + QStringLiteral(" FROM ") + m_table;
        if (!where.isEmpty())
            sql += QStringLiteral(" WHERE ") + where;
        return sql;
    }
    // SELECT <every column> FROM <table> WHERE <key> = ?...
    QString selectByKey(const Dialect& d) const { return select(d, keyCondition(d)); }
    // INSERT INTO <table> (<cols>) VALUES (?, ...); with an engine-numbered key PostgreSQL
    // returns the new number as a row (SQLite reports it as the last insert id).
    QString insert(const Dialect& d, const QStringList& cols = {}) const
    {
        const QStringList c = cols.isEmpty() ? insertable() : cols;
        QString sql = QStringLiteral("INSERT INTO ") + m_table + QStringLiteral(" (") + list(d, {}, c) +
                      QStringLiteral(") VALUES (") +
                      QStringList(c.size(), QStringLiteral("?")).join(QStringLiteral(", ")) +
                      QLatin1Char(')');
        if (m_autoKey && d.isPostgres())
            sql += QStringLiteral(" RETURNING ") + d.id(m_key.first());
        return sql;
    }
    // UPDATE <table> SET <col> = ?, ... WHERE <key> = ?...; binds the columns, then the key.
    QString update(const Dialect& d, const QStringList& cols = {}) const
    {
        QStringList sets;
        for (const QString& c : cols.isEmpty() ? nonKey() : cols)
            sets << d.id(c) + QStringLiteral(" = ?");
        return QStringLiteral("UPDATE ") + m_table + QStringLiteral(" SET ") +
               sets.join(QStringLiteral(", ")) + QStringLiteral(" WHERE ") + keyCondition(d);
    }
    // DELETE FROM <table> WHERE <key> = ?...
    QString removeByKey(const Dialect& d) const
    {
        return QStringLiteral("DELETE FROM ") + m_table + QStringLiteral(" WHERE ") + keyCondition(d);
    }
    // "<a> = ? AND <b> = ?" over the key.
    QString keyCondition(const Dialect& d) const
    {
        QStringList parts;
        for (const QString& k : m_key)
            parts << d.id(k) + QStringLiteral(" = ?");
        return parts.join(QStringLiteral(" AND "));
    }

private:
    QString m_table;
    QStringList m_columns;
    QStringList m_key;
    bool m_autoKey;
};

// One column of a row struct: its name, its declared type (the schema creates the table from
// these), the value to bind from the row and how a value read back sets the row.
template <class Row> struct Column
{
    QString name;
    SqlType type;
    std::function<QVariant(const Row&)> get;
    std::function<void(Row&, const QVariant&)> set;
};

// A table's statements plus the mapping of its row struct, declared once per table.
template <class Row> class Table : public TableSql
{
public:
    Table(QString table, QList<Column<Row>> columns, QStringList key, bool autoKey = false)
        : TableSql(std::move(table), namesOf(columns), std::move(key), autoKey), m_map(std::move(columns))
    {
    }

    // The row from a query that selected the columns in declared order, the first at `first`.
    Row read(const QSqlQuery& q, int first = 0) const
    {
        Row r{};
        for (int i = 0; i < m_map.size(); ++i)
            m_map.at(i).set(r, q.value(first + i));
        return r;
    }
    // The row from a query that selected `cols`, in that order, the first at `first`; the other
    // members keep their defaults.
    Row read(const QSqlQuery& q, const QStringList& cols, int first = 0) const
    {
        Row r{};
        for (int i = 0; i < cols.size(); ++i)
            column(cols.at(i)).set(r, q.value(first + i));
        return r;
    }
    // Values to bind for `cols` (empty: what an insert writes), in that order.
    QVariantList values(const Row& r, const QStringList& cols = {}) const
    {
        QVariantList out;
        for (const QString& c : cols.isEmpty() ? insertable() : cols)
            out << column(c).get(r);
        return out;
    }
    // Values for update(d, cols): the columns, then the key.
    QVariantList updateValues(const Row& r, const QStringList& cols = {}) const
    {
        QVariantList out = values(r, cols.isEmpty() ? nonKey() : cols);
        out += keyValues(r);
        return out;
    }
    QVariantList keyValues(const Row& r) const { return values(r, key()); }
    // Binds values() positionally into a prepared statement.
    void bind(QSqlQuery& q, const Row& r, const QStringList& cols = {}) const
    {
        const QVariantList v = values(r, cols);
        for (int i = 0; i < v.size(); ++i)
            q.bindValue(i, v.at(i));
    }

    // The columns in declared order, as the schema creates them.
    const QList<Column<Row>>& mapping() const { return m_map; }

    const Column<Row>& column(const QString& name) const
    {
        for (const Column<Row>& c : m_map)
            if (c.name == name)
                return c;
        Q_ASSERT_X(false, "Table::column", "no such column");
        return m_map.first();
    }

private:
    static QStringList namesOf(const QList<Column<Row>>& columns)
    {
        QStringList out;
        for (const Column<Row>& c : columns)
            out << c.name;
        return out;
    }

    QList<Column<Row>> m_map;
};

// Statements every table runs the same way; each is one attempt, with the engine's message in
// `error` on failure.

// The rows `where` selects (every row when empty), in `order` when given.
template <class Row>
bool selectRows(QSqlDatabase& db, const Table<Row>& t, const QString& where, const QVariantList& values,
                const QString& order, QList<Row>& out, QString& error)
{
    out.clear();
    QString sql = t.select(Dialect::of(db), where);
    if (!order.isEmpty())
        sql += QStringLiteral(" ORDER BY ") + order;
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!DbAccess::exec(q, sql, values, error))
        return false;
    while (q.next())
        out.append(t.read(q));
    if (q.lastError().isValid()) {
        error = DbAccess::errorText(q);
        return false;
    }
    return true;
}

// The row with the key `key`; `found` false when there is none.
template <class Row>
bool findByKey(QSqlDatabase& db, const Table<Row>& t, const QVariantList& key, Row& out, bool& found,
               QString& error)
{
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!DbAccess::exec(q, t.selectByKey(Dialect::of(db)), key, error))
        return false;
    found = q.next();
    if (found)
        out = t.read(q);
    return true;
}

// Inserts the row; with an engine-numbered key, `id` receives the new number.
template <class Row>
bool insertRow(QSqlDatabase& db, const Table<Row>& t, const Row& row, QString& error, int* id = nullptr)
{
    const Dialect d = Dialect::of(db);
    QSqlQuery q(db);
    if (!DbAccess::exec(q, t.insert(d), t.values(row), error))
        return false;
    if (id && t.autoKey())
        *id = d.isPostgres() && q.next() ? q.value(0).toInt() : q.lastInsertId().toInt();
    return true;
}

// Updates the row found by its key; `changed` false when no row has it any more.
template <class Row>
bool updateRow(QSqlDatabase& db, const Table<Row>& t, const Row& row, QString& error, bool* changed = nullptr,
               const QStringList& cols = {})
{
    QSqlQuery q(db);
    if (!DbAccess::exec(q, t.update(Dialect::of(db), cols), t.updateValues(row, cols), error))
        return false;
    if (changed)
        *changed = q.numRowsAffected() != 0;
    return true;
}

// One insert statement prepared once for writing many rows of a table.
template <class Row> class RowInserter
{
public:
    RowInserter(const QSqlDatabase& db, const Table<Row>& t)
        : m_table(t), m_query(db), m_dialect(Dialect::of(db))
    {
    }
    bool prepare(QString& error)
    {
        if (m_query.prepare(m_table.insert(m_dialect)))
            return true;
        error = DbAccess::errorText(m_query);
        return false;
    }
    bool insert(const Row& row, QString& error)
    {
        m_table.bind(m_query, row);
        if (m_query.exec())
            return true;
        error = DbAccess::errorText(m_query);
        return false;
    }
    void finish() { m_query.finish(); }

private:
    const Table<Row>& m_table;
    QSqlQuery m_query;
    Dialect m_dialect;
};

// Runs a statement whose values are bound in order and that returns nothing to read.
inline bool run(QSqlDatabase& db, const QString& sql, const QVariantList& values, QString& error)
{
    QSqlQuery q(db);
    return DbAccess::exec(q, sql, values, error);
}

// The first column of the first row a counting statement returns.
inline bool countRows(QSqlDatabase& db, const QString& sql, const QVariantList& values, int& out,
                      QString& error)
{
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!DbAccess::exec(q, sql, values, error))
        return false;
    out = q.next() ? q.value(0).toInt() : 0;
    return true;
}

// Value forms shared by the tables' mappings.
namespace value {

inline QVariant nullText()
{
    return QVariant(QMetaType(QMetaType::QString));
}
inline QVariant nullInt()
{
    return QVariant(QMetaType(QMetaType::Int));
}
inline QVariant nullBytes()
{
    return QVariant(QMetaType(QMetaType::QByteArray));
}

// Empty texts are stored as null, as every writer of the optional text columns has done.
inline QVariant textOrNull(const QString& s)
{
    return s.isEmpty() ? nullText() : QVariant(s);
}
inline QVariant optionalInt(const std::optional<int>& v)
{
    return v ? QVariant(*v) : nullInt();
}
inline QVariant optionalFlag(const std::optional<bool>& b)
{
    return b ? Dialect::boolean(*b) : QVariant();
}
inline QVariant bytesOrNull(const QByteArray& b)
{
    return b.isEmpty() ? nullBytes() : QVariant(b);
}

inline std::optional<int> toOptionalInt(const QVariant& v)
{
    if (v.isNull())
        return std::nullopt;
    bool ok = false;
    const int i = v.toInt(&ok);
    return ok ? std::optional<int>(i) : std::nullopt;
}
inline std::optional<bool> toOptionalFlag(const QVariant& v)
{
    if (v.isNull())
        return std::nullopt;
    return Dialect::toBool(v);
}

} // namespace value

// Column makers for the common member kinds.
namespace col {

template <class Row> Column<Row> text(const char* name, QString Row::*m, SqlType type)
{
    return {QString::fromLatin1(name), type, [m](const Row& r) { return QVariant(r.*m); },
            [m](Row& r, const QVariant& v) { r.*m = v.toString(); }};
}
// A text column where empty means null.
template <class Row> Column<Row> optionalText(const char* name, QString Row::*m, SqlType type)
{
    return {QString::fromLatin1(name), type, [m](const Row& r) { return value::textOrNull(r.*m); },
            [m](Row& r, const QVariant& v) { r.*m = v.toString(); }};
}
// An integer column read as 0 when null.
template <class Row> Column<Row> integer(const char* name, int Row::*m, SqlType type)
{
    return {QString::fromLatin1(name), type, [m](const Row& r) { return QVariant(r.*m); },
            [m](Row& r, const QVariant& v) { r.*m = v.isNull() ? 0 : v.toInt(); }};
}
template <class Row> Column<Row> optionalInt(const char* name, std::optional<int> Row::*m, SqlType type)
{
    return {QString::fromLatin1(name), type, [m](const Row& r) { return value::optionalInt(r.*m); },
            [m](Row& r, const QVariant& v) { r.*m = value::toOptionalInt(v); }};
}
// A boolean column read as false when null.
template <class Row> Column<Row> flag(const char* name, bool Row::*m, SqlType type)
{
    return {QString::fromLatin1(name), type, [m](const Row& r) { return Dialect::boolean(r.*m); },
            [m](Row& r, const QVariant& v) { r.*m = Dialect::toBool(v); }};
}
template <class Row> Column<Row> optionalFlag(const char* name, std::optional<bool> Row::*m, SqlType type)
{
    return {QString::fromLatin1(name), type, [m](const Row& r) { return value::optionalFlag(r.*m); },
            [m](Row& r, const QVariant& v) { r.*m = value::toOptionalFlag(v); }};
}
// A TIME column held as seconds since midnight; null is midnight.
template <class Row> Column<Row> clock(const char* name, int Row::*m, SqlType type)
{
    return {QString::fromLatin1(name), type, [m](const Row& r) { return Dialect::time(r.*m); },
            [m](Row& r, const QVariant& v) { r.*m = Dialect::toTime(v).value_or(0); }};
}
// A TIME column held as seconds since midnight.
template <class Row> Column<Row> time(const char* name, std::optional<int> Row::*m, SqlType type)
{
    return {QString::fromLatin1(name), type, [m](const Row& r) { return Dialect::time(r.*m); },
            [m](Row& r, const QVariant& v) { r.*m = Dialect::toTime(v); }};
}
// A DATE column; an invalid date is null.
template <class Row> Column<Row> date(const char* name, QDate Row::*m, SqlType type)
{
    return {QString::fromLatin1(name), type, [m](const Row& r) { return Dialect::date(r.*m); },
            [m](Row& r, const QVariant& v) { r.*m = Dialect::toDate(v); }};
}
// A binary column; empty means null.
template <class Row> Column<Row> bytes(const char* name, QByteArray Row::*m, SqlType type)
{
    return {QString::fromLatin1(name), type, [m](const Row& r) { return value::bytesOrNull(r.*m); },
            [m](Row& r, const QVariant& v) { r.*m = v.toByteArray(); }};
}

} // namespace col

} // namespace marcora::storage::tables
