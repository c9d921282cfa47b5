/*
 * Gathers the rules that loads replacing an installation's data all follow. These are the list of
 * data tables, the check for existing rows, the stored form of passwords, the resetting of
 * PostgreSQL counters and the merging of the audit trail. TrailMerge reduces each trail entry to a
 * SHA-1 fingerprint of eight identity columns. begin() fills its set from the Bitacora rows
 * already in place, and isNew() then tests and records each loaded entry against that set. Values
 * are normalised to text first, so a number and its text form from the other engine give the same
 * fingerprint.
 */
#include "installationdata.h"

#include "dbaccess.h"
#include "dialect.h"
#include "passwordhash.h"
#include "schema.h"

#include <QCryptographicHash>
#include <QSet>
#include <QSqlQuery>

namespace marcora::storage::installationdata {

namespace {

// The columns that tell one trail entry from another (the row number aside).
const QStringList& trailIdentity()
{
    // This order sets both the SELECT column order in begin() and the order of the parts in
    // isNew(), so that both sides fingerprint the same columns in the same order.
    static const QStringList c = {QStringLiteral("Stamp"),   QStringLiteral("UName"),
                                  QStringLiteral("SessNum"), QStringLiteral("Host"),
                                  QStringLiteral("Action"),  QStringLiteral("TableName"),
                                  QStringLiteral("RecKey"),  QStringLiteral("Card")};
    return c;
}

QByteArray fingerprint(const QStringList& parts)
{
    // Parts are joined with the 0x1f separator so that their boundaries count: ["ab","c"] and
    // ["a","bc"] give different hashes.
    return QCryptographicHash::hash(parts.join(QChar(0x1f)).toUtf8(), QCryptographicHash::Sha1);
}

QString text(const QVariant& v)
{
    // A null value counts as empty text, so a null column and an empty one fingerprint alike.
    if (v.isNull())
        return QString();
    // SessNum reads back as a number on one engine and may come as text from the other.
    if (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::LongLong || v.typeId() == QMetaType::Int)
        return QString::number(v.toLongLong());
    return v.toString().trimmed();
}

} // namespace

const QStringList& dataTables()
{
    // Built once, on first use, from Schema::tables(), keeping the schema's order and leaving out
    // the five tables named below.
    static const QStringList t = [] {
        QStringList out;
        for (const TableDef& def : Schema::tables()) {
            static const QStringList apart = {QStringLiteral("Config"), QStringLiteral("Puntual"),
                                              QStringLiteral("Bitacora"), QStringLiteral("Users"),
                                              QStringLiteral("Func")};
            if (!apart.contains(def.name))
                out << def.name;
        }
        return out;
    }();
    return t;
}

bool holdsData(QSqlDatabase& db, bool withUsers, bool& holds, QString& table, QString& error)
{
    // The outputs are reset first, so a failed query leaves holds false and table empty.
    holds = false;
    table.clear();
    QStringList tables = dataTables();
    // Users is appended, so it is checked only after every data table.
    if (withUsers)
        tables << QStringLiteral("Users");
    for (const QString& t : std::as_const(tables)) {
        QSqlQuery q(db);
        q.setForwardOnly(true);
        // The result reports whether the queries ran; whether rows exist comes back in `holds`.
        // The scan stops at the first table that has a row.
        if (!DbAccess::exec(q, QStringLiteral("SELECT 1 FROM %1 LIMIT 1").arg(t), {}, error))
            return false;
        if (q.next()) {
            holds = true;
            table = t;
            return true;
        }
    }
    return true;
}

QString storedPassword(const QString& value)
{
    // Empty stays empty, and a value that is already a hash is not hashed a second time.
    if (value.isEmpty() || PasswordHash::isHash(value))
        return value;
    return PasswordHash::hash(value);
}

bool followNumbering(QSqlDatabase& db, QString& error)
{
    const Dialect d = Dialect::of(db);
    // Nothing is done for SQLite, which returns success at once.
    if (!d.isPostgres())
        return true;
    for (const TableDef& def : Schema::tables()) {
        for (const ColumnDef& c : def.columns) {
            if (c.type != QLatin1String("AUTOINC"))
                continue;
            QSqlQuery q(db);
            // With is_called false, the next key handed out equals the value set: a table whose
            // highest key is 41 continues at 42, and an empty one at 1.
            if (!DbAccess::exec(q,
                                QStringLiteral("SELECT setval(pg_get_serial_sequence(?, ?), COALESCE((SELECT "
                                               "MAX(%1) FROM %2), 0) + 1, false)")
                                    .arg(d.id(c.name), def.name),
                                {def.name.toLower(), c.name.toLower()}, error))
                return false;
        }
    }
    return true;
}

bool TrailMerge::begin(QSqlDatabase& db, QString& error)
{
    // Clearing the set makes a second begin() start from the trail as it is now.
    m_held.clear();
    const Dialect d = Dialect::of(db);
    QStringList cols;
    for (const QString& c : trailIdentity())
        cols << d.id(c);
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!DbAccess::exec(q, QStringLiteral("SELECT %1 FROM Bitacora").arg(cols.join(QStringLiteral(", "))), {},
                        error))
        return false;
    while (q.next()) {
        QStringList parts;
        for (int i = 0; i < trailIdentity().size(); ++i)
            parts << text(q.value(i));
        m_held.insert(fingerprint(parts));
    }
    return true;
}

bool TrailMerge::isNew(const QVariantHash& entry)
{
    QStringList parts;
    for (const QString& c : trailIdentity())
        parts << text(entry.value(c));
    const QByteArray f = fingerprint(parts);
    // A repeat of an entry already held is refused. A new entry is recorded, so a duplicate later
    // in the same loaded data is refused as well.
    if (m_held.contains(f))
        return false;
    m_held.insert(f);
    return true;
}

} // namespace marcora::storage::installationdata
