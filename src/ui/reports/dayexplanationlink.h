#pragma once

#include <QDate>
#include <QString>

class QWidget;

namespace marcora::core {
class Prompter;
}

namespace marcora::ui {

// Opens the explanation of one employee's analysed day (card as stored, 15 digits) from
// windows that list days or employees; false when it could not be shown.
bool openDayExplanation(core::Prompter& prompter, const QString& card, const QString& name, const QDate& date,
                        QWidget* parent);

} // namespace marcora::ui
