/*
 * Tests how the children of a call-tree node are flagged and regrouped when some of their frames
 * count as external code. Each test writes its samples as compact text, has Built merge them into
 * a tree, fetches the node main>work and calls restructureExternalCodeChildren on it with a
 * context taken from the settings and the index. The children that result are compared by name,
 * order, flag and hits. The tests share one settings store and one files index, so the switches
 * have to be set before a context is taken. The test that makes the index grow runs last.
 */
#include "common/config/kivconfig.h"
#include "common/config/lumconfig.h"
#include "common/projectfiles/projectfilesindex.h"
#include "common/startup/app/confighookinstaller.h"
#include "profiler/categories/externalcodesettings.h"
#include "profiler/categories/multisamplepsvmodelrootitem.h"
#include "profiler/categories/projectfilesqueries.h"
#include "profiler/glyphs/footprintcategoryphylum.h"
#include "profiler/glyphs/regionscategorisationpolicy.h"
#include "profiler/glyphs/regionscategoryphylum.h"
#include "testing/samplestext.h"

#include <QTemporaryDir>
#include <QtTest>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

namespace {

// Owns a merged tree together with the samples it was built from. Each string of perSample is one
// sample and each line inside it is one call path with its hits, so a text with two lines gives
// one sample with two paths.
struct Built
{
    explicit Built(const QStringList &perSample,
                   QSharedPointer<FootprintCategoryPhylum> footprints = {},
                   QSharedPointer<RegionsCategoryPhylum> regions = {})
    {
        const QList<Sample *> list = SamplesText::samples(perSample, owner);
        // The range is inclusive: three texts give samples 0 to 2.
        root.reset(new MultiSamplePSVModelRootItem(1, list, 0, list.size() - 1, regions,
                                                   footprints, nullptr));
    }
    // The node at a path of function names below the root.
    MultiSamplePSVModelItem &node(const QString &path) const
    {
        return SamplesText::nodeAt(*root, path);
    }

    // Holds the samples that the list only points to. It is declared before root, so the tree is
    // destroyed first and the samples outlive it; swapping the two members would reverse that.
    std::vector<std::unique_ptr<Sample>> owner;
    std::unique_ptr<MultiSamplePSVModelRootItem> root;
};

const MultiSamplePSVModelItem *childAt(const MultiSamplePSVModelItem &node, int i)
{
    // The cast is unchecked. It rests on these trees holding MultiSamplePSVModelItem nodes and on
    // i lying below childCount().
    return static_cast<const MultiSamplePSVModelItem *>(node.childAt(i));
}

// Each child: its display name (or function) and whether it is external.
QStringList childList(const MultiSamplePSVModelItem &node)
{
    QStringList list;
    for (int i = 0; i < node.childCount(); ++i) {
        const MultiSamplePSVModelItem *child = childAt(node, i);
        // Groups carry a display name, as in "f (external code)"; a frame that stays leaves it
        // empty and is named from its position, as in "solve (solver.c:9)".
        const QString name = child->displayName().isEmpty() ? child->position().displayName()
                                                            : child->displayName();
        list.append(name + (child->isExternal() ? QStringLiteral(" [ext]") : QString()));
    }
    return list;
}

qint64 activeHits(const MultiSamplePSVModelItem &node, DataScope::Enum scope)
{
    // Adds up the active hits over the categories; sleeping hits are left out.
    return node.unscaledHitCounts(scope).mActiveSelfAndChildHits.sum();
}

qint64 activeHitsAt(const MultiSamplePSVModelItem &node, DataScope::Enum scope, int sample)
{
    return node.unscaledPerSampleHitCounts(scope).at(sample).hits().mActiveSelfAndChildHits.sum();
}

} // namespace

// The settings come from the real store and the index is the real project
// files index, reached through the hooks start-up installs. The project:
// /app is the application's directory; /build/solver.c is mapped into it,
// /build/libfoo.c to a file outside it, and other paths are not mapped.
class tst_MultiSamplePSVModelItemExternal : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls these three itself: the first once before the tests, the second once after
    // them, and init() before each test and each data row.
    void initTestCase();
    void cleanupTestCase();
    void init();

    void decision_data();
    void decision();
    void includedExternalCodeStays();
    void framesOfOneFunctionBecomeOneGroup();
    void functionsGroupInFirstMetOrder();
    void noDebugInfo_data();
    void noDebugInfo();
    void withoutIndexOnlyFramesWithoutLinesGo();
    void footprintsCountOnce_data();
    void footprintsCountOnce();
    void buildOnAWorkerWhileTheIndexGrows();

private:
    LUMConfig *lum() const { return mConfig->getLUMConfig(); }
    // The settings and the index's answers as a build takes them.
    static ExternalCodeContext context(ProjectFilesIndex *index)
    {
        // Files added to the index later do not reach a context already taken, so a test takes a
        // new one after each change.
        return ExternalCodeContext::take(index);
    }
    void setSettings(bool includeExternal, bool noDebugIsExternal)
    {
        lum()->setIncludeExternalInPSV(includeExternal);
        lum()->setTreatNoDebugAsExternal(noDebugIsExternal);
    }

    // Declared first so that it is destroyed last, after the settings store whose two paths lie in
    // it.
    QTemporaryDir mDir;
    std::unique_ptr<KIVConfig> mConfig;
    std::unique_ptr<ProjectFilesIndex> mIndex;
};

void tst_MultiSamplePSVModelItemExternal::initTestCase()
{
    QVERIFY(mDir.isValid());
    mConfig = std::make_unique<KIVConfig>(mDir.filePath(QStringLiteral("system")),
                                          mDir.filePath(QStringLiteral("user")));
    // The application's directory is given by hand, so that no automatic
    // choice moves it.
    mConfig->setInternalDirsMode(KIVConfig::InternalDirsAutoNone);
    mIndex = std::make_unique<ProjectFilesIndex>();
    mIndex->setManualSourceDirs({"/app"}, false);
    // The two lists run in parallel: the first path maps to the first local file, the second to
    // the second. The checks below confirm the fixture, so a broken mapping fails here and not as
    // a puzzling result in a later test.
    QVERIFY(mIndex->addLocalFiles({"/build/solver.c", "/build/libfoo.c"},
                                  {"/app/solver.c", "/opt/foo/libfoo.c"}));
    QCOMPARE(mIndex->getLocalPath(QStringLiteral("/build/solver.c")),
             QStringLiteral("/app/solver.c"));
    // An unmapped path yields an empty local path even though it lies under /app. The row for
    // /app/direct.c relies on this: there the frame's own path has to decide.
    QVERIFY(mIndex->getLocalPath(QStringLiteral("/app/direct.c")).isEmpty());
    QVERIFY(mIndex->isInternalFile(QStringLiteral("/app/solver.c")));
    QVERIFY(!mIndex->isInternalFile(QStringLiteral("/opt/foo/libfoo.c")));

    installConfigHooks();
}

void tst_MultiSamplePSVModelItemExternal::cleanupTestCase()
{
    // The hooks are cleared before the objects behind them go, so no later question can reach a
    // destroyed settings store or index.
    ExternalCodeSettings::setSource({});
    ProjectFilesQueries::setSource({});
    mIndex.reset();
    mConfig.reset();
}

void tst_MultiSamplePSVModelItemExternal::init()
{
    // The starting point of each row: external code is grouped away, and a frame without line
    // information does not count as external. Tests that need other values set them themselves.
    setSettings(false, false);
}

void tst_MultiSamplePSVModelItemExternal::decision_data()
{
    QTest::addColumn<QString>("frame");
    QTest::addColumn<bool>("noDebugIsExternal");
    QTest::addColumn<bool>("withIndex");
    QTest::addColumn<bool>("external");
    // The switch is on to show that it has no effect on a frame with a usable line:
    // /build/solver.c maps to /app/solver.c, which is inside.
    QTest::newRow("mapped into the project") << "f@/build/solver.c:5" << true << true << false;
    QTest::newRow("mapped outside") << "f@/build/libfoo.c:5" << false << true << true;
    QTest::newRow("unmapped, own file inside")
        << "f@/app/direct.c:5" << false << true << false;
    QTest::newRow("unmapped, own file outside")
        << "f@/usr/src/memcpy.c:5" << false << true << true;
    QTest::newRow("no file") << "f" << false << true << false;
    QTest::newRow("no file, no debug is external") << "f" << true << true << true;
    QTest::newRow("file without line") << "f@/build/solver.c:0" << true << true << true;
    // Without an index no file can be placed, so a frame with a line stays internal even with the
    // switch on.
    QTest::newRow("no index") << "f@/build/libfoo.c:5" << true << false << false;
}

// With external code included nothing moves and only the flags tell.
void tst_MultiSamplePSVModelItemExternal::decision()
{
    QFETCH(QString, frame);
    QFETCH(bool, noDebugIsExternal);
    QFETCH(bool, withIndex);
    QFETCH(bool, external);
    // External code is included so that the child stays in place and can be looked at; otherwise
    // an external frame would give way to a group.
    setSettings(true, noDebugIsExternal);
    Built built({"main#main>work@/build/solver.c:1>" + frame + " ac=1"});
    MultiSamplePSVModelItem &work = built.node("main>work");
    work.restructureExternalCodeChildren(context(withIndex ? mIndex.get() : nullptr));
    QCOMPARE(work.childCount(), 1);
    QCOMPARE(childAt(work, 0)->isExternal(), external);
    QCOMPARE(work.hasOnlyExternalCodeChildren(), external);
}

void tst_MultiSamplePSVModelItemExternal::includedExternalCodeStays()
{
    setSettings(true, true);
    // One sample with three paths: a file outside the project, one inside it, and a frame with no
    // file at all.
    Built built({"main#main>work@/build/solver.c:1>memcpy@/usr/src/memcpy.c:3 ac=1\n"
                 "main#main>work@/build/solver.c:1>solve@/build/solver.c:9 ac=2\n"
                 "main#main>work@/build/solver.c:1>stripped ac=1"});
    MultiSamplePSVModelItem &work = built.node("main>work");
    work.restructureExternalCodeChildren(context(mIndex.get()));
    QCOMPARE(childList(work), (QStringList {"memcpy (memcpy.c:3) [ext]", "solve (solver.c:9)",
                                            "stripped [ext]"}));
    QVERIFY(!work.hasOnlyExternalCodeChildren());
    QVERIFY(childAt(work, 0)->displayName().isEmpty());

    // Without a source installed behind the hooks, an index is none.
    ProjectFilesQueries::setSource({});
    QVERIFY(!ProjectFilesQueries::of(mIndex.get()).canAsk());
    // Runs a second time over the same node, which works because the first run moved nothing. The
    // flags are decided anew: memcpy loses its mark as its file can no longer be judged, while
    // stripped keeps it because it has no line.
    work.restructureExternalCodeChildren(context(mIndex.get()));
    QCOMPARE(childList(work),
             (QStringList {"memcpy (memcpy.c:3)", "solve (solver.c:9)", "stripped [ext]"}));
    // Puts the source back for the tests that follow.
    installConfigHooks();
}

// Three frames of one external function, with subtrees of their own, become
// one childless group after the frames that stay, holding all their hits.
void tst_MultiSamplePSVModelItemExternal::framesOfOneFunctionBecomeOneGroup()
{
    Built built({"main#main>work@/build/solver.c:1>f@/usr/lib/f.c:10>inner ac=2 am=1\n"
                 "main#main>work@/build/solver.c:1>solve@/build/solver.c:9 ac=4",
                 "main#main>work@/build/solver.c:1>f@/usr/lib/f.c:20 ac=3\n"
                 "main#main>work@/build/solver.c:1>f@/usr/lib/f.c:30 ac=1 am=1",
                 "main#main>work@/build/solver.c:1>f@/usr/lib/f.c:30 ac=5"});
    MultiSamplePSVModelItem &work = built.node("main>work");
    QCOMPARE(work.childCount(), 4);
    // Child 0 is the first f frame; the group is expected to take over its library.
    static_cast<MultiSamplePSVModelItem *>(work.childAt(0))->setLibrary(QStringLiteral("libf.so"));
    // Grouping only moves hits between children, so the node's own total, 15 here, must come out
    // unchanged.
    const qint64 before = activeHits(work, DataScope::Threads);

    work.restructureExternalCodeChildren(context(mIndex.get()));
    QCOMPARE(childList(work), (QStringList {"solve (solver.c:9)", "f (external code) [ext]"}));
    const MultiSamplePSVModelItem &group = *childAt(work, 1);
    QVERIFY(group.isHideExternalCodeItem());
    QCOMPARE(group.childCount(), 0);
    QCOMPARE(group.library(), QStringLiteral("libf.so"));
    // Only the function survives in the position. File and line are emptied, the column is -1 and
    // the address 0, so the group points at no single frame.
    QCOMPARE(group.position().function, QStringLiteral("f"));
    QVERIFY(group.position().file.isEmpty());
    QCOMPARE(group.position().line, 0);
    QCOMPARE(group.position().column, -1);
    QCOMPARE(group.position().address, 0ull);
    QCOMPARE(group.specialType(), BaseLUMPSVModelItem::None);

    // 2 from the first sample, 3 + 1 from the second and 5 from the third. The first 2 were spent
    // in inner, which is gone, so the group must take the totals of the f frames and not just
    // their self hits.
    QCOMPARE(activeHits(group, DataScope::Threads), qint64(11));
    QCOMPARE(activeHits(group, DataScope::MainThreadOnly), qint64(2));
    QCOMPARE(activeHitsAt(group, DataScope::Threads, 0), qint64(2));
    QCOMPARE(activeHitsAt(group, DataScope::Threads, 1), qint64(4));
    QCOMPARE(activeHitsAt(group, DataScope::Threads, 2), qint64(5));
    QCOMPARE(activeHitsAt(group, DataScope::MainThreadOnly, 0), qint64(1));
    QCOMPARE(activeHitsAt(group, DataScope::MainThreadOnly, 1), qint64(1));
    QCOMPARE(group.counts().activeCores, quint64(11));
    QCOMPARE(group.unscaledHitCounts(DataScope::Threads).category.debugString(),
             QStringLiteral("NONE"));
    // The node itself keeps what it had.
    QCOMPARE(activeHits(work, DataScope::Threads), before);
}

void tst_MultiSamplePSVModelItemExternal::functionsGroupInFirstMetOrder()
{
    // Groups are formed by function and file. The first and third paths share both and give 1 + 3
    // = 4 hits. The last g lies in another file and gets a group of its own, although both groups
    // show the same name.
    Built built({"main#main>work@/build/solver.c:1>g@/build/libfoo.c:1 ac=1\n"
                 "main#main>work@/build/solver.c:1>f@/build/libfoo.c:2 ac=2\n"
                 "main#main>work@/build/solver.c:1>g@/build/libfoo.c:3 ac=3\n"
                 "main#main>work@/build/solver.c:1>g@/usr/lib/g.c:3 ac=4"});
    MultiSamplePSVModelItem &work = built.node("main>work");
    work.restructureExternalCodeChildren(context(mIndex.get()));
    QCOMPARE(childList(work), (QStringList {"g (external code) [ext]", "f (external code) [ext]",
                                            "g (external code) [ext]"}));
    QCOMPARE(activeHits(*childAt(work, 0), DataScope::Threads), qint64(4));
    QCOMPARE(activeHits(*childAt(work, 1), DataScope::Threads), qint64(2));
    QCOMPARE(activeHits(*childAt(work, 2), DataScope::Threads), qint64(4));
    QVERIFY(work.hasOnlyExternalCodeChildren());
}

void tst_MultiSamplePSVModelItemExternal::noDebugInfo_data()
{
    QTest::addColumn<bool>("includeExternal");
    QTest::addColumn<bool>("noDebugIsExternal");
    QTest::addColumn<QStringList>("children");
    // h is met first, yet stands after solve once grouped, because frames that stay come before
    // the groups.
    QTest::newRow("grouped") << false << true
                             << QStringList {"solve (solver.c:9)", "h (no debug info) [ext]"};
    QTest::newRow("not external") << false << false << QStringList {"h", "solve (solver.c:9)"};
    QTest::newRow("included") << true << true << QStringList {"h [ext]", "solve (solver.c:9)"};
}

void tst_MultiSamplePSVModelItemExternal::noDebugInfo()
{
    QFETCH(bool, includeExternal);
    QFETCH(bool, noDebugIsExternal);
    QFETCH(QStringList, children);
    setSettings(includeExternal, noDebugIsExternal);
    Built built({"main#main>work@/build/solver.c:1>h ac=1\n"
                 "main#main>work@/build/solver.c:1>solve@/build/solver.c:9 ac=1"});
    MultiSamplePSVModelItem &work = built.node("main>work");
    work.restructureExternalCodeChildren(context(mIndex.get()));
    QCOMPARE(childList(work), children);
}

void tst_MultiSamplePSVModelItemExternal::withoutIndexOnlyFramesWithoutLinesGo()
{
    setSettings(false, true);
    // Both h frames lack a line, but one has a file. They become two groups, and only the one
    // without a file is named "no debug info". memcpy has a line and stays, since its file cannot
    // be placed without an index.
    Built built({"main#main>work@/build/solver.c:1>memcpy@/usr/src/memcpy.c:3 ac=1\n"
                 "main#main>work@/build/solver.c:1>h ac=1\n"
                 "main#main>work@/build/solver.c:1>h@/usr/src/h.c:0 ac=1\n"
                 "main#main>work@/build/solver.c:1>solve@/build/solver.c:9 ac=1"});
    MultiSamplePSVModelItem &work = built.node("main>work");
    work.restructureExternalCodeChildren(context(nullptr));
    QCOMPARE(childList(work), (QStringList {"memcpy (memcpy.c:3)", "solve (solver.c:9)",
                                            "h (no debug info) [ext]", "h (external code) [ext]"}));
}

void tst_MultiSamplePSVModelItemExternal::footprintsCountOnce_data()
{
    QTest::addColumn<bool>("regions");
    QTest::newRow("regions") << true;
    QTest::newRow("no regions") << false;
}

// A grouped child's own footprints enter the group once; with regions those
// of its callees follow them.
void tst_MultiSamplePSVModelItemExternal::footprintsCountOnce()
{
    QFETCH(bool, regions);
    // Hash 1 stands for the list A and hash 2 for the list A, B; the fp= numbers in the samples
    // refer to them.
    const auto footprints = QSharedPointer<FootprintCategoryPhylum>(new FootprintCategoryPhylum(
        SamplesText::footprints({{1, {"A"}}, {2, {"A", "B"}}})));
    RegionsFromFootprintCategorisationPolicy policy(footprints);
    // Both lines run through the same f frame: 3 hits are its own with footprint 1, and 2 come
    // from inner with footprint 2. That makes 5 for the group in either row.
    Built built({"main#main>work@/build/solver.c:1>f@/usr/lib/f.c:10 ac=3 fp=1\n"
                 "main#main>work@/build/solver.c:1>f@/usr/lib/f.c:10>inner ac=2 fp=2"},
                policy.footprintCategories(), regions ? policy.categories() : nullptr);
    QCOMPARE(built.root->isRegionsDataEnabled(), regions);
    MultiSamplePSVModelItem &work = built.node("main>work");
    work.restructureExternalCodeChildren(context(mIndex.get()));
    QCOMPARE(work.childCount(), 1);
    const MultiSamplePSVModelItem &group = *childAt(work, 0);
    QCOMPARE(group.displayName(), QStringLiteral("f (external code)"));
    QCOMPARE(group.counts().activeCores, quint64(5));
    const QMap<quint64, LUMPSVModelItem::Counts> hashes = group.footprintHashCounts();
    // Adding the child's own footprint twice would give 6 here.
    QCOMPARE(hashes.value(1).activeCores, quint64(3));
    // inner is dropped with the subtree, so its footprint reaches the group only when regions are
    // on.
    QCOMPARE(hashes.value(2).activeCores, regions ? quint64(2) : quint64(0));
    const HitCounts &perSample = group.unscaledPerSampleFootprints(DataScope::Threads).at(0);
    QCOMPARE(perSample.mActiveSelfAndChildHits.value(footprints->fromHash(1)),
             regions ? qint64(3) : qint64(0));
    QCOMPARE(perSample.mActiveSelfAndChildHits.value(footprints->fromHash(2)),
             regions ? qint64(2) : qint64(0));
}

// The profiler's windows build their trees on a worker while the GUI thread
// goes on changing the index (a search or a tags load finishing): here it
// adds 10,000 local files, which map the frames' files into the project,
// while the worker groups the same frames over and over.
void tst_MultiSamplePSVModelItemExternal::buildOnAWorkerWhileTheIndexGrows()
{
    // Only the first 200 of the added files belong to frames; the rest keep the index growing
    // while the worker runs.
    constexpr int files = 10000;
    constexpr int frames = 200;
    QStringList lines;
    // One arg() fills both places, so frame 7 is f7 in /late/f7.c, and each frame is a function
    // and file of its own.
    for (int i = 0; i < frames; ++i)
        lines.append(QStringLiteral("main#main>work@/build/solver.c:1>f%1@/late/f%1.c:5 ac=1").arg(i));
    const QString sample = lines.join(QLatin1Char('\n'));

    // Taken here, before the build starts: the build judges every frame by
    // the index as it stood then.
    const ExternalCodeContext taken = context(mIndex.get());
    std::atomic<bool> adding {true};
    int rounds = 0;
    int groupedRounds = 0;
    // The do loop runs at least once, even if the files are added before the worker gets going.
    // Each round builds a new tree, because grouping changes the node it works on.
    std::thread worker([&] {
        do {
            Built built({sample});
            MultiSamplePSVModelItem &work = built.node("main>work");
            work.restructureExternalCodeChildren(taken);
            // A frame judged by the growing index could be found inside /app and stay ungrouped,
            // which spoils the round.
            bool grouped = work.childCount() == frames;
            for (int i = 0; grouped && i < frames; ++i)
                grouped = childAt(work, i)->isHideExternalCodeItem();
            // Plain ints are enough for the counters: the worker alone writes them, and they are
            // read after join().
            ++rounds;
            groupedRounds += grouped ? 1 : 0;
        } while (adding.load());
    });
    // One at a time into the path tables, as a finished search fills them;
    // the worker is joined before any check can end the test.
    int refused = 0;
    for (int i = 0; i < files; ++i) {
        // A refusal is counted and not checked on the spot: a failing check returns from the
        // function, and destroying a std::thread that is still joinable ends the program.
        if (!mIndex->addLocalFileImpl(QStringLiteral("/late/f%1.c").arg(i),
                                      QStringLiteral("/app/f%1.c").arg(i)))
            ++refused;
    }
    adding.store(false);
    worker.join();
    QCOMPARE(refused, 0);
    QVERIFY(rounds > 0);
    QCOMPARE(groupedRounds, rounds);

    // Taken now, the answers know the files: every frame is the project's.
    Built built({sample});
    MultiSamplePSVModelItem &work = built.node("main>work");
    // f7 now maps from /late/f7.c to /app/f7.c, so nothing is grouped and the 200 frames remain.
    work.restructureExternalCodeChildren(context(mIndex.get()));
    QCOMPARE(work.childCount(), frames);
    for (int i = 0; i < frames; ++i)
        QVERIFY(!childAt(work, i)->isExternal());
}

QTEST_GUILESS_MAIN(tst_MultiSamplePSVModelItemExternal)
#include "tst_multisamplepsvmodelitemexternal.moc"
