/*
 * Raises a line edit's length limit to fit a stored text before showing it.
 */
#include "storedtext.h"

#include <QLineEdit>

namespace marcora::ui {

void setStoredText(QLineEdit* edit, const QString& text)
{
    if (text.size() > edit->maxLength())
        edit->setMaxLength(int(text.size()));
    edit->setText(text);
}

} // namespace marcora::ui
