#pragma once

// The runs of the slow example ("examples/slow.f90"): the call paths that a
// rank's samples find, in the shares of the run's time that a run gives,
// below the main function its compiler makes (at the program's end, where
// a run starts), every frame in the library it runs in. The stride loop's
// line 87 takes nearly all of it, the scaling of line 91 a little; in the
// exchange the receives wait for the slowest stride loop, and an even
// rank's sends on line 60, made before it receives, wait for the next rank
// to take them.

#include "testing/exampletimeline.h"

#include <QString>
#include <QStringList>

namespace ExampleSlow {

// The program's own frames, and its calls of the MPI library.
inline QString frame(const char *function, int line)
{
    return QStringLiteral("%1@slow.f90:%2!slow").arg(QLatin1String(function)).arg(line);
}

inline QString mpi(const char *function)
{
    return QLatin1String(function) + QStringLiteral("!libmpi_mpifh.so.40");
}

inline QString below(const QStringList &frames)
{
    return (QStringList {frame("main", 42)} + frames).join(QLatin1Char(';'));
}

// Filling the 16 million elements of the array, before MPI starts.
inline QString fillingStack()
{
    return below({frame("slow", 12)});
}

// How many paths of a rank's list take each part of a step. The checksum's
// MPI_Allreduce of one number, after a ring that leaves the ranks in step,
// takes too little of a run for its samples to find it.
struct Shares
{
    int stride;
    int scaling;
    int receives;
    int sends;
};

// A rank's paths, the others spread evenly among the stride loop's so that
// no stretch of the run holds them all.
inline QStringList stacks(const Shares &shares, int rank)
{
    const QString stride = below({frame("slow", 30), frame("stride", 87)});
    QStringList others;
    for (int i = 0; i < shares.scaling; ++i)
        others << below({frame("slow", 30), frame("stride", 91)});
    for (int i = 0; i < shares.receives; ++i)
        others << below({frame("slow", 31), frame("exchange", 64), mpi("MPI_Recv")});
    // An odd rank sends once it has received, to a rank that waits for it
    // already: its sends are too quick to be found, and the stride loop
    // takes their share.
    const bool sends = rank % 2 == 0;
    for (int i = 0; sends && i < shares.sends; ++i)
        others << below({frame("slow", 31), frame("exchange", 60), mpi("MPI_Send")});
    const int strides = shares.stride + (sends ? 0 : shares.sends);
    const int total = strides + int(others.size());
    QStringList result;
    int placed = 0;
    for (int i = 0; i < total; ++i) {
        // The next of the others goes where its even spacing falls.
        if (placed < others.size() && i == (2 * placed + 1) * total / (2 * int(others.size())))
            result << others.at(placed++);
        else
            result << stride;
    }
    return result;
}

// The model of the run of an example of this kind (null for others).
inline std::shared_ptr<const ExampleTimeline::Run> runOf(const QString &profilePath)
{
    Q_UNUSED(profilePath)
    return nullptr;
}

} // namespace ExampleSlow
