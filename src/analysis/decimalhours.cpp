/*
 * Converts a signed duration to hundredths of an hour, working on its magnitude.
 */
#include "decimalhours.h"

#include <cstdlib>

namespace marcora::analysis {

int decimalHundredths(int seconds, int precision)
{
    const bool negative = seconds < 0;
    const int s = std::abs(seconds);
    const int hours = s / 3600;
    const int minutes = (s / 60) % 60;
    // Ten minutes gives 17 when rounded, as (1000+30)/60, and 16 when truncated, as 1000/60.
    int hundredths = precision == 1 ? (minutes * 100 + 30) / 60 : minutes * 100 / 60;
    const int value = hours * 100 + hundredths;
    return negative ? -value : value;
}

} // namespace marcora::analysis
