#include "detaildialog.h"

#include "ui/widgets/titlelabel.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace marcora::ui {

DetailDialog::DetailDialog(core::Prompter& prompter, const QString& title, QWidget* parent)
    : QDialog(parent), m_prompter(prompter)
{
    setWindowTitle(QStringLiteral("Marcora"));
    m_content = new QVBoxLayout(this);
    m_content->addWidget(new TitleLabel(title, this));
}

void DetailDialog::addButtons(Buttons buttons, const QString& okText, const QString& cancelText)
{
    m_ok = new QPushButton(okText, this);
    m_ok->setObjectName(QStringLiteral("btn_Ok"));
    m_ok->setDefault(true);
    connect(m_ok, &QPushButton::clicked, this, &DetailDialog::okClicked);
    auto* row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(m_ok);
    if (buttons == Buttons::OkNewCancel) {
        m_okNew = new QPushButton(QStringLiteral("Aceptar y &Nuevo"), this);
        m_okNew->setObjectName(QStringLiteral("btn_OkNew"));
        connect(m_okNew, &QPushButton::clicked, this, &DetailDialog::okNewClicked);
        row->addWidget(m_okNew);
    }
    m_cancel = new QPushButton(cancelText, this);
    m_cancel->setObjectName(QStringLiteral("btn_Cancel"));
    // Rows stored through "Aceptar y Nuevo" stay stored: the caller must still reload.
    connect(m_cancel, &QPushButton::clicked, this, [this] { done(m_savedAny ? Accepted : Rejected); });
    row->addWidget(m_cancel);
    m_content->addLayout(row);
}

void DetailDialog::setNewAllowed(bool allowed)
{
    if (m_okNew)
        m_okNew->setEnabled(allowed);
}

void DetailDialog::addCaptionedRow(QFormLayout* form, const QString& caption, QWidget* field)
{
    auto* label = new QLabel(caption, field->parentWidget());
    label->setBuddy(field);
    form->addRow(label, field);
}

void DetailDialog::okClicked()
{
    if (!save())
        return;
    m_savedAny = true;
    accept();
}

void DetailDialog::okNewClicked()
{
    if (!save())
        return;
    m_savedAny = true;
    if (const QString message = storedMessage(); !message.isEmpty())
        m_prompter.info(message);
    startNew();
}

} // namespace marcora::ui
