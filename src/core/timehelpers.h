#pragma once

#include "settings.h"

#include <QDate>
#include <QString>
#include <QVariant>
#include <optional>

// How the whole system shows times of day, durations and decimal hours, and validates typed
// numbers, times and labels. Time values are whole seconds; only the hour of the day (0..23) and
// the minute are used here, so a value of 86400 or more (a time on the next day) is taken modulo
// 86400 and seconds are ignored. Card and payroll numbers are in cardnumbers.h.
//
// Every helper that follows a setting takes the settings as its last parameter; the overload
// without it uses the session's settings.
namespace marcora::core {

// Hour of `t` plus its minutes as hundredths of an hour; the hundredths are rounded when
// PrintDecimalHourPrecision is 1 and truncated otherwise (7:04 -> 7.07 or 7.06).
double DecimalHours(int t, const Settings& settings);
double DecimalHours(int t);

// Hour * 60 + minutes of `t`.
int TotalMinutes(int t);

// A nullable time as text: empty for null; "00.00" decimal hours (plus `fitAdjustment` when
// FitDecimalTimes is on) when `allowDecimal` and PrintDecimalHour; else "hh:nn Am/Pm" or "hh:nn"
// as Print12Hour says when both clocks are allowed, the one allowed otherwise, "Error" for neither.
QString FormatTimeValue(std::optional<int> value, bool allow12, bool allow24, double fitAdjustment,
                        bool allowDecimal, const Settings& settings);
QString FormatTimeValue(std::optional<int> value, bool allow12, bool allow24, double fitAdjustment,
                        bool allowDecimal);

// A time of day as the windows show it (grids, editors, questions): "hh:mm am" / "hh:mm pm" when
// Print12Hour is on, "hh:mm" on the 24-hour clock when it is off. Printed reports keep
// FormatTimeValue's own "Am/Pm" form.
QString FormatClockTime(int t, const Settings& settings);
QString FormatClockTime(int t);

// A date as the windows' lists show it: "d/mmm/yyyy" with the Spanish month ("4/jul/2024").
QString FormatShortDate(const QDate& date);

// A total that may exceed 24 hours kept as whole hours plus a time for the minutes:
// "37:05", or DecimalHours(t) + wholeHours as "00.00" when `allowDecimal` and PrintDecimalHour.
QString FormatHoursMinutes(int wholeHours, bool allowDecimal, int t, const Settings& settings);
QString FormatHoursMinutes(int wholeHours, bool allowDecimal, int t);

// A text holding whole minutes as "HH:MM" (125 -> "02:05"); "Error" when it is not a whole number.
QString MinutesToHHMM(const QString& minutesText);

// The value when it is not null, otherwise the fallback.
template <typename T, typename U> T NullTo(const std::optional<T>& value, const U& fallback)
{
    return value.has_value() ? *value : T(fallback);
}
inline QVariant NullTo(const QVariant& value, const QVariant& fallback)
{
    return value.isNull() ? fallback : value;
}

// The text converts to a 32-bit integer.
bool IsValidInteger(const QString& text);

// A typed time of day: "h:mm" or "hh:mm" on the 24-hour clock, optionally with ":ss", or the
// same on the 12-hour clock followed by "am" or "pm" in any case, with or without a blank.
// ParseTime gives its seconds since midnight.
std::optional<int> ParseTime(const QString& text);
bool IsValidTime(const QString& text);

// 1-based position of `pattern` in `text` at or after `start`; 0 when there is none.
int PosFrom(const QString& pattern, const QString& text, int start);

// After upper-casing and trimming, only digits, A-Z and Ñ Á É Í Ó Ú Ü; empty is valid.
bool IsValidLabel(const QString& text);

} // namespace marcora::core
