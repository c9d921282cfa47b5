#pragma once

#include "dayanalyzer.h"
#include "messagelog.h"

namespace marcora::analysis {

// One employee-day from start to end: resets the record, runs the day context, the punches and
// the schedule's analysis, emitting the messages after every step. False when a step failed:
// the error is logged under the step's label and the day must not be saved.
bool analyzeDay(const AnalysisSettings& settings, const DayInputs& in, DayRecord& record, MessageLog& log);

// The decimal-hours corrections written with the row (HoursAutAdj, ExtraAutAdj).
void applyDecimalCorrections(DayRecord& record, int decimalPrecision);

} // namespace marcora::analysis
