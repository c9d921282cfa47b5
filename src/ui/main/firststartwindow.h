#pragma once

#include "core/prompter.h"

#include <QDialog>
#include <functional>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QRadioButton;
class QSpinBox;

namespace marcora::ui {

// frm_FirstStart: shown when the program starts and there is no installation yet (no settings
// file). It sets one up in the way the user chooses and hands over to the usual start-up:
// a new SQLite installation in a folder (private, or shared with a Unix group), a connection to
// a PostgreSQL server, the data of an older installation's folder, or demonstration data.
// Accepted once the settings file and the database exist; rejected when the user gives up.
class FirstStartWindow : public QDialog
{
    Q_OBJECT
public:
    enum class Choice { NewInstallation, Server, Migration, Demo };

    FirstStartWindow(QString settingsPath, core::Prompter& prompter, QWidget* parent = nullptr);

    // Loads the demonstration data into the installation just made (the process's database is
    // configured by then) and returns the new division's ID, or 0 with `error`. Supplied by the
    // program: the windows do not carry the demonstration data themselves.
    std::function<int(QString& error)> demoLoader;

    Choice choice() const;
    void setChoice(Choice c);

    void accept() override;

private:
    void updateChoice();
    void browse(QLineEdit* edit, const QString& title);
    // The steps of each choice; false leaves the window open (a message has been shown).
    bool checkForm();
    bool installHere(const QString& postgresConn);
    QString postgresConnection(QLineEdit** wrong);

    QString m_settingsPath;
    core::Prompter& m_prompter;
    QRadioButton* rad_New = nullptr;
    QRadioButton* rad_Server = nullptr;
    QRadioButton* rad_Migrate = nullptr;
    QRadioButton* rad_Demo = nullptr;
    QGroupBox* grp_Folder = nullptr;
    QLineEdit* txt_Folder = nullptr;
    QCheckBox* chk_Share = nullptr;
    QComboBox* cmb_Group = nullptr;
    QGroupBox* grp_Server = nullptr;
    QLineEdit* txt_Host = nullptr;
    QSpinBox* spn_Port = nullptr;
    QLineEdit* txt_Database = nullptr;
    QLineEdit* txt_User = nullptr;
    QGroupBox* grp_Old = nullptr;
    QLineEdit* txt_OldFolder = nullptr;
};

} // namespace marcora::ui
