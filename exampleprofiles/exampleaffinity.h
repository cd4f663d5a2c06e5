#pragma once

// The thread-affinity data of the example profiles whose pictures show the
// advisor: two exemplar nodes, the second hosting ranks 0 and 1 with two
// threads each, bound so that the advice holds comments; and the core counts
// every example records of its nodes, which agree with that data. A process
// of the OpenMP wave example runs an OpenMP thread beside its main thread,
// one of the slow example the progress thread of its MPI library.

#include "debugger/values/nodecputopology.h"
#include "profiler/affinity/threadaffinitychecksupport.h"
#include "profiler/affinity/threadaffinitydata.h"
#include "profiler/profile/profilerdata.h"
#include "exampleprofiles/cputopologytext.h"
#include "exampleprofiles/profilegenerator.h"

#include <QString>

namespace ExampleAffinity {

inline AffinityMask pus(int first, int count)
{
    AffinityMask mask;
    for (int bit = first; bit < first + count; ++bit)
        mask.setBit(bit);
    return mask;
}

inline ThreadAffinityProcessData process(int rank, int pid, int firstPu, int pusPerThread,
                                         bool openMp)
{
    ThreadAffinityProcessData result(pid, rank,
                                     openMp ? QStringLiteral("./wave_openmp") : QStringLiteral("./slow"));
    if (openMp) {
        result.insertEnvironmentVariable(QStringLiteral("OMP_NUM_THREADS"), QStringLiteral("2"));
    } else {
        // What Slurm gives each task of its job step.
        result.insertEnvironmentVariable(QStringLiteral("SLURM_PROCID"), QString::number(rank));
        result.insertEnvironmentVariable(QStringLiteral("SLURM_LOCALID"),
                                         QString::number(rank == 2 ? 0 : rank));
        result.insertEnvironmentVariable(QStringLiteral("SLURM_TASK_PID"), QString::number(pid));
    }
    result.addThreadData(TypesafeIndex<ThreadUniqueIdTag>(pid), TAA::MainThread,
                         pus(firstPu, pusPerThread), 0);
    // The sampler classes the MPI library's progress thread out of the
    // analysis, which counts compute threads only: it waits for messages
    // and computes nothing. An OpenMP thread computes and stays in.
    result.addThreadData(TypesafeIndex<ThreadUniqueIdTag>(pid + 1),
                         openMp ? TAA::OpenMPThread : TAA::MpiMonitorThread,
                         pus(firstPu, pusPerThread), openMp ? 0 : 1);
    return result;
}

// The advisor's pictures' data: of the OpenMP wave example, or of the slow
// example, which has no OpenMP, launched on two nodes of a Slurm job.
inline ThreadAffinityData data(bool openMp = true)
{
    ThreadAffinityData data;
    data.addNodeCpuTopologyData(1, cpuTopologyFromText(QStringLiteral("pack:2 l3:1 core:4 pu:2"))
                                           .release());
    if (openMp)
        data.setRelevantLaunchEnvVars({QStringLiteral("OMP_NUM_THREADS=2"),
                                       QStringLiteral("OMP_PROC_BIND=close")});
    else
        data.setRelevantLaunchEnvVars({QStringLiteral("SLURM_CPU_BIND=cores"),
                                       QStringLiteral("SLURM_CPUS_PER_TASK=4"),
                                       QStringLiteral("SLURM_MEM_PER_CPU=2048"),
                                       QStringLiteral("SLURM_NNODES=2"),
                                       QStringLiteral("SLURM_NTASKS=3"),
                                       QStringLiteral("SLURM_NTASKS_PER_NODE=2")});
    ThreadAffinitySnapshot snapshot(TAA::FinalizePhase);
    ThreadAffinityExemplar first(1, QStringLiteral("node-0"));
    first.addProcessData(process(2, 300, 0, 16, openMp));
    snapshot.addExemplar(first);
    ThreadAffinityExemplar second(1, QStringLiteral("node-1"));
    // Both ranks on the same cores: the overlap the advice warns about.
    second.addProcessData(process(0, 100, 0, 4, openMp));
    second.addProcessData(process(1, 200, 0, 4, openMp));
    snapshot.addExemplar(second);
    data.addSnapshotData(snapshot);
    return data;
}

// The OpenMP wave example's three ranks of two threads each, every thread
// bound to the PUs from its first one, that many wide: ranks 0 and 1 on
// the node the pictures show, of four single-PU cores, and rank 2 on the
// next node ("node-2" after "node-1"), of two, which its threads fill as
// the pictured node's fill its cores, bound as rank 0 is.
inline ThreadAffinityData workedExample(const QString &node, int rank1FirstPu, int pusPerThread,
                                        int threadStep)
{
    const QString otherNode
        = QStringLiteral("node-%1").arg(node.section(QLatin1Char('-'), -1).toInt() + 1);
    ThreadAffinityData data;
    data.addNodeCpuTopologyData(1, cpuTopologyFromText(QStringLiteral("core:4 pu:1")).release());
    data.addNodeCpuTopologyData(2, cpuTopologyFromText(QStringLiteral("core:2 pu:1")).release());
    data.setRelevantLaunchEnvVars({QStringLiteral("OMP_NUM_THREADS=2")});
    ThreadAffinitySnapshot snapshot(TAA::FinalizePhase);
    const auto process = [&](int rank, int pid, int firstPu) {
        ThreadAffinityProcessData process(pid, rank, QStringLiteral("./wave_openmp"));
        process.insertEnvironmentVariable(QStringLiteral("OMP_NUM_THREADS"), QStringLiteral("2"));
        process.addThreadData(TypesafeIndex<ThreadUniqueIdTag>(pid), TAA::MainThread,
                              pus(firstPu, pusPerThread), 0);
        process.addThreadData(TypesafeIndex<ThreadUniqueIdTag>(pid + 1), TAA::OpenMPThread,
                              pus(firstPu + threadStep, pusPerThread), 0);
        return process;
    };
    ThreadAffinityExemplar pictured(1, node);
    pictured.addProcessData(process(0, 100, 0));
    pictured.addProcessData(process(1, 200, rank1FirstPu));
    snapshot.addExemplar(pictured);
    ThreadAffinityExemplar other(2, otherNode);
    other.addProcessData(process(2, 300, 0));
    snapshot.addExemplar(other);
    data.addSnapshotData(snapshot);
    return data;
}

// The core counts a run records of its nodes.
struct NodeCores
{
    int physical = 0;
    int logical = 0;
};

inline NodeCores coresOf(const NodeCpuTopology &topology)
{
    const auto objects = topology.objectCounts();
    return {objects.value(ThreadAffinityCheckSupport::CoreType),
            objects.value(ThreadAffinityCheckSupport::PuType)};
}

// The cores a run records of its nodes: the most of the topologies its
// advisor data holds, where every example ran.
inline void setNodeCores(ProfileGenerator::Options &options, const ThreadAffinityData &affinity)
{
    NodeCores most;
    for (const NodeCpuTopology *topology : affinity.cpuTopologies()) {
        const NodeCores cores = coresOf(*topology);
        most = {qMax(most.physical, cores.physical), qMax(most.logical, cores.logical)};
    }
    options.physicalCoresPerNode = most.physical;
    options.logicalCoresPerNode = most.logical;
}

// The samples' hosts of a run the advisor shows: the data's nodes, as many
// ranks on each as its fullest node holds, so that the summary counts the
// nodes the advice speaks of, not a node a rank.
inline void setNodes(ProfileGenerator::Options &options, const ThreadAffinityData &affinity)
{
    setNodeCores(options, affinity);
    int nodes = 0;
    int ranksPerNode = 0;
    for (const ThreadAffinitySnapshot &snapshot : affinity.snapshots()) {
        nodes = qMax(nodes, int(snapshot.exemplars().size()));
        for (const ThreadAffinityExemplar &exemplar : snapshot.exemplars())
            ranksPerNode = qMax(ranksPerNode, int(exemplar.processes().size()));
    }
    if (nodes > 0 && ranksPerNode > 0) {
        options.nodes = nodes;
        options.ranksPerHost = ranksPerNode;
    }
}

} // namespace ExampleAffinity
