/*
 * Reads the rows the reports need: a division's name and description, a department's name, the
 * selected employees and one employee's daily Proceso results. Employee rows are read by column
 * name and given their card and payroll display forms. Day rows are read by position, with the
 * positions found once per executed statement from the column names Proceso declares. The day
 * statement is prepared once per ReportData and rebuilt only when the selection switches between
 * one day and a date range, so a report looping over employees reuses it.
 */
#include "reportdata.h"

#include "core/cardnumbers.h"
#include "storage/database.h"
#include "storage/dbaccess.h"
#include "storage/dialect.h"
#include "storage/queries/reportqueries.h"
#include "storage/tables/proceso.h"

#include <QSqlError>
#include <QSqlRecord>
#include <array>

namespace marcora::reports {

using storage::Dialect;
namespace ReportQueries = storage::queries::ReportQueries;

namespace {

QString str(const QSqlRecord& r, const char* name)
{
    // Values are trimmed, and a null or absent column gives an empty string.
    return r.value(QLatin1String(name)).toString().trimmed();
}

int intOf(const QSqlRecord& r, const char* name)
{
    // Read as a double and rounded, so a count stored as a real becomes an int (2.5 gives 3) and
    // null gives 0.
    return qRound(r.value(QLatin1String(name)).toDouble());
}

using Proceso = storage::tables::ProcesoRow;

// Where each Proceso column sits in a statement's rows, in the columns' declared order; -1 when
// the statement lacks it.
using Columns = std::array<int, storage::tables::proceso::kColumnCount>;

// A row of a statement over Proceso, read by place.
struct IndexedRow
{
    // Holds references only, so it is valid while the query and position array it was built from
    // live; appendAll makes one per row.
    const QSqlQuery& q;
    const Columns& at;
};

// A Proceso column of the row by its member.
template <auto Member> QVariant column(const IndexedRow& r)
{
    // fieldIndex gives the member's place among Proceso's declared columns, and the array maps
    // that to the statement's column. A column the statement lacks reads as a null QVariant, so it
    // takes the same defaults as a stored null.
    const int at = r.at[storage::tables::fieldIndex<Member>(storage::tables::proceso::kColumns)];
    return at < 0 ? QVariant() : r.q.value(at);
}

template <auto Member> std::optional<int> timeOf(const IndexedRow& r)
{
    // The static_assert keeps the template from compiling for a member that is not a time column;
    // flagOf does the same for booleans.
    static_assert(storage::tables::proceso::column<Member>().type.kind == storage::tables::SqlKind::Time);
    return Dialect::toTime(column<Member>(r));
}

// Counts and kinds, and the forgiven minutes stored as reals, as whole numbers; null is 0.
template <auto Member> int intOf(const IndexedRow& r)
{
    return qRound(column<Member>(r).toDouble());
}

template <auto Member> bool flagOf(const IndexedRow& r)
{
    static_assert(storage::tables::proceso::column<Member>().type.kind == storage::tables::SqlKind::Boolean);
    return Dialect::toBool(column<Member>(r));
}

DayRow dayOf(const IndexedRow& r)
{
    DayRow d;
    d.procDay = Dialect::toDate(column<&Proceso::ProcDay>(r));
    d.dayType = core::fromInt<core::DayType>(intOf<&Proceso::DayType>(r));
    d.horType = core::fromInt<core::ScheduleKind>(intOf<&Proceso::HorType>(r));
    d.eWorked = flagOf<&Proceso::EWorked>(r);
    d.extra = flagOf<&Proceso::Extra>(r);
    d.ent = timeOf<&Proceso::Ent>(r);
    d.sal = timeOf<&Proceso::Sal>(r);
    d.mSal = timeOf<&Proceso::MSal>(r);
    d.mEnt = timeOf<&Proceso::MEnt>(r);
    d.mMade = timeOf<&Proceso::MMade>(r);
    d.toWork = timeOf<&Proceso::ToWork>(r);
    d.worked = timeOf<&Proceso::Worked>(r);
    d.hoursAut = timeOf<&Proceso::HoursAut>(r);
    d.extraMade = timeOf<&Proceso::ExtraMade>(r);
    d.extraAut = timeOf<&Proceso::ExtraAut>(r);
    d.tDelay = timeOf<&Proceso::TDelay>(r);
    d.tEarly = timeOf<&Proceso::TEarly>(r);
    d.hoursAutAdj = column<&Proceso::HoursAutAdj>(r).toDouble();
    d.extraAutAdj = column<&Proceso::ExtraAutAdj>(r).toDouble();
    d.delayed = flagOf<&Proceso::Delayed>(r);
    d.iDelay = intOf<&Proceso::IDelay>(r);
    d.aDelay = flagOf<&Proceso::ADelay>(r);
    d.earlier = flagOf<&Proceso::Earlier>(r);
    d.iEarly = intOf<&Proceso::IEarly>(r);
    d.aEarly = flagOf<&Proceso::AEarly>(r);
    d.perm = core::fromInt<core::PermitKind>(intOf<&Proceso::Perm>(r));
    d.namePerm = column<&Proceso::NamePerm>(r).toString().trimmed();
    d.msgStat = intOf<&Proceso::MsgStat>(r);
    d.message = column<&Proceso::Message>(r).toString();
    d.cTotalEv = intOf<&Proceso::CTotalEv>(r);
    d.tTotalEv = intOf<&Proceso::TTotalEv>(r);
    d.showTimes = flagOf<&Proceso::ShowTimes>(r);
    d.dayTypeExt = column<&Proceso::DayTypeExt>(r).toString().trimmed();
    return d;
}

} // namespace

void DayRow::appendAll(QSqlQuery& q, QList<DayRow>& out)
{
    // An executed statement's record names its columns before the first row.
    const QSqlRecord header = q.record();
    const QStringList& names = storage::tables::proceso::columnNames();
    Columns at;
    for (size_t i = 0; i < at.size(); ++i)
        at[i] = header.indexOf(names.at(qsizetype(i)));
    // Rows are appended, not replaced; days() clears the list before calling.
    while (q.next())
        out.append(dayOf(IndexedRow{q, at}));
}

ReportData::ReportData(const core::Settings& settings, core::Prompter& prompter)
    : m_settings(settings), m_prompter(prompter)
{
}

EmployeeRow ReportData::employeeFromRecord(const QSqlRecord& r, const core::Settings& settings)
{
    EmployeeRow e;
    e.id = str(r, "ID");
    e.id2 = str(r, "ID2");
    e.name = str(r, "Name");
    e.pat = str(r, "Pat");
    e.mat = str(r, "Mat");
    e.full = str(r, "Full");
    e.depName = str(r, "DepName");
    e.normal = intOf(r, "Normal");
    e.iid = core::FormatCardNumber(e.id, settings);
    e.iid2 = core::FormatPayrollNumber(e.id2, settings);
    return e;
}

bool ReportData::loadDivision(ReportSelection& sel)
{
    const storage::queries::Statement st = ReportQueries::divisionNames(sel.division);
    QSqlQuery q;
    if (!storage::DbAccess::openQuery(m_prompter, q, st.sql, st.values))
        return false;
    // A missing division is not an error: both names become empty and the call still succeeds.
    if (q.next()) {
        sel.divisionFullName = q.value(0).toString().trimmed();
        sel.divisionDesc = q.value(1).toString().trimmed();
    } else {
        sel.divisionFullName.clear();
        sel.divisionDesc.clear();
    }
    return true;
}

bool ReportData::departmentName(int division, const QString& depId, QString& name)
{
    name.clear();
    bool ok = false;
    const int id = depId.toInt(&ok);
    // An id that is not a number, or is negative, gives an empty name and true without querying.
    if (!ok || id < 0)
        return true;
    const storage::queries::Statement st = ReportQueries::departmentName(id, division);
    QSqlQuery q;
    if (!storage::DbAccess::openQuery(m_prompter, q, st.sql, st.values))
        return false;
    if (q.next())
        name = q.value(0).toString().trimmed();
    return true;
}

bool ReportData::employees(const ReportSelection& sel, QList<EmployeeRow>& out,
                           storage::queries::EmployeeOrder order)
{
    out.clear();
    const storage::queries::Statement st = ReportQueries::employees(sel.employeeScope(), order);
    QSqlQuery q;
    if (!storage::DbAccess::openQuery(m_prompter, q, st.sql, st.values))
        return false;
    while (q.next())
        out.append(employeeFromRecord(q.record(), m_settings));
    return true;
}

bool ReportData::days(const ReportSelection& sel, const QString& card, QList<DayRow>& out)
{
    out.clear();
    // The statement is rebuilt on the first call and whenever singleDay() differs from the form it
    // was prepared in, since the single-day form binds two values and the range form three. If
    // prepare fails, m_dayPrepared stays false, so the next call prepares again.
    if (!m_dayPrepared || m_daySingle != sel.singleDay()) {
        m_dayQuery = QSqlQuery(storage::Database::connection());
        m_dayQuery.setForwardOnly(true);
        m_daySingle = sel.singleDay();
        if (!m_dayQuery.prepare(ReportQueries::employeeDays(m_daySingle))) {
            m_prompter.error(QStringLiteral("Error: ") + storage::DbAccess::errorText(m_dayQuery));
            return false;
        }
        m_dayPrepared = true;
    }
    // Positional binds: card, then the first date, then the last date only in the range form.
    m_dayQuery.bindValue(0, card);
    m_dayQuery.bindValue(1, Dialect::date(sel.firstDate));
    if (!m_daySingle)
        m_dayQuery.bindValue(2, Dialect::date(sel.lastDate));
    if (!m_dayQuery.exec()) {
        m_prompter.error(QStringLiteral("Error: ") + storage::DbAccess::errorText(m_dayQuery));
        return false;
    }
    DayRow::appendAll(m_dayQuery, out);
    // finish() releases the active result so the same prepared statement can run again for the
    // next employee.
    m_dayQuery.finish();
    return true;
}

} // namespace marcora::reports
