/*
 * Implements `importar-empleados` as the function cmdImportarEmpleados, which the object at the
 * end of the file registers. It takes the report, schedule, overtime and department options plus
 * an optional source file, then starts the session with the Import right. The schedule, overtime
 * and department names are looked up in the lists that EmployeeImportChoices loads for the current
 * division. The resolved choices, with the configured field labels and picture setting, fill the
 * EmployeeImportOptions for an EmployeeImportRun. That run executes under a ProgressJob that shows
 * the cancel question.
 */
#include "clicontext.h"
#include "selectionargs.h"

#include "import/employeeimportchoices.h"
#include "import/employeeimportrun.h"

using namespace marcora;

// importar-empleados ARCHIVO --informe ARCHIVO --horario NOMBRE [--tiempo-extra NOMBRE]
//                    [--departamento NOMBRE] [--actualizar]
// Loads employees into the current division; refused lines go to the report file with their
// reasons. Ctrl+C cancels the run (rolled back, report removed). Exit 0 when the run completed,
// even with refused lines; 1 otherwise.
int cmdImportarEmpleados(cli::CliContext& ctx, const QStringList& args)
{
    cli::ArgParser p(args);
    QString report, schedule, overtime, department;
    if (!p.take(QStringLiteral("--informe"), report) || !p.take(QStringLiteral("--horario"), schedule) ||
        !p.take(QStringLiteral("--tiempo-extra"), overtime) ||
        !p.take(QStringLiteral("--departamento"), department)) {
        ctx.err << "Falta el valor de una opción." << Qt::endl;
        return cli::ExitUsage;
    }
    const bool update = p.takeFlag(QStringLiteral("--actualizar"));
    // takeLockWait takes the --esperar option listed in the registration; it prints its own
    // message when it fails.
    if (!cli::takeLockWait(p, ctx.err))
        return cli::ExitUsage;
    QStringList rest;
    QString error;
    // Zero or one positional, so the source file may be absent here; rest.value(0) then gives an
    // empty path for checkChoices to judge.
    if (!p.positional(rest, 0, 1, QStringLiteral("Argumentos de más."), ctx.err))
        return cli::ExitUsage;
    if (!ctx.start(core::RightsLevel::Right::Import) || !ctx.requireDivision())
        return cli::ExitFailed;

    import::EmployeeImportChoices choices;
    // Loaded after start because the lists belong to the current division of the started session.
    if (!choices.load(ctx.session.CurrentDivisionId, &error)) {
        ctx.prompter.error(QStringLiteral("Error: ") + error);
        return cli::ExitFailed;
    }
    // find gives no value when no schedule has that name; only whether one was found is passed to
    // checkChoices.
    const std::optional<int> normal = import::EmployeeImportChoices::find(choices.schedules, schedule);
    const QString source = rest.value(0);
    // A non-empty problem text is shown as a warning and stops the command before any import
    // starts.
    const QString problem = import::EmployeeImportRun::checkChoices(source, report, normal.has_value());
    if (!problem.isEmpty()) {
        ctx.prompter.warning(problem);
        return cli::ExitFailed;
    }
    import::EmployeeImportOptions o;
    o.sourcePath = source;
    o.reportPath = report;
    o.divisionId = ctx.session.CurrentDivisionId;
    o.normal = *normal;
    o.updateExisting = update;
    o.fieldLabels = ctx.session.config.EmpFldName;
    o.pictures = ctx.session.config.EmpPicture;
    // Overtime and department are optional: an empty name leaves the option unset, while a name
    // that matches nothing stops with ExitFailed.
    if (!overtime.isEmpty()) {
        o.extra = import::EmployeeImportChoices::find(choices.overtime, overtime);
        if (!o.extra) {
            ctx.prompter.warning(
                QStringLiteral("Error: No existe el horario de tiempo extra %1 en la división.")
                    .arg(overtime));
            return cli::ExitFailed;
        }
    }
    if (!department.isEmpty()) {
        o.department = import::EmployeeImportChoices::find(choices.departments, department);
        if (!o.department) {
            ctx.prompter.warning(
                QStringLiteral("Error: No existe el departamento %1 en la división.").arg(department));
            return cli::ExitFailed;
        }
    }

    // Printed before the progress starts, so the output names the division the employees go into.
    ctx.out << "División: " << ctx.session.CurrentDivisionName << Qt::endl;
    cli::ProgressJob job(ctx.err);
    // The cancel question is set before the job runs, so an interrupt during the import asks
    // first.
    job.showCancelQuestion();
    cli::RunPrompter prompter(ctx.prompter, ctx.out, job.bar());
    import::EmployeeImportRun run(o, prompter);
    const auto outcome = job.runInterruptible([&] { return run.run(job); });
    // Any outcome other than Completed, cancellation included, gets its exit code from
    // stoppedExit.
    if (outcome != core::RunOutcome::Completed)
        return cli::stoppedExit();
    // The count appears only when nonzero, as when --actualizar matched employees that already
    // existed.
    if (run.updated() > 0)
        ctx.out << "Actualizados: " << run.updated() << Qt::endl;
    return cli::ExitOk;
}

namespace {
// Registered inside an anonymous namespace, so only this object refers to the command by name,
// binding `importar-empleados` to cmdImportarEmpleados.
const cli::CommandRegistration reg({
    .name = QStringLiteral("importar-empleados"),
    .usage = QStringLiteral("importar-empleados ARCHIVO --informe ARCHIVO --horario NOMBRE [--tiempo-extra "
                            "NOMBRE] [--departamento NOMBRE] [--actualizar] [--esperar SEGUNDOS]"),
    .run = cmdImportarEmpleados,
    .summary = QStringLiteral(
        "Carga empleados de un archivo separado por tabuladores en la división; las líneas "
        "rechazadas van al informe con su motivo. Ctrl+C cancela la carga sin dejar nada."),
    .options = {{QStringLiteral("--informe"), QStringLiteral("ARCHIVO"),
                 QStringLiteral("Archivo donde se escriben las líneas rechazadas.")},
                {QStringLiteral("--horario"), QStringLiteral("NOMBRE"),
                 QStringLiteral("Horario de los empleados nuevos.")},
                {QStringLiteral("--tiempo-extra"), QStringLiteral("NOMBRE"),
                 QStringLiteral("Horario de tiempo extra de los empleados nuevos.")},
                {QStringLiteral("--departamento"), QStringLiteral("NOMBRE"),
                 QStringLiteral("Departamento de los empleados nuevos.")},
                {QStringLiteral("--actualizar"),
                 {},
                 QStringLiteral("Actualiza los empleados que ya existen.")},
                cli::opt::esperar()},
    .example = QStringLiteral("importar-empleados empleados.txt --informe rechazados.txt --horario General"),
});
}
