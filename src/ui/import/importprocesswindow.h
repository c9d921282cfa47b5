#pragma once

#include "import/clockrecognizer.h"

#include <QDialog>

class QLabel;
class QProgressBar;
class QPushButton;
class QTimer;

namespace marcora::core {
class Prompter;
}

namespace marcora::ui {

class ImportJobRunner;

// frm_ImpProcess: the clock import run, shown modally: the file's path, the counters line, a
// running mark, the progress bar and "Cancelar". The run goes on a worker thread; the window
// refuses to close until it has finished.
class ImportProcessWindow : public QDialog
{
    Q_OBJECT
public:
    ImportProcessWindow(QString path, import::ClockRecognition recognition, core::Prompter& prompter,
                        QWidget* parent = nullptr);
    ~ImportProcessWindow() override;

    // Runs modally until the run has ended, also when the window was hidden to show the
    // closing message.
    int exec() override;

    bool isFinished() const { return m_finished; }
    int outcome() const { return m_outcome; } // ClockImportRun::Outcome

    // Decides two-digit years (tests); the system date's year otherwise.
    void setCurrentYear(int year) { m_year = year; }

protected:
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void reject() override;

private:
    void Initialize();
    void btn_CancelClick();

    QString m_path;
    import::ClockRecognition m_rec;
    core::Prompter& m_prompter;
    ImportJobRunner* m_runner;
    QLabel* lbl_Path;
    QLabel* lbl_Counters;
    QLabel* ani_Process;
    QProgressBar* pg_Progress;
    QPushButton* btn_Cancel;
    QTimer* tmr_Animation;
    bool m_started = false;
    bool m_finished = false;
    int m_outcome = -1;
    int m_year = 0;
    int m_frame = 0;
};

} // namespace marcora::ui
