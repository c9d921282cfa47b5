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

    QRadioButton* opt_Noi2 = nullptr;
    QRadioButton* opt_Noi3 = nullptr;
    QRadioButton* opt_Coma = nullptr;
    QRadioButton* opt_Tab = nullptr;
    QRadioButton* opt_Fijo = nullptr;
    QLabel* lbl_Name = nullptr;
    QLabel* lbl_Path = nullptr;
    QPushButton* btn_Browse = nullptr;
    QComboBox* cmb_Encoding = nullptr;

    QRadioButton* opt_ID01 = nullptr;
    QRadioButton* opt_ID02 = nullptr;
    QCheckBox* chk_Validate = nullptr;
    QCheckBox* chk_Version = nullptr;
    QSpinBox* txt_Version = nullptr;
    QLabel* lbl_Topdata = nullptr;
    QLabel* img_Layout = nullptr;
    QPushButton* btn_EditCard = nullptr;

    QRadioButton* opt_ExEmpDimep = nullptr;
    QRadioButton* opt_ExEmpComa = nullptr;
    QRadioButton* opt_ExEmpTab = nullptr;
    QRadioButton* opt_ExEmpFijo = nullptr;
    QLabel* lbl_EmpName = nullptr;
    QLabel* lbl_EmpPath = nullptr;
    QPushButton* btn_EmpBrowse = nullptr;
    QComboBox* cmb_EmpEncoding = nullptr;
};

} // namespace marcora::ui
