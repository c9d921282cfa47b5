#pragma once

#include "core/settings.h"

namespace marcora::import {

// Where the fields of a punch line stand. Positions are 1-based byte positions within a line
// (clock files are single-byte text); `FuncPos` 0 means the clock has no function codes.
struct ClockLayout
{
    int IDPos = 0;
    int IDLen = 0;
    int DayPos = 0;
    int MonthPos = 0;
    int YearPos = 0;
    int YearLen = 0;
    int HourPos = 0;
    int MinPos = 0;
    int FuncPos = 0;
    int FuncLen = 0;

    bool hasFunction() const { return FuncPos > 0 && FuncLen > 0; }
    bool isEmpty() const { return IDPos == 0; }

    // The largest end position of any field: the shortest line that holds them all.
    int endPosition() const;

    // The user's fixed positions (ImportIDPos .. ImportFuncLen).
    static ClockLayout fromSettings(const core::Settings& s);

    bool operator==(const ClockLayout&) const = default;
};

// The clock models the import knows.
enum class ClockFormat {
    Unknown,
    FixedPositions, // positions given in the options
    Topdata,        // Topdata T1000; positions found line by line
    Station,        // export of the Fichora station program
    Dimep8226,      // DIMEP 8226 Micropoint
    Dimep8226S,     // DIMEP 8226-S MicroPoint S / MicroPoint S TCP-IP
    Dimep8506,      // DIMEP 8506
    DimepXpIp,      // DIMEP Micropoint XP IP
    Dimep8606,      // DIMEP 8606 Timepoint
};

} // namespace marcora::import
