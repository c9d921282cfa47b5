/*
 * Runs a multi-step report wizard in which the chosen catalogue entry supplies a string of
 * two-character page keys, and the wizard walks that string one step at a time. Each step shows
 * the matching page of a stacked widget that the constructor builds once. initialize() loads the
 * division's stored choices and the user's last period into the pages, and selectReport() swaps in
 * a new step string. nextClicked() validates the page being left and calls finish() once it moves
 * past the last step. finish() gathers every page into one WizardRequest through request(), stores
 * it, may run an analysis, and then opens a card viewer, an export handler or a preview fed by a
 * generator with its own copy of the session.
 */
#include "reportwizard.h"

#include "cardviewer.h"
#include "exportpages.h"
#include "previewwindow.h"
#include "reportoptionpages.h"

#include "catalogs/departments.h"
#include "core/cardnumbers.h"
#include "core/prompter.h"
#include "core/sessionstate.h"
#include "core/settingsstore.h"
#include "core/userstate.h"
#include "reports/reportcatalog.h"
#include "reports/reportdata.h"
#include "reports/reportgenerator.h"
#include "storage/dialect.h"
#include "ui/analysis/analyzewindow.h"
#include "ui/main/waitwindow.h"
#include "ui/widgets/datefield.h"

#include <QApplication>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace marcora::ui {

namespace {

// Shorthand for the shared session, used by initialize() and finish() to reach the current
// division, the settings and the settings file.
core::SessionState& S()
{
    return core::session();
}

// Holds headings for the pages this wizard builds itself. Any other key, such as the export pages
// 04, 05 and 10, falls through to ExportPages::heading().
QString pageHeading(const QString& key)
{
    static const QMap<QString, QString> h{
        {QStringLiteral("01"), QStringLiteral("Seleccione el reporte deseado")},
        {QStringLiteral("02"),
         QStringLiteral("Seleccione la parte de la estructura de la que se desea hacer el reporte:")},
        {QStringLiteral("03"), QStringLiteral("Seleccione el alcance en tiempo del reporte.")},
        {QStringLiteral("06"), QStringLiteral("Reanálisis de datos.")},
        {QStringLiteral("07"),
         QStringLiteral("Seleccione la información a incluír en el reporte de deslice de tarjeta")},
        {QStringLiteral("08"),
         QStringLiteral("Seleccione la información y orden en el que desea presentar el "
                        "reporte simple de asistencia")},
        {QStringLiteral("09"),
         QStringLiteral("Suministre el rango de empleados a incluír en el reporte de puntualidad.")},
        {QStringLiteral("99"), QStringLiteral("Confirme la generación del reporte")},
    };
    return h.contains(key) ? h.value(key) : ExportPages::heading(key);
}

// Gives the weekday, day, full month name and year in Mexican Spanish, and is used for the date of
// the last analysis.
QString longDay(const QDate& d)
{
    return QLocale(QLocale::Spanish, QLocale::Mexico)
        .toString(d, QStringLiteral("dddd d 'de' MMMM 'de' yyyy"));
}

// Gives a two-digit day, an abbreviated month name and the year, and is used for the bounds of the
// last analysed period.
QString shortLongDay(const QDate& d)
{
    return QLocale(QLocale::Spanish, QLocale::Mexico).toString(d, QStringLiteral("dd 'de' MMM 'de' yyyy"));
}

// The last period a report was asked for, remembered for the user rather than the installation.
const QString kLastFrom = QStringLiteral("AsistenteReportes/UltimoDesde");
// initialize() reads this pair of keys, and finish() writes them only when the chosen report has a
// dates page.
const QString kLastTo = QStringLiteral("AsistenteReportes/UltimoHasta");

} // namespace

// Builds every page once and keeps it in the stack. m_pageIndex maps each two-character key to its
// stack index, so a step string only has to name pages, never build them.
ReportWizard::ReportWizard(core::Prompter& prompter, QWidget* parent)
    : QWidget(parent, Qt::Window), m_prompter(prompter), m_exportPages(new ExportPages(prompter, this))
{
    setObjectName(QStringLiteral("frm_Report"));
    setWindowTitle(QStringLiteral("Marcora"));

    m_headingLabel = new QLabel(this);
    m_headingLabel->setObjectName(QStringLiteral("lbl_Heading"));
    m_headingLabel->setWordWrap(true);
    QFont hf = m_headingLabel->font();
    hf.setBold(true);
    m_headingLabel->setFont(hf);
    m_stepLabel = new QLabel(this);
    m_stepLabel->setObjectName(QStringLiteral("lbl_Step"));
    auto* caption = new QLabel(QStringLiteral("Reporte seleccionado:"), this);
    m_reportLabel = new QLabel(QStringLiteral("Ninguno"), this);
    m_reportLabel->setObjectName(QStringLiteral("lbl_Report"));
    m_reportLabel->setWordWrap(true);
    m_reportLabel->setFont(hf);

    m_pagesPage = new QStackedWidget(this);
    m_pagesPage->setObjectName(QStringLiteral("pg_Pages"));
    // The wizard's own pages take indexes 0 to 7 in this order. A key missing from the map later
    // falls back to index 0, which is the report list.
    for (const char* key : {"01", "02", "03", "06", "07", "08", "09", "99"}) {
        m_pageIndex.insert(QLatin1String(key), m_pagesPage->count());
        m_pagesPage->addWidget(buildPage(QLatin1String(key)));
    }
    // The export pages follow at indexes 8, 9 and 10, so m_exportPages must already exist when
    // this loop runs.
    for (const char* key : {"04", "05", "10"}) {
        m_pageIndex.insert(QLatin1String(key), m_pagesPage->count());
        m_pagesPage->addWidget(m_exportPages->build(QLatin1String(key), this));
    }

    m_priorButton = new QPushButton(QStringLiteral("<< &Anterior"), this);
    m_priorButton->setObjectName(QStringLiteral("btn_Prior"));
    m_nextButton = new QPushButton(QStringLiteral("&Siguiente >>"), this);
    m_nextButton->setObjectName(QStringLiteral("btn_Next"));
    m_cancelButton = new QPushButton(QStringLiteral("Cancelar"), this);
    m_cancelButton->setObjectName(QStringLiteral("btn_Cancel"));
    connect(m_priorButton, &QPushButton::clicked, this, &ReportWizard::priorClicked);
    connect(m_nextButton, &QPushButton::clicked, this, &ReportWizard::nextClicked);
    // Setting WA_DeleteOnClose just before close() makes Cancel destroy the wizard. Without the
    // attribute, close() would only hide it.
    connect(m_cancelButton, &QPushButton::clicked, this, [this] {
        setAttribute(Qt::WA_DeleteOnClose);
        close();
    });

    auto* side = new QVBoxLayout;
    side->addWidget(caption);
    side->addWidget(m_reportLabel);
    side->addStretch(1);
    side->addWidget(m_stepLabel);
    auto* sideBox = new QWidget(this);
    sideBox->setLayout(side);
    sideBox->setFixedWidth(170);

    auto* main = new QVBoxLayout;
    main->addWidget(m_headingLabel);
    main->addWidget(m_pagesPage, 1);
    auto* top = new QHBoxLayout;
    top->addWidget(sideBox);
    top->addLayout(main, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_priorButton);
    buttons->addWidget(m_nextButton);
    buttons->addSpacing(12);
    buttons->addWidget(m_cancelButton);
    auto* lay = new QVBoxLayout(this);
    lay->addLayout(top, 1);
    lay->addLayout(buttons);
    resize(720, 470);

    // initialize() touches widgets on almost every page, so it can run only after the stack is
    // complete.
    initialize();
}

// Returns the widget for one of the wizard's own keys. Pages 07, 08 and 09 are separate classes
// whose pointers are kept for initialize() and finish(). Any key not matched below, which in the
// constructor's list is only 99, gets the confirmation page.
QWidget* ReportWizard::buildPage(const QString& key)
{
    if (key == QLatin1String("07"))
        return m_swipePage = new SwipeOptionPage(this);
    if (key == QLatin1String("08"))
        return m_attendancePage = new AttendanceOptionPage(this);
    if (key == QLatin1String("09"))
        return m_punctualityPage = new PunctualityPage(m_prompter, this);
    auto* page = new QWidget(this);
    page->setObjectName(QStringLiteral("pg_") + key);
    auto* lay = new QVBoxLayout(page);
    if (key == QLatin1String("01")) {
        m_reportList = new QListWidget(page);
        m_reportList->setObjectName(QStringLiteral("lst_Report"));
        for (const reports::CatalogEntry& e : reports::ReportCatalog::entries()) {
            auto* item = new QListWidgetItem(e.entry, m_reportList);
            if (!e.available) {
                // Listed so the catalogue stays complete, but it cannot be chosen yet.
                item->setFlags(item->flags() & ~(Qt::ItemIsEnabled | Qt::ItemIsSelectable));
                item->setToolTip(reports::ReportCatalog::notAvailableText(e));
            }
        }
        // selectReport() treats the row as a catalogue position, and initialize() selects rows by
        // position. The rows therefore have to stay in the order entries() returns them.
        connect(m_reportList, &QListWidget::currentRowChanged, this, &ReportWizard::selectReport);
        // A double-click advances only while Next is enabled, so it does nothing while no usable
        // report is selected.
        connect(m_reportList, &QListWidget::itemDoubleClicked, this, [this] {
            if (m_nextButton->isEnabled())
                nextClicked();
        });
        lay->addWidget(m_reportList);
    } else if (key == QLatin1String("02")) {
        m_allOption = new QRadioButton(QStringLiteral("Todos los empleados"), page);
        m_allOption->setObjectName(QStringLiteral("opt_All"));
        m_rangeOption = new QRadioButton(QStringLiteral("Rango de empleados:"), page);
        m_rangeOption->setObjectName(QStringLiteral("opt_Range"));
        m_from = new QLineEdit(page);
        m_from->setObjectName(QStringLiteral("txt_From"));
        m_to = new QLineEdit(page);
        m_to->setObjectName(QStringLiteral("txt_To"));
        m_depOption = new QRadioButton(QStringLiteral("Departamento:"), page);
        m_depOption->setObjectName(QStringLiteral("opt_Dep"));
        m_depCombo = new QComboBox(page);
        m_depCombo->setObjectName(QStringLiteral("cbo_Dep"));
        auto* grid = new QGridLayout;
        grid->addWidget(m_allOption, 0, 0, 1, 3);
        grid->addWidget(m_rangeOption, 1, 0, 1, 3);
        grid->addWidget(new QLabel(QStringLiteral("Número Inicial:"), page), 2, 1);
        grid->addWidget(m_from, 2, 2);
        grid->addWidget(new QLabel(QStringLiteral("Número Final"), page), 3, 1);
        grid->addWidget(m_to, 3, 2);
        grid->addWidget(m_depOption, 4, 0, 1, 3);
        grid->addWidget(m_depCombo, 5, 1, 1, 2);
        grid->setColumnMinimumWidth(0, 20);
        grid->setColumnStretch(2, 1);
        lay->addLayout(grid);
        lay->addStretch(1);
        // Every toggle, whether on or off, refreshes which of the range and department fields are
        // editable.
        for (QRadioButton* o : {m_allOption, m_rangeOption, m_depOption})
            connect(o, &QRadioButton::toggled, this, &ReportWizard::updateStructure);
    } else if (key == QLatin1String("03")) {
        // Both dates start at today, and initialize() then overwrites them with the remembered
        // period.
        cal_From = new DateField(QDate::currentDate(), page);
        cal_From->setObjectName(QStringLiteral("cal_From"));
        cal_To = new DateField(QDate::currentDate(), page);
        cal_To->setObjectName(QStringLiteral("cal_To"));
        m_fromLabel = new QLabel(QStringLiteral("Fecha Inicial"), page);
        m_fromLabel->setBuddy(cal_From);
        m_toLabel = new QLabel(QStringLiteral("Fecha Final:"), page);
        m_toLabel->setBuddy(cal_To);
        auto* today = new QPushButton(QStringLiteral("Día de hoy"), page);
        today->setObjectName(QStringLiteral("btn_Today"));
        today->setAutoDefault(false);
        connect(today, &QPushButton::clicked, this, [this] {
            cal_From->setDate(QDate::currentDate());
            cal_To->setDate(QDate::currentDate());
        });
        // PeriodButtons writes into both date fields directly. selectReport() hides it, together
        // with the end date, for code 2070.
        m_periods = new PeriodButtons(cal_From, cal_To, page);
        auto* grid = new QGridLayout;
        grid->addWidget(m_fromLabel, 0, 0);
        grid->addWidget(cal_From, 0, 1);
        grid->addWidget(m_toLabel, 1, 0);
        grid->addWidget(cal_To, 1, 1);
        grid->setColumnStretch(2, 1);
        lay->addLayout(grid);
        lay->addSpacing(8);
        lay->addWidget(m_periods);
        auto* row = new QHBoxLayout;
        row->addWidget(today);
        row->addStretch(1);
        lay->addLayout(row);
        lay->addStretch(1);
    } else if (key == QLatin1String("06")) {
        // The choice on this page decides whether finish() analyses before printing.
        // computeRecommendation() resets both options each time this step is entered going
        // forward.
        m_noOption = new QRadioButton(
            QStringLiteral("No analizar los datos, imprimir el reporte con los datos existentes."), page);
        m_noOption->setObjectName(QStringLiteral("opt_No"));
        m_yesOption = new QRadioButton(QStringLiteral("Hacer análisis e imprimir el reporte"), page);
        m_yesOption->setObjectName(QStringLiteral("opt_Yes"));
        auto* box = new QGroupBox(QStringLiteral(" Información del análisis anterior "), page);
        auto* g = new QGridLayout(box);
        m_lastDateLabel = new QLabel(box);
        m_lastDateLabel->setObjectName(QStringLiteral("lbl_LastDate"));
        m_lastEmpLabel = new QLabel(box);
        m_lastEmpLabel->setObjectName(QStringLiteral("lbl_LastEmp"));
        m_lastFromLabel = new QLabel(box);
        m_lastFromLabel->setObjectName(QStringLiteral("lbl_LastFrom"));
        m_lastToLabel = new QLabel(box);
        m_lastToLabel->setObjectName(QStringLiteral("lbl_LastTo"));
        m_recommendLabel = new QLabel(box);
        m_recommendLabel->setObjectName(QStringLiteral("lbl_Recommend"));
        m_recommendLabel->setWordWrap(true);
        g->addWidget(new QLabel(QStringLiteral("Fecha del análisis anterior:"), box), 0, 0);
        g->addWidget(m_lastDateLabel, 0, 1);
        g->addWidget(new QLabel(QStringLiteral("Datos analizados:"), box), 1, 0);
        g->addWidget(m_lastEmpLabel, 1, 1);
        g->addWidget(m_lastFromLabel, 2, 1);
        g->addWidget(m_lastToLabel, 3, 1);
        g->addWidget(new QLabel(QStringLiteral("Recomendación:"), box), 4, 0, Qt::AlignTop);
        g->addWidget(m_recommendLabel, 4, 1);
        g->setColumnStretch(1, 1);
        lay->addWidget(m_noOption);
        lay->addWidget(m_yesOption);
        lay->addWidget(box);
        lay->addStretch(1);
    } else {
        auto* text = new QLabel(
            QStringLiteral(
                "Se ha recolectado toda la información necesaria, y a continuación se procederá a analizar "
                "la información y/o a imprimir el reporte seleccionado.\n\nEste proceso puede llevar "
                "algunos minutos.\n\nPresione el botón de finalizar para obtener el reporte."),
            page);
        text->setWordWrap(true);
        lay->addWidget(text);
        // showPeriod() fills this label each time step 99 is shown.
        m_periodLabel = new QLabel(page);
        m_periodLabel->setObjectName(QStringLiteral("lbl_Period"));
        QFont bold = m_periodLabel->font();
        bold.setBold(true);
        m_periodLabel->setFont(bold);
        lay->addSpacing(12);
        lay->addWidget(m_periodLabel);
        lay->addStretch(1);
    }
    return page;
}

// Order matters here. The department combo is filled before the stored department is selected and
// before its name is looked up for the last-analysis label. m_stored is replaced first because
// request(), computeRecommendation() and finish() all read it later.
void ReportWizard::initialize()
{
    const core::SessionState& s = S();
    m_step = 1;
    m_passed06 = false;
    setWindowTitle(QStringLiteral("Marcora"));
    // Card numbers can be typed only up to the configured number of ID digits.
    m_from->setMaxLength(s.settings.IDDigits);
    m_to->setMaxLength(s.settings.IDDigits);

    m_stored = reports::WizardChoices::read(s.CurrentDivisionId, m_prompter);
    m_exportPages->initialize(m_stored);

    // Departments of the division.
    m_depCombo->clear();
    QList<catalogs::Department> deps;
    catalogs::Departments(m_prompter, s.CurrentDivisionId).list(deps);
    for (const catalogs::Department& d : deps)
        m_depCombo->addItem(d.Name, d.ID);
    // No department is preselected unless the stored choice below asks for one.
    m_depCombo->setCurrentIndex(-1);

    // Employee choice, dates.
    m_from->clear();
    m_to->clear();
    // struType 2 means a card range and 3 means a department. Any other value, including 1,
    // selects all employees, matching the mapping in request().
    if (m_stored.struType == 2) {
        m_rangeOption->setChecked(true);
        m_from->setText(core::FormatCardNumber(m_stored.empFrom, s.settings));
        m_to->setText(core::FormatCardNumber(m_stored.empTo, s.settings));
    } else if (m_stored.struType == 3) {
        m_depOption->setChecked(true);
        // findData() returns -1 when the stored department is no longer listed, which leaves the
        // combo empty.
        m_depCombo->setCurrentIndex(m_depCombo->findData(m_stored.empDep.toInt()));
    } else {
        m_allOption->setChecked(true);
    }
    // Called directly because setChecked() emits no toggled signal when the button was already
    // checked.
    updateStructure();
    // Dates: the last period this user asked for, else the last one stored for the division, else today.
    QDate from = core::UserState::value(kLastFrom).toDate();
    QDate to = core::UserState::value(kLastTo).toDate();
    // A remembered period is used only when both ends are valid and ordered. For example, a
    // remembered start later than its end falls back to the division's stored period, or to today.
    if (!from.isValid() || !to.isValid() || from > to) {
        from = m_stored.dateFrom.isValid() ? m_stored.dateFrom : QDate::currentDate();
        to = m_stored.dateTo.isValid() ? m_stored.dateTo : QDate::currentDate();
    }
    cal_From->setDate(from);
    cal_To->setDate(to);

    // The last analysis, as stored: a run that did not complete still shows what it was asked for
    // (an inconsistent record has already been forgotten by the read).
    m_lastDateLabel->setText(m_stored.lastMade.isValid() ? longDay(m_stored.lastMade)
                                                         : QStringLiteral("No hay registro"));
    QString emp = QStringLiteral("No hay registro de empleados analizados");
    if (m_stored.struType == 1) {
        emp = QStringLiteral("Todos los empleados");
    } else if (m_stored.struType == 2) {
        emp = QStringLiteral("Empleado ") + core::FormatCardNumber(m_stored.empFrom, s.settings) +
              QStringLiteral(" al ") + core::FormatCardNumber(m_stored.empTo, s.settings);
    } else if (m_stored.struType == 3) {
        // The name is looked up in the combo just filled, so a department that no longer exists
        // shows an empty name.
        const int i = m_depCombo->findData(m_stored.empDep.toInt());
        emp = QStringLiteral("Departamento: ") + (i >= 0 ? m_depCombo->itemText(i) : QString());
    }
    m_lastEmpLabel->setText(emp);
    m_lastFromLabel->setText(m_stored.dateFrom.isValid() ? shortLongDay(m_stored.dateFrom)
                                                         : QStringLiteral("No hay fecha de inicio"));
    m_lastToLabel->setText(m_stored.dateTo.isValid() ? shortLongDay(m_stored.dateTo)
                                                     : QStringLiteral("No hay fecha de finalización"));

    // Punctuality filters are read per division from the settings file, and finish() writes them
    // back for codes 4000 and 4010.
    m_punctualityPage->setFilters(
        reports::PunctualityFilters::read(core::SettingsStore(s.settingsFile), s.CurrentDivisionId));
    m_attendancePage->resetOrder();

    // The stored report, when it can be chosen.
    const reports::CatalogEntry e = reports::ReportCatalog::at(m_stored.report);
    // An unknown or unavailable stored report selects no row. selectReport() is also called
    // directly because setCurrentRow() emits nothing when the row is unchanged, and the step state
    // must still be reset.
    m_reportList->setCurrentRow(e.available ? e.position : -1);
    selectReport(e.available ? e.position : -1);
}

// Loads the step string, code and label for a catalogue position. A zero code or an unavailable
// entry gives the no-report state: position -1, code 0 and steps "01", in which showStep()
// disables both buttons. Code 2070 takes a single date, so the end field, its label and the period
// buttons are hidden for it.
void ReportWizard::selectReport(int position)
{
    const reports::CatalogEntry e = reports::ReportCatalog::at(position);
    const bool usable = e.code != 0 && e.available;
    m_position = usable ? e.position : -1;
    m_code = usable ? e.code : 0;
    m_steps = usable ? e.steps : QStringLiteral("01");
    m_reportLabel->setText(usable ? e.label : QStringLiteral("Ninguno"));
    if (m_code == 2070) {
        m_fromLabel->setText(QStringLiteral("Fecha"));
        cal_To->setVisible(false);
        m_toLabel->setVisible(false);
        m_periods->setVisible(false);
    } else {
        m_fromLabel->setText(QStringLiteral("Fecha Inicial"));
        cal_To->setVisible(true);
        m_toLabel->setVisible(true);
        m_periods->setVisible(true);
    }
    showStep();
}

// Each step takes two characters. For example, step 3 of "010203" reads from index 4 and gives
// "03". A step past the end gives an empty key, which showStep() maps to index 0.
QString ReportWizard::currentPage() const
{
    return m_steps.mid((m_step - 1) * 2, 2);
}

// Refreshes the buttons, step counter, heading and visible page from m_step and m_steps. With
// "01020399" on step 4, the total is 4, so Next reads Finalizar and the counter shows "Paso 4 de
// 4".
void ReportWizard::showStep()
{
    // Integer division ignores a stray trailing character.
    const int total = int(m_steps.size() / 2);
    if (m_code == 0) {
        m_nextButton->setEnabled(false);
        m_priorButton->setEnabled(false);
        m_stepLabel->clear();
    } else {
        m_nextButton->setEnabled(true);
        m_priorButton->setEnabled(m_step > 1);
        m_nextButton->setText(m_step == total ? QStringLiteral("&Finalizar")
                                              : QStringLiteral("&Siguiente >>"));
        m_stepLabel->setText(QStringLiteral("Paso %1 de %2").arg(m_step).arg(total));
    }
    const QString key = currentPage();
    // Recomputed on every visit, so the confirmation reflects dates changed after an earlier visit
    // to this step.
    if (key == QLatin1String("99"))
        showPeriod();
    m_headingLabel->setText(pageHeading(key));
    m_pagesPage->setCurrentIndex(m_pageIndex.value(key, 0));
}

// Enables only the fields belonging to the checked option. Disabled fields get the button colour
// as their background, so they look visibly different from editable ones.
void ReportWizard::updateStructure()
{
    const QColor face = palette().color(QPalette::Button);
    m_from->setEnabled(m_rangeOption->isChecked());
    m_to->setEnabled(m_rangeOption->isChecked());
    m_depCombo->setEnabled(m_depOption->isChecked());
    for (QWidget* w :
         {static_cast<QWidget*>(m_from), static_cast<QWidget*>(m_to), static_cast<QWidget*>(m_depCombo)}) {
        QPalette p = w->palette();
        p.setColor(QPalette::Disabled, QPalette::Base, face);
        w->setPalette(p);
    }
}

// Checks the page being left and stops at the first failure. The export pages are asked first, for
// every key. Each check below warns through the prompter, and the range checks also focus the
// field at fault.
bool ReportWizard::validate(const QString& page)
{
    if (!m_exportPages->validate(page))
        return false;
    // The range is checked only when its option is on. The checks run in the order empty, numeric,
    // positive, then start not above end. For example, "12" to "5" passes every field check and
    // fails only the last test.
    if (page == QLatin1String("02") && m_rangeOption->isChecked()) {
        const QString a = m_from->text().trimmed();
        const QString b = m_to->text().trimmed();
        auto fail = [this](QLineEdit* f, const QString& text) {
            m_prompter.warning(QStringLiteral("Error: ") + text);
            f->setFocus();
            return false;
        };
        if (a.isEmpty())
            return fail(m_from, QStringLiteral("Suministre un número para el rango superior."));
        if (b.isEmpty())
            return fail(m_to, QStringLiteral("Suministre un número para el rango inferior."));
        bool okA = false, okB = false;
        // The text is parsed as plain integers here, while request() converts the same text with
        // cardKey().
        const qint64 na = a.toLongLong(&okA);
        const qint64 nb = b.toLongLong(&okB);
        if (!okA)
            return fail(m_from, QStringLiteral("Suministre un valor numérico para el rango superior."));
        if (na <= 0)
            return fail(m_from, QStringLiteral("Suministre un valor válido para el rango superior."));
        if (!okB)
            return fail(m_to, QStringLiteral("Suministre un valor numérico para el rango inferior."));
        if (nb <= 0)
            return fail(m_to, QStringLiteral("Suministre un valor válido para el rango inferior."));
        if (na > nb)
            return fail(m_from, QStringLiteral("En valor de inicio es superior al valor final."));
    }
    if (page == QLatin1String("09") && !m_punctualityPage->validate())
        return false;
    // Code 2070 skips the order check because it uses only the start date. The span counts both
    // ends, so equal dates give 1 day. For code 6000, a span of 32 days or more is refused with
    // the catalogue's message.
    if (page == QLatin1String("03")) {
        const QDate a = cal_From->date();
        const QDate b = cal_To->date();
        if (m_code != 2070 && a > b) {
            m_prompter.warning(QStringLiteral("Error: La fecha final es anterior a la fecha inicial."));
            return false;
        }
        const qint64 days = a.daysTo(b) + 1;
        if (m_code == 6000 && days > 31) {
            m_prompter.info(reports::ReportCatalog::spanRefusedText(days));
            return false;
        }
    }
    return true;
}

// Builds the request from the widgets as they stand, plus the identifiers and formats carried over
// from the stored choices. Because it only reads, computeRecommendation(), showPeriod() and
// finish() can each call it freely.
reports::WizardRequest ReportWizard::request() const
{
    reports::WizardRequest r;
    r.report = m_position;
    // Analysis is requested only after the user has moved forward past page 06 with the yes option
    // on. A report whose steps lack 06 never analyses, whatever that option shows.
    r.analyse = m_passed06 && m_yesOption->isChecked();
    r.struType = m_rangeOption->isChecked() ? 2 : (m_depOption->isChecked() ? 3 : 1);
    if (r.struType == 2) {
        r.empFrom = core::cardKey(m_from->text().trimmed());
        r.empTo = core::cardKey(m_to->text().trimmed());
    }
    // When no department is selected, -1 is stored as the department.
    if (r.struType == 3)
        r.empDep = m_depCombo->currentIndex() >= 0 ? QString::number(m_depCombo->currentData().toInt())
                                                   : QStringLiteral("-1");
    r.dateFrom = cal_From->date();
    // For code 2070 both ends are the single date, so the period is exactly one day.
    r.dateTo = m_code == 2070 ? cal_From->date() : cal_To->date();
    r.formatNomina = m_stored.formatNomina;
    r.formatEmployees = m_stored.formatEmployees;
    r.idRep = m_stored.idRep;
    r.valDigit = m_stored.valDigit;
    r.version = m_stored.version;
    // ExportPages adds its own fields after the wizard's.
    m_exportPages->fill(r);
    return r;
}

// Compares the stored last analysis with the current request and today's date. The result may
// disable the no-analysis option, and it decides which option is checked, replacing any earlier
// choice. The recommendation text's CRLF pairs become plain newlines for the label.
void ReportWizard::computeRecommendation()
{
    const reports::Recommendation rec = reports::recommend(m_stored, request(), QDate::currentDate());
    m_recommendLabel->setText(QString(rec.text).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    m_noOption->setEnabled(rec.noEnabled);
    if (rec.noSelected)
        m_noOption->setChecked(true);
    else
        m_yesOption->setChecked(true);
}

// Does nothing while no report is selected; otherwise it validates the page being left first. For
// example, with "01020399" on step 4, m_step becomes 5, is put back to 4, and finish() runs with
// the confirmation page still shown.
void ReportWizard::nextClicked()
{
    if (m_code == 0)
        return;
    const QString leaving = currentPage();
    if (!validate(leaving))
        return;
    // Records that page 06 was confirmed by moving forward, which request() requires before it
    // asks for an analysis.
    if (leaving == QLatin1String("06"))
        m_passed06 = true;
    const int total = int(m_steps.size() / 2);
    ++m_step;
    if (m_step > total) {
        m_step = total;
        finish();
        return;
    }
    // The recommendation is computed on arrival at 06, after the earlier pages have passed
    // validation, so it sees the final employee choice and dates.
    if (currentPage() == QLatin1String("06"))
        computeRecommendation();
    showStep();
}

// Moves back one step without validating anything. Leaving page 06 backwards clears the flag, so
// the analysis choice counts again only after moving forward through 06.
void ReportWizard::priorClicked()
{
    if (m_step <= 1)
        return;
    if (currentPage() == QLatin1String("06"))
        m_passed06 = false;
    --m_step;
    showStep();
}

// Scans the step string in whole pairs, so an "03" spanning two keys, as in "1030", is not
// matched. The i + 1 bound skips an unpaired last character.
bool ReportWizard::hasDatesPage() const
{
    for (qsizetype i = 0; i + 1 < m_steps.size(); i += 2)
        if (QStringView(m_steps).mid(i, 2) == QLatin1String("03"))
            return true;
    return false;
}

// A start and end two days apart reads "(3 días)", and a single day reads "(1 día)".
void ReportWizard::showPeriod()
{
    // Reports without a dates page cover no period.
    if (!hasDatesPage()) {
        m_periodLabel->clear();
        return;
    }
    const reports::WizardRequest r = request();
    const QString day = QStringLiteral("dd/MM/yyyy");
    if (m_code == 2070) {
        m_periodLabel->setText(QStringLiteral("Del día ") + r.dateFrom.toString(day));
        return;
    }
    const qint64 days = r.dateFrom.daysTo(r.dateTo) + 1;
    m_periodLabel->setText(QStringLiteral("Del %1 al %2 (%3 %4)")
                               .arg(r.dateFrom.toString(day), r.dateTo.toString(day))
                               .arg(days)
                               .arg(days == 1 ? QStringLiteral("día") : QStringLiteral("días")));
}

// Remembers the period, stores the choices, saves the punctuality filters for codes 4000 and 4010,
// and hides the wizard. It then optionally analyses, marks the run completed, and hands off to one
// of three outputs. The wait cursor is restored before the analysis window and set again only
// after a completed analysis, so every return leaves the override cursor balanced.
void ReportWizard::finish()
{
    core::SessionState& s = S();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const reports::WizardRequest r = request();
    if (hasDatesPage()) {
        core::UserState::setValue(kLastFrom, r.dateFrom);
        core::UserState::setValue(kLastTo, r.dateTo);
    }
    reports::storeWizardChoices(s.CurrentDivisionId, r, m_stored.completed, QDate::currentDate(), m_prompter);
    reports::ReportOptions opt;
    opt.swipeOption = m_swipePage->option();
    opt.attendanceFilter = m_attendancePage->filter();
    opt.attendanceOrder = m_attendancePage->order();
    opt.punctuality = m_punctualityPage->filters();
    if (m_code == 4000 || m_code == 4010)
        opt.punctuality.write(core::SettingsStore(s.settingsFile), s.CurrentDivisionId, &m_prompter);
    // The wizard is hidden rather than deleted so initialize() can reuse it. An abandoned analysis
    // returns with the wizard still hidden.
    hide();

    reports::ReportSelection sel;
    sel.division = s.CurrentDivisionId;
    // A department or card range narrows the selection. For all employees, both stay at their
    // defaults.
    if (r.struType == 3) {
        sel.department = r.empDep;
        sel.departmentName = m_depCombo->currentIndex() >= 0 ? m_depCombo->currentText() : QString();
    } else if (r.struType == 2) {
        sel.firstCard = r.empFrom;
        sel.lastCard = r.empTo;
    }
    sel.firstDate = r.dateFrom;
    sel.lastDate = r.dateTo;

    if (r.analyse) {
        QApplication::restoreOverrideCursor();
        AnalyzeWindow an(s.settings, sel.toAnalysis(), m_prompter, parentWidget());
        // If preparation fails, or the analysis is not completed, the run stops before
        // storeCompleted() and before any report is produced.
        if (!an.prepare())
            return;
        // Unless AnalisisDet is set, the analysis window is centred on its screen's available
        // area.
        if (!s.settings.AnalisisDet) {
            if (QScreen* scr = an.screen())
                an.move(scr->availableGeometry().center() - QPoint(an.width() / 2, an.height() / 2));
        }
        an.exec();
        if (!an.completed())
            return;
        QApplication::setOverrideCursor(Qt::WaitCursor);
    }
    reports::storeCompleted(s.CurrentDivisionId, m_prompter);

    reports::ReportData data(s.settings, m_prompter);
    data.loadDivision(sel);
    // Kept so selection() can report what the last run used.
    m_selection = sel;
    showWaitWindow(parentWidget());
    // Code 1000 opens the card viewer instead of a generated report. The flag passed is true for
    // any idRep other than 2.
    if (m_code == 1000) {
        CardViewer* viewer =
            CardViewer::open(s, sel, r.idRep != 2, r.valDigit, r.version, m_prompter, parentWidget());
        QApplication::restoreOverrideCursor();
        if (viewer)
            emit previewOpened(viewer);
        return;
    }
    // Codes handled by ExportPages are dispatched there, and no preview is built for them.
    if (ExportPages::handles(m_code)) {
        m_exportPages->dispatch(m_code, sel, parentWidget());
        QApplication::restoreOverrideCursor();
        return;
    }
    // The preview opens with the first page and fills while the rest is built.
    // The generator runs on a worker: it gets its own copy of the session, so nothing the
    // windows change meanwhile reaches it half-way.
    PreviewWindow* preview = PreviewWindow::build(
        [session = core::SessionState(s), code = m_code, sel, opt](const PreviewWindow::PageHook& hook,
                                                                   core::Prompter& prompter) {
            reports::ReportGenerator gen(session, prompter);
            gen.setOnPage(hook);
            return gen.generate(code, sel, opt);
        },
        m_prompter, parentWidget(), [this](PreviewWindow* p) { emit previewOpened(p); });
    // Without a preview, the wait window opened above is closed here.
    if (!preview)
        closeWaitWindow();
    QApplication::restoreOverrideCursor();
}

} // namespace marcora::ui
