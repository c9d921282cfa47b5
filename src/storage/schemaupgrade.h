#pragma once

#include "core/prompter.h"
#include "core/sessionstate.h"

#include <QString>
#include <functional>

namespace marcora::storage {

// Brings databases made by older versions up to date at start: missing columns of Emplea,
// Horario, Proceso and Event, one column per transaction, after asking once; then the
// department fix. A current database passes without a question.
class SchemaUpgrade
{
public:
    SchemaUpgrade(core::SessionState& session, core::Prompter& prompter)
        : m_session(session), m_prompter(prompter)
    {
    }

    bool UpgradeEmplea();
    bool UpgradeHorario();
    bool UpgradeProceso();
    bool UpgradeEvent();
    // Moves the tables keyed by their natural identity to the one-B-tree form on SQLite, all in
    // one transaction, asking first like the column upgrades.
    bool upgradeTableForms();
    bool FixDepartmentAssignments();
    // Adds the audit trail table to a database made before it existed, silently: an empty
    // table changes nothing that is there.
    bool createBitacora();
    // SQLite: makes the dashboard's per-year summary of Proceso when the database has none yet,
    // filled from the days already analysed.
    bool createDaySummary();
    // Replaces passwords kept in clear by older versions with their hashes, silently.
    bool migratePasswords();

    // True when any of the four tables lacks columns (for "info").
    static bool needsUpgrade(QString* error = nullptr);

    static QString questionText(bool finalPeriod);

    // Rows done of all rows, and the table being moved, while upgradeTableForms works.
    std::function<void(qint64 done, qint64 total, const QString& text)> onProgress;

private:
    bool upgradeTable(const QString& table, int expected, bool exactCount, bool alwaysAsk);

    core::SessionState& m_session;
    core::Prompter& m_prompter;
};

} // namespace marcora::storage
