#pragma once

#include "ui/widgets/processwindow.h"

#include <functional>

namespace marcora::ui {

// "Respaldar..." and "Restaurar..." of the system options: the file is chosen, the run goes in
// the shared long-run frame (progress, "Cancelar"), and the outcome is told in a message box.
class BackupWindow : public ProcessWindow
{
    Q_OBJECT
public:
    enum class Mode { Backup, Restore };

    BackupWindow(Mode mode, const QString& path, core::Prompter& prompter, QWidget* parent = nullptr);

    // The menu entries. `restore` gives true when the data were replaced (the program then has
    // to start again on them).
    static void backup(core::Prompter& prompter, QWidget* parent);
    static bool restore(core::Prompter& prompter, QWidget* parent);

    // The file dialog; tests answer it instead.
    static std::function<QString(QWidget* parent, Mode mode)> chooseFile;

protected:
    void startRun() override;
    bool succeeded(int result) const override;

private:
    Mode m_mode;
    QString m_path;
};

} // namespace marcora::ui
