#pragma once

// What the example profiles of the communication matrix pictures hold: the
// ranks of their runs, the fire program's stacks (two hot functions beside
// twelve that each take too few samples to show on their own, so that the
// call tree groups them), its MPI call statistics, and the time, bytes and
// calls matrices of point-to-point traffic between the ranks.

#include "profiler/profile/profilerdata.h"
#include "profiler/responses/mpicallmetrics.h"
#include "profiler/responses/mpicommmatrixdata.h"
#include "testing/exampletimeline.h"
#include "testing/profilegenerator.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVector>

#include <functional>
#include <initializer_list>
#include <tuple>

namespace ExampleCommMatrix {

using Pairs = QList<std::tuple<int, int, unsigned long long>>;

// The functions the fire program's main calls too briefly to be shown
// apart.
constexpr int rareFunctions = 12;

enum class Kind { None, AllToAll, Ring, FireBaseline, FireIo, FireBalanced };

inline Kind kindOf(const QString &profilePath)
{
    if (profilePath.endsWith(QLatin1String("/mpicommmatrix_p2p_16p_all.lum")))
        return Kind::AllToAll;
    if (profilePath.endsWith(QLatin1String("/mpicommmatrix_ring64.lum")))
        return Kind::Ring;
    if (profilePath.endsWith(QLatin1String("/mpicommmatrix_fire_baseline_16p.lum")))
        return Kind::FireBaseline;
    if (profilePath.endsWith(QLatin1String("/mpicommmatrix_fire_io_16p.lum")))
        return Kind::FireIo;
    if (profilePath.endsWith(QLatin1String("/mpicommmatrix_fire_balanced_16p.lum")))
        return Kind::FireBalanced;
    return Kind::None;
}

inline bool isFire(Kind kind)
{
    return kind == Kind::FireBaseline || kind == Kind::FireIo || kind == Kind::FireBalanced;
}

inline int ranksOf(Kind kind)
{
    return kind == Kind::Ring ? 64 : 16;
}

// 150 stacks over 16 ranks and 150 samples: each stack takes 16 of the 2,400
// thread samples, below the 1 % a row needs to be shown by itself.
inline QStringList fireStacks()
{
    QStringList stacks;
    for (int i = 0; i < 150; ++i) {
        if (i % 10 == 5 && i / 10 < rareFunctions)
            stacks << QStringLiteral("main@fire.c:45;fire_step_%1@fire.c:%2")
                              .arg(i / 10 + 1)
                              .arg(118 + i / 10);
        else if (i % 3 == 0)
            stacks << QStringLiteral("main@fire.c:45;exchange_halo@fire.c:83;MPI_Sendrecv");
        else
            stacks << QStringLiteral("main@fire.c:45;spread@fire.c:104");
    }
    return stacks;
}

// The run's ranks, and the fire program's samples and stacks.
inline void prepare(const QString &profilePath, ProfileGenerator::Options &options)
{
    const Kind kind = kindOf(profilePath);
    if (kind == Kind::None)
        return;
    options.ranks = ranksOf(kind);
    if (isFire(kind)) {
        // Sampled every 20 ms.
        options.samples = 150;
        options.runtimeMs = 3000;
        options.stacks = fireStacks();
    }
}

// The pairs of a matrix of that many ranks, each with the value the function
// gives (none for 0).
inline Pairs pairs(int ranks, const std::function<unsigned long long(int, int)> &value)
{
    Pairs result;
    for (int source = 0; source < ranks; ++source)
        for (int destination = 0; destination < ranks; ++destination)
            if (const unsigned long long v = value(source, destination))
                result.append({source, destination, v});
    return result;
}

// The fire program's ranks lie on a 4 x 4 grid, and each trades one edge
// of its tile with the tile beside it a step, a side in turn: with the
// ranks beside it in its row and above and below it, 1000 calls of 512
// floats each way over the run's 4000 steps. The baseline's work is
// uneven, the ranks of the grid's middle waiting longest for their halos,
// and the I/O run waits longer still; the balanced run waits evenly.
// Milliseconds of a rank's calls with each neighbour.
inline bool fireNeighbours(int a, int b)
{
    return qAbs(a - b) == 4 || (qAbs(a - b) == 1 && a / 4 == b / 4);
}

constexpr unsigned long long fireHaloCalls = 1000;
constexpr unsigned long long fireHaloBytes = 512 * 4;

inline unsigned long long fireMilliseconds(Kind kind, int source, int destination)
{
    if (!fireNeighbours(source, destination))
        return 0;
    if (kind == Kind::FireBalanced)
        return 40;
    const bool middle = (source % 4 == 1 || source % 4 == 2) && (source / 4 == 1 || source / 4 == 2);
    const unsigned long long baseline = middle ? 90 + source : 20 + 2 * destination;
    return kind == Kind::FireIo ? baseline * 6 / 5 : baseline;
}

inline unsigned long long largest(const Pairs &values)
{
    unsigned long long result = 1;
    for (const auto &pair : values)
        result = qMax(result, std::get<2>(pair));
    return result;
}

inline MpiCommMatrixData matrix(const QString &internalName, const QString &displayName,
                                const Pairs &values)
{
    return MpiCommMatrixData(internalName, displayName, largest(values), std::nullopt, values);
}

inline QList<MpiCommMatrixData> matrices(Kind kind)
{
    const int ranks = ranksOf(kind);
    std::function<unsigned long long(int, int, unsigned long long)> value;
    if (kind == Kind::AllToAll)
        value = [](int s, int d, unsigned long long scale) {
            return s == d ? 0 : scale * (1 + (s * 7 + d * 3) % 16);
        };
    else if (kind == Kind::Ring)
        value = [ranks](int s, int d, unsigned long long scale) {
            return (d == (s + 1) % ranks || s == (d + 1) % ranks) ? scale * (10 + s % 5) : 0;
        };
    const auto of = [&](unsigned long long scale) {
        return pairs(ranks, [&](int s, int d) { return value(s, d, scale); });
    };
    // Short display names, as the sampler gives them: the dialog's details
    // name the matrix in a narrow column.
    if (isFire(kind)) {
        const auto calls = [](int s, int d) { return fireNeighbours(s, d) ? fireHaloCalls : 0; };
        return {matrix(QStringLiteral("mpi_comm_num_calls"), QStringLiteral("Calls"),
                       pairs(ranks, calls)),
                matrix(QStringLiteral("mpi_comm_bytes"), QStringLiteral("Bytes"),
                       pairs(ranks, [&](int s, int d) { return calls(s, d) * fireHaloBytes; })),
                matrix(QStringLiteral("mpi_comm_time"), QStringLiteral("Time"),
                       pairs(ranks, [kind](int s, int d) {
                           return fireMilliseconds(kind, s, d) * 1000000;
                       }))};
    }
    return {matrix(QStringLiteral("mpi_comm_num_calls"), QStringLiteral("Calls"), of(1)),
            matrix(QStringLiteral("mpi_comm_bytes"), QStringLiteral("Bytes"), of(4096)),
            matrix(QStringLiteral("mpi_comm_time"), QStringLiteral("Time"), of(1000000))};
}

// Calls of one MPI function on a rank, each of which moved that many bytes
// (none for a call to MPI_PROC_NULL or a barrier) and took that long.
struct Calls
{
    quint64 calls;
    quint64 bytes;
    double seconds;
};

// Whether a function's calls send their messages, receive them, or both.
enum Moves { Sends = 1, Receives = 2, SendsAndReceives = Sends | Receives };

// The bins of a histogram the sampler keeps: limits that double from
// `unit`, each call in the bin of its own value.
template <typename T, typename Value>
MPICallHistogram<T> histogramOf(std::initializer_list<Calls> groups, T unit, Value value)
{
    constexpr int bins = 24;
    QVector<T> limits;
    for (int i = 0; i + 1 < bins; ++i)
        limits.append(unit * T(1ull << i));
    QVector<quint64> counts(bins, 0);
    QVector<T> totals(bins, T(0));
    for (const Calls &group : groups) {
        const T each = value(group);
        int bin = 0;
        while (bin < limits.size() && each > limits.at(bin))
            ++bin;
        counts[bin] += group.calls;
        totals[bin] += T(group.calls) * each;
    }
    return MPICallHistogram<T>(limits, counts, totals);
}

// A rank's calls of one function as the sampler counts them: their bytes,
// their message sizes (none when no call moved a byte) and their times.
inline MpiCallMetric callsOf(int rank, const QString &name, Moves moves,
                             std::initializer_list<Calls> groups)
{
    quint64 calls = 0;
    quint64 bytes = 0;
    double seconds = 0;
    for (const Calls &group : groups) {
        calls += group.calls;
        bytes += group.calls * group.bytes;
        seconds += double(group.calls) * group.seconds;
    }
    const auto sizes = bytes == 0
        ? MPICallHistogram<unsigned long long>()
        : histogramOf<unsigned long long>(groups, 1ull,
                                          [](const Calls &group) { return group.bytes; });
    return MpiCallMetric(rank, name, SampleValue(qulonglong(calls)),
                         SampleValue(qulonglong(moves & Sends ? bytes : 0)),
                         SampleValue(qulonglong(moves & Receives ? bytes : 0)),
                         SampleValue(seconds), sizes,
                         histogramOf<double>(groups, 1e-6,
                                             [](const Calls &group) { return group.seconds; }));
}

// The fire program's MPI calls on every rank over its 4000 steps: a
// halo trade a step (with MPI_PROC_NULL, which moves nothing, on the sides
// of a tile at the grid's edge), a sum of what burns every 20 steps, the
// wind from rank 0 every 200, a barrier every 400, and in the I/O run the
// heat written every 1000. The later columns of the grid wait a little
// longer; together the calls take less than the time the run's samples
// find in MPI.
inline MpiCallMetrics fireCalls(Kind kind, int ranks)
{
    const bool balanced = kind == Kind::FireBalanced;
    const double halo = balanced ? 0.45 : kind == Kind::FireIo ? 0.65 : 0.7;
    MpiCallMetrics job;
    for (int rank = 0; rank < ranks; ++rank) {
        const int row = rank / 4;
        const int column = rank % 4;
        const quint64 sides = quint64(row > 0) + quint64(row < 3) + quint64(column > 0)
            + quint64(column < 3);
        const double later = 1.0 + 0.05 * column;
        const quint64 trades = fireHaloCalls * sides;
        MpiCallMetrics bundle(rank);
        const auto add = [&](const char *name, Moves moves, std::initializer_list<Calls> calls) {
            bundle.addCall(callsOf(rank, QLatin1String(name), moves, calls));
        };
        add("MPI_Sendrecv", SendsAndReceives,
            {{trades, fireHaloBytes, halo * later / double(trades)},
             {4 * fireHaloCalls - trades, 0, 1e-6}});
        add("MPI_Allreduce", SendsAndReceives, {{200, 8, (balanced ? 0.0002 : 0.0004) * later}});
        add("MPI_Bcast", rank == 0 ? Sends : Receives, {{20, 4, 0.0001 * later}});
        add("MPI_Barrier", Sends, {{10, 0, (balanced ? 0.002 : 0.005) * later}});
        if (kind == Kind::FireIo) {
            add("MPI_File_open", Sends, {{1, 0, 0.003 * later}});
            add("MPI_File_set_view", Sends, {{4, 0, 0.0002 * later}});
            add("MPI_File_write_all", Sends, {{4, 514 * 514 * 4, 0.008 * later}});
            add("MPI_File_close", Sends, {{1, 0, 0.001 * later}});
        }
        job.merge(bundle);
    }
    return job;
}

// ring.c's run: rank 0 starts each of the 1000 laps, every rank adds its
// rank to the 1024 doubles of the token and sends it on to rank + 1, and
// the others wait in MPI_Recv until the token comes round to them.
inline ExampleTimeline::Run ringRun(int ranks)
{
    using namespace ExampleTimeline;
    const QString f = QStringLiteral("main@ring.c:%1");
    const QString inPass = f.arg(24) + QStringLiteral(";pass@ring.c:%1");
    // Microseconds: the start, the add of one rank, its send of 8 KiB to
    // the next, and the end.
    const qint64 init = 20000, add = 1, send = 3, finalize = 2000;
    const qint64 hop = add + send;
    const qint64 lap = ranks * hop;
    const int laps = 1000;
    const quint64 bytes = 1024 * 8;
    Run run(ranks);
    run.recordsMatrix = true;
    for (int rank = 0; rank < ranks; ++rank) {
        Thread &thread = run.processes[rank].main();
        const int next = (rank + 1) % ranks;
        const int previous = (rank + ranks - 1) % ranks;
        thread.add(mpi(f.arg(20) + QStringLiteral(";MPI_Init"), init, {QStringLiteral("MPI_Init")}));
        const Call receive {QStringLiteral("MPI_Recv"), -1, previous, 0, bytes};
        const Call sendOn {QStringLiteral("MPI_Send"), next, -1, bytes, 0};
        for (int k = 0; k < laps; ++k) {
            const qint64 arrives = init + k * lap + rank * hop;
            if (rank != 0)
                thread.add(mpi(inPass.arg(36) + QStringLiteral(";MPI_Recv"),
                               arrives - thread.length(), receive));
            thread.add(compute(inPass.arg(38), add));
            thread.add(mpi(inPass.arg(39) + QStringLiteral(";MPI_Send"), send, sendOn));
            if (rank == 0)
                thread.add(mpi(inPass.arg(41) + QStringLiteral(";MPI_Recv"),
                               init + (k + 1) * lap - thread.length(), receive));
        }
    }
    const qint64 end = init + laps * lap + finalize;
    for (Process &process : run.processes)
        process.main().padTo(end, mpi(f.arg(27) + QStringLiteral(";MPI_Finalize"), 0,
                                      {QStringLiteral("MPI_Finalize")}));
    run.samples = 100;
    return run;
}

inline std::shared_ptr<const ExampleTimeline::Run> runOf(const QString &profilePath)
{
    switch (kindOf(profilePath)) {
    case Kind::Ring:
        return std::make_shared<const ExampleTimeline::Run>(ringRun(ranksOf(Kind::Ring)));
    default:
        return nullptr;
    }
}

inline void addTo(const QString &profilePath, ProfilerData &profile)
{
    if (runOf(profilePath))
        return;
    const Kind kind = kindOf(profilePath);
    if (kind == Kind::None)
        return;
    profile.setMpiCommMatrixData(matrices(kind), 0, false);
    if (isFire(kind))
        profile.setMpiCallMetrics(fireCalls(kind, ranksOf(kind)));
}

} // namespace ExampleCommMatrix
