#include "backup.h"

#include "database.h"
#include "dialect.h"
#include "engineerror.h"
#include "passwordhash.h"
#include "schema.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QUuid>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace marcora::storage {

namespace {

// Bound values per multi-row statement: far below either engine's limit, large enough that a
// server round trip carries many rows.
constexpr int kValuesPerStatement = 900;

bool sameFile(const QString& a, const QString& b)
{
    struct stat sa
    {
    }, sb{};
    if (::stat(QFile::encodeName(a).constData(), &sa) != 0 ||
        ::stat(QFile::encodeName(b).constData(), &sb) != 0)
        return false;
    return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

bool syncPath(const QString& path, int flags)
{
    const int fd = ::open(QFile::encodeName(path).constData(), flags | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

// A connection of its own to a SQLite file, closed and dropped with the object.
class FileConnection
{
public:
    FileConnection(const QString& file, bool readOnly)
        : m_name(QStringLiteral("marcora-backup-") + QUuid::createUuid().toString(QUuid::WithoutBraces))
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
        db.setDatabaseName(file);
        if (readOnly)
            db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        db.open();
    }
    ~FileConnection()
    {
        {
            QSqlDatabase db = QSqlDatabase::database(m_name, false);
            db.close();
        }
        QSqlDatabase::removeDatabase(m_name);
    }
    FileConnection(const FileConnection&) = delete;
    FileConnection& operator=(const FileConnection&) = delete;

    QSqlDatabase db() const { return QSqlDatabase::database(m_name, false); }

private:
    QString m_name;
};

bool run(QSqlDatabase& db, const QString& sql, QString& error)
{
    QSqlQuery q(db);
    if (!q.exec(sql)) {
        error = q.lastError().text();
        return false;
    }
    return true;
}

// A value read from one engine in the form the other stores for the column's type.
QVariant convert(const QVariant& v, const QString& type)
{
    if (type == QLatin1String("DATE"))
        return Dialect::date(Dialect::toDate(v));
    if (type == QLatin1String("TIME"))
        return Dialect::time(Dialect::toTime(v));
    if (type == QLatin1String("BOOLEAN"))
        return Dialect::boolean(Dialect::toBool(v));
    if (type == QLatin1String("INTEGER") || type == QLatin1String("AUTOINC"))
        return v.toLongLong();
    if (type == QLatin1String("FLOAT"))
        return v.toDouble();
    if (type.startsWith(QLatin1String("BLOB(240")))
        return v.toString();
    if (type.startsWith(QLatin1String("BLOB")))
        return v.toByteArray();
    return v.toString();
}

using RowFix = std::function<void(const QList<ColumnDef>& columns, QVariantList& row)>;

class TableCopy
{
public:
    TableCopy(QSqlDatabase source, QSqlDatabase target, core::JobContext& job)
        : m_source(std::move(source)), m_target(std::move(target)), m_job(job)
    {
    }

    // The rows to copy, for the progress bar.
    bool count(QString& error)
    {
        m_total = 0;
        for (const TableDef& def : Schema::tables()) {
            if (!present(m_source, def.name))
                continue;
            QSqlQuery q(m_source);
            if (!q.exec(QStringLiteral("SELECT COUNT(*) FROM %1").arg(def.name)) || !q.next()) {
                error = q.lastError().text();
                return false;
            }
            m_total += q.value(0).toLongLong();
        }
        return true;
    }

    Backup::Outcome copyAll(const QString& caption, const RowFix& fix, QString& error)
    {
        for (const TableDef& def : Schema::tables()) {
            const Backup::Outcome o = copy(def, caption, fix, error);
            if (o != Backup::Outcome::Completed)
                return o;
        }
        m_job.progress(m_total, m_total, caption);
        return Backup::Outcome::Completed;
    }

private:
    static bool present(const QSqlDatabase& db, const QString& table)
    {
        for (const QString& t : db.tables())
            if (t.compare(table, Qt::CaseInsensitive) == 0)
                return true;
        return false;
    }

    static bool has(const QStringList& names, const QString& name)
    {
        return names.contains(name, Qt::CaseInsensitive);
    }

    Backup::Outcome copy(const TableDef& def, const QString& caption, const RowFix& fix, QString& error)
    {
        if (!stillWanted())
            return Backup::Outcome::Cancelled;
        if (!present(m_source, def.name))
            return Backup::Outcome::Completed; // a table this backup predates stays empty
        const QStringList from = Schema::columnsOf(m_source, def.name, &error);
        const QStringList to = Schema::columnsOf(m_target, def.name, &error);
        if (from.isEmpty() || to.isEmpty())
            return Backup::Outcome::Failed;
        QList<ColumnDef> columns;
        for (const ColumnDef& c : def.columns)
            if (has(from, c.name) && has(to, c.name))
                columns << c;
        if (columns.isEmpty())
            return Backup::Outcome::Completed;

        const Dialect sd = Dialect::of(m_source), td = Dialect::of(m_target);
        QStringList sourceNames, targetNames;
        for (const ColumnDef& c : columns) {
            sourceNames << sd.id(c.name);
            targetNames << td.id(c.name);
        }
        QSqlQuery read(m_source);
        read.setForwardOnly(true);
        if (!read.exec(
                QStringLiteral("SELECT %1 FROM %2").arg(sourceNames.join(QStringLiteral(", ")), def.name))) {
            error = read.lastError().text();
            return Backup::Outcome::Failed;
        }
        const int width = int(columns.size());
        const int perStatement = qMax(1, kValuesPerStatement / width);
        const QString marks = QLatin1Char('(') +
                              QStringList(width, QStringLiteral("?")).join(QLatin1Char(',')) +
                              QLatin1Char(')');
        const QString head = QStringLiteral("INSERT INTO %1 (%2) VALUES ")
                                 .arg(def.name, targetNames.join(QStringLiteral(", ")));
        auto statement = [&](int rows) { return head + QStringList(rows, marks).join(QLatin1Char(',')); };
        QSqlQuery full(m_target), tail(m_target);
        if (!full.prepare(statement(perStatement))) {
            error = full.lastError().text();
            return Backup::Outcome::Failed;
        }

        QVariantList pending;
        pending.reserve(perStatement * width);
        int rows = 0;
        auto flush = [&]() {
            if (rows == 0)
                return true;
            QSqlQuery* q = &full;
            if (rows != perStatement) {
                if (!tail.prepare(statement(rows))) {
                    error = tail.lastError().text();
                    return false;
                }
                q = &tail;
            }
            for (int i = 0; i < pending.size(); ++i)
                q->bindValue(i, pending.at(i));
            if (!q->exec()) {
                error = q->lastError().text();
                return false;
            }
            m_done += rows;
            pending.clear();
            rows = 0;
            m_job.progress(m_done, m_total, caption + def.name);
            return true;
        };

        QVariantList row;
        while (read.next()) {
            row.clear();
            for (int i = 0; i < width; ++i)
                row << (read.isNull(i) ? QVariant() : convert(read.value(i), columns.at(i).type));
            if (fix)
                fix(columns, row);
            pending += row;
            if (++rows == perStatement) {
                if (!flush())
                    return Backup::Outcome::Failed;
                if (!stillWanted())
                    return Backup::Outcome::Cancelled;
            }
        }
        if (read.lastError().isValid()) {
            error = read.lastError().text();
            return Backup::Outcome::Failed;
        }
        return flush() ? Backup::Outcome::Completed : Backup::Outcome::Failed;
    }

    // False once the user has confirmed a cancel request.
    bool stillWanted() { return !m_job.cancelConfirmed(Backup::cancelQuestion()); }

    QSqlDatabase m_source;
    QSqlDatabase m_target;
    core::JobContext& m_job;
    qint64 m_total = 0;
    qint64 m_done = 0;
};

// Rows of a data table: an installation holding any of them is not empty.
const char* const kDataTables[] = {"Empresa", "Dep",   "Emplea",  "Horario", "Inhabil",
                                   "Permiso", "Event", "Proceso", "Users"};

} // namespace

Backup::Outcome Backup::write(const QString& file, core::JobContext& job, QString& error)
{
    const core::DatabaseAlias alias = Database::alias();
    QSqlDatabase source = Database::connection(&error);
    if (!source.isOpen()) {
        error = EngineError::describe(error, alias);
        return Outcome::Failed;
    }
    const QFileInfo target(file);
    if (target.fileName().isEmpty() || !target.absoluteDir().exists()) {
        error = QStringLiteral("La carpeta del archivo de respaldo %1 no existe.").arg(file);
        return Outcome::Failed;
    }
    if (!alias.isPostgres() && sameFile(file, Database::sqliteFile(alias))) {
        error = QStringLiteral("El respaldo no puede escribirse sobre la propia base de datos.");
        return Outcome::Failed;
    }
    // Built beside the target, private to the user (it holds personal data and password hashes),
    // and put in its place only when complete.
    const QString temp = target.absoluteDir().filePath(
        QStringLiteral(".%1.parcial-%2").arg(target.fileName()).arg(QCoreApplication::applicationPid()));
    QFile::remove(temp);
    {
        const int fd =
            ::open(QFile::encodeName(temp).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd < 0) {
            error = QStringLiteral("No es posible crear el archivo de respaldo %1: %2")
                        .arg(file, QString::fromLocal8Bit(strerror(errno)));
            return Outcome::Failed;
        }
        ::close(fd);
    }
    auto discard = [&](Outcome o) {
        QFile::remove(temp);
        QFile::remove(temp + QStringLiteral("-journal"));
        return o;
    };

    Outcome outcome = Outcome::Failed;
    {
        FileConnection out(temp, false);
        QSqlDatabase dst = out.db();
        if (!dst.isOpen()) {
            error = dst.lastError().text();
            return discard(Outcome::Failed);
        }
        // The file is private until renamed; nothing in it needs a journal before then.
        if (!run(dst, QStringLiteral("PRAGMA journal_mode=OFF"), error) ||
            !run(dst, QStringLiteral("PRAGMA synchronous=OFF"), error) || !Schema::create(dst, &error))
            return discard(Outcome::Failed);

        // One snapshot of every table.
        const bool pg = alias.isPostgres();
        if (!run(source,
                 pg ? QStringLiteral("BEGIN TRANSACTION ISOLATION LEVEL REPEATABLE READ READ ONLY")
                    : QStringLiteral("BEGIN"),
                 error)) {
            error = EngineError::describe(error, alias);
            return discard(Outcome::Failed);
        }
        QString ignored;
        if (!dst.transaction()) {
            error = dst.lastError().text();
            run(source, QStringLiteral("ROLLBACK"), ignored);
            return discard(Outcome::Failed);
        }
        TableCopy copy(source, dst, job);
        job.progress(0, 0, QStringLiteral("Preparando el respaldo..."));
        outcome =
            copy.count(error) ? copy.copyAll(QStringLiteral("Respaldando "), {}, error) : Outcome::Failed;
        run(source, QStringLiteral("ROLLBACK"), ignored);
        if (outcome == Outcome::Completed && !dst.commit()) {
            error = dst.lastError().text();
            outcome = Outcome::Failed;
        }
        if (outcome != Outcome::Completed) {
            dst.rollback();
            error = EngineError::describe(error, alias);
            return discard(outcome);
        }
        if (!run(dst, QStringLiteral("PRAGMA journal_mode=DELETE"), error))
            return discard(Outcome::Failed);
    }
    if (!syncPath(temp, O_RDONLY) ||
        ::rename(QFile::encodeName(temp).constData(), QFile::encodeName(file).constData()) != 0) {
        error = QStringLiteral("No es posible escribir el archivo de respaldo %1: %2")
                    .arg(file, QString::fromLocal8Bit(strerror(errno)));
        return discard(Outcome::Failed);
    }
    syncPath(target.absolutePath(), O_RDONLY | O_DIRECTORY);
    return Outcome::Completed;
}

Backup::Outcome Backup::restore(const QString& file, bool replace, core::JobContext& job, QString& error)
{
    const core::DatabaseAlias alias = Database::alias();
    struct stat st
    {
    };
    if (::stat(QFile::encodeName(file).constData(), &st) != 0 || !S_ISREG(st.st_mode)) {
        error = QStringLiteral("No existe el archivo de respaldo %1.").arg(file);
        return Outcome::Failed;
    }
    if (!alias.isPostgres() && sameFile(file, Database::sqliteFile(alias))) {
        error = QStringLiteral("El archivo seleccionado es la propia base de datos, no un respaldo.");
        return Outcome::Failed;
    }
    FileConnection in(file, true);
    QSqlDatabase src = in.db();
    QSqlQuery probe(src);
    if (!src.isOpen() || !probe.exec(QStringLiteral("SELECT COUNT(*) FROM sqlite_master")) ||
        !Schema::exists(src)) {
        error = QStringLiteral("El archivo %1 no es un respaldo de Marcora.").arg(file);
        return Outcome::Failed;
    }
    probe.finish();

    QSqlDatabase dst = Database::connection(&error);
    if (!dst.isOpen()) {
        error = EngineError::describe(error, alias);
        return Outcome::Failed;
    }
    const Dialect d = Dialect::of(dst);
    QString ignored;
    auto fail = [&](Outcome o) {
        run(dst, QStringLiteral("ROLLBACK"), ignored);
        error = EngineError::describe(error, alias);
        return o;
    };
    // Every table is held against other writers for the whole load; readers see the old data
    // until the commit.
    if (d.isPostgres()) {
        QStringList names;
        for (const TableDef& def : Schema::tables())
            names << def.name;
        if (!run(dst, QStringLiteral("BEGIN"), error) ||
            !run(dst, QStringLiteral("SET LOCAL lock_timeout = '%1s'").arg(Database::lockWaitSeconds()),
                 error) ||
            !run(dst, QStringLiteral("LOCK TABLE %1 IN EXCLUSIVE MODE").arg(names.join(QStringLiteral(", "))),
                 error))
            return fail(Outcome::Failed);
    } else if (!run(dst, QStringLiteral("BEGIN IMMEDIATE"), error)) {
        return fail(Outcome::Failed);
    }

    if (!replace) {
        for (const char* t : kDataTables) {
            QSqlQuery q(dst);
            if (!q.exec(QStringLiteral("SELECT 1 FROM %1 LIMIT 1").arg(QLatin1String(t)))) {
                error = q.lastError().text();
                return fail(Outcome::Failed);
            }
            if (q.next()) {
                error = QStringLiteral(
                            "La base de datos actual ya tiene datos (tabla %1). Para sustituirlos por los "
                            "del respaldo use --reemplazar.")
                            .arg(QLatin1String(t));
                return fail(Outcome::Failed);
            }
        }
    }
    // Options, clock functions and work rows of a new installation give way to the backup's.
    for (const TableDef& def : Schema::tables())
        if (!run(dst, QStringLiteral("DELETE FROM %1").arg(def.name), error))
            return fail(Outcome::Failed);

    TableCopy copy(src, dst, job);
    job.progress(0, 0, QStringLiteral("Preparando la restauración..."));
    if (!copy.count(error))
        return fail(Outcome::Failed);
    // Old versions kept passwords in clear: they go in hashed, never as they were.
    const RowFix hashPasswords = [](const QList<ColumnDef>& columns, QVariantList& row) {
        for (int i = 0; i < columns.size(); ++i)
            if (columns.at(i).name == QLatin1String("UPass") && !row.at(i).isNull() &&
                !PasswordHash::isHash(row.at(i).toString()))
                row[i] = PasswordHash::hash(row.at(i).toString());
    };
    const Outcome o = copy.copyAll(QStringLiteral("Restaurando "), hashPasswords, error);
    if (o != Outcome::Completed)
        return fail(o);

    // Keys handed out from now on continue after the restored ones.
    if (d.isPostgres()) {
        for (const TableDef& def : Schema::tables()) {
            for (const ColumnDef& c : def.columns) {
                if (c.type != QLatin1String("AUTOINC"))
                    continue;
                QSqlQuery q(dst);
                q.prepare(QStringLiteral(
                              "SELECT setval(pg_get_serial_sequence(?, ?), COALESCE((SELECT MAX(%1) FROM "
                              "%2), 0) + 1, false)")
                              .arg(d.id(c.name), def.name));
                q.addBindValue(def.name.toLower());
                q.addBindValue(c.name.toLower());
                if (!q.exec()) {
                    error = q.lastError().text();
                    return fail(Outcome::Failed);
                }
            }
        }
    }
    job.progress(1, 1, QStringLiteral("Finalizando la restauración..."));
    if (!run(dst, QStringLiteral("COMMIT"), error))
        return fail(Outcome::Failed);
    return Outcome::Completed;
}

QString Backup::automaticFolder(const core::DatabaseAlias& alias)
{
    return QDir(alias.path).filePath(QStringLiteral("respaldos"));
}

bool Backup::automatic(QString& path, QString& error, int keep)
{
    const QString folder = automaticFolder(Database::alias());
    if (!QDir().mkpath(folder)) {
        error = QStringLiteral("No es posible crear la carpeta de respaldos %1.").arg(folder);
        return false;
    }
    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    path = QDir(folder).filePath(
        QStringLiteral("respaldo-%1.sqlite")
            .arg(QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"))));
    core::NullJobContext job;
    if (write(path, job, error) != Outcome::Completed)
        return false;
    // Names sort by their date and time: the oldest go first.
    QStringList names =
        QDir(folder).entryList({QStringLiteral("respaldo-*.sqlite")}, QDir::Files, QDir::Name);
    while (names.size() > keep)
        QFile::remove(QDir(folder).filePath(names.takeFirst()));
    return true;
}

} // namespace marcora::storage
