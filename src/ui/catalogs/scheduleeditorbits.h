#pragma once

#include "core/domainkinds.h"

#include <QList>
#include <QString>

class QButtonGroup;
class QGroupBox;
class QLabel;
class QLineEdit;
class QWidget;

namespace marcora::ui::schedulebits {

struct OptionDef
{
    int code;
    QString caption;
    QString hint;
};

// A framed group of radio buttons named `prefix` + code, with `group` keyed by the codes.
QGroupBox* optionGroup(QWidget* parent, const QString& title, const QString& prefix,
                       const QList<OptionDef>& options, QButtonGroup*& group);
// The choices of the punch policies (MissES, MissEX) in the captions of the normal editor or of
// the extended editor's too-few or too-many page.
enum class PolicyCaptions { Normal, ExtendedMissing, ExtendedExtra };
QList<OptionDef> punchPolicyOptions(std::initializer_list<core::PunchPolicy> policies,
                                    PolicyCaptions captions);
QList<OptionDef> mealPolicyOptions(); // MissRE
// MissHR: the schedule by hours' captions with their hints, or the weekly editors' short ones.
QList<OptionDef> hoursPolicyOptions(bool full);

// Chooses `code` in the group, or nothing when it has no such button.
void choose(QButtonGroup* group, int code);

// A time box taking "hh:mm" with "am"/"pm" or 24-hour "hh:mm".
QLineEdit* timeEdit(QWidget* parent, const QString& name, const QString& hint);
// Switches a time box between a number of hours ("hh:mm", cut to five characters) and a time of day.
void setHoursFormat(QLineEdit* edit, bool hours);

// A column heading of the week grids.
QLabel* boldLabel(const QString& text, QWidget* parent);

// The hint of a 12/24-hour time box; `meal` adds the note for days without a meal.
QString timeHint(bool meal = false);

} // namespace marcora::ui::schedulebits
