/*
 * Turns engine-neutral names, column types, name orderings and values into SQLite or PostgreSQL
 * forms, and reads values back whichever engine returned them. Dialect holds only the engine,
 * chosen from the driver name. The chosen PostgreSQL collation lives in one process-wide string,
 * written through setPostgresCollation and read by byName.
 */
#include "dialect.h"

#include <QMutex>

#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QTime>

namespace marcora::storage {

namespace {
// Guards g_postgresCollation, which one thread may set while others read it through byName.
QMutex g_collationMutex;
QString g_postgresCollation;
} // namespace

QString Dialect::byName(const QString& expr) const
{
    if (!isPostgres())
        return expr + QStringLiteral(" COLLATE ") + QLatin1String(kSqliteCollation);
    const QString c = postgresCollation();
    // An empty collation leaves `expr` in the database default order; a name is double-quoted
    // because names such as es_ES.utf8 or es-x-icu are not plain identifiers, giving e.g. name
    // COLLATE "es-x-icu".
    return c.isEmpty() ? expr : expr + QStringLiteral(" COLLATE \"") + c + QLatin1Char('"');
}

void Dialect::setPostgresCollation(const QString& name)
{
    QMutexLocker lock(&g_collationMutex);
    g_postgresCollation = name;
}

QString Dialect::postgresCollation()
{
    QMutexLocker lock(&g_collationMutex);
    return g_postgresCollation;
}

QStringList Dialect::postgresCollationCandidates()
{
    return {QStringLiteral("es-x-icu"), QStringLiteral("es_ES.utf8"), QStringLiteral("es_MX.utf8"),
            QStringLiteral("es_ES.UTF-8"), QStringLiteral("und-x-icu")};
}

Dialect Dialect::of(const QSqlDatabase& db)
{
    // Any driver other than QPSQL is treated as SQLite.
    return Dialect(db.driverName() == QLatin1String("QPSQL") ? Engine::PostgreSQL : Engine::SQLite);
}

QString Dialect::id(const QString& name) const
{
    static const QStringList reserved = {QStringLiteral("full"), QStringLiteral("desc"),
                                         QStringLiteral("key"), QStringLiteral("value"),
                                         QStringLiteral("user")};
    const QString lower = name.toLower();
    if (!reserved.contains(lower))
        return name;
    // Unquoted names fold to lower case in PostgreSQL, so a quoted one must be lower case too.
    return QLatin1Char('"') + (isPostgres() ? lower : name) + QLatin1Char('"');
}

QString Dialect::columnType(const QString& type) const
{
    // Matching uses the trimmed upper-case form, but a type no branch recognises is returned
    // exactly as given.
    const QString t = type.trimmed().toUpper();
    static const QRegularExpression charRe(QStringLiteral("^CHAR\\((\\d+)\\)$"));
    if (const auto m = charRe.match(t); m.hasMatch())
        return isPostgres() ? QStringLiteral("VARCHAR(%1)").arg(m.captured(1)) : QStringLiteral("TEXT");
    if (t == QLatin1String("INTEGER"))
        return QStringLiteral("INTEGER");
    if (t == QLatin1String("BOOLEAN"))
        return isPostgres() ? QStringLiteral("BOOLEAN") : QStringLiteral("INTEGER");
    if (t == QLatin1String("DATE"))
        return isPostgres() ? QStringLiteral("DATE") : QStringLiteral("TEXT");
    if (t == QLatin1String("TIME"))
        return isPostgres() ? QStringLiteral("TIME") : QStringLiteral("TEXT");
    if (t == QLatin1String("FLOAT"))
        return isPostgres() ? QStringLiteral("DOUBLE PRECISION") : QStringLiteral("REAL");
    // Tested before the general BLOB case, so BLOB(240,1) becomes TEXT on both engines while other
    // BLOB forms become BYTEA or BLOB.
    if (t.startsWith(QLatin1String("BLOB(240")))
        return QStringLiteral("TEXT");
    if (t.startsWith(QLatin1String("BLOB")))
        return isPostgres() ? QStringLiteral("BYTEA") : QStringLiteral("BLOB");
    if (t == QLatin1String("AUTOINC"))
        return isPostgres() ? QStringLiteral("SERIAL PRIMARY KEY")
                            : QStringLiteral("INTEGER PRIMARY KEY AUTOINCREMENT");
    return type;
}

QVariant Dialect::time(std::optional<int> seconds)
{
    if (!seconds)
        return QVariant();
    // Wraps into one day: 90000 gives 3600, "01:00:00"; -60 gives 86340, "23:59:00".
    int s = *seconds % 86400;
    if (s < 0)
        s += 86400;
    return QString::asprintf("%02d:%02d:%02d", s / 3600, (s / 60) % 60, s % 60);
}

QDate Dialect::toDate(const QVariant& v)
{
    if (v.isNull())
        return {};
    if (v.typeId() == QMetaType::QDate)
        return v.toDate();
    if (v.typeId() == QMetaType::QDateTime)
        return v.toDateTime().date();
    // Text is parsed from its first ten characters, so a date followed by a time still reads;
    // unparseable text gives an invalid date.
    return QDate::fromString(v.toString().left(10), Qt::ISODate);
}

std::optional<int> Dialect::toTime(const QVariant& v)
{
    if (v.isNull())
        return std::nullopt;
    if (v.typeId() == QMetaType::QTime) {
        const QTime t = v.toTime();
        if (!t.isValid())
            return std::nullopt;
        // Milliseconds are dropped.
        return t.msecsSinceStartOfDay() / 1000;
    }
    const QString s = v.toString();
    // Text needs two hour digits and a colon at index 2; seconds are read only when there are at
    // least eight characters, so "07:30" gives 27000.
    if (s.size() < 5 || s.at(2) != QLatin1Char(':'))
        return std::nullopt;
    bool okH = false, okM = false, okS = true;
    const int h = s.mid(0, 2).toInt(&okH);
    const int m = s.mid(3, 2).toInt(&okM);
    int sec = 0;
    if (s.size() >= 8)
        sec = s.mid(6, 2).toInt(&okS);
    if (!okH || !okM || !okS)
        return std::nullopt;
    return h * 3600 + m * 60 + sec;
}

bool Dialect::toBool(const QVariant& v)
{
    if (v.isNull())
        return false;
    if (v.typeId() == QMetaType::Bool)
        return v.toBool();
    if (v.typeId() == QMetaType::QString) {
        const QString s = v.toString().trimmed().toLower();
        // Only "1", "t" and "true", after trimming and lowering, count as true; any other text is
        // false.
        return s == QLatin1String("1") || s == QLatin1String("t") || s == QLatin1String("true");
    }
    // Numbers and other types count as true when non-zero.
    return v.toLongLong() != 0;
}

} // namespace marcora::storage
