/*
 * Data-driven QTest checks for the time, parsing and card-number helpers. Each `_data` slot builds
 * a table whose columns are fetched in the same order by its matching slot, which compares one
 * helper call against the expected column. Most rows pass an explicit `Settings` built by
 * `printing` or set field by field, so each row controls every flag it depends on. Only
 * `sessionSettingsAreTheDefault` uses the overloads without `Settings`; it swaps
 * `session().settings` for known values and puts the saved copy back at the end.
 */
#include "core/cardnumbers.h"
#include "core/sessionstate.h"
#include "core/timehelpers.h"

#include <QTest>

using namespace marcora::core;

namespace {

// Converts a clock reading to seconds after midnight, the unit every helper takes; for example
// hm(7, 4) gives 7*3600 + 4*60 = 25440.
constexpr int hm(int h, int m, int s = 0)
{
    return h * 3600 + m * 60 + s;
}

// Settings for the printing flags; `precision` 1 rounds, 2 truncates.
Settings printing(bool print12, bool printDecimal, int precision, bool fit)
{
    // The other fields of `Settings` keep their default values, so rows that vary only these four
    // flags are not affected by anything else.
    Settings s;
    s.Print12Hour = print12;
    s.PrintDecimalHour = printDecimal;
    s.PrintDecimalHourPrecision = precision;
    s.FitDecimalTimes = fit;
    return s;
}

// A null QVariant becomes an empty optional, so the rows named "null" reach `FormatTimeValue` with
// no value at all rather than with 0.
std::optional<int> optionalFrom(const QVariant& v)
{
    return v.isNull() ? std::nullopt : std::optional<int>(v.toInt());
}

} // namespace

// QTest runs each `x_data` slot first and then runs `x` once per row it added; slots without
// `_data` run once.
class TimeHelpersTest : public QObject
{
    Q_OBJECT

private slots:
    void decimalHours_data();
    void decimalHours();
    void totalMinutes();
    void formatTimeValue_data();
    void formatTimeValue();
    void formatHoursMinutes_data();
    void formatHoursMinutes();
    void windowTimesAndDates_data();
    void windowTimesAndDates();
    void sessionSettingsAreTheDefault();
    void minutesToHHMM_data();
    void minutesToHHMM();
    void nullTo();
    void isValidInteger_data();
    void isValidInteger();
    void parseTime_data();
    void parseTime();
    void posFrom_data();
    void posFrom();
    void isValidLabel_data();
    void isValidLabel();
    void cardKey_data();
    void cardKey();
    void buildBarcodeNumber_data();
    void buildBarcodeNumber();
    void displayNumbers_data();
    void displayNumbers();
};

void TimeHelpersTest::decimalHours_data()
{
    QTest::addColumn<int>("time");
    // Both expected columns are hours times 100, so they compare as integers instead of as
    // floating-point values.
    QTest::addColumn<int>("rounded");   // hundredths of an hour
    QTest::addColumn<int>("truncated"); // same, precision other than 1
    QTest::newRow("7:30") << hm(7, 30) << 750 << 750;
    // 7:01 is 7 + 1/60 = 7.0167 hours, which rounds to 7.02 (702) and truncates to 7.01 (701).
    QTest::newRow("7:01") << hm(7, 1) << 702 << 701;
    QTest::newRow("7:59") << hm(7, 59) << 798 << 798;
    // 7:04 is 7.0667 hours, which rounds to 707 and truncates to 706.
    QTest::newRow("7:04") << hm(7, 4) << 707 << 706;
    // The 59 seconds are dropped before the conversion, so 7:04:59 gives the same results as 7:04.
    QTest::newRow("seconds ignored") << hm(7, 4, 59) << 707 << 706;
    // A time past 86400 is reduced to its time of day: 1:20 is 1.333 hours, which gives 133 both
    // ways.
    QTest::newRow("next day") << 86400 + hm(1, 20) << 133 << 133;
    QTest::newRow("midnight") << 0 << 0 << 0;
}

void TimeHelpersTest::decimalHours()
{
    QFETCH(int, time);
    QFETCH(int, rounded);
    QFETCH(int, truncated);
    // Multiplying by 100 and applying qRound turns the double into the integer form used by the
    // columns; precision 1 selects rounding.
    QCOMPARE(qRound(DecimalHours(time, printing(true, true, 1, false)) * 100), rounded);
    // Every precision other than 1 is expected to truncate, and the shown values 2, 3 and 4 must
    // all give the same result.
    for (int precision : {2, 3, 4})
        QCOMPARE(qRound(DecimalHours(time, printing(true, true, precision, false)) * 100), truncated);
}

void TimeHelpersTest::totalMinutes()
{
    // 13*60 + 5 = 785; the 30 seconds are dropped rather than rounded up.
    QCOMPARE(TotalMinutes(hm(13, 5, 30)), 785);
    // The day wraps, so one minute past the next midnight gives 1.
    QCOMPARE(TotalMinutes(86400 + hm(0, 1)), 1);
    // 23:59:59 gives 1439, not 1440, because the seconds are dropped.
    QCOMPARE(TotalMinutes(hm(23, 59, 59)), 1439);
}

void TimeHelpersTest::formatTimeValue_data()
{
    // A null QVariant stands for no stored value; otherwise the value is a number of seconds.
    QTest::addColumn<QVariant>("value"); // null or seconds
    QTest::addColumn<bool>("allow12");
    QTest::addColumn<bool>("allow24");
    // A correction in hours that is added to decimal output, but only when `FitDecimalTimes` is
    // set (see the "fit" rows).
    QTest::addColumn<double>("fit");
    QTest::addColumn<bool>("allowDecimal");
    QTest::addColumn<bool>("print12");
    QTest::addColumn<bool>("printDecimal");
    QTest::addColumn<int>("precision");
    QTest::addColumn<bool>("fitDecimal");
    QTest::addColumn<QString>("expected");

    // 13:05 is 47100 seconds; it is shared by the rows that differ only in their flags.
    const QVariant t1305(hm(13, 5));
    // Clock times: both clocks allowed, no decimals.
    QTest::newRow("clock 12h") << t1305 << true << true << 0.0 << false << true << false << 1 << false
                               << "01:05 Pm";
    QTest::newRow("clock 24h") << t1305 << true << true << 0.0 << false << false << false << 1 << false
                               << "13:05";
    // `allowDecimal` is false here, so `PrintDecimalHour` has no effect and the 12-hour setting
    // still applies.
    QTest::newRow("clock ignores decimal setting")
        << t1305 << true << true << 0.0 << false << true << true << 1 << false << "01:05 Pm";
    QTest::newRow("morning") << QVariant(hm(9, 30)) << true << true << 0.0 << false << true << false << 1
                             << false << "09:30 Am";
    // Hour 0 is shown as 12 with the morning marker.
    QTest::newRow("after midnight") << QVariant(hm(0, 30)) << true << true << 0.0 << false << true << false
                                    << 1 << false << "12:30 Am";
    QTest::newRow("noon") << QVariant(hm(12, 0)) << true << true << 0.0 << false << true << false << 1
                          << false << "12:00 Pm";
    // The day wraps before formatting, so 1:15:40 on the next day prints as 01:15, with the
    // seconds dropped.
    QTest::newRow("next day clock") << QVariant(86400 + hm(1, 15, 40)) << true << true << 0.0 << false
                                    << false << false << 1 << false << "01:15";
    // No value gives an empty string rather than "00:00".
    QTest::newRow("null clock") << QVariant() << true << true << 0.0 << false << true << false << 1 << false
                                << "";
    // Only one clock allowed: the setting does not matter.
    QTest::newRow("only 12h") << t1305 << true << false << 0.0 << false << false << false << 1 << false
                              << "01:05 Pm";
    // With only the 24-hour clock allowed, `Print12Hour` is ignored.
    QTest::newRow("only 24h") << t1305 << false << true << 0.0 << false << true << false << 1 << false
                              << "13:05";
    // Neither clock allowed gives the literal "Error".
    QTest::newRow("neither") << t1305 << false << false << 0.0 << false << true << false << 1 << false
                             << "Error";
    // Durations: 24-hour and decimal allowed.
    QTest::newRow("duration") << t1305 << false << true << 0.0 << true << true << false << 1 << false
                              << "13:05";
    // 5/60 = 0.0833, which rounds to .08; hours keep two digits.
    QTest::newRow("duration decimal")
        << t1305 << false << true << 0.0 << true << true << true << 1 << false << "13.08";
    QTest::newRow("decimal rounded") << QVariant(hm(7, 4)) << false << true << 0.0 << true << true << true
                                     << 1 << false << "07.07";
    // Precision 2 truncates 7.0667 to 7.06.
    QTest::newRow("decimal truncated")
        << QVariant(hm(7, 4)) << false << true << 0.0 << true << true << true << 2 << false << "07.06";
    QTest::newRow("decimal zero") << QVariant(0) << false << true << 0.0 << true << true << true << 1 << false
                                  << "00.00";
    QTest::newRow("null duration decimal")
        << QVariant() << false << true << 0.0 << true << true << true << 1 << false << "";
    // Authorised hours with their stored correction.
    QTest::newRow("fit on") << QVariant(hm(7, 20)) << false << true << 0.01 << true << true << true << 1
                            << true << "07.34";
    // The same correction is ignored when `FitDecimalTimes` is off, leaving 07.33.
    QTest::newRow("fit off") << QVariant(hm(7, 20)) << false << true << 0.01 << true << true << true << 1
                             << false << "07.33";
    QTest::newRow("fit negative") << QVariant(hm(7, 20)) << false << true << -0.01 << true << true << true
                                  << 1 << true << "07.32";
    // 0 - 0.01 stays negative, and the sign goes before the zero-padded hours.
    QTest::newRow("fit below zero") << QVariant(0) << false << true << -0.01 << true << true << true << 1
                                    << true << "-00.01";
    // The correction applies only to decimal output; the clock form 07:20 is unchanged.
    QTest::newRow("fit without decimal")
        << QVariant(hm(7, 20)) << false << true << 0.01 << true << true << false << 1 << true << "07:20";
}

// Passes the explicit `Settings` from `printing` so that the session settings play no part.
void TimeHelpersTest::formatTimeValue()
{
    QFETCH(QVariant, value);
    QFETCH(bool, allow12);
    QFETCH(bool, allow24);
    QFETCH(double, fit);
    QFETCH(bool, allowDecimal);
    QFETCH(bool, print12);
    QFETCH(bool, printDecimal);
    QFETCH(int, precision);
    QFETCH(bool, fitDecimal);
    QFETCH(QString, expected);
    QCOMPARE(FormatTimeValue(optionalFrom(value), allow12, allow24, fit, allowDecimal,
                             printing(print12, printDecimal, precision, fitDecimal)),
             expected);
}

// What every window shows: the clock as Print12Hour says, and one short date form.
void TimeHelpersTest::windowTimesAndDates_data()
{
    QTest::addColumn<int>("time");
    QTest::addColumn<bool>("print12");
    QTest::addColumn<QString>("expected");
    // `FormatClockTime` writes the marker in lower case, unlike the "Pm"/"Am" from
    // `FormatTimeValue`.
    QTest::newRow("mañana, 12 horas") << hm(7, 58) << true << "07:58 am";
    QTest::newRow("tarde, 12 horas") << hm(17, 5) << true << "05:05 pm";
    QTest::newRow("mediodía") << hm(12, 0) << true << "12:00 pm";
    QTest::newRow("medianoche") << hm(0, 15) << true << "12:15 am";
    QTest::newRow("día siguiente") << 86400 + hm(1, 30) << true << "01:30 am";
    // The 40 seconds are dropped in the 24-hour form.
    QTest::newRow("tarde, 24 horas") << hm(17, 5, 40) << false << "17:05";
    QTest::newRow("mañana, 24 horas") << hm(7, 58) << false << "07:58";
}

void TimeHelpersTest::windowTimesAndDates()
{
    QFETCH(int, time);
    QFETCH(bool, print12);
    QFETCH(QString, expected);
    // Only `Print12Hour` matters to `FormatClockTime` among the flags `printing` sets.
    QCOMPARE(FormatClockTime(time, printing(print12, false, 1, false)), expected);
    // The date checks do not depend on the row: the day has no leading zero, the month is a
    // three-letter Spanish abbreviation and the year has four digits.
    QCOMPARE(FormatShortDate(QDate(2024, 7, 4)), QStringLiteral("4/jul/2024"));
    QCOMPARE(FormatShortDate(QDate(2024, 12, 31)), QStringLiteral("31/dic/2024"));
    // An invalid QDate gives an empty string.
    QCOMPARE(FormatShortDate(QDate()), QString());
}

void TimeHelpersTest::formatHoursMinutes_data()
{
    // Whole hours are passed apart from `time`, and `time` adds only its minutes; this lets totals
    // go past a day.
    QTest::addColumn<int>("wholeHours");
    QTest::addColumn<bool>("allowDecimal");
    QTest::addColumn<int>("time");
    QTest::addColumn<bool>("printDecimal");
    QTest::addColumn<int>("precision");
    QTest::addColumn<QString>("expected");
    // 37 hours plus 5 minutes gives "37:05", with no wrap at 24.
    QTest::newRow("37:05") << 37 << true << hm(0, 5) << false << 1 << "37:05";
    // The hours are padded to two digits.
    QTest::newRow("single digit hours") << 5 << false << 0 << true << 1 << "05:00";
    QTest::newRow("decimal") << 37 << true << hm(0, 5) << true << 1 << "37.08";
    // `allowDecimal` false overrides `PrintDecimalHour`.
    QTest::newRow("decimal not allowed") << 37 << false << hm(0, 5) << true << 1 << "37:05";
    // 59/60 = 0.9833, and precision 2 truncates it to .98.
    QTest::newRow("decimal truncated") << 0 << true << hm(0, 59) << true << 2 << "00.98";
    // Hours with more than two digits are written in full.
    QTest::newRow("three digits") << 123 << true << hm(0, 15) << true << 1 << "123.25";
}

void TimeHelpersTest::formatHoursMinutes()
{
    QFETCH(int, wholeHours);
    QFETCH(bool, allowDecimal);
    QFETCH(int, time);
    QFETCH(bool, printDecimal);
    QFETCH(int, precision);
    QFETCH(QString, expected);
    // `printing` sets the 12-hour flag here, and the expected strings show that it has no effect
    // on these totals.
    QCOMPARE(
        FormatHoursMinutes(wholeHours, allowDecimal, time, printing(true, printDecimal, precision, false)),
        expected);
}

// Each call below leaves out the `Settings` argument, so it has to read `session().settings`; the
// expected values hold only under the settings set here.
void TimeHelpersTest::sessionSettingsAreTheDefault()
{
    // A copy of the settings, restored at the end so that later slots see the session as it was.
    const Settings saved = session().settings;
    // 24-hour clock, decimal hours on, precision 2 (truncate).
    session().settings = printing(false, true, 2, false);
    session().settings.IDDigits = 3;
    // Decimal is not allowed here, so the 24-hour clock from the session gives "13:05".
    QCOMPARE(FormatTimeValue(hm(13, 5), true, true, 0, false), QStringLiteral("13:05"));
    // The session's precision 2 truncates 7.0667 to 07.06.
    QCOMPARE(FormatTimeValue(hm(7, 4), false, true, 0, true), QStringLiteral("07.06"));
    // 2 hours plus 0.5 gives 02.50.
    QCOMPARE(FormatHoursMinutes(2, true, hm(0, 30)), QStringLiteral("02.50"));
    // With truncation, 7:01 gives 701 rather than the rounded 702.
    QCOMPARE(qRound(DecimalHours(hm(7, 1)) * 100), 701);
    // The card is padded to the session's `IDDigits` of 3.
    QCOMPARE(FormatCardNumber(QStringLiteral("42"), session().settings), QStringLiteral("042"));
    // "042" has three digits, so a leading zero makes four, as in the "no check odd" row of
    // `buildBarcodeNumber_data`.
    QCOMPARE(BuildBarcodeNumber(QStringLiteral("42"), false, 0, session().settings), QStringLiteral("0042"));
    session().settings = saved;
}

void TimeHelpersTest::minutesToHHMM_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    // 125 minutes is 2*60 + 5, which gives "02:05".
    QTest::newRow("125") << "125"
                         << "02:05";
    QTest::newRow("0") << "0"
                       << "00:00";
    QTest::newRow("59") << "59"
                        << "00:59";
    // The hours are not capped: 6005 = 100*60 + 5.
    QTest::newRow("over 99 hours") << "6005"
                                   << "100:05";
    // The text is trimmed before it is parsed.
    QTest::newRow("blanks around") << " 90 "
                                   << "01:30";
    // The sign is placed in front of the formatted magnitude: 65 = 01:05.
    QTest::newRow("negative") << "-65"
                              << "-01:05";
    QTest::newRow("letters") << "abc"
                             << "Error";
    // Empty text is an error, not zero.
    QTest::newRow("empty") << ""
                           << "Error";
    // Only whole minutes are accepted.
    QTest::newRow("fraction") << "1.5"
                              << "Error";
}

void TimeHelpersTest::minutesToHHMM()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(MinutesToHHMM(text), expected);
}

void TimeHelpersTest::nullTo()
{
    // The fallback is returned only when the optional is empty.
    QCOMPARE(NullTo(std::optional<int>(), 0), 0);
    QCOMPARE(NullTo(std::optional<int>(45), 0), 45);
    // The result has the optional's value type, so the fallback 0 is compared as 0.0.
    QCOMPARE(NullTo(std::optional<double>(), 0), 0.0);
    // The QVariant overload treats a null variant the same way.
    QCOMPARE(NullTo(QVariant(), QVariant(0)), QVariant(0));
    QCOMPARE(NullTo(QVariant(7), QVariant(0)), QVariant(7));
}

void TimeHelpersTest::isValidInteger_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");
    QTest::newRow("plain") << "12" << true;
    QTest::newRow("negative") << "-5" << true;
    // The largest 32-bit int is accepted.
    QTest::newRow("int max") << "2147483647" << true;
    // One past it is refused, so the range is that of `int`.
    QTest::newRow("above int max") << "2147483648" << false;
    QTest::newRow("empty") << "" << false;
    QTest::newRow("letters after") << "12a" << false;
    // A decimal point makes the text invalid even when the value is whole.
    QTest::newRow("decimal") << "1.0" << false;
}

void TimeHelpersTest::isValidInteger()
{
    QFETCH(QString, text);
    QFETCH(bool, valid);
    QCOMPARE(IsValidInteger(text), valid);
}

void TimeHelpersTest::parseTime_data()
{
    QTest::addColumn<QString>("text");
    // -1 marks the rows where `ParseTime` must return no value.
    QTest::addColumn<int>("seconds"); // -1: not a time
    QTest::newRow("hh:mm") << "07:30" << hm(7, 30);
    // A one-digit hour is accepted.
    QTest::newRow("h:mm") << "7:30" << hm(7, 30);
    QTest::newRow("with seconds") << "23:59:59" << hm(23, 59, 59);
    QTest::newRow("midnight") << "00:00" << 0;
    QTest::newRow("blanks around") << " 08:00 " << hm(8, 0);
    QTest::newRow("am") << "7:30 am" << hm(7, 30);
    // The marker may follow without a blank and may be upper case.
    QTest::newRow("PM no blank") << "07:30PM" << hm(19, 30);
    QTest::newRow("Pm mixed case") << "01:05 Pm" << hm(13, 5);
    // 12 am is midnight, so 0 seconds.
    QTest::newRow("12 am") << "12:00 am" << 0;
    // 12 pm stays hour 12.
    QTest::newRow("12 pm") << "12:15 pm" << hm(12, 15);
    QTest::newRow("12h with seconds") << "07:30:15 pm" << hm(19, 30, 15);
    // Hours run up to 23, so 24:00 is refused.
    QTest::newRow("24:00") << "24:00" << -1;
    QTest::newRow("minute 60") << "12:60" << -1;
    QTest::newRow("second 60") << "12:00:60" << -1;
    // An hour of 13 is refused when a 12-hour marker is present.
    QTest::newRow("13 pm") << "13:00 pm" << -1;
    QTest::newRow("hour only") << "7" << -1;
    // Minutes need two digits.
    QTest::newRow("one minute digit") << "7:5" << -1;
    QTest::newRow("letters") << "abc" << -1;
    QTest::newRow("empty") << "" << -1;
    // Only the plain two-letter markers are understood.
    QTest::newRow("dotted marker") << "7:30 a.m." << -1;
}

void TimeHelpersTest::parseTime()
{
    QFETCH(QString, text);
    QFETCH(int, seconds);
    // value_or(-1) maps an empty result onto the -1 used by the table.
    QCOMPARE(ParseTime(text).value_or(-1), seconds);
    // `IsValidTime` must agree with `ParseTime` on every row.
    QCOMPARE(IsValidTime(text), seconds >= 0);
}

void TimeHelpersTest::posFrom_data()
{
    // Positions are 1-based, and 0 means no match.
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("expected");
    // Searching "abcabc" from position 3 skips the first "b" at 2 and finds the one at 5.
    QTest::newRow("from 3") << "b"
                            << "abcabc" << 3 << 5;
    QTest::newRow("from 1") << "b"
                            << "abcabc" << 1 << 2;
    // The start position itself is searched.
    QTest::newRow("at start") << "c"
                              << "abc" << 3 << 3;
    // Position 6 holds only the last "c", so no "b" is found.
    QTest::newRow("none after") << "b"
                                << "abcabc" << 6 << 0;
    // A start past the end gives 0 rather than an error.
    QTest::newRow("past end") << "a"
                              << "abc" << 4 << 0;
    QTest::newRow("absent") << "x"
                            << "abc" << 1 << 0;
    QTest::newRow("longer pattern") << "ca"
                                    << "abcabc" << 1 << 3;
    // An empty pattern gives 0.
    QTest::newRow("empty pattern") << ""
                                   << "abc" << 1 << 0;
    // A start of 0 still finds "a" at position 1.
    QTest::newRow("start below 1") << "a"
                                   << "abc" << 0 << 1;
}

void TimeHelpersTest::posFrom()
{
    QFETCH(QString, pattern);
    QFETCH(QString, text);
    QFETCH(int, start);
    QFETCH(int, expected);
    QCOMPARE(PosFrom(pattern, text, start), expected);
}

void TimeHelpersTest::isValidLabel_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");
    // Upper-case accented letters such as Ü are accepted.
    QTest::newRow("Antigüedad") << QStringLiteral("Antigüedad") << true;
    QTest::newRow("AÑO2") << QStringLiteral("AÑO2") << true;
    QTest::newRow("lower case accents") << QStringLiteral("añoúé") << true;
    // The text is trimmed before it is checked.
    QTest::newRow("trimmed") << QStringLiteral("  Puesto ") << true;
    // An empty label counts as valid.
    QTest::newRow("empty") << QString() << true;
    // A blank inside the label makes it invalid, unlike blanks at the ends.
    QTest::newRow("blank inside") << QStringLiteral("Fecha ingreso") << false;
    QTest::newRow("hyphen") << QStringLiteral("Área-1") << false;
    QTest::newRow("double quotes") << QStringLiteral("\"Nombre\"") << false;
    QTest::newRow("single quotes") << QStringLiteral("'Nombre'") << false;
    QTest::newRow("underscore") << QStringLiteral("Fecha_1") << false;
    // ï is refused although ü is accepted, so only some accented letters pass.
    QTest::newRow("other accent") << QStringLiteral("Naïve") << false;
}

void TimeHelpersTest::isValidLabel()
{
    QFETCH(QString, text);
    QFETCH(bool, valid);
    QCOMPARE(IsValidLabel(text), valid);
}

void TimeHelpersTest::cardKey_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("key");
    // Keys are padded with zeros to 15 digits.
    QTest::newRow("short") << "42"
                           << "000000000000042";
    // The text is trimmed and its own leading zeros are absorbed by the padding.
    QTest::newRow("padded and spaced") << " 0042 "
                                       << "000000000000042";
    QTest::newRow("zero") << "0"
                          << "000000000000000";
    // A 15-digit number is kept as it is.
    QTest::newRow("fifteen digits") << "123456789012345"
                                    << "123456789012345";
    // Negative numbers give an empty key.
    QTest::newRow("negative") << "-5"
                              << "";
    QTest::newRow("not a number") << "12a"
                                  << "";
    QTest::newRow("empty") << ""
                           << "";
}

// The stored form every table and query compares cards by: text order must be number order.
void TimeHelpersTest::cardKey()
{
    QFETCH(QString, typed);
    QFETCH(QString, key);
    // Qualified because the test slot of the same name hides the free function.
    QCOMPARE(marcora::core::cardKey(typed), key);
    // Only rows that give a key are also checked through the integer overload, which must produce
    // the same text.
    if (!key.isEmpty())
        QCOMPARE(marcora::core::cardKey(typed.trimmed().toLongLong()), key);
}

void TimeHelpersTest::buildBarcodeNumber_data()
{
    QTest::addColumn<QString>("card");
    QTest::addColumn<bool>("check");
    // A number placed in front of the padded card.
    QTest::addColumn<int>("prefix");
    // Copied to `IDDigits`, the width the card is padded to.
    QTest::addColumn<int>("digits");
    QTest::addColumn<bool>("importAuto");
    QTest::addColumn<int>("autoType");
    QTest::addColumn<QString>("expected");
    // 00042: 2*2 + 4*3 = 16, r = 5, check 6.
    QTest::newRow("DIMEP check") << "42" << true << 0 << 5 << true << 0 << "000426";
    // A stored 15-digit key gives the same result as the number typed plainly.
    QTest::newRow("DIMEP stored card") << "000000000000042" << true << 0 << 5 << true << 0 << "000426";
    // 042: digit sum 6.
    QTest::newRow("Topdata check") << "42" << true << 0 << 3 << true << 1 << "0426";
    // Without a check, five digits become six with a leading zero, while four stay four (next
    // row).
    QTest::newRow("no check odd") << "42" << false << 0 << 5 << true << 0 << "000042";
    QTest::newRow("no check even") << "42" << false << 0 << 4 << true << 0 << "0042";
    // 017: DIMEP 7*2 + 1*3 = 17, r = 6, check 5; Topdata sum 8.
    QTest::newRow("DIMEP 17") << "17" << true << 0 << 3 << true << 0 << "0175";
    QTest::newRow("Topdata 17") << "17" << true << 0 << 3 << true << 1 << "0178";
    // With `ImportAuto` off, the check is the one from the type-0 row above (5), not the digit sum
    // (8).
    QTest::newRow("Topdata type but fixed positions") << "17" << true << 0 << 3 << false << 1 << "0175";
    // 006: 12 mod 11 = 1 gives 0; 000 gives 0.
    QTest::newRow("remainder 1") << "6" << true << 0 << 3 << true << 0 << "0060";
    QTest::newRow("remainder 0") << "0" << true << 0 << 3 << true << 0 << "0000";
    // Weights wrap from 9 back to 2: 9*2+8*3+7*4+6*5+5*6+4*7+3*8+2*9+1*2 = 202, r = 4, check 7.
    QTest::newRow("weights wrap") << "123456789" << true << 0 << 9 << true << 0 << "1234567897";
    // The prefix goes before the card padded to five digits: 7 then 00042 gives 700042, which is
    // six digits, so no zero is added.
    QTest::newRow("DIMEP prefix") << "42" << false << 7 << 5 << true << 0 << "700042";
    // 700042: 4 + 12 + 49 = 65, r = 10, check 1; seven digits get a leading zero.
    QTest::newRow("DIMEP prefix check") << "42" << true << 7 << 5 << true << 0 << "07000421";
    // With type 1 the prefix takes two digits: 07 then 00042 is seven digits, so a leading zero
    // makes eight.
    QTest::newRow("Topdata prefix two digits") << "42" << false << 7 << 5 << true << 1 << "00700042";
    // 1200042 has the digit sum 1+2+4+2 = 9, so 9 is appended.
    QTest::newRow("Topdata prefix check") << "42" << true << 12 << 5 << true << 1 << "12000429";
    // A card longer than `IDDigits` is not cut.
    QTest::newRow("card longer than digits") << "123456" << false << 0 << 5 << true << 0 << "123456";
    // An empty card gives "0" even with a check and a prefix.
    QTest::newRow("empty card") << "" << true << 3 << 5 << true << 0 << "0";
    // Text that is not a number gives an empty string.
    QTest::newRow("not a number") << "12a" << true << 0 << 5 << true << 0 << "";
}

void TimeHelpersTest::buildBarcodeNumber()
{
    QFETCH(QString, card);
    QFETCH(bool, check);
    QFETCH(int, prefix);
    QFETCH(int, digits);
    QFETCH(bool, importAuto);
    QFETCH(int, autoType);
    QFETCH(QString, expected);
    // Each row starts from default `Settings` and overwrites only the three fields that change
    // from row to row.
    Settings s;
    s.IDDigits = digits;
    s.ImportAuto = importAuto;
    s.ImportAutoType = autoType;
    QCOMPARE(BuildBarcodeNumber(card, check, prefix, s), expected);
}

void TimeHelpersTest::displayNumbers_data()
{
    QTest::addColumn<bool>("payroll"); // false: card number
    QTest::addColumn<QString>("stored");
    QTest::addColumn<bool>("numeric");
    QTest::addColumn<bool>("format");
    QTest::addColumn<int>("digits");
    QTest::addColumn<QString>("expected");
    // The 15-digit stored key is shown padded to `IDDigits`.
    QTest::newRow("card padded") << false << "000000000000042" << true << true << 5 << "00042";
    // With `IDFormat` off, all the leading zeros are removed.
    QTest::newRow("card plain") << false << "000000000000042" << true << false << 5 << "42";
    // Zero still shows the full width of zeros.
    QTest::newRow("card zero") << false << "000000000000000" << true << true << 3 << "000";
    // A number wider than `IDDigits` is shown in full.
    QTest::newRow("card longer") << false << "000000001234567" << true << true << 5 << "1234567";
    // Stored text that is not a number is shown unchanged.
    QTest::newRow("card not a number") << false << "A12" << true << true << 5 << "A12";
    QTest::newRow("card empty") << false << "" << true << true << 5 << "";
    // The payroll number is trimmed and then padded to `IDNDigits`.
    QTest::newRow("payroll padded") << true << " 17 " << true << true << 8 << "00000017";
    QTest::newRow("payroll plain") << true << "00042" << true << false << 5 << "42";
    // Thirty digits are more than a 64-bit integer holds, yet they come back unchanged.
    QTest::newRow("payroll 30 digits")
        << true << "123456789012345678901234567890" << true << true << 5 << "123456789012345678901234567890";
    QTest::newRow("payroll not a number") << true << "A-42" << true << true << 5 << "A-42";
    // With `IDNNumeric` off, the stored text is shown as it is, even with `IDNFormat` on.
    QTest::newRow("payroll alphanumeric") << true << "00042" << false << true << 5 << "00042";
}

void TimeHelpersTest::displayNumbers()
{
    QFETCH(bool, payroll);
    QFETCH(QString, stored);
    QFETCH(bool, numeric);
    QFETCH(bool, format);
    QFETCH(int, digits);
    QFETCH(QString, expected);
    Settings s;
    // The `payroll` column chooses both the `Settings` fields that are set and the function that
    // is called.
    if (payroll) {
        s.IDNNumeric = numeric;
        s.IDNFormat = format;
        s.IDNDigits = digits;
        QCOMPARE(FormatPayrollNumber(stored, s), expected);
    } else {
        s.IDFormat = format;
        s.IDDigits = digits;
        QCOMPARE(FormatCardNumber(stored, s), expected);
    }
}

// Runs the slots under a QCoreApplication, with no GUI.
QTEST_GUILESS_MAIN(TimeHelpersTest)
#include "tst_timehelpers.moc"
