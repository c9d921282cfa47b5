#pragma once

#include "catalogs/events.h"
#include "core/prompter.h"

#include <QDialog>

class QDateEdit;
class QLineEdit;

namespace marcora::ui {

// frm_Filter: the card-number or the date filter of the clock event browser.
class EventFilterWindow : public QDialog
{
    Q_OBJECT
public:
    enum class Outcome { Cancelled, Activated, Deactivated };

    EventFilterWindow(core::Prompter& prompter, catalogs::CardFilter& filter, QWidget* parent = nullptr);
    EventFilterWindow(core::Prompter& prompter, catalogs::DateFilter& filter, QWidget* parent = nullptr);

    Outcome outcome() const { return m_outcome; }

private:
    void build(const QString& caption, QWidget* from, QWidget* to);
    void btn_ActivateClick();
    void btn_DeactivateClick();

    core::Prompter& m_prompter;
    catalogs::CardFilter* m_card = nullptr;
    catalogs::DateFilter* m_date = nullptr;
    Outcome m_outcome = Outcome::Cancelled;
    QLineEdit* txt_From = nullptr;
    QLineEdit* txt_To = nullptr;
    QDateEdit* dte_From = nullptr;
    QDateEdit* dte_To = nullptr;
};

} // namespace marcora::ui
