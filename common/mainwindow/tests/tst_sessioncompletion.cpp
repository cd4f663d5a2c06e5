/*
 * Follows MainGUI from the end of a session's start-up to the finish of its processes, with a
 * scripted back end in place of a real one. Logic turns the signals it receives into words in one
 * list, so a single comparison covers both their content and their order. build() creates the
 * fixture first and then a Logic on its session; the tests either call finishStartup() themselves
 * or connect the session and emit its signals. The last tests hold back answers to make ranks busy
 * and watch the idle watcher and the cursor.
 */
#include "common/mainwindow/exitmonitor.h"
#include "common/mainwindow/maingui.h"
#include "common/mainwindow/mainwindow.h"
#include "debugger/session/morphable.h"
#include "common/mainwindow/tests/sessionteardown.h"
#include "debugger/logbook/offlinesupport.h"
#include "debugger/session/idlewatcher.h"
#include "debugger/session/tests/sessionfixture.h"
#include "debugger/session/vprocessgroup.h"

#include <QCursor>
#include <QGuiApplication>
#include <QSignalSpy>
#include <QtTest>

namespace {

// The shared logic on a session of the scripted back end; it records the
// kills it is asked for instead of ending the program.
class Logic : public MainGUI
{
    Q_OBJECT
public:
    // Only stores the session. Its signals reach this object after a test has called
    // connectVSystem2(), so tests that call finishStartup() directly can leave that out.
    Logic(VSystem2 *session)
        : MainGUI(*MainWindow::getWindow(), nullptr)
    {
        mVSystem2 = session;
        connect(this, &MainGUI::sessionInitiated, this, [this] { events << "initiated"; });
        connect(this, &MainGUI::numProcsChanged, this, [this](int from, int to) {
            events << QStringLiteral("procs %1 %2").arg(from).arg(to);
        });
        // The question mark appears if the signal carries a session other than this one, so
        // comparing the list checks the argument as well.
        connect(this, &MainGUI::sessionStartupComplete, this,
                [this](VSystem2 *s) { events << (s == mVSystem2 ? "complete" : "complete?"); });
        connect(this, &MainGUI::processesJustStopped, this,
                [this](const CompactSet<int> &r) { events << "stopped " + r.toString(false); });
        connect(this, &MainGUI::currentProcessStopped, this,
                [this] { events << "current stopped"; });
        connect(this, &MainGUI::processesJustFinished, this,
                [this](const CompactSet<int> &r) { events << "finished " + r.toString(false); });
        connect(this, &MainGUI::currentProcessFinished, this,
                [this] { events << "current finished"; });
    }
    // Counting instead of killing lets noProcessesKillsThroughTheEventLoop() see when the request
    // comes.
    void killSession() override { ++kills; }
    bool started() const { return canKillSession(); }
    using MainGUI::morphToFocus;
    QSet<QString> targets() const { return mSessionTargets; }
    IdleWatcher *idleWatcher() const { return mIdleWatcher; }
    ExitMonitor *exitMonitor() const { return mExitMonitor; }

    QStringList events;
    int kills = 0;
};

// Counts the calls of its slot.
class Receiver : public QObject
{
    Q_OBJECT
public:
    int calls = 0;
public slots:
    // Has to be a declared slot, because executeNotBusy() is given it by name through SLOT().
    void go() { ++calls; }
};

} // namespace

class TestSessionCompletion : public QObject
{
    Q_OBJECT
private slots:
    void cleanup();
    void completionAnnouncesInOrder();
    void noProcessesKillsThroughTheEventLoop();
    void extraProcessesAnnounceTheNewTotal();
    void criticalErrors_data();
    void criticalErrors();
    void criticalErrorBeforeStartIsIgnored();
    void allDoneCompletes();
    void threadFocusAfterCompletion();
    void notBusyWaitsForTheSession();
    void busyCursorShownOnceWhileBusy();

private:
    Logic *build(int ranks);
    std::unique_ptr<SessionFixture> mFixture;
    std::unique_ptr<Logic> mLogic;
    RecordingListener mListener;
};

// The Logic keeps a plain pointer to the fixture's session, so the fixture is made first. The
// listener is a member of the test object and therefore outlives every session.
Logic *TestSessionCompletion::build(int ranks)
{
    mFixture = std::make_unique<SessionFixture>(ranks);
    VProcess::setVProcessListener(&mListener);
    mLogic = std::make_unique<Logic>(mFixture->session.get());
    return mLogic.get();
}

void TestSessionCompletion::cleanup()
{
    mLogic.reset();
    // Override cursors form a stack and each call removes one, so the loop clears whatever a
    // failed test left behind.
    while (QGuiApplication::overrideCursor())
        QGuiApplication::restoreOverrideCursor();
    // The watcher is registered statically and came from the Logic just dropped, so the entry is
    // cleared before the next test.
    OfflineSupport::setIdleWatcher(nullptr);
    endSessionTest(mLogic, mFixture);
}

void TestSessionCompletion::completionAnnouncesInOrder()
{
    Logic *logic = build(8);
    logic->finishStartup();
    QCOMPARE(logic->events, (QStringList {"initiated", "procs 0 8", "complete"}));
    QVERIFY(logic->started());
    VProcessGroup *all = VProcessGroup::getCurrent();
    QVERIFY(all);
    QCOMPARE(all->getName(), QStringLiteral("All"));
    QCOMPARE(all->getSize(), 8);
    // An invalid colour means that the "All" group has none of its own.
    QVERIFY(!all->getColor().isValid());
    QCOMPARE(VProcess::getCurrentRank(), 0);
    QVERIFY(logic->idleWatcher());
    QVERIFY(logic->exitMonitor());
    QCOMPARE(logic->exitMonitor()->handledRanks(), ranks("0-7"));
    QCOMPARE(logic->targets(), QSet<QString> {QStringLiteral("a.out")});
}

void TestSessionCompletion::noProcessesKillsThroughTheEventLoop()
{
    Logic *logic = build(0);
    logic->finishStartup();
    // The kill is not made inside finishStartup() but later from the event loop, hence 0 here and
    // 1 after waiting. None of the start-up signals is sent for an empty session.
    QCOMPARE(logic->kills, 0);
    QVERIFY(logic->events.isEmpty());
    QTRY_COMPARE_WITH_TIMEOUT(logic->kills, 1, 5000);
    QVERIFY(!logic->started());
    QCOMPARE(VProcessGroup::getTotal(), 0);
}

// The fixture already counts all 11 ranks when 8-10 are announced as new, so the old total is 11 -
// 3 = 8. The session is not announced as initiated or complete a second time.
void TestSessionCompletion::extraProcessesAnnounceTheNewTotal()
{
    Logic *logic = build(11);
    // Switched off first so that the last check shows finishStartup() switching it on.
    Morphable::setGroupMode(false);
    logic->finishStartup(ranks("8-10"));
    QCOMPARE(logic->events, QStringList {"procs 8 11"});
    QVERIFY(Morphable::isGroupMode());
}

// The current process is rank 3 in both rows. Its own signals are added only when it is in the
// ended set, each right after the one for the whole set.
void TestSessionCompletion::criticalErrors_data()
{
    QTest::addColumn<QString>("ended");
    QTest::addColumn<QStringList>("events");
    QTest::newRow("current among them")
            << "2-3"
            << QStringList {"stopped 2-3", "current stopped", "finished 2-3", "current finished"};
    QTest::newRow("others only") << "0-1" << QStringList {"stopped 0-1", "finished 0-1"};
}

void TestSessionCompletion::criticalErrors()
{
    QFETCH(QString, ended);
    Logic *logic = build(4);
    logic->connectVSystem2();
    logic->finishStartup();
    // The group selects by index and not by rank, so rank 3 is translated first.
    VProcessGroup::getCurrent()->setCurrentProcessByIndex(VProcess::getVProcessByRank(3)->getIndex());
    QCOMPARE(VProcess::getCurrentRank(), 3);
    // Drops what the start-up recorded, leaving only the events of the error.
    logic->events.clear();
    emit mFixture->session->finishedDueToCriticalError(ranks(ended));
    QTEST(logic->events, "events");
}

// The session is connected but finishStartup() has not run, so the error must not be announced.
void TestSessionCompletion::criticalErrorBeforeStartIsIgnored()
{
    Logic *logic = build(4);
    logic->connectVSystem2();
    emit mFixture->session->finishedDueToCriticalError(ranks("0-3"));
    QVERIFY(logic->events.isEmpty());
}

// The session's own signal leads to the same three events, in the same order, as a direct
// finishStartup().
void TestSessionCompletion::allDoneCompletes()
{
    Logic *logic = build(2);
    logic->connectVSystem2();
    emit mFixture->session->allDone();
    QCOMPARE(logic->events, (QStringList {"initiated", "procs 0 2", "complete"}));
}

void TestSessionCompletion::threadFocusAfterCompletion()
{
    Logic *logic = build(2);
    QSignalSpy refresh(logic, &MainGUI::refreshDocs);
    QSignalSpy focus(logic, &MainGUI::focusChanged);
    // Before the start-up is complete a change of focus must not refresh anything.
    logic->morphToFocus(FocusThread);
    QVERIFY(refresh.isEmpty());

    logic->finishStartup();
    // Forgets what the start-up sent, so the count below covers the focus change alone.
    mFixture->backend.clearSent();
    logic->morphToFocus(FocusThread);
    QCOMPARE(refresh.size(), 1);
    QCOMPARE(focus.size(), 1);
    const QList<ScriptedBackend::Sent> modes = mFixture->backend.sentNamed(QStringLiteral("thread mode"));
    QCOMPARE(modes.size(), 1);
    QCOMPARE(modes.first().parameters.value(QStringLiteral("mode")).toInt(), int(ThreadModeCurrent));
    QCOMPARE(modes.first().nodes, ranks("0-1"));

    // An unknown focus changes nothing but is still announced.
    mFixture->backend.clearSent();
    // Also a check: the test fails if this message does not appear.
    QTest::ignoreMessage(QtDebugMsg, "Unrecognised focus mode: 3");
    logic->morphToFocus(FocusMode(3));
    QVERIFY(mFixture->backend.sentNamed(QStringLiteral("thread mode")).isEmpty());
    // One signal from the thread focus and one from the unknown value.
    QCOMPARE(focus.size(), 2);
}

void TestSessionCompletion::notBusyWaitsForTheSession()
{
    Logic *logic = build(2);
    logic->finishStartup();
    IdleWatcher *watcher = logic->idleWatcher();
    QCOMPARE(OfflineSupport::idleWatcher(), watcher);
    // With answers held back, the thread request below stays open, which is what makes rank 0
    // busy. updateNow() then has the watcher take this in at once.
    mFixture->backend.setHoldAnswers(true);
    VProcess::getVProcessByRank(0)->getThreads(true);
    watcher->updateNow();
    QVERIFY(watcher->hasBusyNotRunning());

    Receiver receiver;
    OfflineSupport::executeNotBusy(&receiver, SLOT(go()));
    // Gives a call made too early the chance to show before the count is compared.
    QCoreApplication::processEvents();
    QCOMPARE(receiver.calls, 0);
    mFixture->backend.release();
    QTRY_COMPARE_WITH_TIMEOUT(receiver.calls, 1, 5000);
    // Once only.
    emit watcher->notRunningIdle();
    QCOMPARE(receiver.calls, 1);
}

void TestSessionCompletion::busyCursorShownOnceWhileBusy()
{
    Logic *logic = build(2);
    logic->finishStartup();
    IdleWatcher *watcher = logic->idleWatcher();
    QSignalSpy idle(watcher, &IdleWatcher::idle);
    watcher->updateNow();
    // The session has to settle as idle first, so that the request below is a real change to
    // active.
    QTRY_VERIFY_WITH_TIMEOUT(!idle.isEmpty(), 5000);
    QVERIFY(!QGuiApplication::overrideCursor());

    // A rank waits for an answer: the session turns active, busy.
    mFixture->backend.setHoldAnswers(true);
    VProcess::getVProcessByRank(0)->getThreads(true);
    watcher->updateNow();
    QVERIFY(logic->isBusyCursorShown());
    QVERIFY(QGuiApplication::overrideCursor());
    QCOMPARE(QGuiApplication::overrideCursor()->shape(), Qt::BusyCursor);

    // Told again while it shows, and more ranks busy: still the one cursor.
    emit watcher->active();
    VProcess::getVProcessByRank(1)->getThreads(true);
    watcher->updateNow();
    QVERIFY(logic->isBusyCursorShown());

    // The answers end the busy spell; one restore leaves no busy cursor.
    mFixture->backend.release();
    QTRY_VERIFY_WITH_TIMEOUT(!logic->isBusyCursorShown(), 5000);
    QVERIFY(!QGuiApplication::overrideCursor());
}

QTEST_MAIN(TestSessionCompletion)
#include "tst_sessioncompletion.moc"
