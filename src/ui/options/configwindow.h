#pragma once

#include "catalogs/maintenance.h"
#include "catalogs/options.h"
#include "core/prompter.h"

#include <QDialog>

#include <functional>
#include <vector>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QListWidget;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTabWidget;

namespace marcora::ui {

class JobRunner;

// frm_Config: "Configuración y Mantenimiento". "Aceptar" checks every page and stores it all;
// the maintenance tools act at once.
class ConfigWindow : public QDialog
{
    Q_OBJECT
public:
    explicit ConfigWindow(core::Prompter& prompter, QWidget* parent = nullptr);

    // Reads the controls into the form the checks work on.
    catalogs::OptionsForm form() const;

protected:
    void closeEvent(QCloseEvent* e) override;
    void reject() override;

private:
    // One option of the form and the control that edits it: how the value is shown, how it is
    // read back, and where the focus goes when a check refuses it. The table of these is the one
    // list of the window's options (bindFields).
    struct FieldBinding
    {
        catalogs::Options::Field field = catalogs::Options::Field::None;
        QWidget* focus = nullptr;
        std::function<void(const catalogs::OptionsForm&)> show;
        std::function<void(catalogs::OptionsForm&)> read;
    };

    QWidget* pageGeneral();
    QWidget* pageFunctions();
    QWidget* pageEmployees();
    QWidget* pageCalculation();
    QWidget* pagePayroll();
    QWidget* pageClock();
    QWidget* pageDatabase();
    QWidget* pagePurge();
    void bindFields();
    void load(const catalogs::OptionsForm& f);
    void applyEnabling();
    void focusFailure(const catalogs::Options::Failure& f);
    void okClicked();
    void fnAddClicked();
    void browseClicked();
    void runTool(catalogs::Maintenance::Tool tool);
    void purgeClicked();
    void setBusy(bool busy);

    core::Prompter& m_prompter;
    std::vector<FieldBinding> m_fields;
    JobRunner* m_runner; // the database tools run on a worker; the window stays responsive
    QTabWidget* m_tabs;
    QPushButton* m_ok;
    QPushButton* m_cancel;
    // General
    QCheckBox* m_logo;
    QRadioButton* m_12h;
    QRadioButton* m_24h;
    QCheckBox* m_decimal;
    QComboBox* m_precision;
    QCheckBox* m_fit;
    QCheckBox* m_showRegName;
    QSpinBox* m_idDigits;
    QCheckBox* m_idFormat;
    QSpinBox* m_idnDigits;
    QLabel* m_noiNote;
    QRadioButton* m_numeric;
    QRadioButton* m_alpha;
    QCheckBox* m_idnFormat;
    // Functions
    QSpinBox* m_fnNumber;
    QLineEdit* m_fnName;
    QListWidget* m_fnList;
    QPushButton* m_fnAdd;
    QPushButton* m_fnDelete;
    // Employees
    QLineEdit* m_labels[5];
    QCheckBox* m_picture;
    // Calculation
    QComboBox* m_rounding;
    QLineEdit* m_proxim;
    QCheckBox* m_detail;
    QCheckBox* m_msg;
    QCheckBox* m_wrn;
    QCheckBox* m_err;
    QCheckBox* m_continue;
    // Payroll
    QRadioButton* m_noi;
    QRadioButton* m_nomipaq;
    QLineEdit* m_nomiPath;
    QPushButton* m_browse;
    QLineEdit* m_nomiInc;
    QLineEdit* m_nomiFal;
    // Clock
    QRadioButton* m_auto;
    QComboBox* m_clockKind;
    QRadioButton* m_fixed;
    QLineEdit* m_idPos;
    QLineEdit* m_idLen;
    QLineEdit* m_dayPos;
    QLineEdit* m_monthPos;
    QLineEdit* m_yearPos;
    QComboBox* m_yearLen;
    QLineEdit* m_hourPos;
    QLineEdit* m_minPos;
    QCheckBox* m_function;
    QLineEdit* m_funcPos;
    QComboBox* m_funcLen;
    // Database
    QPushButton* m_compact;
    QPushButton* m_repair;
    QLabel* m_dbLabel;
    QProgressBar* m_dbProgress;
    // Purge
    QCheckBox* m_purgeEvents;
    QCheckBox* m_purgeOvertime;
    QCheckBox* m_purgePermits;
    QDateEdit* m_purgeDate;
    QPushButton* m_purge;
    QLabel* m_purgeLabel;
    QProgressBar* m_purgeProgress;
};

} // namespace marcora::ui
