#pragma once

#include "core/settings.h"

#include <QString>
#include <QStringList>

namespace marcora::storage {

// The permission bits and group an installation gives its files.
struct InstallSharing
{
    int gid = -1; // -1: the creator's own group, private bits
    bool shared() const { return gid >= 0; }
};

// Creates a first installation: the settings file with its defaults and an alias, and the
// database with every table. Never overwrites an existing database.
class Installer
{
public:
    struct Options
    {
        QString folder;       // database folder; default ~/.local/share/marcora/datos
        QString aliasName;    // default "Marcora"
        QString postgresConn; // "host=... port=... dbname=... user=..."; empty for SQLite
        // A Unix group whose members share the installation: the data folder becomes 2770
        // (setgid, so every file made in it takes the group) and its files 0660. Empty: the
        // folder is private (0700) and the files 0600.
        QString group;
        // Every console run must then name its user (--usuario). Also set on an existing
        // installation; never cleared here.
        bool requireUser = false;
    };
    using Sharing = InstallSharing;
    struct Result
    {
        bool createdSettings = false;
        bool createdDatabase = false;
        core::DatabaseAlias alias;
        QStringList lines; // what was done, for the user
    };

    static QString defaultDataFolder();
    static bool install(const QString& settingsPath, const Options& options, Result& result, QString* error);

    // Creates the database the alias points at when it has no tables yet.
    static bool createDatabase(const core::DatabaseAlias& alias, bool& created, QString* error,
                               Sharing sharing = {});
    // Parses "key=value" pairs of a libpq connection string into the alias; refuses passwords.
    static bool parsePostgres(const QString& conn, core::DatabaseAlias& alias, QString* error);
    // Writes a new settings file with every default and the alias.
    static bool writeDefaultSettings(const QString& settingsPath, const core::DatabaseAlias& alias,
                                     QString* error, Sharing sharing = {});
    // Gives `path` the installation's bits and group (folders get 0700 or 2770). False with a
    // message when the group cannot be given (the user is not one of its members). What already
    // has them is left alone, so another member of the group may run it too.
    static bool applySharing(const QString& path, bool folder, Sharing sharing, QString* error);
    // The sharing an existing data folder shows: its group when it has the shared shape
    // (setgid, group-writable), else private. Files and folders made in it later follow it.
    static Sharing sharingOf(const QString& folder);
    // An existing folder is taken as a data folder only when nobody but its owner can write it,
    // or, for a shared installation, also the members of that group. False with a message
    // naming the folder otherwise: files planted there could not be told from our own.
    static bool checkDataFolder(const QString& folder, Sharing sharing, QString* error);
};

} // namespace marcora::storage
