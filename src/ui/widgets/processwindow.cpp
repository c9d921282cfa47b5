/*
 * Builds the shared widgets of a long-run dialog and wires them to its JobRunner. Progress sets
 * the counters text and the bar, the runner's hooks stop and restart the running mark around
 * questions, and finished records the outcome and closes the dialog. The run starts from a
 * zero-delay timer after the first show. Until finished arrives, closing, Escape and Cancelar only
 * ask the runner to cancel. exec keeps waiting for finished even after hiding the window for the
 * closing message has ended QDialog::exec early.
 */
#include "processwindow.h"

#include "core/job.h"
#include "core/prompter.h"
#include "import/importcounters.h"
#include "ui/widgets/jobrunner.h"

#include <QCloseEvent>
#include <QEventLoop>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace marcora::ui {

ProcessWindow::ProcessWindow(const QString& objectName, const QString& path, const QString& countersName,
                             const QString& countersText, core::Prompter& prompter, QWidget* parent)
    : QDialog(parent), m_prompter(prompter), m_runner(new JobRunner(prompter, this))
{
    setObjectName(objectName);
    setWindowTitle(QStringLiteral("Marcora"));
    setModal(true);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);

    m_pathLabel = new QLabel(path, this);
    m_pathLabel->setObjectName(QStringLiteral("lbl_Path"));
    m_pathLabel->setWordWrap(true);
    m_countersLabel = new QLabel(countersText, this);
    m_countersLabel->setObjectName(countersName);
    ani_Process = new QLabel(this);
    ani_Process->setObjectName(QStringLiteral("ani_Process"));
    ani_Process->setMinimumWidth(40);
    m_progressPage = new QProgressBar(this);
    m_progressPage->setObjectName(QStringLiteral("pg_Progress"));
    m_progressPage->setRange(0, 100);
    m_progressPage->setValue(0);
    m_cancelButton = new QPushButton(QStringLiteral("Cancelar"), this);
    m_cancelButton->setObjectName(QStringLiteral("btn_Cancel"));
    tmr_Animation = new QTimer(this);
    tmr_Animation->setInterval(150);

    connect(m_cancelButton, &QPushButton::clicked, m_runner, &JobRunner::requestCancel);
    connect(tmr_Animation, &QTimer::timeout, this, [this]() {
        // Each 150 ms tick shows the next of four texts; m_frame keeps counting and "% 4" picks
        // the frame.
        static const char* frames[] = {"|", "/", "-", "\\"};
        ani_Process->setText(QString::fromLatin1(frames[m_frame++ % 4]));
    });
    // Only updates whose text starts with "Registros Procesados" may be dropped by thinning; every
    // other update reaches the window.
    m_runner->thinnable = [](const QString& text) {
        return text.startsWith(QLatin1String("Registros Procesados"));
    };
    connect(m_runner, &JobRunner::progress, this, [this](qint64 done, qint64 total, const QString& text) {
        m_countersLabel->setText(text);
        m_progressPage->setValue(percent(done, total));
    });
    m_runner->beforeQuestion = [this]() { tmr_Animation->stop(); };
    m_runner->afterQuestion = [this]() { tmr_Animation->start(); };
    // The closing summary is shown with this window already hidden.
    m_runner->beforeMessage = [this]() {
        tmr_Animation->stop();
        hide();
    };
    connect(m_runner, &JobRunner::finished, this, [this](int result) {
        tmr_Animation->stop();
        m_outcome = result;
        m_finished = true;
        // For a cancelled run the window is hidden before the note is shown; the dialog still ends
        // through done, Accepted or Rejected as succeeded decides.
        if (cancelled(result)) {
            hide();
            m_prompter.info(core::cancelledNote());
        }
        done(succeeded(result) ? Accepted : Rejected);
    });
}

ProcessWindow::~ProcessWindow() = default;

// Installs the window's own layout. The caller fixes only the width; the height comes from
// sizeHint after the widgets are placed.
void ProcessWindow::layOut(int width, QWidget* beside)
{
    auto* top = new QHBoxLayout;
    top->addWidget(ani_Process);
    top->addWidget(m_pathLabel, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_cancelButton);
    auto* l = new QVBoxLayout(this);
    if (beside) {
        auto* text = new QVBoxLayout;
        text->addLayout(top);
        text->addWidget(m_countersLabel);
        text->addStretch();
        auto* middle = new QHBoxLayout;
        middle->addLayout(text, 1);
        middle->addWidget(beside);
        l->addLayout(middle);
    } else {
        l->addLayout(top);
        l->addWidget(m_countersLabel);
    }
    l->addWidget(m_progressPage);
    l->addLayout(buttons);
    resize(width, sizeHint().height());
}

// Reuses the import counters' percentage by treating done and total as bytes read and file size,
// so the bar follows the same rule as an import.
int ProcessWindow::percent(qint64 done, qint64 total) const
{
    import::ImportCounters c;
    c.bytesRead = done;
    c.fileSize = total;
    return c.percent();
}

int ProcessWindow::exec()
{
    // Hiding the window before the closing message ends this call while the run may still be
    // going. The local loop keeps the program responsive until finished arrives, and is skipped
    // when the run has already ended.
    QDialog::exec();
    if (!m_finished) {
        QEventLoop loop;
        connect(m_runner, &JobRunner::finished, &loop, &QEventLoop::quit, Qt::QueuedConnection);
        loop.exec();
    }
    // This is the code set by done in the finished handler.
    return result();
}

void ProcessWindow::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    // m_started makes the run start once, even if the window is shown again after being hidden.
    if (!m_started) {
        m_started = true;
        // Starting is deferred to the event loop so the show completes before the run begins.
        QTimer::singleShot(0, this, &ProcessWindow::initialize);
    }
}

void ProcessWindow::initialize()
{
    tmr_Animation->start();
    startRun();
}

void ProcessWindow::closeEvent(QCloseEvent* e)
{
    if (m_finished) {
        e->accept();
        return;
    }
    // Before the run ends, a close becomes a cancel request and is refused; the window closes when
    // the finished handler calls done.
    m_runner->requestCancel();
    e->ignore();
}

void ProcessWindow::reject()
{
    // Escape and the close box ask the run to cancel; the window closes when the run ends.
    if (m_finished)
        QDialog::reject();
    else
        m_runner->requestCancel();
}

} // namespace marcora::ui
