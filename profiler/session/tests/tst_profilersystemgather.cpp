/*
 * Drives a ProfilerSystem by hand: the tests play a finished run into it, answer its requests
 * themselves and check which commands, progress values, errors and profile come out. Fixture
 * records the outgoing signals in one event list, so a test can check order as well as content. A
 * test calls play() first, since other responses are refused before it, then feeds the sample
 * blocks, the closing count and the metric errors, which together end the sample pass. Histograms,
 * SPE tables or compiler remarks, where a run has them, hold back dataReady until they are done
 * too.
 */
#include "debugger/session/tests/sessionfixture.h"

#include "common/config/kivconfig.h"
#include "common/config/lumconfig.h"
#include "common/protocol/command.h"
#include "common/protocol/exception.h"
#include "common/protocol/initstartedresponse.h"
#include "profiler/affinity/threadaffinityresponse.h"
#include "profiler/responses/endofrunresponses.h"
#include "profiler/responses/histogramblockresponse.h"
#include "profiler/responses/lumresponsefactoryplugin.h"
#include "profiler/responses/positionmetrictableblockresponse.h"
#include "profiler/responses/profilerplayresponse.h"
#include "profiler/responses/sampleblockresponse.h"
#include "profiler/responses/selfprofilepoints.h"
#include "profiler/responses/sendmetricerrorsresponse.h"
#include "profiler/responses/sendmetricscollectedattheendresponse.h"
#include "profiler/responses/sendmpicommmatrixresponse.h"
#include "profiler/samples/samplesranges.h"
#include "profiler/session/profilersystem.h"
#include "testing/envsetting.h"
#include "testing/samplestext.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThreadPool>
#include <QtTest>

#include <functional>
#include <memory>

namespace {

// The driver with the play response's slot open to the test, as the log
// replay reaches it: a direct call, no action.
class Driver : public ProfilerSystem
{
public:
    using ProfilerSystem::processCompletePlayResponse;
    using ProfilerSystem::ProfilerSystem;
};

// A copy of one outgoing command, taken while sendCommand is being emitted, because the signal
// passes a reference that tests cannot count on afterwards.
struct Sent
{
    QString name;
    QVariantMap parameters;
    bool responseExpected = false;
    QString target;
};

// The driver of a run of four processes, what it sends and what it reports,
// and the events in the order they came ("send:<name>", "started:<a>,<b>",
// "progress:<n>", "stopped", "dataReady", "spe:<n>", "remarks:<n>").
struct Fixture
{
    // The connections are made in the body, when the recording members declared after the driver
    // exist. Each has the driver itself as context, so it ends with the driver.
    explicit Fixture(MpiCommMatrixType matrices = MpiCommMatrixType())
        : system(QStringLiteral("/bin/app"), QDateTime(), 4, 1, ProfilerSystem::Flags(),
                 ProfilerData::SharedSampler, ProfilerData::SharedWrapper, definitions, 0, 0, false,
                 false, false, QString(), CompactSet<int>(), false, QStringLiteral("login1"),
                 matrices)
    {
        QObject::connect(&system, &ProfilerSystem::sendCommand, &system, [this](Command &command) {
            sent.append({command.getName(), command.parameters(), command.isResponseExpected(),
                         command.getTarget()});
            // Only the name goes into the event list; the parameters are looked up in sent through
            // command().
            events << QStringLiteral("send:") + command.getName();
        });
        QObject::connect(&system, &ProfilerSystem::reportException, &system,
                         [this](Exception *exception) {
                             // The slot takes over the exception and frees it once the code and
                             // messages are copied out, so nothing else may hold on to the
                             // pointer.
                             std::unique_ptr<Exception> owned(exception);
                             codes << owned->getTraceAsNum();
                             // An exception with several messages becomes one entry, joined with
                             // '|', so codes and messages stay equally long and one index fits
                             // both.
                             messages << owned->getMessages().join(QLatin1Char('|'));
                         });
        QObject::connect(&system, &ProfilerSystem::gatherSamplesStarted, &system,
                         [this](int expected, int recorded) {
                             events << QStringLiteral("started:%1,%2").arg(expected).arg(recorded);
                         });
        QObject::connect(&system, &ProfilerSystem::gatherSamplesProgressChanged, &system,
                         [this](int progress) {
                             // Kept as plain numbers beside the events, so a test can compare or
                             // clear them without touching the order recorded in events.
                             progressValues << progress;
                             events << QStringLiteral("progress:%1").arg(progress);
                         });
        QObject::connect(&system, &ProfilerSystem::gatherSamplesStopped, &system,
                         [this] { events << QStringLiteral("stopped"); });
        QObject::connect(&system, &ProfilerSystem::gatherSpeTablesProgressChanged, &system,
                         [this](int percent) { events << QStringLiteral("spe:%1").arg(percent); });
        QObject::connect(&system, &ProfilerSystem::gatherSpeTablesStopped, &system,
                         [this] { events << QStringLiteral("speStopped"); });
        QObject::connect(
            &system, &ProfilerSystem::gatherOptimisationModelsProgressChanged, &system,
            [this](int percent) { events << QStringLiteral("remarks:%1").arg(percent); });
        // The counter is needed beside the pointer: a second hand-over of the same profile would
        // leave ready unchanged and go unnoticed.
        QObject::connect(&system, &ProfilerSystem::dataReady, &system, [this](ProfilerData *data) {
            ready = data;
            ++readyCount;
            events << QStringLiteral("dataReady");
        });
    }
    // The body runs before any member is destroyed, so the driver can still be asked which profile
    // it holds.
    ~Fixture()
    {
        // The profile is the receiver's once the sample pass is complete.
        if (ready && system.data() == ready)
            delete ready;
    }

    // The merged play response of a run that recorded the samples, with the
    // whole-run metrics given beside them.
    void play(int samples, const QMap<QString, qint64> &metrics = {},
              const QMap<QString, quint64> &matrixMaxima = {})
    {
        // The response lives on the stack and lasts for this one call. The 5000 set here comes
        // back as the duration in the sample request.
        ProfilerPlayResponse response;
        response.setSingleValueCustomMetric(0, QStringLiteral("num_samples"), samples);
        response.setSingleValueCustomMetric(0, QStringLiteral("runtime_ms"), 5000);
        // A metric the test leaves out stays absent rather than zero, which is how a run without a
        // count of SPE event lines is made.
        for (auto it = metrics.cbegin(); it != metrics.cend(); ++it)
            response.setSingleValueCustomMetric(0, it.key(), it.value());
        for (auto it = matrixMaxima.cbegin(); it != matrixMaxima.cend(); ++it)
            response.setMpiCommMatrixMaximum(it.key(), it.value());
        system.processCompletePlayResponse(nullptr, &response);
    }

    // Finds the first command of that name, or null if none was sent. The pointer leads into sent,
    // so use it before sent changes. To look at a repeated request, clear sent first, or the
    // earlier one is found again.
    const Sent *command(const QString &name) const
    {
        for (const Sent &one : sent) {
            if (one.name == name)
                return &one;
        }
        return nullptr;
    }

    // The caller keeps the response, on the stack or in a smart pointer, though the driver may
    // move samples out of a block on the way.
    void receive(Response &response) { system.responseReceived(&response); }

    // Blocks b of the layout, sample i holding the metric "cpu" with value i.
    void sampleBlocks(int first, int last, int blockSize, int total = -1)
    {
        // Both ends are included: blocks 0 to 95 of 5 samples are 96 blocks, or 480 samples.
        for (int b = first; b <= last; ++b) {
            SampleBlockResponse block(blockSize, b);
            for (int i = 0; i < blockSize; ++i) {
                // Samples are numbered over the whole run: block 3 of size 10 holds 30 to 39. As
                // the number is also the value of "cpu", a test can tell from the profile whether
                // a sample ended up in its place.
                const int index = b * blockSize + i;
                if (total >= 0 && index >= total)
                    break;
                block.addSample(newSample(index));
            }
            receive(block);
        }
    }

    static Sample *newSample(int index)
    {
        // release() leaves the caller with a raw pointer, to be passed on to a block.
        Sample *sample = SamplesText::sample({QStringLiteral("main>solve ac=1")}).release();
        sample->setMetric(QStringLiteral("cpu"), qint64(index));
        return sample;
    }

    void closeSamples(int count)
    {
        // The count is the total the driver has to wait for, not what has been sent so far, so
        // this may also come before the blocks it counts.
        SendSamplesResponse closing(0, count);
        receive(closing);
    }

    void metricErrors()
    {
        // An empty report, but it still has to come: the sample pass does not end without it.
        SendMetricErrorsResponse errors;
        receive(errors);
    }

    void histogramBlock(int number, int blockSize, int count)
    {
        // The histograms are empty, since the tests look only at which samples a block belongs to
        // and how it is counted.
        HistogramBlockResponse block(blockSize, number, 4);
        for (int i = 0; i < count; ++i)
            block.addHistogram(SampleHistogram());
        receive(block);
    }

    void speBlock(int number)
    {
        // Each block carries the same table whatever its number, so the finished profile has one
        // table name however many blocks came.
        PositionMetricTableBlockResponse block(QStringLiteral("spe_position_metric_tables"),
                                               PositionMetricTable(0, QStringLiteral("loads"),
                                                                   QStringLiteral("Loads"),
                                                                   QString(), QString()),
                                               number);
        receive(block);
    }

    void closeSpe()
    {
        // Has no count, unlike the closing response of the samples: the driver knows the last
        // block from its own request.
        SendSpeTablesResponse closing;
        receive(closing);
    }

    // Declared before system, because members are built in this order and the driver's constructor
    // is given it.
    MetricDefinitions definitions;
    Driver system;
    QList<Sent> sent;
    QList<int> codes;
    QStringList messages;
    QStringList events;
    QList<int> progressValues;
    ProfilerData *ready = nullptr;
    int readyCount = 0;
};

// The debug lines logged while the work runs.
QStringList debugLinesOf(const std::function<void()> &work)
{
    // A Qt message handler is a plain function pointer, so the lambda below cannot capture
    // anything. It reaches the list through this static instead.
    static QStringList *lines = nullptr;
    QStringList captured;
    lines = &captured;
    // While installed, this handler replaces the previous one altogether: debug lines are
    // collected and messages of other types are dropped.
    const QtMessageHandler previous = qInstallMessageHandler(
        [](QtMsgType type, const QMessageLogContext &, const QString &text) {
            if (type == QtDebugMsg && lines)
                lines->append(text);
        });
    work();
    // The old handler goes back first, so the capturing one is out of use before its list is let
    // go.
    qInstallMessageHandler(previous);
    lines = nullptr;
    return captured;
}

} // namespace

// Qt Test runs the private slots in the order of their declaration, and a slot ending in _data
// fills the rows for the test of the same name. The configuration is shared by all tests, while
// settings that only one test needs are local objects inside it.
class TestProfilerSystemGather : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();

    // Samples and histograms.
    void sampleRequestLayout_data();
    void sampleRequestLayout();
    void gatherRequestOrder_data();
    void gatherRequestOrder();
    void sampleBlocksAreCheckedInOrder();
    void completionWaitsForTheMetricErrors();
    void shortSampleCountNeverCompletes();
    void histogramsCountTwiceInTheProgress();
    void histogramBlockForSamplesNotHeldIsDropped_data();
    void histogramBlockForSamplesNotHeldIsDropped();
    void responsesBeforePlayAreRefused_data();
    void responsesBeforePlayAreRefused();
    void secondClosingResponsesOnlyWarn();
    void sampleBlockAfterCompletionIsKeptWithAWarning();
    void strayHistogramsCloseNothing();

    // The rest of the run's data.
    void speRequestLayout_data();
    void speRequestLayout();
    void speTablesWithoutEventLinesAskOneBlockPerTable();
    void speProgressAndCompletion();
    void speBlockBeyondTheLastIsReportedAndCompletes();
    void speBlockAfterCompletionHandsOverOnce();
    void speAnswersBeforeTheRequestCompleteNothing_data();
    void speAnswersBeforeTheRequestCompleteNothing();
    void matrixPeaks_data();
    void matrixPeaks();
    void launchEnvironmentIsSentMasked();
    void remarksProgressOverTheFileSet();
    void remarksOfNoSourceFileEndAtOnce();
    void selfProfileCells_data();
    void selfProfileCells();
    void selfProfileTableIsLogged();

private:
    // Declared first, so the directory is destroyed after the configuration whose paths lie in it.
    QTemporaryDir mConfigDir;
    std::unique_ptr<KIVConfig> mConfig;
    std::unique_ptr<EnvSetting> mSamples;
};

void TestProfilerSystemGather::initTestCase()
{
    LUMResponseFactoryPlugin::registerOnce();
    QVERIFY(mConfigDir.isValid());
    // Both configuration paths lie in a fresh temporary directory, which keeps the tests apart
    // from the settings of the user who runs them.
    mConfig = std::make_unique<KIVConfig>(mConfigDir.filePath(QStringLiteral("system")),
                                          mConfigDir.filePath(QStringLiteral("user")));
    // Room for every run of these tests: the play response decides.
    mSamples = std::make_unique<EnvSetting>("STRIX_SAMPLER_NUM_SAMPLES", "100000");
}

void TestProfilerSystemGather::init()
{
    // Runs before each test and each data row. The remark tests switch this on in the shared
    // configuration and do not switch it back, so without this line later tests would wait for a
    // remark pass.
    mConfig->getLUMConfig()->setEmbedCompilerRemarks(false);
}

void TestProfilerSystemGather::cleanupTestCase()
{
    // Work still in the thread pool gets up to 10000 ms to end before the configuration it may
    // read is destroyed.
    QThreadPool::globalInstance()->waitForDone(10000);
    mSamples.reset();
    mConfig.reset();
}

void TestProfilerSystemGather::sampleRequestLayout_data()
{
    QTest::addColumn<int>("samples");
    QTest::addColumn<int>("blockSize");
    QTest::addColumn<int>("blocks");

    // The rows follow ceil(samples / 100) for the block size, but at least 1, and ceil(samples /
    // blockSize) for the number of blocks. So 1050 samples give blocks of 11; 95 full blocks hold
    // 1045, and a 96th takes the last 5. Without samples the size stays 1 and there are no blocks.
    QTest::newRow("none") << 0 << 1 << 0;
    QTest::newRow("99") << 99 << 1 << 99;
    QTest::newRow("100") << 100 << 1 << 100;
    QTest::newRow("101") << 101 << 2 << 51;
    QTest::newRow("150") << 150 << 2 << 75;
    QTest::newRow("1000") << 1000 << 10 << 100;
    QTest::newRow("1050") << 1050 << 11 << 96;
}

void TestProfilerSystemGather::sampleRequestLayout()
{
    QFETCH(int, samples);
    QFETCH(int, blockSize);
    QFETCH(int, blocks);

    Fixture fixture;
    fixture.play(samples);
    // Only the request is looked at here. No answer is fed, so the pass stays open.
    fixture.system.gatherSamples();
    const Sent *request = fixture.command(QStringLiteral("lum_send_samples"));
    QVERIFY(request);
    QCOMPARE(request->target, QStringLiteral("profiler"));
    QVERIFY(request->responseExpected);
    QCOMPARE(request->parameters.value(QStringLiteral("blockSize")), QVariant(blockSize));
    QCOMPARE(request->parameters.value(QStringLiteral("numBlocks")), QVariant(blocks));
    QCOMPARE(request->parameters.value(QStringLiteral("numSamples")), QVariant(samples));
    QCOMPARE(request->parameters.value(QStringLiteral("duration")), QVariant(qint64(5000)));
    QCOMPARE(request->parameters.value(QStringLiteral("collectHistograms")), QVariant(false));
}

void TestProfilerSystemGather::gatherRequestOrder_data()
{
    QTest::addColumn<QString>("matrices");
    QTest::addColumn<QStringList>("events");

    const QString affinity = QStringLiteral("send:lum_send_thread_affinity_data");
    // The started signal comes between the sample request and the metric errors request. Its first
    // number is what the progress will count up to, the second the samples recorded; without
    // histograms the two are equal.
    QTest::newRow("no matrices") << QString()
                                 << QStringList {"send:lum_send_external_metrics", affinity,
                                                 "send:lum_send_samples", "started:20,20",
                                                 "send:lum_metric_errors"};
    // The matrix request appears only if the run was given a matrix type, and it goes out ahead of
    // the sample request.
    QTest::newRow("bytes matrix") << QStringLiteral("bytes")
                                  << QStringList {"send:lum_send_external_metrics",
                                                  affinity,
                                                  "send:lum_send_mpi_comm_matrix_data",
                                                  "send:lum_send_samples",
                                                  "started:20,20",
                                                  "send:lum_metric_errors"};
}

void TestProfilerSystemGather::gatherRequestOrder()
{
    QFETCH(QString, matrices);
    QFETCH(QStringList, events);

    Fixture fixture(MpiCommMatrixType::fromString(matrices));
    fixture.play(20);
    fixture.system.gatherSamples();
    QCOMPARE(fixture.events, events);
    // The event list holds names only, so the target and the wish for an answer are checked here
    // for every command sent.
    for (const Sent &one : qAsConst(fixture.sent)) {
        QVERIFY2(one.responseExpected, qPrintable(one.name));
        QCOMPARE(one.target, QStringLiteral("profiler"));
    }
    // command() could return null, but the comparison of the events above has already ended the
    // test if either command is missing.
    QVERIFY(fixture.command(QStringLiteral("lum_send_external_metrics"))->parameters.isEmpty());
    QVERIFY(fixture.command(QStringLiteral("lum_metric_errors"))->parameters.isEmpty());
}

void TestProfilerSystemGather::sampleBlocksAreCheckedInOrder()
{
    Fixture fixture;
    fixture.play(1000);
    fixture.system.gatherSamples();
    // Any first block is taken.
    fixture.sampleBlocks(3, 3, 10);
    // Progress counts samples and not blocks: one block of ten gives 10.
    QCOMPARE(fixture.progressValues, QList<int> {10});
    QVERIFY(fixture.codes.isEmpty());

    fixture.sampleBlocks(3, 3, 10);
    QCOMPARE(fixture.codes, QList<int> {22001});
    QCOMPARE(fixture.messages.last(),
             QStringLiteral("Received two SampleBlockResponses with blockIndex 3"));

    // Block 5 is measured against the last block taken, which is still 3 after the refused
    // duplicate.
    fixture.sampleBlocks(5, 5, 10);
    QCOMPARE(fixture.codes, (QList<int> {22001, 22001}));
    QCOMPARE(fixture.messages.last(),
             QStringLiteral("Unexpected SampleBlockResponses order. Last received was #3. "
                            "Expected #4, received #5."));
    // Refused blocks add nothing.
    QCOMPARE(fixture.progressValues, QList<int> {10});
    // The refused #5 did not move the sequence on either, so #4 is the block due next and brings
    // the count to 20.
    fixture.sampleBlocks(4, 4, 10);
    QCOMPARE(fixture.progressValues, (QList<int> {10, 20}));
}

void TestProfilerSystemGather::completionWaitsForTheMetricErrors()
{
    Fixture fixture;
    fixture.play(4);
    fixture.system.gatherSamples();
    // Built by hand instead of through sampleBlocks(), so that the test still has the block to
    // look into after the driver has had it.
    SampleBlockResponse first(1, 0);
    Sample *sample = Fixture::newSample(0);
    first.addSample(sample);
    fixture.receive(first);
    // The list took the block's sample itself.
    QCOMPARE(first.sampleCount(), 0);
    fixture.sampleBlocks(1, 3, 1);
    fixture.closeSamples(4);
    QVERIFY(!fixture.events.contains(QStringLiteral("stopped")));
    QVERIFY(!fixture.system.data());

    // All four samples and the closing count are in, so this report is the one answer outstanding.
    // The profile is built and both signals are emitted before the call returns.
    fixture.metricErrors();
    QCOMPARE(fixture.events.mid(fixture.events.size() - 2), (QStringList {"stopped", "dataReady"}));
    QCOMPARE(fixture.readyCount, 1);
    QVERIFY(fixture.ready);
    QCOMPARE(fixture.system.data(), fixture.ready);
    QCOMPARE(fixture.ready->numSamples(), 4);
    // Sample 0 carries 0 and sample 3 carries 3, so these two lines fail if the samples lose their
    // order on the way into the profile.
    QCOMPARE(fixture.ready->getMetricAt(QStringLiteral("cpu"), 0).max().to_int(), 0);
    QCOMPARE(fixture.ready->getMetricAt(QStringLiteral("cpu"), 3).max().to_int(), 3);
    QVERIFY(fixture.codes.isEmpty());
}

void TestProfilerSystemGather::shortSampleCountNeverCompletes()
{
    Fixture fixture;
    fixture.play(500);
    fixture.system.gatherSamples();
    QCOMPARE(fixture.command(QStringLiteral("lum_send_samples"))
                 ->parameters.value(QStringLiteral("blockSize")),
             QVariant(5));
    // 96 blocks of 5 make 480 samples, while the closing response promises 500. The driver then
    // goes on waiting: it neither completes nor reports an error, and there is no profile.
    fixture.sampleBlocks(0, 95, 5);
    fixture.closeSamples(500);
    fixture.metricErrors();
    QCOMPARE(fixture.progressValues.last(), 480);
    QVERIFY(!fixture.events.contains(QStringLiteral("stopped")));
    QCOMPARE(fixture.readyCount, 0);
    QVERIFY(!fixture.system.data());
    QVERIFY(fixture.codes.isEmpty());
}

void TestProfilerSystemGather::histogramsCountTwiceInTheProgress()
{
    EnvSetting histograms("STRIX_SAMPLER_ENABLE_HISTOGRAMS", "1");
    Fixture fixture;
    fixture.play(1000);
    fixture.system.gatherSamples();
    // 1000 samples and as many histograms: the expected total is doubled, the recorded count is
    // not.
    QVERIFY(fixture.events.contains(QStringLiteral("started:2000,1000")));
    QCOMPARE(fixture.command(QStringLiteral("lum_send_samples"))
                 ->parameters.value(QStringLiteral("collectHistograms")),
             QVariant(true));
    fixture.sampleBlocks(0, 99, 10);
    fixture.closeSamples(1000);
    // Every sample and the closing count are in, yet the histograms are not asked for until the
    // metric errors have come.
    QVERIFY(!fixture.command(QStringLiteral("lum_send_histogram")));
    fixture.metricErrors();

    // Asked once every sample is held, with every sample's ranges.
    const Sent *request = fixture.command(QStringLiteral("lum_send_histogram"));
    QVERIFY(request);
    QVERIFY(request->responseExpected);
    QCOMPARE(request->parameters.value(QStringLiteral("blockSize")), QVariant(10));
    QCOMPARE(request->parameters.value(QStringLiteral("numBlocks")), QVariant(100));
    QCOMPARE(request->parameters.value(QStringLiteral("numBins")),
             QVariant(Sample::requestedNumberOfHistogramBins()));
    bool ok = false;
    // The ranges travel as text. Decoding them shows that they cover all 1000 samples and that
    // each range belongs to its own sample: the one at 737 has its maximum at 737.
    const SamplesRanges ranges = SamplesRanges::fromBase64(
        request->parameters.value(QStringLiteral("ranges")).toString(), &ok);
    QVERIFY(ok);
    QCOMPARE(ranges.numSamples(), 1000);
    QCOMPARE(ranges.min(0, QStringLiteral("cpu")).to_int(), 0);
    QCOMPARE(ranges.max(737, QStringLiteral("cpu")).to_int(), 737);
    QVERIFY(!fixture.events.contains(QStringLiteral("stopped")));

    for (int b = 0; b < 100; ++b)
        fixture.histogramBlock(b, 10, 10);
    // One progress value comes per block. The 100 sample blocks end at 1000, the first histogram
    // block of ten makes 1010 and the last one 2000.
    QCOMPARE(fixture.progressValues.size(), 200);
    QCOMPARE(fixture.progressValues.at(99), 1000);
    QCOMPARE(fixture.progressValues.at(100), 1010);
    QCOMPARE(fixture.progressValues.last(), 2000);
    // A full count is not enough. The histogram pass, like the sample pass, also waits for its
    // closing response.
    QCOMPARE(fixture.readyCount, 0);
    SendHistogramsResponse closing;
    fixture.receive(closing);
    QCOMPARE(fixture.events.mid(fixture.events.size() - 2), (QStringList {"stopped", "dataReady"}));
    QCOMPARE(fixture.ready->numSamples(), 1000);
    QVERIFY(fixture.codes.isEmpty());
}

void TestProfilerSystemGather::histogramBlockForSamplesNotHeldIsDropped_data()
{
    QTest::addColumn<bool>("played");
    QTest::addColumn<int>("block");
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("message");

    QTest::newRow("before the list exists")
        << false << 0 << 2 << "HistogramBlockResponse received before ProfilerPlayResponse";
    // A block begins at its number times its size. With size 2, block #2 begins at sample 4, while
    // the four samples held are 0 to 3.
    QTest::newRow("past the samples held")
        << true << 2 << 2
        << "HistogramBlockResponse #2 is for samples 4 to 5, but 4 samples are held";
    // With size 3, block #1 covers samples 3 to 5. Sample 3 is held, but 4 and 5 are not, so the
    // whole block is refused instead of being taken in part.
    QTest::newRow("reaching past the samples held")
        << true << 1 << 3
        << "HistogramBlockResponse #1 is for samples 3 to 5, but 4 samples are held";
}

void TestProfilerSystemGather::histogramBlockForSamplesNotHeldIsDropped()
{
    QFETCH(bool, played);
    QFETCH(int, block);
    QFETCH(int, count);
    QFETCH(QString, message);

    EnvSetting histogramsOn("STRIX_SAMPLER_ENABLE_HISTOGRAMS", "1");
    Fixture fixture;
    if (played) {
        fixture.play(4);
        fixture.system.gatherSamples();
        fixture.sampleBlocks(0, 3, 1);
        // Forgets the progress of the four sample blocks, so that the check for no progress sees
        // the histogram block alone.
        fixture.progressValues.clear();
    }
    // The size decides where the block begins: block 1 needs 3 to start at the last sample held,
    // and the other rows use 2.
    HistogramBlockResponse histograms(block == 1 ? 3 : 2, block, 4);
    for (int i = 0; i < count; ++i)
        histograms.addHistogram(SampleHistogram());
    fixture.receive(histograms);
    QCOMPARE(fixture.codes, QList<int> {22001});
    QCOMPARE(fixture.messages.first(), message);
    QVERIFY(fixture.progressValues.isEmpty());
    if (played) {
        // Not taken: the block of that number is still welcome.
        HistogramBlockResponse first(2, 0, 4);
        first.addHistogram(SampleHistogram());
        first.addHistogram(SampleHistogram());
        fixture.receive(first);
        // The four samples held and these two histograms make 6. The refused block left no trace
        // in the count or in the block order.
        QCOMPARE(fixture.progressValues, QList<int> {6});
    }
}

void TestProfilerSystemGather::responsesBeforePlayAreRefused_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("message");

    // Each name here must also be a key in the table of the test below: a missing key would yield
    // an empty std::function, and calling that throws.
    const char *classes[] = {"SampleBlockResponse",
                             "SendSamplesResponse",
                             "SendMetricErrorsResponse",
                             "SendHistogramsResponse",
                             "SendMetricsCollectedAtTheEndResponse",
                             "ThreadAffinityResponse",
                             "SendMpiCommMatrixResponse",
                             "PositionMetricTableBlockResponse",
                             "SendSpeTablesResponse"};
    for (const char *name : classes) {
        QTest::newRow(name) << QString::fromLatin1(name)
                            << QStringLiteral("%1 received before ProfilerPlayResponse").arg(name);
    }
}

void TestProfilerSystemGather::responsesBeforePlayAreRefused()
{
    QFETCH(QString, kind);
    QFETCH(QString, message);

    // A table of factories and not of finished objects, so that a row builds just the response it
    // is about.
    const QMap<QString, std::function<Response *()>> make {
        {"SampleBlockResponse",
         [] {
             auto *block = new SampleBlockResponse(1, 0);
             block->addSample(Fixture::newSample(0));
             return block;
         }},
        {"SendSamplesResponse", [] { return new SendSamplesResponse(0, 3); }},
        {"SendMetricErrorsResponse", [] { return new SendMetricErrorsResponse; }},
        {"SendHistogramsResponse", [] { return new SendHistogramsResponse; }},
        {"SendMetricsCollectedAtTheEndResponse",
         [] { return new SendMetricsCollectedAtTheEndResponse; }},
        {"ThreadAffinityResponse", [] { return new ThreadAffinityResponse; }},
        {"SendMpiCommMatrixResponse", [] { return new SendMpiCommMatrixResponse; }},
        {"PositionMetricTableBlockResponse", [] { return new PositionMetricTableBlockResponse; }},
        {"SendSpeTablesResponse", [] { return new SendSpeTablesResponse; }},
    };
    Fixture fixture;
    // The test owns the response and frees it at the end, refused or not, together with the sample
    // in a sample block.
    std::unique_ptr<Response> response(make.value(kind)());
    fixture.receive(*response);
    QCOMPARE(fixture.codes, QList<int> {22001});
    QCOMPARE(fixture.messages, QStringList {message});
    QCOMPARE(fixture.readyCount, 0);
}

void TestProfilerSystemGather::secondClosingResponsesOnlyWarn()
{
    EnvSetting histograms("STRIX_SAMPLER_ENABLE_HISTOGRAMS", "1");
    Fixture fixture;
    fixture.play(2);
    fixture.system.gatherSamples();
    // The closing response is accepted before any block has come; the driver remembers its count
    // and goes on waiting.
    fixture.closeSamples(2);
    // Qt Test fails a test when an announced message does not appear, so this checks the warning
    // as well as keeping it out of the output. It has to stand before the call that warns.
    QTest::ignoreMessage(QtWarningMsg,
                         "Multiple SendSamplesResponse messages received: this suggests "
                         "inefficiency and should be reported to Tavrel support, but can "
                         "otherwise be ignored.");
    // The first count stands: two samples complete the pass.
    fixture.closeSamples(3);
    fixture.metricErrors();
    // These two samples are the last thing missing. The histogram request that follows shows that
    // the pass ended at 2; had the later count of 3 replaced it, a sample would still be awaited.
    fixture.sampleBlocks(0, 1, 1);
    QVERIFY(fixture.command(QStringLiteral("lum_send_histogram")));

    // The histogram pass also takes its closing response ahead of its blocks, so it is the second
    // histogram below that completes it.
    SendHistogramsResponse closing;
    fixture.receive(closing);
    QTest::ignoreMessage(QtWarningMsg,
                         "Multiple SendHistogramsResponse messages received: this suggests "
                         "inefficiency and should be reported to Tavrel support, but can "
                         "otherwise be ignored.");
    fixture.receive(closing);
    QCOMPARE(fixture.readyCount, 0);
    fixture.histogramBlock(0, 1, 1);
    fixture.histogramBlock(1, 1, 1);
    QCOMPARE(fixture.readyCount, 1);
    QVERIFY(fixture.codes.isEmpty());
}

void TestProfilerSystemGather::sampleBlockAfterCompletionIsKeptWithAWarning()
{
    Fixture fixture;
    fixture.play(1);
    fixture.system.gatherSamples();
    fixture.sampleBlocks(0, 0, 1);
    fixture.closeSamples(1);
    fixture.metricErrors();
    QCOMPARE(fixture.readyCount, 1);
    // Read before the late block and again after it, to show that a profile already handed over
    // does not grow.
    QCOMPARE(fixture.ready->numSamples(), 1);
    QTest::ignoreMessage(QtWarningMsg,
                         "Unexpected SampleBlockResponse received after gathering deemed complete");
    // Completion has moved the first sample out of the driver's list and into the profile. The
    // late one is therefore counted from zero and reports 1, not 2.
    fixture.sampleBlocks(1, 1, 1);
    // Taken into the list, which now holds as many as were expected: the
    // profile is still handed over once, with the samples it had.
    QCOMPARE(fixture.progressValues, (QList<int> {1, 1}));
    QCOMPARE(fixture.readyCount, 1);
    QCOMPARE(fixture.events.count(QStringLiteral("stopped")), 1);
    QCOMPARE(fixture.ready->numSamples(), 1);
    QVERIFY(fixture.codes.isEmpty());
}

void TestProfilerSystemGather::strayHistogramsCloseNothing()
{
    // Without histograms the sample pass alone hands the profile over.
    Fixture fixture;
    fixture.play(0);
    fixture.system.gatherSamples();
    // No block will come for an empty run: a closing count of 0 and the error report are enough to
    // end the pass.
    fixture.closeSamples(0);
    fixture.metricErrors();
    QCOMPARE(fixture.readyCount, 1);
    SendHistogramsResponse closing;
    fixture.receive(closing);
    QCOMPARE(fixture.readyCount, 1);
    QCOMPARE(fixture.events.count(QStringLiteral("stopped")), 1);
    QVERIFY(!fixture.command(QStringLiteral("lum_send_histogram")));
}

void TestProfilerSystemGather::speRequestLayout_data()
{
    QTest::addColumn<int>("tables");
    QTest::addColumn<int>("lines");
    QTest::addColumn<int>("blocksPerTable");
    QTest::addColumn<int>("lastBlock");

    // The rows fit blocks of 1000 lines shared among the tables. One table with 2500 lines needs 3
    // blocks; with 4 tables a block has room for 250 lines of each, so 100 lines need 1. Blocks
    // are numbered from 0 across all tables, so the last is tables times blocks per table, less 1.
    QTest::newRow("1 table, 2500 lines") << 1 << 2500 << 3 << 2;
    QTest::newRow("4 tables, 100 lines") << 4 << 100 << 1 << 3;
    // Without lines there is still one block for each table, never zero, so the pass has a last
    // block to wait for.
    QTest::newRow("no lines") << 2 << 0 << 1 << 1;
    QTest::newRow("1000 tables") << 1000 << 3 << 3 << 2999;
    // Past 1000 tables a block still holds a line of each.
    QTest::newRow("2000 tables") << 2000 << 3 << 3 << 5999;
}

void TestProfilerSystemGather::speRequestLayout()
{
    QFETCH(int, tables);
    QFETCH(int, lines);
    QFETCH(int, blocksPerTable);
    QFETCH(int, lastBlock);

    Fixture fixture;
    fixture.play(0,
                 {{QStringLiteral("num_spe_tables"), tables},
                  {QStringLiteral("num_spe_event_lines"), lines}});
    // The spy has to be in place here, because the SPE pass starts inside metricErrors() below.
    QSignalSpy started(&fixture.system, &ProfilerSystem::gatherSpeTablesStarted);
    // The sample pass hands over to the SPE pass.
    fixture.closeSamples(0);
    fixture.metricErrors();
    const Sent *request = fixture.command(QStringLiteral("lum_send_spe_tables"));
    QVERIFY(request);
    QVERIFY(request->responseExpected);
    QCOMPARE(request->parameters.value(QStringLiteral("numBlocksPerTable")),
             QVariant(blocksPerTable));
    QCOMPARE(request->parameters.value(QStringLiteral("numTables")), QVariant(tables));
    QCOMPARE(started.size(), 1);
    // The started signal carries the number of event lines, not the number of blocks.
    QCOMPARE(started.first().first().toInt(), lines);

    // The last block asked for completes the pass.
    fixture.speBlock(lastBlock);
    // None of the earlier blocks was sent. The driver goes by the number of the last block
    // received and not by how many came, so this one and the closing response are enough.
    fixture.closeSpe();
    QCOMPARE(fixture.events.count(QStringLiteral("speStopped")), 1);
    QCOMPARE(fixture.events.last(), QStringLiteral("dataReady"));
    QVERIFY(fixture.codes.isEmpty());
}

void TestProfilerSystemGather::speTablesWithoutEventLinesAskOneBlockPerTable()
{
    Fixture fixture;
    // The run has two tables but no metric for the number of event lines. The request treats that
    // like a count of 0 and asks for one block per table.
    fixture.play(0, {{QStringLiteral("num_spe_tables"), 2}});
    fixture.system.gatherSamples();
    fixture.closeSamples(0);
    fixture.metricErrors();
    // The sample pass hands over to the SPE pass.
    const Sent *request = fixture.command(QStringLiteral("lum_send_spe_tables"));
    QVERIFY(request);
    QCOMPARE(request->parameters.value(QStringLiteral("numBlocksPerTable")), QVariant(1));
    QCOMPARE(request->parameters.value(QStringLiteral("numTables")), QVariant(2));
    // The profile exists from the end of the sample pass, as the next lines rely on, but dataReady
    // waits for the tables.
    QCOMPARE(fixture.readyCount, 0);

    // The profile reports the metric it lacks, and the pass still runs.
    ProfilerData *data = fixture.system.data();
    QVERIFY(data);
    QList<int> profileCodes;
    connect(data, &ProfilerData::reportException, this,
            [&profileCodes](Exception *exception) { profileCodes << exception->getTraceAsNum(); });
    // The first request went out inside metricErrors(), before the test could connect to the
    // profile. Asking a second time lets it see the report about the lacking metric, and clearing
    // sent makes command() find this request instead of the first.
    fixture.sent.clear();
    fixture.system.gatherSpeTables();
    QCOMPARE(profileCodes, QList<int> {22002});
    QCOMPARE(fixture.command(QStringLiteral("lum_send_spe_tables"))
                 ->parameters.value(QStringLiteral("numBlocksPerTable")),
             QVariant(1));
    fixture.speBlock(0);
    fixture.speBlock(1);
    fixture.closeSpe();
    QCOMPARE(fixture.readyCount, 1);
    // The lacking metric was reported through the profile's signal and not the driver's, so the
    // driver's list stays empty.
    QVERIFY(fixture.codes.isEmpty());
}

void TestProfilerSystemGather::speProgressAndCompletion()
{
    Fixture fixture;
    fixture.play(
        0, {{QStringLiteral("num_spe_tables"), 1}, {QStringLiteral("num_spe_event_lines"), 2500}});
    fixture.system.gatherSamples();
    fixture.closeSamples(0);
    fixture.metricErrors();
    QVERIFY(fixture.command(QStringLiteral("lum_send_spe_tables")));
    // Drops the requests and signals of the sample pass, so the lists compared below hold the SPE
    // pass alone.
    fixture.events.clear();
    fixture.speBlock(0);
    fixture.speBlock(1);
    fixture.closeSpe();
    // The percentage is cut and not rounded: 1 block of 3 gives 33, and 2 of 3 give 66. The
    // closing response ends nothing while block 2 is outstanding.
    QCOMPARE(fixture.events, (QStringList {"spe:33", "spe:66"}));
    fixture.speBlock(2);
    QCOMPARE(fixture.events,
             (QStringList {"spe:33", "spe:66", "spe:100", "speStopped", "dataReady"}));
    QCOMPARE(fixture.ready->getSpePositionMetricTables().tableNames(),
             QSet<QString> {QStringLiteral("loads")});
    QVERIFY(fixture.codes.isEmpty());
}

void TestProfilerSystemGather::speBlockBeyondTheLastIsReportedAndCompletes()
{
    Fixture fixture;
    fixture.play(
        0, {{QStringLiteral("num_spe_tables"), 1}, {QStringLiteral("num_spe_event_lines"), 2500}});
    fixture.closeSamples(0);
    fixture.metricErrors();
    for (int b = 0; b <= 3; ++b)
        fixture.speBlock(b);
    // The surplus block is not refused on arrival. Its number is compared with the last expected
    // one when the closing response lets the pass end, and the pass then completes in spite of the
    // error.
    QVERIFY(fixture.codes.isEmpty());
    fixture.closeSpe();
    QCOMPARE(fixture.codes, QList<int> {22001});
    QCOMPARE(fixture.messages.first(),
             QStringLiteral("Received SPE table / PositionMetricTableBlockResponse with id (3) "
                            "greater than the last expected block (2)"));
    QCOMPARE(fixture.events.count(QStringLiteral("speStopped")), 1);
    QCOMPARE(fixture.events.last(), QStringLiteral("dataReady"));
}

void TestProfilerSystemGather::speBlockAfterCompletionHandsOverOnce()
{
    Fixture fixture;
    fixture.play(
        0, {{QStringLiteral("num_spe_tables"), 1}, {QStringLiteral("num_spe_event_lines"), 10}});
    fixture.system.gatherSamples();
    fixture.closeSamples(0);
    fixture.metricErrors();
    fixture.speBlock(0);
    fixture.closeSpe();
    QCOMPARE(fixture.readyCount, 1);
    QTest::ignoreMessage(QtWarningMsg,
                         "Unexpected PositionMetricTableBlockResponse received "
                         "after gathering deemed complete;");
    // Ten lines in one table make a single block, so block 0 and the closing response have already
    // ended the pass. A late block brings a warning, not an exception, and no second hand-over.
    fixture.speBlock(1);
    QCOMPARE(fixture.readyCount, 1);
    QCOMPARE(fixture.events.count(QStringLiteral("speStopped")), 1);
    QVERIFY(fixture.codes.isEmpty());
}

void TestProfilerSystemGather::speAnswersBeforeTheRequestCompleteNothing_data()
{
    QTest::addColumn<int>("tables");
    // Both rows begin with the same two refusals; they differ in what the end of the sample pass
    // does next.
    QTest::newRow("no SPE tables") << 0;
    QTest::newRow("SPE tables to come") << 1;
}

void TestProfilerSystemGather::speAnswersBeforeTheRequestCompleteNothing()
{
    QFETCH(int, tables);
    Fixture fixture;
    fixture.play(
        0, {{QStringLiteral("num_spe_tables"), tables}, {QStringLiteral("num_spe_event_lines"), 10}});
    // Neither answer was asked for: both are refused, and the sample pass
    // still to come keeps the profile.
    fixture.speBlock(0);
    fixture.closeSpe();
    QCOMPARE(fixture.codes, (QList<int> {22001, 22001}));
    QCOMPARE(fixture.messages,
             (QStringList {"PositionMetricTableBlockResponse received before lum_send_spe_tables",
                           "SendSpeTablesResponse received before lum_send_spe_tables"}));
    QCOMPARE(fixture.readyCount, 0);
    QCOMPARE(fixture.events.count(QStringLiteral("speStopped")), 0);

    fixture.closeSamples(0);
    fixture.metricErrors();
    // The request goes out if the run has tables and not otherwise, whatever answers came too
    // early.
    QCOMPARE(fixture.command(QStringLiteral("lum_send_spe_tables")) != nullptr, tables > 0);
    if (tables > 0) {
        QCOMPARE(fixture.readyCount, 0);
        // The pass asked for numbers its blocks from 0.
        fixture.speBlock(0);
        fixture.closeSpe();
    }
    // Without tables the metric errors alone brought the profile out; with one table it took the
    // SPE answers as well.
    QCOMPARE(fixture.readyCount, 1);
    QCOMPARE(fixture.ready, fixture.system.data());
    QCOMPARE(fixture.events.count(QStringLiteral("speStopped")), tables > 0 ? 1 : 0);
    // Still just the two early refusals. Block 0 was sent twice, but the refused one was not
    // remembered, so the second is no duplicate.
    QCOMPARE(fixture.codes.size(), 2);
}

void TestProfilerSystemGather::matrixPeaks_data()
{
    QTest::addColumn<QByteArray>("setting"); // KIV_MPI_MATRIX_PEAK_BYTES; null: unset
    QTest::addColumn<QVariant>("bytes");

    // The play response gives 777 as the largest byte count. A number in the setting takes its
    // place, and a word such as "lots" gives 0 instead of falling back to 777.
    QTest::newRow("unset") << QByteArray() << QVariant::fromValue<quint64>(777);
    QTest::newRow("4096") << QByteArray("4096") << QVariant::fromValue<quint64>(4096);
    QTest::newRow("letters") << QByteArray("lots") << QVariant::fromValue<quint64>(0);
    QTest::newRow("empty") << QByteArray("") << QVariant::fromValue<quint64>(0);
}

void TestProfilerSystemGather::matrixPeaks()
{
    QFETCH(QByteArray, setting);
    QFETCH(QVariant, bytes);

    EnvSetting peak("KIV_MPI_MATRIX_PEAK_BYTES", setting);
    Fixture fixture(MpiCommMatrixType::fromString(QStringLiteral("calls,bytes")));
    fixture.play(
        0, {},
        {{QStringLiteral("mpi_comm_bytes"), 777}, {QStringLiteral("mpi_comm_num_calls"), 12}});
    fixture.system.gatherSamples();
    const Sent *request = fixture.command(QStringLiteral("lum_send_mpi_comm_matrix_data"));
    QVERIFY(request);
    QVERIFY(request->responseExpected);
    // A QVariantMap lists its keys sorted, so bytes comes before calls even though the matrix type
    // names calls first.
    QCOMPARE(request->parameters.keys(), (QStringList {"mpi_comm_bytes", "mpi_comm_num_calls"}));
    QCOMPARE(request->parameters.value(QStringLiteral("mpi_comm_bytes")), bytes);
    // The setting touches the bytes matrix only: the calls keep the 12 from the play response.
    QCOMPARE(request->parameters.value(QStringLiteral("mpi_comm_num_calls")),
             QVariant::fromValue<quint64>(12));
}

void TestProfilerSystemGather::launchEnvironmentIsSentMasked()
{
    EnvSetting versions("IGNORE_VERSION_MISMATCH", "1");
    SessionFixture session(2);
    // Masking goes by the name and not by the value: names with TOKEN, PASSWORD, KEY or
    // CREDENTIALS are expected to lose their values. That catches I_MPI_THREAD_ID_KEY as well,
    // whose value the profile still has to keep.
    const QStringList environment {
        QStringLiteral("OMP_NUM_THREADS=4"),    QStringLiteral("API_TOKEN=abc123"),
        QStringLiteral("DB_PASSWORD=hunter2"),  QStringLiteral("I_MPI_THREAD_ID_KEY=7"),
        QStringLiteral("GOOGLE_CREDENTIALS=x"), QStringLiteral("PATH=/bin")};
    InitStartedResponse started;
    started.setStarterLaunchEnvironment(environment);
    // The check on the next line polls, because the session may take the message in only once the
    // event loop runs.
    session.backend.injectNow(started.toString());
    QTRY_COMPARE(session.session->actualStarterLaunchEnvironment(), environment);

    // Built after the session, and so destroyed before the session it joins.
    Fixture fixture;
    fixture.system.joinSession(session.session.get());
    fixture.play(0);
    fixture.system.gatherSamples();
    const Sent *request = fixture.command(QStringLiteral("lum_send_thread_affinity_data"));
    QVERIFY(request);
    QVERIFY(request->responseExpected);
    QCOMPARE(request->parameters.value(QStringLiteral("launchEnvironment")).toStringList(),
             (QStringList {"OMP_NUM_THREADS=4", "API_TOKEN=***", "DB_PASSWORD=***",
                           "I_MPI_THREAD_ID_KEY=***", "GOOGLE_CREDENTIALS=***", "PATH=/bin"}));

    // The profile's own affinity data keeps the values the advice reads.
    ThreadAffinityResponse answer;
    // An answer with nothing in it: the variables found below come from the launch environment of
    // the joined session, not from this response.
    fixture.receive(answer);
    fixture.closeSamples(0);
    fixture.metricErrors();
    QVERIFY(fixture.ready);
    // The profile keeps OMP variables apart from the others. The test joins both maps, so it does
    // not depend on which of them a variable was sorted into.
    QMap<QString, QString> kept = fixture.ready->threadAffinityData().launcherOmpEnvVars();
    const QMap<QString, QString> other = fixture.ready->threadAffinityData().launcherOtherEnvVars();
    for (auto it = other.cbegin(); it != other.cend(); ++it)
        kept.insert(it.key(), it.value());
    QCOMPARE(kept.value(QStringLiteral("OMP_NUM_THREADS")), QStringLiteral("4"));
    QCOMPARE(kept.value(QStringLiteral("I_MPI_THREAD_ID_KEY")), QStringLiteral("7"));
    QVERIFY(fixture.codes.isEmpty());
}

void TestProfilerSystemGather::remarksProgressOverTheFileSet()
{
    // Has to be set before the sample pass ends, since that is when the driver decides whether to
    // start the remark pass. init() switches it off again for the next test.
    mConfig->getLUMConfig()->setEmbedCompilerRemarks(true);
    Fixture fixture;
    fixture.play(1);
    fixture.system.gatherSamples();
    SampleBlockResponse block(1, 0);
    // The call path runs through three source files and ends in a frame that has none.
    block.addSample(
        SamplesText::sample({QStringLiteral("main@/src/a.c:3>solve@/src/b.c:5>work@/src/c.c:7>"
                                            "MPI_Recv ac=1")})
            .release());
    fixture.receive(block);
    fixture.closeSamples(1);
    // The remark pass starts inside metricErrors(), so the spy has to be listening before that
    // call.
    QSignalSpy remarksStarted(&fixture.system, &ProfilerSystem::gatherOptimisationModelsStarted);
    fixture.metricErrors();
    QCOMPARE(remarksStarted.size(), 1);
    QVERIFY(fixture.system.data());
    QSet<QString> files = fixture.system.data()->profileFileSet();
    // The frame without a source puts an empty name into the set. It is taken out here, and the
    // three names left are the ones the progress runs over.
    QVERIFY(files.remove(QString()));
    QCOMPARE(files.size(), 3);

    // The remark models are filled while the event loop runs, so the test waits for the profile,
    // for up to 20 seconds.
    QTRY_COMPARE_WITH_TIMEOUT(fixture.readyCount, 1, 20000);
    QStringList remarks = fixture.events.filter(QStringLiteral("remarks:"));
    // The percentage is rounded up here, unlike that of the SPE blocks: 1 file of 3 gives 34 and 2
    // of 3 give 67. Counting the empty name as a fourth file would change all but the last value.
    QCOMPARE(remarks, (QStringList {"remarks:34", "remarks:67", "remarks:100"}));
    QCOMPARE(fixture.events.last(), QStringLiteral("dataReady"));
    // A model that finishes again later (new build directories) hands
    // nothing over a second time.
    emit fixture.ready->optimisationRemarkModelPopulated();
    QCOMPARE(fixture.readyCount, 1);
    QVERIFY(fixture.codes.isEmpty());
}

void TestProfilerSystemGather::remarksOfNoSourceFileEndAtOnce()
{
    mConfig->getLUMConfig()->setEmbedCompilerRemarks(true);
    Fixture fixture;
    fixture.play(0);
    fixture.system.gatherSamples();
    fixture.closeSamples(0);
    QSignalSpy remarksStarted(&fixture.system, &ProfilerSystem::gatherOptimisationModelsStarted);
    fixture.metricErrors();
    QCOMPARE(remarksStarted.size(), 1);
    // Nothing is waited for: with no file to load, the pass starts and ends, and the profile is
    // handed over, before metricErrors() returns.
    QCOMPARE(fixture.readyCount, 1);
    QVERIFY(fixture.codes.isEmpty());
}

void TestProfilerSystemGather::selfProfileCells_data()
{
    QTest::addColumn<SampleValue>("value"); // KiB
    QTest::addColumn<int>("width");
    QTest::addColumn<QString>("initial");
    QTest::addColumn<QString>("delta");

    // Values come in KiB and are shown in MiB with two decimals, right-aligned to the width: 2048
    // / 1024 is 2.00. The two formats differ only for a value shown as zero.
    QTest::newRow("2 MiB") << SampleValue(qint64(2048)) << 9 << "     2.00"
                           << "     2.00";
    // An initial value of zero is written out, while a change of zero is left blank. The blank
    // still fills the width, which keeps the columns after it in line.
    QTest::newRow("zero") << SampleValue(qint64(0)) << 9 << "     0.00"
                          << "         ";
    // 5 / 1024 is about 0.0049 and rounds to 0.00. The change is blank here too, so it is the
    // rounded value that decides and not the exact one.
    QTest::newRow("rounds to zero") << SampleValue(quint64(5)) << 9 << "     0.00"
                                    << "         ";
    // 6 / 1024 is about 0.0059 and rounds to 0.01, so this is the smallest whole number of KiB
    // that shows up as a change.
    QTest::newRow("rounds up") << SampleValue(quint64(6)) << 9 << "     0.01"
                               << "     0.01";
    QTest::newRow("shrank") << SampleValue(qint64(-1536)) << 9 << "    -1.50"
                            << "    -1.50";
    QTest::newRow("double") << SampleValue(3072.0) << 6 << "  3.00"
                            << "  3.00";
    // Wider than the column: never cut.
    QTest::newRow("wide") << SampleValue(qint64(1024000)) << 4 << "1000.00"
                          << "1000.00";
}

void TestProfilerSystemGather::selfProfileCells()
{
    QFETCH(SampleValue, value);
    QFETCH(int, width);
    QFETCH(QString, initial);
    QFETCH(QString, delta);

    QCOMPARE(ProfilerSystem::formatSelfProfileInitial(value, width), initial);
    QCOMPARE(ProfilerSystem::formatSelfProfileDelta(value, width), delta);
}

void TestProfilerSystemGather::selfProfileTableIsLogged()
{
    SelfProfilePoints points(0);
    // duration, rider initial/delta, debugger initial/delta, target
    // initial/delta, system total, system used, elements
    points.addPoint(SelfProfilePoint(0, QStringLiteral("write"), qint64(12), qint64(2048),
                                     qint64(0), qint64(10240), qint64(512), qint64(4096),
                                     qint64(1024), qint64(999999), qint64(3072), qint64(40)));
    // This point is added second but comes first in the logged table. Its debugger and target
    // changes are 0, which leaves those cells blank.
    points.addPoint(SelfProfilePoint(0, QStringLiteral("init"), qint64(7), qint64(1024),
                                     qint64(1024), qint64(5120), qint64(0), qint64(2048), qint64(0),
                                     qint64(999999), qint64(1024), qint64(3)));
    SendMetricsCollectedAtTheEndResponse response;
    response.setSelfProfilePoints(points);

    Fixture fixture;
    fixture.play(0);
    {
        EnvSetting unset("KIV_TIME_LUM_BACKEND", QByteArray());
        // The same response is received twice. With the variable unset no table is logged, and the
        // points stay in the response for the second call to log.
        const QStringList lines = debugLinesOf([&] { fixture.receive(response); });
        QVERIFY2(lines.filter(QStringLiteral("self-profile")).isEmpty(),
                 qPrintable(lines.join('\n')));
    }
    EnvSetting timing("KIV_TIME_LUM_BACKEND", "1");
    const QStringList lines = debugLinesOf([&] { fixture.receive(response); });
    const QString header = QStringLiteral(
        "   dur (ms)  |    rider mem   +/- (MiB)  |    debug mem         +/-   min (MiB)  |  "
        "    tar mem   +/- (MiB)  |    sys (MiB)  |     elements  |  Phase");
    // Whole lines are compared, so each space counts. For "write", 10240 KiB of debugger memory
    // and a change of 512 become 10.00 and 0.50, and the rider's change of 0 is blank. The sys
    // column shows the memory in use, 3072 KiB as 3.00; the system total of 999999 is not printed.
    const QStringList expected {
        QStringLiteral(" ==== Backend self-profile data (initial memory +/- delta ) ===="), header,
        QString(header.size(), QLatin1Char('-')),
        QStringLiteral("          7  |         1.00        1.00  |         5.00              "
                       "      5.00  |         2.00              |         1.00  |            3  "
                       "|  init"),
        QStringLiteral("         12  |         2.00              |        10.00        0.50    "
                       "   10.00  |         4.00        1.00  |         3.00  |           40  "
                       "|  write")};
    QCOMPARE(lines, expected);
    QVERIFY(fixture.codes.isEmpty());
}

// Runs the tests under a QCoreApplication, so no display is needed while the event loop still
// works for the polling checks. The moc output is included below because the class with Q_OBJECT
// is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestProfilerSystemGather)
#include "tst_profilersystemgather.moc"
