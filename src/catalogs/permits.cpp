/*
 * Serves the permits window: texts for permit kinds, dates and list headings, the employee and
 * permit lists, and the checks and storage of a permit. save validates the form, requires the card
 * to exist, and refuses dates that overlap the employee's other permits. It then inserts or
 * updates inside a transaction that also writes the audit trail. remove asks first, then deletes
 * and writes its audit entry in one transaction. A permit row is found by card, both dates and
 * kind, with the None kind matched as null.
 */
#include "permits.h"

#include "core/timehelpers.h"

#include "core/cardnumbers.h"
#include "core/domainkinds.h"
#include "storage/audit.h"
#include "storage/database.h"
#include "storage/dbaccess.h"
#include "storage/dialect.h"
#include "storage/tables/emplea.h"
#include "storage/tables/permiso.h"
#include "tableaccess.h"

#include <QStringList>

namespace marcora::catalogs {

using storage::Database;
using storage::DbAccess;
using storage::Dialect;

namespace {
// Indexed by month() - 1 and dayOfWeek() - 1, which Qt gives as 1 to 12 and 1 to 7 with Monday
// first. dayDate and longDate index them only for valid dates.
const char* const kMonths[] = {"enero", "febrero", "marzo",      "abril",   "mayo",      "junio",
                               "julio", "agosto",  "septiembre", "octubre", "noviembre", "diciembre"};
const char* const kWeekdays[] = {"lunes", "martes", "miércoles", "jueves", "viernes", "sábado", "domingo"};

// Joins the granted privileges with '/', so entry plus attendance gives "Entrar/Asistir"; an
// employee with none gets an empty text.
QString privileges(const storage::tables::EmpleaRow& e)
{
    QStringList out;
    if (e.privEnt)
        out << QStringLiteral("Entrar");
    if (e.privSal)
        out << QStringLiteral("Salir");
    if (e.privCheck)
        out << QStringLiteral("Asistir");
    if (e.privRepon)
        out << QStringLiteral("Reponer");
    return out.join(QLatin1Char('/'));
}

storage::tables::PermisoRow toRow(const Permit& p)
{
    return {p.ID, p.Type, p.PrFrom, p.PrTo, p.Name, p.Autoriza, p.Ref};
}
// A permit's row: card, dates and type (no type is stored as null).
struct PermitWhere
{
    QString sql;
    QVariantList values;
};
// The values are bound in the order of the placeholders: card, start, end, then the type only when
// it is not None. This is because "Type = ?" with a null value would match no row.
PermitWhere permitWhere(const Permit& p)
{
    PermitWhere w{QStringLiteral("ID = ? AND PrFrom = ? AND PrTo = ? AND "),
                  {p.ID, Dialect::date(p.PrFrom), Dialect::date(p.PrTo)}};
    if (p.Type == core::toInt(core::PermitKind::None)) {
        w.sql += QStringLiteral("Type IS NULL");
    } else {
        w.sql += QStringLiteral("Type = ?");
        w.values << p.Type;
    }
    return w;
}

// Card and first day: how the trail names a permit.
QString permitText(const Permit& p)
{
    return p.ID + QLatin1Char(' ') + p.PrFrom.toString(QStringLiteral("dd/MM/yyyy"));
}
} // namespace

// A type number with no kind falls back to the None kind's labels; optionText and optionHint below
// do the same.
QString Permits::typeText(int type)
{
    return core::text(
        core::labels(core::fromInt<core::PermitKind>(type).value_or(core::PermitKind::None)).list);
}

QString Permits::optionText(int type)
{
    return core::text(
        core::labels(core::fromInt<core::PermitKind>(type).value_or(core::PermitKind::None)).option);
}

QString Permits::optionHint(int type)
{
    return core::text(
        core::labels(core::fromInt<core::PermitKind>(type).value_or(core::PermitKind::None)).hint);
}

// A type number with no kind is never treated as one-day.
bool Permits::isOneDay(int type)
{
    const auto kind = core::fromInt<core::PermitKind>(type);
    return kind && core::labels(*kind).oneDay;
}

// Trims and left-pads with zeros to 15 characters, so "123" becomes "000000000000123". Longer text
// is kept whole.
QString Permits::padCard(const QString& typed)
{
    return typed.trimmed().rightJustified(15, QLatin1Char('0'));
}

QString Permits::shortDate(const QDate& d)
{
    return core::FormatShortDate(d);
}

// For example, day 5 of month 3 gives "5 de marzo de" followed by the year. An invalid date gives
// an empty text.
QString Permits::dayDate(const QDate& d)
{
    if (!d.isValid())
        return {};
    return QStringLiteral("%1 de %2 de %3")
        .arg(d.day())
        .arg(QString::fromLatin1(kMonths[d.month() - 1]))
        .arg(d.year());
}

QString Permits::longDate(const QDate& d)
{
    if (!d.isValid())
        return {};
    // kWeekdays holds accented names such as "miércoles", so it is read as UTF-8; the month names
    // need only Latin-1.
    return QString::fromUtf8(kWeekdays[d.dayOfWeek() - 1]) + QLatin1Char(' ') + dayDate(d);
}

// No range means all employees. Equal ends name a single card, and otherwise both ends are shown,
// each formatted through the card settings.
QString Permits::employeesLabel(const std::optional<CardRange>& cards, const core::Settings& settings)
{
    if (!cards)
        return QStringLiteral("Todos los empleados:");
    const QString first = core::FormatCardNumber(QString::number(cards->first), settings);
    if (cards->first == cards->last)
        return QStringLiteral("Empleado con número de tarjeta '") + first + QStringLiteral(":");
    return QStringLiteral("Empleados con números de tarjeta entre ") + first + QStringLiteral(" y ") +
           core::FormatCardNumber(QString::number(cards->last), settings) + QStringLiteral(":");
}

QString Permits::permitsLabel(const std::optional<DateRange>& dates)
{
    if (!dates)
        return QStringLiteral("Todos los Permisos:");
    // A single day is written out in words; a range uses the short form of both dates.
    if (dates->from == dates->to)
        return QStringLiteral("Permisos activos el día ") + dayDate(dates->from) + QStringLiteral(":");
    return QStringLiteral("Permisos activos entre el ") + shortDate(dates->from) + QStringLiteral(" y el ") +
           shortDate(dates->to) + QStringLiteral(":");
}

QString Permits::deleteQuestion(const Permit& p, const core::Settings& settings)
{
    QString text = QStringLiteral("Está usted seguro en eliminar el permiso del empleado ") +
                   core::FormatCardNumber(p.ID, settings) + QStringLiteral(" del ") + longDate(p.PrFrom);
    // One-day kinds store the start as their end, so only the first day is named.
    if (!isOneDay(p.Type))
        text += QStringLiteral(" al ") + longDate(p.PrTo);
    return text + QStringLiteral("?");
}

bool Permits::employees(const std::optional<CardRange>& cards, QList<PermitEmployee>& out)
{
    // Without a range, both keys are empty texts; m_division is passed along with them to
    // listEmpleados.
    const QString fromKey = cards ? core::cardKey(cards->first) : QString();
    const QString toKey = cards ? core::cardKey(cards->last) : QString();
    return readRows<storage::tables::EmpleaListed>(
        m_prompter, out,
        [&](QSqlDatabase& db, auto& rows, QString& error) {
            return storage::tables::listEmpleados(db, m_division, fromKey, toKey, rows, error);
        },
        [](const storage::tables::EmpleaListed& r) {
            return PermitEmployee{r.row.id,  r.row.id2,    r.depName,   r.row.name,       r.row.pat,
                                  r.row.mat, r.normalName, r.extraName, privileges(r.row)};
        });
}

bool Permits::list(const QString& card, const std::optional<DateRange>& dates, QList<Permit>& out)
{
    // out is emptied first and again on any failure, so a caller never keeps a partial or earlier
    // list.
    out.clear();
    QString error;
    QSqlDatabase db = Database::connection(&error);
    bool ok = db.isOpen();
    if (ok) {
        QList<storage::tables::PermisoRow> rows;
        // has_value tells listPermisos whether to filter by date; invalid QDates are passed when
        // there is no range.
        ok = storage::tables::listPermisos(db, card, dates.has_value(), dates ? dates->from : QDate(),
                                           dates ? dates->to : QDate(), rows, error);
        for (const storage::tables::PermisoRow& r : std::as_const(rows))
            out.append({r.id, r.type, r.prFrom, r.prTo, r.name, r.autoriza, r.ref});
    }
    if (!ok) {
        out.clear();
        m_prompter.error(QStringLiteral("Error: ") + error);
    }
    return ok;
}

// Returns the field to focus after the first failing check, or None. The card is trimmed first, so
// " 0 " is numeric but refused as zero. The date order is checked only for kinds that span several
// days.
Permits::Field Permits::validate(const PermitForm& f)
{
    const QString card = f.card.trimmed();
    if (card.isEmpty()) {
        m_prompter.warning(QStringLiteral("Error: Suministre un número para el número de tarjeta."));
        return Field::Card;
    }
    bool numeric = false;
    const qint64 number = card.toLongLong(&numeric);
    if (!numeric) {
        m_prompter.warning(QStringLiteral("Error: Suministre un valor numérico para el número de tarjeta."));
        return Field::Card;
    }
    if (number == 0) {
        m_prompter.warning(QStringLiteral("Error: Suministre un valor válido para el número de tarjeta."));
        return Field::Card;
    }
    if (!isOneDay(f.type) && f.to < f.from) {
        m_prompter.warning(
            QStringLiteral("Error: La fecha de finalización del período es superior a la fecha de inicio."));
        return Field::From;
    }
    return Field::None;
}

SaveOutcome<Permits::Field> Permits::save(const PermitForm& f, const Permit* original, Permit* saved)
{
    if (const Field focus = validate(f); focus != Field::None)
        return SaveOutcome<Field>::refused(focus);

    Permit p;
    // The stored card is padded to 15 characters, so "42" and "0042" give the same key.
    p.ID = padCard(f.card);
    p.Type = f.type;
    p.PrFrom = f.from;
    // One-day kinds store the start date as the end, whatever the form held.
    p.PrTo = isOneDay(f.type) ? f.from : f.to;
    p.Name = f.name;
    p.Autoriza = f.autoriza;
    p.Ref = f.ref;

    QString error;
    QSqlDatabase db = Database::connection(&error);
    auto fail = [&] {
        m_prompter.warning(QStringLiteral("Error: ") + error);
        return SaveOutcome<Field>::failed();
    };
    if (!db.isOpen())
        return fail();
    // Any division's employee may be given a permit.
    bool known = false;
    // A failed lookup reports the database error. A card that simply is not found is refused, with
    // focus on the card box.
    if (!storage::tables::empleadoExists(db, p.ID, known, error))
        return fail();
    if (!known) {
        m_prompter.warning(QStringLiteral(
            "Error: No existe en la base de datos ninguna tarjeta con el número suministrado"));
        return SaveOutcome<Field>::refused(Field::Card);
    }
    // A new permit always counts as a key change. Editing only the name, authoriser or reference
    // skips the overlap count.
    const bool keyChanged = !original || original->ID != p.ID || original->Type != p.Type ||
                            original->PrFrom != p.PrFrom || original->PrTo != p.PrTo;
    if (keyChanged) {
        // A permit may not overlap another of the same employee; a modified one is measured
        // against every permit but itself, or two rows could share one key. Changing only the
        // texts of a permit leaves its place as it was.
        const storage::tables::PermisoRow before =
            original ? toRow(*original) : storage::tables::PermisoRow();
        int overlapping = 0;
        // Passing the original row leaves it out of the count; for a new permit, nullptr counts
        // every permit of the card.
        if (!storage::tables::countOverlappingPermisos(db, p.ID, p.PrFrom, p.PrTo,
                                                       original ? &before : nullptr, overlapping, error))
            return fail();
        if (overlapping > 0) {
            m_prompter.warning(
                QStringLiteral("Error: Ya existe en la base de datos un permiso para este empleado con "
                               "fechas que se cruzan con las del permiso que se desea %1.")
                    .arg(original ? QStringLiteral("modificar") : QStringLiteral("agregar")));
            return SaveOutcome<Field>::refused(Field::Card);
        }
    }
    bool ok = false;
    {
        storage::Transaction tx(db);
        storage::audit::Change change(db, QStringLiteral("Permiso"), p.ID);
        // The audit's before state is read with the original's key, or with the new permit's own
        // key when adding.
        const PermitWhere was = permitWhere(original ? *original : p);
        if (!tx.ok()) {
            error = tx.error();
        } else if (!change.before(was.sql, was.values, error)) {
            ok = false;
        } else if (original) {
            bool changed = false;
            // The row is matched by the original's values; changed reports whether any row was
            // actually updated.
            ok = storage::tables::updatePermiso(db, toRow(*original), toRow(p), changed, error);
            // Another workstation may have removed it meanwhile: that is no success.
            if (ok && !changed) {
                ok = false;
                error = QStringLiteral("El permiso que se desea modificar ya no existe en la base de datos.");
            }
        } else {
            ok = storage::tables::insertPermiso(db, toRow(p), error);
        }
        const PermitWhere now = permitWhere(p);
        // The after state is read with the new key. The commit is reached only when the write and
        // the audit entry both succeeded.
        if (ok)
            ok = change.after(permitText(original ? *original : p), now.sql, now.values, error) &&
                 tx.commit(&error);
    }
    if (!ok)
        return fail();
    // saved receives the permit as stored, with its padded card and adjusted end date.
    if (saved)
        *saved = p;
    return SaveOutcome<Field>::saved();
}

RemoveOutcome Permits::remove(const Permit& p)
{
    // When the user declines, nothing in the database is touched.
    if (!m_prompter.askYesNo(deleteQuestion(p, m_settings)))
        return RemoveOutcome::Declined;
    // The && chain stops at the first step that fails, and that false becomes the lambda's result,
    // so the audit before-image, the delete and the removal entry succeed or fail together.
    const bool ok = DbAccess::executeInTransaction(m_prompter, [&](QSqlDatabase& db, QString& error) {
        storage::audit::Change change(db, QStringLiteral("Permiso"), p.ID);
        const PermitWhere was = permitWhere(p);
        return change.before(was.sql, was.values, error) &&
               storage::tables::deletePermiso(db, toRow(p), error) && change.removed(permitText(p), error);
    });
    return ok ? RemoveOutcome::Removed : RemoveOutcome::Failed;
}

} // namespace marcora::catalogs
