#pragma once

namespace marcora::analysis {

// The decimal-hours form of a time or duration in hundredths of an hour: whole hours plus the
// minutes as hundredths, rounded when `precision` is 1 and truncated otherwise. Seconds are
// ignored. Kept as an integer so that sums and differences stay exact.
int decimalHundredths(int seconds, int precision);

} // namespace marcora::analysis
