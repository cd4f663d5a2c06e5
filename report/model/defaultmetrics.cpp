/*
 * Supplies the ids of metrics, summary entries and subsections, the tables of metrics a report has
 * without declaring them, and the paths of the report definition files. Literal rows pass through
 * metricsOf to become MetricDef objects; three getters build their lists on first call and return
 * copies, and containsImplicitMetric merges those lists into one lookup set. Constants and tables
 * are not linked: a row spells its id again as a literal, and the C constants at the end spell
 * some a third time. A changed id must change everywhere, or lookups by constant miss the table
 * entry.
 */
#include "defaultmetrics.h"

#include "common/utils/singleton.h"
#include "common/utils/zorvaneglobals.h"
#include "platform/kiv-util/pathstring.h"

namespace gauge {

// A QString object, where the other ids here are pointers to literals. Its constructor may run
// while the library loads, in no fixed order against other source files, so static initialisers
// elsewhere should not read it.
const QString DefaultMetrics::Version = QStringLiteral("version");

// Report
const char *const DefaultMetrics::ReportValueName = "report.name";
const char *const DefaultMetrics::ReportValueVersionApi = "report.version.api";
const char *const DefaultMetrics::ReportValueVersionSoftware = "report.version.software";
// The report. ids join the internal metrics from version 3 on; a list built for version 1 or 2
// lacks them.
const char *const DefaultMetrics::ReportValueDocumentDefinitions = "report.src.definition";
const char *const DefaultMetrics::ReportMetricValuesSource = "report.src.values";
// Summary entry ids
const char *const DefaultMetrics::SummaryEntryCpu = "overview.cpu";
const char *const DefaultMetrics::SummaryEntryMpi = "overview.mpi";
const char *const DefaultMetrics::SummaryEntryIo = "overview.io";
const char *const DefaultMetrics::SummaryEntryPython = "overview.python";
// Subsection ids
const char *const DefaultMetrics::SubsectionCpu = "cpu";
// Apart from perf, a subsection id is the first dotted part of the metric ids grouped under it
// below: mpi leads to mpi.collectivePercent, taa to taa.boundLogicalCorePercent. The perf metrics
// have full profiler ids that start with com., so a search by the prefix perf. finds none of them.
const char *const DefaultMetrics::SubsectionMpi = "mpi";
const char *const DefaultMetrics::SubsectionIo = "io";
const char *const DefaultMetrics::SubsectionMemory = "memory";
const char *const DefaultMetrics::SubsectionOpenmp = "openmp";
const char *const DefaultMetrics::SubsectionThreads = "threads";
const char *const DefaultMetrics::SubsectionCuda = "cuda";
const char *const DefaultMetrics::SubsectionRocm = "rocm";
const char *const DefaultMetrics::SubsectionEnergy = "energy";
const char *const DefaultMetrics::SubsectionPerf = "perf";
const char *const DefaultMetrics::SubsectionThreadAffinity = "taa";
const char *const DefaultMetrics::SubsectionNccl = "nccl";
// Application details
const char *const DefaultMetrics::ExeName = "applicationDetails.exeName";
const char *const DefaultMetrics::CommandLine = "applicationDetails.commandLine";
// The .plain ending belongs to the id. Matching is exact, so containsImplicitMetric finds
// applicationDetails.processes.plain but not applicationDetails.processes.
const char *const DefaultMetrics::NumProcesses = "applicationDetails.processes.plain";
const char *const DefaultMetrics::NumNodes = "applicationDetails.nodes.plain";
const char *const DefaultMetrics::LogicalCoresPerNode = "applicationDetails.logicalCoresPerNode";
const char *const DefaultMetrics::PhysicalCoresPerNode = "applicationDetails.physicalCoresPerNode";
const char *const DefaultMetrics::HasAcceleratorMetricsEnabled = "applicationDetails.hasAcceleratorMetricsEnabled";
const char *const DefaultMetrics::HasCudaAcceleratorMetrics = "applicationDetails.hasCudaAcceleratorMetrics";
const char *const DefaultMetrics::HasRocmAcceleratorMetrics = "applicationDetails.hasRocmAcceleratorMetrics";
// The table types this count as DoubleWithPrecision, unlike the integer node and process counts,
// so a fractional number of GPUs per node can be held. The CUDA and ROCm counts have the same type
// but no .plain ending.
const char *const DefaultMetrics::NumGpus = "applicationDetails.gpusPerNode.plain";
const char *const DefaultMetrics::NumCudaGpus = "applicationDetails.cudaGpusPerNode";
const char *const DefaultMetrics::NumRocmGpus = "applicationDetails.rocmGpusPerNode";
const char *const DefaultMetrics::HasGpu = "applicationDetails.hasGpu";
const char *const DefaultMetrics::HostMemory = "applicationDetails.hostMemory.plain";
const char *const DefaultMetrics::GpuMemoryPerNode = "applicationDetails.hostGpuMemory.plain";
const char *const DefaultMetrics::CudaMemoryPerNode = "applicationDetails.cudaGpuMemory";
const char *const DefaultMetrics::RocmMemoryPerNode = "applicationDetails.rocmGpuMemory";
// Typed as a string in the table, unlike the process count, so it needs a conversion before any
// arithmetic.
const char *const DefaultMetrics::OmpNumThreads = "applicationDetails.ompNumThreads";
const char *const DefaultMetrics::IsOpenMp = "applicationDetails.isOpenMp";
const char *const DefaultMetrics::IsMultithreaded = "applicationDetails.isMultithreaded";
const char *const DefaultMetrics::IsPython = "applicationDetails.isPython";
const char *const DefaultMetrics::Hostname = "applicationDetails.hostname";
const char *const DefaultMetrics::StartDate = "applicationDetails.startDate";
const char *const DefaultMetrics::Time = "applicationDetails.time.plain";
const char *const DefaultMetrics::ExePath = "applicationDetails.exePath";
const char *const DefaultMetrics::Notes = "applicationDetails.notes";
const char *const DefaultMetrics::InputFile = "applicationDetails.inputFile";
const char *const DefaultMetrics::HasEnergyMetricsEnabled = "applicationDetails.hasEnergyMetricsEnabled";
// One of the three required details, with ExeName and NumProcesses; the other application details
// are in the optional list.
const char *const DefaultMetrics::ProfiledRanks = "applicationDetails.profiledRanks";
const char *const DefaultMetrics::CpuArchitecture = "applicationDetails.cpuArch";
const char *const DefaultMetrics::CpuFamily = "applicationDetails.cpuFamily";
const char *const DefaultMetrics::HasThreadAffinityAdvisorEnabled = "applicationDetails.hasThreadAffinityAdvisorEnabled";
const char *const DefaultMetrics::HasNcclMetrics = "applicationDetails.hasNcclMetrics";
// Overview
const char *const DefaultMetrics::SummaryCpuPercent = "overview.cpu.percent";
// In this group .percent and .absolute are dotted parts of their own; the subsection metrics
// further down fuse them into the last word, as in mpi.collectivePercent. Code that builds ids
// from pieces cannot use one pattern for both.
const char *const DefaultMetrics::SummaryMpiPercent = "overview.mpi.percent";
const char *const DefaultMetrics::SummaryIoPercent = "overview.io.percent";
const char *const DefaultMetrics::SummaryPythonPercent = "overview.python.percent";
const char *const DefaultMetrics::SummaryCpuAbsolute = "overview.cpu.absolute";
const char *const DefaultMetrics::SummaryMpiAbsolute = "overview.mpi.absolute";
const char *const DefaultMetrics::SummaryIoAbsolute = "overview.io.absolute";
const char *const DefaultMetrics::SummaryPythonAbsolute = "overview.python.absolute";
const char *const DefaultMetrics::DominantMetricLongString = "overview.bound1.long";
const char *const DefaultMetrics::DominantMetricShortString = "overview.bound1.short";
const char *const DefaultMetrics::DominantMetricType = "overview.bound1.type";
// bound1 and bound2 have the same five parts. The long, short and type parts are internal metrics
// from version 1, subsectionId and subsectionHeading from version 3.
const char *const DefaultMetrics::DominantMetricSubsectionId = "overview.bound1.subsectionId";
const char *const DefaultMetrics::DominantMetricSubsectionHeading = "overview.bound1.subsectionHeading";
const char *const DefaultMetrics::SecondaryDominantMetricLongString = "overview.bound2.long";
const char *const DefaultMetrics::SecondaryDominantMetricShortString = "overview.bound2.short";
const char *const DefaultMetrics::SecondaryDominantMetricType = "overview.bound2.type";
const char *const DefaultMetrics::SecondaryDominantMetricSubsectionId = "overview.bound2.subsectionId";
const char *const DefaultMetrics::SecondaryDominantMetricSubsectionHeading = "overview.bound2.subsectionHeading";
const char *const DefaultMetrics::OverviewAdvice = "overview.advice";
const char *const DefaultMetrics::SystemLoadPercent = "overview.systemLoadPercent";
const char *const DefaultMetrics::SystemLoadAvgError = "overview.systemLoadAvgError";
// CPU
const char *const DefaultMetrics::CpuSingleCorePercent = "cpu.singleCorePercent";
const char *const DefaultMetrics::CpuOpenMpPercent = "cpu.openMpPercent";
const char *const DefaultMetrics::CpuScalarNumPercent = "cpu.scalarNumPercent";
const char *const DefaultMetrics::CpuVectorNumPercent = "cpu.vectorNumPercent";
const char *const DefaultMetrics::CpuMemPercent = "cpu.memPercent";
const char *const DefaultMetrics::CpuWaitingAccPercent = "cpu.waitingAccPercent";
// Has no Percent or Absolute form; the six quantities around it have both.
const char *const DefaultMetrics::CpuShowWaitingAcc = "cpu.showWaitingAcc";
const char *const DefaultMetrics::CpuSingleCoreAbsolute = "cpu.singleCoreAbsolute";
const char *const DefaultMetrics::CpuOpenMpAbsolute = "cpu.openMpAbsolute";
const char *const DefaultMetrics::CpuScalarNumAbsolute = "cpu.scalarNumAbsolute";
const char *const DefaultMetrics::CpuVectorNumAbsolute = "cpu.vectorNumAbsolute";
const char *const DefaultMetrics::CpuMemAbsolute = "cpu.memAbsolute";
const char *const DefaultMetrics::CpuWaitingAccAbsolute = "cpu.waitingAccAbsolute";
// MPI
const char *const DefaultMetrics::MpiCollectivePercent = "mpi.collectivePercent";
const char *const DefaultMetrics::MpiP2pPercent = "mpi.p2pPercent";
const char *const DefaultMetrics::MpiCollectiveRate = "mpi.collectiveRate";
const char *const DefaultMetrics::MpiP2pRate = "mpi.p2pRate";
// One error id serves the collective and the p2p rate. The I/O group does the same for its read
// and write rates.
const char *const DefaultMetrics::MpiRateError = "mpi.rateError";
const char *const DefaultMetrics::MpiCollectiveAbsolute = "mpi.collectiveAbsolute";
const char *const DefaultMetrics::MpiP2pAbsolute = "mpi.p2pAbsolute";
// I/O
const char *const DefaultMetrics::IoReadPercent = "io.readPercent";
const char *const DefaultMetrics::IoWritePercent = "io.writePercent";
const char *const DefaultMetrics::IoReadRate = "io.readRate";
const char *const DefaultMetrics::IoWriteRate = "io.writeRate";
const char *const DefaultMetrics::IoRateError = "io.rateError";
const char *const DefaultMetrics::IoReadAbsolute = "io.readAbsolute";
const char *const DefaultMetrics::IoWriteAbsolute = "io.writeAbsolute";
// OpenMP
const char *const DefaultMetrics::OpenMpComputePercent = "openmp.computePercent";
const char *const DefaultMetrics::OpenMpOverheadPercent = "openmp.overheadPercent";
// Has no Absolute partner, unlike compute and overhead. The Threads group repeats this layout with
// sync in the place of overhead.
const char *const DefaultMetrics::OpenMpPhysicalCoreUtilizationPercent = "openmp.physicalCoreUtilizationPercent";
const char *const DefaultMetrics::OpenMpComputeAbsolute = "openmp.computeAbsolute";
const char *const DefaultMetrics::OpenMpOverheadAbsolute = "openmp.overheadAbsolute";
// Threads
const char *const DefaultMetrics::ThreadsComputePercent = "threads.computePercent";
const char *const DefaultMetrics::ThreadsSyncPercent = "threads.syncPercent";
const char *const DefaultMetrics::ThreadsPhysicalCoreUtilizationPercent = "threads.physicalCoreUtilizationPercent";
const char *const DefaultMetrics::ThreadsComputeAbsolute = "threads.computeAbsolute";
const char *const DefaultMetrics::ThreadsSyncAbsolute = "threads.syncAbsolute";
// Memory
const char *const DefaultMetrics::MemMean = "memory.mean";
const char *const DefaultMetrics::MemPeak = "memory.peak";
const char *const DefaultMetrics::MemNodePeakPercent = "memory.nodePeakPercent";
const char *const DefaultMetrics::MemError = "memory.error";
// CUDA
const char *const DefaultMetrics::CudaGpusInUsePercent = "cuda.gpusInUsePercent";
const char *const DefaultMetrics::CudaMeanMemoryPercent = "cuda.meanMemoryPercent";
const char *const DefaultMetrics::CudaPeakMemoryPercent = "cuda.peakMemoryPercent";
const char *const DefaultMetrics::CudaError = "cuda.error";
// ROCm
const char *const DefaultMetrics::RocmGpusInUsePercent = "rocm.gpusInUsePercent";
// After the prefix, the ROCm ids equal the CUDA ones: cuda.peakMemoryPercent and
// rocm.peakMemoryPercent. Keeping the groups alike lets code switch between them by prefix.
const char *const DefaultMetrics::RocmMeanMemoryPercent = "rocm.meanMemoryPercent";
const char *const DefaultMetrics::RocmPeakMemoryPercent = "rocm.peakMemoryPercent";
const char *const DefaultMetrics::RocmError = "rocm.error";
// Energy
const char *const DefaultMetrics::EnergyTotal = "energy.total.plain";
const char *const DefaultMetrics::EnergyHasCpuPower = "energy.hasCpuPower";
// The three energy totals carry .plain and are returned by metricIdsEndingInPlain, yet they are in
// none of the implicit lists.
const char *const DefaultMetrics::EnergyCpuTotal = "energy.cpuTotal.plain";
const char *const DefaultMetrics::EnergyAccTotal = "energy.accTotal.plain";
const char *const DefaultMetrics::EnergyHasMetrics = "energy.hasMetrics";
const char *const DefaultMetrics::EnergyHasAccPower = "energy.hasAccPower";
const char *const DefaultMetrics::EnergyCpuPercent = "energy.cpuPercent";
const char *const DefaultMetrics::EnergyAccPercent = "energy.accPercent";
const char *const DefaultMetrics::EnergyOtherPercent = "energy.otherPercent";
const char *const DefaultMetrics::EnergyNodeMeanPower = "energy.nodeMeanPower";
const char *const DefaultMetrics::EnergyNodePeakPower = "energy.nodePeakPower";
const char *const DefaultMetrics::EnergyNodeMeanMpiCpuPower = "energy.nodeMeanMpiCpuPower";
const char *const DefaultMetrics::EnergyNodeMeanIoCpuPower = "energy.nodeMeanIoCpuPower";
const char *const DefaultMetrics::EnergyNodeMeanOmpCpuPower = "energy.nodeMeanOmpCpuPower";
const char *const DefaultMetrics::EnergyNodeMeanOtherCpuPower = "energy.nodeMeanOtherCpuPower";
const char *const DefaultMetrics::EnergyMpiCpuPercent = "energy.mpiCpuPercent";
const char *const DefaultMetrics::EnergyIoCpuPercent = "energy.ioCpuPercent";
const char *const DefaultMetrics::EnergyOmpCpuPercent = "energy.ompCpuPercent";
const char *const DefaultMetrics::EnergyOtherCpuPercent = "energy.otherCpuPercent";
const char *const DefaultMetrics::EnergyError = "energy.error";
// Linux perf metrics (ids of profiler metrics)
const char *const DefaultMetrics::PerfCyclesPerIns = "com.zorvane.metrics.perf.cycles_per_instruction";
// Spellings are mixed in this group, floating_point_scalar beside cpuVectorFlops, so one id cannot
// be derived from another.
const char *const DefaultMetrics::PerfFPScalarOps = "com.zorvane.metrics.perf.floating_point_scalar";
const char *const DefaultMetrics::PerfFPVectorOps = "com.zorvane.metrics.perf.cpuVectorFlops";
const char *const DefaultMetrics::PerfMemAccesses = "com.zorvane.metrics.perf.cpuMemAccesses";
const char *const DefaultMetrics::PerfBackendStalls = "com.zorvane.metrics.perf.stalled_cycles_backend_percentage";
const char *const DefaultMetrics::PerfFrontendStalls = "com.zorvane.metrics.perf.stalled_cycles_frontend_percentage";
// Thread affinity
const char *const DefaultMetrics::ThreadAffinityBoundLogicalCoreString = "taa.boundLogicalCoreString";
const char *const DefaultMetrics::ThreadAffinityBoundLogicalCorePercent = "taa.boundLogicalCorePercent";
const char *const DefaultMetrics::ThreadAffinityMeanComputeThreadsPerUsedLogicalCore = "taa.meanComputeThreadsPerUsedLogicalCore";
const char *const DefaultMetrics::ThreadAffinityMeanLogicalCoresPerComputeThread = "taa.meanLogicalCoresPerComputeThread";
const char *const DefaultMetrics::ThreadAffinityMeanLogicalCoresPerPhysicalCore = "taa.meanLogicalCoresPerPhysicalCore";
// NCCL
const char *const DefaultMetrics::NcclCollectivePercent = "nccl.collectivePercent";
const char *const DefaultMetrics::NcclP2pPercent = "nccl.p2pPercent";
// The same six quantities as in the MPI group, but without a rateError id.
const char *const DefaultMetrics::NcclCollectiveRate = "nccl.collectiveRate";
const char *const DefaultMetrics::NcclP2pRate = "nccl.p2pRate";
const char *const DefaultMetrics::NcclCollectiveAbsolute = "nccl.collectiveAbsolute";
const char *const DefaultMetrics::NcclP2pAbsolute = "nccl.p2pAbsolute";

namespace {

using MetricDef = ReportDefinition::MetricDef;

// One table line, filled by position: id, type, display name, units, version. Display name and
// units are neighbouring pointers of the same type, so swapping them still compiles. Neither may
// be null, because metricsOf reads the first character of both; absent text is an empty literal.
struct Row
{
    const char *id;
    PMetricType::value_type type;
    const char *displayName;
    const char *units;
    int version;
};

// Turns the rows into definitions one by one, keeping their order and dropping nothing, duplicates
// included. The row applicationDetails.nodes.plain, for instance, becomes a MetricDef of type
// Integer with display name Resources, units nodes and version 1.
QList<MetricDef> metricsOf(std::initializer_list<Row> rows)
{
    QList<MetricDef> list;
    for (const Row &row : rows) {
        MetricDef metric;
        // The conversion reads the bytes as Latin-1, here and for the two texts below, so table
        // text is best kept to ASCII: a letter beyond it in a UTF-8 source would turn into two or
        // more wrong characters.
        metric.id = QLatin1String(row.id);
        metric.type = row.type;
        // A dash of the tables is no text at all, not an empty one.
        if (*row.displayName)
            metric.displayName = QLatin1String(row.displayName);
        if (*row.units)
            metric.units = QLatin1String(row.units);
        // The version is stored with the metric and filters nothing here. A caller that wants just
        // the metrics of an older version has to compare this field itself.
        metric.version = DefaultMetricVersion::versionFromInt(row.version);
        list.append(metric);
    }
    return list;
}

// Short names for the type column of the tables. The unnamed namespace keeps them local to this
// source file, so names this short cannot clash with others at link time.
constexpr auto S = PMetricType::String;
constexpr auto B = PMetricType::Bool;
constexpr auto I = PMetricType::Integer;
constexpr auto P = PMetricType::DoubleWithPrecision;

// Builds a fresh list at each call; getInternalMetrics keeps the result. A version with an integer
// value below 3 gives the eight rows of the first table, 3 or more gives 17, with the nine later
// rows at the end.
QList<MetricDef> buildInternalMetrics(DefaultMetricVersion::Enum version)
{
    QList<MetricDef> list = metricsOf({
        {"overview.advice", S, "", "", 1},
        {"overview.bound1.long", S, "", "", 1},
        {"overview.bound1.short", S, "", "", 1},
        {"overview.bound1.type", S, "", "", 1},
        {"overview.bound2.long", S, "", "", 1},
        {"overview.bound2.short", S, "", "", 1},
        {"overview.bound2.type", S, "", "", 1},
        {"version", I, "Version", "", 1},
    });
    // Compares integer values, so the enumerators have to ascend with the versions for a newer one
    // to include these rows. The threshold repeats the 3 written in the rows; a row of a later
    // version needs a branch of its own.
    if (int(version) >= 3) {
        list.append(metricsOf({
            {"report.name", S, "", "", 3},
            {"report.version.api", I, "", "", 3},
            {"report.version.software", S, "", "", 3},
            {"report.src.definition", S, "", "", 3},
            {"report.src.values", S, "", "", 3},
            {"overview.bound1.subsectionId", S, "", "", 3},
            {"overview.bound1.subsectionHeading", S, "", "", 3},
            {"overview.bound2.subsectionId", S, "", "", 3},
            {"overview.bound2.subsectionHeading", S, "", "", 3},
        }));
    }
    return list;
}

} // namespace

// Returns by value. QList shares its data, so the copy is cheap, and a caller that changes its
// copy detaches it and leaves the kept list as it was. The language guards the static's
// initialisation, so concurrent first calls build the list once.
QList<MetricDef> DefaultMetrics::getInternalMetrics(DefaultMetricVersion::Enum version)
{
    // Built for the version of the first call, which is always the current one.
    static const QList<MetricDef> list = buildInternalMetrics(version);
    return list;
}

// The parameter is unnamed because the result does not depend on it: the version 4 row for
// profiled ranks is returned whichever version is asked for.
QList<MetricDef> DefaultMetrics::getRequiredApplicationDetailsMetrics(DefaultMetricVersion::Enum)
{
    static const QList<MetricDef> list = metricsOf({
        {"applicationDetails.exeName", S, "Executable", "", 1},
        {"applicationDetails.processes.plain", I, "Processes", "processes", 1},
        {"applicationDetails.profiledRanks", S, "Profiled ranks", "", 4},
    });
    return list;
}

// Ignores the version too, so rows marked 5, 6, 8 and 9 are always included. These 30 rows and the
// three required ones match the 33 application detail constants of the class; a new constant needs
// a row in one of the two lists before containsImplicitMetric knows it.
QList<MetricDef> DefaultMetrics::getOptionalApplicationDetailsMetrics(DefaultMetricVersion::Enum)
{
    static const QList<MetricDef> list = metricsOf({
        {"applicationDetails.commandLine", S, "Command", "", 1},
        {"applicationDetails.nodes.plain", I, "Resources", "nodes", 1},
        {"applicationDetails.physicalCoresPerNode", I, "Physical cores per node", "cores/node", 1},
        {"applicationDetails.logicalCoresPerNode", I, "Logical cores per node", "cores/node", 1},
        {"applicationDetails.gpusPerNode.plain", P, "GPUs", "GPUs", 1},
        {"applicationDetails.cudaGpusPerNode", P, "CUDA GPUs", "GPUs", 5},
        {"applicationDetails.rocmGpusPerNode", P, "ROCm GPUs", "GPUs", 5},
        {"applicationDetails.hostMemory.plain", P, "Memory", "B", 1},
        {"applicationDetails.hostGpuMemory.plain", P, "GPU Memory", "B", 1},
        {"applicationDetails.cudaGpuMemory", P, "CUDA GPU Memory", "B", 5},
        {"applicationDetails.rocmGpuMemory", P, "ROCm GPU Memory", "B", 5},
        {"applicationDetails.ompNumThreads", S, "Number of OMP threads", "", 1},
        {"applicationDetails.hostname", S, "Machine", "", 1},
        {"applicationDetails.cpuArch", S, "Architecture", "", 6},
        {"applicationDetails.cpuFamily", S, "CPU Family", "", 6},
        {"applicationDetails.startDate", S, "Start time", "", 1},
        {"applicationDetails.time.plain", I, "Total time", "seconds", 1},
        {"applicationDetails.exePath", S, "Full path", "", 1},
        {"applicationDetails.notes", S, "Notes", "", 1},
        {"applicationDetails.inputFile", S, "Input file", "", 1},
        {"applicationDetails.isOpenMp", B, "", "", 1},
        {"applicationDetails.isMultithreaded", B, "", "", 6},
        {"applicationDetails.isPython", B, "", "", 6},
        {"applicationDetails.hasGpu", B, "", "", 1},
        {"applicationDetails.hasAcceleratorMetricsEnabled", B, "", "", 1},
        {"applicationDetails.hasCudaAcceleratorMetrics", B, "", "", 5},
        {"applicationDetails.hasRocmAcceleratorMetrics", B, "", "", 5},
        {"applicationDetails.hasEnergyMetricsEnabled", B, "", "", 1},
        {"applicationDetails.hasThreadAffinityAdvisorEnabled", B, "", "", 8},
        {"applicationDetails.hasNcclMetrics", B, "", "", 9},
    });
    return list;
}

// Later calls cost one hash lookup. Sharing a prefix is not enough: overview.bound1.long gives
// true, overview.cpu.percent gives false, since it has no row in the tables.
bool DefaultMetrics::containsImplicitMetric(const QString &id)
{
    // The lambda runs at the first call only, and that call also fills the kept lists of the three
    // getters if nobody has asked for them yet.
    static const QSet<QString> ids = [] {
        QSet<QString> set;
        // The braced list holds three QList copies that live until the loop ends, so the reference
        // stays valid in the body.
        for (const auto &list : {getInternalMetrics(DefaultMetricVersion::V9),
                                 getRequiredApplicationDetailsMetrics(DefaultMetricVersion::V9),
                                 getOptionalApplicationDetailsMetrics(DefaultMetricVersion::V9)}) {
            // A set holds an id once, so one entered in two tables would not disturb the lookup.
            for (const MetricDef &metric : list)
                set.insert(metric.id);
        }
        return set;
    }();
    return ids.contains(id);
}

// Built from the class constants, so a changed id text reaches this set by itself. Membership is
// kept by hand: no code looks at the ending, and a new id has to be added here.
QSet<QString> DefaultMetrics::metricIdsEndingInPlain()
{
    static const QSet<QString> ids{
        QLatin1String(NumProcesses), QLatin1String(NumNodes), QLatin1String(NumGpus),
        QLatin1String(HostMemory), QLatin1String(GpuMemoryPerNode), QLatin1String(Time),
        QLatin1String(EnergyTotal), QLatin1String(EnergyCpuTotal), QLatin1String(EnergyAccTotal),
        QLatin1String(ProfiledRanks)};
    return ids;
}

namespace {

// Common step of the three path functions below. The resources directory is asked for at each call
// and not cached, so the globals singleton must be able to give it by the time a path is wanted.
QString belowResources(const QString &relative)
{
    return PathString::filePath(Singleton<ZorvaneGlobals>::instance()->resourcesPath(), relative);
}

} // namespace

QString DefaultMetrics::reportDefinitionTemplateDir()
{
    // The relative part ends in a slash here but not in reportDefinitionPartialsDir, so callers do
    // better to join file names with a path helper than by plain concatenation.
    return belowResources(QStringLiteral("yardsticks/templates/"));
}

QString DefaultMetrics::reportDefinitionPartialsDir()
{
    // Lies inside the template directory, so a recursive scan of the templates meets the partial
    // reports as well.
    return belowResources(QStringLiteral("yardsticks/templates/partial-reports"));
}

QString DefaultMetrics::reportDefinitionFilePath()
{
    // The relative part comes to yardsticks/templates/report-default.xml. It spells the directory
    // again, so moving the templates means changing all three functions.
    return belowResources(QStringLiteral("yardsticks/templates/") + QLatin1String("report-default.xml"));
}

} // namespace gauge

// Literals, not the class's constants: a C program may read them before
// any C++ initialisation of this library has run.
extern "C" {
// A const at namespace level has internal linkage unless an earlier declaration says extern. The
// extern declarations in the header included at the top are what makes these symbols visible to
// other programs; a constant added here without one there would stay private to this source file.
const char *const ZORVANE_APPLICATION_DETAIL_EXE_NAME = "applicationDetails.exeName";
const char *const ZORVANE_APPLICATION_DETAIL_COMMAND_LINE = "applicationDetails.commandLine";
// Has to equal NumProcesses letter for letter, .plain included, though the C name gives no hint of
// the ending. The same goes for the node count and the time below.
const char *const ZORVANE_APPLICATION_DETAIL_NUM_PROCESSES = "applicationDetails.processes.plain";
const char *const ZORVANE_APPLICATION_DETAIL_NUM_NODES = "applicationDetails.nodes.plain";
const char *const ZORVANE_APPLICATION_DETAIL_HOST_NAME = "applicationDetails.hostname";
const char *const ZORVANE_APPLICATION_DETAIL_START_DATE = "applicationDetails.startDate";
const char *const ZORVANE_APPLICATION_DETAIL_TIME = "applicationDetails.time.plain";
const char *const ZORVANE_APPLICATION_DETAIL_EXE_PATH = "applicationDetails.exePath";
const char *const ZORVANE_APPLICATION_DETAIL_NOTES = "applicationDetails.notes";
const char *const ZORVANE_APPLICATION_DETAIL_PROFILED_RANKS = "applicationDetails.profiledRanks";
}
