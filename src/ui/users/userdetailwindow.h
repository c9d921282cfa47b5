#pragma once

#include "ui/widgets/detaildialog.h"

class QLineEdit;
class QRadioButton;
class QLabel;

namespace marcora::ui {

// frm_UserDet: one user's name, password, full name and level. An empty name opens it in add mode.
class UserDetailWindow : public DetailDialog
{
    Q_OBJECT
public:
    UserDetailWindow(core::Prompter& prompter, const QString& name, bool firstUser,
                     QWidget* parent = nullptr);

    // Shows the first-user notice, when due, once the window is up.
    int exec() override;

private:
    bool save() override;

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
