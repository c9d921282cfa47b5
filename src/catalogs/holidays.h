#pragma once

#include "core/prompter.h"
#include "saveoutcome.h"

#include <QDate>
#include <QList>
#include <QString>

namespace marcora::catalogs {

// One non-working day of a division (table Inhabil): a day and month that repeat every year.
struct Holiday
{
    int InhDay = 0;
    int InhMonth = 0;
    QString Name;
    bool Obliga = false;
};

// The non-working days of one division: the list, the editor's check and save, and the delete.
class Holidays
{
public:
    static constexpr int kNameMax = 30;

    Holidays(core::Prompter& prompter, int division) : m_prompter(prompter), m_division(division) {}

    // The division's days ordered by month and day; errors offer Retry/Cancel (Cancel leaves it empty).
    bool list(QList<Holiday>& out);

    enum class Field { None, Name, Date };
    // Saves `h` (its day and month are the key). Adding refuses a day and month the division
    // already has; modifying edits that row (or inserts it when another workstation removed it).
    // Every refusal or failure is shown as a warning; the result tells the editor where to focus.
    SaveOutcome<Field> save(Holiday& h, bool adding);

    // What a removal takes: the one day named by its date, or every day of the division that
    // has its name (a holiday of several days).
    enum class Scope { Day, SameName };
    // Asks, then removes in one transaction; failures offer Retry/Cancel. When more than one day
    // would go, the question says how many and which.
    RemoveOutcome remove(const Holiday& h, Scope scope = Scope::SameName);

    // Whether day and month make a date in some year (29 February counts).
    static bool isValidDayMonth(int day, int month) { return QDate(2000, month, day).isValid(); }
    // The stored day and month as a date in `year`; 29 February falls on the next leap year.
    static QDate dateIn(int year, int day, int month);

private:
    core::Prompter& m_prompter;
    int m_division;
};

} // namespace marcora::catalogs
