#include "timeround.h"

namespace marcora::analysis {

int TimeRound(int seconds, int rounding)
{
    switch (rounding) {
    case 5:
    case 10:
    case 15:
    case 20:
    case 30:
    case 60:
        break;
    default:
        return seconds;
    }
    const int step = rounding * 60;
    const int below = seconds - seconds % step;
    // Strictly past the midpoint goes up; the midpoint itself stays with the earlier multiple.
    return (seconds - below) * 2 > step ? below + step : below;
}

} // namespace marcora::analysis
