#include "analyzewindow.h"

#include "core/prompter.h"
#include "core/settings.h"
#include "storage/database.h"

#include <QCloseEvent>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QThread>
#include <QTimer>
#include <QVBoxLayout>
#include <atomic>

namespace marcora::ui {

// The run's side of the window: progress and counters are queued to the window (thinned out so
// its event queue never floods), log lines wait in a buffer the window empties on a timer, and
// the cancel question waits for the user's answer on the window's thread.
class AnalyzeWindow::Job : public core::JobContext
{
public:
    explicit Job(AnalyzeWindow* w) : m_w(w) {}

    void progress(qint64, qint64, const QString&) override { post(false); }

    void log(const QString& line) override
    {
        QMutexLocker lock(&m_w->m_logMutex);
        m_w->m_pendingLines.append(line);
    }

    bool confirmCancel(const QString& question) override
    {
        bool yes = false;
        AnalyzeWindow* w = m_w;
        QMetaObject::invokeMethod(
            w,
            [w, &question, &yes]() {
                w->tmr_Animation->stop();
                yes = w->m_prompter.askYesNo(question, core::Prompter::Icon::Question);
                if (!yes)
                    w->tmr_Animation->start();
            },
            Qt::BlockingQueuedConnection);
        return yes;
    }

    void post(bool force)
    {
        if (!force && m_clock.isValid() && m_clock.elapsed() < 40)
            return;
        m_clock.start();
        const Snapshot s = m_w->snapshot();
        AnalyzeWindow* w = m_w;
        QMetaObject::invokeMethod(
            w, [w, s]() { w->applySnapshot(s); }, Qt::QueuedConnection);
    }

private:
    AnalyzeWindow* m_w;
    QElapsedTimer m_clock;
};

class AnalyzeWindow::ForwardingPrompter : public core::Prompter
{
public:
    explicit ForwardingPrompter(AnalyzeWindow* w) : m_w(w) {}
    void info(const QString& t) override
    {
        call([&](core::Prompter& p) { p.info(t); });
    }
    void warning(const QString& t) override
    {
        call([&](core::Prompter& p) { p.warning(t); });
    }
    void error(const QString& t) override
    {
        call([&](core::Prompter& p) { p.error(t); });
    }
    bool askYesNo(const QString& t, Icon icon) override
    {
        bool r = false;
        call([&](core::Prompter& p) { r = p.askYesNo(t, icon); });
        return r;
    }
    bool askRetry(const QString& t, Icon icon) override
    {
        bool r = false;
        call([&](core::Prompter& p) { r = p.askRetry(t, icon); });
        return r;
    }

private:
    void call(const std::function<void(core::Prompter&)>& f)
    {
        AnalyzeWindow* w = m_w;
        if (QThread::currentThread() == w->thread()) {
            f(w->m_prompter);
            return;
        }
        QMetaObject::invokeMethod(
            w, [w, &f]() { f(w->m_prompter); }, Qt::BlockingQueuedConnection);
    }
    AnalyzeWindow* m_w;
};

AnalyzeWindow::AnalyzeWindow(const core::Settings& settings, const analysis::AnalysisSelection& selection,
                             core::Prompter& prompter, QWidget* parent)
    : QDialog(parent), m_settings(settings), m_selection(selection), m_prompter(prompter),
      m_forwarder(std::make_unique<ForwardingPrompter>(this)),
      m_run(std::make_unique<analysis::AnalysisRun>(settings, *m_forwarder))
{
    qRegisterMetaType<Snapshot>();
    setObjectName(QStringLiteral("frm_Analize"));
    setWindowTitle(QStringLiteral("Marcora"));
    setModal(true);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    m_detail = analysis::MessageLog::displayOf(settings).detail;

    const auto label = [this](const QString& name, const QString& text = QString()) {
        auto* l = new QLabel(text, this);
        l->setObjectName(name);
        return l;
    };
    lbl_Title = label(QStringLiteral("lbl_Title"), QStringLiteral("Analizando Eventos..."));
    QFont bold = lbl_Title->font();
    bold.setBold(true);
    lbl_Title->setFont(bold);
    lbl_Range = label(QStringLiteral("lbl_Range"));
    lbl_Range->setWordWrap(true);
    lbl_Action = label(QStringLiteral("lbl_Action"));
    ani_Process = label(QStringLiteral("ani_Process"));
    ani_Process->setMinimumWidth(24);
    pg_Progress = new QProgressBar(this);
    pg_Progress->setObjectName(QStringLiteral("pg_Progress"));
    pg_Progress->setRange(0, 100);
    pg_Progress->setValue(0);
    lbl_Info = label(QStringLiteral("lbl_Info"), QStringLiteral("Información generada del análisis:"));
    lbl_Header = label(QStringLiteral("lbl_Header"), analysis::MessageLog::header());
    txt_Log = new QPlainTextEdit(this);
    txt_Log->setObjectName(QStringLiteral("txt_Log"));
    txt_Log->setReadOnly(true);
    txt_Log->setLineWrapMode(QPlainTextEdit::NoWrap);
    txt_Log->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    txt_Log->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    QFont mono = txt_Log->font();
    mono.setFamily(QStringLiteral("DejaVu Sans Mono"));
    mono.setStyleHint(QFont::Monospace);
    txt_Log->setFont(mono);
    lbl_Lines = label(QStringLiteral("lbl_Lines"), QStringLiteral("0 Líneas"));
    lbl_Messages = label(QStringLiteral("lbl_Messages"), QStringLiteral("0 Mensajes"));
    lbl_Warnings = label(QStringLiteral("lbl_Warnings"), QStringLiteral("0 Advertencias"));
    lbl_Errors = label(QStringLiteral("lbl_Errors"), QStringLiteral("0 Errores"));
    btn_Continue = new QPushButton(
        settings.AnalisisContinue ? QStringLiteral("AutoC&ontinuar") : QStringLiteral("C&ontinuar..."), this);
    btn_Continue->setObjectName(QStringLiteral("btn_Continue"));
    btn_Continue->setToolTip(QStringLiteral("Acepta los cambios hechos"));
    btn_Continue->setEnabled(false);
    btn_Continue->setAutoDefault(false);
    btn_Cancel = new QPushButton(QStringLiteral("Cancelar"), this);
    btn_Cancel->setObjectName(QStringLiteral("btn_Cancel"));
    btn_Cancel->setToolTip(QStringLiteral("Cancela los cambios hechos"));
    btn_Cancel->setAutoDefault(false);
    tmr_Animation = new QTimer(this);
    tmr_Animation->setInterval(150);
    tmr_Log = new QTimer(this);
    tmr_Log->setInterval(100);

    auto* top = new QHBoxLayout;
    top->addWidget(ani_Process);
    top->addWidget(lbl_Title, 1);
    auto* action = new QHBoxLayout;
    action->addWidget(lbl_Action, 1);
    action->addWidget(lbl_Lines);
    auto* counters = new QHBoxLayout;
    counters->addWidget(lbl_Messages);
    counters->addWidget(lbl_Warnings);
    counters->addWidget(lbl_Errors);
    counters->addStretch();
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btn_Continue);
    buttons->addWidget(btn_Cancel);
    auto* l = new QVBoxLayout(this);
    l->addLayout(top);
    l->addWidget(lbl_Range);
    l->addLayout(action);
    l->addWidget(pg_Progress);
    l->addWidget(lbl_Info);
    l->addWidget(lbl_Header);
    l->addWidget(txt_Log, 1);
    l->addLayout(counters);
    l->addLayout(buttons);

    // Two layouts: with the detail log the window is sizable; without it a small fixed box.
    lbl_Info->setVisible(m_detail);
    lbl_Header->setVisible(m_detail);
    txt_Log->setVisible(m_detail);
    lbl_Lines->setVisible(m_detail);
    lbl_Messages->setVisible(m_detail);
    if (m_detail) {
        setMinimumSize(445, 363);
        resize(560, 420);
    } else {
        setWindowFlag(Qt::WindowMaximizeButtonHint, false);
        setFixedSize(445, 168);
    }

    connect(btn_Continue, &QPushButton::clicked, this, &AnalyzeWindow::btn_ContinueClick);
    connect(btn_Cancel, &QPushButton::clicked, this, &AnalyzeWindow::btn_CancelClick);
    connect(tmr_Animation, &QTimer::timeout, this, [this]() {
        static const char* const frames[] = {"|", "/", "-", "\\"};
        ani_Process->setText(QString::fromLatin1(frames[m_frame++ % 4]));
    });
    connect(tmr_Log, &QTimer::timeout, this, &AnalyzeWindow::flushLog);
    m_job = std::make_unique<Job>(this);
    m_run->onCounters = [this]() { m_job->post(false); };
}

AnalyzeWindow::~AnalyzeWindow()
{
    if (m_thread) {
        m_job->requestCancel();
        m_thread->wait();
        delete m_thread;
    }
}

bool AnalyzeWindow::prepare()
{
    // Clear the state: counters, log, buttons.
    m_done = false;
    m_completed = false;
    txt_Log->clear();
    txt_Log->setEnabled(false);
    btn_Continue->setEnabled(false);
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    m_prepared = m_run->prepare(m_selection);
    QGuiApplication::restoreOverrideCursor();
    if (!m_prepared) {
        m_done = true;
        return false;
    }
    lbl_Range->setText(m_run->rangeCaption());
    applySnapshot(snapshot());
    return true;
}

AnalyzeWindow::Snapshot AnalyzeWindow::snapshot() const
{
    Snapshot s;
    s.percent = m_run->percent();
    s.action = m_run->actionCaption();
    const analysis::MessageLog& log = m_run->log();
    s.lines = log.linesCaption();
    s.messages = log.caption(1);
    s.warnings = log.caption(2);
    s.errors = log.caption(3);
    s.shownLines = log.shownLines();
    return s;
}

void AnalyzeWindow::applySnapshot(const Snapshot& s)
{
    pg_Progress->setValue(s.percent);
    lbl_Action->setText(s.action);
    if (!m_logFull)
        lbl_Lines->setText(s.lines);
    lbl_Messages->setText(s.messages);
    lbl_Warnings->setText(s.warnings);
    lbl_Errors->setText(s.errors);
}

void AnalyzeWindow::flushLog()
{
    QStringList lines;
    {
        QMutexLocker lock(&m_logMutex);
        lines.swap(m_pendingLines);
    }
    if (lines.isEmpty() || m_logFull)
        return;
    if (m_logLines + lines.size() > kMaxLogLines) {
        lines = lines.mid(0, kMaxLogLines - m_logLines);
        m_logFull = true;
        lbl_Lines->setText(QStringLiteral("Demasiados mensajes, no hay memoria suficiente para todos."));
    }
    m_logLines += int(lines.size());
    for (QString& line : lines)
        line.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    txt_Log->appendPlainText(lines.join(QLatin1Char('\n')));
}

void AnalyzeWindow::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    if (!m_started) {
        m_started = true;
        QTimer::singleShot(0, this, &AnalyzeWindow::Initialize);
    }
}

void AnalyzeWindow::Initialize()
{
    if (!m_prepared) {
        // A window whose preparation failed closes itself.
        m_done = true;
        QDialog::reject();
        return;
    }
    tmr_Animation->start();
    tmr_Log->start();
    analysis::AnalysisRun* run = m_run.get();
    Job* job = m_job.get();
    m_thread = QThread::create([this, run, job]() {
        const storage::ThreadConnection connection; // the worker's own, closed at the end
        const int outcome = int(run->run(*job));
        job->post(true);
        QMetaObject::invokeMethod(
            this, [this, outcome]() { workerFinished(outcome); }, Qt::QueuedConnection);
    });
    m_thread->start();
}

void AnalyzeWindow::workerFinished(int outcome)
{
    if (m_thread) {
        m_thread->wait();
        delete m_thread;
        m_thread = nullptr;
    }
    m_outcome = outcome;
    flushLog();
    tmr_Log->stop();
    if (outcome == int(analysis::AnalysisRun::Outcome::Completed))
        FinalizeAll();
    else
        CancelAll();
}

void AnalyzeWindow::FinalizeAll()
{
    m_done = true;
    m_job->requestCancel();
    applySnapshot(snapshot());
    tmr_Animation->stop();
    ani_Process->clear();
    txt_Log->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    txt_Log->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    txt_Log->setEnabled(true);
    btn_Continue->setEnabled(true);
    btn_Cancel->setEnabled(true);
    btn_Continue->setFocus();
    const analysis::MessageLog& log = m_run->log();
    if (log.count(2) == 0 && log.count(3) == 0 && m_settings.AnalisisContinue)
        btn_ContinueClick();
}

void AnalyzeWindow::CancelAll()
{
    m_done = true;
    m_job->requestCancel();
    tmr_Animation->stop();
    m_completed = false;
    QDialog::reject();
}

void AnalyzeWindow::btn_ContinueClick()
{
    if (!m_done || m_outcome != int(analysis::AnalysisRun::Outcome::Completed))
        return;
    m_completed = true;
    accept();
}

void AnalyzeWindow::btn_CancelClick()
{
    if (m_done) {
        QDialog::reject();
        return;
    }
    m_job->requestCancel();
}

void AnalyzeWindow::reject()
{
    btn_CancelClick();
}

void AnalyzeWindow::closeEvent(QCloseEvent* e)
{
    if (m_done) {
        e->accept();
        return;
    }
    m_job->requestCancel();
    e->ignore();
}

} // namespace marcora::ui
