/*
 * Checks that topology facts worked out once agree with the functions that compute the same things
 * from the tree, and that the data object hands them out per topology id. A data-driven test takes
 * topologies parsed from short texts or built by hand, makes a ThreadAffinityTopologyFacts of each
 * and compares it with a fresh computation. The other tests go through ThreadAffinityData: its
 * facts must follow the stored topology through replacement, copy and assignment, and threads
 * asking at the same time must get one object. Comparing pointers checks identity; comparing
 * values checks contents.
 */
#include "affinitytest.h"

#include "profiler/affinity/threadaffinityexemplarview.h"
#include "profiler/affinity/threadaffinitytopologyfacts.h"

#include <QtTest>

#include <thread>
#include <vector>

// Test data columns need a copyable type known to the meta-type system, so the rows share their
// topology; a unique_ptr could not serve here.
Q_DECLARE_METATYPE(std::shared_ptr<NodeCpuTopology>)

namespace {

// Two packages with a NUMA node each hung as a memory child, the NUMA
// indexes not the packages', and a PU of each core hung off its cache.
std::shared_ptr<NodeCpuTopology> handBuilt()
{
    auto root = std::make_shared<NodeCpuTopology>(-1, 0, 0, 0, 0, QString(), QString(), QString());
    const auto add = [](NodeCpuTopology *parent, int list, int type, quint32 index) {
        auto *child = new NodeCpuTopology(list, type, index, index, 0, QString(), QString(),
                                          QString());
        parent->addChild(child);
        return child;
    };
    quint32 pu = 0;
    for (quint32 p = 0; p < 2; ++p) {
        NodeCpuTopology *package = add(root.get(), 0, 1, p);
        // The NUMA node goes into child list 1, apart from the caches in list 0. Package 0 gets
        // NUMA index 5 and package 1 gets 4, so mixing up the two kinds of index shows.
        add(package, 1, 13, 5 - p);
        for (quint32 c = 0; c < 2; ++c) {
            NodeCpuTopology *l2 = add(package, 0, 5, p * 2 + c);
            NodeCpuTopology *core = add(l2, 0, 2, p * 2 + c);
            // The counter runs on across cores and packages: the last core (p = 1, c = 1) gets PUs
            // 6 and 7.
            add(core, 0, 3, pu++);
            add(core, 0, 3, pu++);
        }
    }
    // Keys are OS indexes and values logical ones. Both 11 and 12 lead to logical PU 7, so the
    // reverse lookup has to choose between them.
    root->setHwlocMapping({{0, 0}, {8, 1}, {1, 2}, {9, 3}, {2, 4}, {10, 5}, {3, 6}, {11, 7},
                           {12, 7}});
    return root;
}

std::shared_ptr<NodeCpuTopology> fromText(const char *text)
{
    // If parsing gave no topology, the shared pointer is null too, and the test's QVERIFY reports
    // it for that row.
    return std::shared_ptr<NodeCpuTopology>(cpuTopologyFromText(QLatin1String(text)).release());
}

} // namespace

// The facts of a topology, worked out once, are what the topology work
// gives each time; the data keeps them while the topology lasts.
class TestThreadAffinityTopologyFacts : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test pairs this slot with the one below by the "_data" suffix and runs the test once per
    // row added here.
    void factsAreTheTopologyWork_data();
    void factsAreTheTopologyWork();
    void dataKeepsFactsPerTopology();
    void factsAreWorkedOutOnceAcrossThreads();
};

void TestThreadAffinityTopologyFacts::factsAreTheTopologyWork_data()
{
    QTest::addColumn<std::shared_ptr<NodeCpuTopology>>("topology");
    QTest::newRow("machine alone") << fromText("");
    QTest::newRow("one-PU cores") << fromText("pack:1 core:4 pu:1");
    QTest::newRow("numa packages SMT") << fromText("pack:2 numa:1 l3:1 core:8 pu:2");
    QTest::newRow("OS indexes apart") << fromText("core:4 pu:1 os:8,9,10,11");
    // The counts multiply down the tree: 2 * 2 * 1 * 2 * 1 * 2 * 4 = 64 PUs, exactly as many as a
    // 64-bit mask word has bits.
    QTest::newRow("groups dies caches")
            << fromText("group:2 die:2 l3:1 l2:2 l1:1 core:2 pu:4");
    QTest::newRow("numa as memory children") << handBuilt();
    // 2 * 40 * 2 = 160 PUs need three 64-bit words, so facts that looked at the first word alone
    // would fail here.
    QTest::newRow("PUs past one word") << fromText("pack:2 core:40 pu:2");
}

void TestThreadAffinityTopologyFacts::factsAreTheTopologyWork()
{
    QFETCH(std::shared_ptr<NodeCpuTopology>, topology);
    QVERIFY(topology);
    const ThreadAffinityTopologyFacts facts(*topology);
    QCOMPARE(&facts.topology(), topology.get());
    QCOMPARE(facts.objectCounts(), topology->objectCounts());
    // Types the tree lacks must count as 0, the default that value() gives for a missing key.
    for (int type = 0; type <= 20; ++type)
        QCOMPARE(facts.objectCount(type), topology->objectCounts().value(type, 0));
    QCOMPARE(facts.physicalLogicalMasks(), physicalLogicalMasks(topology.get()));
    // Every type, those the tree lacks as well.
    for (int type = -1; type <= 20; ++type)
        QCOMPARE(facts.regionMasks(type), coreRegionMasks(topology.get(), type));
    QVector<NodeCpuTopology::NodeCpuObjectType> types;
    bool foundPu = false;
    // The types come back through the first argument, and the comparison covers their order as
    // well as their presence.
    regionTypes(types, topology.get(), foundPu);
    QCOMPARE(facts.regionTypes(), types);
    QHash<int, int> osIndexOf;
    const QMap<int, int> &mapping = topology->hwlocMapping();
    // QMap iterates in ascending key order and only the first hit is kept, so the lowest OS index
    // wins. For the hand-built tree logical PU 7 maps to 11, not 12.
    for (auto it = mapping.cbegin(); it != mapping.cend(); ++it) {
        if (!osIndexOf.contains(it.value()))
            osIndexOf.insert(it.value(), it.key());
    }
    QCOMPARE(facts.osIndexOfLogical(), osIndexOf);

    // Tests against regions and cores read only the words that hold PUs:
    // no region or core mask reaches past them, and the last holds one.
    AffinityMask every;
    for (const AffinityMask &mask : physicalLogicalMasks(topology.get()))
        every |= mask;
    for (int type = -1; type <= 20; ++type) {
        for (const AffinityMask &mask : coreRegionMasks(topology.get(), type))
            every |= mask;
    }
    // The word count must be exact. Too small and a set bit lies in a word at or past it; too
    // large and its last word is zero. With 159 as the highest bit, only 3 passes.
    const int words = facts.maskWords();
    QVERIFY(words >= 0 && words <= AffinityMask::Words);
    for (int k = words; k < AffinityMask::Words; ++k)
        QCOMPARE(every.word(k), quint64(0));
    if (words > 0)
        QVERIFY(every.word(words - 1) != 0);
    else
        QVERIFY(every.isEmpty());
}

void TestThreadAffinityTopologyFacts::dataKeepsFactsPerTopology()
{
    ThreadAffinityData data;
    // An id without a topology gives a null pointer, not empty facts.
    QVERIFY(!data.topologyFacts(1));
    // release() gives up the caller's ownership, so from here on the tree belongs with the data.
    data.addNodeCpuTopologyData(1, cpuTopologyFromText(QStringLiteral("core:4 pu:2")).release());
    data.addNodeCpuTopologyData(2, cpuTopologyFromText(QStringLiteral("core:2 pu:1")).release());
    const ThreadAffinityTopologyFacts *first = data.topologyFacts(1);
    QVERIFY(first);
    QCOMPARE(first, data.topologyFacts(1));
    QCOMPARE(&first->topology(), data.cpuTopologies().value(1));
    QCOMPARE(first->objectCount(3), 8);
    QCOMPARE(data.topologyFacts(2)->objectCount(3), 2);

    // A topology stored again under the id has facts of its own.
    data.addNodeCpuTopologyData(1, cpuTopologyFromText(QStringLiteral("core:3 pu:1")).release());
    // The facts are fetched afresh, as the pointer in first belongs to the replaced topology and
    // must not be used after the id is stored again.
    QCOMPARE(&data.topologyFacts(1)->topology(), data.cpuTopologies().value(1));
    QCOMPARE(data.topologyFacts(1)->objectCount(3), 3);

    // A copy's facts are of its own topologies.
    const ThreadAffinityData copy(data);
    QCOMPARE(&copy.topologyFacts(2)->topology(), copy.cpuTopologies().value(2));
    QCOMPARE(copy.topologyFacts(2)->regionMasks(2), data.topologyFacts(2)->regionMasks(2));
    ThreadAffinityData assigned;
    assigned.addNodeCpuTopologyData(2, cpuTopologyFromText(QStringLiteral("core:8 pu:1")).release());
    // Asking before the assignment makes the facts exist already. If they outlived it, the check
    // after it would still see 8 PUs instead of 2.
    QCOMPARE(assigned.topologyFacts(2)->objectCount(3), 8);
    assigned = data;
    QCOMPARE(assigned.topologyFacts(2)->objectCount(3), 2);
    QCOMPARE(&assigned.topologyFacts(2)->topology(), assigned.cpuTopologies().value(2));

    // The views of exemplar nodes read the same facts.
    const ThreadAffinityExemplar exemplar(2, QStringLiteral("node01"));
    // The exemplar names topology 2, two cores of one PU each, hence two physical and two logical
    // cores.
    const ThreadAffinityExemplarView view(exemplar, data, DefaultThreadAffinityThreadFilter(), true);
    QCOMPARE(view.nodeTopologyFacts(), data.topologyFacts(2));
    QCOMPARE(view.numPhysicalCores(), 2);
    QCOMPARE(view.numLogicalCores(), 2);
}

void TestThreadAffinityTopologyFacts::factsAreWorkedOutOnceAcrossThreads()
{
    ThreadAffinityData data;
    data.addNodeCpuTopologyData(
            1, cpuTopologyFromText(QStringLiteral("pack:2 numa:1 l3:1 core:8 pu:2")).release());
    // Sized up front and not resized later, so each thread writes an element of its own and needs
    // no lock for it.
    std::vector<const ThreadAffinityTopologyFacts *> seen(8, nullptr);
    std::vector<std::thread> threads;
    // Nobody has asked for the facts yet, so the first request, the one that works them out, can
    // come from several threads at once.
    for (size_t i = 0; i < seen.size(); ++i)
        threads.emplace_back([&data, &seen, i] { seen[i] = data.topologyFacts(1); });
    // Joining comes before any comparison: it makes the results visible here, and a failed
    // QCOMPARE returns early, which would destroy joinable threads and end the program.
    for (std::thread &thread : threads)
        thread.join();
    for (const ThreadAffinityTopologyFacts *facts : seen)
        QCOMPARE(facts, data.topologyFacts(1));
}

// The class is declared in a source file, so its moc output has to be included here. The guiless
// main runs the tests without a display.
QTEST_GUILESS_MAIN(TestThreadAffinityTopologyFacts)
#include "tst_threadaffinitytopologyfacts.moc"
