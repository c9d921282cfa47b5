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
    txt_From = new QLineEdit(this);
    txt_From->setObjectName(QStringLiteral("txt_From"));
    txt_From->setMaxLength(digits);
    txt_To = new QLineEdit(this);
    txt_To->setObjectName(QStringLiteral("txt_To"));
    txt_To->setMaxLength(digits);
    if (filter.active) {
        txt_From->setText(QString::number(filter.from));
        txt_To->setText(QString::number(filter.to));
    }
    build(QStringLiteral("Número de Tarjeta."), txt_From, txt_To);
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
    dte_From = dateBox("dte_From", filter.active ? filter.from : today);
    dte_To = dateBox("dte_To", filter.active ? filter.to : today);
    build(QStringLiteral("Fecha."), dte_From, dte_To);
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
    connect(activate, &QPushButton::clicked, this, &EventFilterWindow::btn_ActivateClick);
    connect(deactivate, &QPushButton::clicked, this, &EventFilterWindow::btn_DeactivateClick);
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

void EventFilterWindow::btn_ActivateClick()
{
    catalogs::ClockEvents svc(m_prompter);
    catalogs::ClockEvents::Field focus = catalogs::ClockEvents::Field::None;
    bool ok = false;
    if (m_card) {
        catalogs::CardFilter f = *m_card;
        ok = svc.checkCardFilter(txt_From->text(), txt_To->text(), f, focus);
        if (ok)
            *m_card = f;
        else
            (focus == catalogs::ClockEvents::Field::To ? txt_To : txt_From)->setFocus();
    } else {
        catalogs::DateFilter f = *m_date;
        ok = svc.checkDateFilter(dte_From->date(), dte_To->date(), f, focus);
        if (ok)
            *m_date = f;
        else
            dte_From->setFocus();
    }
    if (ok) {
        m_outcome = Outcome::Activated;
        accept();
    }
}

void EventFilterWindow::btn_DeactivateClick()
{
    if (m_card)
        m_card->active = false;
    else
        m_date->active = false;
    m_outcome = Outcome::Deactivated;
    accept();
}

} // namespace marcora::ui
