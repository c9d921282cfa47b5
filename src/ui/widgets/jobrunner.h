#pragma once

#include "core/job.h"
#include "core/prompter.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <atomic>
#include <functional>
#include <memory>
#include <thread>

namespace marcora::ui {

// How a window runs a long job (import, analysis, export, backup, maintenance…): the job goes on a
// worker thread with its own database connection, so the window keeps painting and answering
// "Cancelar". What the job asks or tells goes through prompter(), whose calls wait for the user's
// answer on the window's thread; progress is queued to the window; the result arrives there with
// finished().
class JobRunner : public QObject
{
    Q_OBJECT
public:
    // What the job does; its int result reaches finished() (by convention a core::RunOutcome).
    using Work = std::function<int(core::Prompter& prompter, core::JobContext& job)>;

    explicit JobRunner(core::Prompter& prompter, QObject* parent = nullptr);
    // Waits for a job still running (after asking it to cancel): windows refuse to close while
    // one runs, so this only waits for its end.
    ~JobRunner() override;

    // The prompter a job talks to. From the worker its calls are carried to the window's thread
    // and wait there for the answer; from the window's thread (a run's preparation) they go
    // straight through.
    core::Prompter& prompter();

    // Starts the job; ignored while one is running.
    void start(Work work);
    // Starts the job and waits for its result in a local event loop: the window stays
    // responsive meanwhile, so it must refuse to close while isRunning().
    int run(Work work);
    // Asks the running job, or the next one to start, to cancel; the job asks its question and
    // decides.
    void requestCancel();
    bool isRunning() const { return m_running; }
    // Whether any window's job is still running: the program does not end under one, since
    // ending would unwind the window's wait while its worker still holds the window's data.
    static bool anyRunning();

    // Queues `f` to run on the window's thread; callable from any thread.
    void post(std::function<void()> f);
    // The log lines the job wrote since the last call. A window empties them on a timer, so a
    // chatty job never floods its event queue.
    QStringList takeLog();

    // Updates closer together than this (ms) are dropped when `thinnable` says their text may
    // be (a running counter); the one that ends a count always gets through. Without
    // `thinnable` every update is forwarded.
    int thinInterval = 50;
    std::function<bool(const QString& text)> thinnable;
    // When set, called on the worker thread for every update that passes the thinning, in place
    // of the progress() signal: for a window whose display copies the job's own state, which is
    // only safe to read from the worker while it runs.
    std::function<void()> workerUpdate;

    // Called on the window's thread around the cancel question and before a message is shown
    // (a window can hide itself before the closing summary).
    std::function<void()> beforeQuestion;
    std::function<void()> afterQuestion;
    std::function<void()> beforeMessage;

signals:
    void progress(qint64 done, qint64 total, const QString& text);
    void finished(int result);

private:
    class Context;
    class ForwardingPrompter;

    void workerEnded();
    void joinWorker();

    core::Prompter& m_prompter;
    std::unique_ptr<ForwardingPrompter> m_forwarder;
    std::unique_ptr<Context> m_context;
    std::thread m_worker;
    bool m_running = false;
    std::atomic<int> m_result{0};
};

} // namespace marcora::ui
