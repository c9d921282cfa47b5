#pragma once

#include "import/employeeimportchoices.h"
#include "import/employeeimportrun.h"

#include <QDialog>
#include <functional>

class QComboBox;
class QLabel;
class QPushButton;
class QRadioButton;

namespace marcora::core {
class Prompter;
struct SessionState;
} // namespace marcora::core

namespace marcora::ui {

// frm_PersImport: the employee import's choices: source file, report file, and the schedule,
// overtime window and department every imported employee gets, in the current division.
class EmployeeImportWindow : public QDialog
{
    Q_OBJECT
public:
    EmployeeImportWindow(core::SessionState& session, core::Prompter& prompter, QWidget* parent = nullptr);

    // The choices taken by "&Aceptar".
    const import::EmployeeImportOptions& options() const { return m_options; }

    void setSourceFile(const QString& path); // as the source browse button does
    void setReportFile(const QString& path);

    // Replace the file dialogs (tests): start folder in, chosen path out (empty: none).
    std::function<QString(const QString&)> openChooser;
    std::function<QString(const QString&)> saveChooser;

    // The employees window's "&Importar...": the choices, then the run window. True when the run
    // completed, so the caller reloads its list.
    static bool importEmployees(core::SessionState& session, core::Prompter& prompter,
                                QWidget* parent = nullptr);

private:
    void showFiles();
    void sourceClicked();
    void reportClicked();
    void okClicked();

    core::SessionState& m_session;
    core::Prompter& m_prompter;
    import::EmployeeImportChoices m_choices;
    import::EmployeeImportOptions m_options;
    QString m_source;
    QString m_report;
    QLabel* m_divisionLabel;
    QLabel* m_sourceNameLabel;
    QLabel* m_sourceFolderLabel;
    QLabel* m_reportNameLabel;
    QLabel* m_reportFolderLabel;
    QPushButton* m_sourceButton;
    QPushButton* m_reportButton;
    QComboBox* m_normalCombo;
    QComboBox* m_extraCombo;
    QComboBox* m_depCombo;
    QRadioButton* m_updateOption;
    QRadioButton* m_keepOption;
    QPushButton* m_okButton;
    QPushButton* m_cancelButton;
};

} // namespace marcora::ui
