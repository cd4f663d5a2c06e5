/*
 * Runs the profiler driver on a session of scripted ranks and checks what it asks for, reports and
 * hands over. ProfiledJob wires one driver to one session: commands go to the session, the sampler
 * double answers them, and the driver's exceptions and finished profile come back into the job. A
 * test sets the double's course first, then starts the run, waits for profilingComplete, and only
 * then calls gatherSamples() and waits for the hand-over. The tests share one configuration, the
 * process environment and a histogram cache, which are reset around each of them.
 */
#include "debugger/session/tests/sessionfixture.h"

#include "common/config/kivconfig.h"
#include "common/config/lumconfig.h"
#include "common/protocol/command.h"
#include "common/protocol/exception.h"
#include "common/utils/suiteenv.h"
#include "debugger/logbook/iosummary.h"
#include "debugger/responses/outputresponse.h"
#include "profiler/profile/profilerdata.h"
#include "profiler/responses/lumresponsefactoryplugin.h"
#include "profiler/responses/profilerplayresponse.h"
#include "profiler/samples/histogramdatacache.h"
#include "profiler/samples/sample.h"
#include "profiler/session/profilersystem.h"
#include "profiler/session/profilersystemlogloader.h"
#include "testing/scriptedsampler.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThreadPool>
#include <QtTest>

#include <algorithm>
#include <memory>

namespace {

// The variables that init() clears. They are the ones the tests below set with qputenv; a test
// that sets another has to add it here, or its value leaks into the tests that follow.
const char *const settings[] = {"STRIX_SAMPLER_ENABLE_HISTOGRAMS", "STRIX_SAMPLER_NUM_SAMPLES",
                                "STRIX_MPI_FINALIZE_TIMEOUT_MS"};

// A profiled job: a session of scripted ranks whose sampler is the double,
// and the driver wired to the session as the profiling session does it.
// The driver's reports are kept as "<code> <message>".
struct ProfiledJob
{
    // With the default four ranks the job has two hosts, which is the node count wholeRun()
    // expects in the profile. A job of one rank would get one host, since there are never more
    // hosts than ranks.
    explicit ProfiledJob(int ranks = 4, const QString &matrices = QStringLiteral("bytes"))
        : fixture(ranks)
        , sampler(fixture.backend)
        , mRanks(ranks)
        , mMatrices(matrices)
    {
        SamplerDouble::Course::Options course;
        // Ranks and hosts given to the double here must agree with those given to the driver in
        // remake(), which works out the hosts with the same qMin(2, ranks).
        course.ranks = ranks;
        course.hosts = qMin(2, ranks);
        sampler.setCourse(course);
        remake();
    }

    // A new driver for the session; the old one goes first.
    void remake()
    {
        // Assigning the new driver directly would construct it while the old one still existed,
        // and both would be attached to the same session for a moment.
        system.reset();
        CompactSet<int> selected;
        selected.insertRange(Range<int>(0, mRanks));
        system = std::make_unique<ProfilerSystem>(
                QStringLiteral("/work/a.out"), QDateTime::fromSecsSinceEpoch(1700000000), mRanks,
                qMin(2, mRanks), ProfilerSystem::MpiJob, ProfilerData::SharedSampler,
                ProfilerData::SharedWrapper, definitions, 0, 0, false, false, false, QString(),
                selected, false, QStringLiteral("login1"),
                MpiCommMatrixType::fromString(mMatrices));
        VSystem2 *session = fixture.session.get();
        // The session is the context object of these connections, so they end with the driver or
        // the session, whichever goes first. Both are members of the job, so the captured this is
        // valid as long as a signal can arrive.
        QObject::connect(system.get(), &ProfilerSystem::sendCommand, session,
                         [session](Command &command) { session->sendCommand(command); });
        QObject::connect(system.get(), &ProfilerSystem::reportException, session,
                         [this](Exception *error) {
                             // The receiver of the signal owns the exception. It is freed once its
                             // code and its messages, joined by spaces, have become one text such
                             // as "22001 Received two SampleBlockResponses with blockIndex 1".
                             const std::unique_ptr<Exception> owned(error);
                             reports << QStringLiteral("%1 %2").arg(error->getTraceAsNum()).arg(
                                     error->getMessages().join(QLatin1Char(' ')));
                         });
        QObject::connect(system.get(), &ProfilerSystem::dataReady, session,
                         [this](ProfilerData *ready) {
                             // Counted as well as stored, so that a second hand-over of the same
                             // run would show in the tests that expect exactly one.
                             ++dataReadyCount;
                             data.reset(ready);
                         });
        // The driver joins the session last, when its signals are already connected; anything
        // emitted before a connection is made would be lost.
        system->joinSession(session);
    }
    // The driver's data() still returns the profile after the hand-over, so it is taken from there
    // only when the job has not received one; otherwise data owns it already. The driver is
    // destroyed before the profile because it still points to it.
    ~ProfiledJob()
    {
        // The profile is the receiver's once the samples are in, handed over
        // or not.
        if (!data && system && system->data())
            data.reset(system->data());
        system.reset();
        data.reset();
    }

    // Queued, so the call returns before the driver has started. Nothing happens until the test
    // lets the event loop run, usually in its first QTRY macro.
    void start() { QMetaObject::invokeMethod(system.get(), &ProfilerSystem::start, Qt::QueuedConnection); }
    // Compares the ranks as text in the compact form of the set, so a command to ranks 0 to 3 has
    // to be looked up as "0-3".
    bool sentTo(const QString &name, const QString &ranks) const
    {
        for (const ScriptedBackend::Sent &sent : fixture.backend.sentNamed(name))
            if (sent.nodes.toString() == ranks)
                return true;
        return false;
    }

    // The order of the members matters. The sampler is built on the fixture's backend, so the
    // fixture comes first and is destroyed last; the metric definitions likewise outlive the
    // driver that was given them.
    SessionFixture fixture;
    ScriptedSampler sampler;
    MetricDefinitions definitions;
    std::unique_ptr<ProfilerSystem> system;
    std::unique_ptr<ProfilerData> data;
    int dataReadyCount = 0;
    QStringList reports;

private:
    int mRanks;
    QString mMatrices;
};

// The program output the main window keeps of a session, as the driver asks
// for it.
class OutputKeeper : public QObject
{
    Q_OBJECT
public:
    // Invokable because the driver is given this object together with the name "summary" and finds
    // the method by that name. Renaming the method needs the same change in the
    // setIOSummaryProvider() call.
    Q_INVOKABLE const IOSummary *summary() const { return &kept; }
    IOSummary kept;
};

QList<Sample> samplesOf(const ProfilerData &data)
{
    QList<Sample> samples;
    for (const QVariant &sample : data.samplesAsVariantList())
        samples << sample.value<Sample>();
    return samples;
}

} // namespace

// A profiled run of a real session against the sampler double: play,
// progress, the continue-job time-out, the profile's skeleton from the
// merged play answer, the checked blocks of samples and histograms, the
// end-of-run data and SPE tables, the hand-over and the finish under its
// time-out; and what broken courses of the sampler make of a run.
class TestProfilerSession : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();
    void wholeRun();
    void histogramsFollowTheSamples();
    void speTablesBeforeTheHandOver();
    void remarksBeforeTheHandOver();
    void continueJobPlaysHeldRanks();
    void brokenCourse_data();
    void brokenCourse();
    void speAnswersBeforeTheirRequestAreRefused_data();
    void speAnswersBeforeTheirRequestAreRefused();
    void playExceptionLeavesTheRunIncomplete();
    void neverEndingJobEndsOnStop();
    void rankProgramsRunTheJob();
    void hangingJobTimesOutOnFinish();
    void trafficLogOfARun_data();
    void trafficLogOfARun();
    void driverGoesDuringTheRun();
    void driverGoesDuringTheGathering();
    void secondRunOnTheSession();

private:
    QString rankProgram();
    // Holds the configuration, the compiled rank program and the traffic log. It lasts for the
    // whole test class, so a file written by one test or data row is still there for the next.
    QTemporaryDir mDir;
    std::unique_ptr<KIVConfig> mConfig;
    QString mProgram;
    QString mProgramError;
};

void TestProfilerSession::initTestCase()
{
    LUMResponseFactoryPlugin::registerOnce();
    QVERIFY(mDir.isValid());
    // Both configuration paths lie in the temporary directory, so the tests neither depend on nor
    // change the settings of the user who runs them.
    mConfig = std::make_unique<KIVConfig>(mDir.filePath(QStringLiteral("system")),
                                          mDir.filePath(QStringLiteral("user")));
}

void TestProfilerSession::cleanupTestCase()
{
    // The remarks models are made on the pool.
    QThreadPool::globalInstance()->waitForDone(10000);
    mConfig.reset();
}

// Run before each test and, through cleanup(), after it. Embedding of compiler remarks is turned
// off here, so a test that wants the remarks has to turn it on for itself.
void TestProfilerSession::init()
{
    for (const char *name : settings)
        qunsetenv(name);
    // Settings are read through a cache, so a change to the environment takes effect only after
    // the cache is discarded. For this reason the tests call this after each qputenv or group of
    // them, before the code that reads the setting.
    discardEnvCache();
    mConfig->getLUMConfig()->setEmbedCompilerRemarks(false);
}

// Undoes the settings of the test and empties the process-wide cache of histogram blocks, so
// blocks gathered in one run cannot supply samples of the next.
void TestProfilerSession::cleanup()
{
    init();
    HistogramDataCache::instance().clearCoreSampleBlocks();
}

// Builds the program on the first call and returns the same path afterwards. A failed build is not
// tried again: the path stays empty, the stored error stops the retry, and each caller can show
// that error.
QString TestProfilerSession::rankProgram()
{
    if (mProgram.isEmpty() && mProgramError.isEmpty()) {
        mProgram = ScriptedSampler::buildRankProgram(mDir.path(), &mProgramError);
    }
    return mProgram;
}

// The reference course without faults: the run, the gathering and the finish, with the contents of
// the profile checked in between. The spies are made before the start so that they miss no signal.
void TestProfilerSession::wholeRun()
{
    ProfiledJob job;
    job.sampler.setSamplesRecorded(5);
    QSignalSpy started(job.system.get(), &ProfilerSystem::profilingStarted);
    QSignalSpy progress(job.system.get(), &ProfilerSystem::profilingProgressChanged);
    QSignalSpy stopped(job.system.get(), &ProfilerSystem::profilingStopped);
    QSignalSpy analysis(job.system.get(), &ProfilerSystem::analysisProgressChanged);
    QSignalSpy complete(job.system.get(), &ProfilerSystem::profilingComplete);
    QSignalSpy unwrapped(job.system.get(), &ProfilerSystem::noMpiWrapperWarning);
    QSignalSpy gatherStarted(job.system.get(), &ProfilerSystem::gatherSamplesStarted);
    QSignalSpy gatherStopped(job.system.get(), &ProfilerSystem::gatherSamplesStopped);
    QSignalSpy aborted(job.system.get(), &ProfilerSystem::finishAborted);

    job.start();
    QTRY_COMPARE(complete.size(), 1);
    QCOMPARE(started.size(), 1);
    QCOMPARE(job.sampler.answered().mid(0, 2), (QStringList {"init plugin", "lum_play"}));
    QList<int> running;
    for (const QList<QVariant> &signal : qAsConst(progress))
        running << signal.at(0).toInt();
    // The argument is the number of ranks still sampling. Four ranks end one after another, so the
    // signals carry 3, 2, 1 and 0, and the run is complete after the last.
    QCOMPARE(running, (QList<int> {3, 2, 1, 0}));
    QCOMPARE(stopped.size(), 1);
    QVERIFY(analysis.size() >= 1);
    // Rank 1 runs without the MPI wrapper: one warning.
    QCOMPARE(unwrapped.size(), 1);
    QVERIFY(job.system->hasSamples());
    QVERIFY(job.system->hasDuration());
    QVERIFY(!job.system->data());

    // The completed run only knows that samples exist, and data() was still null just above. The
    // samples are fetched and the profile is handed over only in answer to this call.
    job.system->gatherSamples();
    QTRY_COMPARE(job.dataReadyCount, 1);
    QCOMPARE(gatherStarted.size(), 1);
    QCOMPARE(gatherStarted.at(0).at(0).toInt(), 5);
    QCOMPARE(gatherStarted.at(0).at(1).toInt(), 5);
    QCOMPARE(gatherStopped.size(), 1);
    QVERIFY(job.reports.isEmpty());

    const ProfilerData &data = *job.data;
    QCOMPARE(data.numSamples(), 5);
    QCOMPARE(data.numTargetProcs(), 4);
    QCOMPARE(data.target(), QStringLiteral("/work/a.out"));
    // The skeleton from the merged play answer: nodes, libraries, times.
    QCOMPARE(data.numNodes(), 2);
    QVERIFY(!data.samplerStoppedEarly());
    QVERIFY(data.jobStartTime().isValid());
    QVERIFY(data.jobEndTime() >= data.jobStartTime());
    QCOMPARE(data.sharedLibraries().value(QStringLiteral("libc.so")), QStringLiteral("/lib/libc.so"));
    QVERIFY(data.sharedLibraries().contains(QStringLiteral("libm.so")));
    CompactSet<int> all;
    all.insertRange(Range<int>(0, 4));
    QCOMPARE(data.getProfiledRanks(), all.toString(true));
    QVERIFY(data.hasDefinedMetric(QLatin1String(METRIC_RUNTIME_MS)));
    QCOMPARE(data.metric(QLatin1String(METRIC_RUNTIME_MS)).max().to_int64_t(), qint64(1002));
    const QList<Sample> samples = samplesOf(data);
    QCOMPARE(samples.size(), 5);
    for (const Sample &sample : samples)
        QVERIFY(!sample.hasThreadBacktraces());
    // The end-of-run data: MPI calls, affinity, the matrix, metric errors.
    QVERIFY(data.hasThreadAffinityData());
    QVERIFY(data.hasMpiCommMatrixData());
    QVERIFY(data.mpiCommMatrixData(QStringLiteral("mpi_comm_bytes")).has_value());
    QVERIFY(!data.getMetricsErrors().isEmpty());
    QVERIFY(data.getMpiCallMetrics().calls().contains(QStringLiteral("MPI_Send")));

    // The finish plays every rank; each has ended before the time-out.
    qputenv("STRIX_MPI_FINALIZE_TIMEOUT_MS", "5000");
    discardEnvCache();
    // The ranks have been held since their sampling ended. The finish sends one "play" to all of
    // them, "0-3", and each then runs to its end.
    job.system->finish();
    QTRY_COMPARE(job.sampler.endedRanks().size(), 4);
    QVERIFY(job.sentTo(QStringLiteral("play"), QStringLiteral("0-3")));
    // Stops the pending time-out once all the ranks have ended. Left running, it could still
    // expire after 5000 ms and count as an aborted finish.
    job.system->stopFinishTimer();
    QCOMPARE(aborted.size(), 0);
}

// With histograms enabled the gathering has a second pass, and the hand-over has to wait for both.
// The setting is made before the job, because the constructor of the job already creates the
// driver.
void TestProfilerSession::histogramsFollowTheSamples()
{
    qputenv("STRIX_SAMPLER_ENABLE_HISTOGRAMS", "1");
    discardEnvCache();
    ProfiledJob job;
    job.sampler.setSamplesRecorded(5);
    QSignalSpy complete(job.system.get(), &ProfilerSystem::profilingComplete);
    QSignalSpy gatherStarted(job.system.get(), &ProfilerSystem::gatherSamplesStarted);
    QSignalSpy gatherProgress(job.system.get(), &ProfilerSystem::gatherSamplesProgressChanged);
    job.start();
    QTRY_COMPARE(complete.size(), 1);
    job.system->gatherSamples();
    QTRY_COMPARE(job.dataReadyCount, 1);
    // The total counts samples and histograms together: 5 samples and 5 histograms make 10. The
    // last progress signal must reach the same figure.
    QCOMPARE(gatherStarted.at(0).at(0).toInt(), 10);
    QCOMPARE(gatherProgress.last().at(0).toInt(), 10);
    QVERIFY(job.reports.isEmpty());
    // Each sample took its histogram of "cpu" from the histogram blocks.
    for (const Sample &sample : samplesOf(*job.data)) {
        const MetricHistogram cpu = sample.histogram().histogram(QStringLiteral("cpu"));
        QCOMPARE(cpu.bins().size(), Sample::requestedNumberOfHistogramBins());
    }
}

// A table large enough to need several blocks shows the progress of the SPE pass, which has to be
// over before the profile is handed over.
void TestProfilerSession::speTablesBeforeTheHandOver()
{
    ProfiledJob job;
    job.sampler.setSamplesRecorded(3);
    job.sampler.setSpeTables(1, 2500);
    QSignalSpy complete(job.system.get(), &ProfilerSystem::profilingComplete);
    QSignalSpy speStarted(job.system.get(), &ProfilerSystem::gatherSpeTablesStarted);
    QSignalSpy speProgress(job.system.get(), &ProfilerSystem::gatherSpeTablesProgressChanged);
    QSignalSpy speStopped(job.system.get(), &ProfilerSystem::gatherSpeTablesStopped);
    job.start();
    QTRY_COMPARE(complete.size(), 1);
    job.system->gatherSamples();
    QTRY_COMPARE(job.dataReadyCount, 1);
    QCOMPARE(speStarted.size(), 1);
    QCOMPARE(speStarted.at(0).at(0).toInt(), 2500);
    QList<int> percents;
    for (const QList<QVariant> &signal : qAsConst(speProgress))
        percents << signal.at(0).toInt();
    // One table in three blocks gives a signal per block, and the percentage is cut down, not
    // rounded: 1/3 gives 33, 2/3 gives 66 and 3/3 gives 100.
    QCOMPARE(percents, (QList<int> {33, 66, 100}));
    QCOMPARE(speStopped.size(), 1);
    // Taken with value(0), so if the command was never sent a default entry is returned and the
    // comparisons below fail, where indexing an empty list would break the program.
    const ScriptedBackend::Sent request =
            job.fixture.backend.sentNamed(QStringLiteral("lum_send_spe_tables")).value(0);
    QCOMPARE(request.parameters.value(QStringLiteral("numBlocksPerTable")).toInt(), 3);
    QCOMPARE(request.parameters.value(QStringLiteral("numTables")).toInt(), 1);
    QVERIFY(job.reports.isEmpty());
    QVERIFY(!job.data->getSpePositionMetricTables().table(QStringLiteral("spe_table0")).isNull());
}

// Both optional steps are switched on to pin their order: the SPE tables are complete first, then
// the models for the compiler remarks are made, and the profile comes last. The models need the
// source files named by the SPE tables as well as those of the samples.
void TestProfilerSession::remarksBeforeTheHandOver()
{
    mConfig->getLUMConfig()->setEmbedCompilerRemarks(true);
    ProfiledJob job;
    job.sampler.setSamplesRecorded(3);
    job.sampler.setSpeTables(1, 10);
    QSignalSpy complete(job.system.get(), &ProfilerSystem::profilingComplete);
    // One list is filled from several signals, because separate spies would count the signals but
    // lose their order relative to each other.
    QStringList order;
    QObject::connect(job.system.get(), &ProfilerSystem::gatherSpeTablesStopped, job.system.get(),
                     [&order]() { order << QStringLiteral("spe"); });
    QObject::connect(job.system.get(), &ProfilerSystem::gatherOptimisationModelsStarted,
                     job.system.get(), [&order]() { order << QStringLiteral("remarks"); });
    QObject::connect(job.system.get(), &ProfilerSystem::gatherOptimisationModelsProgressChanged,
                     job.system.get(),
                     [&order](int percent) { order << QString::number(percent); });
    QObject::connect(job.system.get(), &ProfilerSystem::dataReady, job.system.get(),
                     [&order]() { order << QStringLiteral("ready"); });
    job.start();
    QTRY_COMPARE(complete.size(), 1);
    job.system->gatherSamples();
    // Allowed more time than the usual wait because the models are made on the thread pool. Their
    // progress is rounded up, unlike that of the SPE tables: with three models, one is 34 percent
    // and two are 67.
    QTRY_COMPARE_WITH_TIMEOUT(job.dataReadyCount, 1, 20000);
    // The samples' files a.c, b.c and c.c, the SPE tables' a.c: three models.
    QCOMPARE(order, (QStringList {"spe", "remarks", "34", "67", "100", "ready"}));
    QVERIFY(job.reports.isEmpty());
}

void TestProfilerSession::continueJobPlaysHeldRanks()
{
    // Rank 0 ends sampling and is held; the others wait for it in the end
    // of the job, until the time-out plays it.
    ProfiledJob job;
    job.sampler.setFaults(ScriptedSampler::WaitForRankZero);
    QSignalSpy complete(job.system.get(), &ProfilerSystem::profilingComplete);
    // Started before the run, so the measured time can only be longer than the driver's own wait.
    // That makes it suitable for a lower limit, and no upper limit is checked beyond the wait for
    // completion.
    QElapsedTimer clock;
    clock.start();
    job.start();
    QTRY_VERIFY(!job.fixture.backend.sentNamed(QStringLiteral("lum_play")).isEmpty());
    QTRY_COMPARE_WITH_TIMEOUT(complete.size(), 1, 30000);
    // The exit time-out is 10 s (less the 5 % a coarse timer may take off),
    // and only the held rank is played.
    QVERIFY2(clock.elapsed() >= 9500, qPrintable(QString::number(clock.elapsed())));
    const QList<ScriptedBackend::Sent> plays = job.fixture.backend.sentNamed(QStringLiteral("play"));
    QCOMPARE(plays.size(), 1);
    QCOMPARE(plays.first().nodes.toString(), QStringLiteral("0"));
    QVERIFY(job.reports.isEmpty());
}

// Each row names a fault, whether histograms are on, the reports it must cause and whether the
// profile is still handed over. Reports and hand-over are independent: a doubled block is reported
// but completes, while a short count is not reported and does not complete.
void TestProfilerSession::brokenCourse_data()
{
    QTest::addColumn<int>("faults");
    QTest::addColumn<bool>("histograms");
    QTest::addColumn<QStringList>("reports");
    // Only these reports, or these among others.
    QTest::addColumn<bool>("exact");
    QTest::addColumn<bool>("handedOver");

    // Three samples: three blocks of one.
    using S = ScriptedSampler;
    // Each arg() call fills the lowest marker left. With "Sample", 0, 1 and 2 the text reads
    // "Unexpected SampleBlockResponses order. Last received was #0. Expected #1, received #2."
    const QString order = QStringLiteral("22001 Unexpected %1BlockResponses order. Last received "
                                         "was #%2. Expected #%3, received #%4.");
    // The second copy of block 1 is refused, but the first one counts, so the three samples are
    // complete and the profile is handed over.
    QTest::newRow("doubled block")
            << int(S::DoubledBlock) << false
            << QStringList {"22001 Received two SampleBlockResponses with blockIndex 1"} << true
            << true;
    // Block 2 arrives when block 1 is expected. Block 1 never comes, so the samples stay
    // incomplete and there is no hand-over.
    QTest::newRow("skipped block")
            << int(S::SkippedBlock) << false
            << QStringList {order.arg("Sample").arg(0).arg(1).arg(2)} << true << false;
    // Block 2 is refused; block 1, coming after it, is taken.
    QTest::newRow("late block") << int(S::LateBlock) << false
                                << QStringList {order.arg("Sample").arg(0).arg(1).arg(2)} << true
                                << false;
    QTest::newRow("early closing answers")
            << int(S::EarlyClosing) << true << QStringList() << true << true;
    QTest::newRow("short count") << int(S::ShortCount) << false << QStringList() << true << false;
    // Answers that come ahead of the play answer are refused one by one, each with its own report.
    // They must leave nothing behind that disturbs the regular answers, which still complete the
    // profile.
    QTest::newRow("data before the play answer")
            << int(S::DataBeforePlay) << false
            << QStringList {"22001 SampleBlockResponse received before ProfilerPlayResponse",
                            "22001 SendSamplesResponse received before ProfilerPlayResponse",
                            "22001 SendMetricErrorsResponse received before ProfilerPlayResponse",
                            "22001 SendSpeTablesResponse received before ProfilerPlayResponse"}
            << true << true;
    QTest::newRow("unknown names") << int(S::UnknownNames) << false << QStringList() << true
                                   << true;
    // A histogram block numbered past the run comes with each sample block:
    // it names samples the run does not hold and is refused whole, leaving
    // the numbering to the real blocks.
    QTest::newRow("histogram block past the samples")
            << int(S::HistogramBeforeSamples) << true
            << QStringList {"22001 HistogramBlockResponse #8 is for samples 8 to 8"} << false
            << true;
}

// Runs one faulty course to its end. The run itself completes in all rows; the faults show only in
// the reports and in whether the gathering ends with a profile.
void TestProfilerSession::brokenCourse()
{
    QFETCH(int, faults);
    QFETCH(bool, histograms);
    QFETCH(QStringList, reports);
    QFETCH(bool, exact);
    QFETCH(bool, handedOver);
    if (histograms)
        qputenv("STRIX_SAMPLER_ENABLE_HISTOGRAMS", "1");
    qputenv("STRIX_SAMPLER_NUM_SAMPLES", "3");
    discardEnvCache();
    ProfiledJob job;
    job.sampler.setSamplesRecorded(3);
    job.sampler.setSpeTables(1, 10);
    job.sampler.setFaults(ScriptedSampler::Faults(faults));
    QSignalSpy speStopped(job.system.get(), &ProfilerSystem::gatherSpeTablesStopped);
    QSignalSpy complete(job.system.get(), &ProfilerSystem::profilingComplete);
    job.start();
    QTRY_COMPARE(complete.size(), 1);
    job.system->gatherSamples();
    if (handedOver) {
        QTRY_COMPARE(job.dataReadyCount, 1);
        QCOMPARE(speStopped.size(), 1);
    } else {
        // Everything asked for has been answered; the run stays incomplete.
        const QString last = histograms ? QStringLiteral("lum_send_histogram")
                                        : QStringLiteral("lum_metric_errors");
        // No signal tells that a profile will not come. The test therefore waits for the last
        // expected answer and for a session without pending commands; checked any earlier, a count
        // of 0 would prove nothing.
        QTRY_VERIFY(job.sampler.answered().contains(last));
        QTRY_VERIFY(!job.fixture.session->hasBusy());
        QCOMPARE(job.dataReadyCount, 0);
    }
    // An exact row compares the whole list, so the number and order of the reports count as well.
    // An empty expected list then means that nothing may be reported.
    if (exact) {
        QCOMPARE(job.reports, reports);
    } else {
        // Each expected report begins one of those made, and nothing else.
        for (const QString &made : qAsConst(job.reports)) {
            // Compared by its beginning, because the expected text stops after "samples 8 to 8"
            // while the report made may go on. It may also be repeated, as the stray block comes
            // with each sample block.
            QVERIFY2(std::any_of(reports.cbegin(), reports.cend(),
                                 [&](const QString &report) { return made.startsWith(report); }),
                     qPrintable(made));
        }
        QVERIFY(!job.reports.isEmpty());
    }
}

// Without tables the driver never asks for an SPE pass; with one it asks later. The early answers
// have to be refused in both cases, and in the second the real pass must still work.
void TestProfilerSession::speAnswersBeforeTheirRequestAreRefused_data()
{
    QTest::addColumn<int>("speTables");
    QTest::newRow("no SPE tables") << 0;
    QTest::newRow("SPE tables asked for later") << 1;
}

void TestProfilerSession::speAnswersBeforeTheirRequestAreRefused()
{
    // An SPE block and the SPE closing answer come right after the merged
    // play answer, before any SPE pass was asked for: they complete nothing
    // and hand nothing over, and the profile is handed over once, with its
    // samples.
    QFETCH(int, speTables);
    ProfiledJob job;
    job.sampler.setSamplesRecorded(3);
    job.sampler.setSpeTables(speTables, 10);
    job.sampler.setFaults(ScriptedSampler::SpeAfterPlay);
    QSignalSpy complete(job.system.get(), &ProfilerSystem::profilingComplete);
    QSignalSpy speStopped(job.system.get(), &ProfilerSystem::gatherSpeTablesStopped);
    job.start();
    QTRY_COMPARE(complete.size(), 1);
    const QStringList strays {
            "22001 PositionMetricTableBlockResponse received before lum_send_spe_tables",
            "22001 SendSpeTablesResponse received before lum_send_spe_tables"};
    QTRY_COMPARE(job.reports, strays);
    QCOMPARE(job.dataReadyCount, 0);
    // The stray answers were reported and have not led to a profile. Nothing exists until the
    // samples are asked for.
    QVERIFY(!job.system->data());

    job.system->gatherSamples();
    QTRY_COMPARE(job.dataReadyCount, 1);
    QTRY_VERIFY(job.sampler.answered().contains(QStringLiteral("lum_metric_errors")));
    // The hand-over may come before the last answers have been dealt with. Only when the session
    // is idle does the second look at the count show that no later answer caused another
    // hand-over.
    QTRY_VERIFY(!job.fixture.session->hasBusy());
    QCOMPARE(job.dataReadyCount, 1);
    QCOMPARE(job.data.get(), job.system->data());
    QCOMPARE(job.data->numSamples(), 3);
    QCOMPARE(speStopped.size(), speTables > 0 ? 1 : 0);
    // With no tables asked for, the refused block must not have left one in the profile. With one
    // table asked for, the later pass must have filled it in.
    QCOMPARE(!job.data->getSpePositionMetricTables().table(QStringLiteral("spe_table0")).isNull(),
             speTables > 0);
    QCOMPARE(job.reports, strays);
}

// One rank answers the play command with an exception. Progress then stays at 1, because that rank
// is never counted as stopped, and the run must not pass for a complete one.
void TestProfilerSession::playExceptionLeavesTheRunIncomplete()
{
    ProfiledJob job;
    job.sampler.setFaults(ScriptedSampler::PlayException);
    QSignalSpy complete(job.system.get(), &ProfilerSystem::profilingComplete);
    QSignalSpy progress(job.system.get(), &ProfilerSystem::profilingProgressChanged);
    job.start();
    // The session reports the error and cancels the play command; the run
    // has no samples and does not complete.
    QTRY_COMPARE(job.fixture.reported.size(), 1);
    // Three ranks stop; every later report still finds one sampling.
    QTRY_COMPARE(progress.size(), 11);
    QCOMPARE(progress.last().at(0).toInt(), 1);
    QTRY_VERIFY(!job.fixture.session->hasBusy());
    QCOMPARE(complete.size(), 0);
    QVERIFY(!job.system->hasSamples());
    // The exception was reported by the session and is kept by the fixture. The driver must not
    // report it a second time.
    QVERIFY(job.reports.isEmpty());
}

// The play command stays open, so the session is busy and no completion comes by itself. Stopping
// completes the run, and the early stop must be visible in the driver and in the profile gathered
// afterwards.
void TestProfilerSession::neverEndingJobEndsOnStop()
{
    ProfiledJob job;
    job.sampler.setFaults(ScriptedSampler::NeverEnds);
    QSignalSpy complete(job.system.get(), &ProfilerSystem::profilingComplete);
    job.start();
    QTRY_COMPARE(job.sampler.answered(), (QStringList {"init plugin", "lum_play"}));
    QVERIFY(job.fixture.session->hasBusy());
    QCOMPARE(complete.size(), 0);
    job.system->stop();
    QTRY_COMPARE(complete.size(), 1);
    QVERIFY(job.system->stoppedEarly());
    job.system->gatherSamples();
    QTRY_COMPARE(job.dataReadyCount, 1);
    QVERIFY(job.data->samplerStoppedEarly());
}

void TestProfilerSession::rankProgramsRunTheJob()
{
    STRIX_REQUIRE_C_COMPILER();
    const QString program = rankProgram();
    QVERIFY2(!program.isEmpty(), qPrintable(mProgramError));
    ProfiledJob job(3);
    job.sampler.setSamplesRecorded(4);
    // The first argument is the working time in milliseconds: 100 + 200 * rank gives 100, 300 and
    // 500 for ranks 0, 1 and 2, the same figures the programs print and the checks below look for.
    job.sampler.setRankProgram(program, [](int rank) {
        return QStringList {QString::number(100 + 200 * rank), QString::number(rank),
                            QString::number(rank)};
    });
    OutputKeeper output;
    QObject::connect(job.fixture.session.get(), &VSystem2::outputReceived, &output,
                     [&output](OutputResponse *line) {
                         output.kept.append(line->decodedData(), IOChannel::Stdout);
                     });
    // Has to be set before the run starts, since the driver takes the ranks' output from this
    // object for the profile.
    job.system->setIOSummaryProvider(&output, "summary");
    QSignalSpy complete(job.system.get(), &ProfilerSystem::profilingComplete);
    job.start();
    QTRY_COMPARE_WITH_TIMEOUT(complete.size(), 1, 20000);
    // The duration is the real run time of the longest counted rank (the
    // last asks to be ignored): rank 1 waited 300 ms.
    QVERIFY(job.system->hasDuration());
    job.system->gatherSamples();
    QTRY_COMPARE(job.dataReadyCount, 1);
    const qint64 runtime = job.data->metric(QLatin1String(METRIC_RUNTIME_MS)).max().to_int64_t();
    // Only a lower limit, because starting and scheduling real processes can make the run longer
    // but not shorter than the 300 ms rank 1 waits.
    QVERIFY2(runtime >= 300, qPrintable(QString::number(runtime)));
    QCOMPARE(job.sampler.programOutput(2), QStringLiteral("rank 2 worked 500 ms\n"));
    // What the ranks printed before their end is in the profile.
    QStringList printed;
    for (const IOSummary::IOLine &line : job.data->getIOSummary().prologue().lines)
        printed << line.text.trimmed();
    // The ranks are separate processes and may print in any order, so the lines are sorted before
    // they are compared.
    printed.sort();
    QCOMPARE(printed, (QStringList {"rank 0 worked 100 ms", "rank 1 worked 300 ms",
                                    "rank 2 worked 500 ms"}));
    job.system->finish();
    QTRY_COMPARE(job.sampler.endedRanks().size(), 3);
    // The finish timer is stopped only after the ranks have ended and the session has no pending
    // command, so the rest of the finish still runs under the time-out.
    QTRY_VERIFY(!job.fixture.session->hasBusy());
    job.system->stopFinishTimer();
}

void TestProfilerSession::hangingJobTimesOutOnFinish()
{
    STRIX_REQUIRE_C_COMPILER();
    const QString program = rankProgram();
    QVERIFY2(!program.isEmpty(), qPrintable(mProgramError));
    // A short time-out keeps the test quick. It concerns only the finish: the run and the
    // gathering before it have to succeed as usual.
    qputenv("STRIX_MPI_FINALIZE_TIMEOUT_MS", "300");
    discardEnvCache();
    ProfiledJob job(2);
    job.sampler.setSamplesRecorded(2);
    job.sampler.setRankProgram(program, [](int rank) {
        return QStringList {QStringLiteral("50"), QString::number(rank), QStringLiteral("0"),
                            QStringLiteral("hang")};
    });
    QSignalSpy complete(job.system.get(), &ProfilerSystem::profilingComplete);
    QSignalSpy aborted(job.system.get(), &ProfilerSystem::finishAborted);
    job.start();
    QTRY_COMPARE_WITH_TIMEOUT(complete.size(), 1, 20000);
    job.system->gatherSamples();
    QTRY_COMPARE(job.dataReadyCount, 1);
    job.system->finish();
    // The ranks hang in their last step, so the 300 ms pass and the finish is given up once. That
    // no rank has ended shows that the signal came from the time-out and not from a finished job.
    QTRY_COMPARE(aborted.size(), 1);
    QVERIFY(job.sampler.endedRanks().isEmpty());
}

void TestProfilerSession::trafficLogOfARun_data()
{
    // The replaying program's own histogram setting, which must not matter.
    QTest::addColumn<QByteArray>("replaySetting");
    // A null array stands for a variable that is not set at all, which differs from one set to
    // "0". The test tells them apart with isNull().
    QTest::newRow("unset") << QByteArray();
    QTest::newRow("histograms on") << QByteArray("1");
    QTest::newRow("histograms off") << QByteArray("0");
}

void TestProfilerSession::trafficLogOfARun()
{
    QFETCH(QByteArray, replaySetting);
    const QString path = mDir.filePath(QStringLiteral("run.log"));
    // The data rows share this path in the class's directory, so the log of the previous row is
    // removed before a new one is written.
    QFile::remove(path);
    qputenv("STRIX_SAMPLER_ENABLE_HISTOGRAMS", "1");
    discardEnvCache();
    int liveSamples = 0;
    qint64 liveRuntime = 0;
    {
        // The job lives in an inner scope so that the session, the driver and the live profile are
        // gone before the replay. Only the sample count and the run time are carried over for
        // comparison.
        ProfiledJob job;
        job.sampler.setSamplesRecorded(4);
        job.sampler.setSpeTables(1, 10);
        job.sampler.setTrafficLog(path);
        QSignalSpy complete(job.system.get(), &ProfilerSystem::profilingComplete);
        job.start();
        QTRY_COMPARE(complete.size(), 1);
        job.system->gatherSamples();
        QTRY_COMPARE(job.dataReadyCount, 1);
        // Closed explicitly so that the log is completely written before it is opened for reading
        // below.
        job.sampler.closeTrafficLog();
        liveSamples = job.data->numSamples();
        liveRuntime = job.data->metric(QLatin1String(METRIC_RUNTIME_MS)).max().to_int64_t();
    }
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly | QIODevice::Text));
    const QString log = QString::fromUtf8(file.readAll());
    for (const char *name :
         {"lum_play", "lum_play_response", "lum_sampler_init", "lum_progress_response",
          "lum_sample_block_response", "lum_send_samples_response", "lum_metric_errors_response",
          "lum_send_external_metrics_response", "lum_send_thread_affinity_data_response",
          "lum_send_mpi_comm_matrix_data_response", "lum_send_position_metric_block_response",
          "lum_send_spe_tables_response", "lum_send_histogram", "lum_histogram_block_response",
          "lum_send_histograms_response"})
        QVERIFY2(log.contains(QStringLiteral("name=\"%1\"").arg(QLatin1String(name))), name);

    // The log replays into the profile of the run, histograms included,
    // whatever the replaying program's sampler settings.
    if (replaySetting.isNull())
        qunsetenv("STRIX_SAMPLER_ENABLE_HISTOGRAMS");
    else
        qputenv("STRIX_SAMPLER_ENABLE_HISTOGRAMS", replaySetting);
    discardEnvCache();
    int sessions = 0;
    QString error;
    // The caller owns the replayed profile. A null result means that the log could not be turned
    // into one, and the error text is then shown with the failed check.
    const std::unique_ptr<ProfilerData> replayed(
            ProfilerSystemLogLoader::createFromFile(path, &sessions, &error));
    QVERIFY2(replayed, qPrintable(error));
    QCOMPARE(sessions, 1);
    QCOMPARE(replayed->numSamples(), liveSamples);
    QCOMPARE(replayed->metric(QLatin1String(METRIC_RUNTIME_MS)).max().to_int64_t(), liveRuntime);
    // The run was recorded with histograms on, so each sample must have its "cpu" histogram even
    // in the row where the replaying side has them set to "0".
    for (const Sample &sample : samplesOf(*replayed))
        QVERIFY(sample.histogram().metricExists(QStringLiteral("cpu")));
    // Lets work still on the global pool end, for ten seconds at most, before the next row changes
    // the settings again.
    QThreadPool::globalInstance()->waitForDone(10000);
}

// Destroys the driver while its play command is pending. The session must drop the command, and
// the sampler's later answers must not reach the destroyed driver.
void TestProfilerSession::driverGoesDuringTheRun()
{
    ProfiledJob job;
    job.sampler.setFaults(ScriptedSampler::NeverEnds);
    job.start();
    QTRY_COMPARE(job.sampler.answered(), (QStringList {"init plugin", "lum_play"}));
    job.system.reset();
    // Its play command is withdrawn; the sampler still ends, and its answers
    // find neither the command nor a listener.
    QTRY_VERIFY(!job.fixture.session->hasBusy());
    // With the driver gone nobody else would stop the endless run, so the test sends the stop to
    // all ranks itself. The sampler's third answer, after the plugin and the play command, shows
    // that the session still works.
    Command stop(QStringLiteral("lum_stop"), QStringLiteral("profiler"), nullptr);
    stop.setTargetNodes(VProcess::getAllRanks());
    job.fixture.session->sendCommand(stop);
    QTRY_COMPARE(job.sampler.answered().size(), 3);
    QTRY_VERIFY(!job.fixture.session->hasBusy());
}

// The driver goes straight after the request, without the event loop running in between, so the
// answers arrive when there is nobody to take them. The session must still work through them to
// the end, and no profile may be handed over.
void TestProfilerSession::driverGoesDuringTheGathering()
{
    ProfiledJob job;
    QSignalSpy complete(job.system.get(), &ProfilerSystem::profilingComplete);
    job.start();
    QTRY_COMPARE(complete.size(), 1);
    job.system->gatherSamples();
    // The answers are on their way when the driver and its profile go.
    job.system.reset();
    QTRY_VERIFY(job.sampler.answered().contains(QStringLiteral("lum_metric_errors")));
    QTRY_VERIFY(!job.fixture.session->hasBusy());
    QCOMPARE(job.dataReadyCount, 0);
}

void TestProfilerSession::secondRunOnTheSession()
{
    ProfiledJob job;
    job.sampler.setSamplesRecorded(3);
    for (int run = 0; run < 2; ++run) {
        if (run > 0) {
            // The session's state machine makes a new driver for the next run.
            job.data.reset();
            // Set back for each run, so the wait below stands for exactly one new hand-over and is
            // not met by that of the run before.
            job.dataReadyCount = 0;
            job.remake();
        }
        // Made anew in each pass, because a spy watches one driver and remake() has replaced it.
        QSignalSpy complete(job.system.get(), &ProfilerSystem::profilingComplete);
        job.start();
        QTRY_COMPARE(complete.size(), 1);
        job.system->gatherSamples();
        QTRY_COMPARE(job.dataReadyCount, 1);
        QCOMPARE(job.data->numSamples(), 3);
        QVERIFY(job.reports.isEmpty());
    }
    // Both runs went through the same session and backend, and each sent its own play command. A
    // driver left over from the first run would have shown up as a further one.
    QCOMPARE(job.fixture.backend.sentNamed(QStringLiteral("lum_play")).size(), 2);
}

QTEST_GUILESS_MAIN(TestProfilerSession)
#include "tst_profilersession.moc"
