/*
 * Drives the dialog that steps the threads of one process in turn against a scripted back end, and
 * checks its rows, the commands it sends and the result it finishes with. A typical test gives the
 * process its threads, installs the answer to "get threads", scripts how single threads end their
 * runs, and then calls start() and finish(). The scripted answer reads the thread list at the
 * moment of each request, so a test can let the back end report other threads than the process
 * knew at the start. The dialog deletes itself when it is done, so its results and last rows are
 * collected through signals while it still exists. init() builds listener, fixture and controller
 * anew for each test, and cleanup() takes them down in a fixed order.
 */
#include "debugger/mainwindow/executethreadsdialog.h"
#include "debugger/mainwindow/kivmaingui.h"

#include "common/config/nomenclature.h"
#include "common/mainwindow/mainwindow.h"
#include "common/widgets/readonlyselectiontreewidget.h"
#include "debugger/breakpoints/simplebreakpoint.h"
#include "debugger/session/tests/recordinglistener.h"
#include "debugger/session/tests/sessionfixture.h"
#include "debugger/session/tests/stackfixture.h"
#include "testing/envsetting.h"

#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTimer>
#include <QtTest>

namespace {

// The controller as it stands once a session has finished starting up: the
// dialog hands its last stop on only then.
class StartedLogic : public KIVMainGUI
{
public:
    using KIVMainGUI::KIVMainGUI;
    // Writes the inherited flag directly, so no start-up sequence has to run. init() sets it, and
    // cleanup() clears it before the controller is destroyed.
    void setStarted(bool started) { mSessionStarted = started; }
};

// The rows of the base form without a procedure behind them.
class RowsOnly : public ExecuteThreadsDialogBase
{
public:
    using ExecuteThreadsDialogBase::ExecuteThreadsDialogBase;
    // The label and the button are members of the base form; the subclass hands them out so that
    // the test can read their text and enabled state.
    QLabel *label() const { return mVerboseLabel; }
    QPushButton *tryLater() const { return mTryLaterButton; }

protected:
    // The handlers do nothing, so a click on one of these buttons has no effect here and the rows
    // change only through the test's direct calls.
    void skipClicked() override { }
    void tryLaterClicked() override { }
    void skipAllClicked() override { }
};

// A job under UPC, where a thread is called a native thread.
class UpcSession : public Nomenclature::Session
{
public:
    // Only isUpc() answers true; with everything else empty or false, the wording can depend on
    // this one property alone.
    MPIVersionInfo getMPIVersionInfo() const override { return {}; }
    bool isNoMPI() const override { return false; }
    bool isUpc(bool) const override { return true; }
    bool isMpcApplication() const override { return false; }
};

// One thread of a scripted thread list: its stack innermost first, the
// selected frame, and whether it stands at a breakpoint.
struct ThreadSpec
{
    // Function names joined by semicolons: "a;b;main" is three frames with main outermost.
    QString stack;
    // Index counted from the innermost frame: 0 is the top of the stack, and 1 in "b;main" is
    // main.
    int selected = 0;
    bool atBreakpoint = false;
};

// Builds a thread list with debugger and display ids counting from 1 and unique ids from 100, so
// that a unique id cannot pass for one of the others. The second spec, for example, gets debugger
// id 2, display id 2 and unique id 101. The active thread is given as an index into specs,
// counting from 0, not as an id.
QExplicitlySharedDataPointer<ThreadsResponse> specThreads(const QList<ThreadSpec> &specs,
                                                          int active)
{
    QExplicitlySharedDataPointer<ThreadsResponse> threads(new ThreadsResponse);
    QList<ThreadResponse *> list;
    for (int i = 0; i < specs.size(); ++i) {
        auto *thread = new ThreadResponse;
        thread->setContent(TypesafeIndex<ThreadDebuggerIdTag>(i + 1),
                           TypesafeIndex<ThreadUniqueIdTag>(100 + i),
                           makeStack(specs.at(i).stack, specs.at(i).selected), QString(),
                           specs.at(i).atBreakpoint);
        thread->setDisplayId(TypesafeIndex<ThreadDisplayIdTag>(i + 1));
        list.append(thread);
    }
    threads->setContent(ThreadIndex(active), list);
    return threads;
}

// Puts the command's uid and node set on the list before turning it into text, so that the answer
// belongs to the request it replies to.
QString threadsAnswerText(const ScriptedBackend::Sent &command, const QList<ThreadSpec> &specs,
                          int active)
{
    QExplicitlySharedDataPointer<ThreadsResponse> threads = specThreads(specs, active);
    threads->setCommandUid(command.uid);
    threads->setNodeIds(command.nodes);
    return threads->toString();
}

// "Thread 2: done", row by row.
QStringList rows(const QTreeWidget *tree)
{
    QStringList texts;
    for (int i = 0; i < tree->topLevelItemCount(); ++i)
        texts << tree->topLevelItem(i)->text(0) + ": " + tree->topLevelItem(i)->text(1);
    return texts;
}

// One value per "thread mode" command, in sending order. The list 1, 0 means that the dialog
// switched to running single threads once and back to all threads once.
QList<int> sentThreadModes(const ScriptedBackend &backend)
{
    QList<int> modes;
    for (const ScriptedBackend::Sent &sent : backend.sentNamed("thread mode"))
        modes << sent.parameters.value("mode").toInt();
    return modes;
}

using Outcome = ScriptedBackend::ThreadOutcome;

// The step depth expected for a thread is its number of frames, minus one, minus the selected
// index. Here that gives 3-1-0=2, 2-1-1=0 and 4-1-0=3, so the depths differ and a mixed-up thread
// would show in the recorded runs.
const QList<ThreadSpec> threeThreads {{"a;b;main", 0}, {"b;main", 1}, {"a;b;c;main", 0}};

} // namespace

// Makes the two enums known to Qt's meta-type system, through which addColumn() and QFETCH pass
// the values of a data row.
Q_DECLARE_METATYPE(ExecuteThreadsOperation)
Q_DECLARE_METATYPE(ExecuteThreadsStepType)

// The thread stepping procedure over one process of a session of two ranks
// on the scripted back end, with the controller of a started session.
class TestExecuteThreadsDialog : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void rowsOfTheForm();
    void playWithOneKnownThreadRunsAllFirst();
    void eachThreadGetsItsOwnStep_data();
    void eachThreadGetsItsOwnStep();
    void silentThreadIsPausedAndWaitsAtTheBottom_data();
    void silentThreadIsPausedAndWaitsAtTheBottom();
    void tenTriesThenTheUserDecides_data();
    void tenTriesThenTheUserDecides();
    void skip_data();
    void skip();
    void ownBreakpointIsDoneAnotherAborts();
    void skipAllRestoresModeAndStartingThread();
    void newThreadGetsItsTurn();
    void furtherRequestShowsTheDialog();
    void vanishedThreadIsPlayed();
    void closeWaitsForTheStopOnlySoLong();
    void timeoutText_data();
    void timeoutText();
    void timeoutSettingUnderThePrefixes_data();
    void timeoutSettingUnderThePrefixes();

private:
    // Refers into mFixture, so it must not be called once the fixture has been reset.
    ScriptedBackend &backend() { return mFixture->backend; }
    VProcess *process() { return VProcess::getVProcessByRank(0); }
    // Answers "get threads" with the list; the active thread is the one the
    // back end selected in thread mode 1, else the given one.
    void answerThreads(const QList<ThreadSpec> *specs, int activeInModeAll = 0);
    ExecuteThreadsDialog *start(ExecuteThreadsOperation operation,
                                SimpleBreakpoint *breakpoint = nullptr,
                                ExecuteThreadsStepType stepType = StepSourceLine);
    // Waits until the dialog has gone; its result.
    int finish();

    // VProcess is given the address of this object, so it has to stay in place while registered;
    // init() empties it by assignment rather than by making a new one.
    RecordingListener mListener;
    std::unique_ptr<SessionFixture> mFixture;
    std::unique_ptr<StartedLogic> mLogic;
    // Becomes null when the dialog is destroyed, which is how finish() notices the end and why
    // cleanup() may delete it unconditionally.
    QPointer<ExecuteThreadsDialog> mDialog;
    // Results of the finished signal in order of arrival. As a list it also shows that the dialog
    // has not finished yet (empty) or that it finished exactly once.
    QList<int> mResults;
    // The scripted answer holds a pointer to this list, so changes take effect at the next
    // request, even those made after answerThreads() was called.
    QList<ThreadSpec> mThreads;
};

void TestExecuteThreadsDialog::init()
{
    mListener = RecordingListener();
    VProcess::setVProcessListener(&mListener);
    // Two ranks, although the dialog works on rank 0 only: the second one makes it visible if a
    // command goes to more processes than it should.
    mFixture = std::make_unique<SessionFixture>(2);
    mLogic = std::make_unique<StartedLogic>(*MainWindow::getWindow(), nullptr);
    mLogic->setStarted(true);
    mResults.clear();
    mThreads = threeThreads;
    // Switched on before any dialog is made, as the procedure depends on the back end running
    // threads one at a time.
    backend().setThreadStepping(true);
}

void TestExecuteThreadsDialog::cleanup()
{
    // A test that fails midway returns with its dialog still open. It has to go before the
    // controller and the session it works with; if it is already gone, deleting the null pointer
    // does nothing.
    delete mDialog;
    QVERIFY(!ExecuteThreadsDialog::currentInstance());
    mLogic->setStarted(false);
    mLogic.reset();
    mFixture.reset();
    // Unregistered only after the fixture has been torn down, so whatever the teardown reports
    // still finds a live listener.
    VProcess::setVProcessListener(nullptr);
    MainWindow::destroyWindow();
}

// Installs a function, not a fixed text: list, mode and selection are looked up each time the
// dialog asks. In mode 1 the back end's selected id is turned into an index, so selected thread 2
// gives active index 1; in mode 0 activeInModeAll is used as it is. The list is kept by pointer
// and must live as long as the answer may be asked for.
void TestExecuteThreadsDialog::answerThreads(const QList<ThreadSpec> *specs, int activeInModeAll)
{
    ScriptedBackend *scripted = &backend();
    backend().setAnswer("get threads", [scripted, specs, activeInModeAll](const auto &command) {
        // The first rank of the command's node set decides whose mode and selection are consulted,
        // which suffices for a dialog that works on one process.
        const int rank = (*command.nodes.begin()).first;
        const int active = scripted->threadMode(rank) == 1 ? scripted->selectedThread(rank) - 1
                                                           : activeInModeAll;
        return QStringList {threadsAnswerText(command, *specs, active)};
    });
}

// Clears the records before making the dialog, not after: the constructor already begins the
// procedure, so its first commands would otherwise be lost. What remains in the records is the
// dialog's own doing, without the commands of the test's setup.
ExecuteThreadsDialog *TestExecuteThreadsDialog::start(ExecuteThreadsOperation operation,
                                                      SimpleBreakpoint *breakpoint,
                                                      ExecuteThreadsStepType stepType)
{
    backend().clearSent();
    backend().clearThreadRuns();
    mListener.events.clear();
    mDialog = new ExecuteThreadsDialog(nullptr, process(), operation, breakpoint, stepType);
    connect(mDialog.data(), &QDialog::finished, this, [this](int result) { mResults << result; });
    return mDialog;
}

// Returns the first result the dialog finished with, or -1 if no finished signal came, a value
// that differs from both Accepted and Rejected.
int TestExecuteThreadsDialog::finish()
{
    // On failure the macro executes a plain return, which is not allowed in a function returning
    // int. The lambda gives it a void function to leave; the failure is recorded all the same.
    [&] { QTRY_VERIFY_WITH_TIMEOUT(mDialog.isNull(), 10000); }();
    return mResults.value(0, -1);
}

// Works on the form alone, without process or back end: the titles and buttons, the status changes
// by unique id, the order of the rows, the wording and the help request.
void TestExecuteThreadsDialog::rowsOfTheForm()
{
    RowsOnly form;
    QCOMPARE(form.objectName(), QStringLiteral("ExecuteThreadsDialogBase"));
    QCOMPARE(form.windowTitle(), QStringLiteral("Stepping threads"));
    QCOMPARE(form.minimumSize(), QSize(320, 320));
    auto *tree = form.findChild<ReadOnlySelectionTreeWidget *>("mTreeWidget");
    QVERIFY(tree);
    QCOMPARE(tree->headerItem()->text(0), QStringLiteral("Thread"));
    QCOMPARE(tree->headerItem()->text(1), QStringLiteral("Status"));
    for (const char *name : {"helpPushButton", "mSkipButton", "mTryLaterButton", "mSkipAllButton"})
        QVERIFY2(form.findChild<QPushButton *>(name), name);

    // The infos carry ids only; the status texts checked below come from the form, which makes the
    // first row the playing one.
    QList<ExecuteThreadsInfo> threads;
    for (int i = 0; i < 3; ++i) {
        ExecuteThreadsInfo info;
        info.uniqueId = TypesafeIndex<ThreadUniqueIdTag>(100 + i);
        info.displayId = TypesafeIndex<ThreadDisplayIdTag>(i + 1);
        threads << info;
    }
    form.updateThreadListWidget(threads);
    // The first thread is current at once.
    QCOMPARE(rows(tree),
             QStringList({"Thread 1: playing", "Thread 2: waiting", "Thread 3: waiting"}));
    QCOMPARE(form.label()->text(),
             QStringLiteral("KIV is waiting for thread 1 to finish before it can step the rest. "
                            "You can wait, skip it, or try it again after the other threads "
                            "have stepped."));
    QVERIFY(form.tryLater()->isEnabled());
    QCOMPARE(tree->currentItem(), tree->topLevelItem(0));

    // Rows come only for threads without one.
    form.updateThreadListWidget(threads.mid(1));
    QCOMPARE(tree->topLevelItemCount(), 3);

    form.setThreadDone(threads.at(0).uniqueId);
    // Rows 1, 2, 3 become 1, 3, 2. Threads are addressed by unique id, so the later calls still
    // find thread 2 although its row has changed from index 1 to index 2.
    form.moveThreadToEnd(threads.at(1).uniqueId);
    QCOMPARE(rows(tree), QStringList({"Thread 1: done", "Thread 3: waiting", "Thread 2: waiting"}));
    form.setCurrentThread(threads.at(1).uniqueId);
    QCOMPARE(tree->currentItem(), tree->topLevelItem(2));
    // The last row has nothing after it to go first.
    QVERIFY(!form.tryLater()->isEnabled());
    // The user's clicks do not move the selection.
    QVERIFY(tree->isSelectionReadOnly());
    form.setThreadSkipped(threads.at(2).uniqueId);
    QCOMPARE(form.getThreadInfo(threads.at(2).uniqueId)->status, ExecuteThreadsInfo::Skipped);
    // An unknown thread changes nothing.
    form.setThreadDone(TypesafeIndex<ThreadUniqueIdTag>(7));
    // The lookup gives null for an id without a row, so a caller has to check the result before
    // using it.
    QVERIFY(!form.getThreadInfo(TypesafeIndex<ThreadUniqueIdTag>(7)));
    // Thread 2 reads "playing" because setCurrentThread() changed its status along with the
    // selection.
    QCOMPARE(rows(tree), QStringList({"Thread 1: done", "Thread 3: skipped", "Thread 2: playing"}));

    // The rows follow the paradigm's word for a thread.
    UpcSession upc;
    // The word is fetched under UPC first and must differ from "Thread"; otherwise the comparison
    // after the second switch would hold even if the rows never followed. In between, the session
    // is set back to null so that the rows start that switch from the default word.
    Nomenclature::setSession(&upc);
    emit Singleton<Nomenclature>::instance()->changed();
    const QString word = Nomenclature::thread(true, false, false, true);
    Nomenclature::setSession(nullptr);
    emit Singleton<Nomenclature>::instance()->changed();
    QVERIFY(word != QStringLiteral("Thread"));
    Nomenclature::setSession(&upc);
    emit Singleton<Nomenclature>::instance()->changed();
    QCOMPARE(tree->topLevelItem(0)->text(0), word + " 1");
    // upc is a local object, so the pointer to it has to be taken back before the function ends.
    // The rows must follow this way as well.
    Nomenclature::setSession(nullptr);
    emit Singleton<Nomenclature>::instance()->changed();
    QCOMPARE(tree->topLevelItem(0)->text(0), QStringLiteral("Thread 1"));

    QSignalSpy help(&form, &ExecuteThreadsDialogBase::launchAssistant);
    form.findChild<QPushButton *>("helpPushButton")->click();
    QCOMPARE(help.count(), 1);
    // The first argument of the single recorded emission; its exact text is left open.
    QVERIFY(!help.at(0).at(0).toString().isEmpty());
}

// With one known thread the play goes to the whole process first, since further threads may come
// to light only at the stop. That stop reports three: the current one and the one at a breakpoint
// count as done, and thread 1 gets a turn of its own.
void TestExecuteThreadsDialog::playWithOneKnownThreadRunsAllFirst()
{
    giveThreads(0, {"main"});
    QCOMPARE(process()->getLastKnownNumberOfThreads(), 1);
    // After the play the process has three threads: the second is current,
    // the third at a breakpoint.
    mThreads = {{"a;main"}, {"b;main"}, {"c;main", 0, true}};
    answerThreads(&mThreads, 1);

    ExecuteThreadsDialog *dialog = start(OperationPlay);
    QCOMPARE(ExecuteThreadsDialog::currentInstance(), dialog);
    // The dialog begins hidden, yet the process is already running when the constructor returns.
    QVERIFY(!dialog->isVisible());
    QVERIFY(process()->isRunning());
    QTreeWidget *tree = dialog->findChild<QTreeWidget *>("mTreeWidget");
    QStringList last;
    // The tree is destroyed with the dialog before finish() returns, so the rows are copied at
    // each change; the last copy is the final state.
    connect(tree->model(), &QAbstractItemModel::dataChanged, this, [&] { last = rows(tree); });
    QCOMPARE(finish(), int(QDialog::Accepted));

    QCOMPARE(backend().threadRuns(), QStringList({"0:all play", "0:1 play"}));
    // The current thread and the one at a breakpoint come first, done
    // without running.
    QCOMPARE(last, QStringList({"Thread 2: done", "Thread 3: done", "Thread 1: done"}));
    // Mode 0 for the common play, 1 for the turn of thread 1, and 0 again at the end.
    QCOMPARE(sentThreadModes(backend()), QList<int>({0, 1, 0}));
    QStringList selected;
    // Written as id@nodes, so that the comparison covers both the thread and the rank the command
    // was sent to.
    for (const ScriptedBackend::Sent &sent : backend().sentNamed("set thread"))
        selected << sent.parameters.value("thread id").toString() + "@" + sent.nodes.toString();
    // The procedure's one turn, then the starting thread again.
    QCOMPARE(selected, QStringList({"ThreadDebuggerId:1@0", "ThreadDebuggerId:1@0"}));
    // The final stop reached the window as if straight from the back end.
    QCOMPARE(mListener.events.count("stop"), 1);
    QVERIFY(!process()->isRunning());
    QVERIFY(!ExecuteThreadsDialog::currentInstance());
}

void TestExecuteThreadsDialog::eachThreadGetsItsOwnStep_data()
{
    QTest::addColumn<ExecuteThreadsOperation>("operation");
    QTest::addColumn<ExecuteThreadsStepType>("stepType");
    // False means that the process has its thread records but no list with stacks when the dialog
    // starts.
    QTest::addColumn<bool>("cachedStacks");
    QTest::addColumn<QStringList>("runs");

    // Depths count from the outermost frame: 3 frames at frame 0, 2 at
    // frame 1, 4 at frame 0.
    QTest::newRow("step over") << OperationStepOver << StepSourceLine << true
                               << QStringList {"0:1 step over depth=2 sourceline",
                                               "0:2 step over depth=0 sourceline",
                                               "0:3 step over depth=3 sourceline"};
    QTest::newRow("step over by instruction")
        << OperationStepOver << StepInstruction << true
        << QStringList {"0:1 step over depth=2 instruction", "0:2 step over depth=0 instruction",
                        "0:3 step over depth=3 instruction"};
    // Step out carries a depth but no step type, whatever type the dialog was given.
    QTest::newRow("step out") << OperationStepOut << StepSourceLine << true
                              << QStringList {"0:1 step out depth=2", "0:2 step out depth=0",
                                              "0:3 step out depth=3"};
    // Step into carries the step type but no depth, so the frame selected in each thread makes no
    // difference.
    QTest::newRow("step into") << OperationStepInto << StepInstruction << true
                               << QStringList {"0:1 step into instruction",
                                               "0:2 step into instruction",
                                               "0:3 step into instruction"};
    // Three threads are known from the start, so there is no common "all" run before the single
    // ones.
    QTest::newRow("play of several threads") << OperationPlay << StepSourceLine << true
                                             << QStringList {"0:1 play", "0:2 play", "0:3 play"};
    // Without stacks no depth can be computed, and the command goes out without one. The stacks
    // that arrive with later stops are not used for it either.
    QTest::newRow("step over without stacks at the start")
        << OperationStepOver << StepSourceLine << false
        << QStringList {"0:1 step over sourceline", "0:2 step over sourceline",
                        "0:3 step over sourceline"};
    QTest::newRow("step out without stacks at the start")
        << OperationStepOut << StepSourceLine << false
        << QStringList {"0:1 step out", "0:2 step out", "0:3 step out"};
}

void TestExecuteThreadsDialog::eachThreadGetsItsOwnStep()
{
    QFETCH(ExecuteThreadsOperation, operation);
    QFETCH(ExecuteThreadsStepType, stepType);
    QFETCH(bool, cachedStacks);
    QFETCH(QStringList, runs);

    // Feeds the list straight into the process model, with the first thread active, so that the
    // stacks and selected frames are exactly those of mThreads.
    process()->updateThreadData(specThreads(mThreads, 0).data());
    if (!cachedStacks) {
        // The records stay; the cached list goes.
        VProcess::setRunning(ranks("0"), true);
        VProcess::setRunning(ranks("0"), false);
        // Makes sure the premise holds: marking the process as running and then stopped has
        // dropped the cached list.
        QVERIFY(!process()->peekThreads());
    }
    answerThreads(&mThreads);

    ExecuteThreadsDialog *dialog = start(operation, nullptr, stepType);
    QTreeWidget *tree = dialog->findChild<QTreeWidget *>("mTreeWidget");
    QStringList last;
    connect(tree->model(), &QAbstractItemModel::dataChanged, this, [&] { last = rows(tree); });
    QCOMPARE(finish(), int(QDialog::Accepted));
    QCOMPARE(backend().threadRuns(), runs);
    QCOMPARE(last, QStringList({"Thread 1: done", "Thread 2: done", "Thread 3: done"}));
    // Mode 1 is entered once for the three turns, not once per thread, and mode 0 is restored at
    // the end.
    QCOMPARE(sentThreadModes(backend()), QList<int>({1, 0}));
}

void TestExecuteThreadsDialog::silentThreadIsPausedAndWaitsAtTheBottom_data()
{
    QTest::addColumn<QVariantMap>("environment");
    QTest::newRow("unset") << QVariantMap();
    // A negative time would start no timer: the default holds.
    QTest::newRow("negative") << QVariantMap {{"STRIX_EXECUTE_THREADS_TIMEOUT_MS", "-5"}};
}

// A thread that does not stop in time is paused and moved behind the others, and gets another turn
// after them. Thread 1 stays silent in its first run and stops in its second.
void TestExecuteThreadsDialog::silentThreadIsPausedAndWaitsAtTheBottom()
{
    QFETCH(QVariantMap, environment);
    // Set before the dialog is made, so that it is in place when the timeout is determined.
    backend().setHostEnvironment(environment);
    giveThreads(0, {"a;main", "b;main", "c;main"});
    answerThreads(&mThreads);
    // The outcomes are used up in order, one for each run of thread 1.
    backend().setThreadOutcomes(1, {Outcome {Outcome::KeepRunning}, Outcome {Outcome::Stopped}});

    ExecuteThreadsDialog *dialog = start(OperationStepOver);
    QCOMPARE(dialog->timeoutMs(), 100);
    auto *timer = dialog->findChild<QTimer *>("Try again timer");
    QVERIFY(timer);
    QVERIFY(timer->isActive());
    QCOMPARE(timer->interval(), 100);
    QTreeWidget *tree = dialog->findChild<QTreeWidget *>("mTreeWidget");
    // The rows each time a thread starts to play.
    QStringList turns {rows(tree).join(", ")};
    connect(tree->model(), &QAbstractItemModel::dataChanged, this, [&] {
        const QString now = rows(tree).join(", ");
        // One turn can change several cells and so emit several signals. Only states with a
        // playing thread that differ from the last one recorded are kept.
        if (now.contains(": playing") && turns.last() != now)
            turns << now;
    });
    QCOMPARE(finish(), int(QDialog::Accepted));

    // The depth is 1 throughout, from the two-frame stacks known at the start (2-1-0). The answers
    // since then list thread 1 with three frames, which would give 2, so its second run still uses
    // the depth determined at the beginning.
    QCOMPARE(backend().threadRuns(),
             QStringList({"0:1 step over depth=1 sourceline", "0:2 step over depth=1 sourceline",
                          "0:3 step over depth=1 sourceline", "0:1 step over depth=1 sourceline"}));
    QStringList order;
    for (const ScriptedBackend::Sent &sent : backend().sent()) {
        if (sent.name == "pause" || sent.name == "step over")
            order << sent.name;
    }
    // Interrupted once, then the final pause of the end.
    QCOMPARE(order,
             QStringList({"step over", "pause", "step over", "step over", "step over", "pause"}));
    QCOMPARE(turns,
             QStringList({
                 "Thread 1: playing, Thread 2: waiting, Thread 3: waiting",
                 "Thread 2: playing, Thread 3: waiting, Thread 1: waiting",
                 "Thread 2: done, Thread 3: playing, Thread 1: waiting",
                 "Thread 2: done, Thread 3: done, Thread 1: playing",
             }));
}

void TestExecuteThreadsDialog::tenTriesThenTheUserDecides_data()
{
    QTest::addColumn<QString>("answer");
    QTest::addColumn<int>("result");
    QTest::addColumn<QString>("status");
    // Skipping the last open thread completes the procedure, hence Accepted and a changed status.
    // Skip all and closing the window break it off: the result is Rejected and the row stays at
    // "playing".
    QTest::newRow("skip") << "mSkipButton" << int(QDialog::Accepted) << "skipped";
    QTest::newRow("skip all") << "mSkipAllButton" << int(QDialog::Rejected) << "playing";
    // The window's close button while the thread still runs.
    QTest::newRow("close") << QString() << int(QDialog::Rejected) << "playing";
}

void TestExecuteThreadsDialog::tenTriesThenTheUserDecides()
{
    QFETCH(QString, answer);
    QFETCH(int, result);
    QFETCH(QString, status);
    // A short time per try, so that the tries run out quickly. It has to be set before the dialog
    // is made.
    backend().setHostEnvironment({{"KIV_EXECUTE_THREADS_TIMEOUT_MS", "5"}});
    giveThreads(0, {"a;main", "b;main"});
    // Cut to the two threads the process knows; the full list would bring in a third row and a
    // further run.
    mThreads = mThreads.mid(0, 2);
    answerThreads(&mThreads);
    // This one entry covers both runs of thread 1 in this test: it stays silent the second time
    // too.
    backend().setThreadOutcomes(1, {Outcome {Outcome::KeepRunning}});

    ExecuteThreadsDialog *dialog = start(OperationStepInto);
    QCOMPARE(dialog->timeoutMs(), 5);
    QTreeWidget *tree = dialog->findChild<QTreeWidget *>("mTreeWidget");
    QStringList last;
    connect(tree->model(), &QAbstractItemModel::dataChanged, this, [&] { last = rows(tree); });
    // The dialog comes up by itself once the tries are used up, which is the sign that it now
    // needs an answer.
    QTRY_VERIFY(dialog->isVisible());
    // Interrupted once while the second thread waited, then left running
    // as the last one until the tries ran out.
    QCOMPARE(backend().threadRuns(),
             QStringList({"0:1 step into sourceline", "0:2 step into sourceline",
                          "0:1 step into sourceline"}));
    QCOMPARE(backend().sentNamed("pause").size(), 1);
    // With the timer stopped, nothing but the user's answer can move the procedure on.
    QVERIFY(!dialog->findChild<QTimer *>("Try again timer")->isActive());

    // The interruption's stop comes late: the dialog waits for it.
    backend().setHoldAnswers(true);
    if (answer.isEmpty())
        dialog->close();
    else
        dialog->findChild<QPushButton *>(answer)->click();
    // Lets events run for 20 ms, four times the 5 ms of a try, so a dialog that did not wait for
    // the stop would have finished by now.
    QTest::qWait(20);
    QVERIFY(mDialog);
    QVERIFY(mResults.isEmpty());
    backend().release();
    QCOMPARE(finish(), result);
    // Thread 2 is in the first row because the interruption moved thread 1 to the end.
    QCOMPARE(last, QStringList({"Thread 2: done", "Thread 1: " + status}));
    // Only the user's answer interrupted it again, and its stop reached the
    // process model.
    QCOMPARE(backend().threadRuns().size(), 3);
    QVERIFY(!process()->isRunning());
}

void TestExecuteThreadsDialog::skip_data()
{
    QTest::addColumn<bool>("stopsFirst");
    QTest::addColumn<QString>("status");
    QTest::newRow("interrupted") << false << "skipped";
    QTest::newRow("stopped before the interruption") << true << "done";
}

// Skip pauses the running thread, and what its stop turns out to be decides the status. If the
// step had already ended by itself, the thread is done, not skipped.
void TestExecuteThreadsDialog::skip()
{
    QFETCH(bool, stopsFirst);
    QFETCH(QString, status);
    giveThreads(0, {"a;main", "b;main", "c;main"});
    answerThreads(&mThreads);
    // With answers held back, the step's own stop is already waiting when the pause goes out, so
    // it arrives first on release. Otherwise thread 1 keeps running, and only the pause can stop
    // it.
    if (stopsFirst)
        backend().setHoldAnswers(true);
    else
        backend().setThreadOutcomes(1, {Outcome {Outcome::KeepRunning}});

    ExecuteThreadsDialog *dialog = start(OperationStepOver);
    QTreeWidget *tree = dialog->findChild<QTreeWidget *>("mTreeWidget");
    QStringList last;
    connect(tree->model(), &QAbstractItemModel::dataChanged, this, [&] { last = rows(tree); });
    dialog->findChild<QPushButton *>("mSkipButton")->click();
    // The pause is sent within the click itself, before any further events are handled.
    QCOMPARE(backend().sentNamed("pause").size(), 1);
    if (stopsFirst)
        backend().release();
    QCOMPARE(finish(), int(QDialog::Accepted));

    QCOMPARE(last, QStringList({"Thread 1: " + status, "Thread 2: done", "Thread 3: done"}));
    // A skipped thread does not come back.
    QCOMPARE(backend().threadRuns().size(), 3);
}

void TestExecuteThreadsDialog::ownBreakpointIsDoneAnotherAborts()
{
    SimpleBreakpoint line(SimpleBreakpoint::BREAKPOINT, "main.c", 20);
    giveThreads(0, {"a;main", "b;main", "c;main"});
    answerThreads(&mThreads);
    // Thread 1 stops with the id of the breakpoint handed to the dialog, which is where the play
    // was meant to end. Thread 2 stops with the next id, which stands for some other breakpoint
    // and ends the procedure.
    backend().setThreadOutcomes(1, {Outcome {Outcome::AtBreakpoint, line.getId()}});
    backend().setThreadOutcomes(2, {Outcome {Outcome::AtBreakpoint, line.getId() + 1}});

    ExecuteThreadsDialog *dialog = start(OperationPlay, &line);
    QTreeWidget *tree = dialog->findChild<QTreeWidget *>("mTreeWidget");
    QStringList last;
    connect(tree->model(), &QAbstractItemModel::dataChanged, this, [&] { last = rows(tree); });
    QCOMPARE(finish(), int(QDialog::Rejected));

    // Thread 3 gets no run at all, as the procedure ends with the stop of thread 2.
    QCOMPARE(backend().threadRuns(), QStringList({"0:1 play", "0:2 play"}));
    QCOMPARE(last, QStringList({"Thread 1: done", "Thread 2: playing", "Thread 3: waiting"}));
    // The stop at the other breakpoint goes the normal way.
    QCOMPARE(mListener.events.count("stop"), 1);
    QVERIFY(!process()->isRunning());
    // The mode goes back to 0 after an abort as well; otherwise later commands would still run a
    // single thread.
    QCOMPARE(backend().threadMode(0), 0);
}

void TestExecuteThreadsDialog::skipAllRestoresModeAndStartingThread()
{
    // The second thread is current at the start.
    giveThreads(0, {"a;main", "b;main", "c;main"}, 1);
    answerThreads(&mThreads);
    backend().setThreadOutcomes(1, {Outcome {Outcome::KeepRunning}});

    ExecuteThreadsDialog *dialog = start(OperationStepOver);
    QTreeWidget *tree = dialog->findChild<QTreeWidget *>("mTreeWidget");
    // Delivers the pending events so that the back end's mode and selection can be looked at while
    // the first turn is under way.
    QCoreApplication::processEvents();
    QCOMPARE(backend().threadMode(0), 1);
    // The turns begin with the first row, not with the current thread: thread 1 is selected
    // although thread 2 was current.
    QCOMPARE(backend().selectedThread(0), 1);
    const QStringList before = rows(tree);
    dialog->findChild<QPushButton *>("mSkipAllButton")->click();
    QCOMPARE(before, QStringList({"Thread 1: playing", "Thread 2: waiting", "Thread 3: waiting"}));
    // The running thread is paused first; the dialog goes once its stop is
    // in, and that stop reaches the process model.
    QVERIFY(mDialog);
    QVERIFY(!mDialog->isVisible());
    QCOMPARE(finish(), int(QDialog::Rejected));
    QVERIFY(!process()->isRunning());
    QVERIFY(VProcess::getInterruptedSet().contains(ranks("0")));
    QCOMPARE(mListener.events.count("stop"), 1);

    QCOMPARE(backend().threadRuns(), QStringList({"0:1 step over depth=1 sourceline"}));
    QCOMPARE(backend().threadMode(0), 0);
    // Ids count from 1, so the thread at index 1, current at the start, is selected again as id 2.
    QCOMPARE(backend().selectedThread(0), 2);
    // The pause of the close and the one of the end.
    QCOMPARE(backend().sentNamed("pause").size(), 2);
    // Rank 1 was never addressed.
    for (const ScriptedBackend::Sent &sent : backend().sent())
        QCOMPARE(sent.nodes, ranks("0"));
}

void TestExecuteThreadsDialog::newThreadGetsItsTurn()
{
    giveThreads(0, {"a;main", "b;main"});
    // The back end reports a third thread from the first stop on.
    mThreads = threeThreads;
    answerThreads(&mThreads);

    start(OperationStepInto);
    QCOMPARE(finish(), int(QDialog::Accepted));
    // The thread that was not known at the start gets a row behind the others and runs last, and
    // the result is still Accepted.
    QCOMPARE(backend().threadRuns(),
             QStringList({"0:1 step into sourceline", "0:2 step into sourceline",
                          "0:3 step into sourceline"}));
}

void TestExecuteThreadsDialog::furtherRequestShowsTheDialog()
{
    giveThreads(0, {"a;main", "b;main"});
    mThreads = mThreads.mid(0, 2);
    answerThreads(&mThreads);
    backend().setThreadOutcomes(1, {Outcome {Outcome::KeepRunning}});
    // The dialog is made by request() here, so the clearing that start() would do has to be done
    // by hand.
    backend().clearSent();
    backend().clearThreadRuns();

    mDialog = ExecuteThreadsDialog::request(nullptr, process(), OperationStepOver, StepSourceLine,
                                            nullptr);
    connect(mDialog.data(), &QDialog::finished, this, [this](int result) { mResults << result; });
    QVERIFY(mDialog);
    QVERIFY(!mDialog->isVisible());
    const int sent = backend().sent().size();
    // The second request makes no new dialog and sends nothing: it shows the existing one and
    // hands it the new step type. The operation is not taken over, as the second thread below is
    // still stepped over rather than played.
    ExecuteThreadsDialog *again = ExecuteThreadsDialog::request(nullptr, process(), OperationPlay,
                                                                StepInstruction, nullptr);
    QCOMPARE(again, mDialog.data());
    QVERIFY(again->isVisible());
    QCOMPARE(again->stepType(), StepInstruction);
    QCOMPARE(backend().sent().size(), sent);

    // The step type applies to the turns that follow.
    mDialog->findChild<QPushButton *>("mSkipButton")->click();
    QCOMPARE(finish(), int(QDialog::Accepted));
    QCOMPARE(
        backend().threadRuns(),
        QStringList({"0:1 step over depth=1 sourceline", "0:2 step over depth=1 instruction"}));
}

void TestExecuteThreadsDialog::vanishedThreadIsPlayed()
{
    giveThreads(0, {"a;main", "b;main", "c;main"});
    // From the first stop on the back end knows two threads.
    mThreads = mThreads.mid(0, 2);
    // The answers list two threads while the dialog has three rows, so the row of the third
    // remains without a thread to match it.
    answerThreads(&mThreads);

    start(OperationStepOut);
    QCOMPARE(finish(), int(QDialog::Accepted));
    // The third thread has no id left to select: it is played, whatever the
    // operation, with the selection the back end had.
    QCOMPARE(backend().threadRuns(),
             QStringList({"0:1 step out depth=1", "0:2 step out depth=1", "0:2 play"}));
}

void TestExecuteThreadsDialog::closeWaitsForTheStopOnlySoLong()
{
    giveThreads(0, {"a;main", "b;main"});
    answerThreads(&mThreads);
    backend().setThreadOutcomes(1, {Outcome {Outcome::KeepRunning}});
    // A back end that never answers the pause (its run is then cancelled
    // with the dialog, which the session warns about).
    backend().setAnswer("pause", [](const auto &) { return QStringList(); });

    ExecuteThreadsDialog *dialog = start(OperationStepOver);
    dialog->findChild<QPushButton *>("mSkipAllButton")->click();
    // Half of the permitted wait: the dialog must still be there, marked as closing.
    QTest::qWait(ExecuteThreadsDialog::closeWaitMs / 2);
    QVERIFY(mDialog);
    QVERIFY(mDialog->isClosing());
    // The stop never comes, so the dialog has to go by itself after closeWaitMs; twice that time
    // leaves room for a slow machine. The lambda serves the same purpose as in finish().
    [&] { QTRY_VERIFY_WITH_TIMEOUT(mDialog.isNull(), ExecuteThreadsDialog::closeWaitMs * 2); }();
    // Exactly one entry: giving up the wait must not finish the dialog a second time.
    QCOMPARE(mResults, QList<int>({int(QDialog::Rejected)}));
    QVERIFY(!ExecuteThreadsDialog::currentInstance());
}

void TestExecuteThreadsDialog::timeoutText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("timeout");
    // 100 is the default. It stands in for each text that is not, as a whole, a non-negative
    // number within the range of int; 0 and a leading plus sign are accepted.
    QTest::newRow("unset") << QString() << 100;
    QTest::newRow("empty") << "" << 100;
    QTest::newRow("whole") << "250" << 250;
    QTest::newRow("signed") << "+40" << 40;
    QTest::newRow("zero") << "0" << 0;
    QTest::newRow("negative") << "-5" << 100;
    QTest::newRow("unit") << "12ms" << 100;
    // Blanks are not trimmed away, so even a leading one makes the text malformed.
    QTest::newRow("blank") << " 7" << 100;
    QTest::newRow("fraction") << "1.5" << 100;
    // Beyond 2147483647, the largest 32-bit int, the conversion fails instead of wrapping round,
    // and the default applies.
    QTest::newRow("too large") << "99999999999" << 100;
}

void TestExecuteThreadsDialog::timeoutText()
{
    QFETCH(QString, text);
    QFETCH(int, timeout);
    QCOMPARE(parseExecuteThreadsTimeout(text), timeout);
}

void TestExecuteThreadsDialog::timeoutSettingUnderThePrefixes_data()
{
    QTest::addColumn<QVariantMap>("environment");
    QTest::addColumn<int>("timeout");
    QTest::newRow("none") << QVariantMap() << 100;
    QTest::newRow("LUM_") << QVariantMap {{"LUM_EXECUTE_THREADS_TIMEOUT_MS", "300"}} << 300;
    // The prefix is recognised, but its value is negative, so the default results.
    QTest::newRow("ZORVANE_") << QVariantMap {{"ZORVANE_EXECUTE_THREADS_TIMEOUT_MS", "-20"}} << 100;
    // The first prefix that is set decides, malformed or not.
    QTest::newRow("KIV_ first") << QVariantMap {{"KIV_EXECUTE_THREADS_TIMEOUT_MS", "-1"},
                                                {"STRIX_EXECUTE_THREADS_TIMEOUT_MS", "50"}}
                                << 100;
    QTest::newRow("STRIX_") << QVariantMap {{"STRIX_EXECUTE_THREADS_TIMEOUT_MS", "50"}} << 50;
}

void TestExecuteThreadsDialog::timeoutSettingUnderThePrefixes()
{
    QFETCH(QVariantMap, environment);
    QFETCH(int, timeout);
    backend().setHostEnvironment(environment);
    // With a session, the host's environment as the scripted back end reports it is what counts.
    QCOMPARE(executeThreadsTimeoutMs(), timeout);
    // Without a session this process's own environment is read.
    mFixture.reset();
    // The value is found but negative, so the default applies here as well.
    const EnvSetting own("STRIX_EXECUTE_THREADS_TIMEOUT_MS", "-7");
    QCOMPARE(executeThreadsTimeoutMs(), 100);
    // Both variables are set now, and KIV_ comes before STRIX_, so 70 decides.
    const EnvSetting set("KIV_EXECUTE_THREADS_TIMEOUT_MS", "70");
    QCOMPARE(executeThreadsTimeoutMs(), 70);
}

// Provides main() with an application object. The test class with its Q_OBJECT is defined in this
// source file, so the generated moc code has to be included after it.
QTEST_MAIN(TestExecuteThreadsDialog)
#include "tst_executethreadsdialog.moc"
