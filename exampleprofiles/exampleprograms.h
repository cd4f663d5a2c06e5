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
#include "exampleprofiles/machinecode.h"
#include "exampleprofiles/metricrow.h"
#include "exampleprofiles/recording.h"

#include <QString>
#include <QStringList>
#include <QVector>

#include <cmath>
#include <functional>
#include <memory>

namespace ExamplePrograms {

// The figures of a rank of a recorded run, in the models' microseconds.
struct RankFigures
{
    const ExampleRecording::Process &rank;
    qint64 took(const char *function) const
    {
        return ExampleRecording::microseconds(rank.calls.value(QLatin1String(function)).seconds);
    }
    qint64 calls(const char *function) const
    {
        return qint64(rank.calls.value(QLatin1String(function)).calls);
    }
    qint64 wall() const { return ExampleRecording::microseconds(rank.wallSeconds); }
};

// MPI_Init, and the calls that return at once, of a rank of a C program,
// at the lines of main that call them.
inline void startMpi(ExampleTimeline::Thread &thread, const RankFigures &figures, const QString &at,
                     int initLine)
{
    using namespace ExampleTimeline;
    thread.add(mpi(at.arg(initLine) + QStringLiteral(";MPI_Init"), figures.took("MPI_Init"),
                   {QStringLiteral("MPI_Init")}));
    thread.add(mpi(at.arg(initLine + 1) + QStringLiteral(";MPI_Comm_rank"), qMax<qint64>(1, figures.took("MPI_Comm_rank")),
                   {QStringLiteral("MPI_Comm_rank")}));
    thread.add(mpi(at.arg(initLine + 2) + QStringLiteral(";MPI_Comm_size"), qMax<qint64>(1, figures.took("MPI_Comm_size")),
                   {QStringLiteral("MPI_Comm_size")}));
}

// wave.c's run, as its "Run with" line makes it (4 ranks): every step a
// rank trades its end points with the rank on its left (MPI_Sendrecv) and
// then with the one on its right (MPI_Recv, MPI_Send of one double), and
// moves its part of the string on. From the recording: each rank's calls,
// shared out over its steps (the steps its calls give), and its update of
// a step, what its run leaves of them. Assumed: the start, its arrays
// filled, 5 ms (timed by MPI_Wtime in a scratch copy: the recording times
// the calls, not the lines between them).
constexpr qint64 waveSetupUs = 5000;

inline ExampleTimeline::Run waveRun(const ExampleRecording::Recording &recording)
{
    using namespace ExampleTimeline;
    const ExampleRecording::Command &measured = recording.run();
    const int ranks = int(measured.ranks.size());
    const QString main = QStringLiteral("main@wave.c:%1");
    const QString inCompute = main.arg(40) + QStringLiteral(";compute@wave.c:%1");
    Run run(ranks);
    run.recordsCalls = false;
    const quint64 point = sizeof(double);
    for (int rank = 0; rank < ranks; ++rank) {
        Thread &thread = run.processes[rank].main();
        const RankFigures figures {measured.ranks[rank]};
        const int left = rank - 1;
        const int right = rank + 1 < ranks ? rank + 1 : -1;
        const qint64 steps = qMax(figures.calls("MPI_Sendrecv"), figures.calls("MPI_Recv"));
        const qint64 sendrecvUs = figures.took("MPI_Sendrecv");
        const qint64 recvUs = figures.took("MPI_Recv");
        const qint64 sendUs = figures.took("MPI_Send");
        const qint64 updatesUs = figures.wall() - figures.took("MPI_Init") - figures.took("MPI_Comm_rank")
                - figures.took("MPI_Comm_size") - figures.took("MPI_Finalize") - waveSetupUs
                - sendrecvUs - recvUs - sendUs;
        startMpi(thread, figures, main, 23);
        thread.add(compute(main.arg(34), waveSetupUs));
        for (qint64 s = 0; s < steps; ++s) {
            if (left >= 0)
                thread.add(mpi(inCompute.arg(71) + QStringLiteral(";MPI_Sendrecv"),
                               shareOf(sendrecvUs, steps, s),
                               {QStringLiteral("MPI_Sendrecv"), left, left, point, point}));
            if (right >= 0) {
                thread.add(mpi(inCompute.arg(76) + QStringLiteral(";MPI_Recv"), shareOf(recvUs, steps, s),
                               {QStringLiteral("MPI_Recv"), -1, right, 0, point}));
                thread.add(mpi(inCompute.arg(77) + QStringLiteral(";MPI_Send"), shareOf(sendUs, steps, s),
                               {QStringLiteral("MPI_Send"), right, -1, point, 0}));
            }
            thread.add(compute(inCompute.arg(81), qMax<qint64>(0, shareOf(updatesUs, steps, s))));
        }
        thread.add(mpi(main.arg(52) + QStringLiteral(";MPI_Finalize"), figures.took("MPI_Finalize"),
                       {QStringLiteral("MPI_Finalize")}));
    }
    // About 4 ms apart, which no step's length divides.
    run.samples = 100;
    return run;
}

// mmult.c on 4 ranks at its default size, 2048: rank 0 fills A and B (the
// others' MPI_Recv waits for it), sends each other rank its 512 rows of A,
// and broadcasts B; every rank multiplies its rows; rank 0 copies its rows
// into C, receives the others' in rank order and sums C. From the
// recording, a run of the build the profile is of: each rank's calls as
// they took (rank 0's sends and receives shared out over them), and what
// its run leaves beside them, its multiplication (and rank 0's other
// work). Rank 0's fills are what the others' waits for their rows leave
// beside its sends: the last of those waits ends with its last send. Its
// checksum is how much longer the last rank it receives from waited in
// MPI_Finalize than it did: that rank's send ended with its receive.
// Assumed: rank 0's copy of its rows into C, 2 ms (timed by MPI_Wtime in
// a scratch copy: the recording times the calls only, and the other
// ranks' waits for it hold how much later rank 0 finished multiplying
// too).
constexpr int mmultSize = 2048;
constexpr qint64 mmultCopyUs = 2000;
// About 13 ms between samples, however long the build's run: rank 0's
// sends of A take one or two of them.
constexpr qint64 mmultSampleUs = 13000;

// The recording of mmult.c's machine code, of the build before the
// kernel's optimisation (its "Built with" line) or of the optimised one
// (its "Optimised build" line, which sums four rows of C at a time).
inline QString mmultMachineCode(bool optimised)
{
    return optimised ? QStringLiteral("mmult-optimised") : QStringLiteral("mmult");
}

// Rank 0's work beside its calls, as mmult.c's recorded run splits it.
struct MmultRootWork
{
    qint64 fillUs = 0; // each of its two fills
    qint64 multiplyUs = 0;
    qint64 checksumUs = 0;
};

// What a rank of mmult.c's run did beside its calls.
inline qint64 mmultBesideCallsUs(const RankFigures &figures)
{
    return figures.wall() - figures.took("MPI_Init") - figures.took("MPI_Comm_rank")
            - figures.took("MPI_Comm_size") - figures.took("MPI_Send") - figures.took("MPI_Recv")
            - figures.took("MPI_Bcast") - figures.took("MPI_Finalize");
}

inline MmultRootWork mmultRootWork(const ExampleRecording::Command &measured)
{
    MmultRootWork work;
    if (!measured.ranks.contains(0))
        return work;
    const RankFigures root {*measured.ranks.constFind(0)};
    // The last rank rank 0 receives from, and when the last of the others'
    // waits for their rows ended (every rank starts together, as the model
    // lays them out).
    const ExampleRecording::Process *last = nullptr;
    qint64 lastReceived = 0;
    for (auto it = measured.ranks.constBegin(); it != measured.ranks.constEnd(); ++it) {
        if (it.key() == 0)
            continue;
        const RankFigures rank {*it};
        lastReceived = qMax(lastReceived, rank.took("MPI_Init") + rank.took("MPI_Recv"));
        last = &*it;
    }
    if (last) {
        work.fillUs = qMax<qint64>(0, lastReceived - root.took("MPI_Init") - root.took("MPI_Send")) / 2;
        work.checksumUs = qMax<qint64>(
                0, RankFigures {*last}.took("MPI_Finalize") - root.took("MPI_Finalize"));
    }
    work.multiplyUs = qMax<qint64>(
            0, mmultBesideCallsUs(root) - 2 * work.fillUs - mmultCopyUs - work.checksumUs);
    return work;
}

// mmult.c's run, as the profile of the build before the loop's
// optimisation or of the optimised one records it: the optimised build
// was made from the root and its frames name their libraries. Within a
// row of C, the lines of the multiplication share the row's time as perf
// found each build's samples on them in `code`, the build's recording of
// its machine code (their memset and memcpy, in the C library, are left
// out: perf's samples there do not say which line called them).
inline ExampleTimeline::Run mmultRun(const ExampleRecording::Recording &recording, bool optimised,
                                     const ExampleMachineCode::Recording &code)
{
    using namespace ExampleTimeline;
    const ExampleRecording::Command &measured = recording.run();
    const int ranks = int(measured.ranks.size());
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
        qint64 parts;
    };
    QList<Share> row;
    qint64 parts = 0;
    for (const auto &[line, samples] : code.samplesOf(QStringLiteral("mmult"))) {
        row << Share {multiply + frame("mmult", line), samples};
        parts += samples;
    }
    const int rows = mmultSize / qMax(1, ranks);
    const quint64 rowsBytes = quint64(rows) * mmultSize * sizeof(double);
    const quint64 matrixBytes = quint64(mmultSize) * mmultSize * sizeof(double);

    Run run(ranks);
    run.recordsCalls = false;
    for (int p = 0; p < ranks; ++p) {
        Thread &thread = run.processes[p].main();
        const RankFigures figures {measured.ranks[p]};
        const bool root = p == 0;
        const qint64 sends = figures.calls("MPI_Send");
        const qint64 receives = figures.calls("MPI_Recv");
        const MmultRootWork rootWork = root ? mmultRootWork(measured) : MmultRootWork {};
        const qint64 multiplyUs = root ? rootWork.multiplyUs : mmultBesideCallsUs(figures);
        thread.add(mpi(call(88, QStringLiteral("MPI_Init")), figures.took("MPI_Init"),
                       {QStringLiteral("MPI_Init")}));
        thread.add(mpi(call(89, QStringLiteral("MPI_Comm_rank")), qMax<qint64>(1, figures.took("MPI_Comm_rank")),
                       {QStringLiteral("MPI_Comm_rank")}));
        thread.add(mpi(call(90, QStringLiteral("MPI_Comm_size")), qMax<qint64>(1, figures.took("MPI_Comm_size")),
                       {QStringLiteral("MPI_Comm_size")}));
        if (root) {
            thread.add(compute(frame("main", 102) + QLatin1Char(';') + frame("fill_matrix", 26), rootWork.fillUs));
            thread.add(compute(frame("main", 103) + QLatin1Char(';') + frame("fill_matrix", 26), rootWork.fillUs));
            for (int other = 1; other < ranks; ++other)
                thread.add(mpi(call(105, QStringLiteral("MPI_Send")),
                               shareOf(figures.took("MPI_Send"), sends, other - 1),
                               {QStringLiteral("MPI_Send"), other, -1, rowsBytes, 0}));
        } else {
            // Rank p waits for its rows until rank 0 has sent them.
            thread.add(mpi(call(107, QStringLiteral("MPI_Recv")), figures.took("MPI_Recv"),
                           {QStringLiteral("MPI_Recv"), -1, 0, 0, rowsBytes}));
        }
        thread.add(mpi(call(109, QStringLiteral("MPI_Bcast")), figures.took("MPI_Bcast"),
                       {QStringLiteral("MPI_Bcast"), -1, root ? -1 : 0, root ? matrixBytes : 0,
                        root ? 0 : matrixBytes}));
        for (int i = 0; i < rows; ++i) {
            // The row's time over its lines in their shares, laid out from
            // a point that moves on with each row, so that samples that
            // fall on the same point of every row find each line in its
            // share of them whatever their interval.
            const qint64 rowUs = qMax<qint64>(0, shareOf(multiplyUs, rows, i));
            QVector<qint64> bounds {0};
            qint64 summed = 0;
            for (const Share &share : row) {
                summed += share.parts;
                bounds << rowUs * summed / qMax<qint64>(1, parts);
            }
            const qint64 offset = qint64(std::fmod(double(i) * 0.6180339887498949, 1.0) * double(rowUs));
            for (const auto &[from, to] : {qMakePair(offset, rowUs), qMakePair(qint64(0), offset)})
                for (int l = 0; l < row.size(); ++l) {
                    const qint64 start = qMax(from, bounds.at(l));
                    const qint64 end = qMin(to, bounds.at(l + 1));
                    if (end > start)
                        thread.add(compute(row.at(l).stack, end - start));
                }
        }
        if (root) {
            thread.add(compute(frame("main", 113) + QStringLiteral(";memcpy!libc.so.6"), mmultCopyUs));
            for (int other = 1; other < ranks; ++other)
                thread.add(mpi(call(115, QStringLiteral("MPI_Recv")),
                               shareOf(figures.took("MPI_Recv"), receives, other - 1),
                               {QStringLiteral("MPI_Recv"), -1, other, 0, rowsBytes}));
            thread.add(compute(frame("main", 118) + QLatin1Char(';') + frame("checksum", 35),
                               rootWork.checksumUs));
        } else {
            thread.add(mpi(call(120, QStringLiteral("MPI_Send")), figures.took("MPI_Send"),
                           {QStringLiteral("MPI_Send"), 0, -1, rowsBytes, 0}));
        }
        thread.add(mpi(call(128, QStringLiteral("MPI_Finalize")), figures.took("MPI_Finalize"),
                       {QStringLiteral("MPI_Finalize")}));
    }
    run.sampleEvery(mmultSampleUs);
    return run;
}

// The first number a command printed on the line that has the text
// ("2048 blocks written" gives 2048), or 0.
inline qint64 printed(const ExampleRecording::Command &command, const QString &text)
{
    for (const QString &line : command.printed(false))
        if (line.contains(text))
            for (const QString &word : line.split(QLatin1Char(' '), Qt::SkipEmptyParts))
                if (const qint64 number = word.toLongLong())
                    return number;
    return 0;
}

// The process's run of a command, in microseconds (0 without one).
inline qint64 processUs(const ExampleRecording::Command &command)
{
    return command.process ? ExampleRecording::microseconds(command.process->wallSeconds) : 0;
}

// io.c moving its blocks of 1 MiB (its default 2048): the fill of a
// block's contents and its fwrite, or its fread and the fill and
// comparison of the expected block. From the recording: the blocks (as
// each command printed them) and the time each command's blocks took, its
// process's run less its start and end. Assumed (timed by clock_gettime in
// a scratch copy: the recording times the whole process only): the opening
// and the closing print, a millisecond each, how a block's time splits
// into its parts, and the resident memory, the program and its C library
// (1460 kB) and then each of its two blocks once touched.
namespace Io {
constexpr quint64 blockBytes = 1 << 20;
// The parts of a block, as shares of its time.
constexpr qint64 writeFill = 106, write = 171;
constexpr qint64 read = 45, readFill = 99, compare = 19;
constexpr qint64 endsUs = 1000;
constexpr qint64 programBytes = 1460 << 10;
} // namespace Io

// The run of the writing command, or of the reading one (the recording's
// first and second).
inline ExampleTimeline::Run ioRun(const ExampleRecording::Recording &recording, bool writing)
{
    using namespace ExampleTimeline;
    const ExampleRecording::Command &measured = recording.commands.value(writing ? 0 : 1);
    const qint64 blocks = printed(measured, writing ? QStringLiteral("written") : QStringLiteral("read"));
    const qint64 blocksUs = processUs(measured) - 2 * Io::endsUs;
    Run run(1);
    run.recordsCalls = false;
    run.initialMemoryBytes = Io::programBytes;
    Thread &thread = run.processes[0].main();
    thread.add(compute(QStringLiteral("main@io.c:31;fopen!libc.so.6"), Io::endsUs));
    const QString fill = QStringLiteral("main@io.c:%1;fill@io.c:19").arg(writing ? 38 : 45);
    const qint64 parts = writing ? Io::writeFill + Io::write : Io::read + Io::readFill + Io::compare;
    for (qint64 number = 0; number < blocks; ++number) {
        const qint64 blockUs = shareOf(blocksUs, blocks, number);
        const auto part = [blockUs, parts](qint64 share) { return blockUs * share / parts; };
        // Each block a page-by-page touch of its buffer the first time.
        const qint64 touched = number == 0 ? Io::programBytes + qint64(Io::blockBytes) : -1;
        if (writing) {
            Phase filling = compute(fill, part(Io::writeFill));
            filling.memoryBytes = touched;
            thread.add(filling);
            Phase write = compute(QStringLiteral("main@io.c:39;fwrite!libc.so.6;"
                                                 "_IO_new_file_xsputn!libc.so.6;"
                                                 "_IO_new_file_write!libc.so.6;write!libc.so.6"),
                                  blockUs - part(Io::writeFill));
            write.bytesWritten = Io::blockBytes;
            thread.add(write);
            continue;
        }
        Phase read = compute(QStringLiteral("main@io.c:43;fread!libc.so.6;"
                                            "_IO_file_xsgetn!libc.so.6;read!libc.so.6"),
                             part(Io::read));
        read.bytesRead = Io::blockBytes;
        read.memoryBytes = touched;
        thread.add(read);
        Phase filling = compute(fill, part(Io::readFill));
        filling.memoryBytes = number == 0 ? touched + qint64(Io::blockBytes) : -1;
        thread.add(filling);
        thread.add(compute(QStringLiteral("main@io.c:46;__memcmp_evex_movbe!libc.so.6"),
                           blockUs - part(Io::read) - part(Io::readFill)));
    }
    thread.add(compute(QStringLiteral("main@io.c:49;printf!libc.so.6"), Io::endsUs));
    // The sampler's 20 ms.
    run.samples = int(thread.length() / 20000);
    return run;
}

// interrupts.c at its default rounds: each round reads the 64 counters.
// From the recording: the rounds (as the program printed them) and their
// pace, its process's run over them. Assumed: the lines' shares of the
// loop, per mille, as perf found them (the recording times the process
// only), its resident memory, 1460 kB, and the interrupts the node takes
// meanwhile, which the sampler's custom metric counts: 76 in each 20 ms of
// such a run, by /proc/stat, with one 20 ms of 118.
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

// The nanoseconds a round takes, by the recording: its process's run over
// the rounds it printed ("N changes seen in R rounds").
inline double pollNsPerRound(const ExampleRecording::Recording &recording)
{
    const ExampleRecording::Command &measured = recording.run();
    qint64 rounds = 0;
    for (const QString &line : measured.printed(false))
        if (line.endsWith(QLatin1String(" rounds")))
            rounds = line.section(QLatin1Char(' '), -2, -2).toLongLong();
    return rounds > 0 ? double(processUs(measured)) * 1000.0 / double(rounds) : 0;
}

// A run of that many rounds (the recording's own when none).
inline ExampleTimeline::Run interruptsRun(const ExampleRecording::Recording &recording, long rounds = 0)
{
    using namespace ExampleTimeline;
    Run run(1);
    run.recordsCalls = false;
    run.initialMemoryBytes = interruptsProgramBytes;
    Thread &thread = run.processes[0].main();
    const qint64 length = rounds > 0 ? qint64(double(rounds) * pollNsPerRound(recording) / 1000.0)
                                     : processUs(recording.run());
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

// python-profiling.py at its default rates: the interpreter's start and
// NumPy's import, the plain loop (each rate settling, then each step's
// three lines), the NumPy version. From the recording: the rates' loop and
// the NumPy version, as long as the script printed them, and the start,
// what the process's run leaves of them. Assumed: the rates (the script's
// default, 2000) and how a rate's time splits into its lines (their
// shares, as the sampler found them in a run of the plain loop alone). The
// interpreter's own main stands at the script's line.
constexpr int pythonRates = 2000;
constexpr qint64 pythonSettle = 3;
constexpr qint64 pythonStepLines[] = {32, 64, 31};

// The seconds the script printed for that version of its loop.
inline qint64 pythonLoopUs(const ExampleRecording::Command &command, const QString &version)
{
    for (const QString &line : command.printed(false))
        if (line.trimmed().startsWith(version + QLatin1Char(':')))
            return ExampleRecording::microseconds(line.section(QLatin1Char(':'), 1).trimmed().section(QLatin1Char(' '), 0, 0).toDouble());
    return 0;
}

inline ExampleTimeline::Run pythonRun(const ExampleRecording::Recording &recording)
{
    using namespace ExampleTimeline;
    const ExampleRecording::Command &measured = recording.run();
    const qint64 plainUs = pythonLoopUs(measured, QStringLiteral("python"));
    const qint64 numpyUs = pythonLoopUs(measured, QStringLiteral("numpy"));
    const qint64 startUs = processUs(measured) - plainUs - numpyUs;
    // The script's main calls run, which times each version through
    // timed: run's line is that version's call of timed.
    const auto at = [](const char *function, int line) {
        const int timedAt = QLatin1String(function) == QLatin1String("logistic_map_python") ? 69 : 71;
        return QStringLiteral("main@././python-profiling.py:85;run@python-profiling.py:%1;"
                              "timed@python-profiling.py:63;%2@python-profiling.py:%3")
                .arg(timedAt)
                .arg(QLatin1String(function))
                .arg(line);
    };
    Run run(1);
    run.recordsCalls = false;
    Thread &thread = run.processes[0].main();
    // The import runs in the interpreter, below the script's line.
    thread.add(compute(QStringLiteral("main@././python-profiling.py:12;"
                                      "PyImport_ImportModuleLevelObject!python3.11"),
                       startUs));
    const qint64 parts = pythonSettle + pythonStepLines[0] + pythonStepLines[1] + pythonStepLines[2];
    for (int r = 0; r < pythonRates; ++r) {
        const qint64 rateUs = shareOf(plainUs, pythonRates, r);
        // The settling, then the step's lines.
        const QVector<qint64> us = splitOf(rateUs, 4, [rateUs, parts](int k) {
            return rateUs * (k == 0 ? pythonSettle : pythonStepLines[k - 1]) / parts;
        });
        thread.add(compute(at("logistic_map_python", 52) + QStringLiteral(";settle@python-profiling.py:24"),
                           us.at(0)));
        for (int line = 0; line < 3; ++line)
            thread.add(compute(at("logistic_map_python", 54 + line), us.at(line + 1)));
    }
    thread.add(compute(at("logistic_map_numpy", 34), numpyUs / 2));
    thread.add(compute(at("logistic_map_numpy", 35), numpyUs - numpyUs / 2));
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
