/*
 * Builds and runs the standard schedule dialog. It has one grid row per weekday with entry, exit,
 * meal out and back, an optional-day box and a by-hours box, above a tab widget of options. The
 * per-day widgets come from makeDay, and readWeek and showWeek move them to and from a
 * NormalScheduleForm. The lambdas passed to both are empty because this kind adds nothing to a
 * day. applyMealOptionRule keeps the exit policy consistent with the meal settings. prepareNew
 * starts a new schedule from the defaults but carries over the optional-day flags and the by-hours
 * choice.
 */
#include "schedulenormaleditor.h"

#include "catalogs/schedules.h"
#include "scheduleeditorbits.h"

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
using core::PunchPolicy;
using namespace schedulebits;

namespace {

const char* const kDayCaptions[] = {"&Lunes",   "&Martes", "M&iércoles", "&Jueves",
                                    "&Viernes", "&Sábado", "&Domingo"};
// Tab captions for the per-day optional pages, in the same Monday-first order as kDayCaptions.
const char* const kOpcCaptions[] = {"Opc. Lun.", "Opc. Mar.", "Opc. Mié.", "Opc. Jue.",
                                    "Opc. Vie.", "Opc. Sáb.", "Opc. Dom."};

} // namespace

ScheduleNormalEditor::ScheduleNormalEditor(core::Prompter& prompter, int id, QWidget* parent)
    : FormScheduleEditor(prompter, id, QStringLiteral("Jornada de Trabajo Estándar"), parent)
{
    setObjectName(QStringLiteral("frm_Habil1"));

    // The row holds the short name and the box that says whether the day includes a meal. That box
    // is the m_meal that applyMealOptionRule reads.
    QHBoxLayout* top = nameAndMealRow(QStringLiteral("Incluye hora de &comida"));

    // The week: one row per day.
    auto* week = new QGridLayout;
    week->setHorizontalSpacing(8);
    // The header takes two rows. "Comida" spans columns 3 and 4, and "Salida" and "Regreso" sit
    // under it in row 1, so the days start at grid row 2.
    week->addWidget(boldLabel(QStringLiteral("Día"), this), 0, 0);
    week->addWidget(boldLabel(QStringLiteral("Entrada:"), this), 0, 1);
    week->addWidget(boldLabel(QStringLiteral("Salida:"), this), 0, 2);
    week->addWidget(boldLabel(QStringLiteral("Comida"), this), 0, 3, 1, 2, Qt::AlignHCenter);
    week->addWidget(boldLabel(QStringLiteral("Opcional"), this), 0, 5);
    week->addWidget(boldLabel(QStringLiteral("Por Hrs:"), this), 0, 6);
    week->addWidget(boldLabel(QStringLiteral("Salida"), this), 1, 3);
    week->addWidget(boldLabel(QStringLiteral("Regreso"), this), 1, 4);
    // Collected across all seven days, so the tab order below runs through Monday's seven widgets,
    // then Tuesday's, and so on.
    QList<QWidget*> tabOrder;
    for (int i = 0; i < 7; ++i) {
        Day& d = makeDay(i, QString::fromUtf8(kDayCaptions[i]), QString::fromUtf8(kOpcCaptions[i]), this);
        int col = 0;
        // Column order here is the grid order from 0 to 6, and it has to match the header labels
        // above.
        for (QWidget* w :
             std::initializer_list<QWidget*>{d.day, d.entry, d.exit, d.mealOut, d.mealIn, d.opc, d.hor}) {
            week->addWidget(w, i + 2, col++);
            tabOrder << w;
        }
    }
    // Row 9 is the first row below the last day, because day i sits in row i + 2 (Sunday in row
    // 8).
    week->addWidget(fillButton(this), 9, 0, 1, 2, Qt::AlignLeft);
    auto* weekBox = new QGroupBox(this);
    weekBox->setLayout(week);
    // Tab follows the columns of each day, as the grid shows them.
    for (int i = 1; i < tabOrder.size(); ++i)
        setTabOrder(tabOrder[i - 1], tabOrder[i]);

    // The options.
    m_tabs = new QTabWidget(this);
    m_tabs->setObjectName(QStringLiteral("tab_Options"));
    // The two option lists differ only in TakeAvailable, which the second list adds.
    addOptionPages(m_tabs, QStringLiteral("Ti&empo de tolerancia de regreso de comida:"),
                   schedulebits::punchPolicyOptions(
                       {PunchPolicy::MarkAbsent, PunchPolicy::NotCalculated, PunchPolicy::MarkWorked},
                       schedulebits::PolicyCaptions::Normal),
                   schedulebits::punchPolicyOptions({PunchPolicy::MarkAbsent, PunchPolicy::NotCalculated,
                                                     PunchPolicy::MarkWorked, PunchPolicy::TakeAvailable},
                                                    schedulebits::PolicyCaptions::Normal));

    QVBoxLayout* layout = content();
    layout->addLayout(top);
    layout->addWidget(weekBox);
    layout->addWidget(m_tabs);
    addButtonRow(QStringLiteral("&Aceptar"));

    // A new schedule shows the defaults, and an existing one shows the record loaded for this id.
    setForm(isAdding() ? NormalScheduleForm::defaults() : NormalScheduleForm::fromRecord(loaded()));
    // The dialog always opens on the first options page.
    m_tabs->setCurrentIndex(0);
}

NormalScheduleForm ScheduleNormalEditor::form() const
{
    NormalScheduleForm f;
    // The base reads every standard day field. The hook is left empty because a standard day has
    // no extra boxes.
    readWeek(f, [](int, NormalScheduleForm::Day&) {});
    return f;
}

void ScheduleNormalEditor::setForm(const NormalScheduleForm& f)
{
    // Mirrors form(): the base writes the standard fields, and the empty hook writes nothing more.
    showWeek(f, [](int, const NormalScheduleForm::Day&) {});
    updateEnabling();
}

// When the day includes a meal and the meal-return policy is NotCalculated, the TakeAvailable exit
// option is disabled. If it was the chosen option, the choice moves to MarkAbsent so no disabled
// option stays selected. In every other case the option is enabled again, though the current
// choice is not changed back.
void ScheduleNormalEditor::applyMealOptionRule()
{
    QAbstractButton* firstLast = m_missEX->button(core::toInt(PunchPolicy::TakeAvailable));
    if (m_meal->isChecked() && m_missRE->checkedId() == core::toInt(core::MealPolicy::NotCalculated)) {
        // Read before disabling, to know whether the choice has to move.
        const bool wasChosen = firstLast->isChecked();
        firstLast->setEnabled(false);
        if (wasChosen)
            choose(m_missEX, core::toInt(PunchPolicy::MarkAbsent));
    } else {
        firstLast->setEnabled(true);
    }
}

void ScheduleNormalEditor::showProblem(const ScheduleProblem& p)
{
    // The tolerance page is brought forward first, so the widget about to get focus is visible.
    if (p.page == ScheduleProblem::Page::Tolerance)
        m_tabs->setCurrentIndex(0);
    // problemWidget can give null, in which case the focus is not moved.
    if (QWidget* w = problemWidget(p))
        w->setFocus();
}

// With reuse the dialog keeps everything for the next new schedule.
void ScheduleNormalEditor::prepareNew(bool reuse)
{
    if (reuse)
        return;
    // The optional-day boxes and the by-hours choice keep their state.
    NormalScheduleForm keep = form();
    NormalScheduleForm f = NormalScheduleForm::defaults();
    // For example, if Saturday was marked optional before, it is still marked after the reset,
    // while its hours go back to the defaults.
    f.missHR = keep.missHR;
    for (int i = 0; i < 7; ++i)
        f.days[size_t(i)].opc = keep.days[size_t(i)].opc;
    setForm(f);
}

} // namespace marcora::ui
