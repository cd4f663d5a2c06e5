#pragma once

#include "profiler/profile/profilerdata.h"
#include "report/model/advice.h"
#include "report/model/applicationdetails.h"
#include "report/model/performancedata.h"
#include "report/model/pmetric.h"

#include <QString>
#include <QUrl>

#include <optional>


namespace gauge {

// The shares of main-thread time of a converted profile, in percent.
struct YardstickSummary
{
    double computePercent = 0;
    double mpiPercent = 0;
    double ioPercent = 0;
    double pythonPercent = 0;
};

// Where a report's values came from: the profile's file, else a name made
// of the program, its processes, nodes, threads and start.
QUrl valuesSourceUrl(const ProfilerData &profile);

// "MPI Rate Metrics: %1" and the like with the metric's error; empty
// without an error.
QString metricErrorText(const QString &pattern, const QString &error);
// The process and node memory metrics' errors where their peak is missing,
// each sentence only when its metric has an error to name.
QString memoryErrorText(const PerformanceData &figures, const ProfilerData &profile);

// The sentence saying what the whole system energy was made of.
QString energyNote(PerformanceData::EnergySource source);
// The state of a power metric for the energy advice, which the page shows
// as HTML: the error is escaped.
QString energyMetricStatusText(const QString &label, const QString &error);

// The memory per GPU of one kind: {NaN, 0} without accelerators.
DoublePrecision gpuMemoryPerGpu(const ProfilerData &profile, const QString &totalMemoryId,
                                double gpusPerNode, bool accelerators);
// The report header's memory per GPU: the CUDA figure, else the ROCm one.
DoublePrecision hostGpuMemory(const DoublePrecision &cuda, const DoublePrecision &rocm);

// "This is <span class="summary_class">high</span>; check the ...", the
// word alone with a full stop where the fragment is empty.
QString summaryEntryAdvice(const Classification &classification);
// The id of the largest share; ties go to I/O, MPI, Python, then compute.
QString dominantMetric(double compute, double mpi, double io, double python);
// "cuda", "rocm" or empty: the accelerator section that also bounds the run.
QString secondaryBoundSection(const PerformanceData &figures);

// The perf section's advice, none when cycles per instruction were not
// measured; the figures pass to the advice as counts within their range.
std::optional<AdvicePair> perfAdvice(const PerformanceData &figures);

} // namespace gauge

class MultiSamplePSVModelProgress;
class MultiSamplePSVModelRootItem;
class yardstick;

namespace gauge {

class ReportDefinition;

// The conversion's steps that store into the report object.
void setApplicationDetails(yardstick &report, const PerformanceData &figures,
                           const ProfilerData &profile);
void setApplicationDetails(yardstick &report, const PerformanceData &figures,
                           const ProfilerData &profile, const ApplicationSources &sources);
void setThreadAffinityFigures(yardstick &report, const ProfilerData &profile);
void setProfilerMetricValues(yardstick &report, const ReportDefinition &definition,
                             const ProfilerData &profile);

// A new report of the definition filled from the profile; the caller owns
// it. A tree given must have the profile's cores per process; without one
// the profile's merged tree is built and released here. The second profile
// is not read. The setters' failures stay in the report as its error.
yardstick *convertToReport(const ProfilerData &profile, const ProfilerData *secondProfile,
                           const MultiSamplePSVModelRootItem *tree,
                           const ReportDefinition &definition, const QString &templateName,
                           YardstickSummary *summary);
// What a conversion on a worker would ask the GUI thread's services for
// (the tree's settings, the portal, the configuration), taken there first.
struct ConversionContext
{
    MergedTreeContext tree;
    ApplicationSources sources;

    static ConversionContext take(const ProfilerData &profile);
};

// The same for a worker, reading only the profile and the context: the
// merged tree is built here and follows the progress; a cancel through it
// ends the conversion with null. The report's cached data are prepared.
yardstick *convertToReport(const ProfilerData &profile, const ConversionContext &context,
                           const ReportDefinition &definition, const QString &templateName,
                           MultiSamplePSVModelProgress *progress);

} // namespace gauge
