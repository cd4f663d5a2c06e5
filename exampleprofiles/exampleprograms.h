#pragma once

// The runs of the small example programs: wave.c, mmult.c, io.c,
// interrupts.c and the Python example, each a model of one run of the
// program as its "Run with" line starts it, and the metric rows the
// explore pictures show of the serial ones, read off the same phases.
//
// The lengths are those of runs on a development machine (Open MPI 4.1.4,
// gcc 12, 15 cores), each program built with its "Built with" line and run
// as its "Run with" line says: testing/exampleruns/ keeps each run's
// figures (wave.txt, mmult.txt, io.txt, interrupts.txt,
// python-profiling.txt: every MPI call of each rank timed through the
// profiling interface, the wall time, the peak memory, the bytes read and
// written), and scripts/measure-examples measures them again. How a phase
// between two calls splits into its parts was timed once with
// clock_gettime in a scratch copy of the source, and the lines' shares of
// a loop taken with perf; each figure below says which it is.

#include "profiler/metrics/metricids.h"
#include "exampleprofiles/exampletimeline.h"
#include "exampleprofiles/metricrow.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

namespace ExamplePrograms {

// What Open MPI's start and end take on each rank, microseconds (the
// MPI_Init and MPI_Finalize of wave.txt and mmult.txt).
constexpr qint64 mpiInitUs = 222000;
constexpr qint64 mpiFinalizeUs = 46000;

// wave.c on 4 ranks (wave.txt): 500 steps in 0.16 s, 320 us a step, and
// the time each rank's calls wait for its neighbours, microseconds a step
// (each call's seconds over the 500 steps, divided by them); the start,
// its arrays filled, takes what the run leaves beside MPI and the steps.
// The one-double MPI_Send returns at once, below the eager limit: a
// microsecond is the least a phase lasts.
constexpr int waveRanks = 4;
constexpr int waveSteps = 500;
constexpr qint64 waveStepUs = 320;
constexpr qint64 waveSetupUs = 5000;
constexpr qint64 waveSendUs = 1;
struct WaveStep
{
    qint64 sendrecvUs;
    qint64 recvUs;
};
constexpr WaveStep waveStepOfRank[waveRanks] = {{0, 13}, {2, 1}, {11, 1}, {5, 0}};

// wave.c's run: every step a rank trades its end points with the rank on
// its left (MPI_Sendrecv) and then with the one on its right (MPI_Recv,
// MPI_Send of one double), and moves its part of the string on.
inline ExampleTimeline::Run waveRun()
{
    using namespace ExampleTimeline;
    const QString main = QStringLiteral("main@wave.c:%1");
    const QString inCompute = main.arg(40) + QStringLiteral(";compute@wave.c:%1");
    Run run(waveRanks);
    run.recordsCalls = false;
    const quint64 point = sizeof(double);
    for (int rank = 0; rank < waveRanks; ++rank) {
        Thread &thread = run.processes[rank].main();
        const WaveStep step = waveStepOfRank[rank];
        const qint64 update = waveStepUs - step.sendrecvUs - step.recvUs
            - (rank + 1 < waveRanks ? waveSendUs : 0);
        const int left = rank - 1;
        const int right = rank + 1 < waveRanks ? rank + 1 : -1;
        thread.add(mpi(main.arg(23) + QStringLiteral(";MPI_Init"), mpiInitUs,
                       {QStringLiteral("MPI_Init")}));
        thread.add(compute(main.arg(34), waveSetupUs));
        for (int s = 0; s < waveSteps; ++s) {
            if (left >= 0)
                thread.add(mpi(inCompute.arg(71) + QStringLiteral(";MPI_Sendrecv"), step.sendrecvUs,
                               {QStringLiteral("MPI_Sendrecv"), left, left, point, point}));
            if (right >= 0) {
                thread.add(mpi(inCompute.arg(76) + QStringLiteral(";MPI_Recv"), step.recvUs,
                               {QStringLiteral("MPI_Recv"), -1, right, 0, point}));
                thread.add(mpi(inCompute.arg(77) + QStringLiteral(";MPI_Send"), waveSendUs,
                               {QStringLiteral("MPI_Send"), right, -1, point, 0}));
            }
            thread.add(compute(inCompute.arg(81), update));
        }
    }
    // Every rank leaves its loop within a step of the others; MPI_Finalize
    // holds them until all are there.
    qint64 end = 0;
    for (const Process &process : run.processes)
        end = qMax(end, process.main().length());
    for (Process &process : run.processes)
        process.main().padTo(end + mpiFinalizeUs, mpi(main.arg(52) + QStringLiteral(";MPI_Finalize"),
                                                      0, {QStringLiteral("MPI_Finalize")}));
    // About 4 ms apart, which no step's length divides.
    run.samples = 100;
    return run;
}

// mmult.c on 4 ranks at its default size, 2048 (mmult.txt): rank 0 fills
// A and B (17 ms each: the others' MPI_Recv waits for it), sends each
// other rank its 512 rows of A (8 MiB, 4.2 ms each), and broadcasts B
// (32 MiB, 15.5 ms on the root; the leaves have it 16 to 32 ms later, by
// their MPI_Bcast); every rank multiplies its rows, as long as the waits
// of the result's sends and receives give (rank 1 waits 264 ms in its
// MPI_Send for rank 0 to finish); rank 0 copies its rows into C (2 ms)
// and receives the others' in rank order (4.2 ms each once both ends are
// there), and sums C (4 ms).
constexpr int mmultRanks = 4;
constexpr int mmultSize = 2048;
constexpr qint64 mmultFillUs = 16700;
constexpr qint64 mmultRowsUs = 4200;
constexpr qint64 mmultBcastUs = 15500;
constexpr qint64 mmultBcastLeafUs[mmultRanks] = {0, 16000, 32000, 30000};
constexpr qint64 mmultMultiplyUs[mmultRanks] = {943000, 667000, 701000, 949000};
constexpr qint64 mmultCopyUs = 2000;
constexpr qint64 mmultResultUs = 4200;
constexpr qint64 mmultChecksumUs = 4000;

// mmult.c's run, as the profile of the build before the loop's
// optimisation or of the optimised one records it: the optimised build
// was made from the root and its frames name their libraries. Within a
// row of C, the lines of the multiplication share the row's time as each
// build's samples found them (the multiply-add before; after it, the
// loads of A and the row's copy into C).
inline ExampleTimeline::Run mmultRun(bool optimised)
{
    using namespace ExampleTimeline;
    const QString own = optimised ? QStringLiteral("!mmult_c") : QString();
    const auto frame = [&own](const char *function, int line) {
        return QStringLiteral("%1@examples/mmult.c:%2").arg(QLatin1String(function)).arg(line)
            + own;
    };
    const auto call = [optimised, &frame](int line, const QString &function) {
        return frame("main", line) + QLatin1Char(';') + function
            + (optimised ? QStringLiteral("!liblum-sampler-pmpi.so;P%1!libmpi.so.40").arg(function)
                         : QString());
    };
    const QString multiply = frame("main", 110) + QLatin1Char(';');
    struct Share
    {
        QString stack;
        int parts;
    };
    const QList<Share> row = optimised
        ? QList<Share> {{multiply + frame("mmult", 73), 2},
                        {multiply + frame("mmult", 75), 1},
                        {multiply + frame("mmult", 80) + QStringLiteral(";memcpy!libc.so.6"), 1}}
        : QList<Share> {{multiply + frame("mmult", 75), 2}, {multiply + frame("mmult", 74), 1}};
    int parts = 0;
    for (const Share &share : row)
        parts += share.parts;
    const int rows = mmultSize / mmultRanks;
    const quint64 rowsBytes = quint64(rows) * mmultSize * sizeof(double);
    const quint64 matrixBytes = quint64(mmultSize) * mmultSize * sizeof(double);

    Run run(mmultRanks);
    run.recordsCalls = false;
    for (Process &process : run.processes)
        process.main().add(mpi(call(88, QStringLiteral("MPI_Init")), mpiInitUs,
                               {QStringLiteral("MPI_Init")}));
    Thread &root = run.processes[0].main();
    root.add(compute(frame("main", 102) + QLatin1Char(';') + frame("fill_matrix", 26), mmultFillUs));
    root.add(compute(frame("main", 103) + QLatin1Char(';') + frame("fill_matrix", 26), mmultFillUs));
    for (int p = 1; p < mmultRanks; ++p) {
        root.add(mpi(call(105, QStringLiteral("MPI_Send")), mmultRowsUs,
                     {QStringLiteral("MPI_Send"), p, -1, rowsBytes, 0}));
        // Rank p waits for its rows until rank 0 has sent them.
        Thread &other = run.processes[p].main();
        other.add(mpi(call(107, QStringLiteral("MPI_Recv")), root.length() - other.length(),
                      {QStringLiteral("MPI_Recv"), -1, 0, 0, rowsBytes}));
    }
    const Call broadcast {QStringLiteral("MPI_Bcast"), -1, -1, matrixBytes, matrixBytes};
    root.add(mpi(call(109, QStringLiteral("MPI_Bcast")), mmultBcastUs, broadcast));
    for (int p = 1; p < mmultRanks; ++p) {
        Thread &other = run.processes[p].main();
        other.add(mpi(call(109, QStringLiteral("MPI_Bcast")),
                      root.length() + mmultBcastLeafUs[p] - other.length(),
                      {QStringLiteral("MPI_Bcast"), -1, 0, 0, matrixBytes}));
    }
    for (int p = 0; p < mmultRanks; ++p) {
        Thread &thread = run.processes[p].main();
        const qint64 each = mmultMultiplyUs[p] / rows;
        for (int i = 0; i < rows; ++i)
            for (const Share &share : row)
                thread.add(compute(share.stack, each * share.parts / parts));
    }
    root.add(compute(frame("main", 113) + QStringLiteral(";memcpy!libc.so.6"), mmultCopyUs));
    for (int p = 1; p < mmultRanks; ++p) {
        // The transfer starts once rank 0 asks for it and rank p sends.
        Thread &other = run.processes[p].main();
        const qint64 done = qMax(root.length(), other.length()) + mmultResultUs;
        root.add(mpi(call(115, QStringLiteral("MPI_Recv")), done - root.length(),
                     {QStringLiteral("MPI_Recv"), -1, p, 0, rowsBytes}));
        other.add(mpi(call(120, QStringLiteral("MPI_Send")), done - other.length(),
                      {QStringLiteral("MPI_Send"), 0, -1, rowsBytes, 0}));
    }
    root.add(compute(frame("main", 118) + QLatin1Char(';') + frame("checksum", 35),
                     mmultChecksumUs));
    const qint64 end = root.length() + mpiFinalizeUs;
    for (Process &process : run.processes)
        process.main().padTo(end, mpi(call(128, QStringLiteral("MPI_Finalize")), 0,
                                      {QStringLiteral("MPI_Finalize")}));
    // About 13 ms apart: rank 0's sends of A take one or two of them.
    run.samples = 100;
    return run;
}

// io.c moving its default 2048 blocks of 1 MiB (io.txt: 2 GiB written in
// 0.568 s, read back in 0.334 s from the page cache), microseconds a
// block: the fill of a block's contents and its fwrite, or its fread and
// the fill and comparison of the expected block (the fill's, the read's
// and the comparison's parts timed in a scratch copy). Its resident
// memory: the program and its C library, then each of its two blocks once
// touched (io.txt: 2484 kB writing, 3580 kB reading).
constexpr qint64 ioBlocks = 2048;
constexpr quint64 ioBlockBytes = 1 << 20;
constexpr qint64 ioWriteFillUs = 106;
constexpr qint64 ioWriteUs = 171;
constexpr qint64 ioReadUs = 45;
constexpr qint64 ioReadFillUs = 99;
constexpr qint64 ioCompareUs = 19;
constexpr qint64 ioStartUs = 1000;
constexpr qint64 ioProgramBytes = 1460 << 10;

inline ExampleTimeline::Run ioRun(bool writing)
{
    using namespace ExampleTimeline;
    Run run(1);
    run.recordsCalls = false;
    run.initialMemoryBytes = ioProgramBytes;
    Thread &thread = run.processes[0].main();
    thread.add(compute(QStringLiteral("main@io.c:31;fopen!libc.so.6"), ioStartUs));
    const QString fill = QStringLiteral("main@io.c:%1;fill@io.c:19").arg(writing ? 38 : 45);
    for (qint64 number = 0; number < ioBlocks; ++number) {
        // Each block a page-by-page touch of its buffer the first time.
        const qint64 touched = number == 0 ? ioProgramBytes + qint64(ioBlockBytes) : -1;
        if (writing) {
            Phase filling = compute(fill, ioWriteFillUs);
            filling.memoryBytes = touched;
            thread.add(filling);
            Phase write = compute(QStringLiteral("main@io.c:39;fwrite!libc.so.6;"
                                                 "_IO_new_file_xsputn!libc.so.6;"
                                                 "_IO_new_file_write!libc.so.6;write!libc.so.6"),
                                  ioWriteUs);
            write.bytesWritten = ioBlockBytes;
            thread.add(write);
            continue;
        }
        Phase read = compute(QStringLiteral("main@io.c:43;fread!libc.so.6;"
                                            "_IO_file_xsgetn!libc.so.6;read!libc.so.6"),
                             ioReadUs);
        read.bytesRead = ioBlockBytes;
        read.memoryBytes = touched;
        thread.add(read);
        Phase filling = compute(fill, ioReadFillUs);
        filling.memoryBytes = number == 0 ? touched + qint64(ioBlockBytes) : -1;
        thread.add(filling);
        thread.add(compute(QStringLiteral("main@io.c:46;__memcmp_evex_movbe!libc.so.6"),
                           ioCompareUs));
    }
    thread.add(compute(QStringLiteral("main@io.c:49;printf!libc.so.6"), ioStartUs));
    // The sampler's 20 ms.
    run.samples = int(thread.length() / 20000);
    return run;
}

// interrupts.c at its default rounds: each round reads the 64 counters
// (interrupts.txt: 33 million rounds in 1.194 s), its lines' shares of the
// loop as perf found them, per mille. Its resident memory stays at
// interrupts.txt's 1460 kB. The sampler's custom metric counts the
// interrupts the node takes meanwhile: 76 in each 20 ms of such a run, by
// /proc/stat, with one 20 ms of 118.
constexpr double pollNsPerRound = 1194060.0 * 1000.0 / 33000000.0;
constexpr qint64 interruptsProgramBytes = 1460 << 10;
struct LineShare
{
    int line;
    int perMille;
};
constexpr LineShare pollLines[] = {{36, 345}, {38, 366}, {39, 120}, {35, 73}, {43, 57}, {37, 27}};
constexpr int nodeInterrupts[] = {76, 76, 76, 75, 76, 76, 76, 77, 75, 76, 76, 76, 76, 75, 76,
                                  76, 76, 76, 75, 76, 76, 76, 76, 75, 76, 77, 76, 76, 75, 76,
                                  76, 76, 76, 75, 76, 76, 76, 118, 75, 76, 76, 76, 76, 75, 79,
                                  76, 76, 76, 75, 77, 76, 76, 76, 75, 76, 76, 76, 78};

// The rounds interrupts.c runs when given none: about a second of them.
constexpr long interruptsRounds = 33000000;

inline ExampleTimeline::Run interruptsRun(long rounds)
{
    using namespace ExampleTimeline;
    Run run(1);
    run.recordsCalls = false;
    run.initialMemoryBytes = interruptsProgramBytes;
    Thread &thread = run.processes[0].main();
    const qint64 length = qint64(double(rounds) * pollNsPerRound / 1000.0);
    // A stretch of rounds, its lines in turn; no multiple of it falls on
    // the samples' 20 ms.
    const qint64 stretch = 997;
    while (thread.length() < length)
        for (const LineShare &share : pollLines)
            thread.add(compute(QStringLiteral("main@interrupts.c:20;poll@interrupts.c:%1")
                                       .arg(share.line),
                               qMin(stretch * share.perMille / 1000, length - thread.length())));
    // The sampler's 20 ms.
    run.samples = int(thread.length() / 20000);
    return run;
}

// python-profiling.py at its default 2000 rates of 5000 steps
// (python-profiling.txt: 0.345 s, of which the plain loop 0.26 s and the
// NumPy version 0.01 s, as the script prints): the interpreter's start and
// NumPy's import (the rest), the plain loop (130 us a rate: settling 100
// steps, then each step's three lines, their shares assumed), the NumPy
// version. The interpreter's own main stands at the script's line.
constexpr int pythonRates = 2000;
constexpr qint64 pythonStartUs = 75000;
constexpr qint64 pythonSettleUs = 3;
constexpr qint64 pythonStepLinesUs[] = {32, 64, 31};
constexpr qint64 pythonNumpyLineUs = 5000;

inline ExampleTimeline::Run pythonRun()
{
    using namespace ExampleTimeline;
    const auto at = [](const char *function, int line) {
        return QStringLiteral("main@././python-profiling.py:%1;%2@python-profiling.py:%1")
                .arg(line)
                .arg(QLatin1String(function));
    };
    Run run(1);
    run.recordsCalls = false;
    Thread &thread = run.processes[0].main();
    // The import runs in the interpreter, below the script's line.
    thread.add(compute(QStringLiteral("main@././python-profiling.py:12;"
                                      "PyImport_ImportModuleLevelObject!python3.11"),
                       pythonStartUs));
    for (int r = 0; r < pythonRates; ++r) {
        thread.add(compute(QStringLiteral("main@././python-profiling.py:24;"
                                          "logistic_map_python@python-profiling.py:52;"
                                          "settle@python-profiling.py:24"),
                           pythonSettleUs));
        for (int line = 0; line < 3; ++line)
            thread.add(compute(at("logistic_map_python", 54 + line), pythonStepLinesUs[line]));
    }
    thread.add(compute(at("logistic_map_numpy", 34), pythonNumpyLineUs));
    thread.add(compute(at("logistic_map_numpy", 35), pythonNumpyLineUs));
    run.samples = int(thread.length() / 20000);
    return run;
}

// A custom metric of a sampler plug-in, beside the built-in ones.
inline const QString customInterrupts = QStringLiteral("com.zorvane.metrics.custom1.interrupts");

// The interrupts the node took in each sample of interrupts.c's run.
inline MetricRow interruptsRow()
{
    return {customInterrupts, QStringLiteral("Interrupts"), QString(), [](int s, int) {
                constexpr int measured = int(sizeof nodeInterrupts / sizeof *nodeInterrupts);
                return SampleValue(qint64(nodeInterrupts[s % measured]));
            }};
}

} // namespace ExamplePrograms
