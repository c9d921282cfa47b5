/*
 * Helpers shared by the schedule editors: option groups built from OptionDef lists, OptionDef
 * lists built from core's policy label tables, and 12/24-hour time boxes that switch to a
 * five-character hours format.
 */
#include "scheduleeditorbits.h"
#include "ui/widgets/timefield.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QVBoxLayout>

namespace marcora::ui::schedulebits {

QGroupBox* optionGroup(QWidget* parent, const QString& title, const QString& prefix,
                       const QList<OptionDef>& options, QButtonGroup*& group)
{
    auto* box = new QGroupBox(title, parent);
    auto* layout = new QVBoxLayout(box);
    // The group is parented to the frame so both go away together; buttons are added with their
    // code as id, so checkedId returns the chosen code directly.
    group = new QButtonGroup(box);
    for (const OptionDef& o : options) {
        auto* b = new QRadioButton(o.caption, box);
        // Example: prefix "opt_MissRE" and code 2 name the button "opt_MissRE2".
        b->setObjectName(prefix + QString::number(o.code));
        if (!o.hint.isEmpty())
            b->setToolTip(o.hint);
        group->addButton(b, o.code);
        layout->addWidget(b);
    }
    layout->addStretch();
    return box;
}

QList<OptionDef> punchPolicyOptions(std::initializer_list<core::PunchPolicy> policies,
                                    PolicyCaptions captions)
{
    QList<OptionDef> out;
    // One option per policy, in the order given; `captions` only selects which label fields supply
    // the caption and hint.
    for (core::PunchPolicy p : policies) {
        const core::PunchPolicyLabels& l = core::labels(p);
        switch (captions) {
        case PolicyCaptions::Normal:
            out.append({core::toInt(p), core::text(l.option), {}});
            break;
        case PolicyCaptions::ExtendedMissing:
            out.append({core::toInt(p), core::text(l.missingOption), core::text(l.missingHint)});
            break;
        case PolicyCaptions::ExtendedExtra:
            out.append({core::toInt(p), core::text(l.extraOption), core::text(l.extraHint)});
            break;
        }
    }
    return out;
}

QList<OptionDef> mealPolicyOptions()
{
    QList<OptionDef> out;
    // Every entry of kMealPolicies becomes an option, with no hint.
    for (const core::MealPolicyLabels& l : core::kMealPolicies)
        out.append({core::toInt(l.kind), core::text(l.option), {}});
    return out;
}

QList<OptionDef> hoursPolicyOptions(bool full)
{
    QList<OptionDef> out;
    for (const core::HoursPolicyLabels& l : core::kHoursPolicies)
        out.append({core::toInt(l.kind), core::text(full ? l.option : l.shortOption),
                    full ? core::text(l.hint) : QString()});
    return out;
}

QLabel* boldLabel(const QString& text, QWidget* parent)
{
    auto* l = new QLabel(text, parent);
    QFont f = l->font();
    f.setBold(true);
    l->setFont(f);
    return l;
}

void choose(QButtonGroup* group, int code)
{
    // With no button for `code` nothing changes, so an earlier choice stays checked.
    if (auto* b = group->button(code))
        b->setChecked(true);
}

QString timeHint(bool meal)
{
    return meal ? QStringLiteral(
                      "Ingrese una hora en formato de 12 (hh:mm am/pm) o 24 horas (hh:mm) para este campo "
                      "(deje vacio si el dia no tiene comida).")
                : QStringLiteral(
                      "Ingrese una hora en formato de 12 (hh:mm am/pm) o 24 horas (hh:mm) para este campo.");
}

QLineEdit* timeEdit(QWidget* parent, const QString& name, const QString& hint)
{
    auto* e = new TimeField(parent);
    e->setObjectName(name);
    e->setToolTip(hint);
    // Eight characters fit the longest accepted form, "hh:mm am".
    e->setMaxLength(8);
    e->setFixedWidth(e->fontMetrics().horizontalAdvance(QStringLiteral("00:00 am")) + 18);
    return e;
}

void setHoursFormat(QLineEdit* edit, bool hours)
{
    // A plain QLineEdit gets no clock change, only the length limit below.
    if (auto* field = qobject_cast<TimeField*>(edit))
        field->setClock(hours ? TimeField::Clock::Hours : TimeField::Clock::Both);
    if (hours) {
        // Example: "08:30 am" becomes "08:30" when switched to hours; switching back only raises
        // the limit and does not restore the text.
        if (edit->text().size() > 5)
            edit->setText(edit->text().left(5));
        edit->setMaxLength(5);
    } else {
        edit->setMaxLength(8);
    }
}

} // namespace marcora::ui::schedulebits
