/*
 * Reads the installation's settings, prints the database alias they point to, then opens that
 * database, reads its configuration options, claims a session number, logs in with the View right
 * and asks whether the schema needs an upgrade, without performing it. Each value goes through
 * `show`, which always stores it in one JSON object and prints a labelled line only in text mode.
 * Any failure after the settings file is opened goes through `stop`, which prints the error and
 * the closing message. The optional wait comes after all output, so the session is still held
 * while it sleeps.
 */
#include "clicontext.h"

#include "core/settingsstore.h"
#include "storage/configtable.h"
#include "storage/database.h"
#include "storage/schemaupgrade.h"
#include "storage/startup.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <chrono>
#include <thread>

using namespace marcora;

namespace {

// Reports where the installation points and takes a session number, without upgrading
// anything. "--esperar N" keeps the session for N seconds (to see two sessions side by side).
int run(cli::CliContext& ctx, const QStringList& args)
{
    cli::ArgParser p(args);
    QString wait;
    // A false from take is reported as a missing value for --esperar; when the option is absent,
    // wait stays empty.
    if (!p.take(QStringLiteral("--esperar"), wait)) {
        ctx.err << "Falta el valor de --esperar." << Qt::endl;
        return cli::ExitUsage;
    }
    const bool json = p.takeFlag(QStringLiteral("--json"));
    QStringList rest;
    QString error;
    // Exactly zero operands are allowed: the bounds 0 and 0 refuse any positional argument with
    // the given message.
    if (!p.positional(rest, 0, 0, QStringLiteral("Argumentos de más."), ctx.err))
        return cli::ExitUsage;
    // As text each line is printed as soon as it is known, so a failure shows how far it got;
    // as JSON one object is printed once everything is known.
    QJsonObject object;
    // Text mode prints through QVariant's string form, so the session number at the end prints as
    // plain digits, like the strings.
    const auto show = [&](const char* label, const QString& key, const QJsonValue& value) {
        object.insert(key, value);
        if (!json)
            ctx.out << label << ": " << value.toVariant().toString() << Qt::endl;
    };
    const core::SettingsStore store(ctx.settingsPath);
    show("Archivo de configuración", QStringLiteral("configuracion"), ctx.settingsPath);
    // Returns the exit code itself, so each failure below is a single `return stop(...)`.
    auto stop = [&](const QString& text) {
        ctx.prompter.error(QStringLiteral("Error: ") + text);
        ctx.prompter.error(storage::Startup::closingMessage());
        return int(cli::ExitFailed);
    };
    // Checked before readSettings so a missing settings key and a corrupt one get their own
    // messages.
    if (!store.keyExists(ctx.prompter))
        return stop(QStringLiteral(
            "El registro de la aplicacion no existe.\r\nSe requiere reinstalar la aplicación."));
    if (!store.readSettings(ctx.session.settings, ctx.session.alias, ctx.prompter, false))
        return stop(QStringLiteral(
            "El registro de la aplicación se encuentra corrupto\r\nSe requiere reinstalar la aplicación."));
    const core::DatabaseAlias& a = ctx.session.alias;
    show("Alias", QStringLiteral("alias"), a.name);
    show("Controlador", QStringLiteral("controlador"), a.driver);
    show("Carpeta de la base de datos", QStringLiteral("carpeta"), a.path);
    // The server is nested as one JSON object and printed as one text line, which `show` cannot do
    // since it takes a single value.
    if (a.isPostgres()) {
        object.insert(QStringLiteral("servidor"), QJsonObject{{QStringLiteral("host"), a.host},
                                                              {QStringLiteral("puerto"), a.port},
                                                              {QStringLiteral("base"), a.database},
                                                              {QStringLiteral("usuario"), a.user}});
        if (!json)
            ctx.out << "Servidor: " << a.host << ':' << a.port << " base " << a.database << " usuario "
                    << a.user << Qt::endl;
    }
    // The storage layer is pointed at the alias before ReadConfigOptions, the first call here that
    // reads a table.
    storage::Database::configure(a);
    bool recognised = false;
    // `recognised` lets configFailureText choose between its messages for the failure.
    if (!storage::ConfigTable::ReadConfigOptions(ctx.session, ctx.prompter, &recognised))
        return stop(storage::Startup::configFailureText(recognised));
    storage::Startup startup(ctx.session, ctx.prompter);
    if (!startup.ClaimSessionNumber())
        return stop(
            QStringLiteral("No ha sido posible registrar el acceso de esta sesión en la base de datos."));
    // The same login as every other command (nothing is upgraded here): a wrong password stops.
    if (!ctx.login(startup, core::RightsLevel::Right::View))
        return cli::ExitFailed;
    // An empty error with `old` false means the schema is current; a non-empty error means the
    // check itself failed and `old` is not used.
    const bool old = storage::SchemaUpgrade::needsUpgrade(&error);
    if (!error.isEmpty())
        return stop(error);
    object.insert(QStringLiteral("requiereActualizacion"), old);
    if (!json)
        ctx.out << "Esquema: " << (old ? "requiere actualización" : "actual") << Qt::endl;
    show("Número de sesión", QStringLiteral("sesion"), ctx.session.SessionNumber);
    // In JSON mode this is the only output, written once every value is known.
    if (json)
        ctx.out << QJsonDocument(object).toJson(QJsonDocument::Indented) << Qt::flush;
    // toInt yields 0 for an empty or non-numeric value, so no option or "--esperar abc" exits at
    // once; "--esperar 30" sleeps 30 seconds after printing.
    const int seconds = wait.toInt();
    if (seconds > 0)
        std::this_thread::sleep_for(std::chrono::seconds(seconds));
    return cli::ExitOk;
}

const cli::CommandRegistration reg({
    .name = QStringLiteral("info"),
    .usage = QStringLiteral("info [--json] [--esperar SEGUNDOS]"),
    .run = run,
    .summary = QStringLiteral("Dice a qué base de datos apunta la instalación, si su esquema requiere "
                              "actualización y qué número de sesión obtiene, sin cambiar nada."),
    .options = {{QStringLiteral("--json"), {}, QStringLiteral("Escribe los datos como un objeto JSON.")},
                {QStringLiteral("--esperar"), QStringLiteral("SEGUNDOS"),
                 QStringLiteral("Conserva la sesión esos segundos antes de terminar.")}},
    .example = QStringLiteral("info --json"),
});

} // namespace
