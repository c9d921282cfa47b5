#include "reportdata.h"

#include "core/cardnumbers.h"
#include "storage/database.h"
#include "storage/dbaccess.h"
#include "storage/dialect.h"
#include "storage/queries/reportqueries.h"

#include <QSqlError>
#include <QSqlRecord>

namespace marcora::reports {

using storage::Dialect;
namespace ReportQueries = storage::queries::ReportQueries;

namespace {

QString str(const QSqlRecord& r, const char* name)
{
    return r.value(QLatin1String(name)).toString().trimmed();
}

int intOf(const QSqlRecord& r, const char* name)
{
    return qRound(r.value(QLatin1String(name)).toDouble());
}

std::optional<int> timeOf(const QSqlRecord& r, const char* name)
{
    return Dialect::toTime(r.value(QLatin1String(name)));
}

} // namespace

DayRow DayRow::fromRecord(const QSqlRecord& r)
{
    DayRow d;
    d.procDay = Dialect::toDate(r.value(QStringLiteral("ProcDay")));
    d.dayType = intOf(r, "DayType");
    d.horType = intOf(r, "HorType");
    d.eWorked = Dialect::toBool(r.value(QStringLiteral("EWorked")));
    d.extra = Dialect::toBool(r.value(QStringLiteral("Extra")));
    d.ent = timeOf(r, "Ent");
    d.sal = timeOf(r, "Sal");
    d.mSal = timeOf(r, "MSal");
    d.mEnt = timeOf(r, "MEnt");
    d.mMade = timeOf(r, "MMade");
    d.toWork = timeOf(r, "ToWork");
    d.worked = timeOf(r, "Worked");
    d.hoursAut = timeOf(r, "HoursAut");
    d.extraMade = timeOf(r, "ExtraMade");
    d.extraAut = timeOf(r, "ExtraAut");
    d.tDelay = timeOf(r, "TDelay");
    d.tEarly = timeOf(r, "TEarly");
    d.hoursAutAdj = r.value(QStringLiteral("HoursAutAdj")).toDouble();
    d.extraAutAdj = r.value(QStringLiteral("ExtraAutAdj")).toDouble();
    d.delayed = Dialect::toBool(r.value(QStringLiteral("Delayed")));
    d.iDelay = intOf(r, "IDelay");
    d.aDelay = Dialect::toBool(r.value(QStringLiteral("ADelay")));
    d.earlier = Dialect::toBool(r.value(QStringLiteral("Earlier")));
    d.iEarly = intOf(r, "IEarly");
    d.aEarly = Dialect::toBool(r.value(QStringLiteral("AEarly")));
    d.perm = intOf(r, "Perm");
    d.namePerm = str(r, "NamePerm");
    d.msgStat = intOf(r, "MsgStat");
    d.message = r.value(QStringLiteral("Message")).toString();
    d.cTotalEv = intOf(r, "CTotalEv");
    d.tTotalEv = intOf(r, "TTotalEv");
    d.showTimes = Dialect::toBool(r.value(QStringLiteral("ShowTimes")));
    d.dayTypeExt = str(r, "DayTypeExt");
    return d;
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
    m_dayQuery.bindValue(0, card);
    m_dayQuery.bindValue(1, Dialect::date(sel.firstDate));
    if (!m_daySingle)
        m_dayQuery.bindValue(2, Dialect::date(sel.lastDate));
    if (!m_dayQuery.exec()) {
        m_prompter.error(QStringLiteral("Error: ") + storage::DbAccess::errorText(m_dayQuery));
        return false;
    }
    while (m_dayQuery.next())
        out.append(DayRow::fromRecord(m_dayQuery.record()));
    m_dayQuery.finish();
    return true;
}

} // namespace marcora::reports
