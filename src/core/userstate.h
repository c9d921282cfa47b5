#pragma once

#include <QString>
#include <QVariant>

namespace marcora::core {

// What one person left the program like: window sizes and places, splitters, the folder last
// used for each kind of file, the last choices of a window. It is kept per user (XDG state:
// $XDG_STATE_HOME/marcora/estado.ini, ~/.local/state by default), never in the installation's
// settings file, which every user of a shared installation reads.
class UserState
{
public:
    // $MARCORA_STATE when set, else the XDG state file; a path set with setFilePath wins.
    static QString filePath();
    // Points the state at another file (tests, a second profile); empty goes back to the default.
    static void setFilePath(const QString& path);

    static QVariant value(const QString& key, const QVariant& fallback = QVariant());
    static void setValue(const QString& key, const QVariant& value);
    static void remove(const QString& key);

    // Moves the window sizes older versions kept in the installation's settings file into the
    // user's state (when the user has none yet) and removes them from that file when it can be
    // written. Returns the number of values moved.
    static int adoptInstallationValues(const QString& settingsFile);
};

} // namespace marcora::core
