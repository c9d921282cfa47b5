#pragma once

#include "analysis/analyzeday.h"

#include <QStringList>

namespace marcora::test {

// Small schedules and a one-line way to describe an employee-day, for tables of cases.
//
// Schedules: "normal" Mon-Fri 09:00-18:00, meal 14:00-15:00, tolerance and meal tolerance 10 min,
// MissES 1, MissEX 4, MissRE 1; "night" extended Mon-Fri 22:00 to 06:00 next day with a break
// 02:00-02:30 next day, capture range 20:00 to 08:00 next day on every weekday; "nightlen" the same
// with the break given as a length of 0:30; "hours" by hours, 8:00 Mon-Fri, MissHR 1.
//
// Punches: "09:05 14:00 15:00 18:00"; "+06:00" is on the next day; "17:00#7" has function 7.
// Options: PrivEnt PrivSal PrivCheck PrivRepon Perm=N Opc Hor Holiday Holiday! NoMeal
// MissES=N MissEX=N MissRE=N MissHR=N|- ExtraAnt ExtraDesp ExtraMeal ExtraFest ExtraMin=H:MM
// ExtraMax=H:MM (any of these opens an overtime window) Rounding=N Proxim=S Precision=N
// NoSchedule Type=N NoRange.
struct DayOutcome
{
    bool saved = false;
    analysis::DayRecord record;
    QStringList lines;
    // The same day analysed again with a trace; tracing must not change the outcome.
    analysis::DayTrace trace;
    QString traceDisagrees; // the fields that differ, empty when none
};

analysis::Schedule fixtureSchedule(const QString& name);
DayOutcome runDay(const QString& schedule, const QDate& date, const QString& punches, const QString& options);

// "H:MM" or "H:MM:SS", "+" in front for the next day; -1 when not a time.
int parseTime(QString text);

// Checks "Field=value ..." against the record; returns the mismatches, empty when all agree.
// Times "H:MM[:SS]" ("+" next day, "-" not set), flags 0/1, numbers, Events=a,b,c.
QString mismatches(const analysis::DayRecord& record, const QString& expect);

} // namespace marcora::test
