/*
 * Lists, adds and removes the non-working days of the current division through catalogs::Holidays.
 * The first argument picks the subcommand, and each flag is taken only for the subcommand it
 * belongs to. Every argument check runs before ctx.start, so a usage error needs no login; listing
 * needs the View right, changes need ChangeCatalogs. Dates are read and printed as DD/MM, and
 * removal looks the day up in the full list before removing it.
 */
#include "clicontext.h"

#include "catalogs/holidays.h"

#include <QRegularExpression>

using namespace marcora;

namespace {

// "DD/MM" into day and month; false for anything that is no day of some year.
bool parseDayMonth(const QString& text, int& day, int& month)
{
    // Both parts need one or two digits and nothing else, after trimming: "16/09" and "1/2" match,
    // "16-09" and "2024/09" do not.
    static const QRegularExpression re(QStringLiteral("^(\\d{1,2})/(\\d{1,2})$"));
    const auto m = re.match(text.trimmed());
    if (!m.hasMatch())
        return false;
    day = m.captured(1).toInt();
    month = m.captured(2).toInt();
    // The pattern only checks shape, so "99/99" matches it; whether the pair is a real day is
    // isValidDayMonth's decision.
    return catalogs::Holidays::isValidDayMonth(day, month);
}

QString dayMonth(int day, int month)
{
    // Pads both parts to two digits, so day 5 month 9 prints "05/09", the same form the command
    // accepts.
    return QStringLiteral("%1/%2").arg(day, 2, 10, QLatin1Char('0')).arg(month, 2, 10, QLatin1Char('0'));
}

int run(cli::CliContext& ctx, const QStringList& args)
{
    if (args.isEmpty())
        return ctx.usage(QStringLiteral("Indique listar, agregar o eliminar."));
    const QString sub = args.first();
    cli::ArgParser p(args.mid(1));
    // The && short-circuits, so --obligatorio is taken only for agregar; given to another
    // subcommand it stays among the remaining arguments.
    const bool obligatory = sub == QLatin1String("agregar") && p.takeFlag(QStringLiteral("--obligatorio"));
    const bool header = sub == QLatin1String("listar") && p.takeFlag(QStringLiteral("--encabezado"));
    QStringList rest;
    QString error;
    // This overload fills `error` instead of writing it, so the message goes out through
    // ctx.usage.
    if (!p.positional(rest, error))
        return ctx.usage(error);

    if (sub == QLatin1String("listar")) {
        if (!rest.isEmpty())
            return ctx.usage(QStringLiteral("Argumentos de más."));
        if (!ctx.start(core::RightsLevel::Right::View) || !ctx.requireDivision())
            return cli::ExitFailed;
        QList<catalogs::Holiday> rows;
        if (!catalogs::Holidays(ctx.prompter, ctx.session.CurrentDivisionId).list(rows))
            return cli::ExitFailed;
        // The header line matches the three tab-separated columns of each row below.
        if (header)
            ctx.out << "dia\tnombre\tobligatorio" << Qt::endl;
        for (const auto& h : rows)
            ctx.out << dayMonth(h.InhDay, h.InhMonth) << '\t' << h.Name << '\t'
                    << (h.Obliga ? "obligatorio" : "no obligatorio") << Qt::endl;
        return cli::ExitOk;
    }
    if (sub == QLatin1String("agregar") || sub == QLatin1String("eliminar")) {
        const bool adding = sub == QLatin1String("agregar");
        // agregar needs the date and the name, eliminar only the date: "agregar 16/09" or
        // "eliminar 16/09 Fiesta" are refused here.
        if (rest.size() != (adding ? 2 : 1))
            return ctx.usage(adding ? QStringLiteral("Indique la fecha (DD/MM) y el nombre del día inhábil.")
                                    : QStringLiteral("Indique la fecha (DD/MM) del día inhábil."));
        int day = 0, month = 0;
        if (!parseDayMonth(rest.first(), day, month))
            return ctx.usage(QStringLiteral("Fecha no válida: use DD/MM."));
        // The trimmed length is compared with kNameMax, so surrounding spaces do not count toward
        // the limit.
        if (adding && rest.at(1).trimmed().size() > catalogs::Holidays::kNameMax)
            return ctx.usage(QStringLiteral("El nombre admite a lo más 30 caracteres."));
        if (!ctx.start(core::RightsLevel::Right::ChangeCatalogs) || !ctx.requireDivision())
            return cli::ExitFailed;
        catalogs::Holidays holidays(ctx.prompter, ctx.session.CurrentDivisionId);
        if (adding) {
            catalogs::Holiday h{day, month, rest.at(1), obligatory};
            if (!holidays.save(h, true).isSaved())
                return cli::ExitFailed;
            ctx.out << "Día inhábil agregado: " << dayMonth(day, month) << '\t' << h.Name << Qt::endl;
            return cli::ExitOk;
        }
        // The day to remove is found by listing the division's days and comparing day and month,
        // since only the date was given.
        QList<catalogs::Holiday> rows;
        if (!holidays.list(rows))
            return cli::ExitFailed;
        for (const auto& h : rows) {
            if (h.InhDay != day || h.InhMonth != month)
                continue;
            // The date names one day; other days that share its name stay.
            if (holidays.remove(h, catalogs::Holidays::Scope::Day) != catalogs::RemoveOutcome::Removed)
                return cli::ExitFailed;
            ctx.out << "Día inhábil eliminado: " << dayMonth(day, month) << '\t' << h.Name << Qt::endl;
            // Only the first day matching the date is removed.
            return cli::ExitOk;
        }
        // Reached when no listed day has that date; nothing was changed.
        ctx.err << "No existe un día inhábil con la fecha " << dayMonth(day, month) << " en la división."
                << Qt::endl;
        return cli::ExitFailed;
    }
    return ctx.usage(QStringLiteral("Subcomando desconocido: ") + sub);
}

const cli::CommandRegistration reg({
    .name = QStringLiteral("inhabiles"),
    .usage = QStringLiteral(
        "inhabiles listar [--encabezado] | agregar DD/MM NOMBRE [--obligatorio] | eliminar DD/MM"),
    .run = run,
    .summary = QStringLiteral("Lista, agrega o elimina los días inhábiles de la división. listar escribe un "
                              "día por línea, con sus columnas separadas por tabuladores."),
    .options = {{QStringLiteral("--obligatorio"),
                 {},
                 QStringLiteral("agregar: un día de descanso obligatorio.")},
                {QStringLiteral("--encabezado"),
                 {},
                 QStringLiteral("listar: una primera línea con los nombres de las columnas.")}},
    .subcommands = {QStringLiteral("listar"), QStringLiteral("agregar"), QStringLiteral("eliminar")},
    .example = QStringLiteral("inhabiles agregar 16/09 \"Día de la Independencia\" --obligatorio"),
});

} // namespace
