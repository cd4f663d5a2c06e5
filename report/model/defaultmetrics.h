/*
 * Gives other code names for report ids, so that it need not spell them, along with queries about
 * the implicit metrics and the paths of the installed definition files. Nothing here needs an
 * object: the constants and functions of the class are static, and the lists behind the getters
 * are kept in the source file. The ids are declared without their text, so a constant cannot serve
 * as a case label or template argument value known from this header. The C constants at the end
 * repeat some application detail ids outside the namespace.
 */
#pragma once

#include "report/model/reportdefinition.h"

#include <QList>
#include <QSet>
#include <QString>

namespace gauge {

// The template of the summary reports the profiler writes.
constexpr char DEFAULT_TEMPLATE_NAME[] = "default";

// The metrics every report holds without a definition file declaring them
// (the report's own and the application details), the ids other code names
// metrics, summary entries and subsections by, and where the report
// definition files lie in the installation.
class DefaultMetrics
{
public:
    // The one id held as a QString; the others are plain C strings.
    static const QString Version;

    // Report
    static const char *const ReportValueName;
    // Comparing such a pointer with another by == compares addresses, not text, so convert to
    // QString or QLatin1String first. The second const keeps the pointer itself from being
    // reassigned.
    static const char *const ReportValueVersionApi;
    static const char *const ReportValueVersionSoftware;
    static const char *const ReportValueDocumentDefinitions;
    static const char *const ReportMetricValuesSource;
    // Summary entry ids
    static const char *const SummaryEntryCpu;
    // Names the entry as a whole; its values have the longer ids of SummaryMpiPercent and
    // SummaryMpiAbsolute.
    static const char *const SummaryEntryMpi;
    static const char *const SummaryEntryIo;
    static const char *const SummaryEntryPython;
    // Subsection ids
    static const char *const SubsectionCpu;
    // Subsection ids are not metric ids: containsImplicitMetric returns false for them.
    static const char *const SubsectionMpi;
    static const char *const SubsectionIo;
    static const char *const SubsectionMemory;
    static const char *const SubsectionOpenmp;
    static const char *const SubsectionThreads;
    static const char *const SubsectionCuda;
    static const char *const SubsectionRocm;
    static const char *const SubsectionEnergy;
    static const char *const SubsectionPerf;
    static const char *const SubsectionThreadAffinity;
    static const char *const SubsectionNccl;
    // Application details
    static const char *const ExeName;
    static const char *const CommandLine;
    // The id behind this name ends in .plain, as do those of NumNodes, NumGpus, HostMemory,
    // GpuMemoryPerNode and Time. Using the constant avoids losing the ending.
    static const char *const NumProcesses;
    static const char *const NumNodes;
    static const char *const LogicalCoresPerNode;
    static const char *const PhysicalCoresPerNode;
    static const char *const HasAcceleratorMetricsEnabled;
    static const char *const HasCudaAcceleratorMetrics;
    static const char *const HasRocmAcceleratorMetrics;
    static const char *const NumGpus;
    // The separate CUDA and ROCm counts, memory sizes and accelerator flags are marked version 5
    // in the tables, the combined ones version 1. Code that reads older reports should be ready to
    // find just the combined values.
    static const char *const NumCudaGpus;
    static const char *const NumRocmGpus;
    static const char *const HasGpu;
    static const char *const HostMemory;
    static const char *const GpuMemoryPerNode;
    static const char *const CudaMemoryPerNode;
    static const char *const RocmMemoryPerNode;
    static const char *const OmpNumThreads;
    static const char *const IsOpenMp;
    // Marked version 6, like IsPython, while IsOpenMp is marked version 1. In an older report a
    // missing value is therefore not the same as false.
    static const char *const IsMultithreaded;
    static const char *const IsPython;
    static const char *const Hostname;
    static const char *const StartDate;
    static const char *const Time;
    static const char *const ExePath;
    static const char *const Notes;
    static const char *const InputFile;
    static const char *const HasEnergyMetricsEnabled;
    static const char *const ProfiledRanks;
    static const char *const CpuArchitecture;
    static const char *const CpuFamily;
    static const char *const HasThreadAffinityAdvisorEnabled;
    static const char *const HasNcclMetrics;
    // Overview
    static const char *const SummaryCpuPercent;
    static const char *const SummaryMpiPercent;
    static const char *const SummaryIoPercent;
    static const char *const SummaryPythonPercent;
    static const char *const SummaryCpuAbsolute;
    static const char *const SummaryMpiAbsolute;
    static const char *const SummaryIoAbsolute;
    static const char *const SummaryPythonAbsolute;
    static const char *const DominantMetricLongString;
    static const char *const DominantMetricShortString;
    static const char *const DominantMetricType;
    // Present in the internal metrics from version 3, like the heading after it and the Secondary
    // pair below. A list built for a lower version has just the long, short and type parts of each
    // bound.
    static const char *const DominantMetricSubsectionId;
    static const char *const DominantMetricSubsectionHeading;
    static const char *const SecondaryDominantMetricLongString;
    static const char *const SecondaryDominantMetricShortString;
    static const char *const SecondaryDominantMetricType;
    static const char *const SecondaryDominantMetricSubsectionId;
    static const char *const SecondaryDominantMetricSubsectionHeading;
    static const char *const OverviewAdvice;
    // From this id down to the end of the NCCL group, none is in the implicit lists, although this
    // one shares its overview. prefix with OverviewAdvice, which is.
    static const char *const SystemLoadPercent;
    static const char *const SystemLoadAvgError;
    // CPU
    static const char *const CpuSingleCorePercent;
    static const char *const CpuOpenMpPercent;
    static const char *const CpuScalarNumPercent;
    static const char *const CpuVectorNumPercent;
    static const char *const CpuMemPercent;
    static const char *const CpuWaitingAccPercent;
    static const char *const CpuShowWaitingAcc;
    static const char *const CpuSingleCoreAbsolute;
    static const char *const CpuOpenMpAbsolute;
    static const char *const CpuScalarNumAbsolute;
    static const char *const CpuVectorNumAbsolute;
    static const char *const CpuMemAbsolute;
    static const char *const CpuWaitingAccAbsolute;
    // MPI
    static const char *const MpiCollectivePercent;
    static const char *const MpiP2pPercent;
    static const char *const MpiCollectiveRate;
    static const char *const MpiP2pRate;
    static const char *const MpiRateError;
    static const char *const MpiCollectiveAbsolute;
    static const char *const MpiP2pAbsolute;
    // I/O
    static const char *const IoReadPercent;
    static const char *const IoWritePercent;
    static const char *const IoReadRate;
    static const char *const IoWriteRate;
    static const char *const IoRateError;
    static const char *const IoReadAbsolute;
    static const char *const IoWriteAbsolute;
    // OpenMP
    static const char *const OpenMpComputePercent;
    static const char *const OpenMpOverheadPercent;
    static const char *const OpenMpPhysicalCoreUtilizationPercent;
    static const char *const OpenMpComputeAbsolute;
    static const char *const OpenMpOverheadAbsolute;
    // Threads
    static const char *const ThreadsComputePercent;
    static const char *const ThreadsSyncPercent;
    static const char *const ThreadsPhysicalCoreUtilizationPercent;
    static const char *const ThreadsComputeAbsolute;
    static const char *const ThreadsSyncAbsolute;
    // Memory
    static const char *const MemMean;
    static const char *const MemPeak;
    static const char *const MemNodePeakPercent;
    static const char *const MemError;
    // CUDA
    static const char *const CudaGpusInUsePercent;
    static const char *const CudaMeanMemoryPercent;
    static const char *const CudaPeakMemoryPercent;
    static const char *const CudaError;
    // ROCm
    static const char *const RocmGpusInUsePercent;
    static const char *const RocmMeanMemoryPercent;
    static const char *const RocmPeakMemoryPercent;
    static const char *const RocmError;
    // Energy
    static const char *const EnergyTotal;
    static const char *const EnergyHasCpuPower;
    static const char *const EnergyCpuTotal;
    static const char *const EnergyAccTotal;
    static const char *const EnergyHasMetrics;
    static const char *const EnergyHasAccPower;
    static const char *const EnergyCpuPercent;
    static const char *const EnergyAccPercent;
    static const char *const EnergyOtherPercent;
    static const char *const EnergyNodeMeanPower;
    static const char *const EnergyNodePeakPower;
    static const char *const EnergyNodeMeanMpiCpuPower;
    static const char *const EnergyNodeMeanIoCpuPower;
    static const char *const EnergyNodeMeanOmpCpuPower;
    static const char *const EnergyNodeMeanOtherCpuPower;
    static const char *const EnergyMpiCpuPercent;
    static const char *const EnergyIoCpuPercent;
    static const char *const EnergyOmpCpuPercent;
    static const char *const EnergyOtherCpuPercent;
    static const char *const EnergyError;
    // Linux perf metrics (ids of profiler metrics)
    static const char *const PerfCyclesPerIns;
    static const char *const PerfFPScalarOps;
    static const char *const PerfFPVectorOps;
    static const char *const PerfMemAccesses;
    static const char *const PerfBackendStalls;
    static const char *const PerfFrontendStalls;
    // Thread affinity
    static const char *const ThreadAffinityBoundLogicalCoreString;
    static const char *const ThreadAffinityBoundLogicalCorePercent;
    static const char *const ThreadAffinityMeanComputeThreadsPerUsedLogicalCore;
    static const char *const ThreadAffinityMeanLogicalCoresPerComputeThread;
    static const char *const ThreadAffinityMeanLogicalCoresPerPhysicalCore;
    // NCCL
    static const char *const NcclCollectivePercent;
    static const char *const NcclP2pPercent;
    static const char *const NcclCollectiveRate;
    static const char *const NcclP2pRate;
    static const char *const NcclCollectiveAbsolute;
    static const char *const NcclP2pAbsolute;

    // Built once per process on first use, then copies of the kept lists.
    static QList<ReportDefinition::MetricDef> getInternalMetrics(DefaultMetricVersion::Enum version);
    // Neither this list nor the optional one depends on the version passed. To leave out newer
    // metrics, check the version stored in each MetricDef: profiled ranks has 4, the other two
    // required metrics have 1.
    static QList<ReportDefinition::MetricDef> getRequiredApplicationDetailsMetrics(DefaultMetricVersion::Enum version);
    static QList<ReportDefinition::MetricDef> getOptionalApplicationDetailsMetrics(DefaultMetricVersion::Enum version);
    // containsImplicitMetric writes V9 out instead of calling this, so a new current version has
    // to be entered in both places. Pass this value to getInternalMetrics, since the list kept
    // from its first call also answers the later ones.
    static DefaultMetricVersion::Enum getCurrentVersion() { return DefaultMetricVersion::V9; }
    // Whether the id is one of the three lists' (exact comparison).
    static bool containsImplicitMetric(const QString &id);
    // A fixed set kept by hand, not a test of the ending. The copy shares data with the kept set
    // until it is changed, so a caller may alter its own without affecting others.
    static QSet<QString> metricIdsEndingInPlain();

    // Below the resources directory of the installation.
    static QString reportDefinitionTemplateDir();
    // A subdirectory of reportDefinitionTemplateDir. The path is put together anew at each call,
    // and these functions do not themselves check that it exists.
    static QString reportDefinitionPartialsDir();
    static QString reportDefinitionFilePath();
    // The file name report-default.xml in reportDefinitionFilePath is written out separately, so
    // changing DEFAULT_TEMPLATE_NAME does not change which file that function points to.
    static QString templateName() { return QLatin1String(DEFAULT_TEMPLATE_NAME); }
};

} // namespace gauge

// The application-detail ids for programs of the C interface.
extern "C" {
// C linkage keeps the names unmangled, so a C program can link against them. The header itself
// needs a C++ compiler because of the class and the Qt includes, so a C source has to declare the
// constants it uses on its own.
extern const char *const ZORVANE_APPLICATION_DETAIL_EXE_NAME;
extern const char *const ZORVANE_APPLICATION_DETAIL_COMMAND_LINE;
extern const char *const ZORVANE_APPLICATION_DETAIL_NUM_PROCESSES;
extern const char *const ZORVANE_APPLICATION_DETAIL_NUM_NODES;
extern const char *const ZORVANE_APPLICATION_DETAIL_HOST_NAME;
extern const char *const ZORVANE_APPLICATION_DETAIL_START_DATE;
extern const char *const ZORVANE_APPLICATION_DETAIL_TIME;
extern const char *const ZORVANE_APPLICATION_DETAIL_EXE_PATH;
extern const char *const ZORVANE_APPLICATION_DETAIL_NOTES;
// Ten of the application details are offered this way. Another one needs both an extern
// declaration here and a definition with a literal in the source file, with the same text as the
// class constant.
extern const char *const ZORVANE_APPLICATION_DETAIL_PROFILED_RANKS;
}
