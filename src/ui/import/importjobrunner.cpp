/*
 * Carries an import run onto a worker thread and carries its requests back. start() builds a fresh
 * Job and a QThread whose body opens the worker's own database connection, wraps the window's
 * Prompter in a ForwardingPrompter and stores the Work's int in m_result, which finished() later
 * hands to the window. Progress is queued without waiting, while the cancel question and every
 * message block the worker until the window's thread has answered.
 */
#include "importjobrunner.h"

#include "storage/database.h"

#include <QElapsedTimer>
#include <QThread>

namespace marcora::ui {

class ImportJobRunner::Job : public core::JobContext
{
public:
    explicit Job(ImportJobRunner* owner) : m_owner(owner) {}

    void progress(qint64 done, qint64 total, const QString& text) override
    {
        // Counter updates are thinned out so the window's queue never floods; any other text
        // (cancelling, finishing) always gets through.
        const bool counters = text.startsWith(QLatin1String("Registros Procesados"));
        // A line is dropped only when all three hold: it is a counters line, under 50 ms have
        // passed since the last one sent, and it is not the last count. For example, 120 of 500 at
        // 30 ms is skipped, but 500 of 500 always goes out.
        if (counters && m_clock.isValid() && m_clock.elapsed() < 50 && done < total)
            return;
        m_clock.start();
        ImportJobRunner* owner = m_owner;
        QMetaObject::invokeMethod(
            owner, [owner, done, total, text]() { emit owner->progress(done, total, text); },
            Qt::QueuedConnection);
    }

    bool confirmCancel(const QString& question) override
    {
        bool yes = false;
        ImportJobRunner* owner = m_owner;
        // The call blocks, so the worker waits until the question is answered on the runner's
        // thread, which keeps question and yes, captured by reference, alive meanwhile.
        QMetaObject::invokeMethod(
            owner,
            [owner, &question, &yes]() {
                if (owner->beforeQuestion)
                    owner->beforeQuestion();
                yes = owner->m_prompter.askYesNo(question, core::Prompter::Icon::Question);
                // afterQuestion is called only when the answer is no.
                if (!yes && owner->afterQuestion)
                    owner->afterQuestion();
            },
            Qt::BlockingQueuedConnection);
        return yes;
    }

private:
    ImportJobRunner* m_owner;
    QElapsedTimer m_clock;
};

class ImportJobRunner::ForwardingPrompter : public core::Prompter
{
public:
    explicit ForwardingPrompter(ImportJobRunner* owner) : m_owner(owner) {}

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
        call([&](core::Prompter& p) { r = p.askYesNo(text, icon); }, false);
        return r;
    }
    bool askRetry(const QString& text, Icon icon) override
    {
        bool r = false;
        call([&](core::Prompter& p) { r = p.askRetry(text, icon); }, false);
        return r;
    }

private:
    // Runs f on the runner's thread and blocks the worker until it returns, so f and the result it
    // fills may be captured by reference; askYesNo and askRetry pass false, so beforeMessage
    // precedes only info, warning and error.
    void call(const std::function<void(core::Prompter&)>& f, bool isMessage = true)
    {
        ImportJobRunner* owner = m_owner;
        QMetaObject::invokeMethod(
            owner,
            [owner, &f, isMessage]() {
                if (isMessage && owner->beforeMessage)
                    owner->beforeMessage();
                f(owner->m_prompter);
            },
            Qt::BlockingQueuedConnection);
    }

    ImportJobRunner* m_owner;
};

ImportJobRunner::ImportJobRunner(core::Prompter& prompter, QObject* parent)
    : QObject(parent), m_prompter(prompter)
{
}

ImportJobRunner::~ImportJobRunner()
{
    if (m_thread) {
        // The windows refuse to close while a run is going, so this only waits for the end.
        if (m_job)
            m_job->requestCancel();
        // Waits for the worker so neither the thread nor the Job is deleted while it still runs.
        m_thread->wait();
        delete m_thread;
    }
    delete m_job;
}

void ImportJobRunner::start(Work work)
{
    if (m_running)
        return;
    m_running = true;
    // The previous run's Job lives until the next start or the destructor.
    delete m_job;
    m_job = new Job(this);
    Job* job = m_job;
    m_thread = QThread::create([this, job, work = std::move(work)]() {
        const storage::ThreadConnection connection; // the worker's own connection, closed at the end
        ForwardingPrompter prompter(this);
        // m_result is atomic because it is written here on the worker and read on the runner's
        // thread once the thread has finished.
        m_result = work(prompter, *job);
    });
    connect(m_thread, &QThread::finished, this, [this]() {
        // Cleared before finished is emitted, so a slot may start another run at once.
        m_running = false;
        emit finished(m_result);
    });
    m_thread->start();
}

void ImportJobRunner::requestCancel()
{
    // Outside a run the request is ignored.
    if (m_job && m_running)
        m_job->requestCancel();
}

} // namespace marcora::ui
