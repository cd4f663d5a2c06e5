#pragma once

// The MPI call statistics of the slow example, whose pictures show the
// statistics dialog: on each of its three ranks, 40 steps of three rounds
// of the ring, each round an 8 KiB MPI_Send and MPI_Recv, and a checksum
// MPI_Allreduce a step. A function's call times are spread over the bins
// round their mean, as the calls of a real run are, and add up to the
// time the function took.

#include "profiler/profile/profilerdata.h"
#include "profiler/responses/mpicallmetrics.h"
#include "testing/examplecommmatrix.h"

#include <QString>
#include <QVector>

#include <initializer_list>
#include <utility>

namespace ExampleMpiCalls {

// Calls that took that many seconds each.
using Times = std::initializer_list<std::pair<quint64, double>>;

// The limits of the call-time bins: 1, 2, 4 ... microseconds.
constexpr int timeBins = 24;

inline MPICallHistogram<double> timeHistogram(Times times)
{
    QVector<double> limits;
    for (int i = 0; i + 1 < timeBins; ++i)
        limits.append(1e-6 * double(1ull << i));
    QVector<quint64> counts(timeBins, 0);
    QVector<double> totals(timeBins, 0.0);
    for (const auto &[calls, seconds] : times) {
        int bin = 0;
        while (bin < limits.size() && seconds > limits.at(bin))
            ++bin;
        counts[bin] += calls;
        totals[bin] += double(calls) * seconds;
    }
    return MPICallHistogram<double>(limits, counts, totals);
}

inline MpiCallMetric call(int rank, const QString &name, quint64 bytesSent, quint64 bytesReceived,
                          Times times)
{
    quint64 calls = 0;
    double seconds = 0;
    for (const auto &[count, each] : times) {
        calls += count;
        seconds += double(count) * each;
    }
    // A call's message: what it sends, or what it receives.
    const quint64 bytes = qMax(bytesSent, bytesReceived);
    return MpiCallMetric(
            rank, name, SampleValue(qulonglong(calls)), SampleValue(qulonglong(bytesSent)),
            SampleValue(qulonglong(bytesReceived)), SampleValue(seconds),
            ExampleCommMatrix::histogramOfCalls<unsigned long long>(calls, bytes, 1),
            timeHistogram(times));
}

inline MpiCallMetrics metrics()
{
    const quint64 rounds = 120;
    const quint64 block = 8192;
    MpiCallMetrics job;
    for (int rank = 0; rank < 3; ++rank) {
        // The later ranks wait longer for the ring to come round.
        const double wait = 1.0 + 0.25 * rank;
        MpiCallMetrics bundle(rank);
        bundle.addCall(call(rank, QStringLiteral("MPI_Send"), rounds * block, 0,
                            {{20, 0.002 * wait}, {70, 0.007 * wait}, {30, 0.014 * wait}}));
        bundle.addCall(call(rank, QStringLiteral("MPI_Recv"), 0, rounds * block,
                            {{10, 0.004 * wait}, {60, 0.012 * wait}, {50, 0.022 * wait}}));
        bundle.addCall(call(rank, QStringLiteral("MPI_Allreduce"), 40 * 8, 40 * 8,
                            {{25, 0.006}, {15, 0.009}}));
        job.merge(bundle);
    }
    return job;
}

// The example whose pictures show the statistics gets them.
inline void addTo(const QString &profilePath, ProfilerData &profile)
{
    if (profilePath.endsWith(QLatin1String("/slow.lum")))
        profile.setMpiCallMetrics(metrics());
}

} // namespace ExampleMpiCalls
