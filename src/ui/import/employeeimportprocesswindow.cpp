/*
 * Runs an employee import on the worker that ProcessWindow's runner provides and shows each
 * employee photograph as the run reaches it. startRun() hands the runner a job that builds an
 * EmployeeImportRun from a copy of the options. The job returns a core::RunOutcome as an int,
 * which succeeded() and cancelled() classify.
 */
#include "employeeimportprocesswindow.h"

#include "ui/widgets/jobrunner.h"

#include <QLabel>
#include <QPixmap>
#include <QPointer>

namespace marcora::ui {

EmployeeImportProcessWindow::EmployeeImportProcessWindow(import::EmployeeImportOptions options,
                                                         core::Prompter& prompter, QWidget* parent)
    : ProcessWindow(QStringLiteral("frm_PersImpProc"), options.sourcePath, QStringLiteral("lbl_Counters"),
                    QString(), prompter, parent),
      m_options(std::move(options))
{
    m_pictureImage = new QLabel(this);
    m_pictureImage->setObjectName(QStringLiteral("img_Picture"));
    m_pictureImage->setFixedSize(96, 96);
    m_pictureImage->setAlignment(Qt::AlignCenter);
    layOut(500, m_pictureImage);
}

void EmployeeImportProcessWindow::startRun()
{
    // Resets the counters line to that of a default-constructed ImportCounters before the run
    // begins.
    m_countersLabel->setText(import::ImportCounters().countersLine());
    // The job captures copies and a guarded pointer, not the window itself.
    const import::EmployeeImportOptions options = m_options;
    QPointer<QLabel> picture = m_pictureImage;
    m_runner->start([options, picture](core::Prompter& prompter, core::JobContext& job) {
        import::EmployeeImportRun run(options, prompter);
        run.onPicture = [picture](const QString& path) {
            // The callback is called from inside the run on the worker. A queued call moves the
            // pixmap work to the label's thread, and the QPointer check skips it if the label is
            // gone by then.
            QMetaObject::invokeMethod(
                picture,
                [picture, path]() {
                    if (picture)
                        picture->setPixmap(QPixmap(path).scaled(picture->size(), Qt::KeepAspectRatio,
                                                                Qt::SmoothTransformation));
                },
                Qt::QueuedConnection);
        };
        return int(run.run(job));
    });
}

bool EmployeeImportProcessWindow::succeeded(int result) const
{
    return result == int(core::RunOutcome::Completed);
}

bool EmployeeImportProcessWindow::cancelled(int result) const
{
    return result == int(core::RunOutcome::Cancelled);
}

} // namespace marcora::ui
