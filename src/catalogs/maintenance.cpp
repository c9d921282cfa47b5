/*
 * Runs database maintenance: compacting or reindexing every table in a fixed order, and purging
 * dated data. Both long tasks report through a Progress callback. Compacting and purging first
 * make an automatic backup and stop without changes when it fails. A purge deletes each chosen
 * kind in one transaction and records itself in the audit trail inside it; compacting writes its
 * audit entry on its own afterwards.
 */
#include "maintenance.h"

#include "storage/audit.h"
#include "storage/backup.h"
#include "storage/database.h"
#include "storage/dbaccess.h"
#include "storage/dialect.h"
#include "storage/engineerror.h"
#include "storage/queries/maintenancequeries.h"
#include "storage/tables/bitacora.h"

namespace marcora::catalogs {

using storage::Database;

// Built once on the first call; run visits the tables in this order and joins them for its audit
// entry.
const QStringList& Maintenance::tables()
{
    static const QStringList t = {
        QStringLiteral("Emplea"),  QStringLiteral("Empresa"), QStringLiteral("Event"),
        QStringLiteral("Horario"), QStringLiteral("Inhabil"), QStringLiteral("Permiso"),
        QStringLiteral("Proceso"), QStringLiteral("Users"),   QStringLiteral("Func"),
        QStringLiteral("Dep"),     QStringLiteral("Puntual"), QStringLiteral("Bitacora")};
    return t;
}

// Progress is reported at 0 both before the backup and on failure; the backup path is not used
// here.
bool Maintenance::backupFirst(const Progress& progress)
{
    // Purging deletes for good and compacting rewrites the whole file: a copy comes first.
    progress(QStringLiteral("Respaldando la base de datos, por favor espere..."), 0);
    QString path, error;
    if (storage::Backup::automatic(path, error))
        return true;
    progress(QStringLiteral("Error al respaldar la base de datos, el proceso se ha detenido."), 0);
    m_prompter.error(
        QStringLiteral("Error: No fue posible el respaldo automático previo; no se modificó nada.\r\n") +
        error);
    return false;
}

bool Maintenance::run(Tool tool, const Progress& progress)
{
    // Only Compact needs the backup; Reindex starts directly.
    if (tool == Tool::Compact && !backupFirst(progress))
        return false;
    QString error;
    QSqlDatabase db = Database::connection(&error);
    if (!db.isOpen()) {
        m_prompter.error(QStringLiteral("Error: ") + storage::EngineError::describe(error));
        return false;
    }
    const QStringList& list = tables();
    for (int i = 0; i < list.size(); ++i) {
        const QString& t = list.at(i);
        // Percent is counted after each table. With 12 tables, the first reports 8, the sixth 50
        // and the last 100.
        progress(t, (i + 1) * 100 / int(list.size()));
        // A table that cannot be taken stops the run with false, leaving later tables unvisited. A
        // failure to compact or reindex a taken table is only shown, and the loop goes on, so run
        // can still return true.
        if (!storage::queries::takeTableExclusive(db, t, error)) {
            progress(QStringLiteral("Error al abrir la tabla ") + t +
                         QStringLiteral(", el proceso se ha detenido."),
                     (i + 1) * 100 / int(list.size()));
            m_prompter.error(QStringLiteral("Error: ") + storage::EngineError::describe(error));
            return false;
        }
        // SQLite compacts the whole file at once; that happens after the last table.
        const bool done = tool == Tool::Reindex ? storage::queries::reindexTable(db, t, error)
                                                : storage::queries::compactTable(db, t, error);
        if (!done)
            m_prompter.error(QStringLiteral("Error: ") + storage::EngineError::describe(error));
    }
    // The whole-file compaction follows the loop; its error is shown but does not change the
    // result.
    if (tool == Tool::Compact && !storage::queries::compactDatabase(db, error))
        m_prompter.error(QStringLiteral("Error: ") + storage::EngineError::describe(error));
    if (tool == Tool::Compact) {
        QString ignored;
        // Written outside any transaction with its error discarded, so a failed audit write does
        // not affect the outcome.
        storage::audit::recordAlone(
            storage::audit::run(storage::audit::Action::Compactacion, QString(),
                                {{QStringLiteral("Tablas"), list.join(QStringLiteral(", "))}}),
            ignored);
    }
    progress(tool == Tool::Compact ? QStringLiteral("Compactación completada.")
                                   : QStringLiteral("Regeneración de índices completada"),
             100);
    return true;
}

namespace {
// Adapts purgeBitacora to the purge table's function signature; the count of removed rows is
// dropped.
bool purgeTrail(QSqlDatabase& db, const QDate& upTo, QString& error)
{
    qint64 removed = 0;
    return storage::tables::purgeBitacora(db, upTo, removed, error);
}
} // namespace

// Counts only events, overtime windows and permits; the Audit bit has no entry here and is
// ignored.
QString Maintenance::purgePreview(int kinds, const QDate& upTo)
{
    struct Kind
    {
        PurgeKind kind;
        bool (*count)(QSqlDatabase&, const QDate&, qint64&, QString&);
        const char* one;
        const char* many;
    };
    static const Kind all[] = {
        {PurgeKind::Events, storage::queries::countClockEvents, "evento de reloj", "eventos de reloj"},
        {PurgeKind::Overtime, storage::queries::countOvertimeWindows, "horario de tiempo extra",
         "horarios de tiempo extra"},
        {PurgeKind::Permits, storage::queries::countPermits, "permiso", "permisos"},
    };
    QString error;
    QSqlDatabase db = Database::connection(&error);
    bool ok = db.isOpen();
    QStringList parts;
    qint64 total = 0;
    // After a failed count, ok stays false and later kinds are skipped, so error keeps the first
    // failure. A closed connection also leaves ok false, so the error is shown even when no kind
    // was chosen.
    for (const Kind& k : all) {
        if (!ok || !(kinds & int(k.kind)))
            continue;
        qint64 rows = 0;
        ok = k.count(db, upTo, rows, error);
        total += rows;
        // The singular is used only for exactly 1: a count of 1 gives "1 permiso", and 0 gives "0
        // permisos".
        parts << QStringLiteral("%1 %2").arg(rows).arg(QString::fromUtf8(rows == 1 ? k.one : k.many));
    }
    if (!ok) {
        m_prompter.error(QStringLiteral("Error: ") + storage::EngineError::describe(error));
        return QString();
    }
    // Example: kinds 8 (only Audit) leaves parts empty and returns an empty string with no
    // message.
    if (parts.isEmpty())
        return QString();
    // Example with kinds 5: "… 120 eventos de reloj, 3 permisos (123 registros).", with the date
    // written as dd/MM/yyyy.
    return QStringLiteral("Se eliminarán los datos hasta el %1 inclusive: %2 (%3 %4).")
        .arg(upTo.toString(QStringLiteral("dd/MM/yyyy")), parts.join(QStringLiteral(", ")))
        .arg(total)
        .arg(total == 1 ? QStringLiteral("registro") : QStringLiteral("registros"));
}

bool Maintenance::purge(int kinds, const QDate& upTo, const Progress& progress)
{
    struct Kind
    {
        PurgeKind kind;
        const char* table;
        const char* label;
        bool (*purge)(QSqlDatabase&, const QDate&, QString&);
        const char* done;
    };
    static const Kind all[] = {
        {PurgeKind::Events, "Event", "Purgando Eventos de Reloj, por favor espere...",
         storage::queries::purgeClockEvents, "OK"},
        {PurgeKind::Overtime, "Horario", "Purgando Tiempos Extra, por favor espere...",
         storage::queries::purgeOvertimeWindows, "Ok"},
        {PurgeKind::Permits, "Permiso", "Purgando Permisos, por favor espere...",
         storage::queries::purgePermits, "Ok"},
        {PurgeKind::Audit, "Bitacora", "Purgando Bitácora, por favor espere...", purgeTrail, "Ok"},
    };
    // chosen keeps the table's order, so kinds are purged as Events, Overtime, Permits, Audit
    // whatever bits are set.
    QList<Kind> chosen;
    for (const Kind& k : all)
        if (kinds & int(k.kind))
            chosen.append(k);
    if (chosen.isEmpty()) {
        m_prompter.warning(QStringLiteral("Por favor seleccione qué tipo de información desea eliminar."));
        return false;
    }
    if (!backupFirst(progress))
        return false;
    // Each kind takes two steps, one at its start and one when it is done. Example: three kinds
    // give a step of 16, so progress runs 16, 32 … 96 before the final 100; one kind gives 50 and
    // then 100.
    const int step = 100 / (2 * int(chosen.size()));
    int percent = 0;
    progress(QString(), 0);
    QString error;
    QSqlDatabase db = Database::connection(&error);
    bool ok = db.isOpen();
    if (ok) {
        storage::Transaction tx(db);
        ok = tx.ok();
        if (!ok)
            error = tx.error();
        // The loop stops at the first failing purge, keeping its error for the message.
        for (const Kind& k : chosen) {
            if (!ok)
                break;
            percent += step;
            progress(QString::fromUtf8(k.label), percent);
            ok = k.purge(db, upTo, error);
            if (ok) {
                percent += step;
                progress(QString::fromLatin1(k.done), percent);
            }
        }
        if (ok) {
            progress(QStringLiteral("Completando fase final de purga, por favor espere..."), percent);
            // Written after the deletions, so a purge of the trail keeps its own entry.
            QStringList purged;
            for (const Kind& k : chosen)
                purged << QString::fromLatin1(k.table);
            ok = storage::audit::record(
                     db,
                     storage::audit::run(storage::audit::Action::Purga, QString(),
                                         {{QStringLiteral("Hasta"), upTo},
                                          {QStringLiteral("Tablas"), purged.join(QStringLiteral(", "))}}),
                     error) &&
                 tx.commit(&error);
        }
    }
    if (!ok) {
        // The failure label is reported at the percent reached so far, then the engine error is
        // described.
        progress(QStringLiteral("Error purgando datos, purga abortada."), percent);
        m_prompter.error(QStringLiteral("Error: ") + storage::EngineError::describe(error));
        return false;
    }
    progress(QStringLiteral("Purga concluida"), 100);
    return true;
}

} // namespace marcora::catalogs
