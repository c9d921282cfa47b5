/*
 * Declares the overtime editor: form() and setForm() convert between the widgets and an
 * OvertimeForm. showProblem() and prepareNew() serve the FormScheduleEditor base.
 */
#pragma once

#include "catalogs/overtimeform.h"
#include "scheduleeditorbase.h"

class QCheckBox;
class QDateEdit;
class QLineEdit;

namespace marcora::ui {

// frm_Extra: the overtime window editor ("Horarios Extraordinarios").
class OvertimeEditor : public FormScheduleEditor<catalogs::OvertimeForm>
{
    Q_OBJECT
public:
    OvertimeEditor(core::Prompter& prompter, int id, QWidget* parent = nullptr);

    catalogs::OvertimeForm form() const override;
    void setForm(const catalogs::OvertimeForm& f);

protected:
    void showProblem(const catalogs::ScheduleProblem& p) override;
    void prepareNew(bool reuse) override;

private:
    // Keeps each limit edit enabled only while its check box is ticked.
    void updateEnabling();

    QDateEdit* m_from;
    QDateEdit* m_to;
    QCheckBox* m_ant;
    QCheckBox* m_desp;
    QCheckBox* m_meal;
    QCheckBox* m_fest;
    QCheckBox* m_minOn;
    QCheckBox* m_maxOn;
    QLineEdit* m_min;
    QLineEdit* m_max;
};

} // namespace marcora::ui
