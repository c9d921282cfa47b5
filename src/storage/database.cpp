#include "database.h"

#include "dialect.h"
#include "engineerror.h"

#include <QCollator>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QMutex>
#include <QSet>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <functional>
#include <thread>

#include <sqlite3.h>
#include <sys/vfs.h>

namespace marcora::storage {

namespace {

// Guards the alias, the opened names, the lock wait and the probe below; it is never held while Qt
// opens or closes a connection.
QMutex g_mutex;
core::DatabaseAlias g_alias;
bool g_configured = false;
// Names that openNamed opened successfully, so closeAll can find them; a failed open leaves its
// name out.
QSet<QString> g_names;
// Seconds; it stays at least 1 once set through setLockWaitSeconds.
int g_lockWait = 15;
// When set, networkFilesystem calls this instead of statfs.
std::function<QString(const QString&)> g_filesystemProbe;

QString threadConnectionName()
{
    // Qt lets a connection be used only from the thread that created it, so the name is keyed on a
    // hash of the thread id and the same thread always gets the same name.
    return QStringLiteral("marcora-%1")
        .arg(quint64(std::hash<std::thread::id>{}(std::this_thread::get_id())));
}

// Names in Spanish order, as people read lists: accents and case count only after the letters.
// One collator per connection: connections live on one thread each, collators are not shared.
int compareSpanish(void* collator, int lengthA, const void* a, int lengthB, const void* b)
{
    // SQLite passes byte lengths for the SQLITE_UTF16_ALIGNED encoding registered below, so
    // halving them gives UTF-16 code units.
    const QStringView x(static_cast<const char16_t*>(a), lengthA / 2);
    const QStringView y(static_cast<const char16_t*>(b), lengthB / 2);
    return static_cast<QCollator*>(collator)->compare(x, y);
}

void deleteCollator(void* collator)
{
    delete static_cast<QCollator*>(collator);
}

bool registerCollation(QSqlDatabase& db, QString* error)
{
    // The driver's handle is a QVariant whose type name is "sqlite3*" only for the SQLite driver;
    // checking the name first keeps the cast from reading another engine's handle.
    const QVariant handle = db.driver()->handle();
    sqlite3* sqlite = handle.isValid() && qstrcmp(handle.typeName(), "sqlite3*") == 0
                          ? *static_cast<sqlite3* const*>(handle.data())
                          : nullptr;
    if (!sqlite) {
        if (error)
            *error = QStringLiteral("No es posible registrar el orden alfabético en la conexión.");
        return false;
    }
    // Each connection gets its own collator on the heap, handed to SQLite, which deletes it
    // through deleteCollator when the collation is dropped or the connection closes.
    auto* collator = new QCollator(QLocale(QLocale::Spanish, QLocale::Spain));
    collator->setCaseSensitivity(Qt::CaseSensitive);
    if (sqlite3_create_collation_v2(sqlite, Dialect::kSqliteCollation, SQLITE_UTF16_ALIGNED, collator,
                                    compareSpanish, deleteCollator) != SQLITE_OK) {
        // SQLite does not call the destructor when registration fails, so the collator is freed
        // here.
        delete collator;
        if (error)
            *error = QString::fromUtf8(sqlite3_errmsg(sqlite));
        return false;
    }
    return true;
}

// The server's best Spanish collation, looked up once per process.
void choosePostgresCollation(QSqlDatabase& db)
{
    // The static lock and flag make the lookup happen at most once per process; a failed query
    // leaves chosen false, so the next PostgreSQL connection tries again.
    static QMutex once;
    static bool chosen = false;
    QMutexLocker lock(&once);
    if (chosen)
        return;
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("SELECT collname FROM pg_collation")))
        return;
    QSet<QString> present;
    while (q.next())
        present.insert(q.value(0).toString());
    QString name;
    // The first candidate the server has wins, in Dialect's order; when none is present an empty
    // name is stored and the lookup is not repeated.
    for (const QString& c : Dialect::postgresCollationCandidates())
        if (name.isEmpty() && present.contains(c))
            name = c;
    Dialect::setPostgresCollation(name);
    chosen = true;
}

bool prepareSqlite(QSqlDatabase& db, const QString& folder, QString* error)
{
    // Runs on a freshly opened connection before any other statement; on failure error is set and
    // the caller closes the connection.
    if (!registerCollation(db, error))
        return false;
    // WAL keeps its index in shared memory, which only works among processes of one host: on a
    // network filesystem the rollback journal is the mode that stays safe. Every commit is
    // synchronised in full, so a run reported finished survives a power cut; a run is one or a
    // few large transactions, which makes that cheap.
    const bool network = !Database::networkFilesystem(folder).isEmpty();
    QSqlQuery q(db);
    for (const QString& pragma :
         {network ? QStringLiteral("PRAGMA journal_mode=DELETE") : QStringLiteral("PRAGMA journal_mode=WAL"),
          QStringLiteral("PRAGMA foreign_keys=OFF"), QStringLiteral("PRAGMA synchronous=FULL")}) {
        if (!q.exec(pragma)) {
            if (error)
                *error = q.lastError().text();
            return false;
        }
    }
    return true;
}

// statfs magic numbers of the filesystems whose files other hosts may be writing.
QString networkFilesystemName(long type)
{
    // Maps statfs f_type values to display names; two entries share one name.
    static constexpr struct
    {
        unsigned long magic;
        const char* name;
    } kNetworkFilesystems[] = {
        {0x6969UL, "NFS"},        {0xff534d42UL, "CIFS"},   {0xfe534d42UL, "SMB2"},  {0x517bUL, "SMB"},
        {0x01021997UL, "9p"},     {0x65735546UL, "FUSE"},   {0x564cUL, "NCP"},       {0x73757245UL, "Coda"},
        {0x5346414fUL, "AFS"},    {0x6b414653UL, "AFS"},    {0x19830326UL, "FhGFS"}, {0x47504653UL, "GPFS"},
        {0x00c36400UL, "CephFS"}, {0x0bd00bd0UL, "Lustre"},
    };
    // f_type is a signed word, so a value with the high bit set can come back sign-extended;
    // keeping the low 32 bits lets it still match the table.
    const unsigned long magic = static_cast<unsigned long>(type) & 0xffffffffUL;
    for (const auto& fs : kNetworkFilesystems)
        if (fs.magic == magic)
            return QString::fromLatin1(fs.name);
    return QString();
}

} // namespace

int Database::lockWaitSeconds()
{
    QMutexLocker lock(&g_mutex);
    return g_lockWait;
}

void Database::setLockWaitSeconds(int seconds)
{
    QMutexLocker lock(&g_mutex);
    // Values below 1 become 1, so 0 or -5 give 1. Connections already open keep the busy timeout
    // they were opened with.
    g_lockWait = qMax(1, seconds);
}

QString Database::networkFilesystem(const QString& folder)
{
    // The probe is copied under the mutex and called after releasing it, so a slow probe blocks no
    // other caller and a probe that calls back into Database cannot deadlock on the non-recursive
    // mutex.
    std::function<QString(const QString&)> probe;
    {
        QMutexLocker lock(&g_mutex);
        probe = g_filesystemProbe;
    }
    if (probe)
        return probe(folder);
    struct statfs st
    {
    };
    // A statfs failure, such as a missing folder, reports empty, the same as a local disk.
    if (::statfs(QFile::encodeName(folder).constData(), &st) != 0)
        return QString();
    return networkFilesystemName(long(st.f_type));
}

void Database::setFilesystemProbe(std::function<QString(const QString&)> probe)
{
    QMutexLocker lock(&g_mutex);
    g_filesystemProbe = std::move(probe);
}

void Database::configure(const core::DatabaseAlias& alias)
{
    // Called before taking the mutex because closeThreadConnection locks it itself. Only the
    // calling thread's connection closes; other threads keep theirs on the previous alias until
    // they close them.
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
    // An existing registration is reused without opening it; otherwise a new one is added with the
    // alias's driver.
    QSqlDatabase db = QSqlDatabase::contains(name) ? QSqlDatabase::database(name, false)
                                                   : QSqlDatabase::addDatabase(alias.driver, name);
    // An open connection is returned as is, even when the alias given differs from the one it was
    // opened with.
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
        // Checked first because opening a missing SQLite file would create an empty database
        // instead of failing.
        if (!QFileInfo::exists(file)) {
            if (error)
                *error = QStringLiteral("No existe el archivo de la base de datos %1")
                             .arg(QDir::toNativeSeparators(file));
            // The registration stays, but the name is not recorded, so closeAll does not see it.
            return db;
        }
        db.setDatabaseName(file);
        // The busy timeout is in milliseconds: the default 15 seconds gives
        // QSQLITE_BUSY_TIMEOUT=15000, and qint64 keeps a large value from overflowing int.
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(qint64(lockWaitSeconds()) * 1000));
    }
    if (!db.open()) {
        if (error)
            *error = EngineError::describe(db.lastError().text(), alias);
        return db;
    }
    // alias.path is the folder holding the file, which prepareSqlite probes for a network
    // filesystem.
    if (!alias.isPostgres() && !prepareSqlite(db, alias.path, error)) {
        if (error)
            *error = EngineError::describe(*error, alias);
        db.close();
        return db;
    }
    if (alias.isPostgres())
        choosePostgresCollation(db);
    QMutexLocker lock(&g_mutex);
    g_names.insert(name);
    return db;
}

QSqlDatabase Database::connection(QString* error)
{
    const QString name = threadConnectionName();
    // Fast path: an open connection for this thread is reused without taking the lock.
    if (QSqlDatabase::contains(name)) {
        QSqlDatabase db = QSqlDatabase::database(name, false);
        if (db.isOpen())
            return db;
    }
    core::DatabaseAlias alias;
    {
        QMutexLocker lock(&g_mutex);
        // Copied under the mutex so a concurrent configure cannot change it while the connection
        // opens.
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
    // The names are taken and cleared under the mutex, then closed without it.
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
    // Null when the connection has no driver or its driver is not SQLite.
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

bool Database::readsWhileWriting(const QSqlDatabase& db)
{
    // PostgreSQL always lets readers proceed while another connection writes.
    if (postgresHandle(db))
        return true;
    sqlite3* h = sqliteHandle(db);
    if (!h)
        return false;
    sqlite3_stmt* st = nullptr;
    bool wal = false;
    // Asks for the connection's current journal mode; if preparing or stepping fails the answer is
    // false, and finalizing a null statement does nothing.
    if (sqlite3_prepare_v2(h, "PRAGMA journal_mode", -1, &st, nullptr) == SQLITE_OK &&
        sqlite3_step(st) == SQLITE_ROW)
        wal = qstricmp(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)), "wal") == 0;
    sqlite3_finalize(st);
    return wal;
}

} // namespace marcora::storage
