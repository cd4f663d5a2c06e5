/*
 * Runs two binding checks on the machine the test is started on. The tree comes from sysfs, and
 * the masks come from short-lived threads that pin themselves and read their mask back. Both go
 * through the index remapping into a view, which the checks then review. QtTest calls
 * initTestCase() first, and the other tests depend on the topology and CPU list it stores. Where
 * the machine cannot show a case, the test skips or settles for a weaker statement.
 */
#include "checkfixture.h"

#include "profiler/affinity/threadaffinitybindingchecks.h"
#include "testing/hostcputopology.h"

#include <QtTest>

#include <pthread.h>
#include <thread>

namespace {

// The mask of a thread pinned to the given CPUs (none: left as it starts),
// read back from the kernel as the sampler reads it.
AffinityMask pinnedThreadMask(const QList<int> &cpus)
{
    AffinityMask mask;
    // Pinning happens in a thread of its own because a new thread inherits its creator's affinity
    // on Linux. Were the calling thread pinned, later threads meant to be unbound would start out
    // confined too.
    std::thread worker([&] {
        if (!cpus.isEmpty()) {
            cpu_set_t set;
            CPU_ZERO(&set);
            for (int cpu : cpus)
                CPU_SET(cpu, &set);
            pthread_setaffinity_np(pthread_self(), sizeof(set), &set);
        }
        mask = HostCpuTopology::currentThreadMask<AffinityMask>();
    });
    // The worker writes mask by reference, so it may be read only after the join.
    worker.join();
    return mask;
}

} // namespace

// The binding checks over this machine's own topology and masks of real
// threads pinned by the kernel.
class TestThreadAffinityHost : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void boundAndUnboundThreads();
    void oneSmtSibling();

private:
    std::unique_ptr<NodeCpuTopology> m_topology;
    // OS indexes of the CPUs this process may use; in a container or under taskset these can be
    // fewer than the tree has.
    QList<int> m_allowed;
};

void TestThreadAffinityHost::initTestCase()
{
    m_topology = HostCpuTopology::fromSysfs();
    if (!m_topology)
        QSKIP("no CPU topology in /sys/devices/system/cpu");
    m_allowed = bitsOf(pinnedThreadMask({}));
    QVERIFY(!m_allowed.isEmpty());
}

void TestThreadAffinityHost::boundAndUnboundThreads()
{
    ThreadAffinityData data;
    // data takes over the tree it is given, so it gets a clone and m_topology stays usable for the
    // next test.
    data.addNodeCpuTopologyData(1, m_topology->clone().release());
    ThreadAffinityExemplar exemplar(1, "host");
    ThreadAffinityProcessData process(1, 0, "test");
    process.addThreadData(threadOf(1, TAA::MainThread, pinnedThreadMask({m_allowed.first()})));
    process.addThreadData(threadOf(2, TAA::OpenMPThread, pinnedThreadMask({})));
    exemplar.addProcessData(process);
    ThreadAffinitySnapshot snapshot(TAA::InitPhase);
    snapshot.addExemplar(exemplar);
    data.addSnapshotData(snapshot);
    // The masks were read with OS indexes, and this turns them into the tree's logical ones. It
    // has to follow addSnapshotData(), and the result is read from data, not from the local
    // exemplar.
    data.updateThreadAffintyThreadMapping();

    const ThreadAffinityExemplar &remapped = data.snapshots().first().exemplars().first();
    const ThreadAffinityExemplarView view(remapped, data, DefaultThreadAffinityThreadFilter(), false);
    QCOMPARE(view.numLogicalCores(), m_topology->hwlocMapping().size());
    QCOMPARE(remapped.processes().first().threadData().first().affinityMask().count(), 1);
    const auto comments = ThreadAffinityNoBindingsSet().review(view, data);
    // Example: with 4 allowed CPUs on a machine of 16 PUs, thread 2 has 4 of 16 bits set and so
    // does not count as unbound.
    const bool wholeMachine = m_allowed.size() == view.numLogicalCores();
    if (!wholeMachine) {
        // Confined to part of the machine: no thread counts as unbound.
        QVERIFY(comments.isEmpty());
        return;
    }
    QCOMPARE(comments.size(), 1);
    QCOMPARE(comments.first()->culpritThreads().toPaddedString(0), QStringLiteral("2"));
    QCOMPARE(comments.first()->friendlyDescription(),
             QStringLiteral("some threads do not have thread affinity bindings set"));
}

void TestThreadAffinityHost::oneSmtSibling()
{
    const QVector<AffinityMask> cores = physicalLogicalMasks(m_topology.get());
    if (cores.isEmpty())
        QSKIP("this machine's cores have one PU each");
    // The first SMT core whose PUs we may all use.
    const QMap<int, int> &mapping = m_topology->hwlocMapping();
    for (const AffinityMask &core : cores) {
        QList<int> os;
        // Core masks hold logical indexes, while pinning needs OS indexes, so the mapping is
        // searched backwards from value to key. An index without a key becomes -1, which is never
        // an allowed CPU, and so rules the core out.
        for (int logical : bitsOf(core))
            os << mapping.key(logical, -1);
        bool allowed = true;
        for (int cpu : os)
            allowed = allowed && m_allowed.contains(cpu);
        if (!allowed)
            continue;
        ThreadAffinityData data;
        data.addNodeCpuTopologyData(1, m_topology->clone().release());
        ThreadAffinityExemplar exemplar(1, "host");
        ThreadAffinityProcessData process(1, 0, "test");
        process.addThreadData(threadOf(1, TAA::MainThread, pinnedThreadMask({os.first()})));
        // Thread 2 gets all PUs of the core and thread 1 just one of them, so only thread 1 may be
        // named.
        process.addThreadData(threadOf(2, TAA::OpenMPThread, pinnedThreadMask(os)));
        exemplar.addProcessData(process);
        ThreadAffinitySnapshot snapshot(TAA::InitPhase);
        snapshot.addExemplar(exemplar);
        data.addSnapshotData(snapshot);
        data.updateThreadAffintyThreadMapping();
        const ThreadAffinityExemplarView view(data.snapshots().first().exemplars().first(), data,
                                              DefaultThreadAffinityThreadFilter(), false);
        const auto comments = ThreadAffinityBoundToLogicalCores().review(view, data);
        QCOMPARE(comments.size(), 1);
        QCOMPARE(comments.first()->culpritThreads().toPaddedString(0), QStringLiteral("1"));
        return;
    }
    QSKIP("no SMT core lies wholly inside this process's CPUs");
}

QTEST_GUILESS_MAIN(TestThreadAffinityHost)
#include "tst_threadaffinityhost.moc"
