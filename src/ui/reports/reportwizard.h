#pragma once

#include "reports/reportselection.h"
#include "reports/wizardchoices.h"

#include <QMap>
#include <QWidget>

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

class DateField;
class ExportPages;
class PeriodButtons;

class AttendanceOptionPage;
class PunctualityPage;
class SwipeOptionPage;

// frm_Report: the report wizard. Created once; the main window hides it rather than closing it
// and calls initialize() each time the menu entry is chosen again.
class ReportWizard : public QWidget
{
    Q_OBJECT
public:
    explicit ReportWizard(core::Prompter& prompter, QWidget* parent = nullptr);

    // Resets to step 1 and reloads every stored choice.
    void initialize();

    int step() const { return m_step; }
    QString currentPage() const;
    int reportCode() const { return m_code; }
    // The selection the last "&Finalizar" handed to the report.
    const reports::ReportSelection& selection() const { return m_selection; }

    void nextClicked();
    void priorClicked();

signals:
    // A report was generated and its preview opened.
    void previewOpened(QWidget* preview);

private:
    QWidget* buildPage(const QString& key);
    void selectReport(int position);
    void showStep();
    bool validate(const QString& page);
    void computeRecommendation();
    void updateStructure();
    void finish();
    // "Del … al …" on the last page: the period the run will cover, as the fields show it.
    void showPeriod();
    bool hasDatesPage() const;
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

    QLabel* m_headingLabel;
    QLabel* m_stepLabel;
    QLabel* m_reportLabel;
    QStackedWidget* m_pagesPage;
    QListWidget* m_reportList;
    QRadioButton* m_allOption;
    QRadioButton* m_rangeOption;
    QRadioButton* m_depOption;
    QLineEdit* m_from;
    QLineEdit* m_to;
    QComboBox* m_depCombo;
    DateField* cal_From;
    DateField* cal_To;
    PeriodButtons* m_periods;
    QLabel* m_periodLabel;
    QLabel* m_fromLabel;
    QLabel* m_toLabel;
    QRadioButton* m_noOption;
    QRadioButton* m_yesOption;
    QLabel* m_lastDateLabel;
    QLabel* m_lastEmpLabel;
    QLabel* m_lastFromLabel;
    QLabel* m_lastToLabel;
    QLabel* m_recommendLabel;
    SwipeOptionPage* m_swipePage;
    AttendanceOptionPage* m_attendancePage;
    PunctualityPage* m_punctualityPage;
    QPushButton* m_priorButton;
    QPushButton* m_nextButton;
    QPushButton* m_cancelButton;
};

} // namespace marcora::ui
