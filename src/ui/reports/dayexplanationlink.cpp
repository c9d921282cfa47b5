#include "dayexplanationlink.h"

#include "core/prompter.h"

namespace marcora::ui {

bool openDayExplanation(core::Prompter& prompter, const QString& card, const QDate& date, QWidget* parent)
{
    // Until the explanation window exists the user is told so instead of seeing nothing happen.
    Q_UNUSED(card);
    Q_UNUSED(date);
    Q_UNUSED(parent);
    prompter.info(QStringLiteral("Información: La explicación del día no está disponible en esta versión."));
    return false;
}

} // namespace marcora::ui
