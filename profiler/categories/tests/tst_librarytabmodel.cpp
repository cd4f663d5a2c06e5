/*
 * Builds small call trees from compact text samples, derives the library tab's models from them
 * and checks rows, entry points, call edges, region hits and scaled totals. Most tests go through
 * Built, which merges the samples into a source tree, assigns libraries, categorises the hits, and
 * then flattens the tree into a library model plus entry-point roots held by a LibraryTabModel.
 * The derived models read their core scalings from the source root, so a test that wants other
 * core counts changes them there. Two tests bypass the tree and fill a bare root or a
 * LibraryHitCounts account by hand.
 */
#include "profiler/categories/applicationactivitycategoryphylum.h"
#include "profiler/categories/librarytabmodel.h"
#include "profiler/categories/multisamplepsvmodelrootitem.h"
#include "profiler/glyphs/footprintcategoryphylum.h"
#include "profiler/glyphs/regionscategorisationpolicy.h"
#include "profiler/glyphs/regionscategoryphylum.h"
#include "testing/samplestext.h"

#include <QtTest>

#include <cstring>
#include <memory>
#include <vector>

namespace {

using Root = MultiSamplePSVModelRootItem;

// The cast is unchecked: it relies on the nodes of these trees being MultiSamplePSVModelItem, and
// on the caller passing an index below childCount().
const MultiSamplePSVModelItem *child(const PSVModelItem &node, int i)
{
    return static_cast<const MultiSamplePSVModelItem *>(node.childAt(i));
}

// A categorised merged tree over samples in compact text whose frames take
// their libraries by function name, and its library tab model as the
// root's restructuring makes it.
struct Built
{
    // The steps depend on each other: libraries are set before the hits are categorised, and both
    // are done before the tree is flattened. A null policy leaves both phyla null, which gives a
    // model without region data.
    Built(const QStringList &perSample, const QMap<QString, QString> &libraries, int processes = 16,
          RegionsFromFootprintCategorisationPolicy *policy = nullptr)
    {
        // The list holds raw pointers to samples that live in owner, so it may be used only as
        // long as this object exists.
        const QList<Sample *> list = SamplesText::samples(perSample, owner);
        QSharedPointer<FootprintCategoryPhylum> footprints;
        QSharedPointer<RegionsCategoryPhylum> regions;
        if (policy) {
            footprints = policy->footprintCategories();
            regions = policy->categories();
        }
        // The sample range is inclusive, hence size() - 1 as its end: two samples give the range 0
        // to 1.
        root.reset(new Root(processes, list, 0, list.size() - 1, regions, footprints, nullptr));
        // An explicit stack visits the whole tree. The order of the visit does not matter, since a
        // node's library depends on its own function name alone.
        std::vector<MultiSamplePSVModelItem *> work {root.get()};
        while (!work.empty()) {
            MultiSamplePSVModelItem *node = work.back();
            work.pop_back();
            // A function that is not in the map gets a null library name. In the first
            // libraryModel row this is how solve ends up under "[other]".
            node->setLibrary(libraries.value(node->position().function));
            for (int i = 0; i < node->childCount(); ++i)
                work.push_back(const_cast<MultiSamplePSVModelItem *>(child(*node, i)));
        }
        root->calculateCategorisedHits(policy, nullptr);
        // The library model has no samples of its own. It copies the source's process count and
        // sample range, and its last argument names the source root as the one whose scalings it
        // shares.
        auto *model = new Root(root->numProcesses(), QList<Sample *>(), 0, root->numSamples() - 1,
                               regions, footprints, nullptr, root.get());
        model->setCoresPerProcess(root->numCoresPerProcess());
        QHash<QString, Root *> entryPoints;
        // One pass fills two results: the library rows below model, and the map of entry-point
        // roots that the tab later looks up by display name.
        root->populateFlatModel(MultiSamplePSVModelItem::Library, model, policy, &entryPoints,
                                nullptr);
        // Nothing here deletes model or the entry-point roots, because from this point they are
        // left to the tab.
        tab.reset(new LibraryTabModel(model, entryPoints));
    }
    Root &libraries() const { return *tab->libraryModel(); }

    // Members are destroyed in reverse order, so the tab goes first, then the source root whose
    // scalings its models share, and the samples last. Reordering these three would leave pointers
    // dangling during destruction.
    std::vector<std::unique_ptr<Sample>> owner;
    std::unique_ptr<Root> root;
    std::unique_ptr<LibraryTabModel> tab;
};

// Sums over the categories give active/sleeping hits, followed by the active self hits. Two active
// hits below a node print as "hits=2/0 self=0".
QString hitsText(const MultiSamplePSVModelItem &node)
{
    const HitCounts &cores = node.unscaledHitCounts(DataScope::Threads);
    return QStringLiteral("hits=%1/%2 self=%3")
        .arg(cores.mActiveSelfAndChildHits.sum())
        .arg(cores.mSleepingSelfAndChildHits.sum())
        .arg(cores.activeSelfHits);
}

// Each library row with its hits, entry-frame core counts, account and
// call edges, and below it the entry points of its entry-point root.
QString libraryText(const Built &built)
{
    QStringList lines;
    const Root &model = built.libraries();
    for (int i = 0; i < model.childCount(); ++i) {
        const MultiSamplePSVModelItem &row = *child(model, i);
        const LibraryHitCounts account = model.libraryHitCounts(row.library());
        const SparseArray<HitCounts> &perSample
            = account.unscaledPerSampleTotalHitCounts(DataScope::Threads);
        // Only active hits are added, to be comparable with the activeCores count printed beside
        // them.
        qint64 accounted = 0;
        for (auto it = perSample.begin(); it != perSample.end(); ++it)
            accounted += it->mActiveSelfAndChildHits.sum();
        // Chained arg() calls fill the lowest-numbered marker still left, so the calls must stay
        // in the order of the markers.
        lines.append(QStringLiteral("%1 %2 cores=%3 account=%4 calls=[%5] callers=[%6]")
                         .arg(row.displayName(), hitsText(row))
                         .arg(row.counts().activeCores)
                         .arg(accounted)
                         .arg(account.directChildLibraries().join(QLatin1Char(',')),
                              account.directParentLibraries().join(QLatin1Char(','))));
        const Root *points = built.tab->libraryEntryPointModel(row.library());
        if (!points)
            continue;
        // For an entry-point root library() returns the heading, such as "Entry points to
        // libA.so", and not a plain library name.
        lines.append(QStringLiteral("  ") + points->library());
        for (int j = 0; j < points->childCount(); ++j) {
            const MultiSamplePSVModelItem &point = *child(*points, j);
            lines.append(QStringLiteral("    %1@%2:%3 %4")
                             .arg(point.displayName(), point.position().file.toString())
                             .arg(point.position().line)
                             .arg(hitsText(point)));
        }
    }
    return lines.join(QLatin1Char('\n'));
}

} // namespace

// Qt Test runs the private slots as tests, and a slot ending in _data supplies the rows for its
// namesake. Each test makes its own models, so none depends on the order they run in.
class tst_LibraryTabModel : public QObject
{
    Q_OBJECT

private slots:
    void libraryModel_data();
    void libraryModel();
    void entryPointsShareTheSourceScalings();
    void regions();
    void secondWrapperLibraryReplacesEntryPoints();
    void mostSignificant_data();
    void mostSignificant();
    void emptyModel();
    void coresPerProcess();
    void totalsInFullPrecision();
    void totalsFollowTheScalingRoot();
    void unknownLibrary();
    void directLibrariesSorted();
    void libraryHitCountsArrays();
    void heldSamplesAsAWalk_data();
    void heldSamplesAsAWalk();
    void totalsAsAPlainRecount();
};

void tst_LibraryTabModel::libraryModel_data()
{
    QTest::addColumn<QStringList>("samples");
    QTest::addColumn<QString>("expected");
    const QString app = QStringLiteral("libapp.so");
    // solve has 1 hit of its own and 2 below MPI_Send, so its row shows hits=1 but cores=3. The
    // wrapper and PMPI_Send come from different libraries yet share one "[mpi]" row. The wrapper's
    // file and line are absent from the entry point, which prints as "MPI_Send@:-1".
    QTest::newRow("no library and the MPI wrapper")
        << QStringList {"main#main>solve>MPI_Send@liblum-sampler-pmpi/w.c:4>PMPI_Send ac=2\n"
                        "main#main>solve ac=1"}
        << "[other] hits=1/0 self=0 cores=3 account=3 calls=[[mpi]] callers=[]\n"
           "  Entry points to [other]\n"
           "    solve@:-1 hits=3/0 self=0\n"
           "[mpi] hits=2/0 self=0 cores=2 account=2 calls=[] callers=[[other]]\n"
           "  Entry points to [mpi]\n"
           "    MPI_Send@:-1 hits=2/0 self=0";
    // a1 covers 1 + 2 = 3 cores. a2 lies below it on the same path, so libA.so stays at 3 and a2
    // is no entry point. b1 is entered on two paths, 2 + 4 = 6, but libB.so's hits are 4, because
    // the other 2 were spent in a2 and belong to libA.so.
    QTest::newRow("recursion enters a library once per path")
        << QStringList {"main#main>a1>b1>a2 ac=2\nmain#main>a1 ac=1\nmain#main>b1 ac=4"}
        << "libA.so hits=3/0 self=0 cores=3 account=3 calls=[libB.so] callers=[libB.so]\n"
           "  Entry points to libA.so\n"
           "    a1@:-1 hits=3/0 self=0\n"
           "libB.so hits=4/0 self=0 cores=6 account=6 calls=[libA.so] callers=[libA.so]\n"
           "  Entry points to libB.so\n"
           "    b1@:-1 hits=6/0 self=0";
    QTest::newRow("the smallest positive line")
        << QStringList {"main#main>p1>e@e.c:30 ac=1\nmain#main>p2>e@e.c:10 ac=2\n"
                        "main#main>p3>e@e.c:20 ac=1\nmain#main>p3>e@e.c:-4 ac=1"}
        << "libA.so hits=0/0 self=0 cores=5 account=5 calls=[libE.so] callers=[]\n"
           "  Entry points to libA.so\n"
           "    p1@:-1 hits=1/0 self=0\n"
           "    p2@:-1 hits=2/0 self=0\n"
           "    p3@:-1 hits=2/0 self=0\n"
           "libE.so hits=5/0 self=0 cores=5 account=5 calls=[] callers=[libA.so]\n"
           "  Entry points to libE.so\n"
           "    e@e.c:10 hits=5/0 self=0";
    // "src//e.c" and "src/./e.c" name the same file, so the two calls merge into one entry point
    // with 1 + 1 = 2 hits. It shows the first spelling together with the smaller line, 3, which
    // came from the second.
    QTest::newRow("one entry point per file however written")
        << QStringList {"main#main>p1>e@src//e.c:5 ac=1\nmain#main>p2>e@src/./e.c:3 ac=1"}
        << "libA.so hits=0/0 self=0 cores=2 account=2 calls=[libE.so] callers=[]\n"
           "  Entry points to libA.so\n"
           "    p1@:-1 hits=1/0 self=0\n"
           "    p2@:-1 hits=1/0 self=0\n"
           "libE.so hits=2/0 self=0 cores=2 account=2 calls=[] callers=[libA.so]\n"
           "  Entry points to libE.so\n"
           "    e@src//e.c:3 hits=2/0 self=0";
}

void tst_LibraryTabModel::libraryModel()
{
    QFETCH(QStringList, samples);
    QFETCH(QString, expected);
    // One map serves all rows. solve is left out on purpose for the expected text: its row must
    // read "[other]".
    const QMap<QString, QString> libraries {{"MPI_Send", "liblum-sampler-pmpi-openmpi.so"},
                                            {"PMPI_Send", "libmpi.so"},
                                            {"a1", "libA.so"},
                                            {"a2", "libA.so"},
                                            {"b1", "libB.so"},
                                            {"p1", "libA.so"},
                                            {"p2", "libA.so"},
                                            {"p3", "libA.so"},
                                            {"e", "libE.so"}};
    Built built(samples, libraries);
    QCOMPARE(libraryText(built), expected);
}

void tst_LibraryTabModel::entryPointsShareTheSourceScalings()
{
    Built built({"main#main>x ac=2"}, {{"x", "libX.so"}});
    const Root *points = built.tab->libraryEntryPointModel(QStringLiteral("libX.so"));
    QVERIFY(points);
    QCOMPARE(points->numProcesses(), built.root->numProcesses());
    QCOMPARE(points->numSamples(), built.root->numSamples());
    // The addresses are compared, not the values. An equal copy would fail here, and it would go
    // stale once the source root computed its scalings again.
    QCOMPARE(&points->perSampleScaling(DataScope::Threads),
             &built.root->perSampleScaling(DataScope::Threads));
    // The entry point's full hits, its own totals left empty.
    QVERIFY(points->unscaledHitCounts(DataScope::Threads).isEmpty());
    // Two active hits fit into the 16 cores of the default 16 processes, so scaling leaves them at
    // 2.0.
    QCOMPARE(child(*points, 0)->getTotalChildHits(DataScope::Threads), 2.0);
}

// x has 1 hit of its own and 2 through y. Rows split the region hits as 1 and 2, while entry
// points and accounts keep the whole 3, the same division as for ordinary hits.
void tst_LibraryTabModel::regions()
{
    // The policy is declared before the tree that is built with it, so it is also destroyed after
    // it.
    RegionsFromFootprintCategorisationPolicy policy(QSharedPointer<FootprintCategoryPhylum>(
        new FootprintCategoryPhylum(SamplesText::footprints({{1, {"A"}}, {2, {"A", "B"}}}))));
    Built built({"main#main>x>y ac=2 fp=1\nmain#main>x ac=1 fp=2"},
                {{"x", "libX.so"}, {"y", "libY.so"}}, 16, &policy);
    const Root &model = built.libraries();
    QVERIFY(model.isRegionsDataEnabled());
    // There is one sample, so index 0 holds all region hits of an array.
    const auto regionHits = [](const SparseArray<HitCounts> &array) {
        return array.at(0).mActiveSelfAndChildHits.sum();
    };
    // The policy fills the library items' region arrays with the frames'
    // footprints (x's own and, through y, libY's).
    QCOMPARE(regionHits(child(model, 0)->unscaledPerSampleRegionsHitCounts(DataScope::Threads)),
             qint64(1));
    QCOMPARE(regionHits(child(model, 1)->unscaledPerSampleRegionsHitCounts(DataScope::Threads)),
             qint64(2));
    // Entry points and accounts take the frames' whole region hits.
    const Root *points = built.tab->libraryEntryPointModel(QStringLiteral("libX.so"));
    QCOMPARE(regionHits(child(*points, 0)->unscaledPerSampleRegionsHitCounts(DataScope::Threads)),
             qint64(3));
    QCOMPARE(regionHits(model.libraryHitCounts(QStringLiteral("libX.so"))
                            .unscaledPerSampleRegionsTotalHitCounts(DataScope::Threads)),
             qint64(3));
    // The model's root sums its items' region hits.
    QCOMPARE(regionHits(model.unscaledPerSampleRegionsHitCounts(DataScope::Threads)), qint64(3));
}

// Two wrapper libraries with different file names share the display name "[mpi]". Rows are kept
// per library, but entry-point roots and accounts are found by display name, so the rows stay
// apart while the rest meets under one key.
void tst_LibraryTabModel::secondWrapperLibraryReplacesEntryPoints()
{
    Built built({"main#main>a>MPI_Send ac=1\nmain#main>b>MPI_Recv ac=1"},
                {{"a", "libapp.so"},
                 {"b", "libapp.so"},
                 {"MPI_Send", "liblum-sampler-pmpi-a.so"},
                 {"MPI_Recv", "liblum-sampler-pmpi-b.so"}});
    const Root &model = built.libraries();
    QCOMPARE(model.childCount(), 3);
    QCOMPARE(child(model, 1)->displayName(), QStringLiteral("[mpi]"));
    QCOMPARE(child(model, 2)->displayName(), QStringLiteral("[mpi]"));
    // One root per display name: the later one; the earlier is freed (the
    // sanitizer build checks that nothing leaks).
    const Root *points = built.tab->libraryEntryPointModel(QStringLiteral("[mpi]"));
    QVERIFY(points);
    QCOMPARE(points->childCount(), 1);
    QCOMPARE(points->childAt(0)->position().function, QStringLiteral("MPI_Recv"));
    // Both rows book into the one account.
    QCOMPARE(model.libraryTotalHits(QStringLiteral("[mpi]"), DataScope::Threads), 2.0);
}

void tst_LibraryTabModel::mostSignificant_data()
{
    QTest::addColumn<QStringList>("samples");
    QTest::addColumn<QString>("total");
    QTest::addColumn<QString>("self");
    // With 2 hits each the earlier row wins, so a later library has to be strictly greater to take
    // its place.
    QTest::newRow("a tie keeps the first")
        << QStringList {"main#main>x ac=2\nmain#main>y ac=2"} << "libX.so"
        << "libX.so";
    QTest::newRow("the greater later one")
        << QStringList {"main#main>x ac=2\nmain#main>y ac=3"} << "libY.so"
        << "libY.so";
    // x's time is spent in y's library: x leads by total, y by own time.
    QTest::newRow("total and self differ")
        << QStringList {"main#main>x>y ac=3\nmain#main>x ac=1"} << "libX.so"
        << "libY.so";
}

void tst_LibraryTabModel::mostSignificant()
{
    QFETCH(QStringList, samples);
    QFETCH(QString, total);
    QFETCH(QString, self);
    Built built(samples, {{"x", "libX.so"}, {"y", "libY.so"}});
    QCOMPARE(built.tab->mostSignificantTotalTimeLibrary(DataScope::Threads), total);
    QCOMPARE(built.tab->mostSignificantSelfTimeLibrary(DataScope::Threads), self);
}

// Covers two kinds of empty tab. A default-constructed one has a library model without rows and
// one core per process; one given a null model reports 0 cores. Both answer the "most significant"
// queries with a null string.
void tst_LibraryTabModel::emptyModel()
{
    LibraryTabModel tab;
    QVERIFY(tab.libraryModel());
    QCOMPARE(tab.libraryModel()->childCount(), 0);
    QVERIFY(tab.mostSignificantTotalTimeLibrary(DataScope::Threads).isNull());
    QVERIFY(tab.mostSignificantSelfTimeLibrary(DataScope::MainThreadOnly).isNull());
    QVERIFY(!tab.libraryEntryPointModel(QStringLiteral("libm.so")));
    QCOMPARE(tab.numCoresPerProcess(), 1);

    LibraryTabModel none(nullptr, {});
    QCOMPARE(none.numCoresPerProcess(), 0);
    QVERIFY(none.mostSignificantSelfTimeLibrary(DataScope::Threads).isNull());
    // There is nothing to compare afterwards: the call only has to return although there is no
    // model to pass the value to.
    none.setCoresPerProcess(4);
}

// The core count set on the tab must reach the entry-point roots of both libraries, as they are
// separate models beside the library model.
void tst_LibraryTabModel::coresPerProcess()
{
    Built built({"main#main>x>y ac=1"}, {{"x", "libX.so"}, {"y", "libY.so"}});
    built.tab->setCoresPerProcess(4);
    QCOMPARE(built.tab->numCoresPerProcess(), 4);
    for (const QString &library : {QStringLiteral("libX.so"), QStringLiteral("libY.so")})
        QCOMPARE(built.tab->libraryEntryPointModel(library)->numCoresPerProcess(), 4);
}

void tst_LibraryTabModel::totalsInFullPrecision()
{
    // Three cores and five sleeping threads per sample: each sleeping hit
    // counts 0.6, the library's one per sample too.
    const QString sample = QStringLiteral("main#main>f sc=1\nmain#main>g sc=4");
    // Three processes with one core each give 3 cores for 5 sleeping threads, a factor of 3 / 5 =
    // 0.6. Over two equal samples f comes to 2 x 0.6 = 1.2 and g to 2 x 4 x 0.6 = 4.8.
    Built built({sample, sample}, {{"f", "libF.so"}, {"g", "libG.so"}}, 3);
    const Root &model = built.libraries();
    // QCOMPARE allows doubles a small relative difference. Equality to the last bit is checked in
    // totalsAsAPlainRecount.
    QCOMPARE(model.libraryTotalHits(QStringLiteral("libF.so"), DataScope::Threads), 1.2);
    QCOMPARE(model.libraryTotalHits(QStringLiteral("libG.so"), DataScope::Threads), 4.8);
    // Whole numbers are made from the finished sum. Converting sample by sample would lose the
    // fraction: 0.6 twice is 1.2, which becomes 1.
    QCOMPARE(MultiSamplePSVModelItem::wholeHitCount(
                 model.libraryTotalHits(QStringLiteral("libF.so"), DataScope::Threads)),
             qint64(1));
    // Main threads: none sampled.
    QCOMPARE(model.libraryTotalHits(QStringLiteral("libF.so"), DataScope::MainThreadOnly), 0.0);
}

void tst_LibraryTabModel::totalsFollowTheScalingRoot()
{
    const QString sample = QStringLiteral("main#main>f sc=1\nmain#main>g sc=4");
    Built built({sample, sample}, {{"f", "libF.so"}, {"g", "libG.so"}}, 3);
    const Root &model = built.libraries();
    const QString f = QStringLiteral("libF.so");
    QCOMPARE(model.libraryTotalHits(f, DataScope::Threads), 1.2);
    // Asking again must repeat the value, not add a second pass onto it.
    QCOMPARE(model.libraryTotalHits(f, DataScope::Threads), 1.2);
    // Six cores: nothing is scaled down any more. The source root computes
    // the scalings the library model shares.
    built.root->setCoresPerProcess(2);
    // Three processes with two cores make 6 cores for 5 threads, so the factor is 1 and f counts 1
    // per sample, 2.0 in all. A total kept from before the change would still read 1.2.
    QCOMPARE(model.libraryTotalHits(f, DataScope::Threads), 2.0);
    built.root->setCoresPerProcess(1);
    QCOMPARE(model.libraryTotalHits(f, DataScope::Threads), 1.2);

    // A root that is its own scaling root drops its totals when it
    // computes them again.
    Root &own = *built.root;
    // The path is root, main, f. The check of the function name below guards against a change in
    // child order, which would book g's hits instead.
    const MultiSamplePSVModelItem &frame = *child(*child(own, 0), 0);
    QCOMPARE(frame.position().function, QStringLiteral("f"));
    // The arguments come in pairs, threads first and main threads second: hit counts, per-sample
    // hits, then per-sample region hits. Both halves of a pair have the same type, so the compiler
    // would not notice a swap.
    own.addHitsForLibrary(f, frame.unscaledHitCounts(DataScope::Threads),
                          frame.unscaledHitCounts(DataScope::MainThreadOnly),
                          frame.unscaledPerSampleHitCounts(DataScope::Threads),
                          frame.unscaledPerSampleHitCounts(DataScope::MainThreadOnly),
                          frame.unscaledPerSampleRegionsHitCounts(DataScope::Threads),
                          frame.unscaledPerSampleRegionsHitCounts(DataScope::MainThreadOnly));
    QCOMPARE(own.libraryTotalHits(f, DataScope::Threads), 1.2);
    own.setCoresPerProcess(2);
    // The same step from 0.6 to 1 per sample as above, now on a root that computes the scalings
    // itself.
    QCOMPARE(own.libraryTotalHits(f, DataScope::Threads), 2.0);
}

void tst_LibraryTabModel::unknownLibrary()
{
    Built built({"main#main>x ac=2"}, {{"x", "libX.so"}});
    const Root &model = built.libraries();
    QCOMPARE(model.libraryTotalHits(QStringLiteral("libnothing.so"), DataScope::Threads), 0.0);
    // The repeated query checks that the first lookup of a missing name left nothing behind that
    // changes the answer.
    QCOMPARE(model.libraryTotalHits(QStringLiteral("libnothing.so"), DataScope::Threads), 0.0);
    const LibraryHitCounts none = model.libraryHitCounts(QStringLiteral("libnothing.so"));
    QCOMPARE(none.unscaledPerSampleTotalHitCounts(DataScope::Threads).size(), 0);
    QVERIFY(none.directChildLibraries().isEmpty());
    QVERIFY(!built.tab->libraryEntryPointModel(QStringLiteral("libnothing.so")));
    // The known library still has its total after the failed lookups.
    QCOMPARE(model.libraryTotalHits(QStringLiteral("libX.so"), DataScope::Threads), 2.0);
}

// The caller comes first and the called library second, and one registration records both
// directions. Names are sorted by character code, which puts "Beta" before "alpha", and the
// repeated alpha appears once.
void tst_LibraryTabModel::directLibrariesSorted()
{
    Root root;
    root.registerDirectChildLibrary(QStringLiteral("libcaller.so"), QStringLiteral("zeta"));
    root.registerDirectChildLibrary(QStringLiteral("libcaller.so"), QStringLiteral("Beta"));
    root.registerDirectChildLibrary(QStringLiteral("libcaller.so"), QStringLiteral("alpha"));
    root.registerDirectChildLibrary(QStringLiteral("libcaller.so"), QStringLiteral("alpha"));
    root.registerDirectChildLibrary(QStringLiteral("other"), QStringLiteral("zeta"));
    QCOMPARE(root.libraryHitCounts(QStringLiteral("libcaller.so")).directChildLibraries(),
             QStringList({"Beta", "alpha", "zeta"}));
    QCOMPARE(root.libraryHitCounts(QStringLiteral("zeta")).directParentLibraries(),
             QStringList({"libcaller.so", "other"}));
    QVERIFY(root.libraryHitCounts(QStringLiteral("zeta")).directChildLibraries().isEmpty());
    // zeta has an account because of its call edges, but no hits were booked into it, so the total
    // is zero.
    QCOMPARE(root.libraryTotalHits(QStringLiteral("zeta"), DataScope::Threads), 0.0);
}

// Fills one account directly and reads it back by scope. The samples used differ, 2 for cores, 1
// for main threads and 3 for regions, so an array stored in the wrong place would show up.
void tst_LibraryTabModel::libraryHitCountsArrays()
{
    const auto &activity = ApplicationActivityCategoryPhylum::instance();
    LibraryHitCounts counts;
    QCOMPARE(counts.unscaledPerSampleTotalHitCounts(DataScope::Threads).size(), 0);
    QCOMPARE(counts.unscaledPerSampleRegionsTotalHitCounts(DataScope::MainThreadOnly).size(), 0);

    HitCounts frame;
    frame.addHits(3, 1, 2, 0, activity.MPI_P2P_MAIN_THREAD);
    SparseArray<SampleHitCounts> cores(4);
    cores.findOrInsert(2) = frame;
    SparseArray<SampleHitCounts> main(4);
    main.findOrInsert(1) = frame;
    SparseArray<HitCounts> regions(4);
    regions.findOrInsert(3).addChildHits(5, 0, CategoryRef());
    counts.addHitsForFrame(frame, frame, cores, main, regions, SparseArray<HitCounts>(4),
                           activity.NONE);
    const SparseArray<HitCounts> &perSample
        = counts.unscaledPerSampleTotalHitCounts(DataScope::Threads);
    QCOMPARE(perSample.size(), 4);
    QCOMPARE(perSample.at(2).mActiveSelfAndChildHits.value(activity.MPI_P2P_MAIN_THREAD),
             qint64(3));
    // Child hits only: no self hits, and the account's own category.
    QCOMPARE(perSample.at(2).activeSelfHits, qint64(0));
    // The category is the one passed as the last argument, not the MPI category under which the
    // frame's hits are counted.
    QCOMPARE(perSample.at(2).category, activity.NONE);
    QCOMPARE(counts.unscaledPerSampleTotalHitCounts(DataScope::MainThreadOnly)
                 .at(1)
                 .mSleepingSelfAndChildHits.value(activity.MPI_P2P_MAIN_THREAD),
             qint64(1));
    // No separate array is passed for OpenMP: this scope finds the hits of the cores array at
    // sample 2.
    QCOMPARE(counts.unscaledPerSampleTotalHitCounts(DataScope::OpenMP).at(2).isEmpty(), false);
    const HitCounts &region
        = counts.unscaledPerSampleRegionsTotalHitCounts(DataScope::Threads).at(3);
    QCOMPARE(region.mActiveSelfAndChildHits.value(CategoryRef()), qint64(5));
    QVERIFY(region.category.isNull());
    // The size is taken once: a later frame of no samples changes nothing.
    counts.addHitsForFrame(frame, frame, SparseArray<SampleHitCounts>(),
                           SparseArray<SampleHitCounts>(), SparseArray<HitCounts>(),
                           SparseArray<HitCounts>(), activity.NONE);
    QCOMPARE(counts.unscaledPerSampleTotalHitCounts(DataScope::Threads).size(), 4);
}

// The sizes 64 and 65 sit on both sides of a 64-bit word: with 65 samples, index 64 is the first
// that needs a second word. The seeds are fixed, so a failing row fails again with the same data.
void tst_LibraryTabModel::heldSamplesAsAWalk_data()
{
    QTest::addColumn<int>("size");
    QTest::addColumn<int>("frames");
    QTest::addColumn<int>("seed");
    QTest::newRow("one sample") << 1 << 3 << 1;
    QTest::newRow("a word of samples") << 64 << 5 << 2;
    QTest::newRow("past a word") << 65 << 7 << 3;
    QTest::newRow("many frames") << 300 << 40 << 4;
}

// The samples the totals look at are every non-empty element a walk over
// the account's arrays meets, in its order: frames with random samples,
// some past the account's size, some empty, one first with no samples.
void tst_LibraryTabModel::heldSamplesAsAWalk()
{
    QFETCH(int, size);
    QFETCH(int, frames);
    QFETCH(int, seed);
    const auto &activity = ApplicationActivityCategoryPhylum::instance();
    const CategoryRef kinds[] = {activity.NONE, activity.MPI_P2P_MAIN_THREAD, CategoryRef()};
    QRandomGenerator random {quint32(seed)};
    LibraryHitCounts counts;
    // Booked before any samples arrive, this frame must leave the account's size open for the
    // first frame of the loop to set.
    counts.addHitsForFrame(HitCounts(), HitCounts(), SparseArray<SampleHitCounts>(),
                           SparseArray<SampleHitCounts>(), SparseArray<HitCounts>(),
                           SparseArray<HitCounts>(), activity.NONE);
    for (int f = 0; f < frames; ++f) {
        // The first frame sets the size; later ones may be longer.
        const int length = f == 0 ? size : size + int(random.bounded(3));
        SparseArray<SampleHitCounts> cores(length);
        SparseArray<SampleHitCounts> main(length);
        for (int k = 0, n = int(random.bounded(6)); k < n; ++k) {
            SampleHitCounts &hits = cores.findOrInsert(int(random.bounded(length)));
            // One time in four nothing is added, which leaves an element that is present in the
            // frame's array but empty.
            if (random.bounded(4) != 0)
                hits.addHits(1 + random.bounded(3), random.bounded(2), 0, 0,
                             kinds[random.bounded(3)]);
            // Main-thread hits go to an index drawn separately, so the scopes hold different
            // samples and cannot stand in for each other.
            if (random.bounded(2) == 0)
                main.findOrInsert(int(random.bounded(length))).addHits(1, 0, 0, 0, activity.NONE);
        }
        counts.addHitsForFrame(HitCounts(), HitCounts(), cores, main, SparseArray<HitCounts>(),
                               SparseArray<HitCounts>(), activity.NONE);
    }
    for (const DataScope::Enum scope :
         {DataScope::Threads, DataScope::OpenMP, DataScope::MainThreadOnly}) {
        const SparseArray<HitCounts> &array = counts.unscaledPerSampleTotalHitCounts(scope);
        std::vector<std::pair<qint32, const HitCounts *>> walked;
        // Addresses are recorded along with indices, so the comparison below demands the very same
        // elements in the same order, not just equal counts. The account must not change between
        // the two walks.
        for (auto it = array.begin(); it != array.end(); ++it)
            walked.emplace_back(it.index(), &*it);
        std::vector<std::pair<qint32, const HitCounts *>> visited;
        counts.forEachPerSampleTotal(scope, [&visited](qint32 index, const HitCounts &hits) {
            visited.emplace_back(index, &hits);
        });
        QVERIFY(visited == walked);
    }
}

// Each library's first total is, to the last bit, a plain recount over
// every element of its account: per sample the scaled active and sleeping
// child hits, summed apart and added at the end. Random trees of four
// libraries, under two core counts.
void tst_LibraryTabModel::totalsAsAPlainRecount()
{
    const QMap<QString, QString> libraries {
        {"a", "libA.so"}, {"b", "libB.so"}, {"c", "libC.so"}, {"MPI_Send", "libmpi.so"}};
    const QStringList functions = libraries.keys();
    // Comparing the bytes avoids the tolerance QCOMPARE has for doubles and also tells 0.0 from
    // -0.0.
    const auto sameBits = [](double a, double b) {
        quint64 x = 0;
        quint64 y = 0;
        std::memcpy(&x, &a, sizeof x);
        std::memcpy(&y, &b, sizeof y);
        return x == y;
    };
    // The fixed seed makes all eight trials repeatable.
    QRandomGenerator random(11);
    for (int trial = 0; trial < 8; ++trial) {
        QStringList perSample;
        for (int n = 0, samples = 1 + int(random.bounded(9)); n < samples; ++n) {
            QStringList lines;
            for (int k = 0, paths = 1 + int(random.bounded(5)); k < paths; ++k) {
                QStringList frames {QStringLiteral("main#main")};
                // Functions are drawn with repetition, so a path may enter a library again below
                // itself, as in a>b>a, which the account must count once.
                for (int d = 0, depth = 1 + int(random.bounded(4)); d < depth; ++d)
                    frames << functions.at(int(random.bounded(functions.size())));
                lines << frames.join(QLatin1Char('>'))
                        + QStringLiteral(" ac=%1 sc=%2 am=%3 sm=%4")
                              .arg(random.bounded(6))
                              .arg(random.bounded(5))
                              .arg(random.bounded(2))
                              .arg(random.bounded(2));
            }
            perSample << lines.join(QLatin1Char('\n'));
        }
        // With three processes, up to five active and four sleeping threads per path often exceed
        // the cores, so that scaling really takes part in the sums.
        Built built(perSample, libraries, 3);
        const Root &model = built.libraries();
        // The second core count changes the scalings after totals were already read, so the
        // recount also catches a total kept from the first round.
        for (const int cores : {1, 2}) {
            built.root->setCoresPerProcess(cores);
            // Iterating a QMap yields its values, here the library names. A library that no path
            // of the trial happened to use has an empty account, and both sides are then zero.
            for (const QString &library : libraries) {
                const LibraryHitCounts account = model.libraryHitCounts(library);
                for (const DataScope::Enum scope :
                     {DataScope::Threads, DataScope::OpenMP, DataScope::MainThreadOnly}) {
                    // Fetched after the core count is set, and from the source root, whose
                    // scalings the library model shares.
                    const QVector<HitCountsScaling> &scalings
                        = built.root->perSampleScaling(scope);
                    const SparseArray<HitCounts> &array
                        = account.unscaledPerSampleTotalHitCounts(scope);
                    // Two separate sums are part of the contract: floating-point addition depends
                    // on its order, so one running sum could differ in the last bit.
                    double active = 0;
                    double sleeping = 0;
                    for (auto it = array.begin(); it != array.end(); ++it) {
                        // The array is sparse, so the scaling is picked by the element's sample
                        // index and not by its position in the walk.
                        const HitCountsScaling &s = scalings.at(it.index());
                        active += HitCounts::totalScaledActiveChildHitsWhenNotTreatChildTimeAsSelf(
                            *it, s);
                        sleeping
                            += HitCounts::totalScaledSleepingChildHitsWhenNotTreatChildTimeAsSelf(
                                *it, s);
                    }
                    const double total = model.libraryTotalHits(library, scope);
                    // Seventeen significant digits are enough to tell any two doubles apart, so
                    // the message shows even a difference in the last bit.
                    QVERIFY2(sameBits(total, active + sleeping),
                             qPrintable(QStringLiteral("%1 %2: %3, not %4")
                                            .arg(library)
                                            .arg(int(scope))
                                            .arg(total, 0, 'g', 17)
                                            .arg(active + sleeping, 0, 'g', 17)));
                }
            }
        }
    }
}

// Runs the tests without creating an application object, so code exercised here cannot rely on one
// being present.
QTEST_APPLESS_MAIN(tst_LibraryTabModel)
#include "tst_librarytabmodel.moc"
