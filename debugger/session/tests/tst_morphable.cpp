/*
 * Tests the static mode state of Morphable and how it reaches the live views. Most setters store a
 * value and request a broadcast; requests made before delivery merge into one, which calls all
 * twelve hooks of each view with the final values. Delivery comes from the event loop or at once
 * from updateNow(), and needs a tool whose logic is initialised. The process control lock-out is
 * the exception, as it calls its hook directly. Because the state is shared by all tests, init()
 * sets a known baseline and flushes it before a test creates its views.
 */
#include "debugger/session/morphable.h"
#include "common/startup/zorvanetool.h"
#include "debugger/logbook/logmessage.h"

#include <QtTest>

#include <functional>
#include <memory>

namespace {

// A tool whose logic counts as initialised or not, as the test says.
class ReadyTool : public ZorvaneTool
{
public:
    // Tests switch this off to make broadcasts come to nothing without removing the tool.
    bool ready = true;
    bool isLogicInitialised() const override { return ready; }
    // Appears in the tooltip text that tooltip_data() expects for GPU sessions.
    QString getFriendlyName() const override { return QStringLiteral("Tavrel KIV"); }
};

// Records every hook as "name=value" in call order.
class View : public Morphable
{
public:
    QStringList heard;
    // Runs inside the eighth of the twelve hooks, so a test can create or destroy views in the
    // middle of a broadcast.
    std::function<void()> onThreadsHidden;

    explicit View(bool initNow = false)
    {
        // init() is called from this constructor because virtual calls made in a base class
        // constructor would not reach the overrides below.
        if (initNow)
            init();
    }

protected:
    void morphToGroup(bool on) override { note("group", on); }
    void morphToSingleProcess(bool on) override { note("single", on); }
    void morphToCore(bool on) override { note("core", on); }
    void morphToEnableWatches(bool on) override { note("watches", on); }
    void morphToInteractiveInputEnabled(bool on) override { note("input", on); }
    void morphToFocus(FocusMode mode) override { note("focus", mode); }
    void morphToSchedulerLockingSupported(bool on) override { note("locking", on); }
    void morphToThreadsHidden(ThreadsHidden mode) override
    {
        // Recorded before the callback runs, so the entry is there whatever the callback does.
        note("threads", mode);
        if (onThreadsHidden)
            onThreadsHidden();
    }
    void morphToCatchForkExecSupported(bool on) override { note("fork", on); }
    void morphToProcessControlLockedOut(bool on, const QString &reason) override
    {
        // Keeps the reason after a colon; with an empty reason the entry reads "lockout=0:".
        heard << QStringLiteral("lockout=%1:%2").arg(int(on)).arg(reason);
    }
    void morphToGpuEnabledInSession(bool on) override { note("gpu", on); }
    void morphToSignalDispositionsSupported(bool on) override { note("signals", on); }

private:
    // Takes int so that flags and enum values share one format, for example "core=0" and
    // "threads=2" for HideSystem.
    void note(const char *name, int value)
    {
        heard << QStringLiteral("%1=%2").arg(QLatin1String(name)).arg(value);
    }
};

QStringList hookNames(const QStringList &heard)
{
    // Cuts each entry at its first '=', so "lockout=1:gathering queues" becomes "lockout".
    QStringList names;
    for (const QString &entry : heard)
        names << entry.section(QLatin1Char('='), 0, 0);
    return names;
}

// The order in which one broadcast calls the hooks; its twelve entries are also the 12 in the size
// checks below.
const QStringList kHookOrder {"group",   "single", "core",    "watches", "input",
                              "focus",   "locking", "threads", "fork",    "lockout",
                              "gpu",     "signals"};

} // namespace

class TestMorphable : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void setterBurstGivesOneBroadcastWithFinalValues();
    void nothingWithoutInitialisedLogic_data();
    void nothingWithoutInitialisedLogic();
    void updateNowDeliversAtOnce();
    void initOfLateViewGivesAllHooks();
    void lockOutIsSynchronous();
    void groupModeTurnsFocus_data();
    void groupModeTurnsFocus();
    void groupModeTwiceRequestsOneBroadcast();
    void coreModeTurnsThreadFocusAndHidesWatches();
    void pendingRestartClearsCoreQuietly();
    void schedulerLockingUnsupportedEndsLockStep();
    void focusIsLogged();
    void unchangedThreadsHiddenIsSilent();
    void tooltip_data();
    void tooltip();
    void hookDestroyingAnotherViewIsSafe();
    void viewCreatedDuringBroadcastWaits();
    void initialModes_data();
    void initialModes();

private:
    // Registered by address, so it has to outlive its registration; cleanup() takes it out again.
    ReadyTool m_tool;
};

void TestMorphable::init()
{
    m_tool.ready = true;
    // The tool is registered before the setters, as the flush at the end delivers nothing without
    // it.
    ZorvaneTool::setInitialToolForUnitTest_DoNotUseInProductionCode(&m_tool);
    Morphable::setInitialModes(false);
    Morphable::setFocusMode(FocusGroup);
    Morphable::setThreadsHidden(HideOpenMpControl);
    Morphable::setSchedulerLockingSupported(true);
    Morphable::setInteractiveInputEnabled(false);
    Morphable::setRocmEnabledinSession(false);
    Morphable::setCudaEnabledinSession(false);
    Morphable::setIntelXeEnabledinSession(false);
    Morphable::setCatchForkExecSupported(true);
    Morphable::setProcessControlLockedOut(false, QString());
    // Uses up the broadcast requested by these setters. Left pending, it would reach the first
    // view of the test and upset its counts.
    Morphable::updateNow();
}

void TestMorphable::cleanup()
{
    // Flushes what the test left pending while the tool is still registered, so no request is
    // carried into the next test.
    Morphable::updateNow();
    ZorvaneTool::setInitialToolForUnitTest_DoNotUseInProductionCode(nullptr);
}

void TestMorphable::setterBurstGivesOneBroadcastWithFinalValues()
{
    View a, b;
    Morphable::setInteractiveInputEnabled(true);
    Morphable::setThreadsHidden(HideSystem);
    Morphable::setCudaEnabledinSession(true);
    Morphable::setCatchForkExecSupported(false);
    // Takes back the first call of the burst; the views must hear only "input=0", not both values.
    Morphable::setInteractiveInputEnabled(false);
    QVERIFY(a.heard.isEmpty());
    QCoreApplication::processEvents();
    // A second pass would bring out a second broadcast and make the lists longer than expected.
    QCoreApplication::processEvents();
    // CUDA alone is enough for "gpu=1", since init() switched the other two GPU kinds off.
    const QStringList expected {"group=1",   "single=0", "core=0",       "watches=1",
                                "input=0",   "focus=0",  "locking=1",    "threads=2",
                                "fork=0",    "lockout=0:", "gpu=1",      "signals=1"};
    QCOMPARE(a.heard, expected);
    QCOMPARE(b.heard, expected);
}

void TestMorphable::nothingWithoutInitialisedLogic_data()
{
    QTest::addColumn<bool>("haveTool");
    QTest::newRow("no tool") << false;
    QTest::newRow("logic not initialised") << true;
}

void TestMorphable::nothingWithoutInitialisedLogic()
{
    QFETCH(bool, haveTool);
    m_tool.ready = false;
    if (!haveTool)
        ZorvaneTool::setInitialToolForUnitTest_DoNotUseInProductionCode(nullptr);
    // Calls init() at once, which must stay as silent as a broadcast while the logic is not ready.
    View view(true);
    Morphable::setEnableWatches(false);
    // The request is used up here although nobody hears it, which is why the event loop below has
    // nothing to deliver.
    Morphable::updateNow();
    QVERIFY(view.heard.isEmpty());
    // Not repeated once the logic is up: the next request brings the values.
    m_tool.ready = true;
    ZorvaneTool::setInitialToolForUnitTest_DoNotUseInProductionCode(&m_tool);
    QCoreApplication::processEvents();
    QVERIFY(view.heard.isEmpty());
    Morphable::setEnableWatches(true);
    Morphable::updateNow();
    QCOMPARE(hookNames(view.heard), kHookOrder);
}

void TestMorphable::updateNowDeliversAtOnce()
{
    View view;
    Morphable::setGroupMode(false);
    Morphable::updateNow();
    QCOMPARE(view.heard.size(), 12);
    QCOMPARE(view.heard.first(), QStringLiteral("group=0"));
    // The queued call that follows finds nothing pending.
    QCoreApplication::processEvents();
    QCOMPARE(view.heard.size(), 12);
}

void TestMorphable::initOfLateViewGivesAllHooks()
{
    // No setter was called, so the twelve entries come from init() alone.
    View view(true);
    QCOMPARE(hookNames(view.heard), kHookOrder);
}

void TestMorphable::lockOutIsSynchronous()
{
    // With the logic not ready a broadcast would be lost, so the entries below prove that the
    // lock-out takes a direct path.
    m_tool.ready = false;
    View a, b;
    Morphable::setProcessControlLockedOut(true, QStringLiteral("gathering queues"));
    QCOMPARE(a.heard, QStringList {"lockout=1:gathering queues"});
    QCOMPARE(b.heard, QStringList {"lockout=1:gathering queues"});
    QVERIFY(Morphable::isProcessControlLockedOut());
    // No broadcast was requested.
    m_tool.ready = true;
    QCoreApplication::processEvents();
    QCOMPARE(a.heard.size(), 1);
    // Later broadcasts pass the stored values again.
    Morphable::updateAll();
    Morphable::updateNow();
    QVERIFY(a.heard.contains(QStringLiteral("lockout=1:gathering queues")));
    // One entry from the direct call plus twelve from the broadcast.
    QCOMPARE(a.heard.size(), 13);
}

void TestMorphable::groupModeTurnsFocus_data()
{
    // Group mode and focus move together between group and process, while thread focus is left
    // alone in both directions. The enum values travel as int and are cast back in the test.
    QTest::addColumn<bool>("groupBefore");
    QTest::addColumn<int>("focusBefore");
    QTest::addColumn<bool>("group");
    QTest::addColumn<int>("focusAfter");
    QTest::newRow("on, process to group") << false << int(FocusProcess) << true << int(FocusGroup);
    QTest::newRow("on, thread stays") << false << int(FocusThread) << true << int(FocusThread);
    QTest::newRow("off, group to process") << true << int(FocusGroup) << false << int(FocusProcess);
    QTest::newRow("off, thread stays") << true << int(FocusThread) << false << int(FocusThread);
}

void TestMorphable::groupModeTurnsFocus()
{
    QFETCH(bool, groupBefore);
    QFETCH(int, focusBefore);
    QFETCH(bool, group);
    QFETCH(int, focusAfter);
    // Group mode comes first because setting it may turn the focus; the focus set afterwards is
    // then the one the tested call starts from.
    Morphable::setGroupMode(groupBefore);
    Morphable::setFocusMode(FocusMode(focusBefore));
    Morphable::setGroupMode(group);
    QCOMPARE(int(Morphable::getFocusMode()), focusAfter);
    QCOMPARE(Morphable::isGroupMode(), group);
}

void TestMorphable::groupModeTwiceRequestsOneBroadcast()
{
    // Leaves the group mode set by init(), since switching to a mode that is already on requests
    // no broadcast.
    Morphable::setGroupMode(false);
    Morphable::updateNow();
    View view;
    Morphable::setGroupMode(true);
    Morphable::setGroupMode(true);
    QCoreApplication::processEvents();
    QCOMPARE(view.heard.size(), 12);
    // Already in group mode: the focus turns, but no broadcast.
    Morphable::setFocusMode(FocusProcess);
    // The focus change has requested a broadcast of its own; it is delivered and cleared so that
    // only the next call is measured.
    Morphable::updateNow();
    view.heard.clear();
    Morphable::setGroupMode(true);
    QCOMPARE(Morphable::getFocusMode(), FocusGroup);
    QCoreApplication::processEvents();
    QVERIFY(view.heard.isEmpty());
}

void TestMorphable::coreModeTurnsThreadFocusAndHidesWatches()
{
    Morphable::setFocusMode(FocusThread);
    Morphable::setEnableWatches(true);
    Morphable::setCoreMode(true);
    // Thread focus does not survive the change to core mode; it falls back to process focus.
    QCOMPARE(Morphable::getFocusMode(), FocusProcess);
    QVERIFY(!Morphable::isGroupMode());
    QVERIFY(!Morphable::isEnableWatches());
    View view;
    Morphable::updateNow();
    QVERIFY(view.heard.contains(QStringLiteral("watches=0")));
    QVERIFY(view.heard.contains(QStringLiteral("core=1")));
    Morphable::setCoreMode(false);
    // Core mode only masks the watches: the setting made above is still stored and shows again
    // once core mode ends.
    QVERIFY(Morphable::isEnableWatches());
}

void TestMorphable::pendingRestartClearsCoreQuietly()
{
    Morphable::setCoreMode(true);
    // Delivers the change to core mode before the view exists, so the view can hear only what the
    // restart causes.
    Morphable::updateNow();
    View view;
    Morphable::setPendingRestart(true);
    // Must lie between the two setPendingRestart() calls: while a restart is pending, core mode is
    // cleared without requesting a broadcast.
    Morphable::setCoreMode(false);
    Morphable::setPendingRestart(false);
    QVERIFY(!Morphable::isCoreMode());
    QCoreApplication::processEvents();
    QVERIFY(view.heard.isEmpty());
}

void TestMorphable::schedulerLockingUnsupportedEndsLockStep()
{
    Morphable::setLockSteppingThreads(true);
    QVERIFY(Morphable::isLockSteppingThreads());
    // Withdrawing the support also resets the stored lock-step flag. init() does not reset that
    // flag, so this also leaves it off for later tests.
    Morphable::setSchedulerLockingSupported(false);
    QVERIFY(!Morphable::isLockSteppingThreads());
}

void TestMorphable::focusIsLogged()
{
    QSignalSpy spy(Logbook::instance(), &Logbook::messageLogged);
    View view;
    Morphable::setFocusMode(FocusProcess);
    Morphable::updateNow();
    // The same focus again still logs and still broadcasts, unlike setThreadsHidden(), which
    // ignores an unchanged value.
    Morphable::setFocusMode(FocusProcess);
    Morphable::updateNow();
    QCOMPARE(spy.size(), 2);
    for (const QList<QVariant> &arguments : spy) {
        const auto message = arguments.at(0).value<LogMessage>();
        QCOMPARE(message.text(), QStringLiteral("Focus on current process"));
        QCOMPARE(message.type(), LogMessage::Focus);
        QVERIFY(message.ranks().isEmpty());
    }
    // One broadcast per call that found none pending.
    QCOMPARE(view.heard.size(), 24);
}

void TestMorphable::unchangedThreadsHiddenIsSilent()
{
    View view;
    // The value init() has already set, so nothing changes and no broadcast is requested.
    Morphable::setThreadsHidden(HideOpenMpControl);
    QCoreApplication::processEvents();
    QVERIFY(view.heard.isEmpty());
    Morphable::setThreadsHidden(HideNone);
    QCOMPARE(Morphable::getThreadsHidden(), HideNone);
}

void TestMorphable::tooltip_data()
{
    QTest::addColumn<bool>("supported");
    QTest::addColumn<bool>("gpu");
    QTest::addColumn<QString>("expected");
    // Whether a GPU is in use matters only when scheduler locking is unsupported; it then decides
    // which of the two reasons is given.
    QTest::newRow("supported") << true << false
                               << "Attempt to synchronise threads when stepping";
    QTest::newRow("supported with GPU") << true << true
                                        << "Attempt to synchronise threads when stepping";
    QTest::newRow("GPU") << false << true
                         << "Tavrel KIV does not support per-thread stepping while GPU support "
                            "is enabled";
    QTest::newRow("plain") << false << false
                           << "The debug interface does not support per-thread stepping";
}

void TestMorphable::tooltip()
{
    QFETCH(bool, supported);
    QFETCH(bool, gpu);
    QFETCH(QString, expected);
    Morphable::setSchedulerLockingSupported(supported);
    // ROCm stands for GPU support here; init() has the other two kinds switched off.
    Morphable::setRocmEnabledinSession(gpu);
    QCOMPARE(Morphable::getSchedulerLockingTooltip(), expected);
}

void TestMorphable::hookDestroyingAnotherViewIsSafe()
{
    auto first = std::make_unique<View>();
    auto second = std::make_unique<View>();
    auto third = std::make_unique<View>();
    // Captures the pointer variable and not the object, and destroys the second view while the
    // first is still in the middle of its own hooks.
    first->onThreadsHidden = [&second] { second.reset(); };
    Morphable::setThreadsHidden(HideSystem);
    Morphable::updateNow();
    QVERIFY(!second);
    // The first view still gets its four remaining hooks and the third its full set, so the loss
    // of a view does not end the broadcast.
    QCOMPARE(first->heard.size(), 12);
    QCOMPARE(third->heard.size(), 12);
    // The same through the synchronous lock-out.
    second = std::make_unique<View>();
    first->onThreadsHidden = nullptr;
    third->onThreadsHidden = [&second] { second.reset(); };
    // Calls only the lock-out hook, so the callback in the threads hook does not run and the
    // second view survives until the broadcast below.
    Morphable::setProcessControlLockedOut(true, QString());
    QVERIFY(second);
    Morphable::updateAll();
    Morphable::updateNow();
    QVERIFY(!second);
}

void TestMorphable::viewCreatedDuringBroadcastWaits()
{
    View first;
    std::unique_ptr<View> late;
    first.onThreadsHidden = [&late] {
        // The second broadcast runs this callback again; without the check it would replace the
        // late view and lose what that one had heard.
        if (!late)
            late = std::make_unique<View>();
    };
    // Differs from the value set by init(), otherwise no broadcast would be requested.
    Morphable::setThreadsHidden(HideNone);
    Morphable::updateNow();
    QVERIFY(late);
    // A view that joins during a broadcast is left out of it and gets its values with the next
    // one.
    QVERIFY(late->heard.isEmpty());
    Morphable::updateAll();
    Morphable::updateNow();
    QCOMPARE(late->heard.size(), 12);
}

void TestMorphable::initialModes_data()
{
    QTest::addColumn<bool>("single");
    QTest::addColumn<int>("focusBefore");
    QTest::addColumn<int>("focusAfter");
    // Each row starts from the focus opposite to the expected one, so the test fails if
    // setInitialModes() leaves the focus alone.
    QTest::newRow("single") << true << int(FocusGroup) << int(FocusProcess);
    QTest::newRow("job") << false << int(FocusProcess) << int(FocusGroup);
}

void TestMorphable::initialModes()
{
    QFETCH(bool, single);
    QFETCH(int, focusBefore);
    QFETCH(int, focusAfter);
    // Switched on so that the check below can show setInitialModes() clearing it.
    Morphable::setCoreMode(true);
    Morphable::setFocusMode(FocusMode(focusBefore));
    Morphable::updateNow();
    // Makes the delivery inside setInitialModes() pass unheard. A request still pending after it
    // would reach the view once the logic is ready again.
    m_tool.ready = false;
    View view;
    Morphable::setInitialModes(single);
    QCOMPARE(Morphable::isSingleProcessMode(), single);
    QCOMPARE(Morphable::isGroupMode(), !single);
    QVERIFY(!Morphable::isCoreMode());
    QVERIFY(Morphable::isEnableWatches());
    QCOMPARE(int(Morphable::getFocusMode()), focusAfter);
    // Delivered at once: nothing is left for the event loop.
    m_tool.ready = true;
    QCoreApplication::processEvents();
    QVERIFY(view.heard.isEmpty());
}

QTEST_GUILESS_MAIN(TestMorphable)
#include "tst_morphable.moc"
