#pragma once

// The MPI call statistics of the examples that record them, which add up to
// less than the time their runs' samples find in MPI. The slow example's,
// whose pictures show the statistics dialog: on each of its three ranks, 40
// steps of two rounds of the ring, each round an 8 KiB MPI_Send and
// MPI_Recv, and a checksum MPI_Allreduce a step; a function's call times are
// spread over the bins round their mean, as the calls of a real run are,
// and add up to the time the function took. And the OpenMP wave example's.

#include "profiler/profile/profilerdata.h"
#include "profiler/responses/mpicallmetrics.h"
#include "testing/examplecommmatrix.h"
#include "testing/exampletimeline.h"

#include <QString>

namespace ExampleMpiCalls {

using ExampleCommMatrix::Calls;
using ExampleCommMatrix::callsOf;

inline MpiCallMetrics metrics()
{
    const quint64 block = 8192;
    MpiCallMetrics job;
    for (int rank = 0; rank < 3; ++rank) {
        // The later ranks wait longer for the ring to come round.
        const double wait = 1.0 + 0.1 * rank;
        MpiCallMetrics bundle(rank);
        // An even rank's send waits until the next rank takes it, which
        // the odd rank does at once: it has received already.
        const std::initializer_list<Calls> evenSends {
                {30, block, 0.0005}, {40, block, 0.0015}, {10, block, 0.004}};
        const std::initializer_list<Calls> oddSends {{80, block, 0.0002}};
        bundle.addCall(callsOf(rank, QStringLiteral("MPI_Send"), ExampleCommMatrix::Sends,
                               rank % 2 == 0 ? evenSends : oddSends));
        bundle.addCall(callsOf(rank, QStringLiteral("MPI_Recv"), ExampleCommMatrix::Receives,
                               {{20, block, 0.002 * wait},
                                {40, block, 0.005 * wait},
                                {20, block, 0.009 * wait}}));
        bundle.addCall(callsOf(rank, QStringLiteral("MPI_Allreduce"),
                               ExampleCommMatrix::SendsAndReceives,
                               {{25, 8, 0.0001}, {15, 8, 0.0002}}));
        job.merge(bundle);
    }
    return job;
}

// The OpenMP wave example's calls on each of its ranks: 400 steps, each
// trading one end point with either neighbour by MPI_Isend and MPI_Recv
// (towards the string's ends with MPI_PROC_NULL, which moves nothing and
// returns at once) and waiting for the sends, and every 100 steps an
// MPI_Reduce of the energy onto rank 0. The receives wait for the
// neighbours' threads to finish their step.
inline MpiCallMetrics waveOpenMpMetrics(int ranks = 3)
{
    const quint64 steps = 400;
    const quint64 point = 8;
    MpiCallMetrics job;
    for (int rank = 0; rank < ranks; ++rank) {
        const quint64 traded = steps * (quint64(rank > 0) + quint64(rank < ranks - 1));
        const quint64 idle = 2 * steps - traded;
        MpiCallMetrics bundle(rank);
        bundle.addCall(callsOf(rank, QStringLiteral("MPI_Isend"), ExampleCommMatrix::Sends,
                               {{traded, point, 3e-6}, {idle, 0, 5e-7}}));
        bundle.addCall(callsOf(rank, QStringLiteral("MPI_Recv"), ExampleCommMatrix::Receives,
                               {{traded / 2, point, 0.0001},
                                {traded / 2, point, 0.00015},
                                {idle, 0, 5e-7}}));
        bundle.addCall(callsOf(rank, QStringLiteral("MPI_Waitall"), ExampleCommMatrix::Sends,
                               {{steps, 0, 4e-6}}));
        // Each rank's energy goes to rank 0, which alone receives.
        bundle.addCall(callsOf(rank, QStringLiteral("MPI_Reduce"),
                               rank == 0 ? ExampleCommMatrix::SendsAndReceives
                                         : ExampleCommMatrix::Sends,
                               {{4, point, 0.0005}}));
        job.merge(bundle);
    }
    return job;
}

// The examples whose pictures show the statistics get them.
inline void addTo(const QString &profilePath, ProfilerData &profile)
{
    if (profilePath.endsWith(QLatin1String("/slow.lum")))
        profile.setMpiCallMetrics(metrics());
    else if (profilePath.endsWith(QLatin1String("/wave_openmp.lum")))
        profile.setMpiCallMetrics(waveOpenMpMetrics());
}

// The model of the run of an example of this kind (null for others).
inline std::shared_ptr<const ExampleTimeline::Run> runOf(const QString &profilePath)
{
    Q_UNUSED(profilePath)
    return nullptr;
}

} // namespace ExampleMpiCalls
