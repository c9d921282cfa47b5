#include "exportprocesswindow.h"

#include "ui/import/importjobrunner.h"

#include <QCloseEvent>
#include <QEventLoop>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <cmath>

namespace marcora::ui {

ExportProcessWindow::ExportProcessWindow(const QString& objectName, const QString& path, Work work,
                                         core::Prompter& prompter, QWidget* parent)
    : QDialog(parent), m_work(std::move(work)), m_runner(new ImportJobRunner(prompter, this))
{
    setObjectName(objectName);
    setWindowTitle(QStringLiteral("Marcora"));
    setModal(true);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);

    lbl_Path = new QLabel(path, this);
    lbl_Path->setObjectName(QStringLiteral("lbl_Path"));
    lbl_Path->setWordWrap(true);
    lbl_Count = new QLabel(QStringLiteral("Registros Exportados: 0"), this);
    lbl_Count->setObjectName(QStringLiteral("lbl_Count"));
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
    l->addWidget(lbl_Count);
    l->addWidget(pg_Progress);
    l->addLayout(buttons);
    resize(460, sizeHint().height());

    connect(btn_Cancel, &QPushButton::clicked, m_runner, &ImportJobRunner::requestCancel);
    connect(tmr_Animation, &QTimer::timeout, this, [this]() {
        static const char* frames[] = {"|", "/", "-", "\\"};
        ani_Process->setText(QString::fromLatin1(frames[m_frame++ % 4]));
    });
    connect(m_runner, &ImportJobRunner::progress, this, [this](qint64 done, qint64 total, const QString& t) {
        lbl_Count->setText(t);
        pg_Progress->setValue(total > 0 ? int(qMin<qint64>(100, std::llround(double(done) * 100.0 / total))) : 0);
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
        done(result == 0 ? Accepted : Rejected);
    });
}

ExportProcessWindow::~ExportProcessWindow() = default;

int ExportProcessWindow::exec()
{
    QDialog::exec();
    if (!m_finished) {
        QEventLoop loop;
        connect(m_runner, &ImportJobRunner::finished, &loop, &QEventLoop::quit, Qt::QueuedConnection);
        loop.exec();
    }
    return result();
}

void ExportProcessWindow::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    if (!m_started) {
        m_started = true;
        QTimer::singleShot(0, this, &ExportProcessWindow::Initialize);
    }
}

void ExportProcessWindow::Initialize()
{
    tmr_Animation->start();
    m_runner->start(m_work);
}

void ExportProcessWindow::closeEvent(QCloseEvent* e)
{
    if (m_finished) {
        e->accept();
        return;
    }
    m_runner->requestCancel();
    e->ignore();
}

void ExportProcessWindow::reject()
{
    if (m_finished)
        QDialog::reject();
    else
        m_runner->requestCancel();
}

} // namespace marcora::ui
