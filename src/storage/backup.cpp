/*
 * Copies the installation's database, SQLite or PostgreSQL, into a standalone SQLite backup file,
 * and loads such a file back into the installation. It can also count what a backup holds and keep
 * a rotating set of automatic backups. Both directions go through TableCopy, which reads each
 * schema table from a source connection and inserts it into a target in batched multi-row INSERTs,
 * converting each value to the form the target keeps for its column type. write builds the file
 * under a private temporary name inside one read transaction and renames it into place only once
 * complete. restore opens the backup read-only, checks its shape, locks and empties the
 * installation's tables (all but Bitacora), copies with value checks and password hashing, then
 * renumbers keys, rebuilds the day summary, records an audit entry and commits it all as one
 * transaction.
 */
#include "backup.h"

#include "daysummary.h"

#include "audit.h"
#include "database.h"
#include "dialect.h"
#include "engineerror.h"
#include "installationdata.h"
#include "installer.h"
#include "schema.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QUuid>

#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace marcora::storage {

namespace {

// Bound values per multi-row statement: far below either engine's limit, large enough that a
// server round trip carries many rows.
constexpr int kValuesPerStatement = 900;

// Compares device and inode, so two different paths to one file, through a link or a relative
// path, still match. If either stat fails, for example because the backup file does not exist yet,
// the answer is false and the caller goes on.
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

// Opens the path with the given flags and fsyncs it. write uses it with O_RDONLY on the finished
// temporary file and with O_DIRECTORY on its folder. The descriptor is closed whether or not fsync
// succeeds; false means the open or the fsync failed.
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
    // Each instance registers under a fresh UUID-based connection name, so several instances never
    // share a connection with each other or with the installation's own. A failed open is not
    // reported here: callers test db().isOpen() and read its lastError.
    FileConnection(const QString& file, bool readOnly)
        : m_name(QStringLiteral("marcora-backup-") + QUuid::createUuid().toString(QUuid::WithoutBraces))
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
        db.setDatabaseName(file);
        if (readOnly)
            db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        db.open();
    }
    // The inner scope drops the local handle before removeDatabase, because Qt treats a connection
    // that still has live QSqlDatabase handles as in use when it is removed.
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

    // Looks the connection up without opening it, so a connection whose open failed stays closed
    // and callers can see that.
    QSqlDatabase db() const { return QSqlDatabase::database(m_name, false); }

private:
    QString m_name;
};

// Runs one statement with no bound values. Only on failure is `error` overwritten with the
// driver's text, so callers may chain several calls behind ||.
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
    // Type strings are the schema's column types. For example, a TIME value goes through
    // Dialect::toTime and comes back in Dialect::time's form for the target. BLOB(240…) columns
    // are handled as text, other BLOBs as bytes, and any other type, CHAR(n) included, as a
    // string.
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

// The most a value of a column may take when read from a backup: a value beyond it is refused
// before it is read whole (a hostile file can make one value gigabytes).
qint64 sizeLimit(const ColumnDef& c)
{
    // For CHAR(n) the limit is n characters: CHAR(30) admits 30, so a 31-character value is
    // refused. The expression is static and compiled once.
    static const QRegularExpression charRe(QStringLiteral("^CHAR\\((\\d+)\\)$"));
    if (const auto m = charRe.match(c.type); m.hasMatch())
        return m.captured(1).toLongLong();
    if (c.type.startsWith(QLatin1String("BLOB(240")))
        return 1 << 20; // a memo: a megabyte of text
    if (c.type.startsWith(QLatin1String("BLOB")))
        return 16 << 20; // a picture
    // Anything else is read as text, which may take at most 64 characters.
    return 64;           // numbers, dates and times as text
}

bool isKey(const TableDef& def, const ColumnDef& c)
{
    // Key columns are those named in the primary key plus any AUTOINC column; checkShape and fits
    // refuse to leave them missing or null.
    return def.primaryKey.contains(c.name) || c.type == QLatin1String("AUTOINC");
}

// Whether a value read from a backup fits its column; the reason when it does not.
bool fits(const TableDef& def, const ColumnDef& c, const QVariant& v, qint64 length, QString& reason)
{
    // In checking mode an over-limit value arrives as NULL (see the CASE in TableCopy::copy), so a
    // null is told apart from a real one by its length. A real NULL has length NULL, which reads
    // as 0. Example: a 25-character value in a CHAR(10) column arrives as null with length 25 and
    // is refused with 25 and 10 in the reason.
    if (v.isNull()) {
        if (length > sizeLimit(c)) {
            reason = QStringLiteral("el valor mide %1 y la columna admite %2").arg(length).arg(sizeLimit(c));
            return false;
        }
        if (isKey(def, c)) {
            reason = QStringLiteral("la columna es parte de la clave y no puede quedar vacía");
            return false;
        }
        return true;
    }
    const QString& t = c.type;
    // A non-null CHAR value is within its width already, since longer ones arrived as null; only
    // binary content is refused.
    if (t.startsWith(QLatin1String("CHAR("))) {
        if (v.typeId() == QMetaType::QByteArray) {
            reason = QStringLiteral("no es un texto");
            return false;
        }
        return true; // the width was checked with the length
    }
    if (t == QLatin1String("INTEGER") || t == QLatin1String("AUTOINC")) {
        bool ok = false;
        // A double counts only when finite and whole: 3.0 passes, while 3.5 or infinity fail.
        // Other values must parse as integers. Either way the result must lie within 32 bits, so
        // 2147483648 is refused.
        const qint64 n = v.typeId() == QMetaType::Double ? qint64(v.toDouble()) : v.toLongLong(&ok);
        if (v.typeId() == QMetaType::Double)
            ok = std::isfinite(v.toDouble()) && double(n) == v.toDouble();
        if (!ok || n < INT32_MIN || n > INT32_MAX) {
            reason = QStringLiteral("no es un número entero");
            return false;
        }
        return true;
    }
    if (t == QLatin1String("FLOAT")) {
        bool ok = false;
        const double d = v.toDouble(&ok);
        if (!ok || !std::isfinite(d)) {
            reason = QStringLiteral("no es un número");
            return false;
        }
        return true;
    }
    if (t == QLatin1String("DATE")) {
        if (!Dialect::toDate(v).isValid()) {
            reason = QStringLiteral("no es una fecha válida");
            return false;
        }
        return true;
    }
    if (t == QLatin1String("TIME")) {
        const auto s = Dialect::toTime(v);
        // A time must convert and fall in whole seconds from midnight: 0 to 86399.
        if (!s || *s < 0 || *s >= 86400) {
            reason = QStringLiteral("no es una hora del día válida");
            return false;
        }
        return true;
    }
    if (t == QLatin1String("BOOLEAN")) {
        static const QStringList forms = {QStringLiteral("0"),    QStringLiteral("1"),
                                          QStringLiteral("t"),    QStringLiteral("f"),
                                          QStringLiteral("true"), QStringLiteral("false")};
        // The text is trimmed and lowercased before the lookup, so " TRUE " and "F" pass while
        // "yes" or "2" are refused.
        if (!forms.contains(v.toString().trimmed().toLower())) {
            reason = QStringLiteral("no es un valor lógico");
            return false;
        }
        return true;
    }
    return true; // memos and pictures: their size was checked with the length
}

// Copies every schema table present in the source into the target, using the columns both sides
// have. Progress counters and the failing side are shared across tables. count must run before
// copyAll so m_total is known for the progress bar. checkValues, when called before the copy,
// switches on value checks and the merge of the Bitacora rows.
class TableCopy
{
public:
    // None is also what a failed value check leaves, so callers keep the message copy composed
    // instead of rewording it as an engine error.
    enum class Side { None, Source, Target };

    TableCopy(QSqlDatabase source, QSqlDatabase target, core::JobContext& job)
        : m_source(std::move(source)), m_target(std::move(target)), m_job(job)
    {
    }

    // Reading a backup: every value is read with its column's size limit and must fit its
    // column; the first that does not stops the copy, named by `file`, table, row and column.
    // The trail's entries go through `trail` (those already held are left out, the rest are
    // numbered anew).
    void checkValues(const QString& file, installationdata::TrailMerge* trail)
    {
        // A non-empty file turns checking on; a non-null trail turns on the merge for Bitacora.
        m_checkedFile = file;
        m_trail = trail;
    }
    // Which side failed last (the backup or the installation), for the message.
    Side failedSide() const { return m_failed; }
    // Rows written per table.
    const QList<QPair<QString, qint64>>& copied() const { return m_copied; }

    // The rows to copy, for the progress bar.
    bool count(QString& error)
    {
        // Sums COUNT(*) over each schema table the source has. A failure marks the source side and
        // stops the count.
        m_total = 0;
        for (const TableDef& def : Schema::tables()) {
            if (!present(m_source, def.name))
                continue;
            QSqlQuery q(m_source);
            if (!q.exec(QStringLiteral("SELECT COUNT(*) FROM %1").arg(def.name)) || !q.next()) {
                error = q.lastError().text();
                m_failed = Side::Source;
                return false;
            }
            m_total += q.value(0).toLongLong();
        }
        return true;
    }

    core::RunOutcome copyAll(const QString& caption, const RowFix& fix, QString& error)
    {
        // Tables go in Schema::tables() order. The first outcome other than Completed (a failure
        // or a cancel) ends the run, with the target left as far as it got for the caller to roll
        // back.
        for (const TableDef& def : Schema::tables()) {
            const core::RunOutcome o = copy(def, caption, fix, error);
            if (o != core::RunOutcome::Completed)
                return o;
        }
        // The bar is set to full at the end, since skipped Bitacora rows never add to m_done.
        m_job.progress(m_total, m_total, caption);
        return core::RunOutcome::Completed;
    }

private:
    static bool present(const QSqlDatabase& db, const QString& table)
    {
        // Matches case-insensitively, so a table the engine lists in another case still counts as
        // present.
        for (const QString& t : db.tables())
            if (t.compare(table, Qt::CaseInsensitive) == 0)
                return true;
        return false;
    }

    static bool has(const QStringList& names, const QString& name)
    {
        return names.contains(name, Qt::CaseInsensitive);
    }

    // Copies one table: it picks the common columns, reads them in one forward-only query, checks
    // and converts each row, and inserts batches of up to perStatement rows. Any failure returns
    // at once, with m_failed naming the side and `error` set.
    core::RunOutcome copy(const TableDef& def, const QString& caption, const RowFix& fix, QString& error)
    {
        if (!stillWanted())
            return core::RunOutcome::Cancelled;
        if (!present(m_source, def.name))
            return core::RunOutcome::Completed; // a table this backup predates stays empty
        // An empty column list counts as a failure of that side, with `error` as columnsOf left
        // it.
        const QStringList from = Schema::columnsOf(m_source, def.name, &error);
        if (from.isEmpty()) {
            m_failed = Side::Source;
            return core::RunOutcome::Failed;
        }
        const QStringList to = Schema::columnsOf(m_target, def.name, &error);
        if (to.isEmpty()) {
            m_failed = Side::Target;
            return core::RunOutcome::Failed;
        }
        const bool checking = !m_checkedFile.isEmpty();
        const bool trail = m_trail && def.name == QLatin1String("Bitacora");
        QList<ColumnDef> columns;
        // In trail mode the ID column is left out, so the target hands out its own numbers to the
        // added entries.
        for (const ColumnDef& c : def.columns)
            if (has(from, c.name) && has(to, c.name) && !(trail && c.name == QLatin1String("ID")))
                columns << c;
        if (columns.isEmpty())
            return core::RunOutcome::Completed;

        // Each side quotes column names its own way, so source and target identifiers are built
        // separately.
        const Dialect sd = Dialect::of(m_source), td = Dialect::of(m_target);
        QStringList sourceNames, targetNames, lengths;
        for (const ColumnDef& c : columns) {
            const QString id = sd.id(c.name);
            // A value beyond its limit is not read: its length tells it.
            sourceNames << (checking ? QStringLiteral("CASE WHEN length(%1) > %2 THEN NULL ELSE %1 END")
                                           .arg(id)
                                           .arg(sizeLimit(c))
                                     : id);
            lengths << QStringLiteral("length(%1)").arg(id);
            targetNames << td.id(c.name);
        }
        if (checking)
            sourceNames += lengths;
        QSqlQuery read(m_source);
        // Forward-only lets the driver step through the rows without keeping the whole result
        // cached.
        read.setForwardOnly(true);
        if (!read.exec(
                QStringLiteral("SELECT %1 FROM %2").arg(sourceNames.join(QStringLiteral(", ")), def.name))) {
            error = read.lastError().text();
            m_failed = Side::Source;
            return core::RunOutcome::Failed;
        }
        const int width = int(columns.size());
        // Columns per row divide the 900-value budget: 12 columns give 75 rows (900 placeholders)
        // per statement, and a table wider than 900 columns still gets 1 row.
        const int perStatement = qMax(1, kValuesPerStatement / width);
        const QString marks = QLatin1Char('(') +
                              QStringList(width, QStringLiteral("?")).join(QLatin1Char(',')) +
                              QLatin1Char(')');
        const QString head = QStringLiteral("INSERT INTO %1 (%2) VALUES ")
                                 .arg(def.name, targetNames.join(QStringLiteral(", ")));
        auto statement = [&](int rows) { return head + QStringList(rows, marks).join(QLatin1Char(',')); };
        // full is prepared once for every full batch; tail is prepared only for the final short
        // batch, with that batch's exact row count.
        QSqlQuery full(m_target), tail(m_target);
        if (!full.prepare(statement(perStatement))) {
            error = full.lastError().text();
            m_failed = Side::Target;
            return core::RunOutcome::Failed;
        }
        qint64 written = 0;

        QVariantList pending;
        pending.reserve(perStatement * width);
        int rows = 0;
        // Binds the pending values positionally; pending holds rows×width values in column order,
        // matching the placeholders. On success it adds to this table's count and the overall
        // m_done, empties the batch and reports progress under caption plus the table name.
        auto flush = [&]() {
            if (rows == 0)
                return true;
            QSqlQuery* q = &full;
            if (rows != perStatement) {
                if (!tail.prepare(statement(rows))) {
                    error = tail.lastError().text();
                    m_failed = Side::Target;
                    return false;
                }
                q = &tail;
            }
            for (int i = 0; i < pending.size(); ++i)
                q->bindValue(i, pending.at(i));
            if (!q->exec()) {
                error = q->lastError().text();
                m_failed = Side::Target;
                return false;
            }
            written += rows;
            m_done += rows;
            pending.clear();
            rows = 0;
            m_job.progress(m_done, m_total, caption + def.name);
            return true;
        };

        QVariantList row;
        // A 1-based source row number, counted before rows are skipped, so a refusal names the row
        // as it sits in the backup.
        qint64 at = 0;
        QVariantHash entry;
        while (read.next()) {
            ++at;
            row.clear();
            for (int i = 0; i < width; ++i) {
                const QVariant v = read.value(i);
                QString reason;
                // Checks run on the raw value, before conversion. The first refusal ends the copy
                // with Side::None, so callers pass the composed message through unchanged.
                if (checking && !fits(def, columns.at(i), v, read.value(width + i).toLongLong(), reason)) {
                    error =
                        QStringLiteral("El respaldo %1 no se puede restaurar: tabla %2, renglón %3, columna "
                                       "%4: %5. No se cambió nada.")
                            .arg(m_checkedFile, def.name)
                            .arg(at)
                            .arg(columns.at(i).name, reason);
                    m_failed = Side::None;
                    return core::RunOutcome::Failed;
                }
                // Nulls stay null whatever the column type; every other value is converted for the
                // target.
                row << (v.isNull() ? QVariant() : convert(v, columns.at(i).type));
            }
            // The converted row goes to TrailMerge::isNew keyed by column name. A row for which it
            // returns false is skipped: it is not inserted and not counted.
            if (trail) {
                entry.clear();
                for (int i = 0; i < width; ++i)
                    entry.insert(columns.at(i).name, row.at(i));
                if (!m_trail->isNew(entry))
                    continue;
            }
            // The fix sees the row as it will be inserted: converted, and past the trail test.
            if (fix)
                fix(columns, row);
            pending += row;
            // Cancellation is checked only after a full batch is sent, so one batch is the most
            // that is written after a cancel request.
            if (++rows == perStatement) {
                if (!flush())
                    return core::RunOutcome::Failed;
                if (!stillWanted())
                    return core::RunOutcome::Cancelled;
            }
        }
        // next() returning false can mean a read error as well as the end of the rows; this tells
        // the two apart.
        if (read.lastError().isValid()) {
            error = read.lastError().text();
            m_failed = Side::Source;
            return core::RunOutcome::Failed;
        }
        // Sends the last, partial batch, if any rows are left over.
        if (!flush())
            return core::RunOutcome::Failed;
        // Tables that are absent or have no common columns return earlier and get no entry here.
        m_copied.append({def.name, written});
        return core::RunOutcome::Completed;
    }

    // False once the user has confirmed a cancel request.
    bool stillWanted() { return !m_job.cancelConfirmed(Backup::cancelQuestion()); }

    QSqlDatabase m_source;
    QSqlDatabase m_target;
    core::JobContext& m_job;
    // The total rows to copy, from count; the denominator of every progress report.
    qint64 m_total = 0;
    // Rows written so far across all tables of this copy.
    qint64 m_done = 0;
    // Empty unless checkValues was called; non-empty means values are checked.
    QString m_checkedFile;
    installationdata::TrailMerge* m_trail = nullptr;
    // Set at each failure; callers read it to decide how to word `error`.
    Side m_failed = Side::None;
    QList<QPair<QString, qint64>> m_copied;
};

// What a backup file is when it cannot be one; empty for a regular file.
QString notABackupFile(const QString& file)
{
    struct stat st
    {
    };
    // stat follows links, so a link to a regular file counts as a regular file.
    if (::stat(QFile::encodeName(file).constData(), &st) != 0)
        return QStringLiteral("No existe el archivo de respaldo %1.").arg(file);
    if (S_ISDIR(st.st_mode))
        return QStringLiteral("%1 es una carpeta; elija el archivo de respaldo que está en ella.").arg(file);
    if (!S_ISREG(st.st_mode))
        return QStringLiteral(
                   "%1 no es un archivo común (es una tubería o un dispositivo); no es un respaldo.")
            .arg(file);
    return QString();
}

// An engine failure on the backup file (not on the installation's database), in Spanish.
QString backupFileError(const QString& engineText, const QString& file, bool writing)
{
    // Corrupt and NotADatabase read as an unwritable file while writing and a damaged one while
    // reading. Kinds not listed fall through to a generic message that keeps the engine's own
    // text.
    switch (EngineError::classify(engineText)) {
    case EngineError::Kind::Full:
        return QStringLiteral(
                   "El disco donde se escribe el respaldo %1 está lleno. Libere espacio o elija otra "
                   "carpeta.")
            .arg(file);
    case EngineError::Kind::Corrupt:
    case EngineError::Kind::NotADatabase:
        return writing ? QStringLiteral("No es posible escribir el archivo de respaldo %1.").arg(file)
                       : QStringLiteral("El archivo de respaldo %1 está dañado.").arg(file);
    case EngineError::Kind::ReadOnly:
        return QStringLiteral("No se tiene permiso de escribir el archivo de respaldo %1.").arg(file);
    default:
        return (writing ? QStringLiteral("No es posible escribir el archivo de respaldo %1: %2")
                        : QStringLiteral("No es posible leer el archivo de respaldo %1: %2"))
            .arg(file, engineText);
    }
}

// The tables and columns a backup must hold: every table but the trail (older installations
// had none), and every column but those an upgrade appends to a table of an older shape, which
// may be missing from the end.
bool checkShape(QSqlDatabase& src, const QString& file, QString& error)
{
    // Only these tables may miss trailing non-key columns. Any other table must hold every schema
    // column.
    static const QStringList upgraded = {QStringLiteral("Emplea"), QStringLiteral("Horario"),
                                         QStringLiteral("Proceso"), QStringLiteral("Event")};
    const QStringList tables = src.tables();
    for (const TableDef& def : Schema::tables()) {
        if (!tables.contains(def.name, Qt::CaseInsensitive)) {
            if (def.name == QLatin1String("Bitacora"))
                continue;
            error = QStringLiteral(
                        "El respaldo %1 no se puede restaurar: le falta la tabla %2. No se cambió nada.")
                        .arg(file, def.name);
            return false;
        }
        QString ignored;
        // Errors here are ignored: an empty list makes the first column count as missing, and the
        // checks below refuse it.
        const QStringList present = Schema::columnsOf(src, def.name, &ignored);
        QString missing;
        for (const ColumnDef& c : def.columns) {
            const bool here = present.contains(c.name, Qt::CaseInsensitive);
            // A column after one that is missing may only be missing too (an older shape).
            if (here && !missing.isEmpty()) {
                error =
                    QStringLiteral("El respaldo %1 no se puede restaurar: a la tabla %2 le falta la columna "
                                   "%3. No se cambió nada.")
                        .arg(file, def.name, missing);
                return false;
            }
            if (!here && (!upgraded.contains(def.name) || isKey(def, c))) {
                error =
                    QStringLiteral("El respaldo %1 no se puede restaurar: a la tabla %2 le falta la columna "
                                   "%3. No se cambió nada.")
                        .arg(file, def.name, c.name);
                return false;
            }
            if (!here && missing.isEmpty())
                missing = c.name;
        }
    }
    return true;
}

} // namespace

// Opens the installation's connection, creates the backup at a private temporary path, copies
// every table into it under one read transaction, then fsyncs and renames it over `file`. Every
// failure removes the temporary file and its journal, so no partial backup is left under the final
// name.
core::RunOutcome Backup::write(const QString& file, core::JobContext& job, QString& error)
{
    const core::DatabaseAlias alias = Database::alias();
    QSqlDatabase source = Database::connection(&error);
    if (!source.isOpen()) {
        error = EngineError::describe(error, alias);
        return core::RunOutcome::Failed;
    }
    const QFileInfo target(file);
    // An empty file name means the path ends in a separator.
    if (target.fileName().isEmpty() || !target.absoluteDir().exists()) {
        error = QStringLiteral("La carpeta del archivo de respaldo %1 no existe.").arg(file);
        return core::RunOutcome::Failed;
    }
    // Writing onto the installation's own SQLite file, under any path that reaches it, is refused
    // before anything is created.
    if (!alias.isPostgres() && sameFile(file, Database::sqliteFile(alias))) {
        error = QStringLiteral("El respaldo no puede escribirse sobre la propia base de datos.");
        return core::RunOutcome::Failed;
    }
    // Built beside the target, private to the user (it holds personal data and password hashes),
    // and put in its place only when complete.
    const QString temp = target.absoluteDir().filePath(
        QStringLiteral(".%1.parcial-%2").arg(target.fileName()).arg(QCoreApplication::applicationPid()));
    // A leftover from an earlier run with the same pid would make the O_EXCL create below fail.
    QFile::remove(temp);
    {
        // O_EXCL with mode 0600 creates the file owner-only from the start; SQLite then opens this
        // empty file as a new database.
        const int fd =
            ::open(QFile::encodeName(temp).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd < 0) {
            error = QStringLiteral("No es posible crear el archivo de respaldo %1: %2")
                        .arg(file, QString::fromLocal8Bit(strerror(errno)));
            return core::RunOutcome::Failed;
        }
        ::close(fd);
    }
    // Also removes the -journal file SQLite may leave beside the temporary file.
    auto discard = [&](core::RunOutcome o) {
        QFile::remove(temp);
        QFile::remove(temp + QStringLiteral("-journal"));
        return o;
    };

    core::RunOutcome outcome = core::RunOutcome::Failed;
    {
        FileConnection out(temp, false);
        QSqlDatabase dst = out.db();
        // Turns the raw engine text in `error` into a message about the backup file before
        // discarding it.
        auto targetFailed = [&] {
            error = backupFileError(error, file, true);
            return discard(core::RunOutcome::Failed);
        };
        if (!dst.isOpen()) {
            error = dst.lastError().text();
            return targetFailed();
        }
        // The file is private until renamed; nothing in it needs a journal before then.
        if (!run(dst, QStringLiteral("PRAGMA journal_mode=OFF"), error) ||
            !run(dst, QStringLiteral("PRAGMA synchronous=OFF"), error) || !Schema::create(dst, &error))
            return targetFailed();

        // One snapshot of every table.
        const bool pg = alias.isPostgres();
        // On PostgreSQL a repeatable-read, read-only transaction makes every table come from one
        // snapshot; on SQLite a plain BEGIN holds one read transaction across all the reads.
        if (!run(source,
                 pg ? QStringLiteral("BEGIN TRANSACTION ISOLATION LEVEL REPEATABLE READ READ ONLY")
                    : QStringLiteral("BEGIN"),
                 error)) {
            error = EngineError::describe(error, alias);
            return discard(core::RunOutcome::Failed);
        }
        QString ignored;
        // All inserts into the backup go into one transaction, committed only after the whole
        // copy.
        if (!dst.transaction()) {
            error = dst.lastError().text();
            run(source, QStringLiteral("ROLLBACK"), ignored);
            return targetFailed();
        }
        TableCopy copy(source, dst, job);
        job.progress(0, 0, QStringLiteral("Preparando el respaldo..."));
        // No RowFix and no checkValues: values from the installation are copied as read.
        outcome = copy.count(error) ? copy.copyAll(QStringLiteral("Respaldando "), {}, error)
                                    : core::RunOutcome::Failed;
        // The source transaction only read, so it is always rolled back, whatever the outcome.
        run(source, QStringLiteral("ROLLBACK"), ignored);
        bool onTarget = copy.failedSide() == TableCopy::Side::Target;
        // A failed commit is blamed on the backup file, as is any failure the copy marked as the
        // target's.
        if (outcome == core::RunOutcome::Completed && !dst.commit()) {
            error = dst.lastError().text();
            outcome = core::RunOutcome::Failed;
            onTarget = true;
        }
        if (outcome != core::RunOutcome::Completed) {
            dst.rollback();
            error = onTarget ? backupFileError(error, file, true) : EngineError::describe(error, alias);
            return discard(outcome);
        }
        // Journaling is set back to DELETE so the finished file is an ordinary SQLite database
        // with a rollback journal.
        if (!run(dst, QStringLiteral("PRAGMA journal_mode=DELETE"), error))
            return targetFailed();
    }
    // The data is fsynced before the rename, so the final name only ever points at a complete
    // file. A full disk or exhausted quota on either step gets the same wording as a full-disk
    // engine error.
    if (!syncPath(temp, O_RDONLY) ||
        ::rename(QFile::encodeName(temp).constData(), QFile::encodeName(file).constData()) != 0) {
        error = errno == ENOSPC || errno == EDQUOT
                    ? backupFileError(QStringLiteral("database or disk is full"), file, true)
                    : QStringLiteral("No es posible escribir el archivo de respaldo %1: %2")
                          .arg(file, QString::fromLocal8Bit(strerror(errno)));
        return discard(core::RunOutcome::Failed);
    }
    // The folder is synced so the rename itself lasts; its result is not checked, since the backup
    // is already in place.
    syncPath(target.absolutePath(), O_RDONLY | O_DIRECTORY);
    return core::RunOutcome::Completed;
}

namespace {

// Opens a backup read-only and checks that it is one, of a shape this version can load.
bool openBackup(FileConnection& in, const QString& file, QString& error)
{
    QSqlDatabase src = in.db();
    QSqlQuery probe(src);
    // Anything SQLite cannot read fails on this probe. Only a Corrupt classification is reported
    // as a damaged backup; any other failure is reported as not being a backup at all.
    if (!src.isOpen() || !probe.exec(QStringLiteral("SELECT COUNT(*) FROM sqlite_master"))) {
        const QString text = src.isOpen() ? probe.lastError().text() : src.lastError().text();
        error = EngineError::classify(text) == EngineError::Kind::Corrupt
                    ? backupFileError(text, file, false)
                    : QStringLiteral("El archivo %1 no es un respaldo de Marcora.").arg(file);
        return false;
    }
    // Releases the probe's statement before the schema queries that follow.
    probe.finish();
    if (!Schema::exists(src)) {
        error = QStringLiteral("El archivo %1 no es un respaldo de Marcora.").arg(file);
        return false;
    }
    return checkShape(src, file, error);
}

} // namespace

bool Backup::inspect(const QString& file, Contents& contents, QString& error)
{
    // Contents are reset first, so a failure leaves defaults rather than part of an earlier
    // result.
    contents = Contents();
    error = notABackupFile(file);
    if (!error.isEmpty())
        return false;
    const core::DatabaseAlias alias = Database::alias();
    if (!alias.isPostgres() && sameFile(file, Database::sqliteFile(alias))) {
        error = QStringLiteral("El archivo seleccionado es la propia base de datos, no un respaldo.");
        return false;
    }
    FileConnection in(file, true);
    if (!openBackup(in, file, error))
        return false;
    // The date shown is the file's modification time, not a value stored in the backup.
    contents.written = QFileInfo(file).lastModified();
    QSqlDatabase src = in.db();
    // Each table name is paired with the Contents field that receives its COUNT(*).
    const std::pair<const char*, qint64*> counts[] = {
        {"Empresa", &contents.divisions}, {"Emplea", &contents.employees}, {"Event", &contents.punches}};
    for (const auto& [table, out] : counts) {
        QSqlQuery q(src);
        if (!q.exec(QStringLiteral("SELECT COUNT(*) FROM %1").arg(QLatin1String(table))) || !q.next()) {
            error = backupFileError(q.lastError().text(), file, false);
            return false;
        }
        *out = q.value(0).toLongLong();
    }
    return true;
}

QString Backup::describe(const Contents& c)
{
    // The singular is used only for exactly 1: 0 gives "0 marcas", 1 gives "1 marca".
    auto count = [](qint64 n, const char* one, const char* many) {
        return QStringLiteral("%1 %2").arg(n).arg(QString::fromUtf8(n == 1 ? one : many));
    };
    return QStringLiteral("Respaldo del %1: %2, %3, %4.")
        .arg(c.written.toString(QStringLiteral("dd/MM/yyyy HH:mm")),
             count(c.divisions, "división", "divisiones"), count(c.employees, "empleado", "empleados"),
             count(c.punches, "marca", "marcas"));
}

// Validates the file and its shape, locks the installation, then empties and reloads it from the
// backup in one transaction. Every failure path rolls back, so the installation either keeps all
// its old data or gets all the backup's.
core::RunOutcome Backup::restore(const QString& file, bool replace, core::JobContext& job, QString& error)
{
    const core::DatabaseAlias alias = Database::alias();
    error = notABackupFile(file);
    if (!error.isEmpty())
        return core::RunOutcome::Failed;
    if (!alias.isPostgres() && sameFile(file, Database::sqliteFile(alias))) {
        error = QStringLiteral("El archivo seleccionado es la propia base de datos, no un respaldo.");
        return core::RunOutcome::Failed;
    }
    FileConnection in(file, true);
    if (!openBackup(in, file, error))
        return core::RunOutcome::Failed;
    QSqlDatabase src = in.db();
    // One snapshot of the backup for the whole load, should anything write to it meanwhile.
    if (!run(src, QStringLiteral("BEGIN"), error)) {
        error = backupFileError(error, file, false);
        return core::RunOutcome::Failed;
    }

    QSqlDatabase dst = Database::connection(&error);
    if (!dst.isOpen()) {
        error = EngineError::describe(error, alias);
        return core::RunOutcome::Failed;
    }
    const Dialect d = Dialect::of(dst);
    QString ignored;
    // Rolls back the installation's transaction and rewords `error` as an installation error. A
    // failure of the BEGIN itself also ends here, where the ROLLBACK is harmless.
    auto fail = [&](core::RunOutcome o) {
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
        // SET LOCAL bounds the wait for the table locks to Database::lockWaitSeconds seconds, only
        // inside this transaction; EXCLUSIVE mode still lets readers see the old rows.
        if (!run(dst, QStringLiteral("BEGIN"), error) ||
            !run(dst, QStringLiteral("SET LOCAL lock_timeout = '%1s'").arg(Database::lockWaitSeconds()),
                 error) ||
            !run(dst, QStringLiteral("LOCK TABLE %1 IN EXCLUSIVE MODE").arg(names.join(QStringLiteral(", "))),
                 error))
            return fail(core::RunOutcome::Failed);
    } else if (!run(dst, QStringLiteral("BEGIN IMMEDIATE"), error)) {
        // On SQLite, BEGIN IMMEDIATE takes the database's write lock at the start, so no other
        // writer can slip in between the check below and the load.
        return fail(core::RunOutcome::Failed);
    }

    if (!replace) {
        bool holds = false;
        QString table;
        if (!installationdata::holdsData(dst, true, holds, table, error))
            return fail(core::RunOutcome::Failed);
        if (holds) {
            // Rolled back directly rather than through fail, so the message below is not rewritten
            // as an engine error.
            run(dst, QStringLiteral("ROLLBACK"), ignored);
            error =
                QStringLiteral("La base de datos actual ya tiene datos (tabla %1). Para sustituirlos por los "
                               "del respaldo use --reemplazar.")
                    .arg(table);
            return core::RunOutcome::Failed;
        }
    }
    // Options, clock functions and work rows of a new installation give way to the backup's; the
    // audit trail stays, and the backup's own entries are added to it.
    installationdata::TrailMerge trail;
    // The trail merge is set up before anything is deleted, inside the same transaction.
    if (!trail.begin(dst, error))
        return fail(core::RunOutcome::Failed);
    // Deletions happen inside the locked transaction, so other connections keep seeing the old
    // rows until the commit.
    for (const TableDef& def : Schema::tables())
        if (def.name != QLatin1String("Bitacora") &&
            !run(dst, QStringLiteral("DELETE FROM %1").arg(def.name), error))
            return fail(core::RunOutcome::Failed);

    TableCopy copy(src, dst, job);
    copy.checkValues(file, &trail);
    job.progress(0, 0, QStringLiteral("Preparando la restauración..."));
    // A source failure is worded as a fault in the backup file, a target failure as an
    // installation error, and Side::None keeps the value-check message as composed.
    auto copyFailed = [&](core::RunOutcome o) {
        run(dst, QStringLiteral("ROLLBACK"), ignored);
        if (copy.failedSide() == TableCopy::Side::Source)
            error = backupFileError(error, file, false);
        else if (copy.failedSide() == TableCopy::Side::Target)
            error = EngineError::describe(error, alias);
        return o;
    };
    if (!copy.count(error))
        return copyFailed(core::RunOutcome::Failed);
    // Old versions kept passwords in clear: they go in hashed, never as they were.
    bool hashFailed = false;
    // Every non-null UPass value is replaced by storedPassword's result. An empty result sets
    // hashFailed, which rolls the whole load back once the copy ends.
    const RowFix hashPasswords = [&hashFailed](const QList<ColumnDef>& columns, QVariantList& row) {
        for (int i = 0; i < columns.size(); ++i)
            if (columns.at(i).name == QLatin1String("UPass") && !row.at(i).isNull()) {
                row[i] = installationdata::storedPassword(row.at(i).toString());
                hashFailed = hashFailed || row.at(i).toString().isEmpty();
            }
    };
    const core::RunOutcome o = copy.copyAll(QStringLiteral("Restaurando "), hashPasswords, error);
    if (o != core::RunOutcome::Completed)
        return copyFailed(o);
    if (hashFailed) {
        run(dst, QStringLiteral("ROLLBACK"), ignored);
        error = QStringLiteral("No fue posible proteger las contraseñas de los usuarios.");
        return core::RunOutcome::Failed;
    }

    // Keys handed out from now on continue after the restored ones.
    if (!installationdata::followNumbering(dst, error))
        return fail(core::RunOutcome::Failed);
    // The dashboard's summary follows the restored days.
    if (!DaySummary::rebuild(dst, error))
        return fail(core::RunOutcome::Failed);
    // The load itself goes into the trail: who, from which file, and what it brought.
    audit::Fields details{{QStringLiteral("Archivo"), file}, {QStringLiteral("Reemplazo"), replace}};
    // Each copied table's row count goes into the audit details under the table's name.
    for (const auto& [table, rows] : copy.copied())
        details.append({table, rows});
    if (!audit::record(dst, audit::run(audit::Action::Importacion, QStringLiteral("Respaldo"), details),
                       error))
        return fail(core::RunOutcome::Failed);
    job.progress(1, 1, QStringLiteral("Finalizando la restauración..."));
    // Only this commit makes the deletions, the loaded rows, the renumbering, the summary and the
    // audit entry visible, all at once.
    if (!run(dst, QStringLiteral("COMMIT"), error))
        return fail(core::RunOutcome::Failed);
    return core::RunOutcome::Completed;
}

QString Backup::automaticFolder(const core::DatabaseAlias& alias)
{
    // Automatic backups go in a "respaldos" subfolder of the installation's path.
    return QDir(alias.path).filePath(QStringLiteral("respaldos"));
}

bool Backup::automatic(QString& path, QString& error, int keep)
{
    const QString folder = automaticFolder(Database::alias());
    if (!QDir().mkpath(folder)) {
        error = QStringLiteral("No es posible crear la carpeta de respaldos %1.").arg(folder);
        return false;
    }
    // Private, or in a group-shared installation shared like the data folder, so that the next
    // member's maintenance can add its own backup and read the others'.
    const Installer::Sharing sharing = Installer::sharingOf(Database::alias().path);
    // The folder's permissions follow the installation's sharing; a failure stops here, before any
    // backup is written.
    if (!Installer::applySharing(folder, true, sharing, &error))
        return false;
    // The name carries the local date and time down to the second, so names sort in the order they
    // were written.
    path = QDir(folder).filePath(
        QStringLiteral("respaldo-%1.sqlite")
            .arg(QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"))));
    // A null job context: no progress is shown, and the run follows whatever cancelConfirmed
    // returns for it.
    core::NullJobContext job;
    if (write(path, job, error) != core::RunOutcome::Completed)
        return false;
    // write creates the file owner-only, so in a shared installation the group's access is applied
    // to the finished file.
    if (sharing.shared() && !Installer::applySharing(path, false, sharing, &error))
        return false;
    // Names sort by their date and time: the oldest go first.
    QStringList names =
        QDir(folder).entryList({QStringLiteral("respaldo-*.sqlite")}, QDir::Files, QDir::Name);
    // Keeps the newest `keep` files: with keep 5 and 7 files, the two oldest names are removed.
    while (names.size() > keep)
        QFile::remove(QDir(folder).filePath(names.takeFirst()));
    return true;
}

} // namespace marcora::storage
