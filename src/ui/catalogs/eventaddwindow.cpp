/*
 * Edits one clock event, new or existing: card, date, time and function. The function box offers
 * the codes 00 and 01 and the names loaded from the catalog, and also accepts typed text. save
 * passes the raw texts, the function names and, when modifying, the original event to
 * catalogs::ClockEvents::save, and on failure focuses the field the service reports.
 */
#include "eventaddwindow.h"

#include "core/cardnumbers.h"
#include "core/sessionstate.h"
#include "ui/widgets/storedtext.h"
#include "ui/widgets/timefield.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace marcora::ui {

EventAddWindow::EventAddWindow(core::Prompter& prompter, const catalogs::ClockEvent* existing,
                               const QString& cardShown, QWidget* parent)
    : DetailDialog(prompter, QStringLiteral("Edición de eventos"), parent), m_addMode(existing == nullptr)
{
    setObjectName(QStringLiteral("frm_EventAdd"));
    m_card = new QLineEdit(this);
    m_card->setObjectName(QStringLiteral("txt_Card"));
    m_card->setMaxLength(core::session().settings.IDDigits);
    m_date = new QDateEdit(this);
    m_date->setObjectName(QStringLiteral("dte_Date"));
    m_date->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    m_date->setCalendarPopup(true);
    m_time = new TimeField(this);
    m_time->setObjectName(QStringLiteral("txt_Time"));
    m_time->setToolTip(QStringLiteral("Hora del evento en formato de 12 (hh:mm am/pm) o 24 horas (hh:mm)"));
    m_function = new QComboBox(this);
    m_function->setObjectName(QStringLiteral("cbo_Function"));
    // Typed text is not added as an item; save reads it through currentText.
    m_function->setEditable(true);
    m_function->setInsertPolicy(QComboBox::NoInsert);
    m_function->setToolTip(QStringLiteral(
        "Seleccione o teclee la función a asignar (los primeros dos dígitos serán almacenados)"));
    m_function->addItem(QStringLiteral("00 Entrada/Salida (Ninguna)"));
    m_function->addItem(QStringLiteral("01 Entrada/Salida (Ninguna)"));
    QString error;
    // Each code is shown as two digits and a name, so code 5 becomes "05 " followed by its name.
    // If the names cannot be read, the error is shown and only the two fixed entries remain.
    if (catalogs::ClockEvents::functionNames(m_functions, error)) {
        for (auto it = m_functions.constBegin(); it != m_functions.constEnd(); ++it)
            m_function->addItem(
                QStringLiteral("%1 %2").arg(it.key(), 2, 10, QLatin1Char('0')).arg(it.value()));
    } else {
        m_prompter.error(QStringLiteral("Error: ") + error);
    }
    m_function->setCurrentIndex(0);
    m_function->setMinimumContentsLength(28);

    auto* form = new QFormLayout;
    addCaptionedRow(form, QStringLiteral("Tarjeta:"), m_card);
    addCaptionedRow(form, QStringLiteral("Fecha:"), m_date);
    addCaptionedRow(form, QStringLiteral("Hora:"), m_time);
    addCaptionedRow(form, QStringLiteral("Función:"), m_function);

    content()->addLayout(form);
    addButtons(Buttons::OkNewCancel, QStringLiteral("Aceptar"), QStringLiteral("Cancelar"));
    setNewAllowed(m_addMode);
    setMinimumWidth(420);

    if (existing) {
        m_original = *existing;
        // The card is shown as formatted by the current settings and cannot be changed when
        // modifying.
        setStoredText(m_card, core::FormatCardNumber(existing->ID, core::session().settings));
        m_card->setReadOnly(true);
        m_date->setDate(existing->EvDate);
        m_time->setTime(existing->EvTime);
        const int code = existing->EvFunction.value_or(0);
        // A code of 0, or no code, leaves the first entry selected.
        if (code != 0) {
            // The code becomes a two-digit prefix and the first entry starting with it is chosen:
            // code 7 gives "07". When none matches, the edit text becomes "07 (Desconocida)",
            // which still begins with the code.
            const QString head = QStringLiteral("%1").arg(code, 2, 10, QLatin1Char('0'));
            int found = -1;
            for (int i = 0; i < m_function->count() && found < 0; ++i)
                if (m_function->itemText(i).startsWith(head))
                    found = i;
            if (found >= 0)
                m_function->setCurrentIndex(found);
            else
                m_function->setEditText(head + QStringLiteral(" (Desconocida)"));
        }
        m_time->setFocus();
    } else {
        // The selected employee's whole card, even when it is longer than the digits now set.
        setStoredText(m_card, cardShown);
        m_date->setDate(QDate::currentDate());
        m_time->setFocus();
    }
}

bool EventAddWindow::save()
{
    using F = catalogs::ClockEvents::Field;
    catalogs::ClockEvents svc(m_prompter);
    const catalogs::ClockEvents::Input in{m_card->text(), m_date->date(), m_time->text(),
                                          m_function->currentText()};
    catalogs::ClockEvent saved;
    // In modify mode the original event is passed so the service can tell which stored event is
    // being changed.
    if (const auto outcome = svc.save(in, m_functions, m_addMode ? nullptr : &m_original, saved);
        !outcome.isSaved()) {
        switch (outcome.focus) {
        case F::Card:
            m_card->setFocus();
            break;
        case F::Date:
            m_date->setFocus();
            break;
        case F::Time:
            m_time->setFocus();
            break;
        case F::Function:
            m_function->setFocus();
            break;
        default:
            break;
        }
        return false;
    }
    m_lastSaved = saved;
    // m_original follows the saved event, so a second save in the same dialog starts from what was
    // just stored.
    if (!m_addMode)
        m_original = saved;
    return true;
}

// Only the time is cleared; card, date and function stay, so several events of one card and day
// need only a new time each.
void EventAddWindow::startNew()
{
    m_time->clear();
    m_time->setFocus();
}

} // namespace marcora::ui
