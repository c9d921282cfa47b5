#pragma once

#include "core/settings.h"
#include "dialect.h"

#include <QSqlDatabase>
#include <QString>
#include <functional>

struct sqlite3;
struct pg_conn;

namespace marcora::storage {

// The shared connection: one per thread, opened on first use from the configured alias and
// kept open. Worker threads close theirs with ThreadConnection when their run ends.
class Database
{
public:
    static constexpr const char* kFileName = "marcora.sqlite";

    // Sets the alias every later connection uses; closes the calling thread's connection when
    // the alias changes.
    static void configure(const core::DatabaseAlias& alias);
    static const core::DatabaseAlias& alias();
    static bool isConfigured();

    // The calling thread's connection, opened when needed. `error` receives the engine's
    // message when it cannot be opened (the returned object is then not open).
    static QSqlDatabase connection(QString* error = nullptr);
    static Dialect dialect();
    static void closeThreadConnection();
    static void closeAll();

    // A connection opened directly on an alias, under a given name (installer, tests).
    static QSqlDatabase openNamed(const core::DatabaseAlias& alias, const QString& name, QString* error);

    static QString sqliteFile(const core::DatabaseAlias& alias);

    // How long a statement waits for another station's lock before it fails (15 s unless the
    // console asks for more); connections opened afterwards and every locked run use it.
    static int lockWaitSeconds();
    static void setLockWaitSeconds(int seconds);

    // The kind of network filesystem that holds `folder` ("NFS", "CIFS", "FUSE"...), or empty
    // on a local disk. Tests replace the probe to play a shared folder.
    static QString networkFilesystem(const QString& folder);
    static void setFilesystemProbe(std::function<QString(const QString&)> probe);

    // Native handles for the bulk paths (raw prepared statements, COPY). Null for the other engine.
    static sqlite3* sqliteHandle(const QSqlDatabase& db);
    static pg_conn* postgresHandle(const QSqlDatabase& db);
    // Whether another connection can read while this one writes, neither waiting for the other:
    // PostgreSQL, or SQLite in WAL mode (with a rollback journal a reader holds back the commits).
    static bool readsWhileWriting(const QSqlDatabase& db);
};

// Closes the thread's connection when a worker's run ends.
class ThreadConnection
{
public:
    ThreadConnection() = default;
    ~ThreadConnection() { Database::closeThreadConnection(); }
    ThreadConnection(const ThreadConnection&) = delete;
    ThreadConnection& operator=(const ThreadConnection&) = delete;
};

} // namespace marcora::storage
