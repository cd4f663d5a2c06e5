// The debugger window's line buffers and its reaction to thread lists and
// raw answers, over a real session on the scripted back end.
#include "debugger/mainwindow/kivmaingui.h"

#include "common/editor/vlinebuffer.h"
#include "common/projectfiles/projectfilesindex.h"
#include "debugger/control/signalmessagebox.h"
#include "debugger/mainwindow/kivrawcommand.h"
#include "debugger/mainwindow/stackargslistview.h"
#include "debugger/responses/rawoutputresponse.h"
#include "debugger/responses/stackresponse.h"
#include "debugger/responses/threadsresponse.h"
#include "testing/stacktext.h"
#include "threadsession.h"

#include <QComboBox>
#include <QDockWidget>
#include <QMenu>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Gives the tests a way in to the controller's inner state. The constructor is inherited
// unchanged, so what runs is the real controller, with two flags that can be set by hand and a
// record of the selections it makes.
class ThreadsGui : public KIVMainGUI
{
public:
    using KIVMainGUI::KIVMainGUI;
    // Sets the flag alone and runs none of the work of a session start; the session itself is made
    // by ThreadSession in init().
    void setRunning(bool on) { mSessionStarted = on; }
    // With the flag on, a new stack is searched for a frame whose file is known locally. With it
    // off, as in assembly mode, the current frame is kept, which the third row of
    // currentProcessShowsAFrame_data relies on.
    void setSourceMode(bool on) { mFrameAdjust = on; }
    // Records the request before passing it on, so the list holds the group and index as they were
    // asked for, whatever the base class then makes of them.
    void selectProcessAndRefreshPsvInKIV(const QString &group, int index) override
    {
        selections << qMakePair(group, index);
        KIVMainGUI::selectProcessAndRefreshPsvInKIV(group, index);
    }
    // In call order, so last() is the latest selection. Tests compare that one, because setting up
    // a session may add earlier entries.
    QList<QPair<QString, int>> selections;
};

} // namespace

// Each test gets a fresh session and controller from init(). Most then stop a process with
// interrupt(), feed it a thread list, and look at the signals and line buffers that result.
class TestKIVMainGUIThreads : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void currentProcessShowsAFrame_data();
    void currentProcessShowsAFrame();
    void stackPaneBuiltLateShowsTheCurrentStack_data();
    void stackPaneBuiltLateShowsTheCurrentStack();
    void gpuThreadShowsItsRangeFrame();
    void otherProcessOnlyNotifies();
    void pathsWithOneCanonicalPathShareABuffer();
    void unknownFileHasNoBuffer();
    void badStacksAreWarnedAbout_data();
    void badStacksAreWarnedAbout();
    void framesWithoutFileOrLine();
    void stopBoxesOfTheProcessAreRewritten();
    void newListReplacesTheProcessPositions();
    void playingRanksLeaveTheBuffers();
    void rawAnswerReachesTheRawCommandDock();
    void rawAnswerOfOtherRanksAsksNoThreads();
    void groupWithoutMembersReportsNoIndex();
    void jumpFallsBackToTheTagsIndex();

private:
    // Stops the current process by an interrupt, as a pause does.
    void interrupt(int rank = 3);
    // A local file for each debugger path.
    void addLocalFiles(const QStringList &debugPaths);

    // Has to live as long as the test object, since the environment variable set in initTestCase()
    // keeps pointing at it.
    QTemporaryDir mConfigDir;
    // Shared by all tests. A file left by an earlier test is harmless: addLocalFiles() truncates
    // it when it writes the same name again.
    QTemporaryDir mSources;
    // Declared before mGui so that it is destroyed after it: the controller works on this
    // session's processes and must go first. cleanup() keeps the same order.
    std::unique_ptr<ThreadSession> mSession;
    std::unique_ptr<ThreadsGui> mGui;
};

void TestKIVMainGUIThreads::initTestCase()
{
    QVERIFY(mConfigDir.isValid());
    // Set before the first init(), so that sessions and windows made there find the temporary
    // directory and not the settings of whoever runs the tests.
    qputenv("STRIX_CONFIG_DIR", mConfigDir.path().toLocal8Bit());
}

void TestKIVMainGUIThreads::init()
{
    QVERIFY(mSources.isValid());
    mSession = std::make_unique<ThreadSession>();
    // The main window is one shared object. It is not destroyed between the tests of this class,
    // so whatever a test leaves under it is still there for the next.
    mGui = std::make_unique<ThreadsGui>(*MainWindow::getWindow(), nullptr);
    mGui->init();
    // From here on process events go to the controller instead of the session's own listener.
    // Without this the thread lists given later would not reach the code under test.
    VProcess::setVProcessListener(mGui.get());
    mGui->setRunning(true);
}

void TestKIVMainGUIThreads::cleanup()
{
    // The listener goes back to the session before the controller is destroyed; otherwise the
    // processes would keep a pointer to a deleted object. The session, which owns this listener,
    // is the last to go.
    VProcess::setVProcessListener(&mSession->listener);
    mGui.reset();
    mSession.reset();
}

void TestKIVMainGUIThreads::interrupt(int rank)
{
    // The stop is handled within this call, with no turn of the event loop, so the state can be
    // checked on the next line. A failing check returns from this helper and not from the calling
    // test.
    mSession->fixture->backend.injectNow(
            ScriptedBackend::stopText(-1, CompactSet<int>(rank), 3, QStringLiteral("SIGINT")));
    QVERIFY(mSession->process(rank)->wasInterrupted());
}

void TestKIVMainGUIThreads::addLocalFiles(const QStringList &debugPaths)
{
    for (const QString &path : debugPaths) {
        // Just the file name is kept: /src/a.c becomes a.c in the temporary directory. Two
        // debugger paths with the same file name would therefore share one local file.
        const QString local = mSources.filePath(QFileInfo(path).fileName());
        QFile file(local);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(40, '\n'));
        file.close();
        // This entry ties the debugger's path to the local copy. The frame search looks for such a
        // copy, so a path left out here counts as having no local file.
        mGui->getFileIndex()->addFile(path, local);
    }
}

void TestKIVMainGUIThreads::currentProcessShowsAFrame_data()
{
    // The stack is written outermost first, so in main;solve;lib the last name, lib, is frame 0
    // and main is frame 2.
    QTest::addColumn<QString>("stack");
    QTest::addColumn<QStringList>("local");
    QTest::addColumn<bool>("sourceMode");
    QTest::addColumn<int>("frame");
    QTest::addColumn<QString>("file");

    // Frames are numbered from the innermost; frame n stands at line 10 + n.
    const QStringList both{QStringLiteral("solve.c"), QStringLiteral("main.c")};
    // lib.c has no local copy, so frame 0 is passed over; solve.c at frame 1 is the first hit, and
    // main.c at frame 2 is not reached.
    QTest::newRow("first frame with a local file") << "main;solve;lib" << both << true << 1
                                                   << "solve.c";
    // dmalloc_free.c does have a local copy, so it is the function's name that rules frame 0 out,
    // and solve at frame 1 is taken.
    QTest::newRow("ignored frame passed over")
            << "main;solve;dmalloc_free"
            << QStringList{QStringLiteral("dmalloc_free.c"), QStringLiteral("solve.c")} << true
            << 1 << "solve.c";
    // The same files as in the first row, but with the search off frame 0 stays, and its file
    // lib.c is announced although there is no local copy.
    QTest::newRow("assembly mode searches nothing") << "main;solve;lib" << both << false << 0
                                                    << "lib.c";
    QTest::newRow("no local file: the current frame") << "main;solve;lib" << QStringList() << true
                                                      << 0 << "lib.c";
    // With three ignored frames there is nothing to prefer, and the search ends at dmalloc_a,
    // which is frame 2.
    QTest::newRow("all ignored: the outermost")
            << "dmalloc_a;dmalloc_b;dmalloc_c" << QStringList{QStringLiteral("dmalloc_a.c")}
            << true << 2 << "dmalloc_a.c";
}

void TestKIVMainGUIThreads::currentProcessShowsAFrame()
{
    QFETCH(QString, stack);
    QFETCH(QStringList, local);
    QFETCH(bool, sourceMode);
    QFETCH(int, frame);
    QFETCH(QString, file);

    // The files and the mode have to be in place before the thread list arrives, because the frame
    // is chosen while the list is handled.
    addLocalFiles(local);
    mGui->setSourceMode(sourceMode);
    interrupt();
    // The spies are made after the interrupt, so signals sent by the stop itself are not counted
    // with those of the thread list.
    QSignalSpy shown(mGui.get(), &MainGUI::fileDisplayed);
    QSignalSpy threadChanged(mGui.get(), &MainGUI::threadChanged);
    QSignalSpy other(mGui.get(), &MainGUI::nonCurrentStackChanged);
    QSignalSpy updated(mGui.get(), &MainGUI::updateProcess);

    QVERIFY(mSession->giveThreads(ScriptedBackend::threadsFromStacks({stack})));
    VProcess *process = mSession->process();
    QCOMPARE(process->getCurrentFrame(), frame);
    QVERIFY(!shown.isEmpty());
    // The last signal is compared, since the file may be announced more than once on the way to
    // the final frame.
    QCOMPARE(shown.last().at(0).toString(), file);
    // The current process reports through threadChanged and not through nonCurrentStackChanged;
    // otherProcessOnlyNotifies() checks the reverse.
    QCOMPARE(threadChanged.count(), 1);
    QCOMPARE(other.count(), 0);
    QCOMPARE(updated.count(), 1);
    QCOMPARE(updated.first().at(0).toInt(), process->getIndex());
    // The shown file has a buffer that knows the process is there.
    VLineBuffer *buffer = mGui->getLineBuffer(file);
    QVERIFY(buffer);
    QVERIFY(!buffer->renderFrameThreadsByProcess(process, 10 + frame, frame == 0).isEmpty());
}

void TestKIVMainGUIThreads::stackPaneBuiltLateShowsTheCurrentStack_data()
{
    // Two ways to get the pane built: showing its dock, or a frame move that needs the pane while
    // the dock is still hidden.
    QTest::addColumn<bool>("shown");
    QTest::addColumn<int>("selected");
    // The source file of frame 1 makes it the current frame.
    QTest::newRow("its dock is shown") << true << 1;
    // The move starts at frame 1 and goes one frame outward, so frame 2 ends up selected.
    QTest::newRow("a frame move asks for it") << false << 2;
}

void TestKIVMainGUIThreads::stackPaneBuiltLateShowsTheCurrentStack()
{
    QFETCH(bool, shown);
    QFETCH(int, selected);
    addLocalFiles({QStringLiteral("solve.c"), QStringLiteral("main.c")});
    mGui->setSourceMode(true);
    interrupt();
    QVERIFY(mSession->giveThreads(ScriptedBackend::threadsFromStacks({"main;solve;lib"})));
    QCOMPARE(mSession->process()->getCurrentFrame(), 1);
    // The stack arrived while the pane waited for its dock's first showing.
    QDockWidget *dock = MainWindow::getWindow()->findChild<QDockWidget *>(
            QStringLiteral("StackDockWidget"));
    QVERIFY(dock);
    // Until then plain widgets hold its place.
    const auto waits = [dock] {
        return dock->widget() && dock->widget()->property("holdsPanePlace").toBool();
    };
    QVERIFY(waits());

    if (shown) {
        // The main window has to be shown as well: a dock inside a hidden window does not become
        // visible. Raising it brings it to the front if it shares its place with other docks.
        MainWindow::getWindow()->show();
        MainWindow::getWindow()->setDockWidgetVisible(dock, true);
        dock->raise();
        // Showing is finished by the event loop, so this waits. The frame move in the other branch
        // builds the pane at once and is checked directly.
        QTRY_VERIFY(dock->widget() && !waits());
    } else {
        mGui->upFrame();
        QVERIFY(dock->widget() && !waits());
    }
    StackArgsListView *stack = mGui->getStackView();
    QVERIFY(stack);
    QVERIFY(dock->isAncestorOf(stack));
    // One item for each frame of main;solve;lib, though the stack came in before the view existed.
    QCOMPARE(stack->itemCount(), 3);
    QCOMPARE(stack->getSelectedFrameNumber(), selected);
    // What the controller wired to the pane reaches it now: a frame change
    // shows the process's stack again, and playing empties it.
    stack->clear();
    emit mGui->stackChanged();
    QCOMPARE(stack->itemCount(), 3);
    emit mGui->currentProcessJustPlayed();
    QCOMPARE(stack->itemCount(), 0);
}

// The choice among several threads: with a kernel's thread active, the host's thread must not win,
// even though its file is local too.
void TestKIVMainGUIThreads::gpuThreadShowsItsRangeFrame()
{
    addLocalFiles({QStringLiteral("kern.c"), QStringLiteral("host.c")});
    interrupt();
    QSignalSpy shown(mGui.get(), &MainGUI::fileDisplayed);
    ScriptedThread host;
    host.stack = QStringLiteral("main;host");
    ScriptedThread kernel;
    kernel.stack = QStringLiteral("launch;kern");
    kernel.gpu = true;
    kernel.kernel = QStringLiteral("kern");
    // Forgets the requests of the setup, so that the count below covers just what the thread list
    // sets off.
    mSession->fixture->backend.clearSent();
    // The active thread is the kernel's: only GPU threads are searched.
    QVERIFY(mSession->giveThreads({host, kernel}, 1));
    QVERIFY(!shown.isEmpty());
    QCOMPARE(shown.last().at(0).toString(), QStringLiteral("kern.c"));
    QCOMPARE(mSession->process()->getCurrentThread().value(), 1);
    const QList<ScriptedBackend::Sent> gpu =
            mSession->fixture->backend.sentNamed(QStringLiteral("set gpu thread"));
    // Choosing the GPU thread is passed on to the debugger once, with the kernel's name, so that
    // both sides agree on the thread being looked at.
    QCOMPARE(gpu.size(), 1);
    QCOMPARE(gpu.first().parameters.value(QStringLiteral("kernel")).toString(),
             QStringLiteral("kern"));
}

// A list for a process that is not the current one must not move the view or change the current
// process's frame, yet its positions have to be kept for the editor's margin.
void TestKIVMainGUIThreads::otherProcessOnlyNotifies()
{
    addLocalFiles({QStringLiteral("solve.c")});
    interrupt(1);
    // Taken before the list arrives, to show that the current process keeps its frame.
    const int before = mSession->process()->getCurrentFrame();
    QSignalSpy shown(mGui.get(), &MainGUI::fileDisplayed);
    QSignalSpy threadChanged(mGui.get(), &MainGUI::threadChanged);
    QSignalSpy other(mGui.get(), &MainGUI::nonCurrentStackChanged);

    QVERIFY(mSession->giveThreads(ScriptedBackend::threadsFromStacks({"main;solve;lib"}), 0, 0, 1));
    QCOMPARE(other.count(), 1);
    QCOMPARE(threadChanged.count(), 0);
    QCOMPARE(shown.count(), 0);
    QCOMPARE(mSession->process()->getCurrentFrame(), before);
    // Rank 1's frames are recorded all the same.
    VLineBuffer *buffer = mGui->getLineBuffer(QStringLiteral("solve.c"));
    QVERIFY(buffer);
    QCOMPARE(buffer->renderFrameThreadsByProcess(mSession->process(1), 11, false),
             CompactSet<int>(1));
}

void TestKIVMainGUIThreads::pathsWithOneCanonicalPathShareABuffer()
{
    addLocalFiles({QStringLiteral("/src/a.c")});
    const auto threads = StackText::threads(
            {QStringLiteral("main@/src/a.c:3;solve@/src/./a.c:20"), QStringLiteral("main@b.c:4")});
    // Three frames in two threads give two buffers, since /src/./a.c leads to the buffer of
    // /src/a.c. b.c gets one as well, though it has no local copy.
    mGui->createLineBuffers(threads.data());
    QCOMPARE(mGui->lineBufferPaths(), (QStringList{"/src/a.c", "b.c"}));
    QCOMPARE(mGui->getLineBuffer(QStringLiteral("/src/./a.c")),
             mGui->getLineBuffer(QStringLiteral("/src/a.c")));
    // A null list is accepted and leaves the existing buffers as they are.
    mGui->createLineBuffers(static_cast<ThreadsResponse *>(nullptr));
    QCOMPARE(mGui->lineBufferPaths().size(), 2);
}

void TestKIVMainGUIThreads::unknownFileHasNoBuffer()
{
    // Looking a file up does not create its buffer: the list of paths is still empty afterwards,
    // even after a rebuild.
    QVERIFY(!mGui->getLineBuffer(QStringLiteral("/nowhere.c")));
    mGui->rekeyLineBuffers();
    QVERIFY(mGui->lineBufferPaths().isEmpty());
}

void TestKIVMainGUIThreads::badStacksAreWarnedAbout_data()
{
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<int>("frame");
    QTest::addColumn<QString>("warning");

    // The scripted stack has one frame, so 0 is the single valid number; -1 lies before it and 7
    // behind it.
    QTest::newRow("negative current frame")
            << QStringList{QStringLiteral("#0 0x1 in f () at f.c:10")} << -1
            << "Invalid current frame for rank 3 thread 1";
    QTest::newRow("current frame past the end")
            << QStringList{QStringLiteral("#0 0x1 in f () at f.c:10")} << 7 << QString();
}

void TestKIVMainGUIThreads::badStacksAreWarnedAbout()
{
    QFETCH(QStringList, lines);
    QFETCH(int, frame);
    QFETCH(QString, warning);

    addLocalFiles({QStringLiteral("f.c")});
    interrupt();
    // Has to be registered before the list is given. It also works as a check: the test fails if
    // the announced message does not appear.
    if (!warning.isEmpty())
        QTest::ignoreMessage(QtWarningMsg, qPrintable(warning));
    ScriptedThread thread;
    thread.stack = QStringLiteral("f");
    thread.frame = frame;
    QVERIFY(mSession->giveThreads({thread}));
    // The one frame is shown whatever the current frame said.
    QCOMPARE(mSession->process()->getCurrentFrame(), 0);
}

void TestKIVMainGUIThreads::framesWithoutFileOrLine()
{
    addLocalFiles({QStringLiteral("a.c")});
    interrupt();
    QSignalSpy shown(mGui.get(), &MainGUI::fileDisplayed);
    // Innermost first: a frame in no file, then one in a.c without a line.
    const auto threads = StackText::threads({QStringLiteral("main@a.c;f"), QString()});
    VProcess *process = mSession->process();
    // The process takes the list first and the controller is told second, as the controller reads
    // the frames back from the process. Both are called directly here, without the back end.
    process->updateThreadData(threads.data());
    mGui->receiveThreads(process, threads.data(), true);
    // Frame 0, f, names no file and cannot be shown, so the choice falls on main in a.c.
    QCOMPARE(process->getCurrentFrame(), 1);
    // The file is shown; a line 0 moves nothing.
    QCOMPARE(shown.count(), 1);
    QCOMPARE(shown.first().at(0).toString(), QStringLiteral("a.c"));
    // The frame without a file adds no buffer, not even one under an empty path.
    QCOMPARE(mGui->lineBufferPaths(), QStringList{QStringLiteral("a.c")});

    // A list whose active thread has no stack chooses nothing.
    shown.clear();
    const auto empty = StackText::threads({QString()});
    process->updateThreadData(empty.data());
    mGui->receiveThreads(process, empty.data(), true);
    QCOMPARE(shown.count(), 0);
}

// A new thread list has to refresh the boxes of its own process and leave those of other ranks
// alone.
void TestKIVMainGUIThreads::stopBoxesOfTheProcessAreRewritten()
{
    SignalMessageBox::signal(MainWindow::getWindow(), CompactSet<int>(3),
                             TypesafeIndex<ThreadUniqueIdTag>(-1), QStringLiteral("<what> stopped"),
                             LogStop::Signal, false);
    // Another message: stops of one message would merge into one box.
    SignalMessageBox::signal(MainWindow::getWindow(), CompactSet<int>(1),
                             TypesafeIndex<ThreadUniqueIdTag>(-1),
                             QStringLiteral("<what> stopped too"), LogStop::Signal, false);
    QList<SignalMessageBox *> boxes = MainWindow::getWindow()->findChildren<SignalMessageBox *>();
    QCOMPARE(boxes.size(), 2);
    // A marker text: a box that still carries it afterwards has not been rewritten.
    for (SignalMessageBox *box : boxes)
        box->setText(QStringLiteral("stale"));

    interrupt();
    QVERIFY(mSession->giveThreads(ScriptedBackend::threadsFromStacks({"main"})));
    for (SignalMessageBox *box : boxes) {
        const bool ofRank3 = box->processes() == CompactSet<int>(3);
        // Reads as one rule for both boxes: the marker is still there exactly when the box does
        // not belong to rank 3.
        QCOMPARE(box->text() == QStringLiteral("stale"), !ofRank3);
        // The window outlives this test, so a box left open would be found by later ones. The loop
        // runs over a separate list, which deleting a box does not change.
        delete box;
    }
}

void TestKIVMainGUIThreads::newListReplacesTheProcessPositions()
{
    interrupt();
    QVERIFY(mSession->giveThreads(ScriptedBackend::threadsFromStacks({"main;solve"})));
    VLineBuffer *solve = mGui->getLineBuffer(QStringLiteral("solve.c"));
    QVERIFY(solve);
    QVERIFY(!solve->renderFrameThreadsByProcess(mSession->process(), 10, true).isEmpty());
    // The process moved on: solve.c's record no longer holds it, the new
    // file's does, and main.c's keeps it one frame further out.
    QSignalSpy updated(mGui.get(), &MainGUI::updateProcess);
    QVERIFY(mSession->giveThreads(ScriptedBackend::threadsFromStacks({"main;other;inner"})));
    QVERIFY(QTest::qWaitFor([&] { return !updated.isEmpty(); }, 10000));
    QVERIFY(solve->renderFrameThreadsByProcess(mSession->process(), 10, true).isEmpty());
    VLineBuffer *other = mGui->getLineBuffer(QStringLiteral("other.c"));
    QVERIFY(other);
    QCOMPARE(other->renderFrameThreadsByProcess(mSession->process(), 11, false), CompactSet<int>(1));
    VLineBuffer *main = mGui->getLineBuffer(QStringLiteral("main.c"));
    QVERIFY(main);
    QVERIFY(main->renderFrameThreadsByProcess(mSession->process(), 11, false).isEmpty());
    QCOMPARE(main->renderFrameThreadsByProcess(mSession->process(), 12, false), CompactSet<int>(1));
}

void TestKIVMainGUIThreads::playingRanksLeaveTheBuffers()
{
    interrupt();
    QVERIFY(mSession->giveThreads(ScriptedBackend::threadsFromStacks({"main;solve"})));
    VLineBuffer *buffer = mGui->getLineBuffer(QStringLiteral("solve.c"));
    QVERIFY(buffer);
    QVERIFY(!buffer->renderFrameThreadsByProcess(mSession->process(), 10, true).isEmpty());
    // The clearing takes a set of ranks and empties their records without deleting the buffer, so
    // the pointer is still good on the next line.
    mGui->clearLineBuffers(CompactSet<int>(3));
    QVERIFY(buffer->renderFrameThreadsByProcess(mSession->process(), 10, true).isEmpty());
    // Rebuilt from the project's files: the current process's list again.
    mGui->rekeyLineBuffers();
    // Fetched again, because a pointer from before the rebuild may no longer be the current
    // buffer.
    buffer = mGui->getLineBuffer(QStringLiteral("solve.c"));
    QVERIFY(buffer);
    QVERIFY(!buffer->renderFrameThreadsByProcess(mSession->process(), 10, true).isEmpty());
}

// Follows a raw answer both ways: its text to the dock, and its effect as a stop, after which the
// threads have to be asked for again.
void TestKIVMainGUIThreads::rawAnswerReachesTheRawCommandDock()
{
    KIVRawCommand dock;
    connect(mGui.get(), &MainGUI::rawData, &dock, &KIVRawCommand::commandOutput);
    QSignalSpy stopped(mGui.get(), &MainGUI::processesJustStopped);
    QSignalSpy currentStopped(mGui.get(), &MainGUI::currentProcessStopped);
    mSession->fixture->backend.clearSent();

    // Rank 9 does not belong to the session, so from 3 and 9 just 3 may be reported as stopped.
    mSession->fixture->backend.injectNow(
            ScriptedBackend::rawOutputText(-1, ranks("3,9"), "answer of 3\n", QByteArray()));
    QCOMPARE(stopped.count(), 1);
    // Only the session's ranks.
    QCOMPARE(stopped.first().at(0).value<CompactSet<int>>(), CompactSet<int>(3));
    QCOMPARE(currentStopped.count(), 1);
    // The current process is among the answering ranks, and a raw command may have moved it, so
    // its thread list is asked for once.
    QCOMPARE(mSession->fixture->backend.sentNamed(QStringLiteral("get threads")).size(), 1);
    // The dock does not show the text at once, hence the wait of up to five seconds.
    QVERIFY(QTest::qWaitFor([&] { return dock.getOutput().contains("answer of 3"); }, 5000));
}

// The answer of rank 1 still counts as a stop, but the current process is not concerned, so its
// threads stay as they are.
void TestKIVMainGUIThreads::rawAnswerOfOtherRanksAsksNoThreads()
{
    QSignalSpy stopped(mGui.get(), &MainGUI::processesJustStopped);
    QSignalSpy currentStopped(mGui.get(), &MainGUI::currentProcessStopped);
    mSession->fixture->backend.clearSent();
    mSession->fixture->backend.injectNow(
            ScriptedBackend::rawOutputText(-1, ranks("1"), "x\n", QByteArray()));
    QCOMPARE(stopped.count(), 1);
    QCOMPARE(currentStopped.count(), 0);
    QVERIFY(mSession->fixture->backend.sentNamed(QStringLiteral("get threads")).isEmpty());
}

void TestKIVMainGUIThreads::groupWithoutMembersReportsNoIndex()
{
    // The group is found by its name through the process groups, so no pointer to it is needed
    // here.
    new VProcessGroup(QStringLiteral("Empty"), QColor());
    QComboBox selector;
    selector.addItems({QStringLiteral("All"), QStringLiteral("Empty")});
    QMenu menu;
    // The menu has to list the groups in the same order as the selector, because one index
    // addresses both: 1 is Empty in either.
    for (const QString &name : {QStringLiteral("All"), QStringLiteral("Empty")})
        menu.addAction(name)->setCheckable(true);
    mGui->setGroupSelector(&selector, &menu);

    mGui->groupSelected(1);
    QCOMPARE(selector.currentIndex(), 1);
    QVERIFY(menu.actions().at(1)->isChecked());
    QCOMPARE(VProcessGroup::getCurrent()->getName(), QStringLiteral("Empty"));
    // An empty group has no first member to select, and -1 says so. The group still becomes the
    // current one.
    QCOMPARE(mGui->selections.last(), qMakePair(QStringLiteral("Empty"), -1));

    // Stops rank 0, the process that choosing All will select.
    interrupt(0);
    mGui->groupSelected(0);
    QCOMPARE(VProcessGroup::getCurrent()->getName(), QStringLiteral("All"));
    // The group's first member.
    QCOMPARE(mGui->selections.last(), qMakePair(QStringLiteral("All"), 0));
}

void TestKIVMainGUIThreads::jumpFallsBackToTheTagsIndex()
{
    addLocalFiles({QStringLiteral("solve.c")});
    interrupt();
    // The entry is spelled Solve while the jump asks for solve, so the lookup has to find it in
    // spite of the different case.
    mGui->getFileIndex()->addFunction(
            Position(QStringLiteral("Solve"), mSources.filePath(QStringLiteral("solve.c")), 7, -1, 0));
    QSignalSpy shown(mGui.get(), &MainGUI::fileDisplayed);
    mSession->fixture->backend.setAnswer(
            QStringLiteral("findfunction"), [](const ScriptedBackend::Sent &sent) {
                return QStringList{ScriptedBackend::positionText(sent.uid, sent.nodes, QString(),
                                                                 0, QStringLiteral("solve"))};
            });
    mSession->fixture->backend.clearSent();
    mGui->jumpToIdentifier(QStringLiteral("solve"));
    // The process is stopped, so its debugger is asked first.
    QCOMPARE(mSession->fixture->backend.sentNamed(QStringLiteral("findfunction")).size(), 1);
    QVERIFY(QTest::qWaitFor([&] { return !shown.isEmpty(); }, 5000));
    QCOMPARE(shown.last().at(0).toString(), QStringLiteral("solve.c"));

    // Neither knows a line: the view stays.
    shown.clear();
    // The debugger gives the same empty answer, and this time the index has no entry to fall back
    // on.
    mGui->jumpToIdentifier(QStringLiteral("nothing"));
    // That nothing happens can only be seen by giving it time; a check right after the jump would
    // pass before the answer was handled.
    QTest::qWait(100);
    QCOMPARE(shown.count(), 0);
}

// The test class is declared in this source file, so its moc output has to be included here, after
// the class.
QTEST_MAIN(TestKIVMainGUIThreads)
#include "tst_kivmainguithreads.moc"
