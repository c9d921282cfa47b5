#pragma once

#include "clockrecognizer.h"
#include "importcounters.h"

#include "core/job.h"
#include "core/prompter.h"
#include "core/runoutcome.h"

#include <QDate>
#include <QString>

namespace marcora::import {

// Loads a recognised clock file into Event: one row per good line, all in one transaction that
// is committed at the end of the file and rolled back on cancel or on any unexpected error, so
// a run adds all its accepted events or none. Bad lines and duplicates are counted as rejected
// and the run goes on. Runs on the calling thread's database connection; messages and the
// Retry/Cancel question go through the prompter, progress and cancel through the job context.
class ClockImportRun
{
public:
    ClockImportRun(QString path, ClockRecognition recognition, core::Prompter& prompter);

    // Decides two-digit years; the system date's year unless set.
    void setCurrentYear(int year) { m_currentYear = year; }
    // The run's rows join a transaction the caller holds open; the caller commits or rolls back.
    void setJoinTransaction(bool join) { m_join = join; }

    core::RunOutcome run(core::JobContext& job);

    const ImportCounters& counters() const { return m_counters; }
    // The closing message of a completed run.
    QString summary() const;

    static QString cancelQuestion()
    {
        return QStringLiteral("¿Está usted seguro en detener el proceso de importación?");
    }

private:
    core::RunOutcome fail(const QString& text);

    QString m_path;
    ClockRecognition m_rec;
    core::Prompter& m_prompter;
    int m_currentYear;
    bool m_join = false;
    ImportCounters m_counters;
};

} // namespace marcora::import
