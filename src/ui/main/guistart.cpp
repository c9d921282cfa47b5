/*
 * Fills storage::Startup's hook set with lambdas that open the start-up windows: the first-start
 * assistant, the splash, the login, the main window and an upgrade progress bar. run and reopen
 * pass that same hook set to Startup, which decides when each hook fires. The lambdas capture this
 * and use the session, prompter and main window through held references, so all three must outlive
 * the GuiStart. demoLoader is copied into the assistant when the first-start hook runs, so setting
 * it any time before then is enough.
 */
#include "guistart.h"

#include "firststartwindow.h"
#include "loginwindow.h"
#include "logowindow.h"
#include "mainwindow.h"

#include <QApplication>

namespace marcora::ui {

GuiStart::GuiStart(core::SessionState& session, core::Prompter& prompter, MainWindow& main)
    : m_session(session), m_prompter(prompter), m_main(main), m_startup(session, prompter)
{
    // The lambdas are stored straight into the member that run and reopen later pass on, so no
    // copy of the hooks exists.
    storage::Startup::Hooks& hooks = m_hooks;
    hooks.firstStart = [this](const QString& path) {
        FirstStartWindow w(path, m_prompter);
        w.demoLoader = demoLoader;
        // True only when the assistant is accepted; cancelling it reports false to Startup.
        return w.exec() == QDialog::Accepted;
    };
    hooks.showSplash = [this] {
        LogoWindow logo(m_session.settings.RegUser, m_session.settings.RegCompany);
        logo.exec();
    };
    hooks.loginWindow = [this](core::SessionState& s) {
        LoginWindow login(m_prompter, s);
        login.exec();
        return s.LoginAccepted;
    };
    hooks.showMainWindow = [this] {
        m_main.show();
        m_main.setOutlookSpeed(m_session.settings.OutlookSpeed);
        m_main.refreshAll();
    };
    hooks.upgradeProgress = [this](qint64 done, qint64 total, const QString& text) {
        std::unique_ptr<QProgressDialog>& upgradeBar = m_upgradeBar;
        // The bar is made on the first report and kept in m_upgradeBar, so later reports update
        // that one dialog instead of opening new ones.
        if (!upgradeBar) {
            upgradeBar = std::make_unique<QProgressDialog>();
            upgradeBar->setWindowTitle(QStringLiteral("Marcora"));
            upgradeBar->setCancelButton(nullptr);
            upgradeBar->setWindowModality(Qt::ApplicationModal);
            upgradeBar->setMinimumDuration(0);
            upgradeBar->setRange(0, 1000);
        }
        upgradeBar->setLabelText(text);
        // Progress is scaled to 0..1000, e.g. done 250 of total 1000 gives 250; a total of 0 shows
        // 0 and avoids the division.
        upgradeBar->setValue(total > 0 ? int(done * 1000 / total) : 0);
        QApplication::processEvents();
        // When done reaches total the dialog is destroyed, so the next upgrade builds a fresh one.
        if (done >= total)
            upgradeBar.reset();
    };
}

GuiStart::~GuiStart() = default;

bool GuiStart::run(const QString& settingsPath, bool changeWorkingDir)
{
    return m_startup.StartApplication(settingsPath, m_hooks, changeWorkingDir);
}

bool GuiStart::reopen()
{
    return m_startup.reopenSession(m_hooks);
}

} // namespace marcora::ui
