#pragma once

#include "catalogs/scheduleextendedform.h"
#include "scheduleeditorbase.h"

#include <array>

class QButtonGroup;
class QCheckBox;
class QLabel;
class QLineEdit;
class QTabWidget;

namespace marcora::ui {

// frm_Habil3: the extended schedule editor, whose shifts may cross midnight and whose days
// carry the ranges of clock events that belong to them.
class ScheduleExtendedEditor : public ScheduleEditorBase
{
    Q_OBJECT
public:
    ScheduleExtendedEditor(core::Prompter& prompter, int id, QWidget* parent = nullptr);

    catalogs::ExtendedScheduleForm form() const;
    void setForm(const catalogs::ExtendedScheduleForm& f);
    // Runs the automatic range determination on what the editor shows.
    void determineRanges();

protected:
    catalogs::ScheduleProblem check() override;
    catalogs::ScheduleProblem fill(catalogs::ScheduleRecord& rec) override;
    void showProblem(const catalogs::ScheduleProblem& p) override;
    void prepareNew(bool reuse) override;
    QLineEdit* nameEdit() const override { return m_name; }

private:
    struct DayRow
    {
        QCheckBox* day;
        QCheckBox* hor;
        QLineEdit* entry;
        QLineEdit* exit;
        QCheckBox* exitNext;
        QLineEdit* mealOut;
        QCheckBox* mealOutNext;
        QLineEdit* mealIn;
        QCheckBox* mealInNext;
        QCheckBox* mealHor;
        QCheckBox* opc;
        QLineEdit* rangeBegin;
        QLineEdit* rangeEnd;
        QCheckBox* rangeNext;
        QLabel* status;
    };

    void updateEnabling();
    void applyMealOptionRule();
    void updateRangeEnabling();
    void showRanges(const catalogs::ExtendedScheduleForm& f);
    void btn_FillClick();
    void setTab(int index);

    QLineEdit* m_name;
    QCheckBox* m_meal;
    QLineEdit* m_tol;
    QLineEdit* m_mealTol;
    QCheckBox* m_autoRanges;
    QTabWidget* m_main;
    QTabWidget* m_options;
    QButtonGroup* m_missES;
    QButtonGroup* m_missEX;
    QButtonGroup* m_missRE;
    QButtonGroup* m_missHR;
    std::array<DayRow, 7> m_days;
    bool m_switching = false;
};

} // namespace marcora::ui
