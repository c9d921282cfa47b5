#pragma once

#include "core/prompter.h"
#include "core/sessionstate.h"
#include "saveoutcome.h"

#include <QList>
#include <QString>

namespace marcora::catalogs {

struct Division
{
    int ID = 0;
    QString Name;
    QString FullName;
    QString Desc;
};

// The divisions (table Empresa): list, the editor's checks and save, and the delete that
// removes a division's schedules, non-working days and departments, or refuses when it has employees.
class Divisions
{
public:
    static constexpr int kNameMax = 15;
    static constexpr int kTextMax = 150;

    explicit Divisions(core::Prompter& prompter) : m_prompter(prompter) {}

    // Every division ordered by name; errors offer Retry/Cancel.
    bool list(QList<Division>& out);

    enum class Field { None, Name };
    // Saves `d` (added when d.ID is 0, which then receives the new ID). Messages and checks in
    // the editor's order; a refusal focuses the short name.
    SaveOutcome<Field> save(Division& d, core::SessionState& session);

    // Asks, refuses with employees, otherwise removes everything of the division in one transaction.
    RemoveOutcome remove(const Division& d, core::SessionState& session);

    // How many employees the division has; -1 when it cannot be read (nothing is shown: the
    // main window only uses it to decide whether to guide a new user).
    static int employeeCount(int divisionId);

private:
    core::Prompter& m_prompter;
};

} // namespace marcora::catalogs
