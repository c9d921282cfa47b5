#include "persimpprocwindow.h"

#include "importjobrunner.h"

#include <QCloseEvent>
#include <QEventLoop>
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace marcora::ui {

PersImpProcWindow::PersImpProcWindow(import::EmployeeImportOptions options, core::Prompter& prompter,
                                     QWidget* parent)
    : QDialog(parent), m_options(std::move(options)), m_prompter(prompter),
      m_runner(new ImportJobRunner(prompter, this))
{
    setObjectName(QStringLiteral("frm_PersImpProc"));
    setWindowTitle(QStringLiteral("Marcora"));
    setModal(true);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);

    lbl_Path = new QLabel(m_options.sourcePath, this);
    lbl_Path->setObjectName(QStringLiteral("lbl_Path"));
    lbl_Path->setWordWrap(true);
    lbl_Counters = new QLabel(this);
    lbl_Counters->setObjectName(QStringLiteral("lbl_Counters"));
    ani_Process = new QLabel(this);
    ani_Process->setObjectName(QStringLiteral("ani_Process"));
    ani_Process->setMinimumWidth(40);
    img_Picture = new QLabel(this);
    img_Picture->setObjectName(QStringLiteral("img_Picture"));
    img_Picture->setFixedSize(96, 96);
    img_Picture->setAlignment(Qt::AlignCenter);
    pg_Progress = new QProgressBar(this);
    pg_Progress->setObjectName(QStringLiteral("pg_Progress"));
    pg_Progress->setRange(0, 100);
    pg_Progress->setValue(0);
    btn_Cancel = new QPushButton(QStringLiteral("Cancelar"), this);
    btn_Cancel->setObjectName(QStringLiteral("btn_Cancel"));
    tmr_Animation = new QTimer(this);
    tmr_Animation->setInterval(150);

    auto* text = new QVBoxLayout;
    auto* top = new QHBoxLayout;
    top->addWidget(ani_Process);
    top->addWidget(lbl_Path, 1);
    text->addLayout(top);
    text->addWidget(lbl_Counters);
    text->addStretch();
    auto* middle = new QHBoxLayout;
    middle->addLayout(text, 1);
    middle->addWidget(img_Picture);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btn_Cancel);
    auto* l = new QVBoxLayout(this);
    l->addLayout(middle);
    l->addWidget(pg_Progress);
    l->addLayout(buttons);
    resize(500, sizeHint().height());

    connect(btn_Cancel, &QPushButton::clicked, m_runner, &ImportJobRunner::requestCancel);
    connect(tmr_Animation, &QTimer::timeout, this, [this]() {
        static const char* frames[] = {"|", "/", "-", "\\"};
        ani_Process->setText(QString::fromLatin1(frames[m_frame++ % 4]));
    });
    connect(m_runner, &ImportJobRunner::progress, this, [this](qint64 done, qint64 total, const QString& t) {
        lbl_Counters->setText(t);
        import::ImportCounters c;
        c.bytesRead = done;
        c.fileSize = total;
        pg_Progress->setValue(c.percent());
    });
    m_runner->beforeQuestion = [this]() { tmr_Animation->stop(); };
    m_runner->afterQuestion = [this]() { tmr_Animation->start(); };
    m_runner->beforeMessage = [this]() {
        tmr_Animation->stop();
        hide();
    };
    connect(m_runner, &ImportJobRunner::finished, this, [this](int result) {
        tmr_Animation->stop();
        m_outcome = result;
        m_finished = true;
        done(reloadNeeded() ? Accepted : Rejected);
    });
}

PersImpProcWindow::~PersImpProcWindow() = default;

int PersImpProcWindow::exec()
{
    QDialog::exec();
    if (!m_finished) {
        QEventLoop loop;
        connect(m_runner, &ImportJobRunner::finished, &loop, &QEventLoop::quit, Qt::QueuedConnection);
        loop.exec();
    }
    return result();
}

void PersImpProcWindow::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    if (!m_started) {
        m_started = true;
        QTimer::singleShot(0, this, &PersImpProcWindow::Initialize);
    }
}

void PersImpProcWindow::Initialize()
{
    lbl_Counters->setText(import::ImportCounters().countersLine());
    tmr_Animation->start();
    const import::EmployeeImportOptions options = m_options;
    QPointer<QLabel> picture = img_Picture;
    m_runner->start([options, picture](core::Prompter& prompter, core::JobContext& job) {
        import::EmployeeImportRun run(options, prompter);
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

void PersImpProcWindow::closeEvent(QCloseEvent* e)
{
    if (m_finished) {
        e->accept();
        return;
    }
    m_runner->requestCancel();
    e->ignore();
}

void PersImpProcWindow::reject()
{
    if (m_finished)
        QDialog::reject();
    else
        m_runner->requestCancel();
}

} // namespace marcora::ui
