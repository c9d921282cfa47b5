/*
 * Specialises the process window for exports: the stored work is handed to the job runner, result
 * 0 counts as success and the Cancelled export outcome as a stop.
 */
#include "exportprocesswindow.h"

#include "reports/exportfile.h"
#include "ui/widgets/jobrunner.h"

#include <cmath>

namespace marcora::ui {

ExportProcessWindow::ExportProcessWindow(const QString& objectName, const QString& path, Work work,
                                         core::Prompter& prompter, QWidget* parent)
    : ProcessWindow(objectName, path, QStringLiteral("lbl_Count"), QStringLiteral("Registros Exportados: 0"),
                    prompter, parent),
      m_work(std::move(work))
{
    layOut(460);
}

void ExportProcessWindow::startRun()
{
    m_runner->start(m_work);
}

bool ExportProcessWindow::succeeded(int result) const
{
    return result == 0;
}

bool ExportProcessWindow::cancelled(int result) const
{
    return result == int(reports::ExportOutcome::Cancelled);
}

int ExportProcessWindow::percent(qint64 done, qint64 total) const
{
    // Rounds to the nearest whole percent and caps at 100; a total of 0 gives 0. For example, 2
    // done of 3 gives 66.67, which rounds to 67.
    return total > 0 ? int(qMin<qint64>(100, std::llround(double(done) * 100.0 / total))) : 0;
}

} // namespace marcora::ui
