#pragma once

#include "scheduleproblem.h"
#include "schedulerecord.h"

#include <QDate>
#include <QString>

namespace marcora::catalogs {

// What the overtime window editor (type 4) holds, as typed.
struct OvertimeForm
{
    QString name;
    QDate from;
    QDate to;
    bool ant = false;
    bool desp = false;
    bool meal = false;
    bool fest = false;
    bool minOn = false;
    bool maxOn = false;
    QString minText;
    QString maxText;

    // Both dates today, nothing authorised, no limits.
    static OvertimeForm defaults(const QDate& today);
    static OvertimeForm fromRecord(const ScheduleRecord& rec, const QDate& today);
    ScheduleProblem validate() const;
    void applyTo(ScheduleRecord& rec) const;
};

} // namespace marcora::catalogs
