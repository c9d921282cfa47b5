#pragma once

#include "core/prompter.h"
#include "core/sessionstate.h"

#include <QDialog>

class QLineEdit;

namespace marcora::ui {

// frm_Login: name and password, three attempts per run.
class LoginWindow : public QDialog
{
    Q_OBJECT
public:
    LoginWindow(core::Prompter& prompter, core::SessionState& session, QWidget* parent = nullptr);

    // Attempts made in this run (the counter lives as long as the process).
    static int attempts();
    static void resetAttempts(); // for tests

private:
    void okClicked();

    core::Prompter& m_prompter;
    core::SessionState& m_session;
    QLineEdit* m_name;
    QLineEdit* m_password;
};

} // namespace marcora::ui
