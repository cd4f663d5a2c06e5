#pragma once

// A metric row of an example's timeline, and the rows several examples
// share, read off the model of their runs.

#include "exampleprofiles/exampletimeline.h"
#include "profiler/metrics/metricids.h"
#include "profiler/samples/samplevalue.h"

#include <QString>

#include <functional>
#include <memory>

struct MetricRow
{
    QString id;
    QString name;
    QString units;
    std::function<SampleValue(int sample, int rank)> value;
    // As the catalogue defines the metric.
    QString dataType = QStringLiteral("int64");
};

namespace MetricRows {

// The resident memory of each rank.
inline MetricRow memory(const std::shared_ptr<const ExampleTimeline::Run> &run)
{
    return {METRIC_RSS, QStringLiteral("Memory usage"), QStringLiteral("B"),
            [run](int s, int r) { return SampleValue(run->memoryOfSample(s, r)); }};
}

// The seconds each rank's main thread spends in MPI calls over a sample's
// interval.
inline MetricRow mpiCallTime(const std::shared_ptr<const ExampleTimeline::Run> &run)
{
    return {METRIC_MPI_TIME_IN_CALL, QStringLiteral("Time in MPI calls"), QStringLiteral("s"),
            [run](int s, int r) { return SampleValue(run->mpiSecondsOfSample(s, r)); },
            QStringLiteral("double")};
}

// No floating point: a program whose loops move and compare integers.
inline MetricRow noFloatingPoint()
{
    return {METRIC_INSTR_FP, QStringLiteral("CPU floating-point"), QStringLiteral("%"),
            [](int, int) { return SampleValue(qint64(0)); }};
}

// The bytes a second each rank reads or writes.
inline MetricRow diskTransfer(const std::shared_ptr<const ExampleTimeline::Run> &run, bool written)
{
    return {written ? METRIC_BYTES_WRITTEN_PER_SEC : METRIC_BYTES_READ_PER_SEC,
            written ? QStringLiteral("Disk write transfer") : QStringLiteral("Disk read transfer"),
            QStringLiteral("B/s"), [run, written](int s, int r) {
                return SampleValue(qint64(run->fileRateOfSample(s, r, written) + 0.5));
            }};
}

} // namespace MetricRows
