/*
 * Turns time values, which are whole seconds, into the text the windows and reports show, and
 * checks and parses what users type. Every formatter first reduces a value to hour of day and
 * minute through timeOfDay, then builds either clock text on the 12- or 24-hour clock or decimal
 * hours counted as whole hundredths. The settings passed in choose the form; the overloads without
 * them use the session's settings. Parsing and validation work on trimmed text and report failure
 * as nullopt, false, 0 or "Error".
 */
#include "timehelpers.h"

#include "sessionstate.h"

#include <QRegularExpression>
#include <cmath>

namespace marcora::core {

namespace {

constexpr int kSecondsPerDay = 86400;

// C++ % keeps the dividend's sign, so a negative value is shifted into 0..86399: -60 gives 86340,
// which is 23:59.
int timeOfDay(int t)
{
    const int r = t % kSecondsPerDay;
    return r < 0 ? r + kSecondsPerDay : r;
}

int hourOf(int t)
{
    return timeOfDay(t) / 3600;
}
int minuteOf(int t)
{
    return timeOfDay(t) % 3600 / 60;
}

// The sign goes before the padding (-5 -> "-05"), and numbers of three or more digits are not cut
// (123 -> "123").
QString twoDigits(qint64 n)
{
    return n < 0 ? QLatin1Char('-') + QString::number(-n).rightJustified(2, QLatin1Char('0'))
                 : QString::number(n).rightJustified(2, QLatin1Char('0'));
}

// Hundredths of an hour for the minutes of `t`. 100 * m / 60 is never exactly a half, so
// rounding to nearest needs no tie rule.
int hundredthsOf(int t, const Settings& settings)
{
    const int scaled = 100 * minuteOf(t);
    return settings.PrintDecimalHourPrecision == 1 ? (scaled + 30) / 60 : scaled / 60;
}

// "00.00": at least two integer digits and two decimals, from a count of hundredths.
QString formatDecimal(qint64 hundredths)
{
    const bool negative = hundredths < 0;
    const qint64 a = negative ? -hundredths : hundredths;
    QString s = QString::number(a / 100).rightJustified(2, QLatin1Char('0')) + QLatin1Char('.') +
                QString::number(a % 100).rightJustified(2, QLatin1Char('0'));
    return negative ? QLatin1Char('-') + s : s;
}

QString format24(int t)
{
    return twoDigits(hourOf(t)) + QLatin1Char(':') + twoDigits(minuteOf(t));
}

// Hour 0 shows as 12 Am and hour 12 as 12 Pm; the suffix is capitalised, unlike FormatClockTime's.
QString format12(int t)
{
    const int h = hourOf(t);
    const int h12 = h % 12 == 0 ? 12 : h % 12;
    return twoDigits(h12) + QLatin1Char(':') + twoDigits(minuteOf(t)) +
           (h < 12 ? QLatin1String(" Am") : QLatin1String(" Pm"));
}

} // namespace

// Trace 13:05 with Print12Hour on: hour 13 -> 1, giving "01:05 pm"; at 0:30 the hour shows as 12
// with "am".
QString FormatClockTime(int t, const Settings& settings)
{
    if (!settings.Print12Hour)
        return format24(t);
    const int h = hourOf(t);
    return twoDigits(h % 12 == 0 ? 12 : h % 12) + QLatin1Char(':') + twoDigits(minuteOf(t)) +
           (h < 12 ? QLatin1String(" am") : QLatin1String(" pm"));
}

QString FormatClockTime(int t)
{
    return FormatClockTime(t, session().settings);
}

// An invalid date gives empty text; for a valid one month() is 1..12, so the table index is always
// in range. The day is not padded.
QString FormatShortDate(const QDate& date)
{
    static const char* const kShortMonths[12] = {"ene", "feb", "mar", "abr", "may", "jun",
                                                 "jul", "ago", "sep", "oct", "nov", "dic"};
    if (!date.isValid())
        return {};
    return QStringLiteral("%1/%2/%3")
        .arg(date.day())
        .arg(QLatin1String(kShortMonths[date.month() - 1]))
        .arg(date.year());
}

// The result stays below 24, since the hundredths never reach a whole hour.
double DecimalHours(int t, const Settings& settings)
{
    return hourOf(t) + hundredthsOf(t, settings) / 100.0;
}

double DecimalHours(int t)
{
    return DecimalHours(t, session().settings);
}

// Ranges over 0..1439, since the hour of day is at most 23.
int TotalMinutes(int t)
{
    return hourOf(t) * 60 + minuteOf(t);
}

// The decimal form is tested first, so with it on the 12/24-hour flags are ignored. The adjustment
// is in hours and rounded to hundredths, halves away from zero: 7:30 is 750 hundredths, and an
// adjustment of -0.5 gives 700, "07.00". A non-finite adjustment gives empty text.
QString FormatTimeValue(std::optional<int> value, bool allow12, bool allow24, double fitAdjustment,
                        bool allowDecimal, const Settings& settings)
{
    if (!value.has_value())
        return QString();
    const int t = *value;
    if (allowDecimal && settings.PrintDecimalHour) {
        qint64 hundredths = qint64(hourOf(t)) * 100 + hundredthsOf(t, settings);
        if (settings.FitDecimalTimes) {
            if (!std::isfinite(fitAdjustment))
                return QString();
            hundredths += std::llround(fitAdjustment * 100.0);
        }
        return formatDecimal(hundredths);
    }
    if (allow12 && allow24)
        return settings.Print12Hour ? format12(t) : format24(t);
    if (allow12)
        return format12(t);
    if (allow24)
        return format24(t);
    return QStringLiteral("Error");
}

QString FormatTimeValue(std::optional<int> value, bool allow12, bool allow24, double fitAdjustment,
                        bool allowDecimal)
{
    return FormatTimeValue(value, allow12, allow24, fitAdjustment, allowDecimal, session().settings);
}

// Decimal trace: 37 whole hours with t at 0:05 and precision 1 gives 3700 + 0 + (500 + 30) / 60 =
// 3708, "37.08". The clock form prints the whole hours and only the minute of t.
QString FormatHoursMinutes(int wholeHours, bool allowDecimal, int t, const Settings& settings)
{
    if (allowDecimal && settings.PrintDecimalHour)
        return formatDecimal(qint64(wholeHours) * 100 + qint64(hourOf(t)) * 100 + hundredthsOf(t, settings));
    return twoDigits(wholeHours) + QLatin1Char(':') + twoDigits(minuteOf(t));
}

QString FormatHoursMinutes(int wholeHours, bool allowDecimal, int t)
{
    return FormatHoursMinutes(wholeHours, allowDecimal, t, session().settings);
}

// The sign stays in front of the whole value (-125 -> "-02:05") and hours past 99 are not cut
// (6000 -> "100:00").
QString MinutesToHHMM(const QString& minutesText)
{
    bool ok = false;
    const qint64 minutes = minutesText.trimmed().toLongLong(&ok);
    if (!ok)
        return QStringLiteral("Error");
    // A negative total keeps its sign in front rather than on both parts.
    const qint64 a = minutes < 0 ? -minutes : minutes;
    const QString s = twoDigits(a / 60) + QLatin1Char(':') + twoDigits(a % 60);
    return minutes < 0 ? QLatin1Char('-') + s : s;
}

// Surrounding blanks are trimmed first, so " 42 " counts as valid.
bool IsValidInteger(const QString& text)
{
    bool ok = false;
    text.trimmed().toInt(&ok);
    return ok;
}

// The pattern must match the whole trimmed text. On the 12-hour clock hour 12 becomes 0 before pm
// adds 12: "12:30 am" is 1800 and "12:30 pm" is 45000, while "13:00 pm" is rejected.
std::optional<int> ParseTime(const QString& text)
{
    static const QRegularExpression re(
        QStringLiteral("^([0-9]{1,2}):([0-9]{2})(?::([0-9]{2}))?(?:\\s*([ap])m)?$"),
        QRegularExpression::CaseInsensitiveOption);
    const auto m = re.match(text.trimmed());
    if (!m.hasMatch())
        return std::nullopt;
    int hour = m.captured(1).toInt();
    const int minute = m.captured(2).toInt();
    const int second = m.hasCaptured(3) ? m.captured(3).toInt() : 0;
    if (minute > 59 || second > 59)
        return std::nullopt;
    if (m.hasCaptured(4)) {
        if (hour > 12)
            return std::nullopt;
        if (hour == 12)
            hour = 0;
        if (m.captured(4).compare(QLatin1String("p"), Qt::CaseInsensitive) == 0)
            hour += 12;
    } else if (hour > 23) {
        return std::nullopt;
    }
    return hour * 3600 + minute * 60 + second;
}

bool IsValidTime(const QString& text)
{
    return ParseTime(text).has_value();
}

// A start below 1 searches from the beginning; an empty pattern or a start past the end gives 0.
// Trace: "b" in "abc" from 1 is found at index 1 and returned as 2.
int PosFrom(const QString& pattern, const QString& text, int start)
{
    if (pattern.isEmpty() || start > text.size())
        return 0;
    const qsizetype from = start < 1 ? 0 : start - 1;
    const qsizetype i = text.indexOf(pattern, from);
    return i < 0 ? 0 : int(i + 1);
}

// Upper-casing comes before trimming, so lower-case ñ or á pass as Ñ or Á, while a blank inside
// the text fails the check.
bool IsValidLabel(const QString& text)
{
    static const QString extra = QStringLiteral("ÑÁÉÍÓÚÜ");
    const QString t = text.toUpper().trimmed();
    for (const QChar c : t) {
        const bool ok = (c >= QLatin1Char('0') && c <= QLatin1Char('9')) ||
                        (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) || extra.contains(c);
        if (!ok)
            return false;
    }
    return true;
}

} // namespace marcora::core
