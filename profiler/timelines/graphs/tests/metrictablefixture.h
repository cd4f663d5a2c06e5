#pragma once

// Profiles for the metric table tests: a small catalogue of time metrics,
// a single value and groups that share and skip ids.

#include "profiler/metrics/metricdefinitions.h"
#include "profiler/profile/profilerdata.h"
#include "profiler/timelines/graphs/metricviewtablemodel.h"
#include "profiler/timelines/profilerdataselection.h"
#include "testing/profilegenerator.h"

#include <memory>

namespace MetricTableFixture {

inline Metric timeMetric(const QString &id, const QString &name, const QString &colour = QString(),
                         const QString &type = QString())
{
    Metric metric(id);
    metric.setDisplayName(name);
    metric.setDataType(QStringLiteral("int64"));
    metric.setGraphColour(colour);
    metric.setDisplayType(type);
    return metric;
}

inline Metric singleValueMetric(const QString &id)
{
    QVariantMap map = timeMetric(id, id).toQVariantMap();
    map.insert(QStringLiteral("domain"), QStringLiteral("single_value"));
    return Metric::fromQVariantMap(map);
}

inline MetricGroup group(const QString &id, const QString &name, const QStringList &ids)
{
    MetricGroup result(id, name);
    for (const QString &metricId : ids)
        result.addMetricId(metricId);
    return result;
}

// Three time metrics "x", "y" and "z" (named "X metric" and so on), one
// single value "s", and two groups: the default group lists "x", the
// application activity, "y", an undefined id, "s", the alignment points and
// the main thread; "CPU" lists "y" again, "z" and the regions row.
inline ProfileGenerator::Options catalogueRun()
{
    ProfileGenerator::Options options;
    options.samples = 4;
    options.catalogue = [](MetricDefinitions &definitions) {
        definitions.addDefinition(timeMetric("x", "X metric", "SpecialLine5", "line"));
        definitions.addDefinition(timeMetric("y", "Y metric"));
        definitions.addDefinition(timeMetric("z", "Z metric"));
        definitions.addDefinition(singleValueMetric("s"));
        definitions.addGroup(
            group(DEFAULT_METRIC_GROUP_ID, "Main",
                  {"x", METRIC_BIGGLYPH_APPLICATION_ACTIVITY, "y", "undefined", "s",
                   METRIC_BIGGLYPH_ALIGNMENT_POINTS, METRIC_BIGGLYPH_MAIN_THREAD}));
        definitions.addGroup(group("cpu", "CPU", {"y", "z", METRIC_BIGGLYPH_REGIONS}));
    };
    return options;
}

inline std::unique_ptr<ProfilerData> catalogueProfile()
{
    return ProfileGenerator::profile(catalogueRun());
}

// A profile of the same catalogue whose run used a GPU.
inline std::unique_ptr<ProfilerData> gpuProfile()
{
    const ProfileGenerator::Options options = catalogueRun();
    return std::make_unique<ProfilerData>(
        options.samples, options.target, QDateTime(), options.ranks, options.nodes,
        QDateTime::fromSecsSinceEpoch(1700000000, Qt::UTC), 1,
        QDateTime::fromSecsSinceEpoch(1700000002, Qt::UTC), ProfilerData::SamplerRanToEnd,
        QString(), ProfilerData::SharedSampler, ProfilerData::SharedWrapper,
        ProfileGenerator::definitions(options), QStringLiteral("login1"), QSet<QString>(),
        ProfilerData::GpuProfilingDisabled, ProfilerData::CudaPcSamplingOff,
        ProfilerData::CudaMemcpyAnalysisOff, ProfilerData::CudaUsed, ProfilerData::RocmNotUsed,
        IOSummary(), ProfilerData::OmpRegionsUncertain, QSet<OmpRuntime>(), QString(),
        QHash<QString, QString>());
}

} // namespace MetricTableFixture
