#pragma once

// The runs of the slow example ("examples/slow.f90"), as a model of what
// each of its three ranks does: fill the array on line 12 before MPI
// starts, start MPI, then every step sum the array with the stride on line
// 87 (scaling the bins on line 91 after each offset), pass the partial sums
// round the ring in MPI_Send and MPI_Recv, and add up the checksum in
// MPI_Allreduce; at the end free the array and finish MPI. Every frame
// stands below the main function its compiler makes (at the program's end,
// where a run starts), every MPI call in the library it runs in. A send
// of 8 KiB waits for its receive to be posted and a receive for its send,
// so the ranks whose stride loops were quicker wait in the exchange for
// the slowest.

#include "exampleprofiles/exampletimeline.h"
#include "exampleprofiles/machinecode.h"
#include "exampleprofiles/recording.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVector>

#include <algorithm>
#include <memory>
#include <numeric>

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

// Lengths in microseconds and memory in bytes. From the recording of a run
// of the program (built with its "Built with" line, run with
// `mpirun -n 3 ./slow`): the fill of the array before MPI starts (the ranks'
// mean time to MPI_Init), MPI_Init and MPI_Finalize (their means), the
// quick calls each rank made, the sum's own time (the least a rank's
// MPI_Allreduce took a call: the last to come waits for none), each rank's
// stride loop of a step (what its run leaves beside its calls, over the
// recorded steps) and the peak memory (the largest rank's). Assumed, as the
// recording times the calls and the processes only, from a scratch copy
// of the source timed by the program's clocks (system_clock before
// MPI_Init, MPI_Wtime after it), the lines' shares of the stride by perf,
// and the resident memory read from /proc/self/status (VmRSS) after each
// phase:
namespace Assumed {
// Line 12: the array constructor builds a temporary that grows to twice the
// array, then the assignment copies it into the array and frees it: the
// fill split by the bytes each part writes.
constexpr qint64 constructorParts = 2;
constexpr qint64 assignmentParts = 1;
// The scaling of line 91 takes 1.5 % of the stride loop.
constexpr int scalingPerMille = 15;
// An 8 KiB message between two ranks once both calls are posted.
constexpr qint64 messageUs = 3;
constexpr qint64 deallocateUs = 1000;
constexpr qint64 KiB = 1024;
constexpr qint64 startBytes = 3968 * KiB;
// The temporary beside what the program held.
constexpr qint64 constructedBytes = 253968 * KiB;
constexpr qint64 filledBytes = 129044 * KiB;
constexpr qint64 initialisedBytes = 136780 * KiB;
constexpr qint64 freedBytes = 11850 * KiB;
} // namespace Assumed

constexpr int ranks = 3;
constexpr quint64 block = 1024 * sizeof(double);

// The per cent of each instruction class each line executes, in the order
// of ExampleMachineCode::classes(): the classes of the instructions objdump
// shows for the line in the program's build, as scripts/record-machine-code
// recorded them. Read once for a profile, as its samples ask for them many
// times.
using LineMixes = QHash<int, QVector<double>>;

inline LineMixes lineMixes()
{
    LineMixes mixes = ExampleMachineCode::of(QStringLiteral("slow")).mixes(ExampleMachineCode::classes(), false);
    for (QVector<double> &shares : mixes)
        for (double &share : shares)
            share *= 100;
    return mixes;
}

// The line's mix; none for a line the build has no code for.
inline QVector<double> lineMix(const LineMixes &mixes, int line)
{
    const QVector<double> shares = mixes.value(line);
    return shares.isEmpty() ? QVector<double>(int(ExampleMachineCode::classes().size()), 0.0) : shares;
}

// A rank waiting in MPI polls its queues, in the MPI library's code.
inline QVector<double> pollingMix()
{
    return {0, 0, 40, 0, 35, 20, 5};
}

// The line of slow.f90 the innermost of the program's frames stands on.
inline int lineOf(const QString &stack)
{
    int line = 0;
    for (const QString &frame : stack.split(QLatin1Char(';'))) {
        const int at = frame.indexOf(QLatin1String("slow.f90:"));
        if (at >= 0)
            line = frame.mid(at + 9).section(QLatin1Char('!'), 0, 0).toInt();
    }
    return line;
}

inline QVector<double> mixOf(const LineMixes &mixes, const ExampleTimeline::Phase &phase)
{
    return phase.call ? pollingMix() : lineMix(mixes, lineOf(phase.stack));
}

// The run of `steps` steps, sampled at the sampler's interval. The ranks' calls are
// matched as MPI matches them: a send with the receive of its partner and
// round, a collective once every rank has come to it.
inline ExampleTimeline::Run run(const ExampleRecording::Recording &recording, int steps)
{
    using ExampleTimeline::Call;
    using ExampleTimeline::Phase;
    using ExampleTimeline::Run;
    using ExampleRecording::microseconds;
    using namespace Assumed;
    const ExampleRecording::Command &measured = recording.run();
    const int ranks = int(measured.ranks.size());
    double startedAt = 0;
    qint64 peakKb = 0;
    qint64 allreduceUs = -1;
    for (const ExampleRecording::Process &rank : measured.ranks) {
        startedAt += rank.initAtSeconds / ranks;
        peakKb = qMax(peakKb, rank.peakRssKb);
        const ExampleRecording::Calls sums = rank.calls.value(QStringLiteral("MPI_Allreduce"));
        if (sums.calls)
            allreduceUs = allreduceUs < 0 ? microseconds(sums.seconds) / qint64(sums.calls)
                                          : qMin(allreduceUs, microseconds(sums.seconds) / qint64(sums.calls));
    }
    const qint64 fillUs = microseconds(startedAt);
    const qint64 constructorUs = fillUs * constructorParts / (constructorParts + assignmentParts);
    const qint64 assignmentUs = fillUs - constructorUs;
    const qint64 peakBytes = peakKb * KiB;
    const qint64 initUs = microseconds(ExampleRecording::meanSeconds(measured, QStringLiteral("MPI_Init")));
    const qint64 finalizeUs
            = microseconds(ExampleRecording::meanSeconds(measured, QStringLiteral("MPI_Finalize")));
    // Each rank's stride loop of a step.
    QVector<qint64> strideUs(ranks);
    for (int rank = 0; rank < ranks; ++rank) {
        const ExampleRecording::Process &figures = measured.ranks[rank];
        qint64 calls = 0;
        for (const ExampleRecording::Calls &call : figures.calls)
            calls += microseconds(call.seconds);
        const qint64 recordedSteps = qint64(figures.calls.value(QStringLiteral("MPI_Allreduce")).calls);
        strideUs[rank] = recordedSteps ? (microseconds(figures.wallSeconds) - calls - deallocateUs) / recordedSteps
                                       : 0;
    }
    const auto quick = [&measured](int rank, const char *function) {
        return microseconds(measured.ranks[rank].calls.value(QLatin1String(function)).seconds);
    };
    enum Kind { Local, Send, Receive, Collective };
    struct Step
    {
        Kind kind;
        Phase phase;
        // The partner and round of a send or receive, or the extra time of
        // a collective.
        int partner = -1;
        int round = 0;
        qint64 extraUs = 0;
    };
    const auto local = [](const QString &stack, qint64 us, qint64 memory = -1) {
        Step step {Local, ExampleTimeline::compute(stack, us)};
        step.phase.memoryBytes = memory;
        return step;
    };
    const auto collective = [](const QString &stack, const char *function, qint64 extra,
                               quint64 bytes = 0, qint64 memory = -1) {
        Step step {Collective,
                    ExampleTimeline::mpi(stack, 0, {QLatin1String(function), -1, -1, bytes, bytes})};
        step.extraUs = extra;
        step.phase.memoryBytes = memory;
        return step;
    };
    QVector<QVector<Step>> program(ranks);
    for (int rank = 0; rank < ranks; ++rank) {
        QVector<Step> &ops = program[rank];
        const int next = (rank + 1) % ranks;
        const int previous = (rank + ranks - 1) % ranks;
        ops << local(fillingStack(), constructorUs, constructedBytes)
               << local(fillingStack(), assignmentUs, peakBytes)
               << local(fillingStack(), 1, filledBytes)
               << collective(below({frame("slow", 14), mpi("MPI_Init")}), "MPI_Init", initUs, 0,
                             initialisedBytes)
               << local(below({frame("slow", 15), mpi("MPI_Comm_rank")}), quick(rank, "MPI_Comm_rank"))
               << local(below({frame("slow", 16), mpi("MPI_Comm_size")}), quick(rank, "MPI_Comm_size"));
        // The two quick calls are MPI calls too.
        ops[ops.size() - 2].phase.call
                = std::make_shared<const Call>(Call {QStringLiteral("MPI_Comm_rank")});
        ops.last().phase.call = std::make_shared<const Call>(Call {QStringLiteral("MPI_Comm_size")});
        const qint64 scaling = strideUs[rank] * scalingPerMille / 1000;
        const qint64 summing = strideUs[rank] - scaling;
        for (int step = 0; step < steps; ++step) {
            // The offsets' loads and scalings alternate thousands of times
            // a step; four of each keep a sample's chance of either.
            for (int part = 0; part < 4; ++part)
                ops << local(below({frame("slow", 30), frame("stride", 87)}),
                                summing / 4 + (part < summing % 4))
                       << local(below({frame("slow", 30), frame("stride", 91)}),
                                scaling / 4 + (part < scaling % 4));
            for (int round = 1; round < ranks; ++round) {
                Step send {Send,
                           ExampleTimeline::mpi(
                                   below({frame("slow", 31), frame("exchange", rank % 2 == 0 ? 60 : 66),
                                      mpi("MPI_Send")}),
                               0, {QStringLiteral("MPI_Send"), next, -1, block, 0}),
                           next, round};
                Step receive {Receive,
                              ExampleTimeline::mpi(
                                      below({frame("slow", 31), frame("exchange", 64), mpi("MPI_Recv")}),
                                  0, {QStringLiteral("MPI_Recv"), -1, previous, 0, block}),
                              previous, round};
                if (rank % 2 == 0)
                    ops << send << receive;
                else
                    ops << receive << send;
            }
            ops << collective(below({frame("slow", 32), mpi("MPI_Allreduce")}), "MPI_Allreduce",
                                 allreduceUs, sizeof(double));
        }
        ops << local(below({frame("slow", 40)}), deallocateUs, freedBytes)
               << collective(below({frame("slow", 41), mpi("MPI_Finalize")}), "MPI_Finalize",
                             finalizeUs);
    }

    Run run(ranks);
    run.ranksPerHost = 2;
    run.initialMemoryBytes = Assumed::startBytes;
    QVector<int> at(ranks, 0);
    const auto clock = [&run](int rank) { return run.processes.at(rank).main().length(); };
    const auto finish = [&](int rank, qint64 end) {
        Phase phase = program.at(rank).at(at.at(rank)).phase;
        phase.us = qMax<qint64>(1, end - clock(rank));
        run.processes[rank].main().add(phase);
        ++at[rank];
    };
    for (bool moved = true; moved;) {
        moved = false;
        for (int rank = 0; rank < ranks; ++rank) {
            while (at.at(rank) < program.at(rank).size()) {
                const Step &step = program.at(rank).at(at.at(rank));
                if (step.kind == Local) {
                    run.processes[rank].main().add(step.phase);
                    ++at[rank];
                    moved = true;
                    continue;
                }
                if (step.kind == Collective) {
                    bool all = true;
                    qint64 last = 0;
                    for (int other = 0; other < ranks; ++other) {
                        all = all && at.at(other) < program.at(other).size()
                            && program.at(other).at(at.at(other)).kind == Collective;
                        last = qMax(last, clock(other));
                    }
                    if (!all)
                        break;
                    for (int other = 0; other < ranks; ++other)
                        finish(other, last + step.extraUs);
                    moved = true;
                    continue;
                }
                const int partner = step.partner;
                if (at.at(partner) >= program.at(partner).size())
                    break;
                const Step &other = program.at(partner).at(at.at(partner));
                const Kind matching = step.kind == Send ? Receive : Send;
                if (other.kind != matching || other.partner != rank || other.round != step.round)
                    break;
                const qint64 end = qMax(clock(rank), clock(partner)) + messageUs;
                finish(rank, end);
                finish(partner, end);
                moved = true;
            }
        }
    }
    // The waits as the matching gives them, each rank's calls of a
    // function as long in all as the recorded rank's were a call.
    ExampleTimeline::keepRecordedTotals(run, measured);
    run.sampleEvery();
    return run;
}

// The steps of the runs the examples profile: the first run's, and the
// comparison's longer second run's.
constexpr int firstRunSteps = 100;
constexpr int secondRunSteps = 128;

// The per cent of each instruction class a rank executes over sample s's
// interval, from the mixes of the phases it runs then.
inline QVector<double> mixOfSample(const ExampleTimeline::Run &run, const LineMixes &mixes, int s,
                                   int rank)
{
    const qint64 from = run.intervalStart(s);
    const qint64 to = run.intervalEnd(s);
    QVector<double> shares(int(ExampleMachineCode::classes().size()), 0.0);
    if (to <= from)
        return shares;
    const ExampleTimeline::Thread &thread = run.processes.at(rank).main();
    for (int k = 0; k < shares.size(); ++k)
        shares[k] = thread.sumBetween(from, to,
                                      [k, &mixes](const ExampleTimeline::Phase &phase) {
                                          return mixOf(mixes, phase).at(k) * double(phase.us);
                                      })
            / double(to - from);
    return shares;
}

// What a sampler's counters give of the hits on a line: each hit counted
// in one class, the classes taking turns so that every stretch of the run
// gives each class its share of the line's hits. By sample, the hits of
// each class, for every line the run's samples find a thread on.
using LineClassHits = QHash<int, QVector<QVector<int>>>;

inline LineClassHits lineClassHits(const ExampleTimeline::Run &run, const LineMixes &mixes)
{
    LineClassHits result;
    const int classes = int(ExampleMachineCode::classes().size());
    QHash<int, QVector<int>> given;
    QHash<int, int> hits;
    for (int s = 0; s < run.samples; ++s) {
        for (int rank = 0; rank < run.ranks(); ++rank) {
            const ExampleTimeline::Phase *phase = run.processes.at(rank).main().at(run.sampleTime(s));
            if (!phase || phase->call)
                continue;
            const int line = lineOf(phase->stack);
            if (line <= 0)
                continue;
            QVector<QVector<int>> &bySample = result[line];
            if (bySample.isEmpty())
                bySample = QVector<QVector<int>>(run.samples, QVector<int>(classes, 0));
            QVector<int> &counted = given[line];
            if (counted.isEmpty())
                counted = QVector<int>(classes, 0);
            const int n = ++hits[line];
            // The class furthest behind its share of the hits so far.
            const QVector<double> mix = lineMix(mixes, line);
            if (std::accumulate(mix.cbegin(), mix.cend(), 0.0) <= 0)
                continue;
            int behind = 0;
            double most = -1e300;
            for (int k = 0; k < classes; ++k) {
                const double due = double(mix.at(k)) * n / 100.0 - counted.at(k);
                if (mix.at(k) > 0 && due > most) {
                    most = due;
                    behind = k;
                }
            }
            ++counted[behind];
            ++bySample[s][behind];
        }
    }
    return result;
}

} // namespace ExampleSlow
