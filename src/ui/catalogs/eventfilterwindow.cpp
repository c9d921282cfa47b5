/*
 * Edits one of the clock event browser's two kept filters: a card-number range typed into two line
 * edits, or a date range picked in two calendar date boxes. Which one depends on the constructor
 * used, and both hand their pair of fields to the inherited build. The dialog keeps a pointer to
 * the caller's filter and writes to it only when the events service accepts the entered range.
 * deactivate only clears the filter's active flag, so the stored range is still there the next
 * time the dialog opens.
 */
#include "eventfilterwindow.h"

#include "core/sessionstate.h"

#include <QDateEdit>
#include <QLineEdit>

namespace marcora::ui {

EventFilterWindow::EventFilterWindow(core::Prompter& prompter, catalogs::CardFilter& filter, QWidget* parent)
    : FilterDialog(parent), m_prompter(prompter), m_card(&filter)
{
    // Neither card field accepts more characters than the session's configured card digit count.
    const int digits = core::session().settings.IDDigits;
    m_fromCard = new QLineEdit(this);
    m_fromCard->setObjectName(QStringLiteral("txt_From"));
    m_fromCard->setMaxLength(digits);
    m_toCard = new QLineEdit(this);
    m_toCard->setObjectName(QStringLiteral("txt_To"));
    m_toCard->setMaxLength(digits);
    // An inactive card filter leaves both boxes empty, so a range that is not in use is not shown.
    if (filter.active) {
        m_fromCard->setText(QString::number(filter.from));
        m_toCard->setText(QString::number(filter.to));
    }
    build(QStringLiteral("Número de Tarjeta."), m_fromCard, m_toCard);
}

EventFilterWindow::EventFilterWindow(core::Prompter& prompter, catalogs::DateFilter& filter, QWidget* parent)
    : FilterDialog(parent), m_prompter(prompter), m_date(&filter)
{
    auto dateBox = [&](const char* name, const QDate& d) {
        auto* e = new QDateEdit(this);
        e->setObjectName(QString::fromLatin1(name));
        e->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
        e->setCalendarPopup(true);
        e->setDate(d);
        return e;
    };
    const QDate today = QDate::currentDate();
    // An inactive date filter starts both pickers at today's date.
    m_fromDate = dateBox("dte_From", filter.active ? filter.from : today);
    m_toDate = dateBox("dte_To", filter.active ? filter.to : today);
    build(QStringLiteral("Fecha."), m_fromDate, m_toDate);
}

bool EventFilterWindow::activate()
{
    catalogs::ClockEvents svc(m_prompter);
    catalogs::ClockEvents::Field focus = catalogs::ClockEvents::Field::None;
    bool ok = false;
    if (m_card) {
        // The check writes into a copy, so a rejected range leaves the caller's filter untouched;
        // focus tells which field to return to.
        catalogs::CardFilter f = *m_card;
        ok = svc.checkCardFilter(m_fromCard->text(), m_toCard->text(), f, focus);
        if (ok)
            *m_card = f;
        else
            (focus == catalogs::ClockEvents::Field::To ? m_toCard : m_fromCard)->setFocus();
    } else {
        catalogs::DateFilter f = *m_date;
        ok = svc.checkDateFilter(m_fromDate->date(), m_toDate->date(), f, focus);
        if (ok)
            *m_date = f;
        else
            m_fromDate->setFocus();
    }
    return ok;
}

void EventFilterWindow::deactivate()
{
    if (m_card)
        m_card->active = false;
    else
        m_date->active = false;
}

} // namespace marcora::ui
