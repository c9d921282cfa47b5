#include "importwindow.h"

#include "importprocesswindow.h"

#include "core/prompter.h"
#include "core/sessionstate.h"
#include "core/settingsstore.h"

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
    lbl_FileName = new QLabel(this);
    lbl_FileName->setObjectName(QStringLiteral("lbl_FileName"));
    lbl_Folder = new QLabel(this);
    lbl_Folder->setObjectName(QStringLiteral("lbl_Folder"));
    lbl_Folder->setWordWrap(true);
    lbl_Caption = new QLabel(QStringLiteral("Reloj:"), this);
    lbl_Caption->setObjectName(QStringLiteral("lbl_Caption"));
    lbl_Clock = new QLabel(this);
    lbl_Clock->setObjectName(QStringLiteral("lbl_Clock"));
    lbl_Clock->setWordWrap(true);
    btn_Browse = new QPushButton(QStringLiteral("..."), this);
    btn_Browse->setObjectName(QStringLiteral("btn_Browse"));
    btn_Warning = new QPushButton(QStringLiteral("!"), this);
    btn_Warning->setObjectName(QStringLiteral("btn_Warning"));
    btn_Warning->setToolTip(
        QStringLiteral("Presione para mostrar el mensaje de advertencia por mala identificación antes de importar."));
    btn_Warning->setVisible(false);
    btn_Import = new QPushButton(QStringLiteral("Importar"), this);
    btn_Import->setObjectName(QStringLiteral("btn_Import"));
    btn_Import->setDefault(true);
    btn_Cancel = new QPushButton(QStringLiteral("Cancelar"), this);
    btn_Cancel->setObjectName(QStringLiteral("btn_Cancel"));

    auto* grid = new QGridLayout;
    grid->addWidget(fileTitle, 0, 0);
    grid->addWidget(lbl_FileName, 0, 1);
    grid->addWidget(btn_Browse, 0, 2);
    grid->addWidget(folderTitle, 1, 0);
    grid->addWidget(lbl_Folder, 1, 1, 1, 2);
    grid->addWidget(lbl_Caption, 2, 0);
    grid->addWidget(lbl_Clock, 2, 1);
    grid->addWidget(btn_Warning, 2, 2);
    grid->setColumnStretch(1, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btn_Import);
    buttons->addWidget(btn_Cancel);
    auto* l = new QVBoxLayout(this);
    l->addLayout(grid);
    l->addLayout(buttons);
    resize(480, sizeHint().height());

    connect(btn_Browse, &QPushButton::clicked, this, &ImportWindow::btn_BrowseClick);
    connect(btn_Import, &QPushButton::clicked, this, &ImportWindow::btn_ImportClick);
    connect(btn_Warning, &QPushButton::clicked, this, &ImportWindow::btn_WarningClick);
    connect(btn_Cancel, &QPushButton::clicked, this, &QDialog::reject);

    m_file = core::SettingsStore(m_session.settingsFile).value(QStringLiteral("Imported"));
    CheckFile(true);
}

void ImportWindow::writeImported(const QString& value)
{
    if (!m_session.settingsFile.isEmpty())
        core::SettingsStore(m_session.settingsFile).writeSetting(QStringLiteral("Imported"), value, &m_prompter);
}

void ImportWindow::CheckFile(bool recognise)
{
    QDir::setCurrent(QCoreApplication::applicationDirPath());
    const QFileInfo info(m_file);
    if (!m_file.isEmpty() && info.isFile()) {
        m_file = info.absoluteFilePath();
        lbl_FileName->setText(info.fileName());
        lbl_Folder->setText(QDir::toNativeSeparators(info.absolutePath()));
        writeImported(m_file);
        btn_Import->setEnabled(recognise && GetFileStats());
        return;
    }
    m_file.clear();
    lbl_FileName->setText(QStringLiteral("(Ninguno)"));
    lbl_Folder->clear();
    writeImported(QString());
    btn_Import->setEnabled(false);
}

bool ImportWindow::GetFileStats()
{
    lbl_Caption->setText(QStringLiteral("Reloj:"));
    btn_Warning->setVisible(false);
    m_rec = import::ClockRecognizer::recognize(m_file, m_session.settings);
    lbl_Caption->setText(m_rec.caption);
    lbl_Clock->setText(m_rec.clockName);
    btn_Warning->setVisible(!m_rec.warning.isEmpty());
    if (!m_rec.message.isEmpty())
        m_prompter.warning(m_rec.message);
    return m_rec.recognised;
}

void ImportWindow::chooseFile(const QString& path)
{
    m_file = path;
    CheckFile(true);
}

void ImportWindow::btn_BrowseClick()
{
    CheckFile(false);
    const QString start = m_file.isEmpty() ? QDir::homePath() : QFileInfo(m_file).absolutePath();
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
    if (!chosen.isEmpty())
        m_file = chosen;
    CheckFile(true);
}

void ImportWindow::btn_ImportClick()
{
    CheckFile(true);
    if (m_file.isEmpty() || !QFileInfo::exists(m_file)) {
        m_prompter.error(QStringLiteral("Error: El archivo seleccionado ya no existe.\r\nPor favor seleccione otro."));
        return;
    }
    if (!btn_Import->isEnabled())
        return;
    hide();
    ImportProcessWindow run(m_file, m_rec, m_prompter, parentWidget());
    if (currentYear > 0)
        run.setCurrentYear(currentYear);
    run.exec();
    accept();
}

void ImportWindow::btn_WarningClick()
{
    m_prompter.warning(m_rec.warning);
}

} // namespace marcora::ui
