/*
 * Keeps per-user values in an INI file whose path is worked out on every call. A path set with
 * setFilePath comes first, then MARCORA_STATE, then the XDG state folder. value() reads without
 * creating anything. setValue() and remove() go through open(), which creates the folder, and they
 * sync before returning. adoptInstallationValues() copies base64 window geometry from another
 * settings file under ventanas/<window>/geometria keys, and deletes from that file each listed key
 * it finds.
 */
#include "userstate.h"

#include "inifile.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>

namespace marcora::core {

namespace {

// A function-local static shared by every call in the process; empty means there is no override.
QString& overridePath()
{
    static QString path;
    return path;
}

// Keys older versions wrote into the installation's settings file, and the window each belongs to.
const struct
{
    const char* oldKey;
    const char* window;
} kOldGeometry[] = {
    {"MainWindowGeometry", "frm_Main"},
    {"AuditWindowGeometry", "frm_Bitacora"},
    {"CardDesignerGeometry", "frm_ReportDesigner"},
    {"DashboardGeometry", "frm_Tablero"},
    {"ExplicacionGeometry", "frm_Explain"},
};

// Creates the state file's folder when it is missing, then opens the file in INI format. Only the
// writers use it.
QSettings open()
{
    const QString path = UserState::filePath();
    QDir().mkpath(QFileInfo(path).absolutePath());
    return QSettings(path, QSettings::IniFormat);
}

} // namespace

QString UserState::filePath()
{
    if (!overridePath().isEmpty())
        return overridePath();
    const QString env = qEnvironmentVariable("MARCORA_STATE");
    if (!env.isEmpty())
        return env;
    QString base = qEnvironmentVariable("XDG_STATE_HOME");
    // The XDG rules ignore a relative path.
    if (base.isEmpty() || QDir::isRelativePath(base))
        base = QDir::homePath() + QStringLiteral("/.local/state");
    // Example: with XDG_STATE_HOME unset and the home folder /home/u, the result is
    // /home/u/.local/state/marcora/estado.ini.
    return base + QStringLiteral("/marcora/estado.ini");
}

void UserState::setFilePath(const QString& path)
{
    overridePath() = path;
}

// Reads without creating the folder, so a lookup leaves no files behind. A missing file or key
// gives the fallback.
QVariant UserState::value(const QString& key, const QVariant& fallback)
{
    return QSettings(filePath(), QSettings::IniFormat).value(key, fallback);
}

void UserState::setValue(const QString& key, const QVariant& value)
{
    // Synced before returning, so another QSettings on the same file sees the change at once.
    QSettings s = open();
    s.setValue(key, value);
    s.sync();
}

void UserState::remove(const QString& key)
{
    QSettings s = open();
    s.remove(key);
    s.sync();
}

int UserState::adoptInstallationValues(const QString& settingsFile)
{
    // Nothing is moved when the file is missing or IniFile cannot read it.
    if (settingsFile.isEmpty() || !QFileInfo::exists(settingsFile))
        return 0;
    IniFile installation(settingsFile);
    if (installation.status() != QSettings::NoError)
        return 0;
    QSettings mine = open();
    int moved = 0;
    for (const auto& k : kOldGeometry) {
        const QString oldKey = QString::fromLatin1(k.oldKey);
        if (!installation.contains(oldKey))
            continue;
        // The value is base64 text in the installation's file and is stored as raw bytes in the
        // user's file.
        const QByteArray geometry = QByteArray::fromBase64(installation.value(oldKey).toLatin1());
        const QString newKey = QStringLiteral("ventanas/%1/geometria").arg(QLatin1String(k.window));
        // An empty decode is skipped, and a geometry the user already has is kept. A second run
        // therefore adds nothing.
        if (!geometry.isEmpty() && !mine.contains(newKey)) {
            mine.setValue(newKey, geometry);
            ++moved;
        }
        // The old key is removed even when its value was not moved.
        installation.remove(oldKey);
    }
    mine.sync();
    // A machine-wide file the user cannot write keeps the old values; they are no longer read.
    installation.sync();
    return moved;
}

} // namespace marcora::core
