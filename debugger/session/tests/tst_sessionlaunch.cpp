/*
 * Checks which commands a session sends, how it fills its tables and which errors it reports,
 * using scripted answers. Tests of the whole start-up use LaunchedSession and wait for allDone
 * before they look at the processes. Tests of rank numbering mostly use SessionFixture, set up the
 * masters by hand and call makeVProcesses directly. Answers normally come through the event loop,
 * whereas injectNow delivers a message at once. Environment settings are cached, so a change to
 * one takes effect only after discardEnvCache.
 */
#include "launchedsession.h"

#include "debugger/session/shutdownprogress.h"
#include "debugger/session/tron.h"
#include "testing/scriptedlaunch.h"

#include "common/config/kivconfig.h"
#include "common/launch/mpiversioninfo.h"
#include "common/launch/shutdownstep.h"
#include "common/protocol/connectionclosedresponse.h"
#include "debugger/session/commandnames.h"
#include "common/utils/syscalls.h"
#include "common/protocol/versionresponse.h"
#include "common/startup/zorvanetool.h"
#include "common/utils/suiteenv.h"

#include <QtTest>


// A session's life against the scripted launch system: preparation,
// launch, the start-up handshake, the process table, remapping and the
// phases of its shutdown.
class TestSessionLaunch : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void endToEnd();
    void pauseReachesRunningProcesses();
    void shutdownInPhases();
    void shutdownEndsWithoutConnectionLoss();
    void actionsDeletedDuringShutdown();
    void quota_data();
    void quota();
    void versionMismatch_data();
    void versionMismatch();
    void rankZeroConnectionClosed();
    void duplicateRanks();
    void ranksOutsideTheJob_data();
    void ranksOutsideTheJob();
    void largeJobInitialisesEveryMasterOnce();
    void hiddenBackEndsGetNegativeNodeIds();
    void moreHiddenThanTheTableHolds();
    void laterGroupCountsAllNodes();
    void remapSendsNodeIds();
    void remapRefusesTablesThatAreNotOneToOne_data();
    void remapRefusesTablesThatAreNotOneToOne();
    void signalDispositions();
    void memoryDebuggingPreload_data();
    void memoryDebuggingPreload();
    void cancelStartupOnce();
    void startupTimeoutFollowsTheLaunch();

private:
    // Registered by address in initTestCase, so it has to live as long as the test object.
    DebuggerTool mTool;
};

void TestSessionLaunch::initTestCase()
{
    // Lets a QSignalSpy record a signal argument of this type.
    qRegisterMetaType<QMap<int, int>>();
    ZorvaneTool::setInitialToolForUnitTest_DoNotUseInProductionCode(&mTool);
}

// Some tests set these variables, and they would otherwise carry over into the next test or come
// in from the shell.
void TestSessionLaunch::init()
{
    qunsetenv("STRIX_SPONTANEOUS_INITIAL_QUOTA");
    qunsetenv("STRIX_IGNORE_VERSION_MISMATCH");
    qunsetenv("STRIX_NO_TIMEOUT");
    // Without this, values read earlier would still be used after the variables are unset.
    discardEnvCache();
}

void TestSessionLaunch::endToEnd()
{
    LaunchedSession run;
    // Created before init, so the signal cannot be missed.
    QSignalSpy allDone(run.session.get(), &VSystem2::allDone);
    run.session->init(QStringLiteral("/tmp/strix-none.log"), false, false);
    // These four are out when init returns, before the event loop has run and any back end has
    // answered.
    QCOMPARE(run.sentNames(),
             (QStringList {"initial_data", "set signal dispositions", "init", "hold connections"}));
    const ScriptedBackend::Sent initial = run.launch.sent().at(0);
    QCOMPARE(initial.target, QStringLiteral("rider"));
    QVERIFY(initial.broadcast);
    // The default, since init has cleared the variable that could change it.
    QCOMPARE(initial.parameters.value("initial quota").toInt(), 262144);
    QCOMPARE(initial.parameters.value("launch_environment").toStringList(),
             QStringList {"PATH=/usr/bin"});
    // The first command went to "rider" and this one, "init", goes to "treeserver", so the target
    // is checked for each.
    QCOMPARE(run.launch.sent().at(2).target, QStringLiteral("treeserver"));
    QCOMPARE(run.launch.sent().at(3).text.contains("hold=\"no\""), true);
    QCOMPARE(run.launch.callCount("launch"), 1);
    QCOMPARE(run.session->getSessionId(), 1);

    QTRY_VERIFY_WITH_TIMEOUT(!allDone.isEmpty(), 5000);
    QCOMPARE(VProcess::getTotal(), 4);
    QCOMPARE(run.session->getEntireJobNodeCount(), 2);
    // Once all processes are there the start-up timeout has to be off, or it would strike a
    // healthy session.
    QVERIFY(!run.session->isStartupTimerActive());
    QTRY_VERIFY_WITH_TIMEOUT(run.sentNames().contains("get files"), 5000);
    // Skips the four commands checked above, leaving those that follow the processes' arrival.
    const QStringList after = run.sentNames().mid(4);
    QCOMPARE(after,
             (QStringList {"set node ids", "check version", "get signal list", "init",
                           "get main position", "get files"}));
    // Index 7 is the second "init": four commands before allDone, then "set node ids", "check
    // version" and "get signal list" at 4 to 6.
    const ScriptedBackend::Sent completion = run.launch.sent().at(7);
    QCOMPARE(completion.parameters.value("use pseudo tty").toString(), QStringLiteral("auto"));
    QVERIFY(!completion.parameters.contains("target"));
    QTRY_VERIFY_WITH_TIMEOUT(!run.session->hasBusy(), 5000);
    QVERIFY(run.reported.isEmpty());
}

void TestSessionLaunch::pauseReachesRunningProcesses()
{
    LaunchedSession run;
    QSignalSpy allDone(run.session.get(), &VSystem2::allDone);
    run.session->init(QString(), false, false);
    QTRY_VERIFY_WITH_TIMEOUT(!allDone.isEmpty(), 5000);
    // Lets the start-up commands finish first, so that they do not mix with the play and pause
    // below.
    QTRY_VERIFY_WITH_TIMEOUT(!run.session->hasBusy(), 5000);
    // Set after start-up; the processes now keep running until the pause reaches them.
    run.launch.setStopMode(ScriptedBackend::StopMode::KeepRunning);
    VProcess::play(ranks("0-3"), false);
    QTRY_VERIFY_WITH_TIMEOUT(VProcess::getRunningSet() == ranks("0-3"), 5000);
    run.session->pauseAll();
    QCOMPARE(run.launch.lastSent().name, QStringLiteral("pause"));
    QVERIFY(run.launch.lastSent().broadcast);
    QTRY_VERIFY_WITH_TIMEOUT(VProcess::getRunningSet().isEmpty(), 5000);
}

void TestSessionLaunch::shutdownInPhases()
{
    LaunchedSession run;
    QSignalSpy allDone(run.session.get(), &VSystem2::allDone);
    run.session->init(QString(), false, false);
    QTRY_VERIFY_WITH_TIMEOUT(!allDone.isEmpty(), 5000);
    QTRY_VERIFY_WITH_TIMEOUT(!run.session->hasBusy(), 5000);
    QList<int> steps;
    bool done = false;
    // The progress object is first seen in this signal, and the first step completes inside
    // shutdownOnce. Its signals must therefore be connected right here in the handler; connecting
    // after the call would miss step 1.
    QObject::connect(run.session.get(), &VSystem2::jobShuttingDown, this,
                     [&](ShutdownProgress *progress) {
                         connect(progress, &ShutdownProgress::stepsCompleted, this,
                                 [&steps](int n) { steps << n; });
                         connect(progress, &ShutdownProgress::done, this,
                                 [&done]() { done = true; });
                     });
    // Start-up has already made calls and sent commands, and the lists below are compared in full.
    run.launch.clearCalls();
    run.launch.clearSent();
    run.session->shutdownOnce();
    // Phase 0 at once: the launch system's first groups and the quit.
    QCOMPARE(run.launch.shutdownSteps(), (QStringList {"0", "1-2", "3-4", "5", "6-7", "8"}));
    QCOMPARE(run.sentNames(), QStringList {"quit"});
    QVERIFY(!run.launch.sent().at(0).parameters.contains("destroy_action"));
    // The global session pointer and the process table are cleared at once, although the session
    // object lives on for the later phases.
    QCOMPARE(VSystem2::getVSystem2(), nullptr);
    QCOMPARE(VProcess::getTotal(), 0);
    // The number counts completed phases, so phases 0, 2 and 3 report 1, 2 and 3.
    QCOMPARE(steps, QList<int> {1});
    // Phase 2 after the pause, phase 3 once the connection is lost.
    QTRY_VERIFY_WITH_TIMEOUT(done, 5000);
    QCOMPARE(steps, (QList<int> {1, 2, 3}));
    QCOMPARE(run.launch.shutdownSteps(),
             (QStringList {"0", "1-2", "3-4", "5", "6-7", "8", "9-10", "12-13"}));
    // The session gives up the launch system at the end, while the session object itself still
    // exists.
    QCOMPARE(run.session->launchSystem(), nullptr);
}

void TestSessionLaunch::shutdownEndsWithoutConnectionLoss()
{
    LaunchedSession run(1);
    // The last phase normally starts when the connection is lost. Here that never happens, and the
    // shutdown must still finish within the five seconds.
    run.launch.setLoseConnectionAtShutdown(false);
    bool finished = false;
    QObject::connect(run.session.get(), &VSystem2::jobShuttingDown, this,
                     [&](ShutdownProgress *progress) {
                         connect(progress, &ShutdownProgress::done, this,
                                 [&finished]() { finished = true; });
                     });
    // Called without init, so a session that was never launched has to be able to shut down as
    // well.
    run.session->shutdownOnce();
    QTRY_VERIFY_WITH_TIMEOUT(finished, 5000);
    QCOMPARE(run.session->launchSystem(), nullptr);
}

void TestSessionLaunch::actionsDeletedDuringShutdown()
{
    SessionFixture fixture(2);
    // A request that owns another: deleting the first deletes the second
    // while the table of requests is being emptied.
    auto *outer = new RecordingAction;
    // A child of outer, so deleting outer deletes it too.
    auto *inner = new RecordingAction(outer);
    QPointer<Action> innerGuard(inner);
    // Both requests must still be open when the shutdown starts, or there would be nothing left to
    // delete.
    fixture.backend.setHoldAnswers(true);
    VProcess::getVProcessByRank(0)->getVMaster()->getThreads(outer);
    VProcess::getVProcessByRank(1)->getVMaster()->getThreads(inner);
    fixture.session->shutdownOnce();
    // Emptying the table has to allow for entries that vanish on the way; a loop over plain
    // pointers would come to inner after it was deleted.
    QVERIFY(!innerGuard);
    // The registry of live actions is empty, so neither request was left behind.
    QVERIFY(Tron<Action>::theInstance().objects().isEmpty());
}

// Text that is not a number, zero and an empty value all fall back to 262144, the same as no
// variable.
void TestSessionLaunch::quota_data()
{
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<int>("quota");
    QTest::newRow("unset") << QByteArray() << 262144;
    QTest::newRow("number") << QByteArray("1000") << 1000;
    QTest::newRow("not a number") << QByteArray("lots") << 262144;
    QTest::newRow("zero") << QByteArray("0") << 262144;
    QTest::newRow("empty") << QByteArray("") << 262144;
}

void TestSessionLaunch::quota()
{
    QFETCH(QByteArray, value);
    QFETCH(int, quota);
    // Tests for null, not for empty: the "empty" row has to set the variable to an empty string,
    // while the "unset" row leaves it out.
    if (!value.isNull())
        qputenv("STRIX_SPONTANEOUS_INITIAL_QUOTA", value);
    // Needed again here, since the variable was changed after init cleared the cache.
    discardEnvCache();
    LaunchedSession run;
    // Called directly, so the command can be checked without running the start-up.
    run.session->broadcastInitialData();
    QCOMPARE(run.launch.lastSent().name, QStringLiteral("initial_data"));
    QCOMPARE(run.launch.lastSent().parameters.value("initial quota").toInt(), quota);
}

void TestSessionLaunch::versionMismatch_data()
{
    QTest::addColumn<QString>("version");
    QTest::addColumn<QString>("reported");
    // The session's own version, so the "same" row matches whatever is built. A report names this
    // version first and then the back end's; a back end that gives none appears as "<3.0".
    const QString front = sc_versionForCompatibility(1);
    QTest::newRow("same") << front << QString();
    QTest::newRow("other") << QStringLiteral("1.0$1") << QStringLiteral("4025|%1,1.0$1").arg(front);
    QTest::newRow("none") << QString() << QStringLiteral("4025|%1,<3.0").arg(front);
}

void TestSessionLaunch::versionMismatch()
{
    QFETCH(QString, version);
    QFETCH(QString, reported);
    LaunchedSession run(1);
    run.launch.setBackendVersion(version);
    QSignalSpy allDone(run.session.get(), &VSystem2::allDone);
    run.session->init(QString(), false, false);
    QTRY_VERIFY_WITH_TIMEOUT(!allDone.isEmpty(), 5000);
    // With no such report, value(0) gives a null string, which is what the "same" row expects.
    QCOMPARE(run.reported.filter("4025").value(0), reported);
}

void TestSessionLaunch::rankZeroConnectionClosed()
{
    LaunchedSession run(2);
    QSignalSpy allDone(run.session.get(), &VSystem2::allDone);
    run.session->init(QString(), false, false);
    QTRY_VERIFY_WITH_TIMEOUT(!allDone.isEmpty(), 5000);
    ConnectionClosedResponse closed;
    // Path 0 belongs to rank zero, whose loss is reported to the user as error 5034.
    closed.addConnection(ScriptedLaunch::path(0), {"node0"}, 1, QStringLiteral("reset by peer"));
    run.launch.injectNow(closed.toString());
    QCOMPARE(run.reported.filter("5034"),
             QStringList {"5034|strix-backend connection was closed"});
    // An expected departure says nothing.
    run.reported.clear();
    ConnectionClosedResponse ignored;
    // The reason "ignore" marks a closing that was planned.
    ignored.addConnection(ScriptedLaunch::path(1), {"node0"}, 1, QStringLiteral("ignore"));
    run.launch.injectNow(ignored.toString());
    QVERIFY(run.reported.isEmpty());
}

// When two back ends claim one rank, the first keeps it and the other gets a new rank above the
// highest.
void TestSessionLaunch::duplicateRanks()
{
    SessionFixture fixture;
    fixture.backend.clearSent();
    ConnectionEstablishedResponse connected(QStringLiteral("connection established"));
    InitSucceededResponse init;
    // Back ends 1 and 2 both claim rank 1. The highest rank is 3, so back end 2 becomes 4, and
    // rank 2 stays unused rather than being filled.
    const QList<int> given {0, 1, 1, 3};
    for (int i = 0; i < given.size(); ++i) {
        connected.addConnection(SessionFixture::path(i), {"host"}, 1, QString());
        init.addProcessInfo(SessionFixture::path(i), {"host"}, 100 + i, given.at(i), QString(),
                            "a.out");
    }
    // Creates the masters that getMaster looks up by path below.
    fixture.session->connectionEstablished(&connected);
    QSignalSpy extra(fixture.session.get(), &VSystem2::allDone);
    QList<VMaster *> masters;
    for (int i = 0; i < given.size(); ++i) {
        VMaster *master = fixture.session->getMaster(SessionFixture::path(i));
        master->setRank(given.at(i), false);
        masters << master;
    }
    const CompactSet<int> made = fixture.session->makeVProcesses(masters, false);
    QCOMPARE(made.toString(false), QStringLiteral("0-1,3-4"));
    QCOMPARE(fixture.reported, QStringList {"5020"});
    QCOMPARE(masters.at(2)->getRank(), 4);
    // If nothing was sent, value(0) gives an empty record and the checks fail instead of reading
    // past the list.
    const ScriptedBackend::Sent setIds = fixture.backend.sentNamed("set node ids").value(0);
    QVERIFY(setIds.text.contains("replace=\"yes\""));
    // The back end still believes it is rank 1, so it has to be told its new number; path 0.2 is
    // back end 2.
    QVERIFY(setIds.text.contains("<nodeid id=\"4\" path=\"0.2\"/>"));
}

// Back end 2 of four reports the given rank: one outside the job is
// refused and the process gets a fresh rank, without a table sized by it.
void TestSessionLaunch::ranksOutsideTheJob_data()
{
    QTest::addColumn<int>("rank");
    QTest::addColumn<QString>("error");
    QTest::addColumn<QString>("ranks");
    QTest::newRow("in the job") << 2 << QString() << "0-3";
    // Minus one is a legal answer that means hidden: no error, and the process is left out of the
    // table.
    QTest::newRow("hidden back end") << -1 << QString() << "0-1,3";
    // A job of four has ranks 0-3, so 4 is refused. The fresh rank is one above the highest, 3,
    // and so happens to be 4 as well; the error is what shows the refusal.
    QTest::newRow("one past the end")
            << 4 << "5020|Rank 4 of back end 0.2 is outside the job of 4 processes." << "0-1,3-4";
    QTest::newRow("huge") << 2000000000
                          << "5020|Rank 2000000000 of back end 0.2 is outside the job of 4 "
                             "processes."
                          << "0-1,3-4";
    // Any negative number other than -1 is not taken as hidden but reported.
    QTest::newRow("negative") << -2000000000
                              << "5020|Rank -2000000000 of back end 0.2 is outside the job of 4 "
                                 "processes."
                              << "0-1,3-4";
}

void TestSessionLaunch::ranksOutsideTheJob()
{
    QFETCH(int, rank);
    QFETCH(QString, error);
    // This local hides the ranks() helper for the rest of the function, so the set is compared as
    // text.
    QFETCH(QString, ranks);
    LaunchedSession run;
    run.launch.setReportedRank(2, rank);
    QSignalSpy allDone(run.session.get(), &VSystem2::allDone);
    run.session->init(QString(), false, false);
    QTRY_VERIFY_WITH_TIMEOUT(!allDone.isEmpty(), 5000);
    QCOMPARE(run.reported, error.isEmpty() ? QStringList() : QStringList {error});
    QCOMPARE(VProcess::getAllRanks().toString(false), ranks);
    const VMaster *master = run.session->getMaster(ScriptedLaunch::path(2));
    // In the hidden row the master has a negative rank, so the lookup is left out there.
    if (master->getRank() >= 0)
        QCOMPARE(VMaster::getVMasterByNodeId(master->getRank()), master);
    // Back end 3 keeps its own rank whatever its neighbour reported.
    QCOMPARE(VMaster::getVMasterByNodeId(3), run.session->getMaster(ScriptedLaunch::path(3)));
}

// Thousands of back ends, several to an answer and one answer repeated: each
// master is initialised once, the table keeps the order in which they came.
void TestSessionLaunch::largeJobInitialisesEveryMasterOnce()
{
    const int backEnds = 3000;
    const int perAnswer = 6;
    const int answers = backEnds / perAnswer;
    // Declared before the session, which holds a pointer to it, and so destroyed after it.
    ScriptedBackend backend;
    // The repeated answer counts towards the expected processes.
    LaunchParams params;
    // 3000 + 6 = 3006. With 3000 alone, the repeated answer would make the session count itself
    // complete one answer too early.
    params.numProcesses = backEnds + perAnswer;
    VSystem2 session(nullptr, params, QStringLiteral("gdb"), false, false, false, false, false, 0,
                     0, nullptr, &backend);
    QStringList reported;
    QObject::connect(&session, &VSystem2::reportException, &session,
                     [&reported](Exception *error) { reported << error->getTrace(); });
    QSignalSpy allDone(&session, &VSystem2::allDone);
    ConnectionEstablishedResponse connected(QStringLiteral("connection established"));
    for (int i = 0; i < backEnds; ++i)
        connected.addConnection(SessionFixture::path(i), {QStringLiteral("node%1").arg(i / 8)}, 1,
                                QString());
    backend.injectNow(connected.toString());
    // Answers arrive out of rank order; answer k covers ranks 6k .. 6k + 5.
    QList<int> order;
    // 7 and 500 have no common factor, so k * 7 modulo 500 meets each answer once: 0, 7, 14, up to
    // 497, then 4, 11 and so on.
    for (int k = 0; k < answers; ++k)
        order << (k * 7) % answers;
    // Repeats answer 21, the fourth one, a few places later.
    order.insert(10, order.at(3));
    QStringList expectedPaths;
    QSet<QString> seen;
    for (int k : qAsConst(order)) {
        InitSucceededResponse init;
        init.setDebugInfoAvailable(true);
        for (int j = 0; j < perAnswer; ++j) {
            const int rank = k * perAnswer + j;
            init.addProcessInfo(SessionFixture::path(rank), {QStringLiteral("node%1").arg(rank / 8)},
                                1000 + rank, rank, QString(), QStringLiteral("a.out"));
            // The repeated answer adds nothing here, so the list holds each path once, in order of
            // first arrival.
            if (!seen.contains(SessionFixture::path(rank))) {
                seen.insert(SessionFixture::path(rank));
                expectedPaths << SessionFixture::path(rank);
            }
        }
        backend.injectNow(init.toString());
    }
    // The large first answer is read on a worker; the others wait for it.
    QTRY_COMPARE_WITH_TIMEOUT(session.messagesWaiting(), 0, 30000);
    // One signal for the whole job, even though 3006 process entries came in.
    QCOMPARE(allDone.count(), 1);
    QCOMPARE(reported, QStringList());
    QCOMPARE(VProcess::getTotal(), backEnds);
    QCOMPARE(VProcess::getAllRanks().toString(false), QStringLiteral("0-%1").arg(backEnds - 1));
    QStringList tablePaths;
    for (int i = 0; i < VProcess::getTotal(); ++i) {
        // The index is the place in the table, not the rank. Place 6 is the first of the second
        // answer, number 7, and so holds rank 42.
        const VProcess *process = VProcess::at(ProcessIndex(i));
        QVERIFY(process->getVMaster());
        // The lookup by rank and the table must lead to the same master.
        QCOMPARE(VMaster::getVMasterByNodeId(process->getRank()), process->getVMaster());
        tablePaths << process->getVMaster()->getPath();
    }
    // Proves that the table follows the order of arrival and is not sorted by rank.
    QCOMPARE(tablePaths, expectedPaths);
}

// Hidden back ends give up the rank they reported and are numbered downwards from -1 in the order
// they are met.
void TestSessionLaunch::hiddenBackEndsGetNegativeNodeIds()
{
    SessionFixture fixture;
    ConnectionEstablishedResponse connected(QStringLiteral("connection established"));
    for (int i = 0; i < 5; ++i)
        connected.addConnection(SessionFixture::path(i), {"host"}, 1, QString());
    fixture.session->connectionEstablished(&connected);
    QList<VMaster *> masters;
    for (int i = 0; i < 5; ++i) {
        VMaster *master = fixture.session->getMaster(SessionFixture::path(i));
        master->setRank(i, false);
        // The first and the last are hidden, so the visible ones between them must keep ranks 1-3
        // and not move up.
        master->setHidden(i == 0 || i == 4);
        masters << master;
    }
    // The first "set node ids" found below is then the one from makeVProcesses.
    fixture.backend.clearSent();
    const CompactSet<int> made = fixture.session->makeVProcesses(masters, false);
    QCOMPARE(made.toString(false), QStringLiteral("1-3"));
    QCOMPARE(masters.at(0)->getRank(), -1);
    QCOMPARE(masters.at(4)->getRank(), -2);
    QCOMPARE(VMaster::getVMasterByNodeId(-2), masters.at(4));
    const QString text = fixture.backend.sentNamed("set node ids").value(0).text;
    // The negative numbers are for the session's own lookup and are not sent to the back ends.
    QVERIFY(!text.contains("id=\"-"));
    QVERIFY(text.contains("<nodeid id=\"3\" path=\"0.3\"/>"));
}

void TestSessionLaunch::moreHiddenThanTheTableHolds()
{
    SessionFixture fixture;
    ConnectionEstablishedResponse connected(QStringLiteral("connection established"));
    const int count = 8;
    for (int i = 0; i < count; ++i)
        connected.addConnection(SessionFixture::path(i), {"host"}, 1, QString());
    fixture.session->connectionEstablished(&connected);
    QList<VMaster *> masters;
    for (int i = 0; i < count; ++i) {
        VMaster *master = fixture.session->getMaster(SessionFixture::path(i));
        master->setRank(i, false);
        // All but the first are hidden, so master i ends up with number -i.
        master->setHidden(i > 0);
        masters << master;
    }
    fixture.session->makeVProcesses(masters, false);
    // Seven hidden back ends: -1 to -7; the table holds down to -5.
    QCOMPARE(masters.at(7)->getRank(), -7);
    QCOMPARE(VMaster::getVMasterByNodeId(-5), masters.at(5));
    // A number beyond the table gives null rather than a read outside it, although the master
    // keeps that number.
    QCOMPARE(VMaster::getVMasterByNodeId(-7), nullptr);
    QCOMPARE(VProcess::getTotal(), 1);
}

void TestSessionLaunch::laterGroupCountsAllNodes()
{
    LaunchedSession run(4);
    QSignalSpy allDone(run.session.get(), &VSystem2::allDone);
    // Later processes have a signal of their own; allDone belongs to the first group.
    QSignalSpy extra(run.session.get(), &VSystem2::extraProcessesDone);
    run.session->init(QString(), false, false);
    QTRY_VERIFY_WITH_TIMEOUT(!allDone.isEmpty(), 5000);
    QCOMPARE(run.session->getEntireJobNodeCount(), 2);
    // A forked process on a host of its own joins later.
    ConnectionEstablishedResponse connected(QStringLiteral("connection established"));
    connected.addConnection(QStringLiteral("0.9"), {"node9"}, 1, QString());
    run.launch.injectNow(connected.toString());
    InitSucceededResponse fork;
    fork.addProcessInfo(QStringLiteral("0.9"), {"node9"}, 3000, 4, QString(), "a.out");
    fork.setNodeIds(ranks("4"));
    // Handled before the call returns, so the signal count can be checked without waiting.
    run.launch.injectNow(fork.toString());
    QCOMPARE(extra.count(), 1);
    QCOMPARE(extra.at(0).at(0).value<CompactSet<int>>().toString(false), QStringLiteral("4"));
    // The count covers the whole job: two nodes from the launch and node9. The expected processes
    // likewise grow from 4 to 5.
    QCOMPARE(run.session->getEntireJobNodeCount(), 3);
    QCOMPARE(run.session->getExpectedProcs(), 5);
}

void TestSessionLaunch::remapSendsNodeIds()
{
    SessionFixture fixture(6);
    // Deleted by the session with the answer still held.
    auto *action = new RecordingAction;
    // Keeps the command open, so that there are pending ranks to rename.
    fixture.backend.setHoldAnswers(true);
    Command command(QStringLiteral("get threads"), XML_TARGET_DEBUGGER, action);
    command.setTargetNodes(ranks("3-5"));
    command.setResponseExpected(true);
    fixture.session->sendCommand(&command);
    QSignalSpy remapping(fixture.session.get(), &VSystem2::remappingRanks);
    QSignalSpy changed(fixture.session.get(), &VSystem2::ranksChanged);
    // A swap is one-to-one even though each new number is in use, because both ranks move.
    const QMap<int, int> table {{3, 5}, {5, 3}};
    QVERIFY(fixture.session->mapRanks(QStringLiteral("swapped"), table));
    QCOMPARE(remapping.count(), 1);
    QCOMPARE(changed.at(0).at(0).toString(), QStringLiteral("swapped"));
    // The pending ranks must be renamed all together. One pair after the other would turn 3, 4, 5
    // into 4, 5 and then into 3, 4, losing a rank.
    QCOMPARE(fixture.session->pendingRanks(command.getUid()).toString(false),
             QStringLiteral("3-5"));
    QCOMPARE(SessionFixture::canonical(fixture.backend.lastSent().text),
             QStringLiteral("<command target=\"rider\" name=\"remap node ids\" nodes=\"*\">"
                            "<nodeid old=\"3\" new=\"5\"/><nodeid old=\"5\" new=\"3\"/>"
                            "</command>"));
}

// Each row is a flat list of old and new ranks in turn. In the second, rank 1 moves to 2 while 2
// does not move away, so both would share a number.
void TestSessionLaunch::remapRefusesTablesThatAreNotOneToOne_data()
{
    QTest::addColumn<QList<int>>("pairs");
    QTest::newRow("two on one") << QList<int> {1, 3, 2, 3};
    QTest::newRow("onto a rank that stays") << QList<int> {1, 2};
    QTest::newRow("negative") << QList<int> {1, -1};
}

void TestSessionLaunch::remapRefusesTablesThatAreNotOneToOne()
{
    QFETCH(QList<int>, pairs);
    SessionFixture fixture(4);
    QMap<int, int> table;
    // Takes the list two at a time; {1, 3, 2, 3} becomes 1 to 3 and 2 to 3.
    for (int i = 0; i + 1 < pairs.size(); i += 2)
        table.insert(pairs.at(i), pairs.at(i + 1));
    QSignalSpy changed(fixture.session.get(), &VSystem2::ranksChanged);
    fixture.backend.clearSent();
    // The table is checked before anything is changed: no signal, no command, and the ranks stay
    // as they were.
    QVERIFY(!fixture.session->mapRanks(QStringLiteral("bad"), table));
    QCOMPARE(fixture.reported, QStringList {"5020"});
    QCOMPARE(changed.count(), 0);
    QVERIFY(fixture.backend.sent().isEmpty());
    QCOMPARE(VProcess::getAllRanks().toString(false), QStringLiteral("0-3"));
}

void TestSessionLaunch::signalDispositions()
{
    QTemporaryDir dir;
    // Nothing hands the config to the session, which finds it by itself, so it must exist before
    // the session asks. The temporary directory keeps the real settings out of the test.
    KIVConfig config(dir.filePath("system"), dir.filePath("user"));
    config.setSignalDispositions({{"SIGUSR1", "stop"}, {"SIGPIPE", "ignore"}});
    LaunchedSession run;
    run.session->signalDispositionsChanged();
    // Ordered by signal name, not in the order given.
    QCOMPARE(run.launch.lastSent().parameters.value("dispositions").toStringList(),
             (QStringList {"SIGPIPE ignore", "SIGUSR1 stop"}));
    config.setSignalDispositions({{"SIGUSR1", "ignore"}});
    run.session->signalDispositionsChanged();
    // SIGPIPE is no longer configured, but the back ends still ignore it. The session remembers
    // what it sent before and resets the signal explicitly, after the current entries.
    QCOMPARE(run.launch.lastSent().parameters.value("dispositions").toStringList(),
             (QStringList {"SIGUSR1 ignore", "SIGPIPE default"}));
}

// The first and third rows differ in starterDebugged alone, which decides between error 5088 and
// success. The last row shows that the library name is matched with case: "libDMALLOC.so" is not
// taken for the memory debugging library.
void TestSessionLaunch::memoryDebuggingPreload_data()
{
    QTest::addColumn<QString>("envName");
    QTest::addColumn<bool>("starterDebugged");
    QTest::addColumn<bool>("augments");
    QTest::addColumn<QString>("preload");
    QTest::addColumn<int>("code");
    QTest::newRow("cannot preload") << "mpich" << true << false << "libdmalloc.so" << 5088;
    QTest::newRow("cray mpt") << MPI_ENV_CRAY_MPT << false << true << "libdmallocth.so" << 5089;
    QTest::newRow("can preload") << "mpich" << false << false << "libdmalloc.so" << 0;
    QTest::newRow("capitals") << "mpich" << true << false << "libDMALLOC.so" << 0;
}

void TestSessionLaunch::memoryDebuggingPreload()
{
    QFETCH(QString, envName);
    QFETCH(bool, starterDebugged);
    QFETCH(bool, augments);
    QFETCH(QString, preload);
    QFETCH(int, code);
    qRegisterMetaType<MPIVersionInfo>("MPIVersionInfo");
    QTemporaryDir dir;
    KIVConfig config(dir.filePath("system"), dir.filePath("user"));
    config.preloads = QStringList {preload};
    // The arguments go by position. The row supplies the name, starterDebugged and augments; the
    // rest are the same for all rows.
    const MPIVersionInfo mpi(envName, envName, QStringLiteral("Test MPI"), "mpirun", "mpirun", {},
                             QString(), QString(), {}, {}, MPIVersionInfo::InputLocation(0), true,
                             false, false, false, starterDebugged, true, false, false, false,
                             false, false, true, true, true, false, false, false, augments, false,
                             false, false, QString());
    LaunchedSession run;
    run.launch.setLaunchAnswer("getMPIVersionInfo", QVariant::fromValue(mpi));
    int thrown = 0;
    try {
        run.session->init(QString(), false, false);
    } catch (Exception *error) {
        // Exceptions are thrown as pointers, so the handler has to delete this one. If nothing is
        // thrown, the code stays 0, as the accepted rows expect.
        thrown = error->getTraceAsNum();
        // The message carries the display name, not the short environment name.
        QCOMPARE(error->getMessages().value(0), QStringLiteral("Test MPI"));
        delete error;
    }
    QCOMPARE(thrown, code);
    // A refused preload starts nothing and sends nothing.
    QCOMPARE(run.launch.sent().isEmpty(), code != 0);
}

// Cancelling is possible before init and takes effect once; the second call neither signals again
// nor undoes the first.
void TestSessionLaunch::cancelStartupOnce()
{
    LaunchedSession run;
    QSignalSpy cancelled(run.session.get(), &VSystem2::startupCancelled);
    run.session->cancelStartup();
    run.session->cancelStartup();
    QCOMPARE(cancelled.count(), 1);
    QCOMPARE(run.launch.lastSent().name, QStringLiteral("pause"));
    QVERIFY(run.session->isStartupCancelled());
}

void TestSessionLaunch::startupTimeoutFollowsTheLaunch()
{
    LaunchedSession run(16);
    run.launch.setLaunchAnswer("isImmediateLaunch", true);
    run.session->launch();
    QVERIFY(run.session->isStartupTimerActive());
    // The time grows with the job: 120000 ms plus 20 ms for each of 16 processes, 120320 ms in
    // all.
    QCOMPARE(run.session->startupTimerInterval(), 120000 + 16 * 20);
    qputenv("STRIX_NO_TIMEOUT", "1");
    // The first session has already read the setting, so the new value would not be seen without
    // this.
    discardEnvCache();
    LaunchedSession quiet(16);
    quiet.launch.setLaunchAnswer("debugStarterProcess", true);
    quiet.launch.clearCalls();
    quiet.session->restartStartupTimeout(30000, QStringLiteral("launch"));
    // The variable keeps the timer from starting, but the request is still logged with its 30000
    // ms and the reason.
    QVERIFY(!quiet.session->isStartupTimerActive());
    QCOMPARE(quiet.launch.lastCall().method, QStringLiteral("writeToLog"));
    QCOMPARE(quiet.launch.lastCall().arguments.value(1).toString(),
             QStringLiteral("Restart startup timeout 30000 ms (NO_TIMEOUT=1)"));
}

QTEST_GUILESS_MAIN(TestSessionLaunch)
#include "tst_sessionlaunch.moc"
