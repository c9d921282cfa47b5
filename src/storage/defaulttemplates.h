#pragma once

#include <QStringList>

namespace marcora::storage {

// The card templates the program ships (R1000.rtm, R1001.rtm). A new database folder gets a copy
// so that cards print before anyone designs their own; a template already there is never replaced.
class DefaultTemplates
{
public:
    // Copies the missing templates into `folder` with the permission bits of `likeFile` (when it
    // exists; owner read/write otherwise). Returns the files written; `error` is set on a failure.
    static QStringList copyInto(const QString& folder, const QString& likeFile, QString* error);
};

} // namespace marcora::storage
