#include "eventaddwindow.h"

#include "core/sessionstate.h"
#include "core/timehelpers.h"
#include "ui/widgets/storedtext.h"
#include "ui/widgets/titlelabel.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace marcora::ui {

EventAddWindow::EventAddWindow(core::Prompter& prompter, const catalogs::ClockEvent* existing,
                               const QString& cardShown, QWidget* parent)
    : QDialog(parent), m_prompter(prompter), m_addMode(existing == nullptr)
{
    setObjectName(QStringLiteral("frm_EventAdd"));
    setWindowTitle(QStringLiteral("Marcora"));
    txt_Card = new QLineEdit(this);
    txt_Card->setObjectName(QStringLiteral("txt_Card"));
    txt_Card->setMaxLength(core::session().settings.IDDigits);
    dte_Date = new QDateEdit(this);
    dte_Date->setObjectName(QStringLiteral("dte_Date"));
    dte_Date->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    dte_Date->setCalendarPopup(true);
    txt_Time = new QLineEdit(this);
    txt_Time->setObjectName(QStringLiteral("txt_Time"));
    txt_Time->setToolTip(QStringLiteral("Hora del evento en formato de 12 (hh:mm am/pm) o 24 horas (hh:mm)"));
    cbo_Function = new QComboBox(this);
    cbo_Function->setObjectName(QStringLiteral("cbo_Function"));
    cbo_Function->setEditable(true);
    cbo_Function->setInsertPolicy(QComboBox::NoInsert);
    cbo_Function->setToolTip(
        QStringLiteral("Seleccione o teclee la función a asignar (los primeros dos dígitos serán almacenados)"));
    cbo_Function->addItem(QStringLiteral("00 Entrada/Salida (Ninguna)"));
    cbo_Function->addItem(QStringLiteral("01 Entrada/Salida (Ninguna)"));
    QString error;
    if (catalogs::ClockEvents::functionNames(m_functions, error)) {
        for (auto it = m_functions.constBegin(); it != m_functions.constEnd(); ++it)
            cbo_Function->addItem(QStringLiteral("%1 %2").arg(it.key(), 2, 10, QLatin1Char('0')).arg(it.value()));
    } else {
        m_prompter.error(QStringLiteral("Error: ") + error);
    }
    cbo_Function->setCurrentIndex(0);
    cbo_Function->setMinimumContentsLength(28);

    auto* form = new QFormLayout;
    auto add = [&](const QString& text, QWidget* w) {
        auto* l = new QLabel(text, this);
        l->setBuddy(w);
        form->addRow(l, w);
    };
    add(QStringLiteral("Tarjeta:"), txt_Card);
    add(QStringLiteral("Fecha:"), dte_Date);
    add(QStringLiteral("Hora:"), txt_Time);
    add(QStringLiteral("Función:"), cbo_Function);

    auto* ok = new QPushButton(QStringLiteral("Aceptar"), this);
    ok->setObjectName(QStringLiteral("btn_Ok"));
    ok->setDefault(true);
    btn_OkNew = new QPushButton(QStringLiteral("Aceptar y &Nuevo"), this);
    btn_OkNew->setObjectName(QStringLiteral("btn_OkNew"));
    btn_OkNew->setEnabled(m_addMode);
    auto* cancel = new QPushButton(QStringLiteral("Cancelar"), this);
    cancel->setObjectName(QStringLiteral("btn_Cancel"));
    connect(ok, &QPushButton::clicked, this, &EventAddWindow::btn_OkClick);
    connect(btn_OkNew, &QPushButton::clicked, this, &EventAddWindow::btn_OkNewClick);
    connect(cancel, &QPushButton::clicked, this, [this] { done(m_savedAny ? Accepted : Rejected); });
    auto* bl = new QHBoxLayout;
    bl->addStretch();
    bl->addWidget(ok);
    bl->addWidget(btn_OkNew);
    bl->addWidget(cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new TitleLabel(QStringLiteral("Edición de eventos"), this));
    layout->addLayout(form);
    layout->addLayout(bl);
    setMinimumWidth(420);

    if (existing) {
        m_original = *existing;
        setStoredText(txt_Card, core::FormatCardNumber(existing->ID));
        txt_Card->setReadOnly(true);
        dte_Date->setDate(existing->EvDate);
        const int t = existing->EvTime;
        const int h = t / 3600 % 24;
        txt_Time->setText(QStringLiteral("%1:%2%3")
                              .arg(h % 12 == 0 ? 12 : h % 12, 2, 10, QLatin1Char('0'))
                              .arg((t / 60) % 60, 2, 10, QLatin1Char('0'))
                              .arg(h < 12 ? QStringLiteral("am") : QStringLiteral("pm")));
        const int code = existing->EvFunction.value_or(0);
        if (code != 0) {
            const QString head = QStringLiteral("%1").arg(code, 2, 10, QLatin1Char('0'));
            int found = -1;
            for (int i = 0; i < cbo_Function->count() && found < 0; ++i)
                if (cbo_Function->itemText(i).startsWith(head))
                    found = i;
            if (found >= 0)
                cbo_Function->setCurrentIndex(found);
            else
                cbo_Function->setEditText(head + QStringLiteral(" (Desconocida)"));
        }
        txt_Time->setFocus();
    } else {
        // The selected employee's whole card, even when it is longer than the digits now set.
        setStoredText(txt_Card, cardShown);
        dte_Date->setDate(QDate::currentDate());
        txt_Time->setFocus();
    }
}

bool EventAddWindow::SaveData()
{
    using F = catalogs::ClockEvents::Field;
    catalogs::ClockEvents svc(m_prompter);
    const catalogs::ClockEvents::Input in{txt_Card->text(), dte_Date->date(), txt_Time->text(),
                                          cbo_Function->currentText()};
    F focus = F::None;
    catalogs::ClockEvent saved;
    if (!svc.save(in, m_functions, m_addMode ? nullptr : &m_original, saved, focus)) {
        switch (focus) {
        case F::Card:
            txt_Card->setFocus();
            break;
        case F::Date:
            dte_Date->setFocus();
            break;
        case F::Time:
            txt_Time->setFocus();
            break;
        case F::Function:
            cbo_Function->setFocus();
            break;
        default:
            break;
        }
        return false;
    }
    m_savedAny = true;
    m_saved = saved;
    if (!m_addMode)
        m_original = saved;
    return true;
}

void EventAddWindow::btn_OkClick()
{
    if (SaveData())
        accept();
}

void EventAddWindow::btn_OkNewClick()
{
    if (!SaveData())
        return;
    txt_Time->clear();
    m_prompter.info(QStringLiteral("El evento ha sido almacenado."));
    txt_Time->setFocus();
}

} // namespace marcora::ui
