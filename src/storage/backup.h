#pragma once

#include "core/job.h"
#include "core/runoutcome.h"
#include "core/settings.h"

#include <QDateTime>
#include <QString>

namespace marcora::storage {

// Backups are one SQLite file holding every table of the installation, whichever engine it runs
// on, so the same file moves a site from SQLite to PostgreSQL or back.
//
// - write: a consistent snapshot (one read transaction on SQLite, one repeatable-read read-only
//   transaction on PostgreSQL), built in a temporary file beside the target and renamed over it
//   only when complete.
// - restore: loads a backup into the current installation in one transaction, table by table
//   and column by column, so a backup taken from an older shape of the tables loads into the
//   current one (missing columns take their defaults, unknown ones are left out, passwords kept
//   in clear by old versions are hashed on the way in).
class Backup
{
public:
    static core::RunOutcome write(const QString& file, core::JobContext& job, QString& error);

    // What a backup holds, for the question asked before restoring it.
    struct Contents
    {
        QDateTime written; // when the backup was written (the file's time)
        qint64 divisions = 0;
        qint64 employees = 0;
        qint64 punches = 0;
    };
    // Checks that `file` is a backup of a shape this version loads (every table it must hold, with
    // its columns) and counts what it holds; false with the reason, naming the file.
    static bool inspect(const QString& file, Contents& contents, QString& error);
    // "Respaldo del <date>: N divisiones, N empleados, N marcas."
    static QString describe(const Contents& contents);

    // Refuses an installation that already holds data unless `replace`, which empties every
    // table but the audit trail first (inside the same transaction). Every value of the backup is
    // read with its column's size limit and must fit its column; the first that does not stops
    // the load, named by table, row and column, with nothing changed. The trail keeps its entries,
    // gains the backup's that it lacks, and records the restore.
    static core::RunOutcome restore(const QString& file, bool replace, core::JobContext& job, QString& error);

    // Taken before purging or compacting: a backup in the "respaldos" folder of the database
    // folder, named by date and time; only the newest `keep` are kept. Gives back its path.
    static bool automatic(QString& path, QString& error, int keep = 5);
    static QString automaticFolder(const core::DatabaseAlias& alias);

    static QString cancelQuestion() { return QStringLiteral("¿Está usted seguro en detener el proceso?"); }
};

} // namespace marcora::storage
