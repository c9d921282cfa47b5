#pragma once

#include "core/prompter.h"

#include <QDialog>

class QLabel;
class QTimer;

namespace marcora::ui {

// frm_About: version, the installation's user and organisation, the scrolling thanks, the
// maker's link.
class AboutWindow : public QDialog
{
    Q_OBJECT
public:
    explicit AboutWindow(core::Prompter& prompter, QWidget* parent = nullptr);

private:
    core::Prompter& m_prompter;
    QLabel* m_thanks = nullptr;
    QTimer* m_scroll = nullptr;
    int m_offset = 0;
};

} // namespace marcora::ui
