// The session's state machine: its roads through the seven states, the
// checks at the end of a run, the finish step and the few-samples warning,
// against a real session on the scripted back end; the test plays the main
// window's session events and hands the driver its play answer.
#include "debugger/session/tests/sessionfixture.h"
#include "workflowfixture.h"

#include "common/protocol/exception.h"
#include "common/tasks/progressobject.h"
#include "profiler/profile/profilework.h"
#include "profiler/responses/lumresponsefactoryplugin.h"
#include "profiler/responses/profilerplayresponse.h"
#include "profiler/session/profilersystem.h"
#include "testing/envsetting.h"

#include <QPointer>
#include <QSignalSpy>
#include <QTimer>
#include <QtTest>

#include <atomic>
#include <memory>
#include <thread>

using namespace workflowtest;

namespace {

// One workflow with its session, settings and command line.
struct Run
{
    // The workflow is built in the body, after the members, so the settings, the message catcher
    // and the session on its back end are in place before it. Every signal connection is made
    // before the event loop turns, so no early state or exception is missed.
    explicit Run(bool interactive = true, int ranks = 2)
        : commandLine(interactive)
        , fixture(ranks)
    {
        workflow = std::make_unique<LUMWorkflow>(summary, LUMWorkflow::ConfigPhase);
        recordStates(*workflow, states);
        QObject::connect(workflow.get(), &LUMWorkflow::reportException, workflow.get(),
                         [this](Exception *exception) {
                             // The handler owns the exception it is given and deletes it here;
                             // just the number is kept for the tests to compare.
                             std::unique_ptr<Exception> owned(exception);
                             exceptions << owned->getTraceAsNum();
                         });
        // A kill request is recorded and nothing more. The session's end has to be played with
        // endSession, or the workflow waits in its shutdown phase.
        QObject::connect(workflow.get(), &LUMWorkflow::killSession, workflow.get(),
                         [this](bool showWelcomePage) { kills << showWelcomePage; });
        // Runs write no profile file unless a test turns this on again, as roadOfARun does.
        workflow->setLUMFileEnabled(false);
    }

    LUMWorkflow::Phase phase() const { return workflow->getCurrentPhase(); }

    // The machine has started (it reads as configuration before, too).
    void waitForConfiguration()
    {
        // The phase alone would pass before the machine has started; a recorded state proves that
        // it was entered. A failing QTRY macro returns from this helper and not from the test that
        // called it.
        QTRY_VERIFY(!states.isEmpty());
        QTRY_COMPARE(phase(), LUMWorkflow::ConfigPhase);
    }

    // Configuration to run, the session up and the sampler started.
    void toRun(bool sessionActive = true)
    {
        // The order matters: the definitions are handed in once startup is entered, and the driver
        // is built after them. With sessionActive false the workflow is never told of a session,
        // which later makes it pass over the finish step.
        waitForConfiguration();
        workflow->runAndProfile();
        QTRY_COMPARE(phase(), LUMWorkflow::StartupPhase);
        workflow->setMetricDefinitions(MetricDefinitions());
        if (sessionActive)
            workflow->sessionInitiated();
        workflow->constructAndRunProfilerSystem(fixture.session.get(), ProfilerData::SharedSampler,
                                                ProfilerData::SharedWrapper, false);
        QTRY_COMPARE(phase(), LUMWorkflow::RunPhase);
        // Exactly one play command must be on record, so a second run on the same fixture has to
        // clear the sent commands first.
        QTRY_COMPARE(fixture.backend.sentNamed(QStringLiteral("lum_play")).size(), 1);
    }

    // The merged play answer, then the driver's end of the run.
    void endRun(int samples, qint64 runtimeMs = 5000)
    {
        // Plays the end of a run without a sampler. The sample count and the run time in the
        // answer decide the way on: 0 samples, or a run time of 0 ms, give a message and no
        // profile; 10 samples in 5000 ms lead to gathering.
        ProfilerSystem *system = workflow->profilerSystem();
        QVERIFY(system);
        ProfilerPlayResponse play;
        play.setSingleValueCustomMetric(0, QString::fromLatin1(METRIC_NUM_SAMPLES),
                                        SampleValue(qint64(samples)));
        play.setSingleValueCustomMetric(0, QString::fromLatin1(METRIC_RUNTIME_MS),
                                        SampleValue(runtimeMs));
        // The slot is called by its name, so a changed signature shows as a false return and not
        // as a compile error. The direct connection makes the call finish while the answer on the
        // stack is still alive.
        QVERIFY(QMetaObject::invokeMethod(system, "processCompletePlayResponse",
                                          Qt::DirectConnection, Q_ARG(Command *, nullptr),
                                          Q_ARG(Response *, &play)));
        // The workflow may let go of the driver inside this signal, so the pointer is not used
        // after it.
        emit system->profilingComplete();
    }

    // Takes a fresh or a returned workflow up to the point where the driver has asked the back end
    // for its samples.
    void toGather()
    {
        toRun();
        // A failed check in toRun ends toRun alone; without this test the run would be ended on a
        // driver that may not be there.
        if (QTest::currentTestFailed())
            return;
        endRun(10);
        QTRY_COMPARE(phase(), LUMWorkflow::GatherPhase);
        QTRY_VERIFY(!fixture.backend.sentNamed(QStringLiteral("lum_send_samples")).isEmpty());
    }

    // The driver hands over the profile it gathered.
    void handOver()
    {
        // Plays the arrival of the gathered profile. The profile is released from its owner here,
        // so the receiver of the signal has to take it over.
        ProfilerSystem *system = workflow->profilerSystem();
        QVERIFY(system);
        emit system->dataReady(profile().release());
        // Waits for any phase but gathering, as the next ones can pass quickly: a finish step with
        // a timeout of 1 ms may be over before it could be seen.
        QTRY_VERIFY(phase() != LUMWorkflow::GatherPhase);
    }

    // The main window's end of the session it was asked to kill.
    void endSession()
    {
        // Both calls are needed, in this order, for the way through shutdown. The second without
        // the first stands for a session that is already gone, and then shutdown is skipped.
        workflow->sessionTerminating();
        workflow->sessionTerminated();
    }

    // The order of the members is part of the setup: they are built from top to bottom and
    // destroyed from bottom to top, so the workflow goes before the summary, the session and the
    // settings it works with.
    Config config;
    CommandLine commandLine;
    Messages messages;
    SessionFixture fixture;
    IOSummary summary;
    std::unique_ptr<LUMWorkflow> workflow;
    QStringList states;
    QList<int> exceptions;
    QList<bool> kills;
};

// The states of a full run up to exploration. Tests append the final "config" or cut the list:
// mid(0, 6) ends with "shutdown".
const QStringList runRoad {"config", "startup", "run", "gather", "finish", "shutdown", "explore"};

// A profile file with the whole-run metrics given.
QString savedProfile(const QString &path, const QMap<QString, QList<qint64>> &metrics,
                     int processes)
{
    // Each list holds one value per rank, so {99, 100} becomes a metric of 99 on rank 0 merged
    // with 100 on rank 1. An empty map leaves the profile as the options make it. A failed write
    // gives an empty path, which callers check.
    ProfileOptions options;
    options.processes = processes;
    auto data = profile(options);
    for (auto it = metrics.cbegin(); it != metrics.cend(); ++it) {
        ScalarMetric metric;
        for (int rank = 0; rank < it.value().size(); ++rank) {
            const ScalarMetric one(rank, it.key(), SampleValue(it.value().at(rank)));
            // The first rank replaces the default metric, so that nothing but real ranks goes into
            // the merge.
            if (rank == 0)
                metric = one;
            else
                metric.merge(one);
        }
        data->addMetric(metric);
    }
    return data->writeToFile(path, ProfilerData::WriteGatheredRun) ? path : QString();
}

// Runs the application's event loop until the workflow quits it; the exit
// code, or -1 when nothing quit it within the time.
int execUntilQuit(int timeoutMs = 10000)
{
    // The bound goes with the call: it must not end a later test's loop.
    QTimer bound;
    bound.setSingleShot(true);
    // The code -1 tells a timeout from a quit by the workflow, for which the callers expect 0.
    QObject::connect(&bound, &QTimer::timeout, qApp, [] { QCoreApplication::exit(-1); });
    bound.start(timeoutMs);
    // A quit that comes before the loop runs has no effect. Callers therefore post the step that
    // leads to the quit with a zero timer, so that it happens in here.
    return QCoreApplication::exec();
}

} // namespace

// Each test builds its own workflow, so none depends on the state another left behind. The exit
// code is the exception, as it belongs to the process: rows that expect 0 come after rows that
// leave 1, so it has to be put back in between.
class TestLUMWorkflow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void phaseBeforeTheMachineRuns();
    void roadOfARun();
    void roadOfALoad();
    void endOfExplorationStopsWorkOnTheProfiles();
    void exceptionOfAWorkerIsCopiedThere();
    void failedStart_data();
    void failedStart();
    void noSamples_data();
    void noSamples();
    void driverDroppedInItsSignalGoesLater();
    void tooQuickToSample();
    void exploreWithoutProfileReturnsToConfiguration();
    void runAndProfileInExploreDoesNothing();
    void finishStep_data();
    void finishStep();
    void finishWithoutSessionSkipsFinish();
    void newRunClearsTheStopRequest();
    void endOfTheJobWhileGathering_data();
    void endOfTheJobWhileGathering();
    void fewSamplesWarning_data();
    void fewSamplesWarning();
    void offlineExploreQuits();
    void offlineFailedLoadQuits_data();
    void offlineFailedLoadQuits();
};

void TestLUMWorkflow::initTestCase()
{
    LUMResponseFactoryPlugin::registerOnce();
    // The signal spies store these pointers as variants, and the tests read them back with
    // value(), so both types must be known to the meta type system first.
    qRegisterMetaType<ProfilerSystem *>();
    qRegisterMetaType<ProfilerData *>();
    QVERIFY(installPortal());
}

void TestLUMWorkflow::init()
{
    resetProcess();
}

void TestLUMWorkflow::phaseBeforeTheMachineRuns()
{
    IOSummary summary;
    LUMWorkflow workflow(summary, LUMWorkflow::ExplorePhase);
    // The machine starts from the event loop.
    QCOMPARE(workflow.getCurrentPhase(), LUMWorkflow::ConfigPhase);
    // The check above came before any event was handled, and qWait now runs the loop. Even so a
    // workflow given RunPhase as its start still reads as configuration.
    LUMWorkflow notStarted(summary, LUMWorkflow::RunPhase);
    QTest::qWait(20);
    QCOMPARE(notStarted.getCurrentPhase(), LUMWorkflow::ConfigPhase);
}

void TestLUMWorkflow::roadOfARun()
{
    // A minute is far longer than the test takes, so the finish step cannot time out here and has
    // to end through allProcessesFinished.
    EnvSetting timeout("STRIX_MPI_FINALIZE_TIMEOUT_MS", "60000");
    Run run;
    const QString output = run.config.dir.filePath(QStringLiteral("out"));
    run.config.lum().setOutputFile(output);
    run.workflow->setLUMFileEnabled(true);
    QSignalSpy display(run.workflow.get(), &LUMWorkflow::requestRunDisplay);
    QSignalSpy exploration(run.workflow.get(), &LUMWorkflow::requestExplorationGUI);
    QSignalSpy gatherComplete(run.workflow.get(), &LUMWorkflow::gatherComplete);

    run.toGather();
    QCOMPARE(display.count(), 1);
    QCOMPARE(display.first().first().value<ProfilerSystem *>(), run.workflow->profilerSystem());
    run.handOver();
    QCOMPARE(gatherComplete.count(), 1);
    QTRY_COMPARE(run.phase(), LUMWorkflow::FinishPhase);
    // The suffix is added to the output name from the settings, and the workflow reports the full
    // name as its current file.
    QVERIFY(QFileInfo::exists(output + QStringLiteral(".lum")));
    QCOMPARE(run.workflow->currentProfileFileName(), output + QStringLiteral(".lum"));

    // The job's processes have all ended.
    emit run.workflow->allProcessesFinished();
    // The argument is false because a profile is there to explore; a run without one asks for the
    // welcome page with true.
    QTRY_COMPARE(run.kills, QList<bool> {false});
    QCOMPARE(run.phase(), LUMWorkflow::ShutdownPhase);
    run.endSession();
    QTRY_COMPARE(exploration.count(), 1);
    QCOMPARE(run.states, runRoad);
    QCOMPARE(exploration.first().first().value<ProfilerData *>(),
             run.workflow->getCurrentProfilerData());
    // By the time exploration is asked for the driver is gone, and the profile lives on in the
    // workflow alone.
    QVERIFY(!run.workflow->profilerSystem());

    run.workflow->endExplorePhase();
    QTRY_COMPARE(run.phase(), LUMWorkflow::ConfigPhase);
    QVERIFY(!run.workflow->getCurrentProfilerData());
    QCOMPARE(run.states, runRoad + QStringList {"config"});
    QVERIFY(run.messages.shown.isEmpty());
    QVERIFY(run.exceptions.isEmpty());
}

void TestLUMWorkflow::roadOfALoad()
{
    Run run;
    const QString file = savedProfile(run.config.dir.filePath(QStringLiteral("a.lum")), {}, 2);
    QVERIFY(!file.isEmpty());
    QSignalSpy exploration(run.workflow.get(), &LUMWorkflow::requestExplorationGUI);
    run.waitForConfiguration();
    QVERIFY(run.workflow->loadProfileFile(file, QString()));
    QTRY_COMPARE(exploration.count(), 1);
    QCOMPARE(run.phase(), LUMWorkflow::ExplorePhase);
    run.workflow->endExplorePhase();
    QTRY_COMPARE(run.phase(), LUMWorkflow::ConfigPhase);
    // A load goes straight from configuration to exploration and enters none of the phases of a
    // run.
    QCOMPARE(run.states, QStringList({"config", "explore", "config"}));
}

void TestLUMWorkflow::endOfExplorationStopsWorkOnTheProfiles()
{
    Run run;
    const QString file = savedProfile(run.config.dir.filePath(QStringLiteral("a.lum")), {}, 2);
    QVERIFY(!file.isEmpty());
    QSignalSpy exploration(run.workflow.get(), &LUMWorkflow::requestExplorationGUI);
    run.waitForConfiguration();
    QVERIFY(run.workflow->loadProfileFile(file, QString()));
    QTRY_COMPARE(exploration.count(), 1);
    // The guarded pointer turns null when the profile is deleted, which is how the test sees the
    // moment of deletion. The worker reads through the plain pointer and must have stopped before
    // that.
    QPointer<ProfilerData> profile = run.workflow->getCurrentProfilerData();
    QVERIFY(profile);
    const ProfilerData *read = profile.data();
    const int samples = read->numSamples();

    // A worker reading the profile until it is told to stop.
    std::atomic<qint64> reads {0};
    int done = 0;
    bool profileWholeAtDone = false;
    // Declared apart from its construction because the worker's function refers to it; it is set
    // before start() lets that function run.
    ProfileWork *work = nullptr;
    work = new ProfileWork(
            [&] {
                while (!work->isCancelled()) {
                    if (read->numSamples() >= 0)
                        ++reads;
                }
            },
            [&] {
                ++done;
                profileWholeAtDone = !profile.isNull() && profile->numSamples() == samples;
            },
            run.workflow.get());
    // Ties the work to this profile, so that the end of exploration knows which work to stop
    // before it deletes the profile.
    work->readsProfile(profile);
    work->start();
    // The worker must be in its loop before exploration ends, or the test would not show that a
    // running reader is stopped.
    QTRY_VERIFY(reads > 0);

    // All of this is checked without a wait, so it must be done when the call returns: the work is
    // cancelled, its end handler runs with the profile still whole, and then the profile is
    // deleted.
    run.workflow->endExplorePhase();
    QCOMPARE(done, 1);
    QVERIFY(profileWholeAtDone);
    QVERIFY(!work->isRunning());
    QVERIFY(profile.isNull());
    QTRY_COMPARE(run.phase(), LUMWorkflow::ConfigPhase);
    // The queued end of the work finds it taken.
    QTest::qWait(50);
    QCOMPARE(done, 1);
    // Deleted after the wait, so that a queued end would still have found the object and raised
    // the count to 2.
    delete work;
}

void TestLUMWorkflow::exceptionOfAWorkerIsCopiedThere()
{
    Run run;
    const QString file = savedProfile(run.config.dir.filePath(QStringLiteral("a.lum")), {}, 2);
    QVERIFY(!file.isEmpty());
    QSignalSpy exploration(run.workflow.get(), &LUMWorkflow::requestExplorationGUI);
    run.waitForConfiguration();
    QVERIFY(run.workflow->loadProfileFile(file, QString()));
    QTRY_COMPARE(exploration.count(), 1);
    ProfilerData *profile = run.workflow->getCurrentProfilerData();
    QVERIFY(profile);
    // A tree built on a worker reports there; its exception is gone when
    // the signal returns.
    std::thread worker([profile] {
        Exception exception(22005, QStringLiteral("no tree"));
        emit profile->reportException(&exception);
    });
    // After the join the exception on the worker's stack no longer exists. The number 22005 can
    // then reach the handler just from a copy made during the signal, and the handler needs one on
    // the heap because it deletes what it gets.
    worker.join();
    QTRY_COMPARE(run.exceptions, QList<int> {22005});
    run.workflow->endExplorePhase();
}

void TestLUMWorkflow::failedStart_data()
{
    QTest::addColumn<bool>("interactive");
    QTest::newRow("with a user") << true;
    QTest::newRow("offline") << false;
}

void TestLUMWorkflow::failedStart()
{
    QFETCH(bool, interactive);
    Run run(interactive);
    QSignalSpy aborted(run.workflow.get(), &LUMWorkflow::startupAborted);
    QSignalSpy entered(run.workflow.get(), &LUMWorkflow::enteredStartupPhase);
    // The report definitions' check says no.
    QObject::connect(run.workflow.get(), &LUMWorkflow::loadAndCheckReportDefinitions,
                     run.workflow.get(), [](MetricDefinitions, bool *success) { *success = false; });
    run.waitForConfiguration();
    run.workflow->runAndProfile();
    QTRY_COMPARE(run.phase(), LUMWorkflow::StartupPhase);
    run.workflow->setMetricDefinitions(MetricDefinitions());
    // The refusal is handled inside setMetricDefinitions, so the signal counts need no wait; the
    // change of state comes later from the event loop.
    QCOMPARE(aborted.count(), 1);
    QCOMPARE(entered.count(), 0);
    QTRY_COMPARE(run.phase(), LUMWorkflow::ConfigPhase);
    QCOMPARE(run.states, QStringList({"config", "startup", "config"}));
    // With a user the failure is told and the program stays open, so the exit code remains 0;
    // offline the code is what reports it.
    QCOMPARE(QShutdownGroup::globalInstance()->exitCode(), interactive ? 0 : 1);
}

void TestLUMWorkflow::noSamples_data()
{
    QTest::addColumn<unsigned>("delay");
    QTest::addColumn<bool>("stopped");
    QTest::addColumn<bool>("interactive");
    QTest::addColumn<QString>("text");
    const QString terminated
        = QStringLiteral("Your program terminated before any samples were taken. ");
    // The delay is in seconds and changes the advice: with 0 the program may have been too quick,
    // with 5 the text names the 5s delay. A stop by the user replaces both texts.
    QTest::newRow("no delay")
        << 0u << false << true
        << terminated
               + "Your program may be returning too quickly to be sampled, it may have crashed, "
                 "the Tavrel Strix sampler may have failed to load or LUM may have been prevented "
                 "from reading the sampler's output.";
    QTest::newRow("delay of 5")
        << 5u << false << true
        << terminated
               + "You may need to reduce the sampler start delay down from 5s. \n\nIt is also "
                 "possible that your program may have crashed, the Tavrel Strix sampler may have "
                 "failed to load, or LUM may have been prevented from reading the sampler's "
                 "output.";
    QTest::newRow("stopped") << 0u << true << true
                             << "You stopped your program before any samples were taken.";
    QTest::newRow("stopped, offline")
        << 0u << true << false << "You stopped your program before any samples were taken.";
}

void TestLUMWorkflow::noSamples()
{
    QFETCH(unsigned, delay);
    QFETCH(bool, stopped);
    QFETCH(bool, interactive);
    QFETCH(QString, text);
    Run run(interactive);
    // Set after the workflow was built, which works because the delay is looked up later than
    // that.
    run.config.lum().setDelayStartSamplingSeconds(delay);
    QSignalSpy aborted(run.workflow.get(), &LUMWorkflow::profilingAborted);
    QSignalSpy finished(run.workflow.get(), &LUMWorkflow::profilingFinished);
    run.toRun();
    if (stopped) {
        run.workflow->stop();
        QCOMPARE(run.fixture.backend.sentNamed(QStringLiteral("lum_stop")).size(), 1);
    }
    run.endRun(0);
    // The verdict falls while profilingComplete is being sent, so the counts and the message are
    // there as soon as endRun returns.
    QCOMPARE(finished.count(), 0);
    QCOMPARE(aborted.count(), 1);
    QCOMPARE(run.messages.texts(), QStringList {text});
    QCOMPARE(run.messages.shown.first().kind, LUMWorkflow::Message::Critical);
    QCOMPARE(run.messages.shown.first().title, QStringLiteral("Tavrel LUM"));
    QVERIFY(run.messages.shown.first().details.isEmpty());
    QCOMPARE(QShutdownGroup::globalInstance()->exitCode(), interactive ? 0 : 1);

    // No profile: the welcome page comes back with the session's end.
    QTRY_COMPARE(run.kills, QList<bool> {true});
    QCOMPARE(run.phase(), LUMWorkflow::ShutdownPhase);
    if (!interactive) {
        QTimer::singleShot(0, qApp, [&run] { run.endSession(); });
        // The 0 says that the workflow quit the loop by itself. The failure of the run is kept
        // apart from it, in the shutdown group's exit code, which is 1 here.
        QCOMPARE(execUntilQuit(), 0);
    } else {
        run.endSession();
    }
    QTRY_COMPARE(run.phase(), LUMWorkflow::ConfigPhase);
    // Exploration is entered even without a profile and is left at once for configuration.
    QCOMPARE(run.states, QStringList({"config", "startup", "run", "shutdown", "explore", "config"}));
}

void TestLUMWorkflow::driverDroppedInItsSignalGoesLater()
{
    Run run;
    run.toRun();
    // The driver must outlive its own signal: deleting it there would destroy the sender in the
    // middle of its emission. The workflow forgets it at once, and the object goes when the event
    // loop runs again.
    QPointer<ProfilerSystem> system = run.workflow->profilerSystem();
    QVERIFY(system);
    run.endRun(0);
    // Still there when its own signal has returned; gone after it.
    QVERIFY(system);
    QVERIFY(!run.workflow->profilerSystem());
    QTRY_VERIFY(!system);
}

void TestLUMWorkflow::tooQuickToSample()
{
    Run run;
    run.toRun();
    // Five samples pass the check for none at all, so it is the run time of 0 ms that brings up
    // this message.
    run.endRun(5, 0);
    QCOMPARE(run.messages.texts(),
             QStringList {"Your program executed too quickly to be sampled, returning within "
                          "millseconds of starting. LUM is best used on programs that run for a "
                          "minimum of a few seconds."});
    QTRY_COMPARE(run.phase(), LUMWorkflow::ShutdownPhase);
}

void TestLUMWorkflow::exploreWithoutProfileReturnsToConfiguration()
{
    IOSummary summary;
    LUMWorkflow workflow(summary, LUMWorkflow::ExplorePhase);
    QStringList states;
    recordStates(workflow, states);
    // The spies are set before the loop first turns, since the machine passes through exploration
    // as soon as it starts.
    QSignalSpy complete(&workflow, &LUMWorkflow::exploreComplete);
    QSignalSpy configuration(&workflow, &LUMWorkflow::requestConfiguration);
    QTRY_COMPARE(configuration.count(), 1);
    QCOMPARE(complete.count(), 1);
    QCOMPARE(states, QStringList({"explore", "config"}));
    QCOMPARE(workflow.getCurrentPhase(), LUMWorkflow::ConfigPhase);
}

void TestLUMWorkflow::runAndProfileInExploreDoesNothing()
{
    Run run;
    const QString file = savedProfile(run.config.dir.filePath(QStringLiteral("a.lum")), {}, 2);
    run.waitForConfiguration();
    QVERIFY(run.workflow->loadProfileFile(file, QString()));
    QTRY_COMPARE(run.phase(), LUMWorkflow::ExplorePhase);
    QSignalSpy begin(run.workflow.get(), &LUMWorkflow::beginStartup);
    run.workflow->runAndProfile();
    // The signal is sent, but the machine does not act on it while exploring. The short wait that
    // follows gives a wrong transition time to show.
    QCOMPARE(begin.count(), 1);
    QTest::qWait(20);
    QCOMPARE(run.phase(), LUMWorkflow::ExplorePhase);
    QCOMPARE(run.states, QStringList({"config", "explore"}));
}

void TestLUMWorkflow::finishStep_data()
{
    QTest::addColumn<QByteArray>("dontFinish");
    QTest::addColumn<bool>("stop");
    QTest::addColumn<bool>("finishCalled");
    // A null value stands for a variable that is not set. A value of "off" counts like that too,
    // so the job is finished; "yes" and an earlier stop both leave it alone.
    QTest::newRow("unset") << QByteArray() << false << true;
    QTest::newRow("DONT_FINISH_JOB yes") << QByteArray("yes") << false << false;
    QTest::newRow("DONT_FINISH_JOB off") << QByteArray("off") << false << true;
    QTest::newRow("after stop") << QByteArray() << true << false;
}

void TestLUMWorkflow::finishStep()
{
    QFETCH(QByteArray, dontFinish);
    QFETCH(bool, stop);
    QFETCH(bool, finishCalled);
    EnvSetting setting("STRIX_DONT_FINISH_JOB", dontFinish);
    // A finish that was asked for gives up at once, so that it shows.
    EnvSetting timeout("STRIX_MPI_FINALIZE_TIMEOUT_MS", "1");
    Run run;
    QSignalSpy aborted(run.workflow.get(), &LUMWorkflow::finishAborted);
    QSignalSpy complete(run.workflow.get(), &LUMWorkflow::finishComplete);
    run.toGather();
    // The stop comes when the run is already over and gathering has begun, and it must still be
    // remembered at the finish step.
    if (stop)
        run.workflow->stop();
    run.handOver();
    QTRY_COMPARE(run.phase(), LUMWorkflow::ShutdownPhase);
    // With a timeout of 1 ms, a finish that was asked for ends in finishAborted, and one that was
    // left out reports finishComplete. Just one of the two signals comes, so together they show
    // which way was taken.
    QCOMPARE(aborted.count(), finishCalled ? 1 : 0);
    QCOMPARE(complete.count(), finishCalled ? 0 : 1);
    // The finish state is on the road in every row, also when the job is not asked to finish.
    QCOMPARE(run.states, runRoad.mid(0, 6));
}

void TestLUMWorkflow::finishWithoutSessionSkipsFinish()
{
    EnvSetting timeout("STRIX_MPI_FINALIZE_TIMEOUT_MS", "1");
    Run run;
    QSignalSpy aborted(run.workflow.get(), &LUMWorkflow::finishAborted);
    QSignalSpy shutdownComplete(run.workflow.get(), &LUMWorkflow::shutdownComplete);
    run.toRun(false);
    run.endRun(10);
    QTRY_COMPARE(run.phase(), LUMWorkflow::GatherPhase);
    run.handOver();
    // Nobody plays the end of a session here. Exploration is reached all the same, with
    // shutdownComplete sent although the shutdown state is never entered.
    QTRY_COMPARE(run.phase(), LUMWorkflow::ExplorePhase);
    QCOMPARE(shutdownComplete.count(), 1);
    // Well over the 1 ms timeout, so a finish started by mistake would have been aborted and
    // counted by now.
    QTest::qWait(20);
    QCOMPARE(aborted.count(), 0);
    QCOMPARE(run.states, QStringList({"config", "startup", "run", "gather", "finish", "explore"}));
}

void TestLUMWorkflow::newRunClearsTheStopRequest()
{
    EnvSetting timeout("STRIX_MPI_FINALIZE_TIMEOUT_MS", "1");
    Run run;
    // The first run has no samples and never comes to the finish step, so the one abort counted at
    // the end belongs to the second run.
    QSignalSpy aborted(run.workflow.get(), &LUMWorkflow::finishAborted);
    run.toRun();
    run.workflow->stop();
    run.endRun(0);
    QTRY_COMPARE(run.kills.size(), 1);
    run.endSession();
    QTRY_COMPARE(run.phase(), LUMWorkflow::ConfigPhase);

    // The next run was not stopped: its job is finished.
    run.fixture.backend.clearSent();
    run.toGather();
    run.handOver();
    QTRY_COMPARE(aborted.count(), 1);
}

void TestLUMWorkflow::endOfTheJobWhileGathering_data()
{
    QTest::addColumn<bool>("terminating");
    QTest::addColumn<bool>("interactive");
    QTest::addColumn<QStringList>("road");
    const QStringList toGather {"config", "startup", "run", "gather"};
    // An announced end passes through shutdown, an unannounced one does not. Both then enter
    // exploration with no profile and go back to configuration.
    QTest::newRow("session ends") << true << true
                                  << toGather + QStringList {"shutdown", "explore", "config"};
    QTest::newRow("session ends, offline")
        << true << false << toGather + QStringList {"shutdown", "explore", "config"};
    QTest::newRow("session gone") << false << true << toGather + QStringList {"explore", "config"};
}

void TestLUMWorkflow::endOfTheJobWhileGathering()
{
    QFETCH(bool, terminating);
    QFETCH(bool, interactive);
    QFETCH(QStringList, road);
    Run run(interactive);
    run.toGather();
    QPointer<ProfilerSystem> system = run.workflow->profilerSystem();
    auto end = [&run, terminating] {
        if (terminating)
            run.workflow->sessionTerminating();
        run.workflow->sessionTerminated();
    };
    if (interactive) {
        end();
    } else {
        // Offline the workflow quits the application when the session has ended, so the end has to
        // come from inside the loop.
        QTimer::singleShot(0, qApp, end);
        QCOMPARE(execUntilQuit(), 0);
    }
    QTRY_COMPARE(run.phase(), LUMWorkflow::ConfigPhase);
    QCOMPARE(run.states, road);
    // The unfinished profile went with its driver.
    QTRY_VERIFY(!system);
    QVERIFY(!run.workflow->getCurrentProfilerData());
    // Offline, losing the job before its profile was gathered counts as a failed run, even though
    // the loop itself was left with 0.
    QCOMPARE(QShutdownGroup::globalInstance()->exitCode(), interactive ? 0 : 1);
}

void TestLUMWorkflow::fewSamplesWarning_data()
{
    QTest::addColumn<QList<qint64>>("samples");
    QTest::addColumn<bool>("withInterval");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("details");
    // The warning needs a mean below 100, so 100 and 100 give none, while 99 and 100 give 99.5 and
    // do. The short text rounds that to ~100 and the details keep 99.5. A single process gets its
    // own wording, without a mean per process.
    QTest::newRow("mean 100") << QList<qint64> {100, 100} << true << QString() << QString();
    QTest::newRow("mean 99.5")
        << QList<qint64> {99, 100} << true
        << "Only ~100 samples per process have been taken for this program run."
        << "Across 2 processes, each process gathered between 99 and 100 samples; on average "
           "99.5 samples per process with a mean sampling interval of 20 ms.\n\nTavrel "
           "recommends that 1000 samples per process are gathered, although this message will "
           "only display when there are less than 100 samples. ";
    QTest::newRow("one process")
        << QList<qint64> {50} << true << "Only 50 samples have been taken for this program run."
        << "50 samples were gathered with a mean sampling interval of 20 ms.\n\nTavrel "
           "recommends that 1000 samples be gathered, although this message will only display "
           "when there are less than 100 samples.";
    // A mean of 10 is far too low, but without a measured interval the details could not be filled
    // in, and no warning is shown.
    QTest::newRow("no interval") << QList<qint64> {10, 10} << false << QString() << QString();
}

void TestLUMWorkflow::fewSamplesWarning()
{
    QFETCH(QList<qint64>, samples);
    QFETCH(bool, withInterval);
    QFETCH(QString, text);
    QFETCH(QString, details);
    Run run;
    QMap<QString, QList<qint64>> metrics {{QStringLiteral("num_samples"), samples}};
    // One interval per process, in nanoseconds: 20000000 is the 20 ms that the expected details
    // name.
    if (withInterval)
        metrics.insert(QStringLiteral("interval_measured"),
                       QVector<qint64>(samples.size(), 20000000).toList());
    const QString file
        = savedProfile(run.config.dir.filePath(QStringLiteral("a.lum")), metrics, samples.size());
    QVERIFY(!file.isEmpty());
    QSignalSpy exploration(run.workflow.get(), &LUMWorkflow::requestExplorationGUI);
    run.waitForConfiguration();
    QVERIFY(run.workflow->loadProfileFile(file, QString()));
    QTRY_COMPARE(exploration.count(), 1);
    // A profile that lacks the interval metric must not be reported as an error either.
    QVERIFY(run.exceptions.isEmpty());
    if (text.isEmpty()) {
        QVERIFY(run.messages.shown.isEmpty());
        return;
    }
    // The warning is already out when exploration is asked for, so nothing more is waited for.
    QCOMPARE(run.messages.shown.size(), 1);
    const LUMWorkflow::Message &message = run.messages.shown.first();
    QCOMPARE(message.kind, LUMWorkflow::Message::FewSamples);
    QCOMPARE(message.title, QStringLiteral("Tavrel LUM"));
    QCOMPARE(message.text, text);
    QCOMPARE(message.details, details);
    QVERIFY(message.informativeText.startsWith("Profiler results with so few samples"));
    QVERIFY(message.informativeText.endsWith("STRIX_SAMPLER_INTERVAL environment variable (in ms)"));
}

void TestLUMWorkflow::offlineExploreQuits()
{
    Run run(false);
    const QString file = savedProfile(run.config.dir.filePath(QStringLiteral("a.lum")), {}, 2);
    QStringList signalOrder;
    QObject::connect(run.workflow.get(), &LUMWorkflow::enteredExplorePhase, run.workflow.get(),
                     [&signalOrder] { signalOrder << "enteredExplorePhase"; });
    QObject::connect(run.workflow.get(), &LUMWorkflow::requestOfflineExploration,
                     run.workflow.get(), [&signalOrder, &run](ProfilerData *current, ProfilerData *) {
                         // A failed comparison returns from this handler before the name is added,
                         // so the order check below fails as well.
                         QCOMPARE(current, run.workflow->getCurrentProfilerData());
                         signalOrder << "requestOfflineExploration";
                     });
    QObject::connect(run.workflow.get(), &LUMWorkflow::exploreComplete, run.workflow.get(),
                     [&signalOrder] { signalOrder << "exploreComplete"; });
    QTimer::singleShot(0, qApp, [&run, file] { run.workflow->loadProfileFile(file, QString()); });
    QCOMPARE(execUntilQuit(), 0);
    QCOMPARE(signalOrder,
             QStringList({"enteredExplorePhase", "requestOfflineExploration", "exploreComplete"}));
    // The loop was quit during exploration's end; the machine needs further events, which the wait
    // handles, to get back to configuration.
    QTRY_COMPARE(run.phase(), LUMWorkflow::ConfigPhase);
    QCOMPARE(QShutdownGroup::globalInstance()->exitCode(), 0);
}

void TestLUMWorkflow::offlineFailedLoadQuits_data()
{
    QTest::addColumn<QByteArray>("content"); // null: no file at all

    QTest::newRow("missing") << QByteArray();
    // Empty but not null, so isNull() keeps this row apart from the one above: here a file of zero
    // bytes is written, there none is.
    QTest::newRow("empty") << QByteArray("");
    QTest::newRow("not compressed") << QByteArray("not a profile\n");
    // The header promises 9 samples, then the text stops with the root element still open.
    QTest::newRow("truncated") << QByteArray("<?xml version=\"1.0\"?>\n<profile numSamples=\"9\">");
}

// A run without a user that cannot read its profile ends, failing, with
// the reason told.
void TestLUMWorkflow::offlineFailedLoadQuits()
{
    QFETCH(QByteArray, content);

    Run run(false);
    const QString file = run.config.dir.filePath(QStringLiteral("bad.lum"));
    if (!content.isNull()) {
        QFile out(file);
        QVERIFY(out.open(QIODevice::WriteOnly));
        QCOMPARE(out.write(content), qint64(content.size()));
    }
    QSignalSpy failed(run.workflow.get(), &LUMWorkflow::loadFileFailed);
    QSignalSpy exploration(run.workflow.get(), &LUMWorkflow::requestOfflineExploration);
    QString reason;
    QObject::connect(run.workflow.get(), &LUMWorkflow::loadingFile, run.workflow.get(),
                     [&reason](ProgressObject *current, ProgressObject *) {
                         // The reason is read while the progress object sends its signal, so the
                         // test need not rely on the object still being there after the loop.
                         QObject::connect(current, &ProgressObject::aborted, current,
                                          [&reason, current] { reason = current->abortReason(); });
                     });
    QTimer::singleShot(0, qApp, [&run, file] { run.workflow->loadProfileFile(file, QString()); });
    // The load is expected to fail and yet the loop ends with 0; the failure shows in the exit
    // code checked below.
    QCOMPARE(execUntilQuit(), 0);
    QCOMPARE(failed.count(), 1);
    QCOMPARE(exploration.count(), 0);
    QCOMPARE(QShutdownGroup::globalInstance()->exitCode(), 1);
    // Only the file's name is asked for, because the rest of the reason differs with the kind of
    // damage.
    QVERIFY2(reason.contains(QStringLiteral("bad.lum")), qPrintable(reason));
}

// The application object has no windows, so nothing here may open one; messages are checked
// through the recorded list.
QTEST_GUILESS_MAIN(TestLUMWorkflow)
#include "tst_lumworkflow.moc"
