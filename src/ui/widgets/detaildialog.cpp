#include "detaildialog.h"

#include "ui/widgets/titlelabel.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QCalendarWidget>
#include <QComboBox>
#include <QFormLayout>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QShortcutEvent>
#include <QTextEdit>
#include <QTimer>
#include <QVBoxLayout>

namespace marcora::ui {

DetailDialog::DetailDialog(core::Prompter& prompter, const QString& title, QWidget* parent)
    : QDialog(parent), m_prompter(prompter)
{
    setWindowTitle(QStringLiteral("Marcora"));
    m_content = new QVBoxLayout(this);
    m_content->addWidget(new TitleLabel(title, this));
}

namespace {
// How long the saved notice stays before it fades, and how long the fading takes.
constexpr int kNoticeMs = 4000;
constexpr int kFadeMs = 800;
} // namespace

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
    for (QPushButton* b : {m_ok, m_okNew})
        if (b)
            b->installEventFilter(this);
    if (m_okNew) {
        m_notice = new QLabel(this);
        m_notice->setObjectName(QStringLiteral("lbl_Notice"));
        m_notice->setFocusPolicy(Qt::NoFocus);
        m_notice->setAlignment(Qt::AlignCenter);
        QFont f = m_notice->font();
        f.setBold(true);
        m_notice->setFont(f);
        // The line keeps its height while empty, so the buttons do not jump when it comes and goes.
        m_notice->setMinimumHeight(m_notice->fontMetrics().height());
        auto* effect = new QGraphicsOpacityEffect(m_notice);
        m_notice->setGraphicsEffect(effect);
        auto* fade = new QPropertyAnimation(effect, "opacity", m_notice);
        fade->setDuration(kFadeMs);
        fade->setStartValue(1.0);
        fade->setEndValue(0.0);
        connect(fade, &QPropertyAnimation::finished, m_notice, &QLabel::clear);
        m_noticeTimer = new QTimer(this);
        m_noticeTimer->setSingleShot(true);
        m_noticeTimer->setInterval(kNoticeMs);
        connect(m_noticeTimer, &QTimer::timeout, fade, [fade] { fade->start(); });
        m_content->addWidget(m_notice);
    }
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
        showNotice(message);
    startNew();
    markUnchanged();
}

void DetailDialog::showNotice(const QString& text)
{
    if (!m_notice)
        return;
    if (auto* fade = m_notice->findChild<QPropertyAnimation*>())
        fade->stop();
    static_cast<QGraphicsOpacityEffect*>(m_notice->graphicsEffect())->setOpacity(1.0);
    m_notice->setText(text);
    m_noticeTimer->start();
}

bool DetailDialog::eventFilter(QObject* watched, QEvent* e)
{
    // A button's Alt shortcut clicks it only after a short animation: keys typed meanwhile would
    // still land in the row being saved. The saving buttons click at once instead.
    if (e->type() == QEvent::Shortcut && (watched == m_ok || watched == m_okNew)) {
        auto* button = static_cast<QPushButton*>(watched);
        if (!static_cast<QShortcutEvent*>(e)->isAmbiguous() && button->isEnabled()) {
            button->click();
            return true;
        }
    }
    return QDialog::eventFilter(watched, e);
}

void DetailDialog::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    markUnchanged();
}

void DetailDialog::markUnchanged()
{
    m_unchanged = fieldState();
}

bool DetailDialog::hasChanges() const
{
    return fieldState() != m_unchanged;
}

QString DetailDialog::fieldState() const
{
    // One line per input field, in creation order; the editor's own state is what it shows.
    // The parts of a compound field (a spin box's line, a date's pop-up calendar) are left out:
    // the field itself says its value.
    auto part = [this](const QWidget* w) {
        for (const QWidget* p = w->parentWidget(); p && p != this; p = p->parentWidget())
            if (qobject_cast<const QAbstractSpinBox*>(p) || qobject_cast<const QComboBox*>(p) ||
                qobject_cast<const QCalendarWidget*>(p) || p->isWindow())
                return true;
        return false;
    };
    QStringList state;
    for (const QWidget* w : findChildren<QWidget*>()) {
        if (part(w))
            continue;
        if (const auto* e = qobject_cast<const QLineEdit*>(w)) {
            state << e->text();
        } else if (const auto* b = qobject_cast<const QAbstractSpinBox*>(w)) {
            state << b->text();
        } else if (const auto* c = qobject_cast<const QComboBox*>(w)) {
            state << QString::number(c->currentIndex()) + c->currentText();
        } else if (const auto* k = qobject_cast<const QAbstractButton*>(w)) {
            if (k->isCheckable())
                state << (k->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
        } else if (const auto* p = qobject_cast<const QPlainTextEdit*>(w)) {
            state << p->toPlainText();
        } else if (const auto* t = qobject_cast<const QTextEdit*>(w)) {
            state << t->toPlainText();
        }
    }
    return state.join(QChar(0x1f));
}

void DetailDialog::reject()
{
    // Only editors that store rows ask; a window without "Aceptar" has nothing to lose.
    if (m_ok && m_ok->isEnabled() && hasChanges()) {
        switch (m_prompter.askYesNoCancel(QStringLiteral("¿Desea guardar los cambios?"))) {
        case core::Prompter::Answer::Yes:
            okClicked();
            return;
        case core::Prompter::Answer::No:
            break;
        default:
            return;
        }
    }
    // Rows stored through "Aceptar y Nuevo" stay stored: the caller must still reload.
    done(m_savedAny ? Accepted : Rejected);
}

} // namespace marcora::ui
