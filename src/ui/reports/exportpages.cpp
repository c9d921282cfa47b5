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

core::SessionState& S()
{
    return core::session();
}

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

ExportPages::ExportPages(core::Prompter& prompter, QWidget* owner) : QObject(owner), m_prompter(prompter), m_owner(owner)
{
}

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

QWidget* ExportPages::build(const QString& key, QWidget* parent)
{
    auto* page = new QWidget(parent);
    page->setObjectName(QStringLiteral("pg_") + key);
    auto* lay = new QVBoxLayout(page);
    if (key == QLatin1String("04")) {
        opt_Noi2 = new QRadioButton(QStringLiteral("Noi"), page);
        opt_Noi2->setObjectName(QStringLiteral("opt_Noi2"));
        opt_Noi3 = new QRadioButton(QStringLiteral("Noi 3.5"), page);
        opt_Noi3->setObjectName(QStringLiteral("opt_Noi3"));
        opt_Coma = new QRadioButton(QStringLiteral("Separado por punto y coma."), page);
        opt_Coma->setObjectName(QStringLiteral("opt_Coma"));
        opt_Tab = new QRadioButton(QStringLiteral("Separado por tabuladores."), page);
        opt_Tab->setObjectName(QStringLiteral("opt_Tab"));
        opt_Fijo = new QRadioButton(QStringLiteral("Fijo"), page);
        opt_Fijo->setObjectName(QStringLiteral("opt_Fijo"));
        for (QRadioButton* o : {opt_Noi2, opt_Noi3, opt_Coma, opt_Tab, opt_Fijo})
            lay->addWidget(o);
        lay->addWidget(fileRow(page, lbl_Name, lbl_Path, btn_Browse, ""));
        cmb_Encoding = encodingBox(page, "cmb_Encoding");
        connect(btn_Browse, &QPushButton::clicked, this, [this] { chooseFile(true); });
    } else if (key == QLatin1String("05")) {
        opt_ID01 = new QRadioButton(QStringLiteral("Identificación c&ompleta"), page);
        opt_ID01->setObjectName(QStringLiteral("opt_ID01"));
        opt_ID02 = new QRadioButton(QStringLiteral("&Planilla de código de barras"), page);
        opt_ID02->setObjectName(QStringLiteral("opt_ID02"));
        chk_Validate = new QCheckBox(QStringLiteral("Incluír &dígito de validación"), page);
        chk_Validate->setObjectName(QStringLiteral("chk_Validate"));
        chk_Version = new QCheckBox(QStringLiteral("Incluír número de &versión:"), page);
        chk_Version->setObjectName(QStringLiteral("chk_Version"));
        txt_Version = new QSpinBox(page);
        txt_Version->setObjectName(QStringLiteral("txt_Version"));
        lbl_Topdata = new QLabel(QStringLiteral("(Valores requeridos para relojes Topdata)"), page);
        lbl_Topdata->setObjectName(QStringLiteral("lbl_Topdata"));
        img_Layout = new QLabel(page);
        img_Layout->setObjectName(QStringLiteral("img_Layout"));
        img_Layout->setFrameShape(QFrame::StyledPanel);
        img_Layout->setAlignment(Qt::AlignCenter);
        img_Layout->setMinimumSize(180, 232);
        btn_EditCard = new QPushButton(QStringLiteral("E&ditar reporte..."), page);
        btn_EditCard->setObjectName(QStringLiteral("btn_EditCard"));
        btn_EditCard->setEnabled(S().CurrentUserLevel >= 4);
        auto* choice = new QVBoxLayout;
        choice->addWidget(opt_ID01);
        choice->addWidget(opt_ID02);
        choice->addSpacing(12);
        choice->addWidget(btn_EditCard, 0, Qt::AlignLeft);
        choice->addStretch(1);
        auto* top = new QHBoxLayout;
        top->addLayout(choice, 1);
        top->addWidget(img_Layout);
        lay->addLayout(top);
        lay->addSpacing(12);
        connect(opt_ID01, &QRadioButton::toggled, this, &ExportPages::updateCardPicture);
        connect(btn_EditCard, &QPushButton::clicked, this, &ExportPages::editCardTemplate);
        lay->addWidget(chk_Validate);
        auto* row = new QHBoxLayout;
        row->addWidget(chk_Version);
        row->addWidget(txt_Version);
        row->addStretch(1);
        lay->addLayout(row);
        lay->addWidget(lbl_Topdata);
        connect(chk_Version, &QCheckBox::toggled, this, &ExportPages::updateCardOptions);
    } else if (key == QLatin1String("10")) {
        opt_ExEmpDimep = new QRadioButton(QStringLiteral("SW Comunicaciones Dimep"), page);
        opt_ExEmpDimep->setObjectName(QStringLiteral("opt_ExEmpDimep"));
        opt_ExEmpComa = new QRadioButton(QStringLiteral("Separado por punto y coma."), page);
        opt_ExEmpComa->setObjectName(QStringLiteral("opt_ExEmpComa"));
        opt_ExEmpTab = new QRadioButton(QStringLiteral("Separado por tabuladores."), page);
        opt_ExEmpTab->setObjectName(QStringLiteral("opt_ExEmpTab"));
        opt_ExEmpFijo = new QRadioButton(QStringLiteral("Fijo"), page);
        opt_ExEmpFijo->setObjectName(QStringLiteral("opt_ExEmpFijo"));
        for (QRadioButton* o : {opt_ExEmpDimep, opt_ExEmpComa, opt_ExEmpTab, opt_ExEmpFijo})
            lay->addWidget(o);
        lay->addWidget(fileRow(page, lbl_EmpName, lbl_EmpPath, btn_EmpBrowse, "Emp"));
        cmb_EmpEncoding = encodingBox(page, "cmb_EmpEncoding");
        connect(btn_EmpBrowse, &QPushButton::clicked, this, [this] { chooseFile(false); });
    } else {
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
    static_cast<QVBoxLayout*>(page->layout())->addLayout(row);
    connect(box, &QComboBox::activated, this, &ExportPages::storeEncoding);
    return box;
}

void ExportPages::storeEncoding(int index)
{
    const core::SettingsStore store(S().settingsFile);
    store.writeSetting(QStringLiteral("ExportEncoding"), index == 1 ? QStringLiteral("UTF-8")
                                                                     : QStringLiteral("Windows-1252"),
                       &m_prompter);
}

void ExportPages::initialize(const reports::WizardChoices& stored)
{
    const core::SessionState& s = S();
    const core::SettingsStore store(s.settingsFile);
    const int encoding = store.value(QStringLiteral("ExportEncoding")).compare(QLatin1String("UTF-8"),
                                                                              Qt::CaseInsensitive) == 0;
    for (QComboBox* box : {cmb_Encoding, cmb_EmpEncoding})
        if (box)
            box->setCurrentIndex(encoding);
    setPayrollFile(store.value(QStringLiteral("ExportedNomina")));
    setEmployeeFile(store.value(QStringLiteral("ExportedEmployees")));
    if (opt_Noi2) {
        opt_Noi2->setText(s.config.UseNomipaq ? QStringLiteral("NomiPaq") : QStringLiteral("Noi"));
        QRadioButton* byFormat[] = {opt_Noi2, opt_Coma, opt_Tab, opt_Fijo, opt_Noi3};
        const int f = stored.formatNomina;
        (f >= 1 && f <= 5 ? byFormat[f - 1] : opt_Noi2)->setChecked(true);
    }
    if (opt_ExEmpDimep) {
        QRadioButton* byFormat[] = {opt_ExEmpDimep, opt_ExEmpComa, opt_ExEmpTab, opt_ExEmpFijo};
        const int f = stored.formatEmployees;
        (f >= 1 && f <= 4 ? byFormat[f - 1] : opt_ExEmpDimep)->setChecked(true);
    }
    if (opt_ID01) {
        const bool topdata = s.settings.topdataClocks();
        (stored.idRep == 2 ? opt_ID02 : opt_ID01)->setChecked(true);
        chk_Validate->setChecked(stored.valDigit || topdata);
        chk_Version->setText(topdata ? QStringLiteral("Incluír número de &empresa:")
                                     : QStringLiteral("Incluír número de &versión:"));
        lbl_Topdata->setVisible(topdata);
        const int max = topdata ? 99 : 9;
        txt_Version->setRange(1, max);
        if (stored.version >= 1 && stored.version <= max) {
            txt_Version->setValue(stored.version);
            chk_Version->setChecked(true);
        } else {
            txt_Version->setValue(1);
            chk_Version->setChecked(topdata);
        }
        updateCardOptions();
        updateCardPicture();
    }
}

QString ExportPages::cardTemplatePath() const
{
    return reports::CardSheet::templatePath(S().settings.DBPath, !opt_ID02 || !opt_ID02->isChecked());
}

void ExportPages::updateCardPicture()
{
    if (!img_Layout)
        return;
    const bool complete = !opt_ID02->isChecked();
    reports::CardDocument doc;
    if (!reports::CardTemplate::load(cardTemplatePath(), doc.layout))
        doc.layout = complete ? reports::CardTemplate::defaultCard() : reports::CardTemplate::defaultLabels();
    reports::CardRow sample;
    sample.values = {{QStringLiteral("Nombre Completo"), QStringLiteral("Nombre Apellido")},
                     {QStringLiteral("Empresa Nombre"), S().CurrentDivisionName.isEmpty() ? QStringLiteral("Empresa")
                                                                                           : S().CurrentDivisionName},
                     {QStringLiteral("Departamento"), QStringLiteral("Departamento")},
                     {QStringLiteral("Numero Tarjeta con Formato"), QStringLiteral("00042")},
                     {QStringLiteral("Numero Nomina con Formato"), QStringLiteral("00042")},
                     {QStringLiteral("Numero Codigo de Barras"), QStringLiteral("000042")}};
    for (int i = 0; i < doc.layout.perPage(); ++i)
        doc.rows.append(sample);
    const qreal scale = 230.0 / qMax(doc.layout.pageSize.width(), doc.layout.pageSize.height());
    img_Layout->setPixmap(QPixmap::fromImage(doc.renderPage(0, scale)));
    img_Layout->setToolTip(cardTemplatePath());
}

void ExportPages::editCardTemplate()
{
    const QString path = cardTemplatePath();
    reports::CardTemplate layout;
    if (!reports::CardTemplate::load(path, layout))
        layout = !opt_ID02->isChecked() ? reports::CardTemplate::defaultCard() : reports::CardTemplate::defaultLabels();
    CardDesigner designer(path, layout, {}, reports::CardSheet::fieldNames(S()), m_prompter, m_owner);
    designer.exec();
    updateCardPicture();
}

void ExportPages::updateCardOptions()
{
    if (txt_Version)
        txt_Version->setEnabled(chk_Version->isChecked());
}

void ExportPages::setPayrollFile(const QString& path)
{
    m_payrollFile = path;
    showFile(path, lbl_Name, lbl_Path);
}

void ExportPages::setEmployeeFile(const QString& path)
{
    m_employeeFile = path;
    showFile(path, lbl_EmpName, lbl_EmpPath);
}

void ExportPages::chooseFile(bool payroll)
{
    const QString current = payroll ? m_payrollFile : m_employeeFile;
    const QString start = current.isEmpty() ? QDir::homePath() : QFileInfo(current).absolutePath();
    const QString chosen = QFileDialog::getSaveFileName(m_owner, QStringLiteral("Marcora"), start,
                                                        QStringLiteral("Archivos de texto (*.txt);;Todos los archivos (*)"),
                                                        nullptr, QFileDialog::DontConfirmOverwrite);
    if (chosen.isEmpty())
        return;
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
        QPushButton* browse = payroll ? btn_Browse : btn_EmpBrowse;
        if (file.isEmpty()) {
            m_prompter.warning(QStringLiteral("Error: Seleccione un archivo de destino para la exportación."));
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
    if (page == QLatin1String("05") && S().settings.topdataClocks() &&
        !(chk_Validate->isChecked() && chk_Version->isChecked())) {
        m_prompter.warning(QStringLiteral(
            "Error: Para los relojes TopData deben incluírse el dígito de validación y número de empresa."));
        return false;
    }
    return true;
}

void ExportPages::fill(reports::WizardRequest& r) const
{
    if (opt_Noi2)
        r.formatNomina = opt_Coma->isChecked() ? 2 : opt_Tab->isChecked() ? 3 : opt_Fijo->isChecked() ? 4
                                                : opt_Noi3->isChecked() ? 5 : 1;
    if (opt_ExEmpDimep)
        r.formatEmployees = opt_ExEmpComa->isChecked() ? 2 : opt_ExEmpTab->isChecked() ? 3
                                                      : opt_ExEmpFijo->isChecked() ? 4 : 1;
    if (opt_ID01) {
        r.idRep = opt_ID02->isChecked() ? 2 : 1;
        r.valDigit = chk_Validate->isChecked();
        r.version = chk_Version->isChecked() ? txt_Version->value() : 0;
    }
}

void ExportPages::dispatch(int code, const reports::ReportSelection& sel, QWidget* parent)
{
    const core::SessionState& s = S();
    reports::WizardRequest r;
    fill(r);
    QApplication::restoreOverrideCursor();
    if (code == 7000) {
        const auto format = reports::EmployeeExportFormat(r.formatEmployees);
        const QString path = m_employeeFile;
        const auto encoding = cmb_EmpEncoding && cmb_EmpEncoding->currentIndex() == 1 ? reports::ExportEncoding::Utf8
                                                                                       : reports::ExportEncoding::Windows1252;
        // Counted here first so that an empty selection closes without showing the window.
        reports::EmployeeExport probe(sel, format, path, m_prompter);
        if (!probe.load()) {
            CloseWaitWindow();
            return;
        }
        if (probe.rows() == 0) {
            CloseWaitWindow();
            m_prompter.info(QStringLiteral("Información: En el rango de datos especificado no hay datos que exportar."));
            return;
        }
        ExportProcessWindow w(
            QStringLiteral("frm_EmpExpProcess"), path,
            [sel, format, path, encoding](core::Prompter& p, core::JobContext& job) {
                reports::EmployeeExport exp(sel, format, path, p);
                exp.setEncoding(encoding);
                return int(exp.run(job));
            },
            m_prompter, parent);
        CloseWaitWindow();
        w.exec();
        return;
    }
    if (code == 5000 || code == 5010) {
        const bool sick = code == 5000;
        const reports::PayrollFormat format = reports::PayrollExport::formatFor(r.formatNomina, s.config.UseNomipaq);
        const QString path = m_payrollFile;
        const core::Settings settings = s.settings;
        const QString folder = s.settings.NomipaqPath;
        const QString inc = s.config.NomiInc;
        const QString fal = s.config.NomiFal;
        const auto encoding = cmb_Encoding && cmb_Encoding->currentIndex() == 1 ? reports::ExportEncoding::Utf8
                                                                                 : reports::ExportEncoding::Windows1252;
        reports::PayrollExport probe(sel, format, sick, path, settings, m_prompter);
        if (!probe.load()) {
            CloseWaitWindow();
            return;
        }
        if (probe.rows() == 0) {
            CloseWaitWindow();
            m_prompter.info(
                    QStringLiteral("Información: En el rango de datos especificado no hay información que exportar."));
            return;
        }
        ExportProcessWindow w(
            QStringLiteral("frm_ExpProcess"), path,
            [=](core::Prompter& p, core::JobContext& job) {
                reports::PayrollExport exp(sel, format, sick, path, settings, p);
                exp.setNomipaq(folder, inc, fal);
                exp.setEncoding(encoding);
                return int(exp.run(job));
            },
            m_prompter, parent);
        CloseWaitWindow();
        w.exec();
        return;
    }
    CloseWaitWindow();
}

} // namespace marcora::ui
