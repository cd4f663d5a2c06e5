#pragma once

// The MPI call statistics of the slow example, which the statistics
// dialog's tests show: those the model of its run (ExampleSlow) records,
// as its profile does. And the model of the OpenMP
// wave example's run, whose calls its profiles record.

#include "profiler/profile/profilerdata.h"
#include "profiler/responses/mpicallmetrics.h"
#include "exampleprofiles/examplecommmatrix.h"
#include "exampleprofiles/exampleslow.h"
#include "exampleprofiles/exampletimeline.h"
#include "exampleprofiles/recording.h"

#include <QString>
#include <QVector>

#include <algorithm>
#include <memory>

namespace ExampleMpiCalls {

inline MpiCallMetrics metrics(const ExampleRecording::Recording &slow)
{
    return ExampleTimeline::callMetrics(
            ExampleSlow::run(slow, ExampleSlow::firstRunSteps));
}

// The OpenMP wave example's run, as its "Run with" line makes it with its
// defaults: 4000000 points over 3 ranks of 2 OpenMP threads, 400 steps.
// Each rank starts MPI, sets up its part of the string, then every step
// sends its end points to its neighbours by MPI_Isend (towards the string's
// ends to MPI_PROC_NULL, which moves nothing and returns at once), waits
// in MPI_Recv for theirs and in MPI_Waitall for its sends, and updates its
// points in a parallel loop that both threads share; every 100 steps it
// first trades the end points of the last two steps by MPI_Sendrecv, sums
// its energy in a parallel loop and reduces it onto rank 0. The OpenMP
// runtime starts the second thread at the first parallel loop; between
// the loops it sleeps in the runtime while the main thread goes on alone
// (its MPI calls among them). A receive waits until the neighbour has
// sent, so the ranks whose loops took less wait for the others.
namespace WaveOpenMp {

inline const QString file = QStringLiteral("wave_openmp.c");

// Microseconds. From the recording: MPI_Init_thread and MPI_Finalize
// (their means over the ranks, MPI_Finalize from the last rank's arrival),
// each call of the calls that do not wait (the ranks' mean of a call), and
// a step's parallel loop over the rank's 1333334 points: the slowest
// rank's as long as makes the ranks' runs last as long as the recording's
// did, each other rank's shorter by what its receives waited for its
// slower neighbour a step. Assumed, from six runs of a scratch copy of the
// source timed by the monotonic clock (their medians), as the recording
// times the calls only:
constexpr qint64 setupUs = 27000; // the arrays and the starting shape
constexpr qint64 energyUs = 1500; // a report's parallel sum
// The least a receive and a trade of the ends take, and a message's way
// from a rank to its neighbour.
constexpr qint64 receiveUs = 1;
constexpr qint64 sendrecvUs = 30;
constexpr qint64 messageUs = 2;
constexpr int ranks = 3;
constexpr int steps = 400;
constexpr int reportEvery = 100;
constexpr quint64 point = sizeof(double);

inline QString at(int line)
{
    return QStringLiteral("%1@%2:%3").arg(QStringLiteral("main"), file).arg(line);
}

inline QString in(int mainLine, const char *function, int line)
{
    return at(mainLine) + QStringLiteral(";%1@%2:%3").arg(QLatin1String(function), file).arg(line);
}

// The lengths the model takes of the recording.
struct Lengths
{
    qint64 initUs = 0;
    qint64 finalizeUs = 0;
    qint64 queryUs = 0;
    qint64 isendUs = 0;
    qint64 waitallUs = 0;
    qint64 reduceUs = 0;
    qint64 loopUs = 0;
    // How much quicker than loopUs each rank's loop is.
    QVector<qint64> quickerUs = QVector<qint64>(ranks, 0);
    // How much later than setupUs each rank comes to the first trade.
    QVector<qint64> laterUs = QVector<qint64>(ranks, 0);
};

inline ExampleTimeline::Run runOf(const Lengths &lengths)
{
    using namespace ExampleTimeline;
    const qint64 initUs = lengths.initUs;
    const qint64 finalizeUs = lengths.finalizeUs;
    const qint64 queryUs = lengths.queryUs;
    const qint64 isendUs = lengths.isendUs;
    const qint64 waitallUs = lengths.waitallUs;
    const qint64 reduceUs = lengths.reduceUs;
    const qint64 loopUs = lengths.loopUs;
    Run run(ranks);
    run.ranksPerHost = 2;
    // At this rate (a sample every 4.9 ms) the samples find each rank in
    // MPI no shorter than its calls took.
    run.samples = 100;
    run.ompNumThreads = QStringLiteral("2");
    for (Process &process : run.processes)
        process.threads.append(Thread(Sample::OpenMpThread));
    QVector<bool> started(ranks, false);
    const QString asleep = QStringLiteral("gomp_thread_start!libgomp.so.1;"
                                          "gomp_team_barrier_wait_end!libgomp.so.1");
    const auto clock = [&run](int rank) { return run.processes.at(rank).main().length(); };
    // The other thread beside a phase of the main thread alone: not there
    // before the first parallel loop, asleep in the runtime after it.
    const auto alone = [&](int rank, const Phase &phase) {
        Process &process = run.processes[rank];
        process.main().add(phase);
        Phase idle;
        idle.us = phase.us;
        if (started.at(rank)) {
            idle.stack = asleep;
            idle.sleeping = true;
        }
        process.threads[1].add(idle);
    };
    const auto parallel = [&](int rank, const QString &stack, qint64 us) {
        started[rank] = true;
        for (Thread &thread : run.processes[rank].threads)
            thread.add(compute(stack, us));
    };
    const auto neighbour = [](int rank, int step) {
        const int other = rank + step;
        return other >= 0 && other < ranks ? other : -1;
    };
    // A call that sends to `to` and receives from `from` (-1: MPI_PROC_NULL),
    // each rank from the time in `enter`, ending once the message from
    // `from`, sent as that rank entered its own call, has come.
    const auto exchange = [&](const char *function, const QString &stack, int to, int from,
                              qint64 least, const QVector<qint64> &sent, int rank) {
        const qint64 enter = clock(rank);
        qint64 end = enter + least;
        if (from >= 0)
            end = qMax(end, sent.at(from) + messageUs);
        alone(rank, mpi(stack, end - enter,
                        {QLatin1String(function), to, from, to >= 0 ? point : 0,
                         from >= 0 ? point : 0}));
    };
    QVector<qint64> entered(ranks);
    const auto enterAll = [&] {
        for (int rank = 0; rank < ranks; ++rank)
            entered[rank] = clock(rank);
    };

    for (int rank = 0; rank < ranks; ++rank) {
        alone(rank, mpi(at(104) + QStringLiteral(";MPI_Init_thread"), initUs,
                        {QStringLiteral("MPI_Init_thread")}));
        alone(rank, mpi(at(105) + QStringLiteral(";MPI_Comm_rank"), queryUs,
                        {QStringLiteral("MPI_Comm_rank")}));
        alone(rank, mpi(at(106) + QStringLiteral(";MPI_Comm_size"), queryUs,
                        {QStringLiteral("MPI_Comm_size")}));
        alone(rank, compute(at(127), setupUs + lengths.laterUs.value(rank)));
    }
    for (int step = 0; step < steps; ++step) {
        if (step % reportEvery == 0) {
            // The previous and the current step's end points: to the left
            // first, then to the right.
            for (int k = 0; k < 4; ++k) {
                const int toward = k % 2 == 0 ? -1 : 1;
                enterAll();
                for (int rank = 0; rank < ranks; ++rank)
                    exchange("MPI_Sendrecv",
                             in(161, "trade_ends", toward < 0 ? 233 : 235) + QStringLiteral(";MPI_Sendrecv"),
                             neighbour(rank, toward), neighbour(rank, -toward), sendrecvUs, entered,
                             rank);
            }
            for (int rank = 0; rank < ranks; ++rank)
                parallel(rank, in(162, "energy", 56) + QStringLiteral(";energy._omp_fn.0@%1:60").arg(file),
                         energyUs);
            // Rank 0 receives every rank's energy; the others' sends go at
            // once.
            enterAll();
            const qint64 last = *std::max_element(entered.cbegin(), entered.cend());
            for (int rank = 0; rank < ranks; ++rank) {
                const qint64 end = rank == 0 ? qMax(entered.at(0), last + messageUs) + reduceUs
                                             : entered.at(rank) + reduceUs;
                alone(rank, mpi(at(164) + QStringLiteral(";MPI_Reduce"), end - entered.at(rank),
                                {QStringLiteral("MPI_Reduce"), -1, -1, point, rank == 0 ? point : 0}));
            }
        }
        // Both sends go as update starts, the second a call later.
        enterAll();
        QVector<qint64> leftSent = entered;
        QVector<qint64> rightSent = entered;
        for (int rank = 0; rank < ranks; ++rank) {
            rightSent[rank] += isendUs;
            const int left = neighbour(rank, -1);
            const int right = neighbour(rank, 1);
            alone(rank, mpi(in(180, "update", 208) + QStringLiteral(";MPI_Isend"), isendUs,
                            {QStringLiteral("MPI_Isend"), left, -1, left >= 0 ? point : 0, 0}));
            alone(rank, mpi(in(180, "update", 209) + QStringLiteral(";MPI_Isend"), isendUs,
                            {QStringLiteral("MPI_Isend"), right, -1, right >= 0 ? point : 0, 0}));
        }
        for (int rank = 0; rank < ranks; ++rank) {
            const int left = neighbour(rank, -1);
            const int right = neighbour(rank, 1);
            // From the left its send to the right, from the right its send
            // to the left.
            exchange("MPI_Recv", in(180, "update", 210) + QStringLiteral(";MPI_Recv"), -1, left,
                     receiveUs, rightSent, rank);
            exchange("MPI_Recv", in(180, "update", 211) + QStringLiteral(";MPI_Recv"), -1, right,
                     receiveUs, leftSent, rank);
            alone(rank, mpi(in(180, "update", 212) + QStringLiteral(";MPI_Waitall"), waitallUs,
                            {QStringLiteral("MPI_Waitall")}));
            // The loop's two statements, the second the longer.
            const QString loop = in(180, "update", 213) + QStringLiteral(";update._omp_fn.0@%1:%2").arg(file);
            const qint64 us = qMax<qint64>(0, loopUs - lengths.quickerUs.value(rank));
            parallel(rank, loop.arg(215), us / 3);
            parallel(rank, loop.arg(216), us - us / 3);
        }
    }
    enterAll();
    const qint64 last = *std::max_element(entered.cbegin(), entered.cend());
    for (int rank = 0; rank < ranks; ++rank)
        alone(rank, mpi(at(188) + QStringLiteral(";MPI_Finalize"), last + finalizeUs - entered.at(rank),
                        {QStringLiteral("MPI_Finalize")}));
    return run;
}

inline ExampleTimeline::Run run(const ExampleRecording::Recording &recording)
{
    using ExampleRecording::microseconds;
    const ExampleRecording::Command &measured = recording.run();
    const auto perCall = [&measured](const char *function) {
        double seconds = 0;
        quint64 calls = 0;
        for (const ExampleRecording::Process &rank : measured.ranks) {
            seconds += rank.calls.value(QLatin1String(function)).seconds;
            calls += rank.calls.value(QLatin1String(function)).calls;
        }
        return calls ? microseconds(seconds / double(calls)) : 0;
    };
    Lengths lengths;
    lengths.initUs = ExampleRecording::meanMicroseconds(measured, QStringLiteral("MPI_Init_thread"));
    lengths.finalizeUs = ExampleRecording::meanMicroseconds(measured, QStringLiteral("MPI_Finalize"));
    // The calls that do not wait: their mean gives the matching their
    // place, each rank's recorded totals their lengths.
    lengths.queryUs = perCall("MPI_Comm_rank");
    lengths.isendUs = perCall("MPI_Isend");
    lengths.waitallUs = perCall("MPI_Waitall");
    lengths.reduceUs = perCall("MPI_Reduce");
    // A rank whose receives waited longer than the least waiting one's ran
    // its loops quicker by that, over the steps.
    double least = 1e300;
    for (const ExampleRecording::Process &rank : measured.ranks)
        least = qMin(least, rank.calls.value(QStringLiteral("MPI_Recv")).seconds);
    for (auto it = measured.ranks.constBegin(); it != measured.ranks.constEnd() && it.key() < ranks; ++it)
        lengths.quickerUs[it.key()] = microseconds(it->calls.value(QStringLiteral("MPI_Recv")).seconds - least) / steps;
    // The first trade sends to the left: a rank's longest trade is its
    // wait there for its right neighbour, who came that much later.
    for (int rank = 1; rank < ranks; ++rank)
        lengths.laterUs[rank] = lengths.laterUs.at(rank - 1)
                + qMax<qint64>(0, microseconds(measured.ranks.value(rank - 1)
                                                       .calls.value(QStringLiteral("MPI_Sendrecv"))
                                                       .longestSeconds)
                                       - sendrecvUs);
    double ran = 0;
    for (const ExampleRecording::Process &rank : measured.ranks)
        ran += rank.fromStartSeconds / double(measured.ranks.size());
    // Each rank's calls of a function as long in all as the recorded
    // rank's, the receives' waits shaped as the steps give them.
    const auto recorded = [&measured](ExampleTimeline::Run run) {
        ExampleTimeline::keepRecordedTotals(run, measured);
        return run;
    };
    // The loop as long as makes the run as long as the recorded one (the
    // run grows with it, but not by a step's loop a step while a quicker
    // rank's loop is left none).
    qint64 shortest = 0;
    qint64 longest = microseconds(ran) / steps + 1;
    while (shortest < longest) {
        lengths.loopUs = (shortest + longest) / 2;
        if (recorded(runOf(lengths)).lengthUs() < microseconds(ran))
            shortest = lengths.loopUs + 1;
        else
            longest = lengths.loopUs;
    }
    lengths.loopUs = shortest;
    return recorded(runOf(lengths));
}

} // namespace WaveOpenMp

} // namespace ExampleMpiCalls
