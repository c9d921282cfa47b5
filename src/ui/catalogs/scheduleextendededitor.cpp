#include "scheduleextendededitor.h"

#include "catalogs/schedules.h"
#include "scheduleeditorbits.h"
#include "ui/widgets/storedtext.h"
#include "ui/widgets/titlelabel.h"

#include <QAbstractButton>
#include <QApplication>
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

using catalogs::ExtendedScheduleForm;
using catalogs::ScheduleProblem;
using namespace schedulebits;

namespace {

const char* const kDayCaptions[] = {"&Lun:", "&Mar:", "M&ié:", "&Jue:", "&Vie:", "&Sáb:", "&Dom:"};
const char* const kNextInitial[] = {"M", "Mi", "J", "V", "S", "D", "L"};
const char* const kOpcCaptions[] = {"Opc. L", "Opc. M", "Opc. Mi", "Opc. J", "Opc. V", "Opc. S", "Opc. D"};

QLabel* bold(const QString& text, QWidget* parent)
{
    auto* l = new QLabel(text, parent);
    QFont f = l->font();
    f.setBold(true);
    l->setFont(f);
    return l;
}

QCheckBox* nextBox(int day, const QString& name, const QString& hint, QWidget* parent)
{
    auto* c = new QCheckBox(QString::fromLatin1(kNextInitial[day]), parent);
    c->setObjectName(name);
    c->setToolTip(hint);
    return c;
}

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

ScheduleExtendedEditor::ScheduleExtendedEditor(core::Prompter& prompter, int id, QWidget* parent)
    : ScheduleEditorBase(prompter, id, parent)
{
    setObjectName(QStringLiteral("frm_Habil3"));
    m_name = new QLineEdit(this);
    m_name->setObjectName(QStringLiteral("txt_Name"));
    m_name->setMaxLength(catalogs::Schedules::kNameMax);
    auto* nameLabel = new QLabel(QStringLiteral("N&ombre Corto:"), this);
    nameLabel->setBuddy(m_name);
    m_meal = new QCheckBox(QStringLiteral("Incluye Re&ceso"), this);
    m_meal->setObjectName(QStringLiteral("chk_Meal"));
    m_meal->setToolTip(QStringLiteral("Seleccione para incluir hora de comida."));
    auto* top = new QHBoxLayout;
    top->addWidget(nameLabel);
    top->addWidget(m_name, 1);
    top->addSpacing(16);
    top->addWidget(m_meal);

    m_main = new QTabWidget(this);
    m_main->setObjectName(QStringLiteral("tab_Main"));
    auto* shiftPage = new QWidget(m_main);
    auto* week = new QGridLayout(shiftPage);
    week->setHorizontalSpacing(6);
    week->addWidget(bold(QStringLiteral("Día"), shiftPage), 0, 0);
    week->addWidget(bold(QStringLiteral("Entrada:"), shiftPage), 0, 2);
    week->addWidget(bold(QStringLiteral("Salida:"), shiftPage), 0, 3, 1, 2);
    week->addWidget(bold(QStringLiteral("Receso inicio:"), shiftPage), 0, 5, 1, 2);
    week->addWidget(bold(QStringLiteral("Receso fin:"), shiftPage), 0, 7, 1, 2);
    week->addWidget(bold(QStringLiteral("Receso"), shiftPage), 0, 9);
    auto* rangePage = new QWidget(m_main);
    auto* ranges = new QGridLayout(rangePage);
    m_autoRanges = new QCheckBox(QStringLiteral("D&eterminar Rangos Automáticamente"), rangePage);
    m_autoRanges->setObjectName(QStringLiteral("chk_DetRang"));
    m_autoRanges->setToolTip(
        QStringLiteral("De-seleccione para configurar manualmente el rango esperado de eventos"));
    ranges->addWidget(m_autoRanges, 0, 0, 1, 5);
    ranges->addWidget(bold(QStringLiteral("Día"), rangePage), 1, 0);
    ranges->addWidget(bold(QStringLiteral("Inicio:"), rangePage), 1, 1);
    ranges->addWidget(bold(QStringLiteral("Fin:"), rangePage), 1, 2);
    ranges->addWidget(bold(QStringLiteral("Día:"), rangePage), 1, 3);
    ranges->addWidget(bold(QStringLiteral("Estatus:"), rangePage), 1, 4);

    for (int i = 0; i < 7; ++i) {
        const QString p = catalogs::schedule::dayPrefix(i);
        const QString dayCaption = QString::fromUtf8(kDayCaptions[i]);
        DayRow& d = m_days[size_t(i)];
        auto name = [&](const char* kind, const char* suffix) {
            return QString::fromLatin1(kind) + p + QString::fromLatin1(suffix);
        };
        d.day = new QCheckBox(dayCaption, shiftPage);
        d.day->setObjectName(name("chk_", "W"));
        d.hor = new QCheckBox(QStringLiteral("Hrs:"), shiftPage);
        d.hor->setObjectName(name("chk_", "Hor"));
        d.entry = timeEdit(shiftPage, name("txt_", "E"), timeHint());
        d.exit = timeEdit(shiftPage, name("txt_", "S"), timeHint());
        d.exitNext = nextBox(
            i, name("chk_", "N"),
            QStringLiteral("Seleccione para indicar que la hora de salida es el día siguiente"), shiftPage);
        d.mealOut = timeEdit(shiftPage, name("txt_", "MS"), timeHint(true));
        d.mealOutNext =
            nextBox(i, name("chk_", "NMS"),
                    QStringLiteral("Seleccione para indicar inicio del receso el día siguiente"), shiftPage);
        d.mealIn = timeEdit(shiftPage, name("txt_", "ME"), timeHint(true));
        d.mealInNext =
            nextBox(i, name("chk_", "NME"),
                    QStringLiteral("Seleccione para indicar fin del receso el día siguiente"), shiftPage);
        d.mealHor = new QCheckBox(QStringLiteral("Hrs:"), shiftPage);
        d.mealHor->setObjectName(name("chk_", "MealHor"));
        d.opc = new QCheckBox(QString::fromLatin1(kOpcCaptions[i]), shiftPage);
        d.opc->setObjectName(name("chk_", "Opc"));
        d.opc->setToolTip(
            QStringLiteral("Día considerado como opcional laborable. Si no es laborado no marcará falta."));
        const int row = i + 1;
        int col = 0;
        for (QWidget* w :
             std::initializer_list<QWidget*>{d.day, d.hor, d.entry, d.exit, d.exitNext, d.mealOut,
                                             d.mealOutNext, d.mealIn, d.mealInNext, d.mealHor, d.opc})
            week->addWidget(w, row, col++);

        d.rangeBegin = timeEdit(rangePage, name("txt_", "RB"), timeHint());
        d.rangeEnd = timeEdit(rangePage, name("txt_", "RE"), timeHint());
        d.rangeNext =
            nextBox(i, name("chk_", "RN"),
                    QStringLiteral("Seleccione para indicar final de rango en día siguiente"), rangePage);
        d.status = new QLabel(rangePage);
        d.status->setObjectName(name("lbl_", "Status"));
        d.status->setToolTip(QStringLiteral("Estatus de auto-determinación de rango de eventos para el día"));
        d.status->setMinimumWidth(
            d.status->fontMetrics().horizontalAdvance(QStringLiteral("Autodeterminado el mismo día")) + 8);
        auto* label = new QLabel(QString(dayCaption).remove(QLatin1Char('&')), rangePage);
        ranges->addWidget(label, i + 2, 0);
        ranges->addWidget(d.rangeBegin, i + 2, 1);
        ranges->addWidget(d.rangeEnd, i + 2, 2);
        ranges->addWidget(d.rangeNext, i + 2, 3);
        ranges->addWidget(d.status, i + 2, 4);

        for (QCheckBox* c : {d.day, d.hor, d.exitNext, d.mealHor})
            connect(c, &QCheckBox::toggled, this, &ScheduleExtendedEditor::updateEnabling);
        QCheckBox* in = d.mealInNext;
        connect(d.mealOutNext, &QCheckBox::toggled, this, [in](bool on) {
            if (on)
                in->setChecked(true);
        });
    }
    auto* fill = new QPushButton(QStringLiteral("&Llenar"), shiftPage);
    fill->setObjectName(QStringLiteral("btn_Fill"));
    fill->setToolTip(
        QStringLiteral("Presione para llenar rápidamente el resto de los días hábiles con datos del Lunes."));
    connect(fill, &QPushButton::clicked, this, &ScheduleExtendedEditor::btn_FillClick);
    week->addWidget(fill, 8, 0, 1, 3, Qt::AlignLeft);
    week->setColumnStretch(11, 1);
    ranges->setColumnStretch(5, 1);
    ranges->setRowStretch(9, 1);
    m_main->addTab(shiftPage, QStringLiteral("Horario"));
    m_main->addTab(rangePage, QStringLiteral("Rango de Eventos"));
    connect(m_autoRanges, &QCheckBox::clicked, this, [this] {
        updateRangeEnabling();
        determineRanges();
    });
    connect(m_main, &QTabWidget::currentChanged, this, [this](int index) {
        if (index == 1 && !m_switching)
            determineRanges();
    });
    connect(m_meal, &QCheckBox::toggled, this, &ScheduleExtendedEditor::updateEnabling);

    m_options = new QTabWidget(this);
    m_options->setObjectName(QStringLiteral("tab_Options"));
    auto* tolPage = new QWidget(m_options);
    auto* tolGrid = new QGridLayout(tolPage);
    m_tol = toleranceRow(tolGrid, 0, QStringLiteral("Ti&empo de tolerancia de entrada:"),
                         QStringLiteral("txt_Tol"), tolPage);
    m_mealTol = toleranceRow(tolGrid, 1, QStringLiteral("Tiempo de tolerancia de regreso de comida:"),
                             QStringLiteral("txt_MTol"), tolPage);
    tolGrid->setColumnStretch(3, 1);
    tolGrid->setRowStretch(2, 1);
    m_options->addTab(tolPage, QStringLiteral("Tolerancia"));
    auto page = [&](QGroupBox* box, const QString& title) {
        auto* w = new QWidget(m_options);
        auto* l = new QVBoxLayout(w);
        l->addWidget(box);
        m_options->addTab(w, title);
    };
    page(optionGroup(this, QStringLiteral(" Cuando no se tome comida "), QStringLiteral("opt_MissRE"),
                     {{1, QStringLiteral("Descontarlo si no hay tiempo extra en comida autorizado"), {}},
                      {3, QStringLiteral("Reportar su ausencia y no hacer cálculo para el día"), {}}},
                     m_missRE),
         QStringLiteral("Comida"));
    page(optionGroup(
             this, QStringLiteral(" Cuando no exista el número de eventos necesarios: "),
             QStringLiteral("opt_MissES"),
             {{1, QStringLiteral("Marcar el día como no laborado"), {}},
              {2, QStringLiteral("Reportar su estado y NO calcular"), {}},
              {3, QStringLiteral("Marcar el día como laborado"), {}},
              {4, QStringLiteral("Distribuír eventos y marcar día como laborado"),
               QStringLiteral("Asignará los eventos existentes a la entrada, salida y recesos conforme su "
                              "número")}},
             m_missES),
         QStringLiteral("Eventos Insuficientes"));
    page(optionGroup(
             this, QStringLiteral(" Cuando existan más eventos de los necesarios: "),
             QStringLiteral("opt_MissEX"),
             {{1, QStringLiteral("Marcar el día como no laborado"), {}},
              {2, QStringLiteral("Reportar su estado y NO calcular"), {}},
              {3, QStringLiteral("Marcar el día como laborado"), {}},
              {4, QStringLiteral("Usar el primer y último evento"), {}},
              {5, QStringLiteral("Regla especial Bravane"),
               QStringLiteral("Si hay más de 4 eventos toma sólo 4, si hay menos de cuatro toma el primero y "
                              "último. Si el día no es laborable toma el primero y último.")}},
             m_missEX),
         QStringLiteral("Eventos Excesivos"));
    page(optionGroup(this, QStringLiteral(" Cuando falte un evento de entrada/salida: "),
                     QStringLiteral("opt_MissHR"),
                     {{1, QStringLiteral("Calcular con pares de eventos"), {}},
                      {2, QStringLiteral("Marcar el día como no laborado"), {}},
                      {3, QStringLiteral("Reportar su ausencia NO calcular"), {}}},
                     m_missHR),
         QStringLiteral("Por Horas"));
    connect(m_missRE, &QButtonGroup::idClicked, this, &ScheduleExtendedEditor::applyMealOptionRule);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new TitleLabel(QStringLiteral("Jornada de Trabajo Extendida"), this));
    layout->addLayout(top);
    layout->addWidget(m_main);
    layout->addWidget(m_options);
    layout->addLayout(buttonRow(QStringLiteral("&Aceptar")));

    setForm(isAdding() ? ExtendedScheduleForm::defaults() : ExtendedScheduleForm::fromRecord(loaded()));
}

ExtendedScheduleForm ScheduleExtendedEditor::form() const
{
    ExtendedScheduleForm f;
    f.name = m_name->text();
    f.meal = m_meal->isChecked();
    f.tolerance = m_tol->text();
    f.mealTolerance = m_mealTol->text();
    f.missES = m_missES->checkedId();
    f.missEX = m_missEX->checkedId();
    f.missRE = m_missRE->checkedId();
    f.missHR = m_missHR->checkedId();
    f.autoRanges = m_autoRanges->isChecked();
    for (int i = 0; i < 7; ++i) {
        const DayRow& r = m_days[size_t(i)];
        ExtendedScheduleForm::Day& d = f.days[size_t(i)];
        d.checked = r.day->isChecked();
        d.hor = r.hor->isChecked();
        d.opc = r.opc->isChecked();
        d.mealHor = r.mealHor->isChecked();
        d.exitNext = r.exitNext->isChecked();
        d.mealOutNext = r.mealOutNext->isChecked();
        d.mealInNext = r.mealInNext->isChecked();
        d.rangeNext = r.rangeNext->isChecked();
        d.entry = r.entry->text();
        d.exit = r.exit->text();
        d.mealOut = r.mealOut->text();
        d.mealIn = r.mealIn->text();
        d.rangeBegin = r.rangeBegin->text();
        d.rangeEnd = r.rangeEnd->text();
        d.status = r.status->text();
        d.statusRed = r.status->property("red").toBool();
    }
    return f;
}

void ScheduleExtendedEditor::setForm(const ExtendedScheduleForm& f)
{
    setStoredText(m_name, f.name);
    m_meal->setChecked(f.meal);
    m_tol->setText(f.tolerance);
    m_mealTol->setText(f.mealTolerance);
    choose(m_missES, f.missES);
    choose(m_missEX, f.missEX);
    choose(m_missRE, f.missRE);
    choose(m_missHR, f.missHR);
    m_autoRanges->setChecked(f.autoRanges);
    for (int i = 0; i < 7; ++i) {
        const ExtendedScheduleForm::Day& d = f.days[size_t(i)];
        DayRow& r = m_days[size_t(i)];
        r.day->setChecked(d.checked);
        r.hor->setChecked(d.hor);
        r.opc->setChecked(d.opc);
        r.mealHor->setChecked(d.mealHor);
        r.exitNext->setChecked(d.exitNext);
        r.mealOutNext->setChecked(d.mealOutNext);
        r.mealInNext->setChecked(d.mealInNext);
        setHoursFormat(r.entry, false);
        setHoursFormat(r.mealOut, false);
        r.entry->setText(d.entry);
        r.exit->setText(d.exit);
        r.mealOut->setText(d.mealOut);
        r.mealIn->setText(d.mealIn);
    }
    showRanges(f);
    updateEnabling();
    updateRangeEnabling();
    m_switching = true;
    m_main->setCurrentIndex(0);
    m_options->setCurrentIndex(0);
    m_switching = false;
}

void ScheduleExtendedEditor::showRanges(const ExtendedScheduleForm& f)
{
    for (int i = 0; i < 7; ++i) {
        const ExtendedScheduleForm::Day& d = f.days[size_t(i)];
        DayRow& r = m_days[size_t(i)];
        r.rangeBegin->setText(d.rangeBegin);
        r.rangeEnd->setText(d.rangeEnd);
        r.rangeNext->setChecked(d.rangeNext);
        r.status->setText(d.status);
        r.status->setProperty("red", d.statusRed);
        r.status->setStyleSheet(d.statusRed ? QStringLiteral("color: red;")
                                            : QStringLiteral("color: black;"));
    }
}

void ScheduleExtendedEditor::determineRanges()
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    ExtendedScheduleForm f = form();
    f.determineRanges();
    showRanges(f);
    QApplication::restoreOverrideCursor();
}

void ScheduleExtendedEditor::updateRangeEnabling()
{
    const bool manual = !m_autoRanges->isChecked();
    for (DayRow& r : m_days) {
        r.rangeBegin->setEnabled(manual);
        r.rangeEnd->setEnabled(manual);
        r.rangeNext->setEnabled(manual);
    }
}

void ScheduleExtendedEditor::updateEnabling()
{
    const bool meal = m_meal->isChecked();
    m_mealTol->setEnabled(meal);
    for (QAbstractButton* b : m_missRE->buttons())
        b->setEnabled(meal);
    bool anyHours = false;
    for (int i = 0; i < 7; ++i) {
        DayRow& r = m_days[size_t(i)];
        const bool on = r.day->isChecked();
        const bool hours = on && r.hor->isChecked();
        const bool shift = on && !hours;
        r.hor->setEnabled(on);
        r.opc->setEnabled(on);
        r.entry->setEnabled(on);
        if (on)
            setHoursFormat(r.entry, hours);
        r.exit->setEnabled(shift);
        r.exitNext->setEnabled(shift);
        r.mealOut->setEnabled(shift && meal);
        r.mealHor->setEnabled(shift && meal);
        r.mealIn->setEnabled(shift && meal && !r.mealHor->isChecked());
        if (shift && meal)
            setHoursFormat(r.mealOut, r.mealHor->isChecked());
        const bool nextOk =
            r.exitNext->isEnabled() && r.exitNext->isChecked() && meal && (i != 0 || !r.mealHor->isChecked());
        r.mealOutNext->setEnabled(nextOk);
        r.mealInNext->setEnabled(nextOk);
        anyHours = anyHours || hours;
    }
    for (QAbstractButton* b : m_missHR->buttons())
        b->setEnabled(anyHours);
    applyMealOptionRule();
}

void ScheduleExtendedEditor::applyMealOptionRule()
{
    const bool block = m_meal->isChecked() && m_missRE->checkedId() == 3;
    const bool wasChosen = m_missEX->checkedId() == 4 || m_missEX->checkedId() == 5;
    for (int code : {4, 5})
        m_missEX->button(code)->setEnabled(!block);
    if (block && wasChosen)
        choose(m_missEX, 1);
}

void ScheduleExtendedEditor::btn_FillClick()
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
        r.mealHor->setChecked(mon.mealHor->isChecked());
        r.entry->setMaxLength(mon.entry->maxLength());
        r.mealOut->setMaxLength(mon.mealOut->maxLength());
        r.entry->setText(mon.entry->text());
        r.exit->setText(mon.exit->text());
        r.mealOut->setText(mon.mealOut->text());
        r.mealIn->setText(mon.mealIn->text());
        r.exitNext->setChecked(mon.exitNext->isChecked());
        r.mealOutNext->setChecked(mon.mealOutNext->isChecked());
        r.mealInNext->setChecked(mon.mealInNext->isChecked());
        r.opc->setChecked(mon.opc->isChecked());
    }
    updateEnabling();
}

ScheduleProblem ScheduleExtendedEditor::check()
{
    ExtendedScheduleForm f = form();
    const ScheduleProblem p = f.checkForSave();
    showRanges(f);
    return p;
}

ScheduleProblem ScheduleExtendedEditor::fill(catalogs::ScheduleRecord& rec)
{
    return form().applyTo(rec);
}

void ScheduleExtendedEditor::setTab(int index)
{
    m_switching = true;
    m_main->setCurrentIndex(index);
    m_switching = false;
}

void ScheduleExtendedEditor::showProblem(const ScheduleProblem& p)
{
    using F = ScheduleProblem::Field;
    using P = ScheduleProblem::Page;
    if (p.page == P::Schedule)
        setTab(0);
    else if (p.page == P::Tolerance)
        m_options->setCurrentIndex(0);
    else if (p.page == P::Ranges)
        setTab(1);
    const DayRow* d = p.day >= 0 && p.day < 7 ? &m_days[size_t(p.day)] : nullptr;
    QWidget* w = nullptr;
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
    case F::AutoRanges:
        w = m_autoRanges;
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
    case F::RangeBegin:
        w = d ? d->rangeBegin : nullptr;
        break;
    case F::RangeEnd:
        w = d ? d->rangeEnd : nullptr;
        break;
    default:
        break;
    }
    if (w)
        w->setFocus();
}

void ScheduleExtendedEditor::prepareNew(bool reuse)
{
    if (!reuse)
        setForm(ExtendedScheduleForm::defaults());
}

} // namespace marcora::ui
