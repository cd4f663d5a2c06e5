// The text a stop shows, read from the thread tables of a session's
// processes as the scripted back end's "threads" answers fill them: a GPU
// kernel's thread (unique id 100, display id 1) and a CPU thread (unique id
// 101, display id 2) on each rank.
#include "debugger/logbook/logstop.h"

#include "common/protocol/gputhreadidx.h"
#include "debugger/responses/gputhreadsresponse.h"
#include "debugger/session/tests/recordinglistener.h"
#include "debugger/session/tests/sessionfixture.h"
#include "debugger/session/vmaster.h"
#include "debugger/session/vprocess.h"

#include <QtTest>

#include <memory>

using ScriptedThread = ScriptedBackend::ScriptedThread;

class TestLogStop : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void targetText_data();
    void targetText();
    void threadNameIsKept();
    void nodeNotes_data();
    void nodeNotes();

private:
    RecordingListener mListener;
    // Rebuilt by init() for each test function and data row, so thread data cleared by one test is
    // back for the next.
    std::unique_ptr<SessionFixture> mFixture;
};

void TestLogStop::init()
{
    VProcess::setVProcessListener(&mListener);
    mFixture = std::make_unique<SessionFixture>(3);
    ScriptedThread kernel;
    kernel.stack = QStringLiteral("main;vecadd");
    kernel.gpu = true;
    kernel.kernel = QStringLiteral("vecadd");
    ScriptedThread cpu;
    cpu.stack = QStringLiteral("main;solve");
    mFixture->backend.setThreads({kernel, cpu});
    // Thread tables are requested for ranks 0 and 1 alone; the rows below that name one existing
    // thread use these two.
    for (int rank = 0; rank < 2; ++rank) {
        VProcess *process = VProcess::getVProcessByRank(rank);
        process->getThreads();
        // The answer to getThreads() comes in through the event loop, so the table is polled for
        // up to 10 seconds. If it stays null, QVERIFY leaves init() and the test function is not
        // run.
        QVERIFY(QTest::qWaitFor([process] { return process->peekThreads() != nullptr; }, 10000));
    }
    // The kernel thread is current, at GPU thread (1,0,0) of block (0,0,0).
    GpuThreadsResponse *gpu = VProcess::getVProcessByRank(0)->getGpuThreadsForCurrentThread();
    QVERIFY(gpu);
    // The block's three coordinates come first, then the thread's. This is set on rank 0, which is
    // why the GPU row of targetText_data() uses rank 0.
    gpu->setCurrent(GpuThreadIdx(0, 0, 0, 1, 0, 0));
}

void TestLogStop::cleanup()
{
    // The listener is detached before anything is torn down, so the steps below run without it.
    // The fixture goes next, ahead of the processes and the master.
    VProcess::setVProcessListener(nullptr);
    mFixture.reset();
    VProcess::destroy();
    VMaster::destroy();
}

void TestLogStop::targetText_data()
{
    QTest::addColumn<QString>("ranks");
    QTest::addColumn<int>("thread");
    QTest::addColumn<QString>("text");
    QTest::newRow("no thread") << "0" << -1 << "Process stopped";
    // Thread 101 exists, but with more than one rank the text speaks of the process and the thread
    // id has no effect.
    QTest::newRow("three ranks") << "0-2" << 101 << "Process stopped";
    QTest::newRow("cpu thread") << "0" << 101 << "Thread 2 stopped";
    QTest::newRow("gpu thread") << "0" << 100 << "Kernel 1 Thread <<<(0,0,0),(1,0,0)>>> stopped";
    // A thread id that can't be looked up still gives "Thread", without a number; the next row
    // gets the same when the process itself is unknown.
    QTest::newRow("thread the process lacks") << "1" << 555 << "Thread stopped";
    QTest::newRow("unknown process") << "7" << 101 << "Thread stopped";
    QTest::newRow("no ranks") << "" << 101 << "Process stopped";
}

void TestLogStop::targetText()
{
    QFETCH(QString, ranks);
    QFETCH(int, thread);
    QFETCH(QString, text);
    // The fetched QString named ranks hides the helper function of that name, hence the leading
    // "::".
    LogStop stop(QStringLiteral("<what> stopped"), ::ranks(ranks));
    stop.setThreadUniqueId(thread);
    QCOMPARE(stop.updateTargetText(), text);
    QCOMPARE(stop.text(), text);
    // The template keeps its placeholder after the update, so the target can be worked out again
    // later.
    QCOMPARE(stop.messageTemplate(), QStringLiteral("<what> stopped"));
}

// Once known the name stays, even when the thread tables change.
void TestLogStop::threadNameIsKept()
{
    LogStop stop(QStringLiteral("<what> hit"), ranks("1"));
    stop.setThreadUniqueId(101);
    QCOMPARE(stop.updateTargetText(), QStringLiteral("Thread 2 hit"));
    QCOMPARE(stop.threadName(), QStringLiteral("Thread 2"));
    VProcess::getVProcessByRank(1)->clearThreadData();
    QCOMPARE(stop.updateTargetText(), QStringLiteral("Thread 2 hit"));
    // A new stop with the same rank and thread id shows that the table really is gone: it gets
    // plain "Thread", while the first stop still says "Thread 2" from its kept name.
    LogStop fresh(QStringLiteral("<what> hit"), ranks("1"));
    fresh.setThreadUniqueId(101);
    QCOMPARE(fresh.updateTargetText(), QStringLiteral("Thread hit"));
}

void TestLogStop::nodeNotes_data()
{
    QTest::addColumn<QString>("ranks");
    QTest::addColumn<QString>("reason");
    QTest::addColumn<QString>("text");
    QTest::newRow("one rank") << "1" << "over node memory threshold limit"
                              << "Process out of memory\n\nNode: node1 (process 1)";
    // With several ranks the note names the host of the lowest, here rank 1, and calls it an
    // exemplar.
    QTest::newRow("two ranks, the lowest's host") << "1-2" << "over node memory threshold limit"
                                                  << "Process out of memory\n\nExemplar node: node1 (process 1)";
    // The node note depends on the reason text: a different memory error leaves the first line
    // alone, and so does a rank without a process to take the host from.
    QTest::newRow("another memory error") << "1" << "buffer overflow" << "Process out of memory";
    QTest::newRow("unknown process") << "9" << "over node memory threshold limit"
                                     << "Process out of memory";
}

void TestLogStop::nodeNotes()
{
    QFETCH(QString, ranks);
    QFETCH(QString, reason);
    QFETCH(QString, text);
    LogStop stop(QStringLiteral("<what> out of memory"), ::ranks(ranks));
    stop.setStopReason(LogStop::MemoryError);
    stop.setMemoryErrorReason(reason);
    QCOMPARE(stop.updateTargetText(), text);
}

QTEST_GUILESS_MAIN(TestLogStop)
#include "tst_logstop.moc"
