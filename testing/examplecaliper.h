#pragma once

// The example profile whose pictures show code regions marked by Caliper
// annotations: five regions over the Fortran example's call paths, the
// metrics timeline's activity rows (the regions' among them) beside
// "instr_fp" and "rss", and one thread per rank, so that the window shows
// the main thread's call tree.

#include "profiler/metrics/metric.h"
#include "profiler/metrics/metricdefinitions.h"
#include "profiler/metrics/metricgroup.h"
#include "profiler/metrics/metricids.h"
#include "profiler/timelines/graphs/metricviewtablemodel.h"
#include "testing/exampletimeline.h"
#include "testing/profilegenerator.h"

#include <QString>
#include <QStringList>

#include <utility>

namespace ExampleCaliper {

// The regions, each a label of the footprints below.
inline QStringList regions()
{
    return {QStringLiteral("initialise"), QStringLiteral("compute"), QStringLiteral("stride"),
            QStringLiteral("exchange"), QStringLiteral("finalise")};
}

// The example of that profile gets its regions, threads and metrics.
inline void prepare(const QString &profilePath, ProfileGenerator::Options &options)
{
    if (!profilePath.endsWith(QLatin1String("/caliper/slow_caliper.lum")))
        return;
    options.samples = 12;
    // Run as its source says, on three ranks.
    options.ranks = 3;
    // Each call path with the regions open while it runs, innermost last.
    // Below the main function the compiler makes, at the program's end.
    const QString main = QStringLiteral("main@slow.f90:40;");
    options.stacks = QStringList {main + QStringLiteral("slow@slow.f90:19;init@slow.f90:49"),
                                  main + QStringLiteral("slow@slow.f90:27;stride@slow.f90:88"),
                                  main + QStringLiteral("slow@slow.f90:27;stride@slow.f90:90"),
                                  // The receives wait for the slowest stride loop.
                                  main + QStringLiteral("slow@slow.f90:30;exchange@slow.f90:68;"
                                                        "MPI_Recv"),
                                  main + QStringLiteral("slow@slow.f90:36;output@slow.f90:103")};
    options.footprints = QList<QStringList> {
            QStringList {QStringLiteral("initialise")},
            QStringList {QStringLiteral("compute"), QStringLiteral("stride")},
            QStringList {QStringLiteral("compute"), QStringLiteral("stride")},
            QStringList {QStringLiteral("compute"), QStringLiteral("exchange")},
            QStringList {QStringLiteral("finalise")}};
    options.sampleMetrics = QStringList {METRIC_INSTR_FP, METRIC_RSS};
    options.metricValues = {
            {METRIC_INSTR_FP, [](int s, int r) { return qint64(2000 + 150 * ((s * 7 + r) % 9)); }},
            {METRIC_RSS, [](int s, int r) { return qint64(40000000 + 1500000 * s + 250000 * r); }}};
    options.catalogue = [](MetricDefinitions &definitions) {
        for (const auto &[id, name] : {std::pair(METRIC_INSTR_FP, "FP instructions"),
                                       std::pair(METRIC_RSS, "Memory usage")}) {
            if (const Metric *made = definitions.getMetricById(id)) {
                Metric named = *made;
                named.setDisplayName(QString::fromLatin1(name));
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

// The model of the run of an example of this kind (null for others).
inline std::shared_ptr<const ExampleTimeline::Run> runOf(const QString &profilePath)
{
    Q_UNUSED(profilePath)
    return nullptr;
}

} // namespace ExampleCaliper
