/*
 * Maps the Users table onto UsersRow and gives the account operations over it. Each goes through
 * the single Table that users() builds, so statements and bound values follow its declared column
 * order. Each call makes one attempt and leaves the engine's message in `error` on failure.
 */
#include "users.h"

#include "storage/dbaccess.h"

namespace marcora::storage::tables {

namespace {

// The columns a listing reads, in the order read(q, cols) expects; UPass is left out, so listed
// rows keep an empty password.
const QStringList& listedColumns()
{
    static const QStringList c{QStringLiteral("UName"), QStringLiteral("FName"), QStringLiteral("ULevel")};
    return c;
}

} // namespace

const Table<UsersRow>& users()
{
    using R = UsersRow;
    // Built once on first use with UName as the only key; nothing is engine-numbered, so an insert
    // writes all four columns.
    static const Table<R> t(QStringLiteral("Users"),
                            {col::text("UName", &R::uName, sql::chars(15)),
                             // An Argon2id hash, hence wider than the 15 characters a password may have.
                             col::text("UPass", &R::uPass, sql::chars(255)),
                             col::text("FName", &R::fName, sql::chars(60)),
                             col::integer("ULevel", &R::uLevel, sql::integer)},
                            {QStringLiteral("UName")});
    return t;
}

bool listUsers(QSqlDatabase& db, UsersOrder order, QList<UsersRow>& out, QString& error)
{
    out.clear();
    const Dialect d = Dialect::of(db);
    // The chosen column sorts first and UName second, so rows with equal levels or full names fall
    // back to name order; only the text columns go through d.byName.
    const QString first = order == UsersOrder::ULevel  ? QStringLiteral("ULevel")
                          : order == UsersOrder::FName ? d.byName(QStringLiteral("FName"))
                                                       : d.byName(QStringLiteral("UName"));
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!DbAccess::exec(q,
                        QStringLiteral("SELECT ") + users().list(d, {}, listedColumns()) +
                            QStringLiteral(" FROM Users ORDER BY %1 ASC, %2 ASC")
                                .arg(first, d.byName(QStringLiteral("UName"))),
                        {}, error))
        return false;
    while (q.next())
        out.append(users().read(q, listedColumns()));
    return true;
}

bool anyUser(QSqlDatabase& db, bool& any, QString& error)
{
    QSqlQuery q(db);
    q.setForwardOnly(true);
    // Reading one row is enough: `any` is true as soon as the table holds a single account.
    if (!DbAccess::exec(q, QStringLiteral("SELECT UName FROM Users"), {}, error))
        return false;
    any = q.next();
    return true;
}

bool findUser(QSqlDatabase& db, const QString& name, UsersRow& out, bool& found, QString& error)
{
    return findByKey(db, users(), {name}, out, found, error);
}

bool insertUser(QSqlDatabase& db, const UsersRow& row, QString& error)
{
    return insertRow(db, users(), row, error);
}

bool updateUser(QSqlDatabase& db, const UsersRow& row, bool keepPassword, QString& error)
{
    // Values bind in cols order and then the key, e.g. UPass, FName, ULevel, UName when the
    // password changes; a missing account is not reported.
    QStringList cols{QStringLiteral("FName"), QStringLiteral("ULevel")};
    if (!keepPassword)
        cols.prepend(QStringLiteral("UPass"));
    return updateRow(db, users(), row, error, nullptr, cols);
}

bool setUserPassword(QSqlDatabase& db, const QString& name, const QString& hash, bool& changed,
                     QString& error)
{
    // The update reads only the key and UPass, so the other members can stay at their defaults.
    UsersRow row;
    row.uName = name;
    row.uPass = hash;
    return updateRow(db, users(), row, error, &changed, {QStringLiteral("UPass")});
}

bool deleteUser(QSqlDatabase& db, const QString& name, QString& error)
{
    return run(db, users().removeByKey(Dialect::of(db)), {name}, error);
}

} // namespace marcora::storage::tables
