#pragma once

#include <QDialog>

class QLabel;
class QProgressBar;
class QPushButton;
class QTimer;

namespace marcora::core {
class Prompter;
}

namespace marcora::ui {

class JobRunner;

// The frame shared by the long-run windows (imports and exports): the path beside a running mark,
// the counters line, the progress bar and "Cancelar". The run goes on a worker thread through an
// JobRunner; the window refuses to close until it has ended, and closing it or pressing
// Escape meanwhile counts as "Cancelar".
class ProcessWindow : public QDialog
{
    Q_OBJECT
public:
    ~ProcessWindow() override;

    // Runs modally until the run has ended, also when the window was hidden to show the
    // closing message.
    int exec() override;

    bool isFinished() const { return m_finished; }
    int outcome() const { return m_outcome; }

protected:
    // countersName and countersText: the counters label's object name and its text until the
    // run reports.
    ProcessWindow(const QString& objectName, const QString& path, const QString& countersName,
                  const QString& countersText, core::Prompter& prompter, QWidget* parent);

    // Lays the widgets out at the given width; `beside`, when given, stands to the right of the
    // path and counters.
    void layOut(int width, QWidget* beside = nullptr);

    // Starts the run through m_runner; called once, just after the window is first shown.
    virtual void startRun() = 0;
    // Whether the run's result closes the window as accepted.
    virtual bool succeeded(int result) const = 0;
    // Whether the result means the user stopped a run that keeps nothing: the window then ends
    // with the calm note core::cancelledNote(). Runs that say what they kept themselves (backup,
    // restore, migration) leave it false.
    virtual bool cancelled(int result) const
    {
        (void)result;
        return false;
    }
    // The progress bar's value for `done` of `total`.
    virtual int percent(qint64 done, qint64 total) const;

    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void reject() override;

    core::Prompter& m_prompter;
    JobRunner* m_runner;
    QLabel* m_pathLabel;
    QLabel* m_countersLabel;
    QLabel* ani_Process;
    QProgressBar* m_progressPage;
    QPushButton* m_cancelButton;
    QTimer* tmr_Animation;

private:
    void initialize();

    bool m_started = false;
    bool m_finished = false;
    int m_outcome = -1;
    int m_frame = 0;
};

} // namespace marcora::ui
