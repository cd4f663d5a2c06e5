/*
 * Builds small call trees from sample text, runs calculateCategorisedHits() on them and checks
 * which category each node gets and where its active and sleeping hits end up. The tree is changed
 * in place, so a test reads nodes, hit counts or a text dump of the tree after the call, and
 * sometimes before it for comparison. The region tests also share one policy's footprint and
 * region tables with the tree, because hits are looked up by category references taken from those
 * tables. Other tests cover cancelling, copying footprints between nodes and a very deep call
 * path.
 */
#include "profiler/categories/applicationactivitycategoryphylum.h"
#include "profiler/categories/multisamplepsvmodelprogress.h"
#include "profiler/categories/multisamplepsvmodelrootitem.h"
#include "profiler/glyphs/footprintcategoryphylum.h"
#include "profiler/glyphs/regionscategorisationpolicy.h"
#include "profiler/glyphs/regionscategoryphylum.h"
#include "profiler/glyphs/regionsmodelitem.h"
#include "testing/envsetting.h"
#include "testing/samplestext.h"

#include <QtTest>

#include <memory>
#include <vector>

namespace {

const ApplicationActivityCategoryPhylum &activity()
{
    return ApplicationActivityCategoryPhylum::instance();
}

// Keeps a tree together with the samples it was built from. Members are destroyed in reverse order
// of declaration, so root goes first, while the samples in owner still exist; keep owner declared
// before root.
struct Built
{
    explicit Built(const QStringList &perSample,
                   QSharedPointer<FootprintCategoryPhylum> footprints = {},
                   QSharedPointer<RegionsCategoryPhylum> regions = {})
    {
        // The list holds plain pointers, while owner holds the samples themselves, so the list may
        // go out of scope at the end of the constructor.
        const QList<Sample *> list = SamplesText::samples(perSample, owner);
        // The tree covers the sample indexes from 0 to size - 1: one text gives 0 to 0, two give 0
        // to 1. The root takes regions before footprints, the reverse of this constructor's own
        // parameter order.
        root.reset(new MultiSamplePSVModelRootItem(2, list, 0, list.size() - 1, regions, footprints,
                                                   nullptr));
    }
    // The node at a path of function names below the root.
    MultiSamplePSVModelItem &node(const QString &path) const
    {
        // The reference points into the tree owned by root, so it must not outlive this Built.
        return SamplesText::nodeAt(*root, path);
    }

    std::vector<std::unique_ptr<Sample>> owner;
    std::unique_ptr<MultiSamplePSVModelRootItem> root;
};

// "CATEGORY=active/sleeping" for every category with hits, in table order.
QString hitsText(const HitCounts &hits)
{
    QStringList parts;
    // The two arrays may hold different categories. This loop handles those in the active array
    // and looks up the sleeping count for each; the next one adds those found only in the sleeping
    // array.
    for (const auto &entry : hits.mActiveSelfAndChildHits) {
        const qint64 sleeping = hits.mSleepingSelfAndChildHits.value(entry.category);
        // A category whose hits have all moved elsewhere may still have an entry with zero counts.
        // Skipping it keeps "NONE=0/0" out of the expected texts.
        if (entry.value != 0 || sleeping != 0)
            parts.append(QStringLiteral("%1=%2/%3")
                             .arg(entry.category.debugString())
                             .arg(entry.value)
                             .arg(sleeping));
    }
    for (const auto &entry : hits.mSleepingSelfAndChildHits) {
        // The indexOf() check stops a category from being listed twice: with 3 active and 1
        // sleeping hits it was already written as "=3/1" above.
        if (hits.mActiveSelfAndChildHits.indexOf(entry.category) < 0 && entry.value != 0)
            parts.append(
                QStringLiteral("%1=0/%2").arg(entry.category.debugString()).arg(entry.value));
    }
    // Sorting the finished texts makes the result independent of the order in the arrays, so
    // expected strings must list categories alphabetically, such as MPI_P2P_MAIN_THREAD before
    // NONE.
    parts.sort();
    return parts.join(QLatin1Char(' '));
}

// Each node: its function, thread type, category and cores hits.
QString categoriesDump(const MultiSamplePSVModelItem &root)
{
    QStringList lines;
    // An explicit stack of nodes and depths replaces recursion. Children are pushed last to first,
    // so they are popped in child order and each parent's line comes directly before its subtree.
    // The root gets no line; its children have depth 0.
    std::vector<std::pair<const MultiSamplePSVModelItem *, int>> work;
    for (int i = root.childCount() - 1; i >= 0; --i)
        work.push_back({static_cast<const MultiSamplePSVModelItem *>(root.childAt(i)), 0});
    while (!work.empty()) {
        // The pair is copied, not bound by reference, because pop_back() destroys the stack
        // element.
        const auto [node, depth] = work.back();
        work.pop_back();
        lines.append(QString(depth * 2, QLatin1Char(' ')) + node->position().function
                     + QStringLiteral(" t=%1 %2 [%3]")
                           .arg(int(node->threadType()))
                           .arg(node->category().debugString(),
                                hitsText(node->unscaledHitCounts(DataScope::Threads))));
        for (int i = node->childCount() - 1; i >= 0; --i)
            work.push_back(
                {static_cast<const MultiSamplePSVModelItem *>(node->childAt(i)), depth + 1});
    }
    return lines.join(QLatin1Char('\n'));
}

// Footprint 1 lies in region A only, footprint 2 in both A and B. The keys match fp=1 and fp=2 in
// the sample texts, so an fp=2 hit can count for A as well as for B.
QSharedPointer<FootprintCategoryPhylum> regionFootprints()
{
    return QSharedPointer<FootprintCategoryPhylum>(
        new FootprintCategoryPhylum(SamplesText::footprints({{1, {"A"}}, {2, {"A", "B"}}})));
}

} // namespace

class tst_MultiSamplePSVModelItemCategories : public QObject
{
    Q_OBJECT

private slots:
    void categoryForThreadType_data();
    void categoryForThreadType();
    void categorise_data();
    void categorise();
    void perSampleHitsLeaveNone();
    void frameIdentificationDisabled();
    void progressAndCancel();
    void regionsWithPolicy();
    void regionsWithoutPolicy();
    void tableSkipsOtherThreadsForMainThreadScope();
    void mpiNodeTakesDescendantsInFunctionItems();
    void addAllFootprintsKeepsCounts();
    void deepCallPath();
};

void tst_MultiSamplePSVModelItemCategories::categoryForThreadType_data()
{
    // The numbers are ThreadType::Enum values, which the test casts back, so the rows also fix the
    // numbering of the enum. The none and main types both give NONE.
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("category");
    QTest::newRow("none") << 0 << "NONE";
    QTest::newRow("pthread") << 1 << "PTHREAD_COMPUTE";
    QTest::newRow("main") << 2 << "NONE";
    QTest::newRow("mpi thread") << 3 << "MPI_WORKER";
    QTest::newRow("omp thread") << 4 << "OMP_RUNTIME_OUT_OF_REGION";
    QTest::newRow("mpi monitor") << 5 << "MPI_MONITOR";
    QTest::newRow("omp monitor") << 6 << "OMP_MONITOR";
}

void tst_MultiSamplePSVModelItemCategories::categoryForThreadType()
{
    QFETCH(int, type);
    QFETCH(QString, category);
    QCOMPARE(MultiSamplePSVModelItem::categoryForThreadType(ThreadType::Enum(type)).debugString(),
             category);
}

void tst_MultiSamplePSVModelItemCategories::categorise_data()
{
    // Each list entry is one sample and each line in it one call path, with frames separated by
    // '>' and a frame's kind after '#'. The hits belong to the last frame: ac and sc are active
    // and sleeping hits over all threads, am the active hits of the main thread.
    QTest::addColumn<QStringList>("samples");
    QTest::addColumn<QString>("expected");
    QTest::newRow("thread under the root") << QStringList {"worker#thread>compute ac=2"}
                                           << "worker t=1 PTHREAD_COMPUTE [PTHREAD_COMPUTE=2/0]\n"
                                              "  compute t=1 PTHREAD_COMPUTE [PTHREAD_COMPUTE=2/0]";
    QTest::newRow("thread under main keeps the main type")
        << QStringList {"main#main>worker#thread>compute ac=2"}
        << "main t=2 NONE [NONE=2/0]\n"
           "  worker t=2 NONE [NONE=2/0]\n"
           "    compute t=2 NONE [NONE=2/0]";
    // All hits on main are 5 active and 1 sleeping. The 3/1 of MPI_Send move to its category on
    // every ancestor too, which leaves 2/0 in NONE for solve's own hits.
    QTest::newRow("categorised hits leave NONE")
        << QStringList {"main#main>solve>MPI_Send ac=3 sc=1\nmain#main>solve ac=2"}
        << "main t=2 NONE [MPI_P2P_MAIN_THREAD=3/1 NONE=2/0]\n"
           "  solve t=2 NONE [MPI_P2P_MAIN_THREAD=3/1 NONE=2/0]\n"
           "    MPI_Send t=2 MPI_P2P_MAIN_THREAD [MPI_P2P_MAIN_THREAD=3/1]";
    QTest::newRow("mpi thread and omp thread")
        << QStringList {"helper#mpi_thread>poll ac=1\nteam#omp_thread>work ac=1"}
        << "helper t=3 MPI_WORKER [MPI_WORKER=1/0]\n"
           "  poll t=3 MPI_WORKER [MPI_WORKER=1/0]\n"
           "team t=4 OMP_RUNTIME_OUT_OF_REGION [OMP_RUNTIME_OUT_OF_REGION=1/0]\n"
           "  work t=4 OMP_RUNTIME_OUT_OF_REGION [OMP_RUNTIME_OUT_OF_REGION=1/0]";
    QTest::newRow("accelerator thread keeps the parent's type")
        << QStringList {"main#main>gpu#accelerator_thread>k ac=1"}
        << "main t=2 NONE [NONE=1/0]\n"
           "  gpu t=2 NONE [NONE=1/0]\n"
           "    k t=2 NONE [NONE=1/0]";
    // Both children have categories of their own, so main keeps nothing in NONE: its 3 hits split
    // into 2 and 1, and NONE drops out of the text.
    QTest::newRow("special kinds decide")
        << QStringList {"main#main>interp#python_node "
                        "ac=1\nmain#main>trace#callsite_tracing_overhead ac=2"}
        << "main t=2 NONE [CALLSITE_TRACING_OVERHEAD=2/0 PYTHON_INTERPRETER=1/0]\n"
           "  interp t=2 PYTHON_INTERPRETER [PYTHON_INTERPRETER=1/0]\n"
           "  trace t=2 CALLSITE_TRACING_OVERHEAD [CALLSITE_TRACING_OVERHEAD=2/0]";
}

void tst_MultiSamplePSVModelItemCategories::categorise()
{
    QFETCH(QStringList, samples);
    QFETCH(QString, expected);
    Built built(samples);
    built.root->calculateCategorisedHits(nullptr, nullptr);
    QCOMPARE(categoriesDump(*built.root), expected);
    // The thread types belong to the nodes below; the root itself keeps None even when its only
    // child is a main thread.
    QCOMPARE(built.root->threadType(), ThreadType::None);
}

void tst_MultiSamplePSVModelItemCategories::perSampleHitsLeaveNone()
{
    // Sample 0 has 3 MPI hits and 1 other on main, sample 1 has a single MPI hit. Hits must move
    // within their own sample, so NONE ends as 1 in the first and 0 in the second.
    Built built({"main#main>MPI_Send ac=3 am=1\nmain#main>solve ac=1", "main#main>MPI_Send ac=1"});
    MultiSamplePSVModelItem &main = built.node("main");
    // Asked before: the cache must not answer afterwards.
    QCOMPARE(main.getTotalMpiHits(DataScope::Threads), 0.0);
    built.root->calculateCategorisedHits(nullptr, nullptr);
    const CategoryRef mpi = activity().MPI_P2P_MAIN_THREAD;
    const SparseArray<SampleHitCounts> &cores = main.unscaledPerSampleHitCounts(DataScope::Threads);
    QCOMPARE(cores.at(0).hits().mActiveSelfAndChildHits.value(mpi), qint64(3));
    QCOMPARE(cores.at(0).hits().mActiveSelfAndChildHits.value(activity().NONE), qint64(1));
    QCOMPARE(cores.at(1).hits().mActiveSelfAndChildHits.value(mpi), qint64(1));
    QCOMPARE(cores.at(1).hits().mActiveSelfAndChildHits.value(activity().NONE), qint64(0));
    const SparseArray<SampleHitCounts> &mainThreads
        = main.unscaledPerSampleHitCounts(DataScope::MainThreadOnly);
    QCOMPARE(mainThreads.at(0).hits().mActiveSelfAndChildHits.value(mpi), qint64(1));
    // Only the first sample has a main thread hit, so the total over both samples is 1 as well.
    QCOMPARE(main.unscaledHitCounts(DataScope::MainThreadOnly).mActiveSelfAndChildHits.value(mpi),
             qint64(1));
    QVERIFY(main.getTotalMpiHits(DataScope::Threads) > 0.0);
}

void tst_MultiSamplePSVModelItemCategories::frameIdentificationDisabled()
{
    // Set before the tree is built, so that it holds for both construction and calculation.
    const EnvSetting setting("STRIX_DISABLE_FRAME_IDENTIFICATION", "1");
    // In categorise() the name MPI_Send is enough for an MPI category. Here its 3 hits stay in
    // NONE and, with the 1 from work, give NONE=4 on main.
    Built built(
        {"main#main>MPI_Send ac=3\nmain#main>region#omp>work ac=1\n"
         "main#main>interp#python_node ac=1\nmain#main>trace#callsite_tracing_overhead ac=1"});
    QVERIFY(built.root->isFrameIdentificationDisabled());
    built.root->calculateCategorisedHits(nullptr, nullptr);
    // Only the special kinds decide; the omp node's hits sit in its child,
    // and OMP takes only self hits, so they stay in "NONE".
    QCOMPARE(
        categoriesDump(*built.root),
        QStringLiteral("main t=2 NONE [CALLSITE_TRACING_OVERHEAD=1/0 NONE=4/0 "
                       "PYTHON_INTERPRETER=1/0]\n"
                       "  MPI_Send t=2 NONE [NONE=3/0]\n"
                       "  region t=2 OMP [NONE=1/0]\n"
                       "    work t=2 NONE [NONE=1/0]\n"
                       "  interp t=2 PYTHON_INTERPRETER [PYTHON_INTERPRETER=1/0]\n"
                       "  trace t=2 CALLSITE_TRACING_OVERHEAD [CALLSITE_TRACING_OVERHEAD=1/0]"));
}

void tst_MultiSamplePSVModelItemCategories::progressAndCancel()
{
    {
        Built built({"main#main>MPI_Send ac=3\nmain#main>solve ac=1"});
        MultiSamplePSVModelProgress progress;
        built.root->calculateCategorisedHits(nullptr, &progress);
        QVERIFY(!progress.isCancelled());
        QCOMPARE(built.node("main>MPI_Send").category(), activity().MPI_P2P_MAIN_THREAD);
    }
    Built built({"main#main>MPI_Send ac=3\nmain#main>solve ac=1"});
    // Kept as text because the calculation would change the nodes themselves. A run cancelled
    // before it starts must leave every category and count as it was.
    const QString before = categoriesDump(*built.root);
    MultiSamplePSVModelProgress progress;
    progress.cancel();
    built.root->calculateCategorisedHits(nullptr, &progress);
    QCOMPARE(categoriesDump(*built.root), before);
}

void tst_MultiSamplePSVModelItemCategories::regionsWithPolicy()
{
    RegionsFromFootprintCategorisationPolicy policy(regionFootprints());
    // The tree gets the policy's own tables, so that references such as b below match the ones
    // stored in its nodes.
    Built built({"main#main>a ac=2 am=1 fp=1\nmain#main>b ac=3 sc=1 fp=2\nmain#main ac=1"},
                policy.footprintCategories(), policy.categories());
    QVERIFY(built.root->isRegionsDataEnabled());
    // Must come before the calculation, which assigns hits by the regions enabled at that time.
    // Footprint 2 is in A and B, but only B is enabled, so its hits go to B.
    policy.flatRegionsViewModel()->rootRow().findChildWithLabel("B")->setEnabled(true, true);
    built.root->calculateCategorisedHits(&policy, nullptr);
    const CategoryRef b = policy.categories()->fromLabel("B");
    const HitCounts &atB
        = built.node("main>b").unscaledPerSampleRegionsHitCounts(DataScope::Threads).at(0);
    QCOMPARE(atB.mActiveSelfAndChildHits.value(b), qint64(3));
    QCOMPARE(atB.mSleepingSelfAndChildHits.value(b), qint64(1));
    // The hits are moved to B, not copied, so nothing is left under the null region.
    QCOMPARE(atB.mActiveSelfAndChildHits.value(CategoryRef()), qint64(0));
    // (A) has no enabled region: its hits stay under the null region.
    const HitCounts &atA
        = built.node("main>a").unscaledPerSampleRegionsHitCounts(DataScope::Threads).at(0);
    QCOMPARE(atA.mActiveSelfAndChildHits.value(CategoryRef()), qint64(2));
    QCOMPARE(built.node("main>a")
                 .unscaledPerSampleRegionsHitCounts(DataScope::MainThreadOnly)
                 .at(0)
                 .mActiveSelfAndChildHits.value(CategoryRef()),
             qint64(1));
    // The parent takes the children's region hits out of the null region.
    const HitCounts &atMain
        = built.node("main").unscaledPerSampleRegionsHitCounts(DataScope::Threads).at(0);
    QCOMPARE(atMain.mActiveSelfAndChildHits.value(b), qint64(3));
    // Of the 6 active hits on main, 3 went to B. The rest are the 2 from a and main's own 1.
    QCOMPARE(atMain.mActiveSelfAndChildHits.value(CategoryRef()), qint64(3));
    // The footprints themselves are not touched.
    QCOMPARE(built.node("main>b")
                 .unscaledPerSampleFootprints(DataScope::Threads)
                 .at(0)
                 .mActiveSelfAndChildHits.value(policy.footprintCategories()->fromHash(2)),
             qint64(3));
}

void tst_MultiSamplePSVModelItemCategories::regionsWithoutPolicy()
{
    RegionsFromFootprintCategorisationPolicy policy(regionFootprints());
    Built built({"main#main>b ac=3 fp=2"}, policy.footprintCategories(), policy.categories());
    // The tree has regions data here, but without a policy no region is assigned and the arrays
    // stay without runs.
    built.root->calculateCategorisedHits(nullptr, nullptr);
    QVERIFY(
        built.node("main>b").unscaledPerSampleRegionsHitCounts(DataScope::Threads).runs().empty());
    QVERIFY(
        built.node("main").unscaledPerSampleRegionsHitCounts(DataScope::Threads).runs().empty());
    // Without regions data the region arrays are never touched.
    Built plain({"main#main>b ac=3 fp=2"}, policy.footprintCategories());
    QVERIFY(!plain.root->isRegionsDataEnabled());
    plain.root->calculateCategorisedHits(&policy, nullptr);
    QVERIFY(
        plain.node("main>b").unscaledPerSampleRegionsHitCounts(DataScope::Threads).runs().empty());
}

void tst_MultiSamplePSVModelItemCategories::tableSkipsOtherThreadsForMainThreadScope()
{
    RegionsFromFootprintCategorisationPolicy policy(regionFootprints());
    // The worker path has am=4 although it is not under the main thread, so the test can tell
    // whether its subtree is really left out for MainThreadOnly.
    Built built({"main#main>a ac=2 am=2 fp=1\nworker#thread>b ac=4 am=4 fp=2"},
                policy.footprintCategories(), policy.categories());
    built.root->calculateCategorisedHits(&policy, nullptr);
    RegionsModelItem *a = policy.flatRegionsViewModel()->rootRow().findChildWithLabel("A");
    RegionsModelItem *b = policy.flatRegionsViewModel()->rootRow().findChildWithLabel("B");
    policy.updateRegionsModelData(*built.root, DataScope::MainThreadOnly);
    QCOMPARE(a->totalHits(), qint64(2));
    QCOMPARE(b->totalHits(), qint64(0));
    // With all threads, A gets 2 from footprint 1 and 4 from footprint 2, B only the 4. The second
    // update replaces the earlier totals; adding to them would give 8 for A.
    policy.updateRegionsModelData(*built.root, DataScope::Threads);
    QCOMPARE(a->totalHits(), qint64(6));
    QCOMPARE(b->totalHits(), qint64(4));
}

void tst_MultiSamplePSVModelItemCategories::mpiNodeTakesDescendantsInFunctionItems()
{
    RegionsFromFootprintCategorisationPolicy policy(regionFootprints());
    // All 3 hits lie on inner, not on MPI_Send itself. They are still expected from the call for
    // MPI_Send, because its category treats child time as its own. No region is enabled, so they
    // arrive under the null region.
    Built built({"main#main>MPI_Send>inner ac=3 fp=1"}, policy.footprintCategories(),
                policy.categories());
    built.root->calculateCategorisedHits(&policy, nullptr);
    const MultiSamplePSVModelItem &send = built.node("main>MPI_Send");
    QVERIFY(send.category()->treatChildTimeAsSelf());
    SparseArray<HitCounts> cores(1);
    SparseArray<HitCounts> main(1);
    policy.addHitsToFunctionOrLibraryModel(cores, main, send, false);
    QCOMPARE(cores.at(0).mActiveSelfAndChildHits.value(CategoryRef()), qint64(3));
}

void tst_MultiSamplePSVModelItemCategories::addAllFootprintsKeepsCounts()
{
    // Both trees share this table, so a reference from fromHash() means the same footprint in
    // either of them.
    const auto footprints = regionFootprints();
    Built built({"main#main>a ac=2 fp=1\nmain#main>b>c ac=3 sc=1 fp=2"}, footprints);
    Built other({"main#main>x ac=5 fp=1"}, footprints);
    MultiSamplePSVModelItem &target = other.node("main>x");
    const auto countsBefore = target.counts();
    // Collects footprints from the whole subtree of main: 2 hits for hash 1 and, from the deeper
    // c, 3 active and 1 sleeping for hash 2. The target had 5 for hash 1 and so ends at 7, while
    // its own hit counts do not change.
    built.node("main").addAllFootprintsTo(target);
    QCOMPARE(target.counts().activeCores, countsBefore.activeCores);
    QCOMPARE(target.counts().sleepingCores, countsBefore.sleepingCores);
    const QMap<quint64, LUMPSVModelItem::Counts> hashes = target.footprintHashCounts();
    QCOMPARE(hashes.value(1).activeCores, countsBefore.activeCores + 2u);
    QCOMPARE(hashes.value(2).activeCores, quint64(3));
    const HitCounts &element = target.unscaledPerSampleFootprints(DataScope::Threads).at(0);
    QCOMPARE(element.mActiveSelfAndChildHits.value(footprints->fromHash(1)), qint64(7));
    QCOMPARE(element.mActiveSelfAndChildHits.value(footprints->fromHash(2)), qint64(3));
    QCOMPARE(element.mSleepingSelfAndChildHits.value(footprints->fromHash(2)), qint64(1));

    // Onto a node of its own subtree: the target's own share is not doubled.
    MultiSamplePSVModelItem &c = built.node("main>b>c");
    // The 3 hits of b are the ones c already holds. Adding them again would give 6.
    built.node("main>b").addAllFootprintsTo(c);
    QCOMPARE(c.counts().activeCores, quint64(3));
    QCOMPARE(c.footprintHashCounts().value(2).activeCores, quint64(3));
}

void tst_MultiSamplePSVModelItemCategories::deepCallPath()
{
    QStringList frames {"main#main"};
    // Gives a path of 100002 frames with main and MPI_Send, deep enough that a recursive walk
    // could exhaust the call stack. The names cycle through f0 to f6, so neighbouring frames
    // always differ.
    for (int i = 0; i < 100000; ++i)
        frames.append(QStringLiteral("f%1").arg(i % 7));
    frames.append("MPI_Send ac=1");
    Built built({frames.join(QLatin1Char('>'))});
    built.root->calculateCategorisedHits(nullptr, nullptr);
    // The single hit at the bottom must reach main under the MPI category, through every level
    // between.
    const HitCounts &main = built.node("main").unscaledHitCounts(DataScope::Threads);
    QCOMPARE(main.mActiveSelfAndChildHits.value(activity().MPI_P2P_MAIN_THREAD), qint64(1));
}

// Runs the tests without creating an application object. The .moc include after it is needed
// because the Q_OBJECT class is declared in a .cpp file.
QTEST_APPLESS_MAIN(tst_MultiSamplePSVModelItemCategories)
#include "tst_multisamplepsvmodelitemcategories.moc"
