#pragma once

#include <QString>

class QLineEdit;

namespace marcora::ui {

// Shows a stored value whole in a box with a length limit. The limit guards what the user
// types; a value stored by an import or under an older setting must not be cut on the next
// save only because it was shown, so the limit is lifted to the value's length.
void setStoredText(QLineEdit* edit, const QString& text);

} // namespace marcora::ui
