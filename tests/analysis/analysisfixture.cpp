/*
 * Turns short text descriptions of one employee-day into analysis inputs, runs the day analysis
 * and checks the resulting record field by field. runDay takes a schedule from fixtureSchedule and
 * applies option words to it and to the employee, permits, holidays and settings. It then parses
 * punch tokens, calls analyzeDay, and runs traceDay on the same inputs, noting every field where
 * the traced result differs. mismatches compares a DayRecord against "Field=value" text. Times are
 * seconds from midnight, with 86400 added for the next day, as parseTime reads and timeText writes
 * them.
 */
#include "analysisfixture.h"

#include <QHash>
#include <QRegularExpression>
#include <cmath>
#include <vector>

using namespace marcora::analysis;

namespace marcora::test {

// For "+06:00" the base is 86400 and the parts add 6*3600, giving 108000. "9:05:07" gives
// 32400+300+7 = 32707.
int parseTime(QString text)
{
    int base = 0;
    if (text.startsWith(QLatin1Char('+'))) {
        base = 86400;
        text.remove(0, 1);
    }
    const QStringList parts = text.split(QLatin1Char(':'));
    // A single part or more than three is rejected. An empty text splits into one part and so also
    // gives -1.
    if (parts.size() < 2 || parts.size() > 3)
        return -1;
    bool ok = true;
    int v = 0;
    for (int i = 0; i < parts.size(); ++i) {
        bool k = false;
        const int x = parts[i].toInt(&k);
        // A part that is not a number still adds toInt's 0, but ok stays false, so the whole text
        // yields -1.
        ok = ok && k;
        v += x * (i == 0 ? 3600 : (i == 1 ? 60 : 1));
    }
    return ok ? base + v : -1;
}

Schedule fixtureSchedule(const QString& name)
{
    // A name not matched below gets a schedule with only ID, Emp and Name set.
    Schedule s;
    // ID 1 is the key runDay inserts this schedule under. The overtime window uses 9, so the two
    // never collide in the schedule table.
    s.ID = 1;
    s.Emp = 1;
    s.Name = name;
    const auto t = [](const char* x) { return parseTime(QString::fromLatin1(x)); };
    if (name == QLatin1String("normal")) {
        s.Type = 1;
        s.SMeal = true;
        s.Tol = 600;
        s.MTol = 600;
        s.MissES = 1;
        s.MissEX = 4;
        s.MissRE = 1;
        s.MissHR = 1;
        // Only entries 0 to 4 become working days; the remaining entries keep their defaults.
        for (int i = 0; i < 5; ++i) {
            ScheduleDay& d = s.days[size_t(i)];
            d.W = true;
            d.E = t("09:00");
            d.S = t("18:00");
            d.MS = t("14:00");
            d.ME = t("15:00");
        }
    } else if (name == QLatin1String("night") || name == QLatin1String("nightlen")) {
        const bool byLength = name == QLatin1String("nightlen");
        s.Type = 3;
        s.SMeal = true;
        s.Tol = 600;
        s.MTol = 600;
        s.MissES = 1;
        s.MissEX = 4;
        s.MissRE = 1;
        s.MissHR = 1;
        // All seven entries get the capture range, but the continue leaves entries 5 and 6 without
        // work times.
        for (int i = 0; i < 7; ++i) {
            ScheduleDay& d = s.days[size_t(i)];
            d.RB = t("20:00");
            d.RE = t("08:00");
            d.RN = true;
            if (i >= 5)
                continue;
            d.W = true;
            d.E = t("22:00");
            d.S = t("06:00");
            d.N = true;
            // "nightlen" gives only a break start plus MealHor. The plain night schedule gives
            // start and end, each flagged with NMS or NME.
            if (byLength) {
                d.MealHor = true;
                d.MS = t("00:30");
            } else {
                d.MS = t("02:00");
                d.NMS = true;
                d.ME = t("02:30");
                d.NME = true;
            }
        }
    } else if (name == QLatin1String("hours")) {
        s.Type = 2;
        s.MissHR = 1;
        // A by-hours schedule sets only W and E, the 08:00 stored in E, on entries 0 to 4, with no
        // meal or tolerances.
        for (int i = 0; i < 5; ++i) {
            s.days[size_t(i)].W = true;
            s.days[size_t(i)].E = t("08:00");
        }
    }
    return s;
}

DayOutcome runDay(const QString& scheduleName, const QDate& date, const QString& punchText,
                  const QString& options)
{
    Schedule schedule = fixtureSchedule(scheduleName);
    // A second schedule, ID 9 and Type 4, carries the overtime options. It is always put in the
    // schedule table; only employee.Extra links the employee to it.
    Schedule window;
    window.ID = 9;
    window.Type = 4;
    window.HoFrom = QDate(2024, 1, 1);
    window.HoTo = QDate(2024, 12, 31);
    bool hasWindow = false;

    Employee employee;
    employee.ID = QStringLiteral("000000000000042");
    employee.Normal = 1;
    std::vector<Permit> permits;
    HolidayCalendar holidays;
    AnalysisSettings settings;
    // day is a reference into schedule, so Opc, Hor and NoRange edit the entry for date. schedule
    // is copied into the hash only after the option loop, which is why that insert must come
    // later.
    ScheduleDay& day = schedule.day(date);

    for (const QString& option : options.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        const QString key = option.section(QLatin1Char('='), 0, 0);
        // section(..., 1) keeps everything after the first '='. toInt gives 0 when the value is
        // missing or not a number, so a bare "Perm" adds permit 0.
        const QString value = option.section(QLatin1Char('='), 1);
        const int number = value.toInt();
        // Perm adds a permit spanning the day before to the day after. Holiday and Holiday!
        // register the date's day and month with the flag false or true. "MissHR=-" clears the
        // value instead of setting 0. NoSchedule sets Normal to 77, which matches neither ID put
        // in the schedule table. An unrecognised word aborts the run through qFatal.
        if (key == QLatin1String("PrivEnt"))
            employee.PrivEnt = true;
        else if (key == QLatin1String("PrivSal"))
            employee.PrivSal = true;
        else if (key == QLatin1String("PrivCheck"))
            employee.PrivCheck = true;
        else if (key == QLatin1String("PrivRepon"))
            employee.PrivRepon = true;
        else if (key == QLatin1String("Perm"))
            permits.push_back(
                {date.addDays(-1), date.addDays(1), number, QStringLiteral("Permiso %1").arg(number)});
        else if (key == QLatin1String("Opc"))
            day.Opc = true;
        else if (key == QLatin1String("Hor")) {
            day.Hor = true;
            // Hor also sets the day's E to 08:00, which is 28800.
            day.E = parseTime(QStringLiteral("08:00"));
        } else if (key == QLatin1String("Holiday"))
            holidays.add(date.day(), date.month(), false);
        else if (key == QLatin1String("Holiday!"))
            holidays.add(date.day(), date.month(), true);
        else if (key == QLatin1String("NoMeal"))
            schedule.SMeal = false;
        else if (key == QLatin1String("MissES"))
            schedule.MissES = number;
        else if (key == QLatin1String("MissEX"))
            schedule.MissEX = number;
        else if (key == QLatin1String("MissRE"))
            schedule.MissRE = number;
        else if (key == QLatin1String("MissHR"))
            schedule.MissHR = value == QLatin1String("-") ? std::nullopt : std::optional<int>(number);
        else if (key == QLatin1String("ExtraAnt"))
            hasWindow = window.ExtraAnt = true;
        else if (key == QLatin1String("ExtraDesp"))
            hasWindow = window.ExtraDesp = true;
        else if (key == QLatin1String("ExtraMeal"))
            hasWindow = window.ExtraMeal = true;
        else if (key == QLatin1String("ExtraFest"))
            hasWindow = window.ExtraFest = true;
        else if (key == QLatin1String("ExtraMin")) {
            hasWindow = true;
            // ExtraMin and ExtraMax go through parseTime, so a malformed value stores -1 instead
            // of failing.
            window.ExtraMin = parseTime(value);
        } else if (key == QLatin1String("ExtraMax")) {
            hasWindow = true;
            window.ExtraMax = parseTime(value);
        } else if (key == QLatin1String("Rounding"))
            settings.rounding = number;
        else if (key == QLatin1String("Proxim"))
            settings.proxim = number;
        else if (key == QLatin1String("Precision"))
            settings.decimalPrecision = number;
        else if (key == QLatin1String("NoSchedule"))
            employee.Normal = 77;
        else if (key == QLatin1String("Type"))
            schedule.Type = number;
        else if (key == QLatin1String("NoRange"))
            day.RB.reset();
        else
            qFatal("unknown option %s", qPrintable(option));
    }
    // 9 equals window.ID, tying the employee to the overtime window whenever any Extra option was
    // given.
    if (hasWindow)
        employee.Extra = 9;

    std::vector<Punch> punches;
    for (const QString& token : punchText.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        Punch p;
        QString timeText = token.section(QLatin1Char('#'), 0, 0);
        // "17:00#7" gives function 7; a token without '#' gets 0.
        p.function = token.contains(QLatin1Char('#')) ? token.section(QLatin1Char('#'), 1).toInt() : 0;
        p.date = date;
        // A leading '+' moves the punch's date to the next day and strips the sign. The time then
        // stays within that day: "+06:00" gives date+1 and 21600, not parseTime's 108000.
        if (timeText.startsWith(QLatin1Char('+'))) {
            p.date = date.addDays(1);
            timeText.remove(0, 1);
        }
        // An unreadable token is kept as a punch with time -1.
        p.time = parseTime(timeText);
        punches.push_back(p);
    }

    QHash<int, Schedule> schedules;
    schedules.insert(schedule.ID, schedule);
    schedules.insert(window.ID, window);

    DayInputs in;
    in.employee = &employee;
    in.date = date;
    in.schedules = &schedules;
    in.holidays = &holidays;
    in.permits = permits;
    in.punches = punches;

    DayOutcome out;
    MessageLog log(MessageLog::Display{true, true, true, true});
    // Every line the log displays is collected; with all four display flags true, no level is
    // filtered out.
    log.onLine = [&](const QString& line) { out.lines << line; };
    out.saved = analyzeDay(settings, in, out.record, log);
    // Decimal corrections are applied only to a record that analyzeDay saved.
    if (out.saved)
        applyDecimalCorrections(out.record, settings.decimalPrecision);

    DayRecord traced;
    // The traced pass logs to its own silent log, so out.lines holds only the first pass's lines.
    MessageLog quiet(MessageLog::Display{false, false, false, false});
    const bool tracedSaved = traceDay(settings, in, traced, quiet, out.trace);
    // If both the saved flag and the HoursAut column differ, traceDisagrees reads "saved
    // HoursAut". If only columns differ, the text starts with a space. Index i pairs the same
    // column in both lists because both come from rowFields.
    if (tracedSaved != out.saved)
        out.traceDisagrees = QStringLiteral("saved");
    const QVector<RowField> plain = rowFields(out.record);
    const QVector<RowField> withTrace = rowFields(traced);
    for (int i = 0; i < plain.size(); ++i)
        if (plain[i].value != withTrace[i].value)
            out.traceDisagrees += QLatin1Char(' ') + plain[i].column;
    return out;
}

namespace {

// Seconds become H:MM, adding ":SS" only for non-zero seconds and '+' for the next day. 108000
// gives "+6:00", 32707 gives "9:05:07", and an unset time gives "-". Hours are not zero-padded.
QString timeText(std::optional<int> t)
{
    if (!t)
        return QStringLiteral("-");
    int v = *t;
    QString prefix;
    if (v >= 86400) {
        prefix = QStringLiteral("+");
        v -= 86400;
    }
    QString s = prefix + QString::asprintf("%d:%02d", v / 3600, (v / 60) % 60);
    if (v % 60)
        s += QString::asprintf(":%02d", v % 60);
    return s;
}

} // namespace

QString mismatches(const DayRecord& r, const QString& expect)
{
    QStringList bad;
    // Each space-separated "Field=value" item is checked on its own; a failing item adds one
    // "want/got" entry.
    for (const QString& item : expect.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        const QString key = item.section(QLatin1Char('='), 0, 0);
        const QString want = item.section(QLatin1Char('='), 1);
        QString got;
        bool asTime = false;
        std::optional<int> time;
        if (key == QLatin1String("DayType"))
            got = QString::number(core::toInt(r.DayType));
        else if (key == QLatin1String("DayTypeExt"))
            got = r.DayTypeExt;
        else if (key == QLatin1String("DayName"))
            got = r.DayName;
        else if (key == QLatin1String("HorType"))
            got = QString::number(core::toInt(r.HorType));
        else if (key == QLatin1String("CTotalEv"))
            got = QString::number(r.CTotalEv);
        else if (key == QLatin1String("TTotalEv"))
            got = QString::number(r.TTotalEv);
        else if (key == QLatin1String("EWorked"))
            got = QString::number(int(r.EWorked));
        else if (key == QLatin1String("ShowTimes"))
            got = QString::number(int(r.ShowTimes));
        else if (key == QLatin1String("Extra"))
            got = QString::number(int(r.Extra));
        else if (key == QLatin1String("Delayed"))
            got = QString::number(int(r.Delayed));
        else if (key == QLatin1String("ADelay"))
            got = QString::number(int(r.ADelay));
        else if (key == QLatin1String("IDelay"))
            got = QString::number(r.IDelay);
        else if (key == QLatin1String("Earlier"))
            got = QString::number(int(r.Earlier));
        else if (key == QLatin1String("AEarly"))
            got = QString::number(int(r.AEarly));
        else if (key == QLatin1String("IEarly"))
            got = QString::number(r.IEarly);
        else if (key == QLatin1String("Perm"))
            got = QString::number(core::toInt(r.Perm));
        else if (key == QLatin1String("MsgStat"))
            got = QString::number(r.MsgStat);
        else if (key == QLatin1String("OptDay"))
            got = QString::number(int(r.OptDay));
        else if (key == QLatin1String("InExtra"))
            got = QString::number(int(r.InExtra));
        else if (key == QLatin1String("HoursAutAdj") || key == QLatin1String("ExtraAutAdj")) {
            // Doubles are compared within 1e-9. The continue skips the text comparison below,
            // which would fail on formatting alone.
            const double v = key == QLatin1String("HoursAutAdj") ? r.HoursAutAdj : r.ExtraAutAdj;
            if (std::abs(v - want.toDouble()) > 1e-9)
                bad << QStringLiteral("%1: want %2, got %3").arg(key, want).arg(v);
            continue;
        } else if (key == QLatin1String("Events")) {
            QStringList ev;
            // Events render as comma-joined times, e.g. "9:00,+6:00".
            for (int e : r.Events)
                ev << timeText(e);
            got = ev.join(QLatin1Char(','));
        } else {
            // Any key not matched above must be a time field; an unknown key aborts through
            // qFatal.
            asTime = true;
            if (key == QLatin1String("Ent"))
                time = r.Ent;
            else if (key == QLatin1String("Sal"))
                time = r.Sal;
            else if (key == QLatin1String("MSal"))
                time = r.MSal;
            else if (key == QLatin1String("MEnt"))
                time = r.MEnt;
            else if (key == QLatin1String("MMade"))
                time = r.MMade;
            else if (key == QLatin1String("ToWork"))
                time = r.ToWork;
            else if (key == QLatin1String("Worked"))
                time = r.Worked;
            else if (key == QLatin1String("HoursAut"))
                time = r.HoursAut;
            else if (key == QLatin1String("ExtraMade"))
                time = r.ExtraMade;
            else if (key == QLatin1String("ExtraAut"))
                time = r.ExtraAut;
            else if (key == QLatin1String("TDelay"))
                time = r.TDelay;
            else if (key == QLatin1String("TEarly"))
                time = r.TEarly;
            else
                qFatal("unknown field %s", qPrintable(key));
        }
        if (asTime) {
            got = timeText(time);
            // Times also match by value, so a want of "9:00:00" matches 32400 even though it
            // prints as "9:00". An unset time compares as -2, so it never equals parseTime's -1
            // for an unreadable want. A want of "-" falls through to the text check.
            if (want != QLatin1String("-") && parseTime(want) == (time ? *time : -2))
                continue;
        }
        // Flags and numbers compare as text, so a want of "1.0" does not match "1".
        if (got != want)
            bad << QStringLiteral("%1: want %2, got %3").arg(key, want, got);
    }
    return bad.join(QStringLiteral("; "));
}

} // namespace marcora::test
