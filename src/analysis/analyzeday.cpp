#include "analyzeday.h"

#include "decimalhours.h"

namespace marcora::analysis {

bool analyzeDay(const AnalysisSettings& settings, const DayInputs& in, DayRecord& r, MessageLog& log)
{
    r.reset(in.employee ? in.employee->ID : QString(), in.date);
    DayAnalyzer a(settings, in, r);

    const auto abandon = [&](const QString& label) {
        r.pending.level = 3;
        r.pending.source = label;
        log.process(r);
        return false;
    };

    struct Step
    {
        bool (DayAnalyzer::*run)();
        const char* label;
    };
    static const Step steps[] = {
        {&DayAnalyzer::GetHabil, "Horarios"},          {&DayAnalyzer::GetInhabil, "Días Festivos"},
        {&DayAnalyzer::GetPermiso, "Permisos"},        {&DayAnalyzer::GetExtra, "Tiempo Extra"},
        {&DayAnalyzer::GetEvents, "Eventos de reloj"},
    };
    for (const Step& step : steps) {
        if (!(a.*step.run)())
            return abandon(QString::fromUtf8(step.label));
        log.process(r);
    }
    if (!a.analyze())
        return abandon(a.failureLabel());
    log.process(r);
    return true;
}

void applyDecimalCorrections(DayRecord& r, int precision)
{
    if (r.EWorked && (r.Delayed || r.Earlier) && r.Perm != 6 && r.HorType != 2) {
        // A forgiven delay or early exit is already inside HoursAut; counting it again would
        // print the forgiven time as missing.
        const int delay = r.Delayed && r.IDelay == 0 ? decimalHundredths(r.TDelay, precision) : 0;
        const int early = r.Earlier && r.IEarly == 0 ? decimalHundredths(r.TEarly, precision) : 0;
        r.HoursAutAdj = (decimalHundredths(r.ToWork, precision) -
                         (decimalHundredths(r.HoursAut, precision) + delay + early)) /
                        100.0;
        r.ExtraAutAdj = 0;
    } else if (r.EWorked && (r.Perm == 6 || r.HorType == 2)) {
        // computed by the analysis
    } else {
        r.HoursAutAdj = 0;
        r.ExtraAutAdj = 0;
    }
}

} // namespace marcora::analysis
