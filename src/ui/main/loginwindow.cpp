/*
 * Login dialog that checks a name and password with catalogs::Users and, on success, sets
 * LoginAccepted on the session and accepts. A counter shared by the whole process counts every
 * check that reaches Users; the third check that does not succeed shows an error and rejects the
 * dialog. attempts and resetAttempts read and clear that counter from outside.
 */
#include "loginwindow.h"

#include "catalogs/users.h"
#include "ui/widgets/icons.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QEventLoop>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace marcora::ui {

namespace {
// Function-local static: one counter for the whole process, made on first use, so a new
// LoginWindow does not get a fresh set of attempts.
int& counter()
{
    static int n = 0;
    return n;
}
} // namespace

int LoginWindow::attempts()
{
    return counter();
}

void LoginWindow::resetAttempts()
{
    counter() = 0;
}

LoginWindow::LoginWindow(core::Prompter& prompter, core::SessionState& session, QWidget* parent)
    : QDialog(parent), m_prompter(prompter), m_session(session)
{
    setObjectName(QStringLiteral("frm_Login"));
    setWindowTitle(QStringLiteral("Marcora"));
    setWindowIcon(Icons::application());

    auto* text = new QLabel(QStringLiteral("Suministre un nombre de acceso y contraseña"), this);
    text->setObjectName(QStringLiteral("lbl_Text"));
    m_name = new QLineEdit(this);
    m_name->setObjectName(QStringLiteral("txt_Name"));
    // Names are limited to 15 characters as typed, the same limit as the password.
    m_name->setMaxLength(15);
    // Names are kept in lower case; what is typed turns lower case at once.
    connect(m_name, &QLineEdit::textEdited, this, [this](const QString& t) {
        // Rewrites only when the case changed and puts the cursor back where it was; setText does
        // not emit textEdited, so this does not call itself again.
        const QString lower = t.toLower();
        if (lower != t) {
            const int pos = m_name->cursorPosition();
            m_name->setText(lower);
            m_name->setCursorPosition(pos);
        }
    });
    m_password = new QLineEdit(this);
    m_password->setObjectName(QStringLiteral("txt_Password"));
    m_password->setEchoMode(QLineEdit::Password);
    m_password->setMaxLength(15);

    auto* form = new QFormLayout;
    auto* lName = new QLabel(QStringLiteral("Nombre:"), this);
    lName->setBuddy(m_name);
    auto* lPass = new QLabel(QStringLiteral("Contraseña:"), this);
    lPass->setBuddy(m_password);
    form->addRow(lName, m_name);
    form->addRow(lPass, m_password);

    auto* ok = new QPushButton(QStringLiteral("&Aceptar"), this);
    ok->setObjectName(QStringLiteral("btn_Ok"));
    ok->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("&Cancelar"), this);
    cancel->setObjectName(QStringLiteral("btn_Cancel"));
    connect(ok, &QPushButton::clicked, this, &LoginWindow::okClicked);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(text);
    layout->addLayout(form);
    layout->addLayout(buttons);
    setMinimumWidth(340);
}

void LoginWindow::okClicked()
{
    const QString name = m_name->text().trimmed();
    // Empty fields are caught here with no attempt counted, since the counter is raised only
    // further down.
    if (name.isEmpty()) {
        m_prompter.warning(QStringLiteral("Suministre un nombre corto de acceso"));
        m_name->setFocus();
        return;
    }
    if (m_password->text().isEmpty()) {
        m_prompter.warning(QStringLiteral("Suministre una contraseña de acceso"));
        m_password->setFocus();
        return;
    }
    // The wait cursor covers the whole check, including any pause the check asks for.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Counted before the check runs, so a refused check and one that made the user wait both use
    // up one attempt.
    ++counter();
    catalogs::Users users(m_prompter);
    // After several refusals the check waits; the window keeps painting meanwhile, but takes
    // no input.
    const auto result = users.checkLogin(name, m_password->text(), m_session, [this](int seconds) {
        // Disabling the dialog stops input while the nested loop keeps painting; the single-shot
        // timer, owned by the loop, quits it after seconds × 1000 ms, e.g. 5 gives 5000 ms.
        setEnabled(false);
        QEventLoop wait;
        QTimer::singleShot(seconds * 1000, &wait, &QEventLoop::quit);
        wait.exec();
        setEnabled(true);
    });
    QApplication::restoreOverrideCursor();
    // LoginAccepted is set before accept so the caller reading it after exec sees true.
    if (result == catalogs::Users::Login::Accepted) {
        m_session.LoginAccepted = true;
        accept();
        return;
    }
    // Only a plain refusal gets this message; any result other than acceptance still clears the
    // password and counts toward the limit.
    if (result == catalogs::Users::Login::Refused)
        m_prompter.warning(
            QStringLiteral("Error: La información suministrada es incorrecta, por favor verifíquela."));
    // The wrong password goes; the name, usually right, stays for the next try.
    m_password->clear();
    m_password->setFocus();
    // The test is for exactly 3: the third check that is not accepted shows the error and rejects,
    // and LoginAccepted is left as it was.
    if (counter() == 3) {
        m_prompter.error(
            QStringLiteral("Demasiados intentos de ingresar al sistema.\r\nSi tiene problemas con su "
                           "nombre de usuario o contraseña, por favor pida ayuda a su "
                           "administrador.\r\n\r\nTerminando ahora."));
        reject();
    }
}

} // namespace marcora::ui
