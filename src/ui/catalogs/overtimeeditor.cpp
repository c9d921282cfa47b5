/*
 * Builds the overtime schedule editor on top of FormScheduleEditor<OvertimeForm>. form() copies
 * every widget into an OvertimeForm, and setForm() writes one back. Validation and saving happen
 * in the base and the catalogs layer, which send back a ScheduleProblem; showProblem() only moves
 * focus to the field it names. A new schedule starts from OvertimeForm::defaults for today, and an
 * existing one starts from the loaded record. The minimum and maximum boxes are enabled only while
 * their check boxes are ticked.
 */
#include "overtimeeditor.h"

#include "catalogs/schedules.h"
#include "scheduleeditorbits.h"
#include "ui/widgets/storedtext.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace marcora::ui {

using catalogs::OvertimeForm;
using catalogs::ScheduleProblem;

OvertimeEditor::OvertimeEditor(core::Prompter& prompter, int id, QWidget* parent)
    : FormScheduleEditor(prompter, id, QStringLiteral("Horarios Extraordinarios"), parent)
{
    setObjectName(QStringLiteral("frm_Extra"));
    // The tool tip goes on m_name after nameRow has built the name row.
    QHBoxLayout* top = nameRow(QStringLiteral("&Nombre Corto:"));
    m_name->setToolTip(QStringLiteral("Nombre con el que se identificará el horario."));

    // Both period ends share the dd/MM/yyyy format and the calendar popup.
    auto date = [this](const QString& name, const QString& hint) {
        auto* d = new QDateEdit(this);
        d->setObjectName(name);
        d->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
        d->setCalendarPopup(true);
        d->setToolTip(hint);
        return d;
    };
    m_from = date(QStringLiteral("dte_From"), QStringLiteral("Fecha inicial seleccionada."));
    m_to = date(QStringLiteral("dte_To"), QStringLiteral("Fecha final seleccionada."));
    auto* period = new QGroupBox(QStringLiteral("Período"), this);
    auto* pl = new QGridLayout(period);
    pl->addWidget(new QLabel(QStringLiteral("Desde:"), period), 0, 0);
    pl->addWidget(m_from, 0, 1);
    pl->addWidget(new QLabel(QStringLiteral("Hasta:"), period), 1, 0);
    pl->addWidget(m_to, 1, 1);
    // The empty third row takes the spare height, so the two date rows stay at the top of the
    // group.
    pl->setRowStretch(2, 1);

    auto check = [this](const QString& name, const QString& text, const QString& hint) {
        auto* c = new QCheckBox(text, this);
        c->setObjectName(name);
        c->setToolTip(hint);
        return c;
    };
    m_ant = check(QStringLiteral("chk_ExtraAnt"), QStringLiteral("Antes de la hora de entrada"),
                  QStringLiteral("Seleccione para autorizar tiempo extra antes de la hora de entrada."));
    m_desp = check(QStringLiteral("chk_ExtraDesp"), QStringLiteral("Después de la hora de salida"),
                   QStringLiteral("Seleccione para autorizar tiempo extra después de la hora de salida."));
    m_meal = check(QStringLiteral("chk_ExtraMeal"), QStringLiteral("En horas de comida"),
                   QStringLiteral("Seleccione para autorizar tiempo extra en hora de comida."));
    m_fest = check(QStringLiteral("chk_ExtraFest"), QStringLiteral("En días de descanso y festivos."),
                   QStringLiteral("Seleccione para autorizar tiempo extra en días de descanso."));
    auto* flags = new QGroupBox(QStringLiteral(" Se autoriza tiempo extra: "), this);
    auto* fl = new QVBoxLayout(flags);
    for (QCheckBox* c : {m_ant, m_desp, m_meal, m_fest})
        fl->addWidget(c);

    m_minOn = check(QStringLiteral("chk_ExtraMin"), QStringLiteral("Mínimo:"),
                    QStringLiteral("Seleccione para asignar un mínimo de horas de tiempo extra por día."));
    m_maxOn = check(QStringLiteral("chk_ExtraMax"), QStringLiteral("Máximo:"),
                    QStringLiteral("Seleccione para asignar un máximo de horas de tiempo extra por día."));
    // The limit boxes are text edits: form() passes their raw text on, and the catalogs layer
    // checks it.
    m_min = schedulebits::timeEdit(this, QStringLiteral("txt_ExtraMin"),
                                   QStringLiteral("Mínimo de horas autorizadas de tiempo extra"));
    m_max = schedulebits::timeEdit(this, QStringLiteral("txt_ExtraMax"),
                                   QStringLiteral("Máximo de horas autorizadas de tiempo extra"));
    schedulebits::setHoursFormat(m_min, true);
    schedulebits::setHoursFormat(m_max, true);
    auto* limits = new QGroupBox(QStringLiteral("Límite de Tiempo"), this);
    auto* ll = new QGridLayout(limits);
    ll->addWidget(m_minOn, 0, 0);
    ll->addWidget(m_min, 0, 1);
    ll->addWidget(m_maxOn, 1, 0);
    ll->addWidget(m_max, 1, 1);
    ll->setRowStretch(2, 1);
    // Ticking or clearing a limit box enables or disables its time edit at once.
    connect(m_minOn, &QCheckBox::toggled, this, &OvertimeEditor::updateEnabling);
    connect(m_maxOn, &QCheckBox::toggled, this, &OvertimeEditor::updateEnabling);

    auto* middle = new QHBoxLayout;
    middle->addWidget(period);
    middle->addWidget(limits);
    QVBoxLayout* layout = content();
    layout->addLayout(top);
    layout->addLayout(middle);
    layout->addWidget(flags);
    addButtonRow(QStringLiteral("Aceptar"));

    const QDate today = QDate::currentDate();
    // Today is passed in both cases, so the form gets a reference date whether it is new or
    // loaded.
    setForm(isAdding() ? OvertimeForm::defaults(today) : OvertimeForm::fromRecord(loaded(), today));
}

OvertimeForm OvertimeEditor::form() const
{
    OvertimeForm f;
    f.name = m_name->text();
    f.from = m_from->date();
    f.to = m_to->date();
    f.ant = m_ant->isChecked();
    f.desp = m_desp->isChecked();
    f.meal = m_meal->isChecked();
    f.fest = m_fest->isChecked();
    f.minOn = m_minOn->isChecked();
    f.maxOn = m_maxOn->isChecked();
    f.minText = m_min->text();
    f.maxText = m_max->text();
    return f;
}

void OvertimeEditor::setForm(const OvertimeForm& f)
{
    setStoredText(m_name, f.name);
    m_from->setDate(f.from);
    m_to->setDate(f.to);
    m_ant->setChecked(f.ant);
    m_desp->setChecked(f.desp);
    m_meal->setChecked(f.meal);
    m_fest->setChecked(f.fest);
    m_minOn->setChecked(f.minOn);
    m_maxOn->setChecked(f.maxOn);
    m_min->setText(f.minText);
    m_max->setText(f.maxText);
    // setChecked emits toggled only when the state changes, so this call keeps the enabling right
    // even when the boxes already had the new values.
    updateEnabling();
}

void OvertimeEditor::updateEnabling()
{
    m_min->setEnabled(m_minOn->isChecked());
    m_max->setEnabled(m_maxOn->isChecked());
}

void OvertimeEditor::showProblem(const ScheduleProblem& p)
{
    using F = ScheduleProblem::Field;
    // A problem on any field not listed here, for example the end date, leaves focus where it is.
    switch (p.field) {
    case F::Name:
        m_name->setFocus();
        break;
    case F::OvertimeFlags:
        // A problem with the overtime flags as a group puts focus on the meal box.
        m_meal->setFocus();
        break;
    case F::MinLimit:
        m_min->setFocus();
        break;
    case F::MaxLimit:
        m_max->setFocus();
        break;
    case F::DateFrom:
        m_from->setFocus();
        break;
    default:
        break;
    }
}

void OvertimeEditor::prepareNew(bool reuse)
{
    // With reuse the current values stay as they are, so the next schedule can start from the last
    // one.
    if (!reuse)
        setForm(OvertimeForm::defaults(QDate::currentDate()));
}

} // namespace marcora::ui
