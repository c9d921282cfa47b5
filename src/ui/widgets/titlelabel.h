#pragma once

#include <QLabel>

namespace marcora::ui {

// The heading band at the top of a list or editor window.
class TitleLabel : public QLabel
{
    Q_OBJECT
public:
    explicit TitleLabel(const QString& text, QWidget* parent = nullptr);
};

} // namespace marcora::ui
