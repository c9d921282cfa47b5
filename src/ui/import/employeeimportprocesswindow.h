#pragma once

#include "import/employeeimportrun.h"
#include "ui/widgets/processwindow.h"

namespace marcora::ui {

// frm_PersImpProc: the employee import run: path, counters line, running mark, the photograph
// being loaded, progress bar and "Cancelar". Runs on a worker thread; refuses to close until the
// run has finished.
class EmployeeImportProcessWindow : public ProcessWindow
{
    Q_OBJECT
public:
    EmployeeImportProcessWindow(import::EmployeeImportOptions options, core::Prompter& prompter,
                                QWidget* parent = nullptr);

    // outcome() is an core::RunOutcome.
    // The run committed: the employees window reloads its list.
    bool reloadNeeded() const { return outcome() == int(core::RunOutcome::Completed); }

protected:
    void startRun() override;
    bool succeeded(int result) const override;
    bool cancelled(int result) const override;

private:
    import::EmployeeImportOptions m_options;
    QLabel* m_pictureImage;
};

} // namespace marcora::ui
