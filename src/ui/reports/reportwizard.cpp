#include "reportwizard.h"

#include "cardviewer.h"
#include "exportpages.h"
#include "previewwindow.h"
#include "reportoptionpages.h"

#include "catalogs/departments.h"
#include "core/prompter.h"
#include "core/sessionstate.h"
#include "core/settingsstore.h"
#include "core/timehelpers.h"
#include "reports/reportcatalog.h"
#include "reports/reportdata.h"
#include "reports/reportgenerator.h"
#include "storage/dialect.h"
#include "ui/analysis/analyzewindow.h"
#include "ui/main/waitwindow.h"

#include <QApplication>
#include <QCalendarWidget>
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

core::SessionState& S()
{
    return core::session();
}

QString pageHeading(const QString& key)
{
    static const QMap<QString, QString> h{
        {QStringLiteral("01"), QStringLiteral("Seleccione el reporte deseado")},
        {QStringLiteral("02"), QStringLiteral("Seleccione la parte de la estructura de la que se desea hacer el reporte:")},
        {QStringLiteral("03"), QStringLiteral("Seleccione el alcance en tiempo del reporte.")},
        {QStringLiteral("06"), QStringLiteral("Reanálisis de datos.")},
        {QStringLiteral("07"),
         QStringLiteral("Seleccione la información a incluír en el reporte de deslice de tarjeta")},
        {QStringLiteral("08"), QStringLiteral("Seleccione la información y orden en el que desea presentar el "
                                              "reporte simple de asistencia")},
        {QStringLiteral("09"),
         QStringLiteral("Suministre el rango de empleados a incluír en el reporte de puntualidad.")},
        {QStringLiteral("99"), QStringLiteral("Confirme la generación del reporte")},
    };
    return h.contains(key) ? h.value(key) : ExportPages::heading(key);
}

QString longDay(const QDate& d)
{
    return QLocale(QLocale::Spanish, QLocale::Mexico).toString(d, QStringLiteral("dddd d 'de' MMMM 'de' yyyy"));
}

QString shortLongDay(const QDate& d)
{
    return QLocale(QLocale::Spanish, QLocale::Mexico).toString(d, QStringLiteral("dd 'de' MMM 'de' yyyy"));
}

} // namespace

ReportWizard::ReportWizard(core::Prompter& prompter, QWidget* parent)
    : QWidget(parent, Qt::Window), m_prompter(prompter), m_exportPages(new ExportPages(prompter, this))
{
    setObjectName(QStringLiteral("frm_Report"));
    setWindowTitle(QStringLiteral("Marcora"));

    lbl_Heading = new QLabel(this);
    lbl_Heading->setObjectName(QStringLiteral("lbl_Heading"));
    lbl_Heading->setWordWrap(true);
    QFont hf = lbl_Heading->font();
    hf.setBold(true);
    lbl_Heading->setFont(hf);
    lbl_Step = new QLabel(this);
    lbl_Step->setObjectName(QStringLiteral("lbl_Step"));
    auto* caption = new QLabel(QStringLiteral("Reporte seleccionado:"), this);
    lbl_Report = new QLabel(QStringLiteral("Ninguno"), this);
    lbl_Report->setObjectName(QStringLiteral("lbl_Report"));
    lbl_Report->setWordWrap(true);
    lbl_Report->setFont(hf);

    pg_Pages = new QStackedWidget(this);
    pg_Pages->setObjectName(QStringLiteral("pg_Pages"));
    for (const char* key : {"01", "02", "03", "06", "07", "08", "09", "99"}) {
        m_pageIndex.insert(QLatin1String(key), pg_Pages->count());
        pg_Pages->addWidget(buildPage(QLatin1String(key)));
    }
    for (const char* key : {"04", "05", "10"}) {
        m_pageIndex.insert(QLatin1String(key), pg_Pages->count());
        pg_Pages->addWidget(m_exportPages->build(QLatin1String(key), this));
    }

    btn_Prior = new QPushButton(QStringLiteral("<< &Anterior"), this);
    btn_Prior->setObjectName(QStringLiteral("btn_Prior"));
    btn_Next = new QPushButton(QStringLiteral("&Siguiente >>"), this);
    btn_Next->setObjectName(QStringLiteral("btn_Next"));
    btn_Cancel = new QPushButton(QStringLiteral("Cancelar"), this);
    btn_Cancel->setObjectName(QStringLiteral("btn_Cancel"));
    connect(btn_Prior, &QPushButton::clicked, this, &ReportWizard::btn_PriorClick);
    connect(btn_Next, &QPushButton::clicked, this, &ReportWizard::btn_NextClick);
    connect(btn_Cancel, &QPushButton::clicked, this, [this] {
        setAttribute(Qt::WA_DeleteOnClose);
        close();
    });

    auto* side = new QVBoxLayout;
    side->addWidget(caption);
    side->addWidget(lbl_Report);
    side->addStretch(1);
    side->addWidget(lbl_Step);
    auto* sideBox = new QWidget(this);
    sideBox->setLayout(side);
    sideBox->setFixedWidth(170);

    auto* main = new QVBoxLayout;
    main->addWidget(lbl_Heading);
    main->addWidget(pg_Pages, 1);
    auto* top = new QHBoxLayout;
    top->addWidget(sideBox);
    top->addLayout(main, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btn_Prior);
    buttons->addWidget(btn_Next);
    buttons->addSpacing(12);
    buttons->addWidget(btn_Cancel);
    auto* lay = new QVBoxLayout(this);
    lay->addLayout(top, 1);
    lay->addLayout(buttons);
    resize(720, 470);

    Initialize();
}

QWidget* ReportWizard::buildPage(const QString& key)
{
    if (key == QLatin1String("07"))
        return pg_Swipe = new SwipeOptionPage(this);
    if (key == QLatin1String("08"))
        return pg_Attendance = new AttendanceOptionPage(this);
    if (key == QLatin1String("09"))
        return pg_Punctuality = new PunctualityPage(m_prompter, this);
    auto* page = new QWidget(this);
    page->setObjectName(QStringLiteral("pg_") + key);
    auto* lay = new QVBoxLayout(page);
    if (key == QLatin1String("01")) {
        lst_Report = new QListWidget(page);
        lst_Report->setObjectName(QStringLiteral("lst_Report"));
        for (const reports::CatalogEntry& e : reports::ReportCatalog::entries()) {
            auto* item = new QListWidgetItem(e.entry, lst_Report);
            if (!e.available) {
                // Listed so the catalogue stays complete, but it cannot be chosen yet.
                item->setFlags(item->flags() & ~(Qt::ItemIsEnabled | Qt::ItemIsSelectable));
                item->setToolTip(reports::ReportCatalog::notAvailableText(e));
            }
        }
        connect(lst_Report, &QListWidget::currentRowChanged, this, &ReportWizard::selectReport);
        connect(lst_Report, &QListWidget::itemDoubleClicked, this, [this] {
            if (btn_Next->isEnabled())
                btn_NextClick();
        });
        lay->addWidget(lst_Report);
    } else if (key == QLatin1String("02")) {
        opt_All = new QRadioButton(QStringLiteral("Todos los empleados"), page);
        opt_All->setObjectName(QStringLiteral("opt_All"));
        opt_Range = new QRadioButton(QStringLiteral("Rango de empleados:"), page);
        opt_Range->setObjectName(QStringLiteral("opt_Range"));
        txt_From = new QLineEdit(page);
        txt_From->setObjectName(QStringLiteral("txt_From"));
        txt_To = new QLineEdit(page);
        txt_To->setObjectName(QStringLiteral("txt_To"));
        opt_Dep = new QRadioButton(QStringLiteral("Departamento:"), page);
        opt_Dep->setObjectName(QStringLiteral("opt_Dep"));
        cbo_Dep = new QComboBox(page);
        cbo_Dep->setObjectName(QStringLiteral("cbo_Dep"));
        auto* grid = new QGridLayout;
        grid->addWidget(opt_All, 0, 0, 1, 3);
        grid->addWidget(opt_Range, 1, 0, 1, 3);
        grid->addWidget(new QLabel(QStringLiteral("Número Inicial:"), page), 2, 1);
        grid->addWidget(txt_From, 2, 2);
        grid->addWidget(new QLabel(QStringLiteral("Número Final"), page), 3, 1);
        grid->addWidget(txt_To, 3, 2);
        grid->addWidget(opt_Dep, 4, 0, 1, 3);
        grid->addWidget(cbo_Dep, 5, 1, 1, 2);
        grid->setColumnMinimumWidth(0, 20);
        grid->setColumnStretch(2, 1);
        lay->addLayout(grid);
        lay->addStretch(1);
        for (QRadioButton* o : {opt_All, opt_Range, opt_Dep})
            connect(o, &QRadioButton::toggled, this, &ReportWizard::updateStructure);
    } else if (key == QLatin1String("03")) {
        cal_From = new QCalendarWidget(page);
        cal_From->setObjectName(QStringLiteral("cal_From"));
        cal_To = new QCalendarWidget(page);
        cal_To->setObjectName(QStringLiteral("cal_To"));
        for (QCalendarWidget* c : {cal_From, cal_To}) {
            c->setLocale(QLocale(QLocale::Spanish, QLocale::Mexico));
            c->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
            c->setGridVisible(true);
        }
        lbl_From = new QLabel(QStringLiteral("Fecha Inicial"), page);
        lbl_To = new QLabel(QStringLiteral("Fecha Final:"), page);
        auto* today = new QPushButton(QStringLiteral("Día de hoy"), page);
        today->setObjectName(QStringLiteral("btn_Today"));
        connect(today, &QPushButton::clicked, this, [this] {
            cal_From->setSelectedDate(QDate::currentDate());
            cal_To->setSelectedDate(QDate::currentDate());
        });
        auto* grid = new QGridLayout;
        grid->addWidget(lbl_From, 0, 0);
        grid->addWidget(lbl_To, 0, 1);
        grid->addWidget(cal_From, 1, 0);
        grid->addWidget(cal_To, 1, 1);
        lay->addLayout(grid);
        auto* row = new QHBoxLayout;
        row->addStretch(1);
        row->addWidget(today);
        lay->addLayout(row);
        lay->addStretch(1);
    } else if (key == QLatin1String("06")) {
        opt_No = new QRadioButton(QStringLiteral("No analizar los datos, imprimir el reporte con los datos existentes."),
                                  page);
        opt_No->setObjectName(QStringLiteral("opt_No"));
        opt_Yes = new QRadioButton(QStringLiteral("Hacer análisis e imprimir el reporte"), page);
        opt_Yes->setObjectName(QStringLiteral("opt_Yes"));
        auto* box = new QGroupBox(QStringLiteral(" Información del análisis anterior "), page);
        auto* g = new QGridLayout(box);
        lbl_LastDate = new QLabel(box);
        lbl_LastDate->setObjectName(QStringLiteral("lbl_LastDate"));
        lbl_LastEmp = new QLabel(box);
        lbl_LastEmp->setObjectName(QStringLiteral("lbl_LastEmp"));
        lbl_LastFrom = new QLabel(box);
        lbl_LastFrom->setObjectName(QStringLiteral("lbl_LastFrom"));
        lbl_LastTo = new QLabel(box);
        lbl_LastTo->setObjectName(QStringLiteral("lbl_LastTo"));
        lbl_Recommend = new QLabel(box);
        lbl_Recommend->setObjectName(QStringLiteral("lbl_Recommend"));
        lbl_Recommend->setWordWrap(true);
        g->addWidget(new QLabel(QStringLiteral("Fecha del análisis anterior:"), box), 0, 0);
        g->addWidget(lbl_LastDate, 0, 1);
        g->addWidget(new QLabel(QStringLiteral("Datos analizados:"), box), 1, 0);
        g->addWidget(lbl_LastEmp, 1, 1);
        g->addWidget(lbl_LastFrom, 2, 1);
        g->addWidget(lbl_LastTo, 3, 1);
        g->addWidget(new QLabel(QStringLiteral("Recomendación:"), box), 4, 0, Qt::AlignTop);
        g->addWidget(lbl_Recommend, 4, 1);
        g->setColumnStretch(1, 1);
        lay->addWidget(opt_No);
        lay->addWidget(opt_Yes);
        lay->addWidget(box);
        lay->addStretch(1);
    } else {
        auto* text = new QLabel(
            QStringLiteral("Se ha recolectado toda la información necesaria, y a continuación se procederá a analizar "
                           "la información y/o a imprimir el reporte seleccionado.\n\nEste proceso puede llevar "
                           "algunos minutos.\n\nPresione el botón de finalizar para obtener el reporte."),
            page);
        text->setWordWrap(true);
        lay->addWidget(text);
        lay->addStretch(1);
    }
    return page;
}

void ReportWizard::Initialize()
{
    const core::SessionState& s = S();
    m_step = 1;
    m_passed06 = false;
    setWindowTitle(QStringLiteral("Marcora"));
    txt_From->setMaxLength(s.settings.IDDigits);
    txt_To->setMaxLength(s.settings.IDDigits);

    m_stored = reports::WizardChoices::read(s.CurrentDivisionId, m_prompter);
    m_exportPages->initialize(m_stored);

    // Departments of the division.
    cbo_Dep->clear();
    QList<catalogs::Department> deps;
    catalogs::Departments(m_prompter, s.CurrentDivisionId).list(deps);
    for (const catalogs::Department& d : deps)
        cbo_Dep->addItem(d.Name, d.ID);
    cbo_Dep->setCurrentIndex(-1);

    // Employee choice, dates.
    txt_From->clear();
    txt_To->clear();
    if (m_stored.struType == 2) {
        opt_Range->setChecked(true);
        txt_From->setText(core::FormatCardNumber(m_stored.empFrom, s.settings));
        txt_To->setText(core::FormatCardNumber(m_stored.empTo, s.settings));
    } else if (m_stored.struType == 3) {
        opt_Dep->setChecked(true);
        cbo_Dep->setCurrentIndex(cbo_Dep->findData(m_stored.empDep.toInt()));
    } else {
        opt_All->setChecked(true);
    }
    updateStructure();
    cal_From->setSelectedDate(m_stored.dateFrom.isValid() ? m_stored.dateFrom : QDate::currentDate());
    cal_To->setSelectedDate(m_stored.dateTo.isValid() ? m_stored.dateTo : QDate::currentDate());

    // The last analysis, as stored: a run that did not complete still shows what it was asked for
    // (an inconsistent record has already been forgotten by the read).
    lbl_LastDate->setText(m_stored.lastMade.isValid() ? longDay(m_stored.lastMade)
                                                      : QStringLiteral("No hay registro"));
    QString emp = QStringLiteral("No hay registro de empleados analizados");
    if (m_stored.struType == 1) {
        emp = QStringLiteral("Todos los empleados");
    } else if (m_stored.struType == 2) {
        emp = QStringLiteral("Empleado ") + core::FormatCardNumber(m_stored.empFrom, s.settings) +
              QStringLiteral(" al ") + core::FormatCardNumber(m_stored.empTo, s.settings);
    } else if (m_stored.struType == 3) {
        const int i = cbo_Dep->findData(m_stored.empDep.toInt());
        emp = QStringLiteral("Departamento: ") + (i >= 0 ? cbo_Dep->itemText(i) : QString());
    }
    lbl_LastEmp->setText(emp);
    lbl_LastFrom->setText(m_stored.dateFrom.isValid() ? shortLongDay(m_stored.dateFrom)
                                                      : QStringLiteral("No hay fecha de inicio"));
    lbl_LastTo->setText(m_stored.dateTo.isValid() ? shortLongDay(m_stored.dateTo)
                                                  : QStringLiteral("No hay fecha de finalización"));

    pg_Punctuality->setFilters(
        reports::PunctualityFilters::read(core::SettingsStore(s.settingsFile), s.CurrentDivisionId));
    pg_Attendance->resetOrder();

    // The stored report, when it can be chosen.
    const reports::CatalogEntry e = reports::ReportCatalog::at(m_stored.report);
    lst_Report->setCurrentRow(e.available ? e.position : -1);
    selectReport(e.available ? e.position : -1);
}

void ReportWizard::selectReport(int position)
{
    const reports::CatalogEntry e = reports::ReportCatalog::at(position);
    const bool usable = e.code != 0 && e.available;
    m_position = usable ? e.position : -1;
    m_code = usable ? e.code : 0;
    m_steps = usable ? e.steps : QStringLiteral("01");
    lbl_Report->setText(usable ? e.label : QStringLiteral("Ninguno"));
    if (m_code == 2070) {
        lbl_From->setText(QStringLiteral("Fecha"));
        cal_To->setVisible(false);
        lbl_To->setVisible(false);
    } else {
        lbl_From->setText(QStringLiteral("Fecha Inicial"));
        cal_To->setVisible(true);
        lbl_To->setVisible(true);
    }
    showStep();
}

QString ReportWizard::currentPage() const
{
    return m_steps.mid((m_step - 1) * 2, 2);
}

void ReportWizard::showStep()
{
    const int total = int(m_steps.size() / 2);
    if (m_code == 0) {
        btn_Next->setEnabled(false);
        btn_Prior->setEnabled(false);
        lbl_Step->clear();
    } else {
        btn_Next->setEnabled(true);
        btn_Prior->setEnabled(m_step > 1);
        btn_Next->setText(m_step == total ? QStringLiteral("&Finalizar") : QStringLiteral("&Siguiente >>"));
        lbl_Step->setText(QStringLiteral("Paso %1 de %2").arg(m_step).arg(total));
    }
    const QString key = currentPage();
    lbl_Heading->setText(pageHeading(key));
    pg_Pages->setCurrentIndex(m_pageIndex.value(key, 0));
}

void ReportWizard::updateStructure()
{
    const QColor face = palette().color(QPalette::Button);
    txt_From->setEnabled(opt_Range->isChecked());
    txt_To->setEnabled(opt_Range->isChecked());
    cbo_Dep->setEnabled(opt_Dep->isChecked());
    for (QWidget* w : {static_cast<QWidget*>(txt_From), static_cast<QWidget*>(txt_To),
                       static_cast<QWidget*>(cbo_Dep)}) {
        QPalette p = w->palette();
        p.setColor(QPalette::Disabled, QPalette::Base, face);
        w->setPalette(p);
    }
}

bool ReportWizard::Validate(const QString& page)
{
    if (!m_exportPages->validate(page))
        return false;
    if (page == QLatin1String("02") && opt_Range->isChecked()) {
        const QString a = txt_From->text().trimmed();
        const QString b = txt_To->text().trimmed();
        auto fail = [this](QLineEdit* f, const QString& text) {
            m_prompter.warning(QStringLiteral("Error: ") + text);
            f->setFocus();
            return false;
        };
        if (a.isEmpty())
            return fail(txt_From, QStringLiteral("Suministre un número para el rango superior."));
        if (b.isEmpty())
            return fail(txt_To, QStringLiteral("Suministre un número para el rango inferior."));
        bool okA = false, okB = false;
        const qint64 na = a.toLongLong(&okA);
        const qint64 nb = b.toLongLong(&okB);
        if (!okA)
            return fail(txt_From, QStringLiteral("Suministre un valor numérico para el rango superior."));
        if (na <= 0)
            return fail(txt_From, QStringLiteral("Suministre un valor válido para el rango superior."));
        if (!okB)
            return fail(txt_To, QStringLiteral("Suministre un valor numérico para el rango inferior."));
        if (nb <= 0)
            return fail(txt_To, QStringLiteral("Suministre un valor válido para el rango inferior."));
        if (na > nb)
            return fail(txt_From, QStringLiteral("En valor de inicio es superior al valor final."));
    }
    if (page == QLatin1String("09") && !pg_Punctuality->Validate())
        return false;
    if (page == QLatin1String("03")) {
        const QDate a = cal_From->selectedDate();
        const QDate b = cal_To->selectedDate();
        if (m_code != 2070 && a > b) {
            m_prompter.warning(QStringLiteral("Error: La fecha final es superior a la fecha inicial."));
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

reports::WizardRequest ReportWizard::request() const
{
    reports::WizardRequest r;
    r.report = m_position;
    r.analyse = m_passed06 && opt_Yes->isChecked();
    r.struType = opt_Range->isChecked() ? 2 : (opt_Dep->isChecked() ? 3 : 1);
    if (r.struType == 2) {
        r.empFrom = storage::Dialect::cardKey(txt_From->text().trimmed());
        r.empTo = storage::Dialect::cardKey(txt_To->text().trimmed());
    }
    if (r.struType == 3)
        r.empDep = cbo_Dep->currentIndex() >= 0 ? QString::number(cbo_Dep->currentData().toInt())
                                                : QStringLiteral("-1");
    r.dateFrom = cal_From->selectedDate();
    r.dateTo = m_code == 2070 ? cal_From->selectedDate() : cal_To->selectedDate();
    r.formatNomina = m_stored.formatNomina;
    r.formatEmployees = m_stored.formatEmployees;
    r.idRep = m_stored.idRep;
    r.valDigit = m_stored.valDigit;
    r.version = m_stored.version;
    m_exportPages->fill(r);
    return r;
}

void ReportWizard::computeRecommendation()
{
    const reports::Recommendation rec = reports::recommend(m_stored, request(), QDate::currentDate());
    lbl_Recommend->setText(QString(rec.text).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    opt_No->setEnabled(rec.noEnabled);
    if (rec.noSelected)
        opt_No->setChecked(true);
    else
        opt_Yes->setChecked(true);
}

void ReportWizard::btn_NextClick()
{
    if (m_code == 0)
        return;
    const QString leaving = currentPage();
    if (!Validate(leaving))
        return;
    if (leaving == QLatin1String("06"))
        m_passed06 = true;
    const int total = int(m_steps.size() / 2);
    ++m_step;
    if (m_step > total) {
        m_step = total;
        Finish();
        return;
    }
    if (currentPage() == QLatin1String("06"))
        computeRecommendation();
    showStep();
}

void ReportWizard::btn_PriorClick()
{
    if (m_step <= 1)
        return;
    if (currentPage() == QLatin1String("06"))
        m_passed06 = false;
    --m_step;
    showStep();
}

void ReportWizard::Finish()
{
    core::SessionState& s = S();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const reports::WizardRequest r = request();
    reports::storeWizardChoices(s.CurrentDivisionId, r, m_stored.completed, QDate::currentDate(), m_prompter);
    reports::ReportOptions opt;
    opt.swipeOption = pg_Swipe->option();
    opt.attendanceFilter = pg_Attendance->filter();
    opt.attendanceOrder = pg_Attendance->order();
    opt.punctuality = pg_Punctuality->filters();
    if (m_code == 4000 || m_code == 4010)
        opt.punctuality.write(core::SettingsStore(s.settingsFile), s.CurrentDivisionId, &m_prompter);
    hide();

    reports::ReportSelection sel;
    sel.division = s.CurrentDivisionId;
    if (r.struType == 3) {
        sel.department = r.empDep;
        sel.departmentName = cbo_Dep->currentIndex() >= 0 ? cbo_Dep->currentText() : QString();
    } else if (r.struType == 2) {
        sel.firstCard = r.empFrom;
        sel.lastCard = r.empTo;
    }
    sel.firstDate = r.dateFrom;
    sel.lastDate = r.dateTo;

    if (r.analyse) {
        QApplication::restoreOverrideCursor();
        AnalyzeWindow an(s.settings, sel.toAnalysis(), m_prompter, parentWidget());
        if (!an.prepare())
            return;
        if (!s.settings.AnalisisDet) {
            if (QScreen* scr = an.screen())
                an.move(scr->availableGeometry().center() - QPoint(an.width() / 2, an.height() / 2));
        }
        an.exec();
        if (!an.Completed())
            return;
        QApplication::setOverrideCursor(Qt::WaitCursor);
    }
    reports::storeCompleted(s.CurrentDivisionId, m_prompter);

    reports::ReportData data(s.settings, m_prompter);
    data.loadDivision(sel);
    m_selection = sel;
    ShowWaitWindow(parentWidget());
    if (m_code == 1000) {
        CardViewer* viewer =
            CardViewer::open(s, sel, r.idRep != 2, r.valDigit, r.version, m_prompter, parentWidget());
        QApplication::restoreOverrideCursor();
        if (viewer)
            emit previewOpened(viewer);
        return;
    }
    if (ExportPages::handles(m_code)) {
        m_exportPages->dispatch(m_code, sel, parentWidget());
        QApplication::restoreOverrideCursor();
        return;
    }
    // The preview opens with the first page and fills while the rest is built.
    reports::ReportGenerator gen(s, m_prompter);
    PreviewWindow* preview = PreviewWindow::build(
        [&](const PreviewWindow::PageHook& hook) {
            gen.setOnPage(hook);
            return gen.generate(m_code, sel, opt);
        },
        m_prompter, parentWidget(), [this](PreviewWindow* p) { emit previewOpened(p); });
    if (!preview)
        CloseWaitWindow();
    QApplication::restoreOverrideCursor();
}

} // namespace marcora::ui
