#include "dashboardqueries.h"

#include "storage/dialect.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

namespace marcora::storage::queries {

namespace {

// A working day is an absence when it was neither attended nor had overtime, as the labour
// reports count it.
const char* const kPresent = "(COALESCE(P.EWorked, FALSE) OR COALESCE(P.Extra, FALSE))";
// The day letters of a whole-day leave paid without punches.
const char* const kPaidLeaveLetters = "UPPER(COALESCE(P.DayTypeExt, '')) IN ('P', 'I', 'V')";

bool run(QSqlQuery& q, const QString& sql, const QVariantList& values, QString& error)
{
    q.setForwardOnly(true);
    if (!q.prepare(sql)) {
        error = q.lastError().text();
        return false;
    }
    for (const QVariant& v : values)
        q.addBindValue(v);
    if (!q.exec()) {
        error = q.lastError().text();
        return false;
    }
    return true;
}

} // namespace

QString DashboardQueries::unjustifiedCondition()
{
    return QStringLiteral("(P.DayType = 1 AND NOT %1 AND COALESCE(P.Perm, 0) NOT IN (3, 4, 5))")
        .arg(QLatin1String(kPresent));
}

QString DashboardQueries::lateCondition()
{
    return QStringLiteral("(P.DayType = 1 AND COALESCE(P.EWorked, FALSE) AND COALESCE(P.Delayed, FALSE) AND "
                          "NOT COALESCE(P.ADelay, FALSE))");
}

QString DashboardQueries::earlyCondition()
{
    return QStringLiteral("(P.DayType = 1 AND COALESCE(P.EWorked, FALSE) AND COALESCE(P.Earlier, FALSE) AND "
                          "NOT COALESCE(P.AEarly, FALSE))");
}

// Whole minutes of a TIME column, 0 when null. SQLite keeps times as 'HH:MM:SS' text.
QString DashboardQueries::minutesOf(const QString& column) const
{
    if (Dialect::of(m_db).isPostgres())
        return QStringLiteral("COALESCE(CAST(EXTRACT(HOUR FROM %1) AS INTEGER) * 60 + "
                              "CAST(EXTRACT(MINUTE FROM %1) AS INTEGER), 0)")
            .arg(column);
    return QStringLiteral(
               "COALESCE(CAST(substr(%1, 1, 2) AS INTEGER) * 60 + CAST(substr(%1, 4, 2) AS INTEGER), 0)")
        .arg(column);
}

QString DashboardQueries::scopeConditions(const DashboardScope& scope, QVariantList& values) const
{
    QString sql = QStringLiteral(" E.Emp = ?");
    values << scope.division;
    switch (scope.department.kind) {
    case DepartmentFilter::Kind::All:
        break;
    case DepartmentFilter::Kind::Without:
        sql += QStringLiteral(" AND E.DepID IS NULL");
        break;
    case DepartmentFilter::Kind::One:
        sql += QStringLiteral(" AND E.DepID = ?");
        values << scope.department.id;
        break;
    }
    sql += QStringLiteral(" AND P.ProcDay BETWEEN ? AND ?");
    values << Dialect::date(scope.from) << Dialect::date(scope.to);
    return sql;
}

bool DashboardQueries::dayDepartmentTotals(const DashboardScope& scope, QList<DayDepartmentTotals>& out,
                                           QString& error)
{
    out.clear();
    // Each day is put in its category by one chain of tests, then counted by department, date
    // and category: far cheaper per row than one sum per category.
    const QString category = QStringLiteral("CASE WHEN P.DayType IN (2, 3) THEN 4 "
                                            "WHEN COALESCE(P.DayType, 0) <> 1 THEN 5 "
                                            "WHEN %1 THEN (CASE WHEN %2 THEN 1 ELSE 0 END) "
                                            "WHEN P.Perm IN (3, 4, 5) THEN 2 ELSE 3 END")
                                 .arg(QLatin1String(kPresent), QLatin1String(kPaidLeaveLetters));
    const auto minutesWhen = [this](const QString& condition, const QString& column) {
        return QStringLiteral("CASE WHEN %1 THEN %2 ELSE 0 END").arg(condition, minutesOf(column));
    };
    QVariantList values;
    const QString sql =
        QStringLiteral("SELECT D, Day, Category, COUNT(*), SUM(Late), SUM(Early), SUM(Made), SUM(Aut) FROM "
                       "(SELECT E.DepID AS D, P.ProcDay AS Day, ") +
        category + QStringLiteral(" AS Category, ") +
        minutesWhen(lateCondition(), QStringLiteral("P.TDelay")) + QStringLiteral(" AS Late, ") +
        minutesWhen(earlyCondition(), QStringLiteral("P.TEarly")) + QStringLiteral(" AS Early, ") +
        minutesOf(QStringLiteral("P.ExtraMade")) + QStringLiteral(" AS Made, ") +
        minutesOf(QStringLiteral("P.ExtraAut")) +
        QStringLiteral(" AS Aut FROM Proceso P INNER JOIN Emplea E ON E.ID = P.ID WHERE") +
        scopeConditions(scope, values) + QStringLiteral(") T GROUP BY D, Day, Category ORDER BY Day, D");
    QSqlQuery q(m_db);
    if (!run(q, sql, values, error))
        return false;
    while (q.next()) {
        const std::optional<int> department =
            q.value(0).isNull() ? std::nullopt : std::optional<int>(q.value(0).toInt());
        const QDate day = Dialect::toDate(q.value(1));
        if (out.isEmpty() || out.last().day != day || out.last().department != department) {
            out.append(DayDepartmentTotals{});
            out.last().day = day;
            out.last().department = department;
        }
        DayDepartmentTotals& t = out.last();
        int* const counts[] = {&t.worked, &t.permit, &t.justified, &t.unjustified, &t.rest, &t.notCalculated};
        *counts[qBound(0, q.value(2).toInt(), 5)] += q.value(3).toInt();
        t.lateMinutes += q.value(4).toLongLong();
        t.earlyMinutes += q.value(5).toLongLong();
        t.extraMadeMinutes += q.value(6).toLongLong();
        t.extraAutMinutes += q.value(7).toLongLong();
    }
    return true;
}

bool DashboardQueries::ranking(const DashboardScope& scope, const QString& condition, const QString& measure,
                               int limit, QList<EmployeeRank>& out, QString& error)
{
    out.clear();
    const QString full = QStringLiteral("E.") + Dialect::of(m_db).id(QStringLiteral("Full"));
    QVariantList values;
    const QString sql =
        QStringLiteral("SELECT P.ID, E.ID2, ") + full + QStringLiteral(", D.Name, ") + measure +
        QStringLiteral(" AS Amount, MAX(P.ProcDay) FROM Proceso P INNER JOIN Emplea E ON E.ID = P.ID "
                       "LEFT OUTER JOIN Dep D ON D.ID = E.DepID WHERE") +
        scopeConditions(scope, values) + QStringLiteral(" AND ") + condition +
        QStringLiteral(" GROUP BY P.ID, E.ID2, ") + full +
        QStringLiteral(", D.Name ORDER BY Amount DESC, P.ID ASC LIMIT ?");
    values << limit;
    QSqlQuery q(m_db);
    if (!run(q, sql, values, error))
        return false;
    while (q.next()) {
        EmployeeRank r;
        r.card = q.value(0).toString().trimmed();
        r.payroll = q.value(1).toString().trimmed();
        r.fullName = q.value(2).toString().trimmed();
        r.department = q.value(3).toString().trimmed();
        r.value = q.value(4).toLongLong();
        r.lastDay = Dialect::toDate(q.value(5));
        if (r.value > 0)
            out.append(r);
    }
    return true;
}

bool DashboardQueries::topUnjustifiedAbsences(const DashboardScope& scope, int limit,
                                              QList<EmployeeRank>& out, QString& error)
{
    return ranking(scope, unjustifiedCondition(), QStringLiteral("COUNT(*)"), limit, out, error);
}

bool DashboardQueries::topLateMinutes(const DashboardScope& scope, int limit, QList<EmployeeRank>& out,
                                      QString& error)
{
    return ranking(scope, lateCondition(),
                   QStringLiteral("SUM(") + minutesOf(QStringLiteral("P.TDelay")) + QLatin1Char(')'), limit,
                   out, error);
}

bool DashboardQueries::departmentNames(int division, QHash<int, QString>& out, QString& error)
{
    out.clear();
    QSqlQuery q(m_db);
    if (!run(q, QStringLiteral("SELECT ID, Name FROM Dep WHERE Emp = ?"), {division}, error))
        return false;
    while (q.next())
        out.insert(q.value(0).toInt(), q.value(1).toString().trimmed());
    return true;
}

bool DashboardQueries::lastAnalysedDay(int division, std::optional<QDate>& out, QString& error)
{
    out.reset();
    QSqlQuery q(m_db);
    if (!run(q,
             QStringLiteral(
                 "SELECT MAX(P.ProcDay) FROM Proceso P INNER JOIN Emplea E ON E.ID = P.ID WHERE E.Emp = ?"),
             {division}, error))
        return false;
    if (q.next() && !q.value(0).isNull()) {
        const QDate d = Dialect::toDate(q.value(0));
        if (d.isValid())
            out = d;
    }
    return true;
}

} // namespace marcora::storage::queries
