#pragma once

#include "analysisselection.h"
#include "dayinputs.h"
#include "holidaycalendar.h"
#include "messagelog.h"
#include "schedule.h"

#include "core/job.h"
#include "core/prompter.h"
#include "core/runoutcome.h"
#include "core/settings.h"

#include <QHash>
#include <QString>
#include <functional>

namespace marcora::analysis {

// The analysis run: every selected employee in card order and every date of the range in order,
// one Proceso row per analysed day. `prepare` checks the selection and loads the catalogues on the
// calling thread's connection; `run` does the work on the calling thread's connection (a worker's
// own in the window), reporting progress, log lines and counters, and honouring cancel requests
// with their question.
class AnalysisRun
{
public:
    struct Counters
    {
        int employeesStarted = 0;
        int employeeCount = 0;
        qint64 daysProcessed = 0;
        qint64 dayTotal = 0;
        qint64 rowsWritten = 0;
    };

    AnalysisRun(const core::Settings& settings, core::Prompter& prompter);
    // The installation settings the day analysis applies.
    static AnalysisSettings analysisSettingsOf(const core::Settings& settings);

    // Counts the selection and loads schedules and non-working days. Failures are shown through
    // the prompter ("Error: " + text, Retry/Cancel; an empty selection with OK only).
    bool prepare(const AnalysisSelection& selection);
    core::RunOutcome run(core::JobContext& job);

    const AnalysisSelection& selection() const { return m_sel; }
    const Counters& counters() const { return m_counters; }
    const MessageLog& log() const { return m_log; }
    // "Del 01/03/2024 al 31/03/2024, Todos los empleados."
    QString rangeCaption() const;
    // "Empleado 3 de 20", "Análisis Concluído" at the end.
    QString actionCaption() const;
    // Percentage of the days processed, rounded.
    int percent() const;

    // Called on the running thread whenever a message is counted or an employee starts.
    std::function<void()> onCounters;

    // Tuning and test switches.
    void setChunkSize(int n) { m_chunkSize = n; }
    void setBatchSize(int n) { m_batchSize = n; }
    void setNativeSqlite(bool on) { m_native = on; }

    static QString cancelQuestion()
    {
        return QStringLiteral("¿Está usted seguro en detener el proceso de análisis?");
    }
    static QString emptySelectionText()
    {
        return QStringLiteral("En el rango de empleados seleccionado no hay registros a ser analizados");
    }

private:
    const core::Settings& m_settings;
    core::Prompter& m_prompter;
    AnalysisSelection m_sel;
    AnalysisSettings m_analysis;
    QHash<int, Schedule> m_schedules;
    HolidayCalendar m_holidays;
    MessageLog m_log;
    Counters m_counters;
    bool m_finished = false;
    // Employees per slice read: with the next slice read ahead two are held at once (a year of
    // punches of 500 employees is about 11 MB).
    int m_chunkSize = 500;
    int m_batchSize = 0; // 0: the engine's own size (see run())
    bool m_native = true;
};

} // namespace marcora::analysis
