#include "schedulenormaleditor.h"

#include "catalogs/schedules.h"
#include "scheduleeditorbits.h"
#include "ui/widgets/storedtext.h"
#include "ui/widgets/titlelabel.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace marcora::ui {

using catalogs::NormalScheduleForm;
using catalogs::ScheduleProblem;
using namespace schedulebits;

namespace {

const char* const kDayCaptions[] = {"&Lunes",   "&Martes", "M&iércoles", "&Jueves",
                                    "&Viernes", "&Sábado", "&Domingo"};
const char* const kOpcCaptions[] = {"Opc. Lun.", "Opc. Mar.", "Opc. Mié.", "Opc. Jue.",
                                    "Opc. Vie.", "Opc. Sáb.", "Opc. Dom."};

QLabel* header(const QString& text, QWidget* parent)
{
    auto* l = new QLabel(text, parent);
    QFont f = l->font();
    f.setBold(true);
    l->setFont(f);
    return l;
}

// A tolerance row: caption, two-character box, "min.".
QLineEdit* toleranceRow(QGridLayout* grid, int row, const QString& caption, const QString& name,
                        QWidget* parent)
{
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(name);
    edit->setMaxLength(2);
    edit->setFixedWidth(edit->fontMetrics().horizontalAdvance(QStringLiteral("000")) + 14);
    auto* label = new QLabel(caption, parent);
    label->setBuddy(edit);
    grid->addWidget(label, row, 0);
    grid->addWidget(edit, row, 1);
    grid->addWidget(new QLabel(QStringLiteral("min."), parent), row, 2);
    return edit;
}

} // namespace

ScheduleNormalEditor::ScheduleNormalEditor(core::Prompter& prompter, int id, QWidget* parent)
    : ScheduleEditorBase(prompter, id, parent)
{
    setObjectName(QStringLiteral("frm_Habil1"));

    m_name = new QLineEdit(this);
    m_name->setObjectName(QStringLiteral("txt_Name"));
    m_name->setMaxLength(catalogs::Schedules::kNameMax);
    auto* nameLabel = new QLabel(QStringLiteral("N&ombre Corto:"), this);
    nameLabel->setBuddy(m_name);
    m_meal = new QCheckBox(QStringLiteral("Incluye hora de &comida"), this);
    m_meal->setObjectName(QStringLiteral("chk_Meal"));
    auto* top = new QHBoxLayout;
    top->addWidget(nameLabel);
    top->addWidget(m_name, 1);
    top->addSpacing(16);
    top->addWidget(m_meal);

    // The week: one row per day.
    auto* week = new QGridLayout;
    week->setHorizontalSpacing(8);
    week->addWidget(header(QStringLiteral("Día"), this), 0, 0);
    week->addWidget(header(QStringLiteral("Entrada:"), this), 0, 1);
    week->addWidget(header(QStringLiteral("Salida:"), this), 0, 2);
    week->addWidget(header(QStringLiteral("Comida"), this), 0, 3, 1, 2, Qt::AlignHCenter);
    week->addWidget(header(QStringLiteral("Opcional"), this), 0, 5);
    week->addWidget(header(QStringLiteral("Por Hrs:"), this), 0, 6);
    week->addWidget(header(QStringLiteral("Salida"), this), 1, 3);
    week->addWidget(header(QStringLiteral("Regreso"), this), 1, 4);
    for (int i = 0; i < 7; ++i) {
        const QString p = catalogs::schedule::dayPrefix(i);
        DayRow& d = m_days[size_t(i)];
        d.day = new QCheckBox(QString::fromUtf8(kDayCaptions[i]), this);
        d.day->setObjectName(QStringLiteral("chk_") + p + QStringLiteral("W"));
        d.entry = timeEdit(this, QStringLiteral("txt_") + p + QStringLiteral("E"), timeHint());
        d.exit = timeEdit(this, QStringLiteral("txt_") + p + QStringLiteral("S"), timeHint());
        d.mealOut = timeEdit(this, QStringLiteral("txt_") + p + QStringLiteral("MS"), timeHint(true));
        d.mealIn = timeEdit(this, QStringLiteral("txt_") + p + QStringLiteral("ME"), timeHint(true));
        d.opc = new QCheckBox(QString::fromUtf8(kOpcCaptions[i]), this);
        d.opc->setObjectName(QStringLiteral("chk_") + p + QStringLiteral("Opc"));
        d.opc->setToolTip(
            QStringLiteral("Día considerado como opcional laborable. Si no es laborado no marcará falta."));
        d.hor = new QCheckBox(QStringLiteral("Hrs:"), this);
        d.hor->setObjectName(QStringLiteral("chk_") + p + QStringLiteral("Hor"));
        const int row = i + 2;
        week->addWidget(d.day, row, 0);
        week->addWidget(d.entry, row, 1);
        week->addWidget(d.exit, row, 2);
        week->addWidget(d.mealOut, row, 3);
        week->addWidget(d.mealIn, row, 4);
        week->addWidget(d.opc, row, 5);
        week->addWidget(d.hor, row, 6);
        connect(d.day, &QCheckBox::toggled, this, &ScheduleNormalEditor::updateEnabling);
        connect(d.hor, &QCheckBox::toggled, this, &ScheduleNormalEditor::updateEnabling);
    }
    connect(m_meal, &QCheckBox::toggled, this, &ScheduleNormalEditor::updateEnabling);
    auto* fill = new QPushButton(QStringLiteral("&Llenar"), this);
    fill->setObjectName(QStringLiteral("btn_Fill"));
    fill->setToolTip(
        QStringLiteral("Presione para llenar rápidamente el resto de los días hábiles con datos del Lunes."));
    connect(fill, &QPushButton::clicked, this, &ScheduleNormalEditor::btn_FillClick);
    week->addWidget(fill, 9, 0, 1, 2, Qt::AlignLeft);
    auto* weekBox = new QGroupBox(this);
    weekBox->setLayout(week);

    // The options.
    m_tabs = new QTabWidget(this);
    m_tabs->setObjectName(QStringLiteral("tab_Options"));
    auto* tolPage = new QWidget(m_tabs);
    auto* tolGrid = new QGridLayout(tolPage);
    m_tol = toleranceRow(tolGrid, 0, QStringLiteral("Ti&empo de tolerancia de entrada:"),
                         QStringLiteral("txt_Tol"), tolPage);
    m_mealTol = toleranceRow(tolGrid, 1, QStringLiteral("Ti&empo de tolerancia de regreso de comida:"),
                             QStringLiteral("txt_MTol"), tolPage);
    tolGrid->setColumnStretch(3, 1);
    tolGrid->setRowStretch(2, 1);
    m_tabs->addTab(tolPage, QStringLiteral("Tolerancia"));
    auto page = [&](QGroupBox* box, const QString& title) {
        auto* w = new QWidget(m_tabs);
        auto* l = new QVBoxLayout(w);
        l->addWidget(box);
        m_tabs->addTab(w, title);
    };
    page(optionGroup(this, QStringLiteral(" Cuando no se tome comida "), QStringLiteral("opt_MissRE"),
                     {{1, QStringLiteral("Descontarlo si no hay tiempo extra en comida autorizado"), {}},
                      {3, QStringLiteral("Reportar su ausencia y no hacer cálculo para el día"), {}}},
                     m_missRE),
         QStringLiteral("Comida"));
    page(optionGroup(this, QStringLiteral(" Cuando no exista el número de eventos necesarios: "),
                     QStringLiteral("opt_MissES"),
                     {{1, QStringLiteral("Marcar el día como no laborado"), {}},
                      {2, QStringLiteral("Reportar su estado y NO calcular"), {}},
                      {3, QStringLiteral("Marcar el día como laborado"), {}}},
                     m_missES),
         QStringLiteral("Eventos Insuficientes"));
    page(optionGroup(this, QStringLiteral(" Cuando existan más eventos de los necesarios: "),
                     QStringLiteral("opt_MissEX"),
                     {{1, QStringLiteral("Marcar el día como no laborado"), {}},
                      {2, QStringLiteral("Reportar su estado y NO calcular"), {}},
                      {3, QStringLiteral("Marcar el día como laborado"), {}},
                      {4, QStringLiteral("Usar el primer y último evento y calcular"), {}}},
                     m_missEX),
         QStringLiteral("Eventos Excesivos"));
    page(optionGroup(this, QStringLiteral(" Cuando falte un evento de entrada/salida: "),
                     QStringLiteral("opt_MissHR"),
                     {{1, QStringLiteral("Calcular con pares de eventos"), {}},
                      {2, QStringLiteral("Marcar el día como no laborado"), {}},
                      {3, QStringLiteral("Reportar su ausencia NO calcular"), {}}},
                     m_missHR),
         QStringLiteral("Por Horas"));
    connect(m_missRE, &QButtonGroup::idClicked, this, &ScheduleNormalEditor::applyMealOptionRule);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new TitleLabel(QStringLiteral("Jornada de Trabajo Estándar"), this));
    layout->addLayout(top);
    layout->addWidget(weekBox);
    layout->addWidget(m_tabs);
    layout->addLayout(buttonRow(QStringLiteral("&Aceptar")));

    setForm(isAdding() ? NormalScheduleForm::defaults() : NormalScheduleForm::fromRecord(loaded()));
    m_tabs->setCurrentIndex(0);
}

NormalScheduleForm ScheduleNormalEditor::form() const
{
    NormalScheduleForm f;
    f.name = m_name->text();
    f.meal = m_meal->isChecked();
    f.tolerance = m_tol->text();
    f.mealTolerance = m_mealTol->text();
    f.missES = m_missES->checkedId();
    f.missEX = m_missEX->checkedId();
    f.missRE = m_missRE->checkedId();
    f.missHR = m_missHR->checkedId();
    for (int i = 0; i < 7; ++i) {
        const DayRow& r = m_days[size_t(i)];
        NormalScheduleForm::Day& d = f.days[size_t(i)];
        d.checked = r.day->isChecked();
        d.hor = r.hor->isChecked();
        d.opc = r.opc->isChecked();
        d.entry = r.entry->text();
        d.exit = r.exit->text();
        d.mealOut = r.mealOut->text();
        d.mealIn = r.mealIn->text();
    }
    return f;
}

void ScheduleNormalEditor::setForm(const NormalScheduleForm& f)
{
    setStoredText(m_name, f.name);
    m_meal->setChecked(f.meal);
    m_tol->setText(f.tolerance);
    m_mealTol->setText(f.mealTolerance);
    choose(m_missES, f.missES);
    choose(m_missEX, f.missEX);
    choose(m_missRE, f.missRE);
    choose(m_missHR, f.missHR);
    for (int i = 0; i < 7; ++i) {
        const NormalScheduleForm::Day& d = f.days[size_t(i)];
        DayRow& r = m_days[size_t(i)];
        r.day->setChecked(d.checked);
        r.hor->setChecked(d.hor);
        r.opc->setChecked(d.opc);
        setHoursFormat(r.entry, false);
        r.entry->setText(d.entry);
        r.exit->setText(d.exit);
        r.mealOut->setText(d.mealOut);
        r.mealIn->setText(d.mealIn);
    }
    updateEnabling();
}

void ScheduleNormalEditor::updateEnabling()
{
    const bool meal = m_meal->isChecked();
    m_mealTol->setEnabled(meal);
    for (QAbstractButton* b : m_missRE->buttons())
        b->setEnabled(meal);
    bool anyHours = false;
    for (DayRow& r : m_days) {
        const bool on = r.day->isChecked();
        const bool hours = on && r.hor->isChecked();
        r.hor->setEnabled(on);
        r.opc->setEnabled(on);
        r.entry->setEnabled(on);
        if (on)
            setHoursFormat(r.entry, hours);
        r.exit->setEnabled(on && !hours);
        r.mealOut->setEnabled(on && !hours && meal);
        r.mealIn->setEnabled(on && !hours && meal);
        anyHours = anyHours || hours;
    }
    for (QAbstractButton* b : m_missHR->buttons())
        b->setEnabled(anyHours);
    applyMealOptionRule();
}

void ScheduleNormalEditor::applyMealOptionRule()
{
    QAbstractButton* firstLast = m_missEX->button(4);
    if (m_meal->isChecked() && m_missRE->checkedId() == 3) {
        const bool wasChosen = firstLast->isChecked();
        firstLast->setEnabled(false);
        if (wasChosen)
            choose(m_missEX, 1);
    } else {
        firstLast->setEnabled(true);
    }
}

void ScheduleNormalEditor::btn_FillClick()
{
    const DayRow& mon = m_days[0];
    if (!mon.day->isChecked()) {
        m_prompter.info(
            QStringLiteral("Si desea llenar el resto de los días de la semana con los datos del Lunes, por "
                           "favor habilite el día "
                           "Lunes y llénelo con datos para posteriormente volver a presionar este botón."));
        return;
    }
    if (!m_prompter.askYesNo(QStringLiteral("Desea llenar el resto de los días de la semana que ha marcado "
                                            "como hábiles con los datos del Lunes?")))
        return;
    for (int i = 1; i < 7; ++i) {
        DayRow& r = m_days[size_t(i)];
        if (!r.day->isChecked())
            continue;
        r.hor->setChecked(mon.hor->isChecked());
        r.entry->setText(mon.entry->text());
        r.exit->setText(mon.exit->text());
        r.mealOut->setText(mon.mealOut->text());
        r.mealIn->setText(mon.mealIn->text());
        r.opc->setChecked(mon.opc->isChecked());
    }
}

ScheduleProblem ScheduleNormalEditor::check()
{
    return form().validate();
}

ScheduleProblem ScheduleNormalEditor::fill(catalogs::ScheduleRecord& rec)
{
    form().applyTo(rec);
    return {};
}

void ScheduleNormalEditor::showProblem(const ScheduleProblem& p)
{
    using F = ScheduleProblem::Field;
    if (p.page == ScheduleProblem::Page::Tolerance)
        m_tabs->setCurrentIndex(0);
    QWidget* w = nullptr;
    const DayRow* d = p.day >= 0 && p.day < 7 ? &m_days[size_t(p.day)] : nullptr;
    switch (p.field) {
    case F::Name:
        w = m_name;
        break;
    case F::Tolerance:
        w = m_tol;
        break;
    case F::MealTolerance:
        w = m_mealTol;
        break;
    case F::Day:
        w = d ? d->day : nullptr;
        break;
    case F::Entry:
        w = d ? d->entry : nullptr;
        break;
    case F::Exit:
        w = d ? d->exit : nullptr;
        break;
    case F::MealOut:
        w = d ? d->mealOut : nullptr;
        break;
    case F::MealIn:
        w = d ? d->mealIn : nullptr;
        break;
    default:
        break;
    }
    if (w)
        w->setFocus();
}

void ScheduleNormalEditor::prepareNew(bool reuse)
{
    if (reuse)
        return;
    // The optional-day boxes and the by-hours choice keep their state.
    NormalScheduleForm keep = form();
    NormalScheduleForm f = NormalScheduleForm::defaults();
    f.missHR = keep.missHR;
    for (int i = 0; i < 7; ++i)
        f.days[size_t(i)].opc = keep.days[size_t(i)].opc;
    setForm(f);
}

} // namespace marcora::ui
