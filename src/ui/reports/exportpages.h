#pragma once

#include "reports/reportselection.h"
#include "reports/wizardchoices.h"

#include <QObject>
#include <QString>

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QWidget;

namespace marcora::core {
class Prompter;
}

namespace marcora::ui {

// The report wizard's pages for the exports and the cards: "04" payroll export format and file,
// "05" card format and barcode options, "10" employee export format and file; and the hand-over
// to the export windows and the card viewer after "&Finalizar".
class ExportPages : public QObject
{
    Q_OBJECT
public:
    ExportPages(core::Prompter& prompter, QWidget* owner);

    static bool handles(int code) { return code == 5000 || code == 5010 || code == 7000 || code == 1000; }
    static QString heading(const QString& key);
    // The page for "04", "05" or "10"; nullptr for any other key.
    QWidget* build(const QString& key, QWidget* parent);

    void initialize(const reports::WizardChoices& stored);
    bool validate(const QString& page);
    // Copies this page's choices into the request stored at "&Finalizar".
    void fill(reports::WizardRequest& r) const;
    // Runs the export or opens the cards; the wait window is closed here.
    void dispatch(int code, const reports::ReportSelection& sel, QWidget* parent);

    QString payrollFile() const { return m_payrollFile; }
    QString employeeFile() const { return m_employeeFile; }
    void setPayrollFile(const QString& path);
    void setEmployeeFile(const QString& path);

private:
    void chooseFile(bool payroll);
    QComboBox* encodingBox(QWidget* page, const char* name);
    void storeEncoding(int index);
    void updateCardOptions();
    // The chosen layout as a picture: the template of the database folder, or the default one.
    void updateCardPicture();
    void editCardTemplate();
    QString cardTemplatePath() const;

    core::Prompter& m_prompter;
    QWidget* m_owner;
    QString m_payrollFile;
    QString m_employeeFile;

    QRadioButton* m_noi2Option = nullptr;
    QRadioButton* m_noi3Option = nullptr;
    QRadioButton* m_comaOption = nullptr;
    QRadioButton* m_tabOption = nullptr;
    QRadioButton* m_fijoOption = nullptr;
    QLabel* m_nameLabel = nullptr;
    QLabel* m_pathLabel = nullptr;
    QPushButton* m_browseButton = nullptr;
    QComboBox* cmb_Encoding = nullptr;

    QRadioButton* m_iD01Option = nullptr;
    QRadioButton* m_iD02Option = nullptr;
    QCheckBox* m_validateCheck = nullptr;
    QCheckBox* m_versionCheck = nullptr;
    QSpinBox* m_version = nullptr;
    QLabel* m_topdataLabel = nullptr;
    QLabel* m_layoutImage = nullptr;
    QPushButton* m_editCardButton = nullptr;

    QRadioButton* m_exEmpDimepOption = nullptr;
    QRadioButton* m_exEmpComaOption = nullptr;
    QRadioButton* m_exEmpTabOption = nullptr;
    QRadioButton* m_exEmpFijoOption = nullptr;
    QLabel* m_empNameLabel = nullptr;
    QLabel* m_empPathLabel = nullptr;
    QPushButton* m_empBrowseButton = nullptr;
    QComboBox* cmb_EmpEncoding = nullptr;
};

} // namespace marcora::ui
