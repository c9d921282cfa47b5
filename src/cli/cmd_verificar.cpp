/*
 * Registers verificar, which takes no arguments, runs ctx.start with only the View right and, when
 * that succeeds, prints the name and id of the division the session ended in.
 */
#include "clicontext.h"

using namespace marcora;

namespace {

// Runs the whole start-up chain, upgrade included, and says where it ended.
int run(cli::CliContext& ctx, const QStringList& args)
{
    // Any argument is refused before start runs.
    if (!args.isEmpty()) {
        ctx.err << "Argumentos de más." << Qt::endl;
        return cli::ExitUsage;
    }
    if (!ctx.start(core::RightsLevel::Right::View))
        return cli::ExitFailed;
    // The division shown is whatever start left in the session.
    ctx.out << "Base de datos lista. División: " << ctx.session.CurrentDivisionName << " ("
            << ctx.session.CurrentDivisionId << ")" << Qt::endl;
    return cli::ExitOk;
}

const cli::CommandRegistration reg({
    .name = QStringLiteral("verificar"),
    .usage = QStringLiteral("verificar"),
    .run = run,
    .summary = QStringLiteral(
        "Recorre todo el arranque, actualización de la base de datos incluida, y dice dónde terminó."),
    .options = {},
    .example = QStringLiteral("--si verificar"),
});

} // namespace
