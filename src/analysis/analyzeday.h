#pragma once

#include "dayanalyzer.h"
#include "daytrace.h"
#include "messagelog.h"

namespace marcora::analysis {

// One employee-day from start to end: resets the record, runs the day context, the punches and
// the schedule's analysis, emitting the messages after every step. False when a step failed:
// the error is logged under the step's label and the day must not be saved.
// With a trace, every step also tells it what it saw and decided.
bool analyzeDay(const AnalysisSettings& settings, const DayInputs& in, DayRecord& record, MessageLog& log,
                DayTrace* trace = nullptr);

// The day as a run analyses and saves it (the analysis, then the decimal corrections), told in
// `trace` from the schedule to the resulting row.
bool traceDay(const AnalysisSettings& settings, const DayInputs& in, DayRecord& record, MessageLog& log,
              DayTrace& trace);

// The decimal-hours corrections written with the row (HoursAutAdj, ExtraAutAdj).
void applyDecimalCorrections(DayRecord& record, int decimalPrecision);

} // namespace marcora::analysis
