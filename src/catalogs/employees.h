#pragma once

#include "core/configoptions.h"
#include "core/prompter.h"
#include "core/settings.h"
#include "saveoutcome.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <array>
#include <functional>
#include <optional>

namespace marcora::catalogs {

// One Emplea row as the windows read and write it.
struct Employee
{
    QString ID; // stored card number, 15 digits; empty for a new employee
    int Emp = 0;
    QString ID2;
    QString Name;
    QString Pat;
    QString Mat;
    QString Full;
    std::optional<int> DepID;
    int Normal = 0; // 0: none chosen
    std::optional<int> Extra;
    bool PrivEnt = false;
    bool PrivSal = false;
    bool PrivCheck = false;
    bool PrivRepon = false;
    std::array<QString, 5> Add;
    QByteArray Picture;

    // Names of the department and schedules, for display.
    QString DepName;
    QString NormalName;
    QString ExtraName;
};

// An ID and a name: departments and schedules offered by the editor.
struct NamedId
{
    int ID = 0;
    QString Name;
};

// The employees of one division: list, the editor's checks in their order, the save protocol
// and the delete that removes the employee's events, permits and day results with him.
class Employees
{
public:
    static constexpr int kNameMax = 30;
    static constexpr int kAddMax = 50;

    // The field a refusal puts the focus on; the name, payroll and schedule fields live on
    // the "Generales" tab.
    enum class Field { None, Card, Payroll, Name, Schedule };

    Employees(core::Prompter& prompter, int division, const core::Settings& settings,
              const core::ConfigOptions& config)
        : m_prompter(prompter), m_division(division), m_settings(settings), m_config(config)
    {
    }

    // Display texts.
    static QString privilegesText(bool ent, bool sal, bool check, bool repon);
    QString cardText(const QString& stored) const;
    QString payrollText(const QString& stored) const;

    // The division's employees in card order, optionally only the cards from..to (15-digit
    // keys, inclusive). Errors offer Retry/Cancel.
    bool list(QList<Employee>& out, const QString& fromKey = {}, const QString& toKey = {});
    // One employee by stored card, in any division; false when absent or on error (shown).
    bool read(const QString& key, Employee& out);

    // The editor's choices: departments by name, working schedules (kinds 1-3), overtime (kind 4).
    bool departments(QList<NamedId>& out);
    bool workingSchedules(QList<NamedId>& out);
    bool overtimeSchedules(QList<NamedId>& out);

    // A typed card number as its stored key: digits only, a whole number other than zero and at
    // most 15 digits. `zero` tells apart the zero case.
    static std::optional<QString> parseCard(const QString& typed, bool* zero = nullptr);

    // Trims the texts of `e` and `cardTyped`, then checks in the editor's order; shows the
    // first refusal and names the field to focus.
    bool validate(QString& cardTyped, Employee& e, Field& focus) const;

    // Stores `e` (after validate). In add mode `cardTyped` gives the key and an existing card
    // in any division is refused; in modify mode e.ID is the key. On success e.ID is the key.
    SaveOutcome<Field> save(Employee& e, bool addMode, const QString& cardTyped);

    // Asks, then deletes the employee's events, permits, day results and the employee in one
    // transaction; `busy(true/false)` brackets each attempt (the wait window).
    RemoveOutcome remove(const Employee& e, const std::function<void(bool)>& busy = {});

private:
    bool schedules(int kinds, QList<NamedId>& out);

    core::Prompter& m_prompter;
    int m_division;
    const core::Settings& m_settings;
    const core::ConfigOptions& m_config;
};

} // namespace marcora::catalogs
