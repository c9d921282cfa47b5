/*
 * Runs the start-up chain in a fixed order: settings file, settings, database configuration,
 * configuration options, session number, connection, network warning, schema upgrades, division
 * and login. A failing step throws StartStop with its text; the single catch shows "Error: " plus
 * that text, then the closing message, and returns false. A declined first start or a refused
 * login returns false without those messages. StartingUp stays true until the chain succeeds, so
 * CloseDatabase does nothing during or after a failed start; the session slot is the
 * function-local static shared by ClaimSessionNumber and CloseDatabase.
 */
#include "startup.h"

#include "configtable.h"
#include "database.h"
#include "dbaccess.h"
#include "engineerror.h"
#include "schemaupgrade.h"

#include "core/rightslevel.h"
#include "core/settingsstore.h"

#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>

namespace marcora::storage {

namespace {
// Thrown only inside StartApplication to leave the chain at any step with the message to show.
struct StartStop
{
    QString text;
};
} // namespace

// Built on first use and destroyed at process exit, when its destructor releases the slot.
SessionSlots& processSessionSlots()
{
    static SessionSlots instance;
    return instance;
}

QString Startup::closingMessage()
{
    return QStringLiteral(
        "Imposible continuar con la ejecución del programa.\r\nSi este problema persiste, por favor "
        "comuníquese con el departamento de soporte técnico.");
}

QString Startup::configFailureText(bool recognised)
{
    // The damage hint only where nothing better is known: a locked, read-only or foreign file
    // has already been named in the message before this one.
    return recognised ? QStringLiteral(
                            "No ha sido posible la lectura de las opciones de configuración en la base de "
                            "datos.")
                      : QStringLiteral(
                            "No ha sido posible la lectura de las opciones de configuración en la base de "
                            "datos.\r\nEs posible que los archivos config.* estén dañados.");
}

QString Startup::networkFolderText(const QString& filesystem)
{
    return QStringLiteral(
               "La carpeta de datos está en una unidad de red (%1). La base de datos se usa ahí con el "
               "diario de reversión, más lento que el modo WAL, que sólo es seguro en un equipo. Para "
               "trabajar desde varios equipos se recomienda PostgreSQL (vea la guía del "
               "administrador).")
        .arg(filesystem);
}

bool Startup::StartApplication(const QString& settingsPath, const Hooks& hooks, bool changeWorkingDir)
{
    m_session.StartingUp = true;
    m_session.settingsFile = settingsPath;
    const core::SettingsStore store(settingsPath);
    try {
        // Only when the hook is set and the settings file is absent; the hook's false ends the
        // start with no error shown.
        if (hooks.firstStart && !QFileInfo::exists(settingsPath) && !hooks.firstStart(settingsPath))
            return false;
        if (!store.keyExists(m_prompter))
            throw StartStop{QStringLiteral(
                "El registro de la aplicacion no existe.\r\nSe requiere reinstalar la aplicación.")};
        if (!store.readSettings(m_session.settings, m_session.alias, m_prompter, changeWorkingDir))
            throw StartStop{QStringLiteral("El registro de la aplicación se encuentra corrupto\r\nSe "
                                           "requiere reinstalar la aplicación.")};
        // Must precede every connection: the later steps all open theirs through Database.
        Database::configure(m_session.alias);
        if (m_session.settings.Logo && hooks.showSplash)
            hooks.showSplash();
        bool recognised = false;
        if (!ConfigTable::ReadConfigOptions(m_session, m_prompter, &recognised))
            throw StartStop{configFailureText(recognised)};
        // The configuration options are read before the session number is claimed, and the number
        // is claimed before OpenDatabase.
        if (!ClaimSessionNumber())
            throw StartStop{
                QStringLiteral("No ha sido posible registrar el acceso de esta sesión en la base de datos.")};
        if (!OpenDatabase())
            throw StartStop{QStringLiteral(
                "No ha sido posible preparar el acceso a la base de datos.\r\nEs posible que se "
                "requiera reinstalar la aplicación.")};
        // SQLite only, and only a warning: the start goes on.
        if (!m_session.alias.isPostgres()) {
            const QString fs = Database::networkFilesystem(m_session.alias.path);
            if (!fs.isEmpty())
                m_prompter.warning(networkFolderText(fs));
        }
        // Reset so the success message below reflects upgrades done in this start only.
        m_session.DatabaseUpgraded = false;
        SchemaUpgrade upgrade(m_session, m_prompter);
        upgrade.onProgress = hooks.upgradeProgress;
        if (!upgrade.UpgradeEmplea())
            throw StartStop{QStringLiteral("No ha sido posible la actualización de los nuevos campos en la "
                                           "base de datos de Empleados.")};
        if (!upgrade.UpgradeHorario())
            throw StartStop{QStringLiteral(
                "No ha sido posible la actualización de los nuevos campos en la base de datos de Horario.")};
        if (!upgrade.UpgradeProceso())
            throw StartStop{QStringLiteral(
                "No ha sido posible la actualización de los nuevos campos en la base de datos de Proceso.")};
        if (!upgrade.UpgradeEvent())
            throw StartStop{QStringLiteral(
                "No ha sido posible la actualización de los nuevos campos en la base de datos de Eventos.")};
        if (!upgrade.upgradeTableForms())
            throw StartStop{
                QStringLiteral("No ha sido posible la actualización del formato de las tablas de la "
                               "base de datos.")};
        if (!upgrade.FixDepartmentAssignments())
            throw StartStop{QStringLiteral("No ha sido posible la actualización de los departamentos "
                                           "erróneamente asignados a empleados.")};
        if (!upgrade.createBitacora())
            throw StartStop{
                QStringLiteral("No ha sido posible la creación de la bitácora en la base de datos.")};
        if (!upgrade.createDaySummary())
            throw StartStop{QStringLiteral(
                "No ha sido posible preparar el resumen de los días analizados en la base de datos.")};
        // Not a stop: a refused migration leaves the old passwords, which the login still accepts.
        upgrade.migratePasswords();
        if (m_session.DatabaseUpgraded)
            m_prompter.info(QStringLiteral("La actualización de la base de datos ha sido exitosa."));
        SelectCurrentDivision();
        // Returns false when the login is refused or cannot be asked; no stop message follows.
        if (!LoginAtStart(hooks.loginWindow))
            return false;
        if (hooks.showMainWindow)
            hooks.showMainWindow();
        m_session.StartingUp = false;
        return true;
    } catch (const StartStop& stop) {
        m_prompter.error(QStringLiteral("Error: ") + stop.text);
        m_prompter.error(closingMessage());
        return false;
    }
}

// Unlike StartApplication, keeps the session number and runs no upgrades.
bool Startup::reopenSession(const Hooks& hooks)
{
    bool recognised = false;
    if (!ConfigTable::ReadConfigOptions(m_session, m_prompter, &recognised)) {
        m_prompter.error(QStringLiteral("Error: ") + configFailureText(recognised));
        return false;
    }
    SelectCurrentDivision();
    if (!LoginAtStart(hooks.loginWindow))
        return false;
    if (hooks.showMainWindow)
        hooks.showMainWindow();
    return true;
}

bool Startup::ClaimSessionNumber()
{
    QString error;
    const int n = processSessionSlots().claim(m_session.alias, &error);
    // 0 with an empty error means every slot is taken; no message is shown here, and the caller's
    // stop message follows.
    if (n == 0) {
        if (!error.isEmpty())
            m_prompter.error(QStringLiteral("Error: ") + EngineError::describe(error));
        return false;
    }
    m_session.SessionNumber = n;
    return true;
}

bool Startup::OpenDatabase()
{
    // The lambda only reports whether Database::connection opened, which fills `error` on failure.
    return DbAccess::withRetry(m_prompter, [](QString& error) {
        QSqlDatabase db = Database::connection(&error);
        return db.isOpen();
    });
}

// The division id is read from the settings key "Empresa"; a value that is not a number, or an id
// absent from Empresa, becomes 0, and 0 shows as "(Ninguna)".
void Startup::SelectCurrentDivision()
{
    bool ok = false;
    m_session.CurrentDivisionId =
        core::SettingsStore(m_session.settingsFile).value(QStringLiteral("Empresa")).toInt(&ok);
    if (!ok)
        m_session.CurrentDivisionId = 0;
    if (m_session.CurrentDivisionId != 0) {
        QSqlQuery q;
        if (DbAccess::openQuery(m_prompter, q, QStringLiteral("Select ID, Name FROM Empresa WHERE ID = ?"),
                                {m_session.CurrentDivisionId})) {
            if (q.next())
                m_session.CurrentDivisionName = q.value(1).toString();
            else
                m_session.CurrentDivisionId = 0;
        }
    }
    if (m_session.CurrentDivisionId == 0)
        m_session.CurrentDivisionName = QStringLiteral("(Ninguna)");
}

// With no users the session runs at administrator level without a login; with users the level
// drops to 0 and loginWindow decides, and a missing hook or a failed read returns false.
bool Startup::LoginAtStart(const std::function<bool(core::SessionState&)>& loginWindow)
{
    m_session.CurrentUserName.clear();
    m_session.CurrentUserFullName.clear();
    m_session.CurrentUserLevel = core::toInt(core::RightsLevel::Level::Administrator);
    bool any = false;
    const bool read = DbAccess::withRetry(
        m_prompter,
        [&](QString& error) {
            QSqlDatabase db = Database::connection(&error);
            if (!db.isOpen())
                return false;
            QSqlQuery q(db);
            if (!DbAccess::exec(q, QStringLiteral("Select UName FROM Users"), {}, error))
                return false;
            // Only whether one row exists matters.
            any = q.next();
            return true;
        },
        core::Prompter::Icon::Warning);
    if (!read)
        return false;
    if (!any)
        return true;
    m_session.CurrentUserLevel = 0;
    m_session.LoginAccepted = false;
    if (!loginWindow)
        return false;
    m_session.LoginAccepted = loginWindow(m_session);
    return m_session.LoginAccepted;
}

void Startup::CloseDatabase()
{
    // Skipped while StartingUp, which stays true after a failed start.
    if (m_session.StartingUp)
        return;
    // Connections are closed before the slot is released.
    Database::closeAll();
    processSessionSlots().release();
    m_session.SessionNumber = 0;
}

} // namespace marcora::storage
