#pragma once

#include "catalogs/permits.h"
#include "core/prompter.h"

#include <QDialog>
#include <optional>

class QDateEdit;
class QLineEdit;

namespace marcora::ui {

// frm_Filter as the permits window uses it: a card-number range or a date range.
class PermitFilterWindow : public QDialog
{
    Q_OBJECT
public:
    enum class Kind { Cards, Dates };
    enum class Outcome { Cancelled, Activated, Deactivated };

    // Opens with the active range of the filter, or empty boxes (cards) and today (dates).
    PermitFilterWindow(core::Prompter& prompter, Kind kind, const std::optional<catalogs::CardRange>& cards,
                       const std::optional<catalogs::DateRange>& dates, QWidget* parent = nullptr);

    Outcome outcome() const { return m_outcome; }
    const std::optional<catalogs::CardRange>& cards() const { return m_cards; }
    const std::optional<catalogs::DateRange>& dates() const { return m_dates; }

private:
    void activateClicked();

    core::Prompter& m_prompter;
    Kind m_kind;
    Outcome m_outcome = Outcome::Cancelled;
    std::optional<catalogs::CardRange> m_cards;
    std::optional<catalogs::DateRange> m_dates;
    QLineEdit* m_cardFrom = nullptr;
    QLineEdit* m_cardTo = nullptr;
    QDateEdit* m_dateFrom = nullptr;
    QDateEdit* m_dateTo = nullptr;
};

} // namespace marcora::ui
