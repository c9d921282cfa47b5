/*
 * Opens the day explanation window for one employee and date, returning whether a window was
 * actually created.
 */
#include "dayexplanationlink.h"

#include "ui/analysis/dayexplanationwindow.h"

namespace marcora::ui {

bool openDayExplanation(core::Prompter& prompter, const QString& card, const QString& name, const QDate& date,
                        QWidget* parent)
{
    return DayExplanationWindow::open(prompter, card, name, date, parent) != nullptr;
}

} // namespace marcora::ui
