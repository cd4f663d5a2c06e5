#pragma once

// The example profiles whose pictures show the SPE tables dock and the SPE
// glyphs of the source view, read off models of their programs' runs: the
// Fortran example ("spe/slow.f90", two ranks), which sums a large array with
// a long stride, and the matrix product ("spe/matrix.c", one process). The
// samples show what each process does at their times; the SPE tables count
// the events of the operations the sampler picked, one in every
// `speInterval`, on the lines and in the library functions that ran them,
// as each line's own loads and stores give them: the stride's load of a(i)
// misses the level 1 data cache and the TLB on every execution, the line
// that picks the bin works in registers and gives none. The runs name their
// sources where they lie, beside the profile, as a run recorded there
// would: the source view opened on that path shows the profile's glyphs.

#include "profiler/profile/profilerdata.h"
#include "profiler/responses/positionmetrictable.h"
#include "exampleprofiles/examplestride.h"
#include "exampleprofiles/exampletimeline.h"
#include "exampleprofiles/recording.h"
#include "exampleprofiles/profilegenerator.h"

#include <QDir>
#include <QFileInfo>
#include <QMap>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <tuple>

namespace ExampleSpe {

// The line of the Fortran example whose SPE glyphs are pictured: the load
// of a(i), the line with most refills.
constexpr int slowHotLine = 114;

// The sampler picks one operation in every so many.
constexpr double speInterval = 4096;

// The level 1 data cache refills and TLB walks the operations of a piece
// of code cause: for each microsecond it runs, and for each time it runs
// (a call's set-up, a message's copy).
struct Events
{
    double refillsPerUs = 0;
    double walksPerUs = 0;
    double refillsPerRun = 0;
    double walksPerRun = 0;
};

// Where a phase's operations run: a line of the program's source, or a
// function of a library without one.
struct Code
{
    QString function;
    int line = 0;
    QString library;
    bool operator<(const Code &other) const
    {
        return std::tie(function, line, library) < std::tie(other.function, other.line, other.library);
    }
};

// The code the innermost frame of a phase's stack stands on: "f@file:line"
// or "f!library"; an MPI function without a library runs in Open MPI's.
inline Code codeOf(const QString &stack)
{
    const QString leaf = stack.section(QLatin1Char(';'), -1);
    Code code;
    const int at = leaf.indexOf(QLatin1Char('@'));
    if (at >= 0) {
        code.function = leaf.left(at);
        code.line = leaf.section(QLatin1Char(':'), -1).section(QLatin1Char('!'), 0, 0).toInt();
        return code;
    }
    code.function = leaf.section(QLatin1Char('!'), 0, 0);
    code.library = leaf.contains(QLatin1Char('!')) ? leaf.section(QLatin1Char('!'), 1)
                                                   : QStringLiteral("libmpi.so.40");
    return code;
}

// ---- The Fortran example ----

// Lengths in microseconds and memory in bytes. The run's length, its MPI
// calls and its peak memory are those testing/exampleruns/spe-slow.txt
// holds (scripts/measure-examples: the program built with its "Built
// with" line, run with `mpirun -n 2 ./slow_f` under Open MPI 4.1.4, each
// rank's calls timed through the MPI profiling interface): the ranks' mean
// wall time from MPI_Init's entry to MPI_Finalize's return, MPI_Init's
// and MPI_Finalize's mean, and each rank's 40 sends, receives and sums
// (an 8 KiB message goes by rendezvous: rank 0's send waits for rank 1 to
// receive, rank 1's receive for rank 0 to send). The phases between them
// were timed by MPI_Wtime in a scratch copy of the source, the resident
// memory before and after them read from /proc/self/statm, and the stride
// loop's lines timed apart by runs of the loop without the load of a(i)
// and without the scaling.
namespace Slow {
// Filling the array, the first touch of each of its pages with it; the
// line that doubles every 64th value takes a tenth of it.
constexpr qint64 initUs = 52000;
// A copy or sum of the 1024 partial sums, rank 0's report of a step.
constexpr qint64 copyUs = 1;
constexpr qint64 copiesPerStep = 5;
constexpr qint64 printUs = 30;
constexpr qint64 deallocateUs = 10000;
constexpr qint64 startBytes = 4200000;
constexpr qint64 mpiBytes = 12000000;
// Sampled about every 20 ms.
constexpr int samples = 101;

// The stride loop's lines in the source.
constexpr ExampleStride::Lines strideLines {111, 112, slowHotLine, 116};
constexpr qint64 n = 16000000;

// What the model takes of the recording: the ranks sum once a step.
using Figures = ExampleStride::Figures;

inline Figures figuresOf(const ExampleRecording::Recording &recording)
{
    const ExampleRecording::Command &measured = recording.run();
    const int steps = measured.ranks.isEmpty()
            ? 0
            : int(measured.ranks.last().calls.value(QStringLiteral("MPI_Allreduce")).calls);
    return ExampleStride::figuresOf(measured, steps, initUs + deallocateUs, copiesPerStep * copyUs);
}
} // namespace Slow

inline QString slowFrame(const char *function, int line)
{
    return QStringLiteral("%1@slow.f90:%2").arg(QLatin1String(function)).arg(line);
}

// Below the main function the compiler makes, at the program's end.
inline QString slowStack(const QStringList &frames)
{
    return (QStringList {slowFrame("main", 42)} + frames).join(QLatin1Char(';'));
}

inline ExampleTimeline::Run slowRun(const ExampleRecording::Recording &recording)
{
    using namespace ExampleTimeline;
    using namespace Slow;
    const Figures figures = figuresOf(recording);
    const int ranks = figures.ranks;
    const int steps = figures.steps;
    const qint64 filledBytes = figures.filledBytes;
    const quint64 block = 1024 * sizeof(double);
    Run result(ranks);
    result.samples = samples;
    result.initialMemoryBytes = startBytes;
    for (int rank = 0; rank < ranks; ++rank) {
        Thread &thread = result.processes[rank].main();
        Phase start = mpi(slowStack({slowFrame("slow", 14), QStringLiteral("MPI_Init")}),
                          figures.mpiInitUs, {QStringLiteral("MPI_Init")});
        start.memoryBytes = mpiBytes;
        thread.add(start);
        thread.add(mpi(slowStack({slowFrame("slow", 15), QStringLiteral("MPI_Comm_rank")}),
                       figures.rankUs.at(rank), {QStringLiteral("MPI_Comm_rank")}));
        thread.add(mpi(slowStack({slowFrame("slow", 16), QStringLiteral("MPI_Comm_size")}),
                       figures.sizeUs.at(rank), {QStringLiteral("MPI_Comm_size")}));
        // The array filled, the memory of each page taken as it is first
        // written.
        const qint64 doubling = initUs / 10;
        Phase fill = compute(slowStack({slowFrame("slow", 18), slowFrame("init", 52)}),
                             initUs - doubling);
        fill.memoryBytes = filledBytes - (filledBytes - mpiBytes) / 10;
        thread.add(fill);
        Phase doubled = compute(slowStack({slowFrame("slow", 18), slowFrame("init", 54)}),
                                doubling);
        doubled.memoryBytes = filledBytes;
        thread.add(doubled);
        const int other = (rank + 1) % ranks;
        const Call send {QStringLiteral("MPI_Send"), other, -1, block, 0};
        const Call receive {QStringLiteral("MPI_Recv"), -1, other, 0, block};
        const Call allreduce {QStringLiteral("MPI_Allreduce"), -1, -1, sizeof(double),
                              sizeof(double)};
        const auto inExchange = [](int line) {
            return slowStack({slowFrame("slow", 32), slowFrame("exchange", line)});
        };
        for (int step = 1; step <= steps; ++step) {
            const qint64 stepStart = thread.length();
            if (rank == 0 && step % 10 == 0)
                thread.add(compute(slowStack({slowFrame("slow", 25)}), printUs));
            ExampleStride::addStride(thread, figures.strideUs(rank), strideLines, [](int line, qint64 us) {
                return compute(slowStack({slowFrame("slow", 30), slowFrame("stride", line)}), us);
            });
            thread.add(compute(slowStack({slowFrame("slow", 31)}), copyUs));
            thread.add(compute(inExchange(69), copyUs));
            thread.add(compute(inExchange(70), copyUs));
            // One round between two ranks: rank 0 sends first, rank 1
            // receives first; the receive waits out the rest of the step.
            const qint64 sendUs = ExampleTimeline::shareOf(figures.sendsUs.at(rank), steps, step - 1);
            const qint64 allreduceUs = ExampleTimeline::shareOf(figures.sumsUs.at(rank), steps, step - 1);
            const Phase sending = mpi(inExchange(rank % 2 == 0 ? 72 : 78) + QStringLiteral(";MPI_Send"),
                                      sendUs, send);
            const qint64 wait = qMax<qint64>(0, stepStart + figures.stepUs - thread.length() - sendUs
                                                     - 2 * copyUs - allreduceUs);
            if (rank % 2 == 0)
                thread.add(sending);
            thread.add(mpi(inExchange(76) + QStringLiteral(";MPI_Recv"), wait, receive));
            if (rank % 2 == 1)
                thread.add(sending);
            thread.add(compute(inExchange(79), copyUs));
            thread.add(compute(inExchange(80), copyUs));
            thread.add(mpi(slowStack({slowFrame("slow", 33), QStringLiteral("MPI_Allreduce")}),
                           allreduceUs, allreduce));
        }
        if (rank == 0)
            thread.add(compute(slowStack({slowFrame("slow", 38)}), printUs));
        Phase freeing = compute(slowStack({slowFrame("slow", 40)}), deallocateUs);
        freeing.memoryBytes = mpiBytes;
        thread.add(freeing);
    }
    finalizeTogether(result, figures.finalizeUs, slowStack({slowFrame("slow", 41), QStringLiteral("MPI_Finalize")}));
    // Each rank's calls of a function as long in all as the recorded
    // rank's, the receives' waits shaped as the steps give them.
    ExampleTimeline::keepRecordedTotals(result, recording.run());
    return result;
}

// What the Fortran example's code does to the caches, from its source (the
// development machine has no SPE to count them: the counts follow the
// code's loads and stores as told here, not a recorded run):
//  - each load of a(i) on line 114 is of a new cache line, gone again by
//    the time the next offset comes near it, on a page eight pages past
//    the last: each refills the cache and walks the page tables (n loads a
//    step, in the line's share of the stride loop);
//  - lines 111, 112 and 116 work in registers and on the 1024 sums, which
//    stay in the cache: none;
//  - init's stores fill a new cache line every eighth double and a new
//    page every 512th; its doubling of every 64th value stores to a line
//    just written: none;
//  - the copies of the sums into the exchange's arrays, which the stride
//    loop has pushed out of the cache since the last step, refill each of
//    their 128 lines; the program's other lines touch data just used;
//  - an MPI call's own state is cold after the stride loop, and a message
//    is copied through shared memory, its 128 lines refilled; a rank
//    waiting in MPI polls queues the other rank writes; MPI_Init and
//    MPI_Finalize map and touch the library's segments.
inline QMap<Code, Events> slowEvents(const Slow::Figures &figures)
{
    using namespace Slow;
    const double strideLoadUs
            = double(figures.strideUs(0) + figures.strideUs(1)) / 2 * ExampleStride::loadPerMille / 1000;
    const double initStoreUs = double(initUs) * 9 / 10;
    const auto at = [](const char *function, int line) {
        return Code {QLatin1String(function), line, QString()};
    };
    const auto in = [](const char *function) {
        return Code {QLatin1String(function), 0, QStringLiteral("libmpi.so.40")};
    };
    return {
            {at("stride", slowHotLine), {double(n) / strideLoadUs, double(n) / strideLoadUs}},
            {at("init", 52), {double(n) / 8 / initStoreUs, double(n) / 512 / initStoreUs}},
            {at("exchange", 69), {0, 0, 128, 2}},
            {at("exchange", 70), {0, 0, 128, 2}},
            {in("MPI_Send"), {0.5, 0, 160, 4}},
            {in("MPI_Recv"), {0.5, 0, 160, 4}},
            {in("MPI_Allreduce"), {0, 0, 40, 2}},
            {in("MPI_Init"), {20, 0.5, 0, 0}},
            {in("MPI_Finalize"), {10, 0.2, 0, 0}},
    };
}

// ---- The matrix product ----

// Lengths in microseconds: the product takes what the process's run in the
// recording leaves of the other parts, which are assumed as clock_gettime
// timed them in a scratch copy of the source (the recording times the
// whole process only).
namespace Matrix {
constexpr qint64 fillUs = 6000;
constexpr qint64 printUs = 50;
constexpr qint64 freeUs = 2100;
inline qint64 multiplyUs(const ExampleRecording::Recording &recording)
{
    const ExampleRecording::Command &measured = recording.run();
    return (measured.process ? ExampleRecording::microseconds(measured.process->wallSeconds) : 0)
            - fillUs - printUs - freeUs;
}
// Sampled about every 20 ms.
constexpr int samples = 84;
constexpr qint64 n = 1024;
constexpr int stretches = 32;
// multiply()'s body in the source, and the statement of its inner loop.
constexpr int multiplyFirstLine = 37;
constexpr int multiplyLastLine = 45;
constexpr int innerLine = 42;

// The lines of the product as perf sampled the run's build, each with its
// share of the samples (the build inlines multiply() into main, under
// whose name perf finds them); the inner statement alone where perf did
// not sample the run.
inline QList<QPair<int, double>> multiplyLines(const ExampleRecording::Command &command)
{
    QList<QPair<int, double>> lines
            = command.lineShares(QStringLiteral("matrix.c"), {QStringLiteral("multiply"), QStringLiteral("main")},
                                 multiplyFirstLine, multiplyLastLine);
    if (lines.isEmpty())
        lines << qMakePair(innerLine, 1.0);
    return lines;
}
} // namespace Matrix

inline QString matrixFrame(const char *function, int line)
{
    return QStringLiteral("%1@matrix.c:%2").arg(QLatin1String(function)).arg(line);
}

inline ExampleTimeline::Run matrixRun(const ExampleRecording::Recording &recording)
{
    using namespace ExampleTimeline;
    using namespace Matrix;
    const qint64 multiplyUs = Matrix::multiplyUs(recording);
    const QList<QPair<int, double>> lines = multiplyLines(recording.run());
    // Each line its share of the product, the last what the others leave.
    const QVector<qint64> lineUs = splitOf(multiplyUs, lines);
    Run result(1);
    result.samples = samples;
    // A program that calls no MPI.
    result.recordsCalls = false;
    Thread &thread = result.processes[0].main();
    // Below main, which the writer puts at the line that opens it.
    thread.add(compute(matrixFrame("main", 20), fillUs / 2));
    thread.add(compute(matrixFrame("main", 21), fillUs / 2));
    for (int stretch = 0; stretch < stretches; ++stretch)
        for (int l = 0; l < lines.size(); ++l)
            thread.add(compute(matrixFrame("main", 23) + QLatin1Char(';')
                                       + matrixFrame("multiply", lines.at(l).first),
                               shareOf(lineUs.at(l), stretches, stretch)));
    thread.add(compute(matrixFrame("main", 24), printUs));
    for (int line = 25; line <= 27; ++line)
        thread.add(compute(matrixFrame("main", line), freeUs / 3));
    return result;
}

// The microseconds the run spends on each code, over all its threads.
inline QMap<Code, qint64> timeOfCodes(const ExampleTimeline::Run &run)
{
    QMap<Code, qint64> us;
    for (const ExampleTimeline::Process &process : run.processes)
        for (const ExampleTimeline::Thread &thread : process.threads)
            for (const ExampleTimeline::Phase &phase : thread.phases())
                us[codeOf(phase.stack)] += phase.us;
    return us;
}

// What the matrix product's code does to the caches, from its source (not
// recorded, as the Fortran example's are not): each load of B down a
// column (line 42) lands n doubles past the last, a cache line that the
// column's other loads have pushed out since, and refills it, while A is
// read along memory; C and the filled arrays are stored along memory, a
// new line every eighth double; the loops' own work stays in registers.
// Each line's refills are spread over the time the run spends on it.
inline QMap<Code, Events> matrixEvents(const ExampleTimeline::Run &run)
{
    using namespace Matrix;
    const QMap<Code, qint64> us = timeOfCodes(run);
    QMap<Code, Events> costs;
    const auto refill = [&](const char *function, int line, double refills) {
        const Code code {QLatin1String(function), line, QString()};
        const qint64 spent = us.value(code);
        if (spent > 0)
            costs.insert(code, {refills / double(spent), 0});
    };
    refill("multiply", innerLine, double(n * n * n));
    refill("multiply", 43, double(n * n) / 8);
    refill("main", 20, double(n * n) / 8);
    refill("main", 21, double(n * n) / 8);
    return costs;
}

// The events the sampler counts of each code over the whole run: of the
// operations every phase of every process runs there, one in
// `speInterval`.
inline QMap<Code, double> eventsOfRun(const ExampleTimeline::Run &run,
                                      const QMap<Code, Events> &costs, bool walks)
{
    QMap<Code, double> counted;
    for (const ExampleTimeline::Process &process : run.processes)
        for (const ExampleTimeline::Thread &thread : process.threads)
            for (const ExampleTimeline::Phase &phase : thread.phases()) {
                const Code code = codeOf(phase.stack);
                const auto cost = costs.constFind(code);
                if (cost == costs.constEnd())
                    continue;
                const double events = walks
                        ? cost->walksPerUs * double(phase.us) + cost->walksPerRun
                        : cost->refillsPerUs * double(phase.us) + cost->refillsPerRun;
                counted[code] += events / speInterval;
            }
    return counted;
}

// A table of the events counted, the program's lines in its source file;
// codes where none were counted are left out, as the sampler leaves them.
inline PositionMetricTable table(const QString &name, const QString &displayName,
                                 const QString &file, const QString &program,
                                 const QMap<Code, double> &events)
{
    PositionMetricTable result(0, name, displayName,
                               QStringLiteral("SPE ") + displayName.toLower(), QString());
    for (auto it = events.constBegin(); it != events.constEnd(); ++it) {
        const qint64 count = qRound64(it.value());
        if (count <= 0)
            continue;
        const Code &code = it.key();
        result.addPosition(Position(code.function, code.library.isEmpty() ? file : QString(),
                                    code.line, 0, 0),
                           code.library.isEmpty() ? program : code.library, 0, SampleValue(count),
                           false);
    }
    return result;
}

// The Fortran example's tables, counted off its run, its lines in its
// source where it lies (`file`).
inline void addSlowTables(ProfilerData &profile, const ExampleTimeline::Run &run, const QString &file,
                          const ExampleRecording::Recording &recording)
{
    const QString program = QStringLiteral("slow_f");
    const QMap<Code, Events> costs = slowEvents(Slow::figuresOf(recording));
    profile.appendSpePositionMetricTables(table(QStringLiteral("l1d_refill"),
                                                QStringLiteral("L1D Cache Refills"), file, program,
                                                eventsOfRun(run, costs, false)));
    profile.appendSpePositionMetricTables(table(QStringLiteral("tlb_walk"), QStringLiteral("TLB Walks"),
                                                file, program, eventsOfRun(run, costs, true)));
}

// The matrix product's table, counted off its run.
inline void addMatrixTable(ProfilerData &profile, const ExampleTimeline::Run &run)
{
    profile.appendSpePositionMetricTables(table(QStringLiteral("l1d_refill"),
                                                QStringLiteral("L1D Cache Refills"),
                                                QStringLiteral("matrix.c"), QStringLiteral("matrix"),
                                                eventsOfRun(run, matrixEvents(run), false)));
}

} // namespace ExampleSpe
