/*
 * Implements `explicar`, which replays the analysis for one card and date of the current division.
 * It prints either the trace as text lines followed by the comparison with the stored result, or
 * the whole explanation as indented JSON. Arguments are checked before the session starts. Then
 * the shared database connection and a DayExplainer built from the session settings fill a
 * DayExplanation. A closed connection or a failed explanation goes to standard error through
 * EngineError::describe and ends with ExitFailed.
 */
#include "clicontext.h"

#include "analysis/dayexplainer.h"
#include "core/cardnumbers.h"
#include "storage/database.h"
#include "storage/dialect.h"
#include "storage/engineerror.h"

#include <QJsonDocument>

using namespace marcora;

namespace {

// explicar --tarjeta N --fecha DD/MM/AAAA [--json]
// Analyses one employee-day of the current division as a run would and prints why it came out
// as it did, then whether the row the last run stored agrees. Reads only.
int run(cli::CliContext& ctx, const QStringList& args)
{
    cli::ArgParser p(args);
    QString cardText, dateText;
    if (!p.take(QStringLiteral("--tarjeta"), cardText) || !p.take(QStringLiteral("--fecha"), dateText)) {
        ctx.err << "Falta el valor de una opción." << Qt::endl;
        return cli::ExitUsage;
    }
    const bool json = p.takeFlag(QStringLiteral("--json"));
    QStringList rest;
    QString error;
    // The command takes no positionals, so any word left after the options is an error.
    if (!p.positional(rest, 0, 0, QStringLiteral("Argumentos de más."), ctx.err))
        return cli::ExitUsage;
    // cardKey turns the typed number into the card key; an empty result means the text cannot be
    // used as a card.
    const QString card = core::cardKey(cardText);
    if (card.isEmpty()) {
        ctx.err << "Indique --tarjeta como el número de tarjeta del empleado." << Qt::endl;
        return cli::ExitUsage;
    }
    // The format needs a two-digit day and month and a four-digit year, so 04-03-2024 or 04/03/24
    // give an invalid date.
    const QDate date = QDate::fromString(dateText, QStringLiteral("dd/MM/yyyy"));
    if (!date.isValid()) {
        ctx.err << "Indique --fecha como DD/MM/AAAA." << Qt::endl;
        return cli::ExitUsage;
    }
    // requireDivision is checked after start because the current division belongs to the started
    // session.
    if (!ctx.start(core::RightsLevel::Right::View) || !ctx.requireDivision())
        return cli::ExitFailed;

    QSqlDatabase db = storage::Database::connection(&error);
    analysis::DayExplanation explanation;
    const analysis::DayExplainer explainer(ctx.session.settings);
    // The isOpen test comes first, so explain never runs on a closed connection; the error text
    // filled by connection() or by explain() is what describe receives.
    if (!db.isOpen() ||
        !explainer.explain(db, ctx.session.CurrentDivisionId, card, date, explanation, error)) {
        ctx.err << "Error: " << storage::EngineError::describe(error) << Qt::endl;
        return cli::ExitFailed;
    }
    if (json) {
        ctx.out << QString::fromUtf8(QJsonDocument(explanation.toJson()).toJson(QJsonDocument::Indented));
        // Flushed explicitly because the JSON text is written without Qt::endl.
        ctx.out.flush();
        return cli::ExitOk;
    }
    for (const QString& line : analysis::explanationLines(explanation.trace))
        ctx.out << line << '\n';
    // The empty line separates the trace from the comparison lines.
    ctx.out << '\n';
    for (const QString& line : explanation.comparisonLines())
        ctx.out << line << '\n';
    ctx.out.flush();
    return cli::ExitOk;
}

const cli::CommandRegistration reg({
    .name = QStringLiteral("explicar"),
    .usage = QStringLiteral("explicar --tarjeta N --fecha DD/MM/AAAA [--json]"),
    .run = run,
    .summary = QStringLiteral("Analiza un día de un empleado como lo haría el análisis y explica por qué "
                              "resultó así; luego dice si el resultado guardado coincide. Solo lee."),
    .options = {{QStringLiteral("--tarjeta"), QStringLiteral("N"), QStringLiteral("Tarjeta del empleado.")},
                {QStringLiteral("--fecha"), QStringLiteral("DD/MM/AAAA"),
                 QStringLiteral("Día que se explica.")},
                {QStringLiteral("--json"), {}, QStringLiteral("Escribe la explicación como JSON.")}},
    .example = QStringLiteral("explicar --tarjeta 1001 --fecha 04/03/2024"),
});

} // namespace
