#pragma once

#include "dayrecord.h"

#include <QDate>
#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <QVector>
#include <optional>

namespace marcora::analysis {

// The parts of a day's analysis an explanation is told in, in the order they run.
enum class TracePhase {
    Schedule,
    Context,
    Punches,
    Expected,
    Policy,
    Times,
    Lateness,
    Authorised,
    Overtime,
    Result
};

// What became of one punch read for the day.
enum class PunchFate {
    Kept,        // one of the day's punches
    Repeated,    // within the event distance of the punch before it
    Function,    // a function punch between others, passed over
    BeforeRange, // before the capture range, or on the day before
    AfterRange,  // after the capture range, or on the day after
    Discarded,   // taken, then left out by the policy for too many or odd punches
};

struct TracedPunch
{
    QDate date;
    int time = 0;     // as stored, seconds from its own midnight
    int function = 0; // 0 or 1 for a plain punch
    int position = 0; // on the day's axis: seconds from the analysed date's midnight, rounded when read
    bool rounded = false;
    PunchFate fate = PunchFate::Kept;
    QString reason; // why it was not kept
};

// A stretch of the day's axis, for the timeline.
struct TraceSpan
{
    enum class Kind { Schedule, Meal, CaptureRange, Worked, Delay, Early, BeforeEntry, AfterExit };
    Kind kind = Kind::Schedule;
    int from = 0;
    int to = 0;
    QString label;
};

struct TraceNote
{
    TracePhase phase = TracePhase::Schedule;
    QString text;
};

// Everything a day's analysis saw and decided, filled when one is handed to the analyser. The
// notes are Spanish sentences; the punches and spans are what a timeline is drawn from.
class DayTrace
{
public:
    void note(TracePhase phase, const QString& text) { notes.append({phase, text}); }
    void span(TraceSpan::Kind kind, int from, int to, const QString& label = QString())
    {
        spans.append({kind, from, to, label});
    }
    // The punch taken as the day's event `index` (its position in Events) left out by a policy.
    void discardEvent(int index, const QString& reason);

    QString card;
    QString shownCard; // the card as the user sees it (the settings' digits); empty: card
    QString employeeName;
    QDate date;
    QString scheduleName; // empty without a schedule
    int scheduleId = 0;
    QString analysis; // "Horario Normal", "Horario Extendido", "Horario Por Horas", ...
    QVector<TracedPunch> punches;
    QVector<int> eventPunch; // for every entry of Events, its index in punches
    QVector<TraceNote> notes;
    QVector<TraceSpan> spans;
    bool saved = false;
    QString failure; // the error that kept the day from being saved
    DayRecord result;

    // The end of the axis: a day, or two when anything reaches the next day.
    int axisEnd() const;
};

QString phaseTitle(TracePhase phase);
QString fateText(PunchFate fate);
// "08:05", "08:05:30", "+06:00" for the next day, "-1 23:00" for the day before.
QString axisTime(int seconds);
// A duration as "H:MM".
QString durationText(int seconds);
// "1 evento", "3 eventos": the count with the word that agrees with it.
QString countText(int n, const QString& one, const QString& many);

// A Proceso row of the record, column by column, each value as text in the form the row stores it.
struct RowField
{
    QString column;
    QString value;
};
// The column's name as a clerk reads it ("Tiempo laborado" for Worked), and the value as shown
// beside it (flags as "Sí" and "No").
QString rowFieldLabel(const QString& column);
QString rowFieldShown(const RowField& field);
QVector<RowField> rowFields(const DayRecord& record);

// The explanation as lines of text, and as a JSON object.
QStringList explanationLines(const DayTrace& trace);
QJsonObject explanationJson(const DayTrace& trace);

} // namespace marcora::analysis
