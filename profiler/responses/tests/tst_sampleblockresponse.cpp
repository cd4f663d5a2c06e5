/*
 * Follows sample blocks from building to merging: a rank's block is built in memory, written as
 * text, read back through the response factory, merged with another rank's block and put through
 * the host step. That step replaces thread backtraces by per-core values and, when histograms are
 * collected, leaves these in HistogramDataCache under the block number, where a histogram block of
 * the same number picks them up. The cache is one shared instance, so the tests that look at it
 * clear it first. Reading relies on the plugin that initTestCase() registers before the other
 * slots run.
 */
#include "common/protocol/exception.h"
#include "common/protocol/responsefactory.h"
#include "platform/kiv-util/internstringcache.h"
#include "profiler/responses/histogramblockresponse.h"
#include "profiler/responses/lumresponsefactoryplugin.h"
#include "profiler/responses/sampleblockresponse.h"
#include "profiler/samples/histogramdatacache.h"
#include "testing/samplerdouble.h"

#include <QtTest>

#include <memory>

// Sample blocks of R ranks on one host: read through the factory's text
// path, merged over ranks and given the per-host step, as the session model
// does.
class TestSampleBlockResponse : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void fullBlockThrows_data();
    void fullBlockThrows();
    void mismatchedBlocksDoNotMerge_data();
    void mismatchedBlocksDoNotMerge();
    void ranksMergeAndHostStepFillsCache_data();
    void ranksMergeAndHostStepFillsCache();
    void samplesOutliveReleasedBlock();
    void backtracesLeftThrow();
    void histogramBlockTakesHostValues();
    void interningScopedToRead();
    void brokenAnswers_data();
    void brokenAnswers();
};

namespace {

using namespace SamplerDouble;

// Rank r's answer for block `number`: `count` samples, two threads each,
// holding a "cpu" metric.
QString rankAnswer(int rank, int number, int count, bool histograms)
{
    SampleBlockResponse block(count, number);
    block.setCollectingHistogramsFlag(histograms);
    CompactSet<int> ranks;
    ranks.fromString(QStringLiteral("0-1"));
    block.addProfiledRanks(ranks);
    Host host;
    host.rank = rank;
    host.pid = 100 + rank;
    for (int i = 0; i < count; ++i) {
        Thread main;
        main.stack = QStringLiteral("main@a.c:3;solve@a.c:20");
        // Rank 0 gets thread ids 1 and 2, rank 1 gets 1001 and 1002, so the threads of two ranks
        // stay distinct after a merge.
        main.tid = 1000 * rank + 1;
        main.type = Sample::MainThread;
        main.cpuTime = 10;
        main.metrics.insert(QStringLiteral("cpu"), 5 + i);
        // Copied once main is filled, so the worker shares its CPU time and metric values.
        Thread worker = main;
        worker.tid += 1;
        worker.type = Sample::PThread;
        worker.stack = QStringLiteral("start@b.c;work@b.c:9");
        block.addSample(sample(host, {main, worker}, -1, i).release());
    }
    return block.toString();
}

// Returns null when the factory makes no response or one of another type, which is then deleted
// here. A block whose text failed to parse can still come back as an object, so callers look at
// isNull() as well.
std::unique_ptr<SampleBlockResponse> read(const QString &text)
{
    std::unique_ptr<Response> made(ResponseFactory::getFactory()->createResponse(text));
    auto *typed = dynamic_cast<SampleBlockResponse *>(made.get());
    if (typed)
        made.release();
    return std::unique_ptr<SampleBlockResponse>(typed);
}

// A sample whose per-host merge leaves its thread backtraces behind.
class UnmergedSample : public Sample
{
public:
    // Returning an empty list without touching the threads leaves the backtraces in place, the
    // state the host step has to reject.
    QList<QMap<QString, ScalarMetric>> mergeThreadSamples(const QString &,
                                                          const CompactSet<int> &) override
    {
        return {};
    }
};

// Exceptions are thrown as pointers, so the catching side has to delete them. This does it after
// reading the code, which is why messages must be compared before the call.
int codeOf(Exception *e)
{
    const int code = e->getTraceAsNum();
    delete e;
    return code;
}

} // namespace

void TestSampleBlockResponse::initTestCase()
{
    // Registered by address, so it is static and stays alive for the later tests.
    static LUMResponseFactoryPlugin plugin;
    ResponseFactory::getFactory()->registerPlugin(&plugin);
}

void TestSampleBlockResponse::fullBlockThrows_data()
{
    QTest::addColumn<int>("size");
    QTest::newRow("empty block") << 0;
    QTest::newRow("three") << 3;
}

void TestSampleBlockResponse::fullBlockThrows()
{
    QFETCH(int, size);
    SampleBlockResponse block(size, 0);
    QVERIFY(block.isMergeAllRequired());
    for (int i = 0; i < size; ++i)
        block.addSample(new Sample);
    // Stays with the test: when addSample() throws, the block has not taken the sample, and this
    // pointer frees it.
    std::unique_ptr<Sample> extra(new Sample);
    try {
        block.addSample(extra.get());
        QFAIL("a full block took a sample");
    } catch (Exception *e) {
        QCOMPARE(e->getMessages().value(0), QStringLiteral("SampleBlockResponse is full"));
        QCOMPARE(codeOf(e), 21001);
    }
    QCOMPARE(block.sampleCount(), size);
}

void TestSampleBlockResponse::mismatchedBlocksDoNotMerge_data()
{
    QTest::addColumn<int>("number");
    QTest::addColumn<int>("count");
    QTest::addColumn<bool>("merges");
    QTest::newRow("same") << 2 << 1 << true;
    QTest::newRow("other number") << 3 << 1 << false;
    QTest::newRow("other count") << 2 << 2 << false;
}

void TestSampleBlockResponse::mismatchedBlocksDoNotMerge()
{
    QFETCH(int, number);
    QFETCH(int, count);
    QFETCH(bool, merges);
    auto mine = read(rankAnswer(0, 2, 1, false));
    // Sets the written block_size to 1. In the row with two samples the declared sizes then agree,
    // so the refusal has to come from the samples really held; with one sample the replacement
    // changes nothing.
    auto other = read(rankAnswer(1, number, count, false)
                          .replace(QStringLiteral("block_size=\"%1\"").arg(count),
                                   QStringLiteral("block_size=\"1\"")));
    QVERIFY(mine && other && !mine->isNull() && !other->isNull());
    // A refused merge must leave the target as it was, and the source must stay unaltered whether
    // the merge succeeds or not.
    const QString before = mine->toString();
    const QString otherBefore = other->toString();
    QCOMPARE(mine->merge(nullptr, other.get()), merges);
    if (!merges)
        QCOMPARE(mine->toString(), before);
    QCOMPARE(other->toString(), otherBefore);
    // Has to be set up before the call that warns; Qt Test fails the test if the message does not
    // come.
    QTest::ignoreMessage(QtWarningMsg, "Tried to merge NULL response");
    QVERIFY(!mine->merge(nullptr, nullptr));
}

void TestSampleBlockResponse::ranksMergeAndHostStepFillsCache_data()
{
    QTest::addColumn<bool>("histograms");
    QTest::newRow("collecting") << true;
    QTest::newRow("not collecting") << false;
}

void TestSampleBlockResponse::ranksMergeAndHostStepFillsCache()
{
    QFETCH(bool, histograms);
    HistogramDataCache &cache = HistogramDataCache::instance();
    // Cleared here as well as at the end, because a failed check returns early and skips the
    // clearing below.
    cache.clearCoreSampleBlocks();
    const int number = 4;
    auto merged = read(rankAnswer(0, number, 3, histograms));
    QVERIFY(merged && !merged->isNull());
    QCOMPARE(merged->collectingHistograms(), histograms);
    QCOMPARE(merged->profiledRanks().toPaddedString(0), QStringLiteral("0-1"));
    auto other = read(rankAnswer(1, number, 3, histograms));
    QVERIFY(merged->merge(nullptr, other.get()));
    // Merging ranks keeps the backtraces; the host step below is what consumes them.
    QVERIFY(merged->sample(0)->hasThreadBacktraces());
    merged->mergeAllRequiredResponsesOnHost(QStringLiteral("node1"));
    for (int i = 0; i < merged->sampleCount(); ++i)
        QVERIFY(!merged->sample(i)->hasThreadBacktraces());
    QCOMPARE(cache.hasCoreSampleBlock(number), histograms);
    if (histograms) {
        const HistogramDataCache::CoreSampleBlock entry = cache.getCoreSampleBlock(number);
        QCOMPARE(entry.size(), 3);
        QVERIFY(!entry.first().isEmpty());
    }
    cache.clearCoreSampleBlocks();
}

void TestSampleBlockResponse::histogramBlockTakesHostValues()
{
    HistogramDataCache &cache = HistogramDataCache::instance();
    cache.clearCoreSampleBlocks();
    const int number = 1;
    auto samples = read(rankAnswer(0, number, 2, true));
    auto other = read(rankAnswer(1, number, 2, true));
    QVERIFY(samples && other && samples->merge(nullptr, other.get()));
    samples->mergeAllRequiredResponsesOnHost(QStringLiteral("node1"));
    // A copy, taken before the histogram block's step, which empties the cache entry.
    const HistogramDataCache::CoreSampleBlock entry = cache.getCoreSampleBlock(number);
    QCOMPARE(entry.size(), 2);
    // Counts the cores of sample 0 that have a cpu value; each should add one to that sample's
    // histogram.
    int cores = 0;
    for (const auto &core : entry.first())
        cores += core.contains(QStringLiteral("cpu")) ? 1 : 0;
    QVERIFY(cores > 0);

    // The ranks' own histograms of "cpu" over [0, 100], as the sampler sends them.
    const int bins = 5;
    HistogramBlockResponse histograms(2, number, bins);
    for (int i = 0; i < 2; ++i) {
        // The bins start out default-constructed, so the counts summed after the step come from
        // the cached host values. These are found through the block number, which is the same as
        // the sample block's.
        QList<MetricHistogram::BinValue> values;
        for (int b = 0; b < bins; ++b)
            values.append(MetricHistogram::BinValue());
        histograms.addHistogram(SampleHistogram(
            {{QStringLiteral("cpu"), MetricHistogram(values, SampleValue(0), SampleValue(100))}}));
    }
    histograms.mergeAllRequiredResponsesOnHost(QStringLiteral("node1"));
    int counted = 0;
    const MetricHistogram cpu = histograms.histogram(0)[QStringLiteral("cpu")];
    for (const auto &bin : cpu.bins())
        counted += bin.count;
    QCOMPARE(counted, cores);
    QVERIFY(cache.getCoreSampleBlock(number).isEmpty());
}

void TestSampleBlockResponse::samplesOutliveReleasedBlock()
{
    auto block = read(rankAnswer(0, 0, 2, false));
    QVERIFY(block);
    // A list of plain pointers: once the block has released the samples, the test has to delete
    // them through this list.
    const QList<Sample *> taken = block->samples();
    block->clearAndReleaseSampleOwnership();
    QCOMPARE(block->sampleCount(), 0);
    block.reset();
    // Still alive: the sanitizer would report a use after free here.
    QVERIFY(taken.at(1)->hasThreadBacktraces());
    qDeleteAll(taken);
}

// Reading must leave no string cache behind when there was none before, whether it succeeds or
// fails. If the caller already has a cache, the read must not end it, hence the check inside the
// outer scope.
void TestSampleBlockResponse::interningScopedToRead()
{
    const QString text = rankAnswer(0, 0, 2, false);
    QVERIFY(!InternStringCache::hasCache());
    QVERIFY(read(text));
    QVERIFY(!InternStringCache::hasCache());
    {
        InternStringCache outer;
        QVERIFY(read(text));
        QVERIFY(InternStringCache::hasCache()); // the reader left it alone
    }
    QVERIFY(!InternStringCache::hasCache());
    // A failed read ends its cache too.
    auto broken = read(text.left(text.size() / 2));
    QVERIFY(!broken || broken->isNull());
    QVERIFY(!InternStringCache::hasCache());
}

void TestSampleBlockResponse::brokenAnswers_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");
    const QString good = rankAnswer(0, 0, 2, false);
    QTest::newRow("cut mid-sample") << good.left(good.size() / 2) << false;
    // Odd envelope values do not make the answer invalid: with the largest 32-bit signed count, a
    // negative block number, an unreadable rank list and no samples, the block still has to read
    // as valid.
    QTest::newRow("hostile counts")
        << "<response name=\"lum_sample_block_response\" rns=\"lum\" block_size=\"2147483647\" "
           "num_samples=\"2147483647\" block_number=\"-5\" profiled_ranks=\"x-y\"/>"
        << true;
    QTest::newRow("other child skipped")
        << "<response name=\"lum_sample_block_response\" rns=\"lum\" block_size=\"1\">"
           "<newer><x/></newer></response>"
        << true;
    // The bogus element is not closed before its sample ends, so the XML is malformed, unlike the
    // unknown but well-formed child above.
    QTest::newRow("bad sample")
        << "<response name=\"lum_sample_block_response\" rns=\"lum\" block_size=\"1\">"
           "<sample><bogus></sample></response>"
        << false;
}

void TestSampleBlockResponse::brokenAnswers()
{
    QFETCH(QString, text);
    QFETCH(bool, valid);
    auto block = read(text);
    // A block object must exist even for bad text; the failure shows in isNull().
    QVERIFY(block);
    QCOMPARE(!block->isNull(), valid);
    QVERIFY(!InternStringCache::hasCache());
}

void TestSampleBlockResponse::backtracesLeftThrow()
{
    HistogramDataCache &cache = HistogramDataCache::instance();
    cache.clearCoreSampleBlocks();
    SampleBlockResponse block(1, 6);
    // With the flag set, a successful step would fill the cache, which gives the last check its
    // meaning.
    block.setCollectingHistogramsFlag(true);
    auto *sample = new UnmergedSample;
    sample->backendOnly_addThread(backtrace(QStringLiteral("main@a.c:3")), 7, ThreadContext(),
                                  InstructionQuery(), Sample::MainThread, 10, false);
    block.addSample(sample);
    try {
        block.mergeAllRequiredResponsesOnHost(QStringLiteral("node3"));
        QFAIL("a sample kept its backtraces");
    } catch (Exception *e) {
        QCOMPARE(e->getMessages().value(0),
                 QStringLiteral("Failed to merge ThreadBacktraces inside a Sample on host node3."));
        QCOMPARE(codeOf(e), 21010);
    }
    // Nothing half-done reaches the histogram block.
    QVERIFY(!cache.hasCoreSampleBlock(6));
}

QTEST_GUILESS_MAIN(TestSampleBlockResponse)
#include "tst_sampleblockresponse.moc"
