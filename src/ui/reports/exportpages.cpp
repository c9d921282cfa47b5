/*
 * Builds the report wizard's payroll export, card and employee export pages, keeps their choices,
 * and starts the chosen export when the wizard ends. build creates the widgets of a single page by
 * key, so the members of pages not built stay null and most methods test a page's first control
 * before touching the rest. initialize sets the controls from the stored wizard choices and the
 * settings file, validate checks a page, fill copies the choices into the request, and dispatch
 * runs an EmployeeExport or PayrollExport in an ExportProcessWindow. Chosen files and the encoding
 * are written to the settings file as soon as they are picked.
 */
#include "exportpages.h"

#include "carddesigner.h"
#include "exportprocesswindow.h"

#include "core/prompter.h"
#include "core/sessionstate.h"
#include "core/settingsstore.h"
#include "reports/cardsheet.h"
#include "reports/employeeexport.h"
#include "reports/payrollexport.h"
#include "ui/main/waitwindow.h"
#include "ui/widgets/filechooser.h"

#include "core/rightslevel.h"
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace marcora::ui {

namespace {

// Short access to the shared session state, read here for settings, config, the current user's
// level and the division name.
core::SessionState& S()
{
    return core::session();
}

// The three pointers are filled through the references so the caller keeps them; suffix ("" or
// "Emp") keeps the object names of the payroll and employee rows apart.
QWidget* fileRow(QWidget* parent, QLabel*& name, QLabel*& path, QPushButton*& browse, const char* suffix)
{
    auto* box = new QGroupBox(QStringLiteral(" Archivo de destino "), parent);
    auto* g = new QGridLayout(box);
    name = new QLabel(QStringLiteral("(Ninguno)"), box);
    name->setObjectName(QStringLiteral("lbl_") + QLatin1String(suffix) + QStringLiteral("Name"));
    path = new QLabel(box);
    path->setObjectName(QStringLiteral("lbl_") + QLatin1String(suffix) + QStringLiteral("Path"));
    path->setWordWrap(true);
    browse = new QPushButton(QStringLiteral("&Examinar..."), box);
    browse->setObjectName(QStringLiteral("btn_") + QLatin1String(suffix) + QStringLiteral("Browse"));
    g->addWidget(new QLabel(QStringLiteral("Archivo:"), box), 0, 0);
    g->addWidget(name, 0, 1);
    g->addWidget(browse, 0, 2);
    g->addWidget(new QLabel(QStringLiteral("Carpeta:"), box), 1, 0, Qt::AlignTop);
    g->addWidget(path, 1, 1, 1, 2);
    g->setColumnStretch(1, 1);
    return box;
}

// A control under the object name that the tests and the stored choices know it by.
template <class Widget> Widget* named(Widget* widget, const char* name)
{
    widget->setObjectName(QLatin1String(name));
    return widget;
}

// Index 1 is the UTF-8 item, added second by encodingBox; any other index, or a null box from a
// page that was not built, gives Windows-1252.
reports::ExportEncoding encodingOf(const QComboBox* box)
{
    return box && box->currentIndex() == 1 ? reports::ExportEncoding::Utf8
                                           : reports::ExportEncoding::Windows1252;
}

// Counts the rows first so that an empty selection closes without showing the window; then the
// export runs in its process window.
template <class Export>
void runExport(Export& probe, const QString& emptyText, const QString& windowName, const QString& path,
               ExportProcessWindow::Work work, core::Prompter& prompter, QWidget* parent)
{
    // A failed load closes the wait window and stops without a message from this function.
    if (!probe.load()) {
        closeWaitWindow();
        return;
    }
    if (probe.rows() == 0) {
        closeWaitWindow();
        prompter.info(emptyText);
        return;
    }
    // The process window is created while the wait window is still up, which is closed just before
    // the modal exec blocks until the export window is dismissed.
    ExportProcessWindow w(windowName, path, std::move(work), prompter, parent);
    closeWaitWindow();
    w.exec();
}

// A null name label means the page was not built. For "C:/datos/nomina.txt" the name shows
// "nomina.txt" and the folder "C:\datos" on Windows.
void showFile(const QString& file, QLabel* name, QLabel* path)
{
    if (!name)
        return;
    if (file.isEmpty()) {
        name->setText(QStringLiteral("(Ninguno)"));
        path->clear();
        return;
    }
    const QFileInfo fi(file);
    name->setText(fi.fileName());
    path->setText(QDir::toNativeSeparators(fi.absolutePath()));
}

} // namespace

// The owner is the QObject parent, so this object goes with it; m_owner is also the parent of the
// file chooser and the card designer.
ExportPages::ExportPages(core::Prompter& prompter, QWidget* owner)
    : QObject(owner), m_prompter(prompter), m_owner(owner)
{
}

// Text shown above each page; any key other than "04", "05" or "10" gives an empty string.
QString ExportPages::heading(const QString& key)
{
    if (key == QLatin1String("04"))
        return QStringLiteral("Seleccione el formato de exportación.");
    if (key == QLatin1String("05"))
        return QStringLiteral("Seleccione el formato de identificaciones que desea imprimir.");
    if (key == QLatin1String("10"))
        return QStringLiteral("Seleccione el formato de exportación");
    return QString();
}

// Each page is named "pg_" plus its key; building a page overwrites the members that belong to it.
QWidget* ExportPages::build(const QString& key, QWidget* parent)
{
    auto* page = new QWidget(parent);
    page->setObjectName(QStringLiteral("pg_") + key);
    auto* lay = new QVBoxLayout(page);
    if (key == QLatin1String("04")) {
        m_noi2Option = named(new QRadioButton(QStringLiteral("Noi"), page), "opt_Noi2");
        m_noi3Option = named(new QRadioButton(QStringLiteral("Noi 3.5"), page), "opt_Noi3");
        m_comaOption =
            named(new QRadioButton(QStringLiteral("Separado por punto y coma."), page), "opt_Coma");
        m_tabOption = named(new QRadioButton(QStringLiteral("Separado por tabuladores."), page), "opt_Tab");
        m_fijoOption = named(new QRadioButton(QStringLiteral("Fijo"), page), "opt_Fijo");
        for (QRadioButton* o : {m_noi2Option, m_noi3Option, m_comaOption, m_tabOption, m_fijoOption})
            lay->addWidget(o);
        lay->addWidget(fileRow(page, m_nameLabel, m_pathLabel, m_browseButton, ""));
        // encodingBox appends its row to the page's layout, so it lands below the file row and
        // needs lay already installed on page.
        cmb_Encoding = encodingBox(page, "cmb_Encoding");
        // true picks the payroll file and its setting; the employee page passes false.
        connect(m_browseButton, &QPushButton::clicked, this, [this] { chooseFile(true); });
    } else if (key == QLatin1String("05")) {
        m_iD01Option = named(new QRadioButton(QStringLiteral("Identificación c&ompleta"), page), "opt_ID01");
        m_iD02Option =
            named(new QRadioButton(QStringLiteral("&Planilla de código de barras"), page), "opt_ID02");
        m_validateCheck =
            named(new QCheckBox(QStringLiteral("Incluír &dígito de validación"), page), "chk_Validate");
        m_versionCheck =
            named(new QCheckBox(QStringLiteral("Incluír número de &versión:"), page), "chk_Version");
        m_version = named(new QSpinBox(page), "txt_Version");
        m_topdataLabel = named(new QLabel(QStringLiteral("(Valores requeridos para relojes Topdata)"), page),
                               "lbl_Topdata");
        m_layoutImage = named(new QLabel(page), "img_Layout");
        m_layoutImage->setFrameShape(QFrame::StyledPanel);
        m_layoutImage->setAlignment(Qt::AlignCenter);
        m_layoutImage->setMinimumSize(180, 232);
        m_editCardButton = named(new QPushButton(QStringLiteral("&Editar reporte..."), page), "btn_EditCard");
        // The right is checked once, with the user level current when the page is built.
        m_editCardButton->setEnabled(
            core::RightsLevel::allows(S().CurrentUserLevel, core::RightsLevel::Right::ChangeEvents));
        auto* choice = new QVBoxLayout;
        choice->addWidget(m_iD01Option);
        choice->addWidget(m_iD02Option);
        choice->addSpacing(12);
        choice->addWidget(m_editCardButton, 0, Qt::AlignLeft);
        choice->addStretch(1);
        auto* top = new QHBoxLayout;
        top->addLayout(choice, 1);
        top->addWidget(m_layoutImage);
        lay->addLayout(top);
        lay->addSpacing(12);
        // The two card options share a parent and are exclusive, so picking either one toggles
        // m_iD01Option and redraws the preview.
        connect(m_iD01Option, &QRadioButton::toggled, this, &ExportPages::updateCardPicture);
        connect(m_editCardButton, &QPushButton::clicked, this, &ExportPages::editCardTemplate);
        lay->addWidget(m_validateCheck);
        auto* row = new QHBoxLayout;
        row->addWidget(m_versionCheck);
        row->addWidget(m_version);
        row->addStretch(1);
        lay->addLayout(row);
        lay->addWidget(m_topdataLabel);
        // The version spin box is enabled only while its check box is ticked.
        connect(m_versionCheck, &QCheckBox::toggled, this, &ExportPages::updateCardOptions);
    } else if (key == QLatin1String("10")) {
        m_exEmpDimepOption =
            named(new QRadioButton(QStringLiteral("SW Comunicaciones Dimep"), page), "opt_ExEmpDimep");
        m_exEmpComaOption =
            named(new QRadioButton(QStringLiteral("Separado por punto y coma."), page), "opt_ExEmpComa");
        m_exEmpTabOption =
            named(new QRadioButton(QStringLiteral("Separado por tabuladores."), page), "opt_ExEmpTab");
        m_exEmpFijoOption = named(new QRadioButton(QStringLiteral("Fijo"), page), "opt_ExEmpFijo");
        for (QRadioButton* o : {m_exEmpDimepOption, m_exEmpComaOption, m_exEmpTabOption, m_exEmpFijoOption})
            lay->addWidget(o);
        lay->addWidget(fileRow(page, m_empNameLabel, m_empPathLabel, m_empBrowseButton, "Emp"));
        cmb_EmpEncoding = encodingBox(page, "cmb_EmpEncoding");
        connect(m_empBrowseButton, &QPushButton::clicked, this, [this] { chooseFile(false); });
    } else {
        // An unknown key gives no page; the empty widget made above is deleted.
        delete page;
        return nullptr;
    }
    lay->addStretch(1);
    return page;
}

// The character set of the export file: the Windows code page that the payroll and clock
// programs read, or UTF-8. The choice is remembered for both exports.
QComboBox* ExportPages::encodingBox(QWidget* page, const char* name)
{
    auto* row = new QHBoxLayout;
    auto* label = new QLabel(QStringLiteral("&Codificación:"), page);
    auto* box = new QComboBox(page);
    box->setObjectName(QLatin1String(name));
    box->addItem(QStringLiteral("Windows (1252), para NOI, NomiPaq y relojes"));
    box->addItem(QStringLiteral("UTF-8"));
    label->setBuddy(box);
    row->addWidget(label);
    row->addWidget(box, 1);
    // The cast relies on the page's layout being the QVBoxLayout made in build.
    static_cast<QVBoxLayout*>(page->layout())->addLayout(row);
    // activated fires only on a user's choice, not on setCurrentIndex in initialize, so loading
    // the pages does not rewrite the setting.
    connect(box, &QComboBox::activated, this, &ExportPages::storeEncoding);
    return box;
}

// One setting serves both boxes: a choice on one page shows on the other at the next initialize.
void ExportPages::storeEncoding(int index)
{
    const core::SettingsStore store(S().settingsFile);
    store.writeSetting(QStringLiteral("ExportEncoding"),
                       index == 1 ? QStringLiteral("UTF-8") : QStringLiteral("Windows-1252"), &m_prompter);
}

void ExportPages::initialize(const reports::WizardChoices& stored)
{
    const core::SessionState& s = S();
    const core::SettingsStore store(s.settingsFile);
    // The bool result becomes the combo index: 1 only when the stored value is "UTF-8" in any
    // letter case, 0 for "Windows-1252", an empty value or anything else.
    const int encoding =
        store.value(QStringLiteral("ExportEncoding")).compare(QLatin1String("UTF-8"), Qt::CaseInsensitive) ==
        0;
    // Boxes of pages that were not built are null and skipped.
    for (QComboBox* box : {cmb_Encoding, cmb_EmpEncoding})
        if (box)
            box->setCurrentIndex(encoding);
    setPayrollFile(store.value(QStringLiteral("ExportedNomina")));
    setEmployeeFile(store.value(QStringLiteral("ExportedEmployees")));
    if (m_noi2Option) {
        // The first option is labelled NomiPaq or Noi according to the configuration.
        m_noi2Option->setText(s.config.UseNomipaq ? QStringLiteral("NomiPaq") : QStringLiteral("Noi"));
        // Indexed by the stored format minus one (1 Noi or NomiPaq, 2 semicolon, 3 tab, 4 fixed, 5
        // Noi 3.5), the same numbering fill writes back; formatNomina 5 checks m_noi3Option, while
        // 0 or 9 fall back to the first option.
        QRadioButton* byFormat[] = {m_noi2Option, m_comaOption, m_tabOption, m_fijoOption, m_noi3Option};
        const int f = stored.formatNomina;
        (f >= 1 && f <= 5 ? byFormat[f - 1] : m_noi2Option)->setChecked(true);
    }
    if (m_exEmpDimepOption) {
        // Same scheme for the employee export with formats 1 to 4; out of range values check the
        // Dimep option.
        QRadioButton* byFormat[] = {m_exEmpDimepOption, m_exEmpComaOption, m_exEmpTabOption,
                                    m_exEmpFijoOption};
        const int f = stored.formatEmployees;
        (f >= 1 && f <= 4 ? byFormat[f - 1] : m_exEmpDimepOption)->setChecked(true);
    }
    if (m_iD01Option) {
        const bool topdata = s.settings.topdataClocks();
        (stored.idRep == 2 ? m_iD02Option : m_iD01Option)->setChecked(true);
        // With Topdata clocks the validation digit is always ticked, whatever was stored.
        m_validateCheck->setChecked(stored.valDigit || topdata);
        m_versionCheck->setText(topdata ? QStringLiteral("Incluír número de &empresa:")
                                        : QStringLiteral("Incluír número de &versión:"));
        m_topdataLabel->setVisible(topdata);
        // Topdata takes a company number up to 99, otherwise a version up to 9. A stored 12
        // without Topdata is out of range, so the value becomes 1 and the box stays unticked.
        const int max = topdata ? 99 : 9;
        m_version->setRange(1, max);
        if (stored.version >= 1 && stored.version <= max) {
            m_version->setValue(stored.version);
            m_versionCheck->setChecked(true);
        } else {
            m_version->setValue(1);
            m_versionCheck->setChecked(topdata);
        }
        // Called directly because setChecked emits toggled only when the state changes, which
        // would leave the spin box and picture stale.
        updateCardOptions();
        updateCardPicture();
    }
}

QString ExportPages::cardTemplatePath() const
{
    // The second argument is true for the complete card: when the barcode sheet option is absent
    // or unchecked.
    return reports::CardSheet::templatePath(S().settings.DBPath, !m_iD02Option || !m_iD02Option->isChecked());
}

void ExportPages::updateCardPicture()
{
    if (!m_layoutImage)
        return;
    // Chooses the default layout used when the template file cannot be loaded.
    const bool complete = !m_iD02Option->isChecked();
    reports::CardDocument doc;
    if (!reports::CardTemplate::load(cardTemplatePath(), doc.layout))
        doc.layout = complete ? reports::CardTemplate::defaultCard() : reports::CardTemplate::defaultLabels();
    // One fixed sample record; the company field uses the current division name, or "Empresa" when
    // it is empty.
    reports::CardRow sample;
    sample.values = {{QStringLiteral("Nombre Completo"), QStringLiteral("Nombre Apellido")},
                     {QStringLiteral("Empresa Nombre"), S().CurrentDivisionName.isEmpty()
                                                            ? QStringLiteral("Empresa")
                                                            : S().CurrentDivisionName},
                     {QStringLiteral("Departamento"), QStringLiteral("Departamento")},
                     {QStringLiteral("Numero Tarjeta con Formato"), QStringLiteral("00042")},
                     {QStringLiteral("Numero Nomina con Formato"), QStringLiteral("00042")},
                     {QStringLiteral("Numero Codigo de Barras"), QStringLiteral("000042")}};
    // Every slot of the page gets the same sample so the preview shows a full sheet.
    for (int i = 0; i < doc.layout.perPage(); ++i)
        doc.rows.append(sample);
    // Scales the longer side of the page to 230 pixels, inside the label's 180x232 minimum; a page
    // whose longer side is 1150 gives a scale of 0.2.
    const qreal scale = 230.0 / qMax(doc.layout.pageSize.width(), doc.layout.pageSize.height());
    m_layoutImage->setPixmap(QPixmap::fromImage(doc.renderPage(0, scale)));
    m_layoutImage->setToolTip(cardTemplatePath());
}

void ExportPages::editCardTemplate()
{
    // The designer opens on the loaded template or, when it cannot be loaded, on the default for
    // the selected option.
    const QString path = cardTemplatePath();
    reports::CardTemplate layout;
    if (!reports::CardTemplate::load(path, layout))
        layout = !m_iD02Option->isChecked() ? reports::CardTemplate::defaultCard()
                                            : reports::CardTemplate::defaultLabels();
    CardDesigner designer(path, layout, {}, reports::CardSheet::fieldNames(S()), m_prompter, m_owner);
    designer.exec();
    // The preview is redrawn after the modal designer closes, whether or not anything was saved.
    updateCardPicture();
}

void ExportPages::updateCardOptions()
{
    // m_version is null when the card page was not built.
    if (m_version)
        m_version->setEnabled(m_versionCheck->isChecked());
}

// Stores the path and shows its name and folder; an empty path shows "(Ninguno)".
void ExportPages::setPayrollFile(const QString& path)
{
    m_payrollFile = path;
    showFile(path, m_nameLabel, m_pathLabel);
}

void ExportPages::setEmployeeFile(const QString& path)
{
    m_employeeFile = path;
    showFile(path, m_empNameLabel, m_empPathLabel);
}

void ExportPages::chooseFile(bool payroll)
{
    // The current file, if any, is where the dialog starts.
    const QString current = payroll ? m_payrollFile : m_employeeFile;
    // "Archivos de texto" names the file ".txt" when the name has no such ending; "Todos los
    // archivos" keeps the name as typed.
    const QString chosen = FileChooser::saveFile(
        m_owner, QStringLiteral("Marcora"), QStringLiteral("exportaciones"), current,
        {QStringLiteral("Archivos de texto (*.txt)"), QStringLiteral("Todos los archivos (*)")}, nullptr,
        QFileDialog::DontConfirmOverwrite);
    // A cancelled dialog leaves the file and its setting unchanged.
    if (chosen.isEmpty())
        return;
    // The choice is remembered at once under the setting for its export.
    const core::SettingsStore store(S().settingsFile);
    if (payroll) {
        setPayrollFile(chosen);
        store.writeSetting(QStringLiteral("ExportedNomina"), chosen, &m_prompter);
    } else {
        setEmployeeFile(chosen);
        store.writeSetting(QStringLiteral("ExportedEmployees"), chosen, &m_prompter);
    }
}

bool ExportPages::validate(const QString& page)
{
    if (page == QLatin1String("04") || page == QLatin1String("10")) {
        const bool payroll = page == QLatin1String("04");
        const QString file = payroll ? m_payrollFile : m_employeeFile;
        QPushButton* browse = payroll ? m_browseButton : m_empBrowseButton;
        // An empty file name blocks leaving the page and puts the focus on the matching browse
        // button.
        if (file.isEmpty()) {
            m_prompter.warning(
                QStringLiteral("Error: Seleccione un archivo de destino para la exportación."));
            browse->setFocus();
            return false;
        }
        // The chosen file is replaced: it goes as soon as its page is left.
        if (QFileInfo::exists(file) && !QFile::remove(file)) {
            m_prompter.warning(QStringLiteral("Error: No es posible sustituír el archivo ") + file +
                               QStringLiteral(", se encuentra protegido o inaccesible."));
            browse->setFocus();
            return false;
        }
    }
    // Topdata clocks need both the validation digit and the company number ticked; the check boxes
    // of page "05" are used without a null test.
    if (page == QLatin1String("05") && S().settings.topdataClocks() &&
        !(m_validateCheck->isChecked() && m_versionCheck->isChecked())) {
        m_prompter.warning(QStringLiteral(
            "Error: Para los relojes TopData deben incluírse el dígito de validación y número de empresa."));
        return false;
    }
    return true;
}

void ExportPages::fill(reports::WizardRequest& r) const
{
    // Inverse of the mapping in initialize: the first option, or no option checked, gives 1.
    if (m_noi2Option)
        r.formatNomina = m_comaOption->isChecked()   ? 2
                         : m_tabOption->isChecked()  ? 3
                         : m_fijoOption->isChecked() ? 4
                         : m_noi3Option->isChecked() ? 5
                                                     : 1;
    if (m_exEmpDimepOption)
        r.formatEmployees = m_exEmpComaOption->isChecked()   ? 2
                            : m_exEmpTabOption->isChecked()  ? 3
                            : m_exEmpFijoOption->isChecked() ? 4
                                                             : 1;
    if (m_iD01Option) {
        // A version of 0 means unticked; initialize treats 0 as out of range, so the box comes
        // back unticked unless Topdata clocks are in use.
        r.idRep = m_iD02Option->isChecked() ? 2 : 1;
        r.valDigit = m_validateCheck->isChecked();
        r.version = m_versionCheck->isChecked() ? m_version->value() : 0;
    }
}

void ExportPages::dispatch(int code, const reports::ReportSelection& sel, QWidget* parent)
{
    const core::SessionState& s = S();
    reports::WizardRequest r;
    // fill supplies the formats and card options chosen on the pages.
    fill(r);
    // Pops the application's override cursor before any message or window appears.
    QApplication::restoreOverrideCursor();
    // Code 7000 is the employee export; 5000 and 5010 below are the payroll exports.
    if (code == 7000) {
        const auto format = reports::EmployeeExportFormat(r.formatEmployees);
        const QString path = m_employeeFile;
        const auto encoding = encodingOf(cmb_EmpEncoding);
        // The probe only loads and counts rows; the work lambda builds a fresh export with the
        // job's prompter and captured copies of the selection, format, path and encoding.
        reports::EmployeeExport probe(sel, format, path, m_prompter);
        runExport(
            probe,
            QStringLiteral("Información: En el rango de datos especificado no hay datos que exportar."),
            QStringLiteral("frm_EmpExpProcess"), path,
            [sel, format, path, encoding](core::Prompter& p, core::JobContext& job) {
                reports::EmployeeExport exp(sel, format, path, p);
                // The encoding is set only on the export that writes the file, not on the probe.
                exp.setEncoding(encoding);
                return int(exp.run(job));
            },
            m_prompter, parent);
        return;
    }
    if (code == 5000 || code == 5010) {
        // Only code 5000 passes true to PayrollExport; 5010 passes false.
        const bool sick = code == 5000;
        // formatFor turns the 1 to 5 page number into a payroll format, taking the NomiPaq flag
        // into account.
        const reports::PayrollFormat format =
            reports::PayrollExport::formatFor(r.formatNomina, s.config.UseNomipaq);
        const QString path = m_payrollFile;
        // Settings and config values are copied into locals so the lambda's [=] holds copies while
        // the export runs.
        const core::Settings settings = s.settings;
        const QString folder = s.settings.NomipaqPath;
        const QString inc = s.config.NomiInc;
        const QString fal = s.config.NomiFal;
        const auto encoding = encodingOf(cmb_Encoding);
        reports::PayrollExport probe(sel, format, sick, path, settings, m_prompter);
        runExport(
            probe,
            QStringLiteral("Información: En el rango de datos especificado no hay información que exportar."),
            QStringLiteral("frm_ExpProcess"), path,
            [=](core::Prompter& p, core::JobContext& job) {
                reports::PayrollExport exp(sel, format, sick, path, settings, p);
                exp.setNomipaq(folder, inc, fal);
                exp.setEncoding(encoding);
                return int(exp.run(job));
            },
            m_prompter, parent);
        return;
    }
    // Any other code, 1000 included, only closes the wait window here.
    closeWaitWindow();
}

} // namespace marcora::ui
