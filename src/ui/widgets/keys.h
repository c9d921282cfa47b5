#pragma once

#include <QKeySequence>

class QAbstractButton;
class QWidget;

namespace marcora::ui {

// `key` anywhere in `window` presses `button`, when the button could be clicked (shown and
// enabled): the key does what the button does and nothing the button would refuse.
void pressOnKey(QWidget* window, const QKeySequence& key, QAbstractButton* button);

// Ctrl+P prints and Ctrl+S saves through the viewer's buttons; Escape closes the viewer.
void viewerKeys(QWidget* viewer, QAbstractButton* print, QAbstractButton* save);

} // namespace marcora::ui
