/*
 * Builds the extended schedule dialog: a "Horario" tab with one grid row per day, a "Rango de
 * Eventos" tab with the expected range of events per day, and the tolerance and policy tabs shared
 * through WeekScheduleEditor. form() reads every box into an ExtendedScheduleForm and setForm
 * shows one; checking, filling and range determination all work on that form and write the results
 * back through showRanges. Ranges are recomputed when the auto box is clicked and when the user
 * opens the ranges tab, and m_switching keeps programmatic tab changes from triggering that.
 */
#include "scheduleextendededitor.h"

#include "catalogs/schedules.h"
#include "scheduleeditorbits.h"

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
using core::PunchPolicy;
using namespace schedulebits;

namespace {

// Indexed 0 for Monday to 6 for Sunday, matching the day index used throughout; "&" marks each
// row's shortcut.
const char* const kDayCaptions[] = {"&Lun:", "&Mar:", "M&ié:", "&Jue:", "&Vie:", "&Sáb:", "&Dom:"};
// Shifted by one: each entry is the initial of the following day, so Sunday's boxes read "L".
const char* const kNextInitial[] = {"M", "Mi", "J", "V", "S", "D", "L"};
const char* const kOpcCaptions[] = {"Opc. L", "Opc. M", "Opc. Mi", "Opc. J", "Opc. V", "Opc. S", "Opc. D"};

// The "next day" boxes are captioned with the initial of the day after `day`.
QCheckBox* nextBox(int day, const QString& name, const QString& hint, QWidget* parent)
{
    auto* c = new QCheckBox(QString::fromLatin1(kNextInitial[day]), parent);
    c->setObjectName(name);
    c->setToolTip(hint);
    return c;
}

} // namespace

ScheduleExtendedEditor::ScheduleExtendedEditor(core::Prompter& prompter, int id, QWidget* parent)
    : WeekScheduleEditor(prompter, id, QStringLiteral("Jornada de Trabajo Extendida"), parent)
{
    setObjectName(QStringLiteral("frm_Habil3"));
    QHBoxLayout* top = nameAndMealRow(QStringLiteral("Incluye Re&ceso"));
    m_meal->setToolTip(QStringLiteral("Seleccione para incluir hora de comida."));

    m_main = new QTabWidget(this);
    m_main->setObjectName(QStringLiteral("tab_Main"));
    auto* shiftPage = new QWidget(m_main);
    auto* week = new QGridLayout(shiftPage);
    week->setHorizontalSpacing(6);
    // Header columns follow the day rows: Salida spans exit and its next box, each Receso time
    // spans its box and next box, and the last Receso heads the meal "Hrs:" box.
    week->addWidget(boldLabel(QStringLiteral("Día"), shiftPage), 0, 0);
    week->addWidget(boldLabel(QStringLiteral("Entrada:"), shiftPage), 0, 2);
    week->addWidget(boldLabel(QStringLiteral("Salida:"), shiftPage), 0, 3, 1, 2);
    week->addWidget(boldLabel(QStringLiteral("Receso inicio:"), shiftPage), 0, 5, 1, 2);
    week->addWidget(boldLabel(QStringLiteral("Receso fin:"), shiftPage), 0, 7, 1, 2);
    week->addWidget(boldLabel(QStringLiteral("Receso"), shiftPage), 0, 9);
    auto* rangePage = new QWidget(m_main);
    auto* ranges = new QGridLayout(rangePage);
    // The ranges grid holds the auto box in row 0, headings in row 1 and days in rows 2 to 8.
    m_autoRanges = new QCheckBox(QStringLiteral("D&eterminar Rangos Automáticamente"), rangePage);
    m_autoRanges->setObjectName(QStringLiteral("chk_DetRang"));
    m_autoRanges->setToolTip(
        QStringLiteral("De-seleccione para configurar manualmente el rango esperado de eventos"));
    ranges->addWidget(m_autoRanges, 0, 0, 1, 5);
    ranges->addWidget(boldLabel(QStringLiteral("Día"), rangePage), 1, 0);
    ranges->addWidget(boldLabel(QStringLiteral("Inicio:"), rangePage), 1, 1);
    ranges->addWidget(boldLabel(QStringLiteral("Fin:"), rangePage), 1, 2);
    ranges->addWidget(boldLabel(QStringLiteral("Día:"), rangePage), 1, 3);
    ranges->addWidget(boldLabel(QStringLiteral("Estatus:"), rangePage), 1, 4);

    QList<QWidget*> tabOrder;
    for (int i = 0; i < 7; ++i) {
        const QString p = catalogs::schedule::dayPrefix(i);
        const QString dayCaption = QString::fromUtf8(kDayCaptions[i]);
        auto name = [&](const char* kind, const char* suffix) {
            return QString::fromLatin1(kind) + p + QString::fromLatin1(suffix);
        };
        Day& d = makeDay(i, dayCaption, QString::fromLatin1(kOpcCaptions[i]), shiftPage);
        ExtraRow& x = m_extra[size_t(i)];
        x.exitNext = nextBox(
            i, name("chk_", "N"),
            QStringLiteral("Seleccione para indicar que la hora de salida es el día siguiente"), shiftPage);
        x.mealOutNext =
            nextBox(i, name("chk_", "NMS"),
                    QStringLiteral("Seleccione para indicar inicio del receso el día siguiente"), shiftPage);
        x.mealInNext =
            nextBox(i, name("chk_", "NME"),
                    QStringLiteral("Seleccione para indicar fin del receso el día siguiente"), shiftPage);
        x.mealHor = new QCheckBox(QStringLiteral("Hrs:"), shiftPage);
        x.mealHor->setObjectName(name("chk_", "MealHor"));
        // Day rows sit below the header row, so Monday is row 1.
        const int row = i + 1;
        int col = 0;
        // Column order 0 to 10: day, by hours, entry, exit, exit next, meal out, its next, meal
        // in, its next, meal by hours, optional.
        for (QWidget* w :
             std::initializer_list<QWidget*>{d.day, d.hor, d.entry, d.exit, x.exitNext, d.mealOut,
                                             x.mealOutNext, d.mealIn, x.mealInNext, x.mealHor, d.opc}) {
            week->addWidget(w, row, col++);
            tabOrder << w;
        }

        x.rangeBegin = timeEdit(rangePage, name("txt_", "RB"), timeHint());
        x.rangeEnd = timeEdit(rangePage, name("txt_", "RE"), timeHint());
        x.rangeNext =
            nextBox(i, name("chk_", "RN"),
                    QStringLiteral("Seleccione para indicar final de rango en día siguiente"), rangePage);
        x.status = new QLabel(rangePage);
        x.status->setObjectName(name("lbl_", "Status"));
        x.status->setToolTip(QStringLiteral("Estatus de auto-determinación de rango de eventos para el día"));
        x.status->setMinimumWidth(
            x.status->fontMetrics().horizontalAdvance(QStringLiteral("Autodeterminado el mismo día")) + 8);
        // Captions without "&" keep the ranges tab from duplicating the schedule tab's shortcuts,
        // e.g. "&Lun:" becomes "Lun:".
        auto* label = new QLabel(QString(dayCaption).remove(QLatin1Char('&')), rangePage);
        ranges->addWidget(label, i + 2, 0);
        ranges->addWidget(x.rangeBegin, i + 2, 1);
        ranges->addWidget(x.rangeEnd, i + 2, 2);
        ranges->addWidget(x.rangeNext, i + 2, 3);
        ranges->addWidget(x.status, i + 2, 4);

        // These two boxes change what enableDay allows for the day.
        for (QCheckBox* c : {x.exitNext, x.mealHor})
            connect(c, &QCheckBox::toggled, this, &ScheduleExtendedEditor::updateEnabling);
        QCheckBox* in = x.mealInNext;
        // A break that starts on the next day forces its end onto the next day too; unticking the
        // start leaves the end as it is.
        connect(x.mealOutNext, &QCheckBox::toggled, this, [in](bool on) {
            if (on)
                in->setChecked(true);
        });
    }
    // Tab follows the columns of each day, as the grid shows them.
    for (int i = 1; i < tabOrder.size(); ++i)
        setTabOrder(tabOrder[i - 1], tabOrder[i]);
    // The fill button goes in row 8, below Sunday's row 7.
    week->addWidget(fillButton(shiftPage), 8, 0, 1, 3, Qt::AlignLeft);
    week->setColumnStretch(11, 1);
    ranges->setColumnStretch(5, 1);
    ranges->setRowStretch(9, 1);
    m_main->addTab(shiftPage, QStringLiteral("Horario"));
    m_main->addTab(rangePage, QStringLiteral("Rango de Eventos"));
    // clicked fires only for user clicks; ranges are recomputed whether the box was ticked or
    // cleared.
    connect(m_autoRanges, &QCheckBox::clicked, this, [this] {
        updateRangeEnabling();
        determineRanges();
    });
    // Opening the ranges tab recomputes ranges so they follow the schedule just edited, unless the
    // switch was made by the code itself.
    connect(m_main, &QTabWidget::currentChanged, this, [this](int index) {
        if (index == 1 && !m_switching)
            determineRanges();
    });

    m_options = new QTabWidget(this);
    m_options->setObjectName(QStringLiteral("tab_Options"));
    // Too-few events offers four policies; too-many offers the same four plus Bravane, which
    // applyMealOptionRule may disable.
    addOptionPages(m_options, QStringLiteral("Tiempo de tolerancia de regreso de comida:"),
                   schedulebits::punchPolicyOptions({PunchPolicy::MarkAbsent, PunchPolicy::NotCalculated,
                                                     PunchPolicy::MarkWorked, PunchPolicy::TakeAvailable},
                                                    schedulebits::PolicyCaptions::ExtendedMissing),
                   schedulebits::punchPolicyOptions({PunchPolicy::MarkAbsent, PunchPolicy::NotCalculated,
                                                     PunchPolicy::MarkWorked, PunchPolicy::TakeAvailable,
                                                     PunchPolicy::Bravane},
                                                    schedulebits::PolicyCaptions::ExtendedExtra));

    QVBoxLayout* layout = content();
    layout->addLayout(top);
    layout->addWidget(m_main);
    layout->addWidget(m_options);
    addButtonRow(QStringLiteral("&Aceptar"));

    // Add mode starts from the defaults, modify mode from the row read by the base constructor.
    setForm(isAdding() ? ExtendedScheduleForm::defaults() : ExtendedScheduleForm::fromRecord(loaded()));
}

ExtendedScheduleForm ScheduleExtendedEditor::form() const
{
    ExtendedScheduleForm f;
    readWeek(f, [this](int i, ExtendedScheduleForm::Day& d) {
        const ExtraRow& x = m_extra[size_t(i)];
        d.mealHor = x.mealHor->isChecked();
        d.exitNext = x.exitNext->isChecked();
        d.mealOutNext = x.mealOutNext->isChecked();
        d.mealInNext = x.mealInNext->isChecked();
        d.rangeNext = x.rangeNext->isChecked();
        d.rangeBegin = x.rangeBegin->text();
        d.rangeEnd = x.rangeEnd->text();
        d.status = x.status->text();
        // Status text and its colour are read back too, so they survive a round trip through the
        // form.
        d.statusRed = x.status->property("red").toBool();
    });
    f.autoRanges = m_autoRanges->isChecked();
    return f;
}

void ScheduleExtendedEditor::setForm(const ExtendedScheduleForm& f)
{
    m_autoRanges->setChecked(f.autoRanges);
    showWeek(f, [this](int i, const ExtendedScheduleForm::Day& d) {
        const ExtraRow& x = m_extra[size_t(i)];
        x.mealHor->setChecked(d.mealHor);
        x.exitNext->setChecked(d.exitNext);
        x.mealOutNext->setChecked(d.mealOutNext);
        x.mealInNext->setChecked(d.mealInNext);
        // The meal-out box is put back into time-of-day format before showWeek writes the times,
        // so a stored "hh:mm am" is not cut; updateEnabling then applies the formats the flags
        // call for.
        setHoursFormat(m_days[size_t(i)].mealOut, false);
    });
    showRanges(f);
    updateEnabling();
    updateRangeEnabling();
    // Both tab widgets return to their first page with the guard raised.
    m_switching = true;
    m_main->setCurrentIndex(0);
    m_options->setCurrentIndex(0);
    m_switching = false;
}

void ScheduleExtendedEditor::showRanges(const ExtendedScheduleForm& f)
{
    for (int i = 0; i < 7; ++i) {
        const ExtendedScheduleForm::Day& d = f.days[size_t(i)];
        ExtraRow& r = m_extra[size_t(i)];
        r.rangeBegin->setText(d.rangeBegin);
        r.rangeEnd->setText(d.rangeEnd);
        r.rangeNext->setChecked(d.rangeNext);
        r.status->setText(d.status);
        // The "red" property holds the colour for form() to read; the style sheet shows it.
        r.status->setProperty("red", d.statusRed);
        r.status->setStyleSheet(d.statusRed ? QStringLiteral("color: red;")
                                            : QStringLiteral("color: black;"));
    }
}

// Works on a copy read from the boxes and writes back only the range fields and statuses.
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
    // The range boxes are editable only when ranges are not determined automatically.
    const bool manual = !m_autoRanges->isChecked();
    for (ExtraRow& r : m_extra) {
        r.rangeBegin->setEnabled(manual);
        r.rangeEnd->setEnabled(manual);
        r.rangeNext->setEnabled(manual);
    }
}

void ScheduleExtendedEditor::enableDay(int i, bool on, bool hours, bool meal)
{
    Day& r = m_days[size_t(i)];
    ExtraRow& x = m_extra[size_t(i)];
    const bool shift = on && !hours;
    x.exitNext->setEnabled(shift);
    x.mealHor->setEnabled(shift && meal);
    // Example: a shift day with meal and the meal "Hrs:" box ticked puts meal out into hours
    // format and disables meal in.
    r.mealIn->setEnabled(shift && meal && !x.mealHor->isChecked());
    if (shift && meal)
        setHoursFormat(r.mealOut, x.mealHor->isChecked());
    // The next-day break boxes need a ticked, enabled exit-next box and a meal, and on Monday also
    // an unticked meal "Hrs:" box.
    const bool nextOk =
        x.exitNext->isEnabled() && x.exitNext->isChecked() && meal && (i != 0 || !x.mealHor->isChecked());
    x.mealOutNext->setEnabled(nextOk);
    x.mealInNext->setEnabled(nextOk);
}

void ScheduleExtendedEditor::applyMealOptionRule()
{
    using core::toInt;
    // Blocks when a meal is included and the missed-meal policy is NotCalculated; the two choices
    // are enabled again once it no longer holds.
    const bool block = m_meal->isChecked() && m_missRE->checkedId() == toInt(core::MealPolicy::NotCalculated);
    const int chosen = m_missEX->checkedId();
    const bool wasChosen =
        chosen == toInt(PunchPolicy::TakeAvailable) || chosen == toInt(PunchPolicy::Bravane);
    for (PunchPolicy p : {PunchPolicy::TakeAvailable, PunchPolicy::Bravane})
        m_missEX->button(toInt(p))->setEnabled(!block);
    // A choice that has just become unavailable falls back to MarkAbsent.
    if (block && wasChosen)
        choose(m_missEX, toInt(PunchPolicy::MarkAbsent));
}

// Only the flags are copied here; fillFromMonday copies by-hours, the times and their length
// limits.
void ScheduleExtendedEditor::copyMondayExtras(int i)
{
    const ExtraRow& mon = m_extra[0];
    ExtraRow& x = m_extra[size_t(i)];
    x.mealHor->setChecked(mon.mealHor->isChecked());
    x.exitNext->setChecked(mon.exitNext->isChecked());
    x.mealOutNext->setChecked(mon.mealOutNext->isChecked());
    x.mealInNext->setChecked(mon.mealInNext->isChecked());
}

ScheduleProblem ScheduleExtendedEditor::check()
{
    ExtendedScheduleForm f = form();
    // checkForSave may compute ranges, which are shown whether or not the check passes.
    const ScheduleProblem p = f.checkForSave();
    showRanges(f);
    return p;
}

ScheduleProblem ScheduleExtendedEditor::fill(catalogs::ScheduleRecord& rec)
{
    // Unlike the template editor, applyTo here can return a problem that stops the save.
    return form().applyTo(rec);
}

void ScheduleExtendedEditor::setTab(int index)
{
    // The guard keeps a switch to the ranges tab from running determineRanges.
    m_switching = true;
    m_main->setCurrentIndex(index);
    m_switching = false;
}

void ScheduleExtendedEditor::showProblem(const ScheduleProblem& p)
{
    using F = ScheduleProblem::Field;
    using P = ScheduleProblem::Page;
    // The page holding the problem is shown first so the widget to focus is visible.
    if (p.page == P::Schedule)
        setTab(0);
    else if (p.page == P::Tolerance)
        m_options->setCurrentIndex(0);
    else if (p.page == P::Ranges)
        setTab(1);
    const ExtraRow* x = p.day >= 0 && p.day < 7 ? &m_extra[size_t(p.day)] : nullptr;
    QWidget* w = problemWidget(p);
    // Fields owned by this editor override what problemWidget returned; nothing is focused when no
    // widget matches.
    if (p.field == F::AutoRanges)
        w = m_autoRanges;
    else if (p.field == F::RangeBegin)
        w = x ? x->rangeBegin : nullptr;
    else if (p.field == F::RangeEnd)
        w = x ? x->rangeEnd : nullptr;
    if (w)
        w->setFocus();
}

void ScheduleExtendedEditor::prepareNew(bool reuse)
{
    // With reuse every box keeps its value; the base clears the name afterwards.
    if (!reuse)
        setForm(ExtendedScheduleForm::defaults());
}

} // namespace marcora::ui
