/*
 * Builds the dialog that adds a permit for an employee card or changes an existing permit, and
 * saves it through catalogs::Permits for the current division. One radio button exists for each
 * permit kind except None. Choosing a one-day kind disables the end date and ties it to the start
 * date. m_original holds the row being edited, and after each successful save it takes the stored
 * value, so a second save in the same window starts from what is now in the table. permit()
 * returns the last stored permit for the caller to select again.
 */
#include "permitdetailwindow.h"

#include "core/cardnumbers.h"
#include "core/domainkinds.h"
#include "core/sessionstate.h"
#include "ui/widgets/storedtext.h"

#include <QDateEdit>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QVBoxLayout>
#include <algorithm>

namespace marcora::ui {

using catalogs::Permits;

PermitDetailWindow::PermitDetailWindow(core::Prompter& prompter, const catalogs::Permit* existing,
                                       const QString& card, QWidget* parent)
    : DetailDialog(prompter, QStringLiteral("Permisos"), parent)
{
    if (existing)
        m_original = *existing;
    setObjectName(QStringLiteral("frm_PerDet"));

    // Each text box gets an object name and a length limit; the card box is limited to the
    // configured number of ID digits.
    auto line = [this](const char* name, int max) {
        auto* e = new QLineEdit(this);
        e->setObjectName(QString::fromLatin1(name));
        e->setMaxLength(max);
        return e;
    };
    m_card = line("txt_ID", core::session().settings.IDDigits);
    m_name = line("txt_Name", Permits::kTextMax);
    m_autoriza = line("txt_Autoriza", Permits::kTextMax);
    m_ref = line("txt_Ref", Permits::kTextMax);
    auto* general = new QGroupBox(QStringLiteral(" Datos Generales "), this);
    general->setObjectName(QStringLiteral("grp_General"));
    auto* gf = new QFormLayout(general);
    gf->addRow(QStringLiteral("Número de empleado:"), m_card);
    gf->addRow(QStringLiteral("Nombre del Permiso:"), m_name);
    gf->addRow(QStringLiteral("Autorización:"), m_autoriza);
    gf->addRow(QStringLiteral("Folio/Documento/Referencia:"), m_ref);

    auto* types = new QGroupBox(QStringLiteral(" Tipo de Permiso "), this);
    types->setObjectName(QStringLiteral("grp_Type"));
    auto* tl = new QVBoxLayout(types);
    // m_types relies on the kinds other than None being numbered from 1 with no gaps: kind 1 goes
    // to m_types[0], kind 2 to m_types[1], and so on.
    for (const core::PermitKindLabels& kind : core::kPermitKinds) {
        if (kind.kind == core::PermitKind::None)
            continue;
        const int t = core::toInt(kind.kind);
        auto* r = new QRadioButton(Permits::optionText(t), types);
        r->setObjectName(QStringLiteral("opt_Type%1").arg(t));
        r->setToolTip(Permits::optionHint(t));
        // toggled fires for both the button turned off and the one turned on, so only the one
        // turned on calls typeChanged.
        connect(r, &QRadioButton::toggled, this, [this](bool on) {
            if (on)
                typeChanged();
        });
        tl->addWidget(r);
        m_types[t - 1] = r;
    }

    auto* scope = new QGroupBox(QStringLiteral(" Alcance "), this);
    scope->setObjectName(QStringLiteral("grp_Scope"));
    m_from = new QDateEdit(this);
    m_from->setObjectName(QStringLiteral("txt_From"));
    m_to = new QDateEdit(this);
    m_to->setObjectName(QStringLiteral("txt_To"));
    for (QDateEdit* e : {m_from, m_to}) {
        e->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
        e->setCalendarPopup(true);
    }
    // One-day permits follow "Del:".
    connect(m_from, &QDateEdit::dateChanged, this, [this](const QDate& d) {
        if (Permits::isOneDay(selectedType()))
            m_to->setDate(d);
    });
    auto* sl = new QHBoxLayout(scope);
    sl->addWidget(new QLabel(QStringLiteral("Del:"), scope));
    sl->addWidget(m_from);
    sl->addSpacing(12);
    sl->addWidget(new QLabel(QStringLiteral("al:"), scope));
    sl->addWidget(m_to);
    sl->addStretch();

    content()->addWidget(general);
    content()->addWidget(types);
    content()->addWidget(scope);
    addButtons(Buttons::OkNewCancel);
    setMinimumWidth(480);

    // clearFields checks UnpaidLeave, so an existing permit whose Type is unknown or None keeps
    // that kind.
    clearFields();
    if (existing) {
        // The card is the key of an existing permit: it is shown formatted and cannot be edited,
        // and New is disabled.
        setStoredText(m_card, core::FormatCardNumber(existing->ID, core::session().settings));
        m_card->setReadOnly(true);
        m_card->setEnabled(false);
        setNewAllowed(false);
        setStoredText(m_name, existing->Name);
        setStoredText(m_autoriza, existing->Autoriza);
        setStoredText(m_ref, existing->Ref);
        const auto kind = core::fromInt<core::PermitKind>(existing->Type);
        if (kind && *kind != core::PermitKind::None)
            typeButton(*kind)->setChecked(true);
        // Setting PrFrom can already copy it into the end date for a one-day kind; PrTo is set
        // next, and typeChanged then makes one-day kinds end on their start date again.
        m_from->setDate(existing->PrFrom);
        m_to->setDate(existing->PrTo);
        typeChanged();
    } else if (!card.isEmpty()) {
        setStoredText(m_card, core::FormatCardNumber(card, core::session().settings));
    }
}

void PermitDetailWindow::clearFields()
{
    for (QLineEdit* e : {m_card, m_name, m_autoriza, m_ref})
        e->clear();
    typeButton(core::PermitKind::UnpaidLeave)->setChecked(true);
    m_from->setDate(QDate::currentDate());
    m_to->setDate(QDate::currentDate());
}

int PermitDetailWindow::selectedType() const
{
    // Returns the first checked kind; if no button is checked, it falls back to UnpaidLeave.
    for (const core::PermitKindLabels& kind : core::kPermitKinds)
        if (kind.kind != core::PermitKind::None && typeButton(kind.kind)->isChecked())
            return core::toInt(kind.kind);
    return core::toInt(core::PermitKind::UnpaidLeave);
}

void PermitDetailWindow::typeChanged()
{
    const bool oneDay = Permits::isOneDay(selectedType());
    m_to->setEnabled(!oneDay);
    if (oneDay)
        m_to->setDate(m_from->date());
}

bool PermitDetailWindow::save()
{
    // The order of the fields follows the PermitForm aggregate: card, type, from, to, name,
    // authorization, reference.
    const catalogs::PermitForm f{m_card->text(), selectedType(),     m_from->date(), m_to->date(),
                                 m_name->text(), m_autoriza->text(), m_ref->text()};
    Permits permits(m_prompter, core::session().CurrentDivisionId, core::session().settings);
    catalogs::Permit stored;
    // A null original means adding; the row as written comes back through `stored`.
    const auto saved = permits.save(f, m_original ? &*m_original : nullptr, &stored);
    if (saved.isSaved()) {
        m_permit = stored;
        // A second save of the same window changes the row as it now stands.
        if (m_original)
            m_original = stored;
        return true;
    }
    // On failure, the result names the field to focus; any other field leaves focus where it is.
    if (saved.focus == Permits::Field::Card)
        m_card->setFocus();
    else if (saved.focus == Permits::Field::From)
        m_from->setFocus();
    return false;
}

void PermitDetailWindow::startNew()
{
    // Unlike clearFields, only the text boxes are cleared, so the kind and the dates carry over to
    // the next permit.
    for (QLineEdit* e : {m_card, m_autoriza, m_ref, m_name})
        e->clear();
    m_card->setFocus();
}

} // namespace marcora::ui
