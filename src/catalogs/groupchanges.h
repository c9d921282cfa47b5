#pragma once

#include "catalogs/employees.h"
#include "core/prompter.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <array>
#include <functional>
#include <optional>

namespace marcora::catalogs {

// One change applied to many employees of a division at once: schedules, overtime window,
// privileges, deletion or department. Every run is one transaction.
class GroupChanges
{
public:
    enum class Kind {
        Normal,
        Extended,
        ByHours,
        Overtime,
        RemoveOvertime,
        Privileges,
        Delete,
        MoveDepartment
    };
    enum class Scope { All, Range, Department };
    enum class Field { None, From, To };

    struct Request
    {
        Kind kind = Kind::Normal;
        Scope scope = Scope::Department;
        qint64 from = 0; // card range, inclusive
        qint64 to = 0;
        std::optional<int> department; // none: the employees without department
        int schedule = 0;
        // Entry, exit, attendance, make-up: empty leaves the privilege as it is.
        std::array<std::optional<bool>, 4> privileges;
        std::optional<int> destination; // none: left without department
    };

    GroupChanges(core::Prompter& prompter, int division) : m_prompter(prompter), m_division(division) {}

    // The items of the change list and the titles shown for them, in the same order.
    static QStringList items();
    static QString title(Kind k);
    // Horario.Type a change needs (0: no schedule page).
    static int scheduleType(Kind k);
    // The text that replaces an empty schedule list.
    static QString noSchedulesText(Kind k);
    // Pages of a change: list, selection, its own page if any, confirmation.
    static int pageCount(Kind k);

    // Page checks; each refusal is a warning.
    bool checkRange(const QString& fromText, const QString& toText, Request& r, Field& focus);
    bool schedules(int type, QList<NamedId>& out);
    bool checkSchedule(bool anyExists, int chosen);
    bool checkPrivileges(const Request& r);
    bool checkDestination(const Request& r);
    bool confirmDelete();

    // Runs the change; `busy(true/false)` brackets the work (the wait window). Shows the outcome.
    // `affected` receives the number of employees selected. False on a database error.
    bool run(const Request& r, int& affected, const std::function<void(bool)>& busy = {});

private:
    core::Prompter& m_prompter;
    int m_division;
};

} // namespace marcora::catalogs
