/*
 * Runs an event analysis on a worker through a JobRunner in a modal dialog and shows its progress,
 * counters and message log. prepare() readies the AnalysisRun before the window is shown, and the
 * first showEvent queues initialize(), which starts the run and both timers. During the run the
 * worker posts Snapshot copies of the counters to the window, and tmr_Log moves queued log lines
 * into the text box. When the runner finishes, workerFinished() either unlocks Continue (or
 * continues by itself) or closes through cancelAll(). m_done decides whether Cancel, Escape and
 * closing stop the run or just close.
 */
#include "analyzewindow.h"

#include "core/job.h"

#include "core/prompter.h"
#include "core/settings.h"
#include "ui/widgets/jobrunner.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace marcora::ui {

// The run gets the runner's prompter rather than `prompter`, so its questions pass through the
// runner.
AnalyzeWindow::AnalyzeWindow(const core::Settings& settings, const analysis::AnalysisSelection& selection,
                             core::Prompter& prompter, QWidget* parent)
    : QDialog(parent), m_settings(settings), m_selection(selection), m_prompter(prompter),
      m_runner(new JobRunner(prompter, this)),
      m_run(std::make_unique<analysis::AnalysisRun>(settings, m_runner->prompter()))
{
    setObjectName(QStringLiteral("frm_Analize"));
    setWindowTitle(QStringLiteral("Marcora"));
    setModal(true);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    // Chooses between the two layouts set up further down.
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
    // Stays disabled until finalizeAll, after a completed run.
    m_continueButton->setEnabled(false);
    m_continueButton->setAutoDefault(false);
    m_cancelButton = new QPushButton(QStringLiteral("Cancelar"), this);
    m_cancelButton->setObjectName(QStringLiteral("btn_Cancel"));
    m_cancelButton->setToolTip(QStringLiteral("Cancela los cambios hechos"));
    m_cancelButton->setAutoDefault(false);
    tmr_Animation = new QTimer(this);
    // Each tick shows the next of four spinner frames.
    tmr_Animation->setInterval(150);
    tmr_Log = new QTimer(this);
    // Every 100 ms, flushLog moves whatever lines the runner has queued into the box.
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
        // m_frame++ % 4 cycles the frames: a count of 5 shows frames[1], "/".
        ani_Process->setText(QString::fromLatin1(frames[m_frame++ % 4]));
    });
    connect(tmr_Log, &QTimer::timeout, this, &AnalyzeWindow::flushLog);
    // Every update is thinned out and carries a copy of the run's counters, taken on the worker
    // while they can change; log lines wait in the runner until tmr_Log empties them.
    m_runner->thinInterval = 40;
    m_runner->thinnable = [](const QString&) { return true; };
    // Runs on the worker; only the copied Snapshot goes to applySnapshot through post, so m_run is
    // not read on the window's side while it runs.
    m_runner->workerUpdate = [this]() {
        const Snapshot s = snapshot();
        m_runner->post([this, s]() { applySnapshot(s); });
    };
    // The spinner stops while a question is open and starts again after it.
    m_runner->beforeQuestion = [this]() { tmr_Animation->stop(); };
    m_runner->afterQuestion = [this]() { tmr_Animation->start(); };
    connect(m_runner, &JobRunner::finished, this, &AnalyzeWindow::workerFinished);
}

AnalyzeWindow::~AnalyzeWindow()
{
    // The runner waits for a run still going, which uses m_run: it goes first.
    delete m_runner;
}

// Must run before the window is shown: initialize() rejects the dialog when m_prepared is false.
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
    // The wait cursor is restored whether preparation succeeded or not.
    QGuiApplication::restoreOverrideCursor();
    if (!m_prepared) {
        // With m_done set, Cancel or closing then closes at once instead of asking for a cancel.
        m_done = true;
        return false;
    }
    m_rangeLabel->setText(m_run->rangeCaption());
    // No worker runs yet, so the counters are read directly.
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
    // Once the log is full, the lines label keeps the notice from flushLog instead of the count.
    if (!m_logFull)
        m_linesLabel->setText(s.lines);
    m_messagesLabel->setText(s.messages);
    m_warningsLabel->setText(s.warnings);
    m_errorsLabel->setText(s.errors);
}

void AnalyzeWindow::flushLog()
{
    QStringList lines = m_runner->takeLog();
    // Lines taken after the log is full are dropped, not kept for later.
    if (lines.isEmpty() || m_logFull)
        return;
    // With m_logLines at kMaxLogLines − 3 and 10 new lines, only the first 3 are kept and the log
    // is marked full.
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
    // Only the first show starts the run; the zero-delay timer lets the window appear before
    // initialize runs.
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
    // The job returns the run's outcome as an int, which workerFinished receives.
    m_runner->start([run](core::Prompter&, core::JobContext& job) {
        // A change of the message counters shows like any other update (and is thinned alike).
        run->onCounters = [&job]() { job.progress(0, 1, QString()); };
        return int(run->run(job));
    });
}

void AnalyzeWindow::workerFinished(int outcome)
{
    applySnapshot(snapshot()); // the run has ended: its counters are safe to read here
    m_outcome = outcome;
    // Drains the lines queued since the last tick before the timer stops.
    flushLog();
    tmr_Log->stop();
    // Every outcome other than Completed goes to cancelAll.
    if (outcome == int(core::RunOutcome::Completed))
        finalizeAll();
    else
        cancelAll();
}

void AnalyzeWindow::finalizeAll()
{
    m_done = true;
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
    // Continues by itself only when the setting is on and the run produced no warnings and no
    // errors; otherwise the user reads the log and presses Continue.
    if (log.count(2) == 0 && log.count(3) == 0 && m_settings.AnalisisContinue)
        continueClicked();
}

void AnalyzeWindow::cancelAll()
{
    m_done = true;
    tmr_Animation->stop();
    m_completed = false;
    // Only a cancelled run shows the note, with the window hidden first; other outcomes close
    // without it.
    if (m_outcome == int(core::RunOutcome::Cancelled)) {
        hide();
        m_prompter.info(cancelNote(m_run->counters()));
    }
    QDialog::reject();
}

// With 12 rows written on employee 3 of 10 the note reads "se guardaron los 12 días ya analizados
// (empleado 3 de 10)"; exactly 1 row uses the singular wording.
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
    // Ignored until a completed run has ended, so an early click or a failed run never accepts.
    if (!m_done || m_outcome != int(core::RunOutcome::Completed))
        return;
    m_completed = true;
    accept();
}

void AnalyzeWindow::cancelClicked()
{
    // After the run, Cancel just closes; during it, Cancel only asks the runner to stop, and
    // cancelAll closes the window once the worker ends.
    if (m_done) {
        QDialog::reject();
        return;
    }
    m_runner->requestCancel();
}

void AnalyzeWindow::reject()
{
    // Escape lands here too, so it follows Cancel's rule instead of closing mid-run.
    cancelClicked();
}

void AnalyzeWindow::closeEvent(QCloseEvent* e)
{
    if (m_done) {
        e->accept();
        return;
    }
    // The close is refused while the run goes; cancelAll closes the window after the worker stops.
    m_runner->requestCancel();
    e->ignore();
}

} // namespace marcora::ui
