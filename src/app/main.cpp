// marcora: the desktop program. The main window is created hidden and shown only when the
// start-up chain has finished.
#include "core/sessionstate.h"
#include "core/settingsstore.h"
#include "core/userstate.h"
#include "core/version.h"
#include "demo/demodata.h"
#include "ui/main/guistart.h"
#include "ui/main/mainwindow.h"
#include "ui/widgets/guiprompter.h"
#include "ui/widgets/icons.h"
#include "ui/widgets/spanish.h"
#include "ui/widgets/windowstate.h"

#include <QApplication>
#include <QDate>

#include <cstdio>
#include <cstring>

using namespace marcora;

namespace {

const char* const kUsage = "Uso: marcora [--settings ARCHIVO]\n     marcora --version | --ayuda\n";

// Qt's own options (QGuiApplication, QApplication), which it takes out of the command line itself;
// those listed first take a value.
bool isQtOption(const char* arg, bool& takesValue)
{
    static const char* const withValue[] = {"platform",
                                            "platformpluginpath",
                                            "platformtheme",
                                            "plugin",
                                            "qwindowgeometry",
                                            "qwindowtitle",
                                            "qwindowicon",
                                            "style",
                                            "stylesheet",
                                            "session",
                                            "display",
                                            "geometry",
                                            "title",
                                            "name",
                                            "font",
                                            "fn",
                                            "bg",
                                            "background",
                                            "fg",
                                            "foreground",
                                            "btn",
                                            "button",
                                            "im",
                                            "inputstyle"};
    static const char* const flags[] = {"reverse", "widgetcount", "nograb", "dograb", "sync", "testability"};
    const char* name = arg + 1;
    if (*name == '-')
        ++name;
    const char* eq = std::strchr(name, '=');
    const size_t len = eq ? size_t(eq - name) : std::strlen(name);
    const auto is = [&](const char* n) { return std::strlen(n) == len && std::strncmp(n, name, len) == 0; };
    for (const char* n : withValue)
        if (is(n)) {
            takesValue = eq == nullptr;
            return true;
        }
    for (const char* n : flags)
        if (is(n)) {
            takesValue = false;
            return true;
        }
    return false;
}

} // namespace

int main(int argc, char** argv)
{
    // Answered before any window system is needed, so they work on a plain console. Anything
    // else on the command line is refused rather than silently ignored.
    for (int a = 1; a < argc; ++a) {
        const char* arg = argv[a];
        if (std::strcmp(arg, "--version") == 0) {
            std::printf("marcora %s\n", qPrintable(core::programVersion()));
            return 0;
        }
        if (std::strcmp(arg, "--help") == 0 || std::strcmp(arg, "--ayuda") == 0 ||
            std::strcmp(arg, "-h") == 0) {
            std::printf("%s", kUsage);
            return 0;
        }
        if (std::strcmp(arg, "--settings") == 0) {
            if (a + 1 >= argc) {
                std::fprintf(stderr, "Falta el valor de --settings.\n%s", kUsage);
                return 2;
            }
            ++a;
            continue;
        }
        if (std::strncmp(arg, "--settings=", 11) == 0)
            continue;
        bool takesValue = false;
        if (arg[0] == '-' && isQtOption(arg, takesValue)) {
            a += takesValue ? 1 : 0;
            continue;
        }
        std::fprintf(stderr, "%s %s\n%s", arg[0] == '-' ? "Opción desconocida:" : "Argumento de más:", arg,
                     kUsage);
        return 2;
    }
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Marcora"));
    QApplication::setOrganizationName(QStringLiteral("Ortivex"));
    // No application display name: the window system would append it to every caption, and the
    // captions already say what they are.
    QApplication::setApplicationVersion(core::programVersion());
    QGuiApplication::setDesktopFileName(QStringLiteral("marcora"));
    QApplication::setWindowIcon(ui::Icons::application());
    ui::installSpanish(app);

    QString settingsArg;
    const QStringList args = app.arguments();
    for (int i = 1; i < args.size(); ++i) {
        if (args.at(i) == QLatin1String("--settings") && i + 1 < args.size())
            settingsArg = args.at(i + 1);
        else if (args.at(i).startsWith(QLatin1String("--settings=")))
            settingsArg = args.at(i).mid(11);
    }

    core::SessionState& session = core::session();
    session.settingsFile = core::SettingsStore::locate(settingsArg);
    // Window sizes are the user's own, not the installation's.
    core::UserState::adoptInstallationValues(session.settingsFile);
    ui::WindowState::install();
    ui::GuiPrompter prompter;

    ui::MainWindow main(prompter); // hidden until the start-up has finished
    ui::GuiStart start(session, prompter, main);
    main.setShutdown([&] { start.startup().CloseDatabase(); });
    start.demoLoader = [](QString& error) {
        return demo::DemoData::loadIntoNewInstallation(QDate::currentDate(), error);
    };
    main.setReopenSession([&] { return start.reopen(); });
    // A start that cannot go on is a failure for whoever launched the program.
    if (!start.run(session.settingsFile))
        return 1;
    return app.exec();
}
