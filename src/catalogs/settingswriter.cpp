#include "settingswriter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>

namespace marcora::catalogs {

bool SettingsWriter::write(const QString& path, const Values& values)
{
    if (path.isEmpty())
        return false;
    const QFileInfo fi(path);
    if (!fi.exists()) {
        if (!QDir().mkpath(fi.absolutePath()))
            return false;
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly))
            return false;
    }
    if (!fi.isWritable() && fi.exists())
        return false;
    QSettings ini(path, QSettings::IniFormat);
    // A file that could not be read is never written over: that would lose every other value.
    if (ini.status() != QSettings::NoError)
        return false;
    for (const auto& v : values)
        ini.setValue(v.first, v.second);
    ini.sync();
    return ini.status() == QSettings::NoError;
}

} // namespace marcora::catalogs
