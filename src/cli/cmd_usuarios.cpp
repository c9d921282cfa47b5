/*
 * Implements the usuarios command, whose run dispatches to three subcommands. listar prints one
 * tab-separated line per user, sorted by login name. agregar creates a user and contrasena
 * replaces a user's password. Each subcommand calls ctx.start with the Administer right before it
 * uses the Users catalog. agregar and contrasena read the password from standard input through
 * readPassword, which hides the typing at a terminal and asks for a confirmation there.
 */
#include "clicontext.h"

#include "catalogs/users.h"
#include "core/rightslevel.h"

#include <cstdio>
#include <iostream>
#include <string>
#include <termios.h>
#include <unistd.h>

using namespace marcora;

namespace {

// Reads one line from standard input; when it is a terminal the typing is not echoed.
bool readSecretLine(const char* prompt, QString& out)
{
    // Echo is only changed at a terminal; piped input is read as it comes, without a prompt.
    const bool tty = isatty(STDIN_FILENO);
    termios old{};
    if (tty) {
        std::fputs(prompt, stderr);
        std::fflush(stderr);
        // The current settings are kept in old so they can be put back once the line is read.
        tcgetattr(STDIN_FILENO, &old);
        termios quiet = old;
        quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
        // Only ECHO is cleared; line mode stays on, so getline still ends at Enter.
        tcsetattr(STDIN_FILENO, TCSANOW, &quiet);
    }
    std::string line;
    const bool ok = static_cast<bool>(std::getline(std::cin, line));
    if (tty) {
        // Restored whether or not getline succeeded; the newline is printed because the user's
        // Enter was not echoed.
        tcsetattr(STDIN_FILENO, TCSANOW, &old);
        std::fputs("\n", stderr);
    }
    // Drops a trailing carriage return, as left by input with CRLF line ends.
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    out = QString::fromStdString(line);
    // Fails only when nothing could be read, for example when standard input is already at end of
    // file.
    return ok || !line.empty();
}

// The password (and, at a terminal, its confirmation) from standard input, never from argv.
bool readPassword(cli::CliContext& ctx, QString& password)
{
    if (!readSecretLine("Contraseña: ", password)) {
        ctx.err << "No se recibió la contraseña por la entrada estándar." << Qt::endl;
        return false;
    }
    // From a pipe only one line is read, so a script supplies the password once; at a terminal it
    // must be typed twice.
    if (isatty(STDIN_FILENO)) {
        QString confirm;
        // The read result is not checked: an unreadable confirmation ends up empty and so differs
        // from any non-empty password.
        readSecretLine("Confirmación de contraseña: ", confirm);
        if (confirm != password) {
            ctx.err << "La confirmación de contraseña es diferente a la contraseña suministrada." << Qt::endl;
            return false;
        }
    }
    // Checked after the confirmation, so an empty password typed twice is still refused here.
    if (password.isEmpty()) {
        ctx.err << "Suministre una contraseña." << Qt::endl;
        return false;
    }
    // size() counts UTF-16 code units; for example 15 ASCII letters pass and 16 fail.
    if (password.size() > 15) {
        ctx.err << "La contraseña admite a lo más 15 caracteres." << Qt::endl;
        return false;
    }
    return true;
}

// Prints login, full name and the level's list text for each user; run has already called
// ctx.start.
int listar(cli::CliContext& ctx, bool header)
{
    catalogs::Users users(ctx.prompter);
    QList<catalogs::UserRecord> rows;
    if (!users.list(catalogs::Users::SortColumn::UName, rows))
        return cli::ExitFailed;
    if (header)
        ctx.out << "usuario\tnombre\tnivel" << Qt::endl;
    for (const auto& u : rows)
        ctx.out << u.UName << '\t' << u.FName << '\t' << core::RightsLevel::shown(u.ULevel).listText()
                << Qt::endl;
    // An empty table is still success; the note goes to stderr so standard output stays empty for
    // scripts.
    if (rows.isEmpty())
        ctx.err << "No hay usuarios: el programa inicia sin ventana de acceso." << Qt::endl;
    return cli::ExitOk;
}

int agregar(cli::CliContext& ctx, QStringList args)
{
    cli::ArgParser p(args);
    QString level, fullName;
    // An absent option leaves its string empty; a false return is treated as an option given
    // without its value.
    if (!p.take(QStringLiteral("--nivel"), level) || !p.take(QStringLiteral("--nombre-completo"), fullName)) {
        ctx.err << "Falta el valor de una opción." << Qt::endl;
        return cli::ExitUsage;
    }
    QStringList rest;
    if (!p.positional(rest, 1, 1, QStringLiteral("Indique un nombre de acceso."), ctx.err))
        return cli::ExitUsage;
    bool ok = false;
    // Without --nivel the level is 5; --nivel 4 gives 4, while --nivel 0, 6 or a non-number is
    // refused.
    const int n = level.isEmpty() ? 5 : level.toInt(&ok);
    if (!level.isEmpty() && (!ok || n < 1 || n > 5)) {
        ctx.err << "El nivel debe ser un número del 1 al 5." << Qt::endl;
        return cli::ExitUsage;
    }
    // Lengths are counted after trimming, so a 16-character name whose last character is a space
    // passes.
    if (rest.first().trimmed().size() > 15) {
        ctx.err << "El nombre de acceso admite a lo más 15 caracteres." << Qt::endl;
        return cli::ExitUsage;
    }
    if (fullName.trimmed().size() > 60) {
        ctx.err << "El nombre completo admite a lo más 60 caracteres." << Qt::endl;
        return cli::ExitUsage;
    }
    // Every argument check comes before start, so a usage error never depends on the database.
    if (!ctx.start(core::RightsLevel::Right::Administer))
        return cli::ExitFailed;
    catalogs::Users users(ctx.prompter);
    bool any = false;
    // Whether any user exists decides the level and the firstUser flag below.
    if (!users.anyUser(any))
        return cli::ExitFailed;
    QString password;
    if (!readPassword(ctx, password))
        return cli::ExitFailed;
    catalogs::Users::SaveInput in;
    in.mode = catalogs::Users::Mode::Add;
    in.name = rest.first();
    in.password = password;
    // The confirmation gets the same text because readPassword has already compared the two
    // entries.
    in.confirmation = password;
    in.fullName = fullName;
    // The first user is always an administrator.
    in.level = any ? n : core::toInt(core::RightsLevel::Level::Administrator);
    in.firstUser = !any;
    core::SessionState scratch; // the console's own session is not the new user's
    if (!users.save(in, scratch).isSaved())
        return cli::ExitFailed;
    // The name is shown trimmed and lower-cased, the form contrasena also uses for its lookup.
    ctx.out << "Usuario agregado: " << in.name.trimmed().toLower() << " ("
            << core::RightsLevel::shown(in.level).listText() << ")" << Qt::endl;
    return cli::ExitOk;
}

int contrasena(cli::CliContext& ctx, const QStringList& args)
{
    cli::ArgParser p(args);
    QStringList rest;
    QString error;
    if (!p.positional(rest, 1, 1, QStringLiteral("Indique un nombre de acceso."), ctx.err))
        return cli::ExitUsage;
    if (!ctx.start(core::RightsLevel::Right::Administer))
        return cli::ExitFailed;
    // Trimmed and lower-cased before the lookup, so " Ana " is looked up as ana.
    const QString name = rest.first().trimmed().toLower();
    catalogs::Users users(ctx.prompter);
    catalogs::UserRecord u;
    bool found = false;
    // The return value reports whether the query worked; found separately says whether the user
    // exists.
    if (!users.find(name, u, found))
        return cli::ExitFailed;
    if (!found) {
        ctx.err << "No existe el usuario " << name << "." << Qt::endl;
        return cli::ExitFailed;
    }
    // The user must exist before the password is asked for, so nobody types a password for a
    // missing user.
    QString password;
    if (!readPassword(ctx, password))
        return cli::ExitFailed;
    if (!users.setPassword(name, password, error)) {
        ctx.err << "Error: " << error << Qt::endl;
        return cli::ExitFailed;
    }
    ctx.out << "Contraseña cambiada: " << name << Qt::endl;
    return cli::ExitOk;
}

int run(cli::CliContext& ctx, const QStringList& args)
{
    if (args.isEmpty()) {
        ctx.err << "Indique listar, agregar o contrasena." << Qt::endl;
        return cli::ExitUsage;
    }
    const QString sub = args.first();
    QStringList rest = args.mid(1);
    if (sub == QLatin1String("listar")) {
        // Every --encabezado is removed wherever it appears; any word left over is an error.
        const bool header = rest.removeAll(QStringLiteral("--encabezado")) > 0;
        if (!rest.isEmpty()) {
            ctx.err << "Argumentos de más." << Qt::endl;
            return cli::ExitUsage;
        }
        // listar is started here because listar() does not call start; agregar and contrasena call
        // it after their own parsing.
        if (!ctx.start(core::RightsLevel::Right::Administer))
            return cli::ExitFailed;
        return listar(ctx, header);
    }
    if (sub == QLatin1String("agregar"))
        return agregar(ctx, rest);
    // Both the plain and the accented spelling are accepted.
    if (sub == QLatin1String("contrasena") || sub == QStringLiteral("contraseña"))
        return contrasena(ctx, rest);
    ctx.err << "Subcomando desconocido: " << sub << Qt::endl;
    return cli::ExitUsage;
}

const cli::CommandRegistration reg({
    .name = QStringLiteral("usuarios"),
    .usage = QStringLiteral("usuarios listar [--encabezado] | agregar NOMBRE --nivel N --nombre-completo "
                            "TEXTO | contrasena NOMBRE"),
    .run = run,
    .summary = QStringLiteral("Lista, agrega usuarios o cambia su contraseña; la contraseña se lee de la "
                              "entrada estándar, nunca de la línea de órdenes. listar escribe un usuario por "
                              "línea, con sus columnas separadas por tabuladores."),
    .options = {{QStringLiteral("--nivel"), QStringLiteral("N"),
                 QStringLiteral("agregar: nivel de derechos del usuario (1 a 5).")},
                {QStringLiteral("--nombre-completo"), QStringLiteral("TEXTO"),
                 QStringLiteral("agregar: nombre completo del usuario.")},
                {QStringLiteral("--encabezado"),
                 {},
                 QStringLiteral("listar: una primera línea con los nombres de las columnas.")}},
    .subcommands = {QStringLiteral("listar"), QStringLiteral("agregar"), QStringLiteral("contrasena")},
    .example = QStringLiteral("usuarios agregar ana --nivel 4 --nombre-completo \"Ana Ruiz\""),
});

} // namespace
