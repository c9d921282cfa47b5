#pragma once

#include "catalogs/scheduleextendedform.h"
#include "scheduleeditorbase.h"

#include <array>

class QLabel;
class QTabWidget;

namespace marcora::ui {

// frm_Habil3: the extended schedule editor, whose shifts may cross midnight and whose days
// carry the ranges of clock events that belong to them.
class ScheduleExtendedEditor : public WeekScheduleEditor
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
    void enableDay(int i, bool on, bool hours, bool meal) override;
    void applyMealOptionRule() override;
    void copyMondayExtras(int i) override;

private:
    // The boxes of a day only this kind has: the next-day flags, the meal by hours and the range.
    struct ExtraRow
    {
        QCheckBox* exitNext = nullptr;
        QCheckBox* mealOutNext = nullptr;
        QCheckBox* mealInNext = nullptr;
        QCheckBox* mealHor = nullptr;
        QLineEdit* rangeBegin = nullptr;
        QLineEdit* rangeEnd = nullptr;
        QCheckBox* rangeNext = nullptr;
        QLabel* status = nullptr;
    };

    void updateRangeEnabling();
    void showRanges(const catalogs::ExtendedScheduleForm& f);
    void setTab(int index);

    QCheckBox* m_autoRanges;
    QTabWidget* m_main;
    QTabWidget* m_options;
    std::array<ExtraRow, 7> m_extra;
    bool m_switching = false;
};

} // namespace marcora::ui
