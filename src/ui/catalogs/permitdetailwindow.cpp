#include "permitdetailwindow.h"

#include "core/sessionstate.h"
#include "core/timehelpers.h"
#include "ui/widgets/storedtext.h"
#include "ui/widgets/titlelabel.h"

#include <QDateEdit>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <algorithm>

namespace marcora::ui {

using catalogs::Permits;

PermitDetailWindow::PermitDetailWindow(core::Prompter& prompter, const catalogs::Permit* existing,
                                       const QString& card, QWidget* parent)
    : QDialog(parent), m_prompter(prompter)
{
    if (existing)
        m_original = *existing;
    setObjectName(QStringLiteral("frm_PerDet"));
    setWindowTitle(QStringLiteral("Marcora"));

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
    for (int t = 1; t <= 7; ++t) {
        auto* r = new QRadioButton(Permits::optionText(t), types);
        r->setObjectName(QStringLiteral("opt_Type%1").arg(t));
        r->setToolTip(Permits::optionHint(t));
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

    auto* ok = new QPushButton(QStringLiteral("&Aceptar"), this);
    ok->setObjectName(QStringLiteral("btn_Ok"));
    ok->setDefault(true);
    m_okNew = new QPushButton(QStringLiteral("Aceptar y &Nuevo"), this);
    m_okNew->setObjectName(QStringLiteral("btn_OkNew"));
    auto* cancel = new QPushButton(QStringLiteral("&Cancelar"), this);
    cancel->setObjectName(QStringLiteral("btn_Cancel"));
    connect(ok, &QPushButton::clicked, this, &PermitDetailWindow::btn_OkClick);
    connect(m_okNew, &QPushButton::clicked, this, &PermitDetailWindow::btn_OkNewClick);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    auto* bl = new QHBoxLayout;
    bl->addStretch();
    bl->addWidget(ok);
    bl->addWidget(m_okNew);
    bl->addWidget(cancel);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new TitleLabel(QStringLiteral("Permisos"), this));
    layout->addWidget(general);
    layout->addWidget(types);
    layout->addWidget(scope);
    layout->addLayout(bl);
    setMinimumWidth(480);

    CleanMe();
    if (existing) {
        setStoredText(m_card, core::FormatCardNumber(existing->ID));
        m_card->setReadOnly(true);
        m_card->setEnabled(false);
        m_okNew->setEnabled(false);
        setStoredText(m_name, existing->Name);
        setStoredText(m_autoriza, existing->Autoriza);
        setStoredText(m_ref, existing->Ref);
        if (existing->Type >= 1 && existing->Type <= 7)
            m_types[existing->Type - 1]->setChecked(true);
        m_from->setDate(existing->PrFrom);
        m_to->setDate(existing->PrTo);
        typeChanged();
    } else if (!card.isEmpty()) {
        setStoredText(m_card, core::FormatCardNumber(card));
    }
}

void PermitDetailWindow::CleanMe()
{
    for (QLineEdit* e : {m_card, m_name, m_autoriza, m_ref})
        e->clear();
    m_types[2]->setChecked(true);
    m_from->setDate(QDate::currentDate());
    m_to->setDate(QDate::currentDate());
}

int PermitDetailWindow::selectedType() const
{
    for (int t = 0; t < 7; ++t)
        if (m_types[t]->isChecked())
            return t + 1;
    return 3;
}

void PermitDetailWindow::typeChanged()
{
    const bool oneDay = Permits::isOneDay(selectedType());
    m_to->setEnabled(!oneDay);
    if (oneDay)
        m_to->setDate(m_from->date());
}

bool PermitDetailWindow::SaveData()
{
    const catalogs::PermitForm f{m_card->text(), selectedType(),     m_from->date(), m_to->date(),
                                 m_name->text(), m_autoriza->text(), m_ref->text()};
    Permits permits(m_prompter, core::session().CurrentDivisionId);
    Permits::Field focus = Permits::Field::None;
    catalogs::Permit stored;
    if (permits.save(f, m_original ? &*m_original : nullptr, focus, &stored) == Permits::Save::Saved) {
        m_permit = stored;
        m_saved = true;
        // A second save of the same window changes the row as it now stands.
        if (m_original)
            m_original = stored;
        return true;
    }
    if (focus == Permits::Field::Card)
        m_card->setFocus();
    else if (focus == Permits::Field::From)
        m_from->setFocus();
    return false;
}

void PermitDetailWindow::btn_OkClick()
{
    if (SaveData())
        accept();
}

void PermitDetailWindow::btn_OkNewClick()
{
    if (!SaveData())
        return;
    for (QLineEdit* e : {m_card, m_autoriza, m_ref, m_name})
        e->clear();
    m_prompter.info(QStringLiteral("Los datos han sido guardados en la base de datos."));
    m_card->setFocus();
}

} // namespace marcora::ui
