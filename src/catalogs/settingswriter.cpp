#include "settingswriter.h"

#include "core/inifile.h"

namespace marcora::catalogs {

bool SettingsWriter::write(const QString& path, const Values& values)
{
    if (path.isEmpty() || !core::IniFile::create(path))
        return false;
    core::IniFile ini(path);
    // A file that could not be read is never written over: that would lose every other value.
    if (ini.status() != QSettings::NoError)
        return false;
    // Only what changed is written: "Aceptar" on untouched options leaves the file alone.
    for (const auto& v : values)
        ini.set(v.first, v.second);
    return ini.sync();
}

} // namespace marcora::catalogs
