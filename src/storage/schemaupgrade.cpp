/*
 * Brings a database made by an older version up to date at start: four tables get any columns
 * their Schema definition has but the engine does not report, the tables KeyedTables lists as
 * pending are converted, department assignments that cross companies are cleared, the Bitacora
 * table and the day summary are created when absent, and clear passwords are hashed.
 * m_session.DatabaseUpgraded is shared by all of these: the first accepted question sets it, later
 * steps then skip their own question, and the start-up chain shows a success message when it is
 * set. Each step that works on the connection directly loops on failure, asking the user to retry;
 * declining returns false.
 */
#include "schemaupgrade.h"

#include "daysummary.h"

#include "database.h"
#include "dbaccess.h"
#include "keyedtables.h"
#include "passwordhash.h"
#include "schema.h"

#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>

namespace marcora::storage {

// finalPeriod only adds a '.' after the closing parenthesis; upgradeTable passes !alwaysAsk, so
// only the Horario question ends without it.
QString SchemaUpgrade::questionText(bool finalPeriod)
{
    QString t = QStringLiteral(
        "La base de datos está a punto de ser actualizada a la nueva versión.\r\n\r\n¿Desea actualizar "
        "la base de datos ahora?\r\n(De no hacerlo, el programa será terminado en este momento)");
    if (finalPeriod)
        t += QLatin1Char('.');
    return t;
}

// A table is old when its column count misses `expected`: with exactCount any other count (more or
// fewer) counts, otherwise only fewer. Example: Emplea with 18 columns is old (18 < 20), with 22
// it is current.
bool SchemaUpgrade::upgradeTable(const QString& table, int expected, bool exactCount, bool alwaysAsk)
{
    const TableDef& def = Schema::table(table);
    for (;;) {
        QString error;
        QSqlDatabase db = Database::connection(&error);
        // A failed connection or an empty column list (table missing or the query failing) both go
        // to the retry question with the error text.
        bool failed = !db.isOpen();
        QStringList present;
        if (!failed) {
            present = Schema::columnsOf(db, table, &error);
            failed = present.isEmpty();
        }
        if (!failed) {
            const bool old = exactCount ? present.size() != expected : present.size() < expected;
            if (!old)
                return true;
            // Horario asks even when an earlier table was already accepted; the others ask only
            // for the first upgrade of this start. Declining returns false, which stops the start.
            if (alwaysAsk || !m_session.DatabaseUpgraded) {
                if (!m_prompter.askYesNo(questionText(!alwaysAsk)))
                    return false;
            }
            // Set before altering, so a retry or the next table does not ask again.
            m_session.DatabaseUpgraded = true;
            const Dialect d = Dialect::of(db);
            // Columns are added in definition order; names are compared case-insensitively, as
            // engines may report them in another case than the definition.
            for (const ColumnDef& c : def.columns) {
                if (present.contains(c.name, Qt::CaseInsensitive))
                    continue;
                // Each column is committed on its own: an interrupted upgrade keeps what it added.
                Transaction tx(db);
                QSqlQuery q(db);
                // An AUTOINC definition is added as plain INTEGER; d.columnType then writes each
                // type in the engine's own form.
                const QString type = c.type == QLatin1String("AUTOINC") ? QStringLiteral("INTEGER") : c.type;
                if (!tx.ok() ||
                    !DbAccess::exec(q,
                                    QStringLiteral("ALTER TABLE %1 ADD COLUMN %2 %3")
                                        .arg(table, d.id(c.name), d.columnType(type)),
                                    {}, error) ||
                    !tx.commit(&error)) {
                    // Prefers the text from the statement or the commit; when the transaction
                    // itself could not start, its own error is used.
                    if (error.isEmpty())
                        error = tx.error();
                    failed = true;
                    break;
                }
                present << c.name;
            }
            if (!failed)
                return true;
        }
        // A retry starts over, reading the columns again, so columns already committed are skipped
        // and only the rest are added.
        if (!m_prompter.askRetry(QStringLiteral("Error: ") + error, core::Prompter::Icon::Warning))
            return false;
    }
}

bool SchemaUpgrade::UpgradeEmplea()
{
    return upgradeTable(QStringLiteral("Emplea"), 20, false, false);
}

bool SchemaUpgrade::UpgradeHorario()
{
    return upgradeTable(QStringLiteral("Horario"), 118, false, true);
}

bool SchemaUpgrade::UpgradeProceso()
{
    return upgradeTable(QStringLiteral("Proceso"), 35, false, false);
}

bool SchemaUpgrade::UpgradeEvent()
{
    return upgradeTable(QStringLiteral("Event"), 5, true, false);
}

// An empty pending list means nothing to convert; the question is asked only when no earlier step
// was accepted. The progress lambda wraps each table name in a message and does nothing when
// onProgress is unset.
bool SchemaUpgrade::upgradeTableForms()
{
    for (;;) {
        QString error;
        QSqlDatabase db = Database::connection(&error);
        QStringList tables;
        if (db.isOpen() && KeyedTables::pending(db, tables, error)) {
            if (tables.isEmpty())
                return true;
            if (!m_session.DatabaseUpgraded && !m_prompter.askYesNo(questionText(true)))
                return false;
            m_session.DatabaseUpgraded = true;
            const auto progress = [this](qint64 done, qint64 total, const QString& table) {
                if (onProgress)
                    onProgress(done, total, QStringLiteral("Actualizando la tabla %1...").arg(table));
            };
            if (KeyedTables::convert(db, tables, progress, error))
                return true;
        }
        if (!m_prompter.askRetry(QStringLiteral("Error: ") + error, core::Prompter::Icon::Warning))
            return false;
    }
}

// `wrong` selects the Emplea rows whose department belongs to a different company. They are
// counted first so a clean database passes without a question; the question is asked even after
// earlier upgrades because it names the count.
bool SchemaUpgrade::FixDepartmentAssignments()
{
    static const QString wrong = QStringLiteral("Select emplea.id from emplea, dep where emplea.depid is not "
                                                "null and dep.emp <> emplea.emp and dep.id = emplea.depid");
    for (;;) {
        QString error;
        QSqlDatabase db = Database::connection(&error);
        if (db.isOpen()) {
            QSqlQuery q(db);
            if (DbAccess::exec(q, QStringLiteral("SELECT COUNT(*) FROM (%1) w").arg(wrong), {}, error) &&
                q.next()) {
                const int n = q.value(0).toInt();
                // Ends the counting query before the update opens its transaction on the same
                // connection.
                q.finish();
                if (n == 0)
                    return true;
                const QString question =
                    QStringLiteral("Se ha detectado que ") + QString::number(n) +
                    QStringLiteral(" empleados tienen asignados departamentos que pertenecen a empresas que "
                                   "no son a las que están asignados. Se les eliminará el departamento "
                                   "incorrectamente asignado.\r\n\r\n¿Desea actualizar la base de datos "
                                   "ahora?\r\n(De no hacerlo, el programa será terminado en este momento).");
                if (!m_prompter.askYesNo(question))
                    return false;
                m_session.DatabaseUpgraded = true;
                Transaction tx(db);
                QSqlQuery u(db);
                // Both statements share one transaction: the assignments are cleared, then
                // departments whose company no longer exists are deleted.
                if (tx.ok() &&
                    DbAccess::exec(
                        u, QStringLiteral("update emplea set depID = Null where id IN (%1)").arg(wrong), {},
                        error) &&
                    DbAccess::exec(
                        u, QStringLiteral("delete from dep where emp NOT IN (select id from empresa)"), {},
                        error) &&
                    tx.commit(&error))
                    return true;
                if (error.isEmpty())
                    error = tx.error();
            }
        }
        if (!m_prompter.askRetry(QStringLiteral("Error: ") + error, core::Prompter::Icon::Warning))
            return false;
    }
}

// Users are read into a list first, and that query is closed by its scope before any update. Null
// passwords and values PasswordHash already recognises as hashes are left as they are, so a second
// run finds nothing to do.
bool SchemaUpgrade::migratePasswords()
{
    return DbAccess::withConnection(
        m_prompter,
        [](QSqlDatabase& db, QString& error) {
            QList<std::pair<QString, QString>> clear;
            {
                QSqlQuery q(db);
                if (!DbAccess::exec(q, QStringLiteral("SELECT UName, UPass FROM Users"), {}, error))
                    return false;
                while (q.next())
                    if (!q.value(1).isNull() && !PasswordHash::isHash(q.value(1).toString()))
                        clear.append({q.value(0).toString(), q.value(1).toString()});
            }
            if (clear.isEmpty())
                return true;
            Transaction tx(db);
            QSqlQuery u(db);
            for (const auto& [name, password] : clear) {
                const QString hashed = PasswordHash::hash(password);
                // An empty hash ends the migration with a message and returns before the commit.
                if (hashed.isEmpty()) {
                    error = QStringLiteral("No fue posible proteger las contraseñas de los usuarios.");
                    return false;
                }
                if (!DbAccess::exec(u, QStringLiteral("UPDATE Users SET UPass = ? WHERE UName = ?"),
                                    {hashed, name}, error))
                    return false;
            }
            return tx.commit(&error);
        },
        core::Prompter::Icon::Warning);
}

// Takes the Bitacora table and its indexes from the same statements that create a new database,
// keeping only those starting "CREATE TABLE Bitacora " or "CREATE INDEX <name> ON Bitacora ".
bool SchemaUpgrade::createBitacora()
{
    return DbAccess::withConnection(
        m_prompter,
        [](QSqlDatabase& db, QString& error) {
            // The table name is compared case-insensitively, as engines report it in their own
            // case.
            for (const QString& t : db.tables())
                if (t.compare(QLatin1String("Bitacora"), Qt::CaseInsensitive) == 0)
                    return true;
            const QStringList statements =
                Schema::createStatements(Dialect::of(db))
                    .filter(QRegularExpression(QStringLiteral("^CREATE (TABLE|INDEX \\w+ ON) Bitacora ")));
            Transaction tx(db);
            if (!tx.ok()) {
                error = tx.error();
                return false;
            }
            QSqlQuery q(db);
            for (const QString& sql : statements)
                if (!DbAccess::exec(q, sql, {}, error))
                    return false;
            return tx.commit(&error);
        },
        core::Prompter::Icon::Warning);
}

// All the work is in DaySummary::ensure, run on a connection obtained through
// DbAccess::withConnection.
bool SchemaUpgrade::createDaySummary()
{
    return DbAccess::withConnection(
        m_prompter, [](QSqlDatabase& db, QString& error) { return DaySummary::ensure(db, error); },
        core::Prompter::Icon::Warning);
}

// Gives false with `error` filled when there is no connection or the pending tables cannot be
// read; otherwise true as soon as one check fails.
bool SchemaUpgrade::needsUpgrade(QString* error)
{
    QString err;
    QSqlDatabase db = Database::connection(&err);
    if (!db.isOpen()) {
        if (error)
            *error = err;
        return false;
    }
    const struct
    {
        const char* table;
        int count;
        bool exact;
    } checks[] = {{"Emplea", 20, false}, {"Horario", 118, false}, {"Proceso", 35, false}, {"Event", 5, true}};
    for (const auto& c : checks) {
        // A table whose columns cannot be read gives 0, which fails every check here.
        const int n = Schema::columnsOf(db, QString::fromLatin1(c.table), &err).size();
        if (c.exact ? n != c.count : n < c.count)
            return true;
    }
    QStringList tables;
    if (!KeyedTables::pending(db, tables, err)) {
        if (error)
            *error = err;
        return false;
    }
    return !tables.isEmpty();
}

} // namespace marcora::storage
