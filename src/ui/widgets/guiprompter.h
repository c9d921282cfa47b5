/*
 * Implements the core Prompter with modal Qt message boxes. The parent may be given at
 * construction, changed later with setParent, or left null, so that each box goes over the window
 * active at that moment.
 */
#pragma once

#include "core/prompter.h"

class QWidget;

namespace marcora::ui {

// Message boxes titled "Marcora" over the active window.
class GuiPrompter : public core::Prompter
{
public:
    explicit GuiPrompter(QWidget* parent = nullptr) : m_parent(parent) {}
    void setParent(QWidget* parent) { m_parent = parent; }

    void info(const QString& text) override;
    void warning(const QString& text) override;
    void error(const QString& text) override;
    bool askYesNo(const QString& text, Icon icon) override;
    bool askRetry(const QString& text, Icon icon) override;
    bool askYesNoDefaultNo(const QString& text, Icon icon) override;
    Answer askYesNoCancel(const QString& text, Icon icon) override;

private:
    QWidget* parentWidget() const;
    QWidget* m_parent;
};

} // namespace marcora::ui
