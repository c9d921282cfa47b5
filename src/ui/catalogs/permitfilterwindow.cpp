/*
 * Builds the filter dialog used by the permits window, in one of two forms: card numbers or dates.
 * Only the pair of boxes for the chosen Kind is created; the other two pointers stay null and are
 * never used. activate() has PermitFilter check the boxes and keeps the range it returns.
 * deactivate() clears only the range of this kind. The range of the other kind keeps the value it
 * was given, so the caller can read cards() or dates() afterwards.
 */
#include "permitfilterwindow.h"

#include "catalogs/permitfilter.h"
#include "core/sessionstate.h"

#include <QDateEdit>
#include <QLineEdit>

namespace marcora::ui {

PermitFilterWindow::PermitFilterWindow(core::Prompter& prompter, Kind kind,
                                       const std::optional<catalogs::CardRange>& cards,
                                       const std::optional<catalogs::DateRange>& dates, QWidget* parent)
    : FilterDialog(parent), m_prompter(prompter), m_kind(kind), m_cards(cards), m_dates(dates)
{
    QWidget* from = nullptr;
    QWidget* to = nullptr;
    if (kind == Kind::Cards) {
        const int digits = core::session().settings.IDDigits;
        // With no active card range, both boxes start empty; otherwise they show its first and
        // last numbers.
        m_cardFrom = new QLineEdit(cards ? QString::number(cards->first) : QString(), this);
        m_cardTo = new QLineEdit(cards ? QString::number(cards->last) : QString(), this);
        for (QLineEdit* e : {m_cardFrom, m_cardTo})
            e->setMaxLength(digits);
        from = m_cardFrom;
        to = m_cardTo;
    } else {
        // With no active date range, both ends start at today.
        m_dateFrom = new QDateEdit(dates ? dates->from : QDate::currentDate(), this);
        m_dateTo = new QDateEdit(dates ? dates->to : QDate::currentDate(), this);
        for (QDateEdit* e : {m_dateFrom, m_dateTo}) {
            e->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
            e->setCalendarPopup(true);
        }
        from = m_dateFrom;
        to = m_dateTo;
    }
    from->setObjectName(QStringLiteral("txt_From"));
    to->setObjectName(QStringLiteral("txt_To"));
    build(kind == Kind::Cards ? QStringLiteral("Número de Tarjeta.") : QStringLiteral("Fecha."), from, to);
}

bool PermitFilterWindow::activate()
{
    using catalogs::PermitFilter;
    PermitFilter::Field focus = PermitFilter::Field::None;
    if (m_kind == Kind::Cards) {
        const auto range = PermitFilter::checkCards(m_prompter, m_cardFrom->text(), m_cardTo->text(), focus);
        if (!range) {
            (focus == PermitFilter::Field::To ? m_cardTo : m_cardFrom)->setFocus();
            return false;
        }
        m_cards = range;
    } else {
        const auto range = PermitFilter::checkDates(m_prompter, m_dateFrom->date(), m_dateTo->date(), focus);
        if (!range) {
            // A bad date range always puts focus on the start date.
            m_dateFrom->setFocus();
            return false;
        }
        m_dates = range;
    }
    return true;
}

void PermitFilterWindow::deactivate()
{
    if (m_kind == Kind::Cards)
        m_cards.reset();
    else
        m_dates.reset();
}

} // namespace marcora::ui
