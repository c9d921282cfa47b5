/*
 * Implements the shared schedule editor dialogs: ScheduleEditorBase reads the row once in its
 * constructor and saves through the fixed sequence check, then fill, then Schedules::save, then
 * offers reuse after "Aceptar y Nuevo". WeekScheduleEditor builds the per-day boxes and option
 * pages that a subclass lays out, and keeps their enabled state consistent through updateEnabling.
 * updateEnabling runs whenever a day, by-hours or meal box toggles, and calls the subclass hooks
 * enableDay and applyMealOptionRule. fillFromMonday and problemWidget cover the shared boxes, and
 * copyMondayExtras and showProblem let each kind handle its own.
 */
#include "scheduleeditorbase.h"

#include "catalogs/schedules.h"
#include "core/sessionstate.h"

#include <QAbstractButton>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include <QLineEdit>

namespace marcora::ui {

using catalogs::Schedules;

ScheduleEditorBase::ScheduleEditorBase(core::Prompter& prompter, int id, const QString& title,
                                       QWidget* parent)
    : DetailDialog(prompter, title, parent)
{
    // Only a non-zero id is read; with id 0 m_base keeps its default, whose ID 0 is what makes
    // isAdding true.
    if (id != 0) {
        Schedules schedules(prompter);
        m_ready = schedules.load(id, m_base);
        // On a failed read the partly filled record is discarded and m_ready stays false, so the
        // caller can test isReady before showing the dialog.
        if (!m_ready)
            m_base = {};
    }
}

void ScheduleEditorBase::addButtonRow(const QString& okText)
{
    addButtons(Buttons::OkNewCancel, okText, QStringLiteral("Cancelar"));
    // "Aceptar y Nuevo" only makes sense when each save creates a row, so it is offered in add
    // mode alone.
    setNewAllowed(isAdding());
}

bool ScheduleEditorBase::save()
{
    // The editor's checks come first and are reported as a warning; nothing is written while any
    // fails.
    const catalogs::ScheduleProblem p = check();
    if (!p.ok()) {
        m_prompter.warning(p.message);
        showProblem(p);
        return false;
    }
    // Starting from the loaded row keeps its ID and any columns the form does not cover; in add
    // mode this is the empty default record.
    catalogs::ScheduleRecord rec = m_base;
    // A problem found while writing the fields is reported as an error rather than a warning, and
    // it too focuses the offending box.
    if (const catalogs::ScheduleProblem f = fill(rec); !f.ok()) {
        m_prompter.error(f.message);
        showProblem(f);
        return false;
    }
    Schedules schedules(m_prompter);
    // The row is stored under the division of the current session.
    const auto saved = schedules.save(rec, core::session().CurrentDivisionId);
    // A save refused because of the name (as reported in saved.focus) puts the cursor back in the
    // name box; the message itself comes from Schedules.
    if (saved.focus == catalogs::ScheduleProblem::Field::Name) {
        m_name->setFocus();
        return false;
    }
    if (!saved.isSaved())
        return false;
    m_savedId = rec.ID;
    // In add mode m_base is left with ID 0 so the dialog stays in add mode and the next "Aceptar y
    // Nuevo" creates another row instead of overwriting this one; in modify mode the stored row
    // becomes the new baseline.
    if (!isAdding())
        m_base = rec;
    return true;
}

void ScheduleEditorBase::startNew()
{
    // Yes keeps every field for the next schedule; No lets prepareNew reset the form.
    const bool reuse =
        m_prompter.askYesNo(QStringLiteral("Los datos han sido guardados en la base de datos.\r\n\r\nDesea "
                                           "reusar los datos recién guardados para crear "
                                           "un nuevo horario?"));
    prepareNew(reuse);
    // The name is cleared after prepareNew so a reused form does not carry the saved name into the
    // next row.
    if (reuse)
        m_name->clear();
    m_name->setFocus();
}

QHBoxLayout* ScheduleEditorBase::nameRow(const QString& caption)
{
    m_name = new QLineEdit(this);
    m_name->setObjectName(QStringLiteral("txt_Name"));
    // The box cannot take more characters than Schedules::kNameMax.
    m_name->setMaxLength(Schedules::kNameMax);
    auto* label = new QLabel(caption, this);
    // The buddy makes the shortcut marked in `caption` move focus to the name box.
    label->setBuddy(m_name);
    auto* row = new QHBoxLayout;
    row->addWidget(label);
    row->addWidget(m_name, 1);
    return row;
}

QPushButton* ScheduleEditorBase::makeFillButton(QWidget* parent)
{
    // "&r" gives the button the Alt+R shortcut; the click is connected by the editor that uses it.
    auto* fill = new QPushButton(QStringLiteral("Llena&r"), parent);
    fill->setObjectName(QStringLiteral("btn_Fill"));
    fill->setToolTip(
        QStringLiteral("Presione para llenar rápidamente el resto de los días hábiles con datos del Lunes."));
    return fill;
}

namespace {

// A tolerance row: caption, two-character box, "min.".
QLineEdit* toleranceRow(QGridLayout* grid, int row, const QString& caption, const QString& name,
                        QWidget* parent)
{
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(name);
    // Two characters limit a tolerance to at most 99 minutes; the width fits three digits plus
    // padding.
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

WeekScheduleEditor::WeekScheduleEditor(core::Prompter& prompter, int id, const QString& title,
                                       QWidget* parent)
    : ScheduleEditorBase(prompter, id, title, parent)
{
}

QHBoxLayout* WeekScheduleEditor::nameAndMealRow(const QString& mealCaption)
{
    QHBoxLayout* row = nameRow(QStringLiteral("N&ombre Corto:"));
    m_meal = new QCheckBox(mealCaption, this);
    m_meal->setObjectName(QStringLiteral("chk_Meal"));
    connect(m_meal, &QCheckBox::toggled, this, &WeekScheduleEditor::updateEnabling);
    row->addSpacing(16);
    row->addWidget(m_meal);
    return row;
}

WeekScheduleEditor::Day& WeekScheduleEditor::makeDay(int i, const QString& caption, const QString& opcCaption,
                                                     QWidget* page)
{
    using namespace schedulebits;
    // Every object name is kind + day prefix + suffix, e.g. "txt_" + prefix + "E" for the entry
    // box.
    const QString p = catalogs::schedule::dayPrefix(i);
    auto name = [&](const char* kind, const char* suffix) {
        return QString::fromLatin1(kind) + p + QString::fromLatin1(suffix);
    };
    Day& d = m_days[size_t(i)];
    d.day = new QCheckBox(caption, page);
    d.day->setObjectName(name("chk_", "W"));
    d.hor = new QCheckBox(QStringLiteral("Hrs:"), page);
    d.hor->setObjectName(name("chk_", "Hor"));
    d.entry = timeEdit(page, name("txt_", "E"), timeHint());
    d.exit = timeEdit(page, name("txt_", "S"), timeHint());
    d.mealOut = timeEdit(page, name("txt_", "MS"), timeHint(true));
    d.mealIn = timeEdit(page, name("txt_", "ME"), timeHint(true));
    d.opc = new QCheckBox(opcCaption, page);
    d.opc->setObjectName(name("chk_", "Opc"));
    d.opc->setToolTip(
        QStringLiteral("Día considerado como opcional laborable. Si no es laborado no marcará falta."));
    // Only the day and by-hours boxes drive enabling here; the meal box is connected in
    // nameAndMealRow and the kind's own boxes by the subclass.
    for (QCheckBox* c : {d.day, d.hor})
        connect(c, &QCheckBox::toggled, this, &WeekScheduleEditor::updateEnabling);
    return d;
}

QPushButton* WeekScheduleEditor::fillButton(QWidget* parent)
{
    QPushButton* fill = makeFillButton(parent);
    connect(fill, &QPushButton::clicked, this, &WeekScheduleEditor::fillFromMonday);
    return fill;
}

void WeekScheduleEditor::addOptionPages(QTabWidget* tabs, const QString& mealToleranceCaption,
                                        const QList<schedulebits::OptionDef>& tooFew,
                                        const QList<schedulebits::OptionDef>& tooMany)
{
    using schedulebits::optionGroup;
    auto* tolPage = new QWidget(tabs);
    auto* tolGrid = new QGridLayout(tolPage);
    m_tol = toleranceRow(tolGrid, 0, QStringLiteral("Ti&empo de tolerancia de entrada:"),
                         QStringLiteral("txt_Tol"), tolPage);
    m_mealTol = toleranceRow(tolGrid, 1, mealToleranceCaption, QStringLiteral("txt_MTol"), tolPage);
    tolGrid->setColumnStretch(3, 1);
    tolGrid->setRowStretch(2, 1);
    tabs->addTab(tolPage, QStringLiteral("Tolerancia"));
    // The option groups are built with this dialog as parent and moved onto a page of their own
    // when added to its layout.
    auto page = [&](QGroupBox* box, const QString& title) {
        auto* w = new QWidget(tabs);
        auto* l = new QVBoxLayout(w);
        l->addWidget(box);
        tabs->addTab(w, title);
    };
    page(optionGroup(this, QStringLiteral(" Cuando no se tome comida "), QStringLiteral("opt_MissRE"),
                     schedulebits::mealPolicyOptions(), m_missRE),
         QStringLiteral("Comida"));
    page(optionGroup(this, QStringLiteral(" Cuando no exista el número de eventos necesarios: "),
                     QStringLiteral("opt_MissES"), tooFew, m_missES),
         QStringLiteral("Eventos Insuficientes"));
    page(optionGroup(this, QStringLiteral(" Cuando existan más eventos de los necesarios: "),
                     QStringLiteral("opt_MissEX"), tooMany, m_missEX),
         QStringLiteral("Eventos Excesivos"));
    page(optionGroup(this, QStringLiteral(" Cuando falte un evento de entrada/salida: "),
                     QStringLiteral("opt_MissHR"), schedulebits::hoursPolicyOptions(false), m_missHR),
         QStringLiteral("Por Horas"));
    // idClicked fires only on user clicks, so a programmatic choice made by showWeek does not run
    // the rule; setForm covers that through updateEnabling.
    connect(m_missRE, &QButtonGroup::idClicked, this, [this] { applyMealOptionRule(); });
}

void WeekScheduleEditor::updateEnabling()
{
    // Signals of boxes being built arrive before every box exists.
    if (!m_missHR || !m_days[6].opc)
        return;
    // Without a meal the meal tolerance and the missed-meal choices are all disabled.
    const bool meal = m_meal->isChecked();
    m_mealTol->setEnabled(meal);
    for (QAbstractButton* b : m_missRE->buttons())
        b->setEnabled(meal);
    bool anyHours = false;
    // Example: a ticked day with "Hrs:" ticked gives hours true and shift false, so only entry
    // stays enabled and switches to the five-character hours format; with "Hrs:" unticked, exit is
    // enabled too and the meal times follow the meal box.
    for (int i = 0; i < 7; ++i) {
        Day& r = m_days[size_t(i)];
        const bool on = r.day->isChecked();
        const bool hours = on && r.hor->isChecked();
        const bool shift = on && !hours;
        r.hor->setEnabled(on);
        r.opc->setEnabled(on);
        r.entry->setEnabled(on);
        // An unticked day's entry keeps whatever format it last had.
        if (on)
            schedulebits::setHoursFormat(r.entry, hours);
        r.exit->setEnabled(shift);
        r.mealOut->setEnabled(shift && meal);
        r.mealIn->setEnabled(shift && meal);
        enableDay(i, on, hours, meal);
        anyHours = anyHours || hours;
    }
    // The by-hours policy matters only when some day is by hours, so its buttons follow anyHours.
    for (QAbstractButton* b : m_missHR->buttons())
        b->setEnabled(anyHours);
    // Run last because which too-many choices are allowed depends on the meal state just applied.
    applyMealOptionRule();
}

void WeekScheduleEditor::fillFromMonday()
{
    const Day& mon = m_days[0];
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
    // Monday (index 0) is the source; unticked days are skipped and keep their data.
    for (int i = 1; i < 7; ++i) {
        Day& r = m_days[size_t(i)];
        if (!r.day->isChecked())
            continue;
        r.hor->setChecked(mon.hor->isChecked());
        // The kind's own flags are copied before the times, and the length limits before the text,
        // because setText cuts text longer than the box's current maxLength, e.g. "08:00 am" in a
        // box still limited to five characters.
        copyMondayExtras(i);
        r.entry->setMaxLength(mon.entry->maxLength());
        r.mealOut->setMaxLength(mon.mealOut->maxLength());
        r.entry->setText(mon.entry->text());
        r.exit->setText(mon.exit->text());
        r.mealOut->setText(mon.mealOut->text());
        r.mealIn->setText(mon.mealIn->text());
        r.opc->setChecked(mon.opc->isChecked());
    }
    // The copied flags are applied only here, so formats and enabled states match the copied days.
    updateEnabling();
}

QWidget* WeekScheduleEditor::problemWidget(const catalogs::ScheduleProblem& p) const
{
    using F = catalogs::ScheduleProblem::Field;
    // A day index outside 0..6 yields no day, so day-level fields then map to nullptr.
    const Day* d = p.day >= 0 && p.day < 7 ? &m_days[size_t(p.day)] : nullptr;
    switch (p.field) {
    case F::Name:
        return m_name;
    case F::Tolerance:
        return m_tol;
    case F::MealTolerance:
        return m_mealTol;
    case F::Day:
        return d ? d->day : nullptr;
    case F::Entry:
        return d ? d->entry : nullptr;
    case F::Exit:
        return d ? d->exit : nullptr;
    case F::MealOut:
        return d ? d->mealOut : nullptr;
    case F::MealIn:
        return d ? d->mealIn : nullptr;
    // Fields owned by a kind (ranges and the like) return nullptr for the subclass to resolve.
    default:
        return nullptr;
    }
}

} // namespace marcora::ui
