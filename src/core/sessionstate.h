#pragma once

#include "configoptions.h"
#include "settings.h"

#include <QString>

namespace marcora::core {

// The one process-wide record every window reads.
struct SessionState
{
    int CurrentDivisionId = 0;
    QString CurrentDivisionName;
    QString CurrentUserName;
    QString CurrentUserFullName;
    int CurrentUserLevel = 5;
    bool LoginAccepted = false;
    bool StartingUp = false;
    bool DatabaseUpgraded = false;
    int SessionNumber = 0;
    bool HighColorDisplay = true;

    QString settingsFile; // the INI file the settings came from
    Settings settings;
    DatabaseAlias alias;
    ConfigOptions config;
};

} // namespace marcora::core

namespace marcora::core {
// The process-wide session record.
SessionState& session();
} // namespace marcora::core
