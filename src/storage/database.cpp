#include "database.h"

#include <QDir>
#include <QFileInfo>
#include <QMutex>
#include <QSet>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QThread>

namespace marcora::storage {

namespace {

QMutex g_mutex;
core::DatabaseAlias g_alias;
bool g_configured = false;
QSet<QString> g_names;

QString threadConnectionName()
{
    return QStringLiteral("marcora-%1").arg(reinterpret_cast<quintptr>(QThread::currentThreadId()));
}

bool prepareSqlite(QSqlDatabase& db, QString* error)
{
    QSqlQuery q(db);
    for (const char* pragma :
         {"PRAGMA journal_mode=WAL", "PRAGMA foreign_keys=OFF", "PRAGMA synchronous=NORMAL"}) {
        if (!q.exec(QString::fromLatin1(pragma))) {
            if (error)
                *error = q.lastError().text();
            return false;
        }
    }
    return true;
}

} // namespace

void Database::configure(const core::DatabaseAlias& alias)
{
    closeThreadConnection();
    QMutexLocker lock(&g_mutex);
    g_alias = alias;
    g_configured = true;
}

const core::DatabaseAlias& Database::alias()
{
    return g_alias;
}

bool Database::isConfigured()
{
    return g_configured;
}

QString Database::sqliteFile(const core::DatabaseAlias& alias)
{
    return QDir(alias.path).filePath(QString::fromLatin1(kFileName));
}

QSqlDatabase Database::openNamed(const core::DatabaseAlias& alias, const QString& name, QString* error)
{
    QSqlDatabase db = QSqlDatabase::contains(name) ? QSqlDatabase::database(name, false)
                                                   : QSqlDatabase::addDatabase(alias.driver, name);
    if (db.isOpen())
        return db;
    if (alias.isPostgres()) {
        db.setHostName(alias.host);
        db.setPort(alias.port);
        db.setDatabaseName(alias.database);
        db.setUserName(alias.user);
        // No password here on purpose: libpq takes it from ~/.pgpass, PGPASSWORD or a service file.
    } else {
        const QString file = sqliteFile(alias);
        if (!QFileInfo::exists(file)) {
            if (error)
                *error = QStringLiteral("No existe el archivo de la base de datos %1")
                             .arg(QDir::toNativeSeparators(file));
            return db;
        }
        db.setDatabaseName(file);
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=15000"));
    }
    if (!db.open()) {
        if (error)
            *error = db.lastError().text();
        return db;
    }
    if (!alias.isPostgres() && !prepareSqlite(db, error)) {
        db.close();
        return db;
    }
    QMutexLocker lock(&g_mutex);
    g_names.insert(name);
    return db;
}

QSqlDatabase Database::connection(QString* error)
{
    const QString name = threadConnectionName();
    if (QSqlDatabase::contains(name)) {
        QSqlDatabase db = QSqlDatabase::database(name, false);
        if (db.isOpen())
            return db;
    }
    core::DatabaseAlias alias;
    {
        QMutexLocker lock(&g_mutex);
        alias = g_alias;
    }
    return openNamed(alias, name, error);
}

Dialect Database::dialect()
{
    return Dialect(g_alias.isPostgres() ? Dialect::Engine::PostgreSQL : Dialect::Engine::SQLite);
}

void Database::closeThreadConnection()
{
    const QString name = threadConnectionName();
    if (!QSqlDatabase::contains(name))
        return;
    {
        QSqlDatabase db = QSqlDatabase::database(name, false);
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    QMutexLocker lock(&g_mutex);
    g_names.remove(name);
}

void Database::closeAll()
{
    QSet<QString> names;
    {
        QMutexLocker lock(&g_mutex);
        names = g_names;
        g_names.clear();
    }
    for (const QString& name : names) {
        if (!QSqlDatabase::contains(name))
            continue;
        {
            QSqlDatabase db = QSqlDatabase::database(name, false);
            db.close();
        }
        QSqlDatabase::removeDatabase(name);
    }
}

sqlite3* Database::sqliteHandle(const QSqlDatabase& db)
{
    const QVariant v = db.driver() ? db.driver()->handle() : QVariant();
    if (v.isValid() && qstrcmp(v.typeName(), "sqlite3*") == 0)
        return *static_cast<sqlite3* const*>(v.data());
    return nullptr;
}

pg_conn* Database::postgresHandle(const QSqlDatabase& db)
{
    const QVariant v = db.driver() ? db.driver()->handle() : QVariant();
    // The name Qt registers depends on its version: the typedef or the struct it stands for.
    if (v.isValid() && (qstrcmp(v.typeName(), "PGconn*") == 0 || qstrcmp(v.typeName(), "pg_conn*") == 0))
        return *static_cast<pg_conn* const*>(v.data());
    return nullptr;
}

} // namespace marcora::storage
