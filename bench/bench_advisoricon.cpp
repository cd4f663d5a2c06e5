// Links: strix-profiler-mainwindow strix-mainwindow strix-profiler-affinity strix-profiler-profile strix-config strix-startup strix-utils
// The profiler window's Thread Affinity Advisor icon over a profile whose
// last snapshot holds 10,000 exemplar nodes (each of 4 processes of 4
// threads on a 2 x 8-core SMT node, the last thread of each process
// unbound), from the selection's new profile to the icon of the worst
// comment; beside a plain peer that reads every thread's mask of the same
// exemplars once, the least any review must do.
// Goal: under 200 ms. Run with the offscreen platform where there is no
// display.
//
// Usage: advisoricon [exemplars] [rounds]

#include "bench/benchutil.h"
#include "bench/lummainguibench.h"
#include "common/config/kivconfig.h"
#include "common/mainwindow/mainwindow.h"
#include "debugger/values/nodecputopology.h"
#include "profiler/affinity/threadaffinitydata.h"
#include "profiler/mainwindow/lummaingui.h"
#include "profiler/profile/profilerdata.h"
#include "profiler/timelines/profilerdataselection.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>

#include <cstdio>

namespace {

constexpr int kThreads = 4;
constexpr int kProcesses = 4;
constexpr int kCores = 8;

NodeCpuTopology *add(NodeCpuTopology *parent, int kind, int type, quint32 index, quint32 os)
{
    auto *child = new NodeCpuTopology(kind, type, index, os, parent->depth() + 1, QString(),
                                      QString(), QString());
    parent->addChild(child);
    return child;
}

// OS indexes numbered core-major, as the kernel numbers SMT siblings.
NodeCpuTopology *smtNode()
{
    auto *root
        = new NodeCpuTopology(-1, 0, 0, 0, 0, QStringLiteral("Machine"), QString(), QString());
    quint32 core = 0;
    quint32 pu = 0;
    QMap<int, int> mapping;
    for (quint32 p = 0; p < 2; ++p) {
        NodeCpuTopology *package = add(root, 0, 1, p, p);
        NodeCpuTopology *l3 = add(package, 0, 6, p, p);
        for (int c = 0; c < kCores; ++c, ++core) {
            NodeCpuTopology *object = add(add(l3, 0, 5, core, core), 0, 2, core, core);
            for (int t = 0; t < 2; ++t, ++pu) {
                const quint32 os = t * 2 * kCores + core;
                add(object, 0, 3, pu, os);
                mapping.insert(int(os), int(pu));
            }
        }
    }
    root->setHwlocMapping(mapping);
    return root;
}

AffinityMask maskOfPus(int first, int count)
{
    AffinityMask mask;
    for (int i = 0; i < count; ++i)
        mask.setBit((first + i) % (4 * kCores));
    return mask;
}

ThreadAffinityExemplar exemplarOf(const QString &name, int firstRank)
{
    ThreadAffinityExemplar exemplar(1, name);
    for (int p = 0; p < kProcesses; ++p) {
        const int rank = firstRank + p;
        ThreadAffinityProcessData process(20000 + rank, rank, QStringLiteral("./solver"));
        for (int t = 0; t < kThreads; ++t) {
            process.addThreadData(TypesafeIndex<ThreadUniqueIdTag>(rank * kThreads + t),
                                  t == 0 ? TAA::MainThread : TAA::OpenMPThread,
                                  maskOfPus(p + t * kCores, t == kThreads - 1 ? 4 * kCores : 1),
                                  0);
        }
        exemplar.addProcessData(process);
    }
    return exemplar;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int count = argument(argc, argv, 1, 10000);
    const int rounds = argument(argc, argv, 2, 5);

    QTemporaryDir dir;
    KIVConfig config(QDir(dir.path()).filePath(QStringLiteral("system")),
                     QDir(dir.path()).filePath(QStringLiteral("user")));
    InteractiveBenchParser parser;

    ThreadAffinityData data;
    data.addNodeCpuTopologyData(1, smtNode());
    ThreadAffinitySnapshot snapshot(TAA::FinalizePhase);
    for (int e = 0; e < count; ++e)
        snapshot.addExemplar(exemplarOf(QStringLiteral("node%1").arg(e, 5, 10, QLatin1Char('0')),
                                        kProcesses * e));
    data.addSnapshotData(snapshot);
    ProfilerData profile;
    profile.setThreadAffinityData(data);

    LUMMainGUI logic(*MainWindow::getWindow(), &parser);
    logic.init();
    if (!logic.profilerDataSelection()->setProfilerData(&profile)) {
        std::fprintf(stderr, "the selection refused the profile\n");
        return 1;
    }
    const double iconMs = fastestMs(rounds, [&] { logic.updateThreadAffinityAdvisorActionIcon(); });

    long long bits = 0;
    const double peerMs = fastestMs(rounds, [&] {
        bits = 0;
        for (const ThreadAffinityExemplar &exemplar :
             profile.threadAffinityData().snapshots().last().exemplars()) {
            for (const ThreadAffinityProcessData &process : exemplar.processes()) {
                for (const ThreadAffinityThreadData &thread : process.threadData())
                    bits += thread.affinityMask().count();
            }
        }
    });
    logic.profilerDataSelection()->setProfilerData(nullptr);

    std::printf("%-44s wall %8.1f ms  (goal 200 ms: %s)\n",
                qPrintable(QStringLiteral("advisor icon, %1 exemplars").arg(count)), iconMs,
                goalVerdict(iconMs <= 200));
    std::printf("%-44s wall %8.1f ms  (%lld bits) ratio %.1f\n", "peer: every thread's mask read",
                peerMs, bits, iconMs / std::max(peerMs, 0.001));
    return 0;
}
