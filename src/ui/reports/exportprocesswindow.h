#pragma once

#include <QDialog>
#include <functional>

class QLabel;
class QProgressBar;
class QPushButton;
class QTimer;

namespace marcora::core {
class JobContext;
class Prompter;
} // namespace marcora::core

namespace marcora::ui {

class ImportJobRunner;

// The export process windows (frm_ExpProcess for the payroll, frm_EmpExpProcess for employees):
// the path, "Registros Exportados: " + count, a running mark, the progress bar and "Cancelar".
// The export runs on a worker thread; the window refuses to close until it has finished, and
// closing it while running counts as "Cancelar".
class ExportProcessWindow : public QDialog
{
    Q_OBJECT
public:
    // The work returns an ExportOutcome as int.
    using Work = std::function<int(core::Prompter& prompter, core::JobContext& job)>;

    ExportProcessWindow(const QString& objectName, const QString& path, Work work, core::Prompter& prompter,
                        QWidget* parent = nullptr);
    ~ExportProcessWindow() override;

    int exec() override;
    bool isFinished() const { return m_finished; }
    int outcome() const { return m_outcome; }

protected:
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void reject() override;

private:
    void Initialize();

    Work m_work;
    ImportJobRunner* m_runner;
    QLabel* lbl_Path;
    QLabel* lbl_Count;
    QLabel* ani_Process;
    QProgressBar* pg_Progress;
    QPushButton* btn_Cancel;
    QTimer* tmr_Animation;
    bool m_started = false;
    bool m_finished = false;
    int m_outcome = -1;
    int m_frame = 0;
};

} // namespace marcora::ui
