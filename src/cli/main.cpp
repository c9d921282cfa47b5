// marcora-cli: the command line of Marcora. Global options come before the command.
#include "clicontext.h"

#include "core/sessionstate.h"
#include "core/settingsstore.h"
#include "core/version.h"
#include "storage/database.h"
#include "storage/startup.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <algorithm>
#include <memory>

using namespace marcora;

namespace {

void usage(QTextStream& err)
{
    err << "Uso: marcora-cli [--settings ARCHIVO] [--division ID] [--usuario NOMBRE] [--si] COMANDO "
           "[argumentos]\n"
           "     marcora-cli --version | --ayuda\n\nComandos:\n";
    QList<cli::Command> cmds = cli::commandTable();
    std::sort(cmds.begin(), cmds.end(), [](const auto& a, const auto& b) { return a.name < b.name; });
    for (const auto& c : cmds)
        err << "  " << c.usage << '\n';
    err.flush();
}

} // namespace

namespace {

// Commands that draw pages need the GUI part of Qt (fonts, PDF); without a display they draw
// offscreen. The others stay a plain console program.
std::unique_ptr<QCoreApplication> makeApplication(int& argc, char** argv)
{
    bool draws = false;
    for (int i = 1; i < argc; ++i) {
        const QString a = QString::fromLocal8Bit(argv[i]);
        if (a == QLatin1String("--settings") || a == QLatin1String("--division") ||
            a == QLatin1String("--usuario")) {
            ++i;
            continue;
        }
        if (a.startsWith(QLatin1String("--")))
            continue;
        for (const auto& c : cli::commandTable())
            if (c.name == a)
                draws = c.drawsPages;
        break;
    }
    if (!draws)
        return std::make_unique<QCoreApplication>(argc, argv);
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") &&
        qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    return std::make_unique<QGuiApplication>(argc, argv);
}

} // namespace

int main(int argc, char** argv)
{
    const std::unique_ptr<QCoreApplication> application = makeApplication(argc, argv);
    QCoreApplication& app = *application;
    QCoreApplication::setApplicationName(QStringLiteral("Marcora"));
    QCoreApplication::setOrganizationName(QStringLiteral("Ortivex"));
    QTextStream out(stdout);
    QTextStream err(stderr);

    QStringList args = app.arguments().mid(1);
    QString settingsArg;
    QString userArg;
    int division = -1;
    bool yes = false;
    while (!args.isEmpty() && args.first().startsWith(QLatin1String("--"))) {
        const QString opt = args.takeFirst();
        if (opt == QLatin1String("--si")) {
            yes = true;
        } else if ((opt == QLatin1String("--settings") || opt == QLatin1String("--division") ||
                    opt == QLatin1String("--usuario")) &&
                   !args.isEmpty()) {
            const QString v = args.takeFirst();
            if (opt == QLatin1String("--usuario")) {
                userArg = v.trimmed();
                if (userArg.isEmpty()) {
                    err << "Indique el nombre de usuario de --usuario." << Qt::endl;
                    return cli::ExitUsage;
                }
            } else if (opt == QLatin1String("--settings")) {
                settingsArg = v;
            } else {
                bool ok = false;
                division = v.toInt(&ok);
                if (!ok || division < 0) {
                    err << "División no válida: " << v << Qt::endl;
                    return cli::ExitUsage;
                }
            }
        } else if (opt == QLatin1String("--version")) {
            out << "marcora-cli " << core::programVersion() << Qt::endl;
            return cli::ExitOk;
        } else if (opt == QLatin1String("--help") || opt == QLatin1String("--ayuda")) {
            usage(out);
            return cli::ExitOk;
        } else {
            err << "Opción desconocida: " << opt << Qt::endl;
            usage(err);
            return cli::ExitUsage;
        }
    }
    if (args.isEmpty()) {
        usage(err);
        return cli::ExitUsage;
    }
    const QString name = args.takeFirst();
    const auto& table = cli::commandTable();
    const auto it =
        std::find_if(table.begin(), table.end(), [&](const cli::Command& c) { return c.name == name; });
    if (it == table.end()) {
        err << "Comando desconocido: " << name << Qt::endl;
        usage(err);
        return cli::ExitUsage;
    }

    cli::CliPrompter prompter(yes);
    core::SessionState& session = core::session();
    cli::CliContext ctx{
        core::SettingsStore::locate(settingsArg), yes, division, session, prompter, out, err, userArg};
    const int rc = it->run(ctx, args);
    out.flush();
    err.flush();
    storage::Database::closeAll();
    storage::processSessionSlots().release();
    return rc;
}
