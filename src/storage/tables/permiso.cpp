/*
 * Describes the Permiso table of employee permits, which has no key. A permit is identified by its
 * card, range and type through identity(), which builds the WHERE text and appends its bound
 * values. Updates and deletes match rows through that text. updatePermiso binds the SET values
 * first and the identity values after them, matching the placeholder order in the SQL. Overlap
 * counting uses the same range test as the date-filtered list.
 */
#include "permiso.h"

#include "storage/dbaccess.h"

#include "core/domainkinds.h"

namespace marcora::storage::tables {

namespace {

// "ID = ? AND PrFrom = ? AND PrTo = ? AND Type ..." for one permit; a null type matches 0.
QString identity(const PermisoRow& p, QVariantList& values)
{
    // These values must be appended in the same order as the placeholders in `sql`, after any
    // values the caller has already added.
    values << p.id << Dialect::date(p.prFrom) << Dialect::date(p.prTo);
    QString sql = QStringLiteral("ID = ? AND PrFrom = ? AND PrTo = ? AND ");
    // A type equal to PermitKind::None matches a stored NULL, and no value is bound for it.
    if (p.type == core::toInt(core::PermitKind::None))
        return sql + QStringLiteral("Type IS NULL");
    values << p.type;
    return sql + QStringLiteral("Type = ?");
}

// ID is left out, so an update never moves a permit to another card.
const QStringList& written()
{
    static const QStringList c{QStringLiteral("Type"), QStringLiteral("PrFrom"),   QStringLiteral("PrTo"),
                               QStringLiteral("Name"), QStringLiteral("Autoriza"), QStringLiteral("Ref")};
    return c;
}

} // namespace

const Table<PermisoRow>& permiso()
{
    using R = PermisoRow;
    static const Table<R> t(
        QStringLiteral("Permiso"),
        {col::text("ID", &R::id, sql::chars(15)), col::integer("Type", &R::type, sql::integer),
         col::date("PrFrom", &R::prFrom, sql::date), col::date("PrTo", &R::prTo, sql::date),
         col::optionalText("Name", &R::name, sql::chars(30)),
         col::optionalText("Autoriza", &R::autoriza, sql::chars(30)),
         col::optionalText("Ref", &R::ref, sql::chars(30))},
        {});
    return t;
}

bool listPermisos(QSqlDatabase& db, const QString& card, bool byDate, const QDate& from, const QDate& to,
                  QList<PermisoRow>& out, QString& error)
{
    QString where = QStringLiteral("ID = ?");
    QVariantList values{card};
    if (byDate) {
        where += QStringLiteral(" AND PrFrom <= ? AND PrTo >= ?");
        // Two ranges overlap when each starts no later than the other ends. For example, a permit
        // from the 5th to the 10th and a query from the 8th to the 12th give 5 <= 12 and 10 >= 8.
        // `to` is bound before `from` to match the text.
        values << Dialect::date(to) << Dialect::date(from);
    }
    return selectRows(db, permiso(), where, values, QStringLiteral("PrFrom DESC, PrTo DESC"), out, error);
}

bool countOverlappingPermisos(QSqlDatabase& db, const QString& card, const QDate& from, const QDate& to,
                              const PermisoRow* except, int& count, QString& error)
{
    QString sql = QStringLiteral("SELECT COUNT(*) FROM Permiso WHERE ID = ? AND PrFrom <= ? AND PrTo >= ?");
    QVariantList values{card, Dialect::date(to), Dialect::date(from)};
    if (except)
        sql += QStringLiteral(" AND NOT (") + identity(*except, values) + QLatin1Char(')');
    return countRows(db, sql, values, count, error);
}

bool insertPermiso(QSqlDatabase& db, const PermisoRow& row, QString& error)
{
    return insertRow(db, permiso(), row, error);
}

bool updatePermiso(QSqlDatabase& db, const PermisoRow& original, const PermisoRow& row, bool& changed,
                   QString& error)
{
    const Dialect d = Dialect::of(db);
    QStringList sets;
    for (const QString& c : written())
        sets << d.id(c) + QStringLiteral(" = ?");
    // The SET values come first, then identity() appends the WHERE values, matching the order of
    // the ? marks in `sql`.
    QVariantList values = permiso().values(row, written());
    const QString sql = QStringLiteral("UPDATE Permiso SET ") + sets.join(QStringLiteral(", ")) +
                        QStringLiteral(" WHERE ") + identity(original, values);
    QSqlQuery q(db);
    if (!DbAccess::exec(q, sql, values, error))
        return false;
    // Zero affected rows means no stored permit matched `original`.
    changed = q.numRowsAffected() != 0;
    return true;
}

bool deletePermiso(QSqlDatabase& db, const PermisoRow& row, QString& error)
{
    QVariantList values;
    const QString sql = QStringLiteral("DELETE FROM Permiso WHERE ") + identity(row, values);
    return run(db, sql, values, error);
}

} // namespace marcora::storage::tables
