#pragma once

// The example profiles of the pictures that compare two runs and show the
// metrics panel's presets: a second run of the slow example, compared with
// the first ("examples/slow.lum") as its baseline, and a run whose metrics
// time its NCCL operations, grouped under one preset.

#include "profiler/metrics/metric.h"
#include "profiler/metrics/metricdefinitions.h"
#include "profiler/metrics/metricgroup.h"
#include "profiler/profile/profilerdata.h"
#include "testing/exampleaffinity.h"
#include "testing/exampleslow.h"
#include "testing/exampletimeline.h"
#include "testing/profilegenerator.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>

#include <memory>

namespace ExampleComparison {

inline const QString &currentProfile()
{
    static const QString path = QStringLiteral("examples/slow2.lum");
    return path;
}

inline const QString &ncclProfile()
{
    static const QString path
            = QStringLiteral("lum/frontend/screenshots/nccl-basic-p2p-coll-mix.lum");
    return path;
}

// slow.f90 run again with more steps, as its model gives it: longer than
// the baseline, most of its time in the stride loop rather than in the
// exchange, after the set-up on line 12, the line the guide opens the
// source at, which fills the array once before MPI starts. Its three ranks
// run on two nodes, sampled every 20 ms as the first run was.
inline ProfileGenerator::Options secondSlowRun(const QString &root,
                                              const std::shared_ptr<const ExampleTimeline::Run> &run)
{
    ProfileGenerator::Options options;
    ExampleTimeline::sample(run, options);
    options.target = QDir(root).filePath(QStringLiteral("examples/slow"));
    options.entries = {{QStringLiteral("main"), BaseLUMPSVModelItem::Main}};
    // The panel's rows of the whole program's and the main thread's
    // activity, which both runs' samples give.
    options.catalogue = [](MetricDefinitions &definitions) {
        MetricGroup activity(QStringLiteral("defaultGroup"), QStringLiteral("Activity"));
        activity.addMetricId(QStringLiteral("bigglyph_core_usage"));
        activity.addMetricId(QStringLiteral("bigglyph_main_thread"));
        definitions.addGroup(activity);
    };
    return options;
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
inline ProfileGenerator::Options ncclRun(const QString &root)
{
    const QString collective = QStringLiteral("nccl_collective_op_duration");
    const QString p2p = QStringLiteral("nccl_p2p_op_duration");
    ProfileGenerator::Options options;
    options.samples = 40;
    // A short program name, which the run's summary shows beside the
    // sampling's start.
    options.target = QDir(root).filePath(QStringLiteral("nccl-mix"));
    // Below the frame where its threads start, main at the line that opens
    // it, as every C program's run.
    options.entries = {{QStringLiteral("main"), BaseLUMPSVModelItem::Main}};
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

inline bool save(const ProfilerData &profile, const QString &path)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile out(path);
    return out.open(QIODevice::WriteOnly)
        && out.write(profile.toXml(ProfilerData::WriteSavedProfile)) >= 0;
}

inline bool save(ProfileGenerator::Options options, const QString &path)
{
    ExampleAffinity::setNodeCores(path, options);
    return save(*ProfileGenerator::profile(options), path);
}

// Writes both profiles below the root; false when one could not be written.
// The current run holds enough samples that an alignment point is a line of
// the timeline, not a block.
inline bool write(const QString &root)
{
    const QString secondPath = QDir(root).filePath(currentProfile());
    const std::shared_ptr<const ExampleTimeline::Run> run = ExampleSlow::runOf(currentProfile());
    ProfileGenerator::Options options = secondSlowRun(root, run);
    ExampleAffinity::setNodeCores(secondPath, options);
    std::unique_ptr<ProfilerData> second = ProfileGenerator::profile(options);
    ExampleTimeline::addCalls(*run, *second);
    return save(*second, secondPath)
        && save(ncclRun(root), QDir(root).filePath(ncclProfile()));
}

} // namespace ExampleComparison
