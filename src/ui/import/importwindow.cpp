/*
 * Lets the user pick a clock file, see what it was recognised as, and start its import. checkFile
 * is the central step: it resolves m_file against the program's folder, fills the labels, stores
 * the path in the Imported setting and, when asked, runs ClockRecognizer to decide whether
 * Importar is enabled. The constructor, browse and import all pass through checkFile before
 * acting. An import hides this window, runs ImportProcessWindow modally, then accepts.
 */
#include "importwindow.h"

#include "importprocesswindow.h"

#include "core/prompter.h"
#include "core/sessionstate.h"
#include "core/settingsstore.h"
#include "ui/widgets/filechooser.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace marcora::ui {

ImportWindow::ImportWindow(core::SessionState& session, core::Prompter& prompter, QWidget* parent)
    : QDialog(parent), m_session(session), m_prompter(prompter)
{
    setObjectName(QStringLiteral("frm_Import"));
    setWindowTitle(QStringLiteral("Marcora"));
    setModal(true);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);

    auto* fileTitle = new QLabel(QStringLiteral("Archivo:"), this);
    auto* folderTitle = new QLabel(QStringLiteral("Carpeta:"), this);
    m_fileNameLabel = new QLabel(this);
    m_fileNameLabel->setObjectName(QStringLiteral("lbl_FileName"));
    m_folderLabel = new QLabel(this);
    m_folderLabel->setObjectName(QStringLiteral("lbl_Folder"));
    m_folderLabel->setWordWrap(true);
    m_captionLabel = new QLabel(QStringLiteral("Reloj:"), this);
    m_captionLabel->setObjectName(QStringLiteral("lbl_Caption"));
    m_clockLabel = new QLabel(this);
    m_clockLabel->setObjectName(QStringLiteral("lbl_Clock"));
    m_clockLabel->setWordWrap(true);
    m_browseButton = new QPushButton(QStringLiteral("..."), this);
    m_browseButton->setObjectName(QStringLiteral("btn_Browse"));
    m_warningButton = new QPushButton(QStringLiteral("!"), this);
    m_warningButton->setObjectName(QStringLiteral("btn_Warning"));
    m_warningButton->setToolTip(QStringLiteral(
        "Presione para mostrar el mensaje de advertencia por mala identificación antes de importar."));
    // Shown only once a recognition carries a warning text.
    m_warningButton->setVisible(false);
    m_importButton = new QPushButton(QStringLiteral("Importar"), this);
    m_importButton->setObjectName(QStringLiteral("btn_Import"));
    m_importButton->setDefault(true);
    m_cancelButton = new QPushButton(QStringLiteral("Cancelar"), this);
    m_cancelButton->setObjectName(QStringLiteral("btn_Cancel"));

    auto* grid = new QGridLayout;
    grid->addWidget(fileTitle, 0, 0);
    grid->addWidget(m_fileNameLabel, 0, 1);
    grid->addWidget(m_browseButton, 0, 2);
    grid->addWidget(folderTitle, 1, 0);
    grid->addWidget(m_folderLabel, 1, 1, 1, 2);
    grid->addWidget(m_captionLabel, 2, 0);
    grid->addWidget(m_clockLabel, 2, 1);
    grid->addWidget(m_warningButton, 2, 2);
    grid->setColumnStretch(1, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_importButton);
    buttons->addWidget(m_cancelButton);
    auto* l = new QVBoxLayout(this);
    l->addLayout(grid);
    l->addLayout(buttons);
    resize(480, sizeHint().height());

    connect(m_browseButton, &QPushButton::clicked, this, &ImportWindow::browseClicked);
    connect(m_importButton, &QPushButton::clicked, this, &ImportWindow::importClicked);
    connect(m_warningButton, &QPushButton::clicked, this, &ImportWindow::warningClicked);
    connect(m_cancelButton, &QPushButton::clicked, this, &QDialog::reject);

    // The file remembered from last time; checkFile sorts out a relative or vanished path.
    m_file = core::SettingsStore(m_session.settingsFile).value(QStringLiteral("Imported"));
    checkFile(true);
    focusNextStep();
}

void ImportWindow::focusNextStep()
{
    // Enter starts the import of a recognised file instead of opening the file chooser again;
    // without one, choosing a file is what is left to do.
    if (m_importButton->isEnabled())
        m_importButton->setFocus();
    else
        m_browseButton->setFocus();
}

void ImportWindow::writeImported(const QString& value)
{
    // With no settings file there is nowhere to write, so the choice lives only in m_file.
    if (!m_session.settingsFile.isEmpty())
        core::SettingsStore(m_session.settingsFile)
            .writeSetting(QStringLiteral("Imported"), value, &m_prompter);
}

void ImportWindow::checkFile(bool recognise)
{
    // Relative paths, such as one read back from the setting, resolve against the program's
    // folder; note this changes the working directory of the whole process.
    QDir::setCurrent(QCoreApplication::applicationDirPath());
    const QFileInfo info(m_file);
    if (!m_file.isEmpty() && info.isFile()) {
        // Keeping the absolute form makes the setting and later checks independent of the working
        // directory.
        m_file = info.absoluteFilePath();
        m_fileNameLabel->setText(info.fileName());
        m_folderLabel->setText(QDir::toNativeSeparators(info.absolutePath()));
        writeImported(m_file);
        // With recognise false the button is disabled and, by short-circuit, the file is not read
        // at all.
        m_importButton->setEnabled(recognise && readFileStats());
        return;
    }
    // An empty path, a missing one, or one that is not a regular file (a folder, for example)
    // clears the choice and the setting alike.
    m_file.clear();
    m_fileNameLabel->setText(QStringLiteral("(Ninguno)"));
    m_folderLabel->clear();
    writeImported(QString());
    m_importButton->setEnabled(false);
}

bool ImportWindow::readFileStats()
{
    m_captionLabel->setText(QStringLiteral("Reloj:"));
    m_warningButton->setVisible(false);
    // m_rec is what importClicked hands to the run and what warningClicked shows; its message
    // appears at once, while its warning waits for the "!" button.
    m_rec = import::ClockRecognizer::recognize(m_file, m_session.settings);
    m_captionLabel->setText(m_rec.caption);
    m_clockLabel->setText(m_rec.clockName);
    m_warningButton->setVisible(!m_rec.warning.isEmpty());
    if (!m_rec.message.isEmpty())
        m_prompter.warning(m_rec.message);
    return m_rec.recognised;
}

void ImportWindow::chooseFile(const QString& path)
{
    m_file = path;
    checkFile(true);
}

void ImportWindow::browseClicked()
{
    // Checked without recognising, so a file that has vanished is dropped before choosing the
    // start folder, and the file is not read twice.
    checkFile(false);
    // With no current file the dialog opens in the folder last remembered under "relojes";
    // otherwise it opens beside the current file.
    const QString start = m_file.isEmpty() ? FileChooser::lastFolder(QStringLiteral("relojes"))
                                           : QFileInfo(m_file).absolutePath();
    QString chosen;
    if (fileChooser) {
        chosen = fileChooser(start);
    } else {
        QFileDialog dialog(this, QStringLiteral("Abrir archivo de reloj"), start,
                           QStringLiteral("Archivo de texto (*.txt);;Todos los archivos (*)"));
        dialog.setDefaultSuffix(QStringLiteral("txt"));
        dialog.setFileMode(QFileDialog::ExistingFile);
        if (!m_file.isEmpty())
            dialog.selectFile(m_file);
        if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
            chosen = dialog.selectedFiles().first();
    }
    // A cancelled dialog keeps the earlier file, which checkFile(true) then recognises again.
    if (!chosen.isEmpty()) {
        m_file = chosen;
        FileChooser::remember(QStringLiteral("relojes"), chosen);
    }
    checkFile(true);
    focusNextStep();
}

void ImportWindow::importClicked()
{
    // Rechecked because the file may have changed or vanished since it was chosen.
    checkFile(true);
    if (m_file.isEmpty() || !QFileInfo::exists(m_file)) {
        m_prompter.error(
            QStringLiteral("Error: El archivo seleccionado ya no existe.\r\nPor favor seleccione otro."));
        return;
    }
    // A file that exists but was not recognised stops here silently; any recognition message was
    // already shown by checkFile.
    if (!m_importButton->isEnabled())
        return;
    hide();
    // The run window is parented to this window's parent, since this one is hidden now and
    // accepted right after.
    ImportProcessWindow run(m_file, m_rec, m_prompter, parentWidget());
    if (currentYear > 0)
        run.setCurrentYear(currentYear);
    run.exec();
    // Accepted whatever the run's outcome.
    accept();
}

void ImportWindow::warningClicked()
{
    m_prompter.warning(m_rec.warning);
}

} // namespace marcora::ui
