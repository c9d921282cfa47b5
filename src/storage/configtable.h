#pragma once

#include "core/configoptions.h"
#include "core/prompter.h"
#include "core/sessionstate.h"

#include <QString>

namespace marcora::storage {

// Options shared by every workstation: one Key/Value row per option in the Config table.
class ConfigTable
{
public:
    enum class WriteResult { Unchanged, Inserted, Updated, Deleted, Failed };

    // The stored value, or `fallback` when there is no row or its value is null.
    // An error shows "Error: " + message and gives the fallback.
    static QString ConfigRead(const QString& key, const QString& fallback, core::Prompter& prompter);
    // No statement when the value is unchanged; an empty value deletes the row.
    static WriteResult ConfigWrite(const QString& key, const QString& value, core::Prompter& prompter);

    // Reads the options into `session.config`, then applies the NomiPaq consistency rule.
    // `recognised` tells whether a failure was one the engine named (locked, read-only, not a
    // database...), as opposed to a table that could not be read for an unknown reason.
    static bool ReadConfigOptions(core::SessionState& session, core::Prompter& prompter,
                                  bool* recognised = nullptr);
};

// Checks the NomiPaq company folder; on failure shows one warning and returns false.
bool CheckNomipaqDirectory(const QString& folder, core::Prompter& prompter);

// What kind of place a missing folder was meant to be on, as far as Linux can tell.
enum class DriveKind { NoRoot, Removable, Fixed, Network, Optical, RamDisk, Unknown };
DriveKind driveKindOf(const QString& folder);

} // namespace marcora::storage
