#include "userstate.h"

#include <QSettings>
#include <memory>

namespace marcora::ui {

namespace {
// $XDG_CONFIG_HOME/Marcora/estado.ini (a test in QStandardPaths test mode gets its own).
std::unique_ptr<QSettings> store()
{
    return std::make_unique<QSettings>(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Marcora"),
                                       QStringLiteral("estado"));
}
} // namespace

QVariant UserState::value(const QString& key, const QVariant& fallback)
{
    return store()->value(key, fallback);
}

void UserState::setValue(const QString& key, const QVariant& value)
{
    store()->setValue(key, value);
}

} // namespace marcora::ui
