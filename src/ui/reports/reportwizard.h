#pragma once

#include "reports/reportselection.h"
#include "reports/wizardchoices.h"

#include <QMap>
#include <QWidget>

class QCalendarWidget;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QStackedWidget;

namespace marcora::core {
class Prompter;
}

namespace marcora::ui {

class ExportPages;

class AttendanceOptionPage;
class PunctualityPage;
class SwipeOptionPage;

// frm_Report: the report wizard. Created once; the main window hides it rather than closing it
// and calls Initialize() each time the menu entry is chosen again.
class ReportWizard : public QWidget
{
    Q_OBJECT
public:
    explicit ReportWizard(core::Prompter& prompter, QWidget* parent = nullptr);

    // Resets to step 1 and reloads every stored choice.
    void Initialize();

    int step() const { return m_step; }
    QString currentPage() const;
    int reportCode() const { return m_code; }
    // The selection the last "&Finalizar" handed to the report.
    const reports::ReportSelection& selection() const { return m_selection; }

    void btn_NextClick();
    void btn_PriorClick();

signals:
    // A report was generated and its preview opened.
    void previewOpened(QWidget* preview);

private:
    QWidget* buildPage(const QString& key);
    void selectReport(int position);
    void showStep();
    bool Validate(const QString& page);
    void computeRecommendation();
    void updateStructure();
    void Finish();
    reports::WizardRequest request() const;

    core::Prompter& m_prompter;
    ExportPages* m_exportPages;
    reports::WizardChoices m_stored;
    reports::ReportSelection m_selection;
    int m_position = -1;
    int m_code = 0;
    QString m_steps = QStringLiteral("01");
    int m_step = 1;
    bool m_passed06 = false;
    QMap<QString, int> m_pageIndex;

    QLabel* lbl_Heading;
    QLabel* lbl_Step;
    QLabel* lbl_Report;
    QStackedWidget* pg_Pages;
    QListWidget* lst_Report;
    QRadioButton* opt_All;
    QRadioButton* opt_Range;
    QRadioButton* opt_Dep;
    QLineEdit* txt_From;
    QLineEdit* txt_To;
    QComboBox* cbo_Dep;
    QCalendarWidget* cal_From;
    QCalendarWidget* cal_To;
    QLabel* lbl_From;
    QLabel* lbl_To;
    QRadioButton* opt_No;
    QRadioButton* opt_Yes;
    QLabel* lbl_LastDate;
    QLabel* lbl_LastEmp;
    QLabel* lbl_LastFrom;
    QLabel* lbl_LastTo;
    QLabel* lbl_Recommend;
    SwipeOptionPage* pg_Swipe;
    AttendanceOptionPage* pg_Attendance;
    PunctualityPage* pg_Punctuality;
    QPushButton* btn_Prior;
    QPushButton* btn_Next;
    QPushButton* btn_Cancel;
};

} // namespace marcora::ui
