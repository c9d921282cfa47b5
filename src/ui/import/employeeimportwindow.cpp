/*
 * Collects the choices for an employee import in a modal dialog and then runs the import. The
 * constructor fills three combo boxes with the schedules, overtime windows and departments of the
 * current division, and restores the last source and report paths from the settings file. Choosing
 * a source also proposes a report file beside it. okClicked() validates the choices with
 * EmployeeImportRun::checkChoices, builds the options, saves both paths and accepts.
 * importEmployees() chains this dialog and the process window and reports whether the employee
 * list must reload.
 */
#include "employeeimportwindow.h"

#include "employeeimportprocesswindow.h"

#include "core/prompter.h"
#include "core/sessionstate.h"
#include "core/settingsstore.h"
#include "ui/widgets/filechooser.h"

#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace marcora::ui {

namespace {

// Builds a titled box with labels for the file name and folder plus a browse button, and hands the
// widgets back through the reference parameters. The prefix forms the object names: "Source" gives
// lbl_SourceName, lbl_SourceFolder and btn_Source.
QGroupBox* fileGroup(QWidget* parent, const QString& title, QLabel*& name, QLabel*& folder,
                     QPushButton*& browse, const QString& prefix)
{
    auto* g = new QGroupBox(title, parent);
    name = new QLabel(g);
    name->setObjectName(QStringLiteral("lbl_%1Name").arg(prefix));
    folder = new QLabel(g);
    folder->setObjectName(QStringLiteral("lbl_%1Folder").arg(prefix));
    folder->setWordWrap(true);
    browse = new QPushButton(QStringLiteral("..."), g);
    browse->setObjectName(QStringLiteral("btn_%1").arg(prefix));
    auto* grid = new QGridLayout(g);
    grid->addWidget(new QLabel(QStringLiteral("Archivo:"), g), 0, 0);
    grid->addWidget(name, 0, 1);
    grid->addWidget(browse, 0, 2);
    grid->addWidget(new QLabel(QStringLiteral("Carpeta:"), g), 1, 0);
    grid->addWidget(folder, 1, 1, 1, 2);
    grid->setColumnStretch(1, 1);
    return g;
}

void fill(QComboBox* box, const QList<import::EmployeeImportChoices::Item>& items, bool optional)
{
    // The "(Ninguno)" entry carries an invalid QVariant, which okClicked() reads as no choice.
    if (optional)
        box->addItem(QStringLiteral("(Ninguno)"), QVariant());
    for (const auto& i : items)
        box->addItem(i.name, i.id);
    // The schedule must be picked; the optional lists start on "(Ninguno)".
    box->setCurrentIndex(optional ? 0 : -1);
}

} // namespace

EmployeeImportWindow::EmployeeImportWindow(core::SessionState& session, core::Prompter& prompter,
                                           QWidget* parent)
    : QDialog(parent), m_session(session), m_prompter(prompter)
{
    setObjectName(QStringLiteral("frm_PersImport"));
    setWindowTitle(QStringLiteral("Marcora"));
    setModal(true);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);

    auto* title = new QLabel(QStringLiteral("Importación de Empleados"), this);
    title->setObjectName(QStringLiteral("lbl_Title"));
    QFont f = title->font();
    f.setBold(true);
    f.setPointSizeF(f.pointSizeF() * 1.3);
    title->setFont(f);
    m_divisionLabel = new QLabel(m_session.CurrentDivisionName, this);
    m_divisionLabel->setObjectName(QStringLiteral("lbl_Division"));
    auto* divisionRow = new QHBoxLayout;
    divisionRow->addWidget(new QLabel(QStringLiteral("División:"), this));
    divisionRow->addWidget(m_divisionLabel, 1);

    QGroupBox* source = fileGroup(this, QStringLiteral(" Archivo de Importación "), m_sourceNameLabel,
                                  m_sourceFolderLabel, m_sourceButton, QStringLiteral("Source"));
    QGroupBox* report = fileGroup(this, QStringLiteral(" Archivo de Informe "), m_reportNameLabel,
                                  m_reportFolderLabel, m_reportButton, QStringLiteral("Report"));

    m_normalCombo = new QComboBox(this);
    m_normalCombo->setObjectName(QStringLiteral("cbo_Normal"));
    m_extraCombo = new QComboBox(this);
    m_extraCombo->setObjectName(QStringLiteral("cbo_Extra"));
    m_depCombo = new QComboBox(this);
    m_depCombo->setObjectName(QStringLiteral("cbo_Dep"));
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Horario:"), m_normalCombo);
    form->addRow(QStringLiteral("Tiempo extra:"), m_extraCombo);
    form->addRow(QStringLiteral("Departamento:"), m_depCombo);

    auto* options = new QGroupBox(QStringLiteral(" Opciones "), this);
    m_updateOption = new QRadioButton(QStringLiteral("Actualizar"), options);
    m_updateOption->setObjectName(QStringLiteral("opt_Update"));
    m_keepOption = new QRadioButton(QStringLiteral("No modificar"), options);
    m_keepOption->setObjectName(QStringLiteral("opt_Keep"));
    // By default, employees who already exist are left unchanged.
    m_keepOption->setChecked(true);
    auto* ol = new QHBoxLayout(options);
    ol->addWidget(new QLabel(QStringLiteral("Si empleado ya existe:"), options));
    ol->addWidget(m_updateOption);
    ol->addWidget(m_keepOption);
    ol->addStretch();

    m_okButton = new QPushButton(QStringLiteral("&Aceptar"), this);
    m_okButton->setObjectName(QStringLiteral("btn_Ok"));
    m_okButton->setDefault(true);
    m_cancelButton = new QPushButton(QStringLiteral("&Cancelar"), this);
    m_cancelButton->setObjectName(QStringLiteral("btn_Cancel"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_okButton);
    buttons->addWidget(m_cancelButton);

    auto* l = new QVBoxLayout(this);
    l->addWidget(title);
    l->addLayout(divisionRow);
    l->addWidget(source);
    l->addWidget(report);
    l->addLayout(form);
    l->addWidget(options);
    l->addLayout(buttons);
    resize(480, sizeHint().height());

    connect(m_sourceButton, &QPushButton::clicked, this, &EmployeeImportWindow::sourceClicked);
    connect(m_reportButton, &QPushButton::clicked, this, &EmployeeImportWindow::reportClicked);
    connect(m_okButton, &QPushButton::clicked, this, &EmployeeImportWindow::okClicked);
    connect(m_cancelButton, &QPushButton::clicked, this, &QDialog::reject);

    // A failed load is reported but the dialog still opens, and the combo boxes are filled from
    // m_choices as it stands.
    QString error;
    if (!m_choices.load(m_session.CurrentDivisionId, &error))
        m_prompter.error(QStringLiteral("Error: ") + error);
    fill(m_normalCombo, m_choices.schedules, false);
    fill(m_extraCombo, m_choices.overtime, true);
    fill(m_depCombo, m_choices.departments, true);

    const core::SettingsStore store(m_session.settingsFile);
    m_source = store.value(QStringLiteral("PersImport"));
    m_report = store.value(QStringLiteral("PersImportLog"));
    // The two paths are restored only as a pair. If either setting is empty, both start empty, so
    // the dialog does not show a source without a report.
    if (m_source.isEmpty() || m_report.isEmpty()) {
        m_source.clear();
        m_report.clear();
    }
    showFiles();
}

void EmployeeImportWindow::showFiles()
{
    auto show = [](const QString& path, QLabel* name, QLabel* folder) {
        if (path.isEmpty()) {
            name->setText(QStringLiteral("(Ninguno)"));
            folder->clear();
            return;
        }
        const QFileInfo info(path);
        name->setText(info.fileName());
        // Shown with the platform's own separators.
        folder->setText(QDir::toNativeSeparators(info.absolutePath()));
    };
    show(m_source, m_sourceNameLabel, m_sourceFolderLabel);
    show(m_report, m_reportNameLabel, m_reportFolderLabel);
}

void EmployeeImportWindow::setSourceFile(const QString& path)
{
    m_source = path;
    const QFileInfo info(path);
    // The report defaults to the source's name with ".log", in the same folder. completeBaseName
    // keeps every dot but the last, so "/datos/empleados.nuevos.txt" gives
    // "/datos/empleados.nuevos.log". Any report chosen earlier is replaced.
    m_report = QDir(info.absolutePath()).filePath(info.completeBaseName() + QStringLiteral(".log"));
    showFiles();
}

void EmployeeImportWindow::setReportFile(const QString& path)
{
    m_report = path;
    showFiles();
}

void EmployeeImportWindow::sourceClicked()
{
    const QString kind = QStringLiteral("empleados");
    // Remembering the current source makes the chooser start in its folder.
    if (!m_source.isEmpty())
        FileChooser::remember(kind, m_source);
    // When openChooser is set, it replaces the file dialog and receives the last folder.
    const QString chosen =
        openChooser ? openChooser(FileChooser::lastFolder(kind))
                    : FileChooser::openFile(this, QStringLiteral("Abrir archivo de empleados"), kind,
                                            {QStringLiteral("Archivo de texto (*.txt)"),
                                             QStringLiteral("Todos los archivos (*)")});
    if (!chosen.isEmpty())
        setSourceFile(chosen);
}

void EmployeeImportWindow::reportClicked()
{
    const QString kind = QStringLiteral("informes-empleados");
    // Starts at the current report when there is one, otherwise at the last folder used for
    // reports; saveChooser, when set, replaces the dialog.
    const QString start = m_report.isEmpty() ? FileChooser::lastFolder(kind) : m_report;
    const QString chosen =
        saveChooser
            ? saveChooser(start)
            : FileChooser::saveFile(
                  this, QStringLiteral("Guardar archivo de informe"), kind, m_report,
                  {QStringLiteral("Informes (*.log *.txt)"), QStringLiteral("Todos los archivos (*)")});
    if (!chosen.isEmpty())
        setReportFile(chosen);
}

void EmployeeImportWindow::okClicked()
{
    // The schedule counts as chosen once any item is selected, because that list starts at -1 with
    // no "(Ninguno)" entry.
    const QString problem =
        import::EmployeeImportRun::checkChoices(m_source, m_report, m_normalCombo->currentIndex() >= 0);
    if (!problem.isEmpty()) {
        m_prompter.warning(problem);
        // Focus goes to the first missing choice in dialog order. When none is missing, the report
        // button gets the focus.
        if (m_source.isEmpty())
            m_sourceButton->setFocus();
        else if (m_report.isEmpty())
            m_reportButton->setFocus();
        else if (m_normalCombo->currentIndex() < 0)
            m_normalCombo->setFocus();
        else
            m_reportButton->setFocus();
        return;
    }
    // Starting from default options means nothing from an earlier OK carries over.
    m_options = import::EmployeeImportOptions();
    m_options.sourcePath = m_source;
    m_options.reportPath = m_report;
    m_options.divisionId = m_session.CurrentDivisionId;
    m_options.normal = m_normalCombo->currentData().toInt();
    // Overtime and department are set only for a real item; on "(Ninguno)" they keep their
    // defaults.
    if (m_extraCombo->currentData().isValid())
        m_options.extra = m_extraCombo->currentData().toInt();
    if (m_depCombo->currentData().isValid())
        m_options.department = m_depCombo->currentData().toInt();
    m_options.updateExisting = m_updateOption->isChecked();
    m_options.fieldLabels = m_session.config.EmpFldName;
    m_options.pictures = m_session.config.EmpPicture;
    const core::SettingsStore store(m_session.settingsFile);
    // Paths are saved only after a valid OK, and these are the values the constructor restores
    // next time.
    store.writeSetting(QStringLiteral("PersImport"), m_source, &m_prompter);
    store.writeSetting(QStringLiteral("PersImportLog"), m_report, &m_prompter);
    accept();
}

bool EmployeeImportWindow::importEmployees(core::SessionState& session, core::Prompter& prompter,
                                           QWidget* parent)
{
    EmployeeImportWindow choices(session, prompter, parent);
    // Cancelling the dialog imports nothing and asks for no reload.
    if (choices.exec() != QDialog::Accepted)
        return false;
    // Shares the dialog's parent. exec() returns when the process window closes, and its outcome
    // decides whether the list reloads.
    EmployeeImportProcessWindow run(choices.options(), prompter, parent);
    run.exec();
    return run.reloadNeeded();
}

} // namespace marcora::ui
