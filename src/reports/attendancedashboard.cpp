/*
 * Loads the attendance dashboard's aggregates for a division and period and folds them into
 * per-day, per-week and per-department series. load runs the summary and department-name queries
 * under the retry prompt. shape then adds each per-day, per-department total into its day, its
 * week and a department entry made the first time that department appears. defaultPeriod picks the
 * opening period from the wizard's choices, else from the latest analysed day, else the current
 * month.
 */
#include "attendancedashboard.h"

#include "storage/database.h"
#include "storage/dbaccess.h"
#include "wizardchoices.h"

#include <QCollator>
#include <QLocale>
#include <algorithm>

namespace marcora::reports {

using storage::queries::DashboardQueries;

bool DashboardData::hasDays() const
{
    // True when any day has a nonzero count of any kind, including days not yet calculated.
    return std::any_of(days.cbegin(), days.cend(), [](const Day& d) { return d.total() > 0; });
}

QDate AttendanceDashboard::weekOf(const QDate& day)
{
    // dayOfWeek runs from 1 for Monday to 7 for Sunday, so a Wednesday (3) moves back 2 days and a
    // Monday stays put.
    return day.addDays(1 - day.dayOfWeek());
}

std::pair<QDate, QDate> AttendanceDashboard::defaultPeriod(int division, const QDate& today)
{
    const WizardChoices choices = WizardChoices::read(division, m_prompter);
    // Used only when the wizard knows a last analysis and its dates are in order.
    if (choices.lastAnalysisKnown() && choices.dateFrom <= choices.dateTo)
        return {choices.dateFrom, choices.dateTo};
    std::optional<QDate> last;
    storage::DbAccess::withRetry(m_prompter, [&](QString& error) {
        return DashboardQueries(storage::Database::connection()).lastAnalysedDay(division, last, error);
    });
    // From the first of that day's month through that day.
    if (last)
        return {QDate(last->year(), last->month(), 1), *last};
    return {QDate(today.year(), today.month(), 1), today};
}

DashboardData AttendanceDashboard::shape(const QDate& from, const QDate& to,
                                         const QList<DayDepartmentTotals>& totals,
                                         const QHash<int, QString>& departmentNames)
{
    DashboardData out;
    out.from = from;
    out.to = to;
    // An inverted or invalid period leaves every list empty, with from and to still set.
    if (!from.isValid() || !to.isValid() || from > to)
        return out;
    for (QDate d = from; d <= to; d = d.addDays(1)) {
        out.days.append(DashboardData::Day{d});
        // Dates come in order, so a week can repeat only right after itself, and comparing with
        // the last entry is enough.
        if (out.weeks.isEmpty() || out.weeks.last() != weekOf(d))
            out.weeks.append(weekOf(d));
    }
    const qsizetype weekCount = out.weeks.size();
    out.extraMadeMinutes.fill(0, weekCount);
    out.extraAutMinutes.fill(0, weekCount);

    // Departments keyed by ID, -1 standing for the employees without one.
    QHash<int, DashboardData::DepartmentWeeks> byDepartment;
    for (const DayDepartmentTotals& t : totals) {
        // Totals outside the period are dropped, which also keeps the day and week indexes below
        // in range.
        if (t.day < from || t.day > to)
            continue;
        DashboardData::Day& day = out.days[from.daysTo(t.day)];
        day.worked += t.worked;
        day.permit += t.permit;
        day.justified += t.justified;
        day.unjustified += t.unjustified;
        day.rest += t.rest;
        day.notCalculated += t.notCalculated;

        // indexOf always finds the week, since every date in the period added its Monday above.
        const qsizetype week = out.weeks.indexOf(weekOf(t.day));
        out.extraMadeMinutes[week] += t.extraMadeMinutes;
        out.extraAutMinutes[week] += t.extraAutMinutes;

        const int key = t.department.value_or(-1);
        auto it = byDepartment.find(key);
        if (it == byDepartment.end()) {
            DashboardData::DepartmentWeeks w;
            w.department = t.department;
            w.name = t.department ? departmentNames.value(*t.department) : withoutDepartmentName();
            // Only a real ID can reach this branch, because the name for no department is never
            // empty.
            if (w.name.isEmpty()) // an employee whose department was removed under him
                w.name = QStringLiteral("Departamento %1").arg(*t.department);
            w.lateMinutes.fill(0, weekCount);
            w.earlyMinutes.fill(0, weekCount);
            it = byDepartment.insert(key, w);
        }
        it->lateMinutes[week] += t.lateMinutes;
        it->earlyMinutes[week] += t.earlyMinutes;
    }

    out.departments = byDepartment.values();
    QCollator collator{QLocale(QLocale::Spanish, QLocale::Mexico)};
    std::sort(out.departments.begin(), out.departments.end(),
              [&](const DashboardData::DepartmentWeeks& a, const DashboardData::DepartmentWeeks& b) {
                  // Departments with an ID sort before the one without, then by name in Spanish
                  // collation, then by ID so that equal names keep a fixed order.
                  if (a.department.has_value() != b.department.has_value())
                      return a.department.has_value();
                  const int c = collator.compare(a.name, b.name);
                  return c != 0 ? c < 0 : a.department.value_or(-1) < b.department.value_or(-1);
              });
    return out;
}

std::optional<DashboardData> AttendanceDashboard::load(const DashboardScope& scope)
{
    QList<DayDepartmentTotals> totals;
    QHash<int, QString> names;
    QList<EmployeeRank> absences;
    QList<EmployeeRank> late;
    const bool ok = storage::DbAccess::withRetry(m_prompter, [&](QString& error) {
        DashboardQueries q(storage::Database::connection());
        // Both queries run inside one retry, so Retry repeats both; && reads the names only when
        // the summary succeeded.
        return q.summary(scope, DashboardData::kRankSize, totals, absences, late, error) &&
               q.departmentNames(scope.division, names, error);
    });
    if (!ok)
        return std::nullopt;
    DashboardData data = shape(scope.from, scope.to, totals, names);
    data.topAbsences = absences;
    data.topLate = late;
    return data;
}

} // namespace marcora::reports
