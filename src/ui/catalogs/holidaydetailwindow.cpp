/*
 * Builds the dialog that adds a non-working day or edits one for the current division, and stores
 * it through catalogs::Holidays. In edit mode the day and month are the key, so the date box is
 * locked and only the name and the mandatory flag change. save() starts from the last stored copy
 * in m_holiday and overwrites only what the form may change. m_holiday is replaced only after the
 * store succeeds, so holiday() always returns the last row that was really written.
 */
#include "holidaydetailwindow.h"

#include "core/sessionstate.h"
#include "ui/widgets/storedtext.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace marcora::ui {

HolidayDetailWindow::HolidayDetailWindow(core::Prompter& prompter, const catalogs::Holiday* existing,
                                         QWidget* parent)
    : DetailDialog(prompter, QStringLiteral("Día Inhábil"), parent), m_adding(existing == nullptr)
{
    setObjectName(QStringLiteral("frm_InhDet"));
    m_name = new QLineEdit(this);
    m_name->setObjectName(QStringLiteral("txt_Name"));
    m_name->setMaxLength(catalogs::Holidays::kNameMax);
    m_name->setToolTip(QStringLiteral("Nombre para el día inhábil."));
    m_date = new QDateEdit(this);
    m_date->setObjectName(QStringLiteral("txt_Date"));
    m_date->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    m_date->setCalendarPopup(true);
    m_date->setToolTip(QStringLiteral("Fecha en que ocurre el día inhábil"));
    m_obliga = new QCheckBox(QStringLiteral("&Día inhábil obligatorio"), this);
    m_obliga->setObjectName(QStringLiteral("chk_Obliga"));
    m_obliga->setToolTip(
        QStringLiteral("Seleccione si desea que el día inhábil sea considerado obligatorio."));

    auto* form = new QFormLayout;
    addCaptionedRow(form, QStringLiteral("&Nombre:"), m_name);
    addCaptionedRow(form, QStringLiteral("&Fecha:"), m_date);
    form->addRow(QString(), m_obliga);
    content()->addLayout(form);
    content()->addStretch();
    addButtons(Buttons::OkNewCancel);
    setMinimumWidth(420);

    // Resets every box first, so adding starts from today and a blank name.
    clearFields();
    if (existing) {
        // The day and month are the row's key: they stay as they are.
        m_holiday = *existing;
        setStoredText(m_name, existing->Name);
        m_obliga->setChecked(existing->Obliga);
        // Only day and month are stored, so the date is shown in the current year through dateIn.
        m_date->setDate(
            catalogs::Holidays::dateIn(QDate::currentDate().year(), existing->InhDay, existing->InhMonth));
        m_date->setEnabled(false);
        // New is turned off while one existing day is being edited.
        setNewAllowed(false);
    }
}

void HolidayDetailWindow::clearFields()
{
    m_name->clear();
    m_date->setDate(QDate::currentDate());
    m_obliga->setChecked(false);
}

bool HolidayDetailWindow::save()
{
    // Copying m_holiday keeps the key and any field this form does not show; when adding, it is
    // the default Holiday.
    catalogs::Holiday h = m_holiday;
    h.Name = m_name->text();
    h.Obliga = m_obliga->isChecked();
    // The date sets the key only when adding; when editing, the original day and month stay.
    if (m_adding) {
        h.InhDay = m_date->date().day();
        h.InhMonth = m_date->date().month();
    }
    catalogs::Holidays holidays(m_prompter, core::session().CurrentDivisionId);
    const auto saved = holidays.save(h, m_adding);
    if (saved.isSaved()) {
        m_holiday = h;
        return true;
    }
    // On failure, the result names the field to fix, and that box takes focus; any other field
    // leaves focus where it is.
    if (saved.focus == catalogs::Holidays::Field::Name)
        m_name->setFocus();
    else if (saved.focus == catalogs::Holidays::Field::Date)
        m_date->setFocus();
    return false;
}

void HolidayDetailWindow::startNew()
{
    clearFields();
    m_name->setFocus();
}

} // namespace marcora::ui
