#include "common/protocol/exception.h"
#include "common/protocol/responsefactory.h"
#include "profiler/responses/histogramblockresponse.h"
#include "profiler/responses/lumresponsefactoryplugin.h"
#include "profiler/samples/histogramdatacache.h"
#include "profiler/samples/scalarmetric.h"

#include <QtTest>

#include <memory>

// Histogram blocks: built, read through the factory's text path, merged over
// ranks, and given the per-host step over the per-core values a sample block
// left in the cache.
class TestHistogramBlockResponse : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void blockSizeChecks();
    void fullBlockThrows();
    void mismatchedBlocksDoNotMerge_data();
    void mismatchedBlocksDoNotMerge();
    void roundTripAndBrokenText();
    void hostStepAddsCoreView();
    void hostStepLeavesOddInputAlone_data();
    void hostStepLeavesOddInputAlone();
};

namespace {

const int bins = 4;

// A rank's histogram of one metric over [0, 100].
MetricHistogram rankHistogram(int rank, int count)
{
    QList<MetricHistogram::BinValue> values;
    for (int i = 0; i < bins; ++i) {
        MetricHistogram::BinValue bin;
        bin.minRank = bin.maxRank = -1;
        values.append(bin);
    }
    values[0].count = count;
    values[0].minRank = values[0].maxRank = rank;
    values[0].min = values[0].max = SampleValue(1);
    return MetricHistogram(values, SampleValue(0), SampleValue(100));
}

SampleHistogram histogramSet(const QStringList &metrics, int rank = 0)
{
    QMap<QString, MetricHistogram> set;
    for (const QString &metric : metrics)
        set.insert(metric, rankHistogram(rank, 1));
    return SampleHistogram(set);
}

int codeOf(Exception *e)
{
    const int code = e->getTraceAsNum();
    delete e;
    return code;
}

QMap<QString, ScalarMetric> core(int rank, const QMap<QString, int> &values)
{
    QMap<QString, ScalarMetric> metrics;
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        metrics.insert(it.key(), ScalarMetric(rank, it.key(), SampleValue(it.value())));
    return metrics;
}

int totalCount(const MetricHistogram &histogram)
{
    int total = 0;
    for (const MetricHistogram::BinValue &bin : histogram.bins())
        total += bin.count;
    return total;
}

} // namespace

void TestHistogramBlockResponse::initTestCase()
{
    static LUMResponseFactoryPlugin plugin;
    ResponseFactory::getFactory()->registerPlugin(&plugin);
}

void TestHistogramBlockResponse::cleanup()
{
    HistogramDataCache::instance().clearCoreSampleBlocks();
}

void TestHistogramBlockResponse::blockSizeChecks()
{
    HistogramBlockResponse block(3, 0, bins);
    QVERIFY(block.isMergeAllRequired());
    block.addHistogram(histogramSet({"cpu"}));
    block.addHistogram(histogramSet({"cpu"}));
    block.setBlockSize(2); // equal to the count
    QCOMPARE(block.blockSize(), 2);
    try {
        block.setBlockSize(1);
        QFAIL("the block shrank below its histograms");
    } catch (Exception *e) {
        QVERIFY(e->getMessages().value(0).startsWith("Unable to resize HistogramBlockResponse"));
        QCOMPARE(codeOf(e), 21019);
    }
    QCOMPARE(block.blockSize(), 2);
    QCOMPARE(block.histogramCount(), 2);
}

void TestHistogramBlockResponse::fullBlockThrows()
{
    HistogramBlockResponse block(2, 0, bins);
    block.addHistogram(SampleHistogram());
    block.addHistogram(SampleHistogram());
    try {
        block.addHistogram(SampleHistogram());
        QFAIL("a full block took a histogram");
    } catch (Exception *e) {
        QCOMPARE(e->getMessages().value(0), QStringLiteral("HistogramBlockResponse is full"));
        QCOMPARE(codeOf(e), 21019);
    }
    QCOMPARE(block.histogramCount(), 2);
}

void TestHistogramBlockResponse::mismatchedBlocksDoNotMerge_data()
{
    QTest::addColumn<int>("size");
    QTest::addColumn<int>("number");
    QTest::addColumn<int>("numBins");
    QTest::addColumn<bool>("merges");
    QTest::newRow("same") << 2 << 1 << bins << true;
    QTest::newRow("other bins") << 2 << 1 << bins + 1 << false;
    QTest::newRow("other number") << 2 << 0 << bins << false;
    QTest::newRow("other size") << 3 << 1 << bins << false;
}

void TestHistogramBlockResponse::mismatchedBlocksDoNotMerge()
{
    QFETCH(int, size);
    QFETCH(int, number);
    QFETCH(int, numBins);
    QFETCH(bool, merges);
    HistogramBlockResponse mine(2, 1, bins);
    mine.addHistogram(histogramSet({"cpu"}, 0));
    HistogramBlockResponse other(size, number, numBins);
    other.addHistogram(histogramSet({"cpu"}, 1));
    QCOMPARE(mine.merge(nullptr, &other), merges);
    QCOMPARE(totalCount(mine.histogram(0)["cpu"]), merges ? 2 : 1);
}

void TestHistogramBlockResponse::roundTripAndBrokenText()
{
    HistogramBlockResponse made(2, 5, bins);
    made.addHistogram(histogramSet({"cpu", "mem"}));
    const QString text = made.toString();
    std::unique_ptr<Response> back(ResponseFactory::getFactory()->createResponse(text));
    auto *typed = dynamic_cast<HistogramBlockResponse *>(back.get());
    QVERIFY(typed && !typed->isNull());
    QCOMPARE(typed->toString(), text);
    QCOMPARE(typed->histogram(0), made.histogram(0));

    std::unique_ptr<Response> cut(ResponseFactory::getFactory()->createResponse(text.left(text.size() - 20)));
    QVERIFY(!cut || cut->isNull());
    std::unique_ptr<Response> hostile(ResponseFactory::getFactory()->createResponse(
            "<response name=\"lum_histogram_block_response\" rns=\"lum\" block_size=\"2147483647\" "
            "num_histograms=\"2147483647\" num_bins=\"-1\"><other/></response>"));
    QVERIFY(hostile && !hostile->isNull());
}

void TestHistogramBlockResponse::hostStepAddsCoreView()
{
    const int number = 3;
    HistogramBlockResponse block(3, number, bins);
    block.addHistogram(histogramSet({"cpu", "unreported"}));
    block.addHistogram(histogramSet({"cpu"}));
    // Sample 0: two cores report cpu, the second also "late", which the
    // first lacks. Sample 1: no cores.
    HistogramDataCache::CoreSampleBlock entry;
    entry.append({core(0, {{"cpu", 10}}), core(1, {{"cpu", 90}, {"late", 50}})});
    entry.append(QList<QMap<QString, ScalarMetric>>());
    HistogramDataCache::instance().setCoreSampleBlock(number, entry);

    block.mergeAllRequiredResponsesOnHost("node1");
    const SampleHistogram &first = block.histogram(0);
    QCOMPARE(totalCount(first["cpu"]), 1 + 2); // the rank's one plus two cores
    QVERIFY(first.metricExists("unreported"));
    QCOMPARE(totalCount(first["unreported"]), 1); // the rank's, and an empty per-core one
    QVERIFY(first.metricExists("late"));
    QCOMPARE(totalCount(first["late"]), 1);
    QCOMPARE(totalCount(block.histogram(1)["cpu"]), 1);
    QVERIFY(HistogramDataCache::instance().getCoreSampleBlock(number).isEmpty());
}

void TestHistogramBlockResponse::hostStepLeavesOddInputAlone_data()
{
    QTest::addColumn<int>("numBins");
    QTest::addColumn<int>("items");
    QTest::newRow("size mismatch") << bins << 2;
    QTest::newRow("no bins") << 0 << 1;
    QTest::newRow("too many bins") << 65537 << 1;
}

void TestHistogramBlockResponse::hostStepLeavesOddInputAlone()
{
    QFETCH(int, numBins);
    QFETCH(int, items);
    HistogramBlockResponse block(2, 0, numBins);
    block.addHistogram(histogramSet({"cpu"}));
    const SampleHistogram before = block.histogram(0);
    HistogramDataCache::CoreSampleBlock entry;
    for (int i = 0; i < items; ++i)
        entry.append({core(0, {{"cpu", 10}})});
    HistogramDataCache::instance().setCoreSampleBlock(0, entry);
    block.mergeAllRequiredResponsesOnHost("node1");
    QCOMPARE(block.histogram(0), before);
    QVERIFY(HistogramDataCache::instance().getCoreSampleBlock(0).isEmpty());
}

QTEST_GUILESS_MAIN(TestHistogramBlockResponse)
#include "tst_histogramblockresponse.moc"
