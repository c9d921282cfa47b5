/*
 * Reads and writes single keys of the Config table, loads the session's configuration options from
 * all of its rows at once, and checks the folder the NomiPaq integration points at. Each database
 * step gets the connection from Database and quotes the Key and Value column names through that
 * connection's Dialect. Failures are shown through the Prompter rather than returned as text:
 * reads fall back to a default and writes report Failed. When the folder is missing, driveKindOf
 * judges what kind of storage it sits on, so the warning can say what to check.
 */
#include "configtable.h"

#include "paradoxheader.h"

#include "database.h"
#include "dbaccess.h"
#include "engineerror.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QStorageInfo>

namespace marcora::storage {

namespace {

// Sets found from whether any row matches and takes the value of the first one; returns false only
// when the connection is not open or the query fails.
bool readRow(const QString& key, bool& found, QVariant& value, QString& error)
{
    QSqlDatabase db = Database::connection(&error);
    if (!db.isOpen())
        return false;
    const Dialect d = Dialect::of(db);
    QSqlQuery q(db);
    if (!DbAccess::exec(q,
                        QStringLiteral("SELECT %1 FROM Config WHERE %2 = ?")
                            .arg(d.id(QStringLiteral("Value")), d.id(QStringLiteral("Key"))),
                        {key}, error))
        return false;
    found = q.next();
    value = found ? q.value(0) : QVariant();
    return true;
}

} // namespace

QString ConfigTable::ConfigRead(const QString& key, const QString& fallback, core::Prompter& prompter)
{
    bool found = false;
    QVariant value;
    QString error;
    if (!readRow(key, found, value, error)) {
        prompter.error(QStringLiteral("Error: ") + EngineError::describe(error));
        return fallback;
    }
    // A missing row and a stored null both give the fallback, but a stored empty string is
    // returned as it is.
    if (!found || value.isNull())
        return fallback;
    return value.toString();
}

ConfigTable::WriteResult ConfigTable::ConfigWrite(const QString& key, const QString& value,
                                                  core::Prompter& prompter)
{
    bool found = false;
    QVariant stored;
    QString error;
    if (!readRow(key, found, stored, error)) {
        prompter.error(QStringLiteral("Error: ") + EngineError::describe(error));
        return WriteResult::Failed;
    }
    QSqlDatabase db = Database::connection(&error);
    const Dialect d = Dialect::of(db);
    const QString k = d.id(QStringLiteral("Key"));
    const QString v = d.id(QStringLiteral("Value"));
    QString sql;
    QVariantList binds;
    WriteResult result = WriteResult::Unchanged;
    // An empty value means no row: writing it where none exists does nothing, and writing it over
    // a stored value deletes the row.
    if (!found) {
        if (value.isEmpty())
            return WriteResult::Unchanged;
        sql = QStringLiteral("INSERT INTO Config (%1, %2) VALUES (?, ?)").arg(k, v);
        binds = {key, value};
        result = WriteResult::Inserted;
    } else if (stored.toString() == value && !stored.isNull()) {
        return WriteResult::Unchanged;
    } else if (value.isEmpty()) {
        sql = QStringLiteral("DELETE FROM Config WHERE %1 = ?").arg(k);
        binds = {key};
        result = WriteResult::Deleted;
    } else {
        sql = QStringLiteral("UPDATE Config SET %1 = ? WHERE %2 = ?").arg(v, k);
        binds = {value, key};
        result = WriteResult::Updated;
    }
    QSqlQuery q(db);
    if (!DbAccess::exec(q, sql, binds, error)) {
        prompter.error(QStringLiteral("Error: ") + EngineError::describe(error));
        return WriteResult::Failed;
    }
    return result;
}

bool ConfigTable::ReadConfigOptions(core::SessionState& session, core::Prompter& prompter, bool* recognised)
{
    QString error;
    // A database that cannot be opened at all, or a failure the engine names, is not a damaged
    // configuration table; only an unexplained failure to read it may be.
    auto failed = [&](const QString& raw, bool opening) {
        // recognised may be null; when given, it is true for a connection that failed to open or
        // for an error EngineError can classify, and false only for an unexplained failure reading
        // Config.
        if (recognised)
            *recognised = opening || EngineError::classify(raw) != EngineError::Kind::Other;
        prompter.error(QStringLiteral("Error: ") + EngineError::describe(raw));
        return false;
    };
    QSqlDatabase db = Database::connection(&error);
    if (!db.isOpen())
        return failed(error, true);
    // Read all rows at once; a failure here is a damaged configuration table.
    QHash<QString, QString> rows;
    {
        const Dialect d = Dialect::of(db);
        QSqlQuery q(db);
        if (!DbAccess::exec(q,
                            QStringLiteral("SELECT %1, %2 FROM Config")
                                .arg(d.id(QStringLiteral("Key")), d.id(QStringLiteral("Value"))),
                            {}, error))
            return failed(error, false);
        // Null values are left out, so get falls back to the default for them as for a missing
        // key; if a key appears twice, the row read later wins.
        while (q.next())
            if (!q.value(1).isNull())
                rows.insert(q.value(0).toString(), q.value(1).toString());
    }
    auto get = [&](const char* key, const QString& def) { return rows.value(QString::fromLatin1(key), def); };

    core::ConfigOptions& c = session.config;
    // ShowRegName is on unless stored exactly as "0", while EmpPicture and UseNomipaq are on only
    // when stored exactly as "1".
    c.ShowRegName = get("ShowRegName", QStringLiteral("1")) != QLatin1String("0");
    // Keys EmpFldName1 to EmpFldName5 fill indices 0 to 4; a missing key gives an empty name.
    for (int i = 0; i < 5; ++i)
        c.EmpFldName[i] = rows.value(QStringLiteral("EmpFldName%1").arg(i + 1)).trimmed();
    c.EmpPicture = get("EmpPicture", QStringLiteral("0")) == QLatin1String("1");
    c.UseNomipaq = get("UseNomipaq", QString()) == QLatin1String("1");
    // The two codes are cleared first so they stay empty whenever the integration is off.
    c.NomiInc.clear();
    c.NomiFal.clear();
    if (c.UseNomipaq) {
        c.NomiInc = get("NomiInc", QString());
        c.NomiFal = get("NomiFal", QString());
        // A half-configured integration is switched off for this run only; nothing is written.
        if (c.NomiInc.trimmed().isEmpty() || c.NomiFal.trimmed().isEmpty() ||
            !CheckNomipaqDirectory(session.settings.NomipaqPath, prompter)) {
            // The directory is checked only when both codes are present, and its own warning is
            // then followed by this general one; the path is cleared from the session's settings
            // as well.
            c.UseNomipaq = false;
            c.NomiInc.clear();
            c.NomiFal.clear();
            session.settings.NomipaqPath.clear();
            prompter.warning(QStringLiteral("Error:\r\nUno de los parámetros de integración Con NomiPaq está "
                                            "erróneamente configurado, por favor "
                                            "valide que las opciones de configuración para la integración "
                                            "con su nómina son correctas.\r\nLa "
                                            "integración con NomiPaq será deshabilitada."));
        }
    }
    // Success is reported even when the integration was switched off; only a failure to open or
    // read the database returns false.
    return true;
}

DriveKind driveKindOf(const QString& folder)
{
    // The path is made absolute and cleaned first, so relative paths and .. parts are judged where
    // they really lead.
    const QString abs = QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
    // The first level below the root plays the part of a drive: a missing one is a missing mount.
    const QStringList parts = abs.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    // The root itself has no first level and counts as fixed.
    if (parts.isEmpty())
        return DriveKind::Fixed;
    QString probe = QStringLiteral("/") + parts.first();
    // Remembers whether the path lies under /media, /mnt or /run/media, for the mount check
    // further down.
    const bool mediaTree =
        parts.first() == QLatin1String("media") || parts.first() == QLatin1String("mnt") ||
        (parts.first() == QLatin1String("run") && parts.value(1) == QLatin1String("media"));
    // E.g. /srv/x with no /srv gives NoRoot before any filesystem is looked at.
    if (!QFileInfo::exists(probe))
        return DriveKind::NoRoot;
    // The deepest folder that exists tells the filesystem.
    QString existing = abs;
    // Walks up one level at a time and stops at the root; e.g. for /media/usb/data with nothing
    // mounted at /media/usb, it stops at /media.
    while (!QFileInfo::exists(existing) && existing != QLatin1String("/"))
        existing = QFileInfo(existing).path();
    const QStorageInfo info(existing);
    const QString fs = QString::fromLatin1(info.fileSystemType()).toLower();
    static const QStringList network = {
        QStringLiteral("nfs"),   QStringLiteral("nfs4"),       QStringLiteral("cifs"), QStringLiteral("smb3"),
        QStringLiteral("smbfs"), QStringLiteral("fuse.sshfs"), QStringLiteral("9p"),   QStringLiteral("afs")};
    // The filesystem type is tested before the removable flag, so network and optical storage take
    // precedence over it.
    if (network.contains(fs))
        return DriveKind::Network;
    if (fs == QLatin1String("iso9660") || fs == QLatin1String("udf"))
        return DriveKind::Optical;
    // Continuing that example, /media lies on the root filesystem, so the answer is Removable; the
    // same holds when the deepest existing folder is itself the mount point.
    if (mediaTree && (info.rootPath() == QLatin1String("/") || existing == info.rootPath())) {
        // Under /media or /mnt with the medium itself not mounted: removable media.
        return DriveKind::Removable;
    }
    const QString dev = QString::fromLatin1(info.device());
    // For a device such as /dev/sdb1, trailing digits are dropped until /sys/block has an entry,
    // here sdb, and a removable flag of 1 there means Removable; if the flag cannot be read, the
    // checks go on.
    if (dev.startsWith(QLatin1String("/dev/"))) {
        QString base = dev.mid(5);
        while (!base.isEmpty() && base.back().isDigit() &&
               !QFileInfo::exists(QStringLiteral("/sys/block/") + base))
            base.chop(1);
        QFile removable(QStringLiteral("/sys/block/%1/removable").arg(base));
        if (removable.open(QIODevice::ReadOnly) && removable.readAll().trimmed() == "1")
            return DriveKind::Removable;
    }
    // Memory filesystems are tested after the removable check; a type that cannot be reported
    // gives Unknown, and anything else is fixed.
    if (fs == QLatin1String("tmpfs") || fs == QLatin1String("ramfs"))
        return DriveKind::RamDisk;
    if (fs.isEmpty())
        return DriveKind::Unknown;
    return DriveKind::Fixed;
}

bool CheckNomipaqDirectory(const QString& folder, core::Prompter& prompter)
{
    // A blank path is refused before anything is looked up on disk.
    if (folder.trimmed().isEmpty()) {
        prompter.warning(QStringLiteral("El directorio de NomiPaq no ha sido correctamente asignado."));
        return false;
    }
    const QDir dir(folder);
    if (dir.exists()) {
        // The folder passes only if at least one file matches the nom100 pattern and all four
        // named tables can be located.
        const QStringList any = dir.entryList({QStringLiteral("nom100*.db")}, QDir::Files);
        // Tables copied from Windows keep whatever case they had there.
        auto has = [&dir](const char* name) {
            // An empty result from locate counts as the table being absent.
            return !ParadoxHeader::locate(dir, QLatin1String(name)).isEmpty();
        };
        const bool ok = !any.isEmpty() && has("nom10023.db") && has("nom10001.db") && has("nom10002.db") &&
                        has("nom10022.db");
        if (!ok) {
            prompter.warning(QStringLiteral("El directorio:\r\n") + folder + QStringLiteral("\r\n") +
                             QStringLiteral("No contiene ningún archivo de la base de datos de NomiPaq."));
            return false;
        }
        return true;
    }
    // Reached when no directory exists at the path; the end of the warning names what to check for
    // the kind of drive driveKindOf reports.
    QString tail;
    switch (driveKindOf(folder)) {
    case DriveKind::NoRoot:
        tail = QStringLiteral(", el directorio en su unidad de disco local no existe.");
        break;
    case DriveKind::Removable:
        tail = QStringLiteral(", verifique que su unidad de disco removible esté habilitada o que haya sido "
                              "insertada correctamente.");
        break;
    case DriveKind::Fixed:
        tail = QStringLiteral(", verifique que exista en su unidad de disco local.");
        break;
    case DriveKind::Network:
        tail = QStringLiteral(", verifique que la unidad de red no haya sido desconectada.");
        break;
    case DriveKind::Optical:
        tail = QStringLiteral(", verifique que el disco compacto haya sido insertado correctamente y que la "
                              "unidad esté disponible.");
        break;
    case DriveKind::RamDisk:
        tail = QStringLiteral(
            ", verifique que su unidad de disco en memoria tenga los directorios y archivos necesarios.");
        break;
    case DriveKind::Unknown:
        tail = QStringLiteral(
            ", verifique que la unidad de disco, conexión de red o ruta de acceso estén disponibles.");
        break;
    }
    prompter.warning(QStringLiteral("Error: No se ha podido accesar el directorio de NomiPaq: ") + folder +
                     tail);
    return false;
}

} // namespace marcora::storage
