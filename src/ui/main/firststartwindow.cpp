/*
 * Sets up the first installation from a dialog with four choices: a new SQLite folder, a
 * PostgreSQL server, a migration from an older folder, or demonstration data. The radio buttons
 * drive updateChoice, which shows only the group boxes the current choice needs. accept runs the
 * steps in order: checkForm validates the visible fields, and installHere writes the settings file
 * and database through storage::Installer and configures storage::Database. Only then does the
 * migration or the demo loader run on that database. Any failure up to and including the
 * installation keeps the dialog open with a message shown; the later steps do not stop it from
 * closing.
 */
#include "firststartwindow.h"

#include "core/settingsstore.h"
#include "reports/cardtemplate.h"
#include "storage/database.h"
#include "storage/installer.h"
#include "ui/import/migrationwindow.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QVBoxLayout>

#include <grp.h>
#include <unistd.h>

#include <vector>

namespace marcora::ui {

namespace {

// The groups the user belongs to: the ones a shared installation can be given.
QStringList userGroups()
{
    QStringList names;
    // Called with 0 and nullptr, getgroups only returns how many supplementary groups there are. A
    // count of 0, or an error, yields an empty list.
    const int n = ::getgroups(0, nullptr);
    if (n <= 0)
        return names;
    std::vector<gid_t> ids(static_cast<size_t>(n));
    // The loop runs to the count this second call returns, not to n.
    const int got = ::getgroups(n, ids.data());
    for (int i = 0; i < got; ++i) {
        // The process's own group ID is left out of the list.
        if (ids[size_t(i)] == ::getgid())
            continue;
        // IDs that have no group entry are skipped.
        if (const struct group* g = ::getgrgid(ids[size_t(i)]))
            names << QString::fromLocal8Bit(g->gr_name);
    }
    names.sort();
    return names;
}

QPushButton* browseButton(QWidget* parent, const QString& name)
{
    auto* b = new QPushButton(QStringLiteral("&Examinar..."), parent);
    b->setObjectName(name);
    return b;
}

} // namespace

FirstStartWindow::FirstStartWindow(QString settingsPath, core::Prompter& prompter, QWidget* parent)
    : QDialog(parent), m_settingsPath(std::move(settingsPath)), m_prompter(prompter)
{
    setObjectName(QStringLiteral("frm_FirstStart"));
    setWindowTitle(QStringLiteral("Marcora: primer inicio"));
    auto* lay = new QVBoxLayout(this);

    auto* intro = new QLabel(
        QStringLiteral("<b>Bienvenido a Marcora.</b><br/>Este equipo todavía no tiene una instalación "
                       "para su usuario. Elija cómo empezar; después podrá cambiarlo en las opciones "
                       "del sistema."),
        this);
    intro->setWordWrap(true);
    lay->addWidget(intro);

    rad_New = new QRadioButton(QStringLiteral("Crear una instalación &nueva en este equipo"), this);
    rad_New->setObjectName(QStringLiteral("rad_New"));
    rad_Server =
        new QRadioButton(QStringLiteral("Conectarse a una base de datos en un &servidor PostgreSQL"), this);
    rad_Server->setObjectName(QStringLiteral("rad_Server"));
    rad_Migrate = new QRadioButton(QStringLiteral("&Traer los datos de una instalación anterior"), this);
    rad_Migrate->setObjectName(QStringLiteral("rad_Migrate"));
    rad_Demo = new QRadioButton(QStringLiteral("&Probar el programa con datos de demostración"), this);
    rad_Demo->setObjectName(QStringLiteral("rad_Demo"));
    for (QRadioButton* r : {rad_New, rad_Server, rad_Migrate, rad_Demo}) {
        lay->addWidget(r);
        // Each toggle, whether a button gains or loses the check, reruns updateChoice.
        connect(r, &QRadioButton::toggled, this, &FirstStartWindow::updateChoice);
    }

    // Where the data of a new installation go.
    grp_Folder = new QGroupBox(QStringLiteral("Carpeta de datos"), this);
    auto* folderLay = new QVBoxLayout(grp_Folder);
    auto* folderRow = new QHBoxLayout;
    txt_Folder = new QLineEdit(storage::Installer::defaultDataFolder(), grp_Folder);
    txt_Folder->setObjectName(QStringLiteral("txt_Folder"));
    QPushButton* browseFolder = browseButton(grp_Folder, QStringLiteral("btn_Folder"));
    connect(browseFolder, &QPushButton::clicked, this,
            [this] { browse(txt_Folder, QStringLiteral("Carpeta de datos")); });
    folderRow->addWidget(txt_Folder, 1);
    folderRow->addWidget(browseFolder);
    folderLay->addLayout(folderRow);
    auto* shareRow = new QHBoxLayout;
    chk_Share = new QCheckBox(QStringLiteral("&Compartir con los usuarios del grupo:"), grp_Folder);
    chk_Share->setObjectName(QStringLiteral("chk_Share"));
    chk_Share->setToolTip(QStringLiteral("Sin marcar, sólo su usuario puede leer y escribir los datos."));
    cmb_Group = new QComboBox(grp_Folder);
    cmb_Group->setObjectName(QStringLiteral("cmb_Group"));
    cmb_Group->setEditable(true);
    cmb_Group->addItems(userGroups());
    // The combo stays disabled until chk_Share is checked; the checkbox's toggled signal enables
    // and disables it.
    cmb_Group->setEnabled(false);
    connect(chk_Share, &QCheckBox::toggled, cmb_Group, &QWidget::setEnabled);
    shareRow->addWidget(chk_Share);
    shareRow->addWidget(cmb_Group, 1);
    folderLay->addLayout(shareRow);
    lay->addWidget(grp_Folder);

    // The server; the password is never asked here: libpq reads it from ~/.pgpass or PGPASSWORD.
    grp_Server = new QGroupBox(QStringLiteral("Servidor PostgreSQL"), this);
    auto* form = new QFormLayout(grp_Server);
    txt_Host = new QLineEdit(QStringLiteral("localhost"), grp_Server);
    txt_Host->setObjectName(QStringLiteral("txt_Host"));
    spn_Port = new QSpinBox(grp_Server);
    spn_Port->setObjectName(QStringLiteral("spn_Port"));
    // The port ranges from 1 to 65535 and starts at 5432. The group separator is off, so the value
    // shows as 5432 rather than 5,432.
    spn_Port->setRange(1, 65535);
    spn_Port->setValue(5432);
    spn_Port->setGroupSeparatorShown(false);
    txt_Database = new QLineEdit(QStringLiteral("marcora"), grp_Server);
    txt_Database->setObjectName(QStringLiteral("txt_Database"));
    // The server user starts as the USER environment variable, which is empty when that variable
    // is unset.
    txt_User = new QLineEdit(qEnvironmentVariable("USER"), grp_Server);
    txt_User->setObjectName(QStringLiteral("txt_User"));
    form->addRow(QStringLiteral("Servidor:"), txt_Host);
    form->addRow(QStringLiteral("Puerto:"), spn_Port);
    form->addRow(QStringLiteral("Base de datos:"), txt_Database);
    form->addRow(QStringLiteral("Usuario:"), txt_User);
    auto* pass =
        new QLabel(QStringLiteral("La contraseña no se guarda en la configuración: se toma del archivo "
                                  "~/.pgpass o de la variable PGPASSWORD."),
                   grp_Server);
    pass->setWordWrap(true);
    form->addRow(pass);
    lay->addWidget(grp_Server);

    grp_Old = new QGroupBox(QStringLiteral("Carpeta de la base de datos de la instalación anterior"), this);
    auto* oldRow = new QHBoxLayout(grp_Old);
    txt_OldFolder = new QLineEdit(grp_Old);
    txt_OldFolder->setObjectName(QStringLiteral("txt_OldFolder"));
    QPushButton* browseOld = browseButton(grp_Old, QStringLiteral("btn_OldFolder"));
    connect(browseOld, &QPushButton::clicked, this, [this] {
        browse(txt_OldFolder, QStringLiteral("Carpeta de la base de datos de la instalación anterior"));
    });
    oldRow->addWidget(txt_OldFolder, 1);
    oldRow->addWidget(browseOld);
    lay->addWidget(grp_Old);

    // The path is selectable with the mouse, so it can be copied.
    auto* where = new QLabel(QStringLiteral("La configuración se guardará en %1").arg(m_settingsPath), this);
    where->setWordWrap(true);
    where->setTextInteractionFlags(Qt::TextSelectableByMouse);
    lay->addWidget(where);
    lay->addStretch(1);

    auto* buttons = new QDialogButtonBox(this);
    QPushButton* ok = buttons->addButton(QStringLiteral("C&ontinuar"), QDialogButtonBox::AcceptRole);
    ok->setObjectName(QStringLiteral("btn_OK"));
    ok->setDefault(true);
    QPushButton* cancel = buttons->addButton(QStringLiteral("&Salir"), QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("btn_Cancel"));
    connect(buttons, &QDialogButtonBox::accepted, this, &FirstStartWindow::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    lay->addWidget(buttons);

    // A button is checked only now, after every group box exists. Its toggled signal runs
    // updateChoice, which touches grp_Folder, grp_Server and grp_Old.
    rad_New->setChecked(true);
    setMinimumWidth(560);
    updateChoice();
}

FirstStartWindow::Choice FirstStartWindow::choice() const
{
    // The four buttons share one parent, so checking one unchecks the others. With none checked,
    // the answer is NewInstallation.
    if (rad_Server->isChecked())
        return Choice::Server;
    if (rad_Migrate->isChecked())
        return Choice::Migration;
    if (rad_Demo->isChecked())
        return Choice::Demo;
    return Choice::NewInstallation;
}

void FirstStartWindow::setChoice(Choice c)
{
    // Checking a button emits toggled, so the visible group boxes follow just as if the user had
    // clicked.
    switch (c) {
    case Choice::NewInstallation:
        rad_New->setChecked(true);
        break;
    case Choice::Server:
        rad_Server->setChecked(true);
        break;
    case Choice::Migration:
        rad_Migrate->setChecked(true);
        break;
    case Choice::Demo:
        rad_Demo->setChecked(true);
        break;
    }
}

void FirstStartWindow::updateChoice()
{
    const Choice c = choice();
    // The folder box stays visible for New, Migration and Demo, since each of them creates a local
    // installation. The old-folder box is shown only for Migration.
    grp_Folder->setVisible(c != Choice::Server);
    grp_Server->setVisible(c == Choice::Server);
    grp_Old->setVisible(c == Choice::Migration);
    // The window shrinks or grows to fit the boxes now shown.
    adjustSize();
}

void FirstStartWindow::browse(QLineEdit* edit, const QString& title)
{
    // Browsing starts at the home folder when the field is empty. Cancelling the dialog leaves the
    // field unchanged.
    const QString start = edit->text().isEmpty() ? QDir::homePath() : edit->text();
    const QString folder = QFileDialog::getExistingDirectory(this, title, start);
    if (!folder.isEmpty())
        edit->setText(QDir::toNativeSeparators(folder));
}

QString FirstStartWindow::postgresConnection(QLineEdit** wrong)
{
    // Each value becomes one key=value word of the connection string: a blank inside would
    // split it and change what the next word says.
    const QRegularExpression blank(QStringLiteral("\\s"));
    QStringList parts;
    const struct
    {
        const char* key;
        QLineEdit* edit;
    } fields[] = {{"host", txt_Host}, {"dbname", txt_Database}, {"user", txt_User}};
    for (const auto& f : fields) {
        const QString v = f.edit->text().trimmed();
        // A value such as "my db" or "a=b" stops the loop: wrong points at that field and the
        // result is an empty string.
        if (v.contains(blank) || v.contains(QLatin1Char('='))) {
            *wrong = f.edit;
            return QString();
        }
        // An empty value is left out of the string altogether.
        if (!v.isEmpty())
            parts << QString::fromLatin1(f.key) + QLatin1Char('=') + v;
    }
    // The port is always added, last. Host "localhost", database "marcora", an empty user and port
    // 5432 give "host=localhost dbname=marcora port=5432".
    parts << QStringLiteral("port=%1").arg(spn_Port->value());
    return parts.join(QLatin1Char(' '));
}

bool FirstStartWindow::checkForm()
{
    auto refuse = [this](const QString& text, QWidget* focus) {
        m_prompter.warning(text);
        focus->setFocus();
        return false;
    };
    const Choice c = choice();
    // The server choice returns from this branch, so the folder and group checks apply only to the
    // local choices.
    if (c == Choice::Server) {
        if (txt_Host->text().trimmed().isEmpty())
            return refuse(QStringLiteral("Indique el nombre o la dirección del servidor."), txt_Host);
        if (txt_Database->text().trimmed().isEmpty())
            return refuse(QStringLiteral("Indique el nombre de la base de datos."), txt_Database);
        QLineEdit* wrong = nullptr;
        // Only the wrong field is used here; accept builds the string again.
        postgresConnection(&wrong);
        if (wrong)
            return refuse(QStringLiteral("El dato no puede contener espacios ni el signo «=»."), wrong);
        return true;
    }
    if (txt_Folder->text().trimmed().isEmpty())
        return refuse(QStringLiteral("Indique la carpeta de datos."), txt_Folder);
    if (chk_Share->isChecked() && cmb_Group->currentText().trimmed().isEmpty())
        return refuse(QStringLiteral("Indique el grupo con el que se comparten los datos."), cmb_Group);
    if (c == Choice::Migration) {
        const QString old = txt_OldFolder->text().trimmed();
        if (old.isEmpty())
            return refuse(
                QStringLiteral("Indique la carpeta de la base de datos de la instalación anterior."),
                txt_OldFolder);
        // The old folder must exist as a directory and have another absolute path than the new
        // data folder. "data" and "./data" under the same working folder give the same absolute
        // path and are refused.
        if (!QFileInfo(old).isDir())
            return refuse(QStringLiteral("La carpeta %1 no existe.").arg(old), txt_OldFolder);
        if (QDir(old).absolutePath() == QDir(txt_Folder->text().trimmed()).absolutePath())
            return refuse(QStringLiteral("La carpeta de datos nueva debe ser distinta de la anterior."),
                          txt_Folder);
    }
    return true;
}

bool FirstStartWindow::installHere(const QString& postgresConn)
{
    storage::Installer::Options o;
    o.postgresConn = postgresConn;
    // An empty connection string means a local SQLite folder; only then are the folder and, when
    // sharing is on, the group set.
    if (postgresConn.isEmpty()) {
        o.folder = QDir::fromNativeSeparators(txt_Folder->text().trimmed());
        if (chk_Share->isChecked())
            o.group = cmb_Group->currentText().trimmed();
    }
    storage::Installer::Result r;
    QString error;
    // This is checked before install, so a failure removes only a settings file this attempt
    // created, never one that was already there.
    const bool hadSettings = QFileInfo::exists(m_settingsPath);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    bool done = storage::Installer::install(m_settingsPath, o, r, &error);
    // A fresh installation prints usable cards, as the console's installer leaves it.
    QStringList written;
    // The default card templates go into the new alias's path; a failure there counts as a failed
    // installation.
    if (done && !reports::CardTemplate::installDefaults(r.alias.path, &written, &error))
        done = false;
    // The wait cursor is restored before any message box appears.
    QApplication::restoreOverrideCursor();
    if (!done) {
        // Nothing half made stays behind: the next start asks again instead of finding a
        // settings file whose database was never created.
        if (!hadSettings)
            QFile::remove(m_settingsPath);
        m_prompter.error(QStringLiteral("Error: ") + error);
        return false;
    }
    // The process's database is pointed at the new installation only after both steps succeed. The
    // migration and demo steps in accept then work on it.
    storage::Database::configure(r.alias);
    return true;
}

void FirstStartWindow::accept()
{
    if (!checkForm())
        return;
    const Choice c = choice();
    QString conn;
    if (c == Choice::Server) {
        QLineEdit* wrong = nullptr;
        // checkForm has already refused a bad field, so wrong is not looked at again.
        conn = postgresConnection(&wrong);
    }
    if (!installHere(conn))
        return;
    if (c == Choice::Migration) {
        // A migration that writes nothing leaves a working, empty installation: its report has
        // told why, and the menu offers the migration again.
        MigrationWindow::migrate(QDir::fromNativeSeparators(txt_OldFolder->text().trimmed()), m_prompter,
                                 this);
    } else if (c == Choice::Demo) {
        QString error;
        QApplication::setOverrideCursor(Qt::WaitCursor);
        // Without a demoLoader the division is 0, and the message says the data are not available.
        const int division = demoLoader ? demoLoader(error) : 0;
        QApplication::restoreOverrideCursor();
        if (division == 0) {
            m_prompter.error(QStringLiteral("No fue posible cargar los datos de demostración: %1")
                                 .arg(error.isEmpty() ? QStringLiteral("no están disponibles.") : error));
        } else {
            // The start-up selects it as the current division.
            core::SettingsStore(m_settingsPath)
                .writeSetting(QStringLiteral("Empresa"), QString::number(division), &m_prompter);
        }
    }
    // Reached after a migration or demo attempt whatever its result, since the installation itself
    // is in place by now.
    QDialog::accept();
}

} // namespace marcora::ui
