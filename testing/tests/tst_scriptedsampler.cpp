/*
 * Drives a sampler double through a real debugger session and checks what the session passes on.
 * Each test builds a Run, which joins a session fixture, the sampler on that fixture's backend and
 * a listener. Commands go out through Run::send or Run::play; answers come back either to the play
 * action's signals, which fill a PlayRecord, or to the listener, which turns each into a line of
 * text. Answers arrive while the event loop runs, so the tests first wait for a count and then
 * compare the lines. Faults and other settings go to the sampler before the command they are meant
 * to bend.
 */
#include "debugger/session/tests/sessionfixture.h"

#include "common/protocol/command.h"
#include "debugger/session/responselistener.h"
#include "profiler/affinity/threadaffinityresponse.h"
#include "profiler/responses/endofrunresponses.h"
#include "profiler/responses/histogramblockresponse.h"
#include "profiler/responses/lumresponsefactoryplugin.h"
#include "profiler/responses/positionmetrictableblockresponse.h"
#include "profiler/responses/profilerplayresponse.h"
#include "profiler/responses/profilerprogressresponse.h"
#include "profiler/responses/sampleblockresponse.h"
#include "profiler/responses/sendmetricerrorsresponse.h"
#include "profiler/responses/sendmpicommmatrixresponse.h"
#include "profiler/samples/histogramdatacache.h"
#include "profiler/samples/sample.h"
#include "testing/scriptedsampler.h"

#include <QTemporaryDir>
#include <QtTest>

namespace {

// What the session hands the namespace's listener, one short line per
// answer: "<name>" and for blocks " #<number>:<count>", "+backtraces" for
// a sample that kept its threads' trees.
class LumListener : public ResponseListener
{
public:
    QString getResponseNamespace() const override { return QStringLiteral("lum"); }
    void responseReceived(Response *response) override
    {
        // The name comes first because named() selects lines by their prefix. The tests compare
        // whole lines, so a change to the format here has to be made in their expected texts too.
        QString line = response->getResponseName();
        // A response of none of these types keeps its bare name and its ranks, as
        // lum_send_external_metrics_response does. Block 1 with two samples, merged from four
        // ranks, becomes "lum_sample_block_response #1:2 [0-3]".
        if (auto *block = dynamic_cast<SampleBlockResponse *>(response)) {
            line += QStringLiteral(" #%1:%2").arg(block->blockNumber()).arg(block->sampleCount());
            // The mark is added once per sample, so two such samples in one block give it twice.
            for (const Sample *sample : block->samples())
                if (sample->hasThreadBacktraces())
                    line += QStringLiteral("+backtraces");
        } else if (auto *histograms = dynamic_cast<HistogramBlockResponse *>(response)) {
            line += QStringLiteral(" #%1:%2")
                            .arg(histograms->blockNumber())
                            .arg(histograms->histogramCount());
        } else if (auto *spe = dynamic_cast<PositionMetricTableBlockResponse *>(response)) {
            line += QStringLiteral(" #%1").arg(spe->blockNumber());
        } else if (auto *samples = dynamic_cast<SendSamplesResponse *>(response)) {
            // This is the count the closing answer itself claims, not the number of samples
            // received: in the "short count" case it says 6 after blocks of 2, 2 and 1.
            line += QStringLiteral(" %1").arg(samples->numSamples().singleValue().to_int());
        } else if (auto *progress = dynamic_cast<ProfilerProgressResponse *>(response)) {
            // Stopped, analysing and finished, in that order: "0/1/0 [0]" is rank 0 analysing.
            line += QStringLiteral(" %1/%2/%3")
                            .arg(progress->numStopped())
                            .arg(progress->numAnalysing())
                            .arg(progress->numFinished());
        } else if (auto *init = dynamic_cast<ProfilerSamplerInitResponse *>(response)) {
            line += init->wrappedMpi() ? QStringLiteral(" wrapped") : QStringLiteral(" unwrapped");
        }
        // The ranks tell a merged answer from a single one: "[0-3]" stands for four ranks in one
        // answer, "[2]" for rank 2 alone.
        line += QStringLiteral(" [%1]").arg(response->getNodeIds().toString());
        lines << line;
    }
    // Keeps the order of arrival. A prefix is enough, since counts and ranks follow the name in
    // each line.
    QStringList named(const QString &prefix) const
    {
        QStringList found;
        for (const QString &line : lines)
            if (line.startsWith(prefix))
                found << line;
        return found;
    }
    // Lines in order of arrival. Nothing here clears them, so a test that sends several commands
    // finds the answers to all of them.
    QStringList lines;
};

// What the handlers set up by Run::play have noted. They hold a reference to it, so it has to live
// as long as answers may still come. The -1 values mean that no merged play answer has been read,
// which a real 0 could not show.
struct PlayRecord
{
    QStringList perRank;
    // Counted rather than flagged, so that a second completion would be seen as 2.
    int completions = 0;
    bool cancelled = false;
    int numSamples = -1;
    qint64 runtime = -1;
    QList<int> stopReasons;
};

// The sampler's run through a session of four ranks with the listener in
// place.
struct Run
{
    // The rank count goes both to the session and to the sampler's course, as the two have to
    // agree on how many ranks answer.
    explicit Run(int ranks = 4)
        : fixture(ranks)
        , sampler(fixture.backend)
    {
        SamplerDouble::Course::Options options;
        options.ranks = ranks;
        sampler.setCourse(options);
        // The session is handed the address of a member, which the destructor has to take back.
        fixture.session->registerResponseListener(&listener);
    }
    // Runs before the members are destroyed. The listener is the first of them to go, while the
    // session still exists, so without this the session would be left with a pointer to a dead
    // listener.
    ~Run() { fixture.session->unregisterResponseListener(&listener); }

    // Sends a profiler command to every rank, as the driver does.
    void send(const QString &name, const QVariantMap &parameters = {}, Action *action = nullptr)
    {
        Command command(name, QStringLiteral("profiler"), action);
        // Addressed to all ranks, which is why a merged answer in a run of four names [0-3].
        command.setTargetNodes(VProcess::getAllRanks());
        for (auto it = parameters.cbegin(); it != parameters.cend(); ++it)
            command.addParameter(it.key(), it.value());
        // An answer is owed from here on; the tests wait for hasBusy() to turn false to see that
        // it has been given.
        command.setResponseExpected(true);
        fixture.session->sendCommand(command);
    }

    // Returns without waiting: the caller watches the record. Each rank's answer is noted as it
    // comes, the merged one once the command is complete or cancelled.
    void play(PlayRecord &record)
    {
        auto *action = new Action;
        action->setTemplateResponse(new ProfilerPlayResponse);
        QObject::connect(action, &Action::newResponse, action,
                         [&record](Command *, Response *one) {
                             // Noted before the cast, so an answer of another type still counts as
                             // a rank's answer but adds no stop reason.
                             record.perRank << one->getNodeIds().toString();
                             if (auto *play = dynamic_cast<ProfilerPlayResponse *>(one))
                                 record.stopReasons << play->stopReason();
                         });
        QObject::connect(action, &Action::completeMergedResponse, action,
                         [&record, action](Command *, Response *merged) {
                             ++record.completions;
                             // Read whatever the type of the merged answer, so that a cancelled
                             // play is recorded even if no metrics can be read.
                             record.cancelled = action->wasCancelled();
                             if (auto *play = dynamic_cast<ProfilerPlayResponse *>(merged)) {
                                 record.numSamples = play->metric(QLatin1String(METRIC_NUM_SAMPLES))
                                                             .max()
                                                             .to_int();
                                 // The highest value among the ranks: 1000, 1001 and 1002 ms give
                                 // 1002.
                                 record.runtime = play->metric(QLatin1String(METRIC_RUNTIME_MS))
                                                          .max()
                                                          .to_int64_t();
                             }
                         });
        // Sent last, when both handlers are connected, so that no answer can be missed.
        send(QStringLiteral("lum_play"), {}, action);
    }

    // The order of these members matters: the sampler is constructed on the fixture's backend, so
    // the fixture has to be there before it and go after it.
    SessionFixture fixture;
    ScriptedSampler sampler;
    LumListener listener;
};

// The caller works out the number of blocks itself, rounded up: five samples in blocks of two need
// three, holding 2, 2 and 1.
QVariantMap samplesRequest(int blockSize, int blocks, int samples, bool histograms)
{
    return {{QStringLiteral("blockSize"), blockSize},
            {QStringLiteral("numBlocks"), blocks},
            {QStringLiteral("numSamples"), samples},
            {QStringLiteral("duration"), qint64(1000)},
            {QStringLiteral("collectHistograms"), histograms}};
}

} // namespace

// The sampler double's command side through a real session: what the
// session hands the driver's places (the play action, the namespace's
// listener) for each profiler command, and how each fault bends it.
class TestScriptedSampler : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void playIsAnsweredPerRankAndMerged();
    void startAndProgressReportsReachTheListener();
    void stopEndsSamplingWithItsReason();
    void samplesComeInMergedNumberedBlocks_data();
    void samplesComeInMergedNumberedBlocks();
    void histogramsFollowTheSamples();
    void endOfRunRequestsAreAnsweredOnce();
    void speTablesComeInBlocks();
    void playExceptionCancelsTheRank();
    void dataBeforePlayAndUnknownNames();
    void neverEndingJobEndsOnStop();
    void debuggerPlayEndsHeldRanks();
    void rankProgramsEndSampling();
    void trafficLogHoldsTheAnswers();
};

// Done once for all tests, as the factory is shared by the whole process. The plugin is static
// because the factory is given its address and uses it after this function has returned.
void TestScriptedSampler::initTestCase()
{
    static LUMResponseFactoryPlugin plugin;
    ResponseFactory::getFactory()->registerPlugin(&plugin);
}

// Qt Test runs this after each test and each data row. The cache is one instance for the process,
// so blocks of one run would otherwise still be there in the next.
void TestScriptedSampler::cleanup()
{
    HistogramDataCache::instance().clearCoreSampleBlocks();
}

void TestScriptedSampler::playIsAnsweredPerRankAndMerged()
{
    Run run;
    run.sampler.setSamplesRecorded(40);
    PlayRecord record;
    run.play(record);
    // The merged answer closes the command, so the answers of the single ranks can be compared
    // without another wait.
    QTRY_COMPARE(record.completions, 1);
    QCOMPARE(record.perRank, (QStringList {"0", "1", "2", "3"}));
    // A run that ends by itself gives reason 1; one ended by lum_stop gives 2, as the stop test
    // shows.
    QCOMPARE(record.stopReasons, (QList<int> {1, 1, 1, 1}));
    QVERIFY(!record.cancelled);
    QCOMPARE(record.numSamples, 40);
    // The last rank asks to be ignored; the others ran 1000 + rank ms.
    QCOMPARE(record.runtime, qint64(1002));
    QCOMPARE(run.sampler.answered(), QStringList {"lum_play"});
}

void TestScriptedSampler::startAndProgressReportsReachTheListener()
{
    Run run;
    PlayRecord record;
    run.play(record);
    // Three reports from each of four ranks. They come stage by stage: index 0 is rank 0 stopped,
    // index 4 rank 0 analysing and index 11 rank 3 finished.
    QTRY_COMPARE(run.listener.named("lum_progress_response").size(), 12);
    // Compared without a wait, as each rank reports its start before its progress.
    QCOMPARE(run.listener.named("lum_sampler_init"),
             (QStringList {"lum_sampler_init wrapped [0]", "lum_sampler_init unwrapped [1]",
                           "lum_sampler_init wrapped [2]", "lum_sampler_init wrapped [3]"}));
    const QStringList progress = run.listener.named("lum_progress_response");
    QCOMPARE(progress.first(), QStringLiteral("lum_progress_response 1/0/0 [0]"));
    QCOMPARE(progress.at(4), QStringLiteral("lum_progress_response 0/1/0 [0]"));
    QCOMPARE(progress.last(), QStringLiteral("lum_progress_response 0/0/1 [3]"));
}

void TestScriptedSampler::stopEndsSamplingWithItsReason()
{
    Run run;
    run.sampler.setFaults(ScriptedSampler::NeverEnds);
    PlayRecord record;
    run.play(record);
    // The start reports show that the ranks are sampling, so the stop below reaches a run that is
    // under way.
    QTRY_COMPARE(run.listener.named("lum_sampler_init").size(), 4);
    QVERIFY(record.perRank.isEmpty());
    run.send(QStringLiteral("lum_stop"));
    QTRY_COMPARE(record.completions, 1);
    QCOMPARE(record.stopReasons, (QList<int> {2, 2, 2, 2}));
}

// Five samples in blocks of two make blocks 0, 1 and 2 with 2, 2 and 1 samples, then the closing
// answer. Each later row bends this course in one place, and the session is expected to pass the
// result on as it came, without sorting, dropping or completing it.
void TestScriptedSampler::samplesComeInMergedNumberedBlocks_data()
{
    // An int needs no metatype of its own; the test turns it back into Faults.
    QTest::addColumn<int>("faults");
    QTest::addColumn<int>("samples");
    QTest::addColumn<QStringList>("answers");
    const QString closing = QStringLiteral("lum_send_samples_response %1 [0-3]");
    // arg() fills the lowest marker left, so block.arg(1).arg(2) reads "#1:2".
    const QString block = QStringLiteral("lum_sample_block_response #%1:%2 [0-3]");
    QTest::newRow("in order") << 0 << 5
                              << QStringList {block.arg(0).arg(2), block.arg(1).arg(2),
                                              block.arg(2).arg(1), closing.arg(5)};
    QTest::newRow("doubled") << int(ScriptedSampler::DoubledBlock) << 5
                             << QStringList {block.arg(0).arg(2), block.arg(1).arg(2),
                                             block.arg(1).arg(2), block.arg(2).arg(1),
                                             closing.arg(5)};
    // Block 1 is missing, yet the closing answer still claims 5 samples where 3 came.
    QTest::newRow("skipped") << int(ScriptedSampler::SkippedBlock) << 5
                             << QStringList {block.arg(0).arg(2), block.arg(2).arg(1),
                                             closing.arg(5)};
    QTest::newRow("late") << int(ScriptedSampler::LateBlock) << 5
                          << QStringList {block.arg(0).arg(2), block.arg(2).arg(1),
                                          block.arg(1).arg(2), closing.arg(5)};
    QTest::newRow("early closing") << int(ScriptedSampler::EarlyClosing) << 5
                                   << QStringList {closing.arg(5), block.arg(0).arg(2),
                                                   block.arg(1).arg(2), block.arg(2).arg(1)};
    QTest::newRow("short count") << int(ScriptedSampler::ShortCount) << 5
                                 << QStringList {block.arg(0).arg(2), block.arg(1).arg(2),
                                                 block.arg(2).arg(1), closing.arg(6)};
}

void TestScriptedSampler::samplesComeInMergedNumberedBlocks()
{
    QFETCH(int, faults);
    QFETCH(int, samples);
    QFETCH(QStringList, answers);
    Run run;
    run.sampler.setFaults(ScriptedSampler::Faults(faults));
    run.send(QStringLiteral("lum_send_samples"), samplesRequest(2, 3, samples, false));
    // The number of lines says when to look; the comparison after it covers their content and
    // their order.
    QTRY_COMPARE(run.listener.lines.size(), answers.size());
    QCOMPARE(run.listener.lines, answers);
    // Every answer names the command; the session owes it nothing more.
    QTRY_VERIFY(!run.fixture.session->hasBusy());
}

void TestScriptedSampler::histogramsFollowTheSamples()
{
    Run run;
    run.send(QStringLiteral("lum_send_samples"), samplesRequest(2, 2, 3, true));
    QTRY_COMPARE(run.listener.named("lum_send_samples_response").size(), 1);
    // The same block size as for the samples, so the three histograms split in the same way, into
    // 2 and 1.
    run.send(QStringLiteral("lum_send_histogram"),
             {{QStringLiteral("blockSize"), 2},
              {QStringLiteral("numBlocks"), 2},
              {QStringLiteral("numBins"), 4},
              {QStringLiteral("ranges"), QString()}});
    QTRY_COMPARE(run.listener.named("lum_send_histograms_response").size(), 1);
    QCOMPARE(run.listener.named("lum_histogram_block_response"),
             (QStringList {"lum_histogram_block_response #0:2 [0-3]",
                           "lum_histogram_block_response #1:1 [0-3]"}));
}

void TestScriptedSampler::endOfRunRequestsAreAnsweredOnce()
{
    Run run;
    // Sent one after the other without waiting, so the list below also checks that the answers
    // keep the order of the commands.
    for (const char *name : {"lum_send_external_metrics", "lum_send_thread_affinity_data",
                             "lum_send_mpi_comm_matrix_data", "lum_metric_errors"})
        run.send(QLatin1String(name));
    QTRY_COMPARE(run.listener.lines.size(), 4);
    QCOMPARE(run.listener.lines,
             (QStringList {"lum_send_external_metrics_response [0-3]",
                           "lum_send_thread_affinity_data_response [0-3]",
                           "lum_send_mpi_comm_matrix_data_response [0-3]",
                           "lum_metric_errors_response [0-3]"}));
    QTRY_VERIFY(!run.fixture.session->hasBusy());
}

void TestScriptedSampler::speTablesComeInBlocks()
{
    Run run;
    // Two tables of two blocks each give four block answers, numbered 0 to 3 across the tables
    // rather than from 0 in each. The closing answer makes the fifth line.
    run.sampler.setSpeTables(2, 10);
    run.send(QStringLiteral("lum_send_spe_tables"),
             {{QStringLiteral("numBlocksPerTable"), 2}, {QStringLiteral("numTables"), 2}});
    QTRY_COMPARE(run.listener.lines.size(), 5);
    QCOMPARE(run.listener.lines,
             (QStringList {"lum_send_position_metric_block_response #0 [0-3]",
                           "lum_send_position_metric_block_response #1 [0-3]",
                           "lum_send_position_metric_block_response #2 [0-3]",
                           "lum_send_position_metric_block_response #3 [0-3]",
                           "lum_send_spe_tables_response [0-3]"}));
}

void TestScriptedSampler::playExceptionCancelsTheRank()
{
    Run run;
    run.sampler.setFaults(ScriptedSampler::PlayException);
    PlayRecord record;
    run.play(record);
    // The session cancels the whole command on the error; the other ranks'
    // answers find nothing pending.
    QTRY_COMPARE(record.completions, 1);
    QVERIFY(record.cancelled);
    // One report fewer than the twelve of an undisturbed run of four ranks.
    QTRY_COMPARE(run.listener.named("lum_progress_response").size(), 11);
    QVERIFY(record.perRank.isEmpty());
    QTRY_COMPARE(run.fixture.reported.size(), 1);
}

void TestScriptedSampler::dataBeforePlayAndUnknownNames()
{
    Run run;
    run.sampler.setFaults(ScriptedSampler::DataBeforePlay | ScriptedSampler::UnknownNames);
    PlayRecord record;
    run.play(record);
    QTRY_COMPARE(record.completions, 1);
    // Skips the first four lines, as many as the ranks' start reports, and takes the five answers
    // that come ahead of the play's own.
    const QStringList before = run.listener.lines.mid(4, 5);
    QCOMPARE(before,
             (QStringList {"lum_sample_block_response #0:1 [0-3]",
                           "lum_send_samples_response 6 [0-3]", "lum_metric_errors_response [0-3]",
                           "lum_send_spe_tables_response [0-3]",
                           // The unknown answer is dropped by the session; the play
                           // answer outside its command reaches the listener.
                           "lum_play_response [0-3]"}));
}

void TestScriptedSampler::neverEndingJobEndsOnStop()
{
    Run run;
    run.sampler.setFaults(ScriptedSampler::NeverEnds);
    PlayRecord record;
    run.play(record);
    QTRY_COMPARE(run.listener.lines.size(), 4);
    // The absence of an answer gives no signal to wait for, so the test lets some time pass before
    // it checks that the play is still open.
    QTest::qWait(200);
    QCOMPARE(record.completions, 0);
    QVERIFY(run.fixture.session->hasBusy());
}

void TestScriptedSampler::debuggerPlayEndsHeldRanks()
{
    Run run;
    run.sampler.setFaults(ScriptedSampler::WaitForRankZero);
    PlayRecord record;
    run.play(record);
    // Only rank 0 has answered so far; the other three are still sampling.
    QTRY_COMPARE(record.perRank, QStringList {"0"});
    // Rank 0 is held; playing it lets it end and the others end sampling.
    VProcess::play(CompactSet<int>(0), true);
    QTRY_COMPARE(record.completions, 1);
    QCOMPARE(record.perRank, (QStringList {"0", "1", "2", "3"}));
    QTRY_VERIFY(run.sampler.endedRanks().contains(0));
}

void TestScriptedSampler::rankProgramsEndSampling()
{
    STRIX_REQUIRE_C_COMPILER();
    QTemporaryDir dir;
    QString error;
    const QString program = ScriptedSampler::buildRankProgram(dir.path(), &error);
    QVERIFY2(!program.isEmpty(), qPrintable(error));
    Run run(2);
    // Real processes stand in for the ranks here. The arguments come to "100 0 0" for rank 0 and
    // "400 1 3" for rank 1, whose output below names the 400 ms.
    run.sampler.setRankProgram(program, [](int rank) {
        return QStringList {QString::number(100 + 300 * rank), QString::number(rank),
                            QString::number(rank == 1 ? 3 : 0)};
    });
    PlayRecord record;
    run.play(record);
    // Longer than the default wait, as real programs have to start and run.
    QTRY_COMPARE_WITH_TIMEOUT(record.completions, 1, 20000);
    QCOMPARE(record.stopReasons, (QList<int> {1, 1}));
    // Rank 1 (ignored) ran longer; rank 0 ran at least its 100 ms.
    QVERIFY2(record.runtime >= 100, qPrintable(QString::number(record.runtime)));
    QTRY_COMPARE(run.sampler.endedRanks().size(), 2);
    QCOMPARE(run.sampler.programOutput(1), QStringLiteral("rank 1 worked 400 ms\n"));
    VProcess::play(VProcess::getAllRanks(), true);
    QTRY_VERIFY(!run.fixture.session->hasBusy());
}

void TestScriptedSampler::trafficLogHoldsTheAnswers()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("traffic.log"));
    {
        // The run has its own scope, and the log is closed in it, so that the file is complete
        // when it is read below.
        Run run;
        run.sampler.setTrafficLog(path);
        PlayRecord record;
        run.play(record);
        QTRY_COMPARE(record.completions, 1);
        run.send(QStringLiteral("lum_send_samples"), samplesRequest(1, 2, 2, false));
        QTRY_COMPARE(run.listener.named("lum_send_samples_response").size(), 1);
        run.sampler.closeTrafficLog();
    }
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QString log = QString::fromUtf8(file.readAll());
    QVERIFY(log.startsWith(QLatin1String("<all_communications ")));
    QVERIFY(log.trimmed().endsWith(QLatin1String("</all_communications>")));
    // The play is answered by each rank, which makes four entries. The sample blocks come merged,
    // so two blocks make two entries and not eight.
    QCOMPARE(log.count(QLatin1String("name=\"lum_play_response\"")), 4);
    QCOMPARE(log.count(QLatin1String("name=\"lum_sample_block_response\"")), 2);
    QVERIFY(log.contains(QLatin1String("<command fd=\"3\"")));
}

QTEST_GUILESS_MAIN(TestScriptedSampler)
#include "tst_scriptedsampler.moc"
