#pragma once

#include "report/model/pmetric.h"

#include <QString>

#include <limits>

class MultiSamplePSVModelProgress;
class MultiSamplePSVModelRootItem;
struct MergedTreeContext;
class ProfilerData;

namespace gauge {

// The summary figures of one profile: how its time divides into compute,
// MPI, I/O and Python, the kinds of each with their transfer rates, memory,
// load, OpenMP and thread use, accelerators, energy, NCCL and Linux perf.
// NaN is a figure that could not be computed; percents are 0 to 100, shares
// 0 to 1, times in seconds, rates in bytes per second, energies in joules.
// A record that is not valid holds its initial values only.
struct PerformanceData
{
    enum EnergySource {
        NoEnergy = 0,
        SystemMeter = 1,
        CpuAndAccelerators = 2,
        CpuOnly = 3,
        AcceleratorsOnly = 4,
    };

    static constexpr double nan = std::numeric_limits<double>::quiet_NaN();

    bool hasAccPackMetrics() const { return hasNvidiaGpus || hasRocmGpus; }

    bool valid = false;
    double logicalCoresPerNode = nan;
    double physicalCoresPerNode = nan;
    // 0 for runs of 2^31 ms or more; runtimeMs64 holds every run's time.
    qint32 runtimeMs = 0;
    double mpiPercent = nan;
    double ioPercent = nan;
    double pythonPercent = nan;
    double computePercent = nan;
    double mpiSeconds = nan;
    double ioSeconds = nan;
    double pythonSeconds = nan;
    double computeSeconds = nan;
    double ompRegionPercent = nan;
    double ompRuntimePercent = nan;
    double ompTotalPercent = nan;
    double serialComputePercent = nan;
    bool isOpenMp = false;
    bool isMultithreaded = false;
    bool isPython = false;
    bool hasNvidiaGpus = false;
    bool hasRocmGpus = false;
    DoublePrecision gpusPerNode;
    DoublePrecision nvidiaGpusPerNode;
    DoublePrecision rocmGpusPerNode;
    double cpuMemPercent = nan;
    double cpuWaitingAccPercent = nan;
    double cpuMemSeconds = nan;
    double cpuWaitingAccSeconds = nan;
    double vectorInstrPercent = nan;
    double scalarInstrPercent = nan;
    double memInstrPercent = nan;
    double otherInstrPercent = nan;
    double cpuOpenMpPercent = nan;
    double cpuSingleCorePercent = nan;
    double cpuOpenMpSeconds = nan;
    double cpuSingleCoreSeconds = nan;
    double otherInstrOutsideMpiIoPercent = nan;
    double cpuScalarNumPercent = nan;
    double cpuVectorNumPercent = nan;
    QString mpiRateMetricId;
    double cpuScalarNumSeconds = nan;
    double cpuVectorNumSeconds = nan;
    double mpiCollectiveShare = nan;
    double mpiP2pShare = nan;
    double mpiShare = nan;
    double mpiCollectivePercent = nan;
    double mpiP2pPercent = nan;
    double mpiCollectiveRate = nan;
    double mpiP2pRate = nan;
    double mpiCollectiveSeconds = nan;
    double mpiP2pSeconds = nan;
    QString ioReadMetricId;
    QString ioWriteMetricId;
    double ioReadShare = nan;
    double ioWriteShare = nan;
    double ioShare = nan;
    double ioReadPercent = nan;
    double ioWritePercent = nan;
    double ioReadSeconds = nan;
    double ioWriteSeconds = nan;
    double ioReadRate = nan;
    double ioWriteRate = nan;
    QString rssMetricId;
    QString nodeMemMetricId;
    double nodeMemPeakPercent = nan;
    double rssMean = nan;
    double rssPeak = nan;
    QString loadAvgMetricId;
    double loadAvgMean = nan;
    double ompComputeShare = nan;
    double ompOverheadShare = nan;
    double ompComputePercent = nan;
    double ompOverheadPercent = nan;
    double ompComputeSeconds = nan;
    double ompOverheadSeconds = nan;
    double ompPhysicalCoreUtilizationPercent = nan;
    double threadsComputeShare = nan;
    double threadsSyncShare = nan;
    double threadsComputePercent = nan;
    double threadsSyncPercent = nan;
    double threadsComputeSeconds = nan;
    double threadsSyncSeconds = nan;
    double threadsPhysicalCoreUtilizationPercent = nan;
    double accEnergy = nan;
    bool hasAccEnergy = false;
    double perfCyclesPerInstruction = nan;
    double perfFpScalarOps = nan;
    double perfFpVectorOps = nan;
    double perfMemAccesses = nan;
    double perfBackendStalls = nan;
    double perfFrontendStalls = nan;
    double nvidiaPower = nan;
    double rocmPower = nan;
    double nvidiaUsagePercent = nan;
    double rocmUsagePercent = nan;
    double nvidiaTotalMemory = nan;
    double nvidiaPeakMemory = nan;
    double nvidiaPeakMemoryPercent = nan;
    double nvidiaMeanMemory = nan;
    double nvidiaMeanMemoryPercent = nan;
    double rocmTotalMemory = nan;
    double rocmPeakMemory = nan;
    double rocmPeakMemoryPercent = nan;
    double rocmMeanMemory = nan;
    double rocmMeanMemoryPercent = nan;
    QString cpuPowerMetricId;
    QString systemPowerMetricId;
    QString cpuEnergyMetricId;
    QString systemEnergyMetricId;
    double cpuEnergy = nan;
    double systemPeakPower = nan;
    double systemMeanPower = nan;
    double systemEnergy = nan;
    double totalEnergy = nan;
    bool hasCpuEnergy = false;
    EnergySource energySource = NoEnergy;
    double cpuEnergyPercent = nan;
    double accEnergyPercent = nan;
    double otherEnergyPercent = nan;
    double totalEnergyWh = nan;
    double cpuEnergyWh = nan;
    double accEnergyWh = nan;
    bool hasNcclMetrics = false;
    double ncclCollectivePercent = nan;
    double ncclP2pPercent = nan;
    double ncclCollectiveRate = nan;
    double ncclP2pRate = nan;
    double ncclCollectiveSeconds = nan;
    double ncclP2pSeconds = nan;

    // The time at the end of the last sample in milliseconds, in 64 bits:
    // the I/O rates and the report's whole seconds read it, so that runs of
    // 2^31 ms or more are not taken for runs of no time.
    qint64 runtimeMs64 = 0;
};

// The whole-run mean of a metric over the processes; NaN when the profile
// holds no values of it.
double wholeRunMeanOrNan(const ProfilerData &profile, const QString &id);

// Builds the profile's merged tree of all samples for the figures and
// releases it; the initial record when the profile yields no tree.
PerformanceData computePerformanceData(const ProfilerData &profile);
// The same for a worker: the tree is built with a context taken beforehand
// on the GUI thread and follows the progress; a cancel gives the initial
// record.
PerformanceData computePerformanceData(const ProfilerData &profile,
                                       const MergedTreeContext &context,
                                       MultiSamplePSVModelProgress *progress);
// The figures from a merged tree the caller keeps; the initial record for a
// null tree or one whose cores per process are not the profile's.
PerformanceData computePerformanceData(const ProfilerData &profile,
                                       const MultiSamplePSVModelRootItem *tree);

} // namespace gauge
