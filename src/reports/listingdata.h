#pragma once

#include "punctualityfilters.h"
#include "reportdata.h"

#include "storage/queries/reportqueries.h"

#include <QHash>
#include <QMap>
#include <optional>

namespace marcora::reports {

struct EventRow
{
    QDate date;
    int time = 0;     // seconds since midnight
    int function = 0; // 0 when none
};

struct PermitRow
{
    EmployeeRow employee;
    QDate from;
    QDate to;
    QString ref;
    QString autoriza;
};

// Counts of one employee in the punctuality work table; unset counts stay null.
struct PunctualCounts
{
    std::optional<int> fal;
    std::optional<int> ret;
    std::optional<int> ant;
};

// An employee of the punctuality selection with his schedule's name and counts.
struct PunctualEmployee
{
    EmployeeRow employee;
    QString scheduleName;
    PunctualCounts counts;
};

// The reads of the summary, punctuality and list reports, every value bound as a parameter.
// Failures show "Error: " + text through the prompter and give false.
class ListingData
{
public:
    ListingData(const core::Settings& settings, core::Prompter& prompter);

    // Day rows of one employee inside the selection's dates that also meet `condition` (one of
    // the report statements' day conditions), in date order.
    bool days(const ReportSelection& sel, const QString& card, const storage::queries::Statement& condition,
              QList<DayRow>& out);
    // The clock events of one employee inside the selection's dates, by date and time.
    // functions: 0 every event, 1 only events without function, 2 only events with function.
    bool events(const ReportSelection& sel, const QString& card, int functions, QList<EventRow>& out);
    // The earliest event of an employee on a date.
    bool firstEvent(const QString& card, const QDate& date, std::optional<int>& time);
    bool functionNames(QHash<int, QString>& out);
    bool scheduleNames(int division, QHash<int, QString>& out);
    // Permits of one type lying wholly inside the selection's dates.
    bool permits(const ReportSelection& sel, core::PermitKind type, QList<PermitRow>& out);

    // Punctuality work table: counts of each selected employee by category, written under the
    // session number after this session's earlier rows are deleted.
    bool fillPunctual(const ReportSelection& sel, const PunctualityFilters& f, int sessionNumber);
    // The session's employees that meet every checked category, by card.
    bool punctualEmployees(const PunctualityFilters& f, int sessionNumber, QList<PunctualEmployee>& out);
    // This session's rows only.
    bool clearPunctual(int sessionNumber);

    // Whether a day already read counts in a punctuality category (0 absences, 1 delays, 2 early
    // exits), as the statements count it.
    static bool dayMeets(const PunctualityFilters& f, int kind, const DayRow& d);

private:
    bool countCategory(const ReportSelection& sel, const PunctualityFilters& f, int kind,
                       QMap<QString, PunctualCounts>& counts);

    const core::Settings& m_settings;
    core::Prompter& m_prompter;
};

} // namespace marcora::reports
