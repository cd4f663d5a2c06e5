/*
 * Checks how CPU sample trees are merged into a multi-sample tree and how its nodes answer
 * questions about hits. Most tests write samples as text, let Built merge them and compare a dump
 * or single nodes found by name; others build sample trees by hand, or set hits directly through
 * HandMadeNode. Nodes keep unscaled counts per sample and in total for a scope, while scaled sums
 * are computed on request and cached, so some tests clear the caches or change the scaling between
 * queries. Two tests compare random trees with sums worked out independently.
 */
#include "profiler/categories/applicationactivitycategoryphylum.h"
#include "profiler/categories/multisamplepsvmodelitem.h"
#include "profiler/categories/multisamplepsvmodelrootitem.h"
#include "profiler/glyphs/footprintcategoryphylum.h"
#include "testing/envsetting.h"
#include "testing/hitcountstext.h"
#include "testing/samplestext.h"

#include <QtTest>

#include <cstring>
#include <memory>
#include <vector>

namespace {

// The categories come from one shared instance, so a category taken from here can be compared
// directly with what a node's category() returns.
ApplicationActivityCategoryPhylum &phylum()
{
    return ApplicationActivityCategoryPhylum::instance();
}

// A node of a root's tree whose hits a test writes directly, in place of
// the categorisation that files them in the program.
class HandMadeNode : public MultiSamplePSVModelItem
{
public:
    explicit HandMadeNode(MultiSamplePSVModelRootItem *root)
        : MultiSamplePSVModelItem(root, BaseLUMPSVModelItem::None, ThreadType::None)
    {
    }
    void setHits(DataScope::Enum scope, int sample, const QString &text)
    {
        const HitCounts h = HitCountsText::counts(phylum(), text);
        // The sample's element is replaced while the total is added to, so set each scope and
        // sample once. A second call would leave the total holding both values.
        mutablePerSampleHitCounts(scope).findOrInsert(sample) = h;
        mutableHitCounts(scope) += h;
    }
};

// A root over samples made from text, one entry per sample, with the
// footprint ff standing for the region label A.
struct Built
{
    // Each text entry becomes one sample slot, from 0 to perSample.size() - 1, and the merge runs
    // without a progress object.
    explicit Built(const QStringList &perSample, int processes = 1)
        : footprints(new FootprintCategoryPhylum(SamplesText::footprints({{0xff, {"A"}}})))
        , root(new MultiSamplePSVModelRootItem(processes, SamplesText::samples(perSample, owner), 0,
                                               perSample.size() - 1, nullptr, footprints, nullptr))
    {
    }
    // The order of these members matters. They are initialised from top to bottom, so owner and
    // footprints exist when root is built from them, and destroyed from bottom to top, so the root
    // goes before the samples it was built from.
    std::vector<std::unique_ptr<Sample>> owner;
    QSharedPointer<FootprintCategoryPhylum> footprints;
    std::unique_ptr<MultiSamplePSVModelRootItem> root;
};

// Looks at direct children only and returns the first match, so of several nodes with one name,
// differing by line or kind, the later ones cannot be reached this way. Null means that there is
// no such child.
const MultiSamplePSVModelItem *childNamed(const MultiSamplePSVModelItem &node, const QString &name)
{
    for (int i = 0; i < node.childCount(); ++i) {
        if (node.childAt(i)->position().function == name)
            return static_cast<const MultiSamplePSVModelItem *>(node.childAt(i));
    }
    return nullptr;
}

} // namespace

class tst_MultiSamplePSVModelItem : public QObject
{
    Q_OBJECT

private slots:
    void merge_data();
    void merge();
    void sameSampleTwiceDoubles();
    void partialTrace();
    void nodeWithoutCountsGetsNoElement();
    void equalSampleHitsStayApart();
    void footprintsByThreadKind();
    void fractionsAddUp();
    void largeTotalsDoNotOverflow();
    void childTimeAsSelf();
    void mpiProportion_data();
    void mpiProportion();
    void greaterThan();
    void categoryFallsBackToNone();
    void ompFromPatternMatching_data();
    void ompFromPatternMatching();
    void deepCallPath();
    void randomTreesAsPerFrameSums();
    void scaledPartsAsSeparateWalks();
    void sortHitsCachedAhead();
};

// Samples merged into a root and the tree they give, as a text dump.
void tst_MultiSamplePSVModelItem::merge_data()
{
    QTest::addColumn<QStringList>("samples");
    QTest::addColumn<QString>("tree");
    // In the text ac and sc are active and sleeping cores, am and sm active and sleeping main
    // threads, which the dump shows as pairs. main has no counts of its own, yet gets 3 + 1 = 4
    // active cores from its two paths; its self pair stays 0/0.
    QTest::newRow("one sample")
        << QStringList {"main>solve>MPI_Send ac=3 sc=1 am=1 fp=ff\nmain>io ac=1"}
        << "main cores=4/1 self=0/0 main=1/0 samples=0\n"
           "  solve cores=3/1 self=0/0 main=1/0 samples=0\n"
           "    MPI_Send cores=3/1 self=3/1 main=1/0 samples=0 fp=ff:3/1\n"
           "  io cores=1/0 self=1/0 main=0/0 samples=0";
    // main adds 4 cores from the first sample and 1 + 2 = 3 from the second. The line "main sm=2"
    // counts on main alone, so its sleeping main threads do not show further down. The footprint
    // pair stays 3/1, since the second MPI_Send names no footprint.
    QTest::newRow("paths of two samples")
        << QStringList {"main>solve>MPI_Send ac=3 sc=1 am=1 fp=ff\nmain>io ac=1",
                        "main>solve>MPI_Send ac=1\nmain>solve>compute@a.c:10 ac=2 am=1\nmain sm=2"}
        << "main cores=7/1 self=0/0 main=2/2 samples=0,1\n"
           "  solve cores=6/1 self=0/0 main=2/0 samples=0,1\n"
           "    MPI_Send cores=4/1 self=4/1 main=1/0 samples=0,1 fp=ff:3/1\n"
           "    compute cores=2/0 self=2/0 main=1/0 samples=1\n"
           "  io cores=1/0 self=1/0 main=0/0 samples=0";
    // The line number helps to identify a frame, so each sample makes a node of its own.
    QTest::newRow("same function, other line, other node")
        << QStringList {"f@a.c:1 ac=1", "f@a.c:2 ac=1"}
        << "f cores=1/0 self=1/0 main=0/0 samples=0\n"
           "f cores=1/0 self=1/0 main=0/0 samples=1";
    // The kind separates siblings at one position even within a single sample, and work is then
    // kept once below each.
    QTest::newRow("kinds kept apart") << QStringList {"start#thread>work ac=1\nstart>work ac=1"}
                                      << "start#thread cores=1/0 self=0/0 main=0/0 samples=0\n"
                                         "  work cores=1/0 self=1/0 main=0/0 samples=0\n"
                                         "start cores=1/0 self=0/0 main=0/0 samples=0\n"
                                         "  work cores=1/0 self=1/0 main=0/0 samples=0";
    // Built knows the footprint ff alone, so abc maps to a null category. Its hits are still kept,
    // under that null key.
    QTest::newRow("unknown footprint has no category")
        << QStringList {"main ac=2 fp=abc"}
        << "main cores=2/0 self=2/0 main=0/0 samples=0 fp=nullptr:2/0";
}

void tst_MultiSamplePSVModelItem::merge()
{
    QFETCH(QStringList, samples);
    const Built built(samples);
    QTEST(SamplesText::dump(*built.root), "tree");
}

void tst_MultiSamplePSVModelItem::sameSampleTwiceDoubles()
{
    const std::unique_ptr<Sample> sample = SamplesText::sample({"main>solve ac=3 sc=1 am=2"});
    // One sample listed twice fills two slots, just as two equal samples would. The totals double,
    // from 3 to 6 active and from 1 to 2 sleeping cores, while each slot holds the counts of a
    // single sample.
    MultiSamplePSVModelRootItem root(1, QList<Sample *> {sample.get(), sample.get()}, 0, 1, nullptr,
                                     nullptr, nullptr);
    const MultiSamplePSVModelItem *solve = childNamed(*childNamed(root, "main"), "solve");
    QVERIFY(solve);
    QCOMPARE(HitCountsText::text(solve->unscaledHitCounts(DataScope::Threads)),
             QStringLiteral("A NONE=6; S NONE=2; self 6/2 NONE"));
    QCOMPARE(HitCountsText::text(solve->unscaledHitCounts(DataScope::MainThreadOnly)),
             QStringLiteral("A NONE=4; S NONE=0; self 4/0 NONE"));
    for (const DataScope::Enum scope : {DataScope::Threads, DataScope::MainThreadOnly}) {
        const SparseArray<SampleHitCounts> &array = solve->unscaledPerSampleHitCounts(scope);
        QCOMPARE(array.size(), 2);
        QCOMPARE(HitCountsText::text(array.at(0)), HitCountsText::text(array.at(1)));
        // Two empty elements would also read alike, so check that there is something in them.
        QVERIFY(!array.at(0).isEmpty());
    }
    // The scaled totals double as well (one process, one core, all active).
    QCOMPARE(solve->getActiveHits(DataScope::MainThreadOnly), 4.0);
}

void tst_MultiSamplePSVModelItem::partialTrace()
{
    const Built built({"[partial trace]>f ac=1\nmain ac=1"});
    // The name alone makes the merged node partial when the sample gives its frame no kind.
    const MultiSamplePSVModelItem *partial = childNamed(*built.root, "[partial trace]");
    QVERIFY(partial);
    QCOMPARE(partial->specialType(), BaseLUMPSVModelItem::Partial);
    QCOMPARE(childNamed(*built.root, "main")->specialType(), BaseLUMPSVModelItem::None);
    // A kind given by the sample stays.
    const Built kept({"[partial trace]#program ac=1"});
    QCOMPARE(childNamed(*kept.root, "[partial trace]")->specialType(),
             BaseLUMPSVModelItem::Program);
}

void tst_MultiSamplePSVModelItem::nodeWithoutCountsGetsNoElement()
{
    // A sample tree by hand: "mid" counts nothing, its child does.
    const std::unique_ptr<Sample> sample(new Sample);
    // The parent argument attaches mid to the sample's tree, while leaf is hung in by addChild.
    // The leaf's four numbers are active and sleeping cores, then active and sleeping main
    // threads, as the last check shows with 2/1 and 1/0.
    auto *mid = new LUMPSVModelItem(sample->psv(), Position(QStringLiteral("mid")), QString());
    mid->addChild(new LUMPSVModelItem(Position(QStringLiteral("leaf")), 2, 1, 1, 0, QString()));
    MultiSamplePSVModelRootItem root(1, QList<Sample *> {sample.get()}, 0, 0, nullptr, nullptr,
                                     nullptr);
    const MultiSamplePSVModelItem *merged = childNamed(root, "mid");
    QVERIFY(merged);
    // A frame's counts are taken as given and not summed from its children, so mid stays empty
    // although its leaf counts 2 cores. Empty counts must not open a run in the sparse array
    // either.
    for (const DataScope::Enum scope : {DataScope::Threads, DataScope::MainThreadOnly}) {
        QVERIFY(merged->unscaledPerSampleHitCounts(scope).runs().empty());
        QVERIFY(merged->unscaledHitCounts(scope).isEmpty());
    }
    const MultiSamplePSVModelItem *leaf = childNamed(*merged, "leaf");
    QVERIFY(leaf);
    QCOMPARE(SamplesText::nodeLine(*leaf),
             QStringLiteral("leaf cores=2/1 self=2/1 main=1/0 samples=0"));
}

// Equal per-sample values are each their own value.
void tst_MultiSamplePSVModelItem::equalSampleHitsStayApart()
{
    const Built built({"a ac=1\nb ac=1\nc ac=1 am=1"});
    for (const char *name : {"a", "b", "c"}) {
        const MultiSamplePSVModelItem *node = childNamed(*built.root, name);
        QCOMPARE(HitCountsText::text(node->unscaledPerSampleHitCounts(DataScope::Threads).at(0)),
                 QStringLiteral("A NONE=1; S NONE=0; self 1/0 NONE"));
    }
    const MultiSamplePSVModelItem *c = childNamed(*built.root, "c");
    QCOMPARE(HitCountsText::text(c->unscaledPerSampleHitCounts(DataScope::MainThreadOnly).at(0)),
             QStringLiteral("A NONE=1; S NONE=0; self 1/0 NONE"));
    // 1 + 1 + 1 active cores; the main thread of c belongs to the other scope and is not added.
    QCOMPARE(built.root->getActiveHits(DataScope::Threads), 3.0);
}

void tst_MultiSamplePSVModelItem::footprintsByThreadKind()
{
    // The first frame counts cores alone and the second main threads alone, so each scope's
    // footprints can come from just one of them, and the other node must have no runs there at
    // all.
    const Built built({"cores ac=2 fp=ff\nmains am=1 sm=2 fp=ff"});
    const CategoryRef a = built.footprints->fromHash(0xff);
    const MultiSamplePSVModelItem *cores = childNamed(*built.root, "cores");
    const MultiSamplePSVModelItem *mains = childNamed(*built.root, "mains");
    QCOMPARE(cores->unscaledPerSampleFootprints(DataScope::Threads)
                 .at(0)
                 .mActiveSelfAndChildHits.value(a),
             qint64(2));
    QVERIFY(cores->unscaledPerSampleFootprints(DataScope::MainThreadOnly).runs().empty());
    QVERIFY(mains->unscaledPerSampleFootprints(DataScope::Threads).runs().empty());
    const HitCounts &main = mains->unscaledPerSampleFootprints(DataScope::MainThreadOnly).at(0);
    QCOMPARE(main.mActiveSelfAndChildHits.value(a), qint64(1));
    QCOMPARE(main.mSleepingSelfAndChildHits.value(a), qint64(2));
    // Footprint hits are child hits: no self hits, no category of their own.
    QCOMPARE(main.activeSelfHits, qint64(0));
    // Without footprint categories nothing is kept per footprint.
    std::vector<std::unique_ptr<Sample>> owner;
    MultiSamplePSVModelRootItem plain(1, SamplesText::samples({"cores ac=2 fp=ff"}, owner), 0, 0,
                                      nullptr, nullptr, nullptr);
    QVERIFY(
        childNamed(plain, "cores")->unscaledPerSampleFootprints(DataScope::Threads).runs().empty());
}

// Scaled sums keep their fractions until a whole count is asked for, and a
// cached sum answers again whatever the function.
void tst_MultiSamplePSVModelItem::fractionsAddUp()
{
    const Built built({"f ac=1", "f ac=1", "f ac=1"});
    const MultiSamplePSVModelItem *f = childNamed(*built.root, "f");
    // Both functions ignore the counts and return a fixed share, so a sum shows how many samples
    // were walked and whether the function was called at all.
    const auto sixTenths = [](const HitCounts &, const HitCountsScaling &) { return 0.6; };
    const auto five = [](const HitCounts &, const HitCountsScaling &) { return 5.0; };
    const double sum
        = f->getScaledHits(0, 2, DataScope::Threads, MultiSamplePSVModelItem::ActiveHits,
                           MultiSamplePSVModelItem::PerSampleHitCounts, sixTenths);
    // Three samples at 0.6 give 1.8, which becomes 1 as a whole count; truncating each share first
    // would give 0. The tolerance is there because 0.6 has no exact binary form.
    QVERIFY(qAbs(sum - 1.8) < 1e-12);
    QCOMPARE(MultiSamplePSVModelItem::wholeHitCount(sum), qint64(1));
    // Computed again, this would be 3 * 5 = 15, but the stored 1.8 comes back: the function is not
    // part of the cache key. Callers must therefore use one function for one property, or clear
    // the caches in between.
    QCOMPARE(f->getScaledHits(0, 2, DataScope::Threads, MultiSamplePSVModelItem::ActiveHits,
                              MultiSamplePSVModelItem::PerSampleHitCounts, five),
             sum);
    // Another scope is another key; clearing the caches forgets them all.
    QCOMPARE(f->getScaledHits(0, 2, DataScope::OpenMP, MultiSamplePSVModelItem::ActiveHits,
                              MultiSamplePSVModelItem::PerSampleHitCounts, five),
             15.0);
    f->clearCachedHits();
    QCOMPARE(f->getScaledHits(0, 2, DataScope::Threads, MultiSamplePSVModelItem::ActiveHits,
                              MultiSamplePSVModelItem::PerSampleHitCounts, five),
             15.0);
    // Only the samples of the range count; negative sums truncate toward 0.
    f->clearCachedHits();
    QCOMPARE(f->getScaledHits(1, 1, DataScope::Threads, MultiSamplePSVModelItem::ActiveHits,
                              MultiSamplePSVModelItem::PerSampleHitCounts, five),
             5.0);
    QCOMPARE(MultiSamplePSVModelItem::wholeHitCount(-1.8), qint64(-1));
    // 1e30 lies far beyond the 64-bit range, where a plain cast would be undefined; the result
    // stops at the largest qint64 instead.
    QCOMPARE(MultiSamplePSVModelItem::wholeHitCount(1e30), std::numeric_limits<qint64>::max());

    // A node with no samples answers 0, from the cache the second time.
    const MultiSamplePSVModelRootItem empty;
    // A default-constructed root covers no samples. The function five would add 5 for each sample
    // walked, so the 0 below shows that there was none.
    QCOMPARE(empty.getActiveHits(DataScope::Threads), 0.0);
    QCOMPARE(empty.getScaledHits(0, 0, DataScope::Threads, MultiSamplePSVModelItem::ActiveHits,
                                 MultiSamplePSVModelItem::PerSampleHitCounts, five),
             0.0);
}

// A million cores over 2,200 samples: 2.2e9 hits, past any 32-bit total.
void tst_MultiSamplePSVModelItem::largeTotalsDoNotOverflow()
{
    const std::unique_ptr<Sample> sample(new Sample);
    sample->psv()->addChild(
        new LUMPSVModelItem(Position(QStringLiteral("main")), 1000000, 0, 0, 0, QString()));
    QList<Sample *> samples;
    // Listing one sample 2,200 times keeps the test small: a single frame of 1,000,000 active
    // cores is merged over and over.
    for (int i = 0; i < 2200; ++i)
        samples.append(sample.get());
    MultiSamplePSVModelRootItem root(1, samples, 0, samples.size() - 1, nullptr, nullptr, nullptr);
    // The maximum is 1 process * 1,000,000 cores * 2,200 samples = 2,200,000,000, above the
    // largest signed 32-bit value of 2,147,483,647. With as many cores as active hits in each
    // sample, the scaled sums equal the raw ones.
    root.setCoresPerProcess(1000000);
    const MultiSamplePSVModelItem *main = childNamed(root, "main");
    QCOMPARE(main->getActiveHits(DataScope::Threads), 2.2e9);
    QCOMPARE(main->getTotalCombinedHits(DataScope::Threads), 2.2e9);
    QCOMPARE(MultiSamplePSVModelItem::wholeHitCount(main->getActiveHits(DataScope::Threads)),
             qint64(2200000000));
    QCOMPARE(root.maximumPotentialGlobalHits(DataScope::Threads), qint64(2200000000));
}

void tst_MultiSamplePSVModelItem::childTimeAsSelf()
{
    MultiSamplePSVModelRootItem root;
    HandMadeNode mpi(&root);
    // The name after the self pair is the node's category, here one whose child time counts as
    // self time. Just 1 of the 4 + 2 = 6 active hits is filed as self, yet the queries below must
    // report no child hits and give all active hits as self.
    mpi.setHits(
        DataScope::Threads, 0,
        "A MPI_P2P_MAIN_THREAD=4 NONE=2; S MPI_P2P_MAIN_THREAD=1; self 1/0 MPI_P2P_MAIN_THREAD");
    QVERIFY(mpi.category()->treatChildTimeAsSelf());
    QCOMPARE(mpi.getActiveChildHits(DataScope::Threads), 0.0);
    QCOMPARE(mpi.getSleepingChildHits(DataScope::Threads), 0.0);
    QCOMPARE(mpi.getTotalChildHits(DataScope::Threads), 0.0);
    QCOMPARE(mpi.getActiveSelfHits(DataScope::Threads), mpi.getActiveHits(DataScope::Threads));
    QVERIFY(mpi.getActiveHits(DataScope::Threads) > 0);
    // The category includes sleeping cores: none of its hits sleep apart.
    QCOMPARE(mpi.getSleepingHits(DataScope::Threads, phylum().MPI_P2P_MAIN_THREAD), 0.0);
    QCOMPARE(mpi.getTotalHitsFrom(DataScope::Threads, phylum().NONE), 2.0);
    QVERIFY(mpi.isMpi());
    QVERIFY(!mpi.isIO());

    HandMadeNode plain(&root);
    // NONE does not take child time as its own: of 5 + 2 = 7 active hits 1 is self, which leaves 6
    // for the children.
    plain.setHits(DataScope::Threads, 0, "A NONE=5 IO_READ=2; S NONE=3; self 1/1 NONE");
    QCOMPARE(plain.getActiveSelfHits(DataScope::Threads), 1.0);
    QCOMPARE(plain.getActiveChildHits(DataScope::Threads), 6.0);
    QCOMPARE(plain.getIOReadHits(DataScope::Threads), 2.0);
    QCOMPARE(plain.getIOHits(DataScope::Threads), 2.0);
    QVERIFY(!plain.isMpi());
}

void tst_MultiSamplePSVModelItem::mpiProportion_data()
{
    QTest::addColumn<QString>("hits");
    QTest::addColumn<double>("proportion");
    QTest::newRow("no hits") << "" << 0.0;
    // Entries exist but hold 0, so the proportion has to come out as 0 and not as 0 / 0.
    QTest::newRow("zero counts") << "A NONE=0; S NONE=0" << 0.0;
    QTest::newRow("all MPI") << "A MPI_P2P_MAIN_THREAD=4; self 4/0 MPI_P2P_MAIN_THREAD" << 1.0;
    // 1 MPI hit among 3 + 1 = 4 active hits.
    QTest::newRow("a quarter") << "A NONE=3 MPI_COLLECTIVE_MAIN_THREAD=1; self 3/0 NONE" << 0.25;
    // The negative self count makes the node's total smaller than its MPI hits, and the proportion
    // then stops at 1.
    QTest::newRow("more MPI than the node counts")
        << "A MPI_P2P_MAIN_THREAD=4; self 0/-3 NONE" << 1.0;
}

void tst_MultiSamplePSVModelItem::mpiProportion()
{
    QFETCH(QString, hits);
    MultiSamplePSVModelRootItem root;
    HandMadeNode node(&root);
    // The first row leaves the node as constructed, without any element, which is a different case
    // from elements that hold 0.
    if (!hits.isEmpty())
        node.setHits(DataScope::Threads, 0, hits);
    const double proportion = node.mpiProportion(DataScope::Threads);
    QTEST(proportion, "proportion");
    QVERIFY(proportion <= 1.0);
}

void tst_MultiSamplePSVModelItem::greaterThan()
{
    const Built built({"a ac=2\nb ac=2\nc ac=3"});
    const MultiSamplePSVModelItem *a = childNamed(*built.root, "a");
    const MultiSamplePSVModelItem *b = childNamed(*built.root, "b");
    const MultiSamplePSVModelItem *c = childNamed(*built.root, "c");
    // Sorting needs a strict order: of two nodes with 2 hits each, neither may be greater than the
    // other, or a standard sort would have undefined behaviour.
    QVERIFY(!MultiSamplePSVModelItem::PSVModelItemGreaterThan(a, b));
    QVERIFY(!MultiSamplePSVModelItem::PSVModelItemGreaterThan(b, a));
    QVERIFY(MultiSamplePSVModelItem::PSVModelItemGreaterThan(c, a));
    QVERIFY(!MultiSamplePSVModelItem::PSVModelItemGreaterThan(a, c));
}

void tst_MultiSamplePSVModelItem::categoryFallsBackToNone()
{
    MultiSamplePSVModelRootItem root;
    HandMadeNode node(&root);
    QCOMPARE(node.category(), phylum().NONE);
    // The Threads scope is still empty here, so the main thread's category is used. Once Threads
    // has hits, below, its category wins although the main thread's hits are still there.
    node.setHits(DataScope::MainThreadOnly, 0, "A OMP=1; self 1/0 OMP");
    QCOMPARE(node.category(), phylum().OMP);
    QVERIFY(node.isOpenMP());
    node.setHits(DataScope::Threads, 0, "A PYTHON_INTERPRETER=1; self 1/0 PYTHON_INTERPRETER");
    QCOMPARE(node.category(), phylum().PYTHON_INTERPRETER);
    QVERIFY(node.isPython());
    QVERIFY(!node.isOpenMP());
}

// A plain and an "omp" frame of one position merge when name patterns show
// the plain one to be an OpenMP region entry; the samples stay as read.
void tst_MultiSamplePSVModelItem::ompFromPatternMatching_data()
{
    QTest::addColumn<QStringList>("samples");
    QTest::addColumn<QByteArray>("disabled");
    QTest::addColumn<QString>("tree");
    QTest::addColumn<bool>("flagged");
    // The first sample makes a plain region node, and the second brings an omp frame at the same
    // position. The child's name foo._omp_fn.0 marks region as a region entry, so the node already
    // merged turns into omp and takes both samples.
    QTest::newRow("merged plain node becomes omp")
        << QStringList {"main>region>foo._omp_fn.0 ac=1", "main>region#omp>foo._omp_fn.0 ac=1"}
        << QByteArray()
        << "main cores=2/0 self=0/0 main=0/0 samples=0,1\n"
           "  region#omp cores=2/0 self=0/0 main=0/0 samples=0,1\n"
           "    foo._omp_fn.0 cores=2/0 self=2/0 main=0/0 samples=0,1"
        << true;
    // The same two samples the other way round: the omp node exists first and the plain frame has
    // to find it.
    QTest::newRow("sample's plain frame merges into omp")
        << QStringList {"main>region#omp>foo._omp_fn.0 ac=1", "main>region>foo._omp_fn.0 ac=1"}
        << QByteArray()
        << "main cores=2/0 self=0/0 main=0/0 samples=0,1\n"
           "  region#omp cores=2/0 self=0/0 main=0/0 samples=0,1\n"
           "    foo._omp_fn.0 cores=2/0 self=2/0 main=0/0 samples=0,1"
        << true;
    // The child is now called foo, which matches no pattern. Nothing shows the plain region to be
    // an OpenMP entry, so two nodes remain.
    QTest::newRow("no region body: kept apart")
        << QStringList {"main>region>foo ac=1", "main>region#omp>foo ac=1"} << QByteArray()
        << "main cores=2/0 self=0/0 main=0/0 samples=0,1\n"
           "  region cores=1/0 self=0/0 main=0/0 samples=0\n"
           "    foo cores=1/0 self=1/0 main=0/0 samples=0\n"
           "  region#omp cores=1/0 self=0/0 main=0/0 samples=1\n"
           "    foo cores=1/0 self=1/0 main=0/0 samples=1"
        << false;
    // With the variable set the patterns have no effect, so even the names of the first row leave
    // two nodes.
    QTest::newRow("frame identification disabled")
        << QStringList {"main>region>foo._omp_fn.0 ac=1", "main>region#omp>foo._omp_fn.0 ac=1"}
        << QByteArray("1")
        << "main cores=2/0 self=0/0 main=0/0 samples=0,1\n"
           "  region cores=1/0 self=0/0 main=0/0 samples=0\n"
           "    foo._omp_fn.0 cores=1/0 self=1/0 main=0/0 samples=0\n"
           "  region#omp cores=1/0 self=0/0 main=0/0 samples=1\n"
           "    foo._omp_fn.0 cores=1/0 self=1/0 main=0/0 samples=1"
        << false;
}

void tst_MultiSamplePSVModelItem::ompFromPatternMatching()
{
    QFETCH(QStringList, samples);
    QFETCH(QByteArray, disabled);
    // Set before Built merges the samples, since the merge is what the variable influences.
    const EnvSetting setting("STRIX_DISABLE_FRAME_IDENTIFICATION", disabled);
    // Qt Test has to be told of the message before it comes, and fails the test if it does not
    // come. Hence this is done just for the row that disables the identification.
    if (!disabled.isNull())
        QTest::ignoreMessage(QtDebugMsg,
                             "LUM frame identification has been disabled by env. var. "
                             "STRIX_DISABLE_FRAME_IDENTIFICATION");
    const Built built(samples);
    QTEST(SamplesText::dump(*built.root), "tree");
    QTEST(built.root->hasOmpRegionSetFromPatternMatching(), "flagged");
    // This is the frame main>region in the first source sample, and the next check takes it from
    // the second. The merge may change the kind of the merged node, but these frames must stay omp
    // or plain as their text says.
    QCOMPARE(static_cast<const LUMPSVModelItem *>(built.owner.at(0)->psv()->childAt(0)->childAt(0))
                 ->specialType(),
             samples.at(0).contains("#omp") ? BaseLUMPSVModelItem::Omp : BaseLUMPSVModelItem::None);
    QCOMPARE(static_cast<const LUMPSVModelItem *>(built.owner.at(1)->psv()->childAt(0)->childAt(0))
                 ->specialType(),
             samples.at(1).contains("#omp") ? BaseLUMPSVModelItem::Omp : BaseLUMPSVModelItem::None);
}

void tst_MultiSamplePSVModelItem::deepCallPath()
{
    QStringList frames;
    // A recursive merge would need 100,000 nested calls for this path and could exhaust the stack.
    // Destroying the trees at the end of the test has to cope with the same depth.
    for (int i = 0; i < 100000; ++i)
        frames.append(QStringLiteral("f%1").arg(i));
    // The count belongs to the innermost frame, once in each sample, so that node ends up with 2
    // hits.
    const QString line = frames.join(QLatin1Char('>')) + QStringLiteral(" ac=1");
    const Built built({line, line});
    const MultiSamplePSVModelItem *node = built.root.get();
    int depth = 0;
    // Stops at a leaf or at a node with several children, so a path that had split on the way
    // would come out shorter than 100,000.
    while (node->childCount() == 1) {
        node = static_cast<const MultiSamplePSVModelItem *>(node->childAt(0));
        ++depth;
    }
    QCOMPARE(depth, 100000);
    QCOMPARE(node->position().function, QStringLiteral("f99999"));
    QCOMPARE(node->getActiveHits(DataScope::Threads), 2.0);
    QVERIFY(built.root->assertSanity(QStringLiteral("deep")));
}

// On random sample trees (repeated sibling frames that merge into one node,
// frames without counts, children that count more than their frame) every
// merged node holds, per sample and in total, what each sample frame of its
// call path gives on its own: its counts, and as self hits its counts less
// its children's, never below 0.
void tst_MultiSamplePSVModelItem::randomTreesAsPerFrameSums()
{
    // Indexes 0 and 1 are the active and sleeping counts, 2 and 3 the active and sleeping self
    // hits.
    struct Expected
    {
        qint64 cores[4] = {};
        qint64 mains[4] = {};
    };
    // By call path ("a>b"), then by sample.
    using Sums = QMap<QString, QMap<int, Expected>>;
    // A fixed seed, so that a failing trial comes back on the next run.
    QRandomGenerator random(5);
    for (int trial = 0; trial < 40; ++trial) {
        const int samples = 1 + int(random.bounded(6));
        std::vector<std::unique_ptr<Sample>> owner;
        QList<Sample *> list;
        Sums expected;
        for (int n = 0; n < samples; ++n) {
            std::unique_ptr<Sample> sample(new Sample);
            // Parents before children: the frame, its path, its parent.
            std::vector<std::pair<LUMPSVModelItem *, QString>> frames;
            const int count = 1 + int(random.bounded(30));
            for (int k = 0; k < count; ++k) {
                // The first frame, and about one in five after it, goes directly under the
                // sample's root. The others hang below a frame made earlier, which keeps parents
                // ahead of their children in frames.
                const int parent = frames.empty() || random.bounded(5) == 0
                    ? -1
                    : int(random.bounded(quint32(frames.size())));
                // With just four names siblings often share one and have to merge.
                const QString name = QStringLiteral("f%1").arg(random.bounded(4));
                // One draw in three is 0 outright, besides the 0 within 0 to 8, so frames without
                // any counts turn up regularly.
                const auto value = [&random] {
                    return random.bounded(3) == 0 ? 0 : int(random.bounded(9));
                };
                auto *frame = new LUMPSVModelItem(Position(name), value(), value(), value(),
                                                  value(), QString());
                QString path = name;
                if (parent < 0) {
                    sample->psv()->addChild(frame);
                } else {
                    frames[size_t(parent)].first->addChild(frame);
                    path = frames[size_t(parent)].second + QLatin1Char('>') + name;
                }
                frames.emplace_back(frame, path);
            }
            // A second pass, because self hits need the complete list of a frame's children.
            for (const auto &[frame, path] : frames) {
                LUMPSVModelItem::Counts children;
                for (int i = 0; i < frame->childCount(); ++i)
                    children += static_cast<const LUMPSVModelItem *>(frame->childAt(i))->counts();
                const LUMPSVModelItem::Counts &c = frame->counts();
                // Compares before subtracting because the counts are unsigned: 2 - 5 would wrap
                // round to a huge number, where the rule gives 0.
                const auto self = [](quint64 total, quint64 below) {
                    return total > below ? qint64(total - below) : qint64(0);
                };
                // Siblings of one name share a path, so their values add up here, each cut at 0
                // beforehand. Frames of 2 and 4 whose children count 5 and 1 give 0 + 3 = 3 self
                // hits, while 6 - 6 on the sums would give 0. The entry is created even for a
                // frame without counts, which the check of seen at the end relies on.
                Expected &e = expected[path][n];
                if (c.activeCores != 0 || c.sleepingCores != 0) {
                    e.cores[0] += qint64(c.activeCores);
                    e.cores[1] += qint64(c.sleepingCores);
                    e.cores[2] += self(c.activeCores, children.activeCores);
                    e.cores[3] += self(c.sleepingCores, children.sleepingCores);
                }
                if (c.activeMainThreads != 0 || c.sleepingMainThreads != 0) {
                    e.mains[0] += qint64(c.activeMainThreads);
                    e.mains[1] += qint64(c.sleepingMainThreads);
                    e.mains[2] += self(c.activeMainThreads, children.activeMainThreads);
                    e.mains[3] += self(c.sleepingMainThreads, children.sleepingMainThreads);
                }
            }
            // The raw pointer is taken first, as the move leaves sample empty.
            list.append(sample.get());
            owner.push_back(std::move(sample));
        }
        MultiSamplePSVModelRootItem root(1, list, 0, samples - 1, nullptr, nullptr, nullptr);

        const CategoryRef none = phylum().NONE;
        const auto text = [](const qint64 *v) {
            return QStringLiteral("%1/%2 self %3/%4").arg(v[0]).arg(v[1]).arg(v[2]).arg(v[3]);
        };
        // Nothing has been categorised, so the hits are looked up under NONE. The layout has to
        // match that of text, since the two strings are compared.
        const auto elementText = [&none](const HitCounts &h) {
            return QStringLiteral("%1/%2 self %3/%4")
                .arg(h.mActiveSelfAndChildHits.value(none))
                .arg(h.mSleepingSelfAndChildHits.value(none))
                .arg(h.activeSelfHits)
                .arg(h.sleepingSelfHits);
        };
        int seen = 0;
        std::vector<std::pair<const MultiSamplePSVModelItem *, QString>> work;
        for (int i = 0; i < root.childCount(); ++i) {
            const auto *child = static_cast<const MultiSamplePSVModelItem *>(root.childAt(i));
            work.emplace_back(child, child->position().function);
        }
        while (!work.empty()) {
            // Copied and not bound by reference, because pop_back destroys the entry.
            const auto [node, path] = work.back();
            work.pop_back();
            ++seen;
            // Has to come before expected[path], which would insert a missing path and so spoil
            // the size compared at the end.
            QVERIFY2(expected.contains(path), qPrintable(path));
            const QMap<int, Expected> &bySample = expected[path];
            for (const DataScope::Enum scope : {DataScope::Threads, DataScope::MainThreadOnly}) {
                const bool cores = scope == DataScope::Threads;
                const SparseArray<SampleHitCounts> &array = node->unscaledPerSampleHitCounts(scope);
                qint64 total[4] = {};
                for (int n = 0; n < samples; ++n) {
                    // A sample that lacks this path gives a default entry of zeros, and the merged
                    // node must then hold no element for it.
                    const Expected e = bySample.value(n);
                    const qint64 *v = cores ? e.cores : e.mains;
                    for (int k = 0; k < 4; ++k)
                        total[k] += v[k];
                    // The first two values decide: self hits cannot exceed them, so with both at 0
                    // the whole element has to be empty.
                    const bool none0 = v[0] == 0 && v[1] == 0;
                    const HitCounts element = array.at(n).hits();
                    QCOMPARE(element.isEmpty(), none0);
                    if (!none0)
                        QCOMPARE(elementText(element), text(v));
                }
                const HitCounts &sum = node->unscaledHitCounts(scope);
                if (total[0] != 0 || total[1] != 0)
                    QCOMPARE(elementText(sum), text(total));
                else
                    QVERIFY(sum.isEmpty());
            }
            for (int i = 0; i < node->childCount(); ++i) {
                const auto *child = static_cast<const MultiSamplePSVModelItem *>(node->childAt(i));
                work.emplace_back(child, path + QLatin1Char('>') + child->position().function);
            }
        }
        // A path missing from the merged tree would make seen smaller than expected, and one split
        // over two nodes would make it larger.
        QCOMPARE(seen, expected.size());
    }
}

// The four parts of a node's total, summed in one walk over the samples,
// are each what a walk of its own over the scaled samples gives, to the
// last bit, whichever part is asked first: on random trees with scalings
// that are not the identity.
void tst_MultiSamplePSVModelItem::scaledPartsAsSeparateWalks()
{
    // QCOMPARE accepts doubles that are nearly equal, and == takes 0.0 and -0.0 for the same.
    // Comparing the bytes does neither.
    const auto sameBits = [](double a, double b) {
        quint64 x = 0;
        quint64 y = 0;
        std::memcpy(&x, &a, sizeof x);
        std::memcpy(&y, &b, sizeof y);
        return x == y;
    };
    using Item = MultiSamplePSVModelItem;
    // Entry k here belongs to entry k of functions: the sum is cached under the property, so the
    // two must be passed as a pair.
    const Item::CacheableProperty properties[4]
        = {Item::ActiveChildHits, Item::ActiveSelfHits, Item::SleepingChildHits,
           Item::SleepingSelfHits};
    const Item::ScaledHitsFunction functions[4]
        = {&HitCounts::totalScaledActiveChildHitsWhenNotTreatChildTimeAsSelf,
           &HitCounts::totalScaledActiveSelfHitsWhereNotTreatChildTimeAsSelf,
           &HitCounts::totalScaledSleepingChildHitsWhenNotTreatChildTimeAsSelf,
           &HitCounts::totalScaledSleepingSelfHitsWhereNotTreatChildTimeAsSelf};
    QRandomGenerator random(9);
    for (int trial = 0; trial < 12; ++trial) {
        QStringList perSample;
        const int samples = 1 + int(random.bounded(8));
        for (int n = 0; n < samples; ++n) {
            QStringList lines;
            for (int k = 0, paths = 1 + int(random.bounded(6)); k < paths; ++k) {
                // Each path starts at main and goes on with up to three calls, so the samples
                // share nodes near the root and differ further down.
                QStringList frames {QStringLiteral("main")};
                // Calls that categorise apart, some of them counting
                // sleeping cores, so that the tables hold several entries.
                static const char *const calls[] = {"f0", "f1", "f2", "MPI_Send", "MPI_Allreduce",
                                                    "pthread_mutex_lock"};
                // Even trials draw from the first three names, odd ones from all six; the odd
                // trials are also the ones categorised below.
                for (int d = 0, depth = int(random.bounded(4)); d < depth; ++d)
                    frames << QLatin1String(calls[random.bounded(trial % 2 == 0 ? 3 : 6)]);
                lines << frames.join(QLatin1Char('>'))
                        + QStringLiteral(" ac=%1 sc=%2 am=%3 sm=%4")
                              .arg(random.bounded(7))
                              .arg(random.bounded(5))
                              .arg(random.bounded(3))
                              .arg(random.bounded(3));
            }
            perSample << lines.join(QLatin1Char('\n'));
        }
        const Built built(perSample, 3);
        if (trial % 2 == 1)
            built.root->calculateCategorisedHits(nullptr, nullptr);
        // A second computation of the scalings: the sums follow the new ones.
        for (const int cores : {1 + trial % 5, 1 + (trial + 2) % 5}) {
            built.root->setCoresPerProcess(cores);
            std::vector<const Item *> work {built.root.get()};
            while (!work.empty()) {
                const Item *node = work.back();
                work.pop_back();
                for (const DataScope::Enum scope :
                     {DataScope::Threads, DataScope::OpenMP, DataScope::MainThreadOnly}) {
                    const SparseArray<SampleHitCounts> &array
                        = node->unscaledPerSampleHitCounts(scope);
                    // Holds one scaling for each sample, so the index of a sparse element picks
                    // its own. It is fetched after setCoresPerProcess() to get the new values.
                    const QVector<HitCountsScaling> &scalings = built.root->perSampleScaling(scope);
                    double expected[4] = {};
                    for (int k = 0; k < 4; ++k) {
                        // Adds one part over the samples in the array's order. Rounding depends on
                        // the order of additions, so the same numbers added differently could miss
                        // in the last bit.
                        for (auto it = array.constBegin(); it != array.constEnd(); ++it)
                            expected[k] += functions[k](it->hits(), scalings.at(it.index()));
                    }
                    // Without this, sums cached by an earlier query could answer and the walk
                    // under test would not run.
                    node->clearCachedHits();
                    const int last = array.size() - 1;
                    for (int j = 0; j < 4; ++j) {
                        // Begins with another part from trial to trial, so that each is the first
                        // asked at some time: trial 5 asks for 1, 2, 3 and 0.
                        const int k = (trial + j) % 4;
                        const double got = node->getScaledHits(
                            0, last, scope, properties[k], Item::PerSampleHitCounts, functions[k]);
                        QVERIFY2(sameBits(got, expected[k]),
                                 qPrintable(QStringLiteral("part %1: %2, not %3")
                                                .arg(k)
                                                .arg(got, 0, 'g', 17)
                                                .arg(expected[k], 0, 'g', 17)));
                    }
                    // The order of these additions counts too: both child parts first, then both
                    // self parts. Adding them as 0, 1, 2, 3 could round differently.
                    QVERIFY(sameBits(node->getTotalCombinedHits(scope),
                                     expected[0] + expected[2] + expected[1] + expected[3]));
                }
                for (int i = 0; i < node->childCount(); ++i)
                    work.push_back(static_cast<const Item *>(node->childAt(i)));
            }
        }
    }
}

void tst_MultiSamplePSVModelItem::sortHitsCachedAhead()
{
    using Item = MultiSamplePSVModelItem;
    // The three samples merge into six nodes: the root, main, f0, f1, MPI_Send and f2.
    const Built built({QStringLiteral("main>f0 ac=3 sc=1\nmain>f1>MPI_Send ac=2 am=1"),
                       QStringLiteral("main>f1 ac=4 sm=2\nmain ac=1"),
                       QStringLiteral("main>f0>f2 ac=5 sc=3 am=1 sm=1")},
                      3);
    // Visits nodes and scopes in one fixed order, so that two lists can be compared entry by
    // entry. Asking for the sums also fills the caches, which is why clearAll() is needed between
    // some of the calls.
    const auto sums = [&] {
        QList<double> all;
        std::vector<const Item *> work {built.root.get()};
        while (!work.empty()) {
            const Item *node = work.back();
            work.pop_back();
            for (const DataScope::Enum scope :
                 {DataScope::Threads, DataScope::MainThreadOnly, DataScope::OpenMP})
                all << node->getTotalCombinedHits(scope);
            for (int i = 0; i < node->childCount(); ++i)
                work.push_back(static_cast<const Item *>(node->childAt(i)));
        }
        return all;
    };
    const auto clearAll = [&] {
        std::vector<const Item *> work {built.root.get()};
        while (!work.empty()) {
            const Item *node = work.back();
            work.pop_back();
            node->clearCachedHits();
            for (int i = 0; i < node->childCount(); ++i)
                work.push_back(static_cast<const Item *>(node->childAt(i)));
        }
    };
    const QList<double> fresh = sums();
    // Six nodes in three scopes give 18 sums. A tree that had lost its deeper nodes would make the
    // comparisons below say little.
    QVERIFY(fresh.size() > 9);
    clearAll();
    // The caches are empty at this point, so the sums that follow can draw on what is cached ahead
    // here and must equal those computed on request.
    built.root->cacheSortHits();
    QCOMPARE(sums(), fresh);
    // Scaled again, the sums cached ahead give way to the new ones.
    built.root->setCoresPerProcess(4);
    // Nothing is cleared before this query: the new scaling itself has to put the old sums out of
    // use. After clearAll() the same sums are computed afresh for comparison.
    const QList<double> rescaled = sums();
    clearAll();
    QCOMPARE(sums(), rescaled);
    // If 4 cores gave the same sums as before, old values still in the caches would go unnoticed.
    QVERIFY(rescaled != fresh);
}

// No application object is created, as the tests here need neither signals nor an event loop.
QTEST_APPLESS_MAIN(tst_MultiSamplePSVModelItem)
#include "tst_multisamplepsvmodelitem.moc"
