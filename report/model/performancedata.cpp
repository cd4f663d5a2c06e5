/*
 * Derives the summary figures of a profile from two sources: hits in the merged tree give the
 * shares of time, and metric series give means, peaks and totals. The outer overloads build the
 * tree and pass it to the last one, which fills a single record from top to bottom. Later figures
 * read earlier ones, so the order of the sections matters: accelerators come before energy and
 * NCCL. A missing series enters as NaN and spreads through the arithmetic unless a comparison
 * turns it into 0.
 */
#include "report/model/performancedata.h"

#include "common/utils/suiteenv.h"
#include "profiler/categories/applicationactivitycategoryphylum.h"
#include "profiler/categories/multisamplepsvmodelrootitem.h"
#include "profiler/profile/metricmodel.h"
#include "profiler/profile/profilerdata.h"
#include "report/model/defaultmetrics.h"

#include <QDebug>

#include <cmath>
#include <memory>

namespace gauge {

namespace {

constexpr double nan = PerformanceData::nan;

// Unlike wholeRunMeanOrNan, this does not ask whether the metric is defined, so callers that must
// tell absence from a value need the other one.
double wholeRunMean(const ProfilerData &profile, const QString &id)
{
    return profile.getMetricOrEmpty(id).mean().to_double();
}

// Selects the model call in modelFigure: the mean, the mean of exact sums, the highest value or
// the highest sum.
enum class ModelFigure { SampledMean, ExactSumMean, PeakMaximum, PeakTotal };

// Each model serves one figure and is released at once: a profile of many
// samples holds one series at a time.
double modelFigure(const ProfilerData &profile, const QString &id, ModelFigure figure)
{
    const std::unique_ptr<MetricModel> model(profile.metricModel(id, nullptr, -1, -1));
    // A missing model and one without rows both become NaN, the only sign of absence the callers
    // get.
    if (!model || model->rowCount(QModelIndex()) == 0)
        return nan;
    switch (figure) {
    case ModelFigure::SampledMean:
        return model->mean().to_double();
    case ModelFigure::ExactSumMean:
        return model->exactSumMean().to_double();
    case ModelFigure::PeakMaximum:
        return model->maximumValue().to_double();
    case ModelFigure::PeakTotal:
        return model->maximumSum().to_double();
    }
    // Reached only by a value outside the enumerators, as every case above returns.
    return nan;
}

double sampledMean(const ProfilerData &profile, const QString &id)
{
    return modelFigure(profile, id, ModelFigure::SampledMean);
}

// Cuts the fraction off instead of rounding, so 87.9 becomes 87; NaN stays NaN.
double truncated(double value)
{
    return std::isnan(value) ? value : std::trunc(value);
}

// Always yields an id: when both metrics have errors the preferred one is returned, and the
// figures are then computed from it all the same.
QString firstWithoutErrors(const ProfilerData &profile, const QString &preferred,
                           const QString &other)
{
    if (profile.hasMetricNoErrors(preferred))
        return preferred;
    if (profile.hasMetricNoErrors(other))
        return other;
    return preferred;
}

// The GPU count of one kind; true when the NCCL presence test may follow.
bool gpusPerNode(const ProfilerData &profile, const QString &id, DoublePrecision *count)
{
    // Stored before the test, so an undefined count leaves NaN in the value and the precision
    // untouched.
    count->value = wholeRunMeanOrNan(profile, id);
    if (std::isnan(count->value))
        return false;
    // A deviation above 0 means the count varies, so the mean may be a fraction: 2 and 3 average
    // to 2.5 and need one decimal.
    count->precision = profile.metric(id).standardDeviation() > 0.0 ? 1 : 0;
    return true;
}

// Both series must exist: if either is NaN where it is read, the answer is false. The collective
// one is loaded even when the first is already positive, because its absence overrules that.
bool ncclPresent(const ProfilerData &profile)
{
    const double p2p = sampledMean(profile, QStringLiteral("nccl_p2p_op_duration_total"));
    if (std::isnan(p2p))
        return false;
    const double collective
        = sampledMean(profile, QStringLiteral("nccl_collective_op_duration_total"));
    if (std::isnan(collective))
        return false;
    return p2p > 0 ? true : collective > 0;
}

// The metric names and power divisor of one GPU vendor, which let gpuFigures serve both.
struct GpuIds
{
    QString power;
    // Divides the raw power so that both vendors end up in the same unit, watts, as the energy
    // below is in joules.
    double powerScale;
    QString usage;
    QString totalMemory;
    QString memoryUsed;
};

// Fills one vendor's figures through the pointers and adds its energy to the record. Memory
// percents are relative to the summed total memory: a peak of 4 out of 16 gives 25, and a total of
// 0 gives 0 instead of a division by zero.
void gpuFigures(const ProfilerData &profile, const GpuIds &ids, PerformanceData *data,
                double *power, double *usage, double *totalMemory, double *peakMemory,
                double *peakPercent, double *meanMemory, double *meanPercent)
{
    *power = modelFigure(profile, ids.power, ModelFigure::ExactSumMean) / ids.powerScale;
    // Without a power series the energy is left alone, so what the other vendor added survives.
    if (!std::isnan(*power)) {
        data->hasAccEnergy = true;
        // The field starts as NaN, and adding to NaN would stay NaN, so the first vendor sets it
        // to 0.
        if (std::isnan(data->accEnergy))
            data->accEnergy = 0;
        // Mean power times sampled seconds: 250 W over 60000 ms adds 15000 J. The sum covers both
        // vendors when both are present.
        data->accEnergy += *power * double(profile.getSampledRuntimeMs()) / 1000;
    }
    *usage = sampledMean(profile, ids.usage);
    *totalMemory = double(profile.getMetricOrEmpty(ids.totalMemory).sum().to_uint64_t());
    *peakMemory = modelFigure(profile, ids.memoryUsed, ModelFigure::PeakTotal);
    *peakPercent = *totalMemory > 0 ? *peakMemory * 100 / *totalMemory : 0;
    *meanMemory = modelFigure(profile, ids.memoryUsed, ModelFigure::ExactSumMean);
    *meanPercent = *totalMemory > 0 ? *meanMemory * 100 / *totalMemory : 0;
}

// Presence flags come first, as counts, the NCCL test and the vendor figures all depend on them.
void acceleratorFigures(const ProfilerData &profile, PerformanceData *d)
{
    const QString nvidiaCount = QStringLiteral("nvidia_gpus_count");
    const QString rocmCount = QStringLiteral("rocm.gpus_count");
    // A metric that exists but averages 0 counts as no GPU.
    const auto present = [&](const QString &id) {
        const double mean = wholeRunMeanOrNan(profile, id);
        return profile.hasMetric(id) && !std::isnan(mean) && mean > 0;
    };
    d->hasNvidiaGpus = present(nvidiaCount);
    d->hasRocmGpus = present(rocmCount);
    // NCCL is looked for only with NVIDIA GPUs and a defined count; otherwise the flag keeps its
    // initial false.
    if (d->hasNvidiaGpus && gpusPerNode(profile, nvidiaCount, &d->nvidiaGpusPerNode))
        d->hasNcclMetrics = ncclPresent(profile);
    if (d->hasRocmGpus)
        gpusPerNode(profile, rocmCount, &d->rocmGpusPerNode);
    // With neither vendor present the total keeps its initial state.
    if (d->hasNvidiaGpus || d->hasRocmGpus) {
        d->gpusPerNode.value = d->nvidiaGpusPerNode.value + d->rocmGpusPerNode.value;
        // One decimal in either count is enough to show one in the sum.
        d->gpusPerNode.precision
            = d->nvidiaGpusPerNode.precision != 0 || d->rocmGpusPerNode.precision != 0 ? 1 : 0;
    }

    // Must precede both gpuFigures calls, which set it as soon as one of them finds power data.
    d->hasAccEnergy = false;
    if (d->hasNvidiaGpus)
        gpuFigures(profile,
                   {QStringLiteral("nvidia_power"), 1000, QStringLiteral("nvidia_gpu_usage"),
                    QStringLiteral("nvidia_total_memory"), QStringLiteral("nvidia_memory_used")},
                   d, &d->nvidiaPower, &d->nvidiaUsagePercent, &d->nvidiaTotalMemory,
                   &d->nvidiaPeakMemory, &d->nvidiaPeakMemoryPercent, &d->nvidiaMeanMemory,
                   &d->nvidiaMeanMemoryPercent);
    if (d->hasRocmGpus)
        gpuFigures(profile,
                   {QStringLiteral("rocm.gpu_power"), 1000000,
                    QStringLiteral("rocm.gpu_utilization"), QStringLiteral("rocm.gpu_total_memory"),
                    QStringLiteral("rocm.gpu_memory_used")},
                   d, &d->rocmPower, &d->rocmUsagePercent, &d->rocmTotalMemory,
                   &d->rocmPeakMemory, &d->rocmPeakMemoryPercent, &d->rocmMeanMemory,
                   &d->rocmMeanMemoryPercent);
}

// Needs acceleratorFigures to have run, since it reads the accelerator energy and the GPU flags.
void energyFigures(const ProfilerData &profile, PerformanceData *d)
{
    QString cpuName = suiteEnvText("CPU_ENERGY_METRIC");
    // A name from the environment is used as it stands; only without one are the candidates
    // probed.
    if (cpuName.isNull()) {
        cpuName = QStringLiteral("rapl");
        // The first candidate with an error-free sampled power metric wins. If neither has one,
        // the name stays "rapl".
        for (const char *candidate : {"rapl", "cpu"}) {
            const QString name = QString::fromLatin1(candidate);
            if (profile.hasSampledMetricNoErrors(name + QStringLiteral("_power"))) {
                cpuName = name;
                break;
            }
        }
    }
    QString systemName = suiteEnvText("SYSTEM_ENERGY_METRIC");
    if (systemName.isNull())
        systemName = QStringLiteral("system");
    // One prefix serves both quantities: "rapl" gives "rapl_power" and "rapl_energy".
    d->cpuPowerMetricId = cpuName + QStringLiteral("_power");
    d->systemPowerMetricId = systemName + QStringLiteral("_power");
    d->cpuEnergyMetricId = cpuName + QStringLiteral("_energy");
    d->systemEnergyMetricId = systemName + QStringLiteral("_energy");

    // An error on the power metric also disqualifies the CPU energy, even if its own series has
    // values.
    const bool cpuPowerClean = profile.getFirstMetricError(d->cpuPowerMetricId).isNull();
    d->cpuEnergy = modelFigure(profile, d->cpuEnergyMetricId, ModelFigure::PeakTotal);
    d->systemPeakPower
        = truncated(modelFigure(profile, d->systemPowerMetricId, ModelFigure::PeakMaximum));
    d->systemMeanPower = sampledMean(profile, d->systemPowerMetricId);
    d->systemEnergy = modelFigure(profile, d->systemEnergyMetricId, ModelFigure::PeakTotal);

    d->totalEnergy = nan;
    d->hasCpuEnergy = cpuPowerClean && !std::isnan(d->cpuEnergy);
    // The system reading has priority and is used alone, so CPU and accelerator energy are not
    // counted on top of it. Otherwise the available parts are added: 3000 J of CPU and 15000 J of
    // accelerators give 18000 J. The source records which case applied.
    if (!std::isnan(d->systemEnergy)) {
        d->totalEnergy = d->systemEnergy;
        d->energySource = PerformanceData::SystemMeter;
    } else if (d->hasAccEnergy && d->hasCpuEnergy) {
        d->totalEnergy = d->accEnergy + d->cpuEnergy;
        d->energySource = PerformanceData::CpuAndAccelerators;
    } else if (d->hasCpuEnergy) {
        d->totalEnergy = d->cpuEnergy;
        d->energySource = PerformanceData::CpuOnly;
    } else if (d->hasAccEnergy) {
        d->totalEnergy = d->accEnergy;
        d->energySource = PerformanceData::AcceleratorsOnly;
    } else {
        d->energySource = PerformanceData::NoEnergy;
    }
    d->cpuEnergyPercent = d->cpuEnergy * 100 / d->totalEnergy;
    // 0 without GPUs, but NaN when GPUs are present and their energy or the total is unknown.
    d->accEnergyPercent = 0;
    if (d->hasAccPackMetrics())
        d->accEnergyPercent = d->accEnergy * 100 / d->totalEnergy;
    // Only a system reading can reveal energy used elsewhere. With 1000 J in all, 300 J for the
    // CPU and 500 J for accelerators, 20 percent remain; an unknown part is counted as 0.
    d->otherEnergyPercent = nan;
    if (!std::isnan(d->systemEnergy))
        d->otherEnergyPercent = (std::isnan(d->cpuEnergyPercent) ? 100 : 100 - d->cpuEnergyPercent)
            - (std::isnan(d->accEnergyPercent) ? 0 : d->accEnergyPercent);
    // A watt-hour is 3600 J, so 18000 J become 5 Wh; NaN passes through.
    d->totalEnergyWh = d->totalEnergy / 3600;
    // Tests the flag and not the number, as the energy may hold a value although the power metric
    // has an error.
    d->cpuEnergyWh = d->hasCpuEnergy ? d->cpuEnergy / 3600 : nan;
    d->accEnergyWh = d->hasAccEnergy ? d->accEnergy / 3600 : nan;
}

void ncclFigures(const ProfilerData &profile, PerformanceData *d)
{
    // Leaves all NCCL figures at NaN, so they cannot be mistaken for measured zeros.
    if (!d->hasNcclMetrics)
        return;
    // The durations are in nanoseconds; the division gives the seconds the record promises.
    d->ncclCollectiveSeconds = modelFigure(
        profile, QStringLiteral("nccl_participant_collective_op_duration_total"),
        ModelFigure::PeakTotal) / 1000000000;
    d->ncclP2pSeconds = modelFigure(profile, QStringLiteral("nccl_comm_p2p_op_duration_total"),
                                    ModelFigure::PeakTotal) / 1000000000;
    // If both times are 0, the percents below become 0 / 0, which is NaN.
    const double s = d->ncclCollectiveSeconds + d->ncclP2pSeconds;
    d->ncclCollectivePercent = d->ncclCollectiveSeconds / s * 100;
    d->ncclP2pPercent = d->ncclP2pSeconds / s * 100;
    // Divides the peak total by twice the seconds, so 4000 bytes in 2 s give 1000. Without a
    // positive time the divisor is 2, which avoids a division by zero, and a missing series gives
    // 0 instead of NaN.
    const auto rate = [&](const QString &id, double seconds) {
        const double r = modelFigure(profile, id, ModelFigure::PeakTotal)
            / (seconds > 0 ? 2 * seconds : 2);
        return std::isnan(r) ? 0.0 : r;
    };
    d->ncclCollectiveRate = rate(QStringLiteral("nccl_coll_xfer_total"), d->ncclCollectiveSeconds);
    d->ncclP2pRate = rate(QStringLiteral("nccl_p2p_xfer_total"), d->ncclP2pSeconds);
}

// Each figure is a plain sampled mean, NaN when its metric was not recorded.
void perfFigures(const ProfilerData &profile, PerformanceData *d)
{
    const auto mean = [&](const char *id) { return sampledMean(profile, QString::fromLatin1(id)); };
    d->perfCyclesPerInstruction = mean(DefaultMetrics::PerfCyclesPerIns);
    d->perfFpScalarOps = mean(DefaultMetrics::PerfFPScalarOps);
    d->perfFpVectorOps = mean(DefaultMetrics::PerfFPVectorOps);
    d->perfMemAccesses = mean(DefaultMetrics::PerfMemAccesses);
    d->perfBackendStalls = mean(DefaultMetrics::PerfBackendStalls);
    d->perfFrontendStalls = mean(DefaultMetrics::PerfFrontendStalls);
}

} // namespace

// The header declares this, which is why the helpers above can call it before its definition.
double wholeRunMeanOrNan(const ProfilerData &profile, const QString &id)
{
    const ScalarMetric metric = profile.getMetricOrEmpty(id);
    return metric.isDefined() ? metric.mean().to_double() : nan;
}

// Takes the context on the calling thread, so this form belongs on the GUI thread; a worker uses
// the next one.
PerformanceData computePerformanceData(const ProfilerData &profile)
{
    return computePerformanceData(profile, MergedTreeContext::take(nullptr), nullptr);
}

PerformanceData computePerformanceData(const ProfilerData &profile,
                                       const MergedTreeContext &context,
                                       MultiSamplePSVModelProgress *progress)
{
    // Owned here and released on return, after the figures have been copied into the result.
    const std::unique_ptr<MultiSamplePSVModelRootItem> tree(
        profile.mergedPSVModelWithoutSourceInfo(context, DataScope::Threads, -1, -1, progress));
    if (!tree)
        return PerformanceData();
    // Must happen before the figures are computed, because the next overload refuses a tree whose
    // value differs from the profile's.
    tree->setCoresPerProcess(profile.maxNumCoresPerProcess());
    return computePerformanceData(profile, tree.get());
}

PerformanceData computePerformanceData(const ProfilerData &profile,
                                       const MultiSamplePSVModelRootItem *tree)
{
    // Starts out invalid; the early returns below hand it back unchanged.
    PerformanceData d;
    const ApplicationActivityCategoryPhylum &phylum = ApplicationActivityCategoryPhylum::instance();
    if (!tree)
        return d;
    if (tree->numCoresPerProcess() != profile.maxNumCoresPerProcess()) {
        qWarning() << "Internal error: Yardstick generated with incorrect expected "
                      "cores-per-process figure: "
                   << tree->numCoresPerProcess() << " instead of "
                   << profile.maxNumCoresPerProcess();
        return d;
    }

    // Cores.
    d.logicalCoresPerNode = wholeRunMean(profile, QStringLiteral("num_cores_per_node"));
    const double physical = wholeRunMean(profile, QStringLiteral("num_physical_cores_per_node"));
    // A physical count of practically 0, or NaN, falls back to the logical one: 0 physical and 64
    // logical cores give 64.
    d.physicalCoresPerNode = physical > 0.01 ? physical : d.logicalCoresPerNode;

    // Run time.
    d.runtimeMs64 = profile.timeAt(profile.numSamples());
    // The limit is the largest 32-bit value; that value itself already gives 0.
    d.runtimeMs = d.runtimeMs64 >= 2147483647 ? 0 : qint32(d.runtimeMs64);

    // The two bases of all hit figures: percents of the run are relative to the main thread, I/O
    // and thread shares to all threads. Mixing them up would skew every ratio.
    const double allThreadsTotal = double(tree->maximumPotentialGlobalHits(DataScope::Threads));
    const double mainThreadTotal = double(tree->maximumPotentialGlobalHits(DataScope::MainThreadOnly));
    const double runtimeSeconds = double(profile.getSampledRuntimeMs()) / 1000;
    const auto hits = [&](DataScope::Enum scope, const CategoryRef &category) {
        return tree->getTotalHitsFrom(scope, category);
    };

    // Time categories.
    d.mpiPercent = tree->getTotalMpiHits(DataScope::MainThreadOnly) * 100 / mainThreadTotal;
    // Percents turn into seconds of the sampled time: 25 percent of 200 s is 50 s.
    d.mpiSeconds = d.mpiPercent * runtimeSeconds / 100;
    d.ioPercent = tree->getIOHits(DataScope::MainThreadOnly) * 100 / mainThreadTotal;
    d.ioSeconds = d.ioPercent * runtimeSeconds / 100;
    d.pythonPercent = tree->getPythonInterpreterHits(DataScope::MainThreadOnly) * 100 / mainThreadTotal;
    d.pythonSeconds = d.pythonPercent * runtimeSeconds / 100;
    // Compute is what the other three leave over: 20, 5 and 10 percent leave 65. The next line
    // keeps it from going negative and also turns NaN into 0.
    const double rest = 100 - ((d.mpiPercent + d.ioPercent) + d.pythonPercent);
    d.computePercent = rest > 0 ? rest : 0;
    d.computeSeconds = d.computePercent * runtimeSeconds / 100;

    // OpenMP on the main thread.
    d.ompRegionPercent = hits(DataScope::MainThreadOnly, phylum.OMP) * 100 / mainThreadTotal;
    // Runtime hits inside and outside parallel regions both count as OpenMP time.
    d.ompRuntimePercent = (hits(DataScope::MainThreadOnly, phylum.OMP_RUNTIME_IN_REGION)
                           + hits(DataScope::MainThreadOnly, phylum.OMP_RUNTIME_OUT_OF_REGION))
        * 100 / mainThreadTotal;
    d.ompTotalPercent = d.ompRuntimePercent + d.ompRegionPercent;
    // Compute time not spent in OpenMP, floored at 0 in case the OpenMP share exceeds compute.
    const double serial = d.computePercent - d.ompTotalPercent;
    d.serialComputePercent = serial > 0 ? serial : 0;
    d.isOpenMp = d.ompTotalPercent > 0;
    d.isPython = d.pythonPercent > 0;
    d.isMultithreaded = profile.hasMultipleThreads();

    // Accelerator wait.
    d.cpuWaitingAccPercent = hits(DataScope::MainThreadOnly, phylum.ACCELERATOR) * 100 / mainThreadTotal;
    // Related to the compute seconds and not to the whole run, like the other CPU times below.
    d.cpuWaitingAccSeconds = d.cpuWaitingAccPercent * d.computeSeconds / 100;

    // Instruction mix.
    const double vf = sampledMean(profile, QStringLiteral("instr_vector_fp"));
    const double vi = sampledMean(profile, QStringLiteral("instr_vector_int"));
    const double f = sampledMean(profile, QStringLiteral("instr_fp"));
    const double i = sampledMean(profile, QStringLiteral("instr_int"));
    const double m = sampledMean(profile, QStringLiteral("instr_mem"));
    d.vectorInstrPercent = vf + vi;
    // The plain counts include the vector ones, so those are subtracted: 30 FP and 20 integer with
    // 10 and 5 of them vector give 15 vector and 35 scalar.
    d.scalarInstrPercent = (f + i) - (vf + vi);
    d.memInstrPercent = m;

    // CPU breakdown.
    const double s = (d.scalarInstrPercent + d.vectorInstrPercent) + d.memInstrPercent;
    // Everything accounted for: accelerator waits plus the classified instructions.
    const double t = d.cpuWaitingAccPercent + s;
    d.otherInstrPercent = 100 - t;
    // NaN is not below 0, so an unknown mix stays unknown here.
    if (d.otherInstrPercent < 0)
        d.otherInstrPercent = 0;
    // Rebased from the run to compute time: 30 percent OpenMP within 60 percent compute is 50. No
    // compute time gives 0.
    d.cpuOpenMpPercent = d.computePercent != 0 ? d.ompTotalPercent * 100 / d.computePercent : 0;
    d.cpuOpenMpSeconds = d.cpuOpenMpPercent * d.computeSeconds / 100;
    d.cpuSingleCorePercent
        = d.computePercent != 0 ? d.serialComputePercent * 100 / d.computePercent : 0;
    d.cpuSingleCoreSeconds = d.cpuSingleCorePercent * d.computeSeconds / 100;
    // MPI and I/O time is assumed to lie within the other instructions and is taken out, as this
    // breakdown covers compute only.
    const double outside = d.otherInstrPercent - (d.mpiPercent + d.ioPercent);
    d.otherInstrOutsideMpiIoPercent = outside > 0 ? outside : 0;
    // Stretches the known parts to fill what the remaining other instructions leave. With 35
    // scalar, 15 vector, 20 memory, no wait and 5 left over, the factor is 95 / 70, and the three
    // become about 47.5, 20.4 and 27.1, together 95. No instructions give 0, while NaN is let
    // through so the results stay NaN.
    const double k = s != 0 || std::isnan(s) ? (100 - d.otherInstrOutsideMpiIoPercent) / t : 0;
    d.cpuScalarNumPercent = d.scalarInstrPercent * k;
    d.cpuVectorNumPercent = d.vectorInstrPercent * k;
    d.cpuMemPercent = d.memInstrPercent * k;
    d.cpuScalarNumSeconds = d.computeSeconds * d.cpuScalarNumPercent / 100;
    d.cpuVectorNumSeconds = d.computeSeconds * d.cpuVectorNumPercent / 100;
    d.cpuMemSeconds = d.computeSeconds * d.cpuMemPercent / 100;

    // MPI.
    d.mpiRateMetricId = QStringLiteral("mpi_collect_bytes");
    d.mpiCollectiveShare = tree->getMpiCollectiveHits(DataScope::MainThreadOnly) / mainThreadTotal;
    d.mpiP2pShare = tree->getMpiP2pHits(DataScope::MainThreadOnly) / mainThreadTotal;
    d.mpiShare = d.mpiP2pShare + d.mpiCollectiveShare;
    // Scales the two shares to sum to 100: 0.15 collective and 0.05 point-to-point give a factor
    // of 500, hence 75 and 25. Without MPI both are 0.
    const double g = d.mpiShare > 0 ? (1 / d.mpiShare) * 100 : 0;
    d.mpiCollectivePercent = g * d.mpiCollectiveShare;
    d.mpiP2pPercent = g * d.mpiP2pShare;
    d.mpiCollectiveSeconds = d.mpiSeconds * d.mpiCollectivePercent / 100;
    d.mpiP2pSeconds = d.mpiSeconds * d.mpiP2pPercent / 100;
    // The sampled mean covers the whole run; dividing by the share gives the rate during the
    // calls. A mean of 10 with a share of 0.2 becomes 50. The negated test also sends NaN to 0.
    d.mpiCollectiveRate = !(d.mpiCollectiveShare > 0)
        ? 0
        : (1 / d.mpiCollectiveShare) * sampledMean(profile, QStringLiteral("mpi_collect_bytes"));
    d.mpiP2pRate = !(d.mpiP2pShare > 0)
        ? 0
        : (1 / d.mpiP2pShare) * sampledMean(profile, QStringLiteral("mpi_p2p_bytes"));

    // I/O.
    d.ioReadMetricId = firstWithoutErrors(profile, QStringLiteral("rchar_total"),
                                          QStringLiteral("lustre_rchar_total"));
    // The Lustre counter is used only if the general one has errors and it has none itself.
    d.ioWriteMetricId = firstWithoutErrors(profile, QStringLiteral("wchar_total"),
                                           QStringLiteral("lustre_wchar_total"));
    // These shares span all threads, unlike the I/O percent above, which looks at the main thread.
    d.ioReadShare = tree->getIOReadHits(DataScope::Threads) / allThreadsTotal;
    d.ioWriteShare = tree->getIOWriteHits(DataScope::Threads) / allThreadsTotal;
    d.ioShare = d.ioWriteShare + d.ioReadShare;
    const double h = d.ioShare > 0 ? (1 / d.ioShare) * 100 : 0;
    d.ioReadPercent = h * d.ioReadShare;
    d.ioWritePercent = h * d.ioWriteShare;
    // The main thread's I/O seconds, split in the proportion found over all threads.
    d.ioReadSeconds = d.ioSeconds * d.ioReadPercent / 100;
    d.ioWriteSeconds = d.ioSeconds * d.ioWritePercent / 100;
    // The main thread's part of all potential hits, used to scale the rates, whose shares are
    // relative to all threads.
    const double q = allThreadsTotal > 0 ? mainThreadTotal / allThreadsTotal : 0;
    // The 64-bit time: the 32-bit one is 0 for very long runs.
    const double ioTimeMs = double(d.runtimeMs64);
    // Bytes over the time spent reading, with 1000 turning milliseconds into seconds: a share of
    // 0.1 of 10000 ms is 1 s, so 5000000 bytes with a scale of 1 give 5000000 per second.
    d.ioReadRate = !(d.ioReadShare > 0)
        ? 0
        : (1000 / (d.ioReadShare * ioTimeMs)) * q * wholeRunMean(profile, d.ioReadMetricId);
    d.ioWriteRate = !(d.ioWriteShare > 0)
        ? 0
        : (1000 / (d.ioWriteShare * ioTimeMs)) * q * wholeRunMean(profile, d.ioWriteMetricId);

    // Memory, load, OpenMP and threads.
    d.rssMetricId = QStringLiteral("rss");
    d.nodeMemMetricId = QStringLiteral("node_mem_percent");
    d.loadAvgMetricId = QStringLiteral("loadavg");
    // Peaks are cut to whole numbers, whereas the means below keep their fraction.
    d.nodeMemPeakPercent
        = truncated(modelFigure(profile, d.nodeMemMetricId, ModelFigure::PeakMaximum));
    d.rssMean = sampledMean(profile, d.rssMetricId);
    d.rssPeak = truncated(modelFigure(profile, d.rssMetricId, ModelFigure::PeakMaximum));
    d.loadAvgMean = sampledMean(profile, d.loadAvgMetricId);
    d.ompComputeShare = hits(DataScope::Threads, phylum.OMP) / allThreadsTotal;
    // Counts runtime and active monitor hits in the OpenMP scope, but divides by the all-thread
    // total so that it can be added to the compute share.
    d.ompOverheadShare = (hits(DataScope::OpenMP, phylum.OMP_RUNTIME_IN_REGION)
                          + hits(DataScope::OpenMP, phylum.OMP_RUNTIME_OUT_OF_REGION)
                          + tree->getActiveHits(DataScope::OpenMP, phylum.OMP_MONITOR))
        / allThreadsTotal;
    const double ompSum = d.ompOverheadShare + d.ompComputeShare;
    // Scales to 100 in the same way as MPI: 0.3 compute and 0.1 overhead give 75 and 25.
    const double u = ompSum > 0 ? 100 / ompSum : 0;
    d.ompComputePercent = u * d.ompComputeShare;
    d.ompOverheadPercent = u * d.ompOverheadShare;
    // Splits the OpenMP seconds of the CPU breakdown, which must be known by now.
    d.ompComputeSeconds = d.cpuOpenMpSeconds * d.ompComputePercent / 100;
    d.ompOverheadSeconds = d.cpuOpenMpSeconds * d.ompOverheadPercent / 100;
    // Physical cores available to each process: 32 per node on 2 nodes for 16 processes make 4.
    const double coresPerProcess
        = (d.physicalCoresPerNode * profile.numNodes()) / profile.numTargetProcs();
    // The highest average of active cores against those available: 3 of 4 is 75. It is not capped
    // at 100.
    d.ompPhysicalCoreUtilizationPercent = profile.maxAvgActiveCoresPerProc() * 100 / coresPerProcess;
    d.threadsComputeShare = hits(DataScope::Threads, phylum.PTHREAD_COMPUTE) / allThreadsTotal;
    d.threadsSyncShare = hits(DataScope::Threads, phylum.PTHREAD_SYNC) / allThreadsTotal;
    const double threadSum = d.threadsSyncShare + d.threadsComputeShare;
    const double w = threadSum > 0 ? 100 / threadSum : 0;
    d.threadsComputePercent = d.threadsComputeShare * w;
    d.threadsSyncPercent = w * d.threadsSyncShare;
    // Splits the whole sampled time, not a threading part of it as OpenMP does above.
    d.threadsComputeSeconds = d.threadsComputePercent * runtimeSeconds / 100;
    d.threadsSyncSeconds = d.threadsSyncPercent * runtimeSeconds / 100;
    // Uses the overall average of active cores, where the OpenMP figure uses the maximum.
    d.threadsPhysicalCoreUtilizationPercent
        = profile.averageActiveCoresPerProcess() * 100 / coresPerProcess;

    // Keep this order: energy adds up what the accelerators used, and NCCL depends on the flag set
    // here.
    acceleratorFigures(profile, &d);
    energyFigures(profile, &d);
    ncclFigures(profile, &d);
    perfFigures(profile, &d);

    // Set last, so a valid record has been through every section; single figures may still be NaN.
    d.valid = true;
    return d;
}

} // namespace gauge
