// The process-control dock over a session of four ranks on the scripted back
// end: which controls the state of the processes in focus enables, where
// each request goes by focus, assembly stepping, threads stepped together,
// the switches kept in the configuration, and the send-signal dialog.
#include "debugger/mainwindow/kivgroupdockwindow.h"

#include "threadsession.h"

#include "common/config/kivconfig.h"
#include "common/startup/zorvanetool.h"
#include "common/widgets/tests/modalanswer.h"
#include "debugger/control/sendsignaldialog.h"
#include "debugger/mainwindow/executethreadsdialog.h"
#include "debugger/mainwindow/kivmaingui.h"
#include "debugger/mainwindow/kivprocessgroupwidget.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QSpinBox>
#include <QMenu>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QToolBar>
#include <QtTest>

#include <memory>

namespace {

// Installed for the length of each test, so that code asking for the current tool finds one that
// counts as initialised.
class ReadyTool : public ZorvaneTool
{
public:
    bool isLogicInitialised() const override { return true; }
    QString getFriendlyName() const override { return QStringLiteral("Tavrel KIV"); }
};

// The controller of a session that finished starting up.
class StartedLogic : public KIVMainGUI
{
public:
    using KIVMainGUI::KIVMainGUI;
    // Sets the controller's flag directly, with no start-up sequence behind it. Tests also turn it
    // off to see requests refused.
    void setStarted(bool started) { mSessionStarted = started; }
};

} // namespace

class TestKIVGroupDockWindow : public QObject
{
    Q_OBJECT

private slots:
    // Run before each test and each data row, so every row gets a fresh configuration object,
    // session, controller and dock.
    void init();
    void cleanup();
    void toolBarsAndMenu();
    void enabling_data();
    void enabling();
    void countsAgreeWithTheGroup_data();
    void countsAgreeWithTheGroup();
    void burstGivesOneUpdate();
    void routing_data();
    void routing();
    void nothingWithoutRunningSession();
    void assemblyModeStepsByInstruction();
    void lockSteppingOpensOneDialog();
    void lockSteppingInThreadFocusGoesStraight();
    void cudaTurnsStopOnForkOff();
    void switchesFollowTheConfiguration();
    void focusTitlesTheDock_data();
    void focusTitlesTheDock();
    void sendSignal_data();
    void sendSignal();
    void sendSignalCancelledSendsNothing();
    void shortButtonHasAHeightWithoutText();
    void groupMenuEntries();
    void lockedOutDisablesTheBarAndMenu();
    void memoryDebuggingOptionsFollowTheConfiguration();
    void alignRefusedAlignsNothing();
    void groupModeShowsTheGroupControls();
    void heightFollowsThePanel();
    void vanishedProcessIsNoOperation();

private:
    // Searches the dock's children first and the controller's second. A name found in neither
    // gives null, which most callers use unchecked, so the name must match the object name
    // exactly.
    QAction *action(const char *name) const
    {
        // The assembly-mode action is the dock's; the others the controller's.
        if (auto *own = mDock->findChild<QAction *>(QLatin1String(name)))
            return own;
        return mLogic->findChild<QAction *>(QLatin1String(name));
    }
    // Asks the button that the process tool bar made for the action, since an action has no down
    // state of its own. An action without a button there reads as not down.
    bool isDown(const char *name) const
    {
        auto *button = qobject_cast<QAbstractButton *>(
                mDock->processControls()->widgetForAction(action(name)));
        return button && button->isDown();
    }
    // Delivers the change before returning, so callers can check the dock's titles and controls
    // straight away.
    void setFocus(FocusMode focus)
    {
        Morphable::setFocusMode(focus);
        Morphable::updateNow();
    }
    // The run-control commands sent since the last clear, one text each:
    // name, ranks and, for steps, the step type.
    QStringList runCommands() const;

    ReadyTool mTool;
    // One directory for the whole run: each init() opens its configuration on the same two paths
    // inside it.
    QTemporaryDir mDir;
    std::unique_ptr<KIVConfig> mConfig;
    std::unique_ptr<ThreadSession> mSession;
    std::unique_ptr<StartedLogic> mLogic;
    // A plain pointer because cudaTurnsStopOnForkOff() deletes the dock and makes another.
    // Whatever it points to at the end is deleted by cleanup().
    KIVGroupDockWindow *mDock = nullptr;
};

void TestKIVGroupDockWindow::init()
{
    // Built from the bottom up, as the later pieces lean on the earlier ones: tool, configuration,
    // session, controller, modes and finally the dock. cleanup() takes the objects down in the
    // reverse order.
    ZorvaneTool::setInitialToolForUnitTest_DoNotUseInProductionCode(&mTool);
    mConfig = std::make_unique<KIVConfig>(mDir.filePath("system"), mDir.filePath("user"));
    mSession = std::make_unique<ThreadSession>();
    // The controller's answer for the frame the user looks at: group steps
    // keep that depth.
    mSession->listener.stackDepth = 0;
    mLogic = std::make_unique<StartedLogic>(*MainWindow::getWindow(), nullptr);
    mLogic->setStarted(true);
    // Set and delivered before the dock exists, so it is constructed in a known state: group mode
    // and group focus, no core file, threads not stepped together.
    Morphable::setInitialModes(false);
    Morphable::setGroupMode(true);
    Morphable::setFocusMode(FocusGroup);
    Morphable::setCoreMode(false);
    Morphable::setSchedulerLockingSupported(true);
    Morphable::setLockSteppingThreads(false);
    Morphable::updateNow();
    mDock = new KIVGroupDockWindow(mLogic.get(), MainWindow::getWindow(), nullptr);
    // Drops whatever the set-up sent, so that a test sees the commands it caused itself.
    mSession->fixture->backend.clearSent();
}

void TestKIVGroupDockWindow::cleanup()
{
    // A test may leave the stepping dialog open. Deleting it does nothing when there is none, and
    // it goes before the dock that opened it.
    delete ExecuteThreadsDialog::currentInstance();
    delete mDock;
    // These modes are static and would carry over into the next test. The update is delivered
    // while the controller and the session still exist.
    Morphable::setLockSteppingThreads(false);
    Morphable::setCoreMode(false);
    Morphable::updateNow();
    mLogic->setStarted(false);
    // The controller goes before the session, and the session before the configuration, the
    // reverse of the order in init().
    mLogic.reset();
    mSession.reset();
    mConfig.reset();
    ZorvaneTool::setInitialToolForUnitTest_DoNotUseInProductionCode(nullptr);
}

QStringList TestKIVGroupDockWindow::runCommands() const
{
    // Other commands the back end recorded are skipped, so a test can compare whole lists without
    // allowing for unrelated traffic.
    static const QStringList names {"play", "pause", "step into", "step over", "step out"};
    QStringList texts;
    for (const ScriptedBackend::Sent &sent : mSession->fixture->backend.sent()) {
        if (!names.contains(sent.name))
            continue;
        // A step into by source line on ranks 0 to 3 becomes "step into 0-3 sourceline". Play,
        // pause and step out are expected without a type, as in "play 3".
        QString text = sent.name + ' ' + sent.nodes.toString();
        if (sent.parameters.contains("step type"))
            text += ' ' + sent.parameters.value("step type").toString();
        texts << text;
    }
    return texts;
}

void TestKIVGroupDockWindow::toolBarsAndMenu()
{
    QCOMPARE(mDock->objectName(), QStringLiteral("GroupDockWindow"));
    QCOMPARE(mDock->features(), QDockWidget::DockWidgetClosable);
    QCOMPARE(mDock->processControls()->objectName(), QStringLiteral("Process Controls"));
    QCOMPARE(mDock->focusControls()->objectName(), QStringLiteral("Focus Controls"));
    QCOMPARE(mDock->sourceNavigation()->objectName(), QStringLiteral("Source Navigation Toolbar"));

    // The whole list is compared, so an entry that is added, renamed or moved fails the test. A
    // separator would appear as an empty text.
    QStringList menu;
    for (QAction *entry : mDock->popupMenu()->actions())
        menu << entry->text();
    QCOMPARE(menu,
             QStringList({"&Current Group", "&Focus On Current", "&Play/Continue", "P&ause",
                          "Add &Breakpoint...", "Step Into", "Step Over", "Step Out",
                          "Assembly Mode", "Run To L&ine...", "Down Stack Frame",
                          "Up Stack Frame", "Bottom Stack Frame",
                          "Align Stack Frames With Current", "&Send Signal...", "M&essages",
                          "&Default Breakpoints", "Signal Handling...",
                          "&Memory Debugging Options..."}));
    // The tool tip joins the action's name with its shortcut, so these checks pin the default keys
    // as well.
    QCOMPARE(action("play")->toolTip(), QStringLiteral("Play/Continue (F9)"));
    QCOMPARE(action("pause")->toolTip(), QStringLiteral("Pause (F10)"));
    QCOMPARE(action("stepout")->toolTip(), QStringLiteral("Step Out (F6)"));
    QCOMPARE(action("stepinto")->toolTip(), QStringLiteral("Step Into (F5)"));
    QVERIFY(mDock->focusControls()->findChild<QCheckBox *>("step_threads_together"));
    QVERIFY(mDock->getViewer());
    QCOMPARE(mDock->getViewer()->objectName(), QStringLiteral("Process Groups"));
}

void TestKIVGroupDockWindow::enabling_data()
{
    QTest::addColumn<int>("focus");
    QTest::addColumn<QString>("members");
    QTest::addColumn<QString>("running");
    QTest::addColumn<QString>("finished");
    QTest::addColumn<bool>("core");
    // "play down", "pause down", then the enabled ones of: play, pause,
    // steps, breakpoint (Add Breakpoint), signal, bar (the tool bar).
    QTest::addColumn<QString>("expected");

    // A button is down when the whole focus is in its state: all running holds play down, none
    // running holds pause down, and a mixture holds neither. Steps need at least one ready
    // process.
    QTest::newRow("group, all running") << 0 << "0-3" << "0-3" << "" << false
                                        << "playdown play pause signal bar";
    QTest::newRow("group, none running") << 0 << "0-3" << "" << "" << false
                                         << "pausedown play pause steps breakpoint signal bar";
    QTest::newRow("group, mixed") << 0 << "0-3" << "0-1" << "" << false
                                  << "play pause steps signal bar";
    // Adding a breakpoint is stricter than stepping: it is off here and in the mixed row, although
    // some processes could step, and on in the rows where everything in focus is ready.
    QTest::newRow("group, some finished, rest ready")
            << 0 << "0-3" << "" << "0-1" << false << "pausedown play pause steps signal bar";
    QTest::newRow("group, all finished") << 0 << "0-3" << "" << "0-3" << false << "bar";
    QTest::newRow("group without members") << 0 << "" << "" << "" << false << "bar";
    // The current process is rank 3, so this row and the next turn on that rank alone. Here play
    // is down although ranks 0 to 2 are stopped; in the next it is the other way round.
    QTest::newRow("process running") << 1 << "0-3" << "3" << "" << false
                                     << "playdown play pause signal bar";
    QTest::newRow("process ready, others running")
            << 1 << "0-3" << "0-2" << "" << false
            << "pausedown play pause steps breakpoint signal bar";
    // Thread focus takes its state from the process that owns the thread, so a finished rank 3
    // leaves just the bar on.
    QTest::newRow("thread of a finished process") << 2 << "0-3" << "" << "3" << false << "bar";
    QTest::newRow("thread ready") << 2 << "0-3" << "0" << "" << false
                                  << "pausedown play pause steps breakpoint signal bar";
    // A core file cannot be run at all, so the bar goes off too, unlike in the rows with nothing
    // left to run.
    QTest::newRow("core file") << 0 << "0-3" << "" << "" << true << "";
}

void TestKIVGroupDockWindow::enabling()
{
    QFETCH(int, focus);
    QFETCH(QString, members);
    QFETCH(QString, running);
    QFETCH(QString, finished);
    QFETCH(bool, core);
    QFETCH(QString, expected);

    auto *group = new VProcessGroup("Mine", QColor());
    group->addProcesses(ranks(members));
    // Index 3 among the members 0-3 is rank 3, which the rows for process and thread focus count
    // on.
    group->setCurrentProcessByIndex(3);
    VProcessGroup::setCurrent(group);
    VProcess::setRunning(ranks(running), true);
    // Running is set directly, but finished is reached by handing over a parsed stop message. Rows
    // with no finished ranks send none.
    if (!finished.isEmpty())
        VProcess::receiveMessage(
                parse(ScriptedBackend::stopText(1, ranks(finished), 1)).data());
    Morphable::setCoreMode(core);
    setFocus(FocusMode(focus));
    // Comes after all the state is in place, because enabling the dock brings its controls up to
    // date at once instead of waiting for the update timer.
    mDock->setEnabled(true);

    QStringList shown;
    if (isDown("play"))
        shown << "playdown";
    if (isDown("pause"))
        shown << "pausedown";
    if (action("play")->isEnabled())
        shown << "play";
    if (action("pause")->isEnabled())
        shown << "pause";
    const QStringList steps {"stepinto", "stepover", "stepout", "assemblymode", "downstack",
                             "upstack", "bottomstack", "alignstack"};
    int stepsOn = 0;
    // Counts how many of the eight actions are enabled. Demanding none or all lets the single word
    // "steps" stand for the group in the expected text.
    for (const QString &name : steps)
        stepsOn += action(name.toLatin1().constData())->isEnabled() ? 1 : 0;
    QVERIFY2(stepsOn == 0 || stepsOn == steps.size(), "the steps go on and off together");
    if (stepsOn)
        shown << "steps";
    if (action("addBreakpoint")->isEnabled())
        shown << "breakpoint";
    QAction *signal = nullptr;
    // The send-signal action is found by its text among the bar's actions, mnemonic included, so
    // renaming the entry means changing this too.
    for (QAction *entry : mDock->processControls()->actions())
        if (entry->text() == "&Send Signal...")
            signal = entry;
    QVERIFY(signal);
    if (signal->isEnabled())
        shown << "signal";
    if (mDock->processControls()->isEnabled())
        shown << "bar";
    // The words were appended in a fixed order, and the expected column has to list them in that
    // same order.
    QCOMPARE(shown.join(' '), expected);
}

void TestKIVGroupDockWindow::countsAgreeWithTheGroup_data()
{
    QTest::addColumn<QString>("members");
    QTest::addColumn<QString>("running");
    QTest::addColumn<QString>("finished");
    QTest::newRow("none") << "" << "" << "";
    QTest::newRow("all ready") << "0-3" << "" << "";
    // Four members with 1 and 3 running and 0 finished, which leaves rank 2 neither running nor
    // finished. The states alternate, so counting by whole ranges would go wrong here.
    QTest::newRow("interleaved") << "0-3" << "1,3" << "0";
    // The session has ranks 0 to 3, so members 4 to 7 have no process behind them. Both ways of
    // counting must treat such ranks alike.
    QTest::newRow("members beyond the job") << "2-7" << "2" << "";
    // Ranks 0 and 3 lie outside the group, so their states must not leak into its counts.
    QTest::newRow("states outside the members") << "1-2" << "0,3" << "0-1";
    QTest::newRow("single") << "3" << "3" << "";
    QTest::newRow("gaps") << "0,2,5,9" << "0-1" << "2";
}

void TestKIVGroupDockWindow::countsAgreeWithTheGroup()
{
    QFETCH(QString, members);
    QFETCH(QString, running);
    QFETCH(QString, finished);
    VProcess::setRunning(ranks(running), true);
    if (!finished.isEmpty())
        VProcess::receiveMessage(
                parse(ScriptedBackend::stopText(1, ranks(finished), 1)).data());
    VProcessGroup group("Counted", QColor());
    group.addProcesses(ranks(members));
    // The group's own counters serve as the reference, so no row has to state its numbers. The
    // casts give QCOMPARE the same type on both sides.
    const KIVGroupDockWindow::FocusCounts counts =
            KIVGroupDockWindow::countMembers(group.getMemberRanks());
    QCOMPARE(counts.size, qint64(group.getSize()));
    QCOMPARE(counts.running, qint64(group.getRunningCount()));
    QCOMPARE(counts.ready, qint64(group.getReadyCount()));
    QCOMPARE(counts.finished, qint64(group.getFinishedCount()));
}

void TestKIVGroupDockWindow::burstGivesOneUpdate()
{
    mDock->setEnabled(true);
    QVERIFY(isDown("pause"));
    // The timer is found by its object name, and counting its timeouts counts the updates.
    auto *timer = mDock->findChild<QTimer *>("update timer");
    QVERIFY(timer);
    QSignalSpy updates(timer, &QTimer::timeout);
    VProcess::setRunning(ranks("0-3"), true);
    // A thousand notices, cycling through ranks 0 to 3, arrive without a return to the event loop,
    // so no timeout can fire in between.
    for (int i = 0; i < 1000; ++i)
        mDock->processesPlayed(ranks(QString::number(i % 4)));
    // Nothing is recomputed inside the burst.
    QVERIFY(isDown("pause"));
    QTRY_COMPARE(updates.count(), 1);
    // Leaves time for a second timeout to show itself, so a timer that kept repeating would be
    // caught.
    QTest::qWait(60);
    QCOMPARE(updates.count(), 1);
    QVERIFY(isDown("play"));
    QVERIFY(!isDown("pause"));
}

void TestKIVGroupDockWindow::routing_data()
{
    QTest::addColumn<int>("focus");
    QTest::addColumn<QString>("request");
    QTest::addColumn<QString>("expected");

    const QString group = "0-3", process = "3";
    // The number is both the focus value and the index into the names below. Process and thread
    // focus expect the same rank 3, because the compared text lists ranks and says nothing about
    // threads.
    const QList<QPair<int, QString>> focuses {{0, group}, {1, process}, {2, process}};
    const char *const focusNames[] = {"group", "process", "thread"};
    // Three focuses by five requests make fifteen rows. For group focus and step into, the
    // expected text comes out as "step into 0-3 sourceline".
    for (const auto &focus : focuses) {
        const char *name = focusNames[focus.first];
        QTest::addRow("%s play", name) << focus.first << "play" << "play " + focus.second;
        QTest::addRow("%s pause", name) << focus.first << "pause" << "pause " + focus.second;
        QTest::addRow("%s step into", name)
                << focus.first << "stepinto" << "step into " + focus.second + " sourceline";
        QTest::addRow("%s step over", name)
                << focus.first << "stepover" << "step over " + focus.second + " sourceline";
        QTest::addRow("%s step out", name) << focus.first << "stepout" << "step out " + focus.second;
    }
}

void TestKIVGroupDockWindow::routing()
{
    QFETCH(int, focus);
    QFETCH(QString, request);
    QFETCH(QString, expected);

    // Pause needs running processes to pause; the others stopped ones.
    mSession->fixture->backend.setStopMode(ScriptedBackend::StopMode::KeepRunning);
    if (request == "pause")
        VProcess::setRunning(ranks("0-3"), true);
    setFocus(FocusMode(focus));
    mDock->setEnabled(true);
    // Cleared once the focus and the enabled state are set, so the first command recorded is the
    // one the trigger caused.
    mSession->fixture->backend.clearSent();
    action(request.toLatin1().constData())->trigger();
    // The command may leave after the trigger returns, hence the polling. Only the first is
    // compared, so anything sent after it does not matter.
    QTRY_VERIFY(!runCommands().isEmpty());
    QCOMPARE(runCommands().first(), expected);
}

void TestKIVGroupDockWindow::nothingWithoutRunningSession()
{
    mDock->setEnabled(true);
    // The controls were enabled while the session ran, so these direct calls show that the slots
    // check for a running session themselves.
    mLogic->setStarted(false);
    mDock->playClicked();
    mDock->stepintoClicked();
    mDock->stepoverClicked();
    mDock->stepoutClicked();
    // Nor without a current group.
    VProcessGroup::setCurrent(nullptr);
    // Started again so that the missing group is the one reason left for refusing.
    mLogic->setStarted(true);
    mDock->pauseClicked();
    mDock->playClicked();
    // Lets queued work run first, so that an empty list means nothing was sent and not merely that
    // it was late.
    QCoreApplication::processEvents();
    QCOMPARE(runCommands(), QStringList());
    // Nor do the controls stay on for it.
    mDock->updatePlayPause();
    QVERIFY(!action("play")->isEnabled());
}

void TestKIVGroupDockWindow::assemblyModeStepsByInstruction()
{
    mDock->setEnabled(true);
    QVERIFY(!mDock->inAssemblyMode());
    QVERIFY(mLogic->isSourceMode());
    // Attached before the key press. The trigger below runs only if the key had no effect, so
    // either way one change is expected.
    QSignalSpy changed(mDock, &KIVGroupDockWindow::assemblyModeChanged);
    QTest::keyClick(MainWindow::getWindow(), Qt::Key_F7);
    if (!mDock->inAssemblyMode())
        action("assemblymode")->trigger(); // where no window takes the key
    QVERIFY(mDock->inAssemblyMode());
    QCOMPARE(changed.count(), 1);
    // The controller's source mode is the opposite of the dock's assembly mode and has to move
    // with it.
    QVERIFY(!mLogic->isSourceMode());
    // Just the tool tips change; the action texts checked below stay as they were, so the menu
    // reads the same in both modes.
    QCOMPARE(action("stepinto")->toolTip(), QStringLiteral("Next Instruction (F5)"));
    QCOMPARE(action("stepover")->toolTip(), QStringLiteral("Step Instruction (F8)"));
    QCOMPARE(action("stepinto")->text(), QStringLiteral("Step Into"));
    QCOMPARE(action("stepover")->text(), QStringLiteral("Step Over"));
    QCOMPARE(action("stepout")->toolTip(), QStringLiteral("Step Out (F6)"));

    // Both steps are tried in each focus, six requests in all, since each focus may take its own
    // route to the back end and must carry the instruction type along.
    for (int focus : {0, 1, 2}) {
        setFocus(FocusMode(focus));
        for (auto step : {&KIVGroupDockWindow::stepintoClicked,
                          &KIVGroupDockWindow::stepoverClicked}) {
            // Emptied for each step so that a size of one refers to this request alone.
            mSession->fixture->backend.clearSent();
            (mDock->*step)();
            QTRY_COMPARE(runCommands().size(), 1);
            QVERIFY2(runCommands().first().endsWith(" instruction"),
                     qPrintable(runCommands().first()));
            // The next step waits for this one's stop.
            QTRY_VERIFY(!VProcess::anyRunning());
        }
    }

    // The toggle returns the mode it leaves behind: false here, as assembly mode was on.
    QVERIFY(!mDock->toggleAssemblyMode());
    QVERIFY(mLogic->isSourceMode());
    QCOMPARE(action("stepinto")->toolTip(), QStringLiteral("Step Into (F5)"));
    QCOMPARE(action("stepover")->toolTip(), QStringLiteral("Step Over (F8)"));
}

void TestKIVGroupDockWindow::lockSteppingOpensOneDialog()
{
    // Two threads, the first of which keeps running: the procedure stays
    // open over both requests.
    QVERIFY(mSession->giveThreads(ScriptedBackend::threadsFromStacks({"main;a", "main;b"})));
    mSession->fixture->backend.setThreadStepping(true);
    mSession->fixture->backend.setThreadOutcomes(
            1, {ScriptedBackend::ThreadOutcome {ScriptedBackend::ThreadOutcome::KeepRunning}});
    // Process focus is needed because the box for stepping threads together is enabled there and
    // not in thread focus.
    setFocus(FocusProcess);
    mDock->setEnabled(true);
    QCheckBox *together = mDock->focusControls()->findChild<QCheckBox *>("step_threads_together");
    QVERIFY(together->isEnabled());
    // Clicking the box must set the program-wide switch, which the step request then consults.
    together->click();
    QVERIFY(Morphable::isLockSteppingThreads());

    mDock->stepintoClicked();
    // The dialog does not block: the step call has returned and the dialog is still there to be
    // examined.
    ExecuteThreadsDialog *dialog = ExecuteThreadsDialog::currentInstance();
    QVERIFY(dialog);
    QCOMPARE(dialog->stepType(), StepSourceLine);
    // A help request made in the dialog has to come out again as the dock's own signal.
    QSignalSpy help(mDock, &KIVGroupDockWindow::launchAssistant);
    emit dialog->launchAssistant("threads");
    QCOMPARE(help.count(), 1);

    // Changing mode while the dialog is open makes the next request differ in step type. The open
    // dialog is reused and switches from source lines to instructions.
    mDock->setAssemblyMode(true);
    mDock->stepoverClicked();
    QCOMPARE(ExecuteThreadsDialog::currentInstance(), dialog);
    QCOMPARE(dialog->stepType(), StepInstruction);
    int dialogs = 0;
    // Counts the widgets themselves, since a second dialog could exist without being the one
    // currentInstance() returns.
    for (QWidget *widget : QApplication::allWidgets())
        dialogs += qobject_cast<ExecuteThreadsDialog *>(widget) ? 1 : 0;
    QCOMPARE(dialogs, 1);
}

void TestKIVGroupDockWindow::lockSteppingInThreadFocusGoesStraight()
{
    // Set directly, because the box cannot be clicked in thread focus. The update inside
    // setFocus() delivers both changes together.
    Morphable::setLockSteppingThreads(true);
    setFocus(FocusThread);
    mDock->setEnabled(true);
    mDock->stepoutClicked();
    QVERIFY(!ExecuteThreadsDialog::currentInstance());
    QTRY_COMPARE(runCommands(), QStringList({"step out 3"}));
    // The box is offered only in process focus.
    QVERIFY(!mDock->focusControls()->findChild<QCheckBox *>("step_threads_together")->isEnabled());
}

void TestKIVGroupDockWindow::cudaTurnsStopOnForkOff()
{
    // Looks the action up at each use instead of holding on to a pointer.
    auto stopOnFork = [this] { return mLogic->findChild<QAction *>("stop_on_fork"); };
    mConfig->setStopOnFork(true);
    // A change made in the configuration may reach the action later, hence the polling here and in
    // the checks that follow such changes.
    QTRY_VERIFY(stopOnFork()->isChecked());
    // The entry needs a back end that can catch forks. With that settled, CUDA is the only thing
    // that can account for the entry going off below.
    Morphable::setCatchForkExecSupported(true);
    Morphable::updateNow();
    QVERIFY(stopOnFork()->isEnabled());

    // CUDA does three things to the switch: it disables the entry, unchecks it and writes the off
    // state back to the configuration.
    mConfig->setCudaEnabled(true);
    QTRY_VERIFY(!stopOnFork()->isEnabled());
    QVERIFY(!stopOnFork()->isChecked());
    QVERIFY(!mConfig->stopOnFork());
    // Even where the back end can catch a fork.
    Morphable::setCatchForkExecSupported(false);
    // Taking support away and giving it back would normally enable the entry again; CUDA has to
    // win over that.
    Morphable::updateNow();
    Morphable::setCatchForkExecSupported(true);
    Morphable::updateNow();
    QVERIFY(!stopOnFork()->isEnabled());

    // A dock made while CUDA is on starts with the entry off.
    delete mDock;
    // Set while no dock exists, so the switch can stay on with CUDA enabled until the constructor
    // of the new dock turns it off.
    mConfig->setStopOnFork(true);
    mDock = new KIVGroupDockWindow(mLogic.get(), MainWindow::getWindow(), nullptr);
    QVERIFY(!mConfig->stopOnFork());
    QAction *fresh = nullptr;
    // These actions are children of the controller and not of the dock, so the entry of the
    // deleted dock may still be among those found.
    for (QAction *entry : mLogic->findChildren<QAction *>("stop_on_fork"))
        fresh = entry; // the newest comes last
    QVERIFY(!fresh->isChecked());
    QVERIFY(!fresh->isEnabled());

    // Fork support is still on from above, so turning CUDA off is enough to enable the entry.
    mConfig->setCudaEnabled(false);
    QTRY_VERIFY(fresh->isEnabled());
}

void TestKIVGroupDockWindow::switchesFollowTheConfiguration()
{
    QAction *exitStop = mLogic->findChild<QAction *>("stop_at_exit");
    QAction *signalMessages = mLogic->findChild<QAction *>("show_signal_messages");
    QVERIFY(exitStop && signalMessages);
    const bool wasExit = mConfig->stopAtExit();
    // From the entry to the configuration the change is immediate; the other direction, tested
    // next, is polled for.
    exitStop->trigger();
    QCOMPARE(mConfig->stopAtExit(), !wasExit);
    mConfig->setStopAtExit(wasExit);
    QTRY_COMPARE(exitStop->isChecked(), wasExit);

    // One entry governs two settings: switching it off clears the ordinary and the fatal signal
    // messages together.
    signalMessages->setChecked(false);
    QVERIFY(!mConfig->showSignalMessages());
    QVERIFY(!mConfig->showFatalSignalMessages());
    // Only the first setting is put back, and that is enough for the entry to show as checked.
    mConfig->setShowSignalMessages(true);
    QTRY_VERIFY(signalMessages->isChecked());

    mConfig->setStopOnCudaKernelLaunch(true);
    QTRY_VERIFY(mLogic->findChild<QAction *>("stop_on_cuda_kernel_launch")->isChecked());
}

void TestKIVGroupDockWindow::focusTitlesTheDock_data()
{
    QTest::addColumn<int>("focus");
    QTest::addColumn<QString>("title");
    QTest::addColumn<bool>("createGroup");
    QTest::newRow("group") << 0 << "Process Groups" << true;
    QTest::newRow("process") << 1 << "Processes" << false;
    QTest::newRow("thread") << 2 << "Processes" << false;
}

void TestKIVGroupDockWindow::focusTitlesTheDock()
{
    QFETCH(int, focus);
    QFETCH(QString, title);
    QFETCH(bool, createGroup);
    ParadigmWords mpi(false);
    setFocus(FocusMode(focus));
    QCOMPARE(mDock->windowTitle(), title);
    // Visibility is asked relative to the dock, so the answer does not depend on the dock itself
    // being on screen.
    QCOMPARE(mDock->findChild<QWidget *>("create_group_button")->isVisibleTo(mDock), createGroup);
    // The group panel turns minimal exactly when the button for creating groups goes away.
    QCOMPARE(mDock->getViewer()->isMinimalView(), !createGroup);
}

void TestKIVGroupDockWindow::sendSignal_data()
{
    QTest::addColumn<int>("focus");
    QTest::addColumn<int>("item");
    QTest::addColumn<int>("other");
    QTest::addColumn<bool>("debuggers");
    QTest::addColumn<QString>("nodes");
    QTest::addColumn<int>("signum");
    QTest::addColumn<QString>("sentTarget");
    // The item is a position in the signal list, which counts from zero: position 14 sends signal
    // 15, and position 9 in the next row sends 10.
    QTest::newRow("group, listed signal") << 0 << 14 << 0 << false << "0-3" << 15 << "process";
    QTest::newRow("process, to the debuggers") << 1 << 9 << 0 << true << "3" << 10 << "debugger";
    // An item of -1 picks the last entry of the list, and the number then comes from the spin box,
    // here 64. In the other rows 0 means that the spin box is left alone.
    QTest::newRow("thread, other signal") << 2 << -1 << 64 << false << "3" << 64 << "process";
}

void TestKIVGroupDockWindow::sendSignal()
{
    QFETCH(int, focus);
    QFETCH(int, item);
    QFETCH(int, other);
    QFETCH(bool, debuggers);
    QFETCH(QString, nodes);
    QFETCH(int, signum);
    QFETCH(QString, sentTarget);

    setFocus(FocusMode(focus));
    mDock->setEnabled(true);
    // Arranged before the request, because the dialog is modal and sendSignalClicked() does not
    // return until it has been answered.
    answerNextModal<SendSignalDialog>(this, [item, other, debuggers](SendSignalDialog *dialog) {
        auto *combo = dialog->findChild<QComboBox *>("signalCombo");
        combo->setCurrentIndex(item >= 0 ? item : combo->count() - 1);
        if (other > 0)
            dialog->findChild<QSpinBox *>("signalSpin")->setValue(other);
        dialog->findChild<QPushButton *>(debuggers ? "sendToDebuggersButton"
                                                   : "sendToProcessesButton")
                ->click();
    });
    mDock->sendSignalClicked();
    QTRY_COMPARE(mSession->fixture->backend.sentSignals().size(), 1);
    const ScriptedBackend::SentSignal sent = mSession->fixture->backend.sentSignals().first();
    QCOMPARE(sent.nodes.toString(), nodes);
    QCOMPARE(sent.signum, signum);
    QCOMPARE(sent.target, sentTarget);
    // Holds for every row, thread focus included: the request is not marked for all threads.
    QVERIFY(!sent.allThreads);
}

void TestKIVGroupDockWindow::sendSignalCancelledSendsNothing()
{
    mDock->setEnabled(true);
    answerNextModal<SendSignalDialog>(this, [](SendSignalDialog *dialog) {
        dialog->findChild<QPushButton *>("cancelButton")->click();
    });
    mDock->sendSignalClicked();
    // Gives a signal that was queued in spite of the cancel the chance to be recorded before the
    // count is taken.
    QCoreApplication::processEvents();
    QCOMPARE(mSession->fixture->backend.sentSignals().size(), 0);
}

void TestKIVGroupDockWindow::shortButtonHasAHeightWithoutText()
{
    QShortToolButton button(nullptr, nullptr);
    QVERIFY(button.sizeHint().height() > 0);
    // The height is that of a sample text in the button's font, so it is the same with or without
    // a label. A height taken from the empty text could not be relied on.
    QCOMPARE(button.sizeHint().height(),
             button.fontMetrics().size(Qt::TextShowMnemonic, "XXXX").height());
    button.setText("Create Group");
    // The qualified call bypasses the override and gives the plain tool button's width, which the
    // override must leave alone.
    QCOMPARE(button.sizeHint().width(), button.QToolButton::sizeHint().width());
}

void TestKIVGroupDockWindow::groupMenuEntries()
{
    QSignalSpy selected(mDock, &KIVGroupDockWindow::groupSelected);
    mDock->groupMenu()->addAction("All");
    QAction *second = mDock->groupMenu()->addAction("Mine");
    // The signal carries the entry's position in the menu: "All" is 0 and "Mine" is 1.
    mDock->triggerGroupSelected(second);
    // Has the same text as a real entry but is not in the menu, so a match by text would wrongly
    // emit the signal. Null must be ignored too, which leaves one emission in all.
    QAction foreign("Mine", nullptr);
    mDock->triggerGroupSelected(&foreign);
    mDock->triggerGroupSelected(nullptr);
    QCOMPARE(selected.count(), 1);
    QCOMPARE(selected.first().first().toInt(), 1);
}

void TestKIVGroupDockWindow::vanishedProcessIsNoOperation()
{
    // A null process stands for one that has gone. It is tried as a plain step, then with threads
    // stepped together, where it must not open the dialog either.
    KIVGroupDockWindow::processOp(mDock, nullptr, OperationStepInto, StepSourceLine, nullptr);
    Morphable::setLockSteppingThreads(true);
    KIVGroupDockWindow::processOp(mDock, nullptr, OperationPlay, StepSourceLine, nullptr);
    QVERIFY(!ExecuteThreadsDialog::currentInstance());
    QCoreApplication::processEvents();
    QCOMPARE(runCommands(), QStringList());
}

void TestKIVGroupDockWindow::groupModeShowsTheGroupControls()
{
    QToolBar *bar = mDock->focusControls();
    QAction *selector = nullptr;
    // The selector sits in the tool bar as a widget, and the bar shows or hides it through the
    // action that wraps it, so the action is what gets checked.
    for (QAction *entry : bar->actions())
        if (bar->widgetForAction(entry) == mDock->groupSelector())
            selector = entry;
    QVERIFY(selector);
    Morphable::setGroupMode(false);
    Morphable::updateNow();
    // Without group mode the whole dock hides. The checks that follow matter because those actions
    // and the focus bar are also used outside the dock's own area.
    QVERIFY(mDock->isHidden());
    QVERIFY(!action("alignstack")->isVisible());
    QVERIFY(!selector->isVisible());
    QVERIFY(!mDock->groupMenu()->menuAction()->isVisible());

    Morphable::setGroupMode(true);
    Morphable::updateNow();
    QVERIFY(!mDock->isHidden());
    QVERIFY(action("alignstack")->isVisible());
    QVERIFY(selector->isVisible());
    QVERIFY(mDock->groupMenu()->menuAction()->isVisible());
}

void TestKIVGroupDockWindow::heightFollowsThePanel()
{
    KIVProcessGroupWidget *panel = mDock->getViewer();
    const QMargins margins = mDock->contentsMargins();
    const int button = mDock->findChild<QWidget *>("create_group_button")->sizeHint().height();
    mDock->autoResize();
    // The room needed besides the panel: with margins of 2 and 2 and a button of 20, a panel
    // wanting 100 to 300 gives a dock of 124 to 324.
    const int margin = margins.top() + margins.bottom() + button;
    QCOMPARE(mDock->minimumHeight(), panel->minimumSizeHint().height() + margin);
    QCOMPARE(mDock->maximumHeight(), panel->maximumSizeHint().height() + margin);

    // Without the button in process focus.
    setFocus(FocusProcess);
    // No autoResize() call precedes this, so the change of focus itself must resize the dock, now
    // without the button's height.
    QCOMPARE(mDock->maximumHeight(),
             panel->maximumSizeHint().height() + margins.top() + margins.bottom());
}

void TestKIVGroupDockWindow::lockedOutDisablesTheBarAndMenu()
{
    mDock->setEnabled(true);
    QSignalSpy asked(mDock, &KIVGroupDockWindow::showAddBreakpointDialog);
    action("addBreakpoint")->trigger();
    QCOMPARE(asked.count(), 1);

    // Takes effect at once, with no updateNow() in between, and covers the bar and the menu alike.
    Morphable::setProcessControlLockedOut(true, "replaying");
    QVERIFY(!mDock->processControls()->isEnabled());
    QVERIFY(!mDock->popupMenu()->isEnabled());
    // Enabling the dock again leaves them off while locked out.
    mDock->setEnabled(true);
    QVERIFY(!mDock->processControls()->isEnabled());
    QVERIFY(!mDock->popupMenu()->isEnabled());
    Morphable::setProcessControlLockedOut(false, QString());
    // Lifting the lock restores both without another setEnabled(), so the dock must remember that
    // it was enabled.
    QVERIFY(mDock->processControls()->isEnabled());
    QVERIFY(mDock->popupMenu()->isEnabled());

    // Disabling the dock differs from locking it out: the bar and its actions go off, but the menu
    // itself does not.
    mDock->setEnabled(false);
    QVERIFY(!mDock->processControls()->isEnabled());
    QVERIFY(!mDock->isEnabled());
    QVERIFY(!action("play")->isEnabled());
    // The menu stays usable; its entries follow their own states.
    QVERIFY(mDock->popupMenu()->isEnabled());
}

void TestKIVGroupDockWindow::memoryDebuggingOptionsFollowTheConfiguration()
{
    // This entry belongs to the main window, so action(), which searches the dock and the
    // controller, is not used for it.
    QAction *options = MainWindow::getWindow()->findChild<QAction *>("memory_debugging_options");
    QVERIFY(options);
    mConfig->setMemoryDebuggingEnabled(false);
    // Called after each change of setting, because enabling the dock rereads the configuration and
    // brings the entry up to date.
    mDock->setEnabled(true);
    QVERIFY(!options->isEnabled());
    mConfig->setMemoryDebuggingEnabled(true);
    mDock->setEnabled(true);
    QVERIFY(options->isEnabled());
    mConfig->setMemoryDebuggingTemporarilyDisabled(true);
    mDock->setEnabled(true);
    QVERIFY(!options->isEnabled());
    mConfig->setMemoryDebuggingTemporarilyDisabled(false);
    // Memory debugging is on again and not held back, but the entry must stay off for a core file
    // all the same.
    Morphable::setCoreMode(true);
    Morphable::updateNow();
    QVERIFY(!options->isEnabled());
}

void TestKIVGroupDockWindow::alignRefusedAlignsNothing()
{
    mDock->setEnabled(true);
    // With every process running, aligning the stack frames would first have to pause them, and
    // that is what the user gets asked about.
    VProcess::setRunning(ranks("0-3"), true);
    // Records that the question really appeared; without it, a syncProcs() that did nothing at all
    // would pass.
    bool asked = false;
    answerNextModal<QDialog>(this, [&asked](QDialog *box) {
        asked = true;
        box->reject();
    });
    mDock->syncProcs();
    QVERIFY(asked);
    QCoreApplication::processEvents();
    // Refusing must leave no trace: no pause is sent, and all four ranks are still running.
    QCOMPARE(mSession->fixture->backend.sentNamed("pause").size(), 0);
    QVERIFY(VProcess::getRunningSet() == ranks("0-3"));
}

QTEST_MAIN(TestKIVGroupDockWindow)
#include "tst_kivgroupdockwindow.moc"
