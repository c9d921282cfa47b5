#pragma once

#include <QDate>
#include <QString>
#include <QVector>
#include <optional>

namespace marcora::analysis {

// The message a day step leaves for the log: level 0 none, 1 message, 2 warning, 3 error.
struct PendingMessage
{
    int level = 0;
    QString source;
    QString text;
};

// The result of analysing one employee-day, written as one Proceso row. Times are seconds from
// midnight of the analysed date (the next day counts from 86400); durations are seconds.
struct DayRecord
{
    QString ID;
    QDate ProcDay;
    int DayType = 0;
    QString DayName;
    int HorType = 0;
    int CTotalEv = 0;
    int TTotalEv = 0;
    QVector<int> Events;
    bool EWorked = false;
    bool ShowTimes = true;
    std::optional<int> Ent;
    std::optional<int> Sal;
    std::optional<int> MSal;
    std::optional<int> MEnt;
    int MMade = 0;
    int ToWork = 0;
    int Worked = 0;
    int HoursAut = 0;
    double HoursAutAdj = 0;
    int ExtraMade = 0;
    int ExtraAut = 0;
    double ExtraAutAdj = 0;
    bool Extra = false;
    bool Delayed = false;
    int TDelay = 0;
    bool ADelay = false;
    int IDelay = 0;
    bool Earlier = false;
    int TEarly = 0;
    bool AEarly = false;
    int IEarly = 0;
    int Perm = 0;
    QString NamePerm;
    int MsgStat = 0;
    QString Message; // the day's level 1 and 2 texts, joined by CR LF
    QString DayTypeExt;
    bool OptDay = false;
    bool InExtra = false;
    PendingMessage pending;

    // Back to the initial values for a new day.
    void reset(const QString& card, const QDate& date);

    // The pending text replaced by `text` at `level`.
    void setMessage(int level, const QString& text);
    // `note` added to the pending text (after CR LF when there is text already).
    void appendMessage(int level, const QString& note);
};

} // namespace marcora::analysis
