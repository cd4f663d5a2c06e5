// The debugger window's answer to stops, over a session of four stopped
// ranks on the scripted back end: the text and logbook reason of every kind
// of stop, the end of the job, the groups after an exec and the leak report
// a run without a user asks for before its job ends.
#include "debugger/mainwindow/kivmaingui.h"

#include "common/config/kivconfig.h"
#include "common/config/tests/configstoretest.h"
#include "common/launch/launchconfig.h"
#include "common/mainwindow/exitmonitor.h"
#include "common/mainwindow/mainwindow.h"
#include "common/plist/plistrow.h"
#include "common/run/kivrun.h"
#include "common/utils/singleton.h"
#include "common/utils/suiteenv.h"
#include "common/widgets/tests/modalanswer.h"
#include "debugger/breakpoints/breakpoint.h"
#include "debugger/breakpoints/breakpointmodel.h"
#include "debugger/control/signalmessagebox.h"
#include "debugger/logbook/logmessage.h"
#include "debugger/logbook/offlinesupport.h"
#include "debugger/mainwindow/kivgroupdockwindow.h"
#include "debugger/mainwindow/kivprocessgroupwidget.h"
#include "debugger/session/vsystem2.h"
#include "groupsession.h"

#include <QApplication>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

// Opens the protected state of KIVMainGUI to the tests, so that a GUI built by makeGui() passes
// for one with a started session although no launch took place. It replaces nothing in the stop
// handling itself; the one override, killSession(), turns the end of the session into a record
// that can be compared.
class StopsGui : public KIVMainGUI
{
public:
    using KIVMainGUI::KIVMainGUI;
    // makeGui() turns this on after init(). The GPU context test turns it off again to show that
    // an event then asks for no devices.
    void setRunning(bool on) { mSessionStarted = on; }
    void addTarget(const QString &target) { mSessionTargets.insert(target); }
    // The exit breakpoint test calls this itself, and must do so before it uses exitMonitor().
    void makeExitMonitor() { mExitMonitor = createExitMonitor(); }
    ExitMonitor *exitMonitor() const { return mExitMonitor; }
    // The session stays for the test; the call is what counts.
    void killSession(bool returnToWelcomePage) override { kills << returnToWelcomePage; }
    // One entry for each killSession() call, holding its argument. A comparison with
    // QList<bool>{false} therefore checks two things at once: that the call came exactly once, and
    // that it did not ask for the Welcome page.
    QList<bool> kills;
};

using ScriptedStop = ScriptedBackend::ScriptedStop;

} // namespace

// Lets a whole stop be a column of test data, as addColumn() and QFETCH need a registered type.
// The macro specialises a template of the global namespace, so it has to stay outside the
// anonymous one.
Q_DECLARE_METATYPE(ScriptedStop)

class TestKIVMainGUIStops : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void everyStopHasItsTextAndReason_data();
    void everyStopHasItsTextAndReason();
    void signalsThatDoNotHarm_data();
    void signalsThatDoNotHarm();
    void forkAndExecPlayOnWhenAsked();
    void gpuContextEventRefreshesTheDevices_data();
    void gpuContextEventRefreshesTheDevices();
    void execOfASecondProgramSplitsTheGroups();
    void jobOverOffersARestart();
    void jobOverWithRunOnceOffersToExit();
    void jobOverInAttachOffersTheWelcomePage();
    void jobOverOfflineEndsTheSession();
    void offlineLeakReportOncePerSession_data();
    void offlineLeakReportOncePerSession();
    void exitBreakpointHoldsTheJobForTheReport();

private:
    // The stop, answered by the back end to nobody's command.
    void stop(const CompactSet<int> &stopped, const ScriptedStop &stop);
    // Not part of init(), because each test picks the mode, and some must first set the
    // environment, the configuration or another session.
    void makeGui(bool interactive);
    int addWatchpoint(const QString &expression);

    QTemporaryDir mDir;
    configstoretest::TestArgParser mParser;
    std::unique_ptr<configstoretest::CommandLine> mCommandLine;
    // The owners are declared in the order in which init() and makeGui() fill them, so that plain
    // destruction runs in the same order as cleanup(): GUI first, then session, configuration and
    // command line.
    std::unique_ptr<KIVConfig> mConfig;
    std::unique_ptr<GroupSession> mSession;
    std::unique_ptr<StopsGui> mGui;
    // Filled by the connection made in initTestCase() and emptied by init(), so it holds the stops
    // of the current test or data row only.
    QList<LogStop> mLogged;
};

void TestKIVMainGUIStops::initTestCase()
{
    QVERIFY(mDir.isValid());
    // Set before init() builds the first KIVConfig, and pointing into the temporary directory that
    // also holds both configuration files.
    qputenv("STRIX_CONFIG_DIR", mDir.path().toLocal8Bit());
    // Connected once for the whole run. In init() it would add one more connection per test, and
    // from the second test on a single stop would be recorded several times, which breaks the
    // comparisons with a size of 1.
    connect(Logbook::instance(), &Logbook::stopLogged, this,
            [this](const LogStop &stop) { mLogged << stop; });
}

void TestKIVMainGUIStops::init()
{
    mCommandLine = std::make_unique<configstoretest::CommandLine>();
    mConfig = std::make_unique<KIVConfig>(mDir.filePath(QStringLiteral("system.config")),
                                          mDir.filePath(QStringLiteral("user.config")));
    mSession = std::make_unique<GroupSession>();
    // This object is a singleton that outlives the test, and stops change it: a fatal one leaves
    // killOnProgress true, the exit breakpoint leaves playOnProgress false. Without the reset, the
    // next test would read the result of the one before.
    OfflineSupport *support = Singleton<OfflineSupport>::instance();
    support->killOnProgress = false;
    support->playOnProgress = true;
    support->snapshotInProgress = false;
    mLogged.clear();
}

// Needs the session of init(), or the one a test put in its place. The mode is set on both
// parsers, the one handed to the GUI and the one owned by mCommandLine, so that code asking either
// gets the same answer.
void TestKIVMainGUIStops::makeGui(bool interactive)
{
    mParser.setInteractive(interactive);
    mCommandLine->parser.setInteractive(interactive);
    mGui = std::make_unique<StopsGui>(*MainWindow::getWindow(), &mParser);
    mGui->init();
    // From here on the injected stops reach the GUI instead of the listener of the session.
    // cleanup() reverses this.
    VProcess::setVProcessListener(mGui.get());
    mGui->setRunning(true);
}

// Runs after a failed check too, which is why the environment is restored here and not at the end
// of the test that changed it. The order matters: the session's listener takes over before the GUI
// goes away, the GUI goes before the session it works on, and the main window, which the GUI was
// built with, goes last.
void TestKIVMainGUIStops::cleanup()
{
    qDeleteAll(MainWindow::getWindow()->findChildren<SignalMessageBox *>());
    // The session is null if init() did not get as far as making one.
    if (mSession)
        VProcess::setVProcessListener(&mSession->listener);
    mGui.reset();
    mSession.reset();
    mConfig.reset();
    mCommandLine.reset();
    qunsetenv("STRIX_CONTINUE_ON_FORK");
    // Goes with the unset above: a cached value would otherwise carry the setting into the next
    // test.
    discardEnvCache();
    MainWindow::destroyWindow();
}

// The stop is handled before this returns, so tests can look at mLogged on the next line. Only
// what the GUI defers to the event loop, such as questions, the offline end of the session and the
// leak report, has to be waited for.
void TestKIVMainGUIStops::stop(const CompactSet<int> &stopped, const ScriptedStop &stop)
{
    mSession->fixture->backend.injectNow(ScriptedBackend::stopText(-1, stopped, stop));
}

// Works on the model of the GUI, so makeGui() must come first. The function name given here, main,
// is the one that shows up in the out-of-scope texts, as in "x (main)". The returned id is what a
// stop has to carry to be matched with this watchpoint.
int TestKIVMainGUIStops::addWatchpoint(const QString &expression)
{
    Breakpoint *watchpoint = Breakpoint::createWatchpoint(
            SimpleBreakpoint::READ_WRITE, expression, QString(), QStringLiteral("main"),
            LanguageC, true);
    mGui->getBreakpointModel()->addBreakpoint(watchpoint, false);
    return watchpoint->getId();
}

namespace {

const QString at = QStringLiteral(" in main (main.c:10)");
// Expected only for a fatal signal with a user present. A harmless signal gets stackHint alone, a
// pause gets neither, and offline a segmentation fault loses both.
const QString willEnd = QStringLiteral("\nYour program will probably be terminated if you continue.");
const QString stackHint = QStringLiteral(
        "\nYou can use the stack controls to see what the process was doing at the time.");

// Fills the three values most rows differ in and leaves the others at their defaults; rows that
// need a new target, a memory error reason or deleted watchpoints set them afterwards. The state
// is a plain int, so that a number unknown to the GUI can be sent as well.
ScriptedStop stopIn(int state, const QString &signal = QString(), const QList<int> &ids = {})
{
    ScriptedStop stop;
    stop.state = state;
    stop.signal = signal;
    stop.breakpoints = ids;
    return stop;
}

} // namespace

// Breakpoint ids: -1 stands for a breakpoint of the model, -2 for a
// watchpoint "x", -3 for a watchpoint "p->next"; others are unknown.
void TestKIVMainGUIStops::everyStopHasItsTextAndReason_data()
{
    // The first four columns are input, the last three the expected outcome. Where the text is
    // null the reason is not compared, so the 0 in those rows is only a filler; endSession is
    // checked in every row.
    QTest::addColumn<ScriptedStop>("stop");
    QTest::addColumn<bool>("interactive");
    QTest::addColumn<bool>("snapshot");
    QTest::addColumn<int>("focus");
    QTest::addColumn<QString>("text"); // null: nothing logged
    QTest::addColumn<int>("reason");
    QTest::addColumn<bool>("endSession");

    const bool on = true;
    const bool off = false;
    // The column was added as int, and test data must match the column type exactly, so the enum
    // value is converted here and not streamed as it is.
    const int group = FocusGroup;
    QTest::newRow("known breakpoint") << stopIn(2, {}, {-1}) << on << off << group
                                      << "Process stopped at breakpoint" + at + "." << 3 << off;
    // Id 77 is in no model. The stop is still logged, but with the plain text, without a closing
    // full stop, and with reason 1 instead of 3. A breakpoint stop that carries no id at all, as
    // in the next row, logs nothing.
    QTest::newRow("unknown breakpoint") << stopIn(2, {}, {77}) << on << off << group
                                        << "Process stopped" + at << 1 << off;
    QTest::newRow("breakpoint naming none") << stopIn(2) << on << off << group << QString() << 0
                                            << off;
    QTest::newRow("pause") << stopIn(3, "SIGINT") << on << off << group << "Process paused" << 1
                           << off;
    // The same stop and text as the pause above. With snapshotInProgress set and no user, the
    // reason becomes 15 instead of 1.
    QTest::newRow("snapshot") << stopIn(3, "SIGINT") << off << on << group << "Process paused"
                              << 15 << off;
    QTest::newRow("segmentation fault")
            << stopIn(3, "SIGSEGV") << on << off << group
            << "Process stopped" + at + " with signal SIGSEGV." + willEnd + stackHint << 5 << on;
    // Without a user the advice on continuing is dropped from the text, but the session is still
    // marked to end.
    QTest::newRow("segmentation fault offline")
            << stopIn(3, "SIGSEGV") << off << off << group
            << "Process stopped" + at + " with signal SIGSEGV." << 5 << on;
    QTest::newRow("abort")
            << stopIn(3, "SIGABRT") << on << off << group
            << "Process stopped" + at + " with signal SIGABRT."
                       + "\nCheck the Input/Output view for error messages." + willEnd + stackHint
            << 5 << on;
    QTest::newRow("known watchpoint")
            << stopIn(5, {}, {-2}) << on << off << group
            << "Process stopped at watchpoint \"x\"" + at + "." << 7 << off;
    QTest::newRow("unknown watchpoint") << stopIn(5, {}, {77}) << on << off << group << QString()
                                        << 0 << off;
    QTest::newRow("fork") << stopIn(6) << on << off << group << VSystem2::forkMessage() << 9
                          << off;
    ScriptedStop exec = stopIn(7);
    exec.newTarget = QStringLiteral("/bin/b.out");
    QTest::newRow("exec") << exec << on << off << group
                          << "Process executed a new program: /bin/b.out" << 10 << off;
    // The reason sent by the back end is translated for the user: "buffer overflow" is shown as
    // "read/write beyond end of allocation". With no reason, as in the next row, the heading ends
    // in a full stop and the text for an unknown error follows.
    ScriptedStop overflow = stopIn(9);
    overflow.memoryErrorReason = QStringLiteral("buffer overflow");
    QTest::newRow("known memory error")
            << overflow << on << off << group
            << "Memory error detected" + at + ":\n\nread/write beyond end of allocation" << 4
            << on;
    QTest::newRow("memory error without a reason")
            << stopIn(9) << on << off << group
            << "Memory error detected" + at
                       + ".\n\nAn unknown memory error was detected in your program. Please "
                         "contact support via https://tavrel.example/support to help identify it."
            << 4 << on;
    QTest::newRow("tracepoint when stepping")
            << stopIn(10) << on << off << group
            << "Process stopped at a tracepoint when stepping" + at + "." << 12 << off;
    QTest::newRow("unhandled python exception")
            << stopIn(11) << on << off << group
            << "Process raised an unhandled Python exception" + at
                       + ".\n\nYour program will be terminated if you continue."
            << 5 << on;
    QTest::newRow("unhandled python exception offline")
            << stopIn(11) << off << off << group
            << "Process raised an unhandled Python exception" + at + "." << 5 << on;
    QTest::newRow("python exception") << stopIn(12) << on << off << group
                                      << "Process raised a Python exception" + at + "." << 2
                                      << off;
    QTest::newRow("kernel launch") << stopIn(15) << on << off << group
                                   << "Process launched a CUDA kernel" + at + "." << 13 << off;
    QTest::newRow("breakpoints not inserted")
            << stopIn(16) << on << off << group
            << "One or more breakpoints could not be inserted into the target process." + at + "."
            << 14 << off;
    QTest::newRow("requested stop") << stopIn(4) << on << off << group
                                    << "Process stopped" + at + "." << 1 << off;
    QTest::newRow("state nobody knows") << stopIn(42) << on << off << group << QString() << 0
                                        << off;
    // State 4 alone logs "Process stopped" with reason 1. The deleted watchpoints replace that
    // text and make the reason 7. Of the two ids only -2 becomes a real watchpoint; 77 is unknown
    // and is left out of the list.
    ScriptedStop outOfScope = stopIn(4);
    outOfScope.deletedWatches = {-2, 77};
    QTest::newRow("watchpoint out of scope")
            << outOfScope << on << off << group
            << "The following watchpoints have gone out of scope:\nx (main)\nThey have been "
               "deleted because they are no longer applicable."
            << 7 << off;
    // The hint about pinning follows for p->next, which is reached through a pointer, but not for
    // the plain variable x above.
    ScriptedStop onTheHeap = stopIn(4);
    onTheHeap.deletedWatches = {-3};
    QTest::newRow("heap watchpoint out of scope")
            << onTheHeap << on << off << group
            << "The following watchpoints have gone out of scope:\np->next (main)\nThey have been "
               "deleted because they are no longer applicable.\n\nYou can prevent expressions "
               "that reference heap memory from going out of scope by pinning them to their "
               "address using the \"Pin to this address\" menu item."
            << 7 << off;
    // With no known watchpoint among the deleted ones there is nothing to name, and the stop is
    // not logged at all, not even as the plain "Process stopped" of a requested stop.
    ScriptedStop forgotten = stopIn(4);
    forgotten.deletedWatches = {77};
    QTest::newRow("forgotten watchpoints out of scope")
            << forgotten << on << off << group << QString() << 0 << off;
    // A single rank ends here, so the job is not over. The exit is worth a message only while the
    // focus is on one process; the next row sends the same stop in group focus and expects
    // silence.
    QTest::newRow("exit in process focus") << stopIn(1) << on << off << int(FocusProcess)
                                           << "Process exited" + at + "." << 11 << off;
    QTest::newRow("exit in group focus") << stopIn(1) << on << off << group << QString() << 0
                                         << off;
    // Without a status even a segmentation fault is neither logged nor allowed to mark the session
    // for its end.
    ScriptedStop bare = stopIn(3, "SIGSEGV");
    bare.withStatus = false;
    QTest::newRow("no status") << bare << on << off << group << QString() << 0 << off;
}

void TestKIVMainGUIStops::everyStopHasItsTextAndReason()
{
    QFETCH(ScriptedStop, stop);
    QFETCH(bool, interactive);
    QFETCH(bool, snapshot);
    QFETCH(int, focus);
    QFETCH(QString, text);
    QFETCH(int, reason);
    QFETCH(bool, endSession);

    makeGui(interactive);
    Singleton<OfflineSupport>::instance()->snapshotInProgress = snapshot;
    Morphable::setFocusMode(FocusMode(focus));
    QList<int> ids;
    // Swaps the placeholders for real ids, which exist only once the breakpoints are created in
    // the model of this GUI. {-1} becomes the id of the new breakpoint, while {77} passes through
    // unchanged. The loop variable is a copy, so the result is collected in a second list.
    for (int id : qAsConst(stop.breakpoints)) {
        if (id == -1) {
            Breakpoint *breakpoint = Breakpoint::createBreakpoint(
                    QStringLiteral("main.c"), 10, QStringLiteral("main"), LanguageC, false, true);
            mGui->getBreakpointModel()->addBreakpoint(breakpoint, false);
            id = breakpoint->getId();
        } else if (id == -2) {
            id = addWatchpoint(QStringLiteral("x"));
        }
        ids << id;
    }
    stop.breakpoints = ids;
    for (int &id : stop.deletedWatches) {
        if (id == -2)
            id = addWatchpoint(QStringLiteral("x"));
        else if (id == -3)
            id = addWatchpoint(QStringLiteral("p->next"));
    }
    // Drops whatever the preparation may have logged, so that the checks below count this stop
    // alone.
    mLogged.clear();

    // The fetched local hides the method of the same name, hence the explicit this.
    this->stop(ranks("1"), stop);
    if (text.isNull()) {
        // value(0) yields a default entry for an empty list, where first() must not be called; the
        // message may be built even when the check passes.
        QVERIFY2(mLogged.isEmpty(), qPrintable(mLogged.value(0).message()));
    } else {
        QCOMPARE(mLogged.size(), 1);
        QCOMPARE(mLogged.first().message(), text);
        QCOMPARE(int(mLogged.first().stopReason()), reason);
        QCOMPARE(mLogged.first().ranks(), ranks("1"));
    }
    // init() set the flag to false, so a true here comes from this stop.
    QCOMPARE(Singleton<OfflineSupport>::instance()->killOnProgress, endSession);
}

void TestKIVMainGUIStops::signalsThatDoNotHarm_data()
{
    QTest::addColumn<QString>("signal");
    QTest::addColumn<bool>("fatal");
    for (const char *harmless : {"SIGCHLD", "SIGCONT", "SIGSTOP", "SIGTSTP", "SIGTTIN", "SIGTTOU",
                                 "SIGURG", "SIGCLD", "SIGWINCH", "SIGPWR", "SIGIO"})
        QTest::newRow(harmless) << harmless << false;
    QTest::newRow("SIGFPE") << "SIGFPE" << true;
    // Names are compared with case, and a name that is not on the harmless list counts as fatal.
    // So "sigchld" is fatal although "SIGCHLD" is not.
    QTest::newRow("lower case") << "sigchld" << true;
}

void TestKIVMainGUIStops::signalsThatDoNotHarm()
{
    QFETCH(QString, signal);
    QFETCH(bool, fatal);
    // The rule is checked on its own first and then through a real stop, where it decides both the
    // warning in the text and killOnProgress.
    QCOMPARE(KIVMainGUI::isFatalSignal(signal), fatal);
    makeGui(true);
    stop(ranks("0"), stopIn(3, signal));
    QCOMPARE(mLogged.size(), 1);
    QCOMPARE(mLogged.first().message().contains(willEnd), fatal);
    QVERIFY(mLogged.first().message().endsWith(stackHint));
    QCOMPARE(Singleton<OfflineSupport>::instance()->killOnProgress, fatal);
}

void TestKIVMainGUIStops::forkAndExecPlayOnWhenAsked()
{
    qputenv("STRIX_CONTINUE_ON_FORK", "1");
    // The variable may have been read and cached already; the new value must be visible before the
    // GUI handles a stop.
    discardEnvCache();
    makeGui(true);
    ScriptedBackend &backend = mSession->fixture->backend;
    // Leaves out the commands sent while the GUI was set up, so that only the answers to the stops
    // are counted.
    backend.clearSent();
    stop(ranks("1-2"), stopIn(6));
    ScriptedStop exec = stopIn(7);
    exec.newTarget = QStringLiteral("/bin/a.out");
    stop(ranks("3"), exec);
    QVERIFY(mLogged.isEmpty());
    const QList<ScriptedBackend::Sent> plays = backend.sentNamed(QStringLiteral("play"));
    // One play for each stop, sent to just the ranks that stopped: 1-2 after the fork, 3 after the
    // exec. Nothing is logged, since for the user the job never halted.
    QCOMPARE(plays.size(), 2);
    QCOMPARE(plays.at(0).nodes, ranks("1-2"));
    QCOMPARE(plays.at(1).nodes, ranks("3"));
}

void TestKIVMainGUIStops::gpuContextEventRefreshesTheDevices_data()
{
    QTest::addColumn<bool>("event");
    QTest::addColumn<bool>("running");
    QTest::addColumn<int>("requests");
    QTest::newRow("event") << true << true << 1;
    QTest::newRow("no event") << false << true << 0;
    QTest::newRow("event before the session runs") << true << false << 0;
}

void TestKIVMainGUIStops::gpuContextEventRefreshesTheDevices()
{
    QFETCH(bool, event);
    QFETCH(bool, running);
    QFETCH(int, requests);
    makeGui(true);
    // Has to follow makeGui(), which sets the flag to true.
    mGui->setRunning(running);
    mSession->fixture->backend.clearSent();
    ScriptedStop context = stopIn(3, "SIGINT");
    context.gpuContextEvent = event;
    stop(ranks("2"), context);
    QCOMPARE(mSession->fixture->backend.sentNamed(QStringLiteral("get gpu devices")).size(),
             requests);
}

void TestKIVMainGUIStops::execOfASecondProgramSplitsTheGroups()
{
    makeGui(true);
    // Makes a.out a known target of the session, so that b.out arrives as a second program.
    mGui->addTarget(QStringLiteral("a.out"));
    ScriptedStop exec = stopIn(7);
    exec.newTarget = QStringLiteral("/bin/b.out");
    stop(ranks("1-2"), exec);
    KIVProcessGroupWidget *viewer = mGui->getGroupDockWindow()->getViewer();
    // Groups are named after the file without its directory: the target /bin/b.out is found under
    // "b.out". Of the ranks 0-3, 1-2 move to the new group and 0,3 stay in the old one.
    PListRow *old = viewer->getRow(QStringLiteral("a.out"));
    PListRow *fresh = viewer->getRow(QStringLiteral("b.out"));
    QVERIFY(old && fresh);
    QCOMPARE(old->getItems(), ranks("0,3"));
    QCOMPARE(fresh->getItems(), ranks("1-2"));
    QCOMPARE(VProcess::getVProcessByRank(1)->getTarget(), QStringLiteral("/bin/b.out"));
    QCOMPARE(VProcess::getVProcessByRank(0)->getTarget(), QStringLiteral("a.out"));

    // A third rank that runs the new program leaves the old group for it.
    ScriptedStop again = exec;
    stop(ranks("3"), again);
    // Rows are looked up by name again after each exec. The pointers from above are not reused,
    // because the last exec removes the row of a.out.
    QCOMPARE(viewer->getRow(QStringLiteral("a.out"))->getItems(), ranks("0"));
    QCOMPARE(viewer->getRow(QStringLiteral("b.out"))->getItems(), ranks("1-3"));
    // The last rank of the old program takes its group away.
    stop(ranks("0"), again);
    QVERIFY(!viewer->getRow(QStringLiteral("a.out")));
    QCOMPARE(viewer->getRow(QStringLiteral("b.out"))->getItems(), ranks("0-3"));
}

void TestKIVMainGUIStops::jobOverOffersARestart()
{
    makeGui(true);
    mGui->runDialog();
    QString text;
    QMessageBox::StandardButton defaultButton = QMessageBox::NoButton;
    // Has to be set up before the stop, because the question is modal and waits for an answer. The
    // text and the default button are written through the pointers only when the box appears.
    clickNextMessageBox(this, QMessageBox::Yes, &text, &defaultButton);
    stop(ranks("0-3"), stopIn(1));
    // False means that the session ends without going to the Welcome page, as a restart follows;
    // the run dialog is told so through its auto restart flag.
    QTRY_COMPARE_WITH_TIMEOUT(mGui->kills, QList<bool>{false}, 5000);
    QCOMPARE(text, QStringLiteral("Every process in your program has terminated - would you like "
                                  "to restart this session from the beginning?"));
    QCOMPARE(defaultButton, QMessageBox::Yes);
    QVERIFY(mGui->runDialog()->isAutoRestart());
    // The process controls have nothing left to control.
    QVERIFY(!mGui->getGroupDockWindow()->isEnabled());
}

void TestKIVMainGUIStops::jobOverWithRunOnceOffersToExit()
{
    makeGui(true);
    KIVConfig::getInstance()->setRunOnce(true);
    QString text;
    QMessageBox::StandardButton defaultButton = QMessageBox::NoButton;
    clickNextMessageBox(this, QMessageBox::No, &text, &defaultButton);
    stop(ranks("0-3"), stopIn(1));
    // A filled text shows that the box has appeared. Only then does it make sense to check that No
    // left the session alone.
    QTRY_VERIFY_WITH_TIMEOUT(!text.isEmpty(), 5000);
    QCOMPARE(text, QStringLiteral("Every process in your program has terminated - would you like "
                                  "to exit?"));
    QCOMPARE(defaultButton, QMessageBox::No);
    // Gives a killSession() call still waiting in the event loop the chance to show up before the
    // list is expected to be empty.
    QCoreApplication::processEvents();
    QVERIFY(mGui->kills.isEmpty());
}

void TestKIVMainGUIStops::jobOverInAttachOffersTheWelcomePage()
{
    // Processes that were attached to cannot be started again from here.
    LaunchConfig attached;
    attached.attachModeEnabled = true;
    // The old session is destroyed first. Assigning the new one directly would build it while the
    // old one still exists, and both would be alive for a moment.
    mSession.reset();
    mSession = std::make_unique<GroupSession>(&attached);
    makeGui(true);
    QVERIFY(VSystem2::getVSystem2()->isAttach());
    QString text;
    QMessageBox::StandardButton defaultButton = QMessageBox::NoButton;
    clickNextMessageBox(this, QMessageBox::Yes, &text, &defaultButton);
    stop(ranks("0-3"), stopIn(1));
    QTRY_COMPARE_WITH_TIMEOUT(mGui->kills, QList<bool>{true}, 5000);
    QCOMPARE(text, QStringLiteral("Every process in your program has terminated - would you like "
                                  "to return to the Welcome screen?"));
    // Leaving for the Welcome page is not the suggested answer, whereas a restart is offered with
    // Yes as the default.
    QCOMPARE(defaultButton, QMessageBox::No);
}

void TestKIVMainGUIStops::jobOverOfflineEndsTheSession()
{
    makeGui(false);
    stop(ranks("0-3"), stopIn(1));
    // Nobody is there to be asked, so no box may open. The session does not end inside the
    // handling of the stop either, but in a later turn of the event loop, and then with a return
    // to the Welcome page.
    QVERIFY(mGui->kills.isEmpty());
    QVERIFY(!QApplication::activeModalWidget());
    QTRY_COMPARE_WITH_TIMEOUT(mGui->kills, QList<bool>{true}, 5000);
}

void TestKIVMainGUIStops::offlineLeakReportOncePerSession_data()
{
    QTest::addColumn<ScriptedStop>("first");
    // Requests expected after the first stop. The second stop, a segmentation fault, brings the
    // total to 1 in every row: it adds the missing request after a pause, and adds none after a
    // fault that has already asked.
    QTest::addColumn<int>("requests");
    QTest::newRow("segmentation fault") << stopIn(3, "SIGSEGV") << 1;
    QTest::newRow("bus error") << stopIn(3, "SIGBUS") << 1;
    QTest::newRow("memory error") << stopIn(9) << 1;
    QTest::newRow("other fatal signal") << stopIn(3, "SIGFPE") << 1;
    QTest::newRow("harmless signal") << stopIn(3, "SIGCHLD") << 0;
    // A pause or a snapshot leaves the report for the job's end.
    QTest::newRow("pause") << stopIn(3, "SIGINT") << 0;
    QTest::newRow("breakpoint") << stopIn(2, {}, {77}) << 0;
}

void TestKIVMainGUIStops::offlineLeakReportOncePerSession()
{
    QFETCH(ScriptedStop, first);
    QFETCH(int, requests);
    // Set before the GUI is built and the first stop arrives, as the leak report belongs to memory
    // debugging.
    mConfig->setMemoryDebuggingTemporarilyEnabled(true);
    makeGui(false);
    ScriptedBackend &backend = mSession->fixture->backend;
    backend.clearSent();
    stop(ranks("1"), first);
    // Asked from the event loop, once the stop is handled.
    QVERIFY(backend.sentNamed(QStringLiteral("get memory usage")).isEmpty());
    QTRY_COMPARE_WITH_TIMEOUT(
            backend.sentNamed(QStringLiteral("get memory usage")).size(), requests, 2000);
    stop(ranks("2"), stopIn(3, "SIGSEGV"));
    // The request is deferred, so the event loop has to run before the total is taken. Rows that
    // expected 0 so far get their one request here, and in the others a second one would show.
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    QCOMPARE(backend.sentNamed(QStringLiteral("get memory usage")).size(), 1);
    const ScriptedBackend::Sent request = backend.sentNamed(QStringLiteral("get memory usage")).first();
    QVERIFY(request.parameters.value(QStringLiteral("leakReport")).toBool());
    QVERIFY(mSession->fixture->session->hasRequestedMemoryLeaksThisSession());
}

void TestKIVMainGUIStops::exitBreakpointHoldsTheJobForTheReport()
{
    mConfig->setMemoryDebuggingTemporarilyEnabled(true);
    makeGui(false);
    ScriptedBackend &backend = mSession->fixture->backend;
    // Plays the back end for the two kinds of exit breakpoint: a function whose name contains
    // _exit gets id 101, others get 100. The fixed numbers let the stop below name one of them.
    backend.setAnswer(QStringLiteral("add breakpoint"), [](const ScriptedBackend::Sent &command) {
        const QString location = command.parameters.value(QStringLiteral("function")).toString();
        const int id = location.contains(QLatin1String("_exit")) ? 101 : 100;
        return QStringList{ScriptedBackend::breakpointAddedText(
                QStringLiteral("breakpoint added"), command.uid, command.nodes, id, true)};
    });
    mGui->makeExitMonitor();
    mGui->exitMonitor()->createBreakpointMonitors();
    mGui->exitMonitor()->addBreakpoints(ranks("0-3"));
    // An entry of -1 has no id from the back end yet. The stop must wait until none is left, or
    // its id 101 would match nothing.
    QTRY_VERIFY_WITH_TIMEOUT(!mGui->exitMonitor()->exitBreakpoints().contains(-1), 2000);
    backend.clearSent();
    // A harmless signal is no end of the job; the exit breakpoint is.
    ScriptedStop atExit = stopIn(2, {}, {55, 101});
    stop(ranks("0-3"), stopIn(3, "SIGCHLD"));
    QCoreApplication::processEvents();
    QVERIFY(backend.sentNamed(QStringLiteral("get memory usage")).isEmpty());
    QVERIFY(Singleton<OfflineSupport>::instance()->playOnProgress);
    stop(ranks("0-3"), atExit);
    // Already false when the stop has been handled, before the report is requested. Otherwise the
    // ranks could play on and exit before they are asked for their leaks.
    QVERIFY(!Singleton<OfflineSupport>::instance()->playOnProgress);
    QTRY_COMPARE_WITH_TIMEOUT(backend.sentNamed(QStringLiteral("get memory usage")).size(), 1,
                              2000);
    QCOMPARE(backend.sentNamed(QStringLiteral("get memory usage")).first().nodes, ranks("0-3"));
}

QTEST_MAIN(TestKIVMainGUIStops)
#include "tst_kivmainguistops.moc"
