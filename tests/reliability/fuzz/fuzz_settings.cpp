// The settings file: any bytes as the INI file the start reads.
#include "core/prompter.h"
#include "core/settings.h"
#include "core/settingsstore.h"

#include <QFile>
#include <QTemporaryDir>

#include <cstdint>

namespace {
// Answers every notice with nothing and every question with no, so reading any malformed file
// never waits on a user and never takes a retry path.
class Silent : public marcora::core::Prompter
{
public:
    void info(const QString&) override {}
    void warning(const QString&) override {}
    void error(const QString&) override {}
    bool askYesNo(const QString&, Icon) override { return false; }
    bool askRetry(const QString&, Icon) override { return false; }
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Static, so one folder serves every input; each call rewrites the same file with Truncate, so
    // no bytes of an earlier, longer input are left behind.
    static QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Marcora.conf"));
    {
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 0;
        f.write(reinterpret_cast<const char*>(data), qint64(size));
    }
    Silent prompter;
    marcora::core::Settings settings;
    marcora::core::DatabaseAlias alias;
    const marcora::core::SettingsStore store(path);
    // Settings are only parsed when keyExists accepts the file, the same check that comes before
    // reading at start.
    if (store.keyExists(prompter))
        store.readSettings(settings, alias, prompter, false);
    return 0;
}
