/*
 * Follows an MPI starter that is held back until the back ends of its ranks have reported, using
 * scripted messages in place of a real launch. init() gives each test a session with four
 * connected processes, starterInit() plays the starter's own part, and starterPlays() shows the
 * release from outside by counting the "play" commands sent to the starter. Some tests let the
 * session install the handler and feed it through the backend; others build a handler themselves
 * and call it directly. The last test stands apart and checks which shutdown signals are passed
 * on.
 */
#include "sessionfixture.h"

#include "debugger/session/shutdownprogress.h"
#include "debugger/session/startuphandler.h"

#include "common/launch/launchcontext.h"
#include "common/protocol/initstartedresponse.h"

#include <QtTest>

namespace {

// The injected starter messages and the filter in starterPlays() have to use the same path, or a
// release would be counted as 0 plays.
const QString starterPath = QStringLiteral("0.9");

// The "init started" of a number of back-end processes.
QString initStartedText(int count)
{
    InitStartedResponse started;
    started.setCount(count);
    return started.toString();
}

} // namespace

class TestStartupHandler : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void factory_data();
    void factory();
    void releasedWhenAllStarted_data();
    void releasedWhenAllStarted();
    void noExpectedCountHoldsTheStarter();
    void criticalErrorOfARankReleases_data();
    void criticalErrorOfARankReleases();
    void shutdownProgress();

private:
    // The MPI starter's back end connects and reports its special first init.
    void starterInit();
    int starterPlays() const;

    std::unique_ptr<SessionFixture> mFixture;
};

void TestStartupHandler::init()
{
    // The launch system's answer on start-up handlers is kept from its first
    // question, which the start-up of the four processes asks.
    mFixture = std::make_unique<SessionFixture>(0);
    mFixture->backend.answer(QStringLiteral("isStartupLaunchHandler"), true);
    mFixture->connect(4, 0);
    // Commands sent while the four processes connected are dropped, so a test sees only what it
    // causes itself.
    mFixture->backend.clearSent();
}

void TestStartupHandler::cleanup()
{
    // The process and master tables are static and outlive the session. Without emptying them the
    // next test would find the ranks and the starter of this one.
    mFixture.reset();
    VProcess::destroy();
    VMaster::destroy();
}

void TestStartupHandler::starterInit()
{
    // The connection is announced before the init that refers to the same path.
    ConnectionEstablishedResponse connected(QStringLiteral("connection established"));
    connected.addConnection(starterPath, {QStringLiteral("login")}, 1, QString());
    mFixture->backend.injectNow(connected.toString());
    InitSucceededResponse init;
    // This flag marks the answer as the starter's own init, not as that of the ranks.
    init.setSpecialFirstInit(true);
    init.addProcessInfo(starterPath, {QStringLiteral("login")}, 999, -1, QString(),
                        QStringLiteral("mpirun"));
    mFixture->backend.injectNow(init.toString());
}

int TestStartupHandler::starterPlays() const
{
    int plays = 0;
    // Other paths may be sent a "play" too; only those to the starter count as its release.
    for (const ScriptedBackend::Sent &sent : mFixture->backend.sentNamed(QStringLiteral("play")))
        plays += sent.path == starterPath ? 1 : 0;
    return plays;
}

void TestStartupHandler::factory_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("made");
    QTest::newRow("debugged starter") << "DebugMpiRunStartupHandler" << true;
    QTest::newRow("empty") << "" << false;
    QTest::newRow("other") << "OtherStartupHandler" << false;
    // Names are matched exactly: a difference in letter case alone gives null, just as an empty or
    // unknown name does.
    QTest::newRow("case differs") << "debugmpirunstartuphandler" << false;
}

void TestStartupHandler::factory()
{
    QFETCH(QString, name);
    QTEST(StartupHandlerFactory::createForMPI(mFixture->session.get(), name) != nullptr, "made");
    // The session installs one only when the launch system asks for it.
    mFixture->backend.answer(QStringLiteral("isStartupLaunchHandler"), true);
    // An unknown name leaves the session without a handler, so the same "made" column serves both
    // checks.
    mFixture->session->installStartupHandler(name);
    QTEST(mFixture->session->getStartupHandler() != nullptr, "made");
}

// Four processes start in answers counting 1, 2 and 1; the starter is let
// go on the third, at once when it is known, else when it becomes known.
void TestStartupHandler::releasedWhenAllStarted_data()
{
    QTest::addColumn<bool>("starterFirst");
    QTest::newRow("starter known first") << true;
    QTest::newRow("starter known last") << false;
}

void TestStartupHandler::releasedWhenAllStarted()
{
    QFETCH(bool, starterFirst);
    mFixture->backend.answer(QStringLiteral("isStartupLaunchHandler"), true);
    mFixture->session->installStartupHandler(StartupHandlerNames::DEBUG_MPIRUN);
    // The cast gives null for no handler as well as for one of another type, and the check below
    // stops the test in both cases.
    auto *handler =
            qobject_cast<DebugMpiRunStartupHandler *>(mFixture->session->getStartupHandler());
    QVERIFY(handler);
    if (starterFirst)
        starterInit();
    // The counts add up over the answers: 1 + 2 = 3 is still short of the four expected, so the
    // starter is neither played nor marked as waiting for it.
    mFixture->backend.injectNow(initStartedText(1));
    mFixture->backend.injectNow(initStartedText(2));
    QVERIFY(!handler->isPlayed());
    QVERIFY(!handler->isPlayPending());
    // The third answer brings the sum to 4. A known starter is played at once; for an unknown one
    // the handler only remembers that a play is due.
    mFixture->backend.injectNow(initStartedText(1));
    QCOMPARE(handler->isPlayed(), starterFirst);
    QCOMPARE(handler->isPlayPending(), !starterFirst);
    // The late init of the starter is what carries out the pending play.
    if (!starterFirst)
        starterInit();
    QVERIFY(handler->isPlayed());
    QCOMPARE(starterPlays(), 1);
    VMaster *starter = mFixture->session->getMpiStarter();
    QVERIFY(starter);
    // The released starter stays out of sight and runs free, so it is not treated like a visible
    // process.
    QVERIFY(starter->isHidden());
    QCOMPARE(starter->getDisposition(), VMaster::DispositionRunFree);
    // Released once only.
    mFixture->backend.injectNow(initStartedText(1));
    QCOMPARE(starterPlays(), 1);
}

void TestStartupHandler::noExpectedCountHoldsTheStarter()
{
    // This handler is not installed in the session, so the test has to pass it the answers by
    // hand. starterInit() is still needed, because it gives the session a starter to play.
    DebugMpiRunStartupHandler handler(mFixture->session.get());
    handler.setExpectedProcesses(0);
    starterInit();
    InitSucceededResponse special;
    special.setSpecialFirstInit(true);
    handler.initCompleted(&special);
    InitStartedResponse started;
    started.setCount(8);
    handler.initStarted(&started);
    // Zero stands for a count not yet known, not for nothing to wait for: eight started processes
    // against 0 expected release nobody and leave nothing pending.
    QVERIFY(!handler.isPlayed());
    QVERIFY(!handler.isPlayPending());
    QCOMPARE(starterPlays(), 0);
    // A known count reached later lets it go.
    handler.setExpectedProcesses(8);
    // The setter checks again by itself: 8 have started and 8 are now expected, so no further
    // answer is needed.
    QVERIFY(handler.isPlayed());
    QCOMPARE(starterPlays(), 1);
}

void TestStartupHandler::criticalErrorOfARankReleases_data()
{
    QTest::addColumn<bool>("fromStarter");
    QTest::addColumn<int>("plays");
    QTest::newRow("from a rank") << false << 1;
    // An error of the starter itself gives no reason to let it go, so no play is sent.
    QTest::newRow("from the starter") << true << 0;
}

void TestStartupHandler::criticalErrorOfARankReleases()
{
    QFETCH(bool, fromStarter);
    DebugMpiRunStartupHandler handler(mFixture->session.get());
    starterInit();
    InitSucceededResponse special;
    special.setSpecialFirstInit(true);
    handler.initCompleted(&special);
    QExplicitlySharedDataPointer<Exception> error(new Exception(5041, QStringLiteral("gone")));
    handler.criticalException(error.data(), fromStarter);
    QTEST(starterPlays(), "plays");
    // A rank's error follows in both rows. It makes the first play where the starter's error made
    // none (0 to 1), and adds no second one where a rank's error had already released it (1 stays
    // 1).
    handler.criticalException(error.data(), false);
    QCOMPARE(starterPlays(), 1);
}

void TestStartupHandler::shutdownProgress()
{
    LaunchContext context(&mFixture->backend, nullptr);
    // Declared after the context and so destroyed before it: a progress object owned by this
    // parent goes while its context still exists.
    QObject parent;
    auto *progress = new ShutdownProgress(&context, QStringLiteral("mpiexec"), &parent);
    QCOMPARE(progress->objectName(), QStringLiteral("ShutdownProgress"));
    QCOMPARE(progress->mpiexecCommand(), QStringLiteral("mpiexec"));
    QCOMPARE(progress->context(), &context);
    QSignalSpy steps(progress, &ShutdownProgress::stepsCompleted);
    QSignalSpy show(progress, &ShutdownProgress::shutdownDialogShow);
    QSignalSpy terminate(progress, &ShutdownProgress::shutdownDialogEnableTerminate);
    QSignalSpy done(progress, &ShutdownProgress::done);
    progress->setStepsCompleted(3);
    QCOMPARE(steps.count(), 1);
    QCOMPARE(steps.first().first().toInt(), 3);
    // Before armDialogSignals() the context's dialog signals are not passed on, so this first one
    // has to be lost.
    emit context.shutdownDialogShow();
    QVERIFY(show.isEmpty());
    progress->armDialogSignals();
    emit context.shutdownDialogShow();
    emit context.shutdownDialogEnableTerminate(true);
    // One, not two: arming does not replay the signal emitted earlier.
    QCOMPARE(show.count(), 1);
    QCOMPARE(terminate.count(), 1);
    QCOMPARE(terminate.first().first().toBool(), true);
    progress->setDone();
    QCOMPARE(done.count(), 1);
}

QTEST_GUILESS_MAIN(TestStartupHandler)
#include "tst_startuphandler.moc"
