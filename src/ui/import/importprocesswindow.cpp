/*
 * Runs a clock import in a ProcessWindow: it passes the file path, recognition and optional year
 * to a ClockImportRun on the worker thread and maps the run's int back to a RunOutcome.
 */
#include "importprocesswindow.h"

#include "ui/widgets/jobrunner.h"

#include "import/clockimportrun.h"

#include <QLabel>

namespace marcora::ui {

ImportProcessWindow::ImportProcessWindow(QString path, import::ClockRecognition recognition,
                                         core::Prompter& prompter, QWidget* parent)
    : ProcessWindow(QStringLiteral("frm_ImpProcess"), path, QStringLiteral("lbl_Counters"), QString(),
                    prompter, parent),
      m_path(std::move(path)), m_rec(std::move(recognition))
{
    layOut(460);
}

void ImportProcessWindow::startRun()
{
    m_countersLabel->setText(import::ImportCounters().countersLine());
    // The worker lambda gets its own copies instead of reading this window's members from another
    // thread.
    const QString path = m_path;
    const import::ClockRecognition rec = m_rec;
    const int year = m_year;
    m_runner->start([path, rec, year](core::Prompter& prompter, core::JobContext& job) {
        import::ClockImportRun run(path, rec, prompter);
        // Zero leaves two-digit years to the run's own default year.
        if (year > 0)
            run.setCurrentYear(year);
        return int(run.run(job));
    });
}

bool ImportProcessWindow::succeeded(int result) const
{
    return result == int(core::RunOutcome::Completed);
}

bool ImportProcessWindow::cancelled(int result) const
{
    return result == int(core::RunOutcome::Cancelled);
}

} // namespace marcora::ui
