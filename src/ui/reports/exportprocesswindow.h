#pragma once

#include "ui/widgets/processwindow.h"

#include <functional>

namespace marcora::core {
class JobContext;
} // namespace marcora::core

namespace marcora::ui {

// The export process windows (frm_ExpProcess for the payroll, frm_EmpExpProcess for employees):
// the path, "Registros Exportados: " + count, a running mark, the progress bar and "Cancelar".
// The export runs on a worker thread; the window refuses to close until it has finished, and
// closing it while running counts as "Cancelar".
class ExportProcessWindow : public ProcessWindow
{
    Q_OBJECT
public:
    // The work returns an ExportOutcome as int.
    using Work = std::function<int(core::Prompter& prompter, core::JobContext& job)>;

    ExportProcessWindow(const QString& objectName, const QString& path, Work work, core::Prompter& prompter,
                        QWidget* parent = nullptr);

protected:
    void startRun() override;
    bool succeeded(int result) const override;
    bool cancelled(int result) const override;
    int percent(qint64 done, qint64 total) const override;

private:
    Work m_work;
};

} // namespace marcora::ui
