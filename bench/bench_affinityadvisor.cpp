// Links: strix-profiler-affinity-gui strix-profiler-profile strix-widgets strix-config
// The Thread Affinity Advisor on a 2 x 64-core SMT node (a NUMA node and an
// L3 cache per package, an L2 cache per core, a bridge with disks):
//  - a thread's check box clicked on a node of 256 processes of 4 threads,
//    to new shading and commentary (goal under 100 ms); the peer reviews the
//    node and hands a ready palette table to the drawing, the least the
//    click must do;
//  - the advisor opened over a snapshot of 1,024 exemplar nodes, each with
//    its own topology, until the list, its summaries and the first node are
//    shown (goal under 500 ms); the peer fills a plain list of as many rows.
// Each figure is the best of several rounds. Run with the offscreen platform
// (QT_QPA_PLATFORM=offscreen) where there is no display.
//
// Usage: affinityadvisor [rounds]

#include "benchutil.h"

#include "common/widgets/nodetopologyview.h"
#include "debugger/values/nodecputopology.h"
#include "profiler/affinity/gui/threadaffinityadvisordialog.h"
#include "profiler/affinity/threadaffinitydata.h"
#include "profiler/affinity/threadaffinityexemplaranalyser.h"
#include "profiler/affinity/threadaffinityexemplarview.h"
#include "profiler/profile/profilerdata.h"

#include <QApplication>
#include <QListWidget>
#include <QTableWidget>

#include <cstdio>
#include <memory>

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
NodeCpuTopology *smtNode(int disk)
{
    auto *root
        = new NodeCpuTopology(-1, 0, 0, 0, 0, QStringLiteral("Machine"), QString(), QString());
    quint32 core = 0;
    quint32 pu = 0;
    QMap<int, int> mapping;
    for (quint32 p = 0; p < 2; ++p) {
        NodeCpuTopology *package = add(root, 0, 1, p, p);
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
    NodeCpuTopology *bridge = add(root, 2, 14, 0, 0);
    NodeCpuTopology *pci = add(bridge, 2, 15, 0, 0, QString(), QStringLiteral("1000:0079"));
    for (int d = 0; d < 4; ++d)
        add(pci, 2, 16, quint32(d), quint32(d), QStringLiteral("sd%1").arg(QChar('a' + d)),
            QStringLiteral("Disk %1").arg(disk + d));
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
ThreadAffinityExemplar exemplarOf(unsigned int topology, const QString &name, int processes,
                                  int firstRank)
{
    ThreadAffinityExemplar exemplar(topology, name);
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

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const int rounds = argument(argc, argv, 1, 5);

    // One node of 256 processes.
    {
        ThreadAffinityData data;
        data.addNodeCpuTopologyData(1, smtNode(0));
        ThreadAffinitySnapshot snapshot(TAA::FinalizePhase);
        snapshot.addExemplar(exemplarOf(1, QStringLiteral("node0000"), 256, 0));
        data.addSnapshotData(snapshot);
        ProfilerData profile;
        profile.setThreadAffinityData(data);
        ThreadAffinityAdvisorDialog dialog(&profile, nullptr);
        dialog.selectSnapshot();
        auto *processes = dialog.findChild<QTableWidget *>(QStringLiteral("mProcessesOnNodeTable"));
        auto *threads = dialog.findChild<QTableWidget *>(QStringLiteral("mThreadsInProcessTable"));
        processes->item(0, 0)->setSelected(true);
        QTableWidgetItem *box = threads->item(1, 0);
        if (!box) {
            std::fprintf(stderr, "no thread rows\n");
            return 1;
        }
        const double clickMs = fastestMs(rounds, [&] {
            box->setCheckState(box->checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked);
            dialog.threadClicked(box);
        });
        auto *view = dialog.findChild<NodeTopologyView *>(QStringLiteral("mTopologyView"));
        const ThreadAffinityExemplar &exemplar
            = profile.threadAffinityData().snapshots().first().exemplars().first();
        QMap<QString, NodeTopologyItemPalette> ready;
        for (int pu = 0; pu < 256; ++pu)
            ready.insert(QString::number(pu), ThreadAffinityAdvisorDialog::getDefaultPalette(pu));
        const ThreadAffinityExemplarAnalyser analyser;
        const double clickPeerMs = fastestMs(rounds, [&] {
            const ThreadAffinityExemplarView review(exemplar, profile.threadAffinityData(),
                                                    DefaultThreadAffinityThreadFilter(), false);
            if (analyser.review(review, profile.threadAffinityData()).size() < 0)
                std::printf("?\n");
            view->setPalettes(ready);
        });
        std::printf("%-40s wall %8.1f ms  (goal 100 ms)\n", "check box, 256 x 4 threads", clickMs);
        std::printf("%-40s wall %8.1f ms  ratio %.1f\n", "peer: review and set palettes",
                    clickPeerMs, clickMs / std::max(clickPeerMs, 0.001));
    }

    // A snapshot of 1,024 exemplars.
    {
        constexpr int count = 1024;
        ThreadAffinityData data;
        ThreadAffinitySnapshot snapshot(TAA::FinalizePhase);
        for (int e = 0; e < count; ++e) {
            data.addNodeCpuTopologyData(unsigned(e + 1), smtNode(e));
            snapshot.addExemplar(
                exemplarOf(unsigned(e + 1),
                           QStringLiteral("node%1").arg(e, 4, 10, QLatin1Char('0')), 4, 4 * e));
        }
        data.addSnapshotData(snapshot);
        ProfilerData profile;
        profile.setThreadAffinityData(data);
        int rows = 0;
        const double openMs = fastestMs(rounds, [&] {
            ThreadAffinityAdvisorDialog dialog(&profile, nullptr);
            // What the 1 ms timer runs.
            dialog.selectSnapshot();
            rows = dialog.findChild<QListWidget *>(QStringLiteral("mExemplarNodesList"))->count();
        });
        const double openPeerMs = fastestMs(rounds, [&] {
            QListWidget list;
            for (const ThreadAffinityExemplar &exemplar :
                 profile.threadAffinityData().snapshots().first().exemplars())
                list.addItem(exemplar.nodeName());
        });
        std::printf("%-40s wall %8.1f ms  (%d rows; goal 500 ms)\n",
                    "advisor opened, 1,024 exemplars", openMs, rows);
        std::printf("%-40s wall %8.1f ms  ratio %.1f\n", "peer: plain list of the rows", openPeerMs,
                    openMs / std::max(openPeerMs, 0.001));
    }
    return 0;
}
