/*
 * Registers "bitacora", which lists the audit trail entries of a period, optionally narrowed to
 * one user, table or card. They are printed as tab-separated columns with a header line or, with
 * --csv, as the text AuditLog::csv builds. All arguments are validated first. Only then does
 * ctx.start run the start-up chain with the Administer right, after which AuditLog fetches the
 * rows and the listing is written to standard output. A final check of both the QTextStream and C
 * stdout makes a failed write end with exit 1 rather than 0.
 */
#include "clicontext.h"
#include "selectionargs.h"

#include "catalogs/auditlog.h"
#include "core/cardnumbers.h"
#include "core/userfiles.h"
#include "storage/dialect.h"

#include <cerrno>
#include <cstdio>

using namespace marcora;
using catalogs::AuditLog;

namespace {

int run(cli::CliContext& ctx, const QStringList& args)
{
    cli::ArgParser p(args);
    QString from, to, user, table, card;
    if (!p.take(QStringLiteral("--desde"), from) || !p.take(QStringLiteral("--hasta"), to) ||
        !p.take(QStringLiteral("--usuario"), user) || !p.take(QStringLiteral("--tabla"), table) ||
        !p.take(QStringLiteral("--tarjeta"), card))
        return ctx.usage(QStringLiteral("Falta el valor de una opción."));
    // --csv is a flag and must be taken before the positional check, or it would be reported as an
    // unknown option.
    const bool csv = p.takeFlag(QStringLiteral("--csv"));
    QStringList rest;
    if (!p.positional(rest, 0, 0, QStringLiteral("Argumentos de más."), ctx.err))
        return cli::ExitUsage;
    // Unlike the other filters, both dates are required; a missing one is a usage error, exit 2.
    if (from.isEmpty() || to.isEmpty())
        return ctx.usage(QStringLiteral("Indique el período con --desde y --hasta (DD/MM/AAAA)."));
    AuditLog::Filter f;
    // parseDate accepts D/M/AAAA with spaces around it; text it cannot read gives an invalid date,
    // caught just below.
    f.from = cli::parseDate(from);
    f.to = cli::parseDate(to);
    if (!f.from.isValid() || !f.to.isValid())
        return ctx.usage(QStringLiteral("Fecha no válida: use DD/MM/AAAA."));
    // A single day (from equal to to) is allowed; only an end before the start is refused.
    if (f.to < f.from)
        return ctx.usage(QStringLiteral("La fecha final es anterior a la inicial."));
    f.user = user.trimmed();
    f.table = table.trimmed();
    if (!card.isEmpty()) {
        // cardKey turns the typed card into the key the filter uses; an empty key means the text
        // is not a card number, and the message quotes it as typed.
        f.card = core::cardKey(card.trimmed());
        if (f.card.isEmpty())
            return ctx.usage(QStringLiteral("Número de tarjeta no válido: %1").arg(card));
    }

    // The trail is for the highest level, as in the window.
    if (!ctx.start(core::RightsLevel::Right::Administer))
        return cli::ExitFailed;
    QList<AuditLog::Row> rows;
    // A failed query stops with exit 1, and AuditLog reports it through the prompter.
    if (!AuditLog(ctx.prompter).list(f, rows))
        return cli::ExitFailed;
    if (csv) {
        ctx.out << AuditLog::csv(rows, ctx.session.settings);
    } else {
        ctx.out << AuditLog::headers().join(QLatin1Char('\t')) << '\n';
        for (const AuditLog::Row& r : rows)
            ctx.out << AuditLog::cells(r, ctx.session.settings).join(QLatin1Char('\t')) << '\n';
    }
    // Sent to a file on a full disk, the listing must not end as if it were whole.
    errno = 0;
    ctx.out.flush();
    // Three checks: the stream's status, a flush of C stdout, and stdout's error flag. errno,
    // cleared just before, names the reason when the failing write set it; otherwise EIO is used
    // for the message.
    if (ctx.out.status() != QTextStream::Ok || std::fflush(stdout) != 0 || std::ferror(stdout)) {
        ctx.err << "Error: No es posible escribir la bitácora en la salida: "
                << core::fileErrorReason(errno ? errno : EIO) << '.' << Qt::endl;
        return cli::ExitFailed;
    }
    return cli::ExitOk;
}

// Built during static initialization, so "bitacora" is in commandTable before the command line is
// parsed.
const cli::CommandRegistration reg({
    .name = QStringLiteral("bitacora"),
    .usage = QStringLiteral("bitacora --desde DD/MM/AAAA --hasta DD/MM/AAAA [--usuario NOMBRE] [--tabla "
                            "TABLA] [--tarjeta N] [--csv]"),
    .run = run,
    .summary = QStringLiteral(
        "Lista las entradas de la bitácora de cambios del periodo, de la más antigua a la más reciente."),
    .options = {cli::opt::desde(),
                cli::opt::hasta(),
                {QStringLiteral("--usuario"), QStringLiteral("NOMBRE"),
                 QStringLiteral("Solo las entradas de ese usuario.")},
                {QStringLiteral("--tabla"), QStringLiteral("TABLA"),
                 QStringLiteral("Solo los cambios de esa tabla.")},
                {QStringLiteral("--tarjeta"), QStringLiteral("N"),
                 QStringLiteral("Solo los cambios de ese empleado.")},
                {QStringLiteral("--csv"),
                 {},
                 QStringLiteral("Separa las columnas con comas en lugar de tabuladores.")}},
    .example = QStringLiteral("bitacora --desde 01/03/2024 --hasta 31/03/2024 --tabla Emplea"),
});

} // namespace
