/*
 * Holds the extended schedule editor's week, seven days from Monday at index 0, each with its
 * shift, its break and a range of clock time the day owns, and turns it to and from a
 * ScheduleRecord. defaults() and fromRecord() build the form, validate() checks the shifts,
 * determineRanges() works out the ranges when they are automatic, and validateRanges() checks that
 * the ranges cover the week with one minute between a day's end and the next day's begin.
 * checkForSave() chains those three in that order, and applyTo() writes the form into a record.
 * Times are handled as seconds from midnight, with a day added when a time falls on the next day.
 */
#include "scheduleextendedform.h"

#include "core/timehelpers.h"

namespace marcora::catalogs {

using Field = ScheduleProblem::Field;
using Page = ScheduleProblem::Page;

namespace {

// Seconds in a day; a time on the next day is its clock time plus kDay.
constexpr int kDay = 86400;
constexpr int kMinute = 60;

int next(int i)
{
    // Day after i, wrapping Sunday (6) back to Monday (0).
    return (i + 1) % 7;
}

int tod(int seconds)
{
    // Time of day for any second count, negatives included: tod(-3600) is 82800 and tod(90000) is
    // 3600.
    return ((seconds % kDay) + kDay) % kDay;
}

// The order-check messages write Saturday without its accent.
QString orderDayName(int i)
{
    return i == 5 ? QStringLiteral("Sabado") : schedule::dayName(i);
}

int timeOf(const QString& text)
{
    // Text that does not parse counts as midnight (0).
    return core::ParseTime(text).value_or(0);
}

QString hhnn(int seconds)
{
    // Formats any second count, wrapped into one day, the way the range boxes show it.
    return schedule::format24(tod(seconds));
}

} // namespace

ExtendedScheduleForm ExtendedScheduleForm::defaults()
{
    ExtendedScheduleForm f;
    for (int i = 0; i < 7; ++i) {
        Day& d = f.days[size_t(i)];
        // Monday to Friday start checked, the weekend does not.
        d.checked = i < 5;
        d.rangeBegin = QStringLiteral("00:00");
        d.rangeEnd = QStringLiteral("23:59");
        d.status = statusDefault();
    }
    // The first run fails on the blank shifts and marks every day.
    f.determineRanges();
    return f;
}

ExtendedScheduleForm ExtendedScheduleForm::fromRecord(const ScheduleRecord& rec)
{
    // Starting from defaults() gives every day a status before the record's values replace the
    // rest.
    ExtendedScheduleForm f = defaults();
    f.readFields(rec, core::PunchPolicy::TakeAvailable, core::PunchPolicy::Bravane);
    // A record without the flag keeps automatic ranges.
    f.autoRanges = rec.DetRang.value_or(true);
    if (!f.autoRanges)
        f.determineRanges(); // only marks every day as assigned by hand
    for (int i = 0; i < 7; ++i) {
        const ScheduleDayRecord& r = rec.days[size_t(i)];
        Day& d = f.days[size_t(i)];
        // The status from defaults() or from the manual pass survives resetting the day;
        // everything else is read afresh.
        const QString status = d.status;
        const bool red = d.statusRed;
        d = Day{};
        d.status = status;
        d.statusRed = red;
        d.rangeBegin = r.RB ? schedule::clockText(*r.RB) : QString();
        d.rangeEnd = r.RE ? schedule::clockText(*r.RE) : QString();
        d.rangeNext = r.RN.value_or(false);
        // When readDay returns false, the exit and break fields stay at their reset values.
        if (!schedule::readDay(r, d))
            continue;
        d.exitNext = r.N.value_or(false);
        if (f.meal) {
            d.mealHor = r.MealHor.value_or(false);
            if (r.MS)
                d.mealOut = d.mealHor ? schedule::format24(*r.MS) : schedule::clockText(*r.MS);
            if (!d.mealHor) {
                // The break's next-day flags are kept only when the exit itself is on the next
                // day.
                d.mealOutNext = d.exitNext && r.NMS.value_or(false);
                if (r.ME)
                    d.mealIn = schedule::clockText(*r.ME);
                d.mealInNext = d.exitNext && r.NME.value_or(false);
            }
        }
    }
    return f;
}

ScheduleProblem ExtendedScheduleForm::validate(bool messages) const
{
    // True is the editor's full check; determineRanges() passes false, which skips the field
    // checks and leaves break times out of the order check, so only shift data decides whether
    // ranges can be worked out.
    if (messages) {
        if (auto p = checkFields(Page::Schedule); !p.ok())
            return p;
    }
    if (auto p = checkAnyDay(Page::Schedule); !p.ok())
        return p;
    const auto breakTimes = [this, messages](int i, const Day& d) -> ScheduleProblem {
        if (!messages || !meal)
            return {};
        // Monday's break is looked at only when its start is filled.
        const bool look = i == 0 ? !schedule::isBlank(d.mealOut)
                                 : !schedule::isBlank(d.mealOut) || !schedule::isBlank(d.mealIn);
        if (!look)
            return {};
        // Once looked at, the break start must be a valid time; the return is checked only for a
        // break not in hour form, and only when filled.
        if (!core::IsValidTime(d.mealOut))
            return {schedule::timeMessage(), Field::MealOut, i, Page::Schedule};
        if (!d.mealHor && !schedule::isBlank(d.mealIn) && !core::IsValidTime(d.mealIn))
            return {schedule::timeMessage(), Field::MealIn, i, Page::Schedule};
        return {};
    };
    if (auto p = checkWeekTimes(Page::Schedule, breakTimes); !p.ok())
        return p;

    for (int i = 0; i < 7; ++i) {
        const Day& d = days[size_t(i)];
        const Day& n = days[size_t(next(i))];
        // Days where hor is set on this or the next day are left out of the order and crossing
        // checks.
        if (!d.checked || d.hor || n.hor)
            continue;
        const QString day = orderDayName(i);
        // The exit gets a day added when it falls on the next day, so 22:00 to 06:00 becomes 79200
        // to 108000 and the order check sees a forward shift.
        schedule::ShiftTimes t{timeOf(d.entry), timeOf(d.exit) + (d.exitNext ? kDay : 0), {}, {}};
        // Break times join the order check only in the full check, with breaks enabled, a break
        // not in hour form and both times valid; otherwise they keep their default values.
        if (messages && meal && !d.mealHor && core::IsValidTime(d.mealOut) && core::IsValidTime(d.mealIn)) {
            // The break's next-day boxes count only with the exit on the next day.
            t.mealOut = timeOf(d.mealOut) + (d.mealOutNext && d.exitNext ? kDay : 0);
            t.mealIn = timeOf(d.mealIn) + (d.mealInNext && d.exitNext ? kDay : 0);
        }
        if (auto p = schedule::checkShiftOrder(t, i, day, Page::Schedule); !p.ok())
            return p;
        // A next-day exit must end before the following checked day's entry: Monday out at 06:00
        // next day against Tuesday in at 06:00 fails, because 06:00 >= 06:00.
        if (d.exitNext && n.checked && timeOf(d.exit) >= timeOf(n.entry))
            return {QStringLiteral("Error: La hora de salida el ") + day +
                        QStringLiteral(" se cruza con la hora de entrada del ") + schedule::dayName(next(i)) +
                        QStringLiteral("."),
                    Field::Entry, i, Page::Schedule};
    }
    return {};
}

bool ExtendedScheduleForm::determineRanges()
{
    // With manual ranges only the statuses change and true is returned; the range boxes are left
    // as typed.
    if (!autoRanges) {
        for (Day& d : days) {
            d.status = QStringLiteral("Asignado manualmente");
            d.statusRed = false;
        }
        return true;
    }
    // Shift data that fails the quiet validation clears every range and marks each day red.
    if (!validate(false).ok()) {
        for (Day& d : days) {
            d.rangeBegin.clear();
            d.rangeEnd.clear();
            d.rangeNext = false;
            d.status = QStringLiteral("Información errónea");
            d.statusRed = true;
        }
        return false;
    }

    // Working in seconds; the boxes receive "hh:nn" at the end.
    std::array<int, 7> begin{};
    std::array<int, 7> end{};
    std::array<bool, 7> set{};
    std::array<bool, 7> covered{};
    bool tooLong = false;
    for (int i = 0; i < 7; ++i) {
        Day& d = days[size_t(i)];
        d.rangeBegin.clear();
        d.rangeEnd.clear();
        d.rangeNext = false;
        d.status = QStringLiteral("No determinado");
        d.statusRed = false;
        // Covered days are the checked ones without hor; only they get a range from their own
        // shift.
        covered[size_t(i)] = d.checked && !d.hor;
        if (!covered[size_t(i)])
            continue;
        if (d.exitNext) {
            const int e = timeOf(d.entry);
            // Shift length across midnight: entry 22:00, exit 06:00 gives 21600 + 86400 - 79200 =
            // 28800 s (8 h).
            const int length = timeOf(d.exit) + kDay - e;
            if (length > kDay) {
                d.status = QStringLiteral("Jornada demasiado grande");
                d.statusRed = true;
                tooLong = true;
                continue;
            }
            // The 24 hours centred on the middle of the shift.
            const int mid = e + length / 2;
            // Entry 22:00 and 8 h give mid 26:00, so the range is 14:00 to 14:00 with rangeNext
            // set; the joining pass below then fits the end against the next day's begin.
            begin[size_t(i)] = tod(mid - kDay / 2);
            end[size_t(i)] = tod(mid + kDay / 2);
            d.rangeNext = true;
            d.status = QStringLiteral("Autodeterminado");
        } else {
            // A same-day shift owns the whole calendar day, 00:00 to 23:59.
            begin[size_t(i)] = 0;
            end[size_t(i)] = 23 * 3600 + 59 * kMinute;
            d.status = QStringLiteral("Autodeterminado el mismo día");
        }
        set[size_t(i)] = true;
    }
    // A shift over 24 hours stops the calculation; days already worked out still show their range,
    // the rest stay blank.
    if (tooLong) {
        for (int i = 0; i < 7; ++i)
            if (set[size_t(i)]) {
                days[size_t(i)].rangeBegin = hhnn(begin[size_t(i)]);
                days[size_t(i)].rangeEnd = hhnn(end[size_t(i)]);
            }
        return false;
    }

    // Days without a shift share out the time between the shifts around them.
    for (;;) {
        // Each round finds a covered day m followed by an uncovered one, then walks forward
        // gathering uncovered days until the one before a covered day k; the loop ends once no
        // covered day is followed by an uncovered one, which includes a week with none covered.
        int m = -1;
        for (int i = 0; i < 7 && m < 0; ++i)
            if (covered[size_t(i)] && !covered[size_t(next(i))])
                m = i;
        if (m < 0)
            break;
        int k = -1;
        QList<int> gap;
        for (int j = next(m), steps = 0; steps < 7; j = next(j), ++steps) {
            gap.append(j);
            if (!covered[size_t(j)] && covered[size_t(next(j))]) {
                k = next(j);
                break;
            }
        }
        if (k < 0)
            break; // cannot happen while some day is covered
        const int n = int(gap.size());
        // After a night shift the gap days split the time from m's range end to k's begin evenly:
        // Friday ending 14:00, Saturday and Sunday free, Monday beginning 00:00 give step (2*86400
        // + 0 - 50400) / 2 = 61200 s, so Saturday runs 14:01 to 07:00 and Sunday 07:01 to 00:00
        // before joining.
        if (days[size_t(m)].exitNext) {
            int from = end[size_t(m)];
            const int step = (n * kDay + begin[size_t(k)] - from) / n;
            for (int g : std::as_const(gap)) {
                begin[size_t(g)] = tod(from + kMinute);
                end[size_t(g)] = tod(from + step);
                // Gap days take k's next-day flag, which decides how the joining pass treats their
                // end.
                days[size_t(g)].rangeNext = days[size_t(k)].rangeNext;
                days[size_t(g)].status = QStringLiteral("Autodeterminado");
                from += step;
            }
        } else {
            // After a same-day shift every gap day gets the whole calendar day.
            for (int g : std::as_const(gap)) {
                begin[size_t(g)] = 0;
                end[size_t(g)] = 23 * 3600 + 59 * kMinute;
                days[size_t(g)].rangeNext = false;
                days[size_t(g)].status = QStringLiteral("Autodeterminado el mismo día");
            }
        }
        for (int g : std::as_const(gap)) {
            covered[size_t(g)] = true;
            set[size_t(g)] = true;
        }
    }

    // Joining each day's end to the next day's begin, one minute apart.
    for (int i = 0; i < 7; ++i) {
        const int j = next(i);
        // A day that does not reach into the next ends at 23:59 and hands 00:00 to the next day.
        if (!days[size_t(i)].rangeNext) {
            end[size_t(i)] = 23 * 3600 + 59 * kMinute;
            begin[size_t(j)] = 0;
        } else {
            const int e = end[size_t(i)];
            const int b = begin[size_t(j)];
            // When the next begin is not exactly one minute after this end, both meet at the
            // midpoint rounded down to a whole minute: end 14:00 and begin 16:00 become end 15:00
            // and begin 15:01.
            if (b != tod(e + kMinute)) {
                const int lo = std::min(e, b);
                const int o = (lo + std::abs(e - b) / 2) / kMinute * kMinute;
                end[size_t(i)] = o;
                begin[size_t(j)] = tod(o + kMinute);
            }
        }
        set[size_t(i)] = set[size_t(j)] = true;
    }
    for (int i = 0; i < 7; ++i) {
        days[size_t(i)].rangeBegin = hhnn(begin[size_t(i)]);
        days[size_t(i)].rangeEnd = hhnn(end[size_t(i)]);
    }
    return true;
}

ScheduleProblem ExtendedScheduleForm::validateRanges() const
{
    // Automatic ranges report every range failure as one message that sends the user to the
    // automatic-ranges option; manual ranges name the problem and focus the day's range start.
    auto fail = [&](const QString& text, int day) {
        if (autoRanges)
            return ScheduleProblem{
                QStringLiteral(
                    "Error: La determinación de rangos automática no ha podido calcular adecuadamente "
                    "rangos válidos para el horario suministrado. Por favor, edite manualmente los rangos "
                    "para poder almacenar este horario.\r\n\r\nError detectado: ") +
                    text,
                Field::AutoRanges, -1, Page::Ranges};
        return ScheduleProblem{QStringLiteral("Error: ") + text, Field::RangeBegin, day, Page::Ranges};
    };
    for (int i = 0; i < 7; ++i) {
        const Day& d = days[size_t(i)];
        const Day& n = days[size_t(next(i))];
        if (!core::IsValidTime(d.rangeBegin))
            return {schedule::timeMessage(), Field::RangeBegin, i, Page::Ranges};
        if (!core::IsValidTime(d.rangeEnd))
            return {schedule::timeMessage(), Field::RangeEnd, i, Page::Ranges};
        const QString day = schedule::dayName(i);
        const QString nextDay = schedule::dayName(next(i));
        const int rb = timeOf(d.rangeBegin);
        const int re = timeOf(d.rangeEnd);
        if (d.checked && !d.hor) {
            // For a covered day the range must start strictly before entry and end strictly after
            // exit, comparing seconds with a day added for a next-day exit and a next-day range
            // end.
            if (rb >= timeOf(d.entry))
                return fail(QStringLiteral("El rango inicial para el día ") + day +
                                QStringLiteral(" está fuera de la hora de entrada."),
                            i);
            const int exit = timeOf(d.exit) + (d.exitNext ? kDay : 0);
            if (exit >= re + (d.rangeNext ? kDay : 0))
                return fail(QStringLiteral("El rango final para el día ") + day +
                                QStringLiteral(" está fuera de la hora de salida."),
                            i);
            // A range that stays on its own day must end after it begins.
            if (!d.rangeNext && re <= rb)
                return fail(QStringLiteral("El rango inicial para el día ") + day +
                                QStringLiteral(" es superior o igual al rango final."),
                            i);
        }
        // The following day's begin is checked only once this day's own checks have passed.
        if (!core::IsValidTime(n.rangeBegin))
            return {schedule::timeMessage(), Field::RangeBegin, next(i), Page::Ranges};
        const int b = timeOf(n.rangeBegin);
        const int after = tod(re + kMinute);
        // The boundary with the next day must be exactly one minute: 23:59 followed by 00:00
        // passes, while equal times, overlaps and gaps each get their own message.
        if (b == re)
            return fail(QStringLiteral("El fin del día ") + day + QStringLiteral(" y el inicio del día ") +
                            nextDay +
                            QStringLiteral(
                                " es a la misma hora.\r\n\r\nNo deben igualarse las horas de finalización e "
                                "inicio de rangos, la diferencia debe ser de un minuto."),
                        i);
        if (d.rangeNext && b < after)
            return fail(
                QStringLiteral("Se traslapan los rangos en el fin del día ") + day +
                    QStringLiteral(" y el inicio del día ") + nextDay +
                    QStringLiteral(".\r\n\r\nNo deben traslaparse los rangos de días, la diferencia debe ser "
                                   "de un minuto."),
                i);
        if (d.rangeNext && b > after)
            return fail(QStringLiteral("Entre el fin del día ") + day +
                            QStringLiteral(" y el inicio del día ") + nextDay +
                            QStringLiteral(
                                " hay un espacio en tiempo que no ha sido cubierto.\r\n\r\nNo debe haber "
                                "espacios vacíos entre rangos de días, la diferencia debe ser de un minuto."),
                        i);
        if (!d.rangeNext && b != after)
            return fail(
                QStringLiteral("La hora de inicio del ") + nextDay +
                    QStringLiteral(" es incorrecta. El día completo debe ser abarcado.\r\n\r\nNo debe haber "
                                   "espacios vacíos dejarse tiempo entre rangos de días, la diferencia debe "
                                   "ser de un minuto."),
                i);
    }
    return {};
}

ScheduleProblem ExtendedScheduleForm::checkForSave()
{
    if (auto p = validate(true); !p.ok())
        return p;
    // With automatic ranges determineRanges() rewrites the range boxes here, so validateRanges()
    // checks the freshly worked-out ranges, not those last shown.
    if (autoRanges && !determineRanges())
        return {QStringLiteral(
                    "Error: La determinación de rangos automática no ha podido calcular adecuadamente "
                    "rangos válidos para el horario suministrado.\r\n\r\nPor favor, verifique los datos del "
                    "horario, o en su defecto edite manualmente los rangos para poder almacenar este "
                    "horario."),
                Field::None, -1, Page::None};
    return validateRanges();
}

ScheduleProblem ExtendedScheduleForm::applyTo(ScheduleRecord& rec) const
{
    // Works on a copy and assigns rec only at the end, so a break return that does not parse
    // leaves rec unchanged.
    ScheduleRecord r = rec;
    writeFields(r, 3);
    r.DetRang = autoRanges;
    for (int i = 0; i < 7; ++i) {
        const Day& d = days[size_t(i)];
        ScheduleDayRecord& x = r.days[size_t(i)];
        // Range text that does not parse is stored as no value.
        x.RB = core::ParseTime(d.rangeBegin);
        x.RE = core::ParseTime(d.rangeEnd);
        x.RN = d.rangeNext;
        const bool shift = schedule::writeDay(d, x);
        // An unchecked day drops its next-day and break-form flags; a checked day keeps its break
        // form even without a shift.
        if (!d.checked) {
            x.N = x.NMS = x.NME = x.MealHor = std::nullopt;
            continue;
        }
        x.MealHor = d.mealHor;
        if (!shift)
            continue;
        x.N = d.exitNext;
        // A break is stored only with breaks enabled and a start filled in; otherwise its times
        // and next-day flags are cleared.
        if (meal && !schedule::isBlank(d.mealOut)) {
            x.MS = core::ParseTime(d.mealOut);
            if (d.mealHor) {
                x.ME = std::nullopt;
                x.NMS = x.NME = std::nullopt;
            } else {
                x.ME = core::ParseTime(d.mealIn);
                if (!x.ME)
                    return {QStringLiteral("Error: '") + d.mealIn.trimmed() +
                                QStringLiteral("' no es una hora válida."),
                            Field::MealIn, i, Page::Schedule};
                // A break can only fall on the next day when the exit does; a flag the editor
                // kept from an earlier night shift would move this day's break to tomorrow.
                x.NMS = d.exitNext && d.mealOutNext;
                x.NME = d.exitNext && d.mealInNext;
            }
        } else {
            x.MS = x.ME = std::nullopt;
            x.NMS = x.NME = std::nullopt;
        }
    }
    rec = r;
    return {};
}

} // namespace marcora::catalogs
