#pragma once

#include "core/prompter.h"
#include "core/sessionstate.h"
#include "saveoutcome.h"

#include <QList>
#include <QString>
#include <functional>

namespace marcora::catalogs {

struct UserRecord
{
    QString UName;
    QString FName;
    int ULevel = 5;
};

// The accounts of the Users table: listing, the detail window's checks and save, deletion and
// the login check. Passwords go in and out only as Argon2id hashes.
class Users
{
public:
    enum class Mode { Add, Modify };
    enum class Field { None, Name, Password, Confirmation, FullName };
    enum class SortColumn { UName, FName, ULevel };
    enum class Login { Accepted, Refused, Failed };

    explicit Users(core::Prompter& prompter) : m_prompter(prompter) {}

    // "Select * From Users ORDER BY <column> ASC"; errors offer Retry/Cancel.
    bool list(SortColumn sort, QList<UserRecord>& out);
    // Whether the table has rows; errors offer Retry/Cancel (`icon` as the caller's step says).
    bool anyUser(bool& any, core::Prompter::Icon icon = core::Prompter::Icon::Error);
    // One user by name; `found` false when there is none. Errors offer Retry/Cancel.
    bool find(const QString& name, UserRecord& out, bool& found);

    struct SaveInput
    {
        Mode mode = Mode::Add;
        QString name;
        QString password; // in modify mode both password fields empty keep the stored one
        QString confirmation;
        QString fullName;
        int level = 5;
        bool firstUser = false; // the table was empty when the detail window opened
    };
    // Checks in the detail window's order (each failure a warning naming the field to focus),
    // then stores in one transaction. Updates the session for the logged-in or the first user.
    SaveOutcome<Field> save(const SaveInput& in, core::SessionState& session);

    // Deletes one user in a transaction; errors roll back and offer Retry/Cancel.
    RemoveOutcome remove(const QString& name);

    // Replaces a user's password (administrator reset). False with `error` when there is no such user.
    bool setPassword(const QString& name, const QString& password, QString& error);

    // How a login waits out the slowdown after refused attempts (seconds); the default sleeps.
    using Pause = std::function<void(int seconds)>;
    // The seconds a login for a name waits after `refused` refused attempts in a row: none for
    // the first few, then doubling up to half a minute.
    static int slowdownSeconds(int refused);

    // The login check of one attempt: the name trimmed and lower-cased, the password exactly.
    // On success the session takes the user. A database error shows "Error: " + message (warning).
    // Unknown names cost the same as known ones; refused attempts are kept in the trail, and
    // the attempts recently refused for the same name (on any station) slow the next one down.
    Login checkLogin(const QString& name, const QString& password, core::SessionState& session,
                     const Pause& pause = {});

private:
    core::Prompter& m_prompter;
};

} // namespace marcora::catalogs
