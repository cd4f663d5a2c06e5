#pragma once

// What the example profiles of the communication matrix pictures hold:
// models of the runs of the ring, the all-to-all and the fire programs,
// from which the writer reads their samples, their MPI call statistics and
// the time, bytes and calls matrices of point-to-point traffic between the
// ranks. The figures were measured on a development machine of 15 cores
// (Open MPI 4.1.4, oversubscribed where a run has more ranks than cores,
// each program built as its "Built with" line says, every MPI call timed
// through the MPI profiling interface); testing/exampleruns/ keeps each
// program's figures under its name (ring.txt, p2p.txt, fire.txt) and how
// they were measured.

#include "profiler/metrics/metricids.h"
#include "profiler/profile/profilerdata.h"
#include "profiler/responses/mpicallmetrics.h"
#include "profiler/responses/mpicommmatrixdata.h"
#include "profiler/samples/scalarmetric.h"
#include "exampleprofiles/exampletimeline.h"
#include "exampleprofiles/recording.h"
#include "exampleprofiles/profilegenerator.h"

#include <QString>
#include <QVector>

#include <climits>
#include <iterator>
#include <utility>
#include <memory>

namespace ExampleCommMatrix {

// The buckets of the example runs' matrices: few enough that the matrix
// dialog's legend names every one at the size the guide pictures it.
constexpr int buckets = 10;

// A run of that many ranks whose sampler records the communication matrix.
inline ExampleTimeline::Run runRecordingMatrices(int ranks)
{
    ExampleTimeline::Run run(ranks);
    run.recordsMatrix = true;
    run.matrixBuckets = buckets;
    return run;
}

// The fire program's tiles lie on a 4 x 4 grid, a rank's partners the
// tiles beside it in its row and above and below it.
inline bool fireNeighbours(int a, int b)
{
    return qAbs(a - b) == 4 || (qAbs(a - b) == 1 && a / 4 == b / 4);
}

// The calls of a rank that return at once, as the recording timed them: a
// microsecond at least, the clock's unit, so that each shows its time.
inline void queries(ExampleTimeline::Thread &thread, const ExampleRecording::Process &rank,
                    const QString &at, int rankLine, int sizeLine)
{
    using namespace ExampleTimeline;
    for (const auto &[function, line] :
         {std::pair(QStringLiteral("MPI_Comm_rank"), rankLine), std::pair(QStringLiteral("MPI_Comm_size"), sizeLine)})
        thread.add(mpi(at.arg(line) + QLatin1Char(';') + function,
                       qMax<qint64>(1, ExampleRecording::microseconds(rank.calls.value(function).seconds)),
                       {function}));
}

// ring.c's run, as its "Run with" line makes it (64 ranks): rank 0 starts
// each of the laps, every rank adds its rank to the doubles of the token
// and sends it on to rank + 1, and the others wait in MPI_Recv until the
// token comes round to them. From the recording: the ranks, the laps and
// the token (rank 0's sends), MPI_Init and MPI_Finalize (their means over
// the ranks), each rank's sends, and a lap (the ranks' mean run less
// MPI_Init and MPI_Finalize, over the laps); the waits in MPI_Recv follow.
// Assumed: the token's add takes a microsecond (the clock's unit: it is
// below it).
namespace Ring {
constexpr qint64 addUs = 1;
} // namespace Ring

inline ExampleTimeline::Run ringRun(const ExampleRecording::Recording &recording)
{
    using namespace ExampleTimeline;
    using ExampleRecording::microseconds;
    const ExampleRecording::Command &measured = recording.run();
    const int ranks = int(measured.ranks.size());
    const ExampleRecording::Calls first = measured.ranks.value(0).calls.value(QStringLiteral("MPI_Send"));
    const qint64 laps = qint64(first.calls);
    const quint64 tokenBytes = laps ? first.bytesSent / quint64(laps) : 0;
    const qint64 initUs = ExampleRecording::meanMicroseconds(measured, QStringLiteral("MPI_Init"));
    const qint64 finalizeUs = ExampleRecording::meanMicroseconds(measured, QStringLiteral("MPI_Finalize"));
    const qint64 lapUs = laps ? (microseconds(ExampleRecording::meanWallSeconds(measured)) - initUs
                                 - finalizeUs) / laps
                              : 0;
    const QString f = QStringLiteral("main@ring.c:%1");
    const QString inPass = f.arg(24) + QStringLiteral(";pass@ring.c:%1");
    Run run = runRecordingMatrices(ranks);
    for (int rank = 0; rank < ranks; ++rank) {
        Thread &thread = run.processes[rank].main();
        const ExampleRecording::Process &figures = measured.ranks.value(rank);
        const int next = (rank + 1) % ranks;
        const int previous = (rank + ranks - 1) % ranks;
        thread.add(mpi(f.arg(20) + QStringLiteral(";MPI_Init"), initUs, {QStringLiteral("MPI_Init")}));
        queries(thread, figures, f, 21, 22);
        const Call receive {QStringLiteral("MPI_Recv"), -1, previous, 0, tokenBytes};
        const Call sendOn {QStringLiteral("MPI_Send"), next, -1, tokenBytes, 0};
        const qint64 sendsUs = microseconds(figures.calls.value(QStringLiteral("MPI_Send")).seconds);
        const qint64 lapsStart = thread.length();
        for (qint64 k = 0; k < laps; ++k) {
            // The token reaches each rank a hop after the rank before.
            const qint64 lapStart = lapsStart + k * lapUs;
            const qint64 arrives = lapStart + rank * lapUs / ranks;
            if (rank != 0)
                thread.add(mpi(inPass.arg(36) + QStringLiteral(";MPI_Recv"),
                               qMax<qint64>(0, arrives - thread.length()), receive));
            thread.add(compute(inPass.arg(38), Ring::addUs));
            thread.add(mpi(inPass.arg(39) + QStringLiteral(";MPI_Send"), shareOf(sendsUs, laps, k), sendOn));
            if (rank == 0)
                thread.add(mpi(inPass.arg(41) + QStringLiteral(";MPI_Recv"),
                               qMax<qint64>(0, lapStart + lapUs - thread.length()), receive));
        }
    }
    finalizeTogether(run, finalizeUs, f.arg(27) + QStringLiteral(";MPI_Finalize"));
    run.samples = 100;
    return run;
}

// p2p.c's run, as its "Run with" line makes it (16 ranks): rounds in each
// of which every rank fills its blocks, posts an MPI_Irecv and an MPI_Isend
// of a block for every other rank, and waits for them all in MPI_Waitall.
// From the recording: the ranks, the rounds (a rank's MPI_Waitall calls)
// and the blocks (its receives' bytes), MPI_Init and MPI_Finalize (their
// means), each rank's posts and waits, shared out over its calls so that
// they add up to what the rank's took (a post of a few hundred
// nanoseconds takes no whole microsecond: its sends' microseconds go to
// its partners as the recording timed its sends to each, so that every
// pair of the time matrix shows its time), and its fill, what its run
// leaves beside its calls.
inline ExampleTimeline::Run p2pRun(const ExampleRecording::Recording &recording)
{
    using namespace ExampleTimeline;
    using ExampleRecording::microseconds;
    const ExampleRecording::Command &measured = recording.run();
    const int ranks = int(measured.ranks.size());
    const qint64 initUs = ExampleRecording::meanMicroseconds(measured, QStringLiteral("MPI_Init"));
    const qint64 finalizeUs = ExampleRecording::meanMicroseconds(measured, QStringLiteral("MPI_Finalize"));
    const QString f = QStringLiteral("main@p2p.c:%1");
    const QString inExchange = f.arg(27) + QStringLiteral(";exchange@p2p.c:%1");
    Run run = runRecordingMatrices(ranks);
    for (int rank = 0; rank < ranks; ++rank) {
        Thread &thread = run.processes[rank].main();
        const ExampleRecording::Process &figures = measured.ranks.value(rank);
        const ExampleRecording::Calls receives = figures.calls.value(QStringLiteral("MPI_Irecv"));
        const ExampleRecording::Calls sends = figures.calls.value(QStringLiteral("MPI_Isend"));
        const ExampleRecording::Calls waits = figures.calls.value(QStringLiteral("MPI_Waitall"));
        const qint64 rounds = qint64(waits.calls);
        const qint64 posts = rounds * (ranks - 1);
        const quint64 blockBytes = receives.calls ? receives.bytesReceived / receives.calls : 0;
        const qint64 receivesUs = microseconds(receives.seconds);
        const qint64 sendsUs = microseconds(sends.seconds);
        const qint64 waitsUs = microseconds(waits.seconds);
        const qint64 fillsUs = microseconds(figures.wallSeconds) - initUs - finalizeUs - receivesUs
                - sendsUs - waitsUs;
        // The rank's sends to each partner, shared by what it sent them.
        QVector<qint64> toPeerUs(ranks, 0);
        double timed = 0;
        for (const ExampleRecording::Sends &partner : figures.sendsTo)
            timed += partner.seconds;
        double before = 0;
        for (auto partner = figures.sendsTo.constBegin(); partner != figures.sendsTo.constEnd(); ++partner) {
            if (partner.key() < 0 || partner.key() >= ranks || timed <= 0)
                continue;
            toPeerUs[partner.key()] = qint64(double(sendsUs) * (before + partner->seconds) / timed)
                    - qint64(double(sendsUs) * before / timed);
            before += partner->seconds;
        }
        thread.add(mpi(f.arg(20) + QStringLiteral(";MPI_Init"), initUs, {QStringLiteral("MPI_Init")}));
        queries(thread, figures, f, 21, 22);
        qint64 post = 0;
        for (qint64 round = 0; round < rounds; ++round) {
            thread.add(compute(inExchange.arg(42), qMax<qint64>(0, shareOf(fillsUs, rounds, round))));
            for (int peer = 0; peer < ranks; ++peer) {
                if (peer == rank)
                    continue;
                thread.add(mpi(inExchange.arg(46) + QStringLiteral(";MPI_Irecv"),
                               shareOf(receivesUs, posts, post),
                               {QStringLiteral("MPI_Irecv"), -1, peer, 0, blockBytes}));
                thread.add(mpi(inExchange.arg(48) + QStringLiteral(";MPI_Isend"),
                               shareOf(toPeerUs.at(peer), rounds, round),
                               {QStringLiteral("MPI_Isend"), peer, -1, blockBytes, 0}));
                ++post;
            }
            thread.add(mpi(inExchange.arg(51) + QStringLiteral(";MPI_Waitall"),
                           shareOf(waitsUs, rounds, round), {QStringLiteral("MPI_Waitall")}));
        }
    }
    finalizeTogether(run, finalizeUs, f.arg(32) + QStringLiteral(";MPI_Finalize"));
    run.samples = 100;
    return run;
}

// fire.c's runs on its 4 x 4 grid of 16 ranks: every step a rank trades
// one edge of its tile by MPI_Sendrecv, sending to the tile on that side
// and taking from the opposite one (MPI_PROC_NULL past the grid's edge,
// which moves nothing that way), spreads the fire over its cells and runs
// one of the twelve stages; it sums what burns every 20 steps by
// MPI_Allreduce, takes the wind from rank 0 every 200 by MPI_Bcast, meets
// the others every 400 in MPI_Barrier and, with FIRE_OUTPUT set, writes its
// tile's heat every 1000 steps. At the end it reduces its totals onto
// rank 0.
//
// The pictures show the runs measure-examples records after the source's
// own: the baseline, `mpirun -n 16 ./fire 1200`, and the I/O run,
// `FIRE_OUTPUT=heat.out mpirun -n 16 ./fire 1200`, on one host of fewer
// cores than ranks, where a rank that loses its core holds its neighbours
// up and the ranks of the grid's middle, with four neighbours, wait
// longest for their halos. Each rank's figures are its command's: the
// steps (its trades), every call as long as it took there and moving the
// bytes it moved, a step's trade with each partner, the bytes its process
// wrote beyond the baseline's (Open MPI's collective write leaves the
// writing to a few ranks), and its spread, split over the lines of
// spread() as perf sampled them in that run.
//
// The balanced run is the same program with a core for every rank, which
// the machine it was measured on did not have: the model gives every rank
// the recording's mean start and end and the step one rank alone takes,
// and the calls the lengths of their transfers, so that the waits are even.
namespace Fire {
// The baseline run, the run that writes its heat and the balanced run.
enum class Kind { Baseline, Io, Balanced };
constexpr int ranks = 16;
// The commands of the pictured runs, as the recording holds them.
inline QString baselineCommand()
{
    return QStringLiteral("mpirun -n 16 ./fire 1200");
}
inline QString outputCommand()
{
    return QStringLiteral("FIRE_OUTPUT=heat.out mpirun -n 16 ./fire 1200");
}
// Whether a command of the recording writes the heat.
inline bool writes(const QString &command)
{
    return command.contains(QLatin1String("FIRE_OUTPUT="));
}
// Assumed: the tile's fuel and fire lit, and the totals of its cells, which
// the recording does not time apart from the steps (they run once).
constexpr qint64 startUs = 500;
constexpr qint64 finishUs = 500;
// A stage's cooling of the rows from its own, one rank alone (the mean
// over the stages, timed by the monotonic clock in a scratch copy), for the
// balanced run and a recording perf did not sample.
constexpr qint64 stageUs = 26;
// The balanced run (assumed, no machine at hand had a core for every
// rank): a step's spread as one rank alone takes it (timed as the stage
// is), and calls that wait for nothing but their transfer, from the ring's
// hop of 8 KiB in 8 us on the same machine.
constexpr qint64 balancedSpreadUs = 1189;
constexpr qint64 balancedSendrecvUs = 4;
constexpr qint64 balancedCollectiveUs = 15;
// The share of spread()'s samples a line needs to show in the model: the
// lines perf found it on now and then (its brace, its loops' tests) stay
// out, so that the stacks' rows of insignificant calls are the stages.
constexpr double shownLineShare = 0.02;

// The calls of a run of that many steps: one trade a step, a sum every 20,
// the wind every 200, a barrier every 400.
constexpr qint64 calls(int steps, int every)
{
    return (steps + every - 1) / every;
}

// The lines of spread() that perf sampled in the command, with their
// shares of its samples (those of at least `shownLineShare`, summing to 1);
// line 108, the assignment, alone where the command was not sampled.
inline QList<QPair<int, double>> spreadLines(const ExampleRecording::Command &command)
{
    QList<QPair<int, double>> lines = command.lineShares(
            QStringLiteral("fire.c"), {QStringLiteral("spread")}, 1, INT_MAX, shownLineShare);
    if (lines.isEmpty())
        lines << qMakePair(108, 1.0);
    return lines;
}

// perf's samples of the command's spread and of each of its stages (none
// where perf did not sample it).
struct Sampled
{
    quint64 spread = 0;
    QVector<quint64> stages = QVector<quint64>(12, 0);
    quint64 stagesTotal = 0;
};

inline Sampled sampled(const ExampleRecording::Command &command)
{
    Sampled found;
    const QString file = QStringLiteral("fire.c");
    for (const quint64 count : command.samplesOf(file, QStringLiteral("spread")))
        found.spread += count;
    for (int stage = 0; stage < 12; ++stage) {
        for (const quint64 count : command.samplesOf(file, QStringLiteral("fire_step_%1").arg(stage + 1)))
            found.stages[stage] += count;
        found.stagesTotal += found.stages.at(stage);
    }
    return found;
}
} // namespace Fire

// A run of that kind, its figures from that command of the recording (the
// pictured command of its kind when none is given); an empty run when the
// recording holds no such command.
inline ExampleTimeline::Run fireRun(const ExampleRecording::Recording &recording, Fire::Kind kind,
                                    const ExampleRecording::Command *command = nullptr)
{
    using namespace ExampleTimeline;
    using ExampleRecording::microseconds;
    const ExampleRecording::Command *baseline = recording.commandOf(Fire::baselineCommand());
    if (!command)
        command = kind == Fire::Kind::Io ? recording.commandOf(Fire::outputCommand()) : baseline;
    if (!command)
        return Run(0);
    const ExampleRecording::Command &measured = *command;
    const QString f = QStringLiteral("main@fire.c:%1");
    const QString step = f.arg(45) + QStringLiteral(";%1@fire.c:%2");
    const bool output = Fire::writes(measured.line);
    const int steps = int(measured.ranks.value(0).calls.value(QStringLiteral("MPI_Sendrecv")).calls);
    const QList<QPair<int, double>> spreadLines = Fire::spreadLines(measured);
    const Fire::Sampled sampled = Fire::sampled(measured);
    Run run = runRecordingMatrices(Fire::ranks);
    // Enough samples that each of the twelve stages, a few thousandths of
    // the run each, is sampled on some rank.
    run.samples = 1000;
    const auto mean = [&measured](const char *function) {
        return ExampleRecording::meanMicroseconds(measured, QLatin1String(function));
    };
    // Each call of a rank's calls the same length.
    const auto each = [](qint64 total, qint64 calls) { return calls ? (total + calls / 2) / calls : 0; };
    for (int rank = 0; rank < Fire::ranks; ++rank) {
        const ExampleRecording::Process &figures = measured.ranks.value(rank);
        const auto took = [&figures](const char *function) {
            return microseconds(figures.calls.value(QLatin1String(function)).seconds);
        };
        const auto calls = [&figures](const char *function) {
            return qint64(figures.calls.value(QLatin1String(function)).calls);
        };
        // A call of the function, moving what one of the rank's calls of
        // it moved on the mean.
        const auto moving = [&figures](const char *function) {
            const ExampleRecording::Calls recorded = figures.calls.value(QLatin1String(function));
            const quint64 n = qMax<quint64>(1, recorded.calls);
            return Call {QLatin1String(function), -1, -1, recorded.bytesSent / n, recorded.bytesReceived / n};
        };
        // A step of the recorded run, and its calls, each as long as the
        // recorded calls took on the mean.
        const qint64 recordedSteps = calls("MPI_Sendrecv");
        qint64 initUs = took("MPI_Init");
        qint64 reduceUs = took("MPI_Reduce");
        qint64 sendrecvUs = each(took("MPI_Sendrecv"), recordedSteps);
        qint64 allreduceUs = each(took("MPI_Allreduce"), calls("MPI_Allreduce"));
        qint64 bcastUs = each(took("MPI_Bcast"), calls("MPI_Bcast"));
        qint64 barrierUs = each(took("MPI_Barrier"), calls("MPI_Barrier"));
        const qint64 fileUs = took("MPI_File_open") + took("MPI_File_set_view")
                + took("MPI_File_write_all") + took("MPI_File_close");
        // What the recorded steps computed: the run less its calls, its start
        // and its end, shared between the spread and the stages as perf's
        // samples of them share it (as the stage's assumed length leaves it
        // where perf did not sample).
        const qint64 computedUs
                = qMax<qint64>(0, microseconds(figures.wallSeconds) - initUs - reduceUs - took("MPI_Finalize")
                                          - took("MPI_Sendrecv") - took("MPI_Allreduce") - took("MPI_Bcast")
                                          - took("MPI_Barrier") - took("MPI_Comm_rank")
                                          - took("MPI_Comm_size") - fileUs - Fire::startUs - Fire::finishUs);
        qint64 spreadUs = recordedSteps ? computedUs / recordedSteps - Fire::stageUs : 0;
        QVector<qint64> stageUs(12, Fire::stageUs);
        if (recordedSteps && sampled.spread > 0) {
            const double all = double(sampled.spread + sampled.stagesTotal);
            spreadUs = qint64(double(computedUs) * double(sampled.spread) / all / double(recordedSteps) + 0.5);
            for (int stage = 0; stage < 12; ++stage) {
                const qint64 runs = (recordedSteps - stage + 11) / 12;
                stageUs[stage] = runs ? qint64(double(computedUs) * double(sampled.stages.at(stage)) / all
                                                       / double(runs)
                                               + 0.5)
                                      : 0;
            }
        }
        if (kind == Fire::Kind::Balanced) {
            initUs = mean("MPI_Init");
            reduceUs = allreduceUs = bcastUs = barrierUs = Fire::balancedCollectiveUs;
            sendrecvUs = Fire::balancedSendrecvUs;
            spreadUs = Fire::balancedSpreadUs;
            stageUs.fill(Fire::stageUs);
        }
        const int row = rank / 4;
        const int column = rank % 4;
        const int up = row > 0 ? rank - 4 : -1;
        const int down = row < 3 ? rank + 4 : -1;
        const int left = column > 0 ? rank - 1 : -1;
        const int right = column < 3 ? rank + 1 : -1;
        const int to[4] = {up, down, left, right};
        const int from[4] = {down, up, right, left};
        // A trade to each side as long as the recorded ones to that
        // partner took on the mean (those to MPI_PROC_NULL what the others
        // leave of all of them).
        qint64 sideUs[4] = {sendrecvUs, sendrecvUs, sendrecvUs, sendrecvUs};
        if (kind != Fire::Kind::Balanced) {
            qint64 partnersUs = 0;
            qint64 partnerCalls = 0;
            for (const ExampleRecording::Sends &sends : figures.sendsTo) {
                partnersUs += microseconds(sends.seconds);
                partnerCalls += qint64(sends.calls);
            }
            for (int side = 0; side < 4; ++side) {
                const ExampleRecording::Sends sends = figures.sendsTo.value(to[side]);
                sideUs[side] = to[side] >= 0 ? each(microseconds(sends.seconds), qint64(sends.calls))
                                             : each(took("MPI_Sendrecv") - partnersUs,
                                                    recordedSteps - partnerCalls);
            }
        }
        // A halo's bytes, as the rank's trades to a partner moved them.
        quint64 haloBytes = 0;
        for (const ExampleRecording::Sends &sends : figures.sendsTo)
            if (sends.calls)
                haloBytes = sends.bytes / sends.calls;
        // A rank waits in its halo trades as long as its run did, but not
        // alike each step: its waits differ from step to step as the
        // measured runs' did (their longest trade took ten times the mean).
        QVector<qint64> trades(steps, 0);
        for (int k = 0; k < steps; ++k)
            trades[k] = sideUs[k % 4];
        if (kind != Fire::Kind::Balanced) {
            quint64 state = 0x9e3779b97f4a7c15ull * quint64(rank + 1) + quint64(kind);
            QVector<double> weights(steps);
            double sums[4] = {0, 0, 0, 0};
            int counts[4] = {0, 0, 0, 0};
            for (int k = 0; k < steps; ++k) {
                state = state * 6364136223846793005ull + 1442695040888963407ull;
                weights[k] = 0.5 + double(state >> 11) / double(1ull << 53);
                sums[k % 4] += weights.at(k);
                ++counts[k % 4];
            }
            qint64 given[4] = {0, 0, 0, 0};
            int last[4] = {-1, -1, -1, -1};
            for (int k = 0; k < steps; ++k) {
                const int side = k % 4;
                trades[k] = qint64(double(sideUs[side] * counts[side]) * weights.at(k) / sums[side]);
                given[side] += trades.at(k);
                last[side] = k;
            }
            for (int side = 0; side < 4; ++side)
                if (last[side] >= 0)
                    trades[last[side]] = qMax<qint64>(0, trades.at(last[side]) + sideUs[side] * counts[side]
                                                             - given[side]);
        }
        const qint64 snapshots = calls("MPI_File_write_all");
        // What the rank's process wrote beyond the baseline run's process
        // (its output and MPI's own files), a snapshot's share each write.
        const quint64 baselineWrote = baseline ? baseline->ranks.value(rank).writeBytes : 0;
        const quint64 heatBytes = snapshots && figures.writeBytes > baselineWrote
                ? (figures.writeBytes - baselineWrote) / quint64(snapshots)
                : 0;
        // What each step's spread gives each of its lines.
        const QVector<qint64> spreadLinesUs = splitOf(spreadUs, spreadLines);

        Thread &thread = run.processes[rank].main();
        thread.add(mpi(f.arg(37) + QStringLiteral(";MPI_Init"), initUs, {QStringLiteral("MPI_Init")}));
        thread.add(mpi(f.arg(38) + QStringLiteral(";MPI_Comm_rank"), qMax<qint64>(1, took("MPI_Comm_rank")),
                       {QStringLiteral("MPI_Comm_rank")}));
        thread.add(mpi(f.arg(39) + QStringLiteral(";start@fire.c:220;MPI_Comm_size"),
                       qMax<qint64>(1, took("MPI_Comm_size")), {QStringLiteral("MPI_Comm_size")}));
        thread.add(compute(f.arg(39) + QStringLiteral(";start@fire.c:237"), Fire::startUs));
        qint64 snapshot = 0;
        for (int k = 0; k < steps; ++k) {
            const int side = k % 4;
            thread.add(mpi(step.arg(QStringLiteral("exchange_halo")).arg(85)
                                   + QStringLiteral(";MPI_Sendrecv"),
                           trades.at(k),
                           {QStringLiteral("MPI_Sendrecv"), to[side], from[side],
                            to[side] < 0 ? 0 : haloBytes, from[side] < 0 ? 0 : haloBytes}));
            // The spread, over its lines as perf found them.
            for (int l = 0; l < spreadLines.size(); ++l)
                thread.add(compute(step.arg(QStringLiteral("spread")).arg(spreadLines.at(l).first),
                                   spreadLinesUs.at(l)));
            const int stage = k % 12 + 1;
            // A stage's cooling, the fourth line of its five.
            thread.add(compute(step.arg(QStringLiteral("fire_step_%1").arg(stage))
                                       .arg(121 + 5 * stage),
                               stageUs.at(stage - 1)));
            if (k % 20 == 0) {
                Call sum = moving("MPI_Allreduce");
                thread.add(mpi(f.arg(47) + QStringLiteral(";MPI_Allreduce"), allreduceUs, sum));
            }
            if (k % 200 == 0)
                thread.add(mpi(f.arg(50) + QStringLiteral(";MPI_Bcast"), bcastUs, moving("MPI_Bcast")));
            if (k % 400 == 0)
                thread.add(mpi(f.arg(53) + QStringLiteral(";MPI_Barrier"), barrierUs,
                               {QStringLiteral("MPI_Barrier")}));
            if (output && k % 1000 == 0) {
                if (k == 0)
                    thread.add(mpi(f.arg(56) + QStringLiteral(";MPI_File_open"), took("MPI_File_open"),
                                   {QStringLiteral("MPI_File_open")}));
                const QString write = f.arg(58) + QStringLiteral(";write_heat@fire.c:%1");
                thread.add(mpi(write.arg(192) + QStringLiteral(";MPI_File_set_view"),
                               shareOf(took("MPI_File_set_view"), snapshots, snapshot),
                               {QStringLiteral("MPI_File_set_view")}));
                Phase written = mpi(write.arg(194) + QStringLiteral(";MPI_File_write_all"),
                                    shareOf(took("MPI_File_write_all"), snapshots, snapshot),
                                    moving("MPI_File_write_all"));
                written.bytesWritten = heatBytes;
                thread.add(written);
                ++snapshot;
            }
        }
        if (output)
            thread.add(mpi(f.arg(62) + QStringLiteral(";MPI_File_close"), took("MPI_File_close"),
                           {QStringLiteral("MPI_File_close")}));
        const QString finish = f.arg(63) + QStringLiteral(";finish@fire.c:%1");
        thread.add(compute(finish.arg(250), Fire::finishUs));
        // Every rank puts its three totals in, the root gets them back.
        thread.add(mpi(finish.arg(253) + QStringLiteral(";MPI_Reduce"), reduceUs, moving("MPI_Reduce")));
    }
    finalizeTogether(run, mean("MPI_Finalize"), f.arg(63) + QStringLiteral(";finish@fire.c:262;MPI_Finalize"));
    return run;
}

// The I/O run's file traffic: the rate each rank writes at in every
// sample, as the sampler records it, read off the run.
inline void addWriteRate(ProfileGenerator::Options &options,
                         const std::shared_ptr<const ExampleTimeline::Run> &run)
{
    options.sampleMetrics << METRIC_BYTES_WRITTEN_PER_SEC;
    options.metricValues.insert(METRIC_BYTES_WRITTEN_PER_SEC, [run](int s, int r) {
        return SampleValue(qint64(run->fileRateOfSample(s, r, true) + 0.5));
    });
    const std::function<void(MetricDefinitions &)> before = options.catalogue;
    // Every metric a run samples names its graph's colour, as the installed
    // catalogue gives each.
    const QString colour = ProfileGenerator::graphColour(int(options.sampleMetrics.size()) - 1);
    options.catalogue = [before, colour](MetricDefinitions &definitions) {
        if (before)
            before(definitions);
        Metric metric(METRIC_BYTES_WRITTEN_PER_SEC);
        metric.setDisplayName(QStringLiteral("Disk write transfer"));
        metric.setGraphColour(colour);
        metric.setUnits(QStringLiteral("B/s"));
        metric.setDisplayUnits(QStringLiteral("B/s"));
        metric.setDataType(QStringLiteral("int64"));
        metric.setEnabled(true);
        definitions.addDefinition(metric);
    };
}

} // namespace ExampleCommMatrix
