#include "clicontext.h"

#include "core/settingsstore.h"
#include "storage/configtable.h"
#include "storage/database.h"
#include "storage/schemaupgrade.h"
#include "storage/startup.h"

#include <QThread>

using namespace marcora;

namespace {

// Reports where the installation points and takes a session number, without upgrading
// anything. "--esperar N" keeps the session for N seconds (to see two sessions side by side).
int run(cli::CliContext& ctx, const QStringList& args)
{
    cli::ArgParser p(args);
    QString wait;
    if (!p.take(QStringLiteral("--esperar"), wait)) {
        ctx.err << "Falta el valor de --esperar." << Qt::endl;
        return cli::ExitUsage;
    }
    QStringList rest;
    QString error;
    if (!p.positional(rest, 0, 0, QStringLiteral("Argumentos de más."), ctx.err))
        return cli::ExitUsage;
    const core::SettingsStore store(ctx.settingsPath);
    ctx.out << "Archivo de configuración: " << ctx.settingsPath << Qt::endl;
    auto stop = [&](const QString& text) {
        ctx.prompter.error(QStringLiteral("Error: ") + text);
        ctx.prompter.error(storage::Startup::closingMessage());
        return int(cli::ExitFailed);
    };
    if (!store.keyExists(ctx.prompter))
        return stop(QStringLiteral(
            "El registro de la aplicacion no existe.\r\nSe requiere reinstalar la aplicación."));
    if (!store.readSettings(ctx.session.settings, ctx.session.alias, ctx.prompter, false))
        return stop(QStringLiteral(
            "El registro de la aplicación se encuentra corrupto\r\nSe requiere reinstalar la aplicación."));
    const core::DatabaseAlias& a = ctx.session.alias;
    ctx.out << "Alias: " << a.name << Qt::endl;
    ctx.out << "Controlador: " << a.driver << Qt::endl;
    ctx.out << "Carpeta de la base de datos: " << a.path << Qt::endl;
    if (a.isPostgres())
        ctx.out << "Servidor: " << a.host << ':' << a.port << " base " << a.database << " usuario " << a.user
                << Qt::endl;
    storage::Database::configure(a);
    bool recognised = false;
    if (!storage::ConfigTable::ReadConfigOptions(ctx.session, ctx.prompter, &recognised))
        return stop(storage::Startup::configFailureText(recognised));
    storage::Startup startup(ctx.session, ctx.prompter);
    if (!startup.ClaimSessionNumber())
        return stop(
            QStringLiteral("No ha sido posible registrar el acceso de esta sesión en la base de datos."));
    const bool old = storage::SchemaUpgrade::needsUpgrade(&error);
    if (!error.isEmpty())
        return stop(error);
    ctx.out << "Esquema: " << (old ? "requiere actualización" : "actual") << Qt::endl;
    ctx.out << "Número de sesión: " << ctx.session.SessionNumber << Qt::endl;
    const int seconds = wait.toInt();
    if (seconds > 0)
        QThread::sleep(seconds);
    return cli::ExitOk;
}

const cli::CommandRegistration reg(QStringLiteral("info"), QStringLiteral("info [--esperar SEGUNDOS]"), run);

} // namespace
