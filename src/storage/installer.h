#pragma once

#include "core/settings.h"

#include <QString>
#include <QStringList>

namespace marcora::storage {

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
    };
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
    static bool createDatabase(const core::DatabaseAlias& alias, bool& created, QString* error);
    // Parses "key=value" pairs of a libpq connection string into the alias; refuses passwords.
    static bool parsePostgres(const QString& conn, core::DatabaseAlias& alias, QString* error);
    // Writes a new settings file with every default and the alias.
    static bool writeDefaultSettings(const QString& settingsPath, const core::DatabaseAlias& alias,
                                     QString* error);
};

} // namespace marcora::storage
