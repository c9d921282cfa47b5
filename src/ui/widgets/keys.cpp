/*
 * Binds keys to actions through QShortcut objects whose parent is the widget they serve, so each
 * shortcut is destroyed with that window; viewerKeys builds its Print and Save keys on pressOnKey.
 */
#include "keys.h"

#include <QAbstractButton>
#include <QShortcut>
#include <QWidget>

namespace marcora::ui {

void pressOnKey(QWidget* window, const QKeySequence& key, QAbstractButton* button)
{
    auto* shortcut = new QShortcut(key, window);
    // The key fires only while focus is inside `window` or its children, so other windows can bind
    // the same key.
    shortcut->setContext(Qt::WidgetWithChildrenShortcut);
    QObject::connect(shortcut, &QShortcut::activated, button, [button] {
        if (button->isVisible() && button->isEnabled())
            button->click();
    });
}

void viewerKeys(QWidget* viewer, QAbstractButton* print, QAbstractButton* save)
{
    pressOnKey(viewer, QKeySequence::Print, print);
    pressOnKey(viewer, QKeySequence::Save, save);
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), viewer);
    escape->setContext(Qt::WidgetWithChildrenShortcut);
    QObject::connect(escape, &QShortcut::activated, viewer, &QWidget::close);
}

} // namespace marcora::ui
