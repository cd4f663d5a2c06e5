#include "profiler/categories/applicationactivitycategoryphylum.h"
#include "profiler/categories/cputimeglyphdata.h"
#include "profiler/glyphs/timeglyphcolumns.h"
#include "profiler/glyphs/timeglyphdata.h"
#include "profiler/glyphs/timeglyphdatacategoryinfo.h"
#include "profiler/glyphs/timeglyphdelegatehitsaccumulator.h"
#include "profiler/glyphs/timeglyphsamplewriter.h"

#include <QRandomGenerator>
#include <QtTest>

#include <cstring>
#include <limits>

namespace {

constexpr int categoryCount = 20;

// Twenty categories without families.
class TestPhylum : public CategoryPhylum
{
public:
    TestPhylum()
        : CategoryPhylum({}, objects())
    {
    }
    CategoryRef cat(int i) const
    {
        return findCategoryWithDebugName(QStringLiteral("K%1").arg(i));
    }

private:
    static QVector<CategoryObject> objects()
    {
        QVector<CategoryObject> list;
        for (int i = 0; i < categoryCount; ++i) {
            const QString name = QStringLiteral("K%1").arg(i);
            list.append(CategoryObject(name, name, name, name, name, {}));
        }
        return list;
    }
};

const TestPhylum &phylum()
{
    static TestPhylum p;
    return p;
}

// Every category in the order but the last, which has no bar.
MutableTimeGlyphDataCategoryInfo &info()
{
    static MutableTimeGlyphDataCategoryInfo table;
    if (table.timeGlyphOrder().isEmpty()) {
        QVector<CategoryRef> order;
        for (int i = categoryCount - 2; i >= 0; --i) {
            order.append(phylum().cat(i));
            table.setColourForCategoryId(phylum().cat(i), QColor::fromHsv(i * 17, 200, 200));
            table.setRescaledColourForCategoryId(phylum().cat(i), QColor::fromHsv(i * 17, 80, 90));
        }
        table.setTimeGlyphOrder(order);
    }
    return table;
}

class TestGlyph : public TimeGlyphData
{
public:
    const TimeGlyphDataCategoryInfo *categoryInfo() const override { return &info(); }
    TimeGlyphData *clone() const override { return new TestGlyph(*this); }
    const CategoryPhylum &categories() const override { return phylum(); }
};

quint32 bits(float value)
{
    quint32 b;
    std::memcpy(&b, &value, sizeof b);
    return b;
}

const float nan = std::numeric_limits<float>::quiet_NaN();
const float inf = std::numeric_limits<float>::infinity();

// A record of up to six of the first `used` categories: unset one time in
// nine, rescaled one time in `rescaledEvery`, fractional hits of very
// different sizes and, when asked, odd capacities and hits one time in
// `oddMaxEvery` and `oddHitsEvery`.
TimeGlyphHitCounts randomRecord(QRandomGenerator &random, int used, bool oddValues,
                                int oddMaxEvery = 10, int rescaledEvery = 5, int oddHitsEvery = 10)
{
    TimeGlyphHitCounts r;
    r.unset = random.bounded(9) == 0;
    r.maxHits = float(random.bounded(1000)) / 7.0f;
    if (oddValues && random.bounded(oddMaxEvery) == 0) {
        const float odd[] = {0.0f, -0.0f, -2.5f, nan, inf};
        r.maxHits = odd[random.bounded(5)];
    }
    r.rescaled = random.bounded(rescaledEvery) == 0;
    const int n = random.bounded(std::min(used, 6) + 1);
    for (int k = 0; k < n; ++k) {
        float hits = float(random.generateDouble() * std::pow(10.0, random.bounded(7) - 3));
        if (oddValues && random.bounded(oddHitsEvery) == 0) {
            const float odd[] = {0.0f, -0.0f, -3.0f, nan, inf};
            hits = odd[random.bounded(5)];
        }
        r.hits.insert(phylum().cat(random.bounded(used)), hits);
    }
    return r;
}

// A glyph of pseudo-random records over the first `used` categories:
// stretches with records and gaps without, records unset and rescaled,
// fractional hits of very different sizes (so that another order of
// addition would round differently) and, when asked, NaN, negative, zero
// and infinite values and capacities.
TestGlyph randomGlyph(int samples, int used, int seed, bool oddValues)
{
    QRandomGenerator random {quint32(seed)};
    TestGlyph g;
    g.samples = SparseArray<TimeGlyphHitCounts>(samples);
    g.maximumPotentialHits = qint64(samples) * 8;
    for (int s = 0; s < samples; ++s) {
        if ((s / 37 + seed) % 4 == 3)
            continue;
        const TimeGlyphHitCounts r = randomRecord(random, used, oddValues, 30, 12, 20);
        g.samples.findOrInsert(s, random.bounded(4) == 0 ? 3 : -1) = r;
        g.totals += r;
    }
    return g;
}

// The glyph written afresh, in order of sample, as the tree nodes fill
// theirs from their per-sample counts: its records, its totals and the
// layout it gets on the way.
TestGlyph writtenGlyph(const TestGlyph &from)
{
    TestGlyph g;
    g.samples = SparseArray<TimeGlyphHitCounts>(from.samples.size());
    g.maximumPotentialHits = from.maximumPotentialHits;
    // A stale record where the writer starts afresh.
    g.samples.findOrInsert(0) = TimeGlyphHitCounts();
    g.totals.maxHits = 99;
    TimeGlyphSampleWriter writer(g, size_t(from.samples.size() / 5));
    for (auto it = from.samples.constBegin(); it != from.samples.constEnd(); ++it)
        writer.seek(it) = *it;
    writer.finish();
    return g;
}

// The sample ranges of the pixel columns of a glyph of n samples.
QVector<QPair<int, int>> pixelColumns(int n, int columns)
{
    QVector<QPair<int, int>> ranges;
    for (int i = 0; i < columns; ++i) {
        const int s0 = int(qint64(i) * n / columns);
        int s1 = int(qint64(i + 1) * n / columns);
        if (s1 == s0)
            s1 = s0 + 1;
        ranges.append({s0, s1 - 1});
    }
    return ranges;
}

// The laid-out sums of each range are those of the walk over the records,
// bit for bit, in one pass of cursors.
void compareSums(const TestGlyph &g, const QVector<QPair<int, int>> &ranges)
{
    const auto columns = g.columns();
    QVERIFY(columns);
    const std::vector<CategoryRef> made = TimeGlyphColumns::build(g.samples)->categories();
    if (columns->isPatched()) {
        // Every category of a layout afresh, in some lane; the others have
        // sums of 0 (compared below).
        for (const CategoryRef &category : made) {
            QVERIFY(std::find(columns->categories().begin(), columns->categories().end(),
                              category)
                    != columns->categories().end());
        }
    } else {
        // The layout of a walk over the records, or the one a writer made.
        QCOMPARE(columns->categories(), made);
    }
    TimeGlyphDelegateHitsAccumulator::RunCursor walkCursor;
    TimeGlyphColumns::Cursor columnsCursor;
    TimeGlyphDelegateHitsAccumulator::RunCursor barsWalkCursor;
    TimeGlyphColumns::Cursor barsColumnsCursor;
    for (const auto &range : ranges) {
        TimeGlyphDelegateHitsAccumulator walked;
        float walkedCapacity = -1;
        walked.populateRange(g.samples, walkCursor, range.first, range.second, &walkedCapacity);
        TimeGlyphDelegateHitsAccumulator laidOut;
        float laidOutCapacity = -1;
        laidOut.populateRange(*columns, columnsCursor, range.first, range.second,
                              &laidOutCapacity);
        QCOMPARE(bits(laidOutCapacity), bits(walkedCapacity));
        QCOMPARE(laidOut.useRescaledColours(), walked.useRescaledColours());
        QCOMPARE(bits(laidOut.allAccumulatedHits()), bits(walked.allAccumulatedHits()));
        for (int i = 0; i < categoryCount; ++i) {
            const CategoryRef c = phylum().cat(i);
            QCOMPARE(bits(laidOut.allAccumulatedHitsFromCategory(c)),
                     bits(walked.allAccumulatedHitsFromCategory(c)));
        }

        QStack<TimeGlyphDelegateHitsAccumulator::Bar> walkedBars;
        QStack<TimeGlyphDelegateHitsAccumulator::Bar> laidOutBars;
        for (int height : {1, 24}) {
            const float a = TimeGlyphDelegateHitsAccumulator::paintedColumnBars(
                g.samples, barsWalkCursor, range.first, range.second, height, info(), walkedBars);
            TimeGlyphColumns::Sums sums;
            columns->sum(barsColumnsCursor, range.first, range.second, sums);
            const float b = TimeGlyphDelegateHitsAccumulator::paintedColumnBars(
                TimeGlyphDelegateHitsAccumulator::LaneOrder(*columns, info()), sums, height,
                laidOutBars);
            QCOMPARE(bits(b), bits(a));
            if (a == 0)
                continue;
            QCOMPARE(laidOutBars.size(), walkedBars.size());
            for (int k = 0; k < walkedBars.size(); ++k) {
                QCOMPARE(laidOutBars.at(k).height, walkedBars.at(k).height);
                QCOMPARE(laidOutBars.at(k).colour, walkedBars.at(k).colour);
            }
        }
    }
}

int walkedRescaledSamples(const TestGlyph &g)
{
    int count = 0;
    for (auto it = g.samples.begin(); it != g.samples.end(); ++it) {
        if (it->rescaled && it->totalHits() > 0)
            ++count;
    }
    return count;
}

TimeGlyphHitCounts record(int category, float hits, float maxHits)
{
    TimeGlyphHitCounts r;
    r.hits.insert(phylum().cat(category), hits);
    r.maxHits = maxHits;
    r.unset = false;
    return r;
}

// The same categories, values and flags, NaN equal to NaN.
bool sameBits(const TimeGlyphHitCounts &a, const TimeGlyphHitCounts &b)
{
    if (a.hits.keys() != b.hits.keys() || bits(a.maxHits) != bits(b.maxHits)
        || a.rescaled != b.rescaled || a.unset != b.unset)
        return false;
    for (auto hit = a.hits.constBegin(); hit != a.hits.constEnd(); ++hit) {
        if (bits(hit.value()) != bits(b.hits.value(hit.key())))
            return false;
    }
    return true;
}

using SampleRanges = QVector<QPair<int, int>>;

} // namespace

Q_DECLARE_METATYPE(SampleRanges)

class tst_TimeGlyphColumns : public QObject
{
    Q_OBJECT

private slots:
    void sumsMatchTheRecordWalk_data();
    void sumsMatchTheRecordWalk();
    void writtenGlyphsMatchTheRecordWalk_data();
    void writtenGlyphsMatchTheRecordWalk();
    void writtenOutOfOrder();
    void glyphsWithoutRecords();
    void tooManyCategoriesAreWalked();
    void directWritesMatchTheRecordWalk_data();
    void directWritesMatchTheRecordWalk();
    void cpuTextsAfterDirectWrites();
    void samplesTellWritesSinceAStamp();
    void layoutFollowsChanges();
    void copiesShareTheLayout();
    void splitsMatchTheSums_data();
    void splitsMatchTheSums();
    void keptSplitsFollowChanges();
    void additionsKeepTheLayout_data();
    void additionsKeepTheLayout();
    void addingToAnEmptyGlyphSharesTheLayout();
    void manySmallAdditions();
    void deferredLayoutIsMadeOnFirstUse();
    void writtenTotalsOfManyCategories();
};

void tst_TimeGlyphColumns::sumsMatchTheRecordWalk_data()
{
    QTest::addColumn<int>("samples");
    QTest::addColumn<int>("categories");
    QTest::addColumn<int>("seed");
    QTest::addColumn<bool>("oddValues");
    QTest::addColumn<SampleRanges>("ranges");
    const SampleRanges odd {{3, 3},   {3, 3},     {3, 90},  {91, 91}, {200, 180},
                            {150, 160}, {400, 5000}, {9000, 9999}};
    // Rows of 4, 8 and 16 lanes; many samples per column, a few, one, and
    // fewer samples than columns; ranges that repeat, jump over gaps (as
    // comparison gaps make the columns do), run past the end or are empty.
    QTest::newRow("3 categories, 170 columns") << 20000 << 3 << 1 << false << pixelColumns(20000, 170);
    QTest::newRow("3 categories, odd values") << 20000 << 3 << 2 << true << pixelColumns(20000, 97);
    QTest::newRow("5 categories, 1 column") << 5000 << 5 << 3 << true << pixelColumns(5000, 1);
    QTest::newRow("5 categories, more columns than samples")
        << 60 << 5 << 4 << true << pixelColumns(60, 170);
    QTest::newRow("12 categories, 200 columns") << 30000 << 12 << 5 << true << pixelColumns(30000, 200);
    QTest::newRow("15 categories, odd ranges") << 5000 << 15 << 6 << true << odd;
    QTest::newRow("1 category, before the start") << 300 << 1 << 7 << false
                                                   << SampleRanges {{-5, -1}, {-5, 2}, {3, 299}};
}

void tst_TimeGlyphColumns::sumsMatchTheRecordWalk()
{
    QFETCH(int, samples);
    QFETCH(int, categories);
    QFETCH(int, seed);
    QFETCH(bool, oddValues);
    QFETCH(SampleRanges, ranges);
    const TestGlyph g = randomGlyph(samples, categories, seed, oddValues);
    compareSums(g, ranges);
    QCOMPARE(g.numRescaledSamples(), walkedRescaledSamples(g));

    // A whole glyph, as the detail texts ask for it.
    TimeGlyphDelegateHitsAccumulator whole;
    float capacity = 0;
    whole.populate(g, 0, -1, &capacity);
    TimeGlyphDelegateHitsAccumulator walked;
    TimeGlyphDelegateHitsAccumulator::RunCursor cursor;
    walked.populateRange(g.samples, cursor, 0, samples - 1);
    for (int i = 0; i < categoryCount; ++i) {
        QCOMPARE(bits(whole.allAccumulatedHitsFromCategory(phylum().cat(i))),
                 bits(walked.allAccumulatedHitsFromCategory(phylum().cat(i))));
    }
    QCOMPARE(whole.useRescaledColours(), walked.useRescaledColours());
}

void tst_TimeGlyphColumns::writtenGlyphsMatchTheRecordWalk_data()
{
    sumsMatchTheRecordWalk_data();
    QTest::newRow("16 categories, too many for the layout")
        << 3000 << TimeGlyphColumns::MaxCategories + 1 << 8 << false << pixelColumns(3000, 50);
    QTest::newRow("one sample") << 1 << 3 << 9 << false << SampleRanges {{0, 0}, {0, -1}};
}

// A glyph written in order gets the records, the totals and the layout
// that filling it record by record and then walking it give, bit for bit,
// rows of every width and glyphs the layout cannot take included.
void tst_TimeGlyphColumns::writtenGlyphsMatchTheRecordWalk()
{
    QFETCH(int, samples);
    QFETCH(int, categories);
    QFETCH(int, seed);
    QFETCH(bool, oddValues);
    QFETCH(SampleRanges, ranges);
    const TestGlyph walked = randomGlyph(samples, categories, seed, oddValues);
    const TestGlyph g = writtenGlyph(walked);

    // The same set records; the unset ones are not kept.
    auto it = g.samples.constBegin();
    for (auto w = walked.samples.constBegin(); w != walked.samples.constEnd(); ++w) {
        if (w->unset)
            continue;
        QVERIFY(it != g.samples.constEnd());
        QCOMPARE(it.index(), w.index());
        QVERIFY(sameBits(*it, *w));
        ++it;
    }
    QVERIFY(it == g.samples.constEnd());
    // The totals of a walk over the set records, as the fill summed them.
    TimeGlyphHitCounts totals;
    for (auto w = walked.samples.constBegin(); w != walked.samples.constEnd(); ++w)
        totals += *w;
    QVERIFY(sameBits(g.totals, totals));

    // Laid out already, as the records would be; or not at all.
    const auto made = g.columnsIfMade();
    if (categories > TimeGlyphColumns::MaxCategories) {
        QVERIFY(!made);
        QVERIFY(!g.columns());
        QVERIFY(!TimeGlyphColumns::build(g.samples)->usable());
        return;
    }
    QVERIFY(made);
    QCOMPARE(g.columns().get(), made.get());
    QCOMPARE(made->rescaledSamplesWithHits(), walkedRescaledSamples(walked));
    compareSums(g, ranges);
    // Every range against the walk over the first glyph's records.
    TimeGlyphDelegateHitsAccumulator::RunCursor walkCursor;
    TimeGlyphColumns::Cursor columnsCursor;
    for (const auto &range : ranges) {
        TimeGlyphDelegateHitsAccumulator fromWalk;
        float walkCapacity = -1;
        fromWalk.populateRange(walked.samples, walkCursor, range.first, range.second,
                               &walkCapacity);
        TimeGlyphDelegateHitsAccumulator fromLayout;
        float layoutCapacity = -1;
        fromLayout.populateRange(*made, columnsCursor, range.first, range.second,
                                 &layoutCapacity);
        QCOMPARE(bits(layoutCapacity), bits(walkCapacity));
        QCOMPARE(fromLayout.useRescaledColours(), fromWalk.useRescaledColours());
        for (int i = 0; i < categoryCount; ++i) {
            const CategoryRef c = phylum().cat(i);
            QCOMPARE(bits(fromLayout.allAccumulatedHitsFromCategory(c)),
                     bits(fromWalk.allAccumulatedHitsFromCategory(c)));
        }
    }
    // A change after the writing: the layout follows it, patched.
    TestGlyph changed = g;
    changed.samples.findOrInsert(0) = record(0, 1, 2);
    const auto patched = changed.columnsIfMade();
    QVERIFY(patched);
    QVERIFY(patched->isPatched());
    QVERIFY(patched.get() != made.get());
    QCOMPARE(changed.columns().get(), patched.get());
    // Stretches in order, as paints and texts ask for them.
    compareSums(changed, pixelColumns(samples, 37));
    QCOMPARE(changed.numRescaledSamples(), walkedRescaledSamples(changed));
    QCOMPARE(g.columns().get(), made.get());
    // Any other change lays them out afresh.
    changed.samples.resize(changed.samples.size());
    QVERIFY(!changed.columnsIfMade());
    QVERIFY(!changed.columns()->isPatched());
}

// Sources that go back, repeat a sample or reach past the glyph: the
// writer falls back to the walks, never to a wrong total or layout.
void tst_TimeGlyphColumns::writtenOutOfOrder()
{
    SparseArray<TimeGlyphHitCounts> source(40);
    source.findOrInsert(3) = record(0, 1, 8);
    source.findOrInsert(20) = record(1, 2, 8);
    source.findOrInsert(35) = record(2, 4, 8);
    TestGlyph g;
    g.samples = SparseArray<TimeGlyphHitCounts>(30);
    const QRegularExpression outside(QStringLiteral("outside the array"));
    for (int warning = 0; warning < 2; ++warning)
        QTest::ignoreMessage(QtWarningMsg, outside);
    {
        TimeGlyphSampleWriter writer(g, 1);
        writer.seek(source.iteratorAt(20)) = record(1, 2, 8);
        // Past the glyph's end: a scratch record, neither kept nor counted.
        writer.seek(source.iteratorAt(35)) = record(2, 4, 8);
        writer.seek(source.iteratorAt(3)) = record(0, 1, 8);
        writer.seek(source.iteratorAt(20)) = record(1, 5, 8);
        writer.finish();
    }
    QVERIFY(!g.columnsIfMade());
    QCOMPARE(g.totals.hits.value(phylum().cat(0)), 1.0f);
    QCOMPARE(g.totals.hits.value(phylum().cat(1)), 5.0f);
    QVERIFY(!g.totals.hits.contains(phylum().cat(2)));
    QCOMPARE(g.totals.maxHits, 16.0f);
    compareSums(g, pixelColumns(30, 7));

    // In order, with the sample past the end in between.
    TestGlyph h;
    h.samples = SparseArray<TimeGlyphHitCounts>(30);
    QTest::ignoreMessage(QtWarningMsg, outside);
    {
        TimeGlyphSampleWriter writer(h, 0);
        writer.seek(source.iteratorAt(3)) = record(0, 1, 8);
        writer.seek(source.iteratorAt(35)) = record(2, 4, 8);
        writer.finish();
    }
    QVERIFY(h.columnsIfMade());
    QCOMPARE(h.totals.hits.keys(), QList<CategoryRef>({phylum().cat(0)}));
    QCOMPARE(h.totals.maxHits, 8.0f);
    compareSums(h, pixelColumns(30, 30));
}

void tst_TimeGlyphColumns::glyphsWithoutRecords()
{
    // No samples at all, and samples whose records are all unset.
    TestGlyph none;
    compareSums(none, {{0, 0}, {0, -1}, {0, 5}});
    QCOMPARE(none.numRescaledSamples(), 0);
    TestGlyph unset;
    unset.samples = SparseArray<TimeGlyphHitCounts>(50);
    for (int s = 10; s < 20; ++s) {
        TimeGlyphHitCounts &r = unset.samples.findOrInsert(s);
        r = record(0, 4, 8);
        r.rescaled = true;
        r.unset = true;
    }
    compareSums(unset, pixelColumns(50, 7));
    QVERIFY(unset.columns()->categories().empty());
    QCOMPARE(unset.numRescaledSamples(), 0);
}

void tst_TimeGlyphColumns::tooManyCategoriesAreWalked()
{
    TestGlyph g = randomGlyph(3000, TimeGlyphColumns::MaxCategories, 11, false);
    QVERIFY(g.columns());
    TimeGlyphHitCounts r = record(categoryCount - 1, 2, 8);
    r.hits.insert(phylum().cat(TimeGlyphColumns::MaxCategories), 1);
    r.rescaled = true;
    g.samples.findOrInsert(2999) = r;
    QVERIFY(!g.columns());
    // The painter, the detail texts and the tool tips walk the records.
    TimeGlyphDelegateHitsAccumulator whole;
    float capacity = 0;
    whole.populate(g, 0, -1, &capacity);
    QCOMPARE(whole.allAccumulatedHitsFromCategory(phylum().cat(categoryCount - 1)), 2.0f);
    QCOMPARE(g.numRescaledSamples(), walkedRescaledSamples(g));
}

// A change of the samples, by any way there is to change them, makes the
// next use lay them out again.
namespace {

// The ways to write a glyph's samples directly. Those through findOrInsert
// tell the layout what they changed; the others leave it unknown.
enum WriteKinds {
    ReplaceRecords = 1,
    ChangeFields = 2,
    NewSamples = 4,
    OtherWrites = 8,
};

// An index with a set record when there is one, a random one otherwise.
qint32 someSample(const TestGlyph &g, QRandomGenerator &random)
{
    const qint32 size = g.samples.size();
    const qint32 at = qint32(random.bounded(size));
    const auto it = g.samples.iteratorAt(at);
    return it == g.samples.end() ? at : it.index();
}

// One direct write of a kind among those asked for, of up to `used`
// categories.
void writeAtRandom(TestGlyph &g, QRandomGenerator &random, int kinds, int used, bool oddValues)
{
    int kind = 0;
    do {
        kind = 1 << random.bounded(4);
    } while (!(kinds & kind));
    const qint32 size = g.samples.size();
    switch (kind) {
    case ReplaceRecords:
        g.samples.findOrInsert(someSample(g, random)) = randomRecord(random, used, oddValues);
        break;
    case ChangeFields: {
        TimeGlyphHitCounts &r = g.samples.findOrInsert(someSample(g, random));
        switch (random.bounded(5)) {
        case 0:
            r.hits[phylum().cat(random.bounded(used))] = float(random.bounded(50)) / 3.0f;
            break;
        case 1:
            r.rescaled = !r.rescaled;
            break;
        case 2:
            r.unset = !r.unset;
            break;
        case 3:
            r.maxHits = oddValues && random.bounded(3) == 0 ? nan : float(random.bounded(40));
            break;
        default:
            r = TimeGlyphHitCounts();
            break;
        }
        break;
    }
    case NewSamples: {
        // Anywhere: in a gap, right after a run (extending it, up to the
        // hint), at the end, outside the glyph.
        qint32 at = qint32(random.bounded(size + 2)) - 1;
        if (random.bounded(4) == 0 && !g.samples.runs().empty())
            at = g.samples.runs().back().lastIndex() + 1;
        if (at < 0 || at >= size)
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("outside")));
        g.samples.findOrInsert(at, qint32(random.bounded(3)) * 2 - 1)
            = randomRecord(random, used, oddValues);
        break;
    }
    default:
        switch (random.bounded(5)) {
        case 0: {
            const qint32 at
                = g.samples.runs().empty() ? 0 : g.samples.runs().back().lastIndex() + 1;
            const qint32 count = std::min<qint32>(3, size - at);
            if (TimeGlyphHitCounts *span = g.samples.findOrInsertSpan(at, count)) {
                for (qint32 i = 0; i < count; ++i)
                    span[i] = randomRecord(random, used, oddValues);
            }
            break;
        }
        case 1: {
            SparseArray<TimeGlyphHitCounts> source(size);
            source.findOrInsert(someSample(g, random)) = randomRecord(random, used, oddValues);
            SparseArray<TimeGlyphHitCounts>::Cursor cursor(g.samples, 0);
            cursor.seek(source.begin());
            *cursor = randomRecord(random, used, oddValues);
            break;
        }
        case 2: {
            SparseArray<TimeGlyphHitCounts> source(size);
            source.findOrInsert(qint32(random.bounded(size))) = randomRecord(random, used, false);
            g.samples.foldFrom(source, [](TimeGlyphHitCounts &into,
                                          const TimeGlyphHitCounts &from) { into.merge(from); });
            break;
        }
        case 3: {
            SparseArray<TimeGlyphHitCounts> source(size);
            source.findOrInsert(someSample(g, random)) = randomRecord(random, used, false);
            g.samples.foldIntoExisting(source, [](TimeGlyphHitCounts &into,
                                                  const TimeGlyphHitCounts &from) {
                into.merge(from);
            });
            break;
        }
        default:
            g.samples.resize(size - qint32(random.bounded(std::min(size, 5))));
            g.samples.resize(size);
            break;
        }
        break;
    }
}

} // namespace

void tst_TimeGlyphColumns::directWritesMatchTheRecordWalk_data()
{
    QTest::addColumn<int>("samples");
    QTest::addColumn<int>("categories");
    QTest::addColumn<int>("seed");
    QTest::addColumn<bool>("oddValues");
    QTest::addColumn<bool>("writer");
    QTest::addColumn<int>("kinds");
    QTest::addColumn<int>("writes");
    const int logged = ReplaceRecords | ChangeFields | NewSamples;
    const int every = logged | OtherWrites;
    // Rows of 4, 8 and 16 lanes; filled by the writer or laid out by a
    // walk; a write or two, and more than a patch takes; categories new to
    // the layout, up to more than it holds.
    QTest::newRow("3 categories, replaced") << 20000 << 3 << 21 << false << true << int(ReplaceRecords) << 1;
    QTest::newRow("3 categories, fields") << 20000 << 3 << 22 << true << true << int(ChangeFields) << 5;
    QTest::newRow("3 categories, new samples") << 5000 << 3 << 23 << true << false << int(NewSamples) << 20;
    QTest::newRow("5 categories, logged writes") << 30000 << 5 << 24 << true << true << logged << 40;
    QTest::newRow("6 categories, many writes") << 3000 << 6 << 25 << true << true << logged << 400;
    QTest::newRow("7 categories, every kind") << 8000 << 7 << 26 << true << false << every << 30;
    QTest::newRow("12 categories, logged writes") << 20000 << 12 << 27 << true << true << logged << 30;
    QTest::newRow("12 categories, every kind") << 5000 << 12 << 28 << false << true << every << 12;
    QTest::newRow("15 categories, more written") << 5000 << 15 << 29 << true << true << logged << 10;
    QTest::newRow("2 of 18 categories written") << 4000 << 2 << 30 << false << true << logged << 60;
    QTest::newRow("a few samples") << 12 << 5 << 31 << true << false << every << 8;
}

// Records written directly after the fill, in every way there is: the
// next paint and text find the sums, rescaled samples and bars of a walk
// over the records, bit for bit, round after round of writes; and those
// through findOrInsert alone are patched into the layout.
void tst_TimeGlyphColumns::directWritesMatchTheRecordWalk()
{
    QFETCH(int, samples);
    QFETCH(int, categories);
    QFETCH(int, seed);
    QFETCH(bool, oddValues);
    QFETCH(bool, writer);
    QFETCH(int, kinds);
    QFETCH(int, writes);
    TestGlyph g = randomGlyph(samples, categories, seed, oddValues);
    if (writer)
        g = writtenGlyph(g);
    else
        QVERIFY(g.columns());
    // The categories the writes use: the glyph's, and a few more when the
    // glyph has few.
    const int used = categories == 2 ? 18 : std::min(categoryCount, categories + 2);
    QRandomGenerator random {quint32(seed * 7 + 1)};
    // Stretches never start before the one before.
    const SampleRanges odd {{0, 0},     {0, 40},     {41, 41},          {60, 50},
                            {150, 160}, {400, 5000}, {4990, samples - 1}};
    for (int round = 0; round < 4; ++round) {
        const TestGlyph before = g;
        const auto beforeColumns = before.columnsIfMade();
        for (int w = 0; w < writes; ++w)
            writeAtRandom(g, random, kinds, used, oddValues);
        if (!TimeGlyphColumns::build(g.samples)->usable()) {
            // More categories than a layout holds: walked, patched or not.
            QVERIFY(!g.columns());
            return;
        }
        if (!(kinds & OtherWrites) && (round + 1) * writes <= 64 && beforeColumns
            && used <= TimeGlyphColumns::MaxCategories)
            QVERIFY(g.columnsIfMade() && g.columnsIfMade()->isPatched());
        compareSums(g, pixelColumns(samples, 97 + round));
        compareSums(g, odd);
        QCOMPARE(g.numRescaledSamples(), walkedRescaledSamples(g));

        // A whole glyph, as the detail texts ask for it, against a walk.
        TimeGlyphDelegateHitsAccumulator whole;
        float capacity = 0;
        whole.populate(g, 0, -1, &capacity);
        TimeGlyphDelegateHitsAccumulator walked;
        TimeGlyphDelegateHitsAccumulator::RunCursor cursor;
        walked.populateRange(g.samples, cursor, 0, samples - 1);
        for (int i = 0; i < categoryCount; ++i) {
            QCOMPARE(bits(whole.allAccumulatedHitsFromCategory(phylum().cat(i))),
                     bits(walked.allAccumulatedHitsFromCategory(phylum().cat(i))));
        }
        QCOMPARE(whole.useRescaledColours(), walked.useRescaledColours());
        // The glyph it was copied from keeps its own layout.
        if (beforeColumns)
            QCOMPARE(before.columnsIfMade().get(), beforeColumns.get());
    }
}

// The CPU glyph's detail texts, beside a baseline too, and its tool tip
// after records are written directly: those of the same glyph laid out
// afresh, the baseline the glyph before the writes.
void tst_TimeGlyphColumns::cpuTextsAfterDirectWrites()
{
    const CategoryPhylum &p = ApplicationActivityCategoryPhylum::instance();
    QVector<CategoryRef> used;
    for (const CategoryRef &category : p.toolTipOrder()) {
        if (!category.isNull() && used.size() < 9)
            used.append(category);
    }
    QVERIFY(used.size() >= 4);
    for (int seed = 1; seed <= 3; ++seed) {
        QRandomGenerator random {quint32(seed)};
        const int samples = 4000;
        const auto randomCpuRecord = [&](int categories) {
            TimeGlyphHitCounts r;
            r.unset = false;
            r.maxHits = 8;
            r.rescaled = random.bounded(9) == 0;
            for (int k = 0; k < 3; ++k) {
                r.hits.insert(used.at(random.bounded(categories)),
                              float(random.generateDouble() * 3.0));
            }
            return r;
        };
        SparseArray<TimeGlyphHitCounts> source(samples);
        for (int s = 0; s < samples; s += 1 + int(random.bounded(3)))
            source.findOrInsert(s) = randomCpuRecord(used.size() - 3);
        CpuTimeGlyphData g;
        g.samples = SparseArray<TimeGlyphHitCounts>(samples);
        g.maximumPotentialHits = samples * 8;
        g.totalChildHits = 100;
        g.selfHits = 20;
        {
            TimeGlyphSampleWriter writer(g, size_t(samples));
            for (auto it = source.constBegin(); it != source.constEnd(); ++it)
                writer.seek(it) = *it;
            writer.finish();
        }
        QVERIFY(g.columnsIfMade());
        const CpuTimeGlyphData baseline = g;
        for (int w = 0; w < 12; ++w) {
            const qint32 at = qint32(random.bounded(samples));
            g.samples.findOrInsert(at) = randomCpuRecord(used.size());
            g.totals += g.samples.at(at);
        }
        g.samples.findOrInsert(7).rescaled = true;
        CpuTimeGlyphData afresh = g;
        afresh.samples.resize(samples);
        QVERIFY(g.columnsIfMade() && g.columnsIfMade()->isPatched());
        QVERIFY(afresh.columns() && !afresh.columns()->isPatched());
        const QVector<QPair<int, int>> ranges {
            {0, -1}, {0, 0}, {5, 900}, {1000, 3999}, {3999, 3999}};
        for (const auto &range : ranges) {
            for (const TimeGlyphData *against : {static_cast<const TimeGlyphData *>(nullptr),
                                                 static_cast<const TimeGlyphData *>(&baseline)}) {
                const QString text
                    = g.detailsString(false, range.first, range.second, against, 0, -1);
                QCOMPARE(text, afresh.detailsString(false, range.first, range.second, against, 0,
                                                    -1));
                QVERIFY(range.second == 0 || range.second == 3999 || !text.isEmpty());
            }
        }
        QCOMPARE(g.numRescaledSamples(), afresh.numRescaledSamples());
        QCOMPARE(g.getToolTip(nullptr, 10, TimeDisplayMode::Percentage, TimeGlyphData::Function),
                 afresh.getToolTip(nullptr, 10, TimeDisplayMode::Percentage,
                                   TimeGlyphData::Function));
    }
}

// What the samples tell of the writes since a stamp: those through
// findOrInsert, from the stamp on, while nothing else changed them; copies
// tell theirs.
void tst_TimeGlyphColumns::samplesTellWritesSinceAStamp()
{
    SparseArray<TimeGlyphHitCounts> samples(50);
    const qint32 *indices = nullptr;
    size_t count = 0;
    const auto writes = [&](const SparseArray<TimeGlyphHitCounts> &array, quint64 stamp) {
        QVector<qint32> list;
        if (!array.writesSince(stamp, indices, count))
            return QVector<qint32> {-99};
        for (size_t i = 0; i < count; ++i)
            list.append(indices[i]);
        return list;
    };
    samples.findOrInsert(3) = record(0, 1, 2);
    const quint64 first = samples.contentStamp();
    QCOMPARE(writes(samples, first), QVector<qint32> {});
    samples.findOrInsert(7) = record(0, 1, 2);
    samples.findOrInsert(3).maxHits = 5;
    QCOMPARE(writes(samples, first), QVector<qint32>({7, 3}));
    const quint64 second = samples.contentStamp();
    QVERIFY(second != first);
    const SparseArray<TimeGlyphHitCounts> copy = samples;
    samples.findOrInsert(40, 3) = record(1, 1, 2);
    QCOMPARE(writes(samples, first), QVector<qint32>({7, 3, 40}));
    QCOMPARE(writes(samples, second), QVector<qint32> {40});
    QCOMPARE(writes(copy, second), QVector<qint32> {});
    QCOMPARE(writes(copy, first), QVector<qint32>({7, 3}));
    QCOMPARE(writes(samples, 12345), QVector<qint32> {-99});
    // Any other change: nothing is told, until a stamp is taken again.
    samples.findOrInsertSpan(44, 2)[1] = record(2, 1, 2);
    QCOMPARE(writes(samples, first), QVector<qint32> {-99});
    samples.findOrInsert(8) = record(0, 1, 2);
    QCOMPARE(writes(samples, second), QVector<qint32> {-99});
    const quint64 third = samples.contentStamp();
    samples.findOrInsert(9) = record(0, 1, 2);
    QCOMPARE(writes(samples, third), QVector<qint32> {9});
    for (auto change : {0, 1, 2}) {
        SparseArray<TimeGlyphHitCounts> changed = samples;
        QCOMPARE(writes(changed, third), QVector<qint32> {9});
        if (change == 0)
            changed.resize(50);
        else if (change == 1)
            changed.foldIntoExisting(copy, [](TimeGlyphHitCounts &, const TimeGlyphHitCounts &) {});
        else
            SparseArray<TimeGlyphHitCounts>::Cursor(changed, 0).seek(copy.begin());
        QCOMPARE(writes(changed, third), QVector<qint32> {-99});
    }
    SparseArray<TimeGlyphHitCounts> moved = std::move(samples);
    QCOMPARE(writes(moved, third), QVector<qint32> {9});
}

void tst_TimeGlyphColumns::layoutFollowsChanges()
{
    TestGlyph g;
    g.samples = SparseArray<TimeGlyphHitCounts>(100);
    g.samples.findOrInsert(5) = record(0, 3, 8);
    const auto total = [](const TestGlyph &glyph, int category) {
        TimeGlyphDelegateHitsAccumulator hits;
        hits.populate(glyph, 0, -1);
        return hits.allAccumulatedHitsFromCategory(phylum().cat(category));
    };
    QCOMPARE(total(g, 0), 3.0f);

    g.samples.findOrInsert(6) = record(0, 4, 8);
    QCOMPARE(total(g, 0), 7.0f);
    g.samples.findOrInsert(5).hits[phylum().cat(0)] = 1;
    QCOMPARE(total(g, 0), 5.0f);

    TestGlyph other;
    other.samples = SparseArray<TimeGlyphHitCounts>(100);
    other.samples.findOrInsert(50) = record(1, 10, 8);
    other.maximumPotentialHits = g.maximumPotentialHits = 800;
    other.totals = record(1, 10, 8);
    g.totals = record(0, 5, 16);
    g += other;
    QCOMPARE(total(g, 1), 10.0f);

    SparseArray<TimeGlyphHitCounts>::Cursor cursor(g.samples, 0);
    cursor.seek(other.samples.iteratorAt(50));
    cursor->hits[phylum().cat(2)] = 6;
    QCOMPARE(total(g, 2), 6.0f);

    g.samples.resize(20);
    QCOMPARE(total(g, 1), 0.0f);
    QCOMPARE(total(g, 0), 5.0f);
    g.samples = other.samples;
    QCOMPARE(total(g, 0), 0.0f);
    QCOMPARE(total(g, 1), 10.0f);
    SparseArray<TimeGlyphHitCounts> moved = std::move(g.samples);
    g.samples = SparseArray<TimeGlyphHitCounts>(100);
    QCOMPARE(total(g, 1), 0.0f);
    g.samples = std::move(moved);
    QCOMPARE(total(g, 1), 10.0f);
    g.samples.clear();
    QCOMPARE(total(g, 1), 0.0f);
}

void tst_TimeGlyphColumns::copiesShareTheLayout()
{
    const TestGlyph g = randomGlyph(500, 4, 12, false);
    const auto layout = g.columns();
    TestGlyph copy = g;
    QCOMPARE(copy.columns().get(), layout.get());
    QCOMPARE(g.columns().get(), layout.get());
    copy.samples.findOrInsert(499) = record(3, 1, 1);
    QVERIFY(copy.columns().get() != layout.get());
    QCOMPARE(g.columns().get(), layout.get());
}

// Each part of a split holds the sums of its stretch, bit for bit, as a
// fresh cursor's sum gives them; the parts are those of the pixel columns.
void tst_TimeGlyphColumns::splitsMatchTheSums_data()
{
    QTest::addColumn<int>("samples");
    QTest::addColumn<int>("categories");
    QTest::addColumn<int>("seed");
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("parts");
    QTest::addColumn<bool>("kept");
    QTest::newRow("170 columns") << 20000 << 3 << 21 << 0 << 20000 << 170 << true;
    QTest::newRow("12 categories") << 30000 << 12 << 22 << 0 << 30000 << 200 << true;
    QTest::newRow("15 categories, a visible stretch")
        << 9000 << 15 << 23 << 700 << 5000 << 64 << true;
    QTest::newRow("past the end") << 3000 << 5 << 24 << 2500 << 1000 << 100 << true;
    QTest::newRow("one part") << 5000 << 4 << 25 << 0 << 5000 << 1 << true;
    // As large as the rows they stand for: made afresh for every paint.
    QTest::newRow("more parts than samples") << 60 << 5 << 26 << 0 << 60 << 170 << false;
    QTest::newRow("no parts") << 500 << 2 << 27 << 0 << 500 << 0 << false;
}

void tst_TimeGlyphColumns::splitsMatchTheSums()
{
    QFETCH(int, samples);
    QFETCH(int, categories);
    QFETCH(int, seed);
    QFETCH(int, first);
    QFETCH(int, count);
    QFETCH(int, parts);
    QFETCH(bool, kept);
    const TestGlyph g = randomGlyph(samples, categories, seed, true);
    const auto columns = g.columns();
    QVERIFY(columns);
    const auto split = columns->split(first, count, parts);
    QCOMPARE(split->parts(), parts);
    TimeGlyphColumns::Sums fromSplit;
    TimeGlyphColumns::Sums summed;
    for (int part = 0; part < parts; ++part) {
        int firstSample = 0;
        int endSample = 0;
        TimeGlyphColumns::partOf(first, count, parts, part, firstSample, endSample);
        QCOMPARE(firstSample, first + int(qint64(part) * count / parts));
        QVERIFY(endSample > firstSample);
        TimeGlyphColumns::Cursor fresh;
        columns->sum(fresh, firstSample, endSample - 1, summed);
        split->sums(part, fromSplit);
        QCOMPARE(bits(fromSplit.capacity), bits(summed.capacity));
        QCOMPARE(fromSplit.rescaled, summed.rescaled);
        for (int k = 0; k < TimeGlyphColumns::MaxCategories; ++k)
            QCOMPARE(bits(fromSplit.hits[k]), bits(summed.hits[k]));
    }
    // Asked for again: the one kept, when it is small beside the rows.
    QCOMPARE(columns->split(first, count, parts) == split, kept);
    // Another split is made for what is asked.
    const auto other = columns->split(first, count, parts + 1);
    QCOMPARE(other->parts(), parts + 1);
    QVERIFY(other != split);
}

// A glyph written after a paint gets sums of its samples as they are now,
// at the same width, whether its layout is patched or made afresh.
void tst_TimeGlyphColumns::keptSplitsFollowChanges()
{
    TestGlyph g = randomGlyph(20000, 4, 31, false);
    const int parts = 170;
    const auto plainSums = [&](const TestGlyph &glyph, int part) {
        int firstSample = 0;
        int endSample = 0;
        TimeGlyphColumns::partOf(0, glyph.numSamples(), parts, part, firstSample, endSample);
        TimeGlyphDelegateHitsAccumulator walked;
        TimeGlyphDelegateHitsAccumulator::RunCursor cursor;
        float capacity = 0;
        walked.populateRange(glyph.samples, cursor, firstSample, endSample - 1, &capacity);
        return qMakePair(capacity, walked.allAccumulatedHitsFromCategory(phylum().cat(2)));
    };
    const auto sameAsPlain = [&](const TestGlyph &glyph) {
        const auto columns = glyph.columns();
        const auto split = columns->split(0, glyph.numSamples(), parts);
        const auto &categories = columns->categories();
        const int lane = int(std::find(categories.begin(), categories.end(), phylum().cat(2))
                             - categories.begin());
        TimeGlyphColumns::Sums sums;
        for (int part = 0; part < parts; ++part) {
            split->sums(part, sums);
            const auto plain = plainSums(glyph, part);
            const float hits = lane < int(categories.size()) ? sums.hits[lane] : 0.0f;
            if (bits(sums.capacity) != bits(plain.first) || bits(hits) != bits(plain.second))
                return QStringLiteral("part %1: %2/%3 instead of %4/%5")
                    .arg(part)
                    .arg(double(hits))
                    .arg(double(sums.capacity))
                    .arg(double(plain.second))
                    .arg(double(plain.first));
        }
        return QString();
    };
    QCOMPARE(sameAsPlain(g), QString());
    const auto before = g.columns()->split(0, g.numSamples(), parts);
    QCOMPARE(g.columns()->split(0, g.numSamples(), parts), before);

    // A few records written directly: a patched layout.
    g.samples.findOrInsert(100) = record(2, 50, 60);
    g.samples.findOrInsert(7000).unset = true;
    QVERIFY(g.columns()->isPatched());
    QCOMPARE(sameAsPlain(g), QString());
    // Written through a cursor, which tells no sample: a layout afresh.
    SparseArray<TimeGlyphHitCounts>::Cursor cursor(g.samples, 0);
    cursor.seek(g.samples.iteratorAt(12000));
    *cursor = record(2, 70, 80);
    QVERIFY(!g.columns()->isPatched());
    QCOMPARE(sameAsPlain(g), QString());
    // The samples cut short, then as many again.
    g.samples.resize(10000);
    g.samples.resize(20000);
    QCOMPARE(sameAsPlain(g), QString());
}

void tst_TimeGlyphColumns::additionsKeepTheLayout_data()
{
    QTest::addColumn<int>("samples");
    QTest::addColumn<int>("categories");
    QTest::addColumn<int>("addedSamples");
    QTest::addColumn<int>("addedCategories");
    QTest::addColumn<bool>("oddValues");
    QTest::addColumn<bool>("written");
    QTest::addColumn<bool>("laidOutAfter");
    // Written glyphs come laid out; added to one of about their size, the
    // sum is laid out again at once. A small addition leaves the layout to
    // the first use, as does a glyph never laid out.
    QTest::newRow("same samples") << 20000 << 3 << 20000 << 3 << false << true << true;
    QTest::newRow("odd values") << 20000 << 5 << 20000 << 5 << true << true << true;
    QTest::newRow("new categories widen the rows")
        << 8000 << 3 << 8000 << 12 << true << true << true;
    QTest::newRow("the addend cut to the length") << 3000 << 4 << 9000 << 4 << true << true << true;
    QTest::newRow("a small addition") << 20000 << 4 << 300 << 6 << true << true << false;
    QTest::newRow("never laid out") << 5000 << 4 << 5000 << 4 << true << false << false;
    QTest::newRow("too many categories together")
        << 3000 << 10 << 3000 << categoryCount << false << true << false;
}

// Adding a glyph to one filled before gives the records of folding them
// one by one, and a layout (made at once or on first use) whose sums are
// those of the walk over the records, bit for bit.
void tst_TimeGlyphColumns::additionsKeepTheLayout()
{
    QFETCH(int, samples);
    QFETCH(int, categories);
    QFETCH(int, addedSamples);
    QFETCH(int, addedCategories);
    QFETCH(bool, oddValues);
    QFETCH(bool, written);
    QFETCH(bool, laidOutAfter);
    const TestGlyph first = randomGlyph(samples, categories, 21, oddValues);
    TestGlyph added = randomGlyph(addedSamples, addedCategories, 22, oddValues);
    // The addition's samples lie inside the glyph's.
    added.samples.resize(samples);
    TestGlyph g = written ? writtenGlyph(first) : first;
    QCOMPARE(bool(g.columnsIfMade()), written);
    const TestGlyph addend = written ? writtenGlyph(added) : added;

    // The records folded one by one, as an addition did before.
    SparseArray<TimeGlyphHitCounts> folded = g.samples;
    for (auto it = addend.samples.constBegin(); it != addend.samples.constEnd(); ++it)
        folded.findOrInsert(it.index()).merge(*it);
    TimeGlyphHitCounts totals = g.totals;
    totals.merge(addend.totals);

    g += addend;
    QVERIFY(sameBits(g.totals, totals));
    auto it = g.samples.constBegin();
    for (auto f = folded.constBegin(); f != folded.constEnd(); ++f, ++it) {
        QVERIFY(it != g.samples.constEnd());
        QCOMPARE(it.index(), f.index());
        QVERIFY(sameBits(*it, *f));
    }
    QVERIFY(it == g.samples.constEnd());

    QCOMPARE(bool(g.columnsIfMade()), laidOutAfter);
    QCOMPARE(g.numRescaledSamples(), walkedRescaledSamples(g));
    if (!TimeGlyphColumns::build(g.samples)->usable()) {
        QVERIFY(!g.columns());
        return;
    }
    compareSums(g, pixelColumns(samples, 170));
    compareSums(g, pixelColumns(samples, 1));
    QCOMPARE(g.numRescaledSamples(), walkedRescaledSamples(g));

    // Added to itself, and changed after the addition in every way there
    // is: each change makes the next use lay the samples out again, or
    // patch the layout for a record written through findOrInsert.
    g += g;
    compareSums(g, pixelColumns(samples, 97));
    g.samples.findOrInsert(samples - 1) = record(1, 3, 4);
    QVERIFY(g.columnsIfMade() && g.columnsIfMade()->isPatched());
    compareSums(g, pixelColumns(samples, 33));
    g += addend;
    {
        SparseArray<TimeGlyphHitCounts>::Cursor cursor(g.samples, 0);
        cursor.seek(addend.samples.begin());
        cursor->hits[phylum().cat(2)] += 5;
    }
    QVERIFY(!g.columnsIfMade());
    compareSums(g, pixelColumns(samples, 61));
    g += addend;
    g.samples.foldIntoExisting(
        addend.samples,
        [](TimeGlyphHitCounts &into, const TimeGlyphHitCounts &from) { into += from; });
    QVERIFY(!g.columnsIfMade());
    compareSums(g, pixelColumns(samples, 61));
    g += addend;
    g.samples.resize(samples / 2);
    QVERIFY(!g.columnsIfMade());
    compareSums(g, pixelColumns(samples / 2, 40));
}

void tst_TimeGlyphColumns::addingToAnEmptyGlyphSharesTheLayout()
{
    const TestGlyph g = writtenGlyph(randomGlyph(2000, 4, 31, true));
    const auto layout = g.columnsIfMade();
    QVERIFY(layout);
    TestGlyph sum;
    sum += g;
    QCOMPARE(sum.columnsIfMade().get(), layout.get());
    compareSums(sum, pixelColumns(2000, 50));

    // A glyph written since its layout was made passes on the layout and
    // what changed since.
    TestGlyph changed = g;
    changed.samples.findOrInsert(0) = record(2, 1, 1);
    TestGlyph other;
    other += changed;
    QVERIFY(other.columnsIfMade() && other.columnsIfMade()->isPatched());
    compareSums(other, pixelColumns(2000, 50));
    // One changed otherwise passes on none.
    TestGlyph resized = g;
    resized.samples.resize(1999);
    TestGlyph third;
    third += resized;
    QVERIFY(!third.columnsIfMade());
    compareSums(third, pixelColumns(1999, 50));
}

// A folded block adds up the glyphs of its lines, each a few samples of
// the block's: the sum is laid out again while it is small, then on first
// use, with the sums of the walk either way.
// Glyphs written while the layout is deferred get the same records and
// totals but no layout; their sum is laid out when first used, as the sum
// of laid-out glyphs is. The deferral ends with its scope, nested or not.
void tst_TimeGlyphColumns::deferredLayoutIsMadeOnFirstUse()
{
    const TestGlyph first = randomGlyph(500, 5, 3, false);
    const TestGlyph second = randomGlyph(500, 5, 4, true);
    TestGlyph laidOut = writtenGlyph(first);
    laidOut += writtenGlyph(second);
    QVERIFY(laidOut.columnsIfMade());

    TestGlyph deferred;
    {
        const TimeGlyphData::DeferredLayout outer;
        {
            const TimeGlyphData::DeferredLayout inner;
            QVERIFY(TimeGlyphData::DeferredLayout::active());
        }
        QVERIFY(TimeGlyphData::DeferredLayout::active());
        const TestGlyph written = writtenGlyph(first);
        QVERIFY(!written.columnsIfMade());
        QVERIFY(sameBits(written.totals, writtenGlyph(first).totals));
        deferred += written;
        deferred += writtenGlyph(second);
    }
    QVERIFY(!TimeGlyphData::DeferredLayout::active());
    QVERIFY(writtenGlyph(first).columnsIfMade());

    QVERIFY(!deferred.columnsIfMade());
    QVERIFY(sameBits(deferred.totals, laidOut.totals));
    auto it = deferred.samples.constBegin();
    for (auto l = laidOut.samples.constBegin(); l != laidOut.samples.constEnd(); ++l, ++it) {
        QVERIFY(it != deferred.samples.constEnd());
        QCOMPARE(it.index(), l.index());
        QVERIFY(sameBits(*it, *l));
    }
    QVERIFY(it == deferred.samples.constEnd());
    QVERIFY(deferred.columns());
    compareSums(deferred, pixelColumns(500, 37));
}

void tst_TimeGlyphColumns::manySmallAdditions()
{
    const int samples = 600;
    QRandomGenerator random {41};
    TestGlyph sum;
    SparseArray<TimeGlyphHitCounts> folded(samples);
    for (int line = 0; line < 300; ++line) {
        TestGlyph g;
        g.samples = SparseArray<TimeGlyphHitCounts>(samples);
        g.maximumPotentialHits = 8 * samples;
        for (int k = 0; k < 3; ++k) {
            TimeGlyphHitCounts r = record(int(random.bounded(6)), float(random.bounded(50)) / 7.0f,
                                          float(random.bounded(9)));
            r.rescaled = random.bounded(5) == 0;
            g.samples.findOrInsert(int(random.bounded(samples))) = r;
        }
        for (auto it = g.samples.constBegin(); it != g.samples.constEnd(); ++it)
            g.totals += *it;
        const TestGlyph written = writtenGlyph(g);
        for (auto it = written.samples.constBegin(); it != written.samples.constEnd(); ++it)
            folded.findOrInsert(it.index()).merge(*it);
        sum += written;
        if (line == 1)
            QVERIFY(sum.columnsIfMade());
    }
    QVERIFY(!sum.columnsIfMade());
    auto it = sum.samples.constBegin();
    for (auto f = folded.constBegin(); f != folded.constEnd(); ++f, ++it) {
        QVERIFY(it != sum.samples.constEnd());
        QCOMPARE(it.index(), f.index());
        QVERIFY(sameBits(*it, *f));
    }
    QVERIFY(it == sum.samples.constEnd());
    compareSums(sum, pixelColumns(samples, 170));
    QCOMPARE(sum.numRescaledSamples(), walkedRescaledSamples(sum));
}

// The writer sums the totals' categories in a table of its own until it
// runs out of room, then in the totals: the totals of a walk either way,
// bit for bit, odd values included.
void tst_TimeGlyphColumns::writtenTotalsOfManyCategories()
{
    class ManyCategories : public CategoryPhylum
    {
    public:
        ManyCategories()
            : CategoryPhylum({}, objects())
        {
        }

    private:
        static QVector<CategoryObject> objects()
        {
            QVector<CategoryObject> list;
            for (int i = 0; i < 70; ++i) {
                const QString name = QStringLiteral("M%1").arg(i);
                list.append(CategoryObject(name, name, name, name, name, {}));
            }
            return list;
        }
    };
    static const ManyCategories many;
    const float odd[]
        = {0.0f, -0.0f, -3.0f, std::numeric_limits<float>::quiet_NaN(), inf, 1e-6f, 7e5f};
    for (int used : {5, 32, 33, 70}) {
        QRandomGenerator random {quint32(used)};
        TestGlyph walked;
        walked.samples = SparseArray<TimeGlyphHitCounts>(3000);
        walked.maximumPotentialHits = 3000 * 8;
        for (int s = 0; s < 3000; s += 1 + int(random.bounded(3))) {
            TimeGlyphHitCounts r;
            r.unset = random.bounded(10) == 0;
            r.maxHits = float(random.bounded(100)) / 3.0f;
            r.rescaled = random.bounded(7) == 0;
            const int n = int(random.bounded(8));
            for (int k = 0; k < n; ++k) {
                const float hits = random.bounded(15) == 0
                    ? odd[random.bounded(7)]
                    : float(random.generateDouble() * std::pow(10.0, random.bounded(5) - 2));
                r.hits.insert(
                    many.findCategoryWithDebugName(QStringLiteral("M%1").arg(random.bounded(used))),
                    hits);
            }
            walked.samples.findOrInsert(s) = r;
        }
        TimeGlyphHitCounts totals;
        for (auto w = walked.samples.constBegin(); w != walked.samples.constEnd(); ++w)
            totals += *w;
        const TestGlyph g = writtenGlyph(walked);
        QVERIFY(sameBits(g.totals, totals));
        QCOMPARE(g.totals.hits.size(), totals.hits.size());
    }
}

QTEST_APPLESS_MAIN(tst_TimeGlyphColumns)
#include "tst_timeglyphcolumns.moc"
