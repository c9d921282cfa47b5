/*
 * Copies the shipped R1000.rtm and R1001.rtm into a folder, skipping any that is absent from the
 * shipped location or already present in the folder, and returns the paths it wrote.
 */
#include "defaulttemplates.h"

#include "core/version.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace marcora::storage {

QStringList DefaultTemplates::copyInto(const QString& folder, const QString& likeFile, QString* error)
{
    QStringList written;
    const QString shipped = core::shippedPath(QStringLiteral("plantillas"), QStringLiteral("docs/admin"));
    // Nothing is copied and `error` is left untouched when the shipped folder is not found or
    // `folder` is not an existing directory.
    if (shipped.isEmpty() || folder.isEmpty() || !QFileInfo(folder).isDir())
        return written;
    const QFileDevice::Permissions perms = QFileInfo::exists(likeFile)
                                               ? QFileInfo(likeFile).permissions()
                                               : QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    for (const QString& name : {QStringLiteral("R1000.rtm"), QStringLiteral("R1001.rtm")}) {
        const QString source = QDir(shipped).filePath(name);
        const QString target = QDir(folder).filePath(name);
        if (!QFileInfo::exists(source) || QFileInfo::exists(target))
            continue;
        if (!QFile::copy(source, target) || !QFile::setPermissions(target, perms)) {
            if (error)
                *error = QStringLiteral("No es posible copiar %1 a %2").arg(source, folder);
            // A failure does not stop the loop; `error` keeps only the message of the last file
            // that failed.
            continue;
        }
        written << target;
    }
    return written;
}

} // namespace marcora::storage
