#pragma once

#include "prompter.h"
#include "settings.h"

#include <QString>

namespace marcora::core {

// The installation's settings: string values in one INI file (top-level keys) plus the
// database aliases under [Aliases] (Aliases/<name>/Driver, Path, Host, Port, Database, User).
// No password is ever written here: PostgreSQL passwords come from libpq (~/.pgpass, PGPASSWORD).
class SettingsStore
{
public:
    explicit SettingsStore(QString filePath);

    // ~/.config/Ortivex/Marcora.conf (XDG config home).
    static QString defaultPath();
    // The file named on the command line, else $MARCORA_SETTINGS, else the default.
    static QString locate(const QString& commandLinePath = QString());

    const QString& filePath() const { return m_path; }

    // True when the settings file exists and can be read; an error while asking is shown
    // as "Error: " + message and gives false.
    bool keyExists(Prompter& prompter) const;

    // Reads every value in order with its reading rule, writes AppDir..DBPath, resolves the
    // alias into `alias`. On the alias/working-folder/database-folder checks it shows
    // "Error: " + the check's text and returns false. A missing file returns false silently;
    // a file that cannot be read or parsed shows "Error: " + the reason and returns false.
    // `changeWorkingDir` sets the process's working folder to the executable's folder.
    bool readSettings(Settings& settings, DatabaseAlias& alias, Prompter& prompter,
                      bool changeWorkingDir = true) const;

    // Writes one string value when the file exists; a missing file is not created.
    // Errors show "Error: " + message and are otherwise ignored. Returns success.
    bool writeSetting(const QString& name, const QString& value, Prompter* prompter = nullptr) const;

    // Raw string value; missing reads as empty.
    QString value(const QString& name) const;

    // Alias definitions (installer and options window). readAlias is false when the alias has
    // neither a Driver nor a Path. writeAlias creates the file (and its folder) when missing;
    // it writes Driver and Path, and Host, Port, Database and User for PostgreSQL.
    bool readAlias(const QString& name, DatabaseAlias& alias) const;
    bool writeAlias(const DatabaseAlias& alias) const;

    // AppDir and AppExe from the executable's full path: the folder without a trailing "/"
    // (except the root folder, which stays "/") and the file name.
    static void splitExecutablePath(const QString& fullPath, QString* dir, QString* file);

private:
    QString m_path;
};

} // namespace marcora::core
