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
#include "exampleprofiles/profilegenerator.h"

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

// Two ranks that mix collective and point-to-point NCCL calls; the two
// duration metrics rise and fall out of step, and "NCCL_group" presents
// them.
inline ProfileGenerator::Options ncclRun()
{
    const QString collective = QStringLiteral("nccl_collective_op_duration");
    const QString p2p = QStringLiteral("nccl_p2p_op_duration");
    ProfileGenerator::Options options;
    options.samples = 40;
    // Below the frame where its threads start, main at the line that opens
    // it, as every C program's run.
    const QString entry = QStringLiteral("main@nccl-basic-p2p-coll-mix.cu:31;");
    options.stacks = QStringList {
        entry + QStringLiteral("main@nccl-basic-p2p-coll-mix.cu:40;"
                               "allReduce@nccl-basic-p2p-coll-mix.cu:88;ncclAllReduce"),
        entry + QStringLiteral("main@nccl-basic-p2p-coll-mix.cu:40;"
                               "exchange@nccl-basic-p2p-coll-mix.cu:120;ncclSend"),
        entry + QStringLiteral("main@nccl-basic-p2p-coll-mix.cu:40;"
                               "exchange@nccl-basic-p2p-coll-mix.cu:124;ncclRecv")};
    options.sampleMetrics = QStringList {collective, p2p};
    // Seconds of a sample's 25 ms.
    options.metricValues.insert(collective, [](int sample, int rank) {
        return SampleValue(((sample % 8) * 1500 + rank * 200) * 1e-6);
    });
    options.metricValues.insert(p2p, [](int sample, int rank) {
        return SampleValue((((sample + 4) % 8) * 900 + rank * 100) * 1e-6);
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
    return options;
}

} // namespace ExampleComparison
