/*
 * Lists, adds and removes employee permits of the current division through catalogs::Permits.
 * Every option is parsed up front into one Options value whatever the subcommand, and no operand
 * is allowed. listar prints either one card's permits or walks every employee and prints each
 * one's. agregar and eliminar check type, dates and text lengths before logging in with
 * ChangeCatalogs; eliminar then deletes the first permit of the card whose type and both dates
 * match. Each permit is printed as one tab-separated line with the card formatted from the session
 * settings.
 */
#include "clicontext.h"
#include "selectionargs.h"

#include "catalogs/permits.h"
#include "core/cardnumbers.h"
#include "core/domainkinds.h"

using namespace marcora;
using catalogs::Permits;

namespace {

QString dateText(const QDate& d)
{
    return d.toString(QStringLiteral("dd/MM/yyyy"));
}

void print(cli::CliContext& ctx, const catalogs::Permit& p)
{
    // The eight columns are in the order of the header that listar --encabezado writes.
    ctx.out << core::FormatCardNumber(p.ID, ctx.session.settings) << '\t' << p.Type << '\t'
            << Permits::typeText(p.Type) << '\t' << dateText(p.PrFrom) << '\t' << dateText(p.PrTo) << '\t'
            << p.Name << '\t' << p.Autoriza << '\t' << p.Ref << Qt::endl;
}

struct Options
{
    // Raw option values; each stays empty when its option is absent.
    QString card, type, from, to, name, autoriza, ref;
};

bool takeOptions(cli::ArgParser& p, Options& o)
{
    // The && chain stops at the first option missing its value.
    return p.take(QStringLiteral("--tarjeta"), o.card) && p.take(QStringLiteral("--tipo"), o.type) &&
           p.take(QStringLiteral("--desde"), o.from) && p.take(QStringLiteral("--hasta"), o.to) &&
           p.take(QStringLiteral("--nombre"), o.name) && p.take(QStringLiteral("--autoriza"), o.autoriza) &&
           p.take(QStringLiteral("--referencia"), o.ref);
}

// The card as the editor's checks take it: at most the configured digits.
bool cardFits(cli::CliContext& ctx, const QString& card)
{
    // IDDigits comes from the settings loaded at login, so this runs only after ctx.start; with 4
    // digits, "12345" is refused and "1001" passes.
    const int digits = ctx.session.settings.IDDigits;
    if (card.trimmed().size() <= digits)
        return true;
    ctx.err << "El número de tarjeta admite a lo más " << digits << " dígitos." << Qt::endl;
    return false;
}

int run(cli::CliContext& ctx, const QStringList& args)
{
    if (args.isEmpty())
        return ctx.usage(QStringLiteral("Indique listar, agregar o eliminar."));
    const QString sub = args.first();
    cli::ArgParser p(args.mid(1));
    Options o;
    if (!takeOptions(p, o))
        return ctx.usage(QStringLiteral("Falta el valor de una opción."));
    // --encabezado is taken only for listar; for other subcommands it is left over and refused as
    // an extra argument.
    const bool header = sub == QLatin1String("listar") && p.takeFlag(QStringLiteral("--encabezado"));
    QStringList rest;
    if (!p.positional(rest, 0, 0, QStringLiteral("Argumentos de más."), ctx.err))
        return cli::ExitUsage;

    if (sub == QLatin1String("listar")) {
        if (!ctx.start(core::RightsLevel::Right::View) || !ctx.requireDivision())
            return cli::ExitFailed;
        if (header)
            ctx.out << "tarjeta\ttipo\tdescripcion_tipo\tdesde\thasta\tnombre\tautoriza\treferencia"
                    << Qt::endl;
        Permits permits(ctx.prompter, ctx.session.CurrentDivisionId, ctx.session.settings);
        QList<catalogs::Permit> rows;
        if (!o.card.isEmpty()) {
            // The same checks as the editor's card number.
            if (permits.validate({o.card, 3, QDate(), QDate(), {}, {}, {}}) != Permits::Field::None)
                return cli::ExitFailed;
            // The card goes through padCard before the lookup, the same form eliminar uses for its
            // search.
            if (!permits.list(Permits::padCard(o.card), std::nullopt, rows))
                return cli::ExitFailed;
            for (const auto& r : rows)
                print(ctx, r);
            return cli::ExitOk;
        }
        QList<catalogs::PermitEmployee> employees;
        if (!permits.employees(std::nullopt, employees))
            return cli::ExitFailed;
        for (const auto& e : employees) {
            // Employees are listed one at a time; a failure stops the run with the earlier permits
            // already printed.
            if (!permits.list(e.ID, std::nullopt, rows))
                return cli::ExitFailed;
            for (const auto& r : rows)
                print(ctx, r);
        }
        return cli::ExitOk;
    }

    if (sub != QLatin1String("agregar") && sub != QLatin1String("eliminar"))
        return ctx.usage(QStringLiteral("Subcomando desconocido: ") + sub);
    const bool adding = sub == QLatin1String("agregar");
    bool typeOk = false;
    // A non-number, a value with no PermitKind, or PermitKind::None are all refused with the same
    // message.
    const int type = o.type.toInt(&typeOk);
    const auto kind = core::fromInt<core::PermitKind>(type);
    if (!typeOk || !kind || *kind == core::PermitKind::None)
        return ctx.usage(QStringLiteral("Indique --tipo de 1 a 7."));
    const QDate from = cli::parseDate(o.from);
    if (!from.isValid())
        return ctx.usage(QStringLiteral("Indique --desde DD/MM/AAAA."));
    // One-day permits end on their first day.
    QDate to = from;
    // Only one-day types may omit --hasta, then ending on --desde; a given --hasta is always
    // parsed and must be a valid date, even for them.
    if (!Permits::isOneDay(type) || !o.to.isEmpty()) {
        to = cli::parseDate(o.to);
        if (!to.isValid())
            return ctx.usage(QStringLiteral("Indique --hasta DD/MM/AAAA."));
    }
    // A name is required only for agregar; eliminar matches on card, type and dates.
    if (adding && o.name.trimmed().isEmpty())
        return ctx.usage(QStringLiteral("Indique --nombre TEXTO."));
    // Lengths are checked untrimmed against kTextMax, including the optional --autoriza and
    // --referencia, which are empty when absent.
    for (const QString* text : {&o.name, &o.autoriza, &o.ref})
        if (text->size() > Permits::kTextMax)
            return ctx.usage(QStringLiteral("El nombre, la autorización y la referencia admiten a lo más 30 "
                                            "caracteres."));
    if (!ctx.start(core::RightsLevel::Right::ChangeCatalogs) || !ctx.requireDivision())
        return cli::ExitFailed;
    // A card longer than IDDigits is a usage error, reported after the login because the digit
    // count is a setting.
    if (!cardFits(ctx, o.card))
        return cli::ExitUsage;
    Permits permits(ctx.prompter, ctx.session.CurrentDivisionId, ctx.session.settings);
    const catalogs::PermitForm form{o.card, type, from, to, o.name, o.autoriza, o.ref};
    if (adding) {
        catalogs::Permit saved;
        // `saved` receives the permit as stored, and that is what is printed.
        if (!permits.save(form, nullptr, &saved).isSaved())
            return cli::ExitFailed;
        ctx.out << "Permiso agregado: ";
        print(ctx, saved);
        return cli::ExitOk;
    }
    if (permits.validate(form) != Permits::Field::None)
        return cli::ExitFailed;
    const catalogs::Permit target{
        Permits::padCard(o.card), type, from, Permits::isOneDay(type) ? from : to, {}, {}, {}};
    QList<catalogs::Permit> rows;
    if (!permits.list(target.ID, std::nullopt, rows))
        return cli::ExitFailed;
    // Only the first permit matching type and both dates is removed; the rest of the card's
    // permits stay.
    for (const auto& r : rows) {
        if (r.Type != target.Type || r.PrFrom != target.PrFrom || r.PrTo != target.PrTo)
            continue;
        if (permits.remove(r) != catalogs::RemoveOutcome::Removed)
            return cli::ExitFailed;
        ctx.out << "Permiso eliminado: ";
        print(ctx, r);
        return cli::ExitOk;
    }
    // Reached when the card has no permit with that type and dates; nothing was changed.
    ctx.err << "No existe un permiso de la tarjeta "
            << core::FormatCardNumber(target.ID, ctx.session.settings) << " con ese tipo y fechas."
            << Qt::endl;
    return cli::ExitFailed;
}

const cli::CommandRegistration reg({
    .name = QStringLiteral("permisos"),
    .usage = QStringLiteral(
        "permisos listar [--tarjeta N] [--encabezado] | agregar --tarjeta N --tipo 1-7 --desde DD/MM/AAAA "
        "--hasta DD/MM/AAAA --nombre TEXTO [--autoriza TEXTO] [--referencia TEXTO] | eliminar --tarjeta N "
        "--tipo 1-7 --desde DD/MM/AAAA [--hasta DD/MM/AAAA]"),
    .run = run,
    .summary = QStringLiteral("Lista, agrega o elimina permisos de los empleados de la división. listar "
                              "escribe un permiso por línea, con sus columnas separadas por tabuladores."),
    .options = {{QStringLiteral("--tarjeta"), QStringLiteral("N"), QStringLiteral("Tarjeta del empleado.")},
                {QStringLiteral("--tipo"), QStringLiteral("1-7"), QStringLiteral("Tipo de permiso.")},
                cli::opt::desde(),
                cli::opt::hasta(),
                {QStringLiteral("--nombre"), QStringLiteral("TEXTO"),
                 QStringLiteral("Descripción del permiso.")},
                {QStringLiteral("--autoriza"), QStringLiteral("TEXTO"), QStringLiteral("Quién lo autoriza.")},
                {QStringLiteral("--referencia"), QStringLiteral("TEXTO"),
                 QStringLiteral("Referencia del permiso.")},
                {QStringLiteral("--encabezado"),
                 {},
                 QStringLiteral("listar: una primera línea con los nombres de las columnas.")}},
    .subcommands = {QStringLiteral("listar"), QStringLiteral("agregar"), QStringLiteral("eliminar")},
    .example = QStringLiteral(
        "permisos agregar --tarjeta 1001 --tipo 2 --desde 04/03/2024 --hasta 08/03/2024 --nombre Vacaciones"),
});

} // namespace
