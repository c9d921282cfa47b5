#pragma once

#include "catalogs/schedulenormalform.h"
#include "scheduleeditorbase.h"

#include <array>

class QButtonGroup;
class QCheckBox;
class QLineEdit;
class QTabWidget;

namespace marcora::ui {

// frm_Habil1: the normal (standard office day) schedule editor.
class ScheduleNormalEditor : public ScheduleEditorBase
{
    Q_OBJECT
public:
    ScheduleNormalEditor(core::Prompter& prompter, int id, QWidget* parent = nullptr);

    catalogs::NormalScheduleForm form() const;
    void setForm(const catalogs::NormalScheduleForm& f);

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
        QLineEdit* mealOut;
        QLineEdit* mealIn;
        QCheckBox* opc;
    };

    void updateEnabling();
    void applyMealOptionRule();
    void btn_FillClick();

    QLineEdit* m_name;
    QCheckBox* m_meal;
    QLineEdit* m_tol;
    QLineEdit* m_mealTol;
    QTabWidget* m_tabs;
    QButtonGroup* m_missES;
    QButtonGroup* m_missEX;
    QButtonGroup* m_missRE;
    QButtonGroup* m_missHR;
    std::array<DayRow, 7> m_days;
};

} // namespace marcora::ui
