#pragma once

// The thread-affinity data of the example profiles whose pictures show the
// advisor: two exemplar nodes, the second hosting ranks 0 and 1 with two
// threads each, bound so that the advice holds comments.

#include "debugger/values/nodecputopology.h"
#include "profiler/affinity/threadaffinitydata.h"
#include "profiler/profile/profilerdata.h"
#include "testing/cputopologytext.h"

#include <QString>

namespace ExampleAffinity {

inline AffinityMask pus(int first, int count)
{
    AffinityMask mask;
    for (int bit = first; bit < first + count; ++bit)
        mask.setBit(bit);
    return mask;
}

inline ThreadAffinityProcessData process(int rank, int pid, int firstPu, int pusPerThread)
{
    ThreadAffinityProcessData result(pid, rank, QStringLiteral("./slow"));
    result.insertEnvironmentVariable(QStringLiteral("OMP_NUM_THREADS"), QStringLiteral("2"));
    result.addThreadData(TypesafeIndex<ThreadUniqueIdTag>(pid), TAA::MainThread,
                         pus(firstPu, pusPerThread), 0);
    result.addThreadData(TypesafeIndex<ThreadUniqueIdTag>(pid + 1), TAA::OpenMPThread,
                         pus(firstPu, pusPerThread), 0);
    return result;
}

inline ThreadAffinityData data()
{
    ThreadAffinityData data;
    data.addNodeCpuTopologyData(1, cpuTopologyFromText(QStringLiteral("pack:2 l3:1 core:4 pu:2"))
                                           .release());
    data.setRelevantLaunchEnvVars({QStringLiteral("OMP_NUM_THREADS=2"),
                                   QStringLiteral("OMP_PROC_BIND=close")});
    ThreadAffinitySnapshot snapshot(TAA::FinalizePhase);
    ThreadAffinityExemplar first(1, QStringLiteral("node-0"));
    first.addProcessData(process(2, 300, 0, 16));
    snapshot.addExemplar(first);
    ThreadAffinityExemplar second(1, QStringLiteral("node-1"));
    // Both ranks on the same cores: the overlap the advice warns about.
    second.addProcessData(process(0, 100, 0, 4));
    second.addProcessData(process(1, 200, 0, 4));
    snapshot.addExemplar(second);
    data.addSnapshotData(snapshot);
    return data;
}

// The examples whose pictures show the advisor get the data.
inline void addTo(const QString &profilePath, ProfilerData &profile)
{
    if (profilePath.endsWith(QLatin1String("/slow.lum"))
        || profilePath.endsWith(QLatin1String("/wave_openmp.lum")))
        profile.setThreadAffinityData(data());
}

} // namespace ExampleAffinity
