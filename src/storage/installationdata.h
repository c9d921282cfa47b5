#pragma once

#include <QSet>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace marcora::storage::installationdata {

// What an installation's data are, for the loads that replace them wholesale (a backup's restore,
// an older installation's migration): one list, one check, one password form and one numbering
// rule, so that a table added later is seen by both.

// The tables holding the installation's own records, in Schema order: everything but the
// settings table (Config), the report work table (Puntual), the audit trail (Bitacora, kept
// across loads) and the accounts and clock functions (Users, Func), which loads treat apart.
const QStringList& dataTables();

// Whether any of dataTables() (and Users when `withUsers`) has a row; `table` names the first
// one found.
bool holdsData(QSqlDatabase& db, bool withUsers, bool& holds, QString& table, QString& error);

// A stored password in the form the installation keeps: a hash stays as it is, a password kept
// in clear by an old version is hashed. Empty when hashing failed (out of memory).
QString storedPassword(const QString& value);

// After rows were written with their numbers given, every engine-numbered key continues after
// the highest one (PostgreSQL's counters do not follow keys written explicitly; SQLite's do).
bool followNumbering(QSqlDatabase& db, QString& error);

// The audit trail of a replacing load: the trail in place is kept, and an entry `fields` of the
// loaded data that the trail already holds (same stamp, user, session, host, action, table, key
// and card) is not added twice. Call begin() before adding.
class TrailMerge
{
public:
    bool begin(QSqlDatabase& db, QString& error);
    // Whether the entry (Bitacora's columns but ID, by name) is new; it then counts as held.
    bool isNew(const QVariantHash& entry);

private:
    QSet<QByteArray> m_held;
};

} // namespace marcora::storage::installationdata
