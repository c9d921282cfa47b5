#pragma once

#include "tabledef.h"

#include <QList>
#include <QSqlDatabase>
#include <QString>

namespace marcora::storage::tables {

// A Users row: an account. UPass holds an Argon2id hash (or, in a database not yet upgraded, a
// password kept in clear by an older version).
struct UsersRow
{
    QString uName;
    QString uPass;
    QString fName;
    int uLevel = 0;

    bool operator==(const UsersRow&) const = default;
};

const Table<UsersRow>& users();

enum class UsersOrder { UName, FName, ULevel };

// Every account without its password, in the given order and then by name.
bool listUsers(QSqlDatabase& db, UsersOrder order, QList<UsersRow>& out, QString& error);
bool anyUser(QSqlDatabase& db, bool& any, QString& error);
// One account with its stored password.
bool findUser(QSqlDatabase& db, const QString& name, UsersRow& out, bool& found, QString& error);
bool insertUser(QSqlDatabase& db, const UsersRow& row, QString& error);
// Updates the name and level, and the password unless `keepPassword`.
bool updateUser(QSqlDatabase& db, const UsersRow& row, bool keepPassword, QString& error);
// Replaces the stored password; `changed` false when there is no such account.
bool setUserPassword(QSqlDatabase& db, const QString& name, const QString& hash, bool& changed,
                     QString& error);
bool deleteUser(QSqlDatabase& db, const QString& name, QString& error);

} // namespace marcora::storage::tables
