#pragma once

namespace marcora::analysis {

// A punch time (seconds from midnight) rounded to the nearest multiple of `rounding` minutes.
// 0 leaves it unchanged, seconds included. A time exactly halfway between two multiples goes to
// the earlier one, for every step size. The result may be 86400 (24:00): the end of the day.
int TimeRound(int seconds, int rounding);

// The clock minutes of a time or duration (hours * 60 + minutes, seconds dropped).
inline int minutesOf(int seconds)
{
    return seconds >= 0 ? seconds / 60 : -((-seconds) / 60);
}

} // namespace marcora::analysis
