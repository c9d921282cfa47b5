#pragma once

#include <QDate>
#include <QHash>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QVariantList>
#include <optional>

namespace marcora::storage::queries {

// Which employees of the division a dashboard reads: every one, those without a department, or
// the members of one department.
struct DepartmentFilter
{
    enum class Kind { All, Without, One };
    Kind kind = Kind::All;
    int id = 0; // Kind::One

    static DepartmentFilter all() { return {}; }
    static DepartmentFilter without() { return {Kind::Without, 0}; }
    static DepartmentFilter one(int department) { return {Kind::One, department}; }
};

struct DashboardScope
{
    int division = 0;
    DepartmentFilter department;
    QDate from;
    QDate to;
};

// The analysed days of one department on one date, counted by what the day was, with the
// minutes of unexcused lateness and early exit and of overtime made and authorised. Each day
// falls in exactly one of the six counts:
// - worked: a working day attended, from the punches or assumed by a policy or privilege, or
//   with overtime;
// - permit: a working day paid through a whole-day leave without punches (paid leave, sick
//   leave, vacation: letters P, I, V);
// - justified: an absence (a working day neither attended nor with overtime, as the labour
//   reports count it) under unpaid leave, paid leave or sick leave (permits 3, 4, 5);
// - unjustified: any other absence;
// - rest: a rest day or a non-working day of the division;
// - notCalculated: a day the schedule asked to report without calculating it.
// Lateness counts the days attended and late beyond tolerance that no late-entry permit covers
// (privileges forgive the pay, not the lateness); early exits the same with the early-exit
// permit. A minute count drops the seconds of each day's value.
struct DayDepartmentTotals
{
    QDate day;
    std::optional<int> department; // none: employees without a department
    int worked = 0;
    int permit = 0;
    int justified = 0;
    int unjustified = 0;
    int rest = 0;
    int notCalculated = 0;
    qint64 lateMinutes = 0;
    qint64 earlyMinutes = 0;
    qint64 extraMadeMinutes = 0;
    qint64 extraAutMinutes = 0;
};

// One employee of a ranking with the count or minutes he is ranked by and the last date that
// contributed to it.
struct EmployeeRank
{
    QString card; // 15 digits
    QString payroll;
    QString fullName;
    QString department; // empty without one
    qint64 value = 0;
    QDate lastDay;
};

class DashboardTally;

// The dashboard's reads of Proceso, each one aggregate statement with every value bound. They
// return false with the engine's text in `error` on failure.
class DashboardQueries
{
public:
    explicit DashboardQueries(QSqlDatabase db) : m_db(std::move(db)) {}

    bool dayDepartmentTotals(const DashboardScope& scope, QList<DayDepartmentTotals>& out, QString& error);
    // The employees with the most unjustified absences, most first (card order among equals);
    // employees without any are left out.
    bool topUnjustifiedAbsences(const DashboardScope& scope, int limit, QList<EmployeeRank>& out,
                                QString& error);
    // The employees with the most minutes of unexcused lateness, most first.
    bool topLateMinutes(const DashboardScope& scope, int limit, QList<EmployeeRank>& out, QString& error);
    // The three above at once. Where the database keeps the per-year summary of the analysed
    // days (ResumenAnual) the days are counted here from it, a short row per employee and year;
    // without it SQLite reads Proceso once and counts here (it groups by sorting every row, far
    // slower than reading them), and PostgreSQL runs the three statements.
    bool summary(const DashboardScope& scope, int limit, QList<DayDepartmentTotals>& totals,
                 QList<EmployeeRank>& absences, QList<EmployeeRank>& late, QString& error);
    // The names of the division's departments by ID.
    bool departmentNames(int division, QHash<int, QString>& out, QString& error);
    // The latest analysed date of the division's employees; none when nothing is analysed.
    bool lastAnalysedDay(int division, std::optional<QDate>& out, QString& error);

    // Conditions above as SQL on Proceso aliased P.
    static QString unjustifiedCondition();
    static QString lateCondition();
    static QString earlyCondition();

private:
    QString minutesOf(const QString& column) const;
    // The columns each day is counted by: its category (0 worked ... 5 not calculated, in the
    // order of DayDepartmentTotals) and its minutes late, early, of overtime made and authorised.
    QString dayColumns() const;
    bool tallied(const DashboardScope& scope, int limit, bool fromSummary, QList<DayDepartmentTotals>& totals,
                 QList<EmployeeRank>& absences, QList<EmployeeRank>& late, QString& error);
    QString scopeConditions(const DashboardScope& scope, QVariantList& values) const;
    // The division and department part of the above, on Emplea aliased E.
    QString employeeConditions(const DashboardScope& scope, QVariantList& values) const;
    // Feed the single-pass count of tallied: from the per-year summary, or (SQLite) from every
    // analysed day's row where the database keeps no summary.
    bool readDaySummary(const DashboardScope& scope, DashboardTally& tally, QString& error);
    bool readProcesoDays(const DashboardScope& scope, DashboardTally& tally, QString& error);
    bool ranking(const DashboardScope& scope, const QString& condition, const QString& measure, int limit,
                 QList<EmployeeRank>& out, QString& error);

    QSqlDatabase m_db;
};

} // namespace marcora::storage::queries
