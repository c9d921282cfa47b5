#pragma once

#include "reportselection.h"

#include "core/domainkinds.h"
#include "core/prompter.h"
#include "core/settings.h"

#include <QDate>
#include <QList>
#include <QSqlQuery>
#include <QString>
#include <optional>

class QSqlRecord;

namespace marcora::reports {

// An employee row of the report query, with the two display fields.
struct EmployeeRow
{
    QString id;
    QString id2;
    QString name;
    QString pat;
    QString mat;
    QString full;
    QString depName;
    int normal = 0;
    QString iid;  // card in the display format
    QString iid2; // payroll number as shown
};

// A Proceso row as the reports read it: null flags read false, null counts 0, null times stay null.
struct DayRow
{
    QDate procDay;
    // Null reads as not calculated, no schedule and no permit; a number outside its list as nothing.
    std::optional<core::DayType> dayType = core::DayType::NotCalculated;
    std::optional<core::ScheduleKind> horType = core::ScheduleKind::None;
    bool eWorked = false;
    bool extra = false;
    std::optional<int> ent, sal, mSal, mEnt, mMade;
    std::optional<int> toWork, worked, hoursAut, extraMade, extraAut, tDelay, tEarly;
    double hoursAutAdj = 0;
    double extraAutAdj = 0;
    bool delayed = false;
    int iDelay = 0;
    bool aDelay = false;
    bool earlier = false;
    int iEarly = 0;
    bool aEarly = false;
    std::optional<core::PermitKind> perm = core::PermitKind::None;
    QString namePerm;
    int msgStat = 0;
    QString message;
    int cTotalEv = 0;
    int tTotalEv = 0;
    bool showTimes = false;
    QString dayTypeExt;

    // Every row of an executed statement over Proceso. The place of each column is found once
    // from the statement's columns and each row read by place: looking columns up by name in a
    // fresh record for every value cost more than the rest of a report's reading.
    static void appendAll(QSqlQuery& q, QList<DayRow>& out);
};

// The reports' reads, every value bound as a parameter. Failures show "Error: " + text through
// the prompter (Retry/Cancel where the database helpers offer it) and give false.
class ReportData
{
public:
    ReportData(const core::Settings& settings, core::Prompter& prompter);

    // Fills the division's full name and description.
    bool loadDivision(ReportSelection& sel);
    // Name of a department of the division; empty when there is none.
    bool departmentName(int division, const QString& depId, QString& name);

    // The employees of the selection in the given order.
    bool employees(const ReportSelection& sel, QList<EmployeeRow>& out,
                   storage::queries::EmployeeOrder order = storage::queries::EmployeeOrder::Card);
    // The day results of one employee inside the selection's dates, in date order.
    bool days(const ReportSelection& sel, const QString& card, QList<DayRow>& out);

    static EmployeeRow employeeFromRecord(const QSqlRecord& r, const core::Settings& settings);

private:
    const core::Settings& m_settings;
    core::Prompter& m_prompter;
    QSqlQuery m_dayQuery;
    bool m_dayPrepared = false;
    bool m_daySingle = false;
};

} // namespace marcora::reports
