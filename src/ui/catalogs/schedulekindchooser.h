#pragma once

#include "core/prompter.h"

#include <QDialog>

class QRadioButton;

namespace marcora::ui {

// frm_Habil: which kind of working schedule to create.
class ScheduleKindChooser : public QDialog
{
    Q_OBJECT
public:
    explicit ScheduleKindChooser(core::Prompter& prompter, QWidget* parent = nullptr);
    // Whether the editor it opened saved at least once.
    bool saved() const { return m_saved; }

private:
    void okClicked();

    core::Prompter& m_prompter;
    QRadioButton* m_normal;
    QRadioButton* m_extended;
    QRadioButton* m_hours;
    bool m_saved = false;
};

} // namespace marcora::ui
