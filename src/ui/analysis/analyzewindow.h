#pragma once

#include "analysis/analysisrun.h"

#include <QDialog>
#include <QStringList>
#include <memory>

class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QTimer;

namespace marcora::core {
class Prompter;
struct Settings;
} // namespace marcora::core

namespace marcora::ui {

class JobRunner;

// frm_Analize: the analysis run with its progress, animation, log and counters. The caller sets
// the selection, calls prepare() (PrepareData; when it fails the window must not be shown),
// then shows the window modally; completed() tells afterwards whether the user accepted the
// finished run. The run goes on a worker thread with its own database connection.
class AnalyzeWindow : public QDialog
{
    Q_OBJECT
public:
    AnalyzeWindow(const core::Settings& settings, const analysis::AnalysisSelection& selection,
                  core::Prompter& prompter, QWidget* parent = nullptr);
    ~AnalyzeWindow() override;

    bool prepare();
    bool completed() const { return m_completed; }
    bool isDone() const { return m_done; }
    int outcome() const { return m_outcome; } // core::RunOutcome, -1 before the end
    analysis::AnalysisRun& analysisRun() { return *m_run; }

    // The note a stopped run ends with: nothing kept, or the days already written.
    static QString cancelNote(const analysis::AnalysisRun::Counters& counters);

    // Lines kept in the log before it gives up showing more.
    static constexpr int kMaxLogLines = 200000;

    struct Snapshot
    {
        int percent = 0;
        QString action;
        QString lines;
        QString messages;
        QString warnings;
        QString errors;
        int shownLines = 0;
    };

protected:
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void reject() override;

private:
    void initialize();
    void finalizeAll();
    void cancelAll();
    void continueClicked();
    void cancelClicked();
    void applySnapshot(const Snapshot& s);
    void flushLog();
    void workerFinished(int outcome);
    Snapshot snapshot() const; // on the worker thread, or after it ended

    const core::Settings& m_settings;
    analysis::AnalysisSelection m_selection;
    core::Prompter& m_prompter;
    JobRunner* m_runner; // before m_run: the run asks its questions through the runner's prompter
    std::unique_ptr<analysis::AnalysisRun> m_run;

    QLabel* m_titleLabel;
    QLabel* m_rangeLabel;
    QLabel* m_actionLabel;
    QLabel* ani_Process;
    QProgressBar* m_progressPage;
    QLabel* m_infoLabel;
    QLabel* m_headerLabel;
    QPlainTextEdit* m_log;
    QLabel* m_linesLabel;
    QLabel* m_messagesLabel;
    QLabel* m_warningsLabel;
    QLabel* m_errorsLabel;
    QPushButton* m_continueButton;
    QPushButton* m_cancelButton;
    QTimer* tmr_Animation;
    QTimer* tmr_Log;

    int m_logLines = 0;
    bool m_logFull = false;
    bool m_detail = true;
    bool m_prepared = false;
    bool m_started = false;
    bool m_done = false;
    bool m_completed = false;
    int m_outcome = -1;
    int m_frame = 0;
};

} // namespace marcora::ui
