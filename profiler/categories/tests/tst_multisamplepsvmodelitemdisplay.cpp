/*
 * Checks what nodes of a multi-sample call tree give for display: time glyphs, the greatest child,
 * source line texts and the count of rescaled samples. Profiles are written as short texts, turned
 * into samples and merged under one root; nodes are then found by a path of function names or
 * added by hand. Glyphs are compared as strings of their records, so that one comparison covers
 * categories, hits, capacities and rescaling. Source texts are checked against the cache's own
 * answers. A fixture keeps its samples alive for as long as the root built from them.
 */
#include "profiler/categories/applicationactivitycategoryphylum.h"
#include "profiler/categories/cputimeglyphdata.h"
#include "profiler/categories/multisamplepsvmodelitem.h"
#include "profiler/categories/multisamplepsvmodelrootitem.h"
#include "profiler/glyphs/footprintcategoryphylum.h"
#include "profiler/glyphs/regionscategorisationpolicy.h"
#include "profiler/glyphs/regionscategoryphylum.h"
#include "profiler/glyphs/regionsmodelitem.h"
#include "profiler/glyphs/regionstimeglyphdata.h"
#include "profiler/glyphs/sourcelinescache.h"
#include "profiler/samples/lumpsvmodelitem.h"
#include "profiler/samples/sample.h"
#include "testing/hitcountstext.h"
#include "testing/samplestext.h"

#include <QtTest>

#include <cstring>
#include <memory>
#include <optional>
#include <vector>

namespace {

// A root over samples written as text, one entry per sample.
struct Built
{
    // Each entry of perSample becomes one sample, and the root spans the full index range from 0
    // to list.size() - 1. Footprints and regions matter only to the tests that categorise by
    // region.
    explicit Built(const QStringList &perSample, int coresPerProcess = 0,
                   QSharedPointer<FootprintCategoryPhylum> footprints = {},
                   QSharedPointer<RegionsCategoryPhylum> regions = {})
    {
        // The list holds plain pointers; owner is what keeps the samples alive, so it has to be
        // filled before the root is built and must not be changed afterwards.
        const QList<Sample *> list = SamplesText::samples(perSample, owner);
        root.reset(new MultiSamplePSVModelRootItem(1, list, 0, list.size() - 1, regions, footprints,
                                                   nullptr));
        // Zero leaves the root with the core count it was constructed with, which rescaledSamples
        // uses as one core. Other tests give a count so that the capacities in their expected
        // records are known, such as the 4 in "3/4".
        if (coresPerProcess > 0)
            root->setCoresPerProcess(coresPerProcess);
    }
    // The node at a path of function names below the root.
    MultiSamplePSVModelItem &node(const QString &path) const
    {
        // The reference can be modified although the method is const, because a const unique_ptr
        // does not make the object it points to const.
        return SamplesText::nodeAt(*root, path);
    }

    // Declared before root on purpose: members are destroyed in reverse order, so the root goes
    // first and never outlives the samples it was built from.
    std::vector<std::unique_ptr<Sample>> owner;
    std::unique_ptr<MultiSamplePSVModelRootItem> root;
};

// A node added by hand below another, at a position of its own.
class HandMadeNode : public MultiSamplePSVModelItem
{
public:
    // The root may be null, which glyphOfNodeWithoutRoot relies on.
    HandMadeNode(MultiSamplePSVModelRootItem *root, const QString &function)
        : MultiSamplePSVModelItem(root, BaseLUMPSVModelItem::None, ThreadType::None)
    {
        // Set in the body, since an inherited member cannot be named in this constructor's
        // initialiser list.
        m_position = Position(function);
    }
    // Writes the counts both to the sample's record and to the node's total, which must agree.
    // Call it once per sample: a second call would replace the record but add to the total again.
    void setHits(int sample, const QString &text)
    {
        const HitCounts h = HitCountsText::counts(ApplicationActivityCategoryPhylum::instance(), text);
        mutablePerSampleHitCounts(DataScope::Threads).findOrInsert(sample) = h;
        mutableHitCounts(DataScope::Threads) += h;
    }
};

// Every set record as "sample:CATEGORY=hits/capacity", categories sorted by
// name, records in sample order; "r" marks a rescaled sample.
QString recordsText(const TimeGlyphData &glyph)
{
    // The values go through arg(double), which prints six significant digits, so tiny rounding
    // differences do not show here; cpuGlyphsAddUp compares bits instead.
    QStringList records;
    for (auto it = glyph.samples.constBegin(); it != glyph.samples.constEnd(); ++it) {
        QStringList hits;
        for (auto h = it->hits.constBegin(); h != it->hits.constEnd(); ++h)
            hits.append(QStringLiteral("%1=%2").arg(h.key().debugString()).arg(double(h.value())));
        // The order in which the hits are iterated is not part of what is tested, so sorting gives
        // one fixed text, for example "0:NONE=3,UNSPECIFIED_SLEEPING=1/4" for sample 0 with a
        // capacity of 4.
        hits.sort();
        records.append(QStringLiteral("%1:%2/%3%4")
                           .arg(it.index())
                           .arg(hits.join(QLatin1Char(',')))
                           .arg(double(it->maxHits))
                           .arg(it->rescaled ? QStringLiteral("r") : QString()));
    }
    return records.join(QLatin1Char(' '));
}

// A scaled sum that the node's cache then answers: scalings that give such
// fractions need many samples and cores, the comparison only the sums.
double gPrimedHits = 0;
// Stands in for a real scaling function and ignores both arguments. A plain function cannot
// capture anything, so the value to return reaches it through gPrimedHits.
double primedHits(const HitCounts &, const HitCountsScaling &)
{
    return gPrimedHits;
}

// Asks the node for its scaled sums over the full sample range with primedHits as the scaling.
// Only the active child hits get a value and the other three sums are 0, so the node's hits come
// to exactly activeChildHits however the sums are combined.
void primeHits(const MultiSamplePSVModelItem &node, double activeChildHits)
{
    // The node's hits must be in place before this, as the last sample index is taken from the
    // size of its per-sample array.
    const int last = node.unscaledPerSampleHitCounts(DataScope::Threads).size() - 1;
    const struct
    {
        MultiSamplePSVModelItem::CacheableProperty property;
        double value;
    } sums[] = {{MultiSamplePSVModelItem::ActiveChildHits, activeChildHits},
                {MultiSamplePSVModelItem::SleepingChildHits, 0},
                {MultiSamplePSVModelItem::ActiveSelfHits, 0},
                {MultiSamplePSVModelItem::SleepingSelfHits, 0}};
    for (const auto &sum : sums) {
        // Has to be set before the call below, because primedHits reads it while getScaledHits
        // runs.
        gPrimedHits = sum.value;
        node.getScaledHits(0, last, DataScope::Threads, sum.property,
                           MultiSamplePSVModelItem::PerSampleHitCounts, &primedHits);
    }
}

// The file index counts from 0 in the list of files given to the same SourceLinesCache.
qint64 at(int fileIndex, int line)
{
    return FileAndLineEncoding::encodeFileAndLine(fileIndex, line);
}

SourceLinesCache linesCache()
{
    return SourceLinesCache({"a.c", "dir/b.c"}, {QVariant(at(0, 3)), QVariant(at(1, 10))},
                            {"int x = 3;", "return b;"});
}

// A random tree of a sample's frames under the root of a one-sample
// profile, and caches of random lines over its files, for comparing the
// walk with a look-up per node.
struct RandomTree
{
    // The same arguments give the same tree, since every choice comes from the seeded generator. A
    // larger chainPercent gives deeper trees, a larger spread leaves wider gaps between the lines
    // that a cache can hold.
    RandomTree(quint32 seed, int nodes, int chainPercent, const QStringList &files, int lines,
               int spread)
        : random(seed)
    {
        std::unique_ptr<Sample> sample(new Sample);
        std::vector<LUMPSVModelItem *> made;
        for (int i = 0; i < nodes; ++i) {
            // A file of the cache's list or not, or no file; mostly lines
            // the cache may hold, else lines between them, past them and
            // at or below 0.
            QString file;
            int line = -1;
            // About one node in eight skips this and keeps an empty file and line -1.
            if (random.bounded(8) != 0) {
                file = files.at(random.bounded(files.size()));
                line = 1 + int(random.bounded(lines + 1)) * spread;
                // One in six of the nodes with a file gets a line from -1 to 3 * spread - 2
                // instead. With a spread of 1 that is -1, 0 or 1; with 1000 it is mostly a line
                // between two that the cache can hold.
                if (random.bounded(6) == 0)
                    line = int(random.bounded(3 * spread)) - 1;
            }
            // Function names repeat after 97 nodes, so one name turns up at many places in the
            // tree and cannot identify a node.
            const Position position(QStringLiteral("f%1").arg(i % 97), file, line, 0, 0);
            auto *node = new LUMPSVModelItem(position, 1, 0, 0, 0, QString());
            BaseLUMPSVModelItem *parent = sample->psv();
            if (i > 0) {
                // The first node hangs below the sample's own root; the check for i > 0 also keeps
                // bounded() from being asked for a number below 0. For later nodes chainPercent is
                // the chance of going below the node made just before, otherwise the parent is any
                // earlier node.
                parent = made[size_t(int(random.bounded(100)) < chainPercent ? i - 1
                                                                             : random.bounded(i))];
            }
            parent->addChild(node);
            // Kept only to pick parents from; the vector does not own the nodes.
            made.push_back(node);
        }
        // The sample is complete before the root is built from it. After the move the local
        // pointer is null, so the next statement takes the address from owner.
        owner.emplace_back(std::move(sample));
        root.reset(new MultiSamplePSVModelRootItem(1, QList<Sample *> {owner.back().get()}, 0, 0,
                                                   nullptr, nullptr, nullptr));
    }

    // Lines of the first listed files, some of them twice with another
    // text; the rest of the list is read but sampled nowhere.
    SourceLinesCache cache(const QStringList &listed, int sampledFiles, int lines, int spread)
    {
        // Draws go on from where the tree's generator stands, so two calls with equal arguments
        // give different caches, and the order of the calls is part of what a seed reproduces.
        QList<QVariant> positions;
        QStringList texts;
        // Draws half as many entries as there are places. With 4 files and 40 lines that is 80
        // draws over 160 places, so some places get no text and others can be drawn more than
        // once.
        for (int i = 0, count = sampledFiles * lines / 2; i < count; ++i) {
            const int f = int(random.bounded(sampledFiles));
            const int line = 1 + int(random.bounded(lines)) * spread;
            positions.append(QVariant(at(f, line)));
            // The running number makes the texts of one cache distinct, so where a position was
            // drawn twice the text shows which of the two entries was used.
            texts.append(QStringLiteral("%1:%2 #%3").arg(f).arg(line).arg(i));
        }
        return SourceLinesCache(listed, positions, texts);
    }

    // Every node's text against the cache's answer for its position; a
    // node without a file or line keeps what it had. Counts the nodes with
    // a text in found.
    void compare(const SourceLinesCache &cache, const QHash<const void *, QString> &before,
                 int &found) const
    {
        found = 0;
        // A list of pending nodes takes the place of recursion, so the depth of a tree does not
        // use up the call stack. The order of the visits does not matter, as each node is checked
        // by itself.
        std::vector<const PSVModelItem *> work {root.get()};
        int compared = 0;
        while (!work.empty()) {
            const auto *node = static_cast<const MultiSamplePSVModelItem *>(work.back());
            work.pop_back();
            for (int i = 0; i < node->childCount(); ++i)
                work.push_back(node->childAt(i));
            const Position &at = node->position();
            // A node without a file or with a line of 0 or less is expected to be left alone, so
            // its earlier text counts and the cache is not asked.
            const QString expected = !at.file.isEmpty() && at.line > 0
                ? cache.getSourceLine(at.file.toString(), at.line)
                : before.value(node);
            QCOMPARE(node->sourceLine(), expected);
            // Needed beside the comparison of the texts, because QString treats a null and an
            // empty string as equal: only this tells "no text" from an empty source line.
            QCOMPARE(node->hasSourceLine(), !expected.isNull());
            found += node->hasSourceLine();
            ++compared;
        }
        // A tree with nothing but its root would pass the loop without testing much.
        QVERIFY(compared > 1);
    }

    // A snapshot keyed by node address, which stays valid as long as the tree is not rebuilt. Take
    // it before new texts are added, as compare() needs the state from before.
    QHash<const void *, QString> texts() const
    {
        QHash<const void *, QString> all;
        std::vector<const PSVModelItem *> work {root.get()};
        while (!work.empty()) {
            const auto *node = static_cast<const MultiSamplePSVModelItem *>(work.back());
            work.pop_back();
            for (int i = 0; i < node->childCount(); ++i)
                work.push_back(node->childAt(i));
            all.insert(node, node->sourceLine());
        }
        return all;
    }

    // Shared by the constructor and cache(), so its state carries over from the tree to the texts.
    QRandomGenerator random;
    std::vector<std::unique_ptr<Sample>> owner;
    std::unique_ptr<MultiSamplePSVModelRootItem> root;
};

// In the expected records ac counts show up as NONE hits of the thread arrays, sc counts as
// sleeping hits, and am counts only in the main-thread arrays. Changing a number here changes the
// expected values in glyph_data.
const QStringList twoSamples {"main>solve ac=3 am=1\nmain sc=1", "main>solve ac=1 am=1\nmain ac=1"};

} // namespace

// Qt Test runs each private slot as a test, and a slot with the suffix _data fills the table of
// rows for the slot of the same name without it. Each test builds its own tree, so none depends on
// another having run.
class tst_MultiSamplePSVModelItemDisplay : public QObject
{
    Q_OBJECT

private slots:
    void glyph_data();
    void glyph();
    void modesDifferOnlyWithChildHits();
    void glyphOfNodeWithoutHits();
    void glyphOfNodeWithoutRoot();
    void regionsGlyph();
    void cpuGlyphsAddUp_data();
    void cpuGlyphsAddUp();
    void regionsGlyphsAddUp_data();
    void regionsGlyphsAddUp();
    void greatestChild_data();
    void greatestChild();
    void sourceLines();
    void sourceLinesOfDeepChain();
    void sourceLinesOfWideTree();
    void sourceLinesOfRandomTree_data();
    void sourceLinesOfRandomTree();
    void rescaledSamples();
};

// Two samples on one process of four cores: main has child hits from
// solve, solve none; the main-thread arrays hold other counts than the
// cores arrays.
void tst_MultiSamplePSVModelItemDisplay::glyph_data()
{
    // Scope and mode are plain numbers that glyph() casts to the enums, which lets a row pass a
    // mode such as 7. The hit columns are float because QTEST needs the column to have the type of
    // the compared value.
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("scope");
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("records");
    QTest::addColumn<float>("childHits");
    QTest::addColumn<float>("selfHits");
    // In sample 0 main has 1 sleeping hit of its own and 3 active ones from solve; in sample 1 it
    // has 1 of its own and 1 from solve, hence 2. Child hits are 3 + 1 = 4 and self hits 1 + 1 =
    // 2.
    QTest::newRow("parent, self and child hits")
        << "main" << 0 << 1 << "0:NONE=3,UNSPECIFIED_SLEEPING=1/4 1:NONE=2/4" << 4.0f << 2.0f;
    // The mode decides only what goes into the records: solve's hits are gone from them, yet the
    // child hits still come to 4.
    QTest::newRow("parent, self hits") << "main" << 0 << 0
                                       << "0:UNSPECIFIED_SLEEPING=1/4 1:NONE=1/4" << 4.0f << 2.0f;
    QTest::newRow("parent, any other mode is self and child")
        << "main" << 0 << 7 << "0:NONE=3,UNSPECIFIED_SLEEPING=1/4 1:NONE=2/4" << 4.0f << 2.0f;
    QTest::newRow("leaf, self hits") << "main>solve" << 0 << 0 << "0:NONE=3/4 1:NONE=1/4" << 0.0f
                                     << 4.0f;
    QTest::newRow("main thread only reads the main-thread arrays")
        << "main>solve" << 2 << 1 << "0:NONE=1/1 1:NONE=1/1" << 0.0f << 2.0f;
    // Main has no main-thread hits of its own, so both records come from solve, the child hits are
    // 2 and the self hits 0.
    QTest::newRow("main thread only, parent")
        << "main" << 2 << 1 << "0:NONE=1/1 1:NONE=1/1" << 2.0f << 0.0f;
    // The OpenMP scaling stretches main-thread work over the idle cores.
    QTest::newRow("OpenMP view: the cores arrays, their own scaling")
        << "main>solve" << 1 << 1 << "0:NONE=4/4 1:NONE=2/4" << 0.0f << 6.0f;
}

void tst_MultiSamplePSVModelItemDisplay::glyph()
{
    QFETCH(QString, path);
    QFETCH(int, scope);
    QFETCH(int, mode);
    const Built built(twoSamples, 4);
    const MultiSamplePSVModelItem &node = built.node(path);
    const CpuTimeGlyphData glyph
        = node.getTimeGlyphData(DataScope::Enum(scope), TimeGlyphMode::Enum(mode));
    QTEST(recordsText(glyph), "records");
    QTEST(glyph.totalChildHits, "childHits");
    QTEST(glyph.selfHits, "selfHits");
    QCOMPARE(glyph.numSamples(), 2);
    QCOMPARE(int(glyph.dataScope), scope);
    QCOMPARE(glyph.maximumPotentialHits, node.maximumPotentialGlobalHits(DataScope::Enum(scope)));
    // The totals are the records added up.
    TimeGlyphHitCounts sum;
    for (auto it = glyph.samples.constBegin(); it != glyph.samples.constEnd(); ++it)
        sum += *it;
    QCOMPARE(glyph.totals.totalHits(), sum.totalHits());
    QCOMPARE(glyph.totals.maxHits, sum.maxHits);
    QCOMPARE(glyph.totals.unset, false);
}

void tst_MultiSamplePSVModelItemDisplay::modesDifferOnlyWithChildHits()
{
    // Leaf and io have no children, while solve and main do, so both outcomes occur in one tree.
    const Built built({"main>solve>leaf ac=2\nmain>io ac=1 sc=1\nmain ac=1", "main>solve ac=1"}, 8);
    built.root->calculateCategorisedHits(nullptr, nullptr);
    QVector<const MultiSamplePSVModelItem *> work {built.root.get()};
    int withChildren = 0;
    while (!work.isEmpty()) {
        const MultiSamplePSVModelItem *node = work.takeLast();
        for (int i = 0; i < node->childCount(); ++i)
            work.append(static_cast<const MultiSamplePSVModelItem *>(node->childAt(i)));
        for (const DataScope::Enum scope : {DataScope::Threads, DataScope::OpenMP}) {
            const QString self
                = recordsText(node->getTimeGlyphData(scope, TimeGlyphMode::SelfHits));
            const QString all
                = recordsText(node->getTimeGlyphData(scope, TimeGlyphMode::SelfAndChildHits));
            const bool hasChildHits = node->getTotalChildHits(scope) > 0;
            withChildren += hasChildHits;
            // Tests both directions: the two modes must differ where there are child hits and must
            // give the same records where there are none.
            QVERIFY2((self != all) == hasChildHits,
                     qPrintable(node->position().function + ": " + self + " / " + all));
        }
    }
    // Counts pairs of node and scope. Main and solve have child hits, which makes 4 over the two
    // scopes even without the root; with no such pair the loop would prove only one direction.
    QVERIFY(withChildren >= 4);
}

void tst_MultiSamplePSVModelItemDisplay::glyphOfNodeWithoutHits()
{
    const Built built(twoSamples, 4);
    auto *empty = new HandMadeNode(built.root.get(), QStringLiteral("empty"));
    built.root->addChild(empty);
    for (const int mode : {0, 1}) {
        const CpuTimeGlyphData glyph
            = empty->getTimeGlyphData(DataScope::Threads, TimeGlyphMode::Enum(mode));
        // The glyph still knows the profile's two samples although no record is set; a node
        // without a root reports 0 samples instead.
        QCOMPARE(glyph.numSamples(), 2);
        QVERIFY(glyph.samples.constBegin() == glyph.samples.constEnd());
        QVERIFY(glyph.totals.unset);
        QCOMPARE(glyph.totals.totalHits(), 0.0f);
        QCOMPARE(glyph.totalChildHits, 0.0f);
        QCOMPARE(glyph.selfHits, 0.0f);
    }
    // With no child to choose, the position is an empty one.
    QCOMPARE(empty->positionOfGreatestChild(DataScope::Threads).function, QString());
    QCOMPARE(empty->numRescaledSamples(), 0);
}

// A node made without a root has no scalings: its samples have no
// capacity, so nothing is drawn, and nothing is read past its arrays.
void tst_MultiSamplePSVModelItemDisplay::glyphOfNodeWithoutRoot()
{
    HandMadeNode lone(nullptr, QStringLiteral("lone"));
    QCOMPARE(lone.getTimeGlyphData(DataScope::Threads, TimeGlyphMode::SelfHits).numSamples(), 0);
    const RegionsTimeGlyphData regions = lone.getRegionsTimeGlyphData(DataScope::MainThreadOnly);
    QVERIFY(!regions.hasCategories());
    QCOMPARE(regions.numSamples(), 0);
    QCOMPARE(lone.numRescaledSamples(), 0);
}

void tst_MultiSamplePSVModelItemDisplay::regionsGlyph()
{
    // Footprint 1 lies in region A only, footprint 2 in A and B. Hits of main>a have fp=1 and
    // those of main>b fp=2, so enabling B alone separates the two nodes.
    const QSharedPointer<FootprintCategoryPhylum> footprints(new FootprintCategoryPhylum(
        SamplesText::footprints({{1, {"A"}}, {2, {"A", "B"}}})));
    RegionsFromFootprintCategorisationPolicy policy(footprints);
    const Built built({"main>a ac=2 am=1 fp=1\nmain>b ac=1 fp=2", "main>b ac=3 sc=1 am=1 fp=2"}, 8,
                      policy.footprintCategories(), policy.categories());
    // The region must be enabled before the hits are categorised below, since it is this
    // calculation that assigns them to the enabled regions.
    policy.flatRegionsViewModel()->rootRow().findChildWithLabel("B")->setEnabled(true, true);
    built.root->calculateCategorisedHits(&policy, nullptr);

    const RegionsTimeGlyphData b = built.node("main>b").getRegionsTimeGlyphData(DataScope::Threads);
    QVERIFY(b.hasCategories());
    QCOMPARE(b.categoriesSharedPointer(), built.root->regionsCategories());
    QCOMPARE(b.numSamples(), 2);
    QCOMPARE(int(b.dataScope), int(DataScope::Threads));
    QCOMPARE(b.maximumPotentialHits, built.root->maximumPotentialGlobalHits(DataScope::Threads));
    // Sleeping hits count as well: sample 1 has 3 active and 1 sleeping hit, which gives 4 of 8,
    // and sample 0 has 1. Together they make the 5 total hits checked next.
    QCOMPARE(recordsText(b), QStringLiteral("0:B=1/8 1:B=4/8"));
    QCOMPARE(b.totals.totalHits(), 5.0f);
    QCOMPARE(recordsText(built.node("main>b").getRegionsTimeGlyphData(DataScope::MainThreadOnly)),
             QStringLiteral("1:B=1/1"));
    // Hits in no enabled region show nothing.
    const RegionsTimeGlyphData a = built.node("main>a").getRegionsTimeGlyphData(DataScope::Threads);
    QCOMPARE(recordsText(a), QString());
    QVERIFY(a.totals.unset);
}

// Adding nodes' region glyphs to a sum in place gives the sum that adding
// the glyphs made gives, whether the nodes have region hits or not.
void tst_MultiSamplePSVModelItemDisplay::regionsGlyphsAddUp_data()
{
    // Besides paths of the tree a row may name "empty", which the test maps to a node added by
    // hand.
    QTest::addColumn<QStringList>("paths");
    QTest::addColumn<int>("scope");
    QTest::newRow("without hits only") << QStringList {"main>a", "main>a"} << int(DataScope::Threads);
    QTest::newRow("without hits, then with")
        << QStringList {"main>a", "main>b", "main>a"} << int(DataScope::Threads);
    QTest::newRow("with hits, then without")
        << QStringList {"main>b", "main>a", "main>b"} << int(DataScope::Threads);
    QTest::newRow("main thread") << QStringList {"main>a", "main>b", "main>a", "main>b"}
                                 << int(DataScope::MainThreadOnly);
    QTest::newRow("empty node, then with hits")
        << QStringList {"empty", "main>b", "empty"} << int(DataScope::Threads);
}

void tst_MultiSamplePSVModelItemDisplay::regionsGlyphsAddUp()
{
    QFETCH(QStringList, paths);
    QFETCH(int, scope);
    const QSharedPointer<FootprintCategoryPhylum> footprints(new FootprintCategoryPhylum(
        SamplesText::footprints({{1, {"A"}}, {2, {"A", "B"}}})));
    RegionsFromFootprintCategorisationPolicy policy(footprints);
    const Built built({"main>a ac=2 am=1 fp=1\nmain>b ac=1 fp=2", "main>b ac=3 sc=1 am=1 fp=2"}, 8,
                      policy.footprintCategories(), policy.categories());
    policy.flatRegionsViewModel()->rootRow().findChildWithLabel("B")->setEnabled(true, true);
    built.root->calculateCategorisedHits(&policy, nullptr);
    // Added after the hits were categorised, so this node was not there when the regions were
    // worked out.
    auto *empty = new HandMadeNode(built.root.get(), QStringLiteral("empty"));
    built.root->addChild(empty);

    const auto dataScope = DataScope::Enum(scope);
    // Both sums start out empty and are compared after every step, so the first addition to an
    // unset sum is tested too, and a failure shows at the node that caused it.
    RegionsTimeGlyphData made;
    RegionsTimeGlyphData inPlace;
    for (const QString &path : paths) {
        const MultiSamplePSVModelItem &node = path == QLatin1String("empty") ? *empty
                                                                             : built.node(path);
        made += node.getRegionsTimeGlyphData(dataScope);
        node.addRegionsTimeGlyphDataTo(inPlace, dataScope);
        QCOMPARE(recordsText(inPlace), recordsText(made));
        QCOMPARE(inPlace.numSamples(), made.numSamples());
        QCOMPARE(inPlace.maximumPotentialHits, made.maximumPotentialHits);
        QCOMPARE(inPlace.isEmpty(), made.isEmpty());
        QCOMPARE(inPlace.totals.unset, made.totals.unset);
        QCOMPARE(inPlace.totals.totalHits(), made.totals.totalHits());
        QCOMPARE(inPlace.totals.maxHits, made.totals.maxHits);
        QCOMPARE(inPlace.categoriesSharedPointer(), made.categoriesSharedPointer());
        QCOMPARE(int(inPlace.dataScope), int(made.dataScope));
    }
}

// Adding nodes' CPU glyphs to a sum in place gives the sum that adding the
// glyphs made gives, bit for bit, whether the layout is deferred or not.
void tst_MultiSamplePSVModelItemDisplay::cpuGlyphsAddUp_data()
{
    QTest::addColumn<QStringList>("paths");
    QTest::addColumn<int>("scope");
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("deferred");
    // Repeats solve and main, so that hits are also added to records that are already set, and has
    // the empty node after others; a separate row puts it first.
    const QStringList mixed {"main>solve", "main", "main>io", "main>solve", "empty", "main"};
    QTest::newRow("threads, self and child") << mixed << int(DataScope::Threads) << 1 << true;
    QTest::newRow("threads, self") << mixed << int(DataScope::Threads) << 0 << true;
    QTest::newRow("scaled by OpenMP") << mixed << 1 << 1 << true;
    QTest::newRow("main thread") << mixed << int(DataScope::MainThreadOnly) << 1 << true;
    QTest::newRow("empty node first")
        << QStringList {"empty", "main>io", "empty", "main>solve"} << int(DataScope::Threads) << 1
        << true;
    QTest::newRow("layout not deferred") << mixed << int(DataScope::Threads) << 1 << false;
}

void tst_MultiSamplePSVModelItemDisplay::cpuGlyphsAddUp()
{
    QFETCH(QStringList, paths);
    QFETCH(int, scope);
    QFETCH(int, mode);
    QFETCH(bool, deferred);
    // Samples 0 and 2 have 5 and 6 active hits on 3 cores, more than the cores can run at once,
    // which is the case that gets rescaled. Scaled values need not be whole numbers, so a
    // different order of additions could show in the last bits.
    const Built built({"main>solve ac=3 am=1\nmain sc=1\nmain>io ac=2", "main>solve ac=1 am=1\nmain ac=1",
                       "main>io ac=5 sc=2\nmain>solve ac=1"},
                      3);
    auto *empty = new HandMadeNode(built.root.get(), QStringLiteral("empty"));
    built.root->addChild(empty);
    // The optional makes the deferral only when the row asks for it, yet lets it last to the end
    // of the test. It is declared before the two glyphs, so it is destroyed after them.
    std::optional<TimeGlyphData::DeferredLayout> deferral;
    if (deferred)
        deferral.emplace();

    const auto dataScope = DataScope::Enum(scope);
    const auto glyphMode = TimeGlyphMode::Enum(mode);
    CpuTimeGlyphData made;
    CpuTimeGlyphData inPlace;
    // Compares the stored pattern of a float, as QCOMPARE allows a small tolerance between floats
    // and would also take 0.0 and -0.0 as equal. Copying the bytes is the well-defined way to read
    // it.
    const auto bits = [](float value) {
        quint32 word;
        std::memcpy(&word, &value, sizeof word);
        return word;
    };
    // Unlike recordsText() this does not sort, so the hits must also come in the same order in
    // both glyphs.
    const auto exactText = [&bits](const TimeGlyphHitCounts &counts) {
        QStringList text;
        for (auto h = counts.hits.constBegin(); h != counts.hits.constEnd(); ++h)
            text.append(QStringLiteral("%1=%2").arg(h.key().debugString()).arg(bits(h.value())));
        return QStringLiteral("%1/%2%3%4")
            .arg(text.join(QLatin1Char(',')))
            .arg(bits(counts.maxHits))
            .arg(counts.rescaled ? QStringLiteral("r") : QString())
            .arg(counts.unset ? QStringLiteral("u") : QString());
    };
    const auto exactRecords = [&exactText](const TimeGlyphData &glyph) {
        QStringList records;
        for (auto it = glyph.samples.constBegin(); it != glyph.samples.constEnd(); ++it)
            records.append(QString::number(it.index()) + QLatin1Char(':') + exactText(*it));
        return records.join(QLatin1Char(' '));
    };
    for (const QString &path : paths) {
        const MultiSamplePSVModelItem &node = path == QLatin1String("empty") ? *empty
                                                                             : built.node(path);
        made += node.getTimeGlyphData(dataScope, glyphMode);
        node.addTimeGlyphDataTo(inPlace, dataScope, glyphMode);
        QCOMPARE(exactRecords(inPlace), exactRecords(made));
        QCOMPARE(exactText(inPlace.totals), exactText(made.totals));
        QCOMPARE(inPlace.numSamples(), made.numSamples());
        QCOMPARE(inPlace.maximumPotentialHits, made.maximumPotentialHits);
        QCOMPARE(inPlace.isEmpty(), made.isEmpty());
        QCOMPARE(bits(inPlace.totalChildHits), bits(made.totalChildHits));
        QCOMPARE(bits(inPlace.selfHits), bits(made.selfHits));
        QCOMPARE(inPlace.threadType, made.threadType);
        QCOMPARE(int(inPlace.dataScope), int(made.dataScope));
    }
    // Guards against a row whose nodes add nothing, where two empty sums would agree at every
    // step.
    QVERIFY(!inPlace.isEmpty());
}

void tst_MultiSamplePSVModelItemDisplay::greatestChild_data()
{
    // The second column is the index of the expected child, or -1 if none is expected.
    QTest::addColumn<QVector<double>>("hits");
    QTest::addColumn<int>("greatest");
    QTest::newRow("leaf") << QVector<double> {} << -1;
    QTest::newRow("children without hits") << QVector<double> {0, 0} << -1;
    // 5.7 and 5.5 have the same whole part, so a comparison of whole numbers would see a tie and
    // take the first child. That would still pass here but fail in the next row, where the second
    // child is greater.
    QTest::newRow("5.7 then 5.5: the first") << QVector<double> {5.7, 5.5} << 0;
    QTest::newRow("5.5 then 5.7: the second") << QVector<double> {5.5, 5.7} << 1;
    // A later child has to be strictly greater to replace an earlier one.
    QTest::newRow("equal: the first") << QVector<double> {3, 3} << 0;
    QTest::newRow("greatest in the middle") << QVector<double> {0.5, 2, 1.9} << 1;
}

void tst_MultiSamplePSVModelItemDisplay::greatestChild()
{
    QFETCH(QVector<double>, hits);
    QFETCH(int, greatest);
    const Built built({"main ac=1"}, 4);
    auto *parent = new HandMadeNode(built.root.get(), QStringLiteral("parent"));
    built.root->addChild(parent);
    for (int i = 0; i < hits.size(); ++i) {
        auto *child = new HandMadeNode(built.root.get(), QStringLiteral("c%1").arg(i));
        // Every child has a real hit, even in the row where the primed values are 0, so the choice
        // must follow the scaled hits and not the raw counts.
        child->setHits(0, QStringLiteral("A NONE=1"));
        parent->addChild(child);
        primeHits(*child, hits.at(i));
    }
    const Position found = parent->positionOfGreatestChild(DataScope::Threads);
    QCOMPARE(found.function, greatest < 0 ? QString() : QStringLiteral("c%1").arg(greatest));
}

void tst_MultiSamplePSVModelItemDisplay::sourceLines()
{
    Built built({"main>solve@a.c:3>leaf@dir/b.c:10 ac=1\nmain>nofile ac=1\n"
                 "main>zero@a.c:0 ac=1\nmain>unsampled@a.c:99 ac=1\nmain>other@c.c:5 ac=1"});
    const QStringList paths {"main", "main>solve", "main>solve>leaf", "main>nofile", "main>zero",
                             "main>unsampled", "main>other"};
    for (const QString &path : paths)
        QVERIFY2(!built.node(path).hasSourceLine(), qPrintable(path));

    built.root->addSourceLines(linesCache());
    QCOMPARE(built.node("main>solve").sourceLine(), QStringLiteral("int x = 3;"));
    QCOMPARE(built.node("main>solve>leaf").sourceLine(), QStringLiteral("return b;"));
    QVERIFY(!built.node("main").hasSourceLine());
    QVERIFY(!built.node("main>nofile").hasSourceLine());
    QVERIFY(!built.node("main>zero").hasSourceLine());
    QVERIFY(!built.node("main>unsampled").hasSourceLine());
    // A file missing from the cache's list gives a message in place of the text, while a missing
    // line of a listed file gives no text at all.
    QCOMPARE(built.node("main>other").sourceLine(),
             QStringLiteral("Cache of source file lines needs regenerating: c.c not found."));

    // A later cache replaces the texts.
    built.root->addSourceLines(SourceLinesCache());
    QCOMPARE(built.node("main>solve").sourceLine(),
             QStringLiteral("Reading source files, please wait..."));
    QVERIFY(!built.node("main>zero").hasSourceLine());
}

void tst_MultiSamplePSVModelItemDisplay::sourceLinesOfDeepChain()
{
    // With 100000 nested frames a walk that called itself once per level could run out of call
    // stack. The frames share one position, so each must end up with the same text.
    QStringList frames;
    for (int i = 0; i < 100000; ++i)
        frames.append(QStringLiteral("f%1@a.c:3").arg(i));
    const Built built({frames.join(QLatin1Char('>')) + QStringLiteral(" ac=1")});
    built.root->addSourceLines(linesCache());
    const MultiSamplePSVModelItem *node = built.root.get();
    int depth = 0;
    // Follows the only child down until the leaf, which has none.
    while (node->childCount() == 1) {
        node = static_cast<const MultiSamplePSVModelItem *>(node->childAt(0));
        ++depth;
        // Checked by hand rather than with QCOMPARE, so that the message can name the depth at
        // which the text is missing.
        if (node->sourceLine() != QLatin1String("int x = 3;"))
            QFAIL(qPrintable(QStringLiteral("no line at depth %1").arg(depth)));
    }
    QCOMPARE(depth, 100000);
}

void tst_MultiSamplePSVModelItemDisplay::sourceLinesOfWideTree()
{
    // More nodes side by side than a walk takes at once, of known files,
    // of two unknown ones taken in turn, without file and with line 0.
    const QStringList places {"@a.c:3", "@dir/b.c:10", "@c.c:5", "@d.c:6", "", "@a.c:0",
                              "@a.c:99"};
    const auto withLine = [](const QString &place) {
        return !place.isEmpty() && !place.endsWith(QLatin1String(":0"));
    };
    QStringList stacks;
    int withLines = 0;
    // The number in the names keeps the 90 stacks apart below main. Outer places change with each
    // stack and inner ones with every second, so the pairs vary: stack 1 has dir/b.c outside and
    // a.c inside, stack 9 has c.c outside and no file inside.
    for (int i = 0; i < 90; ++i) {
        const QString &outer = places.at(i % places.size());
        const QString &inner = places.at((i / 2) % places.size());
        stacks.append(QStringLiteral("main>f%1%2>g%1%3 ac=1").arg(i).arg(outer).arg(inner));
        withLines += withLine(outer) + withLine(inner);
    }
    const Built built({stacks.join(QLatin1Char('\n'))});
    const SourceLinesCache cache = linesCache();
    built.root->addSourceLines(cache);
    int checked = 0;
    std::vector<const PSVModelItem *> work {built.root.get()};
    while (!work.empty()) {
        const auto *node = static_cast<const MultiSamplePSVModelItem *>(work.back());
        work.pop_back();
        for (int i = 0; i < node->childCount(); ++i)
            work.push_back(node->childAt(i));
        const Position &at = node->position();
        if (at.file.isEmpty() || at.line <= 0) {
            QVERIFY2(!node->hasSourceLine(), qPrintable(at.function));
            continue;
        }
        const QString expected = cache.getSourceLine(at.file.toString(), at.line);
        QCOMPARE(node->sourceLine(), expected);
        QCOMPARE(node->hasSourceLine(), !expected.isNull());
        ++checked;
    }
    // Shows that no frame was lost or merged: 130 of the 180 frames below main have a file and a
    // line above 0.
    QCOMPARE(checked, withLines);
}

void tst_MultiSamplePSVModelItemDisplay::sourceLinesOfRandomTree_data()
{
    // The seeds are written as 1u to 5u because the value must have exactly the column's type.
    QTest::addColumn<quint32>("seed");
    QTest::addColumn<int>("nodes");
    QTest::addColumn<int>("chainPercent");
    QTest::addColumn<int>("lines");
    QTest::addColumn<int>("spread");

    QTest::newRow("bushy, close lines") << 1u << 3000 << 10 << 40 << 1;
    QTest::newRow("half chains") << 2u << 3000 << 50 << 40 << 1;
    QTest::newRow("mostly one chain") << 3u << 2000 << 97 << 25 << 1;
    QTest::newRow("lines far apart") << 4u << 3000 << 30 << 40 << 1000;
    QTest::newRow("few nodes") << 5u << 5 << 50 << 3 << 1;
}

void tst_MultiSamplePSVModelItemDisplay::sourceLinesOfRandomTree()
{
    QFETCH(quint32, seed);
    QFETCH(int, nodes);
    QFETCH(int, chainPercent);
    QFETCH(int, lines);
    QFETCH(int, spread);
    // Four files are sampled, one is listed but never sampled, two the
    // cache does not list; nodes of the same position share its text.
    const QStringList listed {"/src/a.c", "/src/b.c", "/src/sub/c.c", "d.c", "/src/e.c"};
    // Extending the list at its end keeps the indexes of the listed files, which the encoded
    // positions in cache() depend on.
    const QStringList used = listed + QStringList {"/usr/include/missing.h", "f.c"};
    RandomTree tree(seed, nodes, chainPercent, used, lines, spread);

    const SourceLinesCache first = tree.cache(listed, 4, lines, spread);
    // Taken before the first texts are added, so it records what nodes without a file or line must
    // keep.
    QHash<const void *, QString> before = tree.texts();
    tree.root->addSourceLines(first);
    // Nodes of unlisted files count as found too, since the cache answers them with a message. For
    // 3000 nodes the count has to lie above 750 and below 3000.
    int found = 0;
    tree.compare(first, before, found);
    // A failed QCOMPARE inside compare() returns only from compare(), so the test has to stop
    // itself before it goes on to the next cache.
    if (QTest::currentTestFailed())
        return;
    // Most nodes find a text, though not all.
    if (nodes > 100)
        QVERIFY2(found > nodes / 4 && found < nodes, qPrintable(QString::number(found)));

    // The same cache again changes nothing; another one replaces the
    // texts, and one not yet filled answers that it is reading.
    before = tree.texts();
    tree.root->addSourceLines(first);
    tree.compare(first, before, found);
    if (QTest::currentTestFailed())
        return;
    // Drawn from three files instead of four, so texts of the first cache must give way wherever
    // the second answers differently, also where it has none. The snapshot need not be renewed:
    // compare() uses it only for nodes that no cache changes.
    const SourceLinesCache second = tree.cache(listed, 3, lines, spread);
    tree.root->addSourceLines(second);
    tree.compare(second, before, found);
    if (QTest::currentTestFailed())
        return;
    const SourceLinesCache waiting;
    tree.root->addSourceLines(waiting);
    tree.compare(waiting, before, found);
}

// One process of one core: a sample with three active threads is rescaled,
// one with a single thread is not.
void tst_MultiSamplePSVModelItemDisplay::rescaledSamples()
{
    const Built built({"main>a ac=3", "main>b ac=3", "main>a ac=1"});
    QCOMPARE(built.root->perSampleScaling(DataScope::Threads).at(0).rescaling, true);
    QCOMPARE(built.root->perSampleScaling(DataScope::Threads).at(2).rescaling, false);
    // Main has hits in all three samples, of which 0 and 1 are rescaled. Node a has hits in
    // samples 0 and 2, but only 0 is rescaled, so a sample counts for a node only if the node has
    // hits in it.
    QCOMPARE(built.node("main").numRescaledSamples(), 2);
    QCOMPARE(built.node("main>a").numRescaledSamples(), 1);
    QCOMPARE(built.node("main>b").numRescaledSamples(), 1);
}

// Runs without an application object, as nothing here needs an event loop. The moc output is
// included after it because the Q_OBJECT class is defined in this source file and the generated
// code needs its full definition.
QTEST_APPLESS_MAIN(tst_MultiSamplePSVModelItemDisplay)
#include "tst_multisamplepsvmodelitemdisplay.moc"
