/*
 * Reports the version string fixed at build time, and finds a shipped file by trying in order the
 * installed share folder, two source-tree paths relative to the executable, and the configured
 * data folder.
 */
#include "version.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace marcora::core {

QString programVersion()
{
    return QStringLiteral(MARCORA_VERSION);
}

QString shippedPath(const QString& installed, const QString& inSource)
{
    const QString app = QCoreApplication::applicationDirPath();
    const QStringList candidates{
        app + QStringLiteral("/../share/marcora/") + installed, app + QStringLiteral("/../../") + inSource,
        app + QStringLiteral("/../") + inSource, QStringLiteral(MARCORA_DATADIR "/") + installed};
    // The first candidate that exists wins and is returned as a clean absolute path.
    for (const QString& c : candidates) {
        if (QFileInfo::exists(c))
            return QDir::cleanPath(QFileInfo(c).absoluteFilePath());
    }
    return {};
}

} // namespace marcora::core
