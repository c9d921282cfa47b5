#include "dayanalyzer.h"

#include "decimalhours.h"
#include "timeround.h"

#include <algorithm>

namespace marcora::analysis {

namespace {

const QString kCrLf = QStringLiteral("\r\n");

bool isFunctionPunch(const Punch& p)
{
    return p.function != 0 && p.function != 1;
}

// Position of a punch in (date, time) order, for the window bounds.
qint64 punchKey(const QDate& date, int time)
{
    return date.toJulianDay() * 100000 + time;
}

// Compares two durations by their clock minutes: 1 above, -1 below, 0 equal.
int compareMinutes(int value, int limit)
{
    const int a = minutesOf(value);
    const int b = minutesOf(limit);
    return a > b ? 1 : (a < b ? -1 : 0);
}

} // namespace

DayAnalyzer::DayAnalyzer(const AnalysisSettings& settings, const DayInputs& in, DayRecord& record)
    : m_settings(settings), m_in(in), m_rec(record)
{
}

bool DayAnalyzer::fail(const QString& text)
{
    m_rec.pending.text = text;
    return false;
}

// ---- Day context -------------------------------------------------------------------------------

bool DayAnalyzer::GetHabil()
{
    m_rec.HorType = 0;
    m_schedule = nullptr;
    if (!m_in.employee || !m_in.employee->Normal || !m_in.schedules)
        return fail(QString());
    const auto it = m_in.schedules->constFind(*m_in.employee->Normal);
    if (it == m_in.schedules->constEnd())
        return fail(QString());
    if (it->Type < 1 || it->Type > 3)
        return fail(QString());
    m_rec.HorType = it->Type;
    m_schedule = &*it;
    return true;
}

bool DayAnalyzer::GetInhabil()
{
    m_rec.DayType = 0;
    m_rec.OptDay = false;
    const std::optional<bool> holiday = m_in.holidays ? m_in.holidays->find(m_in.date) : std::nullopt;
    if (holiday)
        m_rec.DayType = *holiday ? 3 : 2;
    m_rec.DayName = dayPrefix(m_in.date);
    if (!holiday) {
        m_rec.DayType = 2;
        if (m_schedule) {
            const ScheduleDay& day = m_schedule->day(m_in.date);
            if (day.W) {
                m_rec.DayType = 1;
                if (day.Opc)
                    m_rec.OptDay = true;
            }
        }
    }
    return true;
}

bool DayAnalyzer::GetPermiso()
{
    m_rec.Perm = 0;
    m_rec.NamePerm = QStringLiteral("(Sin Nombre)");
    for (const Permit& p : m_in.permits) {
        if (!p.PrFrom.isValid() || !p.PrTo.isValid())
            continue;
        if (p.PrFrom <= m_in.date && m_in.date <= p.PrTo) {
            if (p.Type)
                m_rec.Perm = *p.Type;
            if (p.Name)
                m_rec.NamePerm = *p.Name;
            break;
        }
    }
    return true;
}

bool DayAnalyzer::GetExtra()
{
    m_rec.InExtra = false;
    m_rec.ExtraMade = 0;
    m_rec.ExtraAut = 0;
    m_extra = nullptr;
    if (!m_in.employee || !m_in.employee->Extra || *m_in.employee->Extra == 0 || !m_in.schedules)
        return true;
    const auto it = m_in.schedules->constFind(*m_in.employee->Extra);
    if (it == m_in.schedules->constEnd())
        return true;
    if (it->HoFrom.isValid() && it->HoTo.isValid() && it->HoFrom <= m_in.date && it->HoTo >= m_in.date) {
        m_rec.InExtra = true;
        m_extra = &*it;
    }
    return true;
}

// ---- Punches -----------------------------------------------------------------------------------

bool DayAnalyzer::GetEvents()
{
    const QDate date = m_in.date;
    QDate endDate = date;
    int fromTime = 0;
    int toTime = 86400 - 1;
    if (m_rec.HorType == 3) {
        const ScheduleDay& day = m_schedule->day(date);
        if (!day.RB || !day.RE)
            return fail(
                QStringLiteral("El horario no tiene definido el rango de captura de eventos del día ") +
                m_rec.DayName + QLatin1Char('.'));
        fromTime = *day.RB;
        toTime = *day.RE;
        if (day.RN)
            endDate = date.addDays(1);
    }

    const qint64 lo = punchKey(date, fromTime);
    const qint64 hi = punchKey(endDate, toTime);
    const auto begin =
        std::lower_bound(m_in.punches.begin(), m_in.punches.end(), lo,
                         [](const Punch& p, qint64 k) { return punchKey(p.date, p.time) < k; });
    const auto end = std::upper_bound(begin, m_in.punches.end(), hi,
                                      [](qint64 k, const Punch& p) { return k < punchKey(p.date, p.time); });
    const std::span<const Punch> window(begin, end);

    m_rec.CTotalEv = int(window.size());
    m_rec.Events.clear();
    m_rec.TTotalEv = 0;
    if (window.empty())
        return true;

    m_rec.EWorked = true;
    m_rec.Events.reserve(int(window.size()));
    // A punch dated on the day after the analysed one counts from 86400, including one that the
    // rounding carried to 24:00.
    const auto placed = [&](const Punch& p) {
        int t = TimeRound(p.time, m_settings.rounding);
        if (endDate > date && p.date == endDate)
            t += 86400;
        return t;
    };

    const auto raise = [&](const QString& text) {
        m_rec.pending.source = QStringLiteral("Eventos de reloj");
        m_rec.setMessage(1, text);
    };

    int previous = placed(window[0]);
    m_rec.Events.append(previous);
    const bool firstHadFunction = isFunctionPunch(window[0]);
    if (firstHadFunction)
        raise(
            QStringLiteral("El primer evento ha sido encontrado con función, se consideró como de entrada."));

    const size_t count = window.size();
    for (size_t i = 1; i < count; ++i) {
        if (isFunctionPunch(window[i])) {
            size_t j = i;
            while (j < count && isFunctionPunch(window[j]))
                ++j;
            if (j == count) {
                j = count - 1;
                raise(firstHadFunction
                          ? QStringLiteral("Tanto el primero como el último eventos han sido encontrado con "
                                           "función, \r\n   se consideraron como de entrada/salida.")
                          : QStringLiteral("El último evento ha sido encontrado con función, se consideró "
                                           "como de salida."));
            }
            i = j;
        }
        const int t = placed(window[i]);
        if (t - m_settings.proxim > previous)
            m_rec.Events.append(t);
        previous = t;
    }
    m_rec.TTotalEv = int(m_rec.Events.size());
    return true;
}

// ---- Choosing the analysis ---------------------------------------------------------------------

DayAnalyzer::Kind DayAnalyzer::kind() const
{
    if (!m_schedule)
        return Kind::Normal;
    const bool byHours = m_schedule->day(m_in.date).Hor;
    switch (m_schedule->Type) {
    case 2:
        return Kind::Hours;
    case 3:
        return byHours ? Kind::Hours : Kind::Extended;
    default:
        return byHours ? Kind::Hours : Kind::Normal;
    }
}

QString DayAnalyzer::failureLabel() const
{
    const bool byHours = m_schedule && m_schedule->day(m_in.date).Hor;
    switch (m_schedule ? m_schedule->Type : 1) {
    case 2:
        return QStringLiteral("Horario Por Horas");
    case 3:
        return byHours ? QStringLiteral("Horario Extendido Por Horas") : QStringLiteral("Horario Extendido");
    default:
        return byHours ? QStringLiteral("Horario Normal Por Horas") : QStringLiteral("Horario Normal");
    }
}

bool DayAnalyzer::analyze()
{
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
    m_rec.DayType = 0;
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
    DayRecord& r = m_rec;
    // 1.
    r.pending.source = extended ? QStringLiteral("Análisis de Horario Extendido")
                                : QStringLiteral("Análisis de Horario Normal");
    if (!m_schedule)
        return fail(QString());
    const Schedule& sc = *m_schedule;
    const ScheduleDay& d = sc.day(m_in.date);
    const Employee& emp = *m_in.employee;
    const bool working = r.DayType == 1;
    const bool byLength = extended && d.MealHor;

    // Schedule times from midnight of the analysed date, with the next-day flags applied. Kept as
    // plain values with presence flags.
    const bool hasE = d.E.has_value();
    const bool hasS = d.S.has_value();
    const bool hasMS = !byLength && d.MS.has_value();
    const bool hasME = !byLength && d.ME.has_value();
    const int e0 = d.E.value_or(0);
    const int s0 = d.S.value_or(0) + (extended && d.N ? 86400 : 0);
    const int ms0 = hasMS ? *d.MS + (extended && d.NMS ? 86400 : 0) : 0;
    const int me0 = hasME ? *d.ME + (extended && d.NME ? 86400 : 0) : 0;
    const bool hasMeal = extended ? (sc.SMeal && d.MS && (d.ME || d.MealHor)) : (sc.SMeal && d.ME && d.MS);
    // The scheduled break: end minus start, or the length.
    const bool hasB = byLength ? d.MS.has_value() : (hasMS && hasME);
    const int b0 = byLength ? d.MS.value_or(0) : (hasB ? me0 - ms0 : 0);

    const int missES = sc.MissES.value_or(0);
    const int missEX = sc.MissEX.value_or(0);
    const int missRE = sc.MissRE.value_or(0);
    QVector<int>& ev = r.Events;
    int n = r.TTotalEv;

    // 2. Expected punches.
    if (n == 2 && r.Perm == 6)
        r.Perm = 0;
    int fullEvents = 2;
    int minEvents = 2;
    if (hasMeal || r.Perm == 6) {
        fullEvents = minEvents = 4;
        if (missRE == 1 && r.Perm != 6)
            minEvents = 2;
    }
    if (!working) {
        minEvents = 2;
        fullEvents = hasMeal ? 4 : 2;
    }

    // 3. Time to work.
    if (working) {
        if (!hasE || !hasS)
            return fail(QStringLiteral("El horario no tiene hora de entrada o de salida para el día ") +
                        r.DayName + QLatin1Char('.'));
        r.ToWork = s0 - e0 - (hasMeal ? b0 : 0);
    } else {
        r.ToWork = 0;
    }

    // 4. Rest day without punches.
    if (!working && n == 0) {
        rest();
        return true;
    }
    // 5. Optional working day not worked.
    if (working && r.OptDay && n == 0) {
        rest();
        r.DayType = 2;
        r.setMessage(1, QStringLiteral("Día laborable opcional no laborado, no se asume falta."));
        return true;
    }

    const int perm = r.Perm;
    const bool complete = n == minEvents || n == fullEvents; // 6.
    if (!complete) {
        // 7. Rest day with one punch.
        const bool restContinues = missEX == 4 || (extended && missEX == 5);
        if (!working && n < 2 && !restContinues) {
            rest();
            return true;
        }
        // 8. Attendance privilege.
        if (emp.PrivCheck) {
            fullDay(extended, countText(n, minEvents, fullEvents,
                                        QStringLiteral(", se aplica privilegio de asistir.")));
            return true;
        }
        // 9. Temporary absence with an odd number of punches.
        if (perm == 6 && n % 2 == 1) {
            r.setMessage(1,
                         QStringLiteral(
                             "Hay permiso de salida temporal de labores que no puede aplicarse porque hay ") +
                             QString::number(n) + QStringLiteral(" eventos, \r\nse esperan pares, "));
            switch (missES) {
            case 1:
                absence(0, QString());
                r.pending.text += QStringLiteral("Se asume falta.");
                break;
            case 2:
                r.EWorked = false;
                r.DayTypeExt = QStringLiteral("?");
                r.DayType = 0;
                r.pending.text += QStringLiteral("No se hace cálculo.");
                break;
            case 3:
                r.EWorked = true;
                r.DayTypeExt = QStringLiteral("A");
                r.ShowTimes = false;
                r.HoursAut = r.ToWork;
                r.pending.text += QStringLiteral("Se asume laboró jornada completa.");
                break;
            default:
                break;
            }
            return true;
        }
        // 10. Unpaid leave without punches.
        if (n == 0 && perm == 3) {
            r.EWorked = false;
            r.DayTypeExt = QStringLiteral("S");
            return true;
        }
        // 11. Paid leave, sick leave, vacation without punches.
        if (n == 0 && (perm == 4 || perm == 5 || perm == 7)) {
            r.DayTypeExt =
                perm == 4 ? QStringLiteral("P") : (perm == 5 ? QStringLiteral("I") : QStringLiteral("V"));
            r.EWorked = true;
            if (!extended)
                r.ShowTimes = false;
            r.HoursAut = r.ToWork;
            return true;
        }
        if (n < minEvents && n < fullEvents) {
            // 12. Too few punches.
            const QString falta = countText(n, minEvents, fullEvents, QStringLiteral(", se asume falta."));
            if (n == 0 || missES == 1) {
                absence(1, falta);
                return true;
            }
            if (missES == 2) {
                notCalculated(countText(n, minEvents, fullEvents, QStringLiteral(", no se hace cálculo.")));
                return true;
            }
            if (missES == 3) {
                fullDay(false,
                        countText(n, minEvents, fullEvents,
                                  QStringLiteral(", se asume trabajó la jornada completa para el día.")));
                return true;
            }
            if (extended && missES == 4) {
                r.setMessage(1, countText(n, minEvents, fullEvents,
                                          QStringLiteral(", se distribuyen tiempos, no se hace cálculo.")));
                if (n == 1)
                    r.Ent = ev[0];
                r.HoursAut = r.ToWork;
                r.DayType = 0;
                r.EWorked = true;
                r.DayTypeExt = QStringLiteral("A");
                return true;
            }
        } else {
            // 13. Too many punches.
            if (extended && missES == 4) {
                if (n == 3) {
                    r.Ent = ev[0];
                    r.MSal = ev[1];
                    r.Sal = ev[2];
                    r.ShowTimes = true;
                } else if (n == 4 || (n > 4 && missEX == 5)) {
                    r.Ent = ev[0];
                    r.MSal = ev[1];
                    r.MEnt = ev[2];
                    r.Sal = ev[3];
                    r.ShowTimes = true;
                }
            }
            switch (missEX) {
            case 1:
                absence(1, countText(n, minEvents, fullEvents, QStringLiteral(", se asume falta.")));
                return true;
            case 2:
                notCalculated(countText(n, minEvents, fullEvents, QStringLiteral(", no se hace cálculo.")));
                return true;
            case 3:
                fullDay(false,
                        countText(n, minEvents, fullEvents,
                                  QStringLiteral(", se asume trabajó la jornada completa para el día.")));
                return true;
            case 4:
                r.setMessage(1,
                             countText(n, minEvents, fullEvents,
                                       QStringLiteral(", se toma el primer y último evento para calcular.")));
                ev[1] = ev[n - 1];
                n = 2;
                r.DayTypeExt = QStringLiteral("A");
                break;
            case 5:
                if (!extended)
                    break;
                r.DayTypeExt = QStringLiteral("A");
                if (working && n > 4) {
                    r.setMessage(1, QStringLiteral("Regla Bravane habil: Hay ") + QString::number(n) +
                                        QStringLiteral(" eventos, se esperan ") + QString::number(minEvents) +
                                        QStringLiteral(", se toman los primeros 4 eventos para calcular."));
                    n = 4;
                } else if (working && n < 4) {
                    r.setMessage(1, QStringLiteral("Regla Bravane habil: Hay ") + QString::number(n) +
                                        QStringLiteral(" eventos, se esperan ") + QString::number(minEvents) +
                                        QStringLiteral(", se toma el primero y último para calcular."));
                    ev[1] = ev[n - 1];
                    n = 2;
                } else if (!working) {
                    r.setMessage(1, QStringLiteral("Regla Bravane inhabil: Hay ") + QString::number(n) +
                                        QStringLiteral(" eventos, se esperan ") +
                                        (fullEvents == minEvents
                                             ? QString::number(minEvents)
                                             : QString::number(fullEvents) + QStringLiteral(" o ") +
                                                   QString::number(minEvents)) +
                                        QStringLiteral(", se toma el primer y último evento para calcular."));
                    ev[1] = ev[n - 1];
                    n = 2;
                }
                break;
            default:
                break;
            }
            ev.resize(n);
            r.TTotalEv = n;
        }
    }

    // 14. Times from the punches.
    r.Ent = ev[0];
    if (r.Perm == 6) {
        int worked = 0;
        for (int i = 0; i + 1 < n; i += 2) {
            worked += ev[i + 1] - ev[i];
            r.Sal = ev[i + 1];
        }
        r.Worked = worked;
    } else {
        r.Sal = ev[n - 1];
        r.Worked = *r.Sal - *r.Ent;
    }
    const bool mealPunched = n == 4 && r.Perm != 6;
    if (mealPunched) {
        r.MSal = ev[1];
        r.MEnt = ev[2];
        r.MMade = *r.MEnt - *r.MSal;
        r.Worked -= r.MMade;
    } else {
        // Break times left by distributing the punches do not belong to a day computed otherwise.
        r.MSal.reset();
        r.MEnt.reset();
    }

    int tolDelay = 0;
    int mealEarly = 0;
    int timeAnt = 0;
    int timeDesp = 0;
    int timeMeal = 0;
    const int ent = *r.Ent;
    const int sal = *r.Sal;

    // 15. Lateness and early departure.
    if (working) {
        if (ent > e0) {
            const int late = ent - e0;
            const int c = compareMinutes(late, sc.Tol);
            if (c > 0) {
                r.Delayed = true;
                r.TDelay = late;
            } else if (c < 0) {
                tolDelay = late;
            }
        }
        if (sal < s0) {
            r.Earlier = true;
            r.TEarly = s0 - sal;
        }
        if (hasMeal && mealPunched) {
            const int mSal = *r.MSal;
            const int mEnt = *r.MEnt;
            if (!byLength) {
                if (mSal < ms0) {
                    r.TEarly += ms0 - mSal;
                    mealEarly = ms0 - mSal;
                    r.Earlier = true;
                }
                if (mEnt > me0) {
                    const int late = mEnt - me0;
                    const int c = compareMinutes(late, sc.MTol);
                    if (c > 0) {
                        r.TDelay += late;
                        r.Delayed = true;
                    } else if (c < 0) {
                        tolDelay += late;
                    }
                }
                if (mEnt >= me0)
                    mealEarly = 0;
            } else {
                const int length = b0;
                const int taken = mEnt - mSal;
                const int c = compareMinutes(taken, length);
                if (c > 0) {
                    const int overrun = taken - length;
                    const int o = compareMinutes(overrun, sc.MTol);
                    if (o > 0) {
                        r.TDelay += overrun;
                        r.Delayed = true;
                    } else if (o < 0) {
                        tolDelay += overrun;
                    }
                } else if (c < 0) {
                    tolDelay += length - taken;
                }
            }
        }
    }

    // 16. Authorisation marks.
    if (r.Delayed)
        r.ADelay = r.Perm == 1;
    if (r.Earlier)
        r.AEarly = r.Perm == 2;

    // 17. Time outside the schedule.
    if (working) {
        if (e0 > ent)
            timeAnt = e0 - ent;
        if (sal > s0)
            timeDesp = sal - s0;
        // A schedule without break times has nothing to compare the punched break with.
        if (mealPunched && hasB) {
            const int taken = *r.MEnt - *r.MSal;
            if (taken < b0)
                timeMeal = b0 - taken;
        }
    }

    // 18. Authorised hours.
    r.HoursAut = r.Worked;
    const bool mealNotPunched = n == 2 && hasMeal && missRE == 1 && (!extended || r.Perm != 6);
    if (working) {
        if (mealNotPunched) {
            if (!r.InExtra || !m_extra || !m_extra->ExtraMeal)
                r.HoursAut = r.Worked - b0;
            r.appendMessage(1, extended ? QStringLiteral("Receso tomado automáticamente.")
                                        : QStringLiteral("Receso de comida tomado automáticamente."));
        }
        if (!emp.PrivRepon)
            r.HoursAut = r.HoursAut - (timeAnt + timeDesp + timeMeal) + tolDelay - mealEarly;
        if (r.Delayed && (emp.PrivEnt || r.ADelay)) {
            r.HoursAut += r.TDelay;
            r.IDelay = emp.PrivEnt ? 2 : 1;
        }
        if (r.Earlier && (emp.PrivSal || r.AEarly)) {
            r.HoursAut += r.TEarly;
            r.IEarly = emp.PrivSal ? 2 : 1;
        }
        if (r.HoursAut > r.ToWork)
            r.HoursAut = r.ToWork;
    }

    // 19. Overtime.
    if (r.Worked > r.ToWork && r.InExtra && m_extra) {
        const Schedule& x = *m_extra;
        r.ExtraMade = r.Worked - r.HoursAut;
        r.ExtraAut = 0;
        if (working) {
            if (n == 2 && hasMeal && missRE == 1 && r.Perm != 6)
                timeMeal = b0;
            if (x.ExtraMeal)
                r.ExtraAut += timeMeal;
            if (x.ExtraAnt)
                r.ExtraAut += timeAnt;
            if (x.ExtraDesp)
                r.ExtraAut += timeDesp;
        } else {
            r.ExtraMade = r.Worked;
            r.HoursAut = 0;
            if (x.ExtraFest)
                r.ExtraAut = r.Worked;
        }
        if (x.ExtraMin && r.ExtraAut < *x.ExtraMin)
            r.ExtraAut = 0;
        if (x.ExtraMax && r.ExtraAut > *x.ExtraMax)
            r.ExtraAut = *x.ExtraMax;
        r.Extra = r.ExtraMade != 0 || r.ExtraAut != 0;
    }

    // 20.
    if (r.HoursAut <= 0) {
        r.HoursAut = 0;
        r.appendMessage(
            1,
            QStringLiteral("Este día el empleado adeuda más horas que las que laboró, se autorizan cero."));
    }
    // 21.
    r.DayTypeExt = QStringLiteral("A");
    return true;
}

// ---- Days handled by hours ---------------------------------------------------------------------

bool DayAnalyzer::HorasAnalize()
{
    DayRecord& r = m_rec;
    // 1.
    r.HorType = 2;
    r.pending.source = QStringLiteral("Análisis de Horario por Horas");
    if (!m_schedule)
        return fail(QString());
    const Schedule& sc = *m_schedule;
    const ScheduleDay& d = sc.day(m_in.date);
    const bool working = r.DayType == 1;
    int sum = 0;      // hundredths of an hour
    double carry = 0; // correction handed to the overtime
    const int precision = m_settings.decimalPrecision;

    // 2.
    if (working) {
        if (!d.E)
            return fail(QStringLiteral("El horario no tiene el número de horas para el día ") + r.DayName +
                        QLatin1Char('.'));
        r.ToWork = *d.E;
    } else {
        r.ToWork = 0;
    }
    // 3.
    const std::optional<int> policy = sc.MissHR ? sc.MissHR : sc.MissES;
    if (!policy)
        return fail(
            QStringLiteral("El horario no indica qué hacer cuando falta un evento de entrada o salida."));
    const int p = *policy;
    int n = r.TTotalEv;

    // 4.
    if (n == 0 && working) {
        if (r.OptDay) {
            r.EWorked = false;
            r.DayTypeExt = QStringLiteral("D");
            r.DayType = 2;
            r.setMessage(1, QStringLiteral("Día laborable opcional no laborado, no se asume falta."));
            return true;
        }
        if (r.Perm == 4 || r.Perm == 5 || r.Perm == 7) {
            r.EWorked = true;
            r.DayTypeExt =
                r.Perm == 4 ? QStringLiteral("P") : (r.Perm == 5 ? QStringLiteral("I") : QStringLiteral("V"));
            r.HoursAut = r.ToWork;
            return true;
        }
        r.EWorked = false;
        r.DayTypeExt = r.Perm == 3 ? QStringLiteral("S") : QStringLiteral("F");
        return true;
    }
    // 5.
    if (n == 0) {
        r.EWorked = false;
        r.DayTypeExt = QStringLiteral("D");
        return true;
    }
    // 6.
    if (n % 2 == 1) {
        if (p == 1 && n == 1) {
            r.DayType = 0;
            r.EWorked = false;
            r.DayTypeExt = QStringLiteral("?");
            r.setMessage(2, QStringLiteral("Hay sólo un evento, se esperan pares, no se hace cálculo."));
            return true;
        }
        if (p == 1) {
            r.setMessage(
                1,
                QStringLiteral("Hay ") + QString::number(n) +
                    QStringLiteral(" eventos, se esperan pares, se elimina el último evento para calcular."));
            n -= 1;
            r.Events.resize(n);
            r.TTotalEv = n;
        } else if (p == 2) {
            r.EWorked = false;
            r.DayTypeExt = QStringLiteral("F");
            r.setMessage(1, QStringLiteral("Hay ") + QString::number(n) +
                                QStringLiteral(" eventos, se esperan pares, se asume falta."));
            return true;
        } else if (p == 3) {
            r.DayType = 0;
            r.EWorked = false;
            r.DayTypeExt = QStringLiteral("?");
            r.setMessage(2, QStringLiteral("Hay ") + QString::number(n) +
                                QStringLiteral(" eventos, se esperan pares, no se hace cálculo."));
            return true;
        }
    }

    // 7. Pairs.
    const QVector<int>& ev = r.Events;
    r.Ent = ev[0];
    int worked = 0;
    for (int i = 0; i + 1 < n; i += 2) {
        const int a = ev[i];
        const int b = ev[i + 1];
        worked += b - a;
        r.Sal = b;
        sum += decimalHundredths(b % 86400, precision) - decimalHundredths(a % 86400, precision);
        if (b / 86400 > a / 86400)
            sum += 2400 * (b / 86400 - a / 86400);
    }
    r.Worked = worked;

    // 8.
    const int fraction = ((sum % 100) + 100) % 100;
    r.HoursAutAdj = (fraction - decimalHundredths(worked, precision) % 100) / 100.0;

    // 9.
    r.HoursAut = r.Worked;
    if (r.HoursAut > r.ToWork) {
        carry = r.HoursAutAdj;
        r.HoursAutAdj = 0;
        r.HoursAut = r.ToWork;
    }

    // 10. Overtime.
    if (r.Worked > r.ToWork && r.InExtra && m_extra) {
        const Schedule& x = *m_extra;
        r.ExtraMade = r.Worked - r.ToWork;
        bool authorised = false;
        if (working) {
            if (x.ExtraMeal || x.ExtraAnt || x.ExtraDesp) {
                r.ExtraAut = r.ExtraMade;
                authorised = true;
            }
        } else if (x.ExtraFest) {
            r.ExtraAut = r.Worked;
            authorised = true;
        }
        r.ExtraAutAdj = authorised ? carry : 0;
        if (x.ExtraMin && r.ExtraAut < *x.ExtraMin) {
            r.ExtraAut = 0;
            r.ExtraAutAdj = 0;
        }
        if (x.ExtraMax && r.ExtraAut > *x.ExtraMax) {
            r.ExtraAut = *x.ExtraMax;
            r.ExtraAutAdj = 0;
        }
        r.Extra = r.ExtraMade != 0 || r.ExtraAut != 0;
    }
    // 11.
    r.DayTypeExt = QStringLiteral("A");
    return true;
}

} // namespace marcora::analysis
