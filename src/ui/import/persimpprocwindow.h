#pragma once

#include "import/employeeimportrun.h"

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

// frm_PersImpProc: the employee import run: path, counters line, running mark, the photograph
// being loaded, progress bar and "Cancelar". Runs on a worker thread; refuses to close until the
// run has finished.
class PersImpProcWindow : public QDialog
{
    Q_OBJECT
public:
    PersImpProcWindow(import::EmployeeImportOptions options, core::Prompter& prompter, QWidget* parent = nullptr);
    ~PersImpProcWindow() override;

    // Runs modally until the run has ended, also when the window was hidden to show the
    // closing message.
    int exec() override;

    bool isFinished() const { return m_finished; }
    int outcome() const { return m_outcome; } // EmployeeImportRun::Outcome
    // The run committed: the employees window reloads its list.
    bool reloadNeeded() const { return m_outcome == int(import::EmployeeImportRun::Outcome::Completed); }

protected:
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void reject() override;

private:
    void Initialize();

    import::EmployeeImportOptions m_options;
    core::Prompter& m_prompter;
    ImportJobRunner* m_runner;
    QLabel* lbl_Path;
    QLabel* lbl_Counters;
    QLabel* ani_Process;
    QLabel* img_Picture;
    QProgressBar* pg_Progress;
    QPushButton* btn_Cancel;
    QTimer* tmr_Animation;
    bool m_started = false;
    bool m_finished = false;
    int m_outcome = -1;
    int m_frame = 0;
};

} // namespace marcora::ui
