#pragma once

#include "clockpunch.h"
#include "clockrecognizer.h"

#include <QByteArrayView>

namespace marcora::import {

// Turns one punch line into a punch with the layout recognition found. Pure and cheap: no
// allocation per line, so the import run can go through millions of lines quickly.
class ClockLineParser
{
public:
    enum class Result {
        Ok,
        Overlong,   // longer than any punch line can be
        CheckValue, // station export line whose check value does not match its text
        TooShort,   // shorter than the required length
        NoLayout,   // Topdata line without its four blanks
        Card,       // card missing, not a number, 0 or more than 15 digits
        Date,       // day, month or year not a number, or no such date
        Function,   // function code not a number
        Time,       // not a time of day
    };

    // `currentYear` decides two-digit years (the system date's year in a real run).
    ClockLineParser(const ClockRecognition& recognition, int currentYear);

    Result parse(QByteArrayView line, ClockPunch& out) const;

    // A two-digit year as a full year, seen from `currentYear`.
    static int fullYear(int yy, int currentYear);

    // Topdata: the layout of one line, from its first four blanks; empty when it has fewer.
    static ClockLayout topdataLayout(QByteArrayView line);

private:
    ClockRecognition m_rec;
    int m_currentYear;
};

} // namespace marcora::import
