#pragma once

#include "core/prompter.h"
#include "core/sessionstate.h"
#include "sessionslots.h"

#include <QString>
#include <functional>

namespace marcora::storage {

// The start-up chain: each step succeeds or stops the program with its message, shown as
// "Error: " + text followed by the closing message.
class Startup
{
public:
    struct Hooks
    {
        std::function<void()> showSplash;                     // when the setting Logo is on
        std::function<bool(core::SessionState&)> loginWindow; // when users exist; returns LoginAccepted
        std::function<void()> showMainWindow;                 // make visible and refresh
        // Progress of a long upgrade (tables rebuilt row by row): done of total, and what is done.
        std::function<void(qint64, qint64, const QString&)> upgradeProgress;
        // When the settings file does not exist at all: sets up an installation there and
        // returns true to go on with the chain, false when the user gave up. Without it a
        // missing file stops the start with the reinstall message.
        std::function<bool(const QString& settingsPath)> firstStart;
    };

    Startup(core::SessionState& session, core::Prompter& prompter) : m_session(session), m_prompter(prompter)
    {
    }

    // The closing message when the configuration options cannot be read.
    static QString configFailureText(bool recognised);
    // Shown once at start when the SQLite folder is on a network filesystem.
    static QString networkFolderText(const QString& filesystem);
    bool StartApplication(const QString& settingsPath, const Hooks& hooks, bool changeWorkingDir = true);

    bool ClaimSessionNumber();
    bool OpenDatabase();
    void SelectCurrentDivision();
    // After a restore replaced the data under a running program: the options, the division and
    // the login are taken again from the restored data, and the main window is shown afresh.
    // False when the login was not accepted (the program then ends).
    bool reopenSession(const Hooks& hooks);
    bool LoginAtStart(const std::function<bool(core::SessionState&)>& loginWindow);
    // Closes the connection and releases the session number (nothing while starting up).
    void CloseDatabase();

    static QString closingMessage();

private:
    core::SessionState& m_session;
    core::Prompter& m_prompter;
};

// The process's session slot, released at CloseDatabase or when the process ends.
SessionSlots& processSessionSlots();

} // namespace marcora::storage
