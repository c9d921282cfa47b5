// marcora: the desktop program. The main window is created hidden and shown only when the
// start-up chain has finished.
#include "core/sessionstate.h"
#include "core/settingsstore.h"
#include "storage/startup.h"
#include "ui/main/logowindow.h"
#include "ui/widgets/guiprompter.h"

#include <QApplication>
#include <QMainWindow>

using namespace marcora;

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Marcora"));
    QApplication::setOrganizationName(QStringLiteral("Ortivex"));
    QApplication::setApplicationDisplayName(QStringLiteral("Marcora"));

    QString settingsArg;
    const QStringList args = app.arguments();
    const int i = args.indexOf(QStringLiteral("--settings"));
    if (i > 0 && i + 1 < args.size())
        settingsArg = args.at(i + 1);

    core::SessionState& session = core::session();
    ui::GuiPrompter prompter;
    QMainWindow main;
    main.setObjectName(QStringLiteral("frm_Main"));
    main.setWindowTitle(QStringLiteral("Marcora"));
    main.resize(1000, 700);

    storage::Startup startup(session, prompter);
    storage::Startup::Hooks hooks;
    hooks.showSplash = [&] {
        ui::LogoWindow logo(session.settings.RegUser, session.settings.RegCompany);
        logo.exec();
    };
    hooks.showMainWindow = [&] { main.show(); };
    if (!startup.StartApplication(core::SettingsStore::locate(settingsArg), hooks))
        return 0;
    const int rc = app.exec();
    session.StartingUp = false;
    startup.CloseDatabase();
    return rc;
}
