/*
 * Runs the employee import in a ProcessWindow: it hands the options to an EmployeeImportRun on the
 * worker thread and shows each photograph the run reports, loading it on the label's thread.
 */
#include "persimpprocwindow.h"

#include "importjobrunner.h"

#include <QLabel>
#include <QPixmap>
#include <QPointer>

namespace marcora::ui {

PersImpProcWindow::PersImpProcWindow(import::EmployeeImportOptions options, core::Prompter& prompter,
                                     QWidget* parent)
    : ProcessWindow(QStringLiteral("frm_PersImpProc"), options.sourcePath, QStringLiteral("lbl_Counters"),
                    QString(), prompter, parent),
      m_options(std::move(options))
{
    img_Picture = new QLabel(this);
    img_Picture->setObjectName(QStringLiteral("img_Picture"));
    img_Picture->setFixedSize(96, 96);
    img_Picture->setAlignment(Qt::AlignCenter);
    layOut(500, img_Picture);
}

void PersImpProcWindow::startRun()
{
    lbl_Counters->setText(import::ImportCounters().countersLine());
    const import::EmployeeImportOptions options = m_options;
    // A QPointer lets a photograph queued after the label is destroyed be dropped instead of
    // touching a deleted widget.
    QPointer<QLabel> picture = img_Picture;
    m_runner->start([options, picture](core::Prompter& prompter, core::JobContext& job) {
        import::EmployeeImportRun run(options, prompter);
        // Called on the worker; the pixmap is built on the label's thread because QPixmap belongs
        // to the GUI thread.
        run.onPicture = [picture](const QString& path) {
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

bool PersImpProcWindow::succeeded(int result) const
{
    // Any other outcome counts as not succeeded.
    return result == int(import::EmployeeImportRun::Outcome::Completed);
}

} // namespace marcora::ui
