#pragma once

#include "core/prompter.h"
#include "core/sessionstate.h"
#include "storage/startup.h"

#include <QProgressDialog>
#include <QString>
#include <functional>
#include <memory>

namespace marcora::ui {

class MainWindow;

// The program's start-up with its windows: the first-start assistant when there is no
// installation, the splash, the upgrade progress, the login and, last, the main window.
class GuiStart
{
public:
    GuiStart(core::SessionState& session, core::Prompter& prompter, MainWindow& main);
    ~GuiStart();

    // Passed on to the first-start assistant (see FirstStartWindow::demoLoader).
    std::function<int(QString& error)> demoLoader;

    // True when the main window is shown and the program may run.
    bool run(const QString& settingsPath, bool changeWorkingDir = true);
    // After a restore: the session taken again from the restored data (see Startup::reopenSession).
    bool reopen();

    storage::Startup& startup() { return m_startup; }

private:
    core::SessionState& m_session;
    core::Prompter& m_prompter;
    MainWindow& m_main;
    storage::Startup m_startup;
    storage::Startup::Hooks m_hooks;
    std::unique_ptr<QProgressDialog> m_upgradeBar;
};

} // namespace marcora::ui
