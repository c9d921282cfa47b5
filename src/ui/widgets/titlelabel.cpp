/*
 * Makes a label a bold heading three points above its inherited size and at least 32 pixels tall.
 * The style sheet's selector matches only the object name set here.
 */
#include "titlelabel.h"

namespace marcora::ui {

TitleLabel::TitleLabel(const QString& text, QWidget* parent) : QLabel(text, parent)
{
    setObjectName(QStringLiteral("lbl_Title"));
    QFont f = font();
    f.setBold(true);
    f.setPointSize(f.pointSize() + 3);
    setFont(f);
    setMinimumHeight(32);
    setStyleSheet(
        QStringLiteral("QLabel#lbl_Title { background: #1f4e79; color: white; padding: 4px 6px; }"));
}

} // namespace marcora::ui
