/*
 * Analyses one employee-day into a DayRecord. analyzeDay calls GetHabil, GetInhabil, GetPermiso,
 * GetExtra and GetEvents in that order to set the day context and the kept punches. Punches are in
 * seconds from midnight of the analysed date, with next-day punches counted from 86400. Then
 * analyze picks the normal, extended or hours analysis. The steps share m_rec, m_schedule and
 * m_extra. A failing step stores its text through fail and returns false, while outcomes that
 * settle the day early return Flow::Done. With a DayTrace, the steps also write notes and time
 * spans for the explanation.
 */
#include "dayanalyzer.h"

#include "daytrace.h"
#include "decimalhours.h"
#include "timeround.h"

#include <algorithm>

namespace marcora::analysis {

using core::DayType;
using core::HoursPolicy;
using core::MealPolicy;
using core::PermitKind;
using core::PunchPolicy;
using core::ScheduleKind;

namespace {

const QString kCrLf = QStringLiteral("\r\n");

// Function 0 and 1 are ordinary punches; any other value makes a function punch.
bool isFunctionPunch(const Punch& p)
{
    return p.function != 0 && p.function != 1;
}

// Position of a punch in (date, time) order, for the window bounds.
qint64 punchKey(const QDate& date, int time)
{
    // Times are seconds below 86400, so multiplying the Julian day by 100000 keeps keys ordered by
    // date first and then by time. The window search and traceOutside compare positions this way.
    return date.toJulianDay() * 100000 + time;
}

// Compares two durations by their clock minutes: 1 above, -1 below, 0 equal.
int compareMinutes(int value, int limit)
{
    const int a = minutesOf(value);
    const int b = minutesOf(limit);
    return a > b ? 1 : (a < b ? -1 : 0);
}

// Words for the explanation of a day.
QString permitText(PermitKind perm)
{
    return core::text(core::labels(perm).explanation);
}

QString policyText(std::optional<PunchPolicy> policy, bool tooMany)
{
    if (!policy)
        return QStringLiteral("ninguna regla");
    return core::text(tooMany ? core::labels(*policy).extraRule : core::labels(*policy).missingRule);
}

QString hoursPolicyText(std::optional<HoursPolicy> policy)
{
    return policy ? core::text(core::labels(*policy).rule) : QStringLiteral("ninguna regla");
}

QString expectedText(int minEvents, int fullEvents)
{
    // Gives one number when the full and minimum counts agree, otherwise "4 o 2", with the full
    // count first.
    return fullEvents == minEvents
               ? QString::number(minEvents)
               : QString::number(fullEvents) + QStringLiteral(" o ") + QString::number(minEvents);
}

} // namespace

DayAnalyzer::DayAnalyzer(const AnalysisSettings& settings, const DayInputs& in, DayRecord& record,
                         DayTrace* trace)
    : m_settings(settings), m_in(in), m_rec(record), m_trace(trace)
{
}

// Only stores the text. analyzeDay's abandon adds level 3 and the step's label before logging.
bool DayAnalyzer::fail(const QString& text)
{
    m_rec.pending.text = text;
    return false;
}

// ---- Day context -------------------------------------------------------------------------------

bool DayAnalyzer::GetHabil()
{
    // Both are reset before any check, so a refused schedule leaves HorType None and no schedule
    // pointer for the later steps.
    m_rec.HorType = ScheduleKind::None;
    m_schedule = nullptr;
    // A missing employee, no Normal schedule or no catalogue fails with empty text, so the log
    // line carries only the "Horarios" label.
    if (!m_in.employee || !m_in.employee->Normal || !m_in.schedules) {
        if (m_trace)
            m_trace->note(TracePhase::Schedule, QStringLiteral("El empleado no tiene horario asignado."));
        return fail(QString());
    }
    const auto it = m_in.schedules->constFind(*m_in.employee->Normal);
    if (it == m_in.schedules->constEnd()) {
        if (m_trace)
            m_trace->note(
                TracePhase::Schedule,
                QStringLiteral("El horario %1 del empleado no existe.").arg(*m_in.employee->Normal));
        return fail(QString());
    }
    // A type outside the enum, or a kind not marked working (such as an overtime window), is
    // refused as the employee's schedule.
    const std::optional<ScheduleKind> kind = core::fromInt<ScheduleKind>(it->Type);
    if (!kind || !core::labels(*kind).working) {
        if (m_trace)
            m_trace->note(TracePhase::Schedule,
                          QStringLiteral("El horario %1 «%2» no es un horario de trabajo (tipo %3).")
                              .arg(it->ID)
                              .arg(it->Name)
                              .arg(it->Type));
        return fail(QString());
    }
    m_rec.HorType = *kind;
    // Points into the caller's schedule hash. It stays valid only while DayInputs::schedules is
    // not changed during the day.
    m_schedule = &*it;
    if (m_trace) {
        m_trace->scheduleId = it->ID;
        m_trace->scheduleName = it->Name;
        m_trace->note(TracePhase::Schedule, QStringLiteral("Horario %1 «%2», %3.")
                                                .arg(it->ID)
                                                .arg(it->Name, core::text(core::labels(*kind).explanation)));
    }
    return true;
}

bool DayAnalyzer::GetInhabil()
{
    // A division holiday overrides the schedule. An obligatory one makes the day Holiday and any
    // other makes it NonWorking. Only without a holiday does the schedule's W flag make the day
    // Working, with Opc marking it optional.
    m_rec.DayType = DayType::NotCalculated;
    m_rec.OptDay = false;
    // find gives no value when the date is not a division non-working day; otherwise it gives that
    // day's obliga flag.
    const std::optional<bool> holiday = m_in.holidays ? m_in.holidays->find(m_in.date) : std::nullopt;
    if (holiday)
        m_rec.DayType = *holiday ? DayType::Holiday : DayType::NonWorking;
    // DayName is set for every day because failure messages and trace notes quote it.
    m_rec.DayName = dayPrefix(m_in.date);
    if (!holiday) {
        m_rec.DayType = DayType::NonWorking;
        if (m_schedule) {
            const ScheduleDay& day = m_schedule->day(m_in.date);
            if (day.W) {
                m_rec.DayType = DayType::Working;
                if (day.Opc)
                    m_rec.OptDay = true;
            }
        }
    }
    if (m_trace) {
        QString text;
        if (holiday)
            text = *holiday ? QStringLiteral("Día inhábil obligatorio de la división (%1).")
                            : QStringLiteral("Día inhábil no obligatorio de la división (%1).");
        else if (m_rec.DayType == DayType::Working)
            text = m_rec.OptDay
                       ? QStringLiteral("Día laborable opcional del horario (%1): si no se labora no "
                                        "se asume falta.")
                       : QStringLiteral("Día laborable del horario (%1).");
        else
            text = QStringLiteral("Día de descanso del horario (%1).");
        m_trace->note(TracePhase::Context, text.arg(m_rec.DayName));
    }
    return true;
}

bool DayAnalyzer::GetPermiso()
{
    m_rec.Perm = PermitKind::None;
    m_rec.NamePerm = QStringLiteral("(Sin Nombre)");
    const Permit* found = nullptr;
    // The first permit whose inclusive date range covers the day wins; permits with an invalid
    // bound are skipped. A permit without a type keeps None, and one without a name keeps "(Sin
    // Nombre)".
    for (const Permit& p : m_in.permits) {
        if (!p.PrFrom.isValid() || !p.PrTo.isValid())
            continue;
        if (p.PrFrom <= m_in.date && m_in.date <= p.PrTo) {
            // A type outside the list (hand-made data) is no type at all.
            if (p.Type)
                m_rec.Perm = core::fromInt<PermitKind>(*p.Type).value_or(PermitKind::None);
            if (p.Name)
                m_rec.NamePerm = *p.Name;
            found = &p;
            break;
        }
    }
    if (m_trace) {
        if (found)
            m_trace->note(TracePhase::Context,
                          QStringLiteral("Permiso «%1» del %2 al %3: %4.")
                              .arg(m_rec.NamePerm, found->PrFrom.toString(QStringLiteral("dd/MM/yyyy")),
                                   found->PrTo.toString(QStringLiteral("dd/MM/yyyy")),
                                   permitText(m_rec.Perm)));
        else
            m_trace->note(TracePhase::Context, QStringLiteral("Sin permiso este día."));
    }
    return true;
}

bool DayAnalyzer::GetExtra()
{
    m_rec.InExtra = false;
    m_rec.ExtraMade = 0;
    m_rec.ExtraAut = 0;
    m_extra = nullptr;
    if (m_trace)
        traceEmployee();
    // An Extra value of 0 counts as no window at all. A missing window is not a failure, and the
    // day goes on without overtime.
    if (!m_in.employee || !m_in.employee->Extra || *m_in.employee->Extra == 0 || !m_in.schedules) {
        if (m_trace)
            m_trace->note(TracePhase::Context, QStringLiteral("Sin ventana de tiempo extra."));
        return true;
    }
    const auto it = m_in.schedules->constFind(*m_in.employee->Extra);
    if (it == m_in.schedules->constEnd()) {
        if (m_trace)
            m_trace->note(
                TracePhase::Context,
                QStringLiteral("La ventana de tiempo extra %1 no existe.").arg(*m_in.employee->Extra));
        return true;
    }
    // Both dates must be valid and bracket the day inclusively. Otherwise InExtra stays false, and
    // overtime and hoursOvertime return without computing any extra time.
    if (it->HoFrom.isValid() && it->HoTo.isValid() && it->HoFrom <= m_in.date && it->HoTo >= m_in.date) {
        m_rec.InExtra = true;
        m_extra = &*it;
    }
    if (m_trace)
        traceExtraWindow(*it);
    return true;
}

void DayAnalyzer::traceEmployee() const
{
    if (!m_in.employee)
        return;
    const Employee& e = *m_in.employee;
    QStringList p;
    if (e.PrivEnt)
        p << QStringLiteral("entrada (no se descuentan retardos)");
    if (e.PrivSal)
        p << QStringLiteral("salida (no se descuentan salidas anticipadas)");
    if (e.PrivCheck)
        p << QStringLiteral("asistir (con eventos incompletos se asume jornada completa)");
    if (e.PrivRepon)
        p << QStringLiteral("reponer (no se descuenta el tiempo fuera del horario)");
    m_trace->note(TracePhase::Context, p.isEmpty() ? QStringLiteral("Sin privilegios.")
                                                   : QStringLiteral("Privilegios: ") +
                                                         p.join(QStringLiteral(", ")) + QLatin1Char('.'));
}

void DayAnalyzer::traceExtraWindow(const Schedule& x) const
{
    const QString period = QStringLiteral("«%1» (%2 al %3)")
                               .arg(x.Name, x.HoFrom.toString(QStringLiteral("dd/MM/yyyy")),
                                    x.HoTo.toString(QStringLiteral("dd/MM/yyyy")));
    if (!m_extra) {
        m_trace->note(TracePhase::Context,
                      QStringLiteral("La ventana de tiempo extra %1 no cubre este día.").arg(period));
        return;
    }
    QStringList pays;
    if (x.ExtraMeal)
        pays << QStringLiteral("la comida");
    if (x.ExtraAnt)
        pays << QStringLiteral("antes de la entrada");
    if (x.ExtraDesp)
        pays << QStringLiteral("después de la salida");
    if (x.ExtraFest)
        pays << QStringLiteral("días inhábiles");
    QString text =
        QStringLiteral("Ventana de tiempo extra %1: autoriza %2")
            .arg(period, pays.isEmpty() ? QStringLiteral("nada") : pays.join(QStringLiteral(", ")));
    if (x.ExtraMin)
        text += QStringLiteral("; mínimo %1").arg(durationText(*x.ExtraMin));
    if (x.ExtraMax)
        text += QStringLiteral("; máximo %1").arg(durationText(*x.ExtraMax));
    m_trace->note(TracePhase::Context, text + QLatin1Char('.'));
}

// ---- Punches -----------------------------------------------------------------------------------

bool DayAnalyzer::GetEvents()
{
    const QDate date = m_in.date;
    QDate endDate = date;
    int fromTime = 0;
    int toTime = 86400 - 1;
    // Only extended schedules narrow the capture range. Every other kind takes the whole date,
    // from 0 to 86399 seconds.
    if (m_rec.HorType == ScheduleKind::Extended) {
        const ScheduleDay& day = m_schedule->day(date);
        if (!day.RB || !day.RE) {
            if (m_trace)
                m_trace->note(TracePhase::Punches,
                              QStringLiteral("El horario no define el rango de captura."));
            return fail(
                QStringLiteral("El horario no tiene definido el rango de captura de eventos del día ") +
                m_rec.DayName + QLatin1Char('.'));
        }
        fromTime = *day.RB;
        toTime = *day.RE;
        // For example, RB 79200, RE 21600 and RN capture from 22:00 of the date to 06:00 of the
        // next date: lo = key(date, 79200) and hi = key(date + 1, 21600).
        if (day.RN)
            endDate = date.addDays(1);
    }

    const qint64 lo = punchKey(date, fromTime);
    const qint64 hi = punchKey(endDate, toTime);
    // The binary searches need m_in.punches sorted by date and then time. The window includes
    // punches at exactly lo and exactly hi.
    const auto begin =
        std::lower_bound(m_in.punches.begin(), m_in.punches.end(), lo,
                         [](const Punch& p, qint64 k) { return punchKey(p.date, p.time) < k; });
    const auto end = std::upper_bound(begin, m_in.punches.end(), hi,
                                      [](qint64 k, const Punch& p) { return k < punchKey(p.date, p.time); });
    const std::span<const Punch> window(begin, end);

    if (m_trace) {
        // The trace's range end is measured from midnight of the analysed date. A full day gets
        // one extra second so its span reaches 86400.
        const int rangeEnd = toTime + (endDate > date ? 86400 : 0);
        m_trace->span(TraceSpan::Kind::CaptureRange, fromTime,
                      rangeEnd + (m_rec.HorType == ScheduleKind::Extended ? 0 : 1));
        m_trace->note(TracePhase::Punches,
                      (m_rec.HorType == ScheduleKind::Extended
                           ? QStringLiteral("Rango de captura de %1 a %2.")
                           : QStringLiteral("Rango de captura: el día completo, de %1 a %2."))
                          .arg(axisTime(fromTime), axisTime(rangeEnd)));
        m_trace->note(TracePhase::Punches,
                      QStringLiteral("Redondeo de eventos: %1; distancia entre eventos: %2 segundos.")
                          .arg(m_settings.rounding ? QStringLiteral("%1 minutos").arg(m_settings.rounding)
                                                   : QStringLiteral("ninguno"))
                          .arg(m_settings.proxim));
        traceOutside(lo, hi, endDate, true);
    }

    // CTotalEv counts every punch in the window, while TTotalEv later counts only the punches kept
    // after the function and closeness rules.
    m_rec.CTotalEv = int(window.size());
    m_rec.Events.clear();
    m_rec.TTotalEv = 0;
    if (window.empty()) {
        if (m_trace) {
            traceOutside(lo, hi, endDate, false);
            m_trace->note(TracePhase::Punches, QStringLiteral("No hay eventos en el rango de captura."));
        }
        return true;
    }

    // Any punch in the window marks the day as worked for now. The analysis outcomes (absence,
    // rest, not calculated) clear it again.
    m_rec.EWorked = true;
    m_rec.Events.reserve(int(window.size()));
    // A punch dated on the day after the analysed one counts from 86400, including one that the
    // rounding carried to 24:00.
    const auto placed = [&](const Punch& p) {
        // Rounding is applied before the next-day offset and before the closeness test, so both
        // use rounded times.
        int t = TimeRound(p.time, m_settings.rounding);
        if (endDate > date && p.date == endDate)
            t += 86400;
        return t;
    };
    // The trace's record of a punch of the window.
    const auto traced = [&](const Punch& p, PunchFate fate, const QString& reason) {
        m_trace->punches.append({p.date, p.time, p.function, placed(p), true, fate, reason});
        if (fate == PunchFate::Kept)
            m_trace->eventPunch.append(int(m_trace->punches.size()) - 1);
    };

    const auto raise = [&](const QString& text) {
        m_rec.pending.source = QStringLiteral("Eventos de reloj");
        m_rec.setMessage(1, text);
        if (m_trace)
            m_trace->note(TracePhase::Punches, text);
    };

    // The first punch is always kept and taken as the entry, even when it is a function punch,
    // which raises a level-1 message.
    int previous = placed(window[0]);
    m_rec.Events.append(previous);
    const bool firstHadFunction = isFunctionPunch(window[0]);
    if (m_trace)
        traced(window[0], PunchFate::Kept,
               firstHadFunction ? QStringLiteral("con función, se consideró como de entrada") : QString());
    if (firstHadFunction)
        raise(
            QStringLiteral("El primer evento ha sido encontrado con función, se consideró como de entrada."));

    const size_t count = window.size();
    for (size_t i = 1; i < count; ++i) {
        bool lastWithFunction = false;
        // A run of function punches inside the window is skipped and the next ordinary punch is
        // examined. If the run reaches the end, its last punch is taken as the exit. With
        // functions [0,0,5,5], i = 2 finds j = 4 = count, so j becomes 3: punch 2 is traced as
        // Function and punch 3 is used as the exit.
        if (isFunctionPunch(window[i])) {
            size_t j = i;
            while (j < count && isFunctionPunch(window[j]))
                ++j;
            if (j == count) {
                j = count - 1;
                lastWithFunction = true;
                raise(firstHadFunction
                          ? QStringLiteral("Tanto el primero como el último eventos han sido encontrado con "
                                           "función, \r\n   se consideraron como de entrada/salida.")
                          : QStringLiteral("El último evento ha sido encontrado con función, se consideró "
                                           "como de salida."));
            }
            if (m_trace)
                for (size_t k = i; k < j; ++k)
                    traced(window[k], PunchFate::Function,
                           QStringLiteral("evento con función %1 entre otros eventos, no se toma")
                               .arg(window[k].function));
            i = j;
        }
        const int t = placed(window[i]);
        // A punch within proxim seconds of the previous one is dropped. With proxim 60 and
        // previous 28800, a punch at 28860 is dropped because 28860 − 60 is not above 28800, while
        // one at 28861 is kept.
        const bool kept = t - m_settings.proxim > previous;
        if (kept)
            m_rec.Events.append(t);
        if (m_trace)
            traced(window[i], kept ? PunchFate::Kept : PunchFate::Repeated,
                   kept ? (lastWithFunction ? QStringLiteral("con función, se consideró como de salida")
                                            : QString())
                        : QStringLiteral("repetido: a %1 segundos o menos del evento de las %2")
                              .arg(m_settings.proxim)
                              .arg(axisTime(previous)));
        // previous moves on even for a dropped punch, so a chain of punches each within proxim of
        // the last collapses to its first.
        previous = t;
    }
    m_rec.TTotalEv = int(m_rec.Events.size());
    if (m_trace) {
        traceOutside(lo, hi, endDate, false);
        m_trace->note(
            TracePhase::Punches,
            QStringLiteral("%1 en el rango de captura, %2.")
                .arg(analysis::countText(m_rec.CTotalEv, QStringLiteral("evento"), QStringLiteral("eventos")),
                     analysis::countText(m_rec.TTotalEv, QStringLiteral("tomado"),
                                         QStringLiteral("tomados"))));
    }
    return true;
}

void DayAnalyzer::traceOutside(qint64 lo, qint64 hi, const QDate& endDate, bool before) const
{
    // The punches of the day before and the day after that the range leaves out, so the
    // explanation shows where each punch near the day went.
    const QDate date = m_in.date;
    for (const Punch& p : m_in.punches) {
        // Only punches from the day before through the day after are listed, matching the
        // explanation's three-day axis.
        if (p.date < date.addDays(-1) || p.date > date.addDays(1))
            continue;
        const qint64 key = punchKey(p.date, p.time);
        // The position is counted from midnight of the analysed date: −86400 plus the time for the
        // day before, and 86400 plus the time for the day after.
        const int position = p.time + int(date.daysTo(p.date)) * 86400;
        // GetEvents calls this once with before = true ahead of the window punches and once with
        // false after them, so the trace lists punches in time order.
        if (before && key < lo)
            m_trace->punches.append({p.date, p.time, p.function, position, false, PunchFate::BeforeRange,
                                     p.date < date ? QStringLiteral("del día anterior")
                                                   : QStringLiteral("antes del rango de captura")});
        else if (!before && key > hi)
            m_trace->punches.append({p.date, p.time, p.function, position, false, PunchFate::AfterRange,
                                     p.date > endDate ? QStringLiteral("del día siguiente")
                                                      : QStringLiteral("después del rango de captura")});
    }
}

// ---- Choosing the analysis ---------------------------------------------------------------------

ScheduleKind DayAnalyzer::scheduleKind() const
{
    // Reads the schedule's own type rather than m_rec.HorType, which HorasAnalize overwrites with
    // Hours.
    return m_schedule ? core::fromInt<ScheduleKind>(m_schedule->Type).value_or(ScheduleKind::None)
                      : ScheduleKind::None;
}

DayAnalyzer::Kind DayAnalyzer::kind() const
{
    if (!m_schedule)
        return Kind::Normal;
    // A day's Hor flag sends a normal or extended schedule to the hours analysis for that date. An
    // hours schedule always uses it.
    const bool byHours = m_schedule->day(m_in.date).Hor;
    switch (scheduleKind()) {
    case ScheduleKind::Hours:
        return Kind::Hours;
    case ScheduleKind::Extended:
        return byHours ? Kind::Hours : Kind::Extended;
    default:
        return byHours ? Kind::Hours : Kind::Normal;
    }
}

QString DayAnalyzer::failureLabel() const
{
    // The same label names the analysis in the trace and becomes the log label when analyze fails.
    const bool byHours = m_schedule && m_schedule->day(m_in.date).Hor;
    const auto& labels = core::labels(scheduleKind());
    return core::text(byHours ? labels.analysisByHours : labels.analysis);
}

bool DayAnalyzer::analyze()
{
    if (m_trace)
        m_trace->analysis = failureLabel();
    switch (kind()) {
    case Kind::Hours:
        return HorasAnalize();
    case Kind::Extended:
        return ExtendedAnalize();
    case Kind::Normal:
        break;
    }
    return NormalAnalize();
}

// ---- Outcomes ----------------------------------------------------------------------------------

QString DayAnalyzer::countText(int n, int minEvents, int fullEvents, const QString& suffix) const
{
    const QString expected = fullEvents == minEvents ? QString::number(minEvents)
                                                     : QString::number(fullEvents) + QStringLiteral(" o ") +
                                                           QString::number(minEvents);
    return QStringLiteral("Hay ") + QString::number(n) + QStringLiteral(" eventos, se esperan ") + expected +
           suffix;
}

void DayAnalyzer::absence(int level, const QString& text)
{
    m_rec.EWorked = false;
    m_rec.DayTypeExt = QStringLiteral("F");
    if (level > 0)
        m_rec.setMessage(level, text);
}

void DayAnalyzer::notCalculated(const QString& text)
{
    m_rec.EWorked = false;
    m_rec.DayTypeExt = QStringLiteral("?");
    m_rec.DayType = DayType::NotCalculated;
    m_rec.setMessage(2, text);
}

void DayAnalyzer::fullDay(bool keepTimes, const QString& text)
{
    m_rec.EWorked = true;
    m_rec.DayTypeExt = QStringLiteral("A");
    if (!keepTimes)
        m_rec.ShowTimes = false;
    m_rec.HoursAut = m_rec.ToWork;
    m_rec.setMessage(1, text);
}

void DayAnalyzer::rest()
{
    m_rec.EWorked = false;
    m_rec.DayTypeExt = QStringLiteral("D");
}

// ---- Normal and extended schedules -------------------------------------------------------------

bool DayAnalyzer::NormalAnalize()
{
    return fixedAnalize(false);
}

bool DayAnalyzer::ExtendedAnalize()
{
    return fixedAnalize(true);
}

bool DayAnalyzer::fixedAnalize(bool extended)
{
    // The source is set before any check, so a failure or message in the steps below is logged
    // under the normal or extended analysis.
    m_rec.pending.source = extended ? QStringLiteral("Análisis de Horario Extendido")
                                    : QStringLiteral("Análisis de Horario Normal");
    if (!m_schedule)
        return fail(QString());
    // Builds the day's scheduled times and meal facts once; every later step reads them from this
    // FixedDay.
    FixedDay day = fixedScheduleTimes(extended);
    expectedPunches(day);
    // A working day without entry or exit time fails here, before any outcome is written to the
    // record.
    if (!timeToWork(day))
        return false;
    if (m_trace)
        traceSchedule(day);
    // A day with no punches is settled only when it is a rest day or an optional working day. Any
    // other empty day goes on to incompleteSet, because 0 never matches the expected counts.
    if (dayWithoutPunches(day) == Flow::Done)
        return true;
    // Only a count that matches neither the minimum nor the full count goes through the permits,
    // privileges and punch policies. Continue means computing with the punches the policy left.
    if (day.n != day.minEvents && day.n != day.fullEvents && incompleteSet(day) == Flow::Done)
        return true;
    // The following steps share one Allowances. lateness fills tolDelay and mealEarly, and
    // timeOutsideSchedule fills timeAnt, timeDesp and timeMeal. authorisedHours subtracts and adds
    // them, and overtime may widen timeMeal before authorising extra time.
    takeTimes(day);
    Allowances allow;
    lateness(day, allow);
    authorisationMarks();
    timeOutsideSchedule(day, allow);
    authorisedHours(day, allow);
    overtime(day, allow);
    closeDay();
    return true;
}

DayAnalyzer::FixedDay DayAnalyzer::fixedScheduleTimes(bool extended) const
{
    const Schedule& sc = *m_schedule;
    const ScheduleDay& d = sc.day(m_in.date);
    FixedDay f;
    f.extended = extended;
    f.working = m_rec.DayType == DayType::Working;
    f.byLength = extended && d.MealHor;
    // Times from midnight of the analysed date, with the next-day flags applied.
    f.hasE = d.E.has_value();
    f.hasS = d.S.has_value();
    f.hasMS = !f.byLength && d.MS.has_value();
    f.hasME = !f.byLength && d.ME.has_value();
    f.e0 = d.E.value_or(0);
    // Only extended schedules honour the next-day flags. For example, E 79200 and S 21600 with N
    // give s0 = 108000, so before any break ToWork = 108000 − 79200 = 28800.
    f.s0 = d.S.value_or(0) + (extended && d.N ? 86400 : 0);
    f.ms0 = f.hasMS ? *d.MS + (extended && d.NMS ? 86400 : 0) : 0;
    f.me0 = f.hasME ? *d.ME + (extended && d.NME ? 86400 : 0) : 0;
    // A normal schedule needs SMeal with both break times. An extended one accepts a break length
    // (MealHor) in place of the break end.
    f.hasMeal = extended ? (sc.SMeal && d.MS && (d.ME || d.MealHor)) : (sc.SMeal && d.ME && d.MS);
    // The scheduled break: end minus start, or the length.
    f.hasB = f.byLength ? d.MS.has_value() : (f.hasMS && f.hasME);
    // With byLength, MS holds the break's length rather than a clock time, so MS 3600 is a
    // one-hour break taken at any time.
    f.b0 = f.byLength ? d.MS.value_or(0) : (f.hasB ? f.me0 - f.ms0 : 0);
    f.missES = sc.MissES ? core::fromInt<PunchPolicy>(*sc.MissES) : std::nullopt;
    f.missEX = sc.MissEX ? core::fromInt<PunchPolicy>(*sc.MissEX) : std::nullopt;
    f.missRE = sc.MissRE ? core::fromInt<MealPolicy>(*sc.MissRE) : std::nullopt;
    f.n = m_rec.TTotalEv;
    return f;
}

void DayAnalyzer::expectedPunches(FixedDay& f)
{
    DayRecord& r = m_rec;
    // A temporary absence needs two pairs; with one pair it is an ordinary day.
    if (f.n == 2 && r.Perm == PermitKind::TemporaryLeave)
        r.Perm = PermitKind::None;
    // A temporary leave needs pairs, so with only two punches Perm was cleared above and the day
    // is analysed as ordinary. Two punches are expected on a day without meal or leave.
    f.fullEvents = 2;
    f.minEvents = 2;
    // For example, with a meal and the Deduct meal policy and no leave, full is 4 and minimum is
    // 2. Two punches then skip incompleteSet, and authorisedHours deducts the break.
    if (f.hasMeal || r.Perm == PermitKind::TemporaryLeave) {
        f.fullEvents = f.minEvents = 4;
        if (f.missRE == MealPolicy::Deduct && r.Perm != PermitKind::TemporaryLeave)
            f.minEvents = 2;
    }
    // A non-working day accepts two punches and expects four only when the schedule has a meal;
    // the counts worked out above for working days are replaced.
    if (!f.working) {
        f.minEvents = 2;
        f.fullEvents = f.hasMeal ? 4 : 2;
    }
}

bool DayAnalyzer::timeToWork(const FixedDay& f)
{
    DayRecord& r = m_rec;
    if (!f.working) {
        r.ToWork = 0;
        return true;
    }
    if (!f.hasE || !f.hasS)
        return fail(QStringLiteral("El horario no tiene hora de entrada o de salida para el día ") +
                    r.DayName + QLatin1Char('.'));
    // For example, E 28800, S 64800 and a meal from 50400 to 54000 give b0 = 3600 and ToWork =
    // 36000 − 3600 = 32400.
    r.ToWork = f.s0 - f.e0 - (f.hasMeal ? f.b0 : 0);
    return true;
}

DayAnalyzer::Flow DayAnalyzer::dayWithoutPunches(const FixedDay& f)
{
    DayRecord& r = m_rec;
    // Only a day with no kept punches is decided here. A working, non-optional empty day
    // continues, so incompleteSet can apply permits, privileges and the missing-punch policy.
    if (f.n != 0)
        return Flow::Continue;
    if (!f.working) {
        rest();
        if (m_trace)
            traceResultOf(QStringLiteral("Día de descanso sin eventos: descanso."));
        return Flow::Done;
    }
    if (r.OptDay) {
        rest();
        r.DayType = DayType::NonWorking;
        r.setMessage(1, QStringLiteral("Día laborable opcional no laborado, no se asume falta."));
        if (m_trace)
            traceResultOf(r.pending.text);
        return Flow::Done;
    }
    return Flow::Continue;
}

DayAnalyzer::Flow DayAnalyzer::incompleteSet(FixedDay& f)
{
    if (incompleteByDayContext(f) == Flow::Done) {
        if (m_trace)
            traceResultOf(m_rec.pending.text);
        return Flow::Done;
    }
    const int before = f.n;
    // A count below both thresholds is too few. Any other mismatched count goes to tooManyPunches:
    // 3 punches with minimum 2 and full 4 count as too many.
    const bool tooFew = f.n < f.minEvents && f.n < f.fullEvents;
    const Flow flow = tooFew ? tooFewPunches(f) : tooManyPunches(f);
    if (m_trace) {
        const QString rule =
            tooFew ? QStringLiteral("Eventos de menos, regla %1.").arg(policyText(f.missES, false))
                   : QStringLiteral("Eventos de más, regla %1.").arg(policyText(f.missEX, true));
        m_trace->note(TracePhase::Policy, rule);
        if (!m_rec.pending.text.isEmpty())
            m_trace->note(TracePhase::Policy, m_rec.pending.text);
        else if (flow == Flow::Continue)
            m_trace->note(TracePhase::Policy,
                          f.n == 1 ? QStringLiteral("Se calcula con el único evento que hay.")
                                   : QStringLiteral("Se calcula con los %1 eventos que hay.").arg(f.n));
        if (!tooFew && f.n < before) {
            // What the policy left out: the middle punches, or those after the fourth.
            const QString why = m_rec.pending.text.section(QStringLiteral(", "), -1);
            for (int i = 0; i < before; ++i) {
                const bool firstAndLast = f.n == 2;
                // With two punches left, the middle ones were dropped and the first and last kept.
                // Otherwise the punches from index f.n on were dropped.
                const bool dropped = firstAndLast ? (i > 0 && i < before - 1) : i >= f.n;
                if (dropped)
                    m_trace->discardEvent(i, why.isEmpty() ? QStringLiteral("descartado por la regla") : why);
            }
        }
    }
    return flow;
}

DayAnalyzer::Flow DayAnalyzer::incompleteByDayContext(const FixedDay& f)
{
    DayRecord& r = m_rec;
    // GetHabil has already failed a day without employee, so one is present here.
    const Employee& emp = *m_in.employee;
    const int n = f.n;
    const PermitKind perm = r.Perm;
    // A lone punch on a rest day is noise, unless the schedule says a rest day goes on counting.
    const bool restContinues =
        f.missEX == PunchPolicy::TakeAvailable || (f.extended && f.missEX == PunchPolicy::Bravane);
    // A single punch on a rest day makes a rest day unless the extra-punch policy is
    // TakeAvailable, or Bravane on an extended schedule.
    if (!f.working && n < 2 && !restContinues) {
        rest();
        if (m_trace)
            m_trace->note(
                TracePhase::Policy,
                QStringLiteral("Día de descanso con un solo evento: descanso, el evento no se toma."));
        return Flow::Done;
    }
    // The attend privilege grants the full day for any incomplete count. Only extended schedules
    // keep the punched times shown.
    if (emp.PrivCheck) {
        fullDay(f.extended, countText(n, f.minEvents, f.fullEvents,
                                      QStringLiteral(", se aplica privilegio de asistir.")));
        return Flow::Done;
    }
    // An odd count under temporary leave ends the day here. The message is left ending in ", " and
    // the missing-punch policy appends its outcome; other policies leave the day as the earlier
    // steps set it.
    if (perm == PermitKind::TemporaryLeave && n % 2 == 1) {
        r.setMessage(1, QStringLiteral(
                            "Hay permiso de salida temporal de labores que no puede aplicarse porque hay ") +
                            QString::number(n) + QStringLiteral(" eventos, \r\nse esperan pares, "));
        // Any other policy leaves the day as the message says.
        if (f.missES)
            switch (*f.missES) {
            case PunchPolicy::MarkAbsent:
                absence(0, QString());
                r.pending.text += QStringLiteral("Se asume falta.");
                break;
            case PunchPolicy::NotCalculated:
                r.EWorked = false;
                r.DayTypeExt = QStringLiteral("?");
                r.DayType = DayType::NotCalculated;
                r.pending.text += QStringLiteral("No se hace cálculo.");
                break;
            case PunchPolicy::MarkWorked:
                r.EWorked = true;
                r.DayTypeExt = QStringLiteral("A");
                r.ShowTimes = false;
                r.HoursAut = r.ToWork;
                r.pending.text += QStringLiteral("Se asume laboró jornada completa.");
                break;
            default:
                break;
            }
        return Flow::Done;
    }
    if (n == 0 && perm == PermitKind::UnpaidLeave) {
        r.EWorked = false;
        r.DayTypeExt = QStringLiteral("S");
        if (m_trace)
            m_trace->note(TracePhase::Policy,
                          QStringLiteral("Sin eventos con permiso sin goce de sueldo: no laborado (S)."));
        return Flow::Done;
    }
    // Leave kinds labelled as paying the full day count ToWork as authorised and store the
    // permit's own day letter.
    if (n == 0 && core::labels(perm).paysFullDay) { // paid leave, sick leave, vacation
        r.DayTypeExt = core::text(core::labels(perm).dayLetter);
        r.EWorked = true;
        if (!f.extended)
            r.ShowTimes = false;
        r.HoursAut = r.ToWork;
        if (m_trace)
            m_trace->note(TracePhase::Policy,
                          QStringLiteral("Sin eventos con permiso %1: se cuenta la jornada completa (%2).")
                              .arg(permitText(perm), r.DayTypeExt));
        return Flow::Done;
    }
    return Flow::Continue;
}

DayAnalyzer::Flow DayAnalyzer::tooFewPunches(const FixedDay& f)
{
    DayRecord& r = m_rec;
    const int n = f.n;
    // Zero punches on a working day is always an absence, whatever the missing-punch policy says.
    if (n == 0 || f.missES == PunchPolicy::MarkAbsent) {
        absence(1, countText(n, f.minEvents, f.fullEvents, QStringLiteral(", se asume falta.")));
        return Flow::Done;
    }
    if (f.missES == PunchPolicy::NotCalculated) {
        notCalculated(countText(n, f.minEvents, f.fullEvents, QStringLiteral(", no se hace cálculo.")));
        return Flow::Done;
    }
    if (f.missES == PunchPolicy::MarkWorked) {
        fullDay(false, countText(n, f.minEvents, f.fullEvents,
                                 QStringLiteral(", se asume trabajó la jornada completa para el día.")));
        return Flow::Done;
    }
    // TakeAvailable on an extended schedule counts the full day as worked but marks it not
    // calculated. With one punch, that punch is shown as the entry.
    if (f.extended && f.missES == PunchPolicy::TakeAvailable) {
        r.setMessage(1, countText(n, f.minEvents, f.fullEvents,
                                  QStringLiteral(", se distribuyen tiempos, no se hace cálculo.")));
        if (n == 1)
            r.Ent = r.Events[0];
        r.HoursAut = r.ToWork;
        r.DayType = DayType::NotCalculated;
        r.EWorked = true;
        r.DayTypeExt = QStringLiteral("A");
        return Flow::Done;
    }
    // Any other policy computes with the punches there are.
    return Flow::Continue;
}

DayAnalyzer::Flow DayAnalyzer::tooManyPunches(FixedDay& f)
{
    DayRecord& r = m_rec;
    QVector<int>& ev = r.Events;
    int& n = f.n;
    // Distributing the punches shows them as entry, break and exit whatever the outcome.
    if (f.extended && f.missES == PunchPolicy::TakeAvailable) {
        // The punches are placed as entry, break and exit before the policy runs, so the times
        // stay shown even when the policy then marks an absence.
        if (n == 3) {
            r.Ent = ev[0];
            r.MSal = ev[1];
            r.Sal = ev[2];
            r.ShowTimes = true;
        } else if (n == 4 || (n > 4 && f.missEX == PunchPolicy::Bravane)) {
            r.Ent = ev[0];
            r.MSal = ev[1];
            r.MEnt = ev[2];
            r.Sal = ev[3];
            r.ShowTimes = true;
        }
    }
    // No policy, or one of another kind of schedule, computes with the punches there are.
    if (f.missEX)
        switch (*f.missEX) {
        case PunchPolicy::MarkAbsent:
            absence(1, countText(n, f.minEvents, f.fullEvents, QStringLiteral(", se asume falta.")));
            return Flow::Done;
        case PunchPolicy::NotCalculated:
            notCalculated(countText(n, f.minEvents, f.fullEvents, QStringLiteral(", no se hace cálculo.")));
            return Flow::Done;
        case PunchPolicy::MarkWorked:
            fullDay(false, countText(n, f.minEvents, f.fullEvents,
                                     QStringLiteral(", se asume trabajó la jornada completa para el día.")));
            return Flow::Done;
        case PunchPolicy::TakeAvailable:
            r.setMessage(1, countText(n, f.minEvents, f.fullEvents,
                                      QStringLiteral(", se toma el primer y último evento para calcular.")));
            // For example, six punches [a, b, c, d, e, f] become [a, f] with n = 2; ev.resize
            // below drops the rest.
            ev[1] = ev[n - 1];
            n = 2;
            r.DayTypeExt = QStringLiteral("A");
            break;
        case PunchPolicy::Bravane:
            // Bravane applies only to extended schedules. On a normal schedule it breaks out and
            // all the punches are used.
            if (!f.extended)
                break;
            r.DayTypeExt = QStringLiteral("A");
            // A working day keeps the first four of more than four punches and reduces fewer than
            // four to the first and the last. A non-working day always uses the first and the
            // last.
            if (f.working && n > 4) {
                r.setMessage(1, QStringLiteral("Regla Bravane habil: Hay ") + QString::number(n) +
                                    QStringLiteral(" eventos, se esperan ") + QString::number(f.minEvents) +
                                    QStringLiteral(", se toman los primeros 4 eventos para calcular."));
                n = 4;
            } else if (f.working && n < 4) {
                r.setMessage(1, QStringLiteral("Regla Bravane habil: Hay ") + QString::number(n) +
                                    QStringLiteral(" eventos, se esperan ") + QString::number(f.minEvents) +
                                    QStringLiteral(", se toma el primero y último para calcular."));
                ev[1] = ev[n - 1];
                n = 2;
            } else if (!f.working) {
                r.setMessage(
                    1, QStringLiteral("Regla Bravane inhabil: ") +
                           countText(n, f.minEvents, f.fullEvents,
                                     QStringLiteral(", se toma el primer y último evento para calcular.")));
                ev[1] = ev[n - 1];
                n = 2;
            }
            break;
        default:
            break;
        }
    // Events is trimmed to the count the policy left, so takeTimes and the stored row see the same
    // punches.
    ev.resize(n);
    r.TTotalEv = n;
    return Flow::Continue;
}

void DayAnalyzer::takeTimes(FixedDay& f)
{
    DayRecord& r = m_rec;
    const QVector<int>& ev = r.Events;
    const int n = f.n;
    r.Ent = ev[0];
    if (r.Perm == PermitKind::TemporaryLeave) {
        // A temporary absence: only the time inside each pair counts.
        int worked = 0;
        // For example, punches 28800, 43200, 46800 and 64800 under temporary leave give 14400 +
        // 18000 = 32400 worked, with Sal 64800. An unpaired last punch is ignored.
        for (int i = 0; i + 1 < n; i += 2) {
            worked += ev[i + 1] - ev[i];
            r.Sal = ev[i + 1];
        }
        r.Worked = worked;
    } else {
        r.Sal = ev[n - 1];
        r.Worked = *r.Sal - *r.Ent;
    }
    // Four punches read as entry, break out, break in and exit. For example, 28800, 50400, 54000
    // and 64800 give MMade 3600 and Worked 36000 − 3600 = 32400.
    f.mealPunched = n == 4 && r.Perm != PermitKind::TemporaryLeave;
    if (f.mealPunched) {
        r.MSal = ev[1];
        r.MEnt = ev[2];
        r.MMade = *r.MEnt - *r.MSal;
        r.Worked -= r.MMade;
    } else {
        // Break times left by distributing the punches do not belong to a day computed otherwise.
        r.MSal.reset();
        // Both are cleared so that break times placed by tooManyPunches are not saved with a day
        // computed from another number of punches.
        r.MEnt.reset();
    }
    if (m_trace) {
        QString text = QStringLiteral("Entrada %1, salida %2").arg(axisTime(*r.Ent), axisTime(*r.Sal));
        if (f.mealPunched)
            text += QStringLiteral(", comida de %1 a %2 (%3)")
                        .arg(axisTime(*r.MSal), axisTime(*r.MEnt), durationText(r.MMade));
        else if (r.Perm == PermitKind::TemporaryLeave)
            text += QStringLiteral(", salida temporal: se suman los pares de eventos");
        m_trace->note(TracePhase::Times,
                      text + QStringLiteral("; tiempo laborado %1.").arg(durationText(r.Worked)));
        if (r.Perm == PermitKind::TemporaryLeave) {
            for (int i = 0; i + 1 < n; i += 2)
                m_trace->span(TraceSpan::Kind::Worked, ev[i], ev[i + 1]);
        } else if (f.mealPunched) {
            m_trace->span(TraceSpan::Kind::Worked, ev[0], ev[1]);
            m_trace->span(TraceSpan::Kind::Worked, ev[2], ev[3]);
        } else if (n >= 2) {
            m_trace->span(TraceSpan::Kind::Worked, ev[0], ev[n - 1]);
        }
    }
}

void DayAnalyzer::lateness(const FixedDay& f, Allowances& a)
{
    DayRecord& r = m_rec;
    if (!f.working)
        return;
    const Schedule& sc = *m_schedule;
    const int ent = *r.Ent;
    const int sal = *r.Sal;
    // Tells the trace how a late arrival measured against its tolerance.
    const auto traceLate = [&](const QString& what, int from, int to, int tol, int c) {
        const int late = to - from;
        QString text;
        if (c > 0)
            text = QStringLiteral("%1: retardo de %2, más que la tolerancia de %3.");
        else if (c < 0)
            text = QStringLiteral("%1: %2 tarde, dentro de la tolerancia de %3; se perdona.");
        else
            text = QStringLiteral("%1: %2 tarde, igual a la tolerancia de %3; ni retardo ni se perdona.");
        m_trace->note(TracePhase::Lateness, text.arg(what, durationText(late), durationText(tol)));
        m_trace->span(TraceSpan::Kind::Delay, from, to,
                      c > 0 ? QStringLiteral("Retardo") : QStringLiteral("Dentro de la tolerancia"));
    };
    // A late entry is compared with Tol in clock minutes. Above the tolerance it is a delay, below
    // it the lateness goes into tolDelay to be credited back, and equal gives neither.
    if (ent > f.e0) {
        const int late = ent - f.e0;
        const int c = compareMinutes(late, sc.Tol);
        if (c > 0) {
            r.Delayed = true;
            r.TDelay = late;
        } else if (c < 0) {
            a.tolDelay = late;
        }
        if (m_trace)
            traceLate(
                QStringLiteral("Entrada a las %1, se esperaba a las %2").arg(axisTime(ent), axisTime(f.e0)),
                f.e0, ent, sc.Tol, c);
    }
    // An early exit has no tolerance: any time before s0 counts.
    if (sal < f.s0) {
        r.Earlier = true;
        r.TEarly = f.s0 - sal;
        if (m_trace) {
            m_trace->note(TracePhase::Lateness,
                          QStringLiteral("Salida a las %1, antes de las %2: salida anticipada de %3.")
                              .arg(axisTime(sal), axisTime(f.s0), durationText(r.TEarly)));
            m_trace->span(TraceSpan::Kind::Early, sal, f.s0, QStringLiteral("Salida anticipada"));
        }
    }
    // The break checks run only when the schedule has a meal and four punches were read.
    if (!f.hasMeal || !f.mealPunched) {
        if (m_trace && !r.Delayed && !r.Earlier && a.tolDelay == 0)
            m_trace->note(TracePhase::Lateness, QStringLiteral("Sin retardo ni salida anticipada."));
        return;
    }
    const int mSal = *r.MSal;
    const int mEnt = *r.MEnt;
    if (!f.byLength) {
        // Leaving early for the meal adds to TEarly and is also kept as mealEarly, which
        // authorisedHours subtracts.
        if (mSal < f.ms0) {
            r.TEarly += f.ms0 - mSal;
            a.mealEarly = f.ms0 - mSal;
            r.Earlier = true;
            if (m_trace) {
                m_trace->note(
                    TracePhase::Lateness,
                    QStringLiteral("Salida a comer a las %1, antes de las %2: salida anticipada de %3.")
                        .arg(axisTime(mSal), axisTime(f.ms0), durationText(f.ms0 - mSal)));
                m_trace->span(TraceSpan::Kind::Early, mSal, f.ms0,
                              QStringLiteral("Salida anticipada a comer"));
            }
        }
        if (mEnt > f.me0) {
            const int late = mEnt - f.me0;
            const int c = compareMinutes(late, sc.MTol);
            if (c > 0) {
                r.TDelay += late;
                r.Delayed = true;
            } else if (c < 0) {
                a.tolDelay += late;
            }
            if (m_trace)
                traceLate(QStringLiteral("Regreso de comer a las %1, se esperaba a las %2")
                              .arg(axisTime(mEnt), axisTime(f.me0)),
                          f.me0, mEnt, sc.MTol, c);
        }
        // Returning at or after the break end clears mealEarly, so the early departure is deducted
        // only when the return is also early.
        if (mEnt >= f.me0)
            a.mealEarly = 0;
        if (m_trace && !r.Delayed && !r.Earlier && a.tolDelay == 0)
            m_trace->note(TracePhase::Lateness, QStringLiteral("Sin retardo ni salida anticipada."));
        return;
    }
    // A break given as a length: only its overrun is late.
    const int taken = mEnt - mSal;
    // For example, with a length of 3600 and MTol 600, a break of 4500 overruns by 900, which is
    // above the tolerance and is added to TDelay. A break of 3000 credits 600 through tolDelay.
    const int c = compareMinutes(taken, f.b0);
    if (c > 0) {
        const int overrun = taken - f.b0;
        const int o = compareMinutes(overrun, sc.MTol);
        if (o > 0) {
            r.TDelay += overrun;
            r.Delayed = true;
        } else if (o < 0) {
            a.tolDelay += overrun;
        }
        if (m_trace)
            traceLate(QStringLiteral("Receso de %1, se esperaba de %2")
                          .arg(durationText(taken), durationText(f.b0)),
                      mEnt - overrun, mEnt, sc.MTol, o);
    } else if (c < 0) {
        a.tolDelay += f.b0 - taken;
        if (m_trace)
            m_trace->note(TracePhase::Lateness,
                          QStringLiteral("Receso de %1, más corto que el de %2: se abona %3.")
                              .arg(durationText(taken), durationText(f.b0), durationText(f.b0 - taken)));
    }
}

void DayAnalyzer::authorisationMarks()
{
    DayRecord& r = m_rec;
    // A delay is authorised only by a LateEntry permit and an early exit only by an EarlyExit
    // permit.
    if (r.Delayed)
        r.ADelay = r.Perm == PermitKind::LateEntry;
    if (r.Earlier)
        r.AEarly = r.Perm == PermitKind::EarlyExit;
    if (m_trace && r.ADelay)
        m_trace->note(TracePhase::Lateness,
                      QStringLiteral("El retardo está autorizado por el permiso del día."));
    if (m_trace && r.AEarly)
        m_trace->note(TracePhase::Lateness,
                      QStringLiteral("La salida anticipada está autorizada por el permiso del día."));
}

void DayAnalyzer::timeOutsideSchedule(const FixedDay& f, Allowances& a)
{
    const DayRecord& r = m_rec;
    if (!f.working)
        return;
    // Time punched before the entry and after the exit become allowances. authorisedHours deducts
    // them, and with a window overtime may authorise them.
    if (f.e0 > *r.Ent)
        a.timeAnt = f.e0 - *r.Ent;
    if (*r.Sal > f.s0)
        a.timeDesp = *r.Sal - f.s0;
    // A schedule without break times has nothing to compare the punched break with.
    if (f.mealPunched && f.hasB) {
        // A break shorter than scheduled leaves the difference in timeMeal. It is deducted from
        // the ordinary hours and can be paid as overtime when the window allows meals.
        const int taken = *r.MEnt - *r.MSal;
        if (taken < f.b0)
            a.timeMeal = f.b0 - taken;
    }
    if (m_trace) {
        if (a.timeAnt)
            m_trace->span(TraceSpan::Kind::BeforeEntry, *r.Ent, f.e0, QStringLiteral("Antes de la entrada"));
        if (a.timeDesp)
            m_trace->span(TraceSpan::Kind::AfterExit, f.s0, *r.Sal, QStringLiteral("Después de la salida"));
    }
}

void DayAnalyzer::authorisedHours(const FixedDay& f, const Allowances& a)
{
    DayRecord& r = m_rec;
    const Employee& emp = *m_in.employee;
    r.HoursAut = r.Worked;
    if (!f.working) {
        if (m_trace)
            m_trace->note(TracePhase::Authorised,
                          QStringLiteral("Día no laborable: horas autorizadas = tiempo laborado, %1.")
                              .arg(durationText(r.HoursAut)));
        return;
    }
    QStringList steps; // the explanation's account of the sum
    if (m_trace)
        steps << QStringLiteral("laborado %1").arg(durationText(r.Worked));
    // Applies only to two punches with a meal under the Deduct policy. On an extended schedule a
    // temporary leave exempts the day.
    const bool mealNotPunched = f.n == 2 && f.hasMeal && f.missRE == MealPolicy::Deduct &&
                                (!f.extended || r.Perm != PermitKind::TemporaryLeave);
    if (mealNotPunched) {
        // The break is deducted unless the day has a covering overtime window that pays the meal.
        // The message about the automatic break is written either way.
        const bool deducted = !r.InExtra || !m_extra || !m_extra->ExtraMeal;
        if (deducted)
            r.HoursAut = r.Worked - f.b0;
        r.appendMessage(1, f.extended ? QStringLiteral("Receso tomado automáticamente.")
                                      : QStringLiteral("Receso de comida tomado automáticamente."));
        if (m_trace)
            steps << (deducted ? QStringLiteral("− receso tomado automáticamente %1").arg(durationText(f.b0))
                               : QStringLiteral("receso sin checar pagado por la ventana de tiempo extra"));
    }
    if (!emp.PrivRepon) {
        // For example, Worked 32400 with 1800 before the entry and 600 of forgiven lateness gives
        // 32400 − 1800 + 600 = 31200. The replace privilege skips the whole line.
        r.HoursAut = r.HoursAut - (a.timeAnt + a.timeDesp + a.timeMeal) + a.tolDelay - a.mealEarly;
        if (m_trace) {
            if (a.timeAnt)
                steps << QStringLiteral("− antes de la entrada %1").arg(durationText(a.timeAnt));
            if (a.timeDesp)
                steps << QStringLiteral("− después de la salida %1").arg(durationText(a.timeDesp));
            if (a.timeMeal)
                steps << QStringLiteral("− comida más corta %1").arg(durationText(a.timeMeal));
            if (a.tolDelay)
                steps << QStringLiteral("+ tolerancia perdonada %1").arg(durationText(a.tolDelay));
            if (a.mealEarly)
                steps << QStringLiteral("− salida anticipada a comer %1").arg(durationText(a.mealEarly));
        }
    } else if (m_trace) {
        steps << QStringLiteral("privilegio de reponer: no se descuenta el tiempo fuera del horario");
    }
    // A privilege or an authorising permit adds the delay back. IDelay is 2 for the privilege and
    // 1 for the permit, and applyDecimalCorrections counts only delays left at 0.
    if (r.Delayed && (emp.PrivEnt || r.ADelay)) {
        r.HoursAut += r.TDelay;
        r.IDelay = emp.PrivEnt ? 2 : 1;
        if (m_trace)
            steps << QStringLiteral("+ retardo %1 (%2)")
                         .arg(durationText(r.TDelay), emp.PrivEnt ? QStringLiteral("privilegio de entrada")
                                                                  : QStringLiteral("permiso"));
    }
    if (r.Earlier && (emp.PrivSal || r.AEarly)) {
        r.HoursAut += r.TEarly;
        r.IEarly = emp.PrivSal ? 2 : 1;
        if (m_trace)
            steps << QStringLiteral("+ salida anticipada %1 (%2)")
                         .arg(durationText(r.TEarly), emp.PrivSal ? QStringLiteral("privilegio de salida")
                                                                  : QStringLiteral("permiso"));
    }
    // Ordinary hours never exceed ToWork; time beyond it reaches the record only through overtime.
    const bool capped = r.HoursAut > r.ToWork;
    if (capped)
        r.HoursAut = r.ToWork;
    if (m_trace) {
        if (capped)
            steps << QStringLiteral("limitado al tiempo a laborar %1").arg(durationText(r.ToWork));
        m_trace->note(TracePhase::Authorised,
                      QStringLiteral("Horas autorizadas: %1 = %2.")
                          .arg(steps.join(QStringLiteral(", ")), durationText(r.HoursAut)));
    }
}

void DayAnalyzer::overtime(const FixedDay& f, Allowances& a)
{
    DayRecord& r = m_rec;
    // Overtime needs more worked time than ToWork and a window that covers the date. Otherwise
    // ExtraMade and ExtraAut stay at the zeros GetExtra set.
    if (r.Worked <= r.ToWork || !r.InExtra || !m_extra) {
        if (m_trace && r.Worked > r.ToWork)
            m_trace->note(TracePhase::Overtime,
                          QStringLiteral("Laboró %1 más que el tiempo a laborar, sin ventana de tiempo extra "
                                         "este día: no hay tiempo extra.")
                              .arg(durationText(r.Worked - r.ToWork)));
        return;
    }
    const Schedule& x = *m_extra;
    // The time made is whatever of the worked time was not authorised as ordinary hours, so
    // deducted allowances count as extra time made.
    r.ExtraMade = r.Worked - r.HoursAut;
    r.ExtraAut = 0;
    QStringList parts;
    if (f.working) {
        // A break taken automatically is time worked when the window pays the break.
        if (f.n == 2 && f.hasMeal && f.missRE == MealPolicy::Deduct && r.Perm != PermitKind::TemporaryLeave)
            a.timeMeal = f.b0;
        // Each pay flag authorises only its own allowance. When the break was deducted
        // automatically, the line above sets timeMeal to the whole break so a meal-paying window
        // authorises it.
        if (x.ExtraMeal)
            r.ExtraAut += a.timeMeal;
        if (x.ExtraAnt)
            r.ExtraAut += a.timeAnt;
        if (x.ExtraDesp)
            r.ExtraAut += a.timeDesp;
        if (m_trace) {
            if (x.ExtraMeal && a.timeMeal)
                parts << QStringLiteral("comida %1").arg(durationText(a.timeMeal));
            if (x.ExtraAnt && a.timeAnt)
                parts << QStringLiteral("antes de la entrada %1").arg(durationText(a.timeAnt));
            if (x.ExtraDesp && a.timeDesp)
                parts << QStringLiteral("después de la salida %1").arg(durationText(a.timeDesp));
        }
    } else {
        // On a non-working day all worked time is extra time made and none is ordinary. Only the
        // holiday flag authorises it.
        r.ExtraMade = r.Worked;
        r.HoursAut = 0;
        if (x.ExtraFest)
            r.ExtraAut = r.Worked;
        if (m_trace && x.ExtraFest)
            parts << QStringLiteral("día inhábil %1").arg(durationText(r.Worked));
    }
    const int before = r.ExtraAut;
    // The minimum is checked before the maximum. With ExtraMin 1800, an ExtraAut of 1200 becomes
    // 0; with ExtraMax 7200, an ExtraAut of 9000 becomes 7200.
    if (x.ExtraMin && r.ExtraAut < *x.ExtraMin)
        r.ExtraAut = 0;
    if (x.ExtraMax && r.ExtraAut > *x.ExtraMax)
        r.ExtraAut = *x.ExtraMax;
    r.Extra = r.ExtraMade != 0 || r.ExtraAut != 0;
    if (m_trace) {
        QString text = QStringLiteral("Tiempo extra hecho %1; autorizado %2")
                           .arg(durationText(r.ExtraMade), durationText(before));
        if (!parts.isEmpty())
            text += QStringLiteral(" (") + parts.join(QStringLiteral(", ")) + QLatin1Char(')');
        if (r.ExtraAut < before)
            text += r.ExtraAut == 0
                        ? QStringLiteral(", menos que el mínimo de %1: se autoriza cero")
                              .arg(durationText(x.ExtraMin.value_or(0)))
                        : QStringLiteral(", más que el máximo: se autoriza %1").arg(durationText(r.ExtraAut));
        m_trace->note(TracePhase::Overtime, text + QLatin1Char('.'));
    }
}

void DayAnalyzer::closeDay()
{
    DayRecord& r = m_rec;
    // Deductions can take the authorised hours to zero or below. They are then held at zero with a
    // level-1 message.
    if (r.HoursAut <= 0) {
        r.HoursAut = 0;
        r.appendMessage(
            1,
            QStringLiteral("Este día el empleado adeuda más horas que las que laboró, se autorizan cero."));
        if (m_trace)
            m_trace->note(
                TracePhase::Authorised,
                QStringLiteral(
                    "Este día el empleado adeuda más horas que las que laboró, se autorizan cero."));
    }
    // Every day that reaches the end of the fixed analysis is stored as attendance, including one
    // that ends with zero authorised hours.
    r.DayTypeExt = QStringLiteral("A");
}

void DayAnalyzer::traceSchedule(const FixedDay& f) const
{
    const Schedule& sc = *m_schedule;
    const DayRecord& r = m_rec;
    if (f.working) {
        QString text = QStringLiteral("Entrada %1, salida %2").arg(axisTime(f.e0), axisTime(f.s0));
        if (f.hasMeal && f.byLength)
            text += QStringLiteral(", receso de %1").arg(durationText(f.b0));
        else if (f.hasMeal)
            text += QStringLiteral(", comida de %1 a %2").arg(axisTime(f.ms0), axisTime(f.me0));
        else
            text += QStringLiteral(", sin comida");
        // The meal's tolerance only where there is a meal to come back from.
        text += QStringLiteral("; tiempo a laborar %1; tolerancia %2")
                    .arg(durationText(r.ToWork), durationText(sc.Tol));
        if (f.hasMeal && !f.byLength)
            text += QStringLiteral(", tolerancia de comida %1").arg(durationText(sc.MTol));
        m_trace->note(TracePhase::Schedule, text + QLatin1Char('.'));
        m_trace->span(TraceSpan::Kind::Schedule, f.e0, f.s0, QStringLiteral("Horario"));
        if (f.hasMeal && !f.byLength)
            m_trace->span(TraceSpan::Kind::Meal, f.ms0, f.me0, QStringLiteral("Comida"));
    } else {
        m_trace->note(TracePhase::Schedule, QStringLiteral("No hay tiempo a laborar este día."));
    }
    m_trace->note(TracePhase::Expected, QStringLiteral("Se esperan %1 eventos; hay %2.")
                                            .arg(expectedText(f.minEvents, f.fullEvents))
                                            .arg(f.n));
    // The note explains why two punches were accepted on a meal day: only the Deduct meal policy
    // makes the minimum 2 while the full count stays 4.
    if (f.hasMeal && f.minEvents == 2 && f.fullEvents == 4 && f.n == 2)
        m_trace->note(
            TracePhase::Expected,
            QStringLiteral("Con 2 eventos la comida se toma automáticamente (regla de comida «Descontarlo si "
                           "no hay tiempo extra en comida autorizado»)."));
}

void DayAnalyzer::traceResultOf(const QString& what) const
{
    if (!what.isEmpty())
        m_trace->note(TracePhase::Policy, what);
}

// ---- Days handled by hours ---------------------------------------------------------------------

bool DayAnalyzer::HorasAnalize()
{
    DayRecord& r = m_rec;
    // HorType is forced to Hours even for a normal or extended schedule sent here by the day's Hor
    // flag, so the row records how it was computed.
    r.HorType = ScheduleKind::Hours;
    r.pending.source = QStringLiteral("Análisis de Horario por Horas");
    if (!m_schedule)
        return fail(QString());
    HoursDay day;
    // Sets ToWork and reads the odd-count policy. A missing hours count on a working day, or a
    // missing policy, fails the day.
    if (!hoursToWork(day))
        return false;
    if (m_trace)
        traceHoursSchedule(day);
    if (hoursWithoutPunches(day) == Flow::Done)
        return true;
    // oddPunches may shorten Events by one punch before the pairs are summed.
    if (oddPunches(day) == Flow::Done)
        return true;
    if (m_trace && !r.pending.text.isEmpty())
        m_trace->note(TracePhase::Policy, r.pending.text);
    pairedTimes(day);
    hoursAuthorised(day);
    hoursOvertime(day);
    r.DayTypeExt = QStringLiteral("A");
    return true;
}

bool DayAnalyzer::hoursToWork(HoursDay& h)
{
    DayRecord& r = m_rec;
    const Schedule& sc = *m_schedule;
    const ScheduleDay& d = sc.day(m_in.date);
    h.working = r.DayType == DayType::Working;
    // Time to work: the schedule's number of hours.
    if (h.working) {
        if (!d.E)
            return fail(QStringLiteral("El horario no tiene el número de horas para el día ") + r.DayName +
                        QLatin1Char('.'));
        // For hours schedules, E holds the number of hours to work as a duration rather than an
        // entry time.
        r.ToWork = *d.E;
    } else {
        r.ToWork = 0;
    }
    // The policy for an odd number of punches; older rows kept it in MissES.
    const std::optional<int> policy = sc.MissHR ? sc.MissHR : sc.MissES;
    // MissHR is preferred, with MissES as the fallback; with neither set the day cannot be
    // analysed.
    if (!policy)
        return fail(
            QStringLiteral("El horario no indica qué hacer cuando falta un evento de entrada o salida."));
    // An unknown stored value yields no policy. oddPunches then continues, and pairedTimes ignores
    // the unpaired last punch.
    h.policy = core::fromInt<HoursPolicy>(*policy);
    h.n = r.TTotalEv;
    return true;
}

void DayAnalyzer::traceHoursSchedule(const HoursDay& h) const
{
    m_trace->note(TracePhase::Schedule,
                  h.working
                      ? QStringLiteral("Día por horas: tiempo a laborar %1.").arg(durationText(m_rec.ToWork))
                      : QStringLiteral("No hay tiempo a laborar este día."));
    // The rule for an odd count only when the count is odd.
    QString expected = QStringLiteral("Se esperan pares de eventos; hay %1.").arg(h.n);
    if (h.n % 2 != 0)
        expected += QStringLiteral(" Con eventos nones, regla %1.").arg(hoursPolicyText(h.policy));
    m_trace->note(TracePhase::Expected, expected);
}

DayAnalyzer::Flow DayAnalyzer::hoursWithoutPunches(const HoursDay& h)
{
    DayRecord& r = m_rec;
    if (h.n != 0)
        return Flow::Continue;
    // A non-working day without punches is a rest day. A working day then goes through the
    // optional-day, permit and absence cases in that order.
    if (!h.working) {
        rest();
        return Flow::Done;
    }
    if (m_trace)
        m_trace->note(TracePhase::Policy, QStringLiteral("Día laborable sin eventos."));
    if (r.OptDay) {
        rest();
        r.DayType = DayType::NonWorking;
        r.setMessage(1, QStringLiteral("Día laborable opcional no laborado, no se asume falta."));
        return Flow::Done;
    }
    // A paying permit counts the whole time to work as authorised and stores the permit's day
    // letter.
    if (core::labels(r.Perm).paysFullDay) {
        r.EWorked = true;
        r.DayTypeExt = core::text(core::labels(r.Perm).dayLetter);
        r.HoursAut = r.ToWork;
        return Flow::Done;
    }
    r.EWorked = false;
    // Without a paying permit, an unpaid leave stores "S" and any other case is an absence, "F".
    r.DayTypeExt = r.Perm == PermitKind::UnpaidLeave ? QStringLiteral("S") : QStringLiteral("F");
    return Flow::Done;
}

DayAnalyzer::Flow DayAnalyzer::oddPunches(HoursDay& h)
{
    DayRecord& r = m_rec;
    const int n = h.n;
    if (n % 2 == 0 || !h.policy)
        return Flow::Continue;
    switch (*h.policy) {
    case HoursPolicy::CalculatePairs:
        // A single punch cannot form a pair, so CalculatePairs leaves that day not calculated, at
        // message level 2.
        if (n == 1) {
            r.DayType = DayType::NotCalculated;
            r.EWorked = false;
            r.DayTypeExt = QStringLiteral("?");
            r.setMessage(2, QStringLiteral("Hay sólo un evento, se esperan pares, no se hace cálculo."));
            return Flow::Done;
        }
        r.setMessage(
            1, QStringLiteral("Hay ") + QString::number(n) +
                   QStringLiteral(" eventos, se esperan pares, se elimina el último evento para calcular."));
        // The last punch is dropped so the count is even, and TTotalEv matches what is stored.
        h.n = n - 1;
        r.Events.resize(h.n);
        r.TTotalEv = h.n;
        if (m_trace)
            m_trace->discardEvent(h.n, QStringLiteral("se elimina el último evento para calcular"));
        return Flow::Continue;
    case HoursPolicy::MarkAbsent:
        r.EWorked = false;
        r.DayTypeExt = QStringLiteral("F");
        r.setMessage(1, QStringLiteral("Hay ") + QString::number(n) +
                            QStringLiteral(" eventos, se esperan pares, se asume falta."));
        return Flow::Done;
    case HoursPolicy::NotCalculated:
        r.DayType = DayType::NotCalculated;
        r.EWorked = false;
        r.DayTypeExt = QStringLiteral("?");
        r.setMessage(2, QStringLiteral("Hay ") + QString::number(n) +
                            QStringLiteral(" eventos, se esperan pares, no se hace cálculo."));
        return Flow::Done;
    }
    return Flow::Continue;
}

void DayAnalyzer::pairedTimes(HoursDay& h)
{
    DayRecord& r = m_rec;
    const int n = h.n;
    const int precision = m_settings.decimalPrecision;
    // Time worked: the sum of the pairs, kept also as the sum of their decimal hours.
    const QVector<int>& ev = r.Events;
    r.Ent = ev[0];
    int worked = 0;
    int sum = 0; // hundredths of an hour
    for (int i = 0; i + 1 < n; i += 2) {
        const int a = ev[i];
        const int b = ev[i + 1];
        worked += b - a;
        r.Sal = b;
        // Each pair adds decimal hours of its time-of-day ends, plus 2400 hundredths for every
        // midnight crossed. For example, a = 79200 and b = 93600 add dh(7200) − dh(79200) + 2400;
        // where dh gives 200 and 2200, that is 400, four hours.
        sum += decimalHundredths(b % 86400, precision) - decimalHundredths(a % 86400, precision);
        if (b / 86400 > a / 86400)
            sum += 2400 * (b / 86400 - a / 86400);
    }
    r.Worked = worked;
    if (m_trace) {
        for (int i = 0; i + 1 < n; i += 2)
            m_trace->span(TraceSpan::Kind::Worked, ev[i], ev[i + 1]);
        m_trace->note(TracePhase::Times,
                      QStringLiteral("%1 de eventos, de %2 a %3; tiempo laborado %4.")
                          .arg(analysis::countText(n / 2, QStringLiteral("par"), QStringLiteral("pares")),
                               axisTime(*r.Ent), axisTime(r.Sal.value_or(*r.Ent)), durationText(worked)));
    }
    // What the decimal hours of the pairs add beyond the decimal hours of their sum.
    const int fraction = ((sum % 100) + 100) % 100;
    // The fraction is kept between 0 and 99 even when sum is negative. HoursAutAdj is how far the
    // pairs' decimal fraction differs from the fraction of the total worked time, in hours.
    r.HoursAutAdj = (fraction - decimalHundredths(worked, precision) % 100) / 100.0;
}

void DayAnalyzer::hoursAuthorised(HoursDay& h)
{
    DayRecord& r = m_rec;
    // What was worked, up to the time to work; the decimal correction then goes to the overtime.
    r.HoursAut = r.Worked;
    // When worked time passes ToWork, the decimal correction moves into carry for hoursOvertime
    // and the ordinary hours are capped.
    if (r.HoursAut > r.ToWork) {
        h.carry = r.HoursAutAdj;
        r.HoursAutAdj = 0;
        r.HoursAut = r.ToWork;
    }
    if (!m_trace)
        return;
    m_trace->note(TracePhase::Authorised,
                  QStringLiteral("Horas autorizadas: el tiempo laborado hasta el tiempo a laborar, %1.")
                      .arg(durationText(r.HoursAut)));
    if (r.Worked > r.ToWork && (!r.InExtra || !m_extra))
        m_trace->note(TracePhase::Overtime,
                      QStringLiteral("Laboró %1 más que el tiempo a laborar, sin ventana de "
                                     "tiempo extra este día: no hay tiempo extra.")
                          .arg(durationText(r.Worked - r.ToWork)));
}

void DayAnalyzer::hoursOvertime(const HoursDay& h)
{
    DayRecord& r = m_rec;
    if (r.Worked <= r.ToWork || !r.InExtra || !m_extra)
        return;
    const Schedule& x = *m_extra;
    r.ExtraMade = r.Worked - r.ToWork;
    bool authorised = false;
    if (h.working) {
        // On a working day, any of the window's pay flags authorises all of the extra time made.
        // On a non-working day, only the holiday flag does, and it authorises all the worked time.
        if (x.ExtraMeal || x.ExtraAnt || x.ExtraDesp) {
            r.ExtraAut = r.ExtraMade;
            authorised = true;
        }
    } else if (x.ExtraFest) {
        r.ExtraAut = r.Worked;
        authorised = true;
    }
    // The carried decimal correction goes with the extra time only when it is authorised. Clearing
    // by the minimum, or capping by the maximum, also drops it.
    r.ExtraAutAdj = authorised ? h.carry : 0;
    if (x.ExtraMin && r.ExtraAut < *x.ExtraMin) {
        r.ExtraAut = 0;
        r.ExtraAutAdj = 0;
    }
    if (x.ExtraMax && r.ExtraAut > *x.ExtraMax) {
        r.ExtraAut = *x.ExtraMax;
        r.ExtraAutAdj = 0;
    }
    r.Extra = r.ExtraMade != 0 || r.ExtraAut != 0;
    if (m_trace)
        m_trace->note(
            TracePhase::Overtime,
            QStringLiteral("Tiempo extra hecho %1; autorizado %2%3.")
                .arg(durationText(r.ExtraMade), durationText(r.ExtraAut),
                     authorised ? QString() : QStringLiteral(" (la ventana no autoriza este día)")));
}

} // namespace marcora::analysis
