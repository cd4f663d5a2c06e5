/*
 * Drives per-rank process objects through thread selection, frame selection and stack matching,
 * then checks both their local state and the commands recorded by a scripted back end. Tests seed
 * cached thread lists with giveThreads, where a string such as "a;b;main" is one thread's stack
 * with frame 0 on the left. A rank without such a list can't be resolved locally, so set-wide
 * calls pass it on to the back end. Processes, listener and groups are reached through static
 * calls, so each test depends on the set-up and teardown around it.
 */
#include "recordinglistener.h"
#include "sessionfixture.h"
#include "stackfixture.h"

#include "debugger/session/vprocessgroup.h"

#include "common/protocol/gputhreadidx.h"
#include "common/utils/position.h"

#include <QtTest>

namespace {

// "set frame 3", "set frame in thread 2 ThreadDebuggerId:5", ...: what
// went out, in order.
QStringList sentLines(const ScriptedBackend &backend)
{
    // Parameters are appended in a fixed order, whatever the command: frame index, thread id,
    // depth, then the target ranks after "@". Others are dropped, so "set thread by stack @2" says
    // nothing about the stack that was sent.
    QStringList lines;
    for (const ScriptedBackend::Sent &sent : backend.sent()) {
        QString line = sent.name;
        if (sent.parameters.contains("frame index"))
            line += " " + sent.parameters.value("frame index").toString();
        if (sent.parameters.contains("thread id"))
            line += " " + sent.parameters.value("thread id").toString();
        if (sent.parameters.contains("depth"))
            line += " " + sent.parameters.value("depth").toString();
        lines << line + " @" + sent.nodes.toString(false);
    }
    return lines;
}

} // namespace

// Thread and frame selection and stack synchronisation over four ranks.
class TestSelection : public QObject
{
    Q_OBJECT
private slots:
    // QtTest runs init and cleanup around each test function and, for syncWarnings, around each
    // data row.
    void init();
    void cleanup();
    void frameAlreadySelected();
    void silentFrameInOtherThread();
    void depthAndFrameByDepth();
    void setThreadCopiesTheFrame();
    void setDepthOverSet();
    void setDepthWithoutStack();
    void addressAndPosition();
    void syncOtherMatchingThread();
    void syncSwitchesToMatchingThread();
    void syncWarnings_data();
    void syncWarnings();
    void syncOverSet();
    void syncFramesFromCurrent();
    void gpuThreadOutsideReady();
    void currentOrFirstReady();

private:
    // Owns the four ranks and the recording back end; rebuilt for each test, so no sent commands
    // carry over.
    std::unique_ptr<SessionFixture> mFixture;
    // Registered by raw pointer. As a member it outlives the fixture, and init resets it by
    // assignment, so its address never changes.
    RecordingListener mListener;
    VProcess *process(int rank) { return VProcess::getVProcessByRank(rank); }
};

void TestSelection::init()
{
    // The listener is registered before the fixture exists, so anything reported while the ranks
    // are set up reaches a fresh recorder.
    mListener = RecordingListener();
    VProcess::setVProcessListener(&mListener);
    mFixture = std::make_unique<SessionFixture>(4);
}

void TestSelection::cleanup()
{
    // Groups go first, while the fixture still exists, and the listener is detached last so that
    // it can still be called during teardown.
    VProcessGroup::destroy();
    mFixture.reset();
    VProcess::setVProcessListener(nullptr);
}

void TestSelection::frameAlreadySelected()
{
    giveThreads(0, {"a;b;main", "c;main"});
    // Moves the frame stored in the stack behind the process's back. The process keeps its own
    // current frame, which therefore still reads 0.
    process(0)->getCurrentStack()->setFrame(2);
    QCOMPARE(process(0)->getCurrentFrame(), 0);
    // The stack already stands on frame 2, so the process just brings its own value up to date and
    // sends nothing. Frame 1 below differs from the stack and does send a command.
    process(0)->setFrameInThread(2, ThreadIndex(0));
    QCOMPARE(process(0)->getCurrentFrame(), 2);
    QVERIFY(mFixture->backend.sent().isEmpty());
    process(0)->setFrame(1);
    QCOMPARE(sentLines(mFixture->backend), QStringList {"set frame 1 @0"});
}

void TestSelection::silentFrameInOtherThread()
{
    giveThreads(0, {"a;main", "a;b;c;d;main"});
    // The third argument makes the change silent: thread 1's stack moves to frame 3 with no
    // command, and the process's current frame is untouched because thread 0 is still current.
    process(0)->setFrameInThread(3, ThreadIndex(1), true);
    QCOMPARE(process(0)->getThread(ThreadIndex(1))->getStack()->frame(), 3);
    QCOMPARE(process(0)->getCurrentFrame(), 0);
    QVERIFY(mFixture->backend.sent().isEmpty());
    // Of these three calls just the first is sent. Frame -1 is invalid, and thread index 2 is past
    // the end of a two-thread list. Debugger ids here are the index plus one, so index 1 appears
    // as ThreadDebuggerId:2.
    process(0)->setFrameInThread(2, ThreadIndex(1));
    process(0)->setFrameInThread(-1, ThreadIndex(1));
    process(0)->setFrameInThread(1, ThreadIndex(2));
    QCOMPARE(sentLines(mFixture->backend),
             QStringList {"set frame in thread 2 ThreadDebuggerId:2 @0"});
}

void TestSelection::depthAndFrameByDepth()
{
    giveThreads(0, {"f0;f1;f2;f3;f4;f5;f6;f7;f8;main"});
    // Depth counts from the outermost frame: with 10 frames, frame 0 has depth 10 - 1 - 0 = 9 and
    // main, frame 9, has depth 0.
    QCOMPARE(process(0)->getDepth(), 9);
    // Depth 10 would mean frame 10 - 1 - 10 = -1, so the request is dropped.
    process(0)->setFrameInThreadByDepth(10, ThreadIndex(0));
    QVERIFY(mFixture->backend.sent().isEmpty());
    process(0)->setFrameInThreadByDepth(9, ThreadIndex(0));
    QVERIFY(mFixture->backend.sent().isEmpty()); // frame 0 is already selected
    process(0)->setFrameInThreadByDepth(0, ThreadIndex(0));
    QCOMPARE(process(0)->getCurrentFrame(), 9);
    QCOMPARE(process(0)->getDepth(), 0);
    QCOMPARE(sentLines(mFixture->backend), QStringList {"set frame 9 @0"});
    // Without a cached list there is no depth.
    QCOMPARE(process(1)->getDepth(), -1);
    QCOMPARE(process(1)->getCurrentStack(), nullptr);
}

void TestSelection::setThreadCopiesTheFrame()
{
    giveThreads(0, {"a;main", "b;c;main"});
    // Thread 1's stack remembers frame 1, and setThread adopts it as the process's current frame.
    // Just the thread command goes out, without a separate frame command.
    process(0)->getThread(ThreadIndex(1))->getStack()->setFrame(1);
    process(0)->setThread(ThreadIndex(1));
    QCOMPARE(process(0)->getCurrentThread(), ThreadIndex(1));
    QCOMPARE(process(0)->getCurrentFrame(), 1);
    QCOMPARE(process(0)->peekThreads()->getActiveThreadIndex(), ThreadIndex(1));
    QCOMPARE(sentLines(mFixture->backend), QStringList {"set thread ThreadDebuggerId:2 @0"});
    // Neither call adds a command: index 2 is outside the list, and index 0 is valid but the
    // process is running by then.
    process(0)->setThread(ThreadIndex(2));
    VProcess::setRunning(ranks("0"), true);
    process(0)->setThread(ThreadIndex(0));
    QCOMPARE(mFixture->backend.sent().size(), 1);
}

void TestSelection::setDepthOverSet()
{
    giveThreads(0, {"a;b;c;main"});
    giveThreads(1, {"x;main"});
    // Depth 1 is frame 4 - 1 - 1 = 2 on rank 0 and frame 2 - 1 - 1 = 0 on rank 1. Both are
    // resolved from cached stacks with nothing sent, while ranks 2 and 3 have no list and share
    // one command.
    VProcess::setDepth(ranks("0-3"), 1);
    QCOMPARE(process(0)->getCurrentFrame(), 2);
    QCOMPARE(process(1)->getCurrentFrame(), 0);
    QCOMPARE(sentLines(mFixture->backend), QStringList {"set depth 1 @2-3"});
}

void TestSelection::setDepthWithoutStack()
{
    giveThreads(0, {"a;main"});
    // Depth 5 doesn't exist in a two-frame stack. With true the call stays silent; with false the
    // depth is handed to the back end, as it is for rank 2, which has no list at all.
    process(0)->setDepth(5, true);
    QVERIFY(mFixture->backend.sent().isEmpty());
    process(0)->setDepth(5, false);
    process(2)->setDepth(3, false);
    QCOMPARE(sentLines(mFixture->backend), (QStringList {"set depth 5 @0", "set depth 3 @2"}));
}

void TestSelection::addressAndPosition()
{
    // All bits set means that no address is known.
    QCOMPARE(process(0)->getInstructionAddress(), ~quint64(0));
    QCOMPARE(process(0)->getPosition().function, QString());
    // The last argument makes thread 1 the active one, so the position below comes from "solve".
    giveThreads(0, {"a;main", "solve;main"}, 1);
    StackResponse *stack = process(0)->getThread(ThreadIndex(1))->getStack();
    stack->frameAt(0)->address = 0x4000;
    QCOMPARE(process(0)->getInstructionAddress(), quint64(0x4000));
    Position position = process(0)->getPosition();
    QCOMPARE(position.function, QStringLiteral("solve"));
    QCOMPARE(position.line, 10);
    QCOMPARE(position.column, -1);
    QCOMPARE(position.address, 0x4000ull);
    // Address and position follow the frame stored in the stack. Frame 1 was given no address
    // here: getInstructionAddress reports all ones, but the position carries 0. Frame 2 is past
    // the end of the two-frame stack and also gives all ones.
    stack->setFrame(1);
    QCOMPARE(process(0)->getInstructionAddress(), ~quint64(0));
    QCOMPARE(process(0)->getPosition().address, 0ull);
    stack->setFrame(2);
    QCOMPARE(process(0)->getInstructionAddress(), ~quint64(0));
}

void TestSelection::syncOtherMatchingThread()
{
    giveThreads(0, {"solve;main", "x;main", "y;main", "z;main", "solve;main"});
    // makeStack hands over ownership, so the scoped pointer frees the reference stack.
    QScopedPointer<StackResponse> reference(makeStack(QStringLiteral("solve;main")));
    const QList<Position> target = reference->toList();
    // The active thread already shows frame 0: nothing for it; thread 4's
    // frame is selected there; the current thread stays.
    process(0)->getThread(ThreadIndex(4))->getStack()->setFrame(1);
    process(0)->setThreadByStack(target, true);
    QCOMPARE(sentLines(mFixture->backend),
             QStringList {"set frame in thread 0 ThreadDebuggerId:5 @0"});
    QCOMPARE(process(0)->getCurrentThread(), ThreadIndex(0));
}

void TestSelection::syncSwitchesToMatchingThread()
{
    giveThreads(0, {"a;main", "x;main", "y;main", "z;main", "b;solve;main"});
    QScopedPointer<StackResponse> reference(makeStack(QStringLiteral("solve;main")));
    // Stacks are matched from the outermost frame inwards, so "b;solve;main" matches "solve;main"
    // at frame 1. The frame is selected in thread 4 first; the switch to that thread then picks it
    // up as the current frame.
    process(0)->setThreadByStack(reference->toList(), true);
    QCOMPARE(sentLines(mFixture->backend),
             (QStringList {"set frame in thread 1 ThreadDebuggerId:5 @0",
                           "set thread ThreadDebuggerId:5 @0"}));
    QCOMPARE(process(0)->getCurrentThread(), ThreadIndex(4));
    QCOMPARE(process(0)->getCurrentFrame(), 1);
    // Without changeThread the frame is matched but the thread stays.
    mFixture->backend.clearSent();
    giveThreads(1, {"a;main", "b;solve;main"});
    process(1)->setThreadByStack(reference->toList(), false);
    QCOMPARE(process(1)->getCurrentThread(), ThreadIndex(0));
    QCOMPARE(sentLines(mFixture->backend),
             QStringList {"set frame in thread 1 ThreadDebuggerId:2 @1"});
}

void TestSelection::syncWarnings_data()
{
    // The warning is matched as a whole string, so a change of wording in setThreadByStack must be
    // repeated here. The state "none" triggers no branch in the test and leaves the rank without a
    // thread list.
    QTest::addColumn<QString>("state");
    QTest::addColumn<QString>("warning");
    QTest::newRow("running")
        << "running"
        << "Rank: 0: Can't synchronize stack frames - the process is not paused.";
    QTest::newRow("finished")
        << "finished"
        << "Rank 0: Can't synchronize stack frames - the process has finished.";
    QTest::newRow("no data")
        << "none"
        << "Rank 0: Can't synchronize stack frames - no threads data for process.";
}

void TestSelection::syncWarnings()
{
    QFETCH(QString, state);
    QFETCH(QString, warning);
    if (state == QLatin1String("running"))
        VProcess::setRunning(ranks("0"), true);
    else if (state == QLatin1String("finished"))
        VProcess::connectionClosed(ranks("0"), false);
    mListener.events.clear();
    // This is also a check: QtTest fails the test if the announced message never appears.
    QTest::ignoreMessage(QtWarningMsg, qPrintable(warning));
    process(0)->setThreadByStack({Position(QStringLiteral("main"))}, true);
    QVERIFY(mFixture->backend.sent().isEmpty());
}

void TestSelection::syncOverSet()
{
    giveThreads(0, {"a;main"});
    giveThreads(1, {"b;main", "solve;main"});
    VProcess::setRunning(ranks("3"), true);
    QScopedPointer<StackResponse> reference(makeStack(QStringLiteral("solve;main")));
    mFixture->backend.clearSent();
    // Rank 0 has a list but no thread containing "solve", and rank 3 is running, so neither gets a
    // command.
    VProcess::setThreadByStack(ranks("0-3"), reference->toList());
    const QStringList lines = sentLines(mFixture->backend);
    // Rank 1's matching thread already shows the frame: only the thread
    // changes; rank 2 has no cached list and matches on the back end.
    QCOMPARE(lines, (QStringList {"set thread ThreadDebuggerId:2 @1", "set thread by stack @2"}));
    QCOMPARE(process(1)->getCurrentThread(), ThreadIndex(1));
}

void TestSelection::syncFramesFromCurrent()
{
    giveThreads(0, {"b;solve;main"});
    giveThreads(1, {"c;main", "x;solve;main"});
    // Without a current process group nothing happens.
    process(0)->syncFramesFromCurrent();
    QVERIFY(mFixture->backend.sent().isEmpty());

    VProcessGroup all(QStringLiteral("All"), QColor());
    all.addProcesses(ranks("0-3"));
    all.setCurrentProcessByIndex(0);
    // Selects "solve" silently. The frames from the selected one outwards, "solve;main", then
    // serve as the reference, which is why rank 1's "x;solve;main" matches at frame 1 although its
    // innermost function differs.
    process(0)->setFrame(1, true);
    process(0)->syncFramesFromCurrent();
    const QStringList lines = sentLines(mFixture->backend);
    // The current process keeps its thread; rank 1 moves to its match.
    QVERIFY(lines.contains(QStringLiteral("set frame in thread 1 ThreadDebuggerId:2 @1")));
    QVERIFY(lines.contains(QStringLiteral("set thread ThreadDebuggerId:2 @1")));
    QVERIFY(lines.contains(QStringLiteral("set thread by stack @2-3")));
    QCOMPARE(process(1)->getCurrentThread(), ThreadIndex(1));
    QCOMPARE(process(0)->getCurrentThread(), ThreadIndex(0));
}

void TestSelection::gpuThreadOutsideReady()
{
    VProcessGroup all(QStringLiteral("All"), QColor());
    all.addProcesses(ranks("0-3"));
    all.setCurrentProcessByIndex(0);
    // Rank 0 stays the current process while running, so it is left out of the target ranks yet
    // still named in "current proc".
    VProcess::setRunning(ranks("0"), true);
    mFixture->backend.clearSent();
    const int result = VProcess::setGpuThread(ranks("0-3"), QStringLiteral("kern"),
                                              GpuThreadIdx(1, 0, 0, 2, 0, 0), nullptr);
    QCOMPARE(result, 0);
    const QList<ScriptedBackend::Sent> sent = mFixture->backend.sentNamed("set gpu thread");
    QCOMPARE(sent.size(), 1);
    QCOMPARE(sent.at(0).nodes, ranks("1-3"));
    QCOMPARE(sent.at(0).parameters.value("kernel").toString(), QStringLiteral("kern"));
    QCOMPARE(sent.at(0).parameters.value("current proc").toInt(), 0);
    QCOMPARE(sent.at(0).parameters.value("bx").toInt(), 1);
    QCOMPARE(sent.at(0).parameters.value("tx").toInt(), 2);
    QVERIFY(sent.at(0).responseExpected);

    // An invalid index sends no index; a ready current process without a
    // GPU thread of that kernel is not selected locally.
    VProcess::setRunning(ranks("0"), false);
    giveThreads(0, {"a;main"});
    mFixture->backend.clearSent();
    QCOMPARE(VProcess::setGpuThread(ranks("0-1"), QStringLiteral("kern"), GpuThreadIdx(), nullptr),
             0);
    QVERIFY(!mFixture->backend.lastSent().parameters.contains("bx"));
}

void TestSelection::currentOrFirstReady()
{
    // Without a current process the rank reads -6, and the lookup falls back to the first ready
    // rank.
    QCOMPARE(VProcess::getCurrentRank(), -6);
    QCOMPARE(VProcess::getCurrentOrFirstReady(), process(0));
    VProcessGroup all(QStringLiteral("All"), QColor());
    all.addProcesses(ranks("0-3"));
    all.setCurrentProcessByIndex(2);
    QCOMPARE(VProcess::getCurrentOrFirstReady(), process(2));
    // The current rank 2 is now busy and so is rank 0, which leaves rank 1 as the lowest ready
    // one. Once ranks 1 and 3 run too, there is nothing to return but null.
    VProcess::setRunning(ranks("0,2"), true);
    QCOMPARE(VProcess::getCurrentOrFirstReady(), process(1));
    VProcess::setRunning(ranks("1,3"), true);
    QCOMPARE(VProcess::getCurrentOrFirstReady(), nullptr);
}

// Runs under QCoreApplication, so no display is needed. The moc output is included below because
// the Q_OBJECT class is defined in a source file, not a header.
QTEST_GUILESS_MAIN(TestSelection)
#include "tst_selection.moc"
