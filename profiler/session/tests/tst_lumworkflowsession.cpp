// A profiling session carried through its seven states by the workflow,
// with the real sampler driver on a session of scripted ranks whose sampler
// is the double: the run, the gathered profile saved through the portal,
// the finish of the job, and the session's end.
#include "debugger/session/tests/sessionfixture.h"
#include "workflowfixture.h"

#include "common/protocol/exception.h"
#include "common/utils/suiteenv.h"
#include "profiler/responses/lumresponsefactoryplugin.h"
#include "profiler/session/profilersystem.h"
#include "testing/envsetting.h"
#include "testing/scriptedsampler.h"

#include <QFileInfo>
#include <QProcess>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

using namespace workflowtest;

// Each test builds its own session fixture, sampler double and workflow as locals, then makes the
// calls that carry a run forward. The workflow is declared after the session it is given a pointer
// to, so it is destroyed first. Phases change through the event loop, which is why the tests wait
// for them with QTRY macros instead of comparing straight after a call.
class TestLUMWorkflowSession : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void sevenStates();
    void jobEndsWhileGathering();
    void strayAnswersLeaveOneProfile();
    void runEndingAfterTheSamplesFreesTheProfile_data();
    void runEndingAfterTheSamplesFreesTheProfile();
};

void TestLUMWorkflowSession::initTestCase()
{
    LUMResponseFactoryPlugin::registerOnce();
    QVERIFY(installPortal());
}

// QtTest calls this before every test function and again before each data row, so the rows of the
// last test start from the same reset as separate tests.
void TestLUMWorkflowSession::init()
{
    resetProcess();
}

// Follows one undisturbed run round the whole ring of phases and back to the configuration. The
// test plays the surrounding program: it reports the session initiated, all processes finished,
// the session terminating and the session terminated, in that order.
void TestLUMWorkflowSession::sevenStates()
{
    // A minute is far longer than the waits below, so the finish is not aborted by its own
    // time-out while the test still waits for the four ranks to end.
    EnvSetting timeout("STRIX_MPI_FINALIZE_TIMEOUT_MS", "60000");
    Config config;
    // With remarks embedded, a further step that makes optimisation models would come between the
    // gathering and the hand-over of the profile.
    config.lum().setEmbedCompilerRemarks(false);
    const QString output = config.dir.filePath(QStringLiteral("run"));
    config.lum().setOutputFile(output);
    CommandLine commandLine(true);
    Messages messages;
    SessionFixture fixture(4);
    ScriptedSampler sampler(fixture.backend);
    SamplerDouble::Course::Options course;
    course.ranks = 4;
    course.hosts = 2;
    sampler.setCourse(course);
    sampler.setSamplesRecorded(5);

    IOSummary summary;
    LUMWorkflow workflow(summary, LUMWorkflow::ConfigPhase);
    QStringList states;
    // Connected before the event loop first runs, because the list must open with "config". The
    // wait for a non-empty list below shows that the workflow has entered that first state before
    // a run is asked of it.
    recordStates(workflow, states);
    QList<int> exceptions;
    // The signal passes a bare pointer and its receiver has to free the exception. The unique_ptr
    // does so after the number has been read; only the number is kept.
    connect(&workflow, &LUMWorkflow::reportException, this, [&exceptions](Exception *exception) {
        std::unique_ptr<Exception> owned(exception);
        exceptions << owned->getTraceAsNum();
    });
    QList<bool> kills;
    connect(&workflow, &LUMWorkflow::killSession, this,
            [&kills](bool showWelcomePage) { kills << showWelcomePage; });
    QSignalSpy exploration(&workflow, &LUMWorkflow::requestExplorationGUI);

    QTRY_VERIFY(!states.isEmpty());
    workflow.runAndProfile();
    QTRY_COMPARE(workflow.getCurrentPhase(), LUMWorkflow::StartupPhase);
    // The metric definitions are set and the session is reported initiated while the workflow is
    // in its startup phase; only then is the driver constructed on the session and run.
    workflow.setMetricDefinitions(MetricDefinitions());
    workflow.sessionInitiated();
    workflow.constructAndRunProfilerSystem(fixture.session.get(), ProfilerData::SharedSampler,
                                           ProfilerData::SharedWrapper, false);

    // The sampler runs, its samples are gathered and the profile is saved.
    QTRY_COMPARE_WITH_TIMEOUT(workflow.getCurrentPhase(), LUMWorkflow::FinishPhase, 20000);
    // The output file was set without an extension, so "run" has to come out as "run.lum".
    const QString saved = output + QStringLiteral(".lum");
    QVERIFY(QFileInfo::exists(saved));
    // The saved profile is gzip data. The -t option checks it for integrity without writing an
    // unpacked copy, and exit code 0 means that it is intact to its end.
    QProcess gzip;
    gzip.start(QStringLiteral("gzip"), {QStringLiteral("-t"), saved});
    QVERIFY(gzip.waitForFinished(30000));
    QCOMPARE(gzip.exitCode(), 0);
    ProfilerData *data = workflow.getCurrentProfilerData();
    QVERIFY(data);
    QCOMPARE(data->numSamples(), 5);
    QCOMPARE(data->numTargetProcs(), 4);

    // The finish lets every rank run to its end.
    QTRY_COMPARE(sampler.endedRanks().size(), 4);
    // Emitted by the test in place of whatever watches the processes. The workflow must answer
    // with exactly one killSession whose argument is false, so without the welcome page.
    emit workflow.allProcessesFinished();
    QTRY_COMPARE(kills, QList<bool> {false});
    // The session's end comes in two steps, and after both the workflow goes from shutdown to
    // explore and asks for the exploration window once.
    workflow.sessionTerminating();
    workflow.sessionTerminated();
    QTRY_COMPARE(exploration.count(), 1);
    QCOMPARE(states,
             QStringList({"config", "startup", "run", "gather", "finish", "shutdown", "explore"}));
    // The first two answers have a fixed order and are compared as such. Of the later ones only
    // the sending of the samples is looked for, wherever it stands.
    QCOMPARE(sampler.answered().mid(0, 2), (QStringList {"init plugin", "lum_play"}));
    QVERIFY(sampler.answered().contains(QStringLiteral("lum_send_samples")));
    QVERIFY(exceptions.isEmpty());
    // Five samples per process: the few-samples warning.
    QCOMPARE(messages.shown.size(), 1);
    QCOMPARE(messages.shown.first().kind, LUMWorkflow::Message::FewSamples);

    // Leaving the exploration returns the workflow to the phase it started in, ready for another
    // run.
    workflow.endExplorePhase();
    QTRY_COMPARE(workflow.getCurrentPhase(), LUMWorkflow::ConfigPhase);
}

// Covers a gathering that cannot complete: a block of samples is missing, so no profile is handed
// over and the phase stays at gather until the session itself ends.
void TestLUMWorkflowSession::jobEndsWhileGathering()
{
    Config config;
    config.lum().setEmbedCompilerRemarks(false);
    CommandLine commandLine(false);
    Messages messages;
    SessionFixture fixture(2);
    ScriptedSampler sampler(fixture.backend);
    SamplerDouble::Course::Options course;
    course.ranks = 2;
    course.hosts = 1;
    sampler.setCourse(course);
    // The samples' closing answer never comes in full.
    sampler.setFaults(ScriptedSampler::SkippedBlock);
    sampler.setSamplesRecorded(200);

    IOSummary summary;
    LUMWorkflow workflow(summary, LUMWorkflow::ConfigPhase);
    workflow.setLUMFileEnabled(false);
    QStringList states;
    recordStates(workflow, states);
    // The skipped block makes the driver report an exception. What it says does not matter here,
    // but the receiver still has to free it.
    connect(&workflow, &LUMWorkflow::reportException, this,
            [](Exception *exception) { delete exception; });
    QTRY_VERIFY(!states.isEmpty());
    workflow.runAndProfile();
    QTRY_COMPARE(workflow.getCurrentPhase(), LUMWorkflow::StartupPhase);
    workflow.setMetricDefinitions(MetricDefinitions());
    workflow.sessionInitiated();
    workflow.constructAndRunProfilerSystem(fixture.session.get(), ProfilerData::SharedSampler,
                                           ProfilerData::SharedWrapper, false);
    QTRY_COMPARE_WITH_TIMEOUT(workflow.getCurrentPhase(), LUMWorkflow::GatherPhase, 20000);
    // Gives the workflow a chance to move on by mistake. After 100 ms of running events it must
    // still be gathering, since the samples are incomplete.
    QTest::qWait(100);
    QCOMPARE(workflow.getCurrentPhase(), LUMWorkflow::GatherPhase);

    // The job goes; the run ends without its profile, and offline with 1.
    QTimer::singleShot(0, this, [&workflow] {
        workflow.sessionTerminating();
        workflow.sessionTerminated();
    });
    // A watchdog: if nothing quits the event loop within ten seconds, exec() returns -1 and the
    // comparison fails instead of the test hanging.
    QTimer::singleShot(10000, qApp, [] { QCoreApplication::exit(-1); });
    QCOMPARE(QCoreApplication::exec(), 0);
    QTRY_COMPARE(workflow.getCurrentPhase(), LUMWorkflow::ConfigPhase);
    // The "finish" state is missing because the run goes from gather straight to shutdown. Without
    // a profile there is nothing to explore, so "explore" is followed by "config" without a call
    // to endExplorePhase().
    QCOMPARE(states, QStringList({"config", "startup", "run", "gather", "shutdown", "explore",
                                  "config"}));
    QVERIFY(!workflow.getCurrentProfilerData());
    // The failure shows in the shutdown group's exit code and not in the value returned by exec(),
    // which was 0 above.
    QCOMPARE(QShutdownGroup::globalInstance()->exitCode(), 1);
}

void TestLUMWorkflowSession::strayAnswersLeaveOneProfile()
{
    EnvSetting timeout("STRIX_MPI_FINALIZE_TIMEOUT_MS", "60000");
    Config config;
    config.lum().setEmbedCompilerRemarks(false);
    const QString output = config.dir.filePath(QStringLiteral("run"));
    config.lum().setOutputFile(output);
    CommandLine commandLine(true);
    Messages messages;
    SessionFixture fixture(2);
    ScriptedSampler sampler(fixture.backend);
    SamplerDouble::Course::Options course;
    course.ranks = 2;
    course.hosts = 1;
    sampler.setCourse(course);
    sampler.setSamplesRecorded(5);
    // SPE answers nobody asked for come right after the play answer.
    sampler.setFaults(ScriptedSampler::SpeAfterPlay);

    IOSummary summary;
    LUMWorkflow workflow(summary, LUMWorkflow::ConfigPhase);
    QStringList states;
    recordStates(workflow, states);
    QList<int> exceptions;
    // The numbers are collected, not just freed, because this run has to make exactly two reports:
    // one for the unrequested SPE block and one for the unrequested SPE closing answer.
    connect(&workflow, &LUMWorkflow::reportException, this, [&exceptions](Exception *exception) {
        std::unique_ptr<Exception> owned(exception);
        exceptions << owned->getTraceAsNum();
    });
    QSignalSpy exploration(&workflow, &LUMWorkflow::requestExplorationGUI);
    QTRY_VERIFY(!states.isEmpty());
    workflow.runAndProfile();
    QTRY_COMPARE(workflow.getCurrentPhase(), LUMWorkflow::StartupPhase);
    workflow.setMetricDefinitions(MetricDefinitions());
    workflow.sessionInitiated();
    workflow.constructAndRunProfilerSystem(fixture.session.get(), ProfilerData::SharedSampler,
                                           ProfilerData::SharedWrapper, false);

    QTRY_COMPARE_WITH_TIMEOUT(workflow.getCurrentPhase(), LUMWorkflow::FinishPhase, 20000);
    QVERIFY(QFileInfo::exists(output + QStringLiteral(".lum")));
    ProfilerData *data = workflow.getCurrentProfilerData();
    QVERIFY(data);
    QCOMPARE(data->numSamples(), 5);
    QCOMPARE(exceptions, (QList<int> {22001, 22001}));

    // The profile it holds, handed over again, stays as it is.
    QVERIFY(workflow.profilerSystem());
    // The driver's signal is raised by hand with the very pointer the workflow already holds.
    // Freeing the held profile to make room for the new one would destroy both, so the pointer and
    // the sample count are checked afterwards.
    emit workflow.profilerSystem()->dataReady(data);
    QCOMPARE(workflow.getCurrentProfilerData(), data);
    QCOMPARE(data->numSamples(), 5);

    QTRY_COMPARE(sampler.endedRanks().size(), 2);
    emit workflow.allProcessesFinished();
    QTRY_COMPARE(workflow.getCurrentPhase(), LUMWorkflow::ShutdownPhase);
    workflow.sessionTerminating();
    workflow.sessionTerminated();
    QTRY_COMPARE(exploration.count(), 1);
    // The end of the session must neither replace nor empty the profile, which is still needed
    // while exploring.
    QCOMPARE(workflow.getCurrentProfilerData(), data);
    QCOMPARE(data->numSamples(), 5);
    workflow.endExplorePhase();
    QTRY_COMPARE(workflow.getCurrentPhase(), LUMWorkflow::ConfigPhase);
}

namespace {

// How a run ends while its profile is still being completed.
enum class RunEnd {
    SessionEnds, // the job's session ends, as when its connection closes
    SessionReset, // only the session's end reaches the workflow
    StoppedAndKilled, // the user stops the run, then the session is killed
    WorkflowGoes, // the program ends the profiling session
};

} // namespace

// Lets a QVariant carry the enum, which addColumn and QFETCH need. The macro specialises a Qt
// template, so it has to stand outside the unnamed namespace and after the enum's definition.
Q_DECLARE_METATYPE(RunEnd)

void TestLUMWorkflowSession::runEndingAfterTheSamplesFreesTheProfile_data()
{
    QTest::addColumn<bool>("histograms");
    QTest::addColumn<RunEnd>("end");

    QTest::newRow("SPE tables asked, session ends") << false << RunEnd::SessionEnds;
    QTest::newRow("SPE tables asked, session reset") << false << RunEnd::SessionReset;
    QTest::newRow("SPE tables asked, stopped and killed") << false << RunEnd::StoppedAndKilled;
    QTest::newRow("SPE tables asked, workflow goes") << false << RunEnd::WorkflowGoes;
    QTest::newRow("histograms asked, session ends") << true << RunEnd::SessionEnds;
    QTest::newRow("histograms asked, workflow goes") << true << RunEnd::WorkflowGoes;
}

// Here the sampler goes once it has sent the samples, so the profile exists in the driver but the
// workflow has not received it. Whichever way the run then ends, that profile must be destroyed
// and not left without an owner.
void TestLUMWorkflowSession::runEndingAfterTheSamplesFreesTheProfile()
{
    QFETCH(bool, histograms);
    QFETCH(RunEnd, end);
    EnvSetting histogramsSetting("STRIX_SAMPLER_ENABLE_HISTOGRAMS", histograms ? "1" : "0");
    Config config;
    config.lum().setEmbedCompilerRemarks(false);
    CommandLine commandLine(true);
    Messages messages;
    SessionFixture fixture(2);
    ScriptedSampler sampler(fixture.backend);
    SamplerDouble::Course::Options course;
    course.ranks = 2;
    course.hosts = 1;
    sampler.setCourse(course);
    sampler.setSamplesRecorded(5);
    // One SPE table keeps a further request outstanding after the samples, so the profile cannot
    // be complete when the sampler goes.
    sampler.setSpeTables(1, 10);
    sampler.setFaults(ScriptedSampler::GoneAfterSamples);
    QSignalSpy gone(&sampler, &ScriptedSampler::gone);

    IOSummary summary;
    // Held by pointer because one of the endings destroys the workflow in the middle of the test.
    auto workflow = std::make_unique<LUMWorkflow>(summary, LUMWorkflow::ConfigPhase);
    workflow->setLUMFileEnabled(false);
    QStringList states;
    recordStates(*workflow, states);
    connect(workflow.get(), &LUMWorkflow::reportException, this,
            [](Exception *exception) { delete exception; });
    QTRY_VERIFY(!states.isEmpty());
    workflow->runAndProfile();
    QTRY_COMPARE(workflow->getCurrentPhase(), LUMWorkflow::StartupPhase);
    workflow->setMetricDefinitions(MetricDefinitions());
    workflow->sessionInitiated();
    workflow->constructAndRunProfilerSystem(fixture.session.get(), ProfilerData::SharedSampler,
                                            ProfilerData::SharedWrapper, false);

    // The samples are in, the profile is not handed over yet, and the job goes.
    QTRY_COMPARE_WITH_TIMEOUT(gone.count(), 1, 20000);
    QCOMPARE(workflow->getCurrentPhase(), LUMWorkflow::GatherPhase);
    QVERIFY(workflow->profilerSystem());
    // Taken from the driver, since the workflow's own getCurrentProfilerData() is filled only by
    // the hand-over, which has not happened yet.
    ProfilerData *data = workflow->profilerSystem()->data();
    QVERIFY(data);
    bool freed = false;
    connect(data, &QObject::destroyed, this, [&freed] { freed = true; });

    // The cases fall through on purpose, from the longest ending to the shortest. StoppedAndKilled
    // makes three calls (stop, terminating, terminated), SessionEnds the last two, and
    // SessionReset only sessionTerminated().
    switch (end) {
    case RunEnd::StoppedAndKilled:
        workflow->stop();
        Q_FALLTHROUGH();
    case RunEnd::SessionEnds:
        workflow->sessionTerminating();
        Q_FALLTHROUGH();
    case RunEnd::SessionReset:
        workflow->sessionTerminated();
        QTRY_COMPARE(workflow->getCurrentPhase(), LUMWorkflow::ConfigPhase);
        // Only the last two states are compared, so one check serves the three endings whatever
        // states they passed through before.
        QCOMPARE(states.mid(states.size() - 2), (QStringList {"explore", "config"}));
        QVERIFY(!workflow->getCurrentProfilerData());
        break;
    case RunEnd::WorkflowGoes:
        workflow.reset();
        break;
    }
    // Waited for with the event loop running, so a deletion that is deferred to the loop counts as
    // well as an immediate one.
    QTRY_VERIFY(freed);
}

QTEST_GUILESS_MAIN(TestLUMWorkflowSession)
#include "tst_lumworkflowsession.moc"
