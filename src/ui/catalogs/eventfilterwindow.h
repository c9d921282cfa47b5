/*
 * Declares the dialog that edits the clock event browser's card or date filter. The constructor
 * used sets exactly one of m_card and m_date, and activate and deactivate branch on which one is
 * non-null.
 */
#pragma once

#include "catalogs/events.h"
#include "core/prompter.h"
#include "ui/widgets/filterdialog.h"

class QDateEdit;
class QLineEdit;

namespace marcora::ui {

// frm_Filter: the card-number or the date filter of the clock event browser.
class EventFilterWindow : public FilterDialog
{
    Q_OBJECT
public:
    EventFilterWindow(core::Prompter& prompter, catalogs::CardFilter& filter, QWidget* parent = nullptr);
    EventFilterWindow(core::Prompter& prompter, catalogs::DateFilter& filter, QWidget* parent = nullptr);

private:
    bool activate() override;
    void deactivate() override;

    core::Prompter& m_prompter;
    // Points at the caller's filter, which must outlive the dialog because activate and deactivate
    // write through this pointer.
    catalogs::CardFilter* m_card = nullptr;
    catalogs::DateFilter* m_date = nullptr;
    QLineEdit* m_fromCard = nullptr;
    QLineEdit* m_toCard = nullptr;
    QDateEdit* m_fromDate = nullptr;
    QDateEdit* m_toDate = nullptr;
};

} // namespace marcora::ui
