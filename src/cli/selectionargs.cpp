/*
 * Shared argument checks for commands that select a period, a set of employees or a range of
 * cards, plus the Option entries that describe those flags. Each check writes one message to err
 * and returns false on bad input. The checks only validate and convert, and each command decides
 * when to call them.
 */
#include "selectionargs.h"

#include "core/cardnumbers.h"
#include "storage/dialect.h"

#include <QStringList>

namespace marcora::cli {

bool parseDateRange(QTextStream& err, const QString& from, const QString& to, QDate& first, QDate& last)
{
    // The format must match dd/MM/yyyy exactly; an impossible date such as 31/02/2024 comes out
    // invalid.
    first = QDate::fromString(from, QStringLiteral("dd/MM/yyyy"));
    last = QDate::fromString(to, QStringLiteral("dd/MM/yyyy"));
    if (!first.isValid() || !last.isValid()) {
        err << "Indique --desde y --hasta como DD/MM/AAAA." << Qt::endl;
        return false;
    }
    // A one-day period, where from equals to, is allowed.
    if (last < first) {
        err << "La fecha final es anterior a la inicial." << Qt::endl;
        return false;
    }
    return true;
}

bool checkEmployeeChoice(QTextStream& err, const QString& cards, const QString& department)
{
    if (!cards.isEmpty() && !department.isEmpty()) {
        err << "Use --tarjetas o --departamento, no ambos." << Qt::endl;
        return false;
    }
    // -1, meaning employees without a department, is accepted as text; any other value must parse
    // as an int.
    if (!department.isEmpty() && department != QLatin1String("-1")) {
        bool ok = false;
        // Only ok is used; the number itself is not kept here.
        department.toInt(&ok);
        if (!ok) {
            err << "Indique --departamento como el número del departamento, o -1 para los que no tienen."
                << Qt::endl;
            return false;
        }
    }
    return true;
}

bool parseCardRange(QTextStream& err, const QString& cards, QString& firstCard, QString& lastCard)
{
    // Without --tarjetas there is no card filter: success, with firstCard and lastCard left
    // untouched.
    if (cards.isEmpty())
        return true;
    // A single card such as 120 gives the same first and last key, 100-200 gives two keys, and
    // 1-2-3 is refused.
    const QStringList parts = cards.split(QLatin1Char('-'));
    firstCard = core::cardKey(parts.value(0));
    lastCard = parts.size() > 1 ? core::cardKey(parts.value(1)) : firstCard;
    // The keys from core::cardKey are compared as strings, so the order check relies on that key
    // form; an empty key is refused.
    if (parts.size() > 2 || firstCard.isEmpty() || lastCard.isEmpty() || lastCard < firstCard) {
        err << "Indique --tarjetas como INICIAL-FINAL (números, el inicial no mayor que el final)."
            << Qt::endl;
        return false;
    }
    return true;
}

namespace opt {
// These build the Option entries that commands put in their registration, so a shared flag has the
// same help text in every command.
Option desde()
{
    return {QStringLiteral("--desde"), QStringLiteral("DD/MM/AAAA"),
            QStringLiteral("Primer día del periodo.")};
}
Option hasta()
{
    return {QStringLiteral("--hasta"), QStringLiteral("DD/MM/AAAA"),
            QStringLiteral("Último día del periodo.")};
}
Option tarjetas()
{
    return {QStringLiteral("--tarjetas"), QStringLiteral("INICIAL-FINAL"),
            QStringLiteral("Solo los empleados de ese rango de tarjetas (o una sola tarjeta).")};
}
Option departamento()
{
    return {QStringLiteral("--departamento"), QStringLiteral("ID"),
            QStringLiteral("Solo los empleados de ese departamento; -1, los que no tienen departamento.")};
}
Option esperar()
{
    return {QStringLiteral("--esperar"), QStringLiteral("SEGUNDOS"),
            QStringLiteral("Cuánto esperar (1 a 86400 s) a que otra estación suelte la base de datos.")};
}
Option codificacion()
{
    return {QStringLiteral("--codificacion"), QStringLiteral("windows-1252|utf-8"),
            QStringLiteral("Codificación del archivo (por omisión windows-1252).")};
}
} // namespace opt

} // namespace marcora::cli
