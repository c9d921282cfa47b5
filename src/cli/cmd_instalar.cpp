/*
 * Creates the installation's settings file and a new database through storage::Installer, then
 * puts the default card templates into the new database folder. Options are gathered into
 * Installer::Options and any positional argument is refused. When an existing installation demands
 * a user on every console run, an administrator must log in first and the connections are closed
 * before installing. The installer's report lines are printed, then every template file created.
 */
#include "clicontext.h"

#include "core/settingsstore.h"
#include "reports/cardtemplate.h"
#include "storage/database.h"
#include "storage/installer.h"

#include <QFileInfo>

using namespace marcora;

namespace {

int run(cli::CliContext& ctx, const QStringList& args)
{
    cli::ArgParser p(args);
    storage::Installer::Options o;
    // The || chain stops at the first option missing its value, so all four share one message.
    if (!p.take(QStringLiteral("--carpeta"), o.folder) || !p.take(QStringLiteral("--alias"), o.aliasName) ||
        !p.take(QStringLiteral("--postgresql"), o.postgresConn) ||
        !p.take(QStringLiteral("--grupo"), o.group)) {
        ctx.err << "Falta el valor de una opción." << Qt::endl;
        return cli::ExitUsage;
    }
    o.requireUser = p.takeFlag(QStringLiteral("--exigir-usuario"));
    QStringList rest;
    QString error;
    // An empty error with a non-empty rest means parsing worked but operands were given: "instalar
    // foo bar" prints "Argumentos de más: foo bar".
    if (!p.positional(rest, error) || !rest.isEmpty()) {
        ctx.err << (error.isEmpty() ? QStringLiteral("Argumentos de más: %1").arg(rest.join(QLatin1Char(' ')))
                                    : error)
                << Qt::endl;
        return cli::ExitUsage;
    }
    // An installation that asks every console run for its user asks this one too: only an
    // administrator changes it.
    if (QFileInfo::exists(ctx.settingsPath) &&
        core::SettingsStore(ctx.settingsPath).value(QStringLiteral("ExigirUsuario")) == QLatin1String("1")) {
        if (!ctx.start(core::RightsLevel::Right::Administer))
            return cli::ExitFailed;
        // The login opened database connections; they are closed before the installer writes the
        // settings and the new database.
        storage::Database::closeAll();
    }
    storage::Installer::Result r;
    // On success r holds the lines to print and the new alias, whose folder receives the templates
    // below.
    if (!storage::Installer::install(ctx.settingsPath, o, r, &error)) {
        ctx.err << "Error: " << error << Qt::endl;
        return cli::ExitFailed;
    }
    for (const QString& line : r.lines)
        ctx.out << line << Qt::endl;
    // A fresh installation prints usable cards: where the shipped layouts could not be copied,
    // the built-in ones are written, never over a layout the folder already has.
    QStringList written;
    if (!reports::CardTemplate::installDefaults(r.alias.path, &written, &error)) {
        ctx.err << "Error: " << error << Qt::endl;
        return cli::ExitFailed;
    }
    // Only files written on this run are listed; layouts already in the folder are left and not
    // reported.
    for (const QString& path : written)
        ctx.out << "Plantilla de credenciales creada: " << path << Qt::endl;
    return cli::ExitOk;
}

const cli::CommandRegistration reg({
    .name = QStringLiteral("instalar"),
    .usage = QStringLiteral(
        "instalar [--carpeta DIR] [--alias NOMBRE] [--grupo NOMBRE] [--postgresql CONEXION] "
        "[--exigir-usuario]"),
    .run = run,
    .summary = QStringLiteral("Crea la configuración de la instalación y una base de datos nueva: SQLite en "
                              "una carpeta o una base de un servidor PostgreSQL."),
    .options =
        {{QStringLiteral("--carpeta"), QStringLiteral("DIR"),
          QStringLiteral("Carpeta de la base de datos SQLite (por omisión ~/.local/share/marcora/datos).")},
         {QStringLiteral("--alias"), QStringLiteral("NOMBRE"),
          QStringLiteral("Nombre del alias de la base de datos.")},
         {QStringLiteral("--grupo"), QStringLiteral("NOMBRE"),
          QStringLiteral("Grupo del sistema que comparte la carpeta.")},
         {QStringLiteral("--postgresql"), QStringLiteral("CONEXION"),
          QStringLiteral(
              "Servidor PostgreSQL como \"host=… port=… dbname=… user=…\"; la contraseña nunca va aquí.")},
         {QStringLiteral("--exigir-usuario"),
          {},
          QStringLiteral(
              "Toda orden de la consola de esta instalación deberá nombrar su usuario con --usuario "
              "(una vez que haya usuarios).")}},
    .example = QStringLiteral("instalar --carpeta ~/asistencia"),
});

} // namespace
