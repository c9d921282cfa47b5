/*
 * Runs one employee-day through the DayAnalyzer steps in a fixed order, sending the record's
 * pending message to the log after each step. analyzeDay stops at the first step that returns
 * false: it raises the pending message to level 3 under that step's label, and the caller must not
 * save the row. traceDay runs the same analysis with a DayTrace. It then applies
 * applyDecimalCorrections, which touches only HoursAutAdj and ExtraAutAdj, and adds readable
 * result notes.
 */
#include "analyzeday.h"

#include "decimalhours.h"

namespace marcora::analysis {

bool analyzeDay(const AnalysisSettings& settings, const DayInputs& in, DayRecord& r, MessageLog& log,
                DayTrace* trace)
{
    // The reset comes first so that nothing from the previously analysed day stays in the record.
    // A missing employee gives an empty card.
    r.reset(in.employee ? in.employee->ID : QString(), in.date);
    DayAnalyzer a(settings, in, r, trace);

    // DayAnalyzer::fail has left its text in pending.text. The trace gets "label: text", or just
    // the label when fail was called with an empty text.
    const auto abandon = [&](const QString& label) {
        if (trace)
            trace->failure = r.pending.text.isEmpty() ? label : label + QStringLiteral(": ") + r.pending.text;
        r.pending.level = 3;
        r.pending.source = label;
        log.process(r);
        return false;
    };

    struct Step
    {
        bool (DayAnalyzer::*run)();
        const char* label;
    };
    // The order matters. GetInhabil reads the schedule that GetHabil chose, GetEvents reads
    // HorType, and analyze relies on DayType, Perm, InExtra and the kept events all being set.
    static const Step steps[] = {
        {&DayAnalyzer::GetHabil, "Horarios"},          {&DayAnalyzer::GetInhabil, "Días Festivos"},
        {&DayAnalyzer::GetPermiso, "Permisos"},        {&DayAnalyzer::GetExtra, "Tiempo Extra"},
        {&DayAnalyzer::GetEvents, "Eventos de reloj"},
    };
    for (const Step& step : steps) {
        if (!(a.*step.run)())
            return abandon(QString::fromUtf8(step.label));
        // The log is fed after each step, so a message raised by an earlier step is still logged
        // when a later step fails.
        log.process(r);
    }
    if (!a.analyze())
        return abandon(a.failureLabel());
    log.process(r);
    return true;
}

namespace {

// Turns a day-type letter into the word used in the trace. Any other code is returned unchanged.
QString dayTypeExtText(const QString& code)
{
    if (code == QLatin1String("A"))
        return QStringLiteral("asistencia");
    if (code == QLatin1String("F"))
        return QStringLiteral("falta");
    if (code == QLatin1String("D"))
        return QStringLiteral("descanso");
    if (code == QLatin1String("?"))
        return QStringLiteral("sin cálculo");
    if (code == QLatin1String("S"))
        return QStringLiteral("permiso sin goce de sueldo");
    if (code == QLatin1String("P"))
        return QStringLiteral("permiso con goce de sueldo");
    if (code == QLatin1String("I"))
        return QStringLiteral("incapacidad");
    if (code == QLatin1String("V"))
        return QStringLiteral("vacaciones");
    return code;
}

} // namespace

bool traceDay(const AnalysisSettings& settings, const DayInputs& in, DayRecord& r, MessageLog& log,
              DayTrace& trace)
{
    // Cleared so that a reused trace holds only this day.
    trace = DayTrace();
    trace.card = in.employee ? in.employee->ID : QString();
    trace.date = in.date;
    trace.saved = analyzeDay(settings, in, r, log, &trace);
    // Corrections are applied only to a day that will be saved. A failed day keeps the values the
    // analysis left, and the trace still records them.
    if (trace.saved)
        applyDecimalCorrections(r, settings.decimalPrecision);
    trace.result = r;
    if (!trace.saved)
        return false;
    trace.note(TracePhase::Result,
               QStringLiteral("Día %1 (%2)%3.")
                   .arg(r.DayTypeExt, dayTypeExtText(r.DayTypeExt),
                        r.EWorked ? QStringLiteral(", laborado") : QStringLiteral(", no laborado")));
    if (r.EWorked)
        trace.note(
            TracePhase::Result,
            QStringLiteral("Tiempo a laborar %1, laborado %2, horas autorizadas %3, tiempo extra hecho %4, "
                           "autorizado %5.")
                .arg(durationText(r.ToWork), durationText(r.Worked), durationText(r.HoursAut),
                     durationText(r.ExtraMade), durationText(r.ExtraAut)));
    // The record's messages are joined with CRLF. Each non-empty line becomes its own trace note.
    for (const QString& line : r.Message.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts))
        trace.note(TracePhase::Result, QStringLiteral("Mensaje: ") + line.trimmed());
    return true;
}

void applyDecimalCorrections(DayRecord& r, int precision)
{
    // Corrections apply only to a worked day with a delay or early exit, outside temporary leave
    // and hours schedules. For example, if ToWork, HoursAut and an unforgiven delay come out as
    // 800, 750 and 50 hundredths, HoursAutAdj = (800 − (750 + 50)) / 100 = 0.
    if (r.EWorked && (r.Delayed || r.Earlier) && r.Perm != core::PermitKind::TemporaryLeave &&
        r.HorType != core::ScheduleKind::Hours) {
        // A forgiven delay or early exit is already inside HoursAut; counting it again would
        // print the forgiven time as missing.
        const int delay = r.Delayed && r.IDelay == 0 ? decimalHundredths(r.TDelay, precision) : 0;
        // IDelay and IEarly are non-zero when authorisedHours already added that time back, so
        // only a delay or early exit left unforgiven counts here.
        const int early = r.Earlier && r.IEarly == 0 ? decimalHundredths(r.TEarly, precision) : 0;
        r.HoursAutAdj = (decimalHundredths(r.ToWork, precision) -
                         (decimalHundredths(r.HoursAut, precision) + delay + early)) /
                        100.0;
        r.ExtraAutAdj = 0;
    } else if (r.EWorked &&
               (r.Perm == core::PermitKind::TemporaryLeave || r.HorType == core::ScheduleKind::Hours)) {
        // computed by the analysis
    } else {
        // A day not worked, or worked without delay or early exit, carries no correction.
        r.HoursAutAdj = 0;
        r.ExtraAutAdj = 0;
    }
}

} // namespace marcora::analysis
