#include "clicontext.h"

#include "catalogs/divisions.h"

using namespace marcora;

namespace {

int run(cli::CliContext& ctx, const QStringList& args)
{
    if (args.isEmpty()) {
        ctx.err << "Indique listar o agregar." << Qt::endl;
        return cli::ExitUsage;
    }
    const QString sub = args.first();
    cli::ArgParser p(args.mid(1));
    if (sub == QLatin1String("listar")) {
        QStringList rest;
        QString error;
        if (!p.positional(rest, error) || !rest.isEmpty()) {
            ctx.err << (error.isEmpty() ? QStringLiteral("Argumentos de más.") : error) << Qt::endl;
            return cli::ExitUsage;
        }
        if (!ctx.start())
            return cli::ExitFailed;
        catalogs::Divisions divisions(ctx.prompter);
        QList<catalogs::Division> rows;
        if (!divisions.list(rows))
            return cli::ExitFailed;
        for (const auto& d : rows)
            ctx.out << d.ID << '\t' << d.Name << '\t' << d.FullName << '\t' << d.Desc << Qt::endl;
        return cli::ExitOk;
    }
    if (sub == QLatin1String("agregar")) {
        QString fullName, desc;
        if (!p.take(QStringLiteral("--nombre-completo"), fullName) || !p.take(QStringLiteral("--datos"), desc)) {
            ctx.err << "Falta el valor de una opción." << Qt::endl;
            return cli::ExitUsage;
        }
        QStringList rest;
        QString error;
        if (!p.positional(rest, error) || rest.size() != 1) {
            ctx.err << (error.isEmpty() ? QStringLiteral("Indique el nombre corto de la división.") : error)
                    << Qt::endl;
            return cli::ExitUsage;
        }
        catalogs::Division d;
        d.Name = rest.first();
        d.FullName = fullName;
        d.Desc = desc;
        if (d.Name.trimmed().size() > catalogs::Divisions::kNameMax) {
            ctx.err << "El nombre corto admite a lo más 15 caracteres." << Qt::endl;
            return cli::ExitUsage;
        }
        if (d.FullName.trimmed().size() > catalogs::Divisions::kTextMax ||
            d.Desc.trimmed().size() > catalogs::Divisions::kTextMax) {
            ctx.err << "El nombre completo y los datos adicionales admiten a lo más 150 caracteres." << Qt::endl;
            return cli::ExitUsage;
        }
        if (!ctx.start())
            return cli::ExitFailed;
        catalogs::Divisions divisions(ctx.prompter);
        bool refused = false;
        if (!divisions.save(d, ctx.session, refused))
            return cli::ExitFailed;
        ctx.out << "División agregada: " << d.ID << '\t' << d.Name << Qt::endl;
        return cli::ExitOk;
    }
    ctx.err << "Subcomando desconocido: " << sub << Qt::endl;
    return cli::ExitUsage;
}

const cli::CommandRegistration reg(QStringLiteral("divisiones"),
                                   QStringLiteral("divisiones listar | agregar NOMBRE [--nombre-completo TEXTO] "
                                                  "[--datos TEXTO]"),
                                   run);

} // namespace
