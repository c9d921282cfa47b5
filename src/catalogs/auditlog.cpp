#include "auditlog.h"

#include "core/cardnumbers.h"
#include "storage/database.h"
#include "storage/dbaccess.h"

namespace marcora::catalogs {

using storage::Database;
using storage::DbAccess;

bool AuditLog::list(const Filter& filter, QList<Row>& out)
{
    return DbAccess::withRetry(m_prompter, [&](QString& error) {
        QSqlDatabase db = Database::connection(&error);
        return db.isOpen() && storage::tables::listBitacora(db, filter, out, error);
    });
}

bool AuditLog::names(QStringList& users, QStringList& tables)
{
    return DbAccess::withRetry(m_prompter, [&](QString& error) {
        QSqlDatabase db = Database::connection(&error);
        return db.isOpen() && storage::tables::bitacoraNames(db, users, tables, error);
    });
}

QString AuditLog::oneLine(const QString& fields)
{
    return fields.split(QLatin1Char('\n'), Qt::SkipEmptyParts).join(QStringLiteral("; "));
}

QStringList AuditLog::headers()
{
    return {QStringLiteral("Fecha y hora"), QStringLiteral("Usuario"), QStringLiteral("Sesión"),
            QStringLiteral("Equipo"),       QStringLiteral("Acción"),  QStringLiteral("Tabla"),
            QStringLiteral("Clave"),        QStringLiteral("Tarjeta"), QStringLiteral("Antes"),
            QStringLiteral("Después")};
}

QStringList AuditLog::cells(const Row& r, const core::Settings& settings)
{
    return {r.stamp.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss")),
            r.uName,
            r.sessNum > 0 ? QString::number(r.sessNum) : QString(),
            r.host,
            r.action,
            r.tableName,
            r.recKey,
            r.card.isEmpty() ? QString() : core::FormatCardNumber(r.card, settings),
            oneLine(r.valBefore),
            oneLine(r.valAfter)};
}

namespace {
QString quoted(const QString& value)
{
    QString cell = value;
    // A spreadsheet would run these as formulas; the trail holds whatever users typed.
    if (!cell.isEmpty() && (cell[0] == QLatin1Char('=') || cell[0] == QLatin1Char('+') ||
                            cell[0] == QLatin1Char('-') || cell[0] == QLatin1Char('@')))
        cell.prepend(QLatin1Char('\''));
    static const QString special = QStringLiteral(",\"\r\n");
    for (const QChar c : cell)
        if (special.contains(c))
            return QLatin1Char('"') + cell.replace(QLatin1Char('"'), QStringLiteral("\"\"")) +
                   QLatin1Char('"');
    return cell;
}

QString csvLine(const QStringList& cells)
{
    QStringList out;
    for (const QString& c : cells)
        out << quoted(c);
    return out.join(QLatin1Char(',')) + QStringLiteral("\r\n");
}
} // namespace

QString AuditLog::csv(const QList<Row>& rows, const core::Settings& settings)
{
    QString out = csvLine(headers());
    for (const Row& r : rows)
        out += csvLine(cells(r, settings));
    return out;
}

} // namespace marcora::catalogs
