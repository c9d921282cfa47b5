#pragma once

#include "importcounters.h"

#include "core/job.h"
#include "core/prompter.h"
#include "core/runoutcome.h"

#include <QString>
#include <array>
#include <functional>
#include <optional>

namespace marcora::import {

// What the employee import window chose; every imported employee gets the same schedule,
// overtime window and department, in the current division.
struct EmployeeImportOptions
{
    QString sourcePath;
    QString reportPath;
    int divisionId = 0;
    int normal = 0;                // Horario.ID of the working schedule (required)
    std::optional<int> extra;      // overtime window
    std::optional<int> department; // Dep.ID
    // "Si empleado ya existe:" "Actualizar": an employee of the same card in this division gets
    // the line's names, payroll number, additional fields (and photograph when one is named);
    // its card, schedules, department and division stay. Off ("No modificar"): refused.
    bool updateExisting = false;
    std::array<QString, 5> fieldLabels; // EmpFldName1..5
    bool pictures = false;              // EmpPicture
};

// Loads employees from a tab-separated file into Emplea in one transaction that holds the table
// against other writers; lines that fail a check, or whose card already exists, are written with
// their reason to the report file. Cancel rolls everything back and deletes the report file.
class EmployeeImportRun
{
public:
    EmployeeImportRun(EmployeeImportOptions options, core::Prompter& prompter);

    core::RunOutcome run(core::JobContext& job);

    const ImportCounters& counters() const { return m_counters; }
    qint64 updated() const { return m_updated; }
    QString summary() const;

    // Called with the path of each photograph as it is loaded (the run window shows it).
    std::function<void(const QString& path)> onPicture;

    static QString cancelQuestion()
    {
        return QStringLiteral("¿Está usted seguro en detener el proceso de importación?");
    }

    // The checks of the import window's "&Aceptar", in order: the first failure's full message
    // ("Error: ..."), empty when the choices can be run.
    static QString checkChoices(const QString& sourcePath, const QString& reportPath, bool scheduleChosen);
    // Whether two paths name one file: the same absolute path (trimmed, any case), or the same
    // device and inode (a symbolic or hard link).
    static bool sameFile(const QString& a, const QString& b);

private:
    core::RunOutcome fail(const QString& text);

    EmployeeImportOptions m_opt;
    core::Prompter& m_prompter;
    ImportCounters m_counters;
    qint64 m_updated = 0;
};

} // namespace marcora::import
