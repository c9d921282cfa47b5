// marcora: the desktop program. The main window is created hidden and shown only when the
// start-up chain has finished.
#include "core/sessionstate.h"
#include "core/settingsstore.h"
#include "core/version.h"
#include "storage/startup.h"
#include "ui/main/loginwindow.h"
#include "ui/main/logowindow.h"
#include "ui/main/mainwindow.h"
#include "ui/widgets/guiprompter.h"
#include "ui/widgets/icons.h"

#include <QApplication>
#include <QProgressDialog>

#include <memory>

#include <cstdio>
#include <cstring>

using namespace marcora;

int main(int argc, char** argv)
{
    // Answered before any window system is needed, so they work on a plain console.
    for (int a = 1; a < argc; ++a) {
        if (std::strcmp(argv[a], "--version") == 0) {
            std::printf("marcora %s\n", qPrintable(core::programVersion()));
            return 0;
        }
        if (std::strcmp(argv[a], "--help") == 0 || std::strcmp(argv[a], "--ayuda") == 0) {
            std::printf("Uso: marcora [--settings ARCHIVO]\n     marcora --version | --ayuda\n");
            return 0;
        }
    }
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Marcora"));
    QApplication::setOrganizationName(QStringLiteral("Ortivex"));
    QApplication::setApplicationDisplayName(QStringLiteral("Marcora"));
    QApplication::setApplicationVersion(core::programVersion());
    QGuiApplication::setDesktopFileName(QStringLiteral("marcora"));
    QApplication::setWindowIcon(ui::Icons::application());

    QString settingsArg;
    const QStringList args = app.arguments();
    const int i = args.indexOf(QStringLiteral("--settings"));
    if (i > 0 && i + 1 < args.size())
        settingsArg = args.at(i + 1);

    core::SessionState& session = core::session();
    session.settingsFile = core::SettingsStore::locate(settingsArg);
    ui::GuiPrompter prompter;
    storage::Startup startup(session, prompter);

    ui::MainWindow main(prompter); // hidden until the start-up has finished
    main.setShutdown([&] { startup.CloseDatabase(); });

    storage::Startup::Hooks hooks;
    hooks.showSplash = [&] {
        ui::LogoWindow logo(session.settings.RegUser, session.settings.RegCompany);
        logo.exec();
    };
    hooks.loginWindow = [&](core::SessionState& s) {
        ui::LoginWindow login(prompter, s);
        login.exec();
        QApplication::setOverrideCursor(Qt::WaitCursor);
        QApplication::restoreOverrideCursor();
        return s.LoginAccepted;
    };
    hooks.showMainWindow = [&] {
        main.show();
        main.setOutlookSpeed(session.settings.OutlookSpeed);
        main.refreshAll();
    };
    std::unique_ptr<QProgressDialog> upgradeBar;
    hooks.upgradeProgress = [&](qint64 done, qint64 total, const QString& text) {
        if (!upgradeBar) {
            upgradeBar = std::make_unique<QProgressDialog>();
            upgradeBar->setWindowTitle(QStringLiteral("Marcora"));
            upgradeBar->setCancelButton(nullptr);
            upgradeBar->setWindowModality(Qt::ApplicationModal);
            upgradeBar->setMinimumDuration(0);
            upgradeBar->setRange(0, 1000);
        }
        upgradeBar->setLabelText(text);
        upgradeBar->setValue(total > 0 ? int(done * 1000 / total) : 0);
        QApplication::processEvents();
        if (done >= total)
            upgradeBar.reset();
    };
    if (!startup.StartApplication(session.settingsFile, hooks))
        return 0;
    return app.exec();
}
