#pragma once

#include "core/prompter.h"
#include "storage/queries/dashboardqueries.h"

#include <QDate>
#include <QHash>
#include <QList>
#include <QString>
#include <optional>

namespace marcora::reports {

using storage::queries::DashboardScope;
using storage::queries::DayDepartmentTotals;
using storage::queries::DepartmentFilter;
using storage::queries::EmployeeRank;

// What the attendance dashboard shows for a division and a period, ready to be drawn.
struct DashboardData
{
    static constexpr int kRankSize = 10;

    struct Day
    {
        QDate date;
        int worked = 0;
        int permit = 0;
        int justified = 0;
        int unjustified = 0;
        int rest = 0;
        int notCalculated = 0;
        int total() const { return worked + permit + justified + unjustified + rest + notCalculated; }
    };
    // Minutes of one department, one value per week of `weeks`.
    struct DepartmentWeeks
    {
        std::optional<int> department;
        QString name;
        QList<qint64> lateMinutes;
        QList<qint64> earlyMinutes;
    };

    QDate from;
    QDate to;
    QList<Day> days;                    // every date of the period, analysed or not
    QList<QDate> weeks;                 // the Monday of every week that touches the period
    QList<DepartmentWeeks> departments; // those with analysed days, by name; "Sin departamento" last
    QList<qint64> extraMadeMinutes;     // per week
    QList<qint64> extraAutMinutes;      // per week
    QList<EmployeeRank> topAbsences;    // unjustified absences, most first
    QList<EmployeeRank> topLate;        // minutes of lateness, most first

    bool hasDays() const;
};

// Reads the dashboard's aggregates and shapes them for the window.
class AttendanceDashboard
{
public:
    explicit AttendanceDashboard(core::Prompter& prompter) : m_prompter(prompter) {}

    // The period to open with: the dates of the last complete analysis the report wizard knows
    // of; else from the first of the month of the latest analysed day to that day; else the
    // current month up to `today`.
    std::pair<QDate, QDate> defaultPeriod(int division, const QDate& today);

    // Every aggregate of the scope; a database failure shows "Error: " + text with Retry and
    // Cancel, and Cancel gives nothing.
    std::optional<DashboardData> load(const DashboardScope& scope);

    // The weeks start on Monday.
    static QDate weekOf(const QDate& day);
    static QString withoutDepartmentName() { return QStringLiteral("Sin departamento"); }
    // Folds the per-day, per-department totals into the dashboard's days, weeks and departments.
    static DashboardData shape(const QDate& from, const QDate& to, const QList<DayDepartmentTotals>& totals,
                               const QHash<int, QString>& departmentNames);

private:
    core::Prompter& m_prompter;
};

} // namespace marcora::reports
