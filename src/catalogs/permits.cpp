#include "permits.h"

#include "core/timehelpers.h"
#include "storage/database.h"
#include "storage/dbaccess.h"
#include "storage/dialect.h"

#include <QSqlQuery>
#include <QStringList>
#include <QVariant>

namespace marcora::catalogs {

using storage::Database;
using storage::DbAccess;
using storage::Dialect;

namespace {
const char* const kListTexts[] = {"Ent. después de hora",
                                  "Sal. antes de hora",
                                  "Per. sin goce de sueldo",
                                  "Per. con goce de sueldo",
                                  "Incapacidad",
                                  "Sal. Temp. de Labores",
                                  "Vacaciones"};
const char* const kOptionTexts[] = {"&Entrada después de hora",
                                    "&Salida antes de hora",
                                    "Permiso &sin goce de sueldo.",
                                    "Permiso &con goce de sueldo.",
                                    "&Incapacidad",
                                    "&Salida temporal de labores",
                                    "&Vacaciones (Permiso con goce de sueldo)"};
const char* const kHints[] = {
    "Permiso después de la hora de entrada que omitirá un retardo.",
    "Permiso antes de la hora de salida que omitirá salida antes.",
    "Permiso con descuento de horas. (Informativo ya que marcará falta)",
    "Permiso sin descuento de horas que marcará un día no laborado como laborado.",
    "Permiso de tipo incapacidad, marcará un día no laborado como laborado.",
    "Permiso que calcula el día por las horas efectivas laboradas (debe haber más de 4 eventos en pares)",
    "Permiso sin descuento de horas que marcará un día no laborado como laborado."};
const char* const kMonths[] = {"enero", "febrero", "marzo",      "abril",   "mayo",      "junio",
                               "julio", "agosto",  "septiembre", "octubre", "noviembre", "diciembre"};
const char* const kShortMonths[] = {"ene", "feb", "mar", "abr", "may", "jun",
                                    "jul", "ago", "sep", "oct", "nov", "dic"};
const char* const kWeekdays[] = {"lunes", "martes", "miércoles", "jueves", "viernes", "sábado", "domingo"};

QVariant nullWhenEmpty(const QString& s)
{
    return s.isEmpty() ? QVariant(QMetaType(QMetaType::QString)) : QVariant(s);
}

// A row without a type is read as type 0; it is matched by its null.
QString typeCondition(int type, QVariantList& values)
{
    if (type == 0)
        return QStringLiteral("Type IS NULL");
    values << type;
    return QStringLiteral("Type = ?");
}

QString privileges(const QSqlQuery& q, int first)
{
    static const char* const words[] = {"Entrar", "Salir", "Asistir", "Reponer"};
    QStringList out;
    for (int i = 0; i < 4; ++i)
        if (Dialect::toBool(q.value(first + i)))
            out << QString::fromLatin1(words[i]);
    return out.join(QLatin1Char('/'));
}
} // namespace

QString Permits::typeText(int type)
{
    return type >= 1 && type <= 7 ? QString::fromUtf8(kListTexts[type - 1]) : QStringLiteral("Desconocido");
}

QString Permits::optionText(int type)
{
    return type >= 1 && type <= 7 ? QString::fromUtf8(kOptionTexts[type - 1]) : QString();
}

QString Permits::optionHint(int type)
{
    return type >= 1 && type <= 7 ? QString::fromUtf8(kHints[type - 1]) : QString();
}

QString Permits::padCard(const QString& typed)
{
    return typed.trimmed().rightJustified(15, QLatin1Char('0'));
}

QString Permits::shortDate(const QDate& d)
{
    if (!d.isValid())
        return {};
    return QStringLiteral("%1/%2/%3")
        .arg(d.day())
        .arg(QString::fromLatin1(kShortMonths[d.month() - 1]))
        .arg(d.year());
}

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
    return QString::fromUtf8(kWeekdays[d.dayOfWeek() - 1]) + QLatin1Char(' ') + dayDate(d);
}

QString Permits::employeesLabel(const std::optional<CardRange>& cards)
{
    if (!cards)
        return QStringLiteral("Todos los empleados:");
    const QString first = core::FormatCardNumber(QString::number(cards->first));
    if (cards->first == cards->last)
        return QStringLiteral("Empleado con número de tarjeta '") + first + QStringLiteral(":");
    return QStringLiteral("Empleados con números de tarjeta entre ") + first + QStringLiteral(" y ") +
           core::FormatCardNumber(QString::number(cards->last)) + QStringLiteral(":");
}

QString Permits::permitsLabel(const std::optional<DateRange>& dates)
{
    if (!dates)
        return QStringLiteral("Todos los Permisos:");
    if (dates->from == dates->to)
        return QStringLiteral("Permisos activos el día ") + dayDate(dates->from) + QStringLiteral(":");
    return QStringLiteral("Permisos activos entre el ") + shortDate(dates->from) + QStringLiteral(" y el ") +
           shortDate(dates->to) + QStringLiteral(":");
}

QString Permits::deleteQuestion(const Permit& p)
{
    QString text = QStringLiteral("Está usted seguro en eliminar el permiso del empleado ") +
                   core::FormatCardNumber(p.ID) + QStringLiteral(" del ") + longDate(p.PrFrom);
    if (!isOneDay(p.Type))
        text += QStringLiteral(" al ") + longDate(p.PrTo);
    return text + QStringLiteral("?");
}

bool Permits::employees(const std::optional<CardRange>& cards, QList<PermitEmployee>& out)
{
    const bool ok = DbAccess::withRetry(m_prompter, [&](QString& error) {
        out.clear();
        QSqlDatabase db = Database::connection(&error);
        if (!db.isOpen())
            return false;
        QString sql = QStringLiteral("SELECT e.ID, e.ID2, d.Name, e.Name, e.Pat, e.Mat, h.Name, x.Name, "
                                     "e.PrivEnt, e.PrivSal, e.PrivCheck, "
                                     "e.PrivRepon FROM Emplea e LEFT JOIN Dep d ON d.ID = e.DepID LEFT JOIN "
                                     "Horario h ON h.ID = e.Normal "
                                     "LEFT JOIN Horario x ON x.ID = e.Extra WHERE e.Emp = ?");
        QVariantList values{m_division};
        if (cards) {
            sql += QStringLiteral(" AND e.ID BETWEEN ? AND ?");
            values << Dialect::cardKey(cards->first) << Dialect::cardKey(cards->last);
        }
        sql += QStringLiteral(" ORDER BY e.ID ASC");
        QSqlQuery q(db);
        q.setForwardOnly(true);
        if (!DbAccess::exec(q, sql, values, error))
            return false;
        while (q.next())
            out.append({q.value(0).toString(), q.value(1).toString(), q.value(2).toString(),
                        q.value(3).toString(), q.value(4).toString(), q.value(5).toString(),
                        q.value(6).toString(), q.value(7).toString(), privileges(q, 8)});
        return true;
    });
    if (!ok)
        out.clear();
    return ok;
}

bool Permits::list(const QString& card, const std::optional<DateRange>& dates, QList<Permit>& out)
{
    out.clear();
    QString error;
    QSqlDatabase db = Database::connection(&error);
    bool ok = db.isOpen();
    if (ok) {
        QString sql =
            QStringLiteral("SELECT ID, Type, PrFrom, PrTo, Name, Autoriza, Ref FROM Permiso WHERE ID = ?");
        QVariantList values{card};
        // The permits whose range overlaps the filter's.
        if (dates) {
            sql += QStringLiteral(" AND PrFrom <= ? AND PrTo >= ?");
            values << Dialect::date(dates->to) << Dialect::date(dates->from);
        }
        sql += QStringLiteral(" ORDER BY PrFrom DESC, PrTo DESC");
        QSqlQuery q(db);
        q.setForwardOnly(true);
        ok = DbAccess::exec(q, sql, values, error);
        while (ok && q.next())
            out.append({q.value(0).toString(), q.value(1).isNull() ? 0 : q.value(1).toInt(),
                        Dialect::toDate(q.value(2)), Dialect::toDate(q.value(3)), q.value(4).toString(),
                        q.value(5).toString(), q.value(6).toString()});
    }
    if (!ok) {
        out.clear();
        m_prompter.error(QStringLiteral("Error: ") + error);
    }
    return ok;
}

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

Permits::Save Permits::save(const PermitForm& f, const Permit* original, Field& focus, Permit* saved)
{
    focus = validate(f);
    if (focus != Field::None)
        return Save::Refused;

    Permit p;
    p.ID = padCard(f.card);
    p.Type = f.type;
    p.PrFrom = f.from;
    p.PrTo = isOneDay(f.type) ? f.from : f.to;
    p.Name = f.name;
    p.Autoriza = f.autoriza;
    p.Ref = f.ref;

    QString error;
    QSqlDatabase db = Database::connection(&error);
    auto fail = [&] {
        m_prompter.warning(QStringLiteral("Error: ") + error);
        return Save::Failed;
    };
    if (!db.isOpen())
        return fail();
    {
        // Any division's employee may be given a permit.
        QSqlQuery q(db);
        q.setForwardOnly(true);
        if (!DbAccess::exec(q, QStringLiteral("SELECT COUNT(*) FROM Emplea WHERE ID = ?"), {p.ID}, error))
            return fail();
        if (!q.next() || q.value(0).toInt() == 0) {
            m_prompter.warning(QStringLiteral(
                "Error: No existe en la base de datos ninguna tarjeta con el número suministrado"));
            focus = Field::Card;
            return Save::Refused;
        }
    }
    const bool keyChanged = !original || original->ID != p.ID || original->Type != p.Type ||
                            original->PrFrom != p.PrFrom || original->PrTo != p.PrTo;
    if (keyChanged) {
        // A permit may not overlap another of the same employee; a modified one is measured
        // against every permit but itself, or two rows could share one key. Changing only the
        // texts of a permit leaves its place as it was.
        QString sql = QStringLiteral("SELECT COUNT(*) FROM Permiso WHERE ID = ? AND PrFrom <= ? AND PrTo >= ?");
        QVariantList values{p.ID, Dialect::date(p.PrTo), Dialect::date(p.PrFrom)};
        if (original) {
            values << original->ID << Dialect::date(original->PrFrom) << Dialect::date(original->PrTo);
            sql += QStringLiteral(" AND NOT (ID = ? AND PrFrom = ? AND PrTo = ? AND ") +
                   typeCondition(original->Type, values) + QLatin1Char(')');
        }
        QSqlQuery q(db);
        q.setForwardOnly(true);
        if (!DbAccess::exec(q, sql, values, error))
            return fail();
        if (q.next() && q.value(0).toInt() > 0) {
            m_prompter.warning(
                QStringLiteral("Error: Ya existe en la base de datos un permiso para este empleado con "
                               "fechas que se cruzan con las del permiso que se desea %1.")
                    .arg(original ? QStringLiteral("modificar") : QStringLiteral("agregar")));
            focus = Field::Card;
            return Save::Refused;
        }
    }
    bool ok = false;
    {
        storage::Transaction tx(db);
        QSqlQuery q(db);
        const QVariantList values{p.Type,
                                  Dialect::date(p.PrFrom),
                                  Dialect::date(p.PrTo),
                                  nullWhenEmpty(p.Name),
                                  nullWhenEmpty(p.Autoriza),
                                  nullWhenEmpty(p.Ref)};
        if (!tx.ok()) {
            error = tx.error();
        } else if (original) {
            QVariantList where{original->ID, Dialect::date(original->PrFrom), Dialect::date(original->PrTo)};
            const QString sql =
                QStringLiteral("UPDATE Permiso SET Type = ?, PrFrom = ?, PrTo = ?, Name = ?, "
                               "Autoriza = ?, Ref = ? WHERE ID = ? AND PrFrom = ? AND PrTo = ? AND ") +
                typeCondition(original->Type, where);
            ok = DbAccess::exec(q, sql, values + where, error);
            // Another workstation may have removed it meanwhile: that is no success.
            if (ok && q.numRowsAffected() == 0) {
                ok = false;
                error = QStringLiteral("El permiso que se desea modificar ya no existe en la base de datos.");
            }
        } else {
            ok = DbAccess::exec(
                q,
                QStringLiteral("INSERT INTO Permiso (Type, PrFrom, PrTo, Name, Autoriza, Ref, ID) "
                               "VALUES (?, ?, ?, ?, ?, ?, ?)"),
                values + QVariantList{p.ID}, error);
        }
        if (ok)
            ok = tx.commit(&error);
    }
    if (!ok)
        return fail();
    if (saved)
        *saved = p;
    return Save::Saved;
}

Permits::Removal Permits::remove(const Permit& p)
{
    if (!m_prompter.askYesNo(deleteQuestion(p)))
        return Removal::Declined;
    const bool ok = DbAccess::ExecuteInTransaction(m_prompter, [&](QSqlDatabase& db, QString& error) {
        QSqlQuery q(db);
        QVariantList where{p.ID, Dialect::date(p.PrFrom), Dialect::date(p.PrTo)};
        const QString sql =
            QStringLiteral("DELETE FROM Permiso WHERE ID = ? AND PrFrom = ? AND PrTo = ? AND ") +
            typeCondition(p.Type, where);
        return DbAccess::exec(q, sql, where, error);
    });
    return ok ? Removal::Removed : Removal::Failed;
}

} // namespace marcora::catalogs
