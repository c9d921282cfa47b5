/*
 * Tests the login window's attempt limit and the users catalogue: login checks, the user detail
 * window's validation order, password hashing, modification of existing users and an
 * administrator's limits on his own account. init gives each test a fresh SQLite installation and
 * resets the login attempt counter, which is static and so would otherwise carry over between
 * tests. addUser saves users through catalogs::Users, attempt types into the login fields and
 * presses OK, and row finds a user in the users list by name.
 */
#include "catalogs/users.h"
#include "core/sessionstate.h"
#include "storage/database.h"
#include "storage/startup.h"
#include "support/scriptedprompter.h"
#include "support/tempinstallation.h"
#include "ui/main/loginwindow.h"
#include "ui/users/userdetailwindow.h"
#include "ui/users/userswindow.h"

#include <QApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlQuery>
#include <QTest>
#include <QTreeWidget>

using namespace marcora;
using test::ScriptedPrompter;
using test::TempInstallation;

namespace {
const QString kWrong = "Error: La información suministrada es incorrecta, por favor verifíquela.";
const QString kTooMany =
    "Demasiados intentos de ingresar al sistema.\r\nSi tiene problemas con su nombre de usuario o "
    "contraseña, por favor pida ayuda a su administrador.\r\n\r\nTerminando ahora.";

// The confirmation always matches the password, so a save can fail only for the other fields; on
// failure the prompter's texts are shown.
void addUser(const QString& name, const QString& password, const QString& full, int level)
{
    ScriptedPrompter p;
    catalogs::Users users(p);
    catalogs::Users::SaveInput in;
    in.name = name;
    in.password = password;
    in.confirmation = password;
    in.fullName = full;
    in.level = level;
    // save is given this local session, not core::session(), so adding a user does not touch the
    // session the windows read.
    core::SessionState scratch;
    QVERIFY2(users.save(in, scratch).isSaved(), qPrintable(p.texts().join('|')));
}

void attempt(ui::LoginWindow& w, const QString& name, const QString& password)
{
    auto* n = w.findChild<QLineEdit*>("txt_Name");
    auto* pw = w.findChild<QLineEdit*>("txt_Password");
    // Both fields are cleared first because keyClicks appends to any text already there.
    n->clear();
    pw->clear();
    QTest::keyClicks(n, name);
    QTest::keyClicks(pw, password);
    QTest::mouseClick(w.findChild<QPushButton*>("btn_Ok"), Qt::LeftButton);
}

// Matches column 0 exactly and returns nullptr when no row matches, which the deletion test relies
// on.
QTreeWidgetItem* row(ui::UsersWindow& w, const QString& name)
{
    auto* list = w.findChild<QTreeWidget*>("lst_Users");
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        if (list->topLevelItem(i)->text(0) == name)
            return list->topLevelItem(i);
    return nullptr;
}
} // namespace

class TestLoginUsers : public QObject
{
    Q_OBJECT

    std::unique_ptr<TempInstallation> m_inst;

private slots:
    void init()
    {
        m_inst = std::make_unique<TempInstallation>(TempInstallation::Engine::SQLite);
        QVERIFY2(m_inst->ok(), qPrintable(m_inst->error()));
        QVERIFY(m_inst->loadSession());
        // The counter is static, shared by every LoginWindow, so each test must start it at zero.
        ui::LoginWindow::resetAttempts();
    }
    void cleanup() { m_inst.reset(); }

    void threeFailedLoginsEndTheProgram()
    {
        addUser("ana", "Secreta", "Ana López", 1);
        ScriptedPrompter p;
        core::SessionState s;
        ui::LoginWindow w(p, s);
        w.show();
        // A wrong letter case and an unknown user each count as a failed attempt, like a wrong
        // password.
        attempt(w, "ana", "secreta"); // letter case counts
        attempt(w, "pedro", "Secreta");
        QVERIFY(w.isVisible());
        attempt(w, "ana", "otra");
        // The third failure rejects the dialog, and the closing message follows the third error.
        QCOMPARE(w.result(), int(QDialog::Rejected));
        QVERIFY(!w.isVisible());
        QVERIFY(!s.LoginAccepted);
        QCOMPARE(p.texts(), QStringList({kWrong, kWrong, kWrong, kTooMany}));
    }

    void upperCaseNameLogsInAfterTwoFailures()
    {
        addUser("ana", "Secreta", "Ana López", 3);
        ScriptedPrompter p;
        core::SessionState s;
        ui::LoginWindow w(p, s);
        w.show();
        attempt(w, "ana", "x");
        attempt(w, "ana", "y");
        // The third attempt still gets through. The name is matched without regard to case, and
        // the field is rewritten to the stored lowercase form.
        attempt(w, "ANA", "Secreta");
        QCOMPARE(w.findChild<QLineEdit*>("txt_Name")->text(), QString("ana"));
        QCOMPARE(w.result(), int(QDialog::Accepted));
        QVERIFY(s.LoginAccepted);
        QCOMPARE(s.CurrentUserName, QString("ana"));
        QCOMPARE(s.CurrentUserFullName, QString("Ana López"));
        QCOMPARE(s.CurrentUserLevel, 3);
        QCOMPARE(p.texts(), QStringList({kWrong, kWrong}));
    }

    // A refused password is cleared and waits with the focus; the name stays for the next try.
    void failedLoginClearsThePasswordAndFocusesIt()
    {
        addUser("ana", "Secreta", "Ana López", 1);
        ScriptedPrompter p;
        core::SessionState s;
        ui::LoginWindow w(p, s);
        w.show();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        attempt(w, "ana", "otra");
        QCOMPARE(p.texts(), QStringList{kWrong});
        auto* pw = w.findChild<QLineEdit*>("txt_Password");
        QCOMPARE(w.findChild<QLineEdit*>("txt_Name")->text(), QString("ana"));
        QVERIFY(pw->text().isEmpty());
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(pw));
    }

    void emptyFieldsAreRefusedWithoutCountingAnAttempt()
    {
        addUser("ana", "Secreta", "Ana", 1);
        ScriptedPrompter p;
        core::SessionState s;
        ui::LoginWindow w(p, s);
        w.show();
        // A name made only of spaces counts as empty.
        attempt(w, "  ", "x");
        attempt(w, "ana", "");
        QCOMPARE(p.texts(), QStringList({"Suministre un nombre corto de acceso",
                                         "Suministre una contraseña de acceso"}));
        // Refusals for empty fields leave the counter at 0.
        QCOMPARE(ui::LoginWindow::attempts(), 0);
    }

    void startupWithoutUsersSkipsLoginAndClearPasswordsMigrate()
    {
        ScriptedPrompter p;
        core::SessionState s;
        storage::Startup st(s, p);
        bool asked = false;
        // The lambda returns true through "asked = true", but with no users it is never called,
        // and the session gets level 5.
        QVERIFY(st.LoginAtStart([&](core::SessionState&) { return asked = true; }));
        QVERIFY(!asked);
        QCOMPARE(s.CurrentUserLevel, 5);
        // A password left in clear by an older version still logs in, and is hashed on the way.
        QVERIFY(m_inst->exec(
            "INSERT INTO Users (UName, UPass, FName, ULevel) VALUES ('viejo', 'clave', 'Viejo', 5)"));
        catalogs::Users users(p);
        // The first login compares the stored clear text, then replaces it with an Argon2id hash,
        // as the next query shows.
        QCOMPARE(users.checkLogin("viejo", "clave", s), catalogs::Users::Login::Accepted);
        QSqlQuery q(storage::Database::connection());
        QVERIFY(q.exec("SELECT UPass FROM Users WHERE UName = 'viejo'") && q.next());
        QVERIFY(q.value(0).toString().startsWith("$argon2id$"));
        // The second login succeeds against the hash.
        QCOMPARE(users.checkLogin("viejo", "clave", s), catalogs::Users::Login::Accepted);
    }

    void detailChecksInOrder_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("pass");
        QTest::addColumn<QString>("confirm");
        QTest::addColumn<QString>("full");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("focus");
        // Each row fails on exactly one check while every earlier field is valid, so the message
        // and the focused field show the order of the checks.
        QTest::newRow("name") << " "
                              << "a"
                              << "a"
                              << "X"
                              << "Suministre un nombre corto de acceso."
                              << "txt_Name";
        QTest::newRow("password") << "luis"
                                  << ""
                                  << "a"
                                  << "X"
                                  << "Suministre una contraseña."
                                  << "txt_Password";
        QTest::newRow("confirmation") << "luis"
                                      << "a"
                                      << ""
                                      << "X"
                                      << "Suministre la confirmación de contraseña."
                                      << "txt_Confirm";
        QTest::newRow("differ") << "luis"
                                << "a"
                                << "b"
                                << "X"
                                << "La confirmación de contraseña es diferente a la contraseña suministrada."
                                << "txt_Confirm";
        QTest::newRow("full name") << "luis"
                                   << "a"
                                   << "a"
                                   << "  "
                                   << "Suministre un nombre completo para el usuario."
                                   << "txt_FullName";
        // "ana" is added by the test itself, so this row checks the duplicate-name test, which
        // runs after every field check.
        QTest::newRow("exists") << "ana"
                                << "a"
                                << "a"
                                << "X"
                                << "Error: Ya existe un usuario con el nombre seleccionado."
                                << "txt_Name";
    }
    void detailChecksInOrder()
    {
        QFETCH(QString, name);
        QFETCH(QString, pass);
        QFETCH(QString, confirm);
        QFETCH(QString, full);
        QFETCH(QString, message);
        QFETCH(QString, focus);
        addUser("ana", "Secreta", "Ana", 5);
        ScriptedPrompter p;
        // An empty name opens the window for a new user, and false means this is not the
        // first-user setup.
        ui::UserDetailWindow w(p, QString(), false);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QTest::keyClicks(w.findChild<QLineEdit*>("txt_Name"), name);
        QTest::keyClicks(w.findChild<QLineEdit*>("txt_Password"), pass);
        QTest::keyClicks(w.findChild<QLineEdit*>("txt_Confirm"), confirm);
        QTest::keyClicks(w.findChild<QLineEdit*>("txt_FullName"), full);
        QTest::mouseClick(w.findChild<QPushButton*>("btn_Ok"), Qt::LeftButton);
        QCOMPARE(p.texts(), QStringList({message}));
        QVERIFY(w.isVisible());
        QCOMPARE(QApplication::focusWidget()->objectName(), focus);
    }

    void firstUserIsAdministratorAndStoredAsHash()
    {
        // The session starts with no current user, as it would before any user exists.
        core::session().CurrentUserName.clear();
        ScriptedPrompter p;
        ui::UserDetailWindow w(p, QString(), true);
        // In first-user mode the levels below 5 are disabled and 5 is preselected, so the first
        // user is always an administrator.
        QVERIFY(!w.findChild<QRadioButton*>("opt_Level1")->isEnabled());
        QVERIFY(w.findChild<QRadioButton*>("opt_Level5")->isChecked());
        w.show();
        QTest::keyClicks(w.findChild<QLineEdit*>("txt_Name"), "Jefe");
        QTest::keyClicks(w.findChild<QLineEdit*>("txt_Password"), "Clave 1");
        QTest::keyClicks(w.findChild<QLineEdit*>("txt_Confirm"), "Clave 1");
        QTest::keyClicks(w.findChild<QLineEdit*>("txt_FullName"), " Jefe de Personal ");
        QTest::mouseClick(w.findChild<QPushButton*>("btn_Ok"), Qt::LeftButton);
        QCOMPARE(w.result(), int(QDialog::Accepted));
        // The name is stored and set in the session lowercased, "Jefe" becoming "jefe".
        QCOMPARE(core::session().CurrentUserName, QString("jefe"));
        QCOMPARE(core::session().CurrentUserLevel, 5);
        QSqlQuery q(storage::Database::connection());
        QVERIFY(q.exec("SELECT UName, UPass, FName, ULevel FROM Users") && q.next());
        QCOMPARE(q.value(0).toString(), QString("jefe"));
        QVERIFY(q.value(1).toString().startsWith("$argon2id$"));
        QVERIFY(!q.value(1).toString().contains("Clave"));
        // The full name is stored trimmed of its surrounding spaces.
        QCOMPARE(q.value(2).toString(), QString("Jefe de Personal"));
        QCOMPARE(q.value(3).toInt(), 5);
    }

    void modifyKeepsThePasswordUnlessANewOneIsTyped()
    {
        addUser("ana", "Secreta", "Ana", 2);
        core::SessionState s;
        ScriptedPrompter p;
        {
            ui::UserDetailWindow w(p, "ana", false);
            w.show();
            // Modify never shows the stored password, and an empty field means it is kept.
            QCOMPARE(w.findChild<QLineEdit*>("txt_Password")->text(), QString());
            QVERIFY(!w.findChild<QLineEdit*>("txt_Name")->isEnabled());
            QVERIFY(w.findChild<QRadioButton*>("opt_Level2")->isChecked());
            auto* full = w.findChild<QLineEdit*>("txt_FullName");
            full->clear();
            full->setText("Ana María");
            QTest::mouseClick(w.findChild<QPushButton*>("btn_Ok"), Qt::LeftButton);
            QCOMPARE(w.result(), int(QDialog::Accepted));
        }
        catalogs::Users users(p);
        // The old password still works after the first save, and the new full name reaches the
        // session.
        QCOMPARE(users.checkLogin("ana", "Secreta", s), catalogs::Users::Login::Accepted);
        QCOMPARE(s.CurrentUserFullName, QString("Ana María"));
        {
            ui::UserDetailWindow w(p, "ana", false);
            w.show();
            QTest::keyClicks(w.findChild<QLineEdit*>("txt_Password"), "Nueva");
            QTest::keyClicks(w.findChild<QLineEdit*>("txt_Confirm"), "Nueva");
            QTest::mouseClick(w.findChild<QPushButton*>("btn_Ok"), Qt::LeftButton);
        }
        // Typing a new password and its confirmation replaces the old one.
        QCOMPARE(users.checkLogin("ana", "Secreta", s), catalogs::Users::Login::Refused);
        QCOMPARE(users.checkLogin("ana", "Nueva", s), catalogs::Users::Login::Accepted);
        QVERIFY(p.entries.isEmpty());
        // A user stored under a name with capitals is changed in its own row, not added again.
        QVERIFY(
            m_inst->exec("INSERT INTO Users (UName, UPass, FName, ULevel) VALUES ('Luis', 'x', 'Luis', 1)"));
        {
            ui::UserDetailWindow w(p, "Luis", false);
            w.show();
            // The name is shown exactly as stored, capitals included, so that saving updates that
            // same row.
            QCOMPARE(w.findChild<QLineEdit*>("txt_Name")->text(), QString("Luis"));
            w.findChild<QRadioButton*>("opt_Level3")->setChecked(true);
            QTest::mouseClick(w.findChild<QPushButton*>("btn_Ok"), Qt::LeftButton);
            QCOMPARE(w.result(), int(QDialog::Accepted));
        }
        QSqlQuery q(storage::Database::connection());
        // Counts both spellings: exactly one row must exist, now at level 3.
        QVERIFY(q.exec("SELECT COUNT(*), MAX(ULevel) FROM Users WHERE UName IN ('Luis', 'luis')") &&
                q.next());
        QCOMPARE(q.value(0).toInt(), 1);
        QCOMPARE(q.value(1).toInt(), 3);
    }

    void administratorCannotDeleteOrDemoteHimself()
    {
        addUser("admin", "a", "Admin", 5);
        addUser("ana", "b", "Ana", 1);
        core::session().CurrentUserName = "admin";
        ScriptedPrompter p;
        ui::UsersWindow w(p);
        w.show();
        auto* list = w.findChild<QTreeWidget*>("lst_Users");
        auto* del = w.findChild<QPushButton*>("btn_Delete");
        auto* mod = w.findChild<QPushButton*>("btn_Modify");
        // With no user selected, both Delete and Modify are disabled.
        QVERIFY(!del->isEnabled() && !mod->isEnabled());
        list->setCurrentItem(row(w, "admin"));
        QVERIFY(mod->isEnabled());
        // The administrator may modify his own row but may never delete it.
        QVERIFY(!del->isEnabled());
        {
            ui::UserDetailWindow det(p, "admin", false);
            // In his own detail window the lower levels are disabled, so he cannot demote himself.
            QVERIFY(!det.findChild<QRadioButton*>("opt_Level4")->isEnabled());
            QVERIFY(det.findChild<QRadioButton*>("opt_Level5")->isEnabled());
        }
        // Sorting by a column header reloads in that order.
        auto clickHeader = [&](int section) {
            // Clicks 5 pixels inside the header section to sort by that column.
            QTest::mouseClick(list->header()->viewport(), Qt::LeftButton, {},
                              QPoint(list->header()->sectionViewportPosition(section) + 5, 5));
        };
        clickHeader(2);
        // Sorting by level puts the level 1 user first.
        QCOMPARE(list->topLevelItem(0)->text(2), QString("1: Lectura"));
        clickHeader(0);
        QCOMPARE(list->topLevelItem(0)->text(0), QString("admin"));
        // After sorting again by name, Delete is still disabled.
        QVERIFY(!del->isEnabled());
        list->setCurrentItem(row(w, "ana"));
        QVERIFY(del->isEnabled());
        p.answers = {true};
        QTest::mouseClick(del, Qt::LeftButton);
        // Deletion asks first, and with the scripted yes the row leaves the list while the
        // administrator stays.
        QCOMPARE(p.texts(), QStringList({"¿Está seguro en eliminar al usuario ana?"}));
        QVERIFY(!row(w, "ana"));
        QVERIFY(row(w, "admin"));
    }
};

QTEST_MAIN(TestLoginUsers)
#include "tst_login_users.moc"
