#pragma once

#include <QList>
#include <QPair>
#include <QString>

namespace marcora::catalogs {

// Writes several installation values at once, creating the settings file (and its folder)
// when it is missing. False when the file cannot be created or written; nothing is then stored.
class SettingsWriter
{
public:
    using Values = QList<QPair<QString, QString>>;
    static bool write(const QString& path, const Values& values);
    static QString failureText()
    {
        return QStringLiteral("No es posible escribir los datos de configuración en el registro de Windows.");
    }
};

} // namespace marcora::catalogs
