/*
 * Implements the clock-event browser's logic over the Event table: Spanish display texts, the card
 * and date filters, one card's event list, and adding, modifying or deleting manual events. Every
 * typed card number goes through Employees::parseCard, so the filters and the editor follow the
 * same key rules. An event is identified by card, date and time together (kEventWhere), and the
 * audit before and after records, the update and the delete all use that triple. save checks card,
 * time, date, function, that the card exists and that the key is free before writing in one
 * transaction; remove asks, then deletes through DbAccess::executeInTransaction.
 */
#include "events.h"

#include "catalogs/employees.h"
#include "core/cardnumbers.h"
#include "core/timehelpers.h"
#include "storage/audit.h"
#include "storage/database.h"
#include "storage/dbaccess.h"
#include "storage/queries/clockeventqueries.h"
#include "storage/tables/emplea.h"
#include "storage/tables/func.h"

#include <QTime>
#include <QVariant>

namespace marcora::catalogs {

using storage::Database;
using storage::DbAccess;
using storage::Dialect;

namespace {

// Indexed by month - 1, so month 3 gives "marzo".
const char* const kMonths[12] = {"enero", "febrero", "marzo",      "abril",   "mayo",      "junio",
                                 "julio", "agosto",  "septiembre", "octubre", "noviembre", "diciembre"};
// Monday first, matching QDate::dayOfWeek, where 1 is Monday and 7 is Sunday.
const char* const kWeekdays[7] = {"lunes", "martes", "miércoles", "jueves", "viernes", "sábado", "domingo"};

QString twoDigits(int code)
{
    // Pads to two digits: 5 gives "05", 12 stays "12", and a three-digit code keeps all three
    // digits.
    return QStringLiteral("%1").arg(code, 2, 10, QLatin1Char('0'));
}

const QString kEventWhere = QStringLiteral("ID = ? AND EvDate = ? AND EvTime = ?");

// The values are in kEventWhere's order (card, date, time), converted through Dialect for the
// engine.
QVariantList eventKey(const QString& card, const QDate& date, int time)
{
    return {card, Dialect::date(date), Dialect::time(time)};
}

// Card, date and time: how the trail names a punch.
QString eventText(const QString& card, const QDate& date, int time)
{
    // Time 28680 seconds (7*3600 + 58*60) gives "07:58:00", e.g. "000…15 04/03/2024 07:58:00" with
    // the stored card first.
    return card + QLatin1Char(' ') + date.toString(QStringLiteral("dd/MM/yyyy")) + QLatin1Char(' ') +
           QTime(0, 0).addSecs(time).toString(QStringLiteral("HH:mm:ss"));
}
} // namespace

QString CardFilter::fromKey() const
{
    // Turns the numeric bound back into the stored key, so it can be compared with ID in text
    // order.
    return core::cardKey(from);
}

QString CardFilter::toKey() const
{
    return core::cardKey(to);
}

QString CardFilter::label() const
{
    // With from and to equal, e.g. 15 and 15, the label names that single card.
    if (!active)
        return QStringLiteral("Todos los empleados:");
    if (from == to)
        return QStringLiteral("Empleado con número de tarjeta ") + QString::number(from) +
               QStringLiteral(":");
    return QStringLiteral("Empleados con números de tarjeta entre ") + QString::number(from) +
           QStringLiteral(" y ") + QString::number(to) + QStringLiteral(":");
}

QString DateFilter::label() const
{
    if (!active)
        return QStringLiteral("Todos los Eventos:");
    // A single day uses the long form ("4 de marzo de 2024"), while a range uses the short
    // dateText form.
    if (from == to)
        return QStringLiteral("Eventos del ") + ClockEvents::longDateText(from) + QStringLiteral(":");
    return QStringLiteral("Eventos entre el ") + ClockEvents::dateText(from) + QStringLiteral(" y el ") +
           ClockEvents::dateText(to) + QStringLiteral(":");
}

QString ClockEvents::originText(int evType)
{
    // save stores 2 for manual events, so they show as "Manual".
    switch (evType) {
    case 1:
        return QStringLiteral("Archivo");
    case 2:
        return QStringLiteral("Manual");
    case 3:
        return QStringLiteral("Directo");
    default:
        return QStringLiteral("Desconocido");
    }
}

QString ClockEvents::functionText(const std::optional<int>& code, const QMap<int, QString>& names)
{
    // No code, 0 or 1 all mean no function and give an empty text; a known 7 gives "07 " and its
    // name, an unknown one "07 (Desconocida)".
    if (!code || *code == 0 || *code == 1)
        return {};
    const auto it = names.constFind(*code);
    return twoDigits(*code) + QLatin1Char(' ') +
           (it == names.constEnd() ? QStringLiteral("(Desconocida)") : *it);
}

QString ClockEvents::monthName(int month)
{
    // Months outside 1..12 give an empty text instead of reading outside the table.
    return month >= 1 && month <= 12 ? QString::fromUtf8(kMonths[month - 1]) : QString();
}

QString ClockEvents::dateText(const QDate& d)
{
    return core::FormatShortDate(d);
}

QString ClockEvents::weekdayName(const QDate& d)
{
    // An invalid date returns empty before dayOfWeek could produce an index outside the table.
    return d.isValid() ? QString::fromUtf8(kWeekdays[d.dayOfWeek() - 1]) : QString();
}

QString ClockEvents::timeText(int seconds)
{
    return core::FormatClockTime(seconds);
}

QString ClockEvents::longDateText(const QDate& d)
{
    if (!d.isValid())
        return {};
    return QString::number(d.day()) + QStringLiteral(" de ") + monthName(d.month()) + QStringLiteral(" de ") +
           QString::number(d.year());
}

bool ClockEvents::functionNames(QMap<int, QString>& out, QString& error)
{
    // out is cleared first, so it is empty after any failure.
    out.clear();
    QSqlDatabase db = Database::connection(&error);
    if (!db.isOpen())
        return false;
    QList<storage::tables::FuncRow> rows;
    if (!storage::tables::listFuncs(db, rows, error))
        return false;
    for (const storage::tables::FuncRow& r : std::as_const(rows)) {
        // Codes 0 and 1 are left out, consistent with functionText treating them as no function;
        // QMap keeps the codes sorted.
        if (r.fnNum != 0 && r.fnNum != 1)
            out.insert(r.fnNum, r.fnDesc);
    }
    return true;
}

bool ClockEvents::list(const QString& cardKey, const DateFilter& filter, QList<ClockEvent>& out)
{
    out.clear();
    QString error;
    QSqlDatabase db = Database::connection(&error);
    bool ok = db.isOpen();
    if (ok) {
        QList<storage::tables::EventRow> rows;
        ok =
            storage::queries::listCardEvents(db, cardKey, filter.active, filter.from, filter.to, rows, error);
        // Rows are copied even when the query failed, so the failure path below clears out again.
        for (const storage::tables::EventRow& r : std::as_const(rows))
            out.append({r.id, r.evDate, r.evTime, r.evType, r.evFunction});
    }
    if (!ok) {
        out.clear();
        m_prompter.error(QStringLiteral("Error: ") + error);
    }
    return ok;
}

bool ClockEvents::checkCardFilter(const QString& fromText, const QString& toText, CardFilter& out,
                                  Field& focus)
{
    const QString from = fromText.trimmed();
    const QString to = toText.trimmed();
    auto refuse = [&](const char* text, Field f) {
        m_prompter.warning(QString::fromUtf8(text));
        focus = f;
        return false;
    };
    // The From field's messages say "superior" and the To field's say "inferior"; this order
    // decides which message and focus win.
    if (from.isEmpty())
        return refuse("Error: Suministre un número para el rango superior.", Field::From);
    if (to.isEmpty())
        return refuse("Error: Suministre un número para el rango inferior.", Field::To);
    bool zero = false;
    const auto f = Employees::parseCard(from, &zero);
    if (!f)
        return zero ? refuse("Error: Suministre un valor válido para el rango superior.", Field::From)
                    : refuse("Error: Suministre un valor numérico para el rango superior.", Field::From);
    // Reusing `zero` is safe because parseCard resets it on each call.
    const auto t = Employees::parseCard(to, &zero);
    if (!t)
        return zero ? refuse("Error: Suministre un valor válido para el rango inferior.", Field::To)
                    : refuse("Error: Suministre un valor numérico para el rango inferior.", Field::To);
    // The keys are compared as text. This matches number order because both are stored keys of
    // equal length: 20 and 100 become …020 and …100, and "020" sorts first.
    if (*f > *t)
        return refuse("Error: El valor de inicio es superior al valor final.", Field::From);
    focus = Field::None;
    out.active = true;
    // The stored keys are turned back into numbers, which label() and fromKey/toKey use.
    out.from = f->toLongLong();
    out.to = t->toLongLong();
    return true;
}

bool ClockEvents::checkDateFilter(const QDate& from, const QDate& to, DateFilter& out, Field& focus)
{
    // An invalid date and a reversed range get the same message and focus; from == to is accepted
    // as a single day.
    if (!from.isValid() || !to.isValid() || to < from) {
        m_prompter.warning(
            QStringLiteral("Error: La fecha de finalización del período es superior a la fecha de inicio."));
        focus = Field::From;
        return false;
    }
    focus = Field::None;
    out.active = true;
    out.from = from;
    out.to = to;
    return true;
}

SaveOutcome<ClockEvents::Field> ClockEvents::save(const Input& in, const QMap<int, QString>& functions,
                                                  const ClockEvent* original, ClockEvent& saved)
{
    auto refuse = [&](const QString& text, Field f) {
        m_prompter.warning(text);
        return SaveOutcome<Field>::refused(f);
    };
    QString key;
    // In modify mode the card cannot change: the key comes from the original event and in.card is
    // ignored.
    if (original) {
        key = original->ID;
    } else {
        const QString card = in.card.trimmed();
        if (card.isEmpty())
            return refuse(QStringLiteral("Error: Suministre un número para el número de tarjeta."),
                          Field::Card);
        bool zero = false;
        const auto parsed = Employees::parseCard(card, &zero);
        if (!parsed)
            return refuse(
                zero ? QStringLiteral("Error: Suministre un valor válido para el número de tarjeta.")
                     : QStringLiteral("Error: Suministre un valor numérico para el número de tarjeta."),
                Field::Card);
        key = *parsed;
    }
    // Hours and minutes only: a punch never carries seconds, and a manual one that did would
    // stand beside the same minute's punch as a second row that looks identical.
    const auto time =
        in.time.count(QLatin1Char(':')) == 1 ? core::ParseTime(in.time.trimmed()) : std::nullopt;
    if (!time)
        return refuse(
            QStringLiteral("Error: Suministre un valor válido de tiempo (hh:mm am-pm) para la hora."),
            Field::Time);
    if (!in.date.isValid())
        return refuse(QStringLiteral("Error: Suministre un valor válido de fecha."), Field::Date);

    std::optional<int> function;
    const QString fn = in.function.trimmed();
    if (!fn.isEmpty()) {
        // Only the first two characters, trimmed, form the code: "07 Comida" and "7 Comida" both
        // give 7, and "Comida" is refused.
        const QString head = fn.left(2).trimmed();
        bool digits = !head.isEmpty();
        for (const QChar c : head)
            digits = digits && c >= QLatin1Char('0') && c <= QLatin1Char('9');
        if (!digits)
            return refuse(
                QStringLiteral("Error: Suministre un valor válido de función.\r\n(Los primeros dos dígitos "
                               "deben corresponder a la función a añadir)"),
                Field::Function);
        const int code = head.toInt();
        // Codes 0 and 1 leave function empty, meaning no function.
        if (code != 0 && code != 1) {
            // An unknown code is stored only after the user agrees; a "no" refuses with focus on
            // the function and no further message.
            if (!functions.contains(code) &&
                !m_prompter.askYesNo(
                    QStringLiteral("Advertencia: El número de función ") + twoDigits(code) +
                        QStringLiteral(" no está dado de alta en la lista de funciones.\r\n\r\n¿Desea "
                                       "asignar este número de función de cualquier forma?.\r\n\r\n(De "
                                       "hacerlo, será enlistado como desconocido)"),
                    core::Prompter::Icon::Warning)) {
                return SaveOutcome<Field>::refused(Field::Function);
            }
            function = code;
        }
    }

    QString error;
    QSqlDatabase db = Database::connection(&error);
    if (!db.isOpen()) {
        m_prompter.error(QStringLiteral("Error: ") + error);
        return SaveOutcome<Field>::failed();
    }
    bool known = false;
    // The card must belong to an employee, looked up by key alone.
    if (!storage::tables::empleadoExists(db, key, known, error)) {
        m_prompter.error(QStringLiteral("Error: ") + error);
        return SaveOutcome<Field>::failed();
    }
    if (!known)
        return refuse(QStringLiteral("Error: No existe en la base de datos ninguna tarjeta con el número "
                                     "suministrado"),
                      Field::Card);
    // A modified event moved onto another one's key is refused the same way.
    if (!original || original->EvDate != in.date || original->EvTime != *time) {
        bool taken = false;
        if (!storage::queries::clockEventExists(db, key, in.date, *time, taken, error)) {
            m_prompter.error(QStringLiteral("Error: ") + error);
            return SaveOutcome<Field>::failed();
        }
        if (taken)
            return refuse(
                QStringLiteral("Error: Ya existe un registro con los mismos datos dado de alta en la base de "
                               "datos."),
                Field::Date);
    }
    bool ok = false;
    {
        storage::Transaction tx(db);
        storage::audit::Change change(db, QStringLiteral("Event"), key);
        if (!tx.ok()) {
            error = tx.error();
        } else if (!change.before(kEventWhere,
                                  original ? eventKey(key, original->EvDate, original->EvTime)
                                           : eventKey(key, in.date, *time),
                                  error)) {
            ok = false;
        } else {
            if (original) {
                bool changed = false;
                ok = storage::queries::updateManualEvent(db, key, original->EvDate, original->EvTime, in.date,
                                                         *time, function, changed, error);
                // An event deleted meanwhile (another workstation) is reported, not taken as saved.
                if (ok && !changed) {
                    ok = false;
                    error = QStringLiteral("El evento a modificar ya no existe en la base de datos.");
                }
            } else {
                ok = storage::queries::insertManualEvent(db, key, in.date, *time, function, error);
            }
            // The trail names the event by its old card, date and time, while the after record
            // reads the row at its new key.
            if (ok)
                ok = change.after(eventText(key, original ? original->EvDate : in.date,
                                            original ? original->EvTime : *time),
                                  kEventWhere, eventKey(key, in.date, *time), error) &&
                     tx.commit(&error);
        }
    }
    if (!ok) {
        m_prompter.error(QStringLiteral("Error: ") + error);
        return SaveOutcome<Field>::failed();
    }
    // saved is filled only after the commit; EvType 2 is the type that originText shows as
    // "Manual".
    saved.ID = key;
    saved.EvDate = in.date;
    saved.EvTime = *time;
    saved.EvType = 2;
    saved.EvFunction = function;
    return SaveOutcome<Field>::saved();
}

RemoveOutcome ClockEvents::remove(const ClockEvent& e, const QString& employeeName)
{
    // The question names the employee, weekday, long date and time, and Declined returns before
    // any database work.
    if (!m_prompter.askYesNo(QStringLiteral("Está usted seguro en eliminar el evento del empleado ") +
                             employeeName + QStringLiteral(" del ") + weekdayName(e.EvDate) +
                             QLatin1Char(' ') + longDateText(e.EvDate) + QStringLiteral(" de las ") +
                             timeText(e.EvTime) + QStringLiteral("?")))
        return RemoveOutcome::Declined;
    const bool removed = DbAccess::executeInTransaction(m_prompter, [&](QSqlDatabase& db, QString& error) {
        storage::audit::Change change(db, QStringLiteral("Event"), e.ID);
        // The chain records the row, deletes exactly that card/date/time, then records the
        // removal; it stops at the first failure.
        return change.before(kEventWhere, eventKey(e.ID, e.EvDate, e.EvTime), error) &&
               storage::queries::deleteClockEvent(db, e.ID, e.EvDate, e.EvTime, error) &&
               change.removed(eventText(e.ID, e.EvDate, e.EvTime), error);
    });
    return removed ? RemoveOutcome::Removed : RemoveOutcome::Failed;
}

} // namespace marcora::catalogs
