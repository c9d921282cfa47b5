#pragma once

#include <QDate>
#include <QString>
#include <QVariantList>
#include <optional>

namespace marcora::storage::queries {

// A statement and the values it binds, in order.
struct Statement
{
    QString sql;
    QVariantList values;
};

// The employees a report or export reads: the division, a department (empty: every one; "-1":
// those without a department; else its ID) and, when `cards` is set, a range of cards (15 digits).
struct EmployeeScope
{
    int division = 0;
    QString department;
    bool cards = false;
    QString firstCard;
    QString lastCard;
};

// The dates a report reads; one day is compared with "=" unless the report asks for a range.
struct DateScope
{
    QDate first;
    QDate last;
    bool single() const { return first == last; }
};

enum class EmployeeOrder { Card, Name, Surname };

// One category of the punctuality filters, as the statements need it.
struct PunctualCategory
{
    bool checked = false;
    int countType = 0; // 0 none, 1 at most, 2 at least, 3 between
    int countFrom = 0;
    int countTo = 0;
    int timeType = 0; // 0 at most, 1 at least, 2 between
    int timeFrom = 0; // seconds
    int timeTo = 0;
    bool timeFiltered() const { return checked && countType != 0; }
};

struct PunctualFilter
{
    PunctualCategory absences;
    PunctualCategory delays;
    PunctualCategory early;
    bool ignorePermits = true;
};

// The statements of the reports and exports; every value is bound, and the only texts joined
// into them are the program's own (column names, fixed conditions).
namespace ReportQueries {

// Empresa: FullName and Desc of a division.
Statement divisionNames(int division);
Statement departmentName(int department, int division);
// Every column of vw_emplea for the scope, in the order asked.
Statement employees(const EmployeeScope& scope, EmployeeOrder order);
// The day results of one employee: binds the card, then the first date, then (unless `single`) the
// last date.
QString employeeDays(bool single);
// Day results of one employee that also meet `condition` (a statement fragment on Proceso's
// columns), in date order.
Statement employeeDaysWhere(const QString& card, const DateScope& dates, const Statement& condition);

// The day conditions of the listing reports.
Statement summaryDays();            // working days whose times are shown
Statement qualifyingDays(int code); // 3020, 3030, 3040
Statement punctualDays(const PunctualFilter& f);
// The condition a day meets to count in a punctuality category (0 absences, 1 delays, 2 early
// exits) on Proceso's columns prefixed by `table`.
Statement punctualCategory(const PunctualFilter& f, int kind, const QString& table);

// Clock events of one employee; functions: 0 every event, 1 only without function, 2 only with one.
Statement employeeEvents(const QString& card, const DateScope& dates, int functions);
Statement firstEvent(const QString& card, const QDate& date);
Statement functionNames();
Statement scheduleNames(int division);
// Permits of one type lying wholly inside the dates, with every employee column.
Statement permits(const EmployeeScope& scope, int type, const DateScope& dates);

// The punctuality work table, by session.
Statement clearPunctual(int session);
Statement punctualCount(const EmployeeScope& scope, const DateScope& dates, const PunctualFilter& f,
                        int kind);
Statement scopeCards(const EmployeeScope& scope);
QString insertPunctual();
// The session's employees that meet every checked category; nothing to read when none is checked.
std::optional<Statement> punctualEmployees(const PunctualFilter& f, int session);

// Identification cards: employee, schedule, division and department names, picture.
Statement cardEmployees(const EmployeeScope& scope);
// Employee export.
Statement exportEmployees(const EmployeeScope& scope);
// Payroll export: the absences (or, with `sick`, the sick-leave days) of working days.
Statement payrollDays(const EmployeeScope& scope, const DateScope& dates, bool sick);

} // namespace ReportQueries

} // namespace marcora::storage::queries
