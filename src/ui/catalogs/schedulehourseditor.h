#pragma once

#include "catalogs/schedulehoursform.h"
#include "scheduleeditorbase.h"

#include <array>

class QButtonGroup;
class QCheckBox;
class QLineEdit;

namespace marcora::ui {

// frm_Habil2: the by-hours schedule editor.
class ScheduleHoursEditor : public ScheduleEditorBase
{
    Q_OBJECT
public:
    ScheduleHoursEditor(core::Prompter& prompter, int id, QWidget* parent = nullptr);

    catalogs::HoursScheduleForm form() const;
    void setForm(const catalogs::HoursScheduleForm& f);

protected:
    catalogs::ScheduleProblem check() override { return form().validate(); }
    catalogs::ScheduleProblem fill(catalogs::ScheduleRecord& rec) override;
    void showProblem(const catalogs::ScheduleProblem& p) override;
    void prepareNew(bool reuse) override;
    QLineEdit* nameEdit() const override { return m_name; }

private:
    void updateEnabling();
    void fillClicked();

    QLineEdit* m_name;
    QButtonGroup* m_missHR;
    std::array<QCheckBox*, 7> m_day;
    std::array<QLineEdit*, 7> m_hours;
};

} // namespace marcora::ui
