#pragma once

#include "core/prompter.h"
#include "saveoutcome.h"

#include <QList>
#include <QString>

namespace marcora::catalogs {

struct Department
{
    int ID = 0;
    int Emp = 0;
    QString Name;
};

// The departments of one division (table Dep).
class Departments
{
public:
    static constexpr int kNameMax = 30;

    Departments(core::Prompter& prompter, int division) : m_prompter(prompter), m_division(division) {}

    // The division's departments ordered by name; errors offer Retry/Cancel.
    bool list(QList<Department>& out);
    enum class Field { None, Name };
    // Saves `d` (added when d.ID is 0, which then receives the new ID); a refusal focuses the name.
    SaveOutcome<Field> save(Department& d);
    // Asks, then clears the department of its employees and deletes it, in one transaction.
    RemoveOutcome remove(const Department& d);

private:
    core::Prompter& m_prompter;
    int m_division;
};

} // namespace marcora::catalogs
