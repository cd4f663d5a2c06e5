/*
 * Builds small affinity records from the bottom up (threads into processes, processes into
 * exemplars, exemplars into snapshots and data objects) and compares what the model derives from
 * them. Masks are compared as lists of their set bits, and whole data objects as their text form.
 * A test with a companion whose name ends in _data runs once for each row that companion adds,
 * since Qt Test calls it first. The test class holds no fields, so each test makes its own objects
 * and does not depend on the tests run before it.
 */
#include "affinitytest.h"

#include "debugger/values/nodecputopology.h"

#include <QtTest>

#include <climits>

using Thread = ThreadAffinityThreadData;
using Process = ThreadAffinityProcessData;
using Exemplar = ThreadAffinityExemplar;

namespace {

// Adds the threads in the order given. The order carries meaning: the first main thread supplies
// the process's main mask.
Process processOf(int pid, int rank, const QString &command, const QVector<Thread> &threads)
{
    Process process(pid, rank, command);
    for (const Thread &thread : threads)
        process.addThreadData(thread);
    return process;
}

// Keeps the order of the processes, on which the pid lists compared after a merge rely.
Exemplar exemplarOf(unsigned int topologyId, const QString &node, const QVector<Process> &processes)
{
    Exemplar exemplar(topologyId, node);
    for (const Process &process : processes)
        exemplar.addProcessData(process);
    return exemplar;
}

// Pids of an exemplar's processes, in order.
QList<int> pidsOf(const Exemplar &exemplar)
{
    // A merge can append processes or swap them for others, so the pids in order show both whose
    // processes are held and which came first.
    QList<int> pids;
    for (const Process &process : exemplar.processes())
        pids << process.pid();
    return pids;
}

} // namespace

// The thread-affinity model: derived masks, similarity, merging of reports
// from ranks and nodes, remapping onto logical indexes and owned topologies.
class TestThreadAffinityData : public QObject
{
    Q_OBJECT

private slots:
    void masksByWords();
    void maskText_data();
    void maskText();
    void friendlyTypeStrings_data();
    void friendlyTypeStrings();
    void derivedValues();
    void processSimilarity_data();
    void processSimilarity();
    void exemplarSimilarity();
    void snapshotMergeSameNodeAppends();
    void snapshotMergeAlikeNodeCounts_data();
    void snapshotMergeAlikeNodeCounts();
    void snapshotMergeUnlikeNodeAppends();
    void dataMergeKeepsHeldTopology();
    void remapMovesBitsOntoLogicalIndexes();
    void remapKeepsMasksOfUnknownTopology();
    void copiesCloneTopologies();
    void validity();
    void mergedWithItself();
};

void TestThreadAffinityData::masksByWords()
{
    // The bits are the two ends of the mask and the two sides of a 64-bit boundary, where an error
    // in choosing the word or the shift would show.
    AffinityMask mask = maskOf({0, 63, 64, 1023});
    QCOMPARE(mask.count(), 4);
    QVERIFY(mask.testBit(1023));
    mask.setBit(1024); // outside the mask: nothing happens
    mask.setBit(-1);
    QCOMPARE(mask.count(), 4);
    // Reading outside the mask gives false, just as writing there has no effect.
    QVERIFY(!mask.testBit(1024));
    // Containment runs one way: the larger mask contains the smaller, not the reverse.
    // Intersecting needs just one shared bit, so 64 is enough and the neighbouring 65 is not.
    QVERIFY(mask.contains(maskOf({63, 64})));
    QVERIFY(!maskOf({63, 64}).contains(mask));
    QVERIFY(mask.intersects(maskOf({64})));
    QVERIFY(!mask.intersects(maskOf({65})));
    // The extra parentheses are needed because QCOMPARE is a macro: braces do not shield the comma
    // between 0 and 1023, which would otherwise split the list into two arguments.
    QCOMPARE(bitsOf(mask & maskOf({0, 1, 1023})), (QList<int> {0, 1023}));
    QCOMPARE(bitsOf(maskOf({1}) | maskOf({700})), (QList<int> {1, 700}));
}

void TestThreadAffinityData::maskText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QList<int>>("bits");
    QTest::newRow("bits 0 and 2") << "101" << true << QList<int> {0, 2};
    // Empty text is valid input and means a mask without bits.
    QTest::newRow("empty") << "" << true << QList<int> {};
    // The highest bit is written first: of 1024 characters the leading one stands for bit 1023 and
    // the last one for bit 0.
    QTest::newRow("full width") << QString(1024, QLatin1Char('0')).replace(0, 1, "1") << true
                                << QList<int> {1023};
    // The 1 at position 1024 is the last character that counts, so it becomes bit 0, and the five
    // ones after it are ignored.
    QTest::newRow("longer: its first 1024 count")
            << QString(1023, QLatin1Char('0')) + "1" + "11111" << true << QList<int> {0};
    // Text that fails to parse leaves an empty mask, not the bits read before the bad character.
    QTest::newRow("other character") << "10x1" << false << QList<int> {};
    QTest::newRow("blank") << "1 1" << false << QList<int> {};
}

void TestThreadAffinityData::maskText()
{
    QFETCH(QString, text);
    QFETCH(bool, ok);
    QFETCH(QList<int>, bits);
    // Bit 5 is set beforehand to show that parsing replaces the old content. No row expects it
    // back, not even the empty or the failing ones.
    AffinityMask mask = maskOf({5});
    QCOMPARE(AffinityMask::fromString(QStringRef(&text), &mask), ok);
    QCOMPARE(bitsOf(mask), bits);
    // toString may put more digits in front than the row has, so only the right end is compared.
    // Text beyond 1024 characters is left out because its surplus is lost in parsing and cannot
    // come back.
    if (ok && text.size() <= 1024)
        QCOMPARE(mask.toString().right(text.size()), text);
}

void TestThreadAffinityData::friendlyTypeStrings_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("text");
    // Values on both sides of the named range, here -1 and 7, get the same text.
    QTest::newRow("unknown") << -1 << "Unknown";
    QTest::newRow("main") << 0 << "Main thread";
    QTest::newRow("pthread") << 1 << "pthread";
    QTest::newRow("OpenMP") << 2 << "OpenMP";
    QTest::newRow("MPI monitor") << 3 << "MPI monitor thread";
    QTest::newRow("GPU monitor") << 4 << "GPU monitor thread";
    QTest::newRow("beyond") << 7 << "Unknown";
}

void TestThreadAffinityData::friendlyTypeStrings()
{
    // The type travels as an int so that rows can hold numbers for which no named type is
    // expected.
    QFETCH(int, type);
    QFETCH(QString, text);
    QCOMPARE(threadOf(1, TAA::ThreadType(type), AffinityMask()).friendlyTypeString(), text);
}

void TestThreadAffinityData::derivedValues()
{
    // Without a main thread the main mask is empty. The OpenMP thread's bit 3 is not used as a
    // substitute.
    const Process none = processOf(1, -1, "a", {threadOf(1, TAA::OpenMPThread, maskOf({3}))});
    QVERIFY(none.mainThreadAffinityMask().isEmpty());
    // Of two main threads the first in order decides, so the main mask is bit 2 alone, while the
    // process mask joins all three threads into 1, 2 and 5.
    const Process two = processOf(2, 4, "a", {threadOf(2, TAA::PThread, maskOf({1})),
                                             threadOf(3, TAA::MainThread, maskOf({2})),
                                             threadOf(4, TAA::MainThread, maskOf({5}))});
    QCOMPARE(bitsOf(two.mainThreadAffinityMask()), QList<int> {2});
    QCOMPARE(bitsOf(two.affinityMask()), (QList<int> {1, 2, 5}));
    QVERIFY(Process().affinityMask().isEmpty());

    const Exemplar exemplar = exemplarOf(1, "n", {none, two});
    // One thread from the first process and three from the second.
    QCOMPARE(exemplar.numThreads(), 4);
    QCOMPARE(bitsOf(exemplar.affinityMask()), (QList<int> {1, 2, 3, 5}));
    // The rank of -1 is passed over, otherwise it would win against 4. If no process is left to
    // supply a rank, the result is INT_MAX, which compares above any smaller rank.
    QCOMPARE(exemplar.lowestRank(), 4);
    QCOMPARE(exemplarOf(1, "n", {none}).lowestRank(), INT_MAX);
    QCOMPARE(Exemplar().lowestRank(), INT_MAX);
}

void TestThreadAffinityData::processSimilarity_data()
{
    QTest::addColumn<QString>("commandB");
    QTest::addColumn<bool>("swapOrder");
    QTest::addColumn<int>("typeOfSecond");
    QTest::addColumn<bool>("similar");
    QTest::newRow("same threads, other order") << "app" << true << int(TAA::OpenMPThread) << true;
    QTest::newRow("same order") << "app" << false << int(TAA::OpenMPThread) << true;
    // Commands are compared with case, so "app" and "App" are different programs here.
    QTest::newRow("other command") << "App" << false << int(TAA::OpenMPThread) << false;
    // Equal masks are not enough: the thread that holds bit 1 must also have the same type on both
    // sides.
    QTest::newRow("equal masks, other type") << "app" << false << int(TAA::PThread) << false;
}

void TestThreadAffinityData::processSimilarity()
{
    QFETCH(QString, commandB);
    QFETCH(bool, swapOrder);
    QFETCH(int, typeOfSecond);
    QFETCH(bool, similar);
    // The two processes differ in pid, in rank and in the first argument of each threadOf call.
    // The rows that expect true therefore also show that none of these counts for similarity.
    const Process a = processOf(10, 0, "app", {threadOf(1, TAA::MainThread, maskOf({0})),
                                               threadOf(2, TAA::OpenMPThread, maskOf({1}))});
    QVector<Thread> threads {threadOf(7, TAA::MainThread, maskOf({0})),
                             threadOf(8, TAA::ThreadType(typeOfSecond), maskOf({1}))};
    // With two elements, moving the first to index 1 swaps them.
    if (swapOrder)
        threads.move(0, 1);
    const Process b = processOf(99, 5, commandB, threads);
    QCOMPARE(Process::similar(a, b), similar);
    // Asking both ways round guards against a comparison that checks only one side's threads.
    QCOMPARE(Process::similar(b, a), similar);
}

void TestThreadAffinityData::exemplarSimilarity()
{
    const Process p = processOf(1, 0, "app", {threadOf(1, TAA::MainThread, maskOf({0}))});
    const Process q = processOf(2, 1, "app", {threadOf(2, TAA::MainThread, maskOf({1}))});
    // Neither the node name nor the order of the processes matters; the topology id and the number
    // of processes do, as the next two checks show.
    QVERIFY(Exemplar::similar(exemplarOf(3, "a", {p, q}), exemplarOf(3, "b", {q, p})));
    QVERIFY(!Exemplar::similar(exemplarOf(3, "a", {p, q}), exemplarOf(4, "b", {p, q})));
    QVERIFY(!Exemplar::similar(exemplarOf(3, "a", {p, q}), exemplarOf(3, "b", {p})));
    // Duplicates must be counted. Both copies of p on the left find p on the right, so a check
    // that only looks for some match would accept this pair although q is left over.
    QVERIFY(!Exemplar::similar(exemplarOf(3, "a", {p, p}), exemplarOf(3, "b", {p, q})));
    QVERIFY(Exemplar::similar(exemplarOf(3, "a", {}), exemplarOf(3, "b", {})));
}

void TestThreadAffinityData::snapshotMergeSameNodeAppends()
{
    // Both exemplars carry the same node name, and that alone decides the match here, as topology
    // ids and commands differ.
    ThreadAffinitySnapshot own(TAA::InitPhase);
    own.addExemplar(exemplarOf(0, "node01", {processOf(1, 0, "a", {})}));
    ThreadAffinitySnapshot other(TAA::InitPhase);
    // A different layout from the same node still joins it.
    other.addExemplar(exemplarOf(7, "node01", {processOf(2, 1, "b", {threadOf(1, TAA::MainThread,
                                                                              maskOf({4}))})}));
    own.merge(other);
    QCOMPARE(own.exemplars().size(), 1);
    QCOMPARE(pidsOf(own.exemplars().first()), (QList<int> {1, 2}));
    // More processes from the same node are not another similar node, so the count stays at 0.
    QCOMPARE(own.exemplars().first().numSimilarNodes(), 0);
    // The held id was 0 and the incoming one is 7; after the merge the exemplar has 7.
    QCOMPARE(own.exemplars().first().nodeTopologyId(), 7u);
}

void TestThreadAffinityData::snapshotMergeAlikeNodeCounts_data()
{
    QTest::addColumn<int>("incomingRank");
    QTest::addColumn<QString>("representative");
    // The held exemplar has lowest rank 4. An incoming 2 is below it and replaces the
    // representative, while 4 and 8 are not below it and leave node01 in place.
    QTest::newRow("lower rank takes over") << 2 << "node09";
    QTest::newRow("tie keeps the old node") << 4 << "node01";
    QTest::newRow("higher rank") << 8 << "node01";
}

void TestThreadAffinityData::snapshotMergeAlikeNodeCounts()
{
    QFETCH(int, incomingRank);
    QFETCH(QString, representative);
    // Both sides use the same threads, command and topology id, which makes the exemplars alike
    // although node name, pid and rank differ.
    const QVector<Thread> threads {threadOf(1, TAA::MainThread, maskOf({0, 1}))};
    Exemplar held = exemplarOf(5, "node01", {processOf(100, 4, "app", threads)});
    ThreadAffinitySnapshot own(TAA::InitPhase);
    // numSimilarNodes only comes from text: read one that counts 2.
    ThreadAffinitySnapshot withTwo;
    {
        ThreadAffinityData data;
        ThreadAffinitySnapshot s(TAA::InitPhase);
        s.addExemplar(held);
        data.addSnapshotData(s);
        QString text = taaText(data);
        // If the written form of this attribute ever changes, the replacement finds nothing and
        // the count stays 0. The check for 2 before the merge then fails, which points at this
        // line and not at the merge.
        text.replace("num_sim_nodes=\"0\"", "num_sim_nodes=\"2\"");
        ThreadAffinityData read;
        QVERIFY(readTaa(text, read, nullptr));
        own = read.snapshots().value(TAA::InitPhase);
    }
    QCOMPARE(own.exemplars().first().numSimilarNodes(), 2);
    ThreadAffinitySnapshot other(TAA::InitPhase);
    other.addExemplar(exemplarOf(5, "node09", {processOf(200, incomingRank, "app", threads)}));
    own.merge(other);
    QCOMPARE(own.exemplars().size(), 1);
    const Exemplar &merged = own.exemplars().first();
    // Two similar nodes were held and the incoming node adds one, whichever of the two ends up as
    // representative.
    QCOMPARE(merged.numSimilarNodes(), 3);
    QCOMPARE(merged.nodeName(), representative);
    // Alike nodes do not pool their processes: only those of the representative are held, so the
    // list has one pid, 200 or 100.
    QCOMPARE(pidsOf(merged), QList<int> {representative == "node09" ? 200 : 100});
}

void TestThreadAffinityData::snapshotMergeUnlikeNodeAppends()
{
    ThreadAffinitySnapshot own(TAA::InitPhase);
    // The processes match in command and have no threads, so the topology ids 5 and 6 are what
    // makes these nodes unlike.
    own.addExemplar(exemplarOf(5, "node01", {processOf(1, 0, "app", {})}));
    ThreadAffinitySnapshot other(TAA::InitPhase);
    other.addExemplar(exemplarOf(6, "node02", {processOf(2, 1, "app", {})}));
    own.merge(other);
    QCOMPARE(own.exemplars().size(), 2);
    QCOMPARE(own.exemplars().at(1).nodeName(), QStringLiteral("node02"));
}

void TestThreadAffinityData::dataMergeKeepsHeldTopology()
{
    ThreadAffinityData own;
    // release() gives up the test's ownership, because the data object takes over the raw pointer.
    // Without it the unique_ptr would delete the tree as well.
    own.addNodeCpuTopologyData(1, cpuTopologyFromText("core:2 pu:1").release());
    ThreadAffinityData other;
    other.addNodeCpuTopologyData(1, cpuTopologyFromText("core:4 pu:2").release());
    other.addNodeCpuTopologyData(2, cpuTopologyFromText("core:1 pu:2").release());
    other.addSnapshotData(ThreadAffinitySnapshot(TAA::FinalizePhase));
    // Topology 1 exists on both sides, topology 2 and the snapshot only in the incoming data.
    own.merge(other);
    QCOMPARE(own.cpuTopologies().size(), 2);
    // Key 3 counts the processing units. The held tree has 2 x 1 = 2 and the incoming one 4 x 2 =
    // 8, so a 2 proves that the held tree stayed.
    QCOMPARE(own.cpuTopologies().value(1)->objectCounts().value(3), 2);
    QCOMPARE(own.cpuTopologies().value(2)->objectCounts().value(3), 2);
    QVERIFY(own.cpuTopologies().value(2) != other.cpuTopologies().value(2)); // a clone
    QCOMPARE(own.snapshots().keys(), QList<TAA::Phase> {TAA::FinalizePhase});
}

void TestThreadAffinityData::remapMovesBitsOntoLogicalIndexes()
{
    std::unique_ptr<NodeCpuTopology> topology = cpuTopologyFromText("core:2 pu:1");
    // Keys are the bits as reported, values the bits wanted. Bit 2 is left out on purpose, and
    // 1024 lies one past the last valid bit.
    QMap<int, int> mapping {{0, 4}, {1, 5}, {3, 1024}};
    // The mapping belongs to the topology and is set while the unique_ptr still holds it; after
    // release() the pointer here is null.
    topology->setHwlocMapping(mapping);
    ThreadAffinityData data;
    data.addNodeCpuTopologyData(9, topology.release());
    ThreadAffinitySnapshot snapshot(TAA::InitPhase);
    // The exemplar's id 9 is what links its threads to the topology stored under 9, and so to the
    // mapping.
    snapshot.addExemplar(exemplarOf(9, "n", {processOf(1, 0, "a",
            {threadOf(1, TAA::MainThread, maskOf({0, 1, 2})),
             threadOf(2, TAA::OpenMPThread, maskOf({3}))})}));
    data.addSnapshotData(snapshot);
    data.updateThreadAffintyThreadMapping();
    const Process &process = data.snapshots().value(TAA::InitPhase).exemplars().first().processes().first();
    // Bit 0 moves to 4 and bit 1 to 5, while bit 2, which has no entry, comes out as 0.
    QCOMPARE(bitsOf(process.threadData().at(0).affinityMask()), (QList<int> {0, 4, 5}));
    // A mapped index outside the mask drops the bit.
    QVERIFY(process.threadData().at(1).affinityMask().isEmpty());
}

void TestThreadAffinityData::remapKeepsMasksOfUnknownTopology()
{
    ThreadAffinityData data;
    ThreadAffinitySnapshot snapshot(TAA::InitPhase);
    // No topology is stored under 42, so there is no mapping to apply and the bits 3 and 9 must
    // come through unchanged.
    snapshot.addExemplar(exemplarOf(42, "n", {processOf(1, 0, "a",
            {threadOf(1, TAA::MainThread, maskOf({3, 9}))})}));
    data.addSnapshotData(snapshot);
    data.updateThreadAffintyThreadMapping();
    QCOMPARE(bitsOf(data.snapshots().value(TAA::InitPhase).exemplars().first().affinityMask()),
             (QList<int> {3, 9}));
}

void TestThreadAffinityData::copiesCloneTopologies()
{
    ThreadAffinityData data;
    data.addNodeCpuTopologyData(1, cpuTopologyFromText("core:2 pu:2").release());
    data.addNodeCpuTopologyData(1, cpuTopologyFromText("core:3 pu:2").release()); // replaces
    // Replacing normally disposes of the old tree. Handing in the pointer already held must not,
    // or the copy below would read freed memory.
    data.addNodeCpuTopologyData(1, data.cpuTopologies().value(1)); // the same one again
    ThreadAffinityData copy(data);
    QVERIFY(copy.cpuTopologies().value(1) != data.cpuTopologies().value(1));
    // The second tree replaced the first: 3 x 2 = 6 processing units, not 2 x 2 = 4.
    QCOMPARE(copy.cpuTopologies().value(1)->objectCounts().value(3), 6);
    ThreadAffinityData assigned;
    assigned.addNodeCpuTopologyData(2, cpuTopologyFromText("core:1 pu:1").release());
    // Assignment replaces the whole set, so topology 2, added just before, is gone and only key 1
    // is left.
    assigned = copy;
    QCOMPARE(assigned.cpuTopologies().keys(), QList<unsigned int> {1});
    // Self-assignment must not free the trees before cloning them; the count of 6 shows that the
    // tree survived.
    assigned = assigned;
    QCOMPARE(assigned.cpuTopologies().value(1)->objectCounts().value(3), 6);
    QCOMPARE(taaText(assigned), taaText(data));
}

void TestThreadAffinityData::validity()
{
    ThreadAffinityData data;
    QVERIFY(!data.isValid());
    // One snapshot is enough for validity, even one without exemplars.
    data.addSnapshotData(ThreadAffinitySnapshot(TAA::LibraryLoadPhase));
    QVERIFY(data.isValid());
}

void TestThreadAffinityData::mergedWithItself()
{
    ThreadAffinitySnapshot snapshot(TAA::InitPhase);
    snapshot.addExemplar(exemplarOf(1, "a", {processOf(1, 0, "x", {})}));
    snapshot.addExemplar(exemplarOf(2, "b", {processOf(2, 1, "x", {})}));
    // The list being walked is also the one being added to. The merge must end with each process
    // list doubled exactly once.
    snapshot.merge(snapshot);
    // Each exemplar meets itself by name and takes its processes again.
    QCOMPARE(snapshot.exemplars().size(), 2);
    QCOMPARE(pidsOf(snapshot.exemplars().at(0)), (QList<int> {1, 1}));
    QCOMPARE(pidsOf(snapshot.exemplars().at(1)), (QList<int> {2, 2}));
    ThreadAffinityData data;
    data.addSnapshotData(snapshot);
    data.addNodeCpuTopologyData(1, cpuTopologyFromText("core:1 pu:1").release());
    const QString before = taaText(data);
    // At this level merging with itself changes nothing, unlike the snapshot merge above, which
    // doubled the processes.
    data.merge(data);
    QCOMPARE(taaText(data), before);
}

// The tests need no display, so a main with a core application is enough. The .moc include that
// follows is required because the Q_OBJECT class is defined in a source file.
QTEST_GUILESS_MAIN(TestThreadAffinityData)
#include "tst_threadaffinitydata.moc"
