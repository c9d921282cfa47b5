/*
 * Attendance dashboard window. The filters (date range, period buttons, department) drive
 * reload(), which checks the range, asks AttendanceDashboard for a DashboardData and keeps it in
 * m_data; the three draw methods and fillRank then rebuild the charts and ranking grids from
 * m_data alone. install() replaces a chart whole on every draw, so switching the measure redraws
 * the lateness chart without reading again. Activating a ranking row emits dayExplanationRequested
 * with the card, last day and name stored in that row. Each chart's save button writes it as PNG
 * or PDF through an OutputFile that is committed only when writing succeeded.
 */
#include "dashboardwindow.h"

#include "catalogs/departments.h"
#include "core/cardnumbers.h"
#include "core/prompter.h"
#include "core/sessionstate.h"
#include "core/timehelpers.h"
#include "core/userfiles.h"
#include "ui/widgets/datefield.h"
#include "ui/widgets/filechooser.h"
#include "ui/widgets/titlelabel.h"

#include <QApplication>
#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPainter>
#include <QPdfWriter>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedBarSeries>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <QValueAxis>

#include <cmath>

namespace marcora::ui {

namespace {

// reload refuses from.daysTo(to) >= 366: ends 365 days apart pass, 366 apart are refused, so a
// period covers at most 366 days counted inclusively.
constexpr int kMaxDays = 366;

// The border is drawn 20 % darker than the fill.
QBarSet* barSet(const QString& label, const QColor& colour)
{
    auto* set = new QBarSet(label);
    set->setColor(colour);
    set->setBorderColor(colour.darker(120));
    return set;
}

// A fresh chart on `view` with its series and two axes; the old chart goes with its series.
void install(QChartView* view, const QString& title, QAbstractBarSeries* series,
             const QStringList& categories, const QString& valueTitle,
             const QString& categoryTitle = QString())
{
    // The chart becomes the view's through setChart; the view does not delete the chart it
    // replaces, so the old one is deleted explicitly at the end.
    auto* chart = new QChart;
    chart->setTitle(title);
    chart->addSeries(series);
    chart->setAnimationOptions(QChart::NoAnimation);
    chart->legend()->setAlignment(Qt::AlignBottom);
    chart->setMargins(QMargins(4, 4, 4, 4));
    chart->setBackgroundRoundness(0);
    auto* x = new QBarCategoryAxis;
    x->append(categories);
    x->setTitleText(categoryTitle);
    // A month of days leaves each label little room: a smaller type keeps "01" whole instead of
    // cut to "0…" (standing them upright only trades the width for the axis's height).
    if (categories.size() > 12) {
        QFont small = x->labelsFont();
        small.setPointSizeF(small.pointSizeF() * 0.75);
        x->setLabelsFont(small);
    }
    chart->addAxis(x, Qt::AlignBottom);
    series->attachAxis(x);
    auto* y = new QValueAxis;
    y->setLabelFormat(QStringLiteral("%.0f"));
    y->setTitleText(valueTitle);
    chart->addAxis(y, Qt::AlignLeft);
    series->attachAxis(y);
    // Whole numbers on the value axis, and room above the highest bar.
    qreal top = 0;
    if (auto* stacked = qobject_cast<QStackedBarSeries*>(series)) {
        for (int i = 0; i < categories.size(); ++i) {
            qreal sum = 0;
            for (QBarSet* s : stacked->barSets())
                sum += s->at(i);
            top = qMax(top, sum);
        }
    } else {
        for (QBarSet* s : series->barSets())
            for (int i = 0; i < s->count(); ++i)
                top = qMax(top, s->at(i));
    }
    // Nice numbers put ticks at halves for small counts, which print as repeated integers; there
    // one tick per unit instead.
    if (top < 10) {
        // With a top of 3.4 this gives units 4, a range of 0 to 4 and 5 ticks at 0, 1, 2, 3, 4;
        // with no data (top 0) the range is 0 to 1 with two ticks.
        const int units = int(std::floor(top)) + 1;
        y->setRange(0, units);
        y->setTickCount(units + 1);
    } else {
        // From 10 upward applyNiceNumbers rounds the range and picks the ticks.
        y->setRange(0, top);
        y->applyNiceNumbers();
    }
    QChart* old = view->chart();
    view->setChart(chart);
    delete old;
}

QString hoursAndMinutes(qint64 minutes)
{
    // Minutes become h:mm with the minutes padded to two digits: 125 gives "2:05".
    return QStringLiteral("%1:%2").arg(minutes / 60).arg(minutes % 60, 2, 10, QLatin1Char('0'));
}

} // namespace

DashboardWindow::DashboardWindow(core::Prompter& prompter, QWidget* parent)
    : QWidget(parent, Qt::Window), m_prompter(prompter)
{
    setObjectName(QStringLiteral("frm_Tablero"));
    setWindowTitle(QStringLiteral("Marcora"));

    m_from = new DateField(QDate::currentDate(), this);
    m_from->setObjectName(QStringLiteral("dtp_From"));
    m_to = new DateField(QDate::currentDate(), this);
    m_to->setObjectName(QStringLiteral("dtp_To"));
    auto* periods = new PeriodButtons(m_from, m_to, this);
    // A period is a complete choice: it reads at once, where typed dates wait for "Actualizar".
    connect(periods, &PeriodButtons::periodChosen, this, [this] { reload(); });
    m_department = new QComboBox(this);
    m_department->setObjectName(QStringLiteral("cbo_Dep"));
    // The combo is kept wide enough for 24 characters, whatever the department names are.
    m_department->setMinimumContentsLength(24);
    m_department->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    auto* refresh = new QPushButton(QStringLiteral("&Actualizar"), this);
    refresh->setObjectName(QStringLiteral("btn_Actualizar"));
    refresh->setToolTip(QStringLiteral("Lee de nuevo los días analizados del periodo."));
    refresh->setDefault(true);
    auto* close = new QPushButton(QStringLiteral("&Cerrar"), this);
    close->setObjectName(QStringLiteral("btn_Close"));
    close->setToolTip(QStringLiteral("Cierra esta ventana."));
    connect(refresh, &QPushButton::clicked, this, &DashboardWindow::reload);
    connect(close, &QPushButton::clicked, this, &QWidget::close);

    auto* filters = new QHBoxLayout;
    filters->addWidget(new QLabel(QStringLiteral("Periodo del"), this));
    filters->addWidget(m_from);
    filters->addWidget(new QLabel(QStringLiteral("al"), this));
    filters->addWidget(m_to);
    filters->addSpacing(16);
    auto* depLabel = new QLabel(QStringLiteral("&Departamento:"), this);
    depLabel->setBuddy(m_department);
    filters->addWidget(depLabel);
    filters->addWidget(m_department);
    filters->addWidget(refresh);
    filters->addStretch();
    filters->addWidget(close);

    m_notice = new QLabel(this);
    m_notice->setObjectName(QStringLiteral("lbl_Aviso"));
    m_notice->setText(QStringLiteral("No hay días analizados en el periodo para la selección."));
    m_notice->setStyleSheet(QStringLiteral("color: #a04000; font-weight: bold"));
    m_notice->hide();

    m_measure = new QComboBox(this);
    m_measure->setObjectName(QStringLiteral("cbo_Medida"));
    m_measure->addItems(
        {QStringLiteral("Minutos de retardo"), QStringLiteral("Minutos de salida anticipada")});
    // Changing the measure only redraws from m_data; nothing is read again.
    connect(m_measure, &QComboBox::currentIndexChanged, this, [this] { drawLateness(); });

    m_absences = rankGrid("grd_Faltas", QStringLiteral("Faltas"));
    m_late = rankGrid("grd_Retardos", QStringLiteral("Retardo (h:mm)"));
    auto rankBox = [this](const QString& title, QTableWidget* grid) {
        auto* box = new QGroupBox(title, this);
        auto* l = new QVBoxLayout(box);
        l->addWidget(grid);
        return box;
    };

    // Charts and lists scroll together when the screen is shorter than they want.
    auto* content = new QWidget;
    auto* grid = new QGridLayout(content);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->addWidget(chartBox(QStringLiteral("Asistencia por día"), Chart::Attendance, m_attendance), 0, 0, 1,
                    2);
    grid->addWidget(chartBox(QStringLiteral("Retardos y salidas anticipadas por departamento"),
                             Chart::Lateness, m_lateness, m_measure),
                    1, 0);
    grid->addWidget(chartBox(QStringLiteral("Tiempo extra por semana"), Chart::Overtime, m_overtime), 1, 1);
    grid->addWidget(rankBox(QStringLiteral("Empleados con más faltas injustificadas"), m_absences), 2, 0);
    grid->addWidget(rankBox(QStringLiteral("Empleados con más tiempo de retardo"), m_late), 2, 1);
    // The two chart rows get 4 parts of the height each and the ranking row 3.
    grid->setRowStretch(0, 4);
    grid->setRowStretch(1, 4);
    grid->setRowStretch(2, 3);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new TitleLabel(QStringLiteral(" Tablero de Asistencia"), this));
    layout->addLayout(filters);
    layout->addWidget(periods);
    layout->addWidget(m_notice);
    auto* scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("pnl_Graficas"));
    scroll->setWidget(content);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    layout->addWidget(scroll, 1);

    resize(1180, 720);

    // Departments and the default period are set before the department signal is connected, so
    // filling them starts no read; a single explicit reload follows.
    fillDepartments();
    const auto [from, to] = reports::AttendanceDashboard(m_prompter)
                                .defaultPeriod(core::session().CurrentDivisionId, QDate::currentDate());
    setPeriod(from, to);
    // The department filter applies at once; dates wait for "Actualizar" so typing one is not a read.
    connect(m_department, &QComboBox::currentIndexChanged, this, [this] { reload(); });
    reload();
}

QWidget* DashboardWindow::chartBox(const QString& title, Chart chart, QChartView*& view, QWidget* extra)
{
    // These arrays are indexed by int(chart), so their order must follow the values of the Chart
    // enumerators.
    static const char* const kViewNames[] = {"chv_Asistencia", "chv_Retardos", "chv_Extra"};
    static const char* const kSaveNames[] = {"btn_GuardarAsistencia", "btn_GuardarRetardos",
                                             "btn_GuardarExtra"};
    // One Alt+letter for each chart's button.
    static const char* const kSaveTexts[] = {"Guardar a&sistencia...", "Guardar &retardos...",
                                             "Guardar tiempo e&xtra..."};
    const int i = int(chart);
    auto* box = new QGroupBox(title, this);
    // The new view is stored through the reference into the caller's member (m_attendance and the
    // others), which is null until chartBox runs.
    view = new QChartView(box);
    view->setObjectName(QLatin1String(kViewNames[i]));
    view->setRenderHint(QPainter::Antialiasing);
    view->setMinimumHeight(250);
    auto* save = new QToolButton(box);
    save->setObjectName(QLatin1String(kSaveNames[i]));
    save->setText(QString::fromUtf8(kSaveTexts[i]));
    save->setToolTip(QStringLiteral("Guarda la gráfica como imagen PNG o documento PDF."));
    connect(save, &QToolButton::clicked, this, [this, chart] { saveClicked(chart); });
    auto* top = new QHBoxLayout;
    if (extra)
        top->addWidget(extra);
    top->addStretch();
    top->addWidget(save);
    auto* l = new QVBoxLayout(box);
    l->addLayout(top);
    l->addWidget(view, 1);
    return box;
}

QTableWidget* DashboardWindow::rankGrid(const char* name, const QString& valueHeader)
{
    // Five columns. Column 0 keeps the unformatted card and column 4 the date in Qt::UserRole;
    // rankDoubleClicked reads them from there.
    auto* g = new QTableWidget(0, 5, this);
    g->setObjectName(QLatin1String(name));
    g->setHorizontalHeaderLabels({QStringLiteral("Tarjeta"), QStringLiteral("Nombre"),
                                  QStringLiteral("Departamento"), valueHeader, QStringLiteral("Último día")});
    g->setEditTriggers(QAbstractItemView::NoEditTriggers);
    g->setSelectionBehavior(QAbstractItemView::SelectRows);
    g->setSelectionMode(QAbstractItemView::SingleSelection);
    g->verticalHeader()->hide();
    g->verticalHeader()->setDefaultSectionSize(g->fontMetrics().height() + 6);
    g->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    g->setToolTip(QStringLiteral("Doble clic: explicación del último día del empleado."));
    // The minimum height fits five rows plus the header and a small margin.
    g->setMinimumHeight(g->verticalHeader()->defaultSectionSize() * 5 +
                        g->horizontalHeader()->sizeHint().height() + 4);
    // Activation is the double click, and Enter on the selected row.
    connect(g, &QTableWidget::cellActivated, this, [this, g](int row) { rankDoubleClicked(g, row); });
    return g;
}

void DashboardWindow::fillDepartments()
{
    // The blocker keeps clear() and the refill from emitting currentIndexChanged, which would
    // start reloads.
    const QSignalBlocker block(m_department);
    m_department->clear();
    // The item data "*" means every department and "-" means those without one; reload maps these,
    // and any other data is read as a department ID.
    m_department->addItem(QStringLiteral("Todos los departamentos"), QStringLiteral("*"));
    QList<catalogs::Department> list;
    // If the list cannot be read, only the two fixed entries remain.
    if (catalogs::Departments(m_prompter, core::session().CurrentDivisionId).list(list))
        for (const catalogs::Department& d : std::as_const(list))
            m_department->addItem(d.Name, d.ID);
    m_department->addItem(reports::AttendanceDashboard::withoutDepartmentName(), QStringLiteral("-"));
}

void DashboardWindow::setPeriod(const QDate& from, const QDate& to)
{
    m_from->setDate(from);
    m_to->setDate(to);
}

bool DashboardWindow::reload()
{
    const QDate from = m_from->date();
    const QDate to = m_to->date();
    if (from > to) {
        m_prompter.warning(QStringLiteral("Error: La fecha inicial es posterior a la fecha final."));
        m_from->setFocus();
        return false;
    }
    if (from.daysTo(to) >= kMaxDays) {
        m_prompter.warning(QStringLiteral("Error: El periodo no puede pasar de un año."));
        m_to->setFocus();
        return false;
    }
    reports::DashboardScope scope;
    scope.division = core::session().CurrentDivisionId;
    scope.from = from;
    scope.to = to;
    const QVariant dep = m_department->currentData();
    // If there is no current item, the data is invalid and scope.department keeps its default.
    if (dep == QVariant(QStringLiteral("-")))
        scope.department = reports::DepartmentFilter::without();
    else if (dep.isValid() && dep != QVariant(QStringLiteral("*")))
        scope.department = reports::DepartmentFilter::one(dep.toInt());

    // The cursor is restored before the result is checked, so it also returns to normal on
    // failure; a failed load keeps the previous m_data and charts.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const std::optional<reports::DashboardData> data = reports::AttendanceDashboard(m_prompter).load(scope);
    QApplication::restoreOverrideCursor();
    if (!data)
        return false;
    m_data = *data;
    // The notice shows when the loaded period has no analysed days; the charts are still redrawn.
    m_notice->setVisible(!m_data.hasDays());
    drawAttendance();
    drawLateness();
    drawOvertime();
    fillRank(m_absences, m_data.topAbsences, false);
    fillRank(m_late, m_data.topLate, true);
    return true;
}

// If the period starts on a Wednesday, the first week's Monday falls before it and the week is
// labelled with that Wednesday. It reads m_data, so it must be called after the data is loaded.
QString DashboardWindow::weekLabel(const QDate& monday) const
{
    // A week is named by its first day inside the period (the first may begin before it).
    return qMax(monday, m_data.from).toString(QStringLiteral("dd/MM"));
}

void DashboardWindow::drawAttendance()
{
    // count is a pointer to one counter of a Day; each part becomes one bar set reading that
    // counter from every day.
    struct Part
    {
        const char* label;
        QColor colour;
        int reports::DashboardData::Day::*count;
    };
    const Part parts[] = {
        {"Trabajado", QColor(0x2e, 0x8b, 0x57), &reports::DashboardData::Day::worked},
        {"Permiso", QColor(0x34, 0x7a, 0xc4), &reports::DashboardData::Day::permit},
        {"Falta justificada", QColor(0xe0, 0xa4, 0x1b), &reports::DashboardData::Day::justified},
        {"Falta injustificada", QColor(0xc0, 0x39, 0x2b), &reports::DashboardData::Day::unjustified},
        {"Descanso", QColor(0xa6, 0xac, 0xaf), &reports::DashboardData::Day::rest},
        {"Sin calcular", QColor(0x8e, 0x6c, 0xb0), &reports::DashboardData::Day::notCalculated},
    };
    // Labels show only the day ("dd") when the period lies within one month of one year, otherwise
    // "dd/MM".
    const bool oneMonth = m_data.from.year() == m_data.to.year() && m_data.from.month() == m_data.to.month();
    QStringList categories;
    for (const auto& d : std::as_const(m_data.days))
        categories << d.date.toString(oneMonth ? QStringLiteral("dd") : QStringLiteral("dd/MM"));
    auto* series = new QStackedBarSeries;
    for (const Part& p : parts) {
        QBarSet* set = barSet(QString::fromUtf8(p.label), p.colour);
        // One value per day in m_data.days order, the same order as the categories.
        for (const auto& d : std::as_const(m_data.days))
            *set << d.*(p.count);
        series->append(set);
    }
    series->setBarWidth(0.8);
    install(m_attendance,
            QStringLiteral("Empleados por día del ") + m_data.from.toString(QStringLiteral("dd/MM/yyyy")) +
                QStringLiteral(" al ") + m_data.to.toString(QStringLiteral("dd/MM/yyyy")),
            series, categories, QStringLiteral("Empleados"));
}

void DashboardWindow::drawLateness()
{
    // Index 1 is "Minutos de salida anticipada"; any other index shows lateness.
    const bool early = m_measure->currentIndex() == 1;
    static const QColor kPalette[] = {QColor(0xc0, 0x39, 0x2b), QColor(0x29, 0x80, 0xb9),
                                      QColor(0x27, 0xae, 0x60), QColor(0x8e, 0x44, 0xad),
                                      QColor(0xd3, 0x54, 0x00), QColor(0x16, 0xa0, 0x85),
                                      QColor(0x2c, 0x3e, 0x50), QColor(0xf3, 0x9c, 0x12)};
    QStringList categories;
    for (const QDate& w : std::as_const(m_data.weeks))
        categories << weekLabel(w);
    auto* series = new QBarSeries;
    int i = 0;
    for (const auto& dep : std::as_const(m_data.departments)) {
        // Colours cycle through the eight in the palette, so the ninth department gets the first
        // colour again.
        QBarSet* set = barSet(dep.name, kPalette[i++ % std::size(kPalette)]);
        // Each department's values are taken in order, one per week category.
        for (qint64 v : early ? dep.earlyMinutes : dep.lateMinutes)
            *set << qreal(v);
        series->append(set);
    }
    install(m_lateness,
            early ? QStringLiteral("Minutos de salida anticipada por semana")
                  : QStringLiteral("Minutos de retardo por semana"),
            series, categories, QStringLiteral("Minutos"), QStringLiteral("Semana del"));
}

void DashboardWindow::drawOvertime()
{
    QStringList categories;
    for (const QDate& w : std::as_const(m_data.weeks))
        categories << weekLabel(w);
    QBarSet* made = barSet(QStringLiteral("Hecho"), QColor(0xe6, 0x7e, 0x22));
    QBarSet* authorised = barSet(QStringLiteral("Autorizado"), QColor(0x27, 0xae, 0x60));
    // value(i) gives 0 when a list is shorter than weeks; minutes become hours, so 90 shows as
    // 1.5.
    for (int i = 0; i < m_data.weeks.size(); ++i) {
        *made << m_data.extraMadeMinutes.value(i) / 60.0;
        *authorised << m_data.extraAutMinutes.value(i) / 60.0;
    }
    auto* series = new QBarSeries;
    series->append(made);
    series->append(authorised);
    install(m_overtime, QStringLiteral("Horas de tiempo extra por semana"), series, categories,
            QStringLiteral("Horas"), QStringLiteral("Semana del"));
}

void DashboardWindow::fillRank(QTableWidget* grid, const QList<reports::EmployeeRank>& rows, bool minutes)
{
    // The grid is emptied and refilled in the order of rows.
    grid->setRowCount(0);
    for (const reports::EmployeeRank& r : rows) {
        const int row = grid->rowCount();
        grid->insertRow(row);
        // The card is displayed formatted by the session settings, and the raw card is kept in
        // UserRole for the explanation request.
        auto* card = new QTableWidgetItem(core::FormatCardNumber(r.card, core::session().settings));
        card->setData(Qt::UserRole, r.card);
        // Minutes show as h:mm; counts show as plain numbers.
        auto* value = new QTableWidgetItem(minutes ? hoursAndMinutes(r.value) : QString::number(r.value));
        value->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        auto* last = new QTableWidgetItem(core::FormatShortDate(r.lastDay));
        last->setData(Qt::UserRole, r.lastDay);
        grid->setItem(row, 0, card);
        grid->setItem(row, 1, new QTableWidgetItem(r.fullName));
        grid->setItem(row, 2, new QTableWidgetItem(r.department));
        grid->setItem(row, 3, value);
        grid->setItem(row, 4, last);
    }
    // Card, value and date columns fit their contents; the name column stretches to fill the rest.
    grid->resizeColumnToContents(0);
    grid->resizeColumnToContents(3);
    grid->resizeColumnToContents(4);
}

void DashboardWindow::rankDoubleClicked(QTableWidget* grid, int row)
{
    // Rows outside the grid are ignored.
    if (row < 0 || row >= grid->rowCount())
        return;
    const QString card = grid->item(row, 0)->data(Qt::UserRole).toString();
    const QDate day = grid->item(row, 4)->data(Qt::UserRole).toDate();
    emit dayExplanationRequested(card, day, grid->item(row, 1)->text());
}

// Overtime, and any other value, gives m_overtime.
QChartView* DashboardWindow::viewOf(Chart chart) const
{
    switch (chart) {
    case Chart::Attendance:
        return m_attendance;
    case Chart::Lateness:
        return m_lateness;
    case Chart::Overtime:
        break;
    }
    return m_overtime;
}

void DashboardWindow::saveClicked(Chart chart)
{
    const QStringList filters{QStringLiteral("Imagen PNG (*.png)"), QStringLiteral("Documento PDF (*.pdf)")};
    const QString name = FileChooser::saveFile(this, QStringLiteral("Marcora"), QStringLiteral("graficas"),
                                               QString(), filters);
    if (!name.isEmpty())
        saveChart(chart, name);
}

bool DashboardWindow::saveChart(Chart chart, const QString& fileName)
{
    QChartView* view = viewOf(chart);
    QString name = fileName;
    // The suffix check ignores case. A name without a dot gets ".png"; a name with another
    // extension, such as "a.jpg", is kept and receives PNG data.
    const bool pdf = QFileInfo(name).suffix().compare(QLatin1String("pdf"), Qt::CaseInsensitive) == 0;
    if (!pdf && !QFileInfo(name).fileName().contains(QLatin1Char('.')))
        name += QStringLiteral(".png");
    // Written beside the target and renamed over it at the end: a failure leaves the old file.
    core::OutputFile out(name);
    QString error;
    if (!out.create(error)) {
        m_prompter.error(QStringLiteral("Error: ") + error);
        return false;
    }
    if (pdf) {
        QPdfWriter writer(&out);
        writer.setCreator(QStringLiteral("Marcora"));
        writer.setTitle(view->chart()->title());
        // Letter size, landscape, with 36-point margins on every side.
        writer.setPageLayout(
            QPageLayout(QPageSize(QPageSize::Letter), QPageLayout::Landscape, QMarginsF(36, 36, 36, 36)));
        QPainter p;
        if (!p.begin(&writer)) {
            error = QStringLiteral("No es posible escribir el archivo ") + name;
        } else {
            // Vector output of the scene, kept in the proportions shown on screen.
            const QRectF page(0, 0, writer.width(), writer.height());
            const QSizeF shown = view->viewport()->size();
            // The shown viewport is scaled into the page keeping its proportions: 800×400 onto a
            // 1000×700 area becomes 1000×500.
            QSizeF size = shown.scaled(page.size(), Qt::KeepAspectRatio);
            view->render(&p, QRectF(page.topLeft(), size), view->viewport()->rect());
            p.end();
        }
    } else {
        // The PNG is the view grabbed at its size on screen.
        const QPixmap image = view->grab();
        if (!image.save(&out, "PNG"))
            error = QStringLiteral("No es posible escribir el archivo ") + name;
    }
    // Commit runs only if writing succeeded; it can itself set error, and then the output is
    // discarded as well.
    if (error.isEmpty())
        out.commit(error);
    if (!error.isEmpty()) {
        out.discard();
        m_prompter.error(QStringLiteral("Error: ") + error);
        return false;
    }
    return true;
}

} // namespace marcora::ui
