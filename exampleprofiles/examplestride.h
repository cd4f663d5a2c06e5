#pragma once

// What the models of the Fortran example's builds for the SPE and the
// Caliper pictures share, both programs summing a large array with a long
// stride on every rank and trading the sums each step: the calls each rank
// made as the recording of the run gives them, the length of a step they
// leave, and the stride loop of a step spread over its lines.

#include "exampleprofiles/exampletimeline.h"
#include "exampleprofiles/recording.h"

#include <QString>
#include <QVector>

#include <functional>

namespace ExampleStride {

// What a model takes of the run's recording: of every rank MPI_Init's and
// MPI_Finalize's means, by rank its sends, receives, sums and quick
// calls, and the largest peak memory; the steps, and a whole step, the
// same on every rank (they trade their sums each step). A rank's stride
// loop takes what its exchange leaves of the step: the rank whose loop is
// quickest waits longest for its partners.
struct Figures
{
    int ranks = 0;
    qint64 mpiInitUs = 0;
    qint64 finalizeUs = 0;
    QVector<qint64> sendsUs, receivesUs, sumsUs, rankUs, sizeUs;
    qint64 filledBytes = 0;
    int steps = 0;
    qint64 stepUs = 0;
    // A step's copies of the sums.
    qint64 copiesUs = 0;

    qint64 exchangeUs(int rank) const
    {
        return steps ? (sendsUs.at(rank) + receivesUs.at(rank) + sumsUs.at(rank)) / steps + copiesUs : 0;
    }
    qint64 strideUs(int rank) const { return stepUs - exchangeUs(rank); }
};

// The figures of a run of that many steps, whose copies take `copiesUs` a
// step: a step is what the ranks' mean run leaves beside MPI's start and
// end, their quick calls and the program's own start and end (`ownUs`).
inline Figures figuresOf(const ExampleRecording::Command &measured, int steps, qint64 ownUs,
                         qint64 copiesUs)
{
    using ExampleRecording::microseconds;
    Figures figures;
    figures.ranks = int(measured.ranks.size());
    figures.steps = steps;
    figures.copiesUs = copiesUs;
    figures.mpiInitUs = ExampleRecording::meanMicroseconds(measured, QStringLiteral("MPI_Init"));
    figures.finalizeUs = ExampleRecording::meanMicroseconds(measured, QStringLiteral("MPI_Finalize"));
    qint64 peakKb = 0;
    qint64 quickUs = 0;
    for (const ExampleRecording::Process &rank : measured.ranks) {
        const auto took = [&rank](const char *function) {
            return microseconds(rank.calls.value(QLatin1String(function)).seconds);
        };
        figures.sendsUs << took("MPI_Send");
        figures.receivesUs << took("MPI_Recv");
        figures.sumsUs << took("MPI_Allreduce");
        figures.rankUs << took("MPI_Comm_rank");
        figures.sizeUs << took("MPI_Comm_size");
        quickUs += figures.rankUs.last() + figures.sizeUs.last();
        peakKb = qMax(peakKb, rank.peakRssKb);
    }
    figures.filledBytes = peakKb * 1024;
    if (figures.ranks && steps)
        figures.stepUs = (microseconds(ExampleRecording::meanWallSeconds(measured)) - figures.mpiInitUs
                          - quickUs / figures.ranks - ownUs - figures.finalizeUs)
                / steps;
    return figures;
}

// The stride loop's lines in a build's source: the inner loop's, the one
// that picks the bin, the one that loads a(i), and the scaling of the sums.
struct Lines
{
    int loop;
    int bin;
    int load;
    int scaling;
};

// The per mille of a step's stride loop the load of a(i) takes, from
// timings of the loop without the load and without the scaling: it misses
// the cache and takes nearly all of it, the bin's integer work and the
// loop's own are done while the load waits.
constexpr int loadPerMille = 905;

struct LineShare
{
    int line;
    int perMille;
};

inline QVector<LineShare> shares(const Lines &lines)
{
    return {{lines.load, loadPerMille}, {lines.bin, 45}, {lines.loop, 35}, {lines.scaling, 15}};
}

// The stride loop's time is sampled in this many stretches a step, so that
// its lines are found in their shares.
constexpr int stretches = 64;

// Adds a step's stride loop to the thread: each line its share of the
// loop's time, the last what the others leave, shared out over the
// stretches; `phaseOf` makes the phase of a line for that long.
inline void addStride(ExampleTimeline::Thread &thread, qint64 strideUs, const Lines &lines,
                      const std::function<ExampleTimeline::Phase(int line, qint64 us)> &phaseOf)
{
    const QVector<LineShare> parts = shares(lines);
    using ExampleTimeline::shareOf;
    const QVector<qint64> linesUs = ExampleTimeline::splitOf(strideUs, int(parts.size()), [&](int k) {
        return strideUs * parts.at(k).perMille / 1000;
    });
    for (int stretch = 0; stretch < stretches; ++stretch)
        for (int k = 0; k < parts.size(); ++k)
            thread.add(phaseOf(parts.at(k).line, shareOf(linesUs.at(k), stretches, stretch)));
}

} // namespace ExampleStride
