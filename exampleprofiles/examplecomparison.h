#pragma once

// The example profiles of the pictures that compare two runs and show the
// metrics panel's presets: a second run of the slow example, compared with
// the first ("examples/slow.lum") as its baseline, and a run whose metrics
// time its NCCL operations, grouped under one preset. The program's name,
// which the run's summary shows beside the sampling's start, is short.

#include "profiler/metrics/metric.h"
#include "profiler/metrics/metricdefinitions.h"
#include "profiler/metrics/metricgroup.h"
#include "profiler/profile/profilerdata.h"
#include "exampleprofiles/examplegpu.h"
#include "exampleprofiles/exampletimeline.h"
#include "exampleprofiles/profilegenerator.h"

#include <QList>
#include <QPair>
#include <QRegularExpression>
#include <QStringList>

#include <memory>

#include <QString>

namespace ExampleComparison {

// The second run of the slow example, and the run of NCCL operations.
inline const QString currentProfile = QStringLiteral("examples/slow2.lum");
inline const QString ncclProfile = QStringLiteral("lum/frontend/screenshots/nccl-basic-p2p-coll-mix.lum");

// slow.f90 run again with more steps, as its model gives it: longer than
// the baseline, most of its time in the stride loop rather than in the
// exchange, after the set-up on line 12, the line the guide opens the
// source at, which fills the array once before MPI starts. Its three ranks
// run on two nodes, sampled every 20 ms as the first run was. The panel's
// rows are the whole program's and the main thread's activity, which both
// runs' samples give.
inline void addActivityRows(ProfileGenerator::Options &options)
{
    options.catalogue = [](MetricDefinitions &definitions) {
        MetricGroup activity(QStringLiteral("defaultGroup"), QStringLiteral("Activity"));
        activity.addMetricId(QStringLiteral("bigglyph_core_usage"));
        activity.addMetricId(QStringLiteral("bigglyph_main_thread"));
        definitions.addGroup(activity);
    };
}

// A time a NCCL operation took, in seconds as the sampler records it.
inline Metric durationMetric(const QString &id, const QString &name, const QString &colour)
{
    Metric metric(id);
    metric.setDisplayName(name);
    metric.setGraphColour(colour);
    metric.setUnits(QStringLiteral("s"));
    metric.setDisplayUnits(QStringLiteral("s"));
    metric.setDataType(QStringLiteral("double"));
    metric.setSignificantFigures(3);
    metric.setDecimalPlaces(2);
    metric.setEnabled(true);
    return metric;
}

// The NCCL program's run, modelled from its source (ExampleGpu::ncclText):
// its two ranks set up the communicator, then every step launch the
// all-reduce, launch the grouped send and receive, and wait on the stream
// until the GPU has done both, the all-reduce first. The host's stacks
// stand on the lines of those calls, found in the source; the duration
// metrics are the time each kind of operation ran on the GPU within a
// sample. The buffers' sizes and the steps are the source's. Assumed,
// there being no GPU to run it on: the GPUs' bandwidth between them, the
// time a launch of a NCCL call takes on the host, and the set-up.
namespace Nccl {
// Bytes a second each GPU moves to the other (a PCIe 4 link).
constexpr double busBytesPerSecond = 20e9;
constexpr qint64 launchUs = 10;
// MPI's start, the unique id's broadcast and ncclCommInitRank.
constexpr qint64 setUpUs = 150000;
// The sampler's 25 ms.
constexpr qint64 sampleUs = 25000;
constexpr int ranks = 2;
} // namespace Nccl

// The first line of the text, from line `after` on, that holds `needle`
// (0 when none).
inline int lineHolding(const QStringList &lines, const QString &needle, int after = 1)
{
    for (int i = qMax(1, after); i <= lines.size(); ++i)
        if (lines.at(i - 1).contains(needle))
            return i;
    return 0;
}

// The number a "#define NAME value" of the text gives, its shifts worked
// out ("(8 << 20)").
inline qint64 defined(const QStringList &lines, const QString &name)
{
    const QRegularExpression define(QStringLiteral("^#define %1 \\(?(\\d+)(?: << (\\d+))?\\)?$")
                                            .arg(QRegularExpression::escape(name)));
    for (const QString &line : lines) {
        const QRegularExpressionMatch match = define.match(line);
        if (match.hasMatch())
            return match.captured(1).toLongLong() << match.captured(2).toInt();
    }
    return 0;
}

// The NCCL program's source, by line.
inline QStringList ncclLines()
{
    return QString::fromUtf8(ExampleGpu::ncclText()).split(QLatin1Char('\n'));
}

// The line that opens the NCCL program's main.
inline int ncclMainLine(const QStringList &lines = ncclLines())
{
    return lineHolding(lines, QStringLiteral("int main("));
}

struct NcclRun
{
    ExampleTimeline::Run host {Nccl::ranks};
    // When each kind of operation runs on a rank's GPU: from, to.
    QList<QPair<qint64, qint64>> collectives;
    QList<QPair<qint64, qint64>> pointToPoint;
    // The line that opens main.
    int mainLine = 0;

    // The seconds of the operations of the intervals within sample s.
    double secondsIn(const QList<QPair<qint64, qint64>> &intervals, int s) const
    {
        const qint64 from = host.intervalStart(s);
        const qint64 to = host.intervalEnd(s);
        qint64 us = 0;
        for (const auto &[start, end] : intervals)
            us += qMax<qint64>(0, qMin(end, to) - qMax(start, from));
        return double(us) / 1e6;
    }
};

inline NcclRun ncclRun(const QString &file)
{
    using namespace ExampleTimeline;
    const QStringList lines = ncclLines();
    const auto at = [&file](const char *function, int line) {
        return QStringLiteral("%1@%2:%3").arg(QLatin1String(function), file).arg(line);
    };
    NcclRun run;
    run.mainLine = ncclMainLine(lines);
    const int reduceLine = lineHolding(lines, QStringLiteral("ncclAllReduce("));
    const int sendLine = lineHolding(lines, QStringLiteral("ncclSend("));
    const int receiveLine = lineHolding(lines, QStringLiteral("ncclRecv("));
    const int groupEndLine = lineHolding(lines, QStringLiteral("ncclGroupEnd("));
    const int initLine = lineHolding(lines, QStringLiteral("ncclCommInitRank("), run.mainLine);
    const int callsReduce = lineHolding(lines, QStringLiteral("allReduce("), run.mainLine);
    const int callsExchange = lineHolding(lines, QStringLiteral("exchange("), run.mainLine);
    const int waits = lineHolding(lines, QStringLiteral("cudaStreamSynchronize("), run.mainLine);
    const qint64 steps = defined(lines, QStringLiteral("STEPS"));
    // A ring all-reduce over two GPUs moves the whole buffer each way; the
    // swap moves its half each way.
    const auto busUs = [](qint64 floats) {
        return qint64(double(floats) * double(sizeof(float)) / Nccl::busBytesPerSecond * 1e6);
    };
    const qint64 reduceUs = busUs(defined(lines, QStringLiteral("SUMMED")));
    const qint64 swapUs = busUs(defined(lines, QStringLiteral("SWAPPED")));
    run.host.recordsCalls = false;
    for (int rank = 0; rank < Nccl::ranks; ++rank) {
        Thread &thread = run.host.processes[rank].main();
        thread.add(compute(at("main", initLine) + QStringLiteral(";ncclCommInitRank"), Nccl::setUpUs));
        for (qint64 step = 0; step < steps; ++step) {
            const qint64 start = thread.length();
            thread.add(compute(at("main", callsReduce) + QLatin1Char(';') + at("allReduce", reduceLine)
                                       + QStringLiteral(";ncclAllReduce"),
                               Nccl::launchUs));
            const QString inExchange = at("main", callsExchange) + QLatin1Char(';');
            thread.add(compute(inExchange + at("exchange", sendLine) + QStringLiteral(";ncclSend"),
                               Nccl::launchUs));
            thread.add(compute(inExchange + at("exchange", receiveLine) + QStringLiteral(";ncclRecv"),
                               Nccl::launchUs));
            thread.add(compute(inExchange + at("exchange", groupEndLine) + QStringLiteral(";ncclGroupEnd"),
                               Nccl::launchUs));
            // The GPU starts the all-reduce once it is launched and the swap
            // after it; the host waits for the swap's end.
            const qint64 reduceFrom = start + Nccl::launchUs;
            const qint64 swapFrom = qMax(reduceFrom + reduceUs, thread.length());
            const qint64 swapTo = swapFrom + swapUs;
            if (rank == 0) {
                run.collectives << qMakePair(reduceFrom, reduceFrom + reduceUs);
                run.pointToPoint << qMakePair(swapFrom, swapTo);
            }
            thread.add(compute(at("main", waits) + QStringLiteral(";cudaStreamSynchronize"),
                               swapTo - thread.length()));
        }
    }
    run.host.samples = int(qMax<qint64>(1, run.host.lengthUs() / Nccl::sampleUs));
    return run;
}

// The duration metrics of the run, and "NCCL_group", which presents them.
inline void addNcclMetrics(ProfileGenerator::Options &options, const std::shared_ptr<const NcclRun> &run)
{
    const QString collective = QStringLiteral("nccl_collective_op_duration");
    const QString p2p = QStringLiteral("nccl_p2p_op_duration");
    options.sampleMetrics << collective << p2p;
    // Both ranks' GPUs run the same operations at once.
    options.metricValues.insert(collective, [run](int sample, int) {
        return SampleValue(run->secondsIn(run->collectives, sample));
    });
    options.metricValues.insert(p2p, [run](int sample, int) {
        return SampleValue(run->secondsIn(run->pointToPoint, sample));
    });
    options.catalogue = [collective, p2p](MetricDefinitions &definitions) {
        // Named as the panel lists them; the ids stay those the samples use.
        definitions.addDefinition(durationMetric(collective, QStringLiteral("NCCL collective"),
                                                 ProfileGenerator::graphColour(0)));
        definitions.addDefinition(durationMetric(p2p, QStringLiteral("NCCL point-to-point"),
                                                 ProfileGenerator::graphColour(1)));
        MetricGroup group(QStringLiteral("NCCL_group"), QStringLiteral("NCCL"));
        group.addMetricId(collective);
        group.addMetricId(p2p);
        definitions.addGroup(group);
    };
}

} // namespace ExampleComparison
