#pragma once

#include "analysisselection.h"
#include "dayinputs.h"

#include "storage/bulk/punchreader.h"

#include <QSqlDatabase>
#include <QString>
#include <condition_variable>
#include <mutex>
#include <span>
#include <thread>
#include <vector>

namespace marcora::analysis {

// A slice of the selected employees, in card order, with their permits that touch the date range
// and their punches from the first date to the day after the last, ordered by date and time.
struct EmployeeChunk
{
    std::vector<Employee> employees;
    std::vector<QString> readErrors; // per employee; not empty when its row could not be read
    std::vector<Permit> permits;
    std::vector<int> permitStart; // employees.size() + 1 offsets into permits
    std::vector<Punch> punches;
    std::vector<int> punchStart; // employees.size() + 1 offsets into punches

    void clear();
    std::span<const Permit> permitsOf(size_t i) const
    {
        return std::span<const Permit>(permits).subspan(size_t(permitStart[i]),
                                                        size_t(permitStart[i + 1] - permitStart[i]));
    }
    std::span<const Punch> punchesOf(size_t i) const
    {
        return std::span<const Punch>(punches).subspan(size_t(punchStart[i]),
                                                       size_t(punchStart[i + 1] - punchStart[i]));
    }
};

// Reads the selection a slice at a time so that a run's memory does not grow with the number of
// employees. The punches are read by storage's bulk reader, through each engine's own interface.
class RunChunkLoader
{
public:
    RunChunkLoader(const AnalysisSelection& selection, int chunkSize, bool allowNative = true);
    RunChunkLoader(const RunChunkLoader&) = delete;
    RunChunkLoader& operator=(const RunChunkLoader&) = delete;

    // The employees whose card follows `after` (empty: from the first). An empty chunk ends the run.
    bool next(QSqlDatabase& db, const QString& after, EmployeeChunk& chunk, QString& error);

    // Number of selected employees.
    static bool count(QSqlDatabase& db, const AnalysisSelection& selection, int& count, QString& error);

private:
    bool loadEmployees(QSqlDatabase& db, const QString& after, EmployeeChunk& chunk, QString& error);
    bool loadPermits(QSqlDatabase& db, EmployeeChunk& chunk, QString& error);
    bool loadPunches(QSqlDatabase& db, EmployeeChunk& chunk, QString& error);

    AnalysisSelection m_sel;
    int m_chunkSize;
    storage::bulk::PunchReader m_punches;
};

// Reads the slice that follows while the run analyses and writes the current one, on a thread of
// its own with its own connection: reading the punches is about a fifth of a run, and this way it
// takes the other core instead of the run's time. Only where the engine lets one connection read
// while another writes (Database::readsWhileWriting).
class ChunkPrefetch
{
public:
    ChunkPrefetch(const AnalysisSelection& selection, int chunkSize, bool allowNative = true);
    // Waits for a read under way; the thread's connection is closed with it.
    ~ChunkPrefetch();
    ChunkPrefetch(const ChunkPrefetch&) = delete;
    ChunkPrefetch& operator=(const ChunkPrefetch&) = delete;

    // Starts reading the employees whose card follows `after`.
    void start(const QString& after);
    // Whether the slice after `after` is the one started last and not taken yet.
    bool has(const QString& after) const;
    // Waits for the slice started last and hands it over in `chunk` (whose old contents the
    // thread reuses). False with the engine's message when the read failed; the slice is then
    // no longer held, and reading it again is the caller's.
    bool take(EmployeeChunk& chunk, QString& error);

private:
    void loop();

    const AnalysisSelection m_sel;
    const int m_chunkSize;
    const bool m_native;
    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    enum class State { Idle, Asked, Reading, Ready } m_state = State::Idle;
    bool m_stop = false;
    QString m_after;
    EmployeeChunk m_chunk;
    bool m_ok = false;
    QString m_error;
    std::thread m_thread;
};

} // namespace marcora::analysis
