#pragma once

#include "core/settings.h"

#include <QString>

namespace marcora::storage {

// The engines answer in English and name no file. What the user reads is what happened, in
// Spanish, with the database it concerns and what to do about it; a text that is not recognised
// passes through unchanged (it is already ours, or too rare to word in advance).
class EngineError
{
public:
    enum class Kind {
        Other,
        Locked,       // another station holds the lock longer than this one waits
        Full,         // no room left on the disk that holds the data
        ReadOnly,     // the file, its folder or the server refuses writing
        NotADatabase, // the file is something else
        Corrupt,
        CannotOpen,
        IoError,
        Connection, // the server went away or cannot be reached
        Conflict,   // deadlock or serialization failure between two stations
    };

    static Kind classify(const QString& engineText);
    // The user's message for an engine failure on the configured database.
    static QString describe(const QString& engineText);
    static QString describe(const QString& engineText, const core::DatabaseAlias& alias);
    static QString describe(Kind kind, const core::DatabaseAlias& alias);

    // How the database is named in the messages: its file, or its server and database.
    static QString databaseName(const core::DatabaseAlias& alias);
};

} // namespace marcora::storage
