/*
 * Builds and runs the by-hours schedule dialog: seven day boxes, each with a maximum-hours field,
 * plus one choice of what to do when an entry or exit event is missing. The constructor builds the
 * widgets first and only then loads either the defaults or the stored record through setForm,
 * because setForm writes into those widgets. form() and setForm() move data between the widgets
 * and an HoursScheduleForm, and both pass through index 0..6 in the same order, Monday first.
 * Ticking a day is what enables its hours field, whether the user ticks it or setForm does.
 */
#include "schedulehourseditor.h"

#include "catalogs/schedules.h"
#include "scheduleeditorbits.h"
#include "ui/widgets/storedtext.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace marcora::ui {

using catalogs::HoursScheduleForm;
using catalogs::ScheduleProblem;

namespace {
// Index 0 is Monday and index 6 is Sunday. The & marks the keyboard mnemonic, so Saturday and
// Sunday get none here.
const char* const kDayCaptions[] = {
    "&Lunes:", "&Martes:", "M&iércoles:", "&Jueves:", "&Viernes:", "Sábado:", "Domingo:"};
}

ScheduleHoursEditor::ScheduleHoursEditor(core::Prompter& prompter, int id, QWidget* parent)
    : FormScheduleEditor(prompter, id, QStringLiteral("Jornada de Trabajo Por Horas"), parent)
{
    setObjectName(QStringLiteral("frm_Habil2"));
    QHBoxLayout* top = nameRow(QStringLiteral("&Nombre Corto:"));

    auto* week = new QGridLayout;
    week->addWidget(schedulebits::boldLabel(QStringLiteral("Día"), this), 0, 0);
    week->addWidget(schedulebits::boldLabel(QStringLiteral("Máximo en horas"), this), 0, 1);
    for (int i = 0; i < 7; ++i) {
        const QString p = catalogs::schedule::dayPrefix(i);
        // The day box and its hours field share index i, and fillClicked and updateEnabling rely
        // on that pairing.
        m_day[size_t(i)] = new QCheckBox(QString::fromUtf8(kDayCaptions[i]), this);
        m_day[size_t(i)]->setObjectName(QStringLiteral("chk_") + p + QStringLiteral("W"));
        m_hours[size_t(i)] = schedulebits::timeEdit(
            this, QStringLiteral("txt_") + p + QStringLiteral("E"),
            QStringLiteral("Ingrese una hora en formato de hora válido (hh:mm) para este campo."));
        schedulebits::setHoursFormat(m_hours[size_t(i)], true);
        week->addWidget(m_day[size_t(i)], i + 1, 0);
        week->addWidget(m_hours[size_t(i)], i + 1, 1);
        // Every toggle re-evaluates all seven fields, not just row i.
        connect(m_day[size_t(i)], &QCheckBox::toggled, this, &ScheduleHoursEditor::updateEnabling);
    }
    // The fill button spans both columns of grid row 8, which is the row right after the seven day
    // rows (rows 1 to 7).
    QPushButton* fill = makeFillButton(this);
    connect(fill, &QPushButton::clicked, this, &ScheduleHoursEditor::fillClicked);
    week->addWidget(fill, 8, 0, 1, 2, Qt::AlignLeft);
    week->setColumnStretch(2, 1);
    auto* weekBox = new QGroupBox(this);
    weekBox->setLayout(week);

    // m_missHR is filled in by this call, so form() and setForm() can only run after it.
    auto* options = schedulebits::optionGroup(
        this, QStringLiteral(" Cuando falte un evento de entrada/salida: "), QStringLiteral("opt_MissHR"),
        schedulebits::hoursPolicyOptions(true), m_missHR);

    auto* body = new QHBoxLayout;
    body->addWidget(weekBox);
    body->addWidget(options, 1);
    QVBoxLayout* layout = content();
    layout->addLayout(top);
    layout->addLayout(body);
    addButtonRow(QStringLiteral("Aceptar"));

    // A new schedule starts from the defaults, and an existing one is built from the record the
    // base loaded for this id.
    setForm(isAdding() ? HoursScheduleForm::defaults() : HoursScheduleForm::fromRecord(loaded()));
}

HoursScheduleForm ScheduleHoursEditor::form() const
{
    HoursScheduleForm f;
    f.name = m_name->text();
    f.missHR = m_missHR->checkedId();
    for (int i = 0; i < 7; ++i) {
        f.checked[size_t(i)] = m_day[size_t(i)]->isChecked();
        f.hours[size_t(i)] = m_hours[size_t(i)]->text();
    }
    return f;
}

// Writes every field of f into the widgets, the reverse of form().
void ScheduleHoursEditor::setForm(const HoursScheduleForm& f)
{
    setStoredText(m_name, f.name);
    schedulebits::choose(m_missHR, f.missHR);
    for (int i = 0; i < 7; ++i) {
        m_day[size_t(i)]->setChecked(f.checked[size_t(i)]);
        m_hours[size_t(i)]->setText(f.hours[size_t(i)]);
    }
    // Called explicitly because setChecked emits toggled only when the state changes. If a box
    // already has the wanted state, its field would otherwise keep a stale enabled state.
    updateEnabling();
}

void ScheduleHoursEditor::updateEnabling()
{
    for (int i = 0; i < 7; ++i)
        m_hours[size_t(i)]->setEnabled(m_day[size_t(i)]->isChecked());
}

// Asks first and does nothing on No. It then copies Monday's hours, as text, into every later day
// that is ticked, and leaves unticked days as they were. For example, with Monday at 08:00 and
// only Tuesday and Friday ticked, just those two fields become 08:00.
void ScheduleHoursEditor::fillClicked()
{
    if (!m_prompter.askYesNo(QStringLiteral("Desea llenar el resto de los días de la semana que ha marcado "
                                            "como hábiles con los datos del Lunes?")))
        return;
    // Starts at 1 so Monday is never copied onto itself.
    for (int i = 1; i < 7; ++i)
        if (m_day[size_t(i)]->isChecked())
            m_hours[size_t(i)]->setText(m_hours[0]->text());
}

void ScheduleHoursEditor::showProblem(const ScheduleProblem& p)
{
    using F = ScheduleProblem::Field;
    // Moves the focus to the widget the problem names. The day index is used only when it is 0 or
    // higher, and problems on any other field leave the focus where it is.
    if (p.field == F::Name)
        m_name->setFocus();
    else if (p.field == F::Day && p.day >= 0)
        m_day[size_t(p.day)]->setFocus();
    else if (p.field == F::Entry && p.day >= 0)
        m_hours[size_t(p.day)]->setFocus();
}

// With reuse the current values stay for the next new schedule. Otherwise every widget goes back
// to the defaults.
void ScheduleHoursEditor::prepareNew(bool reuse)
{
    if (!reuse)
        setForm(HoursScheduleForm::defaults());
}

} // namespace marcora::ui
