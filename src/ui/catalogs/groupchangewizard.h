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
    void btn_NextClick();
    void btn_PrevClick();
    bool validateStep();
    void loadSchedules();
    void finish();
    int chosenRow() const;
    catalogs::GroupChanges::Kind kind() const;
    catalogs::GroupChanges::Request request() const;

    core::Prompter& m_prompter;
    catalogs::GroupChanges m_svc;
    int m_step = 1;
    int m_loadedType = 0;

    QStackedWidget* m_stack;
    QLabel* lbl_Step;
    QLabel* lbl_Change;
    QListWidget* lst_Changes;
    QWidget* pg_Changes;
    QWidget* pg_Selection;
    QWidget* pg_Schedule;
    QWidget* pg_Privileges;
    QWidget* pg_Destination;
    QWidget* pg_Confirm;
    QRadioButton* opt_All;
    QRadioButton* opt_Range;
    QRadioButton* opt_Dep;
    QLineEdit* txt_From;
    QLineEdit* txt_To;
    QComboBox* cbo_Dep;
    QListWidget* lst_Schedules;
    QLabel* lbl_NoSchedules;
    QCheckBox* chk_Priv[4];
    QComboBox* cbo_Dest;
    QLabel* lbl_Confirm;
    QPushButton* btn_Prev;
    QPushButton* btn_Next;
};

} // namespace marcora::ui
