/*
 * Builds the SQL text and ordered bound values of the report and export statements. Shared helpers
 * add the employee-scope, date, time and count conditions. Each helper appends its values in the
 * same order as its placeholders, so callers must join fragments and values in matching order.
 * Kind numbers are written into the text from the enums, and everything else is bound. Some
 * functions return only a fragment (summaryDays, qualifyingDays, punctualDays, punctualCategory),
 * which the caller places inside a larger statement such as employeeDaysWhere.
 */
#include "reportqueries.h"

#include "storage/database.h"
#include "storage/dialect.h"

#include "core/domainkinds.h"

#include <QStringList>

namespace marcora::storage::queries::ReportQueries {

namespace {

using core::DayType;
using core::PermitKind;

// The stored number of a kind as the statement's text compares it (a constant, never input).
template <core::DomainKind Kind> QString kindNumber(Kind kind)
{
    // The number comes from core::toInt on a fixed enum value, so writing it into the SQL text
    // adds no outside input.
    return QString::number(core::toInt(kind));
}

// " Emplea.Emp = ?" and the department and card conditions on the table aliased Emplea.
QString employeeConditions(const EmployeeScope& scope, QVariantList& values)
{
    // The leading space lets callers append this directly after "WHERE" or "AND". Example:
    // division 2, department "5", cards from A to B gives " Emplea.Emp = ? AND Emplea.DepID = ?
    // AND Emplea.ID >= ? AND Emplea.ID <= ?" with values [2, 5, A, B].
    QString sql = QStringLiteral(" Emplea.Emp = ?");
    values << scope.division;
    // "-1" selects employees with no department, and an empty string adds no department condition
    // at all.
    if (scope.department == QLatin1String("-1")) {
        sql += QStringLiteral(" AND Emplea.DepID IS NULL");
    } else if (!scope.department.isEmpty()) {
        sql += QStringLiteral(" AND Emplea.DepID = ?");
        values << scope.department.toInt();
    }
    if (scope.cards) {
        sql += QStringLiteral(" AND Emplea.ID >= ? AND Emplea.ID <= ?");
        values << scope.firstCard << scope.lastCard;
    }
    return sql;
}

// When first equals last, only one date is bound and "=" is used. Otherwise both dates are bound,
// in order, for BETWEEN.
QString dateCondition(const DateScope& dates, const QString& column, QVariantList& values)
{
    values << Dialect::date(dates.first);
    if (dates.single())
        return QStringLiteral(" AND ") + column + QStringLiteral(" = ?");
    values << Dialect::date(dates.last);
    return QStringLiteral(" AND ") + column + QStringLiteral(" BETWEEN ? AND ?");
}

// The time filter of a delay or early-departure category on a duration column.
QString timeFilter(const PunctualCategory& c, const QString& column, QVariantList& values)
{
    if (!c.timeFiltered())
        return QString();
    // timeFrom is bound first in every case, and timeTo is added only for the between form. Any
    // timeType other than 0 or 1 is treated as between.
    values << Dialect::time(c.timeFrom);
    switch (c.timeType) {
    case 0:
        return QStringLiteral(" AND ") + column + QStringLiteral(" <= ?");
    case 1:
        return QStringLiteral(" AND ") + column + QStringLiteral(" >= ?");
    default:
        values << Dialect::time(c.timeTo);
        return QStringLiteral(" AND ") + column + QStringLiteral(" BETWEEN ? AND ?");
    }
}

// Makes one term without a leading AND for punctualEmployees to join. countType 0 binds 0 and so
// keeps only employees with none of that category, and any type above 2 is treated as between.
QString countTerm(const PunctualCategory& c, const QString& column, QVariantList& values)
{
    switch (c.countType) {
    case 0:
        values << 0;
        return column + QStringLiteral(" = ?");
    case 1:
        values << c.countFrom;
        return column + QStringLiteral(" <= ?");
    case 2:
        values << c.countFrom;
        return column + QStringLiteral(" >= ?");
    default:
        values << c.countFrom << c.countTo;
        return column + QStringLiteral(" BETWEEN ? AND ?");
    }
}

} // namespace

Statement divisionNames(int division)
{
    const Dialect d = Database::dialect();
    // Desc is an SQL keyword, so the column name goes through the dialect's id() instead of being
    // written bare.
    return {QStringLiteral("SELECT FullName, %1 FROM Empresa WHERE ID = ?").arg(d.id(QStringLiteral("Desc"))),
            {division}};
}

Statement departmentName(int department, int division)
{
    return {QStringLiteral("SELECT Name FROM Dep WHERE ID = ? AND Emp = ?"), {department, division}};
}

Statement employees(const EmployeeScope& scope, EmployeeOrder order)
{
    Statement s;
    // employeeConditions starts with a space, so it joins directly after "WHERE".
    s.sql = QStringLiteral("SELECT * FROM vw_emplea Emplea WHERE") + employeeConditions(scope, s.values);
    const Dialect d = Database::dialect();
    // The switch has no default; an order value outside the three cases leaves the rows unordered.
    switch (order) {
    case EmployeeOrder::Card:
        s.sql += QStringLiteral(" ORDER BY Emplea.ID");
        break;
    case EmployeeOrder::Name:
        s.sql += QStringLiteral(" ORDER BY ") + d.byName(QStringLiteral("Emplea.Name"));
        break;
    case EmployeeOrder::Surname:
        s.sql += QStringLiteral(" ORDER BY ") + d.byName(QStringLiteral("Emplea.Pat"));
        break;
    }
    return s;
}

// Returns text only. The caller binds the card, then the first date, then the last date unless
// single is set.
QString employeeDays(bool single)
{
    return single
               ? QStringLiteral("SELECT * FROM Proceso WHERE ID = ? AND ProcDay = ? ORDER BY ProcDay ASC")
               : QStringLiteral(
                     "SELECT * FROM Proceso WHERE ID = ? AND ProcDay BETWEEN ? AND ? ORDER BY ProcDay ASC");
}

Statement employeeDaysWhere(const QString& card, const DateScope& dates, const Statement& condition)
{
    Statement s;
    s.values << card;
    s.sql = QStringLiteral("SELECT * FROM Proceso WHERE ID = ?") +
            dateCondition(dates, QStringLiteral("ProcDay"), s.values);
    // The condition is wrapped in parentheses so an OR inside it cannot escape the ID and date
    // restrictions. Its values go after the card and date values, matching where its text sits.
    if (!condition.sql.isEmpty()) {
        s.sql += QStringLiteral(" AND (") + condition.sql + QLatin1Char(')');
        s.values += condition.values;
    }
    s.sql += QStringLiteral(" ORDER BY ProcDay ASC");
    return s;
}

Statement summaryDays()
{
    // A fragment, not a full statement. ShowTimes is bound as the dialect's own true value.
    return {QStringLiteral("DayType = %1 AND ShowTimes = ?").arg(kindNumber(DayType::Working)),
            {Dialect::boolean(true)}};
}

Statement qualifyingDays(int code)
{
    const QVariant t = Dialect::boolean(true), f = Dialect::boolean(false);
    // COALESCE makes a null ADelay or AEarly count as not approved and a null IDelay or IEarly
    // count as no privilege. Such a day therefore still qualifies.
    if (code == 3020)
        // A delay or early exit that neither a permit nor the employee's privilege forgave.
        return {QStringLiteral("(Delayed = ? AND COALESCE(ADelay, ?) = ? AND COALESCE(IDelay, 0) = 0) OR "
                               "(Earlier = ? AND COALESCE(AEarly, ?) = ? AND COALESCE(IEarly, 0) = 0)"),
                {t, f, f, t, f, f}};
    if (code == 3030)
        return {QStringLiteral("Extra = ?"), {t}};
    // Any code other than 3020 or 3030, 3040 included, selects working days not worked that carry
    // neither leave permit.
    return {QStringLiteral("DayType = %1 AND EWorked = ? AND Perm <> %2 AND Perm <> %3")
                .arg(kindNumber(DayType::Working), kindNumber(PermitKind::UnpaidLeave),
                     kindNumber(PermitKind::PaidLeave)),
            {f}};
}

Statement punctualCategory(const PunctualFilter& f, int kind, const QString& table)
{
    Statement s;
    const QString& t = table;
    // Absences use only the day type, the worked flag and, unless permits are ignored, the two
    // leave permits. No time filter applies to them.
    if (kind == 0) {
        s.values << Dialect::boolean(false);
        s.sql = QStringLiteral("(%1DayType = %2 AND %1EWorked = ?").arg(t, kindNumber(DayType::Working));
        if (!f.ignorePermits)
            s.sql += QStringLiteral(" AND %1Perm NOT IN (%2, %3)")
                         .arg(t, kindNumber(PermitKind::UnpaidLeave), kindNumber(PermitKind::PaidLeave));
        s.sql += QLatin1Char(')');
        return s;
    }
    const bool delay = kind == 1;
    // True is bound twice: once for EWorked and once for Delayed or Earlier. Every kind other than
    // 0 and 1 is treated as early exits.
    s.values << Dialect::boolean(true) << Dialect::boolean(true);
    s.sql = QStringLiteral("(%1DayType = %2 AND %1EWorked = ? AND ").arg(t, kindNumber(DayType::Working)) +
            (delay ? QStringLiteral("%1Delayed = ?") : QStringLiteral("%1Earlier = ?")).arg(t);
    if (!f.ignorePermits)
        s.sql += QStringLiteral(" AND %1Perm <> %2")
                     .arg(t, kindNumber(delay ? PermitKind::LateEntry : PermitKind::EarlyExit));
    // Example: kind 1, permits counted, delays at most 600 seconds gives "(DayType = N AND EWorked
    // = ? AND Delayed = ? AND Perm <> M AND TDelay <= ?)" with values [true, true, time(600)],
    // where N and M are the kind numbers.
    s.sql += timeFilter(delay ? f.delays : f.early,
                        t + (delay ? QStringLiteral("TDelay") : QStringLiteral("TEarly")), s.values);
    s.sql += QLatin1Char(')');
    return s;
}

Statement punctualDays(const PunctualFilter& f)
{
    Statement s;
    QStringList groups;
    const PunctualCategory* cats[3] = {&f.absences, &f.delays, &f.early};
    // The cats array index is the kind passed to punctualCategory, so absences, delays and early
    // exits map to 0, 1 and 2. An empty prefix makes the columns bare.
    for (int kind = 0; kind < 3; ++kind) {
        if (!cats[kind]->checked)
            continue;
        const Statement c = punctualCategory(f, kind, QString());
        groups << c.sql;
        s.values += c.values;
    }
    const QString working = QStringLiteral("DayType = %1").arg(kindNumber(DayType::Working));
    // With no category checked, every working day qualifies. Otherwise a day must be a working day
    // and match at least one checked category.
    s.sql = groups.isEmpty()
                ? working
                : working + QStringLiteral(" AND (") + groups.join(QStringLiteral(" OR ")) + QLatin1Char(')');
    return s;
}

Statement employeeEvents(const QString& card, const DateScope& dates, int functions)
{
    Statement s;
    s.values << card;
    s.sql = QStringLiteral("SELECT EvDate, EvTime, EvFunction FROM Event WHERE ID = ?") +
            dateCondition(dates, QStringLiteral("EvDate"), s.values);
    // A null function counts as "without function". Any value other than 1 or 2 adds no filter.
    if (functions == 1)
        s.sql += QStringLiteral(" AND (EvFunction IS NULL OR EvFunction = 0)");
    else if (functions == 2)
        s.sql += QStringLiteral(" AND (EvFunction IS NOT NULL AND EvFunction <> 0)");
    s.sql += QStringLiteral(" ORDER BY EvDate ASC, EvTime ASC");
    return s;
}

Statement firstEvent(const QString& card, const QDate& date)
{
    // Rows come in ascending time, so the first row read holds the day's earliest event.
    return {QStringLiteral("SELECT EvTime FROM Event WHERE ID = ? AND EvDate = ? ORDER BY EvTime ASC"),
            {card, Dialect::date(date)}};
}

Statement functionNames()
{
    return {QStringLiteral("SELECT FnNum, FnDesc FROM Func"), {}};
}

Statement scheduleNames(int division)
{
    return {QStringLiteral("SELECT ID, Name FROM Horario WHERE Emp = ?"), {division}};
}

Statement permits(const EmployeeScope& scope, int type, const DateScope& dates)
{
    Statement s;
    // The type is bound first because the Permiso.Type placeholder comes before the employee
    // conditions in the text.
    s.values << type;
    s.sql = QStringLiteral("SELECT Emplea.*, Permiso.PrFrom, Permiso.PrTo, Permiso.Autoriza, Permiso.Ref "
                           "FROM vw_emplea Emplea, Permiso WHERE Permiso.Type = ? AND Permiso.ID = Emplea.ID "
                           "AND") +
            employeeConditions(scope, s.values) +
            QStringLiteral(" AND Permiso.PrFrom >= ? AND Permiso.PrTo <= ?");
    s.values << Dialect::date(dates.first) << Dialect::date(dates.last);
    s.sql += QStringLiteral(" ORDER BY Permiso.PrFrom, Permiso.PrTo, Emplea.ID");
    return s;
}

Statement clearPunctual(int session)
{
    // The session value in Semaphore keeps each run's scratch rows apart, so only this session's
    // rows are deleted.
    return {QStringLiteral("DELETE FROM Puntual WHERE Semaphore = ?"), {session}};
}

Statement punctualCount(const EmployeeScope& scope, const DateScope& dates, const PunctualFilter& f, int kind)
{
    Statement s;
    s.sql = QStringLiteral("SELECT Emplea.ID, COUNT(Emplea.ID) AS Total FROM Emplea "
                           "INNER JOIN Proceso ON (Emplea.ID = Proceso.ID) WHERE") +
            employeeConditions(scope, s.values);
    // Values go in text order: the scope, then the two dates, then the category's own values
    // appended below.
    s.values << Dialect::date(dates.first) << Dialect::date(dates.last);
    const Statement c = punctualCategory(f, kind, QStringLiteral("Proceso."));
    s.sql += QStringLiteral(" AND Proceso.ProcDay BETWEEN ? AND ? AND ") + c.sql +
             QStringLiteral(" GROUP BY Emplea.ID");
    s.values += c.values;
    return s;
}

Statement scopeCards(const EmployeeScope& scope)
{
    Statement s;
    s.sql = QStringLiteral("SELECT Emplea.ID FROM Emplea WHERE") + employeeConditions(scope, s.values) +
            QStringLiteral(" ORDER BY Emplea.ID");
    return s;
}

QString insertPunctual()
{
    // Binds the session, the card, then the absence, delay and early counts, in that order.
    return QStringLiteral("INSERT INTO Puntual (Semaphore, ID, Fal, Ret, Ant) VALUES (?, ?, ?, ?, ?)");
}

std::optional<Statement> punctualEmployees(const PunctualFilter& f, int session)
{
    Statement s;
    // The session is bound first because Puntual.Semaphore is the first placeholder. The terms'
    // values follow in the order the terms are joined.
    s.values << session;
    QStringList terms;
    if (f.absences.checked)
        terms << countTerm(f.absences, QStringLiteral("Puntual.Fal"), s.values);
    if (f.delays.checked)
        terms << countTerm(f.delays, QStringLiteral("Puntual.Ret"), s.values);
    if (f.early.checked)
        terms << countTerm(f.early, QStringLiteral("Puntual.Ant"), s.values);
    if (terms.isEmpty())
        return std::nullopt;
    // Terms are joined with AND, so an employee must meet every checked category. The inner match
    // on Horario drops employees whose Normal schedule has no row.
    s.sql = QStringLiteral("SELECT Emplea.*, Horario.Name AS HName, Puntual.Fal, Puntual.Ret, Puntual.Ant "
                           "FROM vw_emplea Emplea, Puntual, Horario WHERE Puntual.Semaphore = ? "
                           "AND Puntual.ID = Emplea.ID AND Horario.ID = Emplea.Normal AND (") +
            terms.join(QStringLiteral(" AND ")) + QStringLiteral(") ORDER BY Emplea.ID");
    return s;
}

Statement cardEmployees(const EmployeeScope& scope)
{
    const Dialect d = Database::dialect();
    Statement s;
    // The LEFT join keeps employees without a department, with a null Dep.Name. The inner joins
    // require a matching division and schedule row.
    s.sql = QStringLiteral("SELECT Emplea.ID, Emplea.ID2, Emplea.Name, Emplea.Pat, Emplea.Mat, Emplea.%1, "
                           "Emplea.Add01, Emplea.Add02, Emplea.Add03, Emplea.Add04, Emplea.Add05, "
                           "Horario.Name, Empresa.Name, Empresa.FullName, Empresa.%2, Dep.Name, "
                           "Emplea.Picture FROM Emplea "
                           "LEFT OUTER JOIN Dep ON (Emplea.DepID = Dep.ID) "
                           "INNER JOIN Empresa ON (Emplea.Emp = Empresa.ID) "
                           "INNER JOIN Horario ON (Emplea.Normal = Horario.ID) WHERE")
                .arg(d.id(QStringLiteral("Full")), d.id(QStringLiteral("Desc")));
    s.sql += employeeConditions(scope, s.values);
    s.sql += QStringLiteral(" ORDER BY Emplea.ID");
    return s;
}

Statement exportEmployees(const EmployeeScope& scope)
{
    const Dialect d = Database::dialect();
    Statement s;
    s.sql =
        QStringLiteral("SELECT ID, Emp, DepID, ID2, Name, Pat, Mat, Emplea.%1, Add01, Add02, Add03, Add04, "
                       "Add05 FROM Emplea WHERE")
            .arg(d.id(QStringLiteral("Full")));
    s.sql += employeeConditions(scope, s.values) + QStringLiteral(" ORDER BY Emplea.ID ASC");
    return s;
}

Statement payrollDays(const EmployeeScope& scope, const DateScope& dates, bool sick)
{
    Statement s;
    s.sql =
        QStringLiteral("SELECT Proceso.ID, Proceso.ProcDay, Proceso.DayType, Proceso.EWorked, Emplea.ID2, "
                       "Proceso.Perm, Emplea.DepID FROM Emplea INNER JOIN Proceso ON Emplea.ID = Proceso.ID "
                       "WHERE");
    // The conditions are built inline rather than through employeeConditions. Each one ends in AND
    // so the next can follow, the card range is on Proceso.ID, and no division condition is added.
    if (scope.department == QLatin1String("-1")) {
        s.sql += QStringLiteral(" Emplea.DepID IS NULL AND");
    } else if (!scope.department.isEmpty()) {
        s.sql += QStringLiteral(" Emplea.DepID = ? AND");
        s.values << scope.department.toInt();
    }
    if (scope.cards) {
        s.sql += QStringLiteral(" Proceso.ID BETWEEN ? AND ? AND");
        s.values << scope.firstCard << scope.lastCard;
    }
    s.sql += QStringLiteral(" Proceso.ProcDay BETWEEN ? AND ? AND Proceso.DayType = %1 ")
                 .arg(kindNumber(DayType::Working));
    s.values << Dialect::date(dates.first) << Dialect::date(dates.last);
    // Sick mode keeps days with a sick-leave permit. Otherwise it keeps unworked days with neither
    // paid nor sick leave, so unpaid-leave days are still included.
    if (sick) {
        s.sql += QStringLiteral(" AND Proceso.Perm = %1").arg(kindNumber(PermitKind::SickLeave));
    } else {
        s.sql += QStringLiteral(" AND Proceso.EWorked = ? AND Proceso.Perm <> %1 AND Proceso.Perm <> %2")
                     .arg(kindNumber(PermitKind::PaidLeave), kindNumber(PermitKind::SickLeave));
        s.values << Dialect::boolean(false);
    }
    // Employees without an ID2 are left out of the payroll rows.
    s.sql += QStringLiteral(" AND Emplea.ID2 IS NOT NULL ORDER BY Proceso.ProcDay ASC, Proceso.ID ASC");
    return s;
}

} // namespace marcora::storage::queries::ReportQueries
