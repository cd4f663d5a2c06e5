/*
 * Checks the two passes that reshape a multi-sample call tree: one before the hits are
 * categorised, which splits nodes by callee, and one after, which sorts, groups, names and prunes
 * children. Trees are described as text, turned into samples and merged under one root by a small
 * fixture, so each test states its input and the expected shape side by side. Tests of the first
 * pass call it on the root directly; those of the second go through a helper that categorises the
 * hits first, since that pass works on them. The last test runs both passes in order on one very
 * deep tree. Small readers turn a node's children into lists that can be compared in one step.
 */
#include "profiler/categories/applicationactivitycategoryphylum.h"
#include "profiler/categories/externalcodesettings.h"
#include "profiler/categories/multisamplepsvmodelprogress.h"
#include "profiler/categories/multisamplepsvmodelrootitem.h"
#include "testing/envsetting.h"
#include "testing/psvtreecount.h"
#include "testing/samplestext.h"

#include <QtTest>

#include <memory>
#include <vector>

namespace {

// Owns the samples and the tree built from them. Neither constructor restructures anything, so a
// test sees the merged tree as it was described until it runs a pass itself.
struct Built
{
    // Each string is one sample and may hold several lines. In a line, ">" leads from caller to
    // callee, "@file:line" gives a position, "#kind" marks a special frame and "ac=" or "am="
    // gives hits. The ac hits are read back in the Threads scope, the am hits in the
    // MainThreadOnly scope.
    explicit Built(const QStringList &perSample)
    {
        const QList<Sample *> list = SamplesText::samples(perSample, owner);
        build(list);
    }
    // Over samples made by hand.
    explicit Built(std::unique_ptr<Sample> sample)
    {
        // The sample is moved into the owner first and the pointer is then taken from there,
        // because the parameter is empty after the move.
        owner.push_back(std::move(sample));
        build({owner.back().get()});
    }
    void build(const QList<Sample *> &list)
    {
        // The range runs from the first to the last sample index, both included: two samples give
        // 0 to 1. The list must not be empty, or the last index would be -1.
        root.reset(
            new MultiSamplePSVModelRootItem(1, list, 0, list.size() - 1, {}, {}, nullptr));
        // Room for every thread: scaled hits are then the counts themselves.
        root->setCoresPerProcess(1000);
    }
    // The first node at a path of function names below the root.
    // The node at a path of function names below the root.
    MultiSamplePSVModelItem &node(const QString &path) const
    {
        return SamplesText::nodeAt(*root, path);
    }
    // Categorised, then restructured after the hits.
    void restructureAfter(qint64 threshold, bool omitInsignificant = false,
                          bool omitPartial = false,
                          DataScope::Enum scope = DataScope::Threads)
    {
        // The order matters: the second pass judges and names nodes by hits, so these must be in
        // place before it starts. The first pass is not run here; a test that wants both must call
        // restructureBeforeCalculatingHits itself beforehand.
        root->calculateCategorisedHits(nullptr, nullptr);
        root->restructureAfterCalculatingHits(threshold, QStringLiteral("1"),
                                              ExternalCodeContext::take(nullptr), scope, nullptr,
                                              omitInsignificant, omitPartial);
    }

    // Declared before the root so that it is destroyed after it: members go in reverse order, and
    // the tree was built from raw pointers to these samples.
    std::vector<std::unique_ptr<Sample>> owner;
    std::unique_ptr<MultiSamplePSVModelRootItem> root;
};

// The cast is unchecked, so the node must belong to a tree whose children are
// MultiSamplePSVModelItem objects, as they are below the root in Built.
const MultiSamplePSVModelItem *childAt(const PSVModelItem &node, int i)
{
    return static_cast<const MultiSamplePSVModelItem *>(node.childAt(i));
}

// The lines of one sample: the prefix, then each child with its count.
QString lines(const QString &prefix, const QStringList &children)
{
    // The lines are joined into a single string and so end up in one sample. To spread hits over
    // two samples, a test passes two such strings to Built.
    QStringList all;
    for (const QString &child : children)
        all.append(prefix + child);
    return all.join(QLatin1Char('\n'));
}

// These are the names made by the second pass, usually taken from a node's callees. A plain leaf
// has none and gives an empty string, which is why many expected lists hold "".
QStringList displayNames(const PSVModelItem &node)
{
    QStringList names;
    for (int i = 0; i < node.childCount(); ++i)
        names.append(childAt(node, i)->displayName());
    return names;
}

// These are the frames' own names, whatever the display name says. A group of insignificant
// children has an empty one.
QStringList functions(const PSVModelItem &node)
{
    QStringList names;
    for (int i = 0; i < node.childCount(); ++i)
        names.append(node.childAt(i)->position().function);
    return names;
}

// Unscaled hits of the node and everything below it, summed over the categories. Since children
// are included, the value must survive when a pass removes or omits them.
qint64 activeHits(const MultiSamplePSVModelItem &node)
{
    return node.unscaledHitCounts(DataScope::Threads).mActiveSelfAndChildHits.sum();
}

QStringList repeated(const QString &text, int times)
{
    QStringList list;
    for (int i = 0; i < times; ++i)
        list.append(text);
    return list;
}

// Expected ending of a group's label when its children were left out. The leading blank is part of
// it, as it follows directly on "3 others".
const QString hint = QStringLiteral(" [to see set env. var. 'STRIX_OMIT_INSIGNIFICANT_ITEMS=0']");

} // namespace

// Qt Test runs the private slots in the order of their declaration and feeds each slot the rows of
// the function with the same name plus "_data". Each slot builds its own trees, so none depends on
// an earlier one; those that change the external code settings put them back.
class tst_MultiSamplePSVModelItemRestructure : public QObject
{
    Q_OBJECT

private slots:
    // before the hits are categorised
    void splitDecision_data();
    void splitDecision();
    void lineLessNodeSplitsByCallee();
    void splitNodeWithSelfHitsStays();
    void splitNodesInFirstMetOrder();
    void pythonNames();
    void progressCountsTheNodes();

    // after the hits are categorised
    void childrenSortedLargestFirst();
    void nothingGroupedWithoutThreshold();
    void levelWithoutSignificantChildGroupsNothing();
    void insignificantChildrenGrouped_data();
    void insignificantChildrenGrouped();
    void omittedChildrenKeepTheirHits();
    void threadEntryPointsNeverGrouped();
    void loneMpiChildNamesItsParent();
    void significantCalleesNameTheNode();
    void manyCalleesNamedOnceEach();
    void openMPNamesLeaveOutTheRuntime();
    void madeUpPythonFramesGo();
    void specialDisplayNames_data();
    void specialDisplayNames();
    void leafDisplayNames();
    void partialTraces();
    void userCodeBelow();
    void externalCodeGroupedFirst();

    void deepChainThroughBothPasses();
};

void tst_MultiSamplePSVModelItemRestructure::splitDecision_data()
{
    QTest::addColumn<QString>("frame");
    QTest::addColumn<QStringList>("callees");
    QTest::addColumn<int>("nodes");
    // Two callees with different names: enough to split a node that qualifies, so the rows using
    // this list differ only in the frame above it.
    const QStringList fg {"f@a.c:1", "g@a.c:2"};
    QTest::newRow("no line") << "x" << fg << 2;
    QTest::newRow("file and line") << "x@a.c:5" << fg << 1;
    // From here to "__kmp_" the frames do have a line, which alone would keep them whole as in the
    // row before. An OpenMP callee, or a frame from thread start or the OpenMP runtime, makes them
    // split all the same.
    QTest::newRow("outlined OpenMP callee")
        << "x@a.c:5" << QStringList {"solve._omp_fn.1", "g"} << 2;
    QTest::newRow("GOMP_ callee") << "x@a.c:5" << QStringList {"GOMP_parallel", "g"} << 2;
    QTest::newRow("omp_ callee") << "x@a.c:5" << QStringList {"omp_set_lock", "g"} << 2;
    QTest::newRow("pthread_create.c") << "start@/glibc/pthread_create.c:40" << fg << 2;
    QTest::newRow("L_kmp_invoke_pass_parms") << "L_kmp_invoke_pass_parms@k.c:3" << fg << 2;
    QTest::newRow("__kmp_") << "__kmp_invoke_microtask@k.c:3" << fg << 2;
    QTest::newRow("one function") << "x" << QStringList {"f@a.c:1", "f@a.c:2"} << 1;
    // A callee without a name gets no node of its own. It stays below the original x, which
    // together with the nodes for f and g makes three.
    QTest::newRow("empty names stay") << "x" << QStringList {"@a.c:9", "f", "g"} << 3;
    // Special frames stay whole even though they have no line and two named callees.
    QTest::newRow("thread entry point") << "x#thread" << fg << 1;
    QTest::newRow("program") << "x#program" << fg << 1;
    QTest::newRow("partial") << "x#partial" << fg << 1;
    // Below an OpenMP region runtime calls are left out of the count. Here only f remains, so the
    // region is not split. In the next row f and g remain: each gets a node, and the original
    // keeps omp_get_thread_num, which makes three.
    QTest::newRow("omp runtime calls do not count")
        << "x#omp" << QStringList {"omp_get_thread_num", "zorvane_probe", "f"} << 1;
    QTest::newRow("omp runtime calls stay")
        << "x#omp" << QStringList {"omp_get_thread_num", "f", "g"} << 3;
}

// How many nodes of the frame's function main holds after the first pass.
void tst_MultiSamplePSVModelItemRestructure::splitDecision()
{
    QFETCH(QString, frame);
    QFETCH(QStringList, callees);
    QFETCH(int, nodes);
    QStringList children;
    for (const QString &callee : callees)
        children.append(callee + " ac=1");
    Built built({lines("main#main>" + frame + ">", children)});
    // The bare name is read from the tree before the pass, as the frame text may also carry a
    // file, a line or a kind.
    const QString function = built.node("main").childAt(0)->position().function;
    built.root->restructureBeforeCalculatingHits(nullptr);
    const MultiSamplePSVModelItem &main = built.node("main");
    QCOMPARE(functions(main), repeated(function, nodes));
    // Splitting may only redistribute hits. Each callee was given one, so the sum over the
    // resulting nodes must equal the number of callees, however many nodes there are.
    qint64 total = 0;
    for (int i = 0; i < main.childCount(); ++i)
        total += activeHits(*childAt(main, i));
    QCOMPARE(total, qint64(callees.size()));

    // The root's own children are never split.
    Built top({lines(frame + ">", children)});
    // The same frame directly below the root stays one node in every row, including those that
    // split it below main.
    top.root->restructureBeforeCalculatingHits(nullptr);
    QCOMPARE(top.root->childCount(), 1);
}

// Follows all that a split node must carry over: position, library and thread type are copied,
// while hits are divided by callee in total, per scope and per sample.
void tst_MultiSamplePSVModelItemRestructure::lineLessNodeSplitsByCallee()
{
    Built built({lines("main#main>x>", {"f@a.c:1 ac=1 am=1", "g@b.c:3 ac=1"}),
                 lines("main#main>x>", {"f@a.c:2 ac=2"})});
    // The text form gives x no library, so one is set by hand before the pass; otherwise the check
    // that both halves inherit it would compare empty strings.
    built.node("main>x").setLibrary(QStringLiteral("libx.so"));
    built.root->restructureBeforeCalculatingHits(nullptr);

    const MultiSamplePSVModelItem &main = built.node("main");
    QCOMPARE(main.childCount(), 2);
    const MultiSamplePSVModelItem &f = *childAt(main, 0);
    const MultiSamplePSVModelItem &g = *childAt(main, 1);
    for (const MultiSamplePSVModelItem *split : {&f, &g}) {
        QCOMPARE(split->position(), Position(QStringLiteral("x")));
        QCOMPARE(split->library(), QStringLiteral("libx.so"));
        QCOMPARE(split->threadType(), main.threadType());
    }
    // The split nodes share one position, so the callee's name is what tells them apart.
    QCOMPARE(f.functionOnLine(), QStringLiteral("f"));
    QCOMPARE(g.functionOnLine(), QStringLiteral("g"));
    // Both calls to f land under one node but stay separate children, since their lines differ.
    QCOMPARE(functions(f), (QStringList {"f", "f"}));
    QCOMPARE(functions(g), QStringList {"g"});
    // f has 1 hit in the first sample and 2 in the second, hence 3. The am=1 is not added here; it
    // shows up only in the main thread scope below.
    QCOMPARE(activeHits(f), qint64(3));
    QCOMPARE(activeHits(g), qint64(1));
    QCOMPARE(f.unscaledHitCounts(DataScope::MainThreadOnly).mActiveSelfAndChildHits.sum(),
             qint64(1));
    QCOMPARE(f.counts().activeCores, quint64(3));
    // The per-sample counts must be divided as well: index 0 holds the 1 hit of the first sample,
    // index 1 the 2 of the second.
    QCOMPARE(
        f.unscaledPerSampleHitCounts(DataScope::Threads).at(0).hits().mActiveSelfAndChildHits.sum(),
        qint64(1));
    QCOMPARE(
        f.unscaledPerSampleHitCounts(DataScope::Threads).at(1).hits().mActiveSelfAndChildHits.sum(),
        qint64(2));
    QCOMPARE(f.getTotalCombinedHits(DataScope::Threads), 3.0);
}

// Hits in x itself belong to no callee, so the original node has to remain for them. Of its 4 hits
// in all it keeps 2, and f and g take 1 each with them.
void tst_MultiSamplePSVModelItemRestructure::splitNodeWithSelfHitsStays()
{
    Built built({"main#main>x ac=2\n" + lines("main#main>x>", {"f ac=1", "g ac=1"})});
    built.root->restructureBeforeCalculatingHits(nullptr);
    const MultiSamplePSVModelItem &main = built.node("main");
    QCOMPARE(main.childCount(), 3);
    const MultiSamplePSVModelItem &x = *childAt(main, 0);
    // The node that stays comes first and has handed over all its children; its counts must have
    // shrunk accordingly.
    QCOMPARE(x.childCount(), 0);
    QCOMPARE(activeHits(x), qint64(2));
    QCOMPARE(x.counts().activeCores, quint64(2));
    QCOMPARE(x.getTotalCombinedHits(DataScope::Threads), 2.0);
    QCOMPARE(childAt(main, 1)->functionOnLine(), QStringLiteral("f"));
}

void tst_MultiSamplePSVModelItemRestructure::splitNodesInFirstMetOrder()
{
    // g is met first and again third. The second call joins the node already made for it, so the
    // order is g, f, h and not sorted by name.
    Built built({lines("main#main>x>", {"g@a.c:1 ac=1", "f@a.c:2 ac=1", "g@a.c:3 ac=1",
                                        "h@a.c:4 ac=1"})});
    built.root->restructureBeforeCalculatingHits(nullptr);
    const MultiSamplePSVModelItem &main = built.node("main");
    QStringList order;
    for (int i = 0; i < main.childCount(); ++i)
        order.append(childAt(main, i)->functionOnLine());
    QCOMPARE(order, (QStringList {"g", "f", "h"}));
}

// The interpreter's "<module>" frame is renamed after its script file, and Python frames get a
// common library name. The rename must also reach the lookup by name in the parent.
void tst_MultiSamplePSVModelItemRestructure::pythonNames()
{
    // "<module>" cannot be written as a frame of the text form: the
    // interpreter's frame is made by hand. Enough siblings for main to look
    // its children up by name.
    std::unique_ptr<Sample> sample(new Sample);
    // The count of 12 matches the twelve children added below with 1 each: nine fillers, the
    // module, the eval frame and the plain one.
    auto *top = new LUMPSVModelItem(Position(QStringLiteral("main")), 12, 0, 0, 0, QString());
    top->setSpecial(BaseLUMPSVModelItem::Main);
    sample->psv()->addChild(top);
    const auto leaf = [&](const Position &position) {
        return new LUMPSVModelItem(position, 1, 0, 0, 0, QString());
    };
    for (int i = 0; i < 9; ++i)
        top->addChild(leaf(Position(QStringLiteral("s%1").arg(i))));
    LUMPSVModelItem *module = leaf(Position("<module>", "/scripts/run.py", 3, 0, 0));
    module->setSpecial(BaseLUMPSVModelItem::PythonNode);
    module->addChild(leaf(Position(QStringLiteral("work"))));
    top->addChild(module);
    top->addChild(leaf(Position(QStringLiteral("[PYTHON_eval]"))));
    top->addChild(leaf(Position(QStringLiteral("plain"))));
    Built built(std::move(sample));
    built.root->restructureBeforeCalculatingHits(nullptr);

    MultiSamplePSVModelItem &main = built.node("main");
    const MultiSamplePSVModelItem &renamed = built.node("main>run.py");
    QCOMPARE(renamed.library(), QStringLiteral("[python script]"));
    QCOMPARE(renamed.position().file.toString(), QStringLiteral("/scripts/run.py"));
    QCOMPARE(built.node("main>[PYTHON_eval]").library(), QStringLiteral("[python script]"));
    QVERIFY(built.node("main>plain").library().isEmpty());
    // Nine fillers, s0 to s8, come before it, so index 9 shows that the node was renamed in place
    // and not moved.
    QCOMPARE(functions(main).indexOf("run.py"), 9);
    // Found by its new name, and no longer by the old one.
    const PSVModelItem *found = main.findChildLUMModelItem(
        Position("run.py", "/scripts/run.py", 3, 0, 0), BaseLUMPSVModelItem::PythonNode,
        LUMPositionCompare::FullPosition);
    QCOMPARE(found, static_cast<const PSVModelItem *>(&renamed));
    // If a lookup table still held the old key, the node would be found under a name it no longer
    // has, and a later search by the new name could miss it.
    QVERIFY(!main.findChildLUMModelItem(Position("<module>", "/scripts/run.py", 3, 0, 0),
                                        BaseLUMPSVModelItem::PythonNode,
                                        LUMPositionCompare::FullPosition));
}

// The progress total has to include the nodes that splitting adds, and the root itself.
void tst_MultiSamplePSVModelItemRestructure::progressCountsTheNodes()
{
    Built built({lines("main#main>", {"x>f ac=1", "x>g>h ac=1", "y@a.c:1>f ac=1",
                                      "y@a.c:1>g ac=1"})});
    MultiSamplePSVModelProgress progress;
    built.root->restructureBeforeCalculatingHits(&progress);
    QCOMPARE(int(progress.numNodesAfterFirstRestructure()), countNodes(*built.root));
    // The input has 9 nodes: the root, main, x with f, g and h, and y with f and g. Only x splits,
    // having no line, which adds one.
    QCOMPARE(countNodes(*built.root), 10);
}

void tst_MultiSamplePSVModelItemRestructure::childrenSortedLargestFirst()
{
    // Two pairs of equal hits: b and d have 5, a and c have 2. Equal children keep the order in
    // which they were met, so the result is the same on each run.
    Built built({lines("main#main>x@a.c:1>", {"a ac=2", "b ac=5", "c ac=2", "d ac=5"})});
    built.restructureAfter(0);
    QCOMPARE(functions(built.node("main>x")),
             (QStringList {"b", "d", "a", "c"}));
}

void tst_MultiSamplePSVModelItemRestructure::nothingGroupedWithoutThreshold()
{
    Built built({lines("main#main>x@a.c:1>", {"big ac=100", "small ac=1"})});
    // Omitting is switched on here, yet with a threshold of 0 nothing counts as insignificant and
    // there is no group to empty.
    built.restructureAfter(0, true);
    QCOMPARE(functions(built.node("main>x")), (QStringList {"big", "small"}));
}

void tst_MultiSamplePSVModelItemRestructure::levelWithoutSignificantChildGroupsNothing()
{
    // With a threshold of 5, b has 2 hits and a has 1. As no child reaches it, a group would
    // swallow the whole level, so all stay visible and all of them name the node.
    Built built({lines("main#main>x@a.c:1>", {"a ac=1", "b>b1 ac=1", "b>b2 ac=1"})});
    built.restructureAfter(5);
    QCOMPARE(functions(built.node("main>x")), (QStringList {"b", "a"}));
    QCOMPARE(functions(built.node("main>x>b")), (QStringList {"b1", "b2"}));
    QCOMPARE(built.node("main>x").displayName(), QStringLiteral("b, a"));
}

void tst_MultiSamplePSVModelItemRestructure::insignificantChildrenGrouped_data()
{
    QTest::addColumn<QStringList>("small");
    QTest::addColumn<QString>("label");
    QTest::addColumn<int>("hits");
    QTest::addColumn<QStringList>("firstGrouped");
    // s1 has 2 hits through t1 and t2, s2 and s3 have 1 each: 4 in the group. The label counts the
    // direct children, 3, not the nodes below them.
    QTest::newRow("three") << QStringList {"s2 ac=1", "s1>t1 ac=1", "s1>t2 ac=1", "s3 ac=1"}
                           << "3 others" << 4 << QStringList {"t1", "t2"};
    // A single small child is grouped too, with the singular label.
    QTest::newRow("one") << QStringList {"s1>t1 ac=1"} << "1 other" << 1 << QStringList {"t1"};
}

// Children below the threshold go into one group, the node's last child;
// below it they are restructured with no threshold.
void tst_MultiSamplePSVModelItemRestructure::insignificantChildrenGrouped()
{
    QFETCH(QStringList, small);
    QFETCH(QString, label);
    QFETCH(int, hits);
    QFETCH(QStringList, firstGrouped);
    Built built({lines("main#main>x@a.c:1>", QStringList {"big ac=10"} + small)});
    built.restructureAfter(5);
    const MultiSamplePSVModelItem &x = built.node("main>x");
    QCOMPARE(x.childCount(), 2);
    QCOMPARE(x.childAt(0)->position().function, QStringLiteral("big"));
    const MultiSamplePSVModelItem &group = *childAt(x, 1);
    QCOMPARE(group.displayName(), label);
    // The group is recognised by its flag, not by a special type, which stays None.
    QVERIFY(group.isInsignificantGroupItem());
    QCOMPARE(group.specialType(), BaseLUMPSVModelItem::None);
    // A group has no samples of its own behind it; its counts are the sums of its children and
    // must agree in each form in which they are kept.
    QCOMPARE(activeHits(group), qint64(hits));
    QCOMPARE(group.counts().activeCores, quint64(hits));
    QCOMPARE(group.getTotalCombinedHits(DataScope::Threads), double(hits));
    // The largest grouped child first; below it nothing is grouped.
    QCOMPARE(group.childAt(0)->position().function, QStringLiteral("s1"));
    QCOMPARE(functions(*group.childAt(0)), firstGrouped);
    // Grouped children add nothing to the parent's name or to its number of functions.
    QCOMPARE(x.displayName(), QStringLiteral("big"));
    QCOMPARE(x.numFunctions(), 1);
}

void tst_MultiSamplePSVModelItemRestructure::omittedChildrenKeepTheirHits()
{
    // The three small children have 1 hit each. They are dropped, but the group must still account
    // for their 3 hits, in total and per sample, or the numbers below x would no longer add up.
    Built built({lines("main#main>x@a.c:1>", {"big ac=10", "s1>t ac=1", "s2 ac=1", "s3 ac=1"})});
    built.restructureAfter(5, true);
    const MultiSamplePSVModelItem &x = built.node("main>x");
    QCOMPARE(displayNames(x), (QStringList {"", "3 others" + hint}));
    const MultiSamplePSVModelItem &group = *childAt(x, 1);
    QCOMPARE(group.childCount(), 0);
    QCOMPARE(activeHits(group), qint64(3));
    QCOMPARE(group.unscaledPerSampleHitCounts(DataScope::Threads)
                 .at(0)
                 .hits()
                 .mActiveSelfAndChildHits.sum(),
             qint64(3));
}

void tst_MultiSamplePSVModelItemRestructure::threadEntryPointsNeverGrouped()
{
    // Both w and s have 1 hit, below the threshold of 5. Only s is grouped; w stays as a node of
    // its own because it starts a thread, and the group still comes last.
    Built built({lines("main#main>x@a.c:1>", {"big ac=10", "w#thread ac=1", "s ac=1"})});
    built.restructureAfter(5);
    QCOMPARE(displayNames(built.node("main>x")), (QStringList {"", "w", "1 other"}));
}

// A child that is nothing but an MPI call is folded into its caller: the node goes, its name
// becomes the caller's display name and its hits stay there under their MPI category.
void tst_MultiSamplePSVModelItemRestructure::loneMpiChildNamesItsParent()
{
    Built built({"main#main>x@a.c:1>MPI_Send@mpi.c:7 ac=3"});
    built.restructureAfter(0);
    const MultiSamplePSVModelItem &x = built.node("main>x");
    QCOMPARE(x.childCount(), 0);
    QCOMPARE(x.displayName(), QStringLiteral("MPI_Send"));
    QCOMPARE(x.numFunctions(), 1);
    QCOMPARE(x.getTotalMpiHits(DataScope::Threads), 3.0);
    QCOMPARE(x.unscaledHitCounts(DataScope::Threads).mActiveSelfAndChildHits.value(
                 ApplicationActivityCategoryPhylum::instance().MPI_P2P_MAIN_THREAD),
             qint64(3));

    // The MPI library's own thread is filed under an MPI category too; it
    // stays as a thread, and only the frames inside it go.
    Built worker({"progress#mpi_thread>poll@mpi.c:9 ac=2\nmain#main>x ac=1"});
    worker.restructureAfter(0);
    QCOMPARE(displayNames(*worker.root), (QStringList {"[MPI worker threads]", "main"}));
    QCOMPARE(childAt(*worker.root, 0)->childCount(), 0);
    QCOMPARE(activeHits(*childAt(*worker.root, 0)), qint64(2));
}

void tst_MultiSamplePSVModelItemRestructure::significantCalleesNameTheNode()
{
    // Sorted by hits these are g with 5, f with 4, f with 3 and tiny with 1. A child that just
    // reaches the threshold of 3 still counts. The two f nodes stay separate but are named once,
    // which gives "g, f" and two functions.
    Built built({lines("main#main>x@a.c:1>", {"f@a.c:2 ac=3", "g@a.c:3 ac=5", "tiny ac=1",
                                              "f@a.c:9 ac=4"})});
    built.restructureAfter(3);
    const MultiSamplePSVModelItem &x = built.node("main>x");
    QCOMPARE(x.displayName(), QStringLiteral("g, f"));
    QCOMPARE(x.numFunctions(), 2);
    QCOMPARE(displayNames(x), (QStringList {"", "", "", "1 other"}));

    // The names are judged in the scope asked for: in the main threads only
    // g reaches the threshold, the sorting stays with the threads.
    Built scoped({lines("main#main>x@a.c:1>", {"f@a.c:2 ac=3", "g@a.c:3 ac=2 am=5"})});
    // f has 3 hits in all threads but none in the main threads, so it goes into the group, whose
    // function is empty. g has 5 there and is the one name left.
    scoped.restructureAfter(3, false, false, DataScope::MainThreadOnly);
    QCOMPARE(scoped.node("main>x").displayName(), QStringLiteral("g"));
    QCOMPARE(functions(scoped.node("main>x")), (QStringList {"g", ""}));
}

// Past a handful of names the names met are looked up in a table.
void tst_MultiSamplePSVModelItemRestructure::manyCalleesNamedOnceEach()
{
    QStringList children;
    QStringList expected;
    for (int i = 0; i < 100; ++i) {
        // The line differs for each of the 100 calls, so 100 children remain, while the names
        // repeat after 37. With equal hits the order is kept, and the name lists c0 to c36 once
        // each, in first-met order.
        children.append(QStringLiteral("c%1@a.c:%2 ac=1").arg(i % 37).arg(i + 1));
        if (i < 37)
            expected.append(QStringLiteral("c%1").arg(i));
    }
    Built built({lines("main#main>x@a.c:1>", children)});
    built.restructureAfter(0);
    const MultiSamplePSVModelItem &x = built.node("main>x");
    QCOMPARE(x.childCount(), 100);
    QCOMPARE(x.displayName(), expected.join(", "));
    QCOMPARE(x.numFunctions(), 37);
}

void tst_MultiSamplePSVModelItemRestructure::openMPNamesLeaveOutTheRuntime()
{
    // In r the runtime calls have 7 of the 8 hits, yet only work names the region. In q there is
    // nothing else to show, so the runtime names are used after all rather than leaving the region
    // without a callee's name.
    Built built({lines("main#main>r#omp>", {"__kmp_wait ac=4", "zorvane_probe ac=3", "work ac=1"}),
                 lines("main#main>q#omp>", {"__kmp_wait ac=1", "zorvane_probe ac=1"})});
    built.restructureAfter(0);
    QCOMPARE(built.node("main>r").displayName(), QStringLiteral("work"));
    QCOMPARE(built.node("main>r").numFunctions(), 1);
    QCOMPARE(built.node("main>q").displayName(), QStringLiteral("__kmp_wait, zorvane_probe"));
}

void tst_MultiSamplePSVModelItemRestructure::madeUpPythonFramesGo()
{
    // The made-up frame goes together with inner below it. Its 5 hits stay in x, which still has
    // 6, but neither frame appears among the children or in the name.
    Built built({lines("main#main>x@a.c:1>", {"[PYTHON_frame]>inner ac=5", "f ac=1"})});
    built.restructureAfter(0);
    QCOMPARE(functions(built.node("main>x")), QStringList {"f"});
    QCOMPARE(built.node("main>x").displayName(), QStringLiteral("f"));
    QCOMPARE(activeHits(built.node("main>x")), qint64(6));
}

void tst_MultiSamplePSVModelItemRestructure::specialDisplayNames_data()
{
    QTest::addColumn<QString>("frame");
    QTest::addColumn<bool>("raw");
    QTest::addColumn<QString>("name");
    // A program shows the last part of its path with a marker. With raw names switched on, the
    // next row expects the function exactly as it was recorded.
    QTest::newRow("program") << "/bin/prog#program" << false << "prog [program]";
    QTest::newRow("program, raw") << "/bin/prog#program" << true << "/bin/prog";
    QTest::newRow("omp thread") << "w#omp_thread" << false << "[OpenMP overhead (no region active)]";
    QTest::newRow("mpi thread") << "w#mpi_thread" << false << "[MPI worker threads]";
    QTest::newRow("omp monitor") << "w#omp_monitor" << false << "[OpenMP monitor threads]";
    QTest::newRow("mpi monitor") << "w#mpi_monitor" << false << "[MPI monitor threads]";
    QTest::newRow("overhead") << "w#overhead" << false << "[OpenMP overhead]";
    QTest::newRow("accelerator monitor")
        << "w#accelerator_monitor" << false << "[Accelerator monitor thread]";
    QTest::newRow("accelerator thread")
        << "w#accelerator_thread" << false << "[Accelerator worker thread]";
    QTest::newRow("callsite tracing")
        << "w#callsite_tracing_overhead" << false << "[Callsite tracing overhead]";
    // Entry points are named after themselves. The last two rows show the contrast for an ordinary
    // frame: raw names give its own name, otherwise it takes that of its callee.
    QTest::newRow("main") << "w#main" << false << "w";
    QTest::newRow("thread") << "w#thread" << false << "w";
    QTest::newRow("plain, raw") << "w" << true << "w";
    QTest::newRow("plain") << "w" << false << "leaf";
}

void tst_MultiSamplePSVModelItemRestructure::specialDisplayNames()
{
    QFETCH(QString, frame);
    QFETCH(bool, raw);
    QFETCH(QString, name);
    // Set before the tree is built, so that building, restructuring and naming all run under the
    // same setting.
    EnvSetting setting("STRIX_RAW_PSV_FUNCTION_NAMES", raw ? "1" : QByteArray());
    Built built({frame + ">leaf@a.c:2 ac=1"});
    built.restructureAfter(0);
    QCOMPARE(built.root->childCount(), 1);
    QCOMPARE(childAt(*built.root, 0)->displayName(), name);
}

// Covers the names of nodes that have no named callee: an ordinary leaf shows nothing, y falls
// back to its own name because its callee is nameless, and an unknown address is shown as it is.
void tst_MultiSamplePSVModelItemRestructure::leafDisplayNames()
{
    // "<unknown>" cannot be written as a frame of the text form: that leaf
    // is added by hand.
    std::unique_ptr<Sample> sample = SamplesText::sample({"main#main>x@a.c:1 ac=1",
                                                          "main#main>x@a.c:1>leaf@a.c:2 ac=2",
                                                          "main#main>x@a.c:1>y>@a.c:3 ac=1"});
    PSVModelItem *x = sample->psv()->childAt(0)->childAt(0);
    auto *unknown = new LUMPSVModelItem(Position("<unknown> 0x400", "lib.so", 0, 0, 0), 1, 0, 0, 0,
                                        QString());
    x->addChild(unknown);
    Built built(std::move(sample));
    built.restructureAfter(0);
    // leaf comes first with 2 hits; y and the unknown frame have 1 each and keep their order.
    QCOMPARE(displayNames(built.node("main>x")), (QStringList {"", "y", "<unknown> 0x400"}));
    // A node without children meets this condition trivially, so callers must not read it as proof
    // that external code was called.
    QVERIFY(built.node("main>x>leaf").hasOnlyExternalCodeChildren());
    QVERIFY(built.root->assertSanity(QString()));
    QVERIFY(built.root->assertMainThreadSanity(QString()));
}

// The label is singular or plural depending on the number of children: q, with f and g, comes
// first with 2 hits, then p with f alone.
void tst_MultiSamplePSVModelItemRestructure::partialTraces()
{
    const QStringList sample {lines("main#main>", {"p#partial>f ac=1", "q#partial>f ac=1",
                                                   "q#partial>g ac=1"})};
    Built kept(sample);
    kept.restructureAfter(0);
    QCOMPARE(displayNames(kept.node("main")), (QStringList {"[partial traces]", "[partial trace]"}));
    QCOMPARE(kept.node("main").displayName(), QStringLiteral("main"));

    Built omitted(sample);
    omitted.restructureAfter(0, false, true);
    // With the children omitted both labels are plural, also for p with its single trace. The hits
    // stay in the node.
    QCOMPARE(displayNames(omitted.node("main")),
             (QStringList {"[partial traces]", "[partial traces]"}));
    QCOMPARE(omitted.node("main>q").childCount(), 0);
    QCOMPARE(activeHits(omitted.node("main>q")), qint64(2));
}

// Only user code (a file and a line, not external, not a group) below a
// node sets its flag; external frames here are the ones without debug
// information.
void tst_MultiSamplePSVModelItemRestructure::userCodeBelow()
{
    ExternalCodeSettings::setSource([] {
        ExternalCodeSettings settings;
        settings.treatNoDebugAsExternal = true;
        return settings;
    });
    Built built({lines("main#main>", {"x>lib>libinner ac=10", "x>tiny ac=1",
                                      "y>solve@s.c:3 ac=1"})});
    built.restructureAfter(5);
    // Reset before the checks: a failing QVERIFY or QCOMPARE returns from the test at once, and
    // the settings would then carry over into the tests that follow.
    ExternalCodeSettings::setSource({});
    QVERIFY(built.node("main>x>lib").isExternal());
    QCOMPARE(displayNames(built.node("main>x")), (QStringList {"libinner", "1 other"}));
    // All below x, lib, libinner and tiny, has no debug information and is therefore external
    // here; the group around tiny does not count as user code either.
    QVERIFY(!built.node("main>x").hasSignificantUserCodeDescendant());
    // y went into main's group, and still tells main about its user code.
    QCOMPARE(displayNames(built.node("main")), (QStringList {"lib", "1 other"}));
    // The empty part of the path is the group, which has no function name. y has 1 hit against a
    // threshold of 5, but its callee solve has a file and a line, so the flag is set on y and
    // passed up to main. solve itself has nothing below it.
    QVERIFY(built.node("main>>y").hasSignificantUserCodeDescendant());
    QVERIFY(!built.node("main>>y>solve").hasSignificantUserCodeDescendant());
    QVERIFY(built.node("main").hasSignificantUserCodeDescendant());
}

// External code is grouped before the children are sorted and judged; the
// groups keep the names they were made with.
void tst_MultiSamplePSVModelItemRestructure::externalCodeGroupedFirst()
{
    ExternalCodeSettings::setSource([] {
        ExternalCodeSettings settings;
        settings.includeExternalInPsv = false;
        settings.treatNoDebugAsExternal = true;
        return settings;
    });
    // main and x get a file and a line because frames without them are treated as external here.
    // lib has 4 hits, 2 of its own and 2 through inner, and so just reaches the threshold of 4;
    // solve with 3 does not.
    Built built(
        {lines("main@m.c:1#main>x@a.c:1>", {"solve@a.c:2 ac=3", "lib>inner ac=2", "lib ac=2"})});
    built.restructureAfter(4);
    ExternalCodeSettings::setSource({});
    const MultiSamplePSVModelItem &x = built.node("main>x");
    // The external group keeps its longer label, whereas x is named after the plain function, lib.
    // inner is no longer shown as a node.
    QCOMPARE(displayNames(x), (QStringList {"lib (no debug info)", "1 other"}));
    QVERIFY(childAt(x, 0)->isHideExternalCodeItem());
    QCOMPARE(childAt(x, 0)->childCount(), 0);
    QCOMPARE(x.displayName(), QStringLiteral("lib"));
    // solve is user code and still counts, although it sits inside the group of insignificant
    // children.
    QVERIFY(!x.hasOnlyExternalCodeChildren());
}

// Runs both passes on a chain of 100000 frames, deep enough that using up stack space for each
// level could exhaust the stack.
void tst_MultiSamplePSVModelItemRestructure::deepChainThroughBothPasses()
{
    constexpr int depth = 100000;
    QStringList frames {"main#main"};
    for (int i = 0; i < depth; ++i)
        frames.append(QStringLiteral("f%1").arg(i % 7));
    const QString chain = frames.join(QLatin1Char('>'));
    Built built({chain + ">a@a.c:1 ac=1\n" + chain + ">b@b.c:1 ac=2"});
    MultiSamplePSVModelProgress progress;
    built.root->restructureBeforeCalculatingHits(&progress);
    // The innermost frame of the chain called two functions from no line.
    const int nodes = countNodes(*built.root);
    // The root, main, the 100000 frames, a and b make depth + 4. Splitting the innermost frame
    // into one node for a and one for b adds the fifth.
    QCOMPARE(nodes, depth + 5);
    QCOMPARE(int(progress.numNodesAfterFirstRestructure()), nodes);

    built.restructureAfter(0);
    const PSVModelItem *at = built.root.get();
    // The first step leads from the root to main, so after depth steps this is the last frame but
    // one, the parent of the two split nodes.
    for (int i = 0; i < depth; ++i)
        at = at->childAt(0);
    const auto *last = static_cast<const MultiSamplePSVModelItem *>(at);
    QCOMPARE(last->childCount(), 2);
    // b has 2 hits and a has 1, so b comes first although a was met first.
    QCOMPARE(displayNames(*last), (QStringList {"b", "a"}));
    QCOMPARE(childAt(*last, 0)->functionOnLine(), QStringLiteral("b"));
    QCOMPARE(childAt(*last, 0)->displayName(), QStringLiteral("b"));
    // The innermost index is 99999, and 99999 % 7 is 4. Both split nodes are therefore called f4,
    // which names their parent once; one level further up the callee is f3.
    QCOMPARE(last->displayName(), QStringLiteral("f4"));
    QCOMPARE(static_cast<const MultiSamplePSVModelItem *>(last->parent())->displayName(),
             QStringLiteral("f3"));
    // With a threshold of 0 the second pass neither groups nor removes a node here.
    QCOMPARE(countNodes(*built.root), nodes);
    QVERIFY(built.root->assertMainThreadSanity(QString()));
}

// Runs the tests without creating an application object. The moc output is included below it
// because the class with Q_OBJECT is defined in this source file and not in a header.
QTEST_APPLESS_MAIN(tst_MultiSamplePSVModelItemRestructure)
#include "tst_multisamplepsvmodelitemrestructure.moc"
