// Links: strix-profiler-affinity
// The affinity analyser and the exemplar summaries on a 2 x 64-core SMT
// node (a NUMA node and an L3 cache per package, an L2 cache per core, a
// bridge with disks and a GPU co-processor): all ten checks over one node of
// 256 processes of 4 threads; the ten checks over 1,000 exemplar nodes of 4
// processes of 4 threads; and the summaries of 100 and of 1,024 exemplars,
// each node with its own disks. The peers: one pass that tests every thread
// mask against every NUMA node, L3 and L2 cache; one line per topology
// object, unfolded.
//
// Usage: affinityanalyser [rounds]

#include "benchutil.h"

#include "debugger/values/nodecputopology.h"
#include "profiler/affinity/threadaffinitydata.h"
#include "profiler/affinity/threadaffinityexemplaranalyser.h"
#include "profiler/affinity/threadaffinityexemplartooltips.h"
#include "profiler/affinity/threadaffinityexemplarview.h"

#include <QCoreApplication>

#include <cstdio>
#include <memory>
#include <vector>

namespace {

constexpr int kThreads = 4;

NodeCpuTopology *add(NodeCpuTopology *parent, int kind, int type, quint32 index, quint32 os,
                     const QString &name = QString(), const QString &detail = QString())
{
    auto *child
        = new NodeCpuTopology(kind, type, index, os, parent->depth() + 1, name, detail, QString());
    parent->addChild(child);
    return child;
}

// OS indexes numbered core-major, as the kernel numbers SMT siblings.
std::unique_ptr<NodeCpuTopology> smtNode(int disk)
{
    std::unique_ptr<NodeCpuTopology> root(
        new NodeCpuTopology(-1, 0, 0, 0, 0, QStringLiteral("Machine"), QString(), QString()));
    quint32 core = 0;
    quint32 pu = 0;
    QMap<int, int> mapping;
    for (quint32 p = 0; p < 2; ++p) {
        NodeCpuTopology *package = add(root.get(), 0, 1, p, p);
        add(package, 1, 13, p, p, QString(), QStringLiteral("256GB"));
        NodeCpuTopology *l3 = add(package, 0, 6, p, p, QString(), QStringLiteral("256MB"));
        for (int c = 0; c < 64; ++c, ++core) {
            NodeCpuTopology *l2 = add(l3, 0, 5, core, core, QString(), QStringLiteral("1MB"));
            NodeCpuTopology *object = add(l2, 0, 2, core, core);
            for (int t = 0; t < 2; ++t, ++pu) {
                const quint32 os = t * 128 + core;
                add(object, 0, 3, pu, os);
                mapping.insert(int(os), int(pu));
            }
        }
    }
    NodeCpuTopology *bridge = add(root.get(), 2, 14, 0, 0);
    NodeCpuTopology *pci = add(bridge, 2, 15, 0, 0, QString(), QStringLiteral("1000:0079"));
    for (int d = 0; d < 4; ++d)
        add(pci, 2, 16, quint32(d), quint32(d), QStringLiteral("sd%1").arg(QChar('a' + d)),
            QStringLiteral("Disk %1").arg(disk + d));
    add(add(bridge, 2, 15, 1, 1), 2, 16, 9, 9, QStringLiteral("GPU - CoProc opencl0"));
    root->setHwlocMapping(mapping);
    return root;
}

AffinityMask maskOfPus(int first, int count)
{
    AffinityMask mask;
    for (int i = 0; i < count; ++i)
        mask.setBit((first + i) % 256);
    return mask;
}

// Processes of 4 threads, thread t of process p on PU p + 64 t; the last
// thread of each process unbound.
ThreadAffinityExemplar exemplarOf(const QString &name, int processes, int firstRank)
{
    ThreadAffinityExemplar exemplar(1, name);
    for (int p = 0; p < processes; ++p) {
        const int rank = firstRank + p;
        ThreadAffinityProcessData process(20000 + rank, rank, QStringLiteral("./solver"));
        for (int t = 0; t < kThreads; ++t) {
            process.addThreadData(TypesafeIndex<ThreadUniqueIdTag>(rank * kThreads + t),
                                  t == 0 ? TAA::MainThread : TAA::OpenMPThread,
                                  maskOfPus(p + t * 64, t == 3 ? 256 : 1), 0);
        }
        exemplar.addProcessData(process);
    }
    return exemplar;
}

// The plain pass: every visible thread's mask against every region of
// three levels.
int regionPass(const ThreadAffinityExemplar &exemplar, const NodeCpuTopology *topology)
{
    int touched = 0;
    for (int type : {13, 6, 5}) {
        const QMap<int, AffinityMask> regions = coreRegionMasks(topology, type);
        for (const ThreadAffinityProcessData &process : exemplar.processes()) {
            for (const ThreadAffinityThreadData &thread : process.threadData()) {
                for (const AffinityMask &region : regions)
                    touched += thread.affinityMask().intersects(region) ? 1 : 0;
            }
        }
    }
    return touched;
}

void plainLines(const NodeCpuTopology *object, QStringList &lines)
{
    lines << QStringLiteral("<li>%1 %2</li>")
                 .arg(typeToFriendlyString(object->objectType()), object->detail());
    for (int list = 0; list < NodeCpuTopology::ChildListCount; ++list) {
        for (const auto &child : object->children(list))
            plainLines(child.get(), lines);
    }
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int rounds = argument(argc, argv, 1, 5);
    const ThreadAffinityExemplarAnalyser analyser;

    ThreadAffinityData node;
    node.addNodeCpuTopologyData(1, smtNode(0).release());
    const ThreadAffinityExemplar big = exemplarOf(QStringLiteral("node0000"), 256, 0);
    int comments = 0;
    const double tenMs = fastestMs(rounds, [&] {
        const ThreadAffinityExemplarView view(big, node, DefaultThreadAffinityThreadFilter(),
                                              false);
        comments = analyser.review(view, node).size();
    });
    const double tenPeerMs = fastestMs(rounds, [&] {
        if (regionPass(big, node.cpuTopologies().value(1)) < 0)
            std::printf("?\n");
    });
    std::printf("%-40s wall %8.1f ms  (%d comments; goal 50 ms)\n", "ten checks, 256 x 4 threads",
                tenMs, comments);
    std::printf("%-40s wall %8.1f ms  ratio %.1f\n", "peer: masks against regions", tenPeerMs,
                tenMs / std::max(tenPeerMs, 0.001));

    std::vector<ThreadAffinityExemplar> many;
    many.reserve(1000);
    for (int e = 0; e < 1000; ++e)
        many.push_back(
            exemplarOf(QStringLiteral("node%1").arg(e, 4, 10, QLatin1Char('0')), 4, 4 * e));
    const double manyMs = fastestMs(rounds, [&] {
        comments = 0;
        for (const ThreadAffinityExemplar &exemplar : many) {
            const ThreadAffinityExemplarView view(exemplar, node,
                                                  DefaultThreadAffinityThreadFilter(), false);
            comments += analyser.review(view, node).size();
        }
    });
    const double manyPeerMs = fastestMs(rounds, [&] {
        int touched = 0;
        for (const ThreadAffinityExemplar &exemplar : many)
            touched += regionPass(exemplar, node.cpuTopologies().value(1));
        if (touched < 0)
            std::printf("?\n");
    });
    std::printf("%-40s wall %8.1f ms  (%d comments; goal 2000 ms)\n", "ten checks, 1,000 exemplars",
                manyMs, comments);
    std::printf("%-40s wall %8.1f ms  ratio %.1f\n", "peer: masks against regions", manyPeerMs,
                manyMs / std::max(manyPeerMs, 0.001));

    // The summaries of one filling of the exemplar list; the advisor makes
    // them when it opens, 1,024 exemplars being its largest case.
    for (const int count : {100, 1024}) {
        std::vector<std::unique_ptr<NodeCpuTopology>> topologies;
        std::vector<ThreadAffinityExemplar> exemplars;
        for (int e = 0; e < count; ++e) {
            topologies.push_back(smtNode(e));
            exemplars.push_back(exemplarOf(QStringLiteral("node%1").arg(e), 4, 4 * e));
        }
        qlonglong characters = 0;
        const double summaryMs = fastestMs(rounds, [&] {
            ThreadAffinityExemplarTooltips tooltips;
            for (size_t e = 0; e < exemplars.size(); ++e)
                tooltips.addExemplar(&exemplars[e], topologies[e].get());
            characters = 0;
            for (const ThreadAffinityExemplar &exemplar : exemplars)
                characters += tooltips.htmlSummary(&exemplar).size();
        });
        const double summaryPeerMs = fastestMs(rounds, [&] {
            qlonglong plain = 0;
            for (const auto &topology : topologies) {
                QStringList lines;
                plainLines(topology.get(), lines);
                plain += lines.join(QLatin1Char('\n')).size();
            }
            if (plain < 0)
                std::printf("?\n");
        });
        const QByteArray what = QStringLiteral("%1 exemplar summaries").arg(count).toLatin1();
        std::printf("%-40s wall %8.1f ms  (%lld characters%s)\n", what.constData(), summaryMs,
                    characters, count == 100 ? "; goal 200 ms" : "");
        std::printf("%-40s wall %8.1f ms  ratio %.1f\n", "peer: one line per object", summaryPeerMs,
                    summaryMs / std::max(summaryPeerMs, 0.001));
    }
    return 0;
}
