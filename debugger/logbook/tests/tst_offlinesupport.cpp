// The offline support: its registry of logs and the pass that hands every
// logged event round them, the mode and settings it reads, the calls it
// defers until no rank is busy, the progress of an offline session after a
// stop and the state of snapshots. The session is the scripted back end's,
// its idle watcher the session model's.
#include "debugger/logbook/offlinesupport.h"

#include "common/config/tests/configstoretest.h"
#include "common/startup/kivargparser.h"
#include "common/utils/singleton.h"
#include "debugger/logbook/logmessage.h"
#include "debugger/logbook/offlinelog.h"
#include "debugger/session/idlewatcher.h"
#include "debugger/session/tests/sessionfixture.h"
#include "debugger/session/vprocessgroup.h"
#include "testing/envsetting.h"
#include "testing/recordingofflinelog.h"

#include <QColor>
#include <QSignalSpy>
#include <QtTest>

#include <functional>
#include <memory>

namespace {

// Target of the deferred calls. executeNotBusy() is given the slot as a SLOT() string, which Qt
// looks up in the meta-object, so go() has to stay a slot of a Q_OBJECT class; executeLater()
// takes the same method as a member pointer.
class Receiver : public QObject
{
    Q_OBJECT
public:
    int calls = 0;
    // Counts the calls where the receiver's end leaves them to be seen.
    int *tally = nullptr;
public slots:
    void go()
    {
        ++calls;
        if (tally)
            ++*tally;
    }
};

// Runs a hook on its first message, then records like its base.
class HookLog : public RecordingOfflineLog
{
public:
    std::function<void()> hook;
    // The hook runs before the message is recorded, so whatever it changes in the registry happens
    // in the middle of the pass that called this log.
    void handleMessage(const LogMessage *message) override
    {
        // std::exchange empties the member before the function runs. A hook that leads to another
        // message therefore cannot run twice, and the function object stays alive as a temporary
        // until it returns.
        if (hook)
            std::exchange(hook, nullptr)();
        RecordingOfflineLog::handleMessage(message);
    }
};

// Sends one event the usual way, through the message's own log(). The recording logs note it with
// a prefix: logLine("one") shows up as "message one".
void logLine(const QString &text)
{
    LogMessage::create(LogMessage::Info, text, {}).log();
}

// The one support that all the tests here work on. Whatever a test leaves in it is still there for
// the next, which is why cleanup() resets it.
OfflineSupport *support()
{
    return Singleton<OfflineSupport>::instance();
}

// The real command line, with "--offline" or without.
std::unique_ptr<KIVArgParser> commandLine(bool offline)
{
    QStringList args{QStringLiteral("strix")};
    if (offline)
        args << QStringLiteral("--offline");
    // The program name comes last, after the options, and is added in the call itself. For offline
    // the list is "strix", "--offline", "prog".
    auto parser = std::make_unique<KIVArgParser>(args << QStringLiteral("prog"), Platform::Other);
    parser->parseAll();
    // The global pointer only borrows the parser. The caller must hold the returned pointer for as
    // long as anything reads the mode; cleanup() clears the global once the test's own parser is
    // gone.
    ArgParser::commandLine = parser.get();
    return parser;
}

// A session of two ranks with the group of all processes current.
struct GroupSession
{
    // The listener goes in before the fixture brings up the two ranks, and the group can only take
    // ranks that exist, so the order of these steps matters. The watcher is handed to the support
    // last, when there is a current group for it to count.
    GroupSession()
    {
        VProcess::setVProcessListener(&listener);
        fixture = std::make_unique<SessionFixture>(2);
        all = new VProcessGroup(QStringLiteral("All"), QColor());
        all->addProcesses(ranks("0-1"));
        VProcessGroup::setCurrent(all);
        OfflineSupport::setIdleWatcher(&watcher);
    }
    // Takes things down from the outside in: the support lets go of the watcher first, then the
    // groups go, then the listener, then the fixture and the process registry. The members
    // themselves die only after this body, so the watcher and listener are still whole while they
    // are being detached.
    ~GroupSession()
    {
        OfflineSupport::setIdleWatcher(nullptr);
        VProcessGroup::destroy();
        VProcess::setVProcessListener(nullptr);
        fixture.reset();
        VProcess::destroy();
        VMaster::destroy();
    }
    // The watcher counts the ranks as the main window has it do.
    void recount() { watcher.updateNow(); }

    // Declared first and so destroyed last: the listener outlives the fixture, whose ranks may
    // report to it.
    RecordingListener listener;
    std::unique_ptr<SessionFixture> fixture;
    VProcessGroup *all = nullptr;
    IdleWatcher watcher;
};

} // namespace

// Qt Test calls the private slots in the order declared and cleanup() after each one, for
// data-driven tests after each row. The tests share one support, one command-line pointer and one
// idle watcher setting, so none may rely on what an earlier one left.
class TestOfflineSupport : public QObject
{
    Q_OBJECT
private slots:
    void cleanup();
    void offlineFromTheCommandLine();
    void autoSessionControl_data();
    void autoSessionControl();
    void testMode_data();
    void testMode();
    void executeLaterOnlyOffline();
    void notBusyWithoutWatcherCallsAtOnce();
    void notBusyWaitsForTheSessionToRest();
    void notBusyCallsNothingForAGoneReceiver();
    void disconnectedNotBusyCallsNothing();
    void registry();
    void removal();
    void passOrderAndChanges();
    void logDestroyedDuringThePassIsSkipped();
    void threadsAndSessionEndReachEveryLog();
    void progressPlaysOrKills_data();
    void progressPlaysOrKills();
    void progressWithoutWatcherOrSession();
    void nullWatcherPreventsProgress();
    void snapshots();
    void snapshotOfFinishedSession();
};

// Puts the shared state back to what the tests expect at their start: no watcher, no command line,
// no logs, play on progress and no snapshot under way. It also runs after a failed check, which
// leaves the test function early, so tests need not tidy up for themselves.
void TestOfflineSupport::cleanup()
{
    OfflineSupport::setIdleWatcher(nullptr);
    ArgParser::commandLine = nullptr;
    // Works on a copy, because each removal changes the registry. A log entered twice is met twice
    // here; the first call takes both entries out and the second finds nothing and returns false.
    const QList<OfflineLog *> logs = support()->logs();
    for (OfflineLog *log : logs)
        support()->removeNoReparentedLog(log);
    support()->killOnProgress = false;
    support()->playOnProgress = true;
    support()->stopSnapshot();
}

void TestOfflineSupport::offlineFromTheCommandLine()
{
    // With no parser installed at all the mode is online, so code that runs before the command
    // line is read gets an answer too.
    QVERIFY(!OfflineSupport::isOffline());
    {
        const auto parser = commandLine(true);
        QVERIFY(OfflineSupport::isOffline());
    }
    // The first parser died with the block above, so a new one has to be installed before the mode
    // is asked for again.
    const auto parser = commandLine(false);
    QVERIFY(!OfflineSupport::isOffline());
}

// A null QByteArray stands for a variable that is not set and QByteArray("") for one that is set
// to nothing; the rows keep the two apart.
void TestOfflineSupport::autoSessionControl_data()
{
    QTest::addColumn<bool>("offline");
    QTest::addColumn<QByteArray>("strix");
    QTest::addColumn<QByteArray>("kiv");
    QTest::addColumn<bool>("enabled");
    QTest::newRow("online") << false << QByteArray() << QByteArray() << false;
    QTest::newRow("online, set empty") << false << QByteArray("") << QByteArray() << false;
    QTest::newRow("offline, unset") << true << QByteArray() << QByteArray() << true;
    // A value of "0" or "no" takes the automatic control away, while an unset or empty variable
    // leaves it on. Online it is off whatever the variable holds.
    QTest::newRow("offline, 0") << true << QByteArray("0") << QByteArray() << false;
    QTest::newRow("offline, no") << true << QByteArray("no") << QByteArray() << false;
    QTest::newRow("offline, set but empty") << true << QByteArray("") << QByteArray() << true;
    // The value under the KIV_ name changes nothing for this setting, unlike the test mode below,
    // which reads both names.
    QTest::newRow("offline, under KIV_ only") << true << QByteArray() << QByteArray("1") << true;
}

void TestOfflineSupport::autoSessionControl()
{
    QFETCH(bool, offline);
    QFETCH(QByteArray, strix);
    QFETCH(QByteArray, kiv);
    QFETCH(bool, enabled);
    const auto parser = commandLine(offline);
    // Named locals, so that the settings last until both comparisons have run.
    const EnvSetting strixSetting("STRIX_OFFLINE_DISABLE_AUTOQUIT", strix);
    const EnvSetting kivSetting("KIV_OFFLINE_DISABLE_AUTOQUIT", kiv);
    // The action's name is the end of the variable's name: "QUIT" reads the one ending in
    // AUTOQUIT. In the row "offline, 0" this gives false, while "RUN" below still gives true
    // because nothing set its variable.
    QCOMPARE(OfflineSupport::isAutoSessionControlEnabled(QStringLiteral("QUIT")), enabled);
    // Another action reads its own variable.
    QCOMPARE(OfflineSupport::isAutoSessionControlEnabled(QStringLiteral("RUN")), offline);
}

void TestOfflineSupport::testMode_data()
{
    QTest::addColumn<QByteArray>("kiv");
    QTest::addColumn<QByteArray>("strix");
    QTest::addColumn<bool>("on");
    QTest::newRow("unset") << QByteArray() << QByteArray() << false;
    QTest::newRow("strix 1") << QByteArray() << QByteArray("1") << true;
    // The KIV_ name is looked at first, and once it is set its value decides alone: "DISABLED"
    // there beats a "1" under the STRIX_ name, and in the next row "yes" beats "0".
    QTest::newRow("the first set decides") << QByteArray("DISABLED") << QByteArray("1") << false;
    QTest::newRow("kiv yes") << QByteArray("yes") << QByteArray("0") << true;
    QTest::newRow("off") << QByteArray() << QByteArray("Off") << false;
}

void TestOfflineSupport::testMode()
{
    QFETCH(QByteArray, kiv);
    QFETCH(QByteArray, strix);
    QFETCH(bool, on);
    const EnvSetting kivSetting("KIV_OFFLINE_TEST_MODE", kiv);
    const EnvSetting strixSetting("STRIX_OFFLINE_TEST_MODE", strix);
    QCOMPARE(OfflineSupport::isTestMode(), on);
}

void TestOfflineSupport::executeLaterOnlyOffline()
{
    Receiver receiver;
    {
        // Online the call is dropped rather than kept for later. Had it been queued, its delay of
        // 0 would have let it run in the waits below and the count would reach 2.
        const auto parser = commandLine(false);
        OfflineSupport::executeLater(&receiver, &Receiver::go, 0);
    }
    const auto parser = commandLine(true);
    OfflineSupport::executeLater(&receiver, &Receiver::go, 10);
    QTRY_COMPARE(receiver.calls, 1);
    // Another 50 ms, five times the delay asked for, in which a repeated call would show itself.
    QTest::qWait(50);
    QCOMPARE(receiver.calls, 1);
}

void TestOfflineSupport::notBusyWithoutWatcherCallsAtOnce()
{
    Receiver receiver;
    OfflineSupport::executeNotBusy(&receiver, SLOT(go()));
    QCOMPARE(receiver.calls, 1);
    // A null receiver or a null slot is ignored: no call and no crash, and the count stays at 1.
    OfflineSupport::executeNotBusy(nullptr, SLOT(go()));
    OfflineSupport::executeNotBusy(&receiver, nullptr);
    QCOMPARE(receiver.calls, 1);
    // A deleted watcher is forgotten.
    auto watcher = std::make_unique<IdleWatcher>();
    OfflineSupport::setIdleWatcher(watcher.get());
    // Once the watcher is destroyed the support reports none, and calls go straight through again
    // instead of waiting for a signal that cannot come.
    watcher.reset();
    QVERIFY(!OfflineSupport::idleWatcher());
    OfflineSupport::executeNotBusy(&receiver, SLOT(go()));
    QCOMPARE(receiver.calls, 2);
}

// With a rank owing an answer the call waits for the next rest, and comes
// once; with none busy it comes before executeNotBusy returns.
void TestOfflineSupport::notBusyWaitsForTheSessionToRest()
{
    GroupSession session;
    // The watcher's count is brought up to date by hand, so the test need not wait for it to
    // notice.
    session.recount();
    QVERIFY(!session.watcher.hasBusyNotRunning());
    Receiver atOnce;
    OfflineSupport::executeNotBusy(&atOnce, SLOT(go()));
    QCOMPARE(atOnce.calls, 1);

    // Holding back the answers leaves the request of the next line open. Rank 1 then owes an
    // answer without running, which is the state the watcher reports as busy.
    session.fixture->backend.setHoldAnswers(true);
    VProcess::getVProcessByRank(1)->getThreads();
    session.recount();
    QVERIFY(session.watcher.hasBusyNotRunning());
    Receiver later;
    OfflineSupport::executeNotBusy(&later, SLOT(go()));
    QCOMPARE(later.calls, 0);
    // A recount while still busy is no rest.
    session.recount();
    // Long enough for a call that had been wrongly queued by the recount to arrive.
    QTest::qWait(150);
    QCOMPARE(later.calls, 0);

    // Holding ends before the held answers are let go, so later requests are answered as well.
    // peekThreads() turning non-null shows that the answer has arrived; only then does a recount
    // find no rank busy.
    session.fixture->backend.setHoldAnswers(false);
    session.fixture->backend.release();
    QTRY_VERIFY(VProcess::getVProcessByRank(1)->peekThreads());
    session.recount();
    QTRY_COMPARE(later.calls, 1);
    // A second rest, signalled by hand: the waiting call was good for one rest only, so neither
    // receiver is called again.
    emit session.watcher.notRunningIdle();
    QCOMPARE(later.calls, 1);
    QCOMPARE(atOnce.calls, 1);
}

void TestOfflineSupport::notBusyCallsNothingForAGoneReceiver()
{
    GroupSession session;
    session.fixture->backend.setHoldAnswers(true);
    VProcess::getVProcessByRank(0)->getThreads();
    session.recount();
    QVERIFY(session.watcher.hasBusyNotRunning());
    int goneCalls = 0;
    auto receiver = std::make_unique<Receiver>();
    // The count lives outside the receiver, because it has to be read after the receiver is
    // destroyed.
    receiver->tally = &goneCalls;
    OfflineSupport::executeNotBusy(receiver.get(), SLOT(go()));
    // The control of the experiment: without a living receiver that is called, a count of 0 for
    // the gone one could just mean that no rest ever came.
    Receiver kept;
    OfflineSupport::executeNotBusy(&kept, SLOT(go()));
    // Destroyed while its call is still waiting. The pending call must go with it.
    receiver.reset();
    // The session comes to rest: the living receiver is called, the gone
    // one is not.
    session.fixture->backend.setHoldAnswers(false);
    session.fixture->backend.release();
    QTRY_VERIFY(VProcess::getVProcessByRank(0)->peekThreads());
    session.recount();
    QTRY_COMPARE(kept.calls, 1);
    emit session.watcher.notRunningIdle();
    QCOMPARE(kept.calls, 1);
    QCOMPARE(goneCalls, 0);
}

// Offline a waiting call can be taken back; online it stays.
void TestOfflineSupport::disconnectedNotBusyCallsNothing()
{
    GroupSession session;
    session.fixture->backend.setHoldAnswers(true);
    VProcess::getVProcessByRank(0)->getThreads();
    session.recount();
    QVERIFY(session.watcher.hasBusyNotRunning());
    // No command line is installed yet, so this receiver is registered and taken back online,
    // where taking back has no effect and the call remains.
    Receiver online;
    OfflineSupport::executeNotBusy(&online, SLOT(go()));
    OfflineSupport::disconnectNotBusy(&online, SLOT(go()));
    // From here on the session is offline, and for the second receiver the same pair of calls does
    // cancel.
    const auto parser = commandLine(true);
    Receiver offline;
    OfflineSupport::executeNotBusy(&offline, SLOT(go()));
    OfflineSupport::disconnectNotBusy(&offline, SLOT(go()));
    // The rest is signalled by hand while rank 0 still owes its answer; the waiting calls hang on
    // the signal and not on the rank's state. Processing events afterwards brings in a call that
    // was queued.
    emit session.watcher.notRunningIdle();
    QCoreApplication::processEvents();
    QCOMPARE(offline.calls, 0);
    QCOMPARE(online.calls, 1);
    // Lets the open request finish before the session is taken down.
    session.fixture->backend.setHoldAnswers(false);
    session.fixture->backend.release();
}

void TestOfflineSupport::registry()
{
    QCOMPARE(Singleton<OfflineSupport>::instance(), support());
    QVERIFY(support()->logs().isEmpty());
    // With no logs the joined text is empty.
    QCOMPARE(support()->getLogText(), QString());
    // Nothing registered: nothing happens.
    logLine(QStringLiteral("nobody"));

    QObject owner;
    auto *log = new RecordingOfflineLog(OfflineLog::Ignore, OfflineLog::Ignore, &owner);
    support()->addLogNoReparent(log);
    // The registry is a list and not a set: a second registration makes a second entry. Neither
    // one changes the log's parent.
    support()->addLogNoReparent(log);
    QCOMPARE(log->parent(), &owner);
    QCOMPARE(support()->logs(), (QList<OfflineLog *>{log, log}));
    // One event, but two entries, so the log is called twice and its text appears twice in the
    // joined text, with a line break between.
    logLine(QStringLiteral("twice"));
    QCOMPARE(log->calls, (QStringList{"message twice", "message twice"}));
    QCOMPARE(support()->getLogText(), QStringLiteral("message twice\nmessage twice"));
}

void TestOfflineSupport::removal()
{
    // The owner is declared before the logs and holds them as its children, so whatever is not
    // deleted by hand goes when the test ends.
    QObject owner;
    auto *log = new RecordingOfflineLog(OfflineLog::Ignore, OfflineLog::Ignore, &owner);
    auto *other = new RecordingOfflineLog(OfflineLog::Ignore, OfflineLog::Ignore, &owner);
    // Removing a log that is not registered is allowed and answers false.
    QVERIFY(!support()->removeNoReparentedLog(log));
    support()->addLogNoReparent(log);
    support()->addLogNoReparent(other);
    // The entries are now log, other, log. With one on either side of another log, a removal that
    // stopped at the first match would be caught.
    support()->addLogNoReparent(log);
    // One call takes every entry out; the log stays its owner's.
    QVERIFY(support()->removeNoReparentedLog(log));
    QCOMPARE(support()->logs(), QList<OfflineLog *>{other});
    QCOMPARE(log->parent(), &owner);
    QVERIFY(!support()->removeNoReparentedLog(log));
    logLine(QStringLiteral("after"));
    QVERIFY(log->calls.isEmpty());
    QCOMPARE(other->calls, QStringList{"message after"});

    // A log destroyed while registered leaves the registry.
    delete other;
    QVERIFY(support()->logs().isEmpty());
    logLine(QStringLiteral("gone"));

    // A log the support owns is its child; deleted all the same, it goes.
    auto *owned = new RecordingOfflineLog;
    // Unlike addLogNoReparent(), this makes the support the log's parent. A null log on the next
    // line is ignored and adds no entry.
    support()->addLog(owned);
    support()->addLog(nullptr);
    QCOMPARE(owned->parent(), support());
    QCOMPARE(support()->logs(), QList<OfflineLog *>{owned});
    delete owned;
    QVERIFY(support()->logs().isEmpty());
    logLine(QStringLiteral("owner gone"));
    QCOMPARE(support()->getLogText(), QString());
}

// Logs registered during a pass see the next event; logs removed during it
// still see this one.
void TestOfflineSupport::passOrderAndChanges()
{
    QStringList order;
    HookLog first;
    RecordingOfflineLog second;
    RecordingOfflineLog added;
    support()->addLogNoReparent(&first);
    support()->addLogNoReparent(&second);
    // The hook changes the registry while "one" is being handed round. The pass goes over the logs
    // that were registered when it began: second is still called though already removed, and added
    // is not called yet.
    first.hook = [&] {
        support()->addLogNoReparent(&added);
        support()->removeNoReparentedLog(&second);
        order << QStringLiteral("first");
    };
    logLine(QStringLiteral("one"));
    QCOMPARE(order, QStringList{"first"});
    QCOMPARE(first.calls, QStringList{"message one"});
    QCOMPARE(second.calls, QStringList{"message one"});
    QVERIFY(added.calls.isEmpty());
    // The hook is used up, so this pass runs undisturbed and shows the registry as the hook left
    // it: first and added.
    logLine(QStringLiteral("two"));
    QCOMPARE(second.calls.size(), 1);
    QCOMPARE(added.calls, QStringList{"message two"});
    QCOMPARE(support()->logs(), (QList<OfflineLog *>{&first, &added}));
}

// A modal box's event loop may close a window whose log is registered: the
// log destroyed during the pass is skipped, not called.
void TestOfflineSupport::logDestroyedDuringThePassIsSkipped()
{
    HookLog first;
    // On the heap because the hook deletes it; the logs on either side are locals and outlive the
    // pass.
    auto *doomed = new RecordingOfflineLog;
    RecordingOfflineLog last;
    support()->addLogNoReparent(&first);
    support()->addLogNoReparent(doomed);
    support()->addLogNoReparent(&last);
    first.hook = [doomed] { delete doomed; };
    logLine(QStringLiteral("closing"));
    // The log behind the destroyed one is still reached, so the pass went on past the gap. The
    // entry itself has left the registry too.
    QCOMPARE(last.calls, QStringList{"message closing"});
    QCOMPARE(support()->logs(), (QList<OfflineLog *>{&first, &last}));
}

void TestOfflineSupport::threadsAndSessionEndReachEveryLog()
{
    // The two modes side by side: the first log passes a stop on at once, the second gathers it
    // and gives it out at the end of the session.
    RecordingOfflineLog a{OfflineLog::Immediate};
    RecordingOfflineLog b{OfflineLog::Collect};
    support()->addLogNoReparent(&a);
    support()->addLogNoReparent(&b);
    // The "<what>" in the text is filled in when the stop is recorded: for rank 3 alone it reads
    // "Process", which gives "stop 3 Process hit".
    LogStop stop(QStringLiteral("<what> hit"), ranks("3"));
    stop.log();
    QCOMPARE(a.calls, QStringList{"stop 3 Process hit"});
    QVERIFY(b.calls.isEmpty());
    support()->updateThreads(3);
    QCOMPARE(a.calls.size(), 2);
    support()->sessionToBeKilled();
    QCOMPARE(a.calls.last(), QStringLiteral("killed"));
    // For the collecting log the end of the session comes first and the stop it held back after
    // it, so the order of the two entries matters.
    QCOMPARE(b.calls, (QStringList{"killed", "stop 3 Process hit"}));
}

void TestOfflineSupport::progressPlaysOrKills_data()
{
    QTest::addColumn<bool>("kill");
    QTest::addColumn<bool>("play");
    QTest::newRow("play") << false << true;
    // With both flags set only the kill request goes out and no play is sent.
    QTest::newRow("kill beats play") << true << true;
    QTest::newRow("kill") << true << false;
    QTest::newRow("neither") << false << false;
}

// After the session comes to rest the timer runs out and plays the current
// group or asks for the session to be killed, once per request.
void TestOfflineSupport::progressPlaysOrKills()
{
    QFETCH(bool, kill);
    QFETCH(bool, play);
    // Offline is needed here, because online startProgressTimer() does nothing.
    const auto parser = commandLine(true);
    GroupSession session;
    support()->killOnProgress = kill;
    support()->playOnProgress = play;
    QSignalSpy killed(support(), &OfflineSupport::requestKillSession);
    QCOMPARE(support()->progressTimer().interval(), 1500);
    QVERIFY(support()->progressTimer().isSingleShot());
    // This only records the request. The timer itself starts when the watcher next reports a rest,
    // which the recount below brings about.
    support()->startProgressTimer();
    session.recount();
    QTRY_VERIFY_WITH_TIMEOUT(support()->progressTimer().isActive(), 2000);
    // The timer runs for 1500 ms, so 5000 ms leaves room for a slow machine.
    QTRY_VERIFY_WITH_TIMEOUT(!support()->progressTimer().isActive(), 5000);
    QCoreApplication::processEvents();
    QCOMPARE(killed.size(), kill ? 1 : 0);
    const auto sentPlay = session.fixture->backend.sentNamed(QStringLiteral("play"));
    // Reads as (!kill && play) ? 1 : 0, so of the four rows only "play" expects one command, and
    // it must go to both ranks of the current group.
    QCOMPARE(sentPlay.size(), !kill && play ? 1 : 0);
    if (!sentPlay.isEmpty())
        QCOMPARE(sentPlay.first().nodes, ranks("0-1"));

    // Fired once: a later rest starts nothing.
    session.recount();
    // Shorter than the 1500 ms interval on purpose: a timer started by this recount would still be
    // active when it is checked.
    QTest::qWait(300);
    QVERIFY(!support()->progressTimer().isActive());
}

void TestOfflineSupport::progressWithoutWatcherOrSession()
{
    // Online nothing is started.
    IdleWatcher watcher;
    OfflineSupport::setIdleWatcher(&watcher);
    support()->startProgressTimer();
    // Had the online request been taken, this rest would have started the timer.
    emit watcher.notRunningIdle();
    QVERIFY(!support()->progressTimer().isActive());

    const auto parser = commandLine(true);
    OfflineSupport::setIdleWatcher(nullptr);
    // The expected warning has to be announced before the call that prints it, and Qt Test
    // compares the whole text, so a change to the wording must be made here as well.
    QTest::ignoreMessage(QtWarningMsg,
                         "\nKIV: Requested progress timer to be started,\nKIV: but the idle "
                         "watcher is null (is the session ending?).\nKIV: Ignoring request...");
    support()->startProgressTimer();

    // No current group: the time-out does nothing.
    support()->killOnProgress = true;
    QSignalSpy killed(support(), &OfflineSupport::requestKillSession);
    // Calls the time-out handler directly. Killing is switched on, yet no request goes out because
    // there is no current group.
    support()->progress();
    QCOMPARE(killed.size(), 0);
}

void TestOfflineSupport::nullWatcherPreventsProgress()
{
    const auto parser = commandLine(true);
    GroupSession session;
    support()->killOnProgress = true;
    QSignalSpy killed(support(), &OfflineSupport::requestKillSession);
    support()->startProgressTimer();
    session.recount();
    QTRY_VERIFY_WITH_TIMEOUT(support()->progressTimer().isActive(), 2000);
    // 1000 of the 1500 ms pass, so the timer is still running when the watcher is taken away.
    QTest::qWait(1000);
    OfflineSupport::setIdleWatcher(nullptr);
    QVERIFY(!support()->progressTimer().isActive());
    // Together with the 1000 ms before, this makes 1800 ms, more than the interval: a timer that
    // had not been stopped would have fired by now.
    QTest::qWait(800);
    QCOMPARE(killed.size(), 0);
}

// A snapshot pauses the unfinished ranks with the group of all processes
// current; another while it is logged is skipped with a warning.
void TestOfflineSupport::snapshots()
{
    GroupSession session;
    // Another group is made current first, so that the switch to the group of all processes can be
    // seen.
    VProcessGroup *other = new VProcessGroup(QStringLiteral("Other"), QColor());
    other->addProcesses(ranks("1"));
    VProcessGroup::setCurrent(other);
    support()->startSnapshot(true);
    QVERIFY(support()->snapshotInProgress);
    QVERIFY(support()->snapshotIsPeriodic);
    QCOMPARE(VProcessGroup::getCurrent(), VProcessGroup::getAllGroup());
    // The group's current process becomes rank 0, compared by index and not by rank.
    QCOMPARE(VProcessGroup::getAllGroup()->getCurrentProcessIndex(),
             VProcess::getVProcessByRank(0)->getIndex());

    QTest::ignoreMessage(QtWarningMsg,
                         "Trying to log a periodic snapshot while another periodic snapshot is "
                         "already\nbeing logged.  This one will be skipped.  If periodic "
                         "snapshots are taking\nlonger to log than the period between them, then "
                         "something has probably gone\nwrong!");
    support()->startSnapshot(true);
    QTest::ignoreMessage(QtWarningMsg,
                         "Trying to log a snapshot while another is already being logged.  This "
                         "one will\nbe skipped.  At least one of the snapshots was triggered by a "
                         "signal, so this\nis probably nothing to worry about.");
    // The request by signal is dropped while the periodic snapshot is under way, and the flag
    // keeps telling of the one that is running.
    support()->startSignalSnapshot();
    QVERIFY(support()->snapshotIsPeriodic);
    support()->stopSnapshot();
    QVERIFY(!support()->snapshotInProgress);
    // After stopSnapshot() a new snapshot may begin, and the flag now follows the new one.
    support()->startSignalSnapshot();
    QVERIFY(support()->snapshotInProgress);
    QVERIFY(!support()->snapshotIsPeriodic);
}

// With every process finished nothing is paused, so nothing would end the
// snapshot: it does not begin, and later snapshots still can.
void TestOfflineSupport::snapshotOfFinishedSession()
{
    // Without a session there is no rank to pause, so the snapshot does not begin here either.
    support()->startSnapshot(false);
    QVERIFY(!support()->snapshotInProgress);
    GroupSession session;
    // In this mode a rank that is played runs to its end, which is how both ranks get finished.
    session.fixture->backend.setStopMode(ScriptedBackend::StopMode::Exit);
    VProcess::play(ranks("0-1"));
    QTRY_COMPARE(VProcess::getFinishedSet(), ranks("0-1"));
    // Forgets the commands sent so far, so the check for "pause" below sees only what the snapshot
    // sends.
    session.fixture->backend.clearSent();
    support()->startSnapshot(false);
    QVERIFY(!support()->snapshotInProgress);
    // The group of all processes is made current even though the snapshot does not begin.
    QCOMPARE(VProcessGroup::getCurrent(), VProcessGroup::getAllGroup());
    QVERIFY(session.fixture->backend.sentNamed(QStringLiteral("pause")).isEmpty());

    // The periodic timer is safe to drive at any time.
    support()->initializePeriodicSnapshotTimer(0);
    support()->startPeriodicSnapshotTimer();
    QVERIFY(!support()->periodicSnapshotTimer().isActive());
    support()->stopPeriodicSnapshotTimer();
}

// Timers and queued calls need an event loop but no window, so a core application is enough. The
// moc include after it is needed because the Q_OBJECT classes are defined in a source file.
QTEST_GUILESS_MAIN(TestOfflineSupport)
#include "tst_offlinesupport.moc"
