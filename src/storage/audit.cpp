/*
 * Builds audit entries from record snapshots and writes them to the bitacora table, stamped with
 * user, session number and host. snapshot reads a table's rows as name/value lists, normalising
 * booleans, dates and times. change compares two snapshots as text and classifies the result as
 * alta, baja or cambio. Change wraps this around a write: before() reads the row, the caller
 * writes, after() or removed() records the difference, all inside the caller's transaction.
 * recordRows applies the same comparison to many rows matched by a key field.
 */
#include "audit.h"

#include "database.h"
#include "dbaccess.h"
#include "dialect.h"
#include "schema.h"
#include "tables/bitacora.h"

#include "core/sessionstate.h"

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QSet>
#include <QSqlQuery>
#include <QSysInfo>
#include <QTime>

#include <pwd.h>
#include <unistd.h>

namespace marcora::storage::audit {

QString actionText(Action a)
{
    switch (a) {
    case Action::Alta:
        return QStringLiteral("alta");
    case Action::Cambio:
        return QStringLiteral("cambio");
    case Action::Baja:
        return QStringLiteral("baja");
    case Action::Importacion:
        return QStringLiteral("importación");
    case Action::Analisis:
        return QStringLiteral("análisis");
    case Action::Purga:
        return QStringLiteral("purga");
    case Action::Compactacion:
        return QStringLiteral("compactación");
    case Action::InicioSesion:
        return QStringLiteral("inicio de sesión");
    case Action::AccesoDenegado:
        return QStringLiteral("acceso denegado");
    case Action::Exportacion:
        return QStringLiteral("exportación");
    }
    // Reached only for a value outside the enumeration.
    return QString();
}

QStringList actionTexts()
{
    QStringList out;
    // Walks the enumeration from Alta to Exportacion by integer, so it relies on the actions being
    // contiguous and on Exportacion staying last.
    for (int a = int(Action::Alta); a <= int(Action::Exportacion); ++a)
        out << actionText(Action(a));
    return out;
}

namespace {

QString valueText(const QVariant& v)
{
    if (v.isNull() || !v.isValid())
        return QString();
    switch (v.typeId()) {
    case QMetaType::Bool:
        return v.toBool() ? QStringLiteral("Sí") : QStringLiteral("No");
    case QMetaType::QDate:
        return v.toDate().toString(QStringLiteral("dd/MM/yyyy"));
    case QMetaType::QByteArray:
        // Binary values are shown only by their size, e.g. "(512 bytes)".
        return QStringLiteral("(%1 bytes)").arg(v.toByteArray().size());
    default:
        return v.toString();
    }
}

QString lines(const QList<QPair<QString, QString>>& fields)
{
    QStringList out;
    for (const auto& [name, value] : fields)
        out << name + QStringLiteral(": ") + value;
    // One "name: value" per line, joined with newlines; an empty list gives an empty string.
    return out.join(QLatin1Char('\n'));
}

QList<QPair<QString, QString>> texts(const Fields& fields)
{
    QList<QPair<QString, QString>> out;
    for (const auto& [name, value] : fields)
        out.append({name, valueText(value)});
    return out;
}

} // namespace

Entry change(const QString& table, const QString& key, const Fields& before, const Fields& after,
             const QString& card)
{
    Entry e;
    e.table = table;
    e.key = key;
    e.card = card;
    // An empty before is tested first, so two empty snapshots give an alta with an empty text.
    if (before.isEmpty()) {
        e.action = Action::Alta;
        e.after = lines(texts(after));
        return e;
    }
    if (after.isEmpty()) {
        e.action = Action::Baja;
        e.before = lines(texts(before));
        return e;
    }
    e.action = Action::Cambio;
    const auto b = texts(before);
    const auto a = texts(after);
    QList<QPair<QString, QString>> was, now;
    // Fields are compared by their shown text, matched by name; an unchanged field is dropped, a
    // changed one goes to both sides, and a new one goes only to now.
    for (const auto& [name, value] : a) {
        QString old;
        bool known = false;
        for (const auto& [bn, bv] : b) {
            if (bn == name) {
                old = bv;
                known = true;
                break;
            }
        }
        if (known && old == value)
            continue;
        if (known)
            was.append({name, old});
        now.append({name, value});
    }
    // A field the record no longer has counts as changed to nothing.
    for (const auto& [bn, bv] : b) {
        bool present = false;
        for (const auto& [name, value] : a)
            present = present || name == bn;
        if (!present)
            was.append({bn, bv});
    }
    e.before = lines(was);
    e.after = lines(now);
    return e;
}

bool isEmptyChange(const Entry& e)
{
    // Only a cambio can be empty; an alta or baja always counts, even with no field text.
    return e.action == Action::Cambio && e.before.isEmpty() && e.after.isEmpty();
}

Entry run(Action action, const QString& table, const Fields& details)
{
    Entry e;
    e.action = action;
    e.table = table;
    e.after = lines(texts(details));
    return e;
}

bool snapshot(QSqlDatabase& db, const QString& table, const QString& where, const QVariantList& values,
              QList<Fields>& rows, QString& error)
{
    rows.clear();
    const TableDef& def = Schema::table(table);
    const Dialect d = Dialect::of(db);
    QStringList names, types, select;
    // Each kept column is quoted by the dialect; names and types are kept in the same order so the
    // values read by position map back to them.
    for (const ColumnDef& c : def.columns) {
        if (c.name == QLatin1String("UPass"))
            continue;
        names << c.name;
        types << c.type;
        select << d.id(c.name);
    }
    // Both engines' value forms read back as one: the same change reads the same everywhere.
    const auto normal = [](const QString& type, const QVariant& v) -> QVariant {
        if (v.isNull())
            return QVariant();
        if (type == QLatin1String("BOOLEAN"))
            return Dialect::toBool(v);
        if (type == QLatin1String("DATE"))
            return Dialect::toDate(v);
        if (type == QLatin1String("TIME")) {
            const auto t = Dialect::toTime(v);
            // Times read back as "HH:mm:ss" text from the seconds Dialect::toTime yields, and a
            // time that does not convert becomes null.
            return t ? QVariant(QTime(0, 0).addSecs(*t).toString(QStringLiteral("HH:mm:ss"))) : QVariant();
        }
        return v;
    };
    QSqlQuery q(db);
    q.setForwardOnly(true);
    // where is inserted into the statement as given; only values are bound.
    if (!DbAccess::exec(q,
                        QStringLiteral("SELECT %1 FROM %2 WHERE %3")
                            .arg(select.join(QStringLiteral(", ")), def.name, where),
                        values, error))
        return false;
    while (q.next()) {
        Fields f;
        for (int i = 0; i < names.size(); ++i)
            f.append({names.at(i), normal(types.at(i), q.value(i))});
        rows.append(f);
    }
    return true;
}

bool snapshot(QSqlDatabase& db, const QString& table, const QString& where, const QVariantList& values,
              Fields& row, QString& error)
{
    QList<Fields> rows;
    if (!snapshot(db, table, where, values, rows, error))
        return false;
    // Rows after the first are ignored; no row gives empty Fields, which change() treats as
    // absent.
    row = rows.isEmpty() ? Fields() : rows.first();
    return true;
}

bool recordRows(QSqlDatabase& db, const QString& table, const QString& keyField, const QList<Fields>& before,
                const QList<Fields>& after, bool keyIsCard, QString& error)
{
    // Maps each after row by its key text to a pointer into after; a repeated key keeps the last
    // row.
    QHash<QString, const Fields*> now;
    for (const Fields& f : after)
        now.insert(valueOf(f, keyField).toString(), &f);
    QSet<QString> seen;
    const auto write = [&](const QString& key, const Fields& was, const Fields& is) {
        return record(db, change(table, key, was, is, keyIsCard ? key : QString()), error);
    };
    // Each before row records a cambio against the after row with its key, or a baja when there is
    // none; unchanged rows give empty cambios that record() skips. Stops at the first failed
    // write.
    for (const Fields& was : before) {
        const QString key = valueOf(was, keyField).toString();
        seen.insert(key);
        const Fields* is = now.value(key);
        if (!write(key, was, is ? *is : Fields()))
            return false;
    }
    // After rows whose key no before row had are recorded as altas.
    for (const Fields& is : after) {
        const QString key = valueOf(is, keyField).toString();
        if (!seen.contains(key) && !write(key, {}, is))
            return false;
    }
    return true;
}

QVariant valueOf(const Fields& fields, const QString& name)
{
    for (const auto& [n, v] : fields)
        if (n == name)
            return v;
    return QVariant();
}

bool Change::before(const QString& where, const QVariantList& values, QString& error)
{
    return snapshot(m_db, m_table, where, values, m_before, error);
}

bool Change::after(const QString& key, const QString& where, const QVariantList& values, QString& error)
{
    Fields now;
    if (!snapshot(m_db, m_table, where, values, now, error))
        return false;
    // The row neither existed nor exists, so nothing is recorded.
    if (m_before.isEmpty() && now.isEmpty())
        return true;
    Fields was = m_before;
    // Noted fields are added only to the sides that hold a row, so an alta stays an alta and a
    // baja stays a baja instead of becoming a cambio.
    for (const auto& [field, values] : std::as_const(m_extra)) {
        if (!was.isEmpty())
            was.append({field, values.first});
        if (!now.isEmpty())
            now.append({field, values.second});
    }
    return record(m_db, change(m_table, key, was, now, m_card), error);
}

bool Change::removed(const QString& key, QString& error)
{
    // When before() found no row there is nothing to record, and this succeeds.
    return m_before.isEmpty() || record(m_db, change(m_table, key, m_before, {}, m_card), error);
}

QString systemLoginName()
{
    // Takes the account name of the effective user, then the USER variable, and as a last resort
    // "uid " plus the number.
    if (const passwd* pw = getpwuid(geteuid()); pw && pw->pw_name)
        return QString::fromLocal8Bit(pw->pw_name);
    const QString user = qEnvironmentVariable("USER");
    return user.isEmpty() ? QStringLiteral("uid %1").arg(geteuid()) : user;
}

bool record(QSqlDatabase& db, const Entry& e, QString& error)
{
    // Succeeds without writing, so callers need not test for empty changes themselves.
    if (isEmptyChange(e))
        return true;
    const core::SessionState& s = core::session();
    tables::BitacoraRow row;
    row.stamp = QDateTime::currentDateTime();
    // Who is named: the entry's own user first (e.g. who tried a refused login), then the
    // session's logged-in user, then the system login.
    row.uName = !e.user.isEmpty()             ? e.user
                : s.CurrentUserName.isEmpty() ? systemLoginName()
                                              : s.CurrentUserName;
    row.sessNum = s.SessionNumber;
    row.host = QSysInfo::machineHostName();
    row.action = actionText(e.action);
    row.tableName = e.table;
    row.recKey = e.key;
    row.card = e.card;
    row.valBefore = e.before;
    row.valAfter = e.after;
    return tables::insertBitacora(db, row, error);
}

bool recordAlone(const Entry& e, QString& error)
{
    // Opens, commits or rolls back its own transaction around record().
    return DbAccess::inTransaction([&e](QSqlDatabase& db, QString& err) { return record(db, e, err); },
                                   error);
}

} // namespace marcora::storage::audit
