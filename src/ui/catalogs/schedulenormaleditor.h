/*
 * Declares the standard schedule editor on top of the weekly editor base. Its data travels as a
 * NormalScheduleForm, and the per-day hooks of the base are left empty here because a standard day
 * has no extra widgets.
 */
#pragma once

#include "catalogs/schedulenormalform.h"
#include "scheduleeditorbase.h"

class QTabWidget;

namespace marcora::ui {

// frm_Habil1: the normal (standard office day) schedule editor.
class ScheduleNormalEditor : public FormScheduleEditor<catalogs::NormalScheduleForm, WeekScheduleEditor>
{
    Q_OBJECT
public:
    ScheduleNormalEditor(core::Prompter& prompter, int id, QWidget* parent = nullptr);

    // Builds the form from the widgets through the base's readWeek.
    catalogs::NormalScheduleForm form() const override;
    void setForm(const catalogs::NormalScheduleForm& f);

protected:
    void showProblem(const catalogs::ScheduleProblem& p) override;
    void prepareNew(bool reuse) override;
    // Left empty because a standard day has no boxes beyond the ones the base manages.
    void enableDay(int, bool, bool, bool) override {}
    void applyMealOptionRule() override;
    // Nothing is copied: the fill only covers the shared day fields.
    void copyMondayExtras(int) override {}

private:
    // The option pages. showProblem switches to page 0 for tolerance problems.
    QTabWidget* m_tabs;
};

} // namespace marcora::ui
