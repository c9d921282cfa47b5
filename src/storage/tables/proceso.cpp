/*
 * Builds the SQL of the Proceso table of analysed days from the single column list kColumns. The
 * list gives both the binding order and each column's stored place. definition() lays the columns
 * out in stored order for the schema, while every statement here names the columns in kColumns
 * order. upsert() forms the insert-or-overwrite on the key (ID, ProcDay) shared by the single-row
 * and staging paths. The PostgreSQL statements load a session staging table by COPY, update only
 * the differing stored days, then add the new ones.
 */
#include "proceso.h"

#include "storage/dialect.h"
#include "storage/schema.h"

namespace marcora::storage::tables {

namespace proceso {

const QStringList& columnNames()
{
    // The lambda runs once, and the cached list keeps kColumns order.
    static const QStringList c = [] {
        QStringList out;
        forEachField(kColumns, [&out](const auto& f) { out << QString::fromLatin1(f.name); });
        return out;
    }();
    return c;
}

TableDef definition()
{
    // Each column goes to the slot its `stored` index gives, so MMade, listed 13th in kColumns,
    // lands at place 34. The key takes the first kKeyColumns fields in kColumns order.
    QList<ColumnDef> columns(kColumnCount);
    QStringList key;
    forEachField(kColumns, [&](const auto& f) {
        columns[f.stored] = {QString::fromLatin1(f.name), f.type.text()};
        if (key.size() < kKeyColumns)
            key << QString::fromLatin1(f.name);
    });
    return {QStringLiteral("Proceso"), columns, key, {}};
}

namespace {

// "INSERT INTO Proceso (<columns>) <rows> ON CONFLICT (ID, ProcDay) DO UPDATE SET <the others>".
QString upsert(const QString& rows)
{
    const Dialect d; // the names need no quoting in either engine
    QStringList sets;
    // Key columns are skipped, so a conflict rewrites only the value columns, each taken from the
    // proposed row named `excluded`.
    for (const QString& c : columnNames().mid(kKeyColumns))
        sets << d.id(c) + QStringLiteral(" = excluded.") + d.id(c);
    return QStringLiteral("INSERT INTO Proceso (%1) %2 ON CONFLICT (%3) DO UPDATE SET %4")
        .arg(columnNames().join(QStringLiteral(", ")), rows,
             columnNames().mid(0, kKeyColumns).join(QStringLiteral(", ")), sets.join(QStringLiteral(", ")));
}

QByteArray columnList()
{
    return columnNames().join(QStringLiteral(", ")).toLatin1();
}

} // namespace

QString upsertSql()
{
    // One ? per column, e.g. 35 for the 35 fields in kColumns, bound in columnNames() order.
    return upsert(QStringLiteral("VALUES (") +
                  QStringList(columnNames().size(), QStringLiteral("?")).join(QStringLiteral(", ")) +
                  QLatin1Char(')'));
}

const QByteArray& copyIn()
{
    static const QByteArray sql = "COPY Proceso (" + columnList() + ") FROM STDIN (FORMAT binary)";
    return sql;
}

// The table lives for the session and is emptied at each commit, so IF NOT EXISTS lets later
// transactions reuse it.
const char* const kCreateStaging =
    "CREATE TEMPORARY TABLE IF NOT EXISTS marcora_proceso_in (LIKE Proceso) ON "
    "COMMIT DELETE ROWS";

const QByteArray& copyStaging()
{
    static const QByteArray sql = "COPY marcora_proceso_in (" + columnList() + ") FROM STDIN (FORMAT binary)";
    return sql;
}

const char* const kCountDays = "SELECT COUNT(*) FROM unnest($1::varchar[], $2::date[], $3::date[]) AS k(ID, "
                               "DayFrom, DayTo) JOIN Proceso p "
                               "ON p.ID = k.ID AND p.ProcDay >= k.DayFrom AND p.ProcDay <= k.DayTo";

// Both settings last only until the current transaction ends.
const char* const kProbeByKey = "SET LOCAL enable_hashjoin = off; SET LOCAL enable_mergejoin = off";

const QByteArray& updateChangedFromStaging()
{
    static const QByteArray sql = [] {
        const Dialect d;
        QStringList sets;
        QStringList mine;
        QStringList theirs;
        // Only value columns are compared. IS DISTINCT FROM treats two NULLs as equal, so a day
        // whose values all match, nulls included, is not rewritten.
        for (const QString& c : columnNames().mid(kKeyColumns)) {
            sets << d.id(c) + QStringLiteral(" = s.") + d.id(c);
            mine << QStringLiteral("p.") + d.id(c);
            theirs << QStringLiteral("s.") + d.id(c);
        }
        return QStringLiteral("UPDATE Proceso p SET %1 FROM marcora_proceso_in s WHERE p.ID = s.ID AND "
                              "p.ProcDay = s.ProcDay AND (%2) IS DISTINCT FROM (%3)")
            .arg(sets.join(QStringLiteral(", ")), mine.join(QStringLiteral(", ")),
                 theirs.join(QStringLiteral(", ")))
            .toUtf8();
    }();
    return sql;
}

const QByteArray& insertNewFromStaging()
{
    // NOT EXISTS keeps only keys not stored when the statement runs, and the upsert's ON CONFLICT
    // still covers a key stored concurrently.
    static const QByteArray sql =
        upsert(QStringLiteral("SELECT %1 FROM marcora_proceso_in s WHERE NOT EXISTS "
                              "(SELECT 1 FROM Proceso p WHERE p.ID = s.ID AND "
                              "p.ProcDay = s.ProcDay)")
                   .arg(QString::fromLatin1(columnList())))
            .toUtf8();
    return sql;
}

// SKIP_LOCKED makes the vacuum skip Proceso instead of waiting when its lock cannot be taken at
// once.
const char* const kVacuum = "VACUUM (SKIP_LOCKED) Proceso";

} // namespace proceso

} // namespace marcora::storage::tables
