/*
 * Runs the whole analyser, and the HTML summary of the topology, on the machine the test is
 * started on. The tests collect masks from threads pinned by the kernel, and review() wraps them
 * into processes, remaps them and returns the analyser's comments. initTestCase() has to run
 * first, since it reads the tree and the allowed CPUs. Machines differ, so the tests assert what
 * holds for different shapes and do not expect fixed texts.
 */
#include "checkfixture.h"

#include "profiler/affinity/threadaffinityexemplaranalyser.h"
#include "profiler/affinity/threadaffinityexemplartooltips.h"
#include "testing/hostcputopology.h"

#include <QtTest>

#include <pthread.h>
#include <thread>

namespace {

// The mask of a thread pinned to one CPU, read back from the kernel.
AffinityMask pinnedTo(int cpu)
{
    AffinityMask mask;
    // A throwaway thread takes the pinning, so the caller keeps its full mask and a later
    // unpinned() still sees all allowed CPUs.
    std::thread worker([&] {
        cpu_set_t set;
        CPU_ZERO(&set);
        CPU_SET(cpu, &set);
        pthread_setaffinity_np(pthread_self(), sizeof(set), &set);
        mask = HostCpuTopology::currentThreadMask<AffinityMask>();
    });
    worker.join();
    return mask;
}

// A new thread starts with its creator's mask, so this gives the CPUs the test itself was allowed.
AffinityMask unpinned()
{
    AffinityMask mask;
    std::thread worker([&] { mask = HostCpuTopology::currentThreadMask<AffinityMask>(); });
    worker.join();
    return mask;
}

} // namespace

// The analyser and the summary over this machine's own topology, with
// threads the kernel pinned.
class TestThreadAffinityHostAnalysis : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void onePinnedProcessPerCpu();
    void unboundThreadsOverTheMachine();
    void summaryFoldsAlikeCores();

private:
    QVector<ThreadAffinityCommentPtr> review(const QVector<QVector<AffinityMask>> &processes);

    std::unique_ptr<NodeCpuTopology> m_topology;
    QList<int> m_allowed;
};

void TestThreadAffinityHostAnalysis::initTestCase()
{
    m_topology = HostCpuTopology::fromSysfs();
    if (!m_topology)
        QSKIP("no CPU topology in /sys/devices/system/cpu");
    m_allowed = bitsOf(unpinned());
    QVERIFY(!m_allowed.isEmpty());
}

// One process per entry with one thread per mask (OS indexes), remapped as
// the session driver remaps, then reviewed.
QVector<ThreadAffinityCommentPtr>
TestThreadAffinityHostAnalysis::review(const QVector<QVector<AffinityMask>> &processes)
{
    ThreadAffinityData data;
    // Each call hands a tree over to its own data, so m_topology is cloned and never given away.
    data.addNodeCpuTopologyData(1, m_topology->clone().release());
    ThreadAffinityExemplar exemplar(1, "host");
    int tid = 1;
    for (int p = 0; p < processes.size(); ++p) {
        ThreadAffinityProcessData process(1000 + p, p, "test");
        for (int t = 0; t < processes.at(p).size(); ++t) {
            // Tids run on across processes, and the first mask of each goes to its main thread:
            // {{all, all}, {all}} gives tids 1 and 2 to pid 1000 and tid 3 to pid 1001.
            process.addThreadData(threadOf(tid++, t == 0 ? TAA::MainThread : TAA::OpenMPThread,
                                           processes.at(p).at(t)));
        }
        exemplar.addProcessData(process);
    }
    ThreadAffinitySnapshot snapshot(TAA::InitPhase);
    snapshot.addExemplar(exemplar);
    data.addSnapshotData(snapshot);
    data.updateThreadAffintyThreadMapping();
    const ThreadAffinityExemplarView view(data.snapshots().first().exemplars().first(), data,
                                          DefaultThreadAffinityThreadFilter(), false);
    // The comments outlive view and data, which end with this call; the tests read their category,
    // node and text afterwards.
    return ThreadAffinityExemplarAnalyser().review(view, data);
}

void TestThreadAffinityHostAnalysis::onePinnedProcessPerCpu()
{
    QVector<QVector<AffinityMask>> processes;
    // The masks have one bit each and do not overlap, so processes and PUs pair off one to one.
    for (int cpu : m_allowed)
        processes.append({pinnedTo(cpu)});
    for (const auto &comment : review(processes)) {
        // Nothing unbound, shared, oversubscribed or spanning: at most
        // advice on SMT siblings, spreading and counts.
        QVERIFY2(comment->category() != Error, qPrintable(comment->comment()));
        QCOMPARE(comment->node(), QStringLiteral("host"));
    }
}

void TestThreadAffinityHostAnalysis::unboundThreadsOverTheMachine()
{
    // With a single CPU an unpinned mask would look just like a pinned one.
    if (m_allowed.size() < 2)
        QSKIP("one CPU only");
    const AffinityMask all = unpinned();
    const auto comments = review({{all, all}, {all}});
    // Processes may share every CPU they were given.
    bool overlap = false;
    for (const auto &comment : comments)
        overlap = overlap || comment->comment().contains("overlap with at least one other process");
    QVERIFY(overlap);
    const bool wholeMachine = m_allowed.size() == m_topology->hwlocMapping().size();
    // Relies on the analyser's order, in which the check for missing bindings comes first. If the
    // process is confined to some of the CPUs, that check stays silent and another one leads. The
    // overlap found above proves that there is a first comment.
    QCOMPARE(comments.first()->comment().contains("No bindings set for threads"), wholeMachine);
}

void TestThreadAffinityHostAnalysis::summaryFoldsAlikeCores()
{
    ThreadAffinityExemplar exemplar;
    ThreadAffinityExemplarTooltips tooltips;
    tooltips.addExemplar(&exemplar, m_topology.get());
    const QString summary = tooltips.htmlSummary(&exemplar);
    QVERIFY(summary.startsWith("<b style='-qt-block-indent:0; margin-left:0px;'>Machine</b>\n"));
    QVERIFY(!summary.contains("<b><"));
    QVERIFY(!summary.contains("Note: IO layout"));
    int objects = 0;
    // Adds up the objects of all types, the number of lines a summary without folding would need.
    for (int count : m_topology->objectCounts())
        objects += count;
    // The machine's own line is a plain bold one without a list item, hence the one added.
    const int lines = summary.count("<li ") + 1;
    const int cores = m_topology->objectCounts().value(2);
    // Type 2 is the core and 1 the package. Fewer lines than objects are demanded only for one
    // package with several cores; for other shapes it is enough that there are not more.
    if (cores >= 2 && m_topology->objectCounts().value(1) == 1)
        QVERIFY2(lines < objects, qPrintable(summary));
    QVERIFY(lines <= objects);
}

QTEST_GUILESS_MAIN(TestThreadAffinityHostAnalysis)
#include "tst_threadaffinityhostanalysis.moc"
