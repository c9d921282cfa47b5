#pragma once

#include "catalogs/permits.h"
#include "core/prompter.h"
#include "ui/widgets/filterdialog.h"

#include <optional>

class QDateEdit;
class QLineEdit;

namespace marcora::ui {

// frm_Filter as the permits window uses it: a card-number range or a date
// range.
class PermitFilterWindow : public FilterDialog
{
    Q_OBJECT
public:
    enum class Kind { Cards, Dates };

    // Opens with the active range of the filter, or empty boxes (cards) and today
    // (dates).
    PermitFilterWindow(core::Prompter& prompter, Kind kind, const std::optional<catalogs::CardRange>& cards,
                       const std::optional<catalogs::DateRange>& dates, QWidget* parent = nullptr);

    const std::optional<catalogs::CardRange>& cards() const { return m_cards; }
    const std::optional<catalogs::DateRange>& dates() const { return m_dates; }

private:
    bool activate() override;
    void deactivate() override;

    core::Prompter& m_prompter;
    Kind m_kind;
    std::optional<catalogs::CardRange> m_cards;
    std::optional<catalogs::DateRange> m_dates;
    QLineEdit* m_cardFrom = nullptr;
    QLineEdit* m_cardTo = nullptr;
    QDateEdit* m_dateFrom = nullptr;
    QDateEdit* m_dateTo = nullptr;
};

} // namespace marcora::ui
