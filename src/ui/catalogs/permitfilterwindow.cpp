#include "permitfilterwindow.h"

#include "catalogs/permitfilter.h"
#include "core/sessionstate.h"
#include "ui/widgets/titlelabel.h"

#include <QDateEdit>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace marcora::ui {

PermitFilterWindow::PermitFilterWindow(core::Prompter& prompter, Kind kind,
                                       const std::optional<catalogs::CardRange>& cards,
                                       const std::optional<catalogs::DateRange>& dates, QWidget* parent)
    : QDialog(parent), m_prompter(prompter), m_kind(kind), m_cards(cards), m_dates(dates)
{
    setObjectName(QStringLiteral("frm_Filter"));
    setWindowTitle(QStringLiteral("Marcora Filtro"));
    auto* form = new QFormLayout;
    QWidget* from = nullptr;
    QWidget* to = nullptr;
    if (kind == Kind::Cards) {
        const int digits = core::session().settings.IDDigits;
        m_cardFrom = new QLineEdit(cards ? QString::number(cards->first) : QString(), this);
        m_cardTo = new QLineEdit(cards ? QString::number(cards->last) : QString(), this);
        for (QLineEdit* e : {m_cardFrom, m_cardTo})
            e->setMaxLength(digits);
        from = m_cardFrom;
        to = m_cardTo;
    } else {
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
    auto* kindLabel = new QLabel(
        kind == Kind::Cards ? QStringLiteral("Número de Tarjeta.") : QStringLiteral("Fecha."), this);
    kindLabel->setObjectName(QStringLiteral("lbl_Kind"));
    form->addRow(kindLabel);
    form->addRow(QStringLiteral("Desde:"), from);
    form->addRow(QStringLiteral("Hasta:"), to);

    auto button = [this](const char* name, const char* text, const char* hint) {
        auto* b = new QPushButton(QString::fromUtf8(text), this);
        b->setObjectName(QString::fromLatin1(name));
        b->setToolTip(QString::fromUtf8(hint));
        return b;
    };
    auto* activate = button("btn_Activate", "&Activar", "Activa el filtro con los datos suministrados.");
    activate->setDefault(true);
    auto* deactivate = button("btn_Deactivate", "&Desactivar", "Desactiva el filtro.");
    auto* cancel =
        button("btn_Cancel", "&Cancelar", "Cancela los cambios hechos y cierra la ventana de filtro.");
    connect(activate, &QPushButton::clicked, this, &PermitFilterWindow::activateClicked);
    connect(deactivate, &QPushButton::clicked, this, [this] {
        m_outcome = Outcome::Deactivated;
        if (m_kind == Kind::Cards)
            m_cards.reset();
        else
            m_dates.reset();
        accept();
    });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    auto* bl = new QHBoxLayout;
    bl->addStretch();
    bl->addWidget(activate);
    bl->addWidget(deactivate);
    bl->addWidget(cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new TitleLabel(QStringLiteral("Filtro"), this));
    layout->addLayout(form);
    layout->addLayout(bl);
    setMinimumWidth(380);
}

void PermitFilterWindow::activateClicked()
{
    using catalogs::PermitFilter;
    PermitFilter::Field focus = PermitFilter::Field::None;
    if (m_kind == Kind::Cards) {
        const auto range = PermitFilter::checkCards(m_prompter, m_cardFrom->text(), m_cardTo->text(), focus);
        if (!range) {
            (focus == PermitFilter::Field::To ? m_cardTo : m_cardFrom)->setFocus();
            return;
        }
        m_cards = range;
    } else {
        const auto range = PermitFilter::checkDates(m_prompter, m_dateFrom->date(), m_dateTo->date(), focus);
        if (!range) {
            m_dateFrom->setFocus();
            return;
        }
        m_dates = range;
    }
    m_outcome = Outcome::Activated;
    accept();
}

} // namespace marcora::ui
