/*
 * Checks IdleWatcher by changing VProcess state directly, asking for an update and reading the
 * emitted signals through QSignalSpy. Each test gets a new four-rank SessionFixture from init(),
 * and cleanup() takes it down together with the static process and master tables and the
 * environment settings. Two tests stand apart: one drives a JobSubmittedProgress alone, and the
 * last swaps in another fixture to connect the watcher to the session's hidden masters. Timed
 * checks wait up to 5000 ms for a signal, although init() sets the idle delay to 20.
 */
#include "sessionfixture.h"

#include "debugger/session/idlewatcher.h"
#include "debugger/session/jobsubmittedprogress.h"

#include "common/utils/suiteenv.h"

#include <QtTest>

class TestIdleWatcher : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void idleDelaySetting_data();
    void idleDelaySetting();
    void runningIsActive();
    void lastStopGoesIdle();
    void busyOnlyWhereNotRunning();
    void updateDuringUpdateIsIgnored();
    void busyCountAtMostEvery100ms();
    void jobSubmitted();
    void hiddenMastersFollowTheJob();

private:
    std::unique_ptr<SessionFixture> mFixture;
};

void TestIdleWatcher::init()
{
    // Short, so that the idle state comes quickly in these tests.
    qputenv("STRIX_IDLE_DELAY", "20");
    // Must follow the qputenv() call: a value cached earlier would otherwise hide the new one.
    discardEnvCache();
    mFixture = std::make_unique<SessionFixture>(4);
    // Requests stay unanswered, so a rank that was asked something remains in the busy set for the
    // whole test.
    mFixture->backend.setHoldAnswers(true);
}

void TestIdleWatcher::cleanup()
{
    // The session goes first, then the static tables it works on.
    mFixture.reset();
    VProcess::destroy();
    VMaster::destroy();
    // Both variables are removed because idleDelaySetting() may set either one, and a leftover
    // would change the delay in later tests.
    qunsetenv("STRIX_IDLE_DELAY");
    qunsetenv("KIV_IDLE_DELAY");
    discardEnvCache();
}

void TestIdleWatcher::idleDelaySetting_data()
{
    // The whole value has to be a number: "+40" gives 40, while "35ms" and "35 " are not cut down
    // to 35 but fall back to the default of 200.
    QTest::addColumn<QByteArray>("variable");
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<int>("delay");
    QTest::newRow("unset") << QByteArray() << QByteArray() << 200;
    QTest::newRow("a number") << QByteArray("STRIX_IDLE_DELAY") << QByteArray("350") << 350;
    // The test body also sets STRIX_IDLE_DELAY to 900 for this row, so 75 shows that the KIV_
    // variable wins.
    QTest::newRow("first prefix decides") << QByteArray("KIV_IDLE_DELAY") << QByteArray("75")
                                          << 75;
    QTest::newRow("signed") << QByteArray("STRIX_IDLE_DELAY") << QByteArray("+40") << 40;
    QTest::newRow("letters") << QByteArray("STRIX_IDLE_DELAY") << QByteArray("soon") << 200;
    QTest::newRow("digits then letters") << QByteArray("STRIX_IDLE_DELAY") << QByteArray("35ms")
                                         << 200;
    QTest::newRow("empty") << QByteArray("STRIX_IDLE_DELAY") << QByteArray("") << 200;
    QTest::newRow("blank after") << QByteArray("STRIX_IDLE_DELAY") << QByteArray("35 ") << 200;
}

void TestIdleWatcher::idleDelaySetting()
{
    QFETCH(QByteArray, variable);
    QFETCH(QByteArray, value);
    // init() has set this variable to 20, which would spoil the "unset" row.
    qunsetenv("STRIX_IDLE_DELAY");
    // An empty name means that no variable is set. The "empty" row differs: it names a variable
    // and gives it an empty value.
    if (!variable.isEmpty())
        qputenv(variable.constData(), value);
    if (variable == "KIV_IDLE_DELAY")
        qputenv("STRIX_IDLE_DELAY", "900");
    discardEnvCache();
    IdleWatcher watcher;
    QTEST(watcher.idleDelay(), "delay");
}

void TestIdleWatcher::runningIsActive()
{
    IdleWatcher watcher;
    QSignalSpy running(&watcher, &IdleWatcher::anyRunning);
    QSignalSpy idle(&watcher, &IdleWatcher::idle);
    QSignalSpy active(&watcher, &IdleWatcher::active);
    // Idle first, so that running makes it active again.
    watcher.updateNow();
    // 5000 is only an upper limit; the macro returns as soon as the signal has come.
    QTRY_VERIFY_WITH_TIMEOUT(!idle.isEmpty(), 5000);
    VProcess::setRunning(ranks("0-1"), true);
    watcher.updateNow();
    QCOMPARE(running.count(), 1);
    QCOMPARE(active.count(), 1);
    QVERIFY(!watcher.isIdle());
    // Running ranks count as busy, but not as busy while stopped, so the two queries differ here.
    QVERIFY(watcher.hasBusy());
    QVERIFY(!watcher.hasBusyNotRunning());
    // An update that finds the same state must not emit any of the three signals again.
    watcher.updateNow();
    QCOMPARE(running.count(), 1);
    QCOMPARE(active.count(), 1);
    QCOMPARE(idle.count(), 1);
}

void TestIdleWatcher::lastStopGoesIdle()
{
    VProcess::setRunning(ranks("0-1"), true);
    IdleWatcher watcher;
    // Records the running state before the spies exist, so that they see only what the stop
    // causes.
    watcher.updateNow();
    QSignalSpy paused(&watcher, &IdleWatcher::allPaused);
    QSignalSpy idle(&watcher, &IdleWatcher::idle);
    QSignalSpy counts(&watcher, &IdleWatcher::busyCountChanged);
    QSignalSpy notRunning(&watcher, &IdleWatcher::notRunningIdle);
    VProcess::receiveMessage(parse(ScriptedBackend::stopText(1, ranks("0-1"), 0)).data());
    watcher.updateNow();
    QCOMPARE(paused.count(), 1);
    // allPaused comes with the update itself, idle only after the delay has passed.
    QVERIFY(idle.isEmpty());
    QTRY_VERIFY_WITH_TIMEOUT(!idle.isEmpty(), 5000);
    QVERIFY(!counts.isEmpty());
    // The arguments are busy ranks that are not running, running ranks and ranks not running. The
    // last two add up to the four ranks of the fixture.
    QCOMPARE(counts.last(), (QVariantList{0, 0, 4}));
    QVERIFY(!notRunning.isEmpty());
    QVERIFY(watcher.isIdle());
    // Still idle: the idle signal does not repeat.
    watcher.updateNow();
    // Three times the idle delay from init(), long enough for a wrongly repeated signal to show.
    QTest::qWait(60);
    QCOMPARE(idle.count(), 1);
}

// A rank that runs owes nothing it could answer now; a stopped one does.
void TestIdleWatcher::busyOnlyWhereNotRunning()
{
    VProcess::setRunning(ranks("1"), true);
    // The held answers leave both ranks busy: rank 0 stopped, rank 1 running.
    VProcess::getGpuDevices(ranks("0-1"), nullptr);
    QCOMPARE(mFixture->session->getBusySet().toString(false), QStringLiteral("0-1"));
    IdleWatcher watcher;
    QSignalSpy counts(&watcher, &IdleWatcher::busyCountChanged);
    watcher.updateNow();
    QVERIFY(watcher.hasBusyNotRunning());
    QTRY_VERIFY_WITH_TIMEOUT(!counts.isEmpty(), 5000);
    // Only rank 0 is busy without running, rank 1 runs, and ranks 0, 2 and 3 do not: 1, 1, 3.
    QCOMPARE(counts.last(), (QVariantList{1, 1, 3}));
}

void TestIdleWatcher::updateDuringUpdateIsIgnored()
{
    IdleWatcher watcher;
    int updates = 0;
    connect(&watcher, &IdleWatcher::anyRunning, &watcher, [&] {
        ++updates;
        // Changes the state from inside the signal, so a nested update would have something new to
        // look at.
        VProcess::setRunning(ranks("2"), true);
        watcher.updateLater();
    });
    VProcess::setRunning(ranks("0"), true);
    // With no update in progress updateLater() works at once; the count is checked before the
    // event loop runs.
    watcher.updateLater();
    QCOMPARE(updates, 1);
    // Would run a nested request that had been queued instead of dropped.
    QCoreApplication::processEvents();
    QCOMPARE(updates, 1);
    // Done: the next request runs again, at once.
    VProcess::receiveMessage(parse(ScriptedBackend::stopText(1, ranks("0,2"), 0)).data());
    QSignalSpy paused(&watcher, &IdleWatcher::allPaused);
    watcher.updateLater();
    QCOMPARE(paused.count(), 1);
}

// Updates in a burst give one report of the busy counts, with the last counts.
void TestIdleWatcher::busyCountAtMostEvery100ms()
{
    IdleWatcher watcher;
    QSignalSpy counts(&watcher, &IdleWatcher::busyCountChanged);
    VProcess::setRunning(ranks("0"), true);
    watcher.updateNow();
    VProcess::setRunning(ranks("1"), true);
    watcher.updateNow();
    QTRY_VERIFY_WITH_TIMEOUT(!counts.isEmpty(), 5000);
    QCOMPARE(counts.count(), 1);
    // The first update alone would have given 0, 1, 3; the single report carries the state after
    // the second one.
    QCOMPARE(counts.first(), (QVariantList{0, 2, 2}));
}

void TestIdleWatcher::jobSubmitted()
{
    QObject parent;
    // Owned by the parent object, so it needs no delete here.
    auto *progress = new JobSubmittedProgress(nullptr, &parent);
    QCOMPARE(progress->objectName(), QStringLiteral("JobSubmittedProgress"));
    QVERIFY(progress->jobId().isNull());
    QSignalSpy idSet(progress, &JobSubmittedProgress::jobIdSet);
    QSignalSpy done(progress, &JobSubmittedProgress::done);
    progress->setJobId(QStringLiteral("1234"));
    QCOMPARE(progress->jobId(), QStringLiteral("1234"));
    QCOMPARE(idSet.count(), 1);
    QCOMPARE(idSet.first().first().toString(), QStringLiteral("1234"));
    progress->setDone();
    QCOMPARE(done.count(), 1);
    // Being done does not clear the job ID.
    QCOMPARE(progress->jobId(), QStringLiteral("1234"));
}

// Wired as the main window wires them: the first running rank plays the
// hidden back ends that follow the job, the last stop pauses them; one that
// runs free is left alone.
void TestIdleWatcher::hiddenMastersFollowTheJob()
{
    // One session at a time: the old one ends the process model.
    mFixture.reset();
    // The second argument provides the two hidden masters, found below under the node IDs -1 and
    // -2.
    mFixture = std::make_unique<SessionFixture>(2, 2);
    VMaster::getVMasterByNodeId(-1)->setDisposition(VMaster::DispositionFollowJob);
    VMaster::getVMasterByNodeId(-2)->setDisposition(VMaster::DispositionRunFree);
    IdleWatcher watcher;
    connect(&watcher, &IdleWatcher::anyRunning, mFixture->session.get(),
            &VSystem2::playHiddenMasters);
    connect(&watcher, &IdleWatcher::allPaused, mFixture->session.get(),
            &VSystem2::pauseHiddenMasters);
    const QString follower = VMaster::getVMasterByNodeId(-1)->getPath();
    // Forgets what was sent while the session was set up, so the sizes below count from zero.
    mFixture->backend.clearSent();
    VProcess::setRunning(ranks("0"), true);
    watcher.updateNow();
    // One message in total, addressed to the follower, also proves that the free-running master
    // got none.
    QCOMPARE(mFixture->backend.sent().size(), 1);
    QCOMPARE(mFixture->backend.lastSent().name, QStringLiteral("play"));
    QCOMPARE(mFixture->backend.lastSent().path, follower);
    VProcess::receiveMessage(parse(ScriptedBackend::stopText(1, ranks("0"), 0)).data());
    watcher.updateNow();
    QCOMPARE(mFixture->backend.sent().size(), 2);
    QCOMPARE(mFixture->backend.lastSent().name, QStringLiteral("pause"));
    QCOMPARE(mFixture->backend.lastSent().path, follower);
}

// The tests need an event loop but no windows. The moc include is required because the Q_OBJECT
// class is declared in a .cpp file.
QTEST_GUILESS_MAIN(TestIdleWatcher)
#include "tst_idlewatcher.moc"
