/*
 * Runs one job at a time on a worker thread while the runner's thread keeps its event loop. start
 * hands the work a ForwardingPrompter and a Context, both of which send anything touching the
 * window back to the runner's thread: progress queued, messages and questions blocking. The worker
 * then posts workerEnded, which joins the thread and emits finished with the work's result. run
 * wraps start in a local event loop for callers that want the result directly, and a process-wide
 * counter tells whether any runner is busy.
 */
#include "jobrunner.h"

#include "storage/database.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QMutex>
#include <QMutexLocker>

namespace marcora::ui {

class JobRunner::Context : public core::JobContext
{
public:
    explicit Context(JobRunner* owner) : m_owner(owner) {}

    void progress(qint64 done, qint64 total, const QString& text) override
    {
        // Counter updates are thinned out so the window's queue never floods; any other text
        // (cancelling, finishing) always gets through.
        if (m_owner->thinnable && m_owner->thinnable(text) && m_clock.isValid() &&
            m_clock.elapsed() < m_owner->thinInterval && done < total)
            return;
        m_clock.start();
        // When set, this hook replaces the posted signal and runs on the worker thread itself.
        if (m_owner->workerUpdate) {
            m_owner->workerUpdate();
            return;
        }
        JobRunner* owner = m_owner;
        // Queued with copies of the values, so progress is emitted on the runner's thread.
        owner->post([owner, done, total, text]() { emit owner->progress(done, total, text); });
    }

    void log(const QString& line) override
    {
        // The worker appends while the runner's thread may be taking the lines.
        QMutexLocker lock(&m_logMutex);
        m_log.append(line);
    }

    bool confirmCancel(const QString& question) override
    {
        bool yes = false;
        JobRunner* owner = m_owner;
        // Blocks the worker until the question is answered on the runner's thread, which keeps the
        // captured references valid; a blocking queued call made from the runner's own thread
        // would deadlock.
        QMetaObject::invokeMethod(
            owner,
            [owner, &question, &yes]() {
                if (owner->beforeQuestion)
                    owner->beforeQuestion();
                yes = owner->m_prompter.askYesNo(question, core::Prompter::Icon::Question);
                // afterQuestion runs only when the user declined to cancel, so the job goes on.
                if (!yes && owner->afterQuestion)
                    owner->afterQuestion();
            },
            Qt::BlockingQueuedConnection);
        return yes;
    }

    QStringList takeLog()
    {
        QStringList lines;
        QMutexLocker lock(&m_logMutex);
        // Swapping under the lock hands over the lines and empties the log in one step.
        lines.swap(m_log);
        return lines;
    }

private:
    JobRunner* m_owner;
    QElapsedTimer m_clock;
    QMutex m_logMutex;
    QStringList m_log;
};

class JobRunner::ForwardingPrompter : public core::Prompter
{
public:
    // Records the constructing thread, taken as the runner's, so that calls made there run
    // directly.
    explicit ForwardingPrompter(JobRunner* owner) : m_owner(owner), m_ownerThread(std::this_thread::get_id())
    {
    }

    void info(const QString& text) override
    {
        call([&](core::Prompter& p) { p.info(text); });
    }
    void warning(const QString& text) override
    {
        call([&](core::Prompter& p) { p.warning(text); });
    }
    void error(const QString& text) override
    {
        call([&](core::Prompter& p) { p.error(text); });
    }
    bool askYesNo(const QString& text, Icon icon) override
    {
        bool r = false;
        // Questions pass false, so beforeMessage runs only before info, warning and error.
        call([&](core::Prompter& p) { r = p.askYesNo(text, icon); }, false);
        return r;
    }
    bool askRetry(const QString& text, Icon icon) override
    {
        bool r = false;
        call([&](core::Prompter& p) { r = p.askRetry(text, icon); }, false);
        return r;
    }
    bool askYesNoDefaultNo(const QString& text, Icon icon) override
    {
        bool r = false;
        call([&](core::Prompter& p) { r = p.askYesNoDefaultNo(text, icon); }, false);
        return r;
    }
    Answer askYesNoCancel(const QString& text, Icon icon) override
    {
        Answer r = Answer::Cancel;
        call([&](core::Prompter& p) { r = p.askYesNoCancel(text, icon); }, false);
        return r;
    }

private:
    void call(const std::function<void(core::Prompter&)>& f, bool isMessage = true)
    {
        JobRunner* owner = m_owner;
        const auto onWindow = [owner, &f, isMessage]() {
            if (isMessage && owner->beforeMessage)
                owner->beforeMessage();
            f(owner->m_prompter);
        };
        // On the runner's own thread the call is made directly, because a blocking queued call
        // there would wait on itself.
        if (std::this_thread::get_id() == m_ownerThread)
            onWindow();
        else
            QMetaObject::invokeMethod(owner, onWindow, Qt::BlockingQueuedConnection);
    }

    JobRunner* m_owner;
    std::thread::id m_ownerThread;
};

namespace {
// Counts, over all runners, the jobs that have started and whose end has not yet been handled.
std::atomic<int> g_running{0};
} // namespace

bool JobRunner::anyRunning()
{
    return g_running.load() > 0;
}

JobRunner::JobRunner(core::Prompter& prompter, QObject* parent)
    : QObject(parent), m_prompter(prompter), m_forwarder(std::make_unique<ForwardingPrompter>(this)),
      m_context(std::make_unique<Context>(this))
{
}

JobRunner::~JobRunner()
{
    if (m_worker.joinable()) {
        // Destroying the runner mid-job asks the work to stop and waits for its thread.
        m_context->requestCancel();
        m_worker.join();
    }
    // workerEnded never ran for this job, so the count is lowered here.
    if (m_running) // its end was still queued
        --g_running;
}

core::Prompter& JobRunner::prompter()
{
    return *m_forwarder;
}

void JobRunner::start(Work work)
{
    if (m_running)
        return;
    // Assigning to a still joinable std::thread would terminate the program, so any earlier worker
    // is joined first.
    joinWorker();
    m_running = true;
    ++g_running;
    (void)m_context->takeLog();
    m_worker = std::thread([this, work = std::move(work)]() {
        {
            // The inner block ends the connection before workerEnded is posted.
            const storage::ThreadConnection connection; // the worker's own, closed at the end
            m_result = work(*m_forwarder, *m_context);
        }
        // Queued, so workerEnded and finished run on the runner's thread.
        QMetaObject::invokeMethod(this, &JobRunner::workerEnded, Qt::QueuedConnection);
    });
}

int JobRunner::run(Work work)
{
    // A busy runner starts nothing and answers -1.
    if (m_running)
        return -1;
    QEventLoop loop;
    int result = -1;
    const QMetaObject::Connection ended = connect(this, &JobRunner::finished, &loop, [&](int r) {
        result = r;
        loop.quit();
    });
    start(std::move(work));
    // Returns once finished arrives; meanwhile the loop handles the worker's progress and
    // questions.
    loop.exec();
    disconnect(ended);
    return result;
}

void JobRunner::workerEnded()
{
    joinWorker();
    m_running = false;
    --g_running;
    // A cancel request made before start still counts, since start does not clear it; clearing
    // here readies the next job.
    m_context->clearCancel();
    // Emitted after the state is reset, so a slot may start the next job at once.
    emit finished(m_result);
}

void JobRunner::joinWorker()
{
    if (m_worker.joinable())
        m_worker.join();
}

void JobRunner::requestCancel()
{
    // A request made before the job starts (a click just after the window opened) counts too.
    m_context->requestCancel();
}

void JobRunner::post(std::function<void()> f)
{
    QMetaObject::invokeMethod(this, std::move(f), Qt::QueuedConnection);
}

QStringList JobRunner::takeLog()
{
    return m_context->takeLog();
}

} // namespace marcora::ui
