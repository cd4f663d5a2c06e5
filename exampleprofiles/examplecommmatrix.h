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
#include "exampleprofiles/profilegenerator.h"

#include <QString>
#include <QVector>

#include <iterator>
#include <memory>

namespace ExampleCommMatrix {

// The buckets of the example runs' matrices: few enough that the matrix
// dialog's legend names every one at the size the guide pictures it.
constexpr int buckets = 10;

// The fire program's tiles lie on a 4 x 4 grid, a rank's partners the
// tiles beside it in its row and above and below it.
inline bool fireNeighbours(int a, int b)
{
    return qAbs(a - b) == 4 || (qAbs(a - b) == 1 && a / 4 == b / 4);
}

// ring.c's run on 64 ranks, as its "Run with" line makes it: rank 0 starts
// each of the 1000 laps, every rank adds its rank to the 1024 doubles of
// the token and sends it on to rank + 1, and the others wait in MPI_Recv
// until the token comes round to them. Microseconds, the means over the
// ranks of the run in testing/exampleruns/ring.txt.
namespace Ring {
constexpr int ranks = 64;
constexpr int laps = 1000;
constexpr quint64 tokenBytes = 1024 * 8;
constexpr qint64 initUs = 1265859; // MPI_Init of 64 ranks on 15 cores
constexpr qint64 lapUs = 480; // (wall - MPI_Init - MPI_Finalize) / laps
constexpr qint64 addUs = 1; // the token's add, below the microsecond
constexpr qint64 sendUs = 11; // an MPI_Send of the 8 KiB token
constexpr qint64 finalizeUs = 59498;
} // namespace Ring

inline ExampleTimeline::Run ringRun()
{
    using namespace ExampleTimeline;
    const int ranks = Ring::ranks;
    const QString f = QStringLiteral("main@ring.c:%1");
    const QString inPass = f.arg(24) + QStringLiteral(";pass@ring.c:%1");
    Run run(ranks);
    run.recordsMatrix = true;
    run.matrixBuckets = ExampleCommMatrix::buckets;
    for (int rank = 0; rank < ranks; ++rank) {
        Thread &thread = run.processes[rank].main();
        const int next = (rank + 1) % ranks;
        const int previous = (rank + ranks - 1) % ranks;
        thread.add(mpi(f.arg(20) + QStringLiteral(";MPI_Init"), Ring::initUs,
                       {QStringLiteral("MPI_Init")}));
        const Call receive {QStringLiteral("MPI_Recv"), -1, previous, 0, Ring::tokenBytes};
        const Call sendOn {QStringLiteral("MPI_Send"), next, -1, Ring::tokenBytes, 0};
        for (int k = 0; k < Ring::laps; ++k) {
            // The token reaches each rank a hop after the rank before.
            const qint64 lapStart = Ring::initUs + k * Ring::lapUs;
            const qint64 arrives = lapStart + rank * Ring::lapUs / ranks;
            if (rank != 0)
                thread.add(mpi(inPass.arg(36) + QStringLiteral(";MPI_Recv"),
                               arrives - thread.length(), receive));
            thread.add(compute(inPass.arg(38), Ring::addUs));
            thread.add(mpi(inPass.arg(39) + QStringLiteral(";MPI_Send"), Ring::sendUs, sendOn));
            if (rank == 0)
                thread.add(mpi(inPass.arg(41) + QStringLiteral(";MPI_Recv"),
                               lapStart + Ring::lapUs - thread.length(), receive));
        }
    }
    const qint64 end = Ring::initUs + Ring::laps * Ring::lapUs + Ring::finalizeUs;
    for (Process &process : run.processes)
        process.main().padTo(end, mpi(f.arg(27) + QStringLiteral(";MPI_Finalize"), 0,
                                      {QStringLiteral("MPI_Finalize")}));
    run.samples = 100;
    return run;
}

// p2p.c's run on 16 ranks, as its "Run with" line makes it: 100 rounds,
// in each of which every rank fills its blocks, posts an MPI_Irecv and an
// MPI_Isend of 4096 doubles for every other rank, and waits for them all
// in MPI_Waitall. Microseconds, the means over the ranks of the run in
// testing/exampleruns/p2p.txt; the posts take below a microsecond each,
// the least this model counts.
namespace P2p {
constexpr int ranks = 16;
constexpr int rounds = 100;
constexpr quint64 blockBytes = 4096 * 8;
constexpr qint64 initUs = 476720;
constexpr qint64 fillUs = 71; // a round's fill of the blocks and its requests
constexpr qint64 postUs = 1; // an MPI_Irecv or MPI_Isend
constexpr qint64 waitUs = 401; // an MPI_Waitall
constexpr qint64 finalizeUs = 46730;
} // namespace P2p

inline ExampleTimeline::Run p2pRun()
{
    using namespace ExampleTimeline;
    const int ranks = P2p::ranks;
    const QString f = QStringLiteral("main@p2p.c:%1");
    const QString inExchange = f.arg(27) + QStringLiteral(";exchange@p2p.c:%1");
    Run run(ranks);
    run.recordsMatrix = true;
    run.matrixBuckets = ExampleCommMatrix::buckets;
    for (int rank = 0; rank < ranks; ++rank) {
        Thread &thread = run.processes[rank].main();
        thread.add(mpi(f.arg(20) + QStringLiteral(";MPI_Init"), P2p::initUs,
                       {QStringLiteral("MPI_Init")}));
        for (int round = 0; round < P2p::rounds; ++round) {
            thread.add(compute(inExchange.arg(42), P2p::fillUs));
            for (int peer = 0; peer < ranks; ++peer) {
                if (peer == rank)
                    continue;
                thread.add(mpi(inExchange.arg(46) + QStringLiteral(";MPI_Irecv"), P2p::postUs,
                               {QStringLiteral("MPI_Irecv"), -1, peer, 0, P2p::blockBytes}));
                thread.add(mpi(inExchange.arg(48) + QStringLiteral(";MPI_Isend"), P2p::postUs,
                               {QStringLiteral("MPI_Isend"), peer, -1, P2p::blockBytes, 0}));
            }
            thread.add(mpi(inExchange.arg(51) + QStringLiteral(";MPI_Waitall"), P2p::waitUs,
                           {QStringLiteral("MPI_Waitall")}));
        }
        thread.add(mpi(f.arg(32) + QStringLiteral(";MPI_Finalize"), P2p::finalizeUs,
                       {QStringLiteral("MPI_Finalize")}));
    }
    run.samples = 100;
    return run;
}

// fire.c's runs on its 4 x 4 grid of 16 ranks, 1200 steps each: every
// step a rank trades one edge of its tile by MPI_Sendrecv, sending to the
// tile on that side and taking from the opposite one (MPI_PROC_NULL past
// the grid's edge, which moves nothing that way), spreads the fire over its
// cells and runs one of the twelve stages; it sums what burns every 20
// steps by MPI_Allreduce, takes the wind from rank 0 every 200 by
// MPI_Bcast, meets the others every 400 in MPI_Barrier and, with
// FIRE_OUTPUT set, writes its tile's heat at steps 0 and 1000. At the end
// it reduces its totals onto rank 0.
//
// The baseline is `mpirun -n 16 ./fire 1200`, the I/O run
// `FIRE_OUTPUT=heat.out mpirun -n 16 ./fire 1200`, both on 15 cores: a
// rank that loses its core holds its neighbours up, and the ranks of the
// grid's middle, with four neighbours, wait longest for their halos. The
// balanced run is the same program with a core for every rank, which the
// machine it was measured on did not have: the model gives every rank the
// baseline's start and end and the step that one rank alone takes there,
// and the calls the lengths of their transfers, so that the waits are even.
namespace Fire {
// The baseline run, the run that writes its heat and the balanced run.
enum class Kind { Baseline, Io, Balanced };
constexpr int ranks = 16;
constexpr int steps = 1200;
constexpr quint64 haloBytes = 512 * 4;
constexpr quint64 heatBytes = 514 * 514 * 4;
constexpr qint64 startUs = 500; // the tile's fuel and fire lit (assumed)
constexpr qint64 finishUs = 500; // the totals of the tile's cells (assumed)
// A stage's cooling of the rows from its own, one rank alone (the mean
// over the stages, timed by the monotonic clock in a scratch copy).
constexpr qint64 stageUs = 26;
// What a rank's calls took in all, and its run from MPI_Init on, in the
// two runs of 1200 steps, timed as testing/exampleruns/fire.txt says of
// the program's run of its default 4000 steps (and on a machine as
// loaded: its load average near 10). Its statements were since broken
// over shorter lines, which the compiler builds into the same machine
// code: the figures hold, at the lines the frames below name.
struct Figures
{
    qint64 wall, init, sendrecv, allreduce, bcast, barrier, reduce, finalize;
    qint64 fileOpen = 0, setView = 0, writeAll = 0, fileClose = 0;
};
inline const Figures baseline[] = {
        {5294122, 569565, 2322994, 371664, 77, 4622, 6434, 48977},
        {5292537, 565635, 2463668, 321933, 178, 70, 3447, 49320},
        {5291596, 564817, 2509534, 333668, 190, 125, 1971, 49125},
        {5289056, 562253, 2284244, 426515, 173, 3048, 3527, 49264},
        {5290495, 560764, 2600392, 342336, 235, 1606, 44, 56854},
        {5280828, 556686, 2578953, 294840, 118, 1737, 1708, 49120},
        {5285402, 553258, 2616265, 286220, 246, 122, 1970, 55627},
        {5277089, 551344, 2460726, 405228, 187, 3050, 3704, 49363},
        {5277283, 555729, 2416395, 427085, 211, 1587, 28, 57299},
        {5273180, 542239, 2493919, 349753, 211, 71, 31, 54600},
        {5256719, 532421, 2516581, 369978, 1683, 96, 20, 50250},
        {5259229, 529627, 2416767, 463448, 157, 4566, 17, 54753},
        {5253586, 526576, 2260546, 605930, 248, 1598, 29, 53433},
        {5243556, 521436, 2332648, 545081, 194, 1655, 17, 49335},
        {5226606, 501003, 2292227, 549811, 198, 110, 19, 49258},
        {5223811, 493578, 2176341, 667289, 172, 3067, 19, 52806}};
inline const Figures io[] = {
        {5685577, 537136, 2527654, 680093, 63, 6534, 1048, 52801, 6830, 244, 81629, 4072},
        {5680945, 535966, 2669531, 518139, 94, 5579, 211, 49605, 6811, 266, 5113, 1773},
        {5682855, 533091, 2704203, 599285, 82, 6526, 27, 54718, 6833, 260, 6892, 2933},
        {5676347, 531880, 2529554, 659851, 1565, 6519, 271, 50175, 6820, 219, 9401, 3028},
        {5674702, 531261, 2694764, 548385, 101, 8275, 41, 50783, 5070, 288, 7109, 4827},
        {5671416, 526213, 2852570, 321348, 120, 7053, 14, 49889, 6443, 288, 14835, 3739},
        {5670584, 525561, 2833657, 342365, 1544, 9834, 314, 51587, 4927, 281, 14692, 4535},
        {5667891, 523329, 2800725, 404987, 3008, 8000, 10, 50537, 6807, 271, 12179, 5108},
        {5665936, 520622, 2560751, 541295, 72, 6506, 14, 50706, 6830, 242, 62018, 6183},
        {5664984, 518252, 2828335, 328171, 6616, 52, 9, 51814, 6809, 271, 22708, 4164},
        {5664503, 514707, 2956754, 291556, 127, 6508, 18, 55183, 6833, 258, 22584, 2017},
        {5665460, 514613, 2729604, 442982, 206, 6495, 15, 55738, 6808, 230, 24586, 4173},
        {5661626, 512491, 2572634, 674268, 171, 7412, 9, 54172, 5911, 227, 15350, 9319},
        {5657217, 507406, 2722514, 476603, 201, 6883, 20, 54583, 6438, 257, 20691, 5916},
        {5648530, 504009, 2757843, 495872, 216, 8965, 21, 50178, 5785, 201, 21012, 5410},
        {5650932, 504637, 2622154, 589764, 289, 8005, 9, 52652, 6806, 159, 22920, 5902}};
static_assert(std::size(baseline) == ranks && std::size(io) == ranks, "a figure set a rank");
// The balanced run: a step's spread as one rank alone takes it (timed as
// the stage is), and calls that wait for nothing but their transfer,
// assumed from the ring's hop of 8 KiB in 8 us on the same machine.
constexpr qint64 balancedSpreadUs = 1189;
constexpr qint64 balancedSendrecvUs = 4;
constexpr qint64 balancedCollectiveUs = 15;
} // namespace Fire

inline ExampleTimeline::Run fireRun(Fire::Kind kind)
{
    using namespace ExampleTimeline;
    const QString f = QStringLiteral("main@fire.c:%1");
    const QString step = f.arg(45) + QStringLiteral(";%1@fire.c:%2");
    const bool output = kind == Fire::Kind::Io;
    Run run(Fire::ranks);
    run.recordsMatrix = true;
    run.matrixBuckets = ExampleCommMatrix::buckets;
    run.samples = 400;
    qint64 meanInit = 0;
    qint64 meanFinalize = 0;
    for (const Fire::Figures &figures : Fire::baseline) {
        meanInit += figures.init / Fire::ranks;
        meanFinalize += figures.finalize / Fire::ranks;
    }
    // Each call of a rank's calls the same length, a microsecond at least.
    const auto each = [](qint64 total, int calls) {
        return qMax<qint64>(1, (total + calls / 2) / calls);
    };
    for (int rank = 0; rank < Fire::ranks; ++rank) {
        Fire::Figures figures = kind == Fire::Kind::Io ? Fire::io[rank] : Fire::baseline[rank];
        if (kind == Fire::Kind::Balanced) {
            figures = {0, meanInit, Fire::balancedSendrecvUs * Fire::steps,
                       Fire::balancedCollectiveUs * (Fire::steps / 20),
                       Fire::balancedCollectiveUs * (Fire::steps / 200),
                       Fire::balancedCollectiveUs * (Fire::steps / 400),
                       Fire::balancedCollectiveUs, meanFinalize};
            figures.wall = figures.init + figures.sendrecv + figures.allreduce + figures.bcast
                + figures.barrier + figures.reduce + figures.finalize + Fire::startUs
                + Fire::finishUs + Fire::steps * (Fire::balancedSpreadUs + Fire::stageUs);
        }
        const qint64 sendrecvUs = each(figures.sendrecv, Fire::steps);
        // A rank waits in its halo trades as long as its run did, but not
        // alike each step: its waits differ from step to step as the
        // measured runs' did (their longest trade took ten times the mean).
        QVector<qint64> trades(Fire::steps, sendrecvUs);
        if (kind != Fire::Kind::Balanced) {
            quint64 state = 0x9e3779b97f4a7c15ull * quint64(rank + 1) + quint64(kind) + 3;
            QVector<double> weights(Fire::steps);
            double sum = 0;
            for (double &weight : weights) {
                state = state * 6364136223846793005ull + 1442695040888963407ull;
                weight = 0.5 + double(state >> 11) / double(1ull << 53);
                sum += weight;
            }
            qint64 given = 0;
            for (int k = 0; k < Fire::steps; ++k) {
                trades[k] = qMax<qint64>(1, qint64(double(sendrecvUs * Fire::steps) * weights.at(k)
                                                   / sum));
                given += trades.at(k);
            }
            trades.last() = qMax<qint64>(1, trades.last() + sendrecvUs * Fire::steps - given);
        }
        const qint64 allreduceUs = each(figures.allreduce, Fire::steps / 20);
        const qint64 bcastUs = each(figures.bcast, Fire::steps / 200);
        const qint64 barrierUs = each(figures.barrier, Fire::steps / 400);
        const int snapshots = output ? (Fire::steps + 999) / 1000 : 0;
        const qint64 setViewUs = output ? each(figures.setView, snapshots) : 0;
        const qint64 writeUs = output ? each(figures.writeAll, snapshots) : 0;
        // What the rank's steps computed: its run less its calls, its start
        // and its end.
        const qint64 calls = Fire::steps * sendrecvUs + (Fire::steps / 20) * allreduceUs
            + (Fire::steps / 200) * bcastUs + (Fire::steps / 400) * barrierUs
            + snapshots * (setViewUs + writeUs) + figures.fileOpen + figures.fileClose;
        const qint64 spreadUs = (figures.wall - figures.init - figures.reduce - figures.finalize
                                 - calls - Fire::startUs - Fire::finishUs)
                / Fire::steps
            - Fire::stageUs;

        Thread &thread = run.processes[rank].main();
        thread.add(mpi(f.arg(37) + QStringLiteral(";MPI_Init"), figures.init,
                       {QStringLiteral("MPI_Init")}));
        thread.add(compute(f.arg(39) + QStringLiteral(";start@fire.c:237"), Fire::startUs));
        const int row = rank / 4;
        const int column = rank % 4;
        const int up = row > 0 ? rank - 4 : -1;
        const int down = row < 3 ? rank + 4 : -1;
        const int left = column > 0 ? rank - 1 : -1;
        const int right = column < 3 ? rank + 1 : -1;
        const int to[4] = {up, down, left, right};
        const int from[4] = {down, up, right, left};
        for (int k = 0; k < Fire::steps; ++k) {
            const int side = k % 4;
            thread.add(mpi(step.arg(QStringLiteral("exchange_halo")).arg(85)
                                   + QStringLiteral(";MPI_Sendrecv"),
                           trades.at(k),
                           {QStringLiteral("MPI_Sendrecv"), to[side], from[side],
                            to[side] < 0 ? 0 : Fire::haloBytes,
                            from[side] < 0 ? 0 : Fire::haloBytes}));
            thread.add(compute(step.arg(QStringLiteral("spread")).arg(108), spreadUs));
            const int stage = k % 12 + 1;
            // A stage's cooling, the fourth line of its five.
            thread.add(compute(step.arg(QStringLiteral("fire_step_%1").arg(stage))
                                       .arg(121 + 5 * stage),
                               Fire::stageUs));
            if (k % 20 == 0)
                thread.add(mpi(f.arg(47) + QStringLiteral(";MPI_Allreduce"), allreduceUs,
                               {QStringLiteral("MPI_Allreduce"), -1, -1, 8, 8}));
            if (k % 200 == 0)
                thread.add(mpi(f.arg(50) + QStringLiteral(";MPI_Bcast"), bcastUs,
                               {QStringLiteral("MPI_Bcast"), -1, -1, rank == 0 ? 4u : 0u,
                                rank == 0 ? 0u : 4u}));
            if (k % 400 == 0)
                thread.add(mpi(f.arg(53) + QStringLiteral(";MPI_Barrier"), barrierUs,
                               {QStringLiteral("MPI_Barrier")}));
            if (output && k % 1000 == 0) {
                if (k == 0)
                    thread.add(mpi(f.arg(56) + QStringLiteral(";MPI_File_open"), figures.fileOpen,
                                   {QStringLiteral("MPI_File_open")}));
                const QString write = f.arg(58) + QStringLiteral(";write_heat@fire.c:%1");
                thread.add(mpi(write.arg(192) + QStringLiteral(";MPI_File_set_view"), setViewUs,
                               {QStringLiteral("MPI_File_set_view")}));
                Phase written = mpi(write.arg(194) + QStringLiteral(";MPI_File_write_all"), writeUs,
                                    {QStringLiteral("MPI_File_write_all")});
                written.bytesWritten = Fire::heatBytes;
                thread.add(written);
            }
        }
        if (output)
            thread.add(mpi(f.arg(62) + QStringLiteral(";MPI_File_close"), figures.fileClose,
                           {QStringLiteral("MPI_File_close")}));
        const QString finish = f.arg(63) + QStringLiteral(";finish@fire.c:%1");
        thread.add(compute(finish.arg(250), Fire::finishUs));
        thread.add(mpi(finish.arg(253) + QStringLiteral(";MPI_Reduce"), figures.reduce,
                       {QStringLiteral("MPI_Reduce"), -1, -1, rank == 0 ? 0u : 24u,
                        rank == 0 ? 24u : 0u}));
        thread.add(mpi(finish.arg(262) + QStringLiteral(";MPI_Finalize"), figures.finalize,
                       {QStringLiteral("MPI_Finalize")}));
    }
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
