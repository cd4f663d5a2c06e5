/*
 * Tests the per-node view that the binding checks read, and the helpers that turn a topology tree
 * into masks of cores and regions. The view tests build a Node from topology text and hand-made
 * processes, lay a view with a thread filter over it and compare counts and means. The mask tests
 * leave the view out and pass a tree straight to the helpers. Trees and masks are made up here, so
 * the expected numbers do not depend on the machine that runs the tests.
 */
#include "affinitytest.h"

#include "profiler/affinity/threadaffinityexemplarview.h"

#include <QtTest>

#include <cmath>

namespace {

// Hides every thread.
class HideAll : public ThreadAffinityThreadFilter
{
public:
    // Dropping all threads leaves the view with zero threads and zero used PUs, the one case in
    // which its means divide zero by zero.
    bool isThreadDisplayed(const ThreadAffinityThreadData *) const override { return false; }
};

// A node of the topology text under id 1 with the given processes.
struct Node
{
    // The view hands out the topology pointer stored in here, so a Node has to outlive the views
    // built on it.
    ThreadAffinityData data;
    // The 1 has to match the id the topology is stored under below; it is what ties the exemplar
    // to its tree.
    ThreadAffinityExemplar exemplar {1, QStringLiteral("node01")};

    Node(const QString &topology, const QVector<ThreadAffinityProcessData> &processes)
    {
        // An empty text stores no tree at all, which is how noTopology() gets a view whose
        // topology is null. Otherwise release() gives the tree up to data.
        if (!topology.isEmpty())
            data.addNodeCpuTopologyData(1, cpuTopologyFromText(topology).release());
        for (const ThreadAffinityProcessData &process : processes)
            exemplar.addProcessData(process);
    }
};

ThreadAffinityProcessData processWith(int pid, const QVector<ThreadAffinityThreadData> &threads)
{
    ThreadAffinityProcessData process(pid, pid, "app");
    for (const ThreadAffinityThreadData &thread : threads)
        process.addThreadData(thread);
    return process;
}

// A childType of 0 hangs an ordinary child and 1 a memory child. The index fills both index
// arguments, and the new node is returned so that the caller can hang the next level below it.
NodeCpuTopology *add(NodeCpuTopology *parent, int childType, int type, quint32 index)
{
    auto *child = new NodeCpuTopology(childType, type, index, index, 0, QString(), QString(),
                                      QString());
    parent->addChild(child);
    return child;
}

} // namespace

// The exemplar view's statistics over its visible threads, and the masks of
// a node's cores and regions.
class TestThreadAffinityExemplarView : public QObject
{
    Q_OBJECT

private slots:
    void typeWords_data();
    void typeWords();
    void viewOrderAndFilter();
    void statistics_data();
    void statistics();
    void hiddenThreadsGiveNaN();
    void noTopology();
    void smtCoreMasks_data();
    void smtCoreMasks();
    void numaRegionsUnderPackages();
    void regionTypesDownToFirstPu();
};

void TestThreadAffinityExemplarView::typeWords_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("word");
    QTest::newRow("machine") << 0 << "Machine";
    QTest::newRow("PU") << 3 << "PU";
    QTest::newRow("NUMA") << 13 << "NUMANode";
    QTest::newRow("PCI") << 15 << "PCI Device";
    QTest::newRow("die") << 19 << "DIE";
    // The two misses differ: -1 has a word of its own, while a number past the last entry gives an
    // empty string.
    QTest::newRow("unknown") << -1 << "unknown";
    QTest::newRow("outside the table") << 20 << "";
}

void TestThreadAffinityExemplarView::typeWords()
{
    QFETCH(int, type);
    QFETCH(QString, word);
    QCOMPARE(typeToFriendlyString(type), word);
}

void TestThreadAffinityExemplarView::viewOrderAndFilter()
{
    // The pids are added as 30, 10, 20, so exemplar order cannot be mistaken for pid order.
    // Threads 3 and 4 carry a non-zero last argument and are filtered out; thread 4 was the only
    // one of pid 10, so that process goes as well.
    Node node("core:4 pu:1", {processWith(30, {threadOf(1, TAA::MainThread, maskOf({0})),
                                               threadOf(2, TAA::OpenMPThread, maskOf({1})),
                                               threadOf(3, TAA::OpenMPThread, maskOf({2}), 1)}),
                              processWith(10, {threadOf(4, TAA::MainThread, maskOf({3}), 2)}),
                              processWith(20, {threadOf(5, TAA::MainThread, maskOf({3}))})});
    const ThreadAffinityExemplarView view(node.exemplar, node.data,
                                          DefaultThreadAffinityThreadFilter(), true);
    QStringList seen;
    const auto &threads = view.visibleThreadByPidView();
    // There is one entry per visible thread, so a process comes up as key once for each of its
    // threads, here pid 30 twice.
    for (auto it = threads.cbegin(); it != threads.cend(); ++it)
        seen << QStringLiteral("%1:%2").arg(it.key()->pid()).arg(it.value()->tid().value());
    // Exemplar order, newest thread first; classified threads and a process
    // left without threads are out.
    QCOMPARE(seen, (QStringList {"30:2", "30:1", "20:5"}));
    QCOMPARE(view.nodeName(), QStringLiteral("node01"));
    // Compares addresses: the view must give out the stored tree itself, not a clone.
    QCOMPARE(view.nodeTopology(), node.data.cpuTopologies().value(1));
    QVERIFY(view.displayLogicalIndexes());
}

void TestThreadAffinityExemplarView::statistics_data()
{
    QTest::addColumn<QString>("topology");
    QTest::addColumn<QList<QList<int>>>("threadBits");
    QTest::addColumn<int>("cores");
    QTest::addColumn<int>("pus");
    QTest::addColumn<int>("bound");
    QTest::addColumn<double>("perUsedPu");
    QTest::addColumn<double>("perThread");
    // Both masks hold PU 0 only, so 1 of 8 PUs is used. Two set bits over one used PU give 2.0,
    // and two bits over two threads give 1.0.
    QTest::newRow("two threads on one PU") << "core:4 pu:2" << QList<QList<int>> {{0}, {0}}
                                           << 4 << 8 << 1 << 2.0 << 1.0;
    // Four bits in all, over four used PUs and over three threads.
    QTest::newRow("spread") << "core:2 pu:2" << QList<QList<int>> {{0, 1}, {2}, {3}}
                            << 2 << 4 << 4 << 1.0 << (4.0 / 3.0);
    QTest::newRow("unbound") << "core:2 pu:1" << QList<QList<int>> {{0, 1}, {0, 1}}
                             << 2 << 2 << 2 << 2.0 << 2.0;
    // Bit 5 has no PU on this two-PU node, yet it is counted like any other: two used, 2 / 2 = 1.0
    // per used PU and 2 / 1 = 2.0 per thread.
    QTest::newRow("bits past the node's PUs")
            << "core:2 pu:1" << QList<QList<int>> {{0, 5}} << 2 << 2 << 2 << 1.0 << 2.0;
}

void TestThreadAffinityExemplarView::statistics()
{
    QFETCH(QString, topology);
    QFETCH(QList<QList<int>>, threadBits);
    QFETCH(int, cores);
    QFETCH(int, pus);
    QFETCH(int, bound);
    QFETCH(double, perUsedPu);
    QFETCH(double, perThread);
    QVector<ThreadAffinityThreadData> threads;
    for (const QList<int> &bits : threadBits)
        threads << threadOf(threads.size() + 1, TAA::OpenMPThread, maskOf(bits));
    Node node(topology, {processWith(1, threads)});
    const ThreadAffinityExemplarView view(node.exemplar, node.data,
                                          DefaultThreadAffinityThreadFilter(), false);
    QCOMPARE(view.numPhysicalCores(), cores);
    QCOMPARE(view.numLogicalCores(), pus);
    QCOMPARE(view.numLogicalCoresWithBindings(), bound);
    QCOMPARE(view.numLogicalCoresWithNoBindings(), pus - bound);
    // For the first row this is 1 / 8 = 0.125, with 8 - 1 = 7 PUs left without a binding.
    QCOMPARE(view.proportionLogicalCoresThatAreBound(), double(bound) / pus);
    QCOMPARE(view.meanThreadsBoundPerUsedLogicalCore(), perUsedPu);
    QCOMPARE(view.meanNumLogicalCoresUsableByEachThread(), perThread);
}

void TestThreadAffinityExemplarView::hiddenThreadsGiveNaN()
{
    Node node("core:2 pu:1", {processWith(1, {threadOf(1, TAA::MainThread, maskOf({0}))})});
    const ThreadAffinityExemplarView view(node.exemplar, node.data, HideAll(), false);
    QVERIFY(view.visibleThreadByPidView().isEmpty());
    QCOMPARE(view.numLogicalCoresWithBindings(), 0);
    // Both means are 0 / 0 here. NaN is unequal even to itself, so whoever uses these means has to
    // ask for it with isnan().
    QVERIFY(std::isnan(view.meanThreadsBoundPerUsedLogicalCore()));
    QVERIFY(std::isnan(view.meanNumLogicalCoresUsableByEachThread()));
}

void TestThreadAffinityExemplarView::noTopology()
{
    Node node(QString(), {processWith(1, {threadOf(1, TAA::MainThread, maskOf({0}))})});
    const ThreadAffinityExemplarView view(node.exemplar, node.data,
                                          DefaultThreadAffinityThreadFilter(), false);
    QVERIFY(!view.nodeTopology());
    QCOMPARE(view.numLogicalCores(), 0);
    QCOMPARE(view.numPhysicalCores(), 0);
    // The thread's one bit still counts as used while there are no PUs, so this is 1 / 0, infinity
    // and not NaN.
    QVERIFY(std::isinf(view.proportionLogicalCoresThatAreBound()));
    // Both helpers have to accept a null tree.
    QVERIFY(physicalLogicalMasks(view.nodeTopology()).isEmpty());
    QVERIFY(coreRegionMasks(view.nodeTopology(), 13).isEmpty());
}

void TestThreadAffinityExemplarView::smtCoreMasks_data()
{
    QTest::addColumn<QString>("topology");
    QTest::addColumn<QList<QList<int>>>("masks");
    // A core with a single PU yields no mask, so an empty result means that the node has no SMT
    // cores.
    QTest::newRow("one-PU cores") << "pack:1 core:4 pu:1" << QList<QList<int>> {};
    QTest::newRow("two PUs per core") << "pack:2 core:2 pu:2"
            << QList<QList<int>> {{0, 1}, {2, 3}, {4, 5}, {6, 7}};
    QTest::newRow("core with PUs 6 and 7") << "core:4 pu:2"
            << QList<QList<int>> {{0, 1}, {2, 3}, {4, 5}, {6, 7}};
    // Masks follow the cores wherever they sit in the tree: each L2 cache holds one core of two
    // PUs, which gives two masks.
    QTest::newRow("cache levels between") << "l3:1 l2:2 core:1 pu:2"
            << QList<QList<int>> {{0, 1}, {2, 3}};
}

void TestThreadAffinityExemplarView::smtCoreMasks()
{
    QFETCH(QString, topology);
    QFETCH(QList<QList<int>>, masks);
    QList<QList<int>> found;
    // The tree is a temporary that is gone before the loop body runs. That works because the
    // result holds the masks by value and does not point into the tree.
    for (const AffinityMask &mask : physicalLogicalMasks(cpuTopologyFromText(topology).get()))
        found << bitsOf(mask);
    QCOMPARE(found, masks);
}

void TestThreadAffinityExemplarView::numaRegionsUnderPackages()
{
    // Two packages with a NUMA node each hung as a memory child, the NUMA
    // indexes deliberately not the packages'.
    NodeCpuTopology root(-1, 0, 0, 0, 0, QString(), QString(), QString());
    quint32 pu = 0;
    for (quint32 p = 0; p < 2; ++p) {
        NodeCpuTopology *package = add(&root, 0, 1, p);
        // Package 0 gets NUMA index 5 and package 1 gets 4. The NUMA node has no PUs below it;
        // they hang under its sibling cores, so they can only be found by way of the package.
        add(package, 1, 13, 5 - p);
        for (quint32 c = 0; c < 2; ++c) {
            NodeCpuTopology *core = add(package, 0, 2, p * 2 + c);
            add(core, 0, 3, pu++);
        }
    }
    const QMap<int, AffinityMask> numa = coreRegionMasks(&root, 13);
    QCOMPARE(numa.keys(), (QList<int> {4, 5}));
    QCOMPARE(bitsOf(numa.value(5)), (QList<int> {0, 1}));
    QCOMPARE(bitsOf(numa.value(4)), (QList<int> {2, 3}));
    // With the PU type itself as region, each of the four PUs is a region of one bit.
    const QMap<int, AffinityMask> perPu = coreRegionMasks(&root, 3);
    QCOMPARE(perPu.size(), 4);
    QCOMPARE(bitsOf(perPu.value(2)), QList<int> {2});
    // A type the tree lacks: PUs fall into no region.
    QVERIFY(coreRegionMasks(&root, 6).isEmpty());
}

void TestThreadAffinityExemplarView::regionTypesDownToFirstPu()
{
    std::unique_ptr<NodeCpuTopology> topology = cpuTopologyFromText("pack:2 numa:1 l3:1 core:8 pu:2");
    QVector<NodeCpuTopology::NodeCpuObjectType> types;
    // Has to start as false; regionTypes() sets it once the walk has reached a PU.
    bool found = false;
    regionTypes(types, topology.get(), found);
    QVERIFY(found);
    // One entry per level and not per object: two packages give a single 1. The machine at the top
    // and the PU at the bottom are left out.
    QCOMPARE(types, (QVector<NodeCpuTopology::NodeCpuObjectType> {1, 13, 6, 2}));
}

QTEST_GUILESS_MAIN(TestThreadAffinityExemplarView)
#include "tst_threadaffinityexemplarview.moc"
