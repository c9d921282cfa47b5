#include "maintenance.h"

#include "storage/database.h"
#include "storage/dbaccess.h"
#include "storage/dialect.h"
#include "storage/backup.h"
#include "storage/engineerror.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

namespace marcora::catalogs {

using storage::Database;
using storage::DbAccess;

const QStringList& Maintenance::tables()
{
    static const QStringList t = {
        QStringLiteral("Emplea"),  QStringLiteral("Empresa"), QStringLiteral("Event"), QStringLiteral("Horario"),
        QStringLiteral("Inhabil"), QStringLiteral("Permiso"), QStringLiteral("Proceso"), QStringLiteral("Users"),
        QStringLiteral("Func"),    QStringLiteral("Dep"),     QStringLiteral("Puntual")};
    return t;
}

namespace {

// Takes the table for this session alone for a moment. SQLite: an exclusive transaction that
// reads the table fails at once when another connection holds the database; PostgreSQL: an
// ACCESS EXCLUSIVE lock that is not waited for.
bool takeExclusive(QSqlDatabase& db, const QString& table, QString& error)
{
    QSqlQuery q(db);
    if (Database::dialect().isPostgres()) {
        if (!db.transaction()) {
            error = db.lastError().text();
            return false;
        }
        if (!DbAccess::exec(q, QStringLiteral("LOCK TABLE %1 IN ACCESS EXCLUSIVE MODE NOWAIT").arg(table), {},
                            error)) {
            q.finish();
            db.rollback();
            return false;
        }
        q.finish();
        db.commit();
        return true;
    }
    // Another session's lock must stop the run at once, not after a wait; afterwards the
    // connection gets back the wait it had, whoever set it.
    if (!DbAccess::exec(q, QStringLiteral("PRAGMA busy_timeout"), {}, error) || !q.next())
        return false;
    const int previousWait = q.value(0).toInt();
    q.finish();
    if (!DbAccess::exec(q, QStringLiteral("PRAGMA busy_timeout = 0"), {}, error))
        return false;
    bool ok = DbAccess::exec(q, QStringLiteral("BEGIN EXCLUSIVE"), {}, error);
    if (ok) {
        ok = DbAccess::exec(q, QStringLiteral("SELECT COUNT(*) FROM %1").arg(table), {}, error);
        q.finish();
        QString ignored;
        QSqlQuery end(db);
        DbAccess::exec(end, ok ? QStringLiteral("COMMIT") : QStringLiteral("ROLLBACK"), {}, ignored);
    }
    QString ignored;
    QSqlQuery restore(db);
    DbAccess::exec(restore, QStringLiteral("PRAGMA busy_timeout = %1").arg(previousWait), {}, ignored);
    return ok;
}

} // namespace

bool Maintenance::backupFirst(const Progress& progress)
{
    // Purging deletes for good and compacting rewrites the whole file: a copy comes first.
    progress(QStringLiteral("Respaldando la base de datos, por favor espere..."), 0);
    QString path, error;
    if (storage::Backup::automatic(path, error))
        return true;
    progress(QStringLiteral("Error al respaldar la base de datos, el proceso se ha detenido."), 0);
    m_prompter.error(QStringLiteral("Error: No fue posible el respaldo automático previo; no se modificó nada.\r\n") +
                     error);
    return false;
}

bool Maintenance::run(Tool tool, const Progress& progress)
{
    if (tool == Tool::Compact && !backupFirst(progress))
        return false;
    QString error;
    QSqlDatabase db = Database::connection(&error);
    if (!db.isOpen()) {
        m_prompter.error(QStringLiteral("Error: ") + storage::EngineError::describe(error));
        return false;
    }
    const bool pg = Database::dialect().isPostgres();
    const QStringList& list = tables();
    for (int i = 0; i < list.size(); ++i) {
        const QString& t = list.at(i);
        progress(t, (i + 1) * 100 / int(list.size()));
        if (!takeExclusive(db, t, error)) {
            progress(QStringLiteral("Error al abrir la tabla ") + t + QStringLiteral(", el proceso se ha detenido."),
                     (i + 1) * 100 / int(list.size()));
            m_prompter.error(QStringLiteral("Error: ") + storage::EngineError::describe(error));
            return false;
        }
        QSqlQuery q(db);
        QString sql;
        if (tool == Tool::Reindex)
            sql = QStringLiteral("REINDEX TABLE %1").arg(t);
        else if (pg)
            sql = QStringLiteral("VACUUM FULL %1").arg(t);
        if (tool == Tool::Reindex && !pg)
            sql = QStringLiteral("REINDEX %1").arg(t);
        // SQLite compacts the whole file at once; that happens after the last table.
        if (!sql.isEmpty() && !DbAccess::exec(q, sql, {}, error))
            m_prompter.error(QStringLiteral("Error: ") + storage::EngineError::describe(error));
    }
    if (tool == Tool::Compact && !pg) {
        QSqlQuery q(db);
        if (!DbAccess::exec(q, QStringLiteral("VACUUM"), {}, error))
            m_prompter.error(QStringLiteral("Error: ") + storage::EngineError::describe(error));
    }
    progress(tool == Tool::Compact ? QStringLiteral("Compactación completada.")
                                   : QStringLiteral("Regeneración de índices completada"),
             100);
    return true;
}

bool Maintenance::purge(int kinds, const QDate& upTo, const Progress& progress)
{
    struct Kind
    {
        PurgeKind kind;
        const char* label;
        const char* sql;
        const char* done;
    };
    static const Kind all[] = {
        {PurgeKind::Events, "Purgando Eventos de Reloj, por favor espere...", "DELETE FROM Event WHERE EvDate <= ?",
         "OK"},
        {PurgeKind::Overtime, "Purgando Tiempos Extra, por favor espere...", "DELETE FROM Horario WHERE HoTo <= ?",
         "Ok"},
        {PurgeKind::Permits, "Purgando Permisos, por favor espere...", "DELETE FROM Permiso WHERE PrTo <= ?", "Ok"},
    };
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
        for (const Kind& k : chosen) {
            if (!ok)
                break;
            percent += step;
            progress(QString::fromUtf8(k.label), percent);
            QSqlQuery q(db);
            ok = DbAccess::exec(q, QString::fromLatin1(k.sql), {storage::Dialect::date(upTo)}, error);
            if (ok) {
                percent += step;
                progress(QString::fromLatin1(k.done), percent);
            }
        }
        if (ok) {
            progress(QStringLiteral("Completando fase final de purga, por favor espere..."), percent);
            ok = tx.commit(&error);
        }
    }
    if (!ok) {
        progress(QStringLiteral("Error purgando datos, purga abortada."), percent);
        m_prompter.error(QStringLiteral("Error: ") + storage::EngineError::describe(error));
        return false;
    }
    progress(QStringLiteral("Purga concluida"), 100);
    return true;
}

} // namespace marcora::catalogs
