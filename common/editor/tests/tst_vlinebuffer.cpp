// The record of who stands on which lines of one file, built from real
// parallel stack trees and thread lists of a session of four ranks on the
// scripted back end.

#include "common/editor/vlinebuffer.h"
#include "debugger/responses/gputhreadsresponse.h"
#include "debugger/responses/psvresponse.h"
#include "debugger/responses/stackresponse.h"
#include "debugger/responses/threadresponse.h"
#include "debugger/responses/threadsresponse.h"
#include "debugger/session/morphable.h"
#include "debugger/session/tests/sessionfixture.h"
#include "debugger/session/vprocessgroup.h"
#include "testing/stacktext.h"

#include <QColor>
#include <QtTest>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <limits>
#include <memory>

namespace {

// Every buffer in these tests is made for this file, so frames in another file or without a file
// name must leave no trace in it.
const QString File = QStringLiteral("/src/a.c");
// Lines the tables look at; every line not named must be empty.
constexpr int Lines = 12;

using ThreadIndex = TypesafeIndex<ThreadIndexTag>;

#if defined(__SANITIZE_ADDRESS__)
// GCC defines __SANITIZE_ADDRESS__, Clang answers through __has_feature. The two tests for Clang
// stay nested, because a preprocessor without __has_feature could not parse its use on the same
// line as the defined check.
#define STRIX_TEST_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define STRIX_TEST_ASAN 1
#endif
#endif

// A "get threads" answer of a thousand threads whose innermost frames stand
// four million lines down the file, on seven neighbouring lines.
constexpr int FarThreads = 1000;
// Has to stay at or below VLineBuffer::MaxLine together with the six lines after it, since setMin
// silently drops a line above that bound.
constexpr int FarLine = 4000000;

QStringList farStacks()
{
    QStringList stacks;
    for (int i = 0; i < FarThreads; ++i)
        stacks << QStringLiteral("main@/src/a.c:1;f@/src/a.c:%1").arg(FarLine + i % 7);
    return stacks;
}

// "L=f1/f2/..." items separated by blanks, by line.
QMap<int, QStringList> expectations(const QString &text)
{
    QMap<int, QStringList> byLine;
    for (const QString &item : text.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        const int equals = item.indexOf(QLatin1Char('='));
        byLine.insert(item.left(equals).toInt(), item.mid(equals + 1).split(QLatin1Char('/')));
    }
    return byLine;
}

// Gives none for a line that is not listed, for a field past the end of the list and for an empty
// field. Callers pass an empty string for id sets and "0" for frame numbers, so a table row may
// leave out what is expected to be absent.
QString field(const QMap<int, QStringList> &byLine, int line, int index, const QString &none)
{
    const QStringList fields = byLine.value(line);
    return index < fields.size() && !fields.at(index).isEmpty() ? fields.at(index) : none;
}

} // namespace

// QtTest runs init and cleanup around each test function and each data row, so every row starts
// with a new session and group. A slot ending in _data feeds the slot of the same name. mGroup is
// declared after mSession and is therefore destroyed first, the order cleanup follows too.
class tst_VLineBuffer : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void groupHalf_data();
    void groupHalf();
    void processHalf_data();
    void processHalf();
    void gpuRangesByThread();
    void kernelThreadLeavesItsOwnStackOut();
    void focusFrames_data();
    void focusFrames();
    void noCurrentProcessGivesNull();
    void linesPastTheEndAreEmpty();
    void badInput_data();
    void badInput();
    void hugeFrameTablesAreRefused();
    void uncachedThreadsAddNothing();
    void removingProcesses();
    void clearingGroupsKeepsProcesses();
    void deletedProcessIsNotAsked();
    void deepStacksNeedNoRecursion();
    void farLinesTakeNoRoom();
    void farLinesFitInTwoGigabytes();

private:
    VProcess *process(int rank) const { return VProcess::getVProcessByRank(rank); }
    void buildTree(VLineBuffer &buffer, const QStringList &entries, bool currentGroup = true);

    std::unique_ptr<SessionFixture> mSession;
    std::unique_ptr<VProcessGroup> mGroup;
};

void tst_VLineBuffer::init()
{
    Morphable::setFocusMode(FocusGroup);
    mSession = std::make_unique<SessionFixture>(4);
    mGroup = std::make_unique<VProcessGroup>(QStringLiteral("All"), QColor(0, 100, 200));
    mGroup->addProcesses(ranks("0-3"));
    // The frame queries take no process argument: they ask the current group for its current
    // process and return null without one.
    mGroup->setCurrentProcessByIndex(0);
    QCOMPARE(VProcess::getCurrent(), process(0));
}

void tst_VLineBuffer::cleanup()
{
    mGroup.reset();
    mSession.reset();
    // The focus mode is static and would otherwise outlive a test that changed it, such as
    // focusFrames with its unknown mode 3.
    Morphable::setFocusMode(FocusGroup);
}

// Entries "ranks|thread text|thread text...".
void tst_VLineBuffer::buildTree(VLineBuffer &buffer, const QStringList &entries, bool currentGroup)
{
    PSVResponse tree;
    for (const QString &entry : entries) {
        QStringList parts = entry.split(QLatin1Char('|'));
        // Taking the ranks off leaves one stack text per thread in parts. "0-3|" leaves a single
        // empty text, a thread without frames.
        const QString rankText = parts.takeFirst();
        StackText::addToTree(tree, ranks(rankText), parts, currentGroup);
    }
    // The tree dies when this function returns, so the buffer must take over ranks and frame
    // numbers and keep no pointer to a node.
    buffer.addPSVModel(tree.root());
}

// In a stack text the outermost frame comes first, while frame numbers count from the innermost
// one, which is 1.
void tst_VLineBuffer::groupHalf_data()
{
    QTest::addColumn<QStringList>("tree");
    QTest::addColumn<bool>("currentGroup");
    // L=innermost ranks/outer ranks/the group's smallest frame
    QTest::addColumn<QString>("expected");

    // recv is 1, solve 2 and main 3: each caller has a single child holding all its threads and
    // adds one to the child's number.
    QTest::newRow("one child: its frame + 1")
            << QStringList{"0-3|main@/src/a.c:1;solve@/src/a.c:2;recv@/src/a.c:3"} << true
            << "1=/0-3/3 2=/0-3/2 3=0-3//1";
    QTest::newRow("split children: frame 1")
            << QStringList{"0-1|main@/src/a.c:1;left@/src/a.c:5",
                           "2-3|main@/src/a.c:1;right@/src/a.c:6"}
            << true << "1=0-3//1 5=0-1//1 6=2-3//1";
    // Thread counts decide, not ranks: work has two threads and each of its children one, so work
    // is frame 1. main has a single child with both threads and gets 2.
    QTest::newRow("threads of one rank part ways")
            << QStringList{"0|main@/src/a.c:1;work@/src/a.c:2;a@/src/a.c:3|"
                           "main@/src/a.c:1;work@/src/a.c:2;b@/src/a.c:4"}
            << true << "1=/0/2 2=0//1 3=0//1 4=0//1";
    QTest::newRow("the smaller frame wins")
            << QStringList{"0|main@/src/a.c:1;rec@/src/a.c:7;rec@/src/a.c:7;leaf@/src/a.c:9"}
            << true << "1=/0/4 7=/0/2 9=0//1";
    QTest::newRow("a line innermost on one rank, outer on another")
            << QStringList{"0|main@/src/a.c:1;f@/src/a.c:4", "1|main@/src/a.c:1;k@/src/a.c:4;g"}
            << true << "1=0-1//1 4=0/1/1";
    QTest::newRow("GPU top-level node skipped, its descendants kept")
            << QStringList{"2|gpu:launch@/src/a.c:5;kernel@/src/a.c:10;dev@/src/a.c:11"} << true
            << "10=/2/2 11=2//1";
    QTest::newRow("other files, line 0 and no file left out")
            << QStringList{"0-3|main@/src/b.c:1;f@/src/a.c;g;h@/src/a.c:3"} << true
            << "3=0-3//1";
    QTest::newRow("tidied names match")
            << QStringList{"1|main@/src//./a.c:2"} << true << "2=1//1";
    // Rank sets must hold negative members: "-1-0" is the range from -1 to 0.
    QTest::newRow("the debugged starter's negative rank")
            << QStringList{"-1|main@/src/a.c:2", "0|main@/src/a.c:2"} << true << "2=-1-0//1";
    // Such a node still enters the rank sets but must not touch the frame table, which describes
    // the current group alone.
    QTest::newRow("outside the current group: ranks without frames")
            << QStringList{"0-3|main@/src/a.c:1;solve@/src/a.c:2"} << false << "1=/0-3/ 2=0-3//";
}

void tst_VLineBuffer::groupHalf()
{
    QFETCH(QStringList, tree);
    QFETCH(bool, currentGroup);
    QFETCH(QString, expected);
    VLineBuffer buffer(File);
    buildTree(buffer, tree, currentGroup);
    const QMap<int, QStringList> byLine = expectations(expected);
    const int *frames = buffer.getFocusFrames(Lines);
    QVERIFY(frames);
    // Lines count from 1 and the table from 0, hence line - 1 below. Checking all twelve lines
    // also catches entries on lines the row does not name.
    for (int line = 1; line <= Lines; ++line) {
        QCOMPARE(buffer.renderFrameProcesses(line, true).toString(false),
                 field(byLine, line, 0, QString()));
        QCOMPARE(buffer.renderFrameProcesses(line, false).toString(false),
                 field(byLine, line, 1, QString()));
        QCOMPARE(QString::number(frames[line - 1]), field(byLine, line, 2, QStringLiteral("0")));
    }
}

// Displayed ids count from 1 and ThreadIndex from 0: the first stack text is index 0, shown as 1.
// It is also the current thread, whose frames fill the fourth field.
void tst_VLineBuffer::processHalf_data()
{
    QTest::addColumn<QStringList>("threads");
    // L=innermost threads/outer threads/process's smallest frame/current thread's
    QTest::addColumn<QString>("expected");

    QTest::newRow("innermost and caller")
            << QStringList{"main@/src/a.c:1;solve@/src/a.c:2"} << "1=/1/2/2 2=1//1/1";
    QTest::newRow("one line twice: smaller frame, both sets")
            << QStringList{"main@/src/a.c:1;rec@/src/a.c:5;rec@/src/a.c:5"}
            << "1=/1/3/3 5=1/1/1/1";
    QTest::newRow("two threads")
            << QStringList{"main@/src/a.c:1;a@/src/a.c:3", "main@/src/a.c:1;b@/src/a.c:4;c"}
            << "1=/1-2/2/2 3=1//1/1 4=/2/2/";
    // The current thread has no frames, so its table is null and the last field stays empty on
    // both lines.
    QTest::newRow("missing stacks are skipped")
            << QStringList{"", "main@/src/a.c:1;f@/src/a.c:2"} << "1=/2/2/ 2=2//1/";
    // dev is frame 1 and kernel 2. GPU ranges go into maps of their own, so the id sets stay empty
    // while the process's frame numbers are still recorded.
    QTest::newRow("GPU ranges: no ids, outermost left out")
            << QStringList{"main@/src/a.c:1", "gpu:launch@/src/a.c:5;kernel@/src/a.c:10;dev@/src/a.c:11"}
            << "1=1//1/1 10=//2/ 11=//1/";
    QTest::newRow("other files, line 0 and no file left out")
            << QStringList{"main@/src/b.c:1;f@/src/a.c;g;h@/src/a.c:3"} << "3=1//1/1";
}

void tst_VLineBuffer::processHalf()
{
    QFETCH(QStringList, threads);
    QFETCH(QString, expected);
    // addProcess reads the cached thread list, so the threads must be in place before it is
    // called.
    process(0)->updateThreadData(StackText::threads(threads).data());
    VLineBuffer buffer(File);
    buffer.addProcess(process(0));
    const QMap<int, QStringList> byLine = expectations(expected);
    const int *processFrames = buffer.getCurrentProcessFrames(Lines);
    // The process and thread tables have separate storage, so both pointers can be read side by
    // side. This one is null when the current thread has no frame in the file, which the loop
    // reads as 0.
    const int *threadFrames = buffer.getCurrentThreadFrames(Lines);
    QVERIFY(processFrames);
    for (int line = 1; line <= Lines; ++line) {
        QCOMPARE(buffer.renderFrameThreadsByProcess(process(0), line, true).toString(false),
                 field(byLine, line, 0, QString()));
        QCOMPARE(buffer.renderFrameThreadsByProcess(process(0), line, false).toString(false),
                 field(byLine, line, 1, QString()));
        QCOMPARE(QString::number(processFrames[line - 1]),
                 field(byLine, line, 2, QStringLiteral("0")));
        QCOMPARE(QString::number(threadFrames ? threadFrames[line - 1] : 0),
                 field(byLine, line, 3, QStringLiteral("0")));
        // The other ranks were never added.
        QVERIFY(buffer.renderFrameThreadsByProcess(process(1), line, true).isEmpty());
    }
}

void tst_VLineBuffer::gpuRangesByThread()
{
    process(0)->updateThreadData(
            StackText::threads({"main@/src/a.c:1",
                                "gpu:launch@/src/a.c:5;kernel@/src/a.c:10|"
                                "launch@/src/a.c:5;kernel@/src/a.c:10;dev@/src/a.c:11"})
                    .data());
    VLineBuffer buffer(File);
    buffer.addProcess(process(0));

    const VLineBuffer::GpuThreadMap &inner = buffer.getGpuThreadsByProcess(process(0), 10, true);
    QCOMPARE(inner.keys(), QList<ThreadIndex>{ThreadIndex(1)});
    QCOMPARE(inner.value(ThreadIndex(1)).size(), 1);
    QCOMPARE(inner.value(ThreadIndex(1)).first().rangeId(), 0);
    const VLineBuffer::GpuThreadMap &outer = buffer.getGpuThreadsByProcess(process(0), 10, false);
    QCOMPARE(outer.value(ThreadIndex(1)).size(), 1);
    QCOMPARE(outer.value(ThreadIndex(1)).first().rangeId(), 1);
    QCOMPARE(buffer.getGpuThreadsByProcess(process(0), 11, true).value(ThreadIndex(1)).size(), 1);
    // The ranges' entry frame is never recorded.
    QVERIFY(buffer.getGpuThreadsByProcess(process(0), 5, true).isEmpty());
    QVERIFY(buffer.getGpuThreadsByProcess(process(0), 5, false).isEmpty());
    // The kernel's thread has its own frames.
    const LineFrames *kernel = buffer.getVProcessLineBuffer(process(0))->threadMinFrames(ThreadIndex(1));
    QVERIFY(kernel);
    QCOMPARE(kernel->at(10), 1);
    QCOMPARE(kernel->at(11), 1);
    QCOMPARE(kernel->at(5), 0);
    QCOMPARE(kernel->size(), 2);
    // A process never added has only the shared empty map.
    QCOMPARE(&buffer.getGpuThreadsByProcess(process(1), 10, true),
             &buffer.getGpuThreadsByProcess(process(0), 5, true));
    QVERIFY(buffer.getGpuThreadsByProcess(nullptr, 10, true).isEmpty());
}

void tst_VLineBuffer::kernelThreadLeavesItsOwnStackOut()
{
    QExplicitlySharedDataPointer<ThreadsResponse> threads(new ThreadsResponse);
    ThreadResponse *kernel = StackText::thread(QStringLiteral("main@/src/a.c:1;host@/src/a.c:2"), 1);
    kernel->setGpuThreads(StackText::gpuThreads({"launch@/src/a.c:5;kernel@/src/a.c:10"}));
    threads->setContent(ThreadIndex::ZERO, {kernel});
    process(0)->updateThreadData(threads.data());
    VLineBuffer buffer(File);
    buffer.addProcess(process(0));
    const int *frames = buffer.getCurrentProcessFrames(Lines);
    QVERIFY(frames);
    QCOMPARE(frames[0], 0);
    QCOMPARE(frames[1], 0);
    QCOMPARE(frames[9], 1);
    QVERIFY(buffer.renderFrameThreadsByProcess(process(0), 2, true).isEmpty());
    QVERIFY(buffer.renderFrameThreadsByProcess(process(0), 1, false).isEmpty());
}

void tst_VLineBuffer::focusFrames_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("atLine1");
    QTest::addColumn<int>("atLine4");
    // The tree has ranks 0-3 at a.c:1 then 4; rank 0's own threads stand at
    // a.c:4 (current thread, innermost) and a.c:1 under a.c:3 (the other).
    QTest::newRow("group") << int(FocusGroup) << 2 << 1;
    QTest::newRow("process") << int(FocusProcess) << 2 << 1;
    QTest::newRow("thread") << int(FocusThread) << 0 << 1;
    // A value outside the three modes. Here -1 is no frame number but says that a null table is
    // expected.
    QTest::newRow("unknown") << 3 << -1 << -1;
}

void tst_VLineBuffer::focusFrames()
{
    QFETCH(int, mode);
    QFETCH(int, atLine1);
    QFETCH(int, atLine4);
    VLineBuffer buffer(File);
    buildTree(buffer, {"0-3|main@/src/a.c:1;f@/src/a.c:4"});
    process(0)->updateThreadData(
            StackText::threads({"f@/src/a.c:4", "main@/src/a.c:1;g@/src/a.c:3"}).data());
    buffer.addProcess(process(0));
    Morphable::setFocusMode(FocusMode(mode));
    const int *frames = buffer.getFocusFrames(Lines);
    if (atLine1 < 0) {
        QVERIFY(!frames);
        return;
    }
    QVERIFY(frames);
    QCOMPARE(frames[0], atLine1);
    QCOMPARE(frames[3], atLine4);
}

void tst_VLineBuffer::noCurrentProcessGivesNull()
{
    VLineBuffer buffer(File);
    buildTree(buffer, {"0-3|main@/src/a.c:1"});
    process(0)->updateThreadData(StackText::threads({"main@/src/a.c:1"}).data());
    buffer.addProcess(process(0));
    QVERIFY(buffer.getCurrentThreadFrames(Lines));

    // The current thread has no frame in this file.
    process(1)->updateThreadData(StackText::threads({"main@/src/b.c:1"}).data());
    // None of rank 1's frames is in this file, so nothing is recorded. The process table is still
    // handed out, all zeros, while a thread without an entry gives null.
    buffer.addProcess(process(1));
    mGroup->setCurrentProcessByIndex(1);
    QVERIFY(!buffer.getCurrentThreadFrames(Lines));
    QVERIFY(buffer.getCurrentProcessFrames(Lines));
    Morphable::setFocusMode(FocusThread);
    QVERIFY(!buffer.getFocusFrames(Lines));

    // A group without a current process, then no group at all.
    for (const bool noGroup : {false, true}) {
        // The round with false comes first: the group must still exist to lose its current
        // process.
        if (noGroup)
            mGroup.reset();
        else
            mGroup->setCurrentProcessByIndex(-1);
        // Group focus gives null too, although its frames come from the tree and not from a
        // process.
        for (const FocusMode mode : {FocusGroup, FocusProcess, FocusThread}) {
            Morphable::setFocusMode(mode);
            QVERIFY(!buffer.getCurrentThreadFrames(Lines));
            QVERIFY(!buffer.getCurrentProcessFrames(Lines));
            QVERIFY(!buffer.getFocusFrames(Lines));
        }
    }
}

void tst_VLineBuffer::linesPastTheEndAreEmpty()
{
    VLineBuffer buffer(File);
    buildTree(buffer, {"0-3|main@/src/a.c:1;f@/src/a.c:2"});
    process(0)->updateThreadData(StackText::threads({"main@/src/a.c:1;f@/src/a.c:2"}).data());
    buffer.addProcess(process(0));
    for (const int line : {51, 1000, 0, -3, std::numeric_limits<int>::max()}) {
        for (const bool onThisLine : {true, false}) {
            QVERIFY(buffer.renderFrameProcesses(line, onThisLine).isEmpty());
            QVERIFY(buffer.renderFrameThreadsByProcess(process(0), line, onThisLine).isEmpty());
            QVERIFY(buffer.getGpuThreadsByProcess(process(0), line, onThisLine).isEmpty());
        }
    }
    // The tables handed out are as long as the editor reads.
    const int *frames = buffer.getCurrentProcessFrames(500);
    QVERIFY(frames);
    QCOMPARE(frames[499], 0);
    QCOMPARE(frames[1], 1);
}

// Each row must leave the buffer empty: the line is out of range, the file name is not this
// file's, or there is no frame at all.
void tst_VLineBuffer::badInput_data()
{
    QTest::addColumn<QString>("stack");
    QTest::newRow("line at the int limit") << "main@/src/a.c:2147483647";
    QTest::newRow("line near the int limit") << "main@/src/a.c:2147483600";
    QTest::newRow("line past the largest file") << "main@/src/a.c:4194305";
    QTest::newRow("negative line") << "main@/src/a.c:-5";
    QTest::newRow("empty file name") << "main@:3";
    QTest::newRow("no frames") << "";
}

void tst_VLineBuffer::badInput()
{
    QFETCH(QString, stack);
    VLineBuffer buffer(File);
    buildTree(buffer, {QStringLiteral("0-3|") + stack});
    process(0)->updateThreadData(StackText::threads({stack}).data());
    buffer.addProcess(process(0));
    // Null would mean no current process or a refused length. A stack that cannot be recorded
    // gives a table of zeros instead.
    const int *group = buffer.getFocusFrames(Lines);
    const int *frames = buffer.getCurrentProcessFrames(Lines);
    QVERIFY(group);
    QVERIFY(frames);
    for (int line = 1; line <= Lines; ++line) {
        QCOMPARE(group[line - 1], 0);
        QCOMPARE(frames[line - 1], 0);
    }
    for (const int line : {2147483647, 2147483600, 4194305}) {
        QVERIFY(buffer.renderFrameProcesses(line, true).isEmpty());
        QVERIFY(buffer.renderFrameThreadsByProcess(process(0), line, true).isEmpty());
    }
}

void tst_VLineBuffer::hugeFrameTablesAreRefused()
{
    VLineBuffer buffer(File);
    process(0)->updateThreadData(StackText::threads({"main@/src/a.c:1"}).data());
    buffer.addProcess(process(0));
    // No table of that many lines can be handed out to be read in full.
    for (const FocusMode mode : {FocusGroup, FocusProcess, FocusThread}) {
        Morphable::setFocusMode(mode);
        // The length is checked before any memory is taken, so the largest int leads to null and
        // not to a huge allocation.
        QVERIFY(!buffer.getFocusFrames(std::numeric_limits<int>::max()));
    }
    QVERIFY(!buffer.getCurrentProcessFrames(std::numeric_limits<int>::max()));
    QVERIFY(!buffer.getCurrentThreadFrames(VLineBuffer::MaxLine + 1));
    // Asking for none is fine.
    QVERIFY(buffer.getCurrentProcessFrames(-4));

    LineFrames frames;
    for (const int line : {-1, 0, VLineBuffer::MaxLine + 1, std::numeric_limits<int>::max()})
        frames.setMin(line, 3);
    QVERIFY(frames.isEmpty());
    frames.setMin(3, 3);
    QCOMPARE(frames.size(), 1);
    // A larger frame does not replace a smaller one: 3 stays after 5, and 1 then takes its place.
    frames.setMin(3, 5);
    QCOMPARE(frames.at(3), 3);
    frames.setMin(3, 1);
    QCOMPARE(frames.at(3), 1);
    frames.setMin(VLineBuffer::MaxLine, 2);
    QCOMPARE(frames.size(), 2);
    QCOMPARE(frames.at(VLineBuffer::MaxLine), 2);
    QCOMPARE(frames.at(4), 0);
    QVector<int> table;
    // The entry on MaxLine lies past four lines and must be skipped, not written beyond the table.
    frames.fill(table, 4);
    QCOMPARE(table, (QVector<int>{0, 0, 1, 0}));

    // Null trees, nodes and processes add nothing.
    buffer.addPSVModel(nullptr);
    // 0 stands for no node, since frame numbers start at 1.
    QCOMPARE(buffer.addPSVModelItem(nullptr), 0);
    buffer.addProcess(nullptr);
    QVERIFY(!buffer.getVProcessLineBuffer(nullptr));
    QVERIFY(buffer.renderFrameThreadsByProcess(nullptr, 1, true).isEmpty());
}

void tst_VLineBuffer::uncachedThreadsAddNothing()
{
    VLineBuffer buffer(File);
    process(0)->updateThreadData(StackText::threads({"main@/src/a.c:1"}).data());
    // A running process's cached list is no longer valid.
    process(0)->setRunning(true);
    QVERIFY(!process(0)->peekThreads());
    buffer.addProcess(process(0));
    mGroup->setCurrentProcessByIndex(0);
    const int *frames = buffer.getCurrentProcessFrames(Lines);
    // The query itself creates an empty buffer for the process, hence zeros and not null.
    QVERIFY(frames);
    QCOMPARE(frames[0], 0);
    QVERIFY(!buffer.getCurrentThreadFrames(Lines));
    // A thread without a displayed id is in no id set, yet has its frames.
    const auto unnamed = StackText::threads({"main@/src/a.c:1"});
    unnamed->getThread(ThreadIndex::ZERO)->setDisplayId(TypesafeIndex<ThreadDisplayIdTag>::INVALID);
    process(1)->updateThreadData(unnamed.data());
    buffer.addProcess(process(1));
    QVERIFY(buffer.renderFrameThreadsByProcess(process(1), 1, true).isEmpty());
    mGroup->setCurrentProcessByIndex(1);
    QVERIFY(buffer.getCurrentThreadFrames(Lines));
    QCOMPARE(buffer.getCurrentThreadFrames(Lines)[0], 1);
}

void tst_VLineBuffer::removingProcesses()
{
    VLineBuffer buffer(File);
    buildTree(buffer, {"0-3|main@/src/a.c:1"});
    for (int rank = 0; rank < 4; ++rank) {
        process(rank)->updateThreadData(StackText::threads({"main@/src/a.c:1"}).data());
        buffer.addProcess(process(rank));
    }
    buffer.removeProcesses(ranks("1-2"));
    for (int rank = 0; rank < 4; ++rank) {
        QCOMPARE(buffer.renderFrameThreadsByProcess(process(rank), 1, true).toString(false),
                 rank == 1 || rank == 2 ? QString() : QStringLiteral("1"));
    }
    // The group half keeps the ranks until it is rebuilt.
    QCOMPARE(buffer.renderFrameProcesses(1, true).toString(false), QStringLiteral("0-3"));
    buffer.removeProcess(process(3));
    QVERIFY(buffer.renderFrameThreadsByProcess(process(3), 1, true).isEmpty());
    QCOMPARE(buffer.renderFrameThreadsByProcess(process(0), 1, true).toString(false),
             QStringLiteral("1"));
    // Rebuilding one process's half replaces it.
    process(0)->updateThreadData(StackText::threads({"main@/src/a.c:2"}).data());
    buffer.removeProcess(process(0));
    buffer.addProcess(process(0));
    QVERIFY(buffer.renderFrameThreadsByProcess(process(0), 1, true).isEmpty());
    QCOMPARE(buffer.renderFrameThreadsByProcess(process(0), 2, true).toString(false),
             QStringLiteral("1"));
}

void tst_VLineBuffer::clearingGroupsKeepsProcesses()
{
    VLineBuffer buffer(File);
    buildTree(buffer, {"0-3|main@/src/a.c:1;f@/src/a.c:2"});
    process(0)->updateThreadData(StackText::threads({"main@/src/a.c:3"}).data());
    buffer.addProcess(process(0));
    buffer.clearProcessGroups();
    QVERIFY(buffer.renderFrameProcesses(2, true).isEmpty());
    QVERIFY(buffer.renderFrameProcesses(1, false).isEmpty());
    const int *group = buffer.getFocusFrames(Lines);
    QVERIFY(group);
    QCOMPARE(group[0], 0);
    QCOMPARE(group[1], 0);
    QCOMPARE(buffer.renderFrameThreadsByProcess(process(0), 3, true).toString(false),
             QStringLiteral("1"));
    // And the group half builds again.
    buildTree(buffer, {"2|main@/src/a.c:5"});
    QCOMPARE(buffer.renderFrameProcesses(5, true).toString(false), QStringLiteral("2"));
}

void tst_VLineBuffer::deletedProcessIsNotAsked()
{
    VLineBuffer buffer(File);
    for (int rank = 0; rank < 4; ++rank) {
        process(rank)->updateThreadData(StackText::threads({"main@/src/a.c:1"}).data());
        buffer.addProcess(process(rank));
    }
    // Serves below as a bare map key once the process is gone: the lookup compares addresses and
    // must not read through it.
    const VProcess *gone = process(2);
    QVERIFY(buffer.getGpuThreadsByProcess(gone, 1, true).isEmpty());
    // The session's processes go while the buffer stays.
    mGroup.reset();
    mSession.reset();
    VProcess::destroy();
    // A buffer whose process is gone cannot be matched by rank, so it is dropped whatever ranks
    // are passed.
    buffer.removeProcesses(ranks("0-3"));
    QVERIFY(buffer.getGpuThreadsByProcess(gone, 1, true).isEmpty());
    QVERIFY(buffer.renderFrameProcesses(1, true).isEmpty());
}

void tst_VLineBuffer::deepStacksNeedNoRecursion()
{
    constexpr int depth = 20000;
    QStringList frames;
    // Each of the ten lines carries 2000 of the 20000 frames, so the minimum has to be picked
    // among them.
    for (int i = 0; i < depth; ++i)
        frames << QStringLiteral("f%1@/src/a.c:%2").arg(i).arg(i % 10 + 1);
    VLineBuffer buffer(File);
    buildTree(buffer, {QStringLiteral("0-3|") + frames.join(QLatin1Char(';'))});
    const int *group = buffer.getFocusFrames(Lines);
    QVERIFY(group);
    // The innermost frame sits on line (depth - 1) % 10 + 1 = 10.
    QCOMPARE(group[9], 1);
    QCOMPARE(group[8], 2);
    QCOMPARE(buffer.renderFrameProcesses(10, true).toString(false), QStringLiteral("0-3"));
    QCOMPARE(buffer.renderFrameProcesses(1, false).toString(false), QStringLiteral("0-3"));
}

void tst_VLineBuffer::farLinesTakeNoRoom()
{
    process(0)->updateThreadData(StackText::threads(farStacks()).data());
    VLineBuffer buffer(File);
    buildTree(buffer, {QStringLiteral("0-3|main@/src/a.c:1;f@/src/a.c:%1").arg(FarLine)});
    buffer.addProcess(process(0));
    const VProcessLineBuffer *own = buffer.getVProcessLineBuffer(process(0));
    // Only the lines something stands on are kept.
    QCOMPARE(own->processMinFrames().size(), 8);
    for (int i = 0; i < FarThreads; ++i) {
        const LineFrames *frames = own->threadMinFrames(ThreadIndex(i));
        QVERIFY(frames);
        QCOMPARE(frames->size(), 2);
        QCOMPARE(frames->at(FarLine + i % 7), 1);
        QCOMPARE(frames->at(1), 2);
    }
    // Threads 3, 10 and so on up to 997 stand on this line: (1000 - 3 + 6) / 7 = 143. Their ids
    // lie seven apart, so no two join into one range.
    QCOMPARE(buffer.renderFrameThreadsByProcess(process(0), FarLine + 3, true).storedSize(),
             qint64((FarThreads - 3 + 6) / 7));
    QCOMPARE(buffer.renderFrameProcesses(FarLine, true).toString(false), QStringLiteral("0-3"));
    QCOMPARE(buffer.renderFrameProcesses(1, false).toString(false), QStringLiteral("0-3"));
    // The editor of a short file reads as many lines as the file has.
    const int *frames = buffer.getCurrentThreadFrames(Lines);
    QVERIFY(frames);
    QCOMPARE(frames[0], 2);
    QCOMPARE(buffer.getCurrentProcessFrames(FarLine + 1)[FarLine - 1], 1);
}

void tst_VLineBuffer::farLinesFitInTwoGigabytes()
{
#ifdef STRIX_TEST_ASAN
    QSKIP("the address sanitizer reserves terabytes of address space: no limit of 2 GB can "
          "hold it (farLinesTakeNoRoom checks the tables' sizes in this build)");
#else
    // Cached before the fork, so that the child inherits the threads and has just the buffer to
    // build under the limit.
    process(0)->updateThreadData(StackText::threads(farStacks()).data());
    // The whole answer is taken by a child whose address space is held to
    // 2 GB: a table per thread as long as the file's last line would need
    // about 16 GB.
    const pid_t child = ::fork();
    QVERIFY(child >= 0);
    if (child == 0) {
        // A failed allocation ends the child at once, without the test
        // library's crash report or a core file of 2 GB.
        for (const int signal : {SIGABRT, SIGSEGV, SIGBUS})
            std::signal(signal, SIG_DFL);
        rlimit none{};
        ::setrlimit(RLIMIT_CORE, &none);
        rlimit limit{};
        // The cast makes the shift happen in rlim_t, as 2 << 30 does not fit in a 32-bit int. The
        // limit covers the whole address space, including what the child inherited.
        limit.rlim_cur = limit.rlim_max = rlim_t(2) << 30;
        if (::setrlimit(RLIMIT_AS, &limit) != 0)
            ::_exit(2);
        // Whatever happens, the child ends here: the test library must not
        // carry on in it.
        int status = 3;
        // An exception leaves status at 3, while a finished run sets 0 or 1. _exit then skips the
        // exit handlers and static destructors inherited from the parent.
        try {
            VLineBuffer buffer(File);
            buildTree(buffer, {QStringLiteral("0-3|main@/src/a.c:1;f@/src/a.c:%1").arg(FarLine)});
            buffer.addProcess(process(0));
            // The far line's id set is asked for too, because two tables of twelve entries would
            // not show whether far lines were recorded.
            const bool whole = buffer.getCurrentThreadFrames(Lines) && buffer.getFocusFrames(Lines)
                    && !buffer.renderFrameThreadsByProcess(process(0), FarLine, true).isEmpty();
            status = whole ? 0 : 1;
        } catch (...) {
        }
        ::_exit(status);
    }
    int status = 0;
    // The exit code has a meaning only if the child ended by itself, so WIFEXITED is tested before
    // WEXITSTATUS.
    QCOMPARE(::waitpid(child, &status, 0), child);
    QVERIFY2(WIFEXITED(status), "the child was killed: the buffer did not fit in 2 GB");
    // 3: an allocation failed.
    QCOMPARE(WEXITSTATUS(status), 0);
#endif
}

// The Q_OBJECT class is defined in this source file and not in a header, so its moc output is
// compiled in through the include below.
QTEST_MAIN(tst_VLineBuffer)
#include "tst_vlinebuffer.moc"
