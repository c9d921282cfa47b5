#include "users.h"

#include "catalognames.h"

#include "storage/passwordhash.h"
#include "rightslevel.h"
#include "storage/database.h"
#include "storage/dbaccess.h"

#include <QSqlQuery>
#include <QVariant>

namespace marcora::catalogs {

using storage::PasswordHash;

using storage::Database;
using storage::DbAccess;

bool Users::list(SortColumn sort, QList<UserRecord>& out)
{
    const QString column = sort == SortColumn::FName   ? QStringLiteral("FName")
                           : sort == SortColumn::ULevel ? QStringLiteral("ULevel")
                                                        : QStringLiteral("UName");
    return DbAccess::withRetry(m_prompter, [&](QString& error) {
        out.clear();
        QSqlDatabase db = Database::connection(&error);
        if (!db.isOpen())
            return false;
        QSqlQuery q(db);
        const auto d = Database::dialect();
        if (!DbAccess::exec(q, QStringLiteral("Select UName, FName, ULevel From Users ORDER BY %1 ASC, %2 ASC")
                                   .arg(column == QLatin1String("ULevel") ? column : d.byName(column),
                                        d.byName(QStringLiteral("UName"))),
                            {}, error))
            return false;
        while (q.next())
            out.append({q.value(0).toString(), q.value(1).toString(), q.value(2).toInt()});
        return true;
    });
}

bool Users::anyUser(bool& any, core::Prompter::Icon icon)
{
    return DbAccess::withRetry(
        m_prompter,
        [&](QString& error) {
            QSqlDatabase db = Database::connection(&error);
            if (!db.isOpen())
                return false;
            QSqlQuery q(db);
            if (!DbAccess::exec(q, QStringLiteral("Select UName FROM Users"), {}, error))
                return false;
            any = q.next();
            return true;
        },
        icon);
}

bool Users::find(const QString& name, UserRecord& out, bool& found)
{
    return DbAccess::withRetry(m_prompter, [&](QString& error) {
        QSqlDatabase db = Database::connection(&error);
        if (!db.isOpen())
            return false;
        QSqlQuery q(db);
        if (!DbAccess::exec(q, QStringLiteral("Select UName, FName, ULevel From Users WHERE UName = ?"), {name},
                            error))
            return false;
        found = q.next();
        if (found)
            out = {q.value(0).toString(), q.value(1).toString(), q.value(2).toInt()};
        return true;
    });
}

bool Users::save(const SaveInput& in, core::SessionState& session, Field& focus)
{
    focus = Field::None;
    // A new name is kept in lower case as the field types it; a changed user keeps the name it
    // is stored under, whatever its case, so that its own row is the one updated.
    const QString name = in.mode == Mode::Modify ? in.name.trimmed() : in.name.trimmed().toLower();
    const QString fullName = in.fullName.trimmed();
    // In modify mode, leaving both password fields empty keeps the stored password.
    const bool keepPassword = in.mode == Mode::Modify && in.password.isEmpty() && in.confirmation.isEmpty();
    auto refuse = [&](Field f, const QString& text) {
        m_prompter.warning(text);
        focus = f;
        return false;
    };
    if (name.isEmpty())
        return refuse(Field::Name, QStringLiteral("Suministre un nombre corto de acceso."));
    if (hasControlChars(name))
        return refuse(Field::Name, controlCharsMessage());
    if (!keepPassword) {
        if (in.password.isEmpty())
            return refuse(Field::Password, QStringLiteral("Suministre una contraseña."));
        if (in.confirmation.isEmpty())
            return refuse(Field::Confirmation, QStringLiteral("Suministre la confirmación de contraseña."));
        if (in.password != in.confirmation)
            return refuse(Field::Confirmation,
                          QStringLiteral("La confirmación de contraseña es diferente a la contraseña suministrada."));
    }
    if (fullName.isEmpty())
        return refuse(Field::FullName, QStringLiteral("Suministre un nombre completo para el usuario."));
    if (hasControlChars(fullName))
        return refuse(Field::FullName, controlCharsMessage());

    UserRecord existing;
    bool found = false;
    if (!find(name, existing, found))
        return false;
    if (in.mode == Mode::Add && found)
        return refuse(Field::Name, QStringLiteral("Error: Ya existe un usuario con el nombre seleccionado."));

    QString hashed;
    if (!keepPassword) {
        hashed = PasswordHash::hash(in.password);
        if (hashed.isEmpty()) {
            m_prompter.warning(QStringLiteral("Error: No hay memoria suficiente para proteger la contraseña."));
            return false;
        }
    }
    const int level = RightsLevel::normalized(in.level);
    QString error;
    bool ok = false;
    {
        QSqlDatabase db = Database::connection(&error);
        if (db.isOpen()) {
            storage::Transaction tx(db);
            QSqlQuery q(db);
            if (!tx.ok()) {
                error = tx.error();
            } else if (found) {
                ok = keepPassword
                         ? DbAccess::exec(q, QStringLiteral("UPDATE Users SET FName = ?, ULevel = ? WHERE UName = ?"),
                                          {fullName, level, name}, error)
                         : DbAccess::exec(
                               q, QStringLiteral("UPDATE Users SET UPass = ?, FName = ?, ULevel = ? WHERE UName = ?"),
                               {hashed, fullName, level, name}, error);
            } else {
                ok = DbAccess::exec(q,
                                    QStringLiteral("INSERT INTO Users (UName, UPass, FName, ULevel) VALUES (?, ?, ?, ?)"),
                                    {name, hashed, fullName, level}, error);
            }
            if (ok)
                ok = tx.commit(&error);
        }
    }
    if (!ok) {
        m_prompter.warning(QStringLiteral("Error: ") + error);
        return false;
    }
    if (name == session.CurrentUserName)
        session.CurrentUserFullName = fullName;
    if (in.firstUser) {
        session.CurrentUserName = name;
        session.CurrentUserFullName = fullName;
        session.CurrentUserLevel = 5;
    }
    return true;
}

bool Users::remove(const QString& name)
{
    return DbAccess::ExecuteInTransaction(m_prompter, [&](QSqlDatabase& db, QString& error) {
        QSqlQuery q(db);
        return DbAccess::exec(q, QStringLiteral("DELETE FROM Users WHERE UName = ?"), {name}, error);
    });
}

bool Users::setPassword(const QString& name, const QString& password, QString& error)
{
    const QString hashed = PasswordHash::hash(password);
    if (hashed.isEmpty()) {
        error = QStringLiteral("No hay memoria suficiente para proteger la contraseña.");
        return false;
    }
    QSqlDatabase db = Database::connection(&error);
    if (!db.isOpen())
        return false;
    storage::Transaction tx(db);
    if (!tx.ok()) {
        error = tx.error();
        return false;
    }
    QSqlQuery q(db);
    if (!DbAccess::exec(q, QStringLiteral("UPDATE Users SET UPass = ? WHERE UName = ?"), {hashed, name}, error))
        return false;
    if (q.numRowsAffected() != 1) {
        error = QStringLiteral("No existe el usuario %1.").arg(name);
        return false;
    }
    return tx.commit(&error);
}

Users::Login Users::checkLogin(const QString& name, const QString& password, core::SessionState& session)
{
    const QString key = name.trimmed().toLower();
    QString error;
    QSqlDatabase db = Database::connection(&error);
    if (db.isOpen()) {
        QSqlQuery q(db);
        if (DbAccess::exec(q, QStringLiteral("Select UName, UPass, FName, ULevel from Users WHERE UName = ?"), {key},
                           error)) {
            if (!q.next() || !PasswordHash::verify(q.value(1).toString(), password))
                return Login::Refused;
            const QString stored = q.value(1).toString();
            session.CurrentUserName = q.value(0).toString();
            session.CurrentUserFullName = q.value(2).toString();
            session.CurrentUserLevel = q.value(3).toInt();
            q.finish();
            // A password kept in clear by an older version is replaced by its hash on first use.
            if (!PasswordHash::isHash(stored)) {
                QString ignored;
                setPassword(session.CurrentUserName, password, ignored);
            }
            return Login::Accepted;
        }
    }
    m_prompter.warning(QStringLiteral("Error: ") + error);
    return Login::Failed;
}

} // namespace marcora::catalogs
