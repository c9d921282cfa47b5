#include "eventfilterwindow.h"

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

EventFilterWindow::EventFilterWindow(core::Prompter& prompter, catalogs::CardFilter& filter, QWidget* parent)
    : QDialog(parent), m_prompter(prompter), m_card(&filter)
{
    const int digits = core::session().settings.IDDigits;
    m_fromCard = new QLineEdit(this);
    m_fromCard->setObjectName(QStringLiteral("txt_From"));
    m_fromCard->setMaxLength(digits);
    m_toCard = new QLineEdit(this);
    m_toCard->setObjectName(QStringLiteral("txt_To"));
    m_toCard->setMaxLength(digits);
    if (filter.active) {
        m_fromCard->setText(QString::number(filter.from));
        m_toCard->setText(QString::number(filter.to));
    }
    build(QStringLiteral("Número de Tarjeta."), m_fromCard, m_toCard);
}

EventFilterWindow::EventFilterWindow(core::Prompter& prompter, catalogs::DateFilter& filter, QWidget* parent)
    : QDialog(parent), m_prompter(prompter), m_date(&filter)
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
    m_fromDate = dateBox("dte_From", filter.active ? filter.from : today);
    m_toDate = dateBox("dte_To", filter.active ? filter.to : today);
    build(QStringLiteral("Fecha."), m_fromDate, m_toDate);
}

void EventFilterWindow::build(const QString& caption, QWidget* from, QWidget* to)
{
    setObjectName(QStringLiteral("frm_Filter"));
    setWindowTitle(QStringLiteral("Marcora Filtro"));
    auto* what = new QLabel(caption, this);
    what->setObjectName(QStringLiteral("lbl_Kind"));
    auto* form = new QFormLayout;
    auto* lf = new QLabel(QStringLiteral("Desde:"), this);
    lf->setBuddy(from);
    auto* lt = new QLabel(QStringLiteral("Hasta:"), this);
    lt->setBuddy(to);
    form->addRow(lf, from);
    form->addRow(lt, to);
    auto button = [&](const char* name, const char* text, const char* hint) {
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
    connect(activate, &QPushButton::clicked, this, &EventFilterWindow::activateClicked);
    connect(deactivate, &QPushButton::clicked, this, &EventFilterWindow::deactivateClicked);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    auto* bl = new QHBoxLayout;
    bl->addStretch();
    bl->addWidget(activate);
    bl->addWidget(deactivate);
    bl->addWidget(cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new TitleLabel(QStringLiteral("Filtro"), this));
    layout->addWidget(what);
    layout->addLayout(form);
    layout->addLayout(bl);
    setMinimumWidth(360);
}

void EventFilterWindow::activateClicked()
{
    catalogs::ClockEvents svc(m_prompter);
    catalogs::ClockEvents::Field focus = catalogs::ClockEvents::Field::None;
    bool ok = false;
    if (m_card) {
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
    if (ok) {
        m_outcome = Outcome::Activated;
        accept();
    }
}

void EventFilterWindow::deactivateClicked()
{
    if (m_card)
        m_card->active = false;
    else
        m_date->active = false;
    m_outcome = Outcome::Deactivated;
    accept();
}

} // namespace marcora::ui
