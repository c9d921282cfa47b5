/*
 * Installs Marcora from the command line. install() resolves a database alias from the options or
 * an existing settings file, writes or completes that file, creates the SQLite folder and file or
 * the PostgreSQL database, creates the schema when it is missing, and copies the default
 * templates. For SQLite, checkDataFolder() refuses a data folder that others can write before
 * anything is written into it. applySharing() then makes each new folder and file private to the
 * user, or shared with one group given by its gid. Each step stops at its first failure and leaves
 * the reason in the optional error text.
 */
#include "installer.h"

#include "database.h"
#include "defaulttemplates.h"
#include "schema.h"

#include "core/inifile.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSettings>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardPaths>

#include <cerrno>
#include <cstring>
#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

namespace marcora::storage {

namespace {

// "Aliases/NAME/": the settings group of a database alias.
QString aliasGroup(const QString& name)
{
    // For the name "Marcora" this gives "Aliases/Marcora/", and a key name is appended directly
    // after it.
    return QStringLiteral("Aliases/") + name + QLatin1Char('/');
}

// The alias's keys under `group` (the server's only for PostgreSQL).
void writeAliasKeys(QSettings& s, const QString& group, const core::DatabaseAlias& alias)
{
    s.setValue(group + QStringLiteral("Driver"), alias.driver);
    s.setValue(group + QStringLiteral("Path"), alias.path);
    if (alias.isPostgres()) {
        s.setValue(group + QStringLiteral("Host"), alias.host);
        // The port is stored as text; install() reads it back with 5432 as the default.
        s.setValue(group + QStringLiteral("Port"), QString::number(alias.port));
        s.setValue(group + QStringLiteral("Database"), alias.database);
        s.setValue(group + QStringLiteral("User"), alias.user);
    }
}

} // namespace

QString Installer::defaultDataFolder()
{
    // Built on the platform's writable generic data location, with the program's own subfolder
    // added.
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
           QStringLiteral("/marcora/datos");
}

bool Installer::parsePostgres(const QString& conn, core::DatabaseAlias& alias, QString* error)
{
    alias.driver = QStringLiteral("QPSQL");
    // The connection text is a whitespace-separated list of key=value pairs, so a value cannot
    // contain spaces. "host=db1 dbname=marcora" yields host db1 and port 5432.
    const QStringList parts = conn.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
    for (const QString& p : parts) {
        const int eq = p.indexOf(QLatin1Char('='));
        // Both a missing '=' (-1) and an empty key (0) are refused.
        if (eq <= 0) {
            if (error)
                *error = QStringLiteral("Parámetro de conexión no válido: %1").arg(p);
            return false;
        }
        // Keys are matched without regard to case; values are kept exactly as given.
        const QString key = p.left(eq).toLower();
        const QString value = p.mid(eq + 1);
        if (key == QLatin1String("host"))
            alias.host = value;
        else if (key == QLatin1String("port"))
            alias.port = value.toInt();
        else if (key == QLatin1String("dbname"))
            alias.database = value;
        else if (key == QLatin1String("user"))
            alias.user = value;
        else if (key == QLatin1String("password")) {
            // A password is refused, not ignored, so that no secret ever reaches the settings
            // file.
            if (error)
                *error = QStringLiteral(
                    "La contraseña no se guarda en la configuración: use ~/.pgpass o PGPASSWORD.");
            return false;
        } else {
            if (error)
                *error = QStringLiteral("Parámetro de conexión desconocido: %1").arg(key);
            return false;
        }
    }
    if (alias.database.isEmpty()) {
        if (error)
            *error = QStringLiteral("Falta el nombre de la base de datos (dbname).");
        return false;
    }
    // Only dbname is required; host and port fall back to localhost and 5432.
    if (alias.host.isEmpty())
        alias.host = QStringLiteral("localhost");
    if (alias.port <= 0)
        alias.port = 5432;
    return true;
}

bool Installer::applySharing(const QString& path, bool folder, Sharing sharing, QString* error)
{
    const QByteArray p = QFile::encodeName(path);
    struct stat st
    {
    };
    // When stat fails, known is false and both the chown and the chmod are attempted anyway.
    const bool known = ::stat(p.constData(), &st) == 0;
    // chown with uid -1 keeps the owner and changes only the group. It is skipped when the group
    // is already right, so a user who owns no files can still run it on an installation that is
    // already shared.
    if (sharing.shared() && !(known && st.st_gid == gid_t(sharing.gid)) &&
        ::chown(p.constData(), uid_t(-1), gid_t(sharing.gid)) != 0) {
        if (error)
            *error = QStringLiteral(
                         "No es posible asignar el grupo a %1: %2 (el usuario debe pertenecer al grupo).")
                         .arg(path, QString::fromLocal8Bit(std::strerror(errno)));
        return false;
    }
    // A shared folder gets 02770: its setgid bit makes files created inside inherit the group.
    // Private folders get 0700, and files get 0660 when shared or 0600 when private.
    const mode_t mode = folder ? (sharing.shared() ? 02770 : 0700) : (sharing.shared() ? 0660 : 0600);
    // The mode is compared without the file-type bits, and chmod runs only when it differs.
    if (!(known && (st.st_mode & 07777) == mode) && ::chmod(p.constData(), mode) != 0) {
        if (error)
            *error = QStringLiteral("No es posible asignar los permisos de %1: %2")
                         .arg(path, QString::fromLocal8Bit(std::strerror(errno)));
        return false;
    }
    return true;
}

Installer::Sharing Installer::sharingOf(const QString& folder)
{
    struct stat st
    {
    };
    Sharing sharing;
    // A folder counts as shared only when it is a directory with both setgid and group-write set;
    // its group then becomes the sharing gid. Anything else returns the default Sharing.
    if (::stat(QFile::encodeName(folder).constData(), &st) == 0 && S_ISDIR(st.st_mode) &&
        (st.st_mode & S_ISGID) && (st.st_mode & S_IWGRP))
        sharing.gid = int(st.st_gid);
    return sharing;
}

bool Installer::checkDataFolder(const QString& folder, Sharing sharing, QString* error)
{
    struct stat st
    {
    };
    if (::stat(QFile::encodeName(folder).constData(), &st) != 0 || !S_ISDIR(st.st_mode)) {
        if (error)
            *error = QStringLiteral("%1 no es una carpeta.").arg(folder);
        return false;
    }
    // The folder's group counts only when a sharing was requested and it is exactly that group.
    const bool groupOk = sharing.shared() && st.st_gid == gid_t(sharing.gid);
    QString problem;
    // The checks run in order of severity, and only the first problem is reported. For example, a
    // folder of mode 0775 that the user owns, checked with no sharing, is refused as writable by
    // its group.
    if (st.st_mode & S_IWOTH)
        problem = QStringLiteral("cualquier usuario del sistema puede escribir en ella");
    else if ((st.st_mode & S_IWGRP) && !groupOk)
        problem = QStringLiteral("los miembros de su grupo pueden escribir en ella");
    else if (st.st_uid != ::geteuid() && !(groupOk && (st.st_mode & S_IWGRP)))
        problem = QStringLiteral("pertenece a otro usuario");
    if (problem.isEmpty())
        return true;
    if (error)
        *error = QStringLiteral("La carpeta de datos %1 no es segura: %2 (permisos %3). Use una carpeta "
                                "propia a la que sólo usted tenga acceso de escritura (chmod go-w), o "
                                "--grupo con el grupo que la comparte.")
                     .arg(folder, problem)
                     .arg(st.st_mode & 07777, 4, 8, QLatin1Char('0'));
    return false;
}

bool Installer::writeDefaultSettings(const QString& settingsPath, const core::DatabaseAlias& alias,
                                     QString* error, Sharing sharing)
{
    // Created private (or group-shared) before a single value goes in.
    const bool existed = QFileInfo::exists(settingsPath);
    // Permissions are set only on a newly created file; an existing file keeps its own.
    if (!core::IniFile::create(settingsPath) ||
        (!existed && !applySharing(settingsPath, false, sharing, error))) {
        // A message set by applySharing() is kept; the generic text is used only when none was
        // set.
        if (error && error->isEmpty())
            *error =
                QStringLiteral("No es posible escribir el archivo de configuración %1").arg(settingsPath);
        return false;
    }
    // The file's shape is read before QSettings rewrites it, and keepShape() applies it again
    // after sync().
    const core::IniFile::Shape shape = core::IniFile::shapeOf(settingsPath);
    QSettings s(settingsPath, QSettings::IniFormat);
    const QList<std::pair<const char*, QString>> defaults = {
        {"IDDigits", QStringLiteral("5")},
        {"IDFormat", QStringLiteral("1")},
        {"IDNDigits", QStringLiteral("5")},
        {"IDNNumeric", QStringLiteral("1")},
        {"IDNFormat", QStringLiteral("1")},
        {"OutlookSpeed", QStringLiteral("1")},
        {"Logo", QStringLiteral("1")},
        {"RegUser", qEnvironmentVariable("USER")},
        {"RegCompany", QString()},
        {"DBAlias", alias.name},
        {"NomipaqPath", QString()},
        {"AnalisisMsg", QStringLiteral("0")},
        {"AnalisisWrn", QStringLiteral("1")},
        {"AnalisisErr", QStringLiteral("1")},
        {"AnalisisDet", QStringLiteral("1")},
        {"AnalisisContinue", QStringLiteral("1")},
        {"Rounding", QStringLiteral("0")},
        {"Proxim", QStringLiteral("00:01:00")},
        {"Print12Hour", QStringLiteral("1")},
        {"PrintDecimalHour", QStringLiteral("0")},
        {"PrintDecimalHourPrecision", QStringLiteral("1")},
        {"FitDecimalTimes", QStringLiteral("0")},
        {"ImportAuto", QStringLiteral("1")},
        {"ImportAutoType", QStringLiteral("0")},
        {"Empresa", QStringLiteral("0")},
        {"OutlookShow", QStringLiteral("1")},
        {"StatusShow", QStringLiteral("1")},
        {"TablePassword", QStringLiteral("Q271BRTM608ZPVD")},
    };
    for (const auto& [k, v] : defaults)
        s.setValue(QString::fromLatin1(k), v);
    // The alias named by DBAlias gets its own group, so the new file names a database that it also
    // describes.
    writeAliasKeys(s, aliasGroup(alias.name), alias);
    s.sync();
    core::IniFile::keepShape(settingsPath, shape);
    // The status is read after sync(), so a failed write is reported here.
    if (s.status() != QSettings::NoError) {
        if (error)
            *error =
                QStringLiteral("No es posible escribir el archivo de configuración %1").arg(settingsPath);
        return false;
    }
    return true;
}

namespace {

bool ensurePostgresDatabase(const core::DatabaseAlias& alias, QString* error)
{
    // The name is checked against a strict pattern because identifiers cannot be bound. Starting
    // with a letter or underscore and having at most 63 characters, it can safely be placed
    // between quotes in CREATE DATABASE.
    static const QRegularExpression safe(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]{0,62}$"));
    if (!safe.match(alias.database).hasMatch()) {
        if (error)
            *error = QStringLiteral("Nombre de base de datos no válido: %1").arg(alias.database);
        return false;
    }
    core::DatabaseAlias admin = alias;
    // The connection goes to the "postgres" maintenance database, since the target may not exist
    // yet.
    admin.database = QStringLiteral("postgres");
    // A connection name of its own keeps this connection apart from the installer's later one and
    // from the default connection.
    const QString name = QStringLiteral("marcora-installer-admin");
    bool ok = true;
    {
        QString err;
        QSqlDatabase db = Database::openNamed(admin, name, &err);
        if (db.isOpen()) {
            {
                QSqlQuery q(db);
                q.prepare(QStringLiteral("SELECT 1 FROM pg_database WHERE datname = ?"));
                q.addBindValue(alias.database);
                // The database is created only when the lookup ran and returned no row. A failed
                // lookup leaves ok true, and the open below tries the target directly.
                if (q.exec() && !q.next()) {
                    // The name was checked against a strict pattern above; identifiers cannot be bound.
                    if (!q.exec(QStringLiteral("CREATE DATABASE \"%1\"").arg(alias.database))) {
                        ok = false;
                        if (error)
                            *error = q.lastError().text();
                    }
                }
            }
            db.close();
        }
        // Without access to the maintenance database the target may still exist: try it.
    }
    QSqlDatabase::removeDatabase(name);
    return ok;
}

} // namespace

bool Installer::createDatabase(const core::DatabaseAlias& alias, bool& created, QString* error,
                               Sharing sharing)
{
    // created stays false on every failure and whenever the schema was already there.
    created = false;
    if (alias.isPostgres()) {
        if (!ensurePostgresDatabase(alias, error))
            return false;
    } else {
        // Personal data and password hashes: the folder and its files are private to the user,
        // or to the group that shares the installation.
        const bool folderExisted = QFileInfo(alias.path).isDir();
        // Another user able to write an existing folder could have replaced the database or
        // planted a special file where a template goes: such a folder is refused, not tightened.
        if (folderExisted && !checkDataFolder(alias.path, sharing, error))
            return false;
        // mkpath also creates any missing parent folders and succeeds when the folder already
        // exists.
        if (!QDir().mkpath(alias.path)) {
            if (error)
                *error = QStringLiteral("No es posible crear el directorio %1").arg(alias.path);
            return false;
        }
        // An existing private folder is left as it is. A new folder, or any folder when sharing is
        // requested, gets the sharing's group and mode.
        if ((!folderExisted || sharing.shared()) && !applySharing(alias.path, true, sharing, error))
            return false;
        const QString file = Database::sqliteFile(alias);
        if (!QFileInfo::exists(file)) {
            // Create the empty file so the connection opens it; SQLite's -wal and -shm files and
            // the session lock file take its bits.
            QFile f(file);
            // NewOnly fails if the file appeared after the exists() check, and the owner-only
            // permissions hold until applySharing() adjusts them.
            if (!f.open(QIODevice::WriteOnly | QIODevice::NewOnly, QFile::ReadOwner | QFile::WriteOwner)) {
                if (error)
                    *error = f.errorString();
                return false;
            }
            f.close();
            if (!applySharing(file, false, sharing, error))
                return false;
        } else if (sharing.shared()) {
            // An existing installation turned group-shared: its files follow.
            for (const QString& name : {file, file + QStringLiteral("-wal"), file + QStringLiteral("-shm"),
                                        QDir(alias.path).filePath(QStringLiteral("marcora.lock"))})
                if (QFileInfo::exists(name) && !applySharing(name, false, sharing, error))
                    return false;
        }
    }
    // Also reached for PostgreSQL, whose alias path is still the folder that the templates are
    // copied into.
    if (!alias.path.isEmpty())
        QDir().mkpath(alias.path);
    const QString name = QStringLiteral("marcora-installer");
    bool ok = true;
    {
        QString err;
        QSqlDatabase db = Database::openNamed(alias, name, &err);
        if (!db.isOpen()) {
            if (error)
                *error = err;
            ok = false;
        } else if (!Schema::exists(db)) {
            ok = Schema::create(db, error);
            created = ok;
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return ok;
}

bool Installer::install(const QString& settingsPath, const Options& options, Result& result, QString* error)
{
    core::DatabaseAlias alias;
    // With no options, the alias is named "Marcora" and its data go in the default folder. A given
    // folder is made absolute.
    alias.name = options.aliasName.isEmpty() ? QStringLiteral("Marcora") : options.aliasName;
    alias.path = options.folder.isEmpty() ? defaultDataFolder() : QDir(options.folder).absolutePath();
    if (!options.postgresConn.isEmpty() && !parsePostgres(options.postgresConn, alias, error))
        return false;
    Sharing sharing;
    if (!options.group.isEmpty()) {
        // The group is looked up by name; its gid is what applySharing() and checkDataFolder()
        // compare.
        const struct group* g = ::getgrnam(QFile::encodeName(options.group).constData());
        if (!g) {
            if (error)
                *error = QStringLiteral("No existe el grupo %1.").arg(options.group);
            return false;
        }
        sharing.gid = int(g->gr_gid);
    }

    // Checked before anything is written, so that a refusal leaves no settings file behind.
    if (!alias.isPostgres() && !QFileInfo::exists(settingsPath) && QFileInfo(alias.path).isDir() &&
        !checkDataFolder(alias.path, sharing, error))
        return false;
    if (QFileInfo::exists(settingsPath)) {
        // An existing installation keeps its settings; its alias tells where the database is.
        const core::IniFile::Shape shape = core::IniFile::shapeOf(settingsPath);
        QSettings s(settingsPath, QSettings::IniFormat);
        const QString current =
            options.aliasName.isEmpty() ? s.value(QStringLiteral("DBAlias")).toString() : options.aliasName;
        const QString g = aliasGroup(current);
        // An alias that the file already defines wins over the folder and connection options,
        // which are then ignored.
        if (!current.isEmpty() && s.contains(g + QStringLiteral("Path"))) {
            alias.name = current;
            alias.driver = s.value(g + QStringLiteral("Driver"), QStringLiteral("QSQLITE")).toString();
            alias.path = s.value(g + QStringLiteral("Path")).toString();
            alias.host = s.value(g + QStringLiteral("Host")).toString();
            alias.port = s.value(g + QStringLiteral("Port"), 5432).toInt();
            alias.database = s.value(g + QStringLiteral("Database")).toString();
            alias.user = s.value(g + QStringLiteral("User")).toString();
        } else {
            // Otherwise the alias built from the options is added. DBAlias is set only when empty,
            // so the file's current alias stays in use.
            writeAliasKeys(s, g, alias);
            if (s.value(QStringLiteral("DBAlias")).toString().isEmpty())
                s.setValue(QStringLiteral("DBAlias"), alias.name);
            result.lines << QStringLiteral("Alias agregado: %1").arg(alias.name);
            s.sync();
            core::IniFile::keepShape(settingsPath, shape);
        }
        result.lines << QStringLiteral("Archivo de configuración existente: %1").arg(settingsPath);
    } else {
        if (!writeDefaultSettings(settingsPath, alias, error, sharing))
            return false;
        result.createdSettings = true;
        result.lines << QStringLiteral("Archivo de configuración creado: %1").arg(settingsPath);
    }
    if (options.requireUser) {
        // ExigirUsuario is written through IniFile, which is checked both for its status and for
        // the result of its sync().
        core::IniFile ini(settingsPath);
        ini.set(QStringLiteral("ExigirUsuario"), QStringLiteral("1"));
        if (ini.status() != QSettings::NoError || !ini.sync()) {
            if (error)
                *error =
                    QStringLiteral("No es posible escribir el archivo de configuración %1").arg(settingsPath);
            return false;
        }
        result.lines << QStringLiteral("La consola exige --usuario en cada orden.");
    }
    result.alias = alias;

    bool created = false;
    // The database is created last, so a failure here leaves the settings file already written.
    if (!createDatabase(alias, created, error, sharing))
        return false;
    result.createdDatabase = created;
    if (sharing.shared() && !alias.isPostgres())
        result.lines << QStringLiteral("Carpeta de datos compartida con el grupo %1: %2")
                            .arg(options.group, alias.path);
    const QString where = alias.isPostgres() ? QStringLiteral("PostgreSQL %1@%2:%3/%4")
                                                   .arg(alias.user, alias.host)
                                                   .arg(alias.port)
                                                   .arg(alias.database)
                                             : Database::sqliteFile(alias);
    result.lines << (created ? QStringLiteral("Base de datos creada: %1").arg(where)
                             : QStringLiteral("Base de datos existente (no se modificó): %1").arg(where));
    QString copyError;
    // For PostgreSQL no database file is passed, since none exists.
    const QString likeFile = alias.isPostgres() ? QString() : Database::sqliteFile(alias);
    // Templates go into the alias folder. A copy error is only reported as a notice and does not
    // make the installation fail.
    for (const QString& t : DefaultTemplates::copyInto(alias.path, likeFile, &copyError))
        result.lines << QStringLiteral("Plantilla de credenciales copiada: %1").arg(t);
    if (!copyError.isEmpty())
        result.lines << QStringLiteral("Aviso: %1").arg(copyError);
    return true;
}

} // namespace marcora::storage
