/*
 * Implements the `divisiones` command, which dispatches on its first argument to three
 * subcommands. listar prints each division as a tab-separated row, agregar checks the lengths of a
 * new division and saves it, and eliminar removes one division by ID. Each subcommand parses its
 * own options before the session starts, so wrong arguments return ExitUsage without any session
 * or database work. listar needs only the View right, while agregar and eliminar start with
 * Administer. When the removed division was the session's current one, the stored Empresa setting
 * is set to 0.
 */
#include "clicontext.h"

#include "catalogs/divisions.h"
#include "core/settingsstore.h"

#include <algorithm>

using namespace marcora;

namespace {

// Starts the session (the user may do `right`) and reads every division; false (message shown) when either
// fails.
bool startAndList(cli::CliContext& ctx, QList<catalogs::Division>& rows, core::RightsLevel::Right right)
{
    // The && order means the catalogue is never read when the session could not start; both calls
    // show their own message, so callers only map false to ExitFailed.
    return ctx.start(right) && catalogs::Divisions(ctx.prompter).list(rows);
}

int run(cli::CliContext& ctx, const QStringList& args)
{
    if (args.isEmpty()) {
        ctx.err << "Indique listar, agregar o eliminar." << Qt::endl;
        return cli::ExitUsage;
    }
    const QString sub = args.first();
    // Only the words after the subcommand reach the parser, so `divisiones listar --encabezado`
    // hands it just the flag.
    cli::ArgParser p(args.mid(1));
    if (sub == QLatin1String("listar")) {
        const bool header = p.takeFlag(QStringLiteral("--encabezado"));
        QStringList rest;
        // A minimum and maximum of zero positionals: any word left after the flag is rejected with
        // the message given.
        if (!p.positional(rest, 0, 0, QStringLiteral("Argumentos de más."), ctx.err))
            return cli::ExitUsage;
        QList<catalogs::Division> rows;
        if (!startAndList(ctx, rows, core::RightsLevel::Right::View))
            return cli::ExitFailed;
        if (header)
            ctx.out << "id\tnombre\tnombre_completo\tdatos" << Qt::endl;
        // The columns follow the order of the optional header line: ID, name, full name and the
        // additional data.
        for (const auto& d : rows)
            ctx.out << d.ID << '\t' << d.Name << '\t' << d.FullName << '\t' << d.Desc << Qt::endl;
        return cli::ExitOk;
    }
    if (sub == QLatin1String("agregar")) {
        QString fullName, desc;
        if (!p.take(QStringLiteral("--nombre-completo"), fullName) ||
            !p.take(QStringLiteral("--datos"), desc)) {
            ctx.err << "Falta el valor de una opción." << Qt::endl;
            return cli::ExitUsage;
        }
        QStringList rest;
        QString error;
        // Exactly one positional, the short name; the valued options were taken first, so their
        // values are not counted as positionals.
        if (!p.positional(rest, 1, 1, QStringLiteral("Indique el nombre corto de la división."), ctx.err))
            return cli::ExitUsage;
        catalogs::Division d;
        d.Name = rest.first();
        d.FullName = fullName;
        d.Desc = desc;
        // Lengths are measured on trimmed text, so surrounding spaces do not count, and the check
        // runs before start(), so an overlong value fails with ExitUsage without needing the
        // Administer right.
        if (d.Name.trimmed().size() > catalogs::Divisions::kNameMax) {
            ctx.err << "El nombre corto admite a lo más 15 caracteres." << Qt::endl;
            return cli::ExitUsage;
        }
        if (d.FullName.trimmed().size() > catalogs::Divisions::kTextMax ||
            d.Desc.trimmed().size() > catalogs::Divisions::kTextMax) {
            ctx.err << "El nombre completo y los datos adicionales admiten a lo más 150 caracteres."
                    << Qt::endl;
            return cli::ExitUsage;
        }
        // Divisions are kept in the administrators' window.
        if (!ctx.start(core::RightsLevel::Right::Administer))
            return cli::ExitFailed;
        catalogs::Divisions divisions(ctx.prompter);
        // Only a saved outcome reaches the confirmation line, which prints d as it stands after
        // the save call.
        if (!divisions.save(d, ctx.session).isSaved())
            return cli::ExitFailed;
        ctx.out << "División agregada: " << d.ID << '\t' << d.Name << Qt::endl;
        return cli::ExitOk;
    }
    if (sub == QLatin1String("eliminar")) {
        QStringList rest;
        QString error;
        bool ok = false;
        // Accepts one strictly positive integer. For example, `0`, `-3`, `abc` (toInt gives 0 with
        // ok false) and two IDs all produce the usage message, which prefers the parser's own
        // error text when it set one.
        if (!p.positional(rest, error) || rest.size() != 1 || rest.first().toInt(&ok) <= 0 || !ok) {
            ctx.err << (error.isEmpty() ? QStringLiteral("Indique el número (ID) de la división.") : error)
                    << Qt::endl;
            return cli::ExitUsage;
        }
        const int id = rest.first().toInt();
        QList<catalogs::Division> rows;
        // The whole list is read so a nonexistent ID is reported here, before any removal is
        // attempted.
        if (!startAndList(ctx, rows, core::RightsLevel::Right::Administer))
            return cli::ExitFailed;
        const auto it = std::find_if(rows.cbegin(), rows.cend(),
                                     [id](const catalogs::Division& d) { return d.ID == id; });
        if (it == rows.cend()) {
            ctx.prompter.error(QStringLiteral("Error: No existe la división %1.").arg(id));
            return cli::ExitFailed;
        }
        // Compared before the removal, so it reflects the division that was current when the
        // command began.
        const bool wasCurrent = ctx.session.CurrentDivisionId == id;
        const auto removal = catalogs::Divisions(ctx.prompter).remove(*it, ctx.session);
        if (removal != catalogs::RemoveOutcome::Removed)
            return cli::ExitFailed;
        // A removed current division is no longer the one the next commands work on.
        if (wasCurrent)
            core::SettingsStore(ctx.settingsPath)
                .writeSetting(QStringLiteral("Empresa"), QStringLiteral("0"), &ctx.prompter);
        // `it` points into the local rows list, so the printed ID and name come from the row read
        // before the removal.
        ctx.out << "División eliminada: " << it->ID << '\t' << it->Name << Qt::endl;
        return cli::ExitOk;
    }
    ctx.err << "Subcomando desconocido: " << sub << Qt::endl;
    return cli::ExitUsage;
}

// Static registration object, built when the program's statics are initialised, that binds the
// name `divisiones` to run together with its help texts.
const cli::CommandRegistration reg({
    .name = QStringLiteral("divisiones"),
    .usage = QStringLiteral("divisiones listar [--encabezado] | agregar NOMBRE [--nombre-completo TEXTO] "
                            "[--datos TEXTO] | eliminar ID"),
    .run = run,
    .summary = QStringLiteral("Lista, agrega o elimina divisiones. listar escribe una división por línea: "
                              "ID, nombre y nombre completo separados por tabuladores."),
    .options = {{QStringLiteral("--nombre-completo"), QStringLiteral("TEXTO"),
                 QStringLiteral("Nombre completo de la división nueva.")},
                {QStringLiteral("--datos"), QStringLiteral("TEXTO"),
                 QStringLiteral("Datos adicionales de la división nueva.")},
                {QStringLiteral("--encabezado"),
                 {},
                 QStringLiteral("listar: una primera línea con los nombres de las columnas.")}},
    .subcommands = {QStringLiteral("listar"), QStringLiteral("agregar"), QStringLiteral("eliminar")},
    .example = QStringLiteral("divisiones agregar Norte --nombre-completo \"Planta Norte\""),
});

} // namespace
