#pragma once

#include "scheduleproblem.h"
#include "schedulerecord.h"

#include <QString>
#include <array>

namespace marcora::catalogs {

// What the normal (type 1) schedule editor holds, as typed.
struct NormalScheduleForm
{
    struct Day
    {
        bool checked = false;
        bool hor = false;
        bool opc = false;
        QString entry;
        QString exit;
        QString mealOut;
        QString mealIn;
    };

    QString name;
    bool meal = true;
    QString tolerance = QStringLiteral("10");
    QString mealTolerance = QStringLiteral("10");
    int missES = 1;
    int missEX = 1;
    int missRE = 1;
    int missHR = 2;
    std::array<Day, 7> days;

    // Add mode: Monday to Friday working, everything else as the editor opens.
    static NormalScheduleForm defaults();
    static NormalScheduleForm fromRecord(const ScheduleRecord& rec);

    // The checks in the editor's order; stops at the first failure.
    ScheduleProblem validate() const;
    // Writes the fields of a normal schedule into `rec` (a loaded row or an empty one).
    void applyTo(ScheduleRecord& rec) const;
};

namespace schedule {

// Checks shared by the normal and extended editors: name, both tolerances, at least one day.
ScheduleProblem checkNameAndTolerances(const QString& name, bool meal, const QString& tolerance,
                                       const QString& mealTolerance, ScheduleProblem::Page namePage);
// Whole minutes 0 to 59 of a validated tolerance as the time 00:mm.
int toleranceSeconds(const QString& text);
// The time message of the normal and extended editors.
QString timeMessage();

} // namespace schedule

} // namespace marcora::catalogs
