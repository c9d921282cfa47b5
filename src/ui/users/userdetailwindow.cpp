/*
 * Adds or edits one user. An empty name means add, while a given name loads that user's record and
 * locks the login name. The five privilege radios share a button group whose ids 1 to 5 are the
 * level numbers, and the description below them follows the checked one. save() packs the fields
 * into a SaveInput for catalogs::Users and, when it is refused, focuses the field the catalogue
 * names. For the first user, exec() shows a notice first, and the first four radios are disabled.
 */
#include "userdetailwindow.h"

#include "catalogs/users.h"
#include "core/rightslevel.h"
#include "core/sessionstate.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QVBoxLayout>

namespace marcora::ui {

// The first-user mode holds only when adding. A caller that passes firstUser together with a name
// gets a normal edit.
UserDetailWindow::UserDetailWindow(core::Prompter& prompter, const QString& name, bool firstUser,
                                   QWidget* parent)
    : DetailDialog(prompter, QStringLiteral("Datos del Usuario"), parent), m_name(name),
      m_firstUser(firstUser && name.isEmpty())
{
    setObjectName(QStringLiteral("frm_UserDet"));

    m_txtName = new QLineEdit(this);
    m_txtName->setObjectName(QStringLiteral("txt_Name"));
    m_txtName->setMaxLength(15);
    // Lower-cases typed text as it arrives and restores the cursor, because setText() moves it to
    // the end. setText() does not emit textEdited, so this does not recurse.
    connect(m_txtName, &QLineEdit::textEdited, this, [this](const QString& t) {
        const QString lower = t.toLower();
        if (lower != t) {
            const int pos = m_txtName->cursorPosition();
            m_txtName->setText(lower);
            m_txtName->setCursorPosition(pos);
        }
    });
    m_txtPassword = new QLineEdit(this);
    m_txtPassword->setObjectName(QStringLiteral("txt_Password"));
    m_txtPassword->setEchoMode(QLineEdit::Password);
    m_txtPassword->setMaxLength(15);
    m_txtConfirm = new QLineEdit(this);
    m_txtConfirm->setObjectName(QStringLiteral("txt_Confirm"));
    m_txtConfirm->setEchoMode(QLineEdit::Password);
    m_txtConfirm->setMaxLength(15);
    m_txtFullName = new QLineEdit(this);
    m_txtFullName->setObjectName(QStringLiteral("txt_FullName"));
    m_txtFullName->setMaxLength(60);

    auto* grid = new QGridLayout;
    auto row = [&](int r, const char* text, QWidget* field) {
        auto* l = new QLabel(QString::fromUtf8(text), this);
        l->setBuddy(field);
        grid->addWidget(l, r, 0);
        grid->addWidget(field, r, 1);
    };
    row(0, "&Nombre de Acceso:", m_txtName);
    row(1, "&Contraseña:", m_txtPassword);
    row(2, "C&onfirmación de Contraseña:", m_txtConfirm);
    row(3, "No&mbre Completo:", m_txtFullName);
    auto* keepNote =
        new QLabel(QStringLiteral("Deje la contraseña en blanco para conservar la actual."), this);
    keepNote->setObjectName(QStringLiteral("lbl_KeepPassword"));
    keepNote->setStyleSheet(QStringLiteral("color: palette(mid);"));
    // The note about keeping the password appears only when editing.
    keepNote->setVisible(!name.isEmpty());
    grid->addWidget(keepNote, 4, 1);

    auto* group = new QGroupBox(QStringLiteral(" Privilegios "), this);
    group->setObjectName(QStringLiteral("grp_Levels"));
    auto* gl = new QVBoxLayout(group);
    auto* buttons = new QButtonGroup(this);
    // Radio i holds level i + 1, both as its button id and in its label from RightsLevel::shown().
    for (int i = 0; i < 5; ++i) {
        m_levels[i] = new QRadioButton(core::RightsLevel::shown(i + 1).buttonText(), group);
        m_levels[i]->setObjectName(QStringLiteral("opt_Level%1").arg(i + 1));
        buttons->addButton(m_levels[i], i + 1);
        gl->addWidget(m_levels[i]);
    }
    m_description = new QLabel(group);
    m_description->setObjectName(QStringLiteral("lbl_Description"));
    m_description->setWordWrap(true);
    m_description->setMinimumHeight(36);
    gl->addWidget(m_description);
    // idToggled fires for the button turned off as well as the one turned on, and only the latter
    // updates the text.
    connect(buttons, &QButtonGroup::idToggled, this, [this](int id, bool on) {
        if (on)
            m_description->setText(core::RightsLevel::shown(id).description());
    });

    content()->addLayout(grid);
    content()->addWidget(group);
    addButtons(Buttons::OkCancel);
    setMinimumWidth(460);

    // Level 1 is used for a new user who is not the first, and also when the record is not found.
    int level = 1;
    if (!name.isEmpty()) {
        catalogs::Users users(m_prompter);
        catalogs::UserRecord u;
        bool found = false;
        // Both the lookup and found must succeed; otherwise the fields stay empty, but the name is
        // still locked.
        if (users.find(name, u, found) && found) {
            m_txtName->setText(u.UName);
            m_txtFullName->setText(u.FName);
            level = core::RightsLevel::shown(u.ULevel).toInt();
        }
        m_txtName->setEnabled(false);
        // An administrator cannot lower his own level.
        if (name == core::session().CurrentUserName)
            for (int i = 0; i < 4; ++i)
                m_levels[i]->setEnabled(false);
    } else if (m_firstUser) {
        level = core::toInt(core::RightsLevel::Level::Administrator);
        for (int i = 0; i < 4; ++i)
            m_levels[i]->setEnabled(false);
    }
    // level must lie between 1 and 5 here, because it indexes m_levels directly.
    m_levels[level - 1]->setChecked(true);
    m_description->setText(core::RightsLevel::shown(level).description());
}

// Shows the first-user notice before the modal loop starts.
int UserDetailWindow::exec()
{
    if (m_firstUser)
        m_prompter.info(QStringLiteral(
            "El usuario que está a punto de agregar será el primero para el sistema. Debido a esto, este "
            "tendrá por "
            "omisión derechos de administrador con acceso total.\r\n\r\nUna vez que se agregue el primer "
            "usuario, el "
            "sistema requerirá cada vez que se le invoque de un nombre de usuario y contraseña."));
    return QDialog::exec();
}

// Returns true only when the catalogue saves the user. The mode follows whether a name was passed
// in, not what the name field holds.
bool UserDetailWindow::save()
{
    catalogs::Users::SaveInput in;
    in.mode = m_name.isEmpty() ? catalogs::Users::Mode::Add : catalogs::Users::Mode::Modify;
    in.name = m_txtName->text();
    in.password = m_txtPassword->text();
    in.confirmation = m_txtConfirm->text();
    in.fullName = m_txtFullName->text();
    // The button group keeps at most one radio checked, and that radio's index plus one becomes
    // the level.
    for (int i = 0; i < 5; ++i)
        if (m_levels[i]->isChecked())
            in.level = i + 1;
    in.firstUser = m_firstUser;
    catalogs::Users users(m_prompter);
    // Every check is left to Users::save(), which names the field at fault when it refuses.
    const auto saved = users.save(in, core::session());
    if (saved.isSaved())
        return true;
    switch (saved.focus) {
    case catalogs::Users::Field::Name:
        m_txtName->setFocus();
        break;
    case catalogs::Users::Field::Password:
        m_txtPassword->setFocus();
        break;
    case catalogs::Users::Field::Confirmation:
        m_txtConfirm->setFocus();
        break;
    case catalogs::Users::Field::FullName:
        m_txtFullName->setFocus();
        break;
    case catalogs::Users::Field::None:
        break;
    }
    return false;
}

} // namespace marcora::ui
