#pragma once

// The MPI call statistics of the slow example, whose pictures show the
// statistics dialog: its point-to-point calls and a reduction on both
// ranks, with message sizes and call times spread over several bins.

#include "profiler/analysis/tests/mpifixture.h"
#include "profiler/profile/profilerdata.h"

#include <QString>

namespace ExampleMpiCalls {

inline MpiCallMetrics metrics()
{
    using MpiFixture::Call;
    QVector<QMap<QString, Call>> ranks;
    for (int rank = 0; rank < 2; ++rank) {
        const quint64 more = quint64(rank);
        ranks.append({
                {QStringLiteral("MPI_Send"),
                 Call {120 + 20 * more, 983040 + 163840 * more, 0, 0.92 + 0.25 * rank,
                       {0, 0, 4, 10, 30, 36 + more * 20, 40}, {10, 40, 50 + more * 20, 20}}},
                {QStringLiteral("MPI_Recv"),
                 Call {120 + 20 * more, 0, 983040 + 163840 * more, 1.85 - 0.6 * rank,
                       {0, 0, 4, 10, 30, 36 + more * 20, 40}, {2, 8, 30, 80 + more * 20}}},
                {QStringLiteral("MPI_Allreduce"),
                 Call {40, 320, 320, 0.31 + 0.04 * rank, {0, 0, 0, 40}, {0, 10, 25, 5}}},
        });
    }
    return MpiFixture::metrics(ranks);
}

// The example whose pictures show the statistics gets them.
inline void addTo(const QString &profilePath, ProfilerData &profile)
{
    if (profilePath.endsWith(QLatin1String("/slow.lum")))
        profile.setMpiCallMetrics(metrics());
}

} // namespace ExampleMpiCalls
