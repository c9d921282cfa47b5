#pragma once

#include "core/prompter.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <functional>

namespace marcora::catalogs {

// The database tools of the options window: compacting, rebuilding indexes and purging.
class Maintenance
{
public:
    enum class Tool { Compact, Reindex };
    enum class PurgeKind { Events = 1, Overtime = 2, Permits = 4, Audit = 8 };

    // label text and progress 0..100; the window lets the screen update inside.
    using Progress = std::function<void(const QString& label, int percent)>;

    explicit Maintenance(core::Prompter& prompter) : m_prompter(prompter) {}

    // The tables in the order the tools visit them.
    static const QStringList& tables();

    // Visits every table: takes it for itself alone, compacts or re-indexes it, lets it go.
    // When a table cannot be taken (another session is using it) the label says so, "Error: "
    // and the engine's message follow and the run stops. Other engine errors are shown and the
    // run goes on. Returns true when every table was visited.
    bool run(Tool tool, const Progress& progress);

    // Deletes, in one transaction, the events, overtime windows, permits and audit entries dated
    // up to `upTo` (inclusive) of the kinds in `kinds` (PurgeKind bits), and records the purge
    // itself in the audit trail. Refuses an empty choice.
    bool purge(int kinds, const QDate& upTo, const Progress& progress);

    // What a purge of `kinds` up to `upTo` would delete, counted before the question so the user
    // sees it while deciding: "Se eliminarán … 120 eventos de reloj, 3 permisos (123 registros)."
    // Empty, with the error shown, when the counting fails; empty without a word for no kind.
    QString purgePreview(int kinds, const QDate& upTo);

private:
    // An automatic backup into the "respaldos" folder (the newest five are kept); false, with
    // the reason shown, when it cannot be made.
    bool backupFirst(const Progress& progress);

    core::Prompter& m_prompter;
};

} // namespace marcora::catalogs
