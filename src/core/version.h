#pragma once

#include <QString>

namespace marcora::core {

// The program's version, as set once in the build ("3.4.13.0").
QString programVersion();

// A file or folder shipped with the program: <bin>/../share/marcora/<installed> when installed,
// the source tree's <inSource> when run from a build folder, else the configured data folder.
// Returns an empty string when none exists.
QString shippedPath(const QString& installed, const QString& inSource);

} // namespace marcora::core
