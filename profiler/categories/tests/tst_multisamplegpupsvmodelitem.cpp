/*
 * Builds small call trees from text, merges them into one tree with counts kept per sample, and
 * compares the result with dumps and sums worked out by hand. Most tests go through a helper that
 * parses one string per sample and hands the whole list to the merged root; the test then runs a
 * pass over it, such as regrouping or adding source lines, and reads nodes back by child index.
 * Indexes are looked up at the time of the call, so the same path can name another node once the
 * tree has been sorted and grouped. The last test builds its samples by hand, as it needs chains
 * too long to write as text.
 */
#include "common/utils/fileandlineencoding.h"
#include "profiler/categories/gpustallreasoncategoryphylum.h"
#include "profiler/categories/multisamplegpupsvmodelrootitem.h"
#include "profiler/glyphs/sourcelinescache.h"
#include "testing/samplestext.h"

#include <QtTest>

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

namespace {

using Node = MultiSampleGpuPSVModelItem;
using Root = MultiSampleGpuPSVModelRootItem;

// The merged tree of samples given as GPU samples text, each sample's
// lines separated by '\n'.
struct Tree
{
    // An empty string stands for a sample without nodes; it still takes its place in the list, so
    // later samples keep their index. The range given to the root is inclusive, hence size() - 1
    // for the last sample.
    Tree(const QStringList &perSample, int processes = 1, bool cuda = true)
    {
        const QList<Sample *> list = SamplesText::gpuSamples(perSample, owner);
        root.reset(new Root(processes, cuda, list, 0, list.size() - 1, nullptr));
    }
    // Follows child indexes down from the root; an empty path gives the root itself. The indexes
    // are not checked here, so a test must know the shape of the tree, including the order that
    // restructuring leaves behind.
    Node *at(std::initializer_list<int> path) const
    {
        PSVModelItem *node = root.get();
        for (int i : path)
            node = node->childAt(i);
        return static_cast<Node *>(node);
    }

    // Declared before the root so that it is destroyed after it: members go in reverse order, and
    // the root was built from plain pointers to these samples.
    std::vector<std::unique_ptr<Sample>> owner;
    std::unique_ptr<Root> root;
};

} // namespace

// Restructuring, naming, source lines and glyphs of the merged GPU tree.
class tst_MultiSampleGpuPSVModelItem : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs a slot ending in _data first, then calls the slot of the same name once per
    // row.
    void restructure_data();
    void restructure();
    void groupSums();
    void rootLevelGroup();
    void greatestChild_data();
    void greatestChild();
    void greaterThan();
    void blockingStalls();
    void sourceLines();
    void glyph();
    void glyphWithoutProcesses();
    void deepTree();
};

void tst_MultiSampleGpuPSVModelItem::restructure_data()
{
    // The column names and types must match the QFETCH calls in restructure(), or the fetch fails
    // at run time.
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<double>("threshold");
    QTest::addColumn<QString>("expected");
    // With a threshold of 1, a (0.5) and c (0.2) move into a group totalling 0.7, which comes
    // after the significant children. The parent keeps its total, 50 + 30 + 0.5 + 0.2 = 80.7, and
    // takes its name from b and d only.
    QTest::newRow("50, 30, 0.5, 0.2")
        << QStringList {"prog>kern>site@k.cu:5>a sync=0.5", "prog>kern>site@k.cu:5>b sync=50",
                        "prog>kern>site@k.cu:5>c sync=0.2", "prog>kern>site@k.cu:5>d sync=30"}
        << 1.0
        << "prog#program stalls=sync=80.7 samples=0 text=prog [program]\n"
           "  kern#cuda stalls=sync=80.7 samples=0 text=kern\n"
           "    site stalls=sync=80.7 samples=0 text=b, d\n"
           "      b stalls=sync=50 samples=0\n"
           "      d stalls=sync=30 samples=0\n"
           "      #insignificant stalls=sync=0.7 samples=0 text=2 others\n"
           "        a stalls=sync=0.5 samples=0\n"
           "        c stalls=sync=0.2 samples=0";
    // Both children are below the threshold of 1, but with no significant sibling beside them no
    // group is made. They are still sorted, and both give their name to the parent.
    QTest::newRow("0.5 and 0.2 alone")
        << QStringList {"p>k>site@k.cu:5>f2 sync=0.2", "p>k>site@k.cu:5>f1 sync=0.5"} << 1.0
        << "p#program stalls=sync=0.7 samples=0 text=p [program]\n"
           "  k#cuda stalls=sync=0.7 samples=0 text=k\n"
           "    site stalls=sync=0.7 samples=0 text=f1, f2\n"
           "      f1 stalls=sync=0.5 samples=0\n"
           "      f2 stalls=sync=0.2 samples=0";
    // The two b nodes differ in line, so they stay separate with 50 and 20, yet the parent's text
    // has the name once. A group of one reads "1 other".
    QTest::newRow("one other, names once")
        << QStringList {"p>k>site@k.cu:5>b@x.cu:1 sync=50", "p>k>site@k.cu:5>b@x.cu:2 sync=20",
                        "p>k>site@k.cu:5>c sync=0.5"}
        << 1.0
        << "p#program stalls=sync=70.5 samples=0 text=p [program]\n"
           "  k#cuda stalls=sync=70.5 samples=0 text=k\n"
           "    site stalls=sync=70.5 samples=0 text=b\n"
           "      b stalls=sync=50 samples=0\n"
           "      b stalls=sync=20 samples=0\n"
           "      #insignificant stalls=sync=0.5 samples=0 text=1 other\n"
           "        c stalls=sync=0.5 samples=0";
    // A leaf is named by the line of its parent: it has no text of its own,
    // unless it stands for unknown code.
    QTest::newRow("leaves")
        << QStringList {"/opt/app/solver>saxpy>saxpy@k.cu:12 sync=3",
                        "/opt/app/solver>saxpy><unknown> 0x4000@k.cu:0 sync=1"}
        << 0.0
        << "/opt/app/solver#program stalls=sync=4 samples=0 text=solver [program]\n"
           "  saxpy#cuda stalls=sync=4 samples=0 text=saxpy\n"
           "    saxpy stalls=sync=3 samples=0\n"
           "    <unknown> 0x4000 stalls=sync=1 samples=0 text=<unknown> 0x4000";
    // The total of -5 is below 0 and still not grouped. Sorting is by signed total, so 3 comes
    // before -5, and the parents hold 3 - 5 = -2.
    QTest::newRow("threshold 0 groups nothing, negative counts included")
        << QStringList {"p>k>l@k.cu:1 sync=-5", "p>k>m@k.cu:2 sync=3"} << 0.0
        << "p#program stalls=sync=-2 samples=0 text=p [program]\n"
           "  k#cuda stalls=sync=-2 samples=0 text=k\n"
           "    m stalls=sync=3 samples=0\n"
           "    l stalls=sync=-5 samples=0";
    // Here -5 is grouped, as 3 stays above the threshold. The ancestors total -2, also below 1,
    // but each is an only child and so stays where it is.
    QTest::newRow("negative below a positive threshold")
        << QStringList {"p>k>site@k.cu:5>l sync=-5", "p>k>site@k.cu:5>m sync=3"} << 1.0
        << "p#program stalls=sync=-2 samples=0 text=p [program]\n"
           "  k#cuda stalls=sync=-2 samples=0 text=k\n"
           "    site stalls=sync=-2 samples=0 text=m\n"
           "      m stalls=sync=3 samples=0\n"
           "      #insignificant stalls=sync=-5 samples=0 text=1 other\n"
           "        l stalls=sync=-5 samples=0";
    // A total that is not a number sorts last and is never grouped.
    QTest::newRow("not a number") << QStringList {"p>k>site@k.cu:5>n sync=nan",
                                                  "p>k>site@k.cu:5>m sync=3",
                                                  "p>k>site@k.cu:5>s sync=0.5"}
                                  << 1.0
                                  << "p#program stalls=sync=nan samples=0 text=p [program]\n"
                                     "  k#cuda stalls=sync=nan samples=0 text=k\n"
                                     "    site stalls=sync=nan samples=0 text=m\n"
                                     "      m stalls=sync=3 samples=0\n"
                                     "      n stalls=sync=nan samples=0\n"
                                     "      #insignificant stalls=sync=0.5 samples=0 text=1 other\n"
                                     "        s stalls=sync=0.5 samples=0";
    // Under a group nothing is grouped again, but it is sorted and named.
    QTest::newRow("inside a group")
        << QStringList {"p>k>site@k.cu:5>big sync=50", "p>k>site@k.cu:5>small>x sync=0.1",
                        "p>k>site@k.cu:5>small>y sync=0.3"}
        << 1.0
        << "p#program stalls=sync=50.4 samples=0 text=p [program]\n"
           "  k#cuda stalls=sync=50.4 samples=0 text=k\n"
           "    site stalls=sync=50.4 samples=0 text=big\n"
           "      big stalls=sync=50 samples=0\n"
           "      #insignificant stalls=sync=0.4 samples=0 text=1 other\n"
           "        small stalls=sync=0.4 samples=0 text=y, x\n"
           "          y stalls=sync=0.3 samples=0\n"
           "          x stalls=sync=0.1 samples=0";
}

// Compares the dump of the whole tree, so a change in order, totals, names or nesting fails the
// row.
void tst_MultiSampleGpuPSVModelItem::restructure()
{
    QFETCH(QStringList, lines);
    QFETCH(double, threshold);
    QFETCH(QString, expected);
    // Joining with '\n' puts all lines of a row into a single sample.
    Tree tree({lines.join('\n')});
    tree.root->restructureNodes(threshold, QString(), nullptr);
    QCOMPARE(SamplesText::gpuDump(*tree.root), expected);
}

void tst_MultiSampleGpuPSVModelItem::groupSums()
{
    // Two samples, one process: the threshold of a quarter is 0.5 hits.
    Tree tree({"p>k>a@k.cu:1 sync=40 other=2\np>k>b@k.cu:2 sync=0.25\np>k>c@k.cu:3 mem_dep=0.1",
               "p>k>b@k.cu:2 sync=0.125\np>k>c@k.cu:3 sync=0.1"});
    // Over both samples b has 0.25 + 0.125 = 0.375 and c has 0.1 + 0.1 = 0.2, both below 0.5 hits,
    // while a stays far above it. The group therefore lands at index 1, after a.
    tree.root->restructure(0.25, nullptr);
    const Node *kernel = tree.at({0, 0});
    QCOMPARE(kernel->childCount(), 2);
    const Node *group = tree.at({0, 0, 1});
    QVERIFY(group->isInsignificantGroupItem());
    QVERIFY(!kernel->isInsignificantGroupItem());
    QCOMPARE(group->displayName(), "2 others");
    // The group's sum is kept by reason: sync is 0.375 from b plus 0.1 from c's second sample. The
    // per-sample entries below must add up to the same figures, 0.25 + 0.225 = 0.475.
    QCOMPARE(group->stalls().toString(), "mem_dep=0.1, sync=0.475");
    QCOMPARE(group->perSampleStalls().size(), 2);
    QCOMPARE(group->perSampleStalls().at(0).toString(), "mem_dep=0.1, sync=0.25");
    QCOMPARE(group->perSampleStalls().at(1).toString(), "sync=0.225");
    QCOMPARE(group->getRoot(), tree.root.get());
    // Kernel hits of its members: b and c were each met in both samples.
    QCOMPARE(group->numActiveKernelHits(), quint64(4));
}

void tst_MultiSampleGpuPSVModelItem::rootLevelGroup()
{
    // The middle sample is empty and small occurs only in the first. Over all samples big has 15
    // and small 0.1, so with a threshold of 1 a group forms directly under the root.
    Tree tree({"big>k>l@k.cu:1 sync=10\nsmall>k>l@k.cu:1 sync=0.1", "", "big>k>l@k.cu:1 sync=5"});
    tree.root->restructureNodes(1, QString(), nullptr);
    QCOMPARE(tree.root->childCount(), 2);
    QCOMPARE(tree.at({0})->displayName(), "big [program]");
    const Node *group = tree.at({1});
    QVERIFY(group->isInsignificantGroupItem());
    QCOMPARE(group->displayName(), "1 other");
    // A group has an entry for each sample of the tree, including those in which its members were
    // not met.
    QCOMPARE(group->perSampleStalls().size(), 3);
    QCOMPARE(group->perSampleStalls().at(0).toString(), "sync=0.1");
    // Grouped nodes are moved one level down, under the group, and keep their own name.
    QCOMPARE(tree.at({1, 0})->displayName(), "small [program]");
    // The root is named after its significant children.
    QCOMPARE(tree.root->displayName(), "big");
}

// The expected value is the line number of the winning child, not its index; -1 means that no
// child qualifies.
void tst_MultiSampleGpuPSVModelItem::greatestChild_data()
{
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<int>("expected");
    // The totals differ only after the decimal point, so comparing them as integers would make
    // this a tie. The next row swaps them, so that picking the first child cannot pass both.
    QTest::newRow("5.5 then 5.2") << QStringList {"p>k>a@k.cu:1 sync=5.5", "p>k>b@k.cu:2 sync=5.2"}
                                  << 1;
    QTest::newRow("5.2 then 5.5") << QStringList {"p>k>a@k.cu:1 sync=5.2", "p>k>b@k.cu:2 sync=5.5"}
                                  << 2;
    QTest::newRow("equal: the first")
        << QStringList {"p>k>a@k.cu:1 sync=3", "p>k>b@k.cu:2 sync=3"} << 1;
    // The child that is not a number comes first on purpose: 0.5 > nan is false, so a search
    // starting from the first child's total would never leave it.
    QTest::newRow("not a number") << QStringList {"p>k>a@k.cu:1 sync=nan", "p>k>b@k.cu:2 sync=0.5"}
                                  << 2;
    // A child needs a total above 0 to be chosen; zero and negative totals give no position.
    QTest::newRow("all 0") << QStringList {"p>k>a@k.cu:1 sync=0", "p>k>b@k.cu:2 sync=0"} << -1;
    QTest::newRow("negative") << QStringList {"p>k>a@k.cu:1 sync=-1"} << -1;
}

void tst_MultiSampleGpuPSVModelItem::greatestChild()
{
    QFETCH(QStringList, lines);
    QFETCH(int, expected);
    Tree tree({lines.join('\n')});
    // The tree is not restructured here, so the children have not been sorted by total beforehand.
    const Position p = tree.at({0, 0})->positionOfGreatestChild();
    QCOMPARE(p.line, expected);
    if (expected < 0)
        QVERIFY(p.function.isEmpty());
    // A leaf has no children and gives the same empty answer.
    QCOMPARE(tree.at({0, 0, 0})->positionOfGreatestChild().line, -1);
}

// Checks the order used for sorting: greater totals first, totals that are not numbers last. An
// item must never be greater than itself, NaN included, since sort algorithms rely on a strict
// ordering.
void tst_MultiSampleGpuPSVModelItem::greaterThan()
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const auto node = [](double count) {
        StallReasonCounts stalls;
        stalls.set(GpuProfilerStallReason::sync, count);
        return GpuProfilePSVModelItem(Position(), GpuProfilePSVModelItem::None, 0, 0, stalls);
    };
    const GpuProfilePSVModelItem two = node(2);
    const GpuProfilePSVModelItem one = node(1);
    const GpuProfilePSVModelItem odd = node(nan);
    QVERIFY(Node::PSVModelItemGreaterThan(&two, &one));
    QVERIFY(!Node::PSVModelItemGreaterThan(&one, &two));
    QVERIFY(!Node::PSVModelItemGreaterThan(&one, &one));
    QVERIFY(Node::PSVModelItemGreaterThan(&one, &odd));
    QVERIFY(!Node::PSVModelItemGreaterThan(&odd, &one));
    QVERIFY(!Node::PSVModelItemGreaterThan(&odd, &odd));
}

void tst_MultiSampleGpuPSVModelItem::blockingStalls()
{
    // Only sync, mem_dep and sleeping count as blocking: 2 + 3 + 0.5 = 5.5. The none, dropped,
    // unknown and invalid counts are left out.
    Tree tree({"p>k>l@k.cu:1 sync=2 none=5 dropped=1 mem_dep=3 unknown=4 invalid=6 sleeping=0.5"});
    QCOMPARE(tree.root->sumBlockingStalls(), 5.5);
    QCOMPARE(tree.at({0, 0, 0})->sumBlockingStalls(), 5.5);
    QCOMPARE(Tree({"p>k>l@k.cu:1 none=5"}).root->sumBlockingStalls(), 0.0);
}

void tst_MultiSampleGpuPSVModelItem::sourceLines()
{
    Tree tree({"p>k>l@k.cu:12 sync=1\np>k>m@k.cu:0 sync=1\np>k>n sync=1\np>k>o@k.cu:13 sync=1"});
    // The cache takes the file names, then encoded file and line keys with their texts in the same
    // order; the 0 in the key refers to k.cu.
    const SourceLinesCache cache(
        {"k.cu"}, {QVariant(FileAndLineEncoding::encodeFileAndLine(0, 12))}, {"y[i] += a * x[i];"});
    for (Node *node : {tree.at({0, 0, 0}), tree.at({0, 0, 1}), tree.at({0, 0, 2})})
        QVERIFY(!node->hasSourceLine());
    tree.root->addSourceLines(cache);
    QVERIFY(tree.at({0, 0, 0})->hasSourceLine());
    QCOMPARE(tree.at({0, 0, 0})->sourceLine(), "y[i] += a * x[i];");
    QVERIFY(!tree.at({0, 0, 1})->hasSourceLine()); // line 0
    QVERIFY(!tree.at({0, 0, 2})->hasSourceLine()); // no file
    QVERIFY(!tree.at({0, 0})->hasSourceLine());
    QVERIFY(!tree.at({0})->hasSourceLine());
    QVERIFY(tree.at({0, 0, 3})->sourceLine().isEmpty());
}

void tst_MultiSampleGpuPSVModelItem::glyph()
{
    Tree tree({"p>k>l@k.cu:1 sync=1 none=2", "", "p>k>l@k.cu:1 mem_dep=1 invalid_last=0.5"}, 2,
              false);
    const GpuTimeGlyphData g = tree.at({0, 0, 0})->getTimeGlyphData();
    // Three samples times two processes gives 6, the empty sample included.
    QCOMPARE(g.maximumPotentialHits, qint64(6));
    QCOMPARE(g.processCount, qint64(2));
    QVERIFY(!g.cuda);
    QCOMPARE(g.numSamples(), 3);
    QStringList records;
    // The iterator skips samples without a record, so index() goes from 0 to 2. Each record's
    // maximum is the process count, and invalid_last is shown under the unknown reason.
    for (auto it = g.samples.constBegin(); it != g.samples.constEnd(); ++it)
        records
            << QStringLiteral("%1: %2 max %3").arg(it.index()).arg(it->toString()).arg(it->maxHits);
    QCOMPARE(records,
             QStringList({"0: rescaled=false, NONE=2, SYNC=1 max 2",
                          "2: rescaled=false, UNKNOWN_REASON=0.5, MEMORY_DEPENDENCY=1 max 2"}));
    QVERIFY(!g.totals.unset);
    // 1 + 2 from the first sample and 1 + 0.5 from the third. The maximum below is 4, two
    // processes times the two samples that have a record.
    QCOMPARE(g.totals.totalHits(), 4.5f);
    QCOMPARE(g.totals.maxHits, 4.0f);
    // Shares are taken of the 6 possible hits: none is 2 / 6 = 33.3 %, sync and mem_dep 1 / 6 =
    // 16.7 % each, unknown 0.5 / 6 = 8.3 %. The remaining 1.5 hits appear as 25.0 % uncategorized.
    QCOMPARE(g.detailsString(false, 0, -1, nullptr, 0, -1),
             "Selected <font color=#e14dff><strong>33.3</strong></font> %,  Thread or memory "
             "barrier <font color=#7db3c9><strong>16.7</strong></font> %,  Memory dependency "
             "<font color=#ec4040><strong>16.7</strong></font> %,  Unknown <font "
             "color=#e14dff><strong>8.3</strong></font> %,  Uncategorized <font "
             "color=#000000><strong>25.0</strong></font> %");
    // The glyph travels as its variant.
    const QVariant v = g;
    QCOMPARE(v.value<GpuTimeGlyphData>().processCount, qint64(2));
}

// With zero processes there are no possible hits to take a share of. The samples are still
// counted, but their records and the totals stay unset despite the hits, and both texts come out
// empty.
void tst_MultiSampleGpuPSVModelItem::glyphWithoutProcesses()
{
    Tree tree({"p>k>l@k.cu:1 sync=1", "p>k>l@k.cu:1 sync=2"}, 0);
    const GpuTimeGlyphData g = tree.at({0, 0, 0})->getTimeGlyphData();
    QCOMPARE(g.numSamples(), 2);
    QCOMPARE(g.maximumPotentialHits, qint64(0));
    QVERIFY(g.samples.constBegin() == g.samples.constEnd()); // every record unset
    QVERIFY(g.totals.unset);
    QVERIFY(g.totals.hits.isEmpty());
    QCOMPARE(g.getToolTip(nullptr, 10, TimeDisplayMode::Percentage, TimeGlyphData::Line),
             QString());
    QCOMPARE(g.detailsString(true, 0, -1, nullptr, 0, -1), QString());
}

void tst_MultiSampleGpuPSVModelItem::deepTree()
{
    // Trees read from files may be far deeper than the stack: every walk
    // keeps its own work list.
    constexpr int depth = 100000;
    std::vector<std::unique_ptr<Sample>> owner;
    QList<Sample *> list;
    for (int s = 0; s < 2; ++s) {
        owner.emplace_back(new Sample);
        GpuProfilePSVModelItem *node = owner.back()->gpuPsv();
        for (int i = 0; i < depth; ++i) {
            // The first two levels are a program and a kernel, as in the text samples; the rest
            // are plain nodes.
            const auto kind = i == 0 ? GpuProfilePSVModelItem::Program
                : i == 1             ? GpuProfilePSVModelItem::Cuda
                                     : GpuProfilePSVModelItem::None;
            node = new GpuProfilePSVModelItem(
                node, Position(QStringLiteral("f"), "d.cu", i + 1, 0, 0), kind);
        }
        StallReasonCounts stalls;
        stalls.set(GpuProfilerStallReason::sync, s + 1);
        const GpuProfilePSVModelItem counts(Position(), GpuProfilePSVModelItem::None, 0, 0, stalls);
        // Adds the leaf's count to each ancestor up to the top, so that a node's total includes
        // what lies below it. The samples carry 1 and 2, which merge to 3.
        for (GpuProfilePSVModelItem *n = node; n; n = n->parentGpuProfileModelItem())
            n->mergeGpuProfilePSVModelItemData(counts);
        list.append(owner.back().get());
    }
    Root root(1, true, list, 0, 1, nullptr);
    // The threshold is 0.01 of two possible hits, 0.02, and the nodes hold 3, so nothing is
    // grouped and the chain keeps its shape.
    root.restructure(0.01, nullptr);
    root.addSourceLines(SourceLinesCache());
    Node *deepest = &root;
    int levels = 0;
    // Goes down in a loop for the same reason as the walks under test. A group put anywhere on the
    // way would add a level and make the count differ from depth.
    while (deepest->childCount() > 0) {
        deepest = static_cast<Node *>(deepest->childAt(0));
        ++levels;
    }
    QCOMPARE(levels, depth);
    QCOMPARE(deepest->position().line, depth);
    QCOMPARE(deepest->sumOfStallHits(), 3.0);
    // The leaf has no text of its own; its function name appears on its parent instead.
    QVERIFY(deepest->displayName().isNull());
    QCOMPARE(static_cast<Node *>(deepest->parent())->displayName(), "f");
    QCOMPARE(deepest->getTimeGlyphData().totals.totalHits(), 3.0f);
    // Even an empty cache marks a node with a file and a positive line as having a source line.
    QVERIFY(deepest->hasSourceLine());
}

// Runs without a GUI application, so no display is needed. The moc file is included below because
// the Q_OBJECT class is defined in this source file rather than in a header.
QTEST_GUILESS_MAIN(tst_MultiSampleGpuPSVModelItem)

#include "tst_multisamplegpupsvmodelitem.moc"
