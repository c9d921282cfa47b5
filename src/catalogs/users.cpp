/*
 * Implements the Users catalogue on top of the Users table functions. Reads open a connection
 * inside DbAccess::withRetry, or readRows for the list, so a failure shows its text and offers
 * Retry and Cancel. Every write pairs an audit::Change with the table call in one transaction, so
 * a row and its trail entry are stored together or not at all, and passwords reach the trail only
 * as placeholder words. checkLogin counts the name's recent refusals, waits, verifies, and records
 * the outcome with recordAlone. It fills the caller's SessionState only on acceptance.
 */
#include "users.h"

#include "catalognames.h"

#include "core/rightslevel.h"
#include "storage/audit.h"
#include "storage/database.h"
#include "storage/dbaccess.h"
#include "storage/passwordhash.h"
#include "storage/tables/bitacora.h"
#include "storage/tables/users.h"
#include "tableaccess.h"

#include <QDateTime>
#include <chrono>
#include <thread>

namespace marcora::catalogs {

using storage::PasswordHash;

using storage::Database;
using storage::DbAccess;

namespace {
// A password never reaches the trail: only that it was set or changed.
const QString kPasswordField = QStringLiteral("Contraseña");
} // namespace
namespace tables = storage::tables;

bool Users::list(SortColumn sort, QList<UserRecord>& out)
{
    // Any SortColumn other than FName or ULevel falls through to ordering by UName.
    const tables::UsersOrder order = sort == SortColumn::FName    ? tables::UsersOrder::FName
                                     : sort == SortColumn::ULevel ? tables::UsersOrder::ULevel
                                                                  : tables::UsersOrder::UName;
    // Only the row type is given explicitly; the item type is deduced from `out`, and the second
    // lambda turns each table row into a UserRecord.
    return readRows<tables::UsersRow>(
        m_prompter, out,
        [&](QSqlDatabase& db, auto& rows, QString& error) {
            return tables::listUsers(db, order, rows, error);
        },
        [](const tables::UsersRow& r) {
            return UserRecord{r.uName, r.fName, r.uLevel};
        });
}

// `icon` is passed on to withRetry so the Retry/Cancel question shows the icon the caller's step
// chose.
bool Users::anyUser(bool& any, core::Prompter::Icon icon)
{
    return DbAccess::withRetry(
        m_prompter,
        [&](QString& error) {
            // A failed connection leaves its message in `error`, and returning false lets
            // withRetry offer Retry.
            QSqlDatabase db = Database::connection(&error);
            if (!db.isOpen())
                return false;
            return tables::anyUser(db, any, error);
        },
        icon);
}

bool Users::find(const QString& name, UserRecord& out, bool& found)
{
    return DbAccess::withRetry(m_prompter, [&](QString& error) {
        QSqlDatabase db = Database::connection(&error);
        if (!db.isOpen())
            return false;
        tables::UsersRow row;
        if (!tables::findUser(db, name, row, found, error))
            return false;
        // When the name is not found `out` keeps whatever it held before the call.
        if (found)
            out = {row.uName, row.fName, row.uLevel};
        return true;
    });
}

SaveOutcome<Users::Field> Users::save(const SaveInput& in, core::SessionState& session)
{
    // A new name is kept in lower case as the field types it; a changed user keeps the name it
    // is stored under, whatever its case, so that its own row is the one updated.
    const QString name = in.mode == Mode::Modify ? in.name.trimmed() : in.name.trimmed().toLower();
    const QString fullName = in.fullName.trimmed();
    // In modify mode, leaving both password fields empty keeps the stored password.
    const bool keepPassword = in.mode == Mode::Modify && in.password.isEmpty() && in.confirmation.isEmpty();
    // Each refusal shows its warning and names the field the window should focus.
    auto refuse = [&](Field f, const QString& text) {
        m_prompter.warning(text);
        return SaveOutcome<Field>::refused(f);
    };
    if (name.isEmpty())
        return refuse(Field::Name, QStringLiteral("Suministre un nombre corto de acceso."));
    if (hasControlChars(name))
        return refuse(Field::Name, controlCharsMessage());
    // The three password checks run in order (password, confirmation, match), so only the first
    // problem is reported.
    if (!keepPassword) {
        if (in.password.isEmpty())
            return refuse(Field::Password, QStringLiteral("Suministre una contraseña."));
        if (in.confirmation.isEmpty())
            return refuse(Field::Confirmation, QStringLiteral("Suministre la confirmación de contraseña."));
        if (in.password != in.confirmation)
            return refuse(
                Field::Confirmation,
                QStringLiteral("La confirmación de contraseña es diferente a la contraseña suministrada."));
    }
    if (fullName.isEmpty())
        return refuse(Field::FullName, QStringLiteral("Suministre un nombre completo para el usuario."));
    if (hasControlChars(fullName))
        return refuse(Field::FullName, controlCharsMessage());

    UserRecord existing;
    bool found = false;
    // On a read failure (Cancel after Retry) the save ends here as failed; the find call has
    // already shown the error.
    if (!find(name, existing, found))
        return SaveOutcome<Field>::failed();
    // In Modify mode a name that is not found is not refused: `found` stays false, so the row is
    // inserted as a new user below.
    if (in.mode == Mode::Add && found)
        return refuse(Field::Name, QStringLiteral("Error: Ya existe un usuario con el nombre seleccionado."));

    QString hashed;
    if (!keepPassword) {
        // An empty result from hash is taken as the failure to protect the password.
        hashed = PasswordHash::hash(in.password);
        if (hashed.isEmpty()) {
            m_prompter.warning(
                QStringLiteral("Error: No hay memoria suficiente para proteger la contraseña."));
            return SaveOutcome<Field>::failed();
        }
    }
    // The level typed in the window is passed through RightsLevel::shown before it is stored as a
    // number.
    const int level = core::RightsLevel::shown(in.level).toInt();
    QString error;
    bool ok = false;
    {
        QSqlDatabase db = Database::connection(&error);
        if (db.isOpen()) {
            storage::Transaction tx(db);
            // With keepPassword the hash is empty; updateUser receives the same flag along with
            // the row.
            const tables::UsersRow row{name, hashed, fullName, level};
            storage::audit::Change change(db, QStringLiteral("Users"));
            // The trail gets placeholder words instead of the password: "(cambiada)" when the row
            // already exists, "(asignada)" when it is added.
            if (!keepPassword)
                change.note(kPasswordField, QStringLiteral("(anterior)"),
                            found ? QStringLiteral("(cambiada)") : QStringLiteral("(asignada)"));
            // A transaction that did not start copies its error and leaves `ok` false; otherwise
            // the before-image is taken, then the row is updated or inserted.
            if (!tx.ok())
                error = tx.error();
            else if (!change.before(QStringLiteral("UName = ?"), {name}, error))
                ok = false;
            else if (found)
                ok = tables::updateUser(db, row, keepPassword, error);
            else
                ok = tables::insertUser(db, row, error);
            // The after-image and the commit run only when the write succeeded.
            if (ok)
                ok = change.after(name, QStringLiteral("UName = ?"), {name}, error) && tx.commit(&error);
        }
    }
    if (!ok) {
        m_prompter.warning(QStringLiteral("Error: ") + error);
        return SaveOutcome<Field>::failed();
    }
    // Editing the logged-in user's own row refreshes the full name the session shows.
    if (name == session.CurrentUserName)
        session.CurrentUserFullName = fullName;
    // The first user ever saved becomes the session's user with Administrator level, whatever
    // level was typed.
    if (in.firstUser) {
        session.CurrentUserName = name;
        session.CurrentUserFullName = fullName;
        session.CurrentUserLevel = core::toInt(core::RightsLevel::Level::Administrator);
    }
    return SaveOutcome<Field>::saved();
}

RemoveOutcome Users::remove(const QString& name)
{
    // The before-image, the delete and the removal entry share the transaction that
    // executeInTransaction opens.
    const bool removed = DbAccess::executeInTransaction(m_prompter, [&](QSqlDatabase& db, QString& error) {
        storage::audit::Change change(db, QStringLiteral("Users"));
        return change.before(QStringLiteral("UName = ?"), {name}, error) &&
               tables::deleteUser(db, name, error) && change.removed(name, error);
    });
    return removed ? RemoveOutcome::Removed : RemoveOutcome::Failed;
}

bool Users::setPassword(const QString& name, const QString& password, QString& error)
{
    // The password is hashed before any connection is opened. This method offers no Retry; every
    // failure comes back through `error`.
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
    bool changed = false;
    // `changed` false means no row matched the name, which is reported as an unknown user.
    if (!tables::setUserPassword(db, name, hashed, changed, error))
        return false;
    if (!changed) {
        error = QStringLiteral("No existe el usuario %1.").arg(name);
        return false;
    }
    // The entry carries only placeholder values under the password field, never the password or
    // its hash.
    const storage::audit::Entry e = storage::audit::change(QStringLiteral("Users"), name,
                                                           {{kPasswordField, QStringLiteral("(anterior)")}},
                                                           {{kPasswordField, QStringLiteral("(cambiada)")}});
    return storage::audit::record(db, e, error) && tx.commit(&error);
}

int Users::slowdownSeconds(int refused)
{
    // Example: 2 refusals wait 0 seconds, 3 wait 1, 5 wait 4 (1 << 2), 7 wait 16, and 8 or more
    // wait 30.
    if (refused < 3)
        return 0;
    return refused >= 8 ? 30 : 1 << (refused - 3);
}

Users::Login Users::checkLogin(const QString& name, const QString& password, core::SessionState& session,
                               const Pause& pause)
{
    // The trail keeps at most 60 characters of a name; the count reads the same form.
    const QString key = name.trimmed().toLower().left(60);
    const QString table = QStringLiteral("Users");
    QString error;
    QSqlDatabase db = Database::connection(&error);
    if (db.isOpen()) {
        // Refusals of the last quarter of an hour since the name's last accepted login.
        int refused = 0;
        // If the count cannot be read, the attempt is neither delayed nor checked; it falls
        // through to the error warning and Failed.
        if (tables::countRecentEntries(db, table, key,
                                       storage::audit::actionText(storage::audit::Action::AccesoDenegado),
                                       storage::audit::actionText(storage::audit::Action::InicioSesion),
                                       QDateTime::currentDateTime().addSecs(-15 * 60), refused, error)) {
            // The wait depends on the refusals before this attempt, so the attempt itself is
            // slowed down, not only the next one.
            const int wait = slowdownSeconds(refused);
            if (wait > 0) {
                // A caller-supplied pause replaces the sleep; without one the calling thread
                // blocks for the whole wait.
                if (pause)
                    pause(wait);
                else
                    std::this_thread::sleep_for(std::chrono::seconds(wait));
            }
            tables::UsersRow row;
            bool found = false;
            // The lookup uses the trimmed, lower-cased, 60-character key, not the name as typed.
            if (tables::findUser(db, key, row, found, error)) {
                // An unknown name does the same work as a wrong password.
                const bool accepted =
                    found ? PasswordHash::verify(row.uPass, password) : PasswordHash::verifyDummy(password);
                if (!accepted) {
                    // A refused attempt is kept under the name that was typed.
                    storage::audit::Fields details{{QStringLiteral("Intentos rechazados"), refused + 1}};
                    if (wait > 0)
                        details.append({QStringLiteral("Espera"), QStringLiteral("%1 s").arg(wait)});
                    storage::audit::Entry e =
                        storage::audit::run(storage::audit::Action::AccesoDenegado, table, details);
                    e.key = key;
                    // An empty typed name is recorded under "(vacío)" so the entry still has a
                    // user.
                    e.user = key.isEmpty() ? QStringLiteral("(vacío)") : key;
                    QString ignored;
                    // A failure to write the trail entry is ignored; the attempt is still Refused.
                    storage::audit::recordAlone(e, ignored);
                    return Login::Refused;
                }
                // The session takes the name as stored in the row, not the typed key.
                session.CurrentUserName = row.uName;
                session.CurrentUserFullName = row.fName;
                session.CurrentUserLevel = row.uLevel;
                // A password kept in clear by an older version is replaced by its hash on first use.
                if (!PasswordHash::isHash(row.uPass)) {
                    QString ignored;
                    // A failed rehash is ignored; the login is still accepted with the clear
                    // password left in place.
                    setPassword(session.CurrentUserName, password, ignored);
                }
                storage::audit::Entry e =
                    storage::audit::run(storage::audit::Action::InicioSesion, table, {});
                e.key = key;
                e.user = session.CurrentUserName;
                QString ignored;
                storage::audit::recordAlone(e, ignored);
                return Login::Accepted;
            }
        }
    }
    // Reached when the connection, the refusal count or the user lookup failed; `error` holds that
    // step's message.
    m_prompter.warning(QStringLiteral("Error: ") + error);
    return Login::Failed;
}

} // namespace marcora::catalogs
