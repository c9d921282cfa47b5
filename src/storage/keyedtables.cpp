#include "keyedtables.h"

#include "database.h"
#include "pagecache.h"
#include "schema.h"

#include <sqlite3.h>

#include <memory>

namespace marcora::storage {

namespace {

// Doubles any embedded double quote and wraps the name, so my"t becomes "my""t". Table and column
// names can then be spliced into SQL text.
QString quoted(const QString& name)
{
    QString n = name;
    n.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + n + QLatin1Char('"');
}

// The unique_ptr finalizes the statement when it goes out of scope, so every early return releases
// it.
struct StmtDeleter
{
    void operator()(sqlite3_stmt* s) const { sqlite3_finalize(s); }
};
using Stmt = std::unique_ptr<sqlite3_stmt, StmtDeleter>;

// Borrows the connection's handle and never closes it. Errors are reported as sqlite3_errmsg text.
class Native
{
public:
    explicit Native(sqlite3* h) : m_h(h) {}

    QString error() const { return QString::fromUtf8(sqlite3_errmsg(m_h)); }

    bool prepare(const QString& sql, Stmt& out, QString& error)
    {
        const QByteArray text = sql.toUtf8();
        sqlite3_stmt* s = nullptr;
        // On failure the half-made statement is finalized and `out` keeps whatever it held before.
        if (sqlite3_prepare_v2(m_h, text.constData(), int(text.size()), &s, nullptr) != SQLITE_OK) {
            error = this->error();
            sqlite3_finalize(s);
            return false;
        }
        out.reset(s);
        return true;
    }

    bool exec(const QString& sql, QString& error)
    {
        char* msg = nullptr;
        if (sqlite3_exec(m_h, sql.toUtf8().constData(), nullptr, nullptr, &msg) == SQLITE_OK)
            return true;
        // Prefers the message sqlite3_exec allocated and falls back to the handle's own. The
        // message is freed on every failure path.
        error = msg ? QString::fromUtf8(msg) : this->error();
        sqlite3_free(msg);
        return false;
    }

    // The first column of the first row as an integer; `ok` false on an engine error.
    qint64 scalar(const QString& sql, QString& error, bool& ok)
    {
        Stmt s;
        ok = prepare(sql, s, error);
        if (!ok)
            return 0;
        const int rc = sqlite3_step(s.get());
        if (rc == SQLITE_ROW)
            return sqlite3_column_int64(s.get(), 0);
        // A query that returns no row (SQLITE_DONE) gives 0 with `ok` still true, so an empty
        // result looks the same as a zero.
        if (rc != SQLITE_DONE) {
            error = this->error();
            ok = false;
        }
        return 0;
    }

    sqlite3* handle() const { return m_h; }

private:
    sqlite3* m_h;
};

struct Column
{
    QString name;
    QString type;
    bool notNull = false;
    QString defaultValue; // as declared, SQL text; empty for none
    int keyPosition = 0;  // 1-based position in the declared key, 0 when not part of it
};

bool columnsOf(Native& n, const QString& table, QList<Column>& out, QString& error)
{
    Stmt s;
    if (!n.prepare(QStringLiteral("PRAGMA table_info(%1)").arg(quoted(table)), s, error))
        return false;
    int rc;
    while ((rc = sqlite3_step(s.get())) == SQLITE_ROW) {
        Column c;
        const auto text = [&](int i) {
            const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(s.get(), i));
            return p ? QString::fromUtf8(p) : QString();
        };
        c.name = text(1);
        c.type = text(2);
        c.notNull = sqlite3_column_int(s.get(), 3) != 0;
        c.defaultValue = text(4);
        c.keyPosition = sqlite3_column_int(s.get(), 5);
        out.append(c);
    }
    if (rc != SQLITE_DONE) {
        error = n.error();
        return false;
    }
    return true;
}

// The table's CREATE text as the database holds it; empty when there is no such table.
bool createTextOf(Native& n, const QString& table, QString& sql, QString& error)
{
    Stmt s;
    // NOCASE matches SQLite's own case-insensitive table names. The name is bound as a parameter,
    // not spliced into the SQL.
    if (!n.prepare(
            QStringLiteral("SELECT sql FROM sqlite_master WHERE type = 'table' AND name = ?1 COLLATE NOCASE"),
            s, error))
        return false;
    const QByteArray name = table.toUtf8();
    sqlite3_bind_text(s.get(), 1, name.constData(), int(name.size()), SQLITE_TRANSIENT);
    const int rc = sqlite3_step(s.get());
    if (rc == SQLITE_ROW) {
        const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(s.get(), 0));
        sql = p ? QString::fromUtf8(p) : QString();
        return true;
    }
    if (rc != SQLITE_DONE) {
        error = n.error();
        return false;
    }
    // No such table: `sql` is emptied and the call succeeds, so callers read empty text as
    // "absent".
    sql.clear();
    return true;
}

bool saysWithoutRowid(const QString& createText)
{
    // simplified() collapses whitespace runs, so "WITHOUT\n   ROWID" in the stored text still
    // matches.
    return createText.simplified().contains(QLatin1String("WITHOUT ROWID"), Qt::CaseInsensitive);
}

// The key columns in key order, as the table declares them.
QStringList declaredKey(const QList<Column>& columns)
{
    // Collects the columns whose pk position is 1, then 2, and so on, stopping at the first
    // missing position. For example a(pk 2), b(pk 0), c(pk 1) gives [c, a]. A table with no key
    // gives an empty list.
    QStringList key;
    for (int pos = 1;; ++pos) {
        bool found = false;
        for (const Column& c : columns)
            if (c.keyPosition == pos) {
                key << c.name;
                found = true;
            }
        if (!found)
            return key;
    }
}

bool sameNames(const QStringList& a, const QStringList& b)
{
    // True only for the same names in the same order, ignoring case.
    if (a.size() != b.size())
        return false;
    for (int i = 0; i < a.size(); ++i)
        if (a[i].compare(b[i], Qt::CaseInsensitive) != 0)
            return false;
    return true;
}

QStringList quotedList(const QStringList& names)
{
    QStringList out;
    for (const QString& n : names)
        out << quoted(n);
    return out;
}

// Runs inside the caller's transaction. `done` carries the rows copied so far across all tables,
// so progress stays cumulative.
bool rebuild(Native& n, const QString& table, qint64& done, qint64 total,
             const KeyedTables::Progress& progress, QString& error)
{
    QList<Column> columns;
    QString createText;
    if (!columnsOf(n, table, columns, error) || !createTextOf(n, table, createText, error))
        return false;
    const QStringList key = declaredKey(columns);
    // Indexes and triggers go with the dropped table; they are made again on the new one.
    QStringList extras;
    {
        Stmt s;
        // `sql IS NOT NULL` leaves out SQLite's automatic indexes, which have no SQL text and are
        // made again by the new table's own key.
        if (!n.prepare(QStringLiteral("SELECT sql FROM sqlite_master WHERE type IN ('index', 'trigger') AND "
                                      "tbl_name = ?1 COLLATE NOCASE AND sql IS NOT NULL"),
                       s, error))
            return false;
        const QByteArray name = table.toUtf8();
        sqlite3_bind_text(s.get(), 1, name.constData(), int(name.size()), SQLITE_TRANSIENT);
        int rc;
        while ((rc = sqlite3_step(s.get())) == SQLITE_ROW)
            extras << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(s.get(), 0)));
        if (rc != SQLITE_DONE) {
            error = n.error();
            return false;
        }
    }

    const QString work = table + QStringLiteral("_keyed");
    QStringList defs;
    // Only the name, type, NOT NULL and DEFAULT text are carried over from each column, in
    // table_info order.
    for (const Column& c : columns) {
        QString d = quoted(c.name);
        if (!c.type.isEmpty())
            d += QLatin1Char(' ') + c.type;
        if (c.notNull)
            d += QStringLiteral(" NOT NULL");
        if (!c.defaultValue.isEmpty())
            d += QStringLiteral(" DEFAULT ") + c.defaultValue;
        defs << d;
    }
    // The key goes in as a table-level PRIMARY KEY in declared order, which the WITHOUT ROWID form
    // requires.
    defs << QStringLiteral("PRIMARY KEY (%1)").arg(quotedList(key).join(QStringLiteral(", ")));
    // Any table already called <table>_keyed is dropped first, so the CREATE cannot collide with
    // it.
    if (!n.exec(QStringLiteral("DROP TABLE IF EXISTS %1").arg(quoted(work)), error) ||
        !n.exec(QStringLiteral("CREATE TABLE %1 (%2) WITHOUT ROWID")
                    .arg(quoted(work), defs.join(QStringLiteral(", "))),
                error))
        return false;

    // Read in key order (the old key index gives it), so the new tree is built by appending.
    Stmt read, write;
    // One placeholder per column. SELECT * and table_info share column order, so the values line
    // up by position.
    QStringList marks;
    for (qsizetype i = 0; i < columns.size(); ++i)
        marks << QStringLiteral("?");
    if (!n.prepare(QStringLiteral("SELECT * FROM %1 ORDER BY %2")
                       .arg(quoted(table), quotedList(key).join(QStringLiteral(", "))),
                   read, error) ||
        !n.prepare(
            QStringLiteral("INSERT INTO %1 VALUES (%2)").arg(quoted(work), marks.join(QStringLiteral(", "))),
            write, error))
        return false;
    const int count = int(columns.size());
    int rc;
    while ((rc = sqlite3_step(read.get())) == SQLITE_ROW) {
        for (int i = 0; i < count; ++i)
            sqlite3_bind_value(write.get(), i + 1, sqlite3_column_value(read.get(), i));
        if (sqlite3_step(write.get()) != SQLITE_DONE) {
            error = n.error();
            return false;
        }
        // Resets the insert for the next row. Every binding is overwritten then, since each row
        // binds all columns.
        sqlite3_reset(write.get());
        // Reports every 16384 rows (mask 0x3FFF), for example at 16384 and 32768. It skips the
        // report once `done` reaches `total`, leaving the closing report to `convert`.
        if ((++done & 0x3FFF) == 0 && progress && done < total)
            progress(done, total, table);
    }
    if (rc != SQLITE_DONE) {
        error = n.error();
        return false;
    }
    // Both statements are finalized before the drop and rename, so neither still refers to the old
    // or the work table.
    read.reset();
    write.reset();
    // With legacy_alter_table on (set by `convert`), the rename leaves views and other tables'
    // references untouched.
    if (!n.exec(QStringLiteral("DROP TABLE %1").arg(quoted(table)), error) ||
        !n.exec(QStringLiteral("ALTER TABLE %1 RENAME TO %2").arg(quoted(work), quoted(table)), error))
        return false;
    // Replays the saved index and trigger SQL. That text names the original table, which is now
    // the renamed twin.
    for (const QString& sql : extras)
        if (!n.exec(sql, error))
            return false;
    return true;
}

} // namespace

// False on a non-SQLite connection, for a missing table, or when the CREATE text cannot be read.
bool KeyedTables::isStoredByKey(const QSqlDatabase& db, const QString& table)
{
    sqlite3* h = Database::sqliteHandle(db);
    if (!h)
        return false;
    Native n(h);
    QString sql, error;
    return createTextOf(n, table, sql, error) && saysWithoutRowid(sql);
}

bool KeyedTables::pending(const QSqlDatabase& db, QStringList& tables, QString& error)
{
    tables.clear();
    sqlite3* h = Database::sqliteHandle(db);
    // Not SQLite: succeeds with an empty list.
    if (!h)
        return true;
    Native n(h);
    for (const TableDef& def : Schema::tables()) {
        if (!Schema::storedByKey(def))
            continue;
        QString createText;
        if (!createTextOf(n, def.name, createText, error))
            return false;
        // Skips a table that is absent or already stored by key.
        if (createText.isEmpty() || saysWithoutRowid(createText))
            continue;
        QList<Column> columns;
        if (!columnsOf(n, def.name, columns, error))
            return false;
        const QStringList key = declaredKey(columns);
        // A table whose declared key differs from the schema's stays as it is.
        if (!sameNames(key, def.primaryKey))
            continue;
        // Builds `"a" IS NULL OR "b" IS NULL`. A single row matching it keeps the table out,
        // because key columns of a WITHOUT ROWID table cannot hold NULL.
        QStringList nulls;
        for (const QString& k : key)
            nulls << quoted(k) + QStringLiteral(" IS NULL");
        bool ok = false;
        const bool emptyKey = n.scalar(QStringLiteral("SELECT EXISTS (SELECT 1 FROM %1 WHERE %2)")
                                           .arg(quoted(def.name), nulls.join(QStringLiteral(" OR "))),
                                       error, ok) != 0;
        if (!ok)
            return false;
        if (!emptyKey)
            tables << def.name;
    }
    return true;
}

bool KeyedTables::convert(const QSqlDatabase& db, const QStringList& tables, const Progress& progress,
                          QString& error)
{
    sqlite3* h = Database::sqliteHandle(db);
    // Nothing to do on a non-SQLite connection or an empty list. Both count as success.
    if (!h || tables.isEmpty())
        return true;
    Native n(h);
    bool ok = false;
    // A renamed table must not drag the view and other tables' references along with it: the
    // new table simply takes the old one's name.
    const bool legacyAlter = n.scalar(QStringLiteral("PRAGMA legacy_alter_table"), error, ok) != 0;
    if (!ok)
        return false;
    // The cache is sized to the whole database file, within PageCacheScope's cap. The scope
    // restores it on return, after the commit or rollback.
    PageCacheScope cache(db, PageCacheScope::databaseBytes(db));
    if (!n.exec(QStringLiteral("PRAGMA legacy_alter_table = ON"), error))
        return false;
    const auto restore = [&]() {
        QString ignored;
        if (!legacyAlter)
            n.exec(QStringLiteral("PRAGMA legacy_alter_table = OFF"), ignored);
    };
    // BEGIN IMMEDIATE takes the write lock at once, so no other writer can change rows between the
    // counting and the copying.
    if (!n.exec(QStringLiteral("BEGIN IMMEDIATE"), error)) {
        restore();
        return false;
    }
    qint64 total = 0;
    for (const QString& t : tables) {
        // A failed count leaves `ok` false, and the loop below then stops before any rebuild. For
        // example, tables of 100000 and 50000 rows give a total of 150000.
        total += n.scalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(quoted(t)), error, ok);
        if (!ok)
            break;
    }
    qint64 done = 0;
    // The whole count is reported once, at the end, so a bar closes only then.
    for (const QString& t : tables) {
        if (!ok)
            break;
        // Reports the start of each table with the rows done so far.
        if (progress && done < total)
            progress(done, total, t);
        ok = rebuild(n, t, done, total, progress, error);
    }
    // The closing report passes total/total with the last table's name. `tables` is known to be
    // non-empty here.
    if (ok && progress)
        progress(total, total, tables.last());
    if (ok)
        ok = n.exec(QStringLiteral("COMMIT"), error);
    // sqlite3_get_autocommit is nonzero when no transaction is open, for example after a
    // successful COMMIT. ROLLBACK is sent only while one is still open.
    if (!ok && !sqlite3_get_autocommit(h)) {
        QString ignored;
        n.exec(QStringLiteral("ROLLBACK"), ignored);
    }
    restore();
    return ok;
}

} // namespace marcora::storage
