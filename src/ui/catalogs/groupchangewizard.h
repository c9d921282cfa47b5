/*
 * Declares the dialog that walks through stacked pages to apply one change to many employees: a
 * list of changes, an employee selection (all, a range, or a department), schedules, privileges, a
 * destination and a confirmation. m_step holds the current page, and Next and Previous move it.
 * The pages and kind() decide how many steps the chosen change has, and request() gathers the
 * answers into a GroupChanges request for the m_svc member.
 */
#pragma once

#include "catalogs/groupchanges.h"
#include "core/prompter.h"

#include <QDialog>
#include <QList>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QStackedWidget;

namespace marcora::ui {

// frm_Grupal: one change applied to many employees of the current division.
class GroupChangeWizard : public QDialog
{
    Q_OBJECT
public:
    explicit GroupChangeWizard(core::Prompter& prompter, QWidget* parent = nullptr);

    // 1-based page number and the page count of the chosen change.
    int step() const { return m_step; }
    int steps() const;

private:
    QList<QWidget*> pages() const;
    void showStep();
    void nextClicked();
    void prevClicked();
    bool validateStep();
    void loadSchedules();
    void finish();
    int chosenRow() const;
    catalogs::GroupChanges::Kind kind() const;
    catalogs::GroupChanges::Request request() const;

    core::Prompter& m_prompter;
    catalogs::GroupChanges m_svc;
    // Starts at 1 to match the 1-based numbering that step() reports.
    int m_step = 1;
    int m_loadedType = 0;

    QStackedWidget* m_stack;
    QLabel* m_stepLabel;
    QLabel* m_changeLabel;
    QListWidget* m_changesList;
    QWidget* m_changesPage;
    QWidget* m_selectionPage;
    QWidget* m_schedulePage;
    QWidget* m_privilegesPage;
    QWidget* m_destinationPage;
    QWidget* m_confirmPage;
    QRadioButton* m_allOption;
    QRadioButton* m_rangeOption;
    QRadioButton* m_depOption;
    QLineEdit* m_from;
    QLineEdit* m_to;
    QComboBox* m_depCombo;
    QListWidget* m_schedulesList;
    QLabel* m_noSchedulesLabel;
    // A fixed set of four privilege boxes, indexed 0 to 3.
    QCheckBox* m_privCheck[4];
    QComboBox* m_destCombo;
    QLabel* m_confirmLabel;
    QPushButton* m_prevButton;
    QPushButton* m_nextButton;
};

} // namespace marcora::ui
