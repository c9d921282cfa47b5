#pragma once

#include <QDate>
#include <QString>
#include <QVariant>
#include <optional>

class QSqlDatabase;

namespace marcora::storage {

// What differs between SQLite and PostgreSQL, in one place: identifier quoting, column types
// and the value forms (SQLite: dates 'YYYY-MM-DD', times 'HH:MM:SS', booleans 0/1 as text and
// integers; PostgreSQL: native DATE, TIME, BOOLEAN, which accept the same texts when bound).
class Dialect
{
public:
    enum class Engine { SQLite, PostgreSQL };

    explicit Dialect(Engine engine = Engine::SQLite) : m_engine(engine) {}
    static Dialect of(const QSqlDatabase& db);

    Engine engine() const { return m_engine; }
    bool isPostgres() const { return m_engine == Engine::PostgreSQL; }

    // A column or table name ready for SQL text; reserved words (Full, Desc, Key, Value) quoted.
    QString id(const QString& name) const;
    // The engine's type for a type written as the table-altering statements write it
    // (CHAR(n), INTEGER, BOOLEAN, DATE, TIME, FLOAT, BLOB(240,1), BLOB(0,5), AUTOINC).
    QString columnType(const QString& type) const;

    // `expr` compared in Spanish order (case and accents after the letters: Ávila, centro,
    // Norte, Sur; ñ after n) for ORDER BY of names. SQLite: a collation registered on every
    // connection; PostgreSQL: the server's ICU Spanish collation, else a Spanish libc one, else
    // the database's default.
    QString byName(const QString& expr) const;
    // The registered SQLite collation's name.
    static constexpr const char* kSqliteCollation = "marcora_es";
    // Chosen once per server from what it offers (empty: the database default).
    static void setPostgresCollation(const QString& name);
    static QString postgresCollation();
    // The collations to look for on a PostgreSQL server, best first.
    static QStringList postgresCollationCandidates();

    // Values to bind.
    static QVariant date(const QDate& d)
    {
        return d.isValid() ? QVariant(d.toString(Qt::ISODate)) : QVariant();
    }
    static QVariant time(std::optional<int> seconds);
    static QVariant boolean(bool b) { return QVariant(b); }
    static QVariant nullableInt(std::optional<int> v) { return v ? QVariant(*v) : QVariant(); }

    // Values read back, whichever engine returned them.
    static QDate toDate(const QVariant& v);
    static std::optional<int> toTime(const QVariant& v); // seconds since midnight
    static bool toBool(const QVariant& v);

private:
    Engine m_engine;
};

} // namespace marcora::storage
