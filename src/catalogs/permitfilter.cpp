/*
 * Checks the two ranges of the permits filter dialog. The first failure is shown through the
 * prompter, and focus is set to the box to select. A range is returned only when every check
 * passes, and focus is then None.
 */
#include "permitfilter.h"

namespace marcora::catalogs {

std::optional<CardRange> PermitFilter::checkCards(core::Prompter& prompter, const QString& fromText,
                                                  const QString& toText, Field& focus)
{
    const QString from = fromText.trimmed();
    const QString to = toText.trimmed();
    // Each refusal warns, names the box and yields no range, so callers always see nullopt
    // together with a focus other than None.
    auto refuse = [&](Field f, const char* text) -> std::optional<CardRange> {
        prompter.warning(QString::fromUtf8(text));
        focus = f;
        return std::nullopt;
    };
    // The dialog's own words: "Desde:" is the upper range, "Hasta:" the lower.
    if (from.isEmpty())
        return refuse(Field::From, "Error: Suministre un número para el rango superior.");
    if (to.isEmpty())
        return refuse(Field::To, "Error: Suministre un número para el rango inferior.");
    bool ok = false;
    // toLongLong refuses text that is not a whole number or that falls outside qint64. Zero is
    // refused separately, so a range such as 0 to 5 fails on the first box.
    const qint64 first = from.toLongLong(&ok);
    if (!ok)
        return refuse(Field::From, "Error: Suministre un valor numérico para el rango superior.");
    if (first == 0)
        return refuse(Field::From, "Error: Suministre un valor válido para el rango superior.");
    const qint64 last = to.toLongLong(&ok);
    if (!ok)
        return refuse(Field::To, "Error: Suministre un valor numérico para el rango inferior.");
    if (last == 0)
        return refuse(Field::To, "Error: Suministre un valor válido para el rango inferior.");
    // Equal numbers pass and give a range of one card.
    if (first > last)
        return refuse(Field::From, "Error: El valor de inicio es superior al valor final.");
    focus = Field::None;
    return CardRange{first, last};
}

std::optional<DateRange> PermitFilter::checkDates(core::Prompter& prompter, const QDate& from,
                                                  const QDate& to, Field& focus)
{
    if (to < from) {
        prompter.warning(
            QStringLiteral("Error: La fecha de finalización del período es superior a la fecha de inicio."));
        focus = Field::From;
        return std::nullopt;
    }
    focus = Field::None;
    return DateRange{from, to};
}

} // namespace marcora::catalogs
