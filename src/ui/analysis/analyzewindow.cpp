#include "analyzewindow.h"

#include "core/job.h"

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
    m_titleLabel = label(QStringLiteral("lbl_Title"), QStringLiteral("Analizando Eventos..."));
    QFont bold = m_titleLabel->font();
    bold.setBold(true);
    m_titleLabel->setFont(bold);
    m_rangeLabel = label(QStringLiteral("lbl_Range"));
    m_rangeLabel->setWordWrap(true);
    m_actionLabel = label(QStringLiteral("lbl_Action"));
    ani_Process = label(QStringLiteral("ani_Process"));
    ani_Process->setMinimumWidth(24);
    m_progressPage = new QProgressBar(this);
    m_progressPage->setObjectName(QStringLiteral("pg_Progress"));
    m_progressPage->setRange(0, 100);
    m_progressPage->setValue(0);
    m_infoLabel = label(QStringLiteral("lbl_Info"), QStringLiteral("Información generada del análisis:"));
    m_headerLabel = label(QStringLiteral("lbl_Header"), analysis::MessageLog::header());
    m_log = new QPlainTextEdit(this);
    m_log->setObjectName(QStringLiteral("txt_Log"));
    m_log->setReadOnly(true);
    m_log->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_log->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_log->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Read-only and out of reach while the run writes to it, but never greyed: the clerk reads
    // the messages as they come.
    QPalette legible = m_log->palette();
    for (QPalette::ColorRole role : {QPalette::Text, QPalette::Base, QPalette::WindowText})
        legible.setColor(QPalette::Disabled, role, legible.color(QPalette::Active, role));
    m_log->setPalette(legible);
    QFont mono = m_log->font();
    mono.setFamily(QStringLiteral("DejaVu Sans Mono"));
    mono.setStyleHint(QFont::Monospace);
    m_log->setFont(mono);
    m_linesLabel = label(QStringLiteral("lbl_Lines"), QStringLiteral("0 Líneas"));
    m_messagesLabel = label(QStringLiteral("lbl_Messages"), QStringLiteral("0 Mensajes"));
    m_warningsLabel = label(QStringLiteral("lbl_Warnings"), QStringLiteral("0 Advertencias"));
    m_errorsLabel = label(QStringLiteral("lbl_Errors"), QStringLiteral("0 Errores"));
    m_continueButton = new QPushButton(
        settings.AnalisisContinue ? QStringLiteral("AutoC&ontinuar") : QStringLiteral("C&ontinuar..."), this);
    m_continueButton->setObjectName(QStringLiteral("btn_Continue"));
    m_continueButton->setToolTip(QStringLiteral("Acepta los cambios hechos"));
    m_continueButton->setEnabled(false);
    m_continueButton->setAutoDefault(false);
    m_cancelButton = new QPushButton(QStringLiteral("Cancelar"), this);
    m_cancelButton->setObjectName(QStringLiteral("btn_Cancel"));
    m_cancelButton->setToolTip(QStringLiteral("Cancela los cambios hechos"));
    m_cancelButton->setAutoDefault(false);
    tmr_Animation = new QTimer(this);
    tmr_Animation->setInterval(150);
    tmr_Log = new QTimer(this);
    tmr_Log->setInterval(100);

    auto* top = new QHBoxLayout;
    top->addWidget(ani_Process);
    top->addWidget(m_titleLabel, 1);
    auto* action = new QHBoxLayout;
    action->addWidget(m_actionLabel, 1);
    action->addWidget(m_linesLabel);
    auto* counters = new QHBoxLayout;
    counters->addWidget(m_messagesLabel);
    counters->addWidget(m_warningsLabel);
    counters->addWidget(m_errorsLabel);
    counters->addStretch();
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_continueButton);
    buttons->addWidget(m_cancelButton);
    auto* l = new QVBoxLayout(this);
    l->addLayout(top);
    l->addWidget(m_rangeLabel);
    l->addLayout(action);
    l->addWidget(m_progressPage);
    l->addWidget(m_infoLabel);
    l->addWidget(m_headerLabel);
    l->addWidget(m_log, 1);
    l->addLayout(counters);
    l->addLayout(buttons);

    // Two layouts: with the detail log the window is sizable; without it a small fixed box.
    m_infoLabel->setVisible(m_detail);
    m_headerLabel->setVisible(m_detail);
    m_log->setVisible(m_detail);
    m_linesLabel->setVisible(m_detail);
    m_messagesLabel->setVisible(m_detail);
    if (m_detail) {
        setMinimumSize(445, 363);
        resize(560, 420);
    } else {
        setWindowFlag(Qt::WindowMaximizeButtonHint, false);
        setFixedSize(445, 168);
    }

    connect(m_continueButton, &QPushButton::clicked, this, &AnalyzeWindow::continueClicked);
    connect(m_cancelButton, &QPushButton::clicked, this, &AnalyzeWindow::cancelClicked);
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
    m_log->clear();
    m_log->setEnabled(false);
    m_continueButton->setEnabled(false);
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    m_prepared = m_run->prepare(m_selection);
    QGuiApplication::restoreOverrideCursor();
    if (!m_prepared) {
        m_done = true;
        return false;
    }
    m_rangeLabel->setText(m_run->rangeCaption());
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
    m_progressPage->setValue(s.percent);
    m_actionLabel->setText(s.action);
    if (!m_logFull)
        m_linesLabel->setText(s.lines);
    m_messagesLabel->setText(s.messages);
    m_warningsLabel->setText(s.warnings);
    m_errorsLabel->setText(s.errors);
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
        m_linesLabel->setText(QStringLiteral("Demasiados mensajes, no hay memoria suficiente para todos."));
    }
    m_logLines += int(lines.size());
    for (QString& line : lines)
        line.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    m_log->appendPlainText(lines.join(QLatin1Char('\n')));
}

void AnalyzeWindow::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    if (!m_started) {
        m_started = true;
        QTimer::singleShot(0, this, &AnalyzeWindow::initialize);
    }
}

void AnalyzeWindow::initialize()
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
        finalizeAll();
    else
        cancelAll();
}

void AnalyzeWindow::finalizeAll()
{
    m_done = true;
    m_job->requestCancel();
    applySnapshot(snapshot());
    tmr_Animation->stop();
    ani_Process->clear();
    m_log->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_log->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_log->setEnabled(true);
    m_continueButton->setEnabled(true);
    m_cancelButton->setEnabled(true);
    m_continueButton->setFocus();
    const analysis::MessageLog& log = m_run->log();
    if (log.count(2) == 0 && log.count(3) == 0 && m_settings.AnalisisContinue)
        continueClicked();
}

void AnalyzeWindow::cancelAll()
{
    m_done = true;
    m_job->requestCancel();
    tmr_Animation->stop();
    m_completed = false;
    if (m_outcome == int(analysis::AnalysisRun::Outcome::Cancelled)) {
        hide();
        m_prompter.info(cancelNote(m_run->counters()));
    }
    QDialog::reject();
}

QString AnalyzeWindow::cancelNote(const analysis::AnalysisRun::Counters& c)
{
    // Days are written in batches as they are analysed: what was written stays.
    if (c.rowsWritten == 0)
        return core::cancelledNote();
    if (c.rowsWritten == 1)
        return QStringLiteral(
                   "Cancelado: se guardó el día ya analizado (empleado %1 de %2); los demás quedaron "
                   "como estaban.")
            .arg(c.employeesStarted)
            .arg(c.employeeCount);
    return QStringLiteral("Cancelado: se guardaron los %1 días ya analizados (empleado %2 de %3); los demás "
                          "quedaron como estaban.")
        .arg(c.rowsWritten)
        .arg(c.employeesStarted)
        .arg(c.employeeCount);
}

void AnalyzeWindow::continueClicked()
{
    if (!m_done || m_outcome != int(analysis::AnalysisRun::Outcome::Completed))
        return;
    m_completed = true;
    accept();
}

void AnalyzeWindow::cancelClicked()
{
    if (m_done) {
        QDialog::reject();
        return;
    }
    m_job->requestCancel();
}

void AnalyzeWindow::reject()
{
    cancelClicked();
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
