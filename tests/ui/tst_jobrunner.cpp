/*
 * Tests JobRunner, which runs a job function on a worker thread while every prompter question the
 * job asks is answered on the window's thread. It also checks that a cancel request reaches the
 * job, that progress updates are thinned, and that log lines are collected. ThreadCheckingPrompter
 * wraps the scripted prompter and remembers whether any call came from a thread other than the one
 * that built it. run blocks and returns the job's result; start returns at once and reports the
 * result through the finished signal.
 */
#include "support/scriptedprompter.h"
#include "ui/widgets/jobrunner.h"

#include <QSignalSpy>
#include <QTest>
#include <atomic>
#include <chrono>
#include <thread>

using namespace marcora;
using test::ScriptedPrompter;

namespace {

// Records the thread each answer is given on: the window's thread must give them all.
class ThreadCheckingPrompter : public ScriptedPrompter
{
public:
    // Captured when the prompter is constructed; every test builds it on the test's own thread,
    // which is the window's thread.
    std::thread::id window = std::this_thread::get_id();
    // Sticky: once any call comes from another thread it stays true for the rest of the test.
    bool offThread = false;

    void info(const QString& t) override
    {
        check();
        ScriptedPrompter::info(t);
    }
    bool askYesNo(const QString& t, Icon icon) override
    {
        check();
        return ScriptedPrompter::askYesNo(t, icon);
    }
    bool askYesNoDefaultNo(const QString& t, Icon icon) override
    {
        check();
        return ScriptedPrompter::askYesNoDefaultNo(t, icon);
    }
    Answer askYesNoCancel(const QString& t, Icon icon) override
    {
        check();
        return ScriptedPrompter::askYesNoCancel(t, icon);
    }

private:
    // Called first by each of the four overrides before it delegates to the scripted answer, so a
    // question answered from the worker cannot go unnoticed.
    void check()
    {
        if (std::this_thread::get_id() != window)
            offThread = true;
    }
};

} // namespace

class TestJobRunner : public QObject
{
    Q_OBJECT
private slots:
    void questionsAreAnsweredOnTheWindowThread()
    {
        ThreadCheckingPrompter prompter;
        // The yes/no answers are consumed in order: askYesNo gets true and askYesNoDefaultNo gets
        // false. askYesNoCancel draws from choices instead and gets No.
        prompter.answers = {true, false};
        prompter.choices = {core::Prompter::Answer::No};
        ui::JobRunner runner(prompter);
        std::thread::id worker;
        const int result = runner.run([&](core::Prompter& p, core::JobContext&) {
            worker = std::this_thread::get_id();
            int r = 0;
            r += p.askYesNo(QStringLiteral("¿Uno?")) ? 1 : 0;
            r += p.askYesNoDefaultNo(QStringLiteral("¿Dos?")) ? 10 : 0;
            r += p.askYesNoCancel(QStringLiteral("¿Tres?")) == core::Prompter::Answer::No ? 100 : 0;
            p.info(QStringLiteral("Listo."));
            return r;
        });
        // The job adds 1 for the first yes, 0 for the default-no question answered false, and 100
        // for No, giving 101.
        QCOMPARE(result, 101);
        // Proves that the job body really ran off the test thread, while the next check proves
        // that its questions did not.
        QVERIFY(worker != prompter.window);
        QVERIFY(!prompter.offThread);
        QCOMPARE(prompter.texts(), (QStringList{"¿Uno?", "¿Dos?", "¿Tres?", "Listo."}));
        // The second entry records that it was asked with No as the default.
        QVERIFY(prompter.entries.at(1).defaultNo);
        QVERIFY(!runner.isRunning());
    }

    void cancelAskedBeforeTheStartCountsOnce()
    {
        // A click on "Cancelar" before the job started still reaches it, with its question; the
        // next job starts clean.
        ThreadCheckingPrompter prompter;
        prompter.answers = {true};
        ui::JobRunner runner(prompter);
        // The cancel is requested before any job exists, so the runner must keep it pending until
        // the next run.
        runner.requestCancel();
        const auto job = [](core::Prompter&, core::JobContext& job) {
            return job.cancelConfirmed(QStringLiteral("¿Cancelar?")) ? 1 : 0;
        };
        // The pending cancel makes cancelConfirmed ask its question, and the scripted true turns
        // that into 1.
        QCOMPARE(runner.run(job), 1);
        QCOMPARE(prompter.texts(), QStringList{"¿Cancelar?"});
        QVERIFY(!prompter.offThread);
        // The second run returns 0 and asks nothing, so the pending cancel was used up by the
        // first run.
        QCOMPARE(runner.run(job), 0);
        QCOMPARE(prompter.texts().size(), 1);
    }

    void progressIsThinnedButKeepsTheEnd()
    {
        ScriptedPrompter prompter;
        ui::JobRunner runner(prompter);
        // With an interval this long, the five "Registros" updates collapse to the first and the
        // last. "Cerrando" is not thinnable and always passes, giving the three entries expected
        // below.
        runner.thinInterval = 60000;
        runner.thinnable = [](const QString& text) { return text.startsWith(QLatin1String("Registros")); };
        QList<QString> seen;
        connect(&runner, &ui::JobRunner::progress, &runner,
                [&](qint64 done, qint64 total, const QString& text) {
                    seen << QStringLiteral("%1/%2 %3").arg(done).arg(total).arg(text);
                });
        // run blocks until the job ends, so every progress signal has been delivered when the
        // comparison runs.
        runner.run([](core::Prompter&, core::JobContext& job) {
            for (int i = 1; i <= 5; ++i)
                job.progress(i, 5, QStringLiteral("Registros"));
            job.progress(5, 5, QStringLiteral("Cerrando"));
            job.log(QStringLiteral("una"));
            job.log(QStringLiteral("dos"));
            return 0;
        });
        QCOMPARE(seen, (QList<QString>{"1/5 Registros", "5/5 Registros", "5/5 Cerrando"}));
        QCOMPARE(runner.takeLog(), (QStringList{"una", "dos"}));
        // takeLog hands over the collected lines in order and empties the store, so a second call
        // returns nothing.
        QVERIFY(runner.takeLog().isEmpty());
    }

    void cancelReachesARunningJob()
    {
        // The window keeps its events flowing while the job runs: "Cancelar" gets through and the
        // job's question is answered there.
        ThreadCheckingPrompter prompter;
        prompter.answers = {true};
        ui::JobRunner runner(prompter);
        QSignalSpy ended(&runner, &ui::JobRunner::finished);
        std::atomic<bool> started{false};
        // start returns while the job is still running, which is why the checks that follow poll
        // with QTRY.
        runner.start([&](core::Prompter&, core::JobContext& job) {
            started = true;
            // The loop polls cancelConfirmed; the single recorded question shows it asks nothing
            // until a cancel is requested.
            while (!job.cancelConfirmed(QStringLiteral("¿Cancelar?")))
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            return 7;
        });
        QVERIFY(runner.isRunning());
        // QTRY_VERIFY keeps processing events while it waits, which the runner needs in order to
        // answer the job's question.
        QTRY_VERIFY(started.load());
        runner.requestCancel();
        QTRY_COMPARE(ended.size(), 1);
        // finished carries the job's return value as its first argument.
        QCOMPARE(ended.at(0).at(0).toInt(), 7);
        QCOMPARE(prompter.texts(), QStringList{"¿Cancelar?"});
        QVERIFY(!prompter.offThread);
        QVERIFY(!runner.isRunning());
    }
};

QTEST_MAIN(TestJobRunner)
#include "tst_jobrunner.moc"
