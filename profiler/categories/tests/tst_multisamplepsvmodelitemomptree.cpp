/*
 * Exercises populateOmpRegionTree, which copies the OpenMP regions of a main call tree into a
 * second tree grouped by program. Most tests write samples as text and hand them to a Built, whose
 * constructor makes the main root, categorises its hits and then fills the region root from it.
 * The tests look nodes up by path and compare tree dumps, hit texts, counts and child order with
 * values worked out by hand. One test builds its main tree by hand instead, and the last ones use
 * very wide and very deep trees.
 */
#include "profiler/categories/applicationactivitycategoryphylum.h"
#include "profiler/categories/cputimeglyphdata.h"
#include "profiler/categories/multisamplepsvmodelitem.h"
#include "profiler/categories/multisamplepsvmodelprogress.h"
#include "profiler/categories/multisamplepsvmodelrootitem.h"
#include "profiler/glyphs/footprintcategoryphylum.h"
#include "profiler/glyphs/regionscategorisationpolicy.h"
#include "profiler/glyphs/regionscategoryphylum.h"
#include "profiler/glyphs/regionsmodelitem.h"
#include "testing/hitcountstext.h"
#include "testing/samplestext.h"

#include <QtTest>

#include <memory>
#include <vector>

namespace {

// A categorised main tree over samples written as text (two processes),
// and its OpenMP region tree: a root over the same samples and phyla that
// takes its scalings from the main root, filled from the main root.
struct Built
{
    // Each string in perSample is one sample, and newlines inside a string separate its call
    // paths. Both phyla and the policy default to null, which gives a tree without footprint or
    // region categories.
    explicit Built(const QStringList &perSample,
                   QSharedPointer<FootprintCategoryPhylum> footprints = {},
                   QSharedPointer<RegionsCategoryPhylum> regions = {},
                   const RegionsCategorisationPolicy *policy = nullptr)
    {
        // The raw pointers in the list are used by the main root after this constructor returns,
        // so the samples are kept in the member owner rather than in a local.
        const QList<Sample *> list = SamplesText::samples(perSample, owner);
        main.reset(new MultiSamplePSVModelRootItem(2, list, 0, list.size() - 1, regions, footprints,
                                                   nullptr));
        // Runs before the region tree is filled, because that step takes its hits from the main
        // tree.
        main->calculateCategorisedHits(policy, nullptr);
        // The sample list is empty on purpose: the index range and process count are copied from
        // the main root, and the last argument is the root that scalings come from. With two
        // samples the range is 0 to 1 in both roots.
        regionRoot.reset(new MultiSamplePSVModelRootItem(
            main->numProcesses(), QList<Sample *>(), 0, main->numSamples() - 1,
            main->regionsCategories(), main->footprintCategories(), nullptr, main.get()));
        main->populateOmpRegionTree(regionRoot.get(), &progress);
    }
    // Walks down from root one name at a time, so "prog>par>w" takes three steps. Names are
    // compared by function only, without file, line or kind, and the first match wins. A later
    // sibling with the same name can't be reached this way; use childAt for that.
    static const MultiSamplePSVModelItem &node(const MultiSamplePSVModelItem &root,
                                               const QString &path)
    {
        const PSVModelItem *at = &root;
        for (const QString &name : path.split(QLatin1Char('>'))) {
            const PSVModelItem *found = nullptr;
            for (int i = 0; i < at->childCount() && !found; ++i) {
                if (at->childAt(i)->position().function == name)
                    found = at->childAt(i);
            }
            if (!found)
                qFatal("no node %s", qPrintable(path));
            at = found;
        }
        // The cast is unchecked and relies on the trees here holding MultiSamplePSVModelItem nodes
        // throughout.
        return *static_cast<const MultiSamplePSVModelItem *>(at);
    }
    const MultiSamplePSVModelItem &inRegions(const QString &path) const
    {
        return node(*regionRoot, path);
    }

    // Declaration order matters. Members are destroyed in reverse, so the region root goes before
    // the main root it was given, and the samples go last.
    std::vector<std::unique_ptr<Sample>> owner;
    std::unique_ptr<MultiSamplePSVModelRootItem> main;
    std::unique_ptr<MultiSamplePSVModelRootItem> regionRoot;
    MultiSamplePSVModelProgress progress;
};

// A node of a main tree built by hand, for what samples cannot give: two
// children at one position told apart by the function on their line.
class HandMadeNode : public MultiSamplePSVModelItem
{
public:
    HandMadeNode(MultiSamplePSVModelRootItem *root, BaseLUMPSVModelItem::Special special,
                 const QString &function, const QString &functionOnLine = QString())
        : MultiSamplePSVModelItem(root, special, ThreadType::Main)
    {
        m_position = Position(function, QStringLiteral("a.c"), 7, 0, 0);
        setFunctionOnLine(functionOnLine);
    }
    // Returns the child rather than this node, so a call can go on to build the next level down or
    // set hits on the new leaf.
    HandMadeNode *add(HandMadeNode *child)
    {
        addChild(child);
        return child;
    }
    // Adds the hits to the sample's counts and to the node's total together, since the two have to
    // agree. Only the Threads scope is filled, and a second call adds to the first. Parents are
    // not updated.
    void setHits(int sample, const QString &text)
    {
        const HitCounts h
            = HitCountsText::counts(ApplicationActivityCategoryPhylum::instance(), text);
        mutablePerSampleHitCounts(DataScope::Threads).findOrInsert(sample) += h;
        mutableHitCounts(DataScope::Threads) += h;
    }
};

// Gives unscaled counts as text, so comparisons are on whole numbers and don't depend on the
// root's scalings.
QString hitsText(const MultiSamplePSVModelItem &node, DataScope::Enum scope)
{
    return HitCountsText::text(node.unscaledHitCounts(scope));
}

} // namespace

// Qt Test runs the private slots as tests, except that regionTree_data supplies the rows for
// regionTree, which runs once per row.
class tst_MultiSamplePSVModelItemOmpTree : public QObject
{
    Q_OBJECT

private slots:
    void regionTree_data();
    void regionTree();
    void hitsAreUncategorised();
    void regionRootAnswersItself();
    void functionOnLineKeepsNodesApart();
    void regionsHits();
    void wideRegion();
    void manyRegions();
    void deepRegion();
};

// The region tree of the samples, as the merged-tree dump (the region
// root's line left out).
void tst_MultiSamplePSVModelItemOmpTree::regionTree_data()
{
    // The column names must match the ones used by QFETCH and QTEST in regionTree, as they are
    // looked up by string at run time.
    QTest::addColumn<QStringList>("samples");
    QTest::addColumn<QString>("tree");
    // The program node is still made, but the hits of solve lie outside any region, so it has zero
    // counts and an empty sample list.
    QTest::newRow("no regions: the program alone")
        << QStringList {"prog#program>main#main>solve ac=2 am=1"}
        << "prog#program cores=0/0 self=0/0 main=0/0 samples=";
    // The frames between program and region (main, caller, t) are dropped, so both threads' par
    // nodes become one. Its cores are 2 + 3 + 1 = 6, and work merges to 2 + 3 = 5 with the single
    // sc hit kept.
    QTest::newRow("two threads, two call paths, one region node")
        << QStringList {"prog#program>main#main>caller>par@a.c:5#omp>work ac=2 sc=1 am=1\n"
                        "prog#program>t#omp_thread>par@a.c:5#omp>work ac=3\n"
                        "prog#program>t#omp_thread>par@a.c:5#omp>other ac=1"}
        << "prog#program cores=6/1 self=0/0 main=1/0 samples=0\n"
           "  par#omp cores=6/1 self=0/0 main=1/0 samples=0\n"
           "    work cores=5/1 self=5/1 main=1/0 samples=0\n"
           "    other cores=1/0 self=1/0 main=0/0 samples=0";
    // The inner region is copied as part of outer and must not show up again under the program,
    // which would count its 2 hits twice. Outer is 1 self hit plus 2 from inner.
    QTest::newRow("a nested region only inside its parent")
        << QStringList {"prog#program>main#main>outer@a.c:1#omp>inner@a.c:2#omp>w ac=2\n"
                        "prog#program>main#main>outer@a.c:1#omp ac=1"}
        << "prog#program cores=3/0 self=0/0 main=0/0 samples=0\n"
           "  outer#omp cores=3/0 self=1/0 main=0/0 samples=0\n"
           "    inner#omp cores=2/0 self=0/0 main=0/0 samples=0\n"
           "      w cores=2/0 self=2/0 main=0/0 samples=0";
    QTest::newRow("other region positions stay apart, samples kept")
        << QStringList {"prog#program>main#main>par@a.c:5#omp ac=1",
                        "prog#program>main#main>par@a.c:6#omp ac=2\n"
                        "prog#program>t#thread>par@a.c:5#omp ac=1"}
        << "prog#program cores=4/0 self=0/0 main=0/0 samples=0,1\n"
           "  par#omp cores=2/0 self=2/0 main=0/0 samples=0,1\n"
           "  par#omp cores=2/0 self=2/0 main=0/0 samples=1";
    // src/a.c and src//a.c count as the same file, giving 1 + 2 = 3, while src/b.c at the same
    // line and name keeps its own 4.
    QTest::newRow("one region, its file written two ways")
        << QStringList {"prog#program>main#main>par@src/a.c:5#omp ac=1\n"
                        "prog#program>t#thread>par@src//a.c:5#omp ac=2\n"
                        "prog#program>t#thread>par@src/b.c:5#omp ac=4"}
        << "prog#program cores=7/0 self=0/0 main=0/0 samples=0\n"
           "  par#omp cores=3/0 self=3/0 main=0/0 samples=0\n"
           "  par#omp cores=4/0 self=4/0 main=0/0 samples=0";
    // The same region position occurs in both programs. The hits of p1 merge to 1 + 4 = 5 even
    // though a p2 path comes between them.
    QTest::newRow("two programs keep their regions apart")
        << QStringList {"p1#program>main#main>par@a.c:5#omp ac=1\n"
                        "p2#program>main#main>par@a.c:5#omp ac=2\n"
                        "p1#program>t#thread>par@a.c:5#omp ac=4"}
        << "p1#program cores=5/0 self=0/0 main=0/0 samples=0\n"
           "  par#omp cores=5/0 self=5/0 main=0/0 samples=0\n"
           "p2#program cores=2/0 self=0/0 main=0/0 samples=0\n"
           "  par#omp cores=2/0 self=2/0 main=0/0 samples=0";
    // The hit on x is outside the region, so the program shows 3 cores rather than 4. Footprint
    // hits stay on the nodes they were taken at: 1 on par and 2 on w.
    QTest::newRow("footprints in regions, not in the program")
        << QStringList {"prog#program>main#main>par#omp>w ac=2 fp=ff\n"
                        "prog#program>main#main>par#omp ac=1 fp=ff\n"
                        "prog#program>main#main>x ac=1 fp=ff"}
        << "prog#program cores=3/0 self=0/0 main=0/0 samples=0\n"
           "  par#omp cores=3/0 self=1/0 main=0/0 samples=0 fp=ff:1/0\n"
           "    w cores=2/0 self=2/0 main=0/0 samples=0 fp=ff:2/0";
    QTest::newRow("a region without a program goes under the root")
        << QStringList {"main#main>par#omp>w ac=1"}
        << "par#omp cores=1/0 self=0/0 main=0/0 samples=0\n"
           "  w cores=1/0 self=1/0 main=0/0 samples=0";
}

void tst_MultiSamplePSVModelItemOmpTree::regionTree()
{
    QFETCH(QStringList, samples);
    // Every row gets this phylum, though just the footprint row has an fp value that uses it.
    const QSharedPointer<FootprintCategoryPhylum> footprints(
        new FootprintCategoryPhylum(SamplesText::footprints({{0xff, {"A"}}})));
    const Built built(samples, footprints);
    QTEST(SamplesText::dump(*built.regionRoot), "tree");
    QVERIFY(built.regionRoot->assertSanity(QStringLiteral("region tree")));
    // The region root holds what its children hold, as child hits.
    qint64 children = 0;
    // With the two-programs row, for example, the children give 5 + 2 = 7 and the root must hold
    // the same 7 with no self hits.
    for (int i = 0; i < built.regionRoot->childCount(); ++i)
        children += static_cast<const MultiSamplePSVModelItem *>(built.regionRoot->childAt(i))
                        ->unscaledHitCounts(DataScope::Threads)
                        .mActiveSelfAndChildHits.sum();
    const HitCounts &top = built.regionRoot->unscaledHitCounts(DataScope::Threads);
    QCOMPARE(top.mActiveSelfAndChildHits.sum(), children);
    QCOMPARE(top.activeSelfHits, qint64(0));
}

// Categorised hits arrive under "NONE"; the program node's as child hits,
// with the regions' core and thread counts; region nodes keep self hits.
void tst_MultiSamplePSVModelItemOmpTree::hitsAreUncategorised()
{
    // The A total is 2 + 3 + 1 = 6. Just the last path ends in par itself, so par has 1 self hit
    // while the program has none.
    const Built built({"prog#program>main#main>par#omp>MPI_Send ac=2 sc=1 am=1\n"
                       "prog#program>t#omp_thread>par#omp>compute ac=3\n"
                       "prog#program>t#omp_thread>par#omp ac=1"});
    // MPI_Send has a real category in the main tree. If it were NONE there too, the NONE texts
    // below would prove nothing about the copy.
    QVERIFY(Built::node(*built.main, "prog>main>par>MPI_Send").category()
            != ApplicationActivityCategoryPhylum::instance().NONE);
    const MultiSamplePSVModelItem &program = built.inRegions("prog");
    QCOMPARE(hitsText(program, DataScope::Threads), QStringLiteral("A NONE=6; S NONE=1; self 0/0 NONE"));
    QCOMPARE(hitsText(program, DataScope::MainThreadOnly), QStringLiteral("A NONE=1; S NONE=0; self 0/0 NONE"));
    QCOMPARE(program.threadType(), ThreadType::None);
    const MultiSamplePSVModelItem &par = built.inRegions("prog>par");
    QCOMPARE(hitsText(par, DataScope::Threads), QStringLiteral("A NONE=6; S NONE=1; self 1/0 NONE"));
    QCOMPARE(hitsText(built.inRegions("prog>par>MPI_Send"), DataScope::Threads),
             QStringLiteral("A NONE=2; S NONE=1; self 2/1 NONE"));
    // This node joins copies from the main thread and an OpenMP thread, and takes the type of
    // neither.
    QCOMPARE(par.threadType(), ThreadType::None);
    // There is one sample, so the entry at index 0 must equal the program's total.
    const SparseArray<SampleHitCounts> &perSample
        = program.unscaledPerSampleHitCounts(DataScope::Threads);
    QCOMPARE(HitCountsText::text(perSample.at(0)), QStringLiteral("A NONE=6; S NONE=1; self 0/0 NONE"));
    // Core and thread counts: the program's are its regions'.
    QCOMPARE(program.counts(), par.counts());
    QCOMPARE(par.counts().activeCores, quint64(6));
    QCOMPARE(par.counts().activeMainThreads, quint64(1));
    // The main tree is only read.
    QVERIFY(Built::node(*built.main, "prog>main>par>MPI_Send").category()
            != ApplicationActivityCategoryPhylum::instance().NONE);
    QCOMPARE(built.main->childCount(), 1);
}

void tst_MultiSamplePSVModelItemOmpTree::regionRootAnswersItself()
{
    const Built built({"prog#program>main#main>par#omp>w ac=4"});
    // The region root was given the main root for its scalings, but it must still be the top of
    // its own tree: nodes below it find it through getRoot, and it has no parent.
    QVERIFY(built.regionRoot->getRoot() == built.regionRoot.get());
    QVERIFY(!built.regionRoot->parent());
    const MultiSamplePSVModelItem &w = built.inRegions("prog>par>w");
    QVERIFY(w.getRoot() == built.regionRoot.get());
    // Scaled through the main root's scalings.
    QCOMPARE(w.getActiveHits(DataScope::Threads), 4.0);
    // The region root's own sample list is empty, so the count of 1 comes from the index range 0
    // to 0 it was built with.
    QCOMPARE(w.getTimeGlyphData(DataScope::Threads, TimeGlyphMode::SelfAndChildHits).numSamples(),
             1);
}

void tst_MultiSamplePSVModelItemOmpTree::functionOnLineKeepsNodesApart()
{
    // This sample just gives the main root something to span; the hits under test are set by hand
    // below. It is declared before both roots so that it outlives them.
    const std::unique_ptr<Sample> sample = SamplesText::sample({"x ac=1"});
    MultiSamplePSVModelRootItem main(1, QList<Sample *> {sample.get()}, 0, 0, nullptr, nullptr,
                                     nullptr);
    auto *program = new HandMadeNode(&main, BaseLUMPSVModelItem::Program, "prog");
    main.addChild(program);
    HandMadeNode *par = program->add(new HandMadeNode(&main, BaseLUMPSVModelItem::Omp, "par"));
    // The three children share one position. The hits 1, 2 and 4 give a different sum for every
    // possible merge, so the f total of 5 shows exactly which nodes were joined.
    par->add(new HandMadeNode(&main, BaseLUMPSVModelItem::None, "line", "f"))
        ->setHits(0, "A NONE=1; self 1/0 NONE");
    par->add(new HandMadeNode(&main, BaseLUMPSVModelItem::None, "line", "g"))
        ->setHits(0, "A NONE=2; self 2/0 NONE");
    par->add(new HandMadeNode(&main, BaseLUMPSVModelItem::None, "line", "f"))
        ->setHits(0, "A NONE=4; self 4/0 NONE");
    MultiSamplePSVModelRootItem regions(1, QList<Sample *>(), 0, 0, nullptr, nullptr, nullptr,
                                        &main);
    // No progress object is passed here, unlike in Built.
    main.populateOmpRegionTree(&regions, nullptr);

    const MultiSamplePSVModelItem &copy = Built::node(regions, "prog>par");
    QCOMPARE(copy.childCount(), 2);
    // Both copies are called "line", so a path lookup would find just the first; they are read by
    // index, in the order first met.
    const auto child = [&copy](int i) {
        return static_cast<const MultiSamplePSVModelItem *>(copy.childAt(i));
    };
    QCOMPARE(child(0)->functionOnLine(), QStringLiteral("f"));
    QCOMPARE(hitsText(*child(0), DataScope::Threads), QStringLiteral("A NONE=5; S NONE=0; self 5/0 NONE"));
    QCOMPARE(child(1)->functionOnLine(), QStringLiteral("g"));
    QCOMPARE(hitsText(*child(1), DataScope::Threads), QStringLiteral("A NONE=2; S NONE=0; self 2/0 NONE"));
    QCOMPARE(child(0)->position().file.toString(), QStringLiteral("a.c"));
    QCOMPARE(child(0)->position().line, 7);
}

void tst_MultiSamplePSVModelItemOmpTree::regionsHits()
{
    const QSharedPointer<FootprintCategoryPhylum> footprints(
        new FootprintCategoryPhylum(SamplesText::footprints({{1, {"A"}}})));
    RegionsFromFootprintCategorisationPolicy policy(footprints);
    // The category is enabled before Built is constructed, because the constructor already
    // categorises the hits with this policy.
    policy.flatRegionsViewModel()->rootRow().findChildWithLabel("A")->setEnabled(true, true);
    const Built built({"prog#program>main#main>par#omp>w ac=2 am=1 fp=1"},
                      policy.footprintCategories(), policy.categories(), &policy);
    QVERIFY(built.regionRoot->isRegionsDataEnabled());
    const MultiSamplePSVModelItem &w = built.inRegions("prog>par>w");
    // The region counts carry the 2 active hits but no self hits, although w is a leaf. The
    // main-thread check below gets its 1 from am=1.
    QCOMPARE(HitCountsText::text(w.unscaledPerSampleRegionsHitCounts(DataScope::Threads).at(0)),
             QStringLiteral("A NONE=2; S NONE=0; self 0/0 NONE"));
    QCOMPARE(HitCountsText::text(built.inRegions("prog")
                                     .unscaledPerSampleRegionsHitCounts(DataScope::MainThreadOnly)
                                     .at(0)),
             QStringLiteral("A NONE=1; S NONE=0; self 0/0 NONE"));
    // Without regions data the region arrays of the copy stay empty.
    const Built plain({"prog#program>main#main>par#omp>w ac=2 fp=1"});
    QVERIFY(plain.inRegions("prog>par>w")
                .unscaledPerSampleRegionsHitCounts(DataScope::Threads)
                .runs()
                .empty());
}

// Two threads' copies of a region with many callees merge child by child,
// in the order the first thread's copy gave them.
void tst_MultiSamplePSVModelItemOmpTree::wideRegion()
{
    QStringList lines;
    for (const char *thread : {"main#main", "t#omp_thread"}) {
        for (int i = 0; i < 3000; ++i) {
            // The main thread lists callees 0 to 2999 and the other thread 2999 to 0, so a merge
            // that pairs children by index would join the wrong ones. The first letter of the
            // thread text picks the direction.
            const int callee = thread[0] == 'm' ? i : 2999 - i;
            lines.append(QStringLiteral("prog#program>%1>par#omp>c%2@a.c:%3 ac=1")
                             .arg(QLatin1String(thread))
                             .arg(callee)
                             .arg(callee % 7 + 1));
        }
    }
    const Built built({lines.join(QLatin1Char('\n'))});
    const MultiSamplePSVModelItem &par = built.inRegions("prog>par");
    QCOMPARE(par.childCount(), 3000);
    for (int i = 0; i < par.childCount(); ++i) {
        const auto *child = static_cast<const MultiSamplePSVModelItem *>(par.childAt(i));
        // A plain test with QFAIL builds the message just for a failing child. Each callee has one
        // hit per thread, hence 2.
        if (child->position().function != QStringLiteral("c%1").arg(i)
            || child->unscaledHitCounts(DataScope::Threads).mActiveSelfAndChildHits.sum() != 2)
            QFAIL(qPrintable(QStringLiteral("child %1: %2").arg(i).arg(SamplesText::nodeLine(*child))));
    }
}

// Thousands of regions under one program, met by two threads in opposite
// orders: one node each, in the order first met, with both threads' hits.
void tst_MultiSamplePSVModelItemOmpTree::manyRegions()
{
    QStringList lines;
    for (const char *thread : {"main#main", "t#omp_thread"}) {
        for (int i = 0; i < 3000; ++i) {
            const int region = thread[0] == 'm' ? i : 2999 - i;
            lines.append(QStringLiteral("prog#program>%1>r%2@a.c:%3#omp ac=1")
                             .arg(QLatin1String(thread))
                             .arg(region % 1000)
                             .arg(region / 1000 + 1));
        }
    }
    const Built built({lines.join(QLatin1Char('\n'))});
    const MultiSamplePSVModelItem &program = built.inRegions("prog");
    QCOMPARE(program.childCount(), 3000);
    for (int i = 0; i < program.childCount(); ++i) {
        const auto *region = static_cast<const MultiSamplePSVModelItem *>(program.childAt(i));
        const Position &at = region->position();
        if (at.function != QStringLiteral("r%1").arg(i % 1000) || at.line != i / 1000 + 1
            || region->unscaledHitCounts(DataScope::Threads).mActiveSelfAndChildHits.sum() != 2)
            QFAIL(qPrintable(QStringLiteral("region %1: %2").arg(i).arg(SamplesText::nodeLine(*region))));
    }
    // 3000 regions with 2 hits each.
    QCOMPARE(program.unscaledHitCounts(DataScope::Threads).mActiveSelfAndChildHits.sum(),
             qint64(6000));
}

void tst_MultiSamplePSVModelItemOmpTree::deepRegion()
{
    // Makes one call path with 100000 frames below the region. Building, copying and destroying
    // trees this deep would be likely to exhaust the stack if it took a nested call per level.
    QStringList frames {"prog#program", "main#main", "par#omp"};
    for (int i = 0; i < 100000; ++i)
        frames.append(QStringLiteral("f%1").arg(i));
    const Built built({frames.join(QLatin1Char('>')) + QStringLiteral(" ac=1")});
    const MultiSamplePSVModelItem *node = &built.inRegions("prog>par");
    int depth = 0;
    // Walks down in a loop for the same reason. Depth is 0 at par and 1 at f0, so the leaf f99999
    // is at 100000 and holds the single self hit.
    while (node->childCount() == 1) {
        node = static_cast<const MultiSamplePSVModelItem *>(node->childAt(0));
        ++depth;
    }
    QCOMPARE(depth, 100000);
    QCOMPARE(node->position().function, QStringLiteral("f99999"));
    QCOMPARE(hitsText(*node, DataScope::Threads), QStringLiteral("A NONE=1; S NONE=0; self 1/0 NONE"));
}

// Runs the tests without creating an application object. The moc include after it is needed
// because the Q_OBJECT class is declared in a .cpp file.
QTEST_APPLESS_MAIN(tst_MultiSamplePSVModelItemOmpTree)
#include "tst_multisamplepsvmodelitemomptree.moc"
