/*
 * Maps the punctuality page's three categories (absences, delays and early departures) to and from
 * per-division settings, builds their caption lines and turns them into the report queries'
 * filter. One Keys table per category lists its setting suffixes, and readCategory and
 * writeCategory walk the same table, so reading and writing use one key list. Absences have no
 * time keys, so their time fields keep their defaults. Every key carries the division, so read and
 * write meet only when given the same division.
 */
#include "punctualityfilters.h"

#include "core/settingsstore.h"
#include "core/timehelpers.h"

namespace marcora::reports {

namespace {

// Builds a setting name from "Rep", the division number and the suffix: division 3 with
// "PuntFalta" gives "Rep3PuntFalta".
QString key(int division, const char* suffix)
{
    return QStringLiteral("Rep") + QString::number(division) + QLatin1String(suffix);
}

// The setting suffixes of one category. The three t* members are null for a category without a
// time filter, and both readCategory and writeCategory test only tType to decide.
struct Keys
{
    const char* flag;
    const char* type;
    const char* from;
    const char* to;
    const char* tType;
    const char* tFrom;
    const char* tTo;
};

const Keys kAbsences{"PuntFalta", "PuntFaltaType", "PuntFaltaFrom", "PuntFaltaTo", nullptr, nullptr, nullptr};
const Keys kDelays{"PuntRet",      "PuntRetType",  "PuntRetFrom", "PuntRetTo",
                   "PuntRetTType", "PuntRetTFrom", "PuntRetTTo"};
const Keys kEarly{"PuntAnt",      "PuntAntType",  "PuntAntFrom", "PuntAntTo",
                  "PuntAntTType", "PuntAntTFrom", "PuntAntTTo"};

// Any flag value other than "1" gives a default, unchecked category. Fields are read in the order
// count type, from, to, then time type, from, to. Indices 4 and 5 are parsed as times and the rest
// as integers. One empty or unparsable field makes the whole category read as default, so a
// half-written category never comes back checked.
PunctualityCategory readCategory(const core::SettingsStore& store, int division, const Keys& k)
{
    PunctualityCategory c;
    if (store.value(key(division, k.flag)).trimmed() != QLatin1String("1"))
        return c;
    QStringList fields{store.value(key(division, k.type)), store.value(key(division, k.from)),
                       store.value(key(division, k.to))};
    if (k.tType)
        fields << store.value(key(division, k.tType)) << store.value(key(division, k.tFrom))
               << store.value(key(division, k.tTo));
    bool ok = true;
    QList<int> n;
    for (int i = 0; i < fields.size(); ++i) {
        const QString f = fields[i].trimmed();
        // Stops at the first empty field, which leaves n shorter than fields; n is not read
        // afterwards because ok is false.
        if (f.isEmpty()) {
            ok = false;
            break;
        }
        if (i >= 4) {
            const std::optional<int> t = core::ParseTime(f);
            ok = ok && t.has_value();
            n << (t ? *t : 0);
        } else {
            bool good = false;
            n << f.toInt(&good);
            ok = ok && good;
        }
    }
    if (!ok)
        return PunctualityCategory();
    c.checked = true;
    // Out-of-range types are clamped, not rejected: a stored count type of 7 reads as 3 (between),
    // and a stored -1 reads as 0.
    c.countType = qBound(0, n[0], 3);
    c.countFrom = n[1];
    c.countTo = n[2];
    if (k.tType) {
        c.timeType = qBound(0, n[3], 2);
        c.timeFrom = n[4];
        c.timeTo = n[5];
    }
    return c;
}

// Writes every key of one category and zeroes the values the choice does not use. countFrom is
// kept only when a count other than 0 is asked for, countTo only for count type 3, and the time
// keys only when a count is asked for. Times are written as "hh:nn" text, which readCategory
// parses back through ParseTime.
void writeCategory(const core::SettingsStore& store, int division, const Keys& k,
                   const PunctualityCategory& c, core::Prompter* p)
{
    const bool counted = c.checked && c.countType != 0;
    store.writeSetting(key(division, k.flag), c.checked ? QStringLiteral("1") : QStringLiteral("0"), p);
    store.writeSetting(key(division, k.type), QString::number(c.checked ? c.countType : 0), p);
    store.writeSetting(key(division, k.from), counted ? QString::number(c.countFrom) : QStringLiteral("0"),
                       p);
    store.writeSetting(key(division, k.to),
                       c.checked && c.countType == 3 ? QString::number(c.countTo) : QStringLiteral("0"), p);
    if (!k.tType)
        return;
    store.writeSetting(key(division, k.tType), QString::number(counted ? c.timeType : 0), p);
    store.writeSetting(key(division, k.tFrom),
                       counted ? PunctualityFilters::timeText(c.timeFrom) : QStringLiteral("00:00"), p);
    store.writeSetting(
        key(division, k.tTo),
        counted && c.timeType == 2 ? PunctualityFilters::timeText(c.timeTo) : QStringLiteral("00:00"), p);
}

// An unchecked category gives `none`, and count type 0 gives `without`. Any type above 2 is
// captioned as between.
QString countCaption(const PunctualityCategory& c, const QString& none, const QString& without,
                     const QString& upTo, const QString& from, const QString& between)
{
    if (!c.checked)
        return none;
    switch (c.countType) {
    case 0:
        return without;
    case 1:
        return upTo + QString::number(c.countFrom);
    case 2:
        return from + QString::number(c.countFrom);
    default:
        return between + QString::number(c.countFrom) + QStringLiteral(" y ") + QString::number(c.countTo);
    }
}

// Gives an empty string when timeFiltered is false, so the count caption stands alone. Any
// timeType above 1 is captioned as between.
QString timeCaption(const PunctualityCategory& c)
{
    if (!c.timeFiltered())
        return QString();
    const QString a = PunctualityFilters::timeText(c.timeFrom);
    switch (c.timeType) {
    case 0:
        return QStringLiteral(", hasta ") + a + QStringLiteral("min.");
    case 1:
        return QStringLiteral(", a partir de ") + a + QStringLiteral("min.");
    default:
        return QStringLiteral(", entre ") + a + QStringLiteral("min. y ") +
               PunctualityFilters::timeText(c.timeTo) + QStringLiteral("min.");
    }
}

} // namespace

// Limits are inclusive, and any timeType other than 0 or 1 means between. With timeFrom 300 and
// type 0, a delay of 300 seconds matches and one of 301 does not.
bool PunctualityCategory::timeMatches(int t) const
{
    switch (timeType) {
    case 0:
        return t <= timeFrom;
    case 1:
        return t >= timeFrom;
    default:
        return t >= timeFrom && t <= timeTo;
    }
}

// Type 0 asks for no events at all. With type 3, countFrom 2 and countTo 4, the counts 2, 3 and 4
// match.
bool PunctualityCategory::countMatches(int n) const
{
    switch (countType) {
    case 0:
        return n == 0;
    case 1:
        return n <= countFrom;
    case 2:
        return n >= countFrom;
    default:
        return n >= countFrom && n <= countTo;
    }
}

// Leftover seconds are dropped, and hours and minutes are padded to two digits each. For example,
// 3725 seconds is 62 minutes, which gives "01:02". Hours above 99 print with more digits.
QString PunctualityFilters::timeText(int seconds)
{
    const int m = seconds / 60;
    return QStringLiteral("%1:%2").arg(m / 60, 2, 10, QLatin1Char('0')).arg(m % 60, 2, 10, QLatin1Char('0'));
}

PunctualityFilters PunctualityFilters::read(const core::SettingsStore& store, int division)
{
    PunctualityFilters f;
    f.absences = readCategory(store, division, kAbsences);
    f.delays = readCategory(store, division, kDelays);
    f.early = readCategory(store, division, kEarly);
    // Only an explicit "0" turns ignorePermits off. An unset key or any other value leaves it on,
    // as the struct default does.
    f.ignorePermits = store.value(key(division, "PuntPerExclude")).trimmed() != QLatin1String("0");
    return f;
}

void PunctualityFilters::write(const core::SettingsStore& store, int division, core::Prompter* prompter) const
{
    writeCategory(store, division, kAbsences, absences, prompter);
    writeCategory(store, division, kDelays, delays, prompter);
    writeCategory(store, division, kEarly, early, prompter);
    store.writeSetting(key(division, "PuntPerExclude"),
                       ignorePermits ? QStringLiteral("1") : QStringLiteral("0"), prompter);
}

// Returns three lines: the first is for absences, the second adds the delay time filter, and the
// third adds the early-departure time filter and says how days under permits are treated.
QStringList PunctualityFilters::captions() const
{
    QStringList out;
    out << countCaption(absences, QStringLiteral("No se contarán Faltas"), QStringLiteral("Sin Faltas"),
                        QStringLiteral("Faltas: Hasta "), QStringLiteral("Faltas: A Partir de "),
                        QStringLiteral("Faltas: Entre "));
    out << countCaption(delays, QStringLiteral("No se contarán Retardos"), QStringLiteral("Sin Retardos"),
                        QStringLiteral("Retardos: Hasta "), QStringLiteral("Retardos: A partir de "),
                        QStringLiteral("Retardos: Entre ")) +
               timeCaption(delays);
    out << countCaption(early, QStringLiteral("No se contarán Salidas Antes"),
                        QStringLiteral("Sin Salidas Antes"), QStringLiteral("Salida Antes: Hasta "),
                        QStringLiteral("Salida Antes: A partir de "),
                        QStringLiteral("Salida Antes: Entre ")) +
               timeCaption(early) +
               // Says what the counts and the listed days do with days under permits.
               (ignorePermits ? QStringLiteral(". Se cuentan también los días con permiso.")
                              : QStringLiteral(". No se cuentan los días con permiso."));
    return out;
}

// The braces fill PunctualCategory's members in their declaration order, so that order has to
// match the order of these fields.
storage::queries::PunctualFilter PunctualityFilters::query() const
{
    const auto category = [](const PunctualityCategory& c) {
        return storage::queries::PunctualCategory{c.checked,  c.countType, c.countFrom, c.countTo,
                                                  c.timeType, c.timeFrom,  c.timeTo};
    };
    return {category(absences), category(delays), category(early), ignorePermits};
}

} // namespace marcora::reports
