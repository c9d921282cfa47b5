#include "importprocesswindow.h"

#include "importjobrunner.h"

#include "import/clockimportrun.h"

#include <QCloseEvent>
#include <QEventLoop>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace marcora::ui {

ImportProcessWindow::ImportProcessWindow(QString path, import::ClockRecognition recognition, core::Prompter& prompter,
                                         QWidget* parent)
    : QDialog(parent), m_path(std::move(path)), m_rec(std::move(recognition)), m_prompter(prompter),
      m_runner(new ImportJobRunner(prompter, this))
{
    setObjectName(QStringLiteral("frm_ImpProcess"));
    setWindowTitle(QStringLiteral("Marcora"));
    setModal(true);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);

    lbl_Path = new QLabel(m_path, this);
    lbl_Path->setObjectName(QStringLiteral("lbl_Path"));
    lbl_Path->setWordWrap(true);
    lbl_Counters = new QLabel(this);
    lbl_Counters->setObjectName(QStringLiteral("lbl_Counters"));
    ani_Process = new QLabel(this);
    ani_Process->setObjectName(QStringLiteral("ani_Process"));
    ani_Process->setMinimumWidth(40);
    pg_Progress = new QProgressBar(this);
    pg_Progress->setObjectName(QStringLiteral("pg_Progress"));
    pg_Progress->setRange(0, 100);
    pg_Progress->setValue(0);
    btn_Cancel = new QPushButton(QStringLiteral("Cancelar"), this);
    btn_Cancel->setObjectName(QStringLiteral("btn_Cancel"));
    tmr_Animation = new QTimer(this);
    tmr_Animation->setInterval(150);

    auto* top = new QHBoxLayout;
    top->addWidget(ani_Process);
    top->addWidget(lbl_Path, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btn_Cancel);
    auto* l = new QVBoxLayout(this);
    l->addLayout(top);
    l->addWidget(lbl_Counters);
    l->addWidget(pg_Progress);
    l->addLayout(buttons);
    resize(460, sizeHint().height());

    connect(btn_Cancel, &QPushButton::clicked, this, &ImportProcessWindow::btn_CancelClick);
    connect(tmr_Animation, &QTimer::timeout, this, [this]() {
        static const char* frames[] = {"|", "/", "-", "\\"};
        ani_Process->setText(QString::fromLatin1(frames[m_frame++ % 4]));
    });
    connect(m_runner, &ImportJobRunner::progress, this, [this](qint64 done, qint64 total, const QString& text) {
        lbl_Counters->setText(text);
        import::ImportCounters c;
        c.bytesRead = done;
        c.fileSize = total;
        pg_Progress->setValue(c.percent());
    });
    m_runner->beforeQuestion = [this]() { tmr_Animation->stop(); };
    m_runner->afterQuestion = [this]() { tmr_Animation->start(); };
    // The closing summary is shown with this window already hidden.
    m_runner->beforeMessage = [this]() {
        tmr_Animation->stop();
        hide();
    };
    connect(m_runner, &ImportJobRunner::finished, this, [this](int result) {
        tmr_Animation->stop();
        m_outcome = result;
        m_finished = true;
        done(result == int(import::ClockImportRun::Outcome::Completed) ? Accepted : Rejected);
    });
}

ImportProcessWindow::~ImportProcessWindow() = default;

int ImportProcessWindow::exec()
{
    QDialog::exec();
    if (!m_finished) {
        QEventLoop loop;
        connect(m_runner, &ImportJobRunner::finished, &loop, &QEventLoop::quit, Qt::QueuedConnection);
        loop.exec();
    }
    return result();
}

void ImportProcessWindow::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    if (!m_started) {
        m_started = true;
        QTimer::singleShot(0, this, &ImportProcessWindow::Initialize);
    }
}

void ImportProcessWindow::Initialize()
{
    lbl_Counters->setText(import::ImportCounters().countersLine());
    tmr_Animation->start();
    const QString path = m_path;
    const import::ClockRecognition rec = m_rec;
    const int year = m_year;
    m_runner->start([path, rec, year](core::Prompter& prompter, core::JobContext& job) {
        import::ClockImportRun run(path, rec, prompter);
        if (year > 0)
            run.setCurrentYear(year);
        return int(run.run(job));
    });
}

void ImportProcessWindow::btn_CancelClick()
{
    m_runner->requestCancel();
}

void ImportProcessWindow::closeEvent(QCloseEvent* e)
{
    if (m_finished) {
        e->accept();
        return;
    }
    m_runner->requestCancel();
    e->ignore();
}

void ImportProcessWindow::reject()
{
    // Escape and the close box ask the run to cancel; the window closes when the run ends.
    if (m_finished)
        QDialog::reject();
    else
        m_runner->requestCancel();
}

} // namespace marcora::ui
