/*
 * Parses one clock line into a ClockPunch by cutting byte fields out of it with the recognised
 * layout, or with a layout worked out per line for Topdata. parse() checks the length and the
 * station check value, then reads card, date, function and time in that order. It returns the
 * first failure as its Result, so the import run can count it. The helpers work only on byte views
 * and read numbers digit by digit.
 */
#include "clocklineparser.h"

#include "stationcheck.h"

namespace marcora::import {

namespace {

// The `len` bytes at 1-based `pos`, clipped to the line.
QByteArrayView field(QByteArrayView line, int pos, int len)
{
    // A position past the end or a zero length gives an empty view, which number() turns into -1.
    if (pos < 1 || len <= 0 || pos > line.size())
        return {};
    return line.sliced(pos - 1, std::min<qsizetype>(len, line.size() - (pos - 1)));
}

QByteArrayView trimmed(QByteArrayView v)
{
    while (!v.isEmpty() && v.front() == ' ')
        v = v.sliced(1);
    while (!v.isEmpty() && v.back() == ' ')
        v.chop(1);
    return v;
}

// A whole number written in digits, blanks around it allowed; -1 when it is not one.
qint64 number(QByteArrayView v, int maxDigits)
{
    v = trimmed(v);
    if (v.isEmpty())
        return -1;
    qint64 n = 0;
    int significant = 0;
    for (char c : v) {
        if (c < '0' || c > '9')
            return -1;
        // Leading zeros do not count against maxDigits: "0012" with a limit of 2 gives 12, while
        // "123" gives -1. The 15-digit limit for cards keeps n within qint64.
        if (n > 0 || c != '0')
            ++significant;
        if (significant > maxDigits)
            return -1;
        n = n * 10 + (c - '0');
    }
    return n;
}

} // namespace

ClockLineParser::ClockLineParser(const ClockRecognition& recognition, int currentYear)
    : m_rec(recognition), m_currentYear(currentYear)
{
}

int ClockLineParser::fullYear(int yy, int currentYear)
{
    // From 2025 on, every two-digit year is read as 20yy. Before that, the pivot lies 25 years
    // ahead: in 2020 the pivot is 45, so 45 gives 2045 and 46 gives 1946.
    if (currentYear > 2024)
        return 2000 + yy;
    const int pivot = currentYear % 100 + 25;
    return yy > pivot ? 1900 + yy : 2000 + yy;
}

ClockLayout ClockLineParser::topdataLayout(QByteArrayView line)
{
    int b[4];
    int found = 0;
    // Records the 1-based positions of the first four blanks, never counting the last byte. Blanks
    // at 5, 14, 20 and 30 give day 6, month 9, year 12, hour 15, minute 18 and a 9-byte card at
    // 21.
    for (qsizetype i = 0; i + 1 < line.size() && found < 4; ++i)
        if (line[i] == ' ')
            b[found++] = int(i + 1);
    if (found < 4)
        return {};
    ClockLayout l;
    l.DayPos = b[0] + 1;
    l.MonthPos = b[0] + 4;
    l.YearPos = b[0] + 7;
    l.YearLen = 2;
    l.HourPos = b[1] + 1;
    l.MinPos = b[1] + 4;
    l.IDPos = b[2] + 1;
    l.IDLen = b[3] - b[2] - 1;
    return l;
}

ClockLineParser::Result ClockLineParser::parse(QByteArrayView line, ClockPunch& out) const
{
    if (line.size() > ClockRecognizer::MaxLineLength)
        return Result::Overlong;
    if (m_rec.StationFile && !StationCheck::lineMatches(line, StationCheck::PunchTextStart))
        return Result::CheckValue;
    // Topdata lines have no fixed length, so 20 is the floor for them; other formats use the
    // recognised length.
    const int required = m_rec.topdata() ? 20 : m_rec.RequiredLength;
    if (line.size() < required)
        return Result::TooShort;
    ClockLayout l = m_rec.layout;
    if (m_rec.topdata()) {
        l = topdataLayout(line);
        if (l.isEmpty())
            return Result::NoLayout;
    }

    const qint64 card = number(field(line, l.IDPos, l.IDLen), 15);
    // A card of 0 is refused, as is any non-number.
    if (card <= 0)
        return Result::Card;

    const qint64 day = number(field(line, l.DayPos, 2), 2);
    const qint64 month = number(field(line, l.MonthPos, 2), 2);
    qint64 year = number(field(line, l.YearPos, l.YearLen), 4);
    if (day < 0 || month < 0 || year < 0)
        return Result::Date;

    qint64 function = 0;
    if (l.hasFunction()) {
        function = number(field(line, l.FuncPos, l.FuncLen), 9);
        if (function < 0)
            return Result::Function;
    }

    // Four-digit years are used as written. QDate then rejects impossible dates such as 31/02.
    if (l.YearLen == 2)
        year = fullYear(int(year), m_currentYear);
    const QDate date(static_cast<int>(year), static_cast<int>(month), static_cast<int>(day));
    if (!date.isValid())
        return Result::Date;

    const QByteArrayView hh = trimmed(field(line, l.HourPos, 2));
    const QByteArrayView mm = trimmed(field(line, l.MinPos, 2));
    const qint64 hour = hh.isEmpty() ? -1 : number(hh, 2);
    const qint64 minute = mm.isEmpty() ? -1 : number(mm, 2);
    if (hour < 0 || hour > 23 || minute < 0 || minute > 59)
        return Result::Time;

    out.card = card;
    out.date = date;
    // 08:30 gives 8*3600 + 30*60 = 30600 seconds.
    out.time = int(hour * 3600 + minute * 60);
    out.function = int(function);
    return Result::Ok;
}

} // namespace marcora::import
