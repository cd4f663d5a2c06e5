#pragma once

// The example profile whose pictures show code regions marked by Caliper
// annotations, read off a model of its program's run
// ("kivdocs/userguide/screenshot-src/caliper/slow.f90" on three ranks): each
// rank starts MPI, fills its 128 MB array once in `init` (the "initialise"
// region), then every step sums the array with the stride ("compute" and
// "stride") and passes the partial sums round the ring ("compute" and
// "exchange"), and at the end rank 0 writes the sums in `output` and every
// rank frees the array ("finalise") before MPI finishes. The metrics
// timeline shows the regions' activity row beside the floating-point share
// of the instructions and the resident memory, each with its unit, and one
// thread per rank, so that the window shows the main thread's call tree.

#include "profiler/metrics/metric.h"
#include "profiler/metrics/metricdefinitions.h"
#include "profiler/metrics/metricgroup.h"
#include "profiler/metrics/metricids.h"
#include "profiler/timelines/graphs/metricviewtablemodel.h"
#include "exampleprofiles/exampletimeline.h"
#include "exampleprofiles/examplestride.h"
#include "exampleprofiles/machinecode.h"
#include "exampleprofiles/recording.h"
#include "exampleprofiles/profilegenerator.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <memory>

namespace ExampleCaliper {

// The regions, each a label of the footprints below.
inline QStringList regions()
{
    return {QStringLiteral("initialise"), QStringLiteral("compute"), QStringLiteral("stride"),
            QStringLiteral("exchange"), QStringLiteral("finalise")};
}

// Lengths in microseconds and memory in bytes. From the recording of the
// program's run (built with its "Built with" line against the stand-in of
// the Caliper module, run with `mpirun -n 3 ./slow`): the ranks and the
// steps (a step's sends and receives: an 8 KiB message goes by rendezvous,
// so a send waits for its receive as a receive waits for its send),
// MPI_Init's and MPI_Finalize's means, each rank's quick calls, sends and
// receives, a step (what the ranks' mean run leaves beside the start and
// the end) and the largest process's peak. Assumed, timed by MPI_Wtime in
// a scratch copy of the source with the resident memory before and after
// read from /proc/self/statm (the recording times the calls only):
namespace Assumed {
// The first touch of every page of the array as init fills it.
constexpr qint64 initUs = 46000;
// A copy or sum of the 1024 partial sums.
constexpr qint64 copyUs = 1;
constexpr qint64 copiesPerStep = 6;
// Rank 0 writing its 1024 lines, and every rank freeing the array.
constexpr qint64 outputUs = 1000;
constexpr qint64 deallocateUs = 11000;
// Before MPI_Init, and once MPI has started.
constexpr qint64 startBytes = 4170000;
constexpr qint64 mpiBytes = 12000000;
} // namespace Assumed

// What the model takes of the recording: each rank sends twice a step.
struct Figures : ExampleStride::Figures
{
    // What rank 0 writes to slow.out: what it wrote beyond what every
    // other rank wrote too (the MPI library's own files and what a rank
    // prints), the least of theirs.
    quint64 outputBytes = 0;
};

inline Figures figuresOf(const ExampleRecording::Recording &recording)
{
    using namespace Assumed;
    const ExampleRecording::Command &measured = recording.run();
    const int steps = measured.ranks.isEmpty()
            ? 0
            : int(measured.ranks.last().calls.value(QStringLiteral("MPI_Send")).calls / 2);
    Figures figures;
    static_cast<ExampleStride::Figures &>(figures)
            = ExampleStride::figuresOf(measured, steps, initUs + deallocateUs, copiesPerStep * copyUs);
    quint64 leastWritten = 0;
    for (auto rank = measured.ranks.constBegin(); rank != measured.ranks.constEnd(); ++rank)
        if (rank.key() != 0 && (leastWritten == 0 || rank->writeBytes < leastWritten))
            leastWritten = rank->writeBytes;
    const quint64 rootWritten = measured.ranks.value(0).writeBytes;
    figures.outputBytes = figures.ranks > 1 && rootWritten > leastWritten ? rootWritten - leastWritten : 0;
    return figures;
}

// The stride loop's lines in the source.
constexpr ExampleStride::Lines strideLines {88, 89, 90, 92};

// The per cent of each line's instructions that are floating-point: of
// those objdump shows for the line in the program's build, as
// scripts/record-machine-code recorded them. Read once for the profile, as
// its samples ask for them many times.
using FloatingPointOfLines = QHash<int, double>;

inline FloatingPointOfLines floatingPointOfLines()
{
    FloatingPointOfLines shares;
    const QHash<int, QVector<double>> mixes
            = ExampleMachineCode::of(QStringLiteral("caliper-slow")).mixes(ExampleMachineCode::classes(), false);
    for (auto it = mixes.cbegin(); it != mixes.cend(); ++it)
        if (!it.value().isEmpty())
            shares.insert(it.key(), 100 * (it.value().at(0) + it.value().at(1)));
    return shares;
}

inline QString frame(const char *function, int line)
{
    return QStringLiteral("%1@slow.f90:%2").arg(QLatin1String(function)).arg(line);
}

// Below the main function the compiler makes, at the program's end.
inline QString stack(const QStringList &frames)
{
    return (QStringList {frame("main", 40)} + frames).join(QLatin1Char(';'));
}

inline ExampleTimeline::Phase inRegions(ExampleTimeline::Phase phase, const QStringList &labels)
{
    phase.regions = labels;
    return phase;
}

// The floating-point share of the phase's instructions, by the line it
// stands on (0 for a line without code); none in MPI, whose code is the
// library's.
inline double floatingPointOf(const FloatingPointOfLines &lines, const ExampleTimeline::Phase &phase)
{
    if (phase.call)
        return 0;
    const QString leaf = phase.stack.section(QLatin1Char(';'), -1);
    return lines.value(leaf.section(QLatin1Char(':'), -1).toInt());
}

inline ExampleTimeline::Run run(const ExampleRecording::Recording &recording)
{
    using namespace ExampleTimeline;
    using namespace Assumed;
    const Figures figures = figuresOf(recording);
    const int ranks = figures.ranks;
    const int steps = figures.steps;
    const QStringList initialise {QStringLiteral("initialise")};
    const QStringList striding {QStringLiteral("compute"), QStringLiteral("stride")};
    const QStringList exchanging {QStringLiteral("compute"), QStringLiteral("exchange")};
    const QStringList finalise {QStringLiteral("finalise")};
    const quint64 block = 1024 * sizeof(double);
    Run result(ranks);
    result.initialMemoryBytes = startBytes;
    for (int rank = 0; rank < ranks; ++rank) {
        Thread &thread = result.processes[rank].main();
        Phase start = mpi(stack({frame("slow", 14), QStringLiteral("MPI_Init")}), figures.mpiInitUs,
                          {QStringLiteral("MPI_Init")});
        start.memoryBytes = mpiBytes;
        thread.add(start);
        thread.add(mpi(stack({frame("slow", 15), QStringLiteral("MPI_Comm_rank")}), figures.rankUs.at(rank),
                       {QStringLiteral("MPI_Comm_rank")}));
        thread.add(mpi(stack({frame("slow", 16), QStringLiteral("MPI_Comm_size")}), figures.sizeUs.at(rank),
                       {QStringLiteral("MPI_Comm_size")}));
        Phase fill = inRegions(compute(stack({frame("slow", 19), frame("init", 49)}), initUs),
                               initialise);
        fill.memoryBytes = figures.filledBytes;
        thread.add(fill);
        const int next = (rank + 1) % ranks;
        const int previous = (rank + ranks - 1) % ranks;
        const Call send {QStringLiteral("MPI_Send"), next, -1, block, 0};
        const Call receive {QStringLiteral("MPI_Recv"), -1, previous, 0, block};
        const auto inExchange = [](int line) {
            return stack({frame("slow", 30), frame("exchange", line)});
        };
        const qint64 rounds = ranks - 1;
        const qint64 messages = rounds * steps;
        qint64 message = 0;
        for (int step = 0; step < steps; ++step) {
            ExampleStride::addStride(thread, figures.strideUs(rank), strideLines, [&](int line, qint64 us) {
                return inRegions(compute(stack({frame("slow", 27), frame("stride", line)}), us), striding);
            });
            thread.add(inRegions(compute(inExchange(64), copyUs), exchanging));
            thread.add(inRegions(compute(inExchange(65), copyUs), exchanging));
            for (int round = 0; round < rounds; ++round) {
                // Even ranks send first, odd ranks receive first.
                const Phase sending = inRegions(
                        mpi(inExchange(rank % 2 == 0 ? 67 : 71) + QStringLiteral(";MPI_Send"),
                            shareOf(figures.sendsUs.at(rank), messages, message), send),
                        exchanging);
                if (rank % 2 == 0)
                    thread.add(sending);
                thread.add(inRegions(
                        mpi(inExchange(69) + QStringLiteral(";MPI_Recv"),
                            shareOf(figures.receivesUs.at(rank), messages, message), receive),
                        exchanging));
                ++message;
                if (rank % 2 == 1)
                    thread.add(sending);
                thread.add(inRegions(compute(inExchange(73), copyUs), exchanging));
                thread.add(inRegions(compute(inExchange(74), copyUs), exchanging));
            }
        }
        if (rank == 0) {
            Phase writing = inRegions(compute(stack({frame("slow", 36), frame("output", 105)}), outputUs),
                                      finalise);
            writing.bytesWritten = figures.outputBytes;
            thread.add(writing);
        }
        Phase freeing = inRegions(compute(stack({frame("slow", 37)}), deallocateUs), finalise);
        freeing.memoryBytes = mpiBytes;
        thread.add(freeing);
    }
    finalizeTogether(result, figures.finalizeUs, stack({frame("slow", 39), QStringLiteral("MPI_Finalize")}));
    result.sampleEvery();
    return result;
}

// The per cent of a rank's instructions over sample s's interval that are
// floating-point, from the phases it runs then.
inline double floatingPointOfSample(const ExampleTimeline::Run &run, const FloatingPointOfLines &lines,
                                    int s, int rank)
{
    const qint64 from = run.intervalStart(s);
    const qint64 to = run.intervalEnd(s);
    if (to <= from)
        return 0;
    const ExampleTimeline::Thread &thread = run.processes.at(rank).main();
    const double weighted = thread.sumBetween(from, to, [&lines](const ExampleTimeline::Phase &phase) {
        return floatingPointOf(lines, phase) * double(phase.us);
    });
    return weighted / double(to - from);
}

// The example's regions and metrics, read off its model.
inline void addRegionsAndMetrics(ProfileGenerator::Options &options,
                                 const std::shared_ptr<const ExampleTimeline::Run> &model)
{
    // Every label set the run's phases name, so that the footprint table
    // holds them, in the order the program opens them.
    options.footprints = QList<QStringList> {
            QStringList {QStringLiteral("initialise")},
            QStringList {QStringLiteral("compute"), QStringLiteral("stride")},
            QStringList {QStringLiteral("compute"), QStringLiteral("exchange")},
            QStringList {QStringLiteral("finalise")}};
    options.sampleMetrics = QStringList {METRIC_INSTR_FP, METRIC_RSS};
    options.metricValues = {
            {METRIC_INSTR_FP,
             [model, lines = std::make_shared<const FloatingPointOfLines>(floatingPointOfLines())](int s, int r) {
                 return SampleValue(floatingPointOfSample(*model, *lines, s, r));
             }},
            {METRIC_RSS, [model](int s, int r) { return SampleValue(model->memoryOfSample(s, r)); }}};
    options.catalogue = [](MetricDefinitions &definitions) {
        struct Definition
        {
            QString id;
            const char *name;
            const char *units;
            const char *dataType;
        };
        const Definition metrics[] = {{METRIC_INSTR_FP, "FP instructions", "%", "double"},
                                      {METRIC_RSS, "Memory usage", "B", "int64"}};
        for (const Definition &definition : metrics) {
            if (const Metric *made = definitions.getMetricById(definition.id)) {
                Metric named = *made;
                named.setDisplayName(QString::fromLatin1(definition.name));
                named.setUnits(QString::fromLatin1(definition.units));
                named.setDisplayUnits(QString::fromLatin1(definition.units));
                named.setDataType(QString::fromLatin1(definition.dataType));
                definitions.addDefinition(named);
            }
        }
        MetricGroup timeline(QStringLiteral("defaultGroup"), QStringLiteral("Default"));
        for (const QString &id : {METRIC_BIGGLYPH_APPLICATION_ACTIVITY, METRIC_BIGGLYPH_MAIN_THREAD,
                                  METRIC_BIGGLYPH_REGIONS, METRIC_INSTR_FP, METRIC_RSS})
            timeline.addMetricId(id);
        definitions.addGroup(timeline);
    };
}

} // namespace ExampleCaliper
