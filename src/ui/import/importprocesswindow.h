#pragma once

#include "import/clockrecognizer.h"
#include "ui/widgets/processwindow.h"

namespace marcora::ui {

// frm_ImpProcess: the clock import run, shown modally: the file's path, the counters line, a
// running mark, the progress bar and "Cancelar". The run goes on a worker thread; the window
// refuses to close until it has finished.
class ImportProcessWindow : public ProcessWindow
{
    Q_OBJECT
public:
    ImportProcessWindow(QString path, import::ClockRecognition recognition, core::Prompter& prompter,
                        QWidget* parent = nullptr);

    // outcome() is a core::RunOutcome.

    // Decides two-digit years (tests); the system date's year otherwise.
    void setCurrentYear(int year) { m_year = year; }

protected:
    void startRun() override;
    bool succeeded(int result) const override;
    bool cancelled(int result) const override;

private:
    QString m_path;
    import::ClockRecognition m_rec;
    int m_year = 0;
};

} // namespace marcora::ui
