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
    void activateClicked();
    void deactivateClicked();

    core::Prompter& m_prompter;
    catalogs::CardFilter* m_card = nullptr;
    catalogs::DateFilter* m_date = nullptr;
    Outcome m_outcome = Outcome::Cancelled;
    QLineEdit* m_fromCard = nullptr;
    QLineEdit* m_toCard = nullptr;
    QDateEdit* m_fromDate = nullptr;
    QDateEdit* m_toDate = nullptr;
};

} // namespace marcora::ui
