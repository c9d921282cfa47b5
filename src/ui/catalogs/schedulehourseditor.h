/*
 * Declares the by-hours schedule editor, which keeps one day box and one hours field per weekday
 * plus the missing-event choice. Its form and setForm pair turns those widgets into an
 * HoursScheduleForm and back.
 */
#pragma once

#include "catalogs/schedulehoursform.h"
#include "scheduleeditorbase.h"

#include <array>

class QButtonGroup;
class QCheckBox;
class QLineEdit;

namespace marcora::ui {

// frm_Habil2: the by-hours schedule editor.
class ScheduleHoursEditor : public FormScheduleEditor<catalogs::HoursScheduleForm>
{
    Q_OBJECT
public:
    ScheduleHoursEditor(core::Prompter& prompter, int id, QWidget* parent = nullptr);

    // Reads the current widget values, unchecked days included.
    catalogs::HoursScheduleForm form() const override;
    void setForm(const catalogs::HoursScheduleForm& f);

protected:
    void showProblem(const catalogs::ScheduleProblem& p) override;
    void prepareNew(bool reuse) override;

private:
    void updateEnabling();
    // Copies Monday's hours to the other ticked days after the user confirms.
    void fillClicked();

    // Button ids are the policy values that form() stores in missHR.
    QButtonGroup* m_missHR;
    // Index 0 is Monday. A day's box decides whether its hours field is editable.
    std::array<QCheckBox*, 7> m_day;
    std::array<QLineEdit*, 7> m_hours;
};

} // namespace marcora::ui
