/*
 * Builds the dashboard's figures for one division, period and department filter. It produces
 * per-day, per-department counts of days by category with minute totals, and the top employees by
 * unjustified absences and by minutes late. summary() picks the path. When the per-year summary
 * exists, or the connection is SQLite, a DashboardTally is fed one employee-day at a time and only
 * the ranked few are named afterwards. Otherwise three statements group and rank on the server.
 * The condition and category fragments are shared by both paths, so a day is classified the same
 * way either way.
 */
#include "dashboardqueries.h"

#include "storage/database.h"
#include "storage/daysummary.h"
#include "storage/dialect.h"

#include "core/domainkinds.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

#include <sqlite3.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <memory>
#include <numeric>
#include <vector>

namespace marcora::storage::queries {

namespace {

using core::DayType;
using core::PermitKind;

// The stored number of a kind as the statement's text compares it (a constant, never input).
template <core::DomainKind Kind> QString kindNumber(Kind kind)
{
    return QString::number(core::toInt(kind));
}

// Leave that excuses an absence: unpaid, paid and sick leave.
QString excusingPermits()
{
    return QStringLiteral("%1, %2, %3")
        .arg(kindNumber(PermitKind::UnpaidLeave), kindNumber(PermitKind::PaidLeave),
             kindNumber(PermitKind::SickLeave));
}

// A working day is an absence when it was neither attended nor had overtime, as the labour
// reports count it.
const char* const kPresent = "(COALESCE(P.EWorked, FALSE) OR COALESCE(P.Extra, FALSE))";
// The day letters of a whole-day leave paid without punches.
const char* const kPaidLeaveLetters = "UPPER(COALESCE(P.DayTypeExt, '')) IN ('P', 'I', 'V')";

bool run(QSqlQuery& q, const QString& sql, const QVariantList& values, QString& error)
{
    // setForwardOnly is called before prepare, because Qt applies it only when set before
    // execution.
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

// Who a ranked employee is, from a row that starts with his card, payroll number, full name and
// department name.
EmployeeRank rankedEmployee(const QSqlQuery& q)
{
    EmployeeRank r;
    // Each field is trimmed of surrounding spaces.
    r.card = q.value(0).toString().trimmed();
    r.payroll = q.value(1).toString().trimmed();
    r.fullName = q.value(2).toString().trimmed();
    r.department = q.value(3).toString().trimmed();
    return r;
}

} // namespace

QString DashboardQueries::unjustifiedCondition()
{
    // Example: a working day with no attendance and a null Perm counts as unjustified. The same
    // day with sick leave does not.
    return QStringLiteral("(P.DayType = %1 AND NOT %2 AND COALESCE(P.Perm, %3) NOT IN (%4))")
        .arg(kindNumber(DayType::Working), QLatin1String(kPresent), kindNumber(PermitKind::None),
             excusingPermits());
}

QString DashboardQueries::lateCondition()
{
    // Only attended working days count as late, and a set ADelay removes the day.
    return QStringLiteral("(P.DayType = %1 AND COALESCE(P.EWorked, FALSE) AND COALESCE(P.Delayed, FALSE) AND "
                          "NOT COALESCE(P.ADelay, FALSE))")
        .arg(kindNumber(DayType::Working));
}

QString DashboardQueries::earlyCondition()
{
    return QStringLiteral("(P.DayType = %1 AND COALESCE(P.EWorked, FALSE) AND COALESCE(P.Earlier, FALSE) AND "
                          "NOT COALESCE(P.AEarly, FALSE))")
        .arg(kindNumber(DayType::Working));
}

// Whole minutes of a TIME column, 0 when null. SQLite keeps times as 'HH:MM:SS' text.
QString DashboardQueries::minutesOf(const QString& column) const
{
    // PostgreSQL reads hour and minute from a TIME value. Both forms drop the seconds.
    if (Dialect::of(m_db).isPostgres())
        return QStringLiteral("COALESCE(CAST(EXTRACT(HOUR FROM %1) AS INTEGER) * 60 + "
                              "CAST(EXTRACT(MINUTE FROM %1) AS INTEGER), 0)")
            .arg(column);
    // Example: '08:35:20' gives 8*60+35 = 515. A null column makes every part null, and COALESCE
    // turns that into 0.
    return QStringLiteral(
               "COALESCE(CAST(substr(%1, 1, 2) AS INTEGER) * 60 + CAST(substr(%1, 4, 2) AS INTEGER), 0)")
        .arg(column);
}

QString DashboardQueries::scopeConditions(const DashboardScope& scope, QVariantList& values) const
{
    // Values are appended in placeholder order: division, then the department when one is chosen,
    // then the two dates.
    QString sql = employeeConditions(scope, values);
    sql += QStringLiteral(" AND P.ProcDay BETWEEN ? AND ?");
    values << Dialect::date(scope.from) << Dialect::date(scope.to);
    return sql;
}

QString DashboardQueries::employeeConditions(const DashboardScope& scope, QVariantList& values) const
{
    // The leading space is there because callers append this text directly after WHERE.
    QString sql = QStringLiteral(" E.Emp = ?");
    values << scope.division;
    switch (scope.department.kind) {
    case DepartmentFilter::Kind::All:
        break;
    case DepartmentFilter::Kind::Without:
        // "Without" selects employees whose DepID is null, and binds no value.
        sql += QStringLiteral(" AND E.DepID IS NULL");
        break;
    case DepartmentFilter::Kind::One:
        sql += QStringLiteral(" AND E.DepID = ?");
        values << scope.department.id;
        break;
    }
    return sql;
}

// Category numbers index the counts in this order: worked 0, permit 1, justified 2, unjustified 3,
// rest 4, not calculated 5. Example: an attended working day whose DayTypeExt is 'v' gives 1. A
// non-attended working day with sick leave gives 2. A null DayType falls through to 5.
QString DashboardQueries::dayColumns() const
{
    // Each day is put in its category by one chain of tests, then counted by department, date
    // and category: far cheaper per row than one sum per category.
    const QString category =
        QStringLiteral("CASE WHEN P.DayType IN (%1, %2) THEN 4 "
                       "WHEN COALESCE(P.DayType, %3) <> %4 THEN 5 "
                       "WHEN %5 THEN (CASE WHEN %6 THEN 1 ELSE 0 END) "
                       "WHEN P.Perm IN (%7) THEN 2 ELSE 3 END")
            .arg(kindNumber(DayType::NonWorking), kindNumber(DayType::Holiday),
                 kindNumber(DayType::NotCalculated), kindNumber(DayType::Working), QLatin1String(kPresent),
                 QLatin1String(kPaidLeaveLetters), excusingPermits());
    // Minutes count only on days where the condition holds and are 0 otherwise, so a SUM over a
    // group gives the late or early total.
    const auto minutesWhen = [this](const QString& condition, const QString& column) {
        return QStringLiteral("CASE WHEN %1 THEN %2 ELSE 0 END").arg(condition, minutesOf(column));
    };
    // The column order is Category, Late, Early, Made, Aut. readProcesoDays reads them by
    // position, 3 to 7.
    return category + QStringLiteral(" AS Category, ") +
           minutesWhen(lateCondition(), QStringLiteral("P.TDelay")) + QStringLiteral(" AS Late, ") +
           minutesWhen(earlyCondition(), QStringLiteral("P.TEarly")) + QStringLiteral(" AS Early, ") +
           minutesOf(QStringLiteral("P.ExtraMade")) + QStringLiteral(" AS Made, ") +
           minutesOf(QStringLiteral("P.ExtraAut")) + QStringLiteral(" AS Aut");
}

bool DashboardQueries::dayDepartmentTotals(const DashboardScope& scope, QList<DayDepartmentTotals>& out,
                                           QString& error)
{
    out.clear();
    QVariantList values;
    // The inner query classifies each day, and the outer query groups by department, date and
    // category. One date and department can therefore span several rows, which the loop below
    // merges.
    const QString sql =
        QStringLiteral("SELECT D, Day, Category, COUNT(*), SUM(Late), SUM(Early), SUM(Made), SUM(Aut) FROM "
                       "(SELECT E.DepID AS D, P.ProcDay AS Day, ") +
        dayColumns() + QStringLiteral(" FROM Proceso P INNER JOIN Emplea E ON E.ID = P.ID WHERE") +
        scopeConditions(scope, values) + QStringLiteral(") T GROUP BY D, Day, Category ORDER BY Day, D");
    QSqlQuery q(m_db);
    if (!run(q, sql, values, error))
        return false;
    while (q.next()) {
        const std::optional<int> department =
            q.value(0).isNull() ? std::nullopt : std::optional<int>(q.value(0).toInt());
        const QDate day = Dialect::toDate(q.value(1));
        // Rows arrive ordered by day, then department, so a new entry starts only when either one
        // changes.
        if (out.isEmpty() || out.last().day != day || out.last().department != department) {
            out.append(DayDepartmentTotals{});
            out.last().day = day;
            out.last().department = department;
        }
        DayDepartmentTotals& t = out.last();
        // The category indexes this array, and qBound clamps an unexpected value into 0..5.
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
    // Rows are grouped per employee; `measure` is the amount and MAX(ProcDay) is the last matching
    // day. Ties are broken by card. The limit is bound last, after the scope's values.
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
        EmployeeRank r = rankedEmployee(q);
        r.value = q.value(4).toLongLong();
        r.lastDay = Dialect::toDate(q.value(5));
        // Employees with an amount of zero are left out, as DashboardTally::top does.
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

bool DashboardQueries::summary(const DashboardScope& scope, int limit, QList<DayDepartmentTotals>& totals,
                               QList<EmployeeRank>& absences, QList<EmployeeRank>& late, QString& error)
{
    // `kept` means the per-year summary exists. With it, or on SQLite without it, days are tallied
    // in this process. Only PostgreSQL without a summary groups on the server.
    const bool kept = DaySummary::exists(m_db);
    if (kept || Database::sqliteHandle(m_db))
        return tallied(scope, limit, kept, totals, absences, late, error);
    // The three reads run in turn and stop at the first failure, whose message is left in `error`.
    return dayDepartmentTotals(scope, totals, error) &&
           topUnjustifiedAbsences(scope, limit, absences, error) && topLateMinutes(scope, limit, late, error);
}

namespace {

// 'YYYY-MM-DD' as SQLite keeps dates, without building a QString for each of millions of rows.
std::optional<qint64> julianDayOf(const unsigned char* text, int size)
{
    // Returns -1 on any non-digit. QDate then gets an invalid part, and isValid() sends the text
    // down the slower path.
    const auto digits = [text](int at, int count) {
        int v = 0;
        for (int i = at; i < at + count; ++i) {
            if (text[i] < '0' || text[i] > '9')
                return -1;
            v = v * 10 + (text[i] - '0');
        }
        return v;
    };
    // Fast path: digits at positions 0-3, 5-6 and 8-9, with dashes at 4 and 7.
    if (text && size >= 10 && text[4] == '-' && text[7] == '-') {
        const QDate d(digits(0, 4), digits(5, 2), digits(8, 2));
        if (d.isValid())
            return d.toJulianDay();
    }
    // Any other form goes through Dialect::toDate. A null pointer or unreadable text gives
    // nullopt, and the caller skips that row.
    const QDate d =
        text ? Dialect::toDate(QString::fromUtf8(reinterpret_cast<const char*>(text), size)) : QDate();
    return d.isValid() ? std::optional<qint64>(d.toJulianDay()) : std::nullopt;
}

struct StatementDeleter
{
    // Lets unique_ptr finalize a statement on every return path.
    void operator()(sqlite3_stmt* st) const { sqlite3_finalize(st); }
};

} // namespace

// Counts the days of a period by department and date and ranks the employees, fed one day at a
// time from either reading.
class DashboardTally
{
public:
    // `nullsFirst`: the employees without a department come first within a date, as SQLite's
    // grouping statement gives them, or last, as PostgreSQL's does.
    DashboardTally(const DashboardScope& scope, bool nullsFirst)
        : m_firstJd(scope.from.toJulianDay()), m_dayCount(scope.from.daysTo(scope.to) + 1),
          m_nullsFirst(nullsFirst)
    {
    }

    // These are the first and last Julian days of the period. m_dayCount is to minus from plus
    // one, so in a one-day period both are equal.
    qint64 firstJd() const { return m_firstJd; }
    qint64 lastJd() const { return m_firstJd + m_dayCount - 1; }

    // The employee whose days follow, by card.
    void employee(const char* card, int cardSize)
    {
        // Consecutive rows for the same card skip the hash lookup by comparing bytes with the
        // current person.
        if (!m_people.empty() && m_people[m_current].card.size() == cardSize &&
            std::memcmp(m_people[m_current].card.constData(), card, size_t(cardSize)) == 0)
            return;
        const QByteArray key(card, cardSize);
        const auto it = m_personOf.constFind(key);
        if (it != m_personOf.cend()) {
            m_current = *it;
        } else {
            // A new card gets the next index, and m_people and m_personOf grow together.
            m_current = m_people.size();
            m_people.push_back(Person{key});
            m_personOf.insert(key, m_current);
        }
    }

    // His department (none: without one) for the days that follow.
    void department(std::optional<int> department)
    {
        // Employees without a department share one slot, keyed by the smallest int.
        const int key = department.value_or(std::numeric_limits<int>::min());
        auto slot = m_slotOf.constFind(key);
        if (slot == m_slotOf.cend()) {
            slot = m_slotOf.insert(key, int(m_cells.size()));
            m_slotDepartment.append(department);
            // Each new slot gets a zeroed cell for every day of the period, so memory grows as
            // departments times days.
            m_cells.emplace_back(size_t(m_dayCount));
        }
        m_slot = *slot;
    }

    // employee() and department() must be called for the row first, because this charges m_current
    // and m_slot.
    void day(qint64 jd, const DayCounts& c)
    {
        // Days outside the period are ignored.
        if (jd < m_firstJd || jd - m_firstJd >= m_dayCount)
            return;
        DayDepartmentTotals& t = m_cells[size_t(m_slot)][size_t(jd - m_firstJd)];
        int* const counts[] = {&t.worked, &t.permit, &t.justified, &t.unjustified, &t.rest, &t.notCalculated};
        // The category is an index into the six counts. readProcesoDays clamps it to 0..5 before
        // calling.
        ++*counts[c.category];
        t.lateMinutes += c.lateMinutes;
        t.earlyMinutes += c.earlyMinutes;
        t.extraMadeMinutes += c.extraMadeMinutes;
        t.extraAutMinutes += c.extraAutMinutes;

        Person& p = m_people[m_current];
        if (c.category == DayCounts::Unjustified) {
            ++p.absences;
            p.lastAbsence = qMax(p.lastAbsence, jd);
        }
        // A late day is recorded even with zero minutes. top() still leaves out employees whose
        // total is zero.
        if (c.late) {
            p.anyLate = true;
            p.lateMinutes += c.lateMinutes;
            p.lastLate = qMax(p.lastLate, jd);
        }
    }

    // Dates in order and within one date the departments by ID, as the grouping statement gives
    // them.
    QList<DayDepartmentTotals> totals() const
    {
        QList<DayDepartmentTotals> out;
        QList<int> slotOrder(m_slotDepartment.size());
        std::iota(slotOrder.begin(), slotOrder.end(), 0);
        // Example with nullsFirst: slots for departments 7, none and 3 come out as none, 3, 7.
        std::sort(slotOrder.begin(), slotOrder.end(), [&](int a, int b) {
            const std::optional<int>& da = m_slotDepartment[a];
            const std::optional<int>& db = m_slotDepartment[b];
            if (da.has_value() != db.has_value())
                return m_nullsFirst ? !da.has_value() : da.has_value();
            return da < db;
        });
        for (qint64 d = 0; d < m_dayCount; ++d) {
            for (const int s : std::as_const(slotOrder)) {
                DayDepartmentTotals t = m_cells[size_t(s)][size_t(d)];
                // A cell with nothing counted is skipped, just as a grouping statement would
                // return no row for it.
                if (t.worked + t.permit + t.justified + t.unjustified + t.rest + t.notCalculated == 0)
                    continue;
                t.day = QDate::fromJulianDay(m_firstJd + d);
                t.department = m_slotDepartment[s];
                out.append(t);
            }
        }
        return out;
    }

    struct Ranked
    {
        QByteArray card;
        qint64 value = 0;
        qint64 lastJd = 0;
    };
    // Most first, card order among equals; those at nothing are left out, as the statements do.
    std::vector<Ranked> top(bool lateness, int limit) const
    {
        std::vector<size_t> order;
        for (size_t i = 0; i < m_people.size(); ++i) {
            const Person& p = m_people[i];
            // Lateness needs a positive minute total, and absences a positive count.
            if (lateness ? p.anyLate && p.lateMinutes > 0 : p.absences > 0)
                order.push_back(i);
        }
        const auto value = [&](size_t i) {
            return lateness ? m_people[i].lateMinutes : m_people[i].absences;
        };
        std::sort(order.begin(), order.end(), [&](size_t a, size_t b) {
            const qint64 va = value(a);
            const qint64 vb = value(b);
            // Ties go to card bytes in ascending order, like the statements' P.ID ASC.
            return va != vb ? va > vb : m_people[a].card < m_people[b].card;
        });
        // A negative limit gives an empty list.
        order.resize(qMin(order.size(), size_t(qMax(limit, 0))));
        std::vector<Ranked> out;
        for (const size_t i : order)
            out.push_back(Ranked{m_people[i].card, value(i),
                                 lateness ? m_people[i].lastLate : m_people[i].lastAbsence});
        return out;
    }

private:
    // Per employee: unjustified absences and minutes late, each with its last date.
    struct Person
    {
        QByteArray card;
        qint64 absences = 0;
        // Last dates are Julian days and stay 0 until a matching day is counted.
        qint64 lastAbsence = 0;
        qint64 lateMinutes = 0;
        qint64 lastLate = 0;
        bool anyLate = false;
    };

    const qint64 m_firstJd;
    const qint64 m_dayCount;
    const bool m_nullsFirst;
    // Per department (a slot each, one more for those without) a cell per date of the period.
    QHash<int, int> m_slotOf;
    // Each slot's department, indexed by slot; m_cells uses the same index.
    QList<std::optional<int>> m_slotDepartment;
    std::vector<std::vector<DayDepartmentTotals>> m_cells;
    // The slot and person that day() charges, set by department() and employee().
    int m_slot = 0;
    std::vector<Person> m_people;
    QHash<QByteArray, size_t> m_personOf;
    size_t m_current = 0;
};

namespace {

using Statement = std::unique_ptr<sqlite3_stmt, StatementDeleter>;

// Int and LongLong are bound as integers, and everything else as its text. SQLITE_TRANSIENT makes
// SQLite copy the bytes, since each QByteArray is destroyed at the end of its iteration.
Statement prepareBound(sqlite3* h, const QString& sql, const QVariantList& values, QString& error)
{
    sqlite3_stmt* raw = nullptr;
    const QByteArray text = sql.toUtf8();
    if (sqlite3_prepare_v2(h, text.constData(), int(text.size()), &raw, nullptr) != SQLITE_OK) {
        error = QString::fromUtf8(sqlite3_errmsg(h));
        // raw may be null here; sqlite3_finalize accepts null.
        sqlite3_finalize(raw);
        return nullptr;
    }
    for (int i = 0; i < values.size(); ++i) {
        const QVariant& v = values[i];
        if (v.typeId() == QMetaType::Int || v.typeId() == QMetaType::LongLong) {
            sqlite3_bind_int64(raw, i + 1, v.toLongLong());
        } else {
            const QByteArray b = v.toString().toUtf8();
            sqlite3_bind_text(raw, i + 1, b.constData(), int(b.size()), SQLITE_TRANSIENT);
        }
    }
    return Statement(raw);
}

std::optional<int> departmentOf(sqlite3_stmt* st, int column)
{
    if (sqlite3_column_type(st, column) == SQLITE_NULL)
        return std::nullopt;
    return sqlite3_column_int(st, column);
}

} // namespace

// Reads one row per employee and year that overlaps the period. Each blob decodes into a year of
// day slots, and only the slots inside the period are fed to the tally.
bool DashboardQueries::readDaySummary(const DashboardScope& scope, DashboardTally& tally, QString& error)
{
    QVariantList values;
    const QString sql = QStringLiteral("SELECT E.ID, E.DepID, R.Year, R.Days FROM Emplea E INNER JOIN "
                                       "ResumenAnual R ON R.ID = E.ID WHERE") +
                        employeeConditions(scope, values) + QStringLiteral(" AND R.Year BETWEEN ? AND ?");
    values << scope.from.year() << scope.to.year();
    QSqlQuery q(m_db);
    if (!run(q, sql, values, error))
        return false;
    DaySummary::Year days;
    while (q.next()) {
        const QByteArray card = q.value(0).toString().toUtf8();
        tally.employee(card.constData(), int(card.size()));
        // The department comes from Emplea on every row, so every year is tallied under the
        // employee's current department.
        tally.department(q.value(1).isNull() ? std::nullopt : std::optional<int>(q.value(1).toInt()));
        const int year = q.value(2).toInt();
        const QByteArray blob = q.value(3).toByteArray();
        if (!DaySummary::decode(blob.constData(), int(blob.size()), days)) {
            error = QStringLiteral("El resumen de los días analizados de la tarjeta %1 en %2 está dañado.")
                        .arg(QString::fromUtf8(card).trimmed())
                        .arg(year);
            return false;
        }
        // Slot n is day n counted from 1 January. Example: a period starting 10 days into this
        // row's year gives from = 10. A period starting in an earlier year gives 0, and `to` is
        // clipped at both the last slot and the period's end.
        const qint64 firstOfYear = QDate(year, 1, 1).toJulianDay();
        const int from = int(qMax<qint64>(0, tally.firstJd() - firstOfYear));
        const int to = int(qMin<qint64>(DaySummary::kSlots - 1, tally.lastJd() - firstOfYear));
        for (int slot = from; slot <= to; ++slot)
            if (const std::optional<DayCounts>& c = days[size_t(slot)])
                tally.day(firstOfYear + slot, *c);
    }
    return true;
}

bool DashboardQueries::readProcesoDays(const DashboardScope& scope, DashboardTally& tally, QString& error)
{
    // Reads through the SQLite C API, so no QVariant is built for each column of each row.
    sqlite3* h = Database::sqliteHandle(m_db);
    QVariantList values;
    // Columns: 0 card, 1 department, 2 date, 3 to 7 the dayColumns, and 8 whether lateCondition
    // holds.
    const QString sql = QStringLiteral("SELECT P.ID, E.DepID, P.ProcDay, ") + dayColumns() +
                        QStringLiteral(", CASE WHEN ") + lateCondition() +
                        QStringLiteral(" THEN 1 ELSE 0 END FROM Proceso P INNER JOIN Emplea E ON E.ID = P.ID "
                                       "WHERE") +
                        scopeConditions(scope, values);
    const Statement st = prepareBound(h, sql, values, error);
    if (!st)
        return false;
    sqlite3_stmt* raw = st.get();
    int rc = SQLITE_ROW;
    while ((rc = sqlite3_step(raw)) == SQLITE_ROW) {
        const std::optional<qint64> jd =
            julianDayOf(sqlite3_column_text(raw, 2), sqlite3_column_bytes(raw, 2));
        // Rows whose date cannot be read are skipped.
        if (!jd)
            continue;
        tally.employee(static_cast<const char*>(sqlite3_column_blob(raw, 0)), sqlite3_column_bytes(raw, 0));
        tally.department(departmentOf(raw, 1));
        DayCounts c;
        c.category = DayCounts::Category(qBound(0, sqlite3_column_int(raw, 3), 5));
        // Minutes are narrowed to quint16 before they are stored in DayCounts.
        c.lateMinutes = quint16(sqlite3_column_int(raw, 4));
        c.earlyMinutes = quint16(sqlite3_column_int(raw, 5));
        c.extraMadeMinutes = quint16(sqlite3_column_int(raw, 6));
        c.extraAutMinutes = quint16(sqlite3_column_int(raw, 7));
        c.late = sqlite3_column_int(raw, 8) != 0;
        tally.day(*jd, c);
    }
    // Any end other than SQLITE_DONE is reported with SQLite's message.
    if (rc != SQLITE_DONE) {
        error = QString::fromUtf8(sqlite3_errmsg(h));
        return false;
    }
    return true;
}

bool DashboardQueries::tallied(const DashboardScope& scope, int limit, bool fromSummary,
                               QList<DayDepartmentTotals>& totals, QList<EmployeeRank>& absences,
                               QList<EmployeeRank>& late, QString& error)
{
    totals.clear();
    absences.clear();
    late.clear();
    // An invalid or reversed period gives empty results, not an error.
    if (!scope.from.isValid() || !scope.to.isValid() || scope.from > scope.to)
        return true;
    // nullsFirst on every database but PostgreSQL, matching how each one orders null departments.
    DashboardTally tally(scope, !Dialect::of(m_db).isPostgres());
    // The per-year summary when the database keeps one: a short row per employee and year in
    // place of every day's wide row.
    const bool read =
        fromSummary ? readDaySummary(scope, tally, error) : readProcesoDays(scope, tally, error);
    if (!read)
        return false;
    totals = tally.totals();
    const std::vector<DashboardTally::Ranked> byAbsences = tally.top(false, limit);
    const std::vector<DashboardTally::Ranked> byLate = tally.top(true, limit);
    // If nobody was ranked, no name lookup is needed.
    if (byAbsences.empty() && byLate.empty())
        return true;

    // The names of the few ranked.
    QStringList marks;
    QVariantList cards;
    // One placeholder per ranked card across both lists. A card in both lists is bound twice.
    for (const std::vector<DashboardTally::Ranked>* list : {&byAbsences, &byLate})
        for (const DashboardTally::Ranked& r : *list) {
            marks << QStringLiteral("?");
            cards << QString::fromUtf8(r.card);
        }
    QSqlQuery q(m_db);
    if (!run(q,
             QStringLiteral("SELECT E.ID, E.ID2, E.") + Dialect::of(m_db).id(QStringLiteral("Full")) +
                 QStringLiteral(
                     ", D.Name FROM Emplea E LEFT OUTER JOIN Dep D ON D.ID = E.DepID WHERE E.ID IN (") +
                 marks.join(QLatin1Char(',')) + QLatin1Char(')'),
             cards, error))
        return false;
    QHash<QString, EmployeeRank> named;
    while (q.next())
        named.insert(q.value(0).toString(), rankedEmployee(q));
    const auto fill = [&](const std::vector<DashboardTally::Ranked>& order, QList<EmployeeRank>& out) {
        for (const DashboardTally::Ranked& ranked : order) {
            // A card missing from Emplea still appears, under its trimmed card with empty name
            // fields.
            EmployeeRank r = named.value(QString::fromUtf8(ranked.card));
            if (r.card.isEmpty())
                r.card = QString::fromUtf8(ranked.card).trimmed();
            r.value = ranked.value;
            r.lastDay = QDate::fromJulianDay(ranked.lastJd);
            out.append(r);
        }
    };
    fill(byAbsences, absences);
    fill(byLate, late);
    return true;
}

// Maps department ID to trimmed name, for one division.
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
             // Each employee's last day is the end of his stretch of the key: one look each, where
             // the maximum over the join read every analysed day of the division.
             QStringLiteral(
                 "SELECT MAX((SELECT MAX(P.ProcDay) FROM Proceso P WHERE P.ID = E.ID)) FROM Emplea E "
                 "WHERE E.Emp = ?"),
             {division}, error))
        return false;
    // No employees, no analysed days, or a date the dialect cannot read all leave `out` empty.
    if (q.next() && !q.value(0).isNull()) {
        const QDate d = Dialect::toDate(q.value(0));
        if (d.isValid())
            out = d;
    }
    return true;
}

} // namespace marcora::storage::queries
