/*
 * Turns the English failure text of SQLite, PostgreSQL and Qt's SQL drivers into a Spanish message
 * for the user. classify() finds a known fragment and gives the kind of failure. describe() words
 * that kind around the name that databaseName() builds for the alias. A text with no kind goes to
 * otherText(), which drops Qt's trailing sentence, rewords null-column, duplicate-key and
 * missing-driver failures, and otherwise returns the text as it is. The one-argument describe()
 * works on the configured alias from Database.
 */
#include "engineerror.h"

#include "database.h"

#include <QDir>
#include <QRegularExpression>

namespace marcora::storage {

namespace {

// Pairs a fragment of an engine's message with the kind it signals; the fragments are written in
// lowercase, but classify() compares them without regard to case.
struct Pattern
{
    const char* text;
    EngineError::Kind kind;
};

// SQLite's own messages, then PostgreSQL's (server and libpq), as each engine words them.
const Pattern kPatterns[] = {
    {"database is locked", EngineError::Kind::Locked},
    {"database table is locked", EngineError::Kind::Locked},
    {"due to lock timeout", EngineError::Kind::Locked},
    {"could not obtain lock", EngineError::Kind::Locked},
    {"database or disk is full", EngineError::Kind::Full},
    {"no space left on device", EngineError::Kind::Full},
    {"could not extend file", EngineError::Kind::Full},
    {"attempt to write a readonly database", EngineError::Kind::ReadOnly},
    {"in a read-only transaction", EngineError::Kind::ReadOnly},
    {"file is not a database", EngineError::Kind::NotADatabase},
    {"database disk image is malformed", EngineError::Kind::Corrupt},
    {"unable to open database file", EngineError::Kind::CannotOpen},
    {"disk i/o error", EngineError::Kind::IoError},
    {"could not connect to server", EngineError::Kind::Connection},
    {"connection refused", EngineError::Kind::Connection},
    {"server closed the connection", EngineError::Kind::Connection},
    {"no connection to the server", EngineError::Kind::Connection},
    {"terminating connection", EngineError::Kind::Connection},
    {"deadlock detected", EngineError::Kind::Conflict},
    {"could not serialize access", EngineError::Kind::Conflict},
};

} // namespace

// Walks kPatterns in table order and returns the kind of the first fragment found anywhere in the
// text, so the earlier row wins when a text holds two fragments. For example, "SQLITE_BUSY:
// Database Is Locked" gives Locked. An empty text, or one that matches nothing, gives Other.
EngineError::Kind EngineError::classify(const QString& engineText)
{
    for (const Pattern& p : kPatterns)
        if (engineText.contains(QLatin1String(p.text), Qt::CaseInsensitive))
            return p.kind;
    return Kind::Other;
}

// For PostgreSQL, database "marcora" on host "localhost" at port 5432 gives "marcora" del servidor
// localhost:5432, with the database name in double quotes. For SQLite it gives the database file's
// path with the platform's separators.
QString EngineError::databaseName(const core::DatabaseAlias& alias)
{
    if (alias.isPostgres())
        return QStringLiteral("\"%1\" del servidor %2:%3").arg(alias.database, alias.host).arg(alias.port);
    return QDir::toNativeSeparators(Database::sqliteFile(alias));
}

QString EngineError::describe(const QString& engineText)
{
    // Takes the alias from Database::alias(), so the message names whichever database is
    // configured at the time of the call.
    return describe(engineText, Database::alias());
}

namespace {

// Messages of the engines and of Qt's drivers that have no kind of their own, said in Spanish;
// the engine's words stay after them for whoever diagnoses the fault.
QString otherText(const QString& engineText, const core::DatabaseAlias& alias)
{
    // The SQLite wording captures table.column in group 1; the PostgreSQL wording captures only
    // the column, in group 2.
    static const QRegularExpression notNull(
        QStringLiteral("NOT NULL constraint failed: ([\\w.]+)|null value in column \"(\\w+)\""),
        QRegularExpression::CaseInsensitiveOption);
    // Group 1 also accepts commas and spaces, so a composite SQLite key such as "T.A, T.B" is
    // captured whole. The PostgreSQL wording gives the constraint's name in group 2 instead.
    static const QRegularExpression unique(
        QStringLiteral("UNIQUE constraint failed: ([\\w., ]+)|duplicate key value violates unique constraint "
                       "\"(\\w+)\""),
        QRegularExpression::CaseInsensitiveOption);
    // Qt's drivers add their own English sentence after the engine's text.
    static const QRegularExpression qtSuffix(
        QStringLiteral("\\s*(Unable to fetch row|Unable to execute statement|Unable to execute multiple "
                       "statements at a time|Unable to bind parameters|Unable to create query|Unable to "
                       "prepare statement|Unable to begin transaction|Unable to commit transaction|Unable to "
                       "rollback transaction)\\s*$"));
    // The text is trimmed first so that trailing whitespace does not hide the suffix; "NOT NULL
    // constraint failed: T.C Unable to execute statement" becomes "NOT NULL constraint failed:
    // T.C".
    QString t = engineText.trimmed();
    t.remove(qtSuffix);
    const QString db = EngineError::databaseName(alias);
    // Only the alternative that matched captures anything, so the empty group shows which engine's
    // wording it was.
    if (const auto m = notNull.match(t); m.hasMatch())
        return QStringLiteral("La base de datos %1 rechazó un registro sin valor en %2.")
            .arg(db, m.captured(1).isEmpty() ? m.captured(2) : m.captured(1));
    if (const auto m = unique.match(t); m.hasMatch())
        return QStringLiteral("La base de datos %1 ya tiene un registro con la misma llave (%2).")
            .arg(db, (m.captured(1).isEmpty() ? m.captured(2) : m.captured(1)).trimmed());
    // The package suffix follows the alias's engine, so a PostgreSQL alias points to
    // libqt6sql6-psql and any other alias to libqt6sql6-sqlite.
    if (t.contains(QLatin1String("Driver not loaded"), Qt::CaseInsensitive))
        return QStringLiteral("No está disponible el controlador %1 de la base de datos %2. Revise que esté "
                              "instalado el paquete libqt6sql6-%3.")
            .arg(alias.driver, db, alias.isPostgres() ? QStringLiteral("psql") : QStringLiteral("sqlite"));
    // An unrecognised text comes back trimmed and without Qt's sentence, still in the engine's own
    // words.
    return t;
}

} // namespace

QString EngineError::describe(const QString& engineText, const core::DatabaseAlias& alias)
{
    const Kind kind = classify(engineText);
    // Only Other goes through the regular-expression rewording; every other kind gets its fixed
    // message from the overload below.
    return kind == Kind::Other ? otherText(engineText, alias) : describe(kind, alias);
}

QString EngineError::describe(Kind kind, const core::DatabaseAlias& alias)
{
    const QString db = databaseName(alias);
    // Only Full and ReadOnly change their wording between a server and a local file; the other
    // kinds read the same for both.
    const bool server = alias.isPostgres();
    switch (kind) {
    case Kind::Locked:
        return QStringLiteral(
                   "La base de datos %1 está ocupada por el trabajo de otra estación (una importación, "
                   "un análisis o un mantenimiento). Espere a que termine e intente de nuevo.")
            .arg(db);
    case Kind::Full:
        return server
                   ? QStringLiteral("El servidor de la base de datos %1 no tiene espacio libre en su disco. "
                                    "No se guardó ningún cambio de esta operación.")
                         .arg(db)
                   : QStringLiteral("El disco que contiene la base de datos %1 está lleno. Libere espacio e "
                                    "intente de nuevo; no se guardó ningún cambio de esta operación.")
                         .arg(db);
    case Kind::ReadOnly:
        return server ? QStringLiteral("El servidor de la base de datos %1 sólo admite lectura.").arg(db)
                      : QStringLiteral("La base de datos %1 es de sólo lectura para este usuario. Revise los "
                                       "permisos del archivo y de su carpeta.")
                            .arg(db);
    case Kind::NotADatabase:
        return QStringLiteral("El archivo %1 no es una base de datos.").arg(db);
    case Kind::Corrupt:
        return QStringLiteral("El archivo de la base de datos %1 está dañado.").arg(db);
    case Kind::CannotOpen:
        return QStringLiteral(
                   "No es posible abrir el archivo de la base de datos %1. Revise que exista y los "
                   "permisos de su carpeta.")
            .arg(db);
    case Kind::IoError:
        return QStringLiteral("Falló la lectura o escritura del disco de la base de datos %1.").arg(db);
    case Kind::Connection:
        return QStringLiteral("No hay conexión con el servidor de la base de datos %1.").arg(db);
    case Kind::Conflict:
        return QStringLiteral("El trabajo de otra estación sobre los mismos registros de la base de datos %1 "
                              "impidió terminar la operación. Intente de nuevo.")
            .arg(db);
    // Other has no message of its own and ends up as an empty string. describe(engineText, alias)
    // never passes Other here.
    case Kind::Other:
        break;
    }
    return QString();
}

} // namespace marcora::storage
