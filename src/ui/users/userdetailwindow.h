#pragma once

#include "core/prompter.h"

#include <QDialog>

class QLineEdit;
class QRadioButton;
class QLabel;

namespace marcora::ui {

// frm_UserDet: one user's name, password, full name and level. An empty name opens it in add mode.
class UserDetailWindow : public QDialog
{
    Q_OBJECT
public:
    UserDetailWindow(core::Prompter& prompter, const QString& name, bool firstUser, QWidget* parent = nullptr);

    // Shows the first-user notice, when due, once the window is up.
    int exec() override;

private:
    void btn_OkClick();

    core::Prompter& m_prompter;
    QString m_name;
    bool m_firstUser;
    QLineEdit* m_txtName;
    QLineEdit* m_txtPassword;
    QLineEdit* m_txtConfirm;
    QLineEdit* m_txtFullName;
    QRadioButton* m_levels[5];
    QLabel* m_description;
};

} // namespace marcora::ui
