#include "analysisrun.h"

#include "core/cardnumbers.h"

#include "analysismarks.h"

#include "analyzeday.h"
#include "catalogreader.h"
#include "procesowriter.h"
#include "runchunkloader.h"

#include "storage/audit.h"
#include "storage/database.h"
#include "storage/engineerror.h"
#include "storage/pagecache.h"

#include <QScopeGuard>
#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>

namespace marcora::analysis {

AnalysisRun::AnalysisRun(const core::Settings& settings, core::Prompter& prompter)
    : m_settings(settings), m_prompter(prompter), m_analysis(analysisSettingsOf(settings))
{
}

AnalysisSettings AnalysisRun::analysisSettingsOf(const core::Settings& settings)
{
    AnalysisSettings a;
    a.rounding = settings.Rounding;
    a.proxim = settings.Proxim;
    a.decimalPrecision = settings.PrintDecimalHourPrecision;
    return a;
}

QString AnalysisRun::rangeCaption() const
{
    return m_sel.caption(m_settings);
}

QString AnalysisRun::actionCaption() const
{
    if (m_finished)
        return QStringLiteral("Análisis Concluído");
    return QStringLiteral("Empleado %1 de %2").arg(m_counters.employeesStarted).arg(m_counters.employeeCount);
}

int AnalysisRun::percent() const
{
    if (m_counters.dayTotal <= 0)
        return 0;
    return int(std::lround(100.0 * double(m_counters.daysProcessed) / double(m_counters.dayTotal)));
}

bool AnalysisRun::prepare(const AnalysisSelection& selection)
{
    m_sel = selection;
    m_counters = Counters();
    m_finished = false;
    m_log = MessageLog(MessageLog::displayOf(m_settings));
    m_log.shownCard = [this](const QString& card) { return core::FormatCardNumber(card, m_settings); };
    int count = 0;
    for (;;) {
        QString error;
        QSqlDatabase db = storage::Database::connection(&error);
        const bool ok = db.isOpen() && RunChunkLoader::count(db, m_sel, count, error) &&
                        CatalogReader::loadSchedules(db, m_schedules, error) &&
                        CatalogReader::loadHolidays(db, m_sel.division, m_holidays, error);
        if (ok)
            break;
        if (!m_prompter.askRetry(QStringLiteral("Error: ") + storage::EngineError::describe(error),
                                 core::Prompter::Icon::Error))
            return false;
    }
    if (count == 0) {
        m_prompter.error(QStringLiteral("Error: ") + emptySelectionText());
        return false;
    }
    m_counters.employeeCount = count;
    m_counters.dayTotal = qint64(count) * m_sel.dayCount();
    return true;
}

namespace {
// One entry per run, written when it ends: its rows were committed batch by batch.
void recordRun(const AnalysisSelection& sel, const AnalysisRun::Counters& c, const QString& result)
{
    const storage::audit::Entry entry = storage::audit::run(
        storage::audit::Action::Analisis, QStringLiteral("Proceso"),
        {{QStringLiteral("División"), sel.division},
         {QStringLiteral("Departamento"), sel.department.isEmpty() ? QString() : sel.departmentName},
         {QStringLiteral("Tarjetas"),
          sel.firstCard.isEmpty() ? QString() : sel.firstCard + QStringLiteral(" - ") + sel.lastCard},
         {QStringLiteral("Desde"), sel.firstDate},
         {QStringLiteral("Hasta"), sel.lastDate},
         {QStringLiteral("Empleados"), c.employeeCount},
         {QStringLiteral("Días analizados"), c.daysProcessed},
         {QStringLiteral("Registros escritos"), c.rowsWritten},
         {QStringLiteral("Resultado"), result}});
    QString ignored;
    storage::audit::recordAlone(entry, ignored);
}
} // namespace

core::RunOutcome AnalysisRun::run(core::JobContext& job)
{
    m_finished = false;
    m_log.onLine = [&job](const QString& line) { job.log(line); };
    const auto notify = [this]() {
        if (onCounters)
            onCounters();
    };

    QString error;
    QSqlDatabase db = storage::Database::connection(&error);
    if (!db.isOpen()) {
        m_prompter.error(QStringLiteral("Error: ") + storage::EngineError::describe(error));
        return core::RunOutcome::Failed;
    }
    // Until the run completes its dates are marked as cut, whatever stops it (even a killed process).
    const QString mark = AnalysisMarks::started(m_sel, m_prompter);
    RunChunkLoader loader(m_sel, m_chunkSize, m_native);
    // The next slice is read beside the work on this one where the engine allows it.
    std::optional<ChunkPrefetch> prefetch;
    if (m_counters.employeeCount > m_chunkSize && storage::Database::readsWhileWriting(db))
        prefetch.emplace(m_sel, m_chunkSize, m_native);
    ProcesoWriter writer(db, m_native);
    // Room for the Proceso rows the run writes (about 160 bytes each with their pages) on top
    // of what the connection already has; put back when the run ends.
    const storage::PageCacheScope cache(db, m_counters.dayTotal * 160);
    // Each batch is one transaction. A PostgreSQL commit waits for its log to reach the disk,
    // so there the batches are larger.
    const int batchSize =
        m_batchSize > 0 ? m_batchSize : (storage::Database::postgresHandle(db) ? 20000 : 2000);
    std::vector<DayRecord> batch;
    batch.reserve(size_t(batchSize));
    // However the run ends, what its rewrites left behind is tidied once the last batch is in.
    const auto tidy = qScopeGuard([&writer]() { writer.finish(); });

    // Writes the pending rows; a failure asks to try the batch again, and giving up cancels the run.
    const auto flush = [&]() {
        while (!batch.empty()) {
            QString why;
            if (writer.write(batch, why)) {
                m_counters.rowsWritten += qint64(batch.size());
                batch.clear();
                return true;
            }
            if (!m_prompter.askRetry(QStringLiteral("Error: ") + storage::EngineError::describe(why),
                                     core::Prompter::Icon::Warning))
                return false;
        }
        return true;
    };

    const int days = m_sel.dayCount();
    const QString total = QString::number(m_counters.employeeCount);
    EmployeeChunk chunk;
    QString after;
    DayRecord record;
    bool more = true;
    while (more) {
        for (;;) {
            const bool read = prefetch && prefetch->has(after) ? prefetch->take(chunk, error)
                                                               : loader.next(db, after, chunk, error);
            if (read)
                break;
            if (!m_prompter.askRetry(QStringLiteral("Error: ") + storage::EngineError::describe(error),
                                     core::Prompter::Icon::Error)) {
                flush();
                recordRun(m_sel, m_counters, QStringLiteral("fallido"));
                return core::RunOutcome::Failed;
            }
        }
        if (chunk.employees.empty())
            break;
        after = chunk.employees.back().ID;
        more = int(chunk.employees.size()) == m_chunkSize;
        if (more && prefetch)
            prefetch->start(after);

        for (size_t e = 0; e < chunk.employees.size(); ++e) {
            const Employee& employee = chunk.employees[e];
            ++m_counters.employeesStarted;
            notify();
            job.progress(m_counters.daysProcessed, m_counters.dayTotal, actionCaption());
            if (!chunk.readErrors[e].isEmpty()) {
                record.reset(employee.ID, m_sel.firstDate);
                record.pending = {3, QStringLiteral("Lectura del Empleado"), chunk.readErrors[e]};
                m_log.process(record);
                m_counters.daysProcessed += days;
                notify();
                continue;
            }
            DayInputs in;
            in.employee = &employee;
            in.schedules = &m_schedules;
            in.holidays = &m_holidays;
            in.permits = chunk.permitsOf(e);
            // Each day is given only its own punches and the next day's, found by walking forward
            // with the dates: a search through the employee's whole period every day costs more
            // than the rest of the day's analysis.
            const std::span<const Punch> punches = chunk.punchesOf(e);
            size_t first = 0;
            size_t last = 0;
            for (QDate date = m_sel.firstDate; date <= m_sel.lastDate; date = date.addDays(1)) {
                if (job.cancelConfirmed(cancelQuestion())) {
                    flush();
                    recordRun(m_sel, m_counters, QStringLiteral("cancelado"));
                    return core::RunOutcome::Cancelled;
                }
                in.date = date;
                const QDate next = date.addDays(1);
                while (first < punches.size() && punches[first].date < date)
                    ++first;
                last = std::max(last, first);
                while (last < punches.size() && punches[last].date <= next)
                    ++last;
                in.punches = punches.subspan(first, last - first);
                const int before = m_log.count(1) + m_log.count(2) + m_log.count(3);
                if (analyzeDay(m_analysis, in, record, m_log)) {
                    applyDecimalCorrections(record, m_analysis.decimalPrecision);
                    // Moved, not copied: the record takes back only what the next day reuses (the
                    // buffer of punches taken and the last step's label).
                    batch.push_back(std::move(record));
                    std::swap(record.Events, batch.back().Events);
                    record.pending = std::move(batch.back().pending);
                    if (int(batch.size()) >= batchSize && !flush()) {
                        recordRun(m_sel, m_counters, QStringLiteral("cancelado"));
                        return core::RunOutcome::Cancelled;
                    }
                }
                if (m_log.count(1) + m_log.count(2) + m_log.count(3) != before)
                    notify();
                ++m_counters.daysProcessed;
            }
        }
    }
    if (!flush()) {
        recordRun(m_sel, m_counters, QStringLiteral("cancelado"));
        return core::RunOutcome::Cancelled;
    }
    // Back to the connection's own durability before the commits that mark the run complete.
    writer.finish();
    m_finished = true;
    recordRun(m_sel, m_counters, QStringLiteral("completo"));
    AnalysisMarks::finished(m_sel, mark, m_prompter);
    job.progress(m_counters.dayTotal, m_counters.dayTotal, actionCaption());
    notify();
    return core::RunOutcome::Completed;
}

} // namespace marcora::analysis
