#pragma once

#include "core/job.h"
#include "core/prompter.h"

#include <QObject>
#include <QString>
#include <atomic>
#include <functional>

class QThread;

namespace marcora::ui {

// Runs an import on a worker thread with its own database connection, so its window stays
// responsive. What the run asks or tells goes through a Prompter and a JobContext that carry the
// call over to the window's thread: progress is queued, questions and messages wait for the
// answer there.
class ImportJobRunner : public QObject
{
    Q_OBJECT
public:
    using Work = std::function<int(core::Prompter& prompter, core::JobContext& job)>;

    ImportJobRunner(core::Prompter& prompter, QObject* parent = nullptr);
    ~ImportJobRunner() override;

    void start(Work work);
    void requestCancel();
    bool isRunning() const { return m_running; }

    // Called on the window's thread around the cancel question and before a message is shown.
    std::function<void()> beforeQuestion;
    std::function<void()> afterQuestion;
    std::function<void()> beforeMessage;

signals:
    void progress(qint64 done, qint64 total, const QString& text);
    void finished(int result);

private:
    class Job;
    class ForwardingPrompter;

    core::Prompter& m_prompter;
    QThread* m_thread = nullptr;
    Job* m_job = nullptr;
    bool m_running = false;
    std::atomic<int> m_result{0};
};

} // namespace marcora::ui
