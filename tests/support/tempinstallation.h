#pragma once

#include "core/settings.h"

#include <QMetaType>
#include <QString>
#include <QTemporaryDir>
#include <memory>

namespace marcora::test {

// A throwaway installation: a settings file and a new database with every table, configured
// as the process's database. SQLite in a temporary folder by default; a fresh PostgreSQL
// database when MARCORA_TEST_PGHOST is set (and `engine` allows it).
class TempInstallation
{
public:
    enum class Engine { Default, SQLite, PostgreSQL };

    explicit TempInstallation(Engine engine = Engine::Default);
    ~TempInstallation();

    bool ok() const { return m_ok; }
    const QString& error() const { return m_error; }
    QString settingsPath() const;
    QString folder() const;
    const core::DatabaseAlias& alias() const { return m_alias; }
    bool isPostgres() const { return m_alias.isPostgres(); }

    // Writes a value into the settings file.
    void setSetting(const QString& name, const QString& value);
    // Runs statements on the process connection; aborts the test on failure when `mustWork`.
    bool exec(const QString& sql, const QVariantList& values = {}, bool mustWork = true);
    // Fills core::session() the way the start-up does (settings read, alias, config options),
    // without any window. Returns false on failure.
    bool loadSession();

    // Whether the environment names a PostgreSQL server for tests.
    static bool postgresAvailable();
    // The engines to run a storage test on: always SQLite, and PostgreSQL when available.
    static QList<Engine> engines();
    static QString engineName(Engine e)
    {
        return e == Engine::PostgreSQL ? QStringLiteral("postgresql") : QStringLiteral("sqlite");
    }
    // A `_data()` table of one column, "engine", with a row per engine of engines().
    static void engineRows();

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    core::DatabaseAlias m_alias;
    bool m_ok = false;
    QString m_error;
};

} // namespace marcora::test

Q_DECLARE_METATYPE(marcora::test::TempInstallation::Engine)
