#pragma once

#include <QString>
#include <QVariant>

namespace marcora::ui {

// What the program remembers for the user who sits at this machine (the last period a report
// covered, ...): kept in the user's own settings, never in the installation's shared settings
// file, which other users and machines read too.
class UserState
{
public:
    static QVariant value(const QString& key, const QVariant& fallback = {});
    static void setValue(const QString& key, const QVariant& value);
};

} // namespace marcora::ui
