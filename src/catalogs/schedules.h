#pragma once

#include "core/prompter.h"
#include "saveoutcome.h"
#include "scheduleproblem.h"
#include "schedulerecord.h"

#include <QList>
#include <QString>

namespace marcora::catalogs {

// One line of the schedule list.
struct ScheduleListRow
{
    int ID = 0;
    QString Name;
    int Type = 0;
};

// The schedules of a division (table Horario): the list, reading one row for an editor, the
// save protocol every schedule editor shares and the delete that refuses schedules in use.
class Schedules
{
public:
    static constexpr int kNameMax = 30;

    enum class Listing { Working, Overtime };

    explicit Schedules(core::Prompter& prompter) : m_prompter(prompter) {}

    // The division's working schedules (types 1 to 3) or overtime windows (type 4) by name;
    // errors offer Retry/Cancel and `out` is left as it was on Cancel.
    bool list(int division, Listing listing, QList<ScheduleListRow>& out);

    // Reads one row; a failure or a missing row is reported and gives false.
    bool load(int id, ScheduleRecord& out);

    // Writes `rec` for `division` (added when rec.ID is 0, which then receives the new ID).
    // Refuses a name already used by another schedule of the division, whatever its kind (the
    // editor then focuses the name).
    SaveOutcome<ScheduleProblem::Field> save(ScheduleRecord& rec, int division);

    // Asks, refuses while employees of any division use the schedule, otherwise deletes it.
    RemoveOutcome remove(const ScheduleListRow& row);

    // The number of employees whose normal or overtime schedule is `id`; -1 on failure.
    static int employeesUsing(int id, QString& error);

private:
    core::Prompter& m_prompter;
};

} // namespace marcora::catalogs
