/*
 * Tests a histogram block's size limits, merging, text form and per-host step, then checks the
 * faster per-core view against a slow reference on seeded random input. Small helpers build the
 * inputs: one-rank histograms with a known count, and maps of per-core statistics. The host step
 * finds its per-core values in a process-wide cache under the block's number, so tests fill that
 * entry first and the cache is emptied between tests. Errors arrive as exception pointers that the
 * catching code must free. In the random comparison, both ways of computing a set are turned into
 * text and the texts must be equal.
 */
#include "common/protocol/exception.h"
#include "common/protocol/responsefactory.h"
#include "profiler/responses/corehistograms.h"
#include "profiler/responses/histogramblockresponse.h"
#include "profiler/responses/lumresponsefactoryplugin.h"
#include "profiler/samples/histogramdatacache.h"
#include "profiler/samples/scalarmetric.h"

#include <QRandomGenerator>
#include <QXmlStreamWriter>
#include <QtTest>

#include <memory>
#include <vector>

// Histogram blocks: built, read through the factory's text path, merged over
// ranks, and given the per-host step over the per-core values a sample block
// left in the cache.
class TestHistogramBlockResponse : public QObject
{
    Q_OBJECT

private slots:
    // QtTest calls this once before all tests, and cleanup() after every test function, or after
    // every row where a _data slot supplies rows.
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
    void coreViewMatchesMergedOneRankHistograms_data();
    void coreViewMatchesMergedOneRankHistograms();
};

namespace {

const int bins = 4;

// A rank's histogram of one metric over [0, 100].
MetricHistogram rankHistogram(int rank, int count)
{
    // Everything is counted in the first bin. With four bins over 0 to 100 each is 25 wide, so the
    // value 1 belongs there; the other bins keep rank -1.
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

// Each metric gets a count of 1, so after merges the total count of a metric tells how many
// histograms went into it.
SampleHistogram histogramSet(const QStringList &metrics, int rank = 0)
{
    QMap<QString, MetricHistogram> set;
    for (const QString &metric : metrics)
        set.insert(metric, rankHistogram(rank, 1));
    return SampleHistogram(set);
}

// Takes ownership of the exception and deletes it. Read the message before calling this, as the
// catch blocks here do; the pointer is dead afterwards.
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

// Sums over all bins, so a check on it doesn't depend on which bin a value fell into.
int totalCount(const MetricHistogram &histogram)
{
    int total = 0;
    for (const MetricHistogram::BinValue &bin : histogram.bins())
        total += bin.count;
    return total;
}

// The per-core view as first built: a one-rank histogram for every core's
// statistics of a metric, merged over the cores with the statistics.
QMap<QString, MetricHistogram> mergedOneRankHistograms(QList<QMap<QString, ScalarMetric>> cores,
                                                       const SampleHistogram &ranges, int numBins)
{
    // Collects names from all cores, since a metric may be missing from the first core and occur
    // only in a later one.
    QSet<QString> names;
    for (const auto &core : cores) {
        for (auto it = core.cbegin(); it != core.cend(); ++it)
            names.insert(it.key());
    }
    // The list was passed by value, so results can gather in the first core's map without changing
    // the caller's list, from which the faster view is built next. The list must not be empty.
    QMap<QString, ScalarMetric> &first = cores.first();
    for (const QString &name : names) {
        auto found = first.find(name);
        // A metric the first core lacks gets an initialised entry with rank -1, so that later
        // cores have something to merge into.
        if (found == first.end()) {
            ScalarMetric empty;
            empty.init(-1, name);
            found = first.insert(name, empty);
        }
        const MetricHistogram range = ranges[name];
        // Bins are laid over the range of the ranks' histogram for this metric, not over the
        // core's own values; the same is done for later cores, so their bins line up.
        found->calculateSingleRankHistogram(numBins, found->minRank(), range.min(), range.max());
    }
    for (int c = 1; c < cores.size(); ++c) {
        // Walks entries rather than names, so a key repeated in a later core contributes once per
        // entry. In the first core, find() picks only the most recently inserted entry of a key.
        for (auto found = cores.at(c).cbegin(); found != cores.at(c).cend(); ++found) {
            if (!found->isDefined())
                continue;
            // Works on a copy because calculating the histogram changes the metric, and the list
            // is read through const access here.
            ScalarMetric value = *found;
            const MetricHistogram range = ranges[found.key()];
            value.calculateSingleRankHistogram(numBins, value.minRank(), range.min(), range.max());
            // The key is certain to exist in the first map: every name of every core was inserted
            // there by the loop above.
            first[found.key()].merge(value);
        }
    }
    QMap<QString, MetricHistogram> set;
    for (const QString &name : names)
        set.insert(name, first.value(name).histogram());
    return set;
}

// Global because a Qt message handler is a plain function and can't carry state of its own.
int warningsSeen = 0;

void countWarning(QtMsgType, const QMessageLogContext &, const QString &)
{
    ++warningsSeen;
}

// The set as text, so that value types and bin ranks count too; an
// exception as its code and message; and the warnings of the values'
// arithmetic (an empty range), which must come as often.
QString outcome(const std::function<QMap<QString, MetricHistogram>()> &make)
{
    // Reset here so that the count belongs to this call alone and two outcomes can be compared.
    warningsSeen = 0;
    const QtMessageHandler previous = qInstallMessageHandler(countWarning);
    QString text;
    try {
        QXmlStreamWriter writer(&text);
        SampleHistogram(make()).writeXml(writer);
    } catch (Exception *e) {
        const QString message = e->getMessages().value(0);
        // Replaces whatever the writer had already put into the text, so a failure compares by
        // code and message only. The message was copied out first because codeOf() deletes the
        // exception.
        text = QString::number(codeOf(e)) + QLatin1Char(' ') + message;
    }
    // Reached after success and after a caught exception alike, so QtTest's own handler is back
    // before the next check reports.
    qInstallMessageHandler(previous);
    return text + QStringLiteral("; warnings: %1").arg(warningsSeen);
}

// Statistics of one core's metric, of the kinds a host's threads give and a
// few odd ones.
ScalarMetric randomStatistics(QRandomGenerator &random, int rank, const QString &name, bool odd)
{
    // The upper bound is exclusive: ordinary rows draw kinds 0 to 2, odd rows 0 to 8, with 8
    // landing in the default case.
    const int kind = int(random.bounded(odd ? 9 : 3));
    switch (kind) {
    case 0:
        // Gives -20 to 129, so over a range of 0 to 100 some values fall below and some above it.
        // The next case does the same with doubles.
        return ScalarMetric(rank, name, SampleValue(qint64(random.bounded(-20, 130))));
    case 1:
        return ScalarMetric(rank, name, SampleValue(random.generateDouble() * 150.0 - 20.0));
    case 2: {
        // Two ranks of different values: the mean counts.
        ScalarMetric two(rank, name, SampleValue(qint64(random.bounded(100))));
        two.merge(ScalarMetric(rank + 1, name, SampleValue(qint64(random.bounded(100)))));
        return two;
    }
    case 3: {
        // Initialised with rank and name but never given a value.
        ScalarMetric none;
        none.init(rank, name);
        return none;
    }
    case 4:
        return ScalarMetric(rank, name, SampleValue());
    case 5:
        // From here two kinds carry a name that differs from the key they are stored under: an
        // empty one, and for example "cpux" under "cpu".
        return ScalarMetric(rank, QString(), SampleValue(qint64(5)));
    case 6:
        return ScalarMetric(rank, name + QLatin1Char('x'), SampleValue(qint64(7)));
    case 7:
        return ScalarMetric();
    default:
        // Kind 8: an unsigned value, so that value types are mixed within a metric.
        return ScalarMetric(rank, name, SampleValue(qulonglong(random.bounded(200))));
    }
}

} // namespace

void TestHistogramBlockResponse::initTestCase()
{
    // Registered by address, so it is static and outlives this function.
    static LUMResponseFactoryPlugin plugin;
    ResponseFactory::getFactory()->registerPlugin(&plugin);
}

void TestHistogramBlockResponse::cleanup()
{
    // The cache is a singleton; without this, an entry left by a test that stopped early could
    // reach the next one.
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
        // Returns from the test at once, so a missing exception can't pass unnoticed.
        QFAIL("the block shrank below its histograms");
    } catch (Exception *e) {
        QVERIFY(e->getMessages().value(0).startsWith("Unable to resize HistogramBlockResponse"));
        QCOMPARE(codeOf(e), 21019);
    }
    // A refused resize must leave both the size and the histograms as they were.
    QCOMPARE(block.blockSize(), 2);
    QCOMPARE(block.histogramCount(), 2);
}

void TestHistogramBlockResponse::fullBlockThrows()
{
    HistogramBlockResponse block(2, 0, bins);
    // Histograms without any metric still take up a place in the block.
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
    // Size, number and bin count must all agree for a merge; each further row changes exactly one
    // of them.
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
    // A merge adds the counts, 1 + 1 = 2; a refused one returns false and must leave the block's
    // own count at 1.
    QCOMPARE(totalCount(mine.histogram(0)["cpu"]), merges ? 2 : 1);
}

void TestHistogramBlockResponse::roundTripAndBrokenText()
{
    // Holds one histogram with room for two, so a partly filled block goes through the text form.
    HistogramBlockResponse made(2, 5, bins);
    made.addHistogram(histogramSet({"cpu", "mem"}));
    const QString text = made.toString();
    // The factory hands back a raw pointer that the caller owns.
    std::unique_ptr<Response> back(ResponseFactory::getFactory()->createResponse(text));
    auto *typed = dynamic_cast<HistogramBlockResponse *>(back.get());
    QVERIFY(typed && !typed->isNull());
    QCOMPARE(typed->toString(), text);
    QCOMPARE(typed->histogram(0), made.histogram(0));

    // Cuts off the end of the text. Either no object or a null response is accepted.
    std::unique_ptr<Response> cut(ResponseFactory::getFactory()->createResponse(text.left(text.size() - 20)));
    QVERIFY(!cut || cut->isNull());
    // Announces the largest int as size and count and -1 bins, but contains no histogram, only
    // another element. Reading it must still give a response that isn't null.
    std::unique_ptr<Response> hostile(ResponseFactory::getFactory()->createResponse(
            "<response name=\"lum_histogram_block_response\" rns=\"lum\" block_size=\"2147483647\" "
            "num_histograms=\"2147483647\" num_bins=\"-1\"><other/></response>"));
    QVERIFY(hostile && !hostile->isNull());
}

void TestHistogramBlockResponse::hostStepAddsCoreView()
{
    // Serves as both block number and cache key; the host step finds the entry only if they agree.
    const int number = 3;
    HistogramBlockResponse block(3, number, bins);
    block.addHistogram(histogramSet({"cpu", "unreported"}));
    block.addHistogram(histogramSet({"cpu"}));
    // Sample 0: two cores report cpu, the second also "late", which the
    // first lacks. Sample 1: no cores.
    HistogramDataCache::CoreSampleBlock entry;
    // The outer list has one item per histogram in the block, the inner one a map per core. Two
    // histograms were added, so two items are needed.
    entry.append({core(0, {{"cpu", 10}}), core(1, {{"cpu", 90}, {"late", 50}})});
    entry.append(QList<QMap<QString, ScalarMetric>>());
    HistogramDataCache::instance().setCoreSampleBlock(number, entry);

    block.mergeAllRequiredResponsesOnHost("node1");
    const SampleHistogram &first = block.histogram(0);
    QCOMPARE(totalCount(first["cpu"]), 1 + 2); // the rank's one plus two cores
    QVERIFY(first.metricExists("unreported"));
    QCOMPARE(totalCount(first["unreported"]), 1); // the rank's, and an empty per-core one
    QVERIFY(first.metricExists("late"));
    // The ranks never reported this metric, so its count comes from the one core that had it.
    QCOMPARE(totalCount(first["late"]), 1);
    QCOMPARE(totalCount(block.histogram(1)["cpu"]), 1);
    // The step also removes the entry from the cache.
    QVERIFY(HistogramDataCache::instance().getCoreSampleBlock(number).isEmpty());
}

void TestHistogramBlockResponse::hostStepLeavesOddInputAlone_data()
{
    QTest::addColumn<int>("numBins");
    QTest::addColumn<int>("items");
    // One histogram in the block against two items in the cache entry.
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
    // A copy, since the step works on the block in place.
    const SampleHistogram before = block.histogram(0);
    HistogramDataCache::CoreSampleBlock entry;
    for (int i = 0; i < items; ++i)
        entry.append({core(0, {{"cpu", 10}})});
    HistogramDataCache::instance().setCoreSampleBlock(0, entry);
    block.mergeAllRequiredResponsesOnHost("node1");
    QCOMPARE(block.histogram(0), before);
    // The entry is dropped even when it couldn't be used.
    QVERIFY(HistogramDataCache::instance().getCoreSampleBlock(0).isEmpty());
}

void TestHistogramBlockResponse::coreViewMatchesMergedOneRankHistograms_data()
{
    QTest::addColumn<quint32>("seed");
    QTest::addColumn<bool>("odd");
    // 0 gives every metric 0 to 100; 1 randomly leaves a metric out or shrinks its range to a
    // point; 2 makes about half the lower ends NaN; 3 uses -0.5 to 99.5.
    QTest::addColumn<int>("rangeKind");
    // Cores' ranks falling (the later core holds the lower rank) and
    // partly negative, so that ties of a bin's extremes pick by rank.
    QTest::addColumn<bool>("fallingRanks");
    // Each core's keys and names as texts of their own, not shared with
    // the other cores' equal ones.
    QTest::addColumn<bool>("ownTexts");
    QTest::newRow("whole ranges") << 1u << false << 0 << false << false;
    QTest::newRow("odd statistics") << 2u << true << 0 << false << false;
    QTest::newRow("missing and single-point ranges") << 3u << false << 1 << false << false;
    QTest::newRow("odd statistics, missing ranges") << 4u << true << 1 << false << false;
    QTest::newRow("NaN ranges") << 5u << false << 2 << false << false;
    QTest::newRow("double ranges") << 6u << true << 3 << false << false;
    QTest::newRow("falling ranks") << 7u << false << 0 << true << false;
    QTest::newRow("odd statistics, falling ranks") << 8u << true << 3 << true << false;
    QTest::newRow("unshared texts") << 9u << false << 0 << false << true;
    QTest::newRow("odd statistics, unshared texts") << 10u << true << 1 << true << true;
}

void TestHistogramBlockResponse::coreViewMatchesMergedOneRankHistograms()
{
    QFETCH(quint32, seed);
    QFETCH(bool, odd);
    QFETCH(int, rangeKind);
    QFETCH(bool, fallingRanks);
    QFETCH(bool, ownTexts);
    // A fixed seed per row makes a failing round repeatable.
    QRandomGenerator random(seed);
    const QStringList pool {"a", "bb", "cpu", "mem", "z"};
    int thrown = 0;
    // One view for all rounds of a bin count, as for the samples of a
    // block: nothing of a round may stay in it for the next.
    std::vector<std::unique_ptr<CoreHistograms>> views;
    // One view for each bin count from 1 to 6, found at index numBins - 1; bounded(1, 7) below
    // can't return 7.
    for (int bins = 1; bins <= 6; ++bins)
        views.push_back(std::make_unique<CoreHistograms>(bins));
    for (int round = 0; round < 300; ++round) {
        const int numBins = int(random.bounded(1, 7));
        CoreHistograms &view = *views.at(size_t(numBins - 1));
        QMap<QString, MetricHistogram> rangeSet;
        for (const QString &name : pool) {
            const int kind = rangeKind == 1 ? int(random.bounded(3)) : 0;
            if (kind == 1)
                continue; // the ranks' histograms lack the metric
            SampleValue lo(qint64(0)), hi(qint64(100));
            if (kind == 2)
                hi = lo;
            if (rangeKind == 2 && random.bounded(2) == 0)
                lo = SampleValue(std::nan(""));
            if (rangeKind == 3)
                lo = SampleValue(-0.5), hi = SampleValue(99.5);
            // No bins are needed, as only the minimum and maximum are used as the range.
            rangeSet.insert(name, MetricHistogram({}, lo, hi));
        }
        const SampleHistogram ranges(rangeSet);
        QList<QMap<QString, ScalarMetric>> cores;
        const int coreCount = int(random.bounded(1, 9));
        for (int c = 0; c < coreCount; ++c) {
            QMap<QString, ScalarMetric> core;
            // Falling ranks always end at -2: eight cores get 5 down to -2, a single core gets -2.
            const int rank = fallingRanks ? coreCount - 3 - c : c;
            for (const QString &shared : pool) {
                // This constructor copies the characters, so equal names have different buffers
                // and can't be matched by comparing pointers.
                const QString name = ownTexts ? QString(shared.constData(), shared.size()) : shared;
                // Leaves a metric out of a core about one time in four, the first core included.
                if (random.bounded(4) != 0)
                    core.insert(name, randomStatistics(random, rank, name, odd));
                // A map of repeated keys, as insertMulti makes them.
                if (odd && random.bounded(8) == 0) {
                    // Inserting through a multimap keeps the value already under the key, where a
                    // plain insert would replace it.
                    QMultiMap<QString, ScalarMetric> repeated(core);
                    repeated.insert(name, randomStatistics(random, rank, name, odd));
                    core = repeated;
                }
            }
            cores.append(core);
        }
        // The reference may throw; outcome() turns that into text, so the faster view must fail
        // with the same code and message.
        const QString expected
            = outcome([&] { return mergedOneRankHistograms(cores, ranges, numBins); });
        QMap<QString, MetricHistogram> fast;
        const QString actual = outcome([&] {
            view.build(cores, ranges);
            // Added to an empty map, so the result holds the view's histograms alone.
            view.addTo(fast);
            return fast;
        });
        // The text of a failure begins with its code, such as 21019, while that of a set begins
        // with XML.
        if (expected.startsWith(QLatin1String("210")))
            ++thrown;
        QCOMPARE(actual, expected);
    }
    // The odd rows meet the name and range checks as well.
    if (odd || rangeKind == 2)
        QVERIFY(thrown > 0);
    else
        QCOMPARE(thrown, 0);
}

// Runs the tests under a QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(TestHistogramBlockResponse)
#include "tst_histogramblockresponse.moc"
