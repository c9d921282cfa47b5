/*
 * Shows the Prompter's messages and questions as modal QMessageBoxes with Spanish button texts,
 * placed over the prompter's own widget or, when it has none, over the active window. Each public
 * method picks an icon, a button set and a default button, and maps the box's result back to a
 * bool or an Answer.
 */
#include "guiprompter.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

namespace marcora::ui {

namespace {
QMessageBox::Icon toIcon(core::Prompter::Icon icon)
{
    switch (icon) {
    case core::Prompter::Icon::Information:
        return QMessageBox::Information;
    case core::Prompter::Icon::Warning:
        return QMessageBox::Warning;
    case core::Prompter::Icon::Error:
        return QMessageBox::Critical;
    case core::Prompter::Icon::Question:
        return QMessageBox::Question;
    }
    // Reached only by a value outside the enum's four cases.
    return QMessageBox::NoIcon;
}

// The stored texts use CR LF for line breaks; a message box wants LF.
QString lf(QString text)
{
    // Only the CR LF pair is replaced; a lone CR stays as it is.
    return text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
}

int show(QWidget* parent, core::Prompter::Icon icon, const QString& text,
         QMessageBox::StandardButtons buttons, QMessageBox::StandardButton def)
{
    QMessageBox box(toIcon(icon), core::Prompter::title(), lf(text), buttons, parent);
    box.setDefaultButton(def);
    // Each text is set only when its button is in the set, since button() gives null for a button
    // the box lacks.
    if (buttons & QMessageBox::Yes)
        box.button(QMessageBox::Yes)->setText(QStringLiteral("&Sí"));
    if (buttons & QMessageBox::No)
        box.button(QMessageBox::No)->setText(QStringLiteral("&No"));
    if (buttons & QMessageBox::Retry)
        box.button(QMessageBox::Retry)->setText(QStringLiteral("&Reintentar"));
    if (buttons & QMessageBox::Cancel)
        box.button(QMessageBox::Cancel)->setText(QStringLiteral("&Cancelar"));
    if (buttons & QMessageBox::Ok)
        box.button(QMessageBox::Ok)->setText(QStringLiteral("&Aceptar"));
    // Shows the arrow over the box even while a busy cursor is set; the restore right after exec()
    // keeps the override stack balanced.
    QApplication::setOverrideCursor(Qt::ArrowCursor);
    const int r = box.exec();
    QApplication::restoreOverrideCursor();
    return r;
}
} // namespace

QWidget* GuiPrompter::parentWidget() const
{
    // Null means whatever window is active when the box opens, which may be none.
    if (m_parent)
        return m_parent;
    return QApplication::activeWindow();
}

void GuiPrompter::info(const QString& text)
{
    show(parentWidget(), Icon::Information, text, QMessageBox::Ok, QMessageBox::Ok);
}

void GuiPrompter::warning(const QString& text)
{
    show(parentWidget(), Icon::Warning, text, QMessageBox::Ok, QMessageBox::Ok);
}

void GuiPrompter::error(const QString& text)
{
    show(parentWidget(), Icon::Error, text, QMessageBox::Ok, QMessageBox::Ok);
}

bool GuiPrompter::askYesNo(const QString& text, Icon icon)
{
    return show(parentWidget(), icon, text, QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes) ==
           QMessageBox::Yes;
}

bool GuiPrompter::askRetry(const QString& text, Icon icon)
{
    return show(parentWidget(), icon, text, QMessageBox::Retry | QMessageBox::Cancel, QMessageBox::Retry) ==
           QMessageBox::Retry;
}

bool GuiPrompter::askYesNoDefaultNo(const QString& text, Icon icon)
{
    // The same buttons as askYesNo, but Enter answers No.
    return show(parentWidget(), icon, text, QMessageBox::Yes | QMessageBox::No, QMessageBox::No) ==
           QMessageBox::Yes;
}

core::Prompter::Answer GuiPrompter::askYesNoCancel(const QString& text, Icon icon)
{
    switch (show(parentWidget(), icon, text, QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel,
                 QMessageBox::Yes)) {
    case QMessageBox::Yes:
        return Answer::Yes;
    case QMessageBox::No:
        return Answer::No;
    // Cancel, and any other result of the box, answers Cancel.
    default:
        return Answer::Cancel;
    }
}

} // namespace marcora::ui
