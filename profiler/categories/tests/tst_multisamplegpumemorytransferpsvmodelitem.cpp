/*
 * Builds merged trees of GPU memory-transfer calls from several samples and checks the nodes:
 * their statistics, glyph records, source lines and order. Most samples are written as short text,
 * one call path with its metrics per line; build() turns the text into samples kept in mOwner and
 * hands a range of them to a root, whose constructor does the merging. The tests then look up a
 * node with at() and compare its getters, or compare a text dump of the whole tree. Some trees,
 * such as one with a repeated position or a very deep path, are put together node by node.
 */
#include "profiler/categories/gpumemorytransfercategoryphylum.h"
#include "profiler/categories/multisamplegpumemorytransferpsvmodelrootitem.h"
#include "profiler/glyphs/sourcelinescache.h"
#include "testing/envsetting.h"
#include "testing/gpumemorytransfertext.h"

#include <QtTest>

#include <climits>
#include <limits>
#include <memory>
#include <vector>

using Item = MultiSampleGpuMemoryTransferPSVModelItem;
using Root = MultiSampleGpuMemoryTransferPSVModelRootItem;

// The nodes of the merged memory-transfer tree: merging, statistics, glyphs
// and source lines.
class tst_MultiSampleGpuMemoryTransferPSVModelItem : public QObject
{
    Q_OBJECT

private slots:
    void mergesPathsAcrossSamples();
    void samePositionTwiceIsOneTable();
    void keepsLibraryAndPosition();
    void statistics_data();
    void statistics();
    void glyph_data();
    void glyph();
    void glyphWithoutStoredSamples();
    void glyphWithoutRoot();
    void glyphOfAHugeJob();
    void sourceLines();
    void greatestChild_data();
    void greatestChild();
    void greaterThan();
    void deepTree();

private:
    // first and last are places in perSample, both inclusive. A negative last stands for the last
    // sample, so three texts give the range 0 to 2; a last beyond the list is passed on as it is.
    std::unique_ptr<Root> build(int processes, const QStringList &perSample, int first = 0,
                                int last = -1);
    // The node at the path of function names ("app>copy"); null when none.
    static const Item *at(const Item &from, const QString &path);

    // Owns the samples behind the raw pointers given to the root. The next build() empties it, so
    // a test with two roots reads what it needs from the first before building the second.
    std::vector<std::unique_ptr<Sample>> mOwner;
};

std::unique_ptr<Root>
tst_MultiSampleGpuMemoryTransferPSVModelItem::build(int processes, const QStringList &perSample,
                                                    int first, int last)
{
    mOwner.clear();
    const QList<Sample *> samples = GpuMemoryTransferText::samples(perSample, mOwner);
    return std::make_unique<Root>(processes, samples, first, last < 0 ? samples.size() - 1 : last,
                                  nullptr);
}

const Item *tst_MultiSampleGpuMemoryTransferPSVModelItem::at(const Item &from, const QString &path)
{
    const Item *node = &from;
    // Walks down one level per name and takes the first child with that function name; "app>copy"
    // makes two rounds. Of two siblings with the same function at different lines, the later one
    // cannot be reached this way.
    for (const QString &name : path.split(QLatin1Char('>'))) {
        const Item *next = nullptr;
        for (int i = 0; i < node->childCount() && !next; ++i) {
            if (node->childAt(i)->position().function == name)
                next = static_cast<const Item *>(node->childAt(i));
        }
        if (!next)
            return nullptr;
        node = next;
    }
    return node;
}

void tst_MultiSampleGpuMemoryTransferPSVModelItem::mergesPathsAcrossSamples()
{
    // In these texts the hits of a line count for all nodes on its path: main gets 100 + 5 + 300 +
    // 1 = 406, cudaMemcpy 100 + 300 = 400. The third sample is empty and adds no number after
    // samples=, yet it keeps its place in the range.
    const auto root = build(2,
                            {"main>cudaMemcpy hits=100\nmain>cudaFree hits=5",
                             "main>cudaMemcpy hits=300\nmain>cudaMalloc hits=1", ""});
    QCOMPARE(GpuMemoryTransferText::dump(*root),
             QStringLiteral("main hits=406 samples=0,1\n"
                            "  cudaMemcpy hits=400 samples=0,1\n"
                            "  cudaFree hits=5 samples=0\n"
                            "  cudaMalloc hits=1 samples=1"));
    const Item *copy = at(*root, "main>cudaMemcpy");
    QCOMPARE(copy->getRoot(), root.get());
    QCOMPARE(copy->perSampleMetrics().size(), 3);
    // The whole-range table is the merge of the per-sample ones.
    QCOMPARE(copy->metrics().value(LUM_GPU_MEM_TRANSFER_HITS).sum().to_uint64_t(), quint64(400));
    // sum() adds the hits, while num() counts the merged values, here one from each of the first
    // two samples.
    QCOMPARE(copy->metrics().value(LUM_GPU_MEM_TRANSFER_HITS).num(), quint64(2));
}

// A sample whose tree holds one position twice under one parent: both go
// into that sample's one table.
void tst_MultiSampleGpuMemoryTransferPSVModelItem::samePositionTwiceIsOneTable()
{
    auto tree = std::make_unique<ScalarMetricsPSVModelItem>();
    auto *main
        = new ScalarMetricsPSVModelItem(tree.get(), Position(QStringLiteral("main")), QString());
    for (const char *hits : {"hits=250", "hits=750"}) {
        auto *copy = new ScalarMetricsPSVModelItem(main, Position(QStringLiteral("cudaMemcpy")),
                                                   QString());
        copy->mergeScalarMetricsPSVModelItemData(ScalarMetricsPSVModelItem(
            Position(), GpuMemoryTransferText::metrics({QString::fromLatin1(hits)})));
        // Each copy calls its own function: they merge in the order met.
        new ScalarMetricsPSVModelItem(copy, Position(QString::fromLatin1(hits).mid(5)), QString());
    }
    std::unique_ptr<Sample> sample(new Sample);
    sample->setGpuMemPsvModel(tree.release());
    const Root root(1, {sample.get()}, 0, 0, nullptr);
    // 250 + 750 = 1000 hits land in the one cudaMemcpy node. Metrics were merged into the two
    // copies alone, so main and the leaves show hits=0 and no sample numbers; the leaf names are
    // what mid(5) leaves of "hits=250" and "hits=750".
    QCOMPARE(GpuMemoryTransferText::dump(root),
             QStringLiteral("main hits=0 samples=\n  cudaMemcpy hits=1000 samples=0\n"
                            "    250 hits=0 samples=\n    750 hits=0 samples="));
    const Item *copy = at(root, "main>cudaMemcpy");
    QCOMPARE(copy->perSampleMetrics().at(0).value(LUM_GPU_MEM_TRANSFER_HITS).num(), quint64(2));
}

void tst_MultiSampleGpuMemoryTransferPSVModelItem::keepsLibraryAndPosition()
{
    auto tree = std::make_unique<ScalarMetricsPSVModelItem>();
    new ScalarMetricsPSVModelItem(
        tree.get(), Position(QStringLiteral("copy"), QStringLiteral("/src/a.cu"), 12, 0, 0),
        QStringLiteral("libapp.so"));
    std::unique_ptr<Sample> sample(new Sample);
    sample->setGpuMemPsvModel(tree.release());
    const Root root(1, {sample.get()}, 0, 0, nullptr);
    QCOMPARE(root.childCount(), 1);
    const Item *copy = static_cast<const Item *>(root.childAt(0));
    QCOMPARE(copy->library(), QStringLiteral("libapp.so"));
    QCOMPARE(copy->position().file.toString(), QStringLiteral("/src/a.cu"));
    QCOMPARE(copy->position().line, 12);
    // A null display name belongs to a tree that has not been restructured; restructure() gives
    // leaves an empty but non-null one.
    QVERIFY(copy->displayName().isNull());
    QVERIFY(!copy->isInsignificantGroupItem());
}

void tst_MultiSampleGpuMemoryTransferPSVModelItem::statistics_data()
{
    QTest::addColumn<QStringList>("samples");
    QTest::addColumn<quint64>("hits");
    QTest::addColumn<quint64>("calls");
    QTest::addColumn<double>("bytes");
    QTest::addColumn<double>("meanBytes");
    QTest::addColumn<quint64>("minBytes");
    QTest::addColumn<quint64>("maxBytes");
    QTest::addColumn<double>("time");
    QTest::addColumn<double>("meanTime");
    QTest::addColumn<double>("minTime");
    QTest::addColumn<double>("maxTime");
    QTest::addColumn<double>("rate");

    // Samples 3 and 7 add up to 250 + 750 hits, 400 + 600 bytes and a time of 1.5 + 0.5. With no
    // calls there is nothing to divide by, so both means and the rate are 0.
    QTest::newRow("in samples 3 and 7, no calls")
        << QStringList {"", "", "", "copy hits=250 bytes=400 time=1.5",
                        "", "", "", "copy hits=750 bytes=600 time=0.5"}
        << quint64(1000) << quint64(0) << 1000.0 << 0.0 << quint64(0) << quint64(0) << 2.0 << 0.0
        << 0.0 << 0.0 << 0.0;
    // 1000 bytes in 5 calls make a mean of 200 bytes, and a time of 2.0 makes a mean of 0.4. The
    // expected rate of 100 is the mean of 200 bytes over the total time of 2.0.
    QTest::newRow("rate: 1000 bytes, time 2.0, 5 calls")
        << QStringList {"copy bytes=1000 time=2.0 calls=5"} << quint64(0) << quint64(5) << 1000.0
        << 200.0 << quint64(0) << quint64(0) << 2.0 << 0.4 << 0.0 << 0.0 << 100.0;
    // The same totals, split over two samples as 600 + 400 bytes, 1.5 + 0.5 in time and 2 + 3
    // calls, have to give the same means and rate as the row above: the division comes after the
    // summing.
    QTest::newRow("rate summed over samples")
        << QStringList {"copy bytes=600 time=1.5 calls=2", "copy bytes=400 time=0.5 calls=3"}
        << quint64(0) << quint64(5) << 1000.0 << 200.0 << quint64(0) << quint64(0) << 2.0 << 0.4
        << 0.0 << 0.0 << 100.0;
    QTest::newRow("time 0: no rate")
        << QStringList {"copy bytes=1000 time=0.0 calls=5"} << quint64(0) << quint64(5) << 1000.0
        << 200.0 << quint64(0) << quint64(0) << 0.0 << 0.0 << 0.0 << 0.0 << 0.0;
    QTest::newRow("infinite time: no rate")
        << QStringList {"copy bytes=1000 time=inf calls=5"} << quint64(0) << quint64(5) << 1000.0
        << 200.0 << quint64(0) << quint64(0) << qInf() << qInf() << 0.0 << 0.0 << 0.0;
    // 1e-310 lies below the smallest normal double, about 2.2e-308. 200 divided by it would exceed
    // the largest double, so the rate is 0, though the total and the mean time are still reported.
    QTest::newRow("subnormal time: no rate")
        << QStringList {"copy bytes=1000 time=1e-310 calls=5"} << quint64(0) << quint64(5) << 1000.0
        << 200.0 << quint64(0) << quint64(0) << 1e-310 << 1e-310 / 5 << 0.0 << 0.0 << 0.0;
    // 18446744073709551615 is 2^64 - 1, the largest unsigned 64-bit value. A minimum that high
    // means that nothing was recorded, so the getter returns 0.
    QTest::newRow("largest unsigned: no minimum")
        << QStringList {"copy min_bytes=18446744073709551615"} << quint64(0) << quint64(0) << 0.0
        << 0.0 << quint64(0) << quint64(0) << 0.0 << 0.0 << 0.0 << 0.0 << 0.0;
    QTest::newRow("largest double: no minimum")
        << QStringList {"copy min_time=1.7976931348623157e308"} << quint64(0) << quint64(0) << 0.0
        << 0.0 << quint64(0) << quint64(0) << 0.0 << 0.0 << 0.0 << 0.0 << 0.0;
    QTest::newRow("no value beside a value")
        << QStringList {"copy min_bytes=18446744073709551615", "copy min_bytes=64"} << quint64(0)
        << quint64(0) << 0.0 << 0.0 << quint64(64) << quint64(0) << 0.0 << 0.0 << 0.0 << 0.0 << 0.0;
    // The third sample has no min_time, and the smallest stays 0.2 from the second: a missing
    // metric does not count as 0, which would win this minimum.
    QTest::newRow("extremes over samples")
        << QStringList {"copy max_time=2.0 min_time=0.5 min_bytes=8 max_bytes=100",
                        "copy max_time=5.0 min_time=0.2 min_bytes=4 max_bytes=900",
                        "copy max_time=3.0 min_bytes=16 max_bytes=300"}
        << quint64(0) << quint64(0) << 0.0 << 0.0 << quint64(4) << quint64(900) << 0.0 << 0.0 << 0.2
        << 5.0 << 0.0;
    QTest::newRow("extremes over ranks")
        << QStringList {"copy min_bytes=30,10 max_bytes=5,50"} << quint64(0) << quint64(0) << 0.0
        << 0.0 << quint64(10) << quint64(50) << 0.0 << 0.0 << 0.0 << 0.0 << 0.0;
    // The first sample lacks the metric: the others' values still count.
    QTest::newRow("metric missing in the first sample")
        << QStringList {"copy hits=1", "copy min_bytes=7 max_time=1.5"} << quint64(1) << quint64(0)
        << 0.0 << 0.0 << quint64(7) << quint64(0) << 0.0 << 0.0 << 0.0 << 1.5 << 0.0;
    QTest::newRow("no metrics at all")
        << QStringList {"copy", "copy"} << quint64(0) << quint64(0) << 0.0 << 0.0 << quint64(0)
        << quint64(0) << 0.0 << 0.0 << 0.0 << 0.0 << 0.0;
}

void tst_MultiSampleGpuMemoryTransferPSVModelItem::statistics()
{
    QFETCH(QStringList, samples);
    const auto root = build(1, samples);
    const Item *node = at(*root, "copy");
    QVERIFY(node);
    QTEST(node->totalGpuMemTransferHits(), "hits");
    QTEST(node->totalGpuMemCalls(), "calls");
    QTEST(node->totalGpuMemBytes(), "bytes");
    QTEST(node->meanGpuMemBytesPerCall(), "meanBytes");
    QTEST(node->minGpuMemBytesPerCall(), "minBytes");
    QTEST(node->maxGpuMemBytesPerCall(), "maxBytes");
    QTEST(node->totalGpuMemTime(), "time");
    QTEST(node->meanGpuMemTimePerCall(), "meanTime");
    QTEST(node->minGpuMemTimePerCall(), "minTime");
    QTEST(node->maxGpuMemTimePerCall(), "maxTime");
    QTEST(node->meanGpuMemByteRate(), "rate");
}

void tst_MultiSampleGpuMemoryTransferPSVModelItem::glyph_data()
{
    QTest::addColumn<int>("processes");
    QTest::addColumn<QByteArray>("zoom");
    QTest::addColumn<float>("value");
    QTest::addColumn<float>("capacity");

    QTest::newRow("600 of 4000") << 4 << QByteArray() << 600.0f << 4000.0f;
    // A sample's capacity is 1000 hits per process, 4 × 1000 = 4000. The zoomed value, 600 × 10 =
    // 6000, exceeds it and is cut to 4000.
    QTest::newRow("zoom 10 fills the sample") << 4 << QByteArray("10") << 4000.0f << 4000.0f;
    QTest::newRow("zoom 2") << 4 << QByteArray("2") << 1200.0f << 4000.0f;
    // Text that is not a number throughout leaves the zoom at 1, so the 600 hits stay as they are.
    QTest::newRow("10x is no number") << 4 << QByteArray("10x") << 600.0f << 4000.0f;
    QTest::newRow("empty is no number") << 4 << QByteArray("") << 600.0f << 4000.0f;
    QTest::newRow("negative zoom shows nothing") << 4 << QByteArray("-3") << 0.0f << 4000.0f;
    QTest::newRow("no processes, no capacity") << 0 << QByteArray() << 0.0f << 0.0f;
}

void tst_MultiSampleGpuMemoryTransferPSVModelItem::glyph()
{
    QFETCH(int, processes);
    QFETCH(QByteArray, zoom);
    QFETCH(float, value);
    QFETCH(float, capacity);
    const EnvSetting setting("STRIX_ZOOM_GPU_MEMORY_TRANSFER_GLYPHS", zoom);
    const auto root = build(processes, {"", "copy hits=600", "", "copy calls=2"});
    const GpuMemoryTransferTimeGlyphData glyph = at(*root, "copy")->getTimeGlyphData();
    const CategoryRef transfer = GpuMemoryTransferCategoryPhylum::instance().memoryTransferCategory;

    QCOMPARE(glyph.numSamples(), 4);
    // The cast comes first so that the product is computed in 64 bits. With 4 processes it is 4 ×
    // 1000 × 4 samples = 16000.
    QCOMPARE(glyph.maximumPotentialHits, qint64(processes) * 1000 * 4);
    QVERIFY(glyph.samples.at(0).unset);
    const TimeGlyphHitCounts &record = glyph.samples.at(1);
    QCOMPARE(record.hits.keys(), QList<CategoryRef> {transfer});
    QCOMPARE(record.hits.value(transfer), value);
    QCOMPARE(record.maxHits, capacity);
    QVERIFY(!record.rescaled);
    QCOMPARE(record.unset, capacity == 0);
    // A table without the hits metric still shows its sample, empty.
    QCOMPARE(glyph.samples.at(3).hits.value(transfer, -1.0f), 0.0f);
    QCOMPARE(glyph.samples.at(3).unset, capacity == 0);
    QCOMPARE(glyph.totals.hits.value(transfer), value);
    // The totals add up the capacity of the two samples that have a table, 1 and 3: with 4
    // processes 2 × 4000 = 8000, although the range has four samples.
    QCOMPARE(glyph.totals.maxHits, capacity == 0 ? 0.0f : 2 * capacity);
    QCOMPARE(glyph.totals.unset, capacity == 0);
}

// A node without a stored sample (an empty range's root): no records but
// the full capacity, so its tool tip still speaks.
void tst_MultiSampleGpuMemoryTransferPSVModelItem::glyphWithoutStoredSamples()
{
    const auto root = build(2, {"", ""});
    const GpuMemoryTransferTimeGlyphData glyph = root->getTimeGlyphData();
    QCOMPARE(glyph.maximumPotentialHits, qint64(4000));
    QCOMPARE(glyph.numSamples(), 2);
    QVERIFY(glyph.samples.begin() == glyph.samples.end());
    QVERIFY(glyph.totals.unset);
    QVERIFY(glyph.totals.hits.isEmpty());
    QCOMPARE(glyph.getToolTip(nullptr, 10, TimeDisplayMode::Percentage, TimeGlyphData::Line),
             QStringLiteral("<p style=\"white-space: nowrap\"><strong>0.00%</strong> of the time, "
                            "memory transfers were active on this line.</p>"));

    // With 0 processes the capacity is 0 and there is no share of the time to state, so the tool
    // tip is empty even though the node has 5 hits.
    const auto none = build(0, {"copy hits=5"});
    const GpuMemoryTransferTimeGlyphData empty = at(*none, "copy")->getTimeGlyphData();
    QCOMPARE(empty.maximumPotentialHits, qint64(0));
    QCOMPARE(empty.getToolTip(nullptr, 10, TimeDisplayMode::Percentage, TimeGlyphData::Line),
             QString());
}

void tst_MultiSampleGpuMemoryTransferPSVModelItem::glyphWithoutRoot()
{
    // Without a root nothing supplies the process count and the range: the glyph reports a
    // capacity of 0 and 0 samples, although the item was built with 5.
    Item orphan(5);
    QVERIFY(!orphan.getRoot());
    const GpuMemoryTransferTimeGlyphData glyph = orphan.getTimeGlyphData();
    QCOMPARE(glyph.maximumPotentialHits, qint64(0));
    QCOMPARE(glyph.numSamples(), 0);
    const Item group(static_cast<const Root *>(nullptr));
    QCOMPARE(group.perSampleMetrics().size(), 0);
}

// Processes × 1000 × samples beyond the 64-bit range.
void tst_MultiSampleGpuMemoryTransferPSVModelItem::glyphOfAHugeJob()
{
    // The range 0 to INT_MAX spans 2^31 places, one more than an int holds, so the sample count
    // stops at INT_MAX. Just the first place has a sample in the list.
    const auto root = build(INT_MAX, {"copy hits=600"}, 0, INT_MAX);
    // Starting with 1000.0 keeps the product in double. It is about 4.6e21, far above the qint64
    // maximum of about 9.2e18, at which the glyph's own figure stops.
    QCOMPARE(root->maximumPotentialGlobalHits(), 1000.0 * INT_MAX * INT_MAX);
    const GpuMemoryTransferTimeGlyphData glyph = at(*root, "copy")->getTimeGlyphData();
    QCOMPARE(glyph.maximumPotentialHits, std::numeric_limits<qint64>::max());
    QCOMPARE(glyph.numSamples(), INT_MAX);
    QCOMPARE(glyph.samples.at(0).hits.value(
                 GpuMemoryTransferCategoryPhylum::instance().memoryTransferCategory),
             600.0f);
}

void tst_MultiSampleGpuMemoryTransferPSVModelItem::sourceLines()
{
    const auto root = build(1,
                            {"main@/src/app.c:10>copy@/src/app.c:20 hits=1\n"
                             "main@/src/app.c:10>nofile hits=1\n"
                             "main@/src/app.c:10>lineless@/src/app.c:0 hits=1"});
    const Item *main = at(*root, "main");
    const Item *copy = at(*root, "main>copy");
    QVERIFY(!main->hasSourceLine());
    QVERIFY(!copy->hasSourceLine());

    FileAndLineEncoding encoding;
    encoding.setFileList({QStringLiteral("/src/app.c")});
    const SourceLinesCache cache(
        {QStringLiteral("/src/app.c")},
        {QVariant(encoding.encodeFileAndLine(QStringLiteral("/src/app.c"), 10)),
         QVariant(encoding.encodeFileAndLine(QStringLiteral("/src/app.c"), 20))},
        {QStringLiteral("int main() {"), QStringLiteral("cudaMemcpy(d, h, n, kind);")});
    root->addSourceLines(cache);
    QVERIFY(!root->hasSourceLine());
    QCOMPARE(main->sourceLine(), QStringLiteral("int main() {"));
    QCOMPARE(copy->sourceLine(), QStringLiteral("cudaMemcpy(d, h, n, kind);"));
    QVERIFY(!at(*root, "main>nofile")->hasSourceLine());
    QVERIFY(!at(*root, "main>lineless")->hasSourceLine());

    // A later cache replaces the texts.
    root->addSourceLines(SourceLinesCache());
    QCOMPARE(copy->sourceLine(), QStringLiteral("Reading source files, please wait..."));
}

void tst_MultiSampleGpuMemoryTransferPSVModelItem::greatestChild_data()
{
    QTest::addColumn<QString>("lines");
    QTest::addColumn<QString>("greatest");
    QTest::newRow("first of equal maxima") << "app>a hits=3\napp>b hits=5\napp>c hits=5"
                                           << "b";
    QTest::newRow("all without hits") << "app>a\napp>b hits=0" << QString();
    QTest::newRow("no children") << "app hits=9" << QString();
}

void tst_MultiSampleGpuMemoryTransferPSVModelItem::greatestChild()
{
    QFETCH(QString, lines);
    QFETCH(QString, greatest);
    const auto root = build(1, {lines});
    const Position position = at(*root, "app")->positionOfGreatestChild();
    QCOMPARE(position.function, greatest);
    // A position with an empty function name could still carry a file or a line, so the whole of
    // it is compared with the default one.
    if (greatest.isEmpty())
        QVERIFY(position == Position());
}

void tst_MultiSampleGpuMemoryTransferPSVModelItem::greaterThan()
{
    const auto root = build(1, {"app>a hits=3\napp>b hits=5"});
    const Item *a = at(*root, "app>a");
    const Item *b = at(*root, "app>b");
    QVERIFY(Item::PSVModelItemGreaterThan(b, a));
    QVERIFY(!Item::PSVModelItemGreaterThan(a, b));
    // An item must not be greater than itself: sorting with a comparison that says otherwise has
    // undefined behaviour.
    QVERIFY(!Item::PSVModelItemGreaterThan(a, a));
    // The comparison takes base-class pointers, so it has to cope with an item of another type.
    // The item with 3 hits ranks above the plain one, and not the other way round.
    const PSVModelItem plain;
    QVERIFY(Item::PSVModelItemGreaterThan(a, &plain));
    QVERIFY(!Item::PSVModelItemGreaterThan(&plain, a));
}

// A path 100,000 frames deep: merging, initial values, source lines,
// restructuring and destruction keep their own work lists.
void tst_MultiSampleGpuMemoryTransferPSVModelItem::deepTree()
{
    const int depth = 100000;
    const auto makeSample = [depth](int hits) {
        auto tree = std::make_unique<ScalarMetricsPSVModelItem>();
        const ScalarMetricsPSVModelItem values(
            Position(), GpuMemoryTransferText::metrics({QStringLiteral("hits=%1").arg(hits)}));
        ScalarMetricsPSVModelItem *node = tree.get();
        for (int i = 0; i < depth; ++i) {
            node = new ScalarMetricsPSVModelItem(
                node,
                Position(QStringLiteral("f%1").arg(i), QStringLiteral("/src/deep.c"), i + 1, 0, 0),
                QString());
            node->mergeScalarMetricsPSVModelItemData(values);
        }
        std::unique_ptr<Sample> sample(new Sample);
        sample->setGpuMemPsvModel(tree.release());
        return sample;
    };
    std::vector<std::unique_ptr<Sample>> owner;
    owner.push_back(makeSample(1));
    owner.push_back(makeSample(2));
    owner.push_back(makeSample(3));
    QList<Sample *> samples;
    for (const auto &sample : owner)
        samples.append(sample.get());

    // Samples 1 and 2 are in the range, so the hits add up to 2 + 3 = 5; sample 0 lies before it
    // and gives the initial value of 1.
    auto root = std::make_unique<Root>(1, samples, 1, 2, nullptr);
    const Item *deepest = root.get();
    int levels = 0;
    while (deepest->childCount() == 1) {
        deepest = static_cast<const Item *>(deepest->childAt(0));
        ++levels;
    }
    QCOMPARE(levels, depth);
    QCOMPARE(deepest->totalGpuMemTransferHits(), quint64(5));
    QCOMPARE(deepest->initialMetricValues().value(LUM_GPU_MEM_TRANSFER_HITS).sum().to_uint64_t(),
             quint64(1));
    QCOMPARE(deepest->getTimeGlyphData().totals.totalHits(), 5.0f);

    root->addSourceLines(SourceLinesCache());
    QVERIFY(deepest->hasSourceLine());
    // 1 process × 1000 × 2 samples × 0.01 makes a threshold of 20. With 5 hits no node reaches it,
    // and where no child is significant nothing is grouped, so deepest and the chain above it stay
    // in place.
    root->restructure(0.01, nullptr);
    QCOMPARE(deepest->displayName(), QStringLiteral(""));
    QCOMPARE(static_cast<const Item *>(root->childAt(0))->displayName(),
             QStringLiteral("f0 [program]"));
    // An inner node is named after its children, so the parent of the deepest node shows f99999,
    // the deepest one's function.
    QCOMPARE(static_cast<const Item *>(deepest->parent())->displayName(),
             QStringLiteral("f%1").arg(depth - 1));
    root.reset();
}

// The class with Q_OBJECT is declared in this source file, so the moc output is included at the
// end, after the declaration it needs. The guiless main runs the tests on a QCoreApplication,
// without a display.
QTEST_GUILESS_MAIN(tst_MultiSampleGpuMemoryTransferPSVModelItem)
#include "tst_multisamplegpumemorytransferpsvmodelitem.moc"
