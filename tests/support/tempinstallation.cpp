/*
 * Builds and tears down a throwaway installation for tests. The constructor closes every open
 * connection and picks SQLite or a uniquely named PostgreSQL database. It then writes the default
 * settings file into a temporary folder, creates the database and configures it as the process's
 * database. m_ok becomes true only when every step succeeds, and m_error keeps the failure that
 * stopped it. The destructor closes all connections again and, for PostgreSQL, drops the database
 * through a separate admin connection; exec and loadSession work on whatever Database::configure
 * made current, so they need a successful construction first.
 */
#include "tempinstallation.h"

#include "core/sessionstate.h"
#include "core/settingsstore.h"
#include "core/userstate.h"
#include "storage/configtable.h"
#include "storage/database.h"
#include "storage/dbaccess.h"
#include "storage/installer.h"

#include <QAtomicInt>
#include <QCoreApplication>
#include <QDateTime>
#include <QSettings>
#include <QSqlError>
#include <QSqlQuery>
#include <QTest>

namespace marcora::test {

void TempInstallation::engineRows()
{
    // Each row carries an Engine value, which the Q_DECLARE_METATYPE in the header makes storable
    // in a test row; the row is named sqlite or postgresql so a failure names its engine.
    QTest::addColumn<Engine>("engine");
    for (Engine e : engines())
        QTest::newRow(qPrintable(engineName(e))) << e;
}

namespace {
// Shared by every instance in the process, so two installations built in the same millisecond
// still get different database names.
QAtomicInt g_seq;

// Connection to the server's "postgres" database, from which test databases are created and
// dropped; the port falls back to 5432 when MARCORA_TEST_PGPORT is unset or not a number, since
// both read as 0.
core::DatabaseAlias postgresAdmin()
{
    core::DatabaseAlias a;
    a.name = QStringLiteral("Prueba");
    a.driver = QStringLiteral("QPSQL");
    a.host = qEnvironmentVariable("MARCORA_TEST_PGHOST");
    a.port = qEnvironmentVariableIntValue("MARCORA_TEST_PGPORT");
    if (a.port == 0)
        a.port = 5432;
    a.user = qEnvironmentVariable("MARCORA_TEST_PGUSER", QStringLiteral("postgres"));
    a.database = QStringLiteral("postgres");
    return a;
}
} // namespace

bool TempInstallation::postgresAvailable()
{
    return !qEnvironmentVariableIsEmpty("MARCORA_TEST_PGHOST");
}

QList<TempInstallation::Engine> TempInstallation::engines()
{
    QList<Engine> e{Engine::SQLite};
    if (postgresAvailable())
        e << Engine::PostgreSQL;
    return e;
}

TempInstallation::TempInstallation(Engine engine) : m_dir(std::make_unique<QTemporaryDir>())
{
    // Closes connections an earlier installation left configured before the new alias replaces
    // them.
    storage::Database::closeAll();
    const bool pg = engine == Engine::PostgreSQL || (engine == Engine::Default && postgresAvailable() &&
                                                     qEnvironmentVariableIsSet("MARCORA_TEST_DEFAULT_PG"));
    if (pg) {
        m_alias = postgresAdmin();
        // Name from the process id, the clock modulo 100000000 and the sequence: pid 4312, clock
        // 123456789012 and sequence 0 give marcora_t4312_56789012_0.
        m_alias.database = QStringLiteral("marcora_t%1_%2_%3")
                               .arg(QCoreApplication::applicationPid())
                               .arg(QDateTime::currentMSecsSinceEpoch() % 100000000)
                               .arg(g_seq.fetchAndAddRelaxed(1));
    } else {
        m_alias.name = QStringLiteral("Prueba");
    }
    m_alias.path = m_dir->filePath(QStringLiteral("datos"));
    // What windows remember stays inside the installation too, never in the tester's home.
    core::UserState::setFilePath(m_dir->filePath(QStringLiteral("estado/estado.ini")));
    // Each early return leaves m_ok false with m_error filled; the destructor still runs its
    // cleanup.
    if (!storage::Installer::writeDefaultSettings(settingsPath(), m_alias, &m_error))
        return;
    setSetting(QStringLiteral("Logo"), QStringLiteral("0"));
    bool created = false;
    if (!storage::Installer::createDatabase(m_alias, created, &m_error))
        return;
    storage::Database::configure(m_alias);
    m_ok = true;
}

TempInstallation::~TempInstallation()
{
    storage::Database::closeAll();
    if (m_alias.isPostgres()) {
        const QString name = QStringLiteral("marcora-test-drop");
        {
            QString err;
            QSqlDatabase db = storage::Database::openNamed(postgresAdmin(), name, &err);
            if (db.isOpen()) {
                QSqlQuery q(db);
                // WITH (FORCE) ends sessions still attached to the test database, so the drop does
                // not fail on a lingering connection.
                q.exec(QStringLiteral("DROP DATABASE IF EXISTS \"%1\" WITH (FORCE)").arg(m_alias.database));
            }
            db.close();
        }
        QSqlDatabase::removeDatabase(name);
    }
}

QString TempInstallation::settingsPath() const
{
    return m_dir->filePath(QStringLiteral("marcora.conf"));
}

QString TempInstallation::folder() const
{
    return m_alias.path;
}

void TempInstallation::setSetting(const QString& name, const QString& value)
{
    // Opened and synced on each call, so a later read of settingsPath already sees the value.
    QSettings s(settingsPath(), QSettings::IniFormat);
    s.setValue(name, value);
    s.sync();
}

bool TempInstallation::exec(const QString& sql, const QVariantList& values, bool mustWork)
{
    QString error;
    QSqlDatabase db = storage::Database::connection(&error);
    QSqlQuery q(db);
    // With no open connection the statement is never run and the result is false.
    const bool ok = db.isOpen() && storage::DbAccess::exec(q, sql, values, error);
    if (!ok && mustWork)
        qWarning("SQL failed: %s: %s", qPrintable(sql), qPrintable(error));
    return ok;
}

bool TempInstallation::loadSession()
{
    core::SessionState& s = core::session();
    // Reset to defaults first so nothing from an earlier test's session carries over.
    s = core::SessionState();
    s.settingsFile = settingsPath();
    core::SilentPrompter quiet;
    // SilentPrompter keeps reading from showing any message; on failure the session holds only the
    // settings file path.
    if (!core::SettingsStore(settingsPath()).readSettings(s.settings, s.alias, quiet, false))
        return false;
    storage::Database::configure(s.alias);
    return storage::ConfigTable::ReadConfigOptions(s, quiet);
}

} // namespace marcora::test
