#pragma once

#include <QString>
#include <atomic>
#include <functional>

namespace marcora::core {

// The contract between a long run (import, analysis, export) and whoever shows it.
// The run reports progress and polls `cancelRequested()` between lines, employees or days;
// when it sees a request it asks `confirmCancel()` (the question of its own window) and either
// stops, rolling back, or carries on.
class JobContext
{
public:
    virtual ~JobContext() = default;

    // done of total units; `text` is the run's counters line or current item.
    virtual void progress(qint64 done, qint64 total, const QString& text) = 0;
    // A line for the run's log (analysis messages and the like).
    virtual void log(const QString& line) { (void)line; }
    virtual bool cancelRequested() const { return m_cancel.load(std::memory_order_relaxed); }
    // Asked when a cancel request is seen; true confirms it.
    virtual bool confirmCancel(const QString& question) = 0;
    void requestCancel() { m_cancel.store(true, std::memory_order_relaxed); }
    void clearCancel() { m_cancel.store(false, std::memory_order_relaxed); }
    // What a run polls between units: true when a cancel request was seen and confirmed; a
    // request the user declines is cleared and the run carries on.
    bool cancelConfirmed(const QString& question)
    {
        if (!cancelRequested())
            return false;
        if (confirmCancel(question))
            return true;
        clearCancel();
        return false;
    }

private:
    std::atomic<bool> m_cancel{false};
};

// The one note shown when the user stopped a run that keeps nothing of what it did.
inline QString cancelledNote()
{
    return QStringLiteral("Cancelado: no se guardó nada.");
}

// A context that ignores progress and never cancels (tests, nested runs).
class NullJobContext : public JobContext
{
public:
    void progress(qint64, qint64, const QString&) override {}
    bool confirmCancel(const QString&) override { return true; }
};

// A context backed by callbacks, for the command line and for tests.
class CallbackJobContext : public JobContext
{
public:
    std::function<void(qint64, qint64, const QString&)> onProgress;
    std::function<void(const QString&)> onLog;
    std::function<bool(const QString&)> onConfirmCancel;

    void progress(qint64 done, qint64 total, const QString& text) override
    {
        if (onProgress)
            onProgress(done, total, text);
    }
    void log(const QString& line) override
    {
        if (onLog)
            onLog(line);
    }
    bool confirmCancel(const QString& q) override { return onConfirmCancel ? onConfirmCancel(q) : true; }
};

} // namespace marcora::core
