/*
 * Converts a profile into a filled report. The figures are computed once into PerformanceData;
 * reportOf then hands them to the store functions, which write values and advice section by
 * section into the same report. The sections return whether they gave advice, and the summary uses
 * that afterwards, so it has to come after them. One convertToReport overload reads the portal and
 * settings itself, while the other takes them from a ConversionContext and can be cancelled. Both
 * return a report that the caller owns.
 */
#include "report/model/affinityfigures.h"
#include "report/model/applicationdetails.h"
#include "report/model/defaultmetrics.h"
#include "report/model/profilermetricvalues.h"
#include "report/model/rateadvice.h"
#include "report/model/reportconversion.h"
#include "report/render/yardstick.h"

#include "profiler/categories/multisamplepsvmodelprogress.h"
#include "profiler/profile/profilerdata.h"

#include <QCoreApplication>

#include <cmath>
#include <memory>

namespace gauge {

namespace {

using Mode = yardstick::SetMetricValueMode;

// Stands for a figure the profile does not have, so that its id can still be stored.
constexpr double nan = PerformanceData::nan;

// Which sections the summary may send the reader to for advice.
struct SectionsAdvising
{
    // These start as false and are set from the results of the store functions, so a section that
    // gave no advice is never recommended by the summary.
    bool cpu = false;
    bool accelerators = false;
    bool mpi = false;
    bool io = false;
};

// Same fixed context as in the other report model sources, so a text used in several of them needs
// one translation.
QString translated(const char *text)
{
    return QCoreApplication::translate("QObject", text);
}

// Stores values as they come; a failing setter leaves its error in the
// report and the conversion goes on.
class Filler
{
public:
    // Keeps a reference and owns nothing; the report must outlive the filler.
    Filler(yardstick &report) : m_report(report) {}

    // By default an id the definition lacks is added to the report. Pass RejectIfUndefined for an
    // id that has to be declared already.
    void set(const char *id, const QVariant &value, Mode mode = Mode::AddIfUndefined)
    {
        m_report.setMetricValue(QString::fromLatin1(id), value, mode);
    }
    // Only where the definition declares the metric, so that other
    // definitions gain no metric and no error.
    void setIfDefined(const char *id, const QVariant &value)
    {
        const QString name = QString::fromLatin1(id);
        if (m_report.containsMetricWithId(name))
            m_report.setMetricValue(name, value, Mode::RejectIfUndefined);
    }
    // Whether the pair gives any advice.
    bool advice(const char *section, const AdvicePair &pair)
    {
        // Both slots are written even when a text is empty, so the result, not the presence of a
        // slot, tells whether there is something to read.
        const QString id = QString::fromLatin1(section);
        m_report.setSubsectionAdvice(id, 1, pair.first);
        m_report.setSubsectionAdvice(id, 2, pair.second);
        return !pair.first.isEmpty() || !pair.second.isEmpty();
    }

private:
    yardstick &m_report;
};

// Stores the share of run time and the seconds of each activity side by side. The summary later
// classifies by the same percentages.
void storeFigures(Filler &f, const PerformanceData &p)
{
    f.set("overview.cpu.percent", p.computePercent);
    f.set("overview.mpi.percent", p.mpiPercent);
    f.set("overview.io.percent", p.ioPercent);
    f.set("overview.python.percent", p.pythonPercent);
    f.set("overview.cpu.absolute", p.computeSeconds);
    f.set("overview.mpi.absolute", p.mpiSeconds);
    f.set("overview.io.absolute", p.ioSeconds);
    f.set("overview.python.absolute", p.pythonSeconds);
}

// Whether the CPU section gives advice.
bool storeCpu(Filler &f, const PerformanceData &p, bool accelerators)
{
    // Shown when accelerator metrics exist, and also without them as soon as some waiting time was
    // measured. A NaN share counts as none.
    f.set("cpu.showWaitingAcc", accelerators || p.cpuWaitingAccPercent > 0);
    f.set("cpu.singleCorePercent", p.cpuSingleCorePercent);
    f.set("cpu.openMpPercent", p.cpuOpenMpPercent);
    f.set("cpu.scalarNumPercent", p.cpuScalarNumPercent);
    f.set("cpu.vectorNumPercent", p.cpuVectorNumPercent);
    f.set("cpu.memPercent", p.cpuMemPercent);
    f.set("cpu.waitingAccPercent", p.cpuWaitingAccPercent);
    f.set("cpu.singleCoreAbsolute", p.cpuSingleCoreSeconds);
    f.set("cpu.openMpAbsolute", p.cpuOpenMpSeconds);
    f.set("cpu.scalarNumAbsolute", p.cpuScalarNumSeconds);
    f.set("cpu.vectorNumAbsolute", p.cpuVectorNumSeconds);
    f.set("cpu.memAbsolute", p.cpuMemSeconds);
    f.set("cpu.waitingAccAbsolute", p.cpuWaitingAccSeconds);
    // The advice is derived from the very percentages stored above, so text and numbers agree. The
    // result becomes advising.cpu and feeds the summary.
    return f.advice("cpu",
                    cpuAdvice(p.computePercent, p.cpuSingleCorePercent, p.cpuScalarNumPercent,
                              p.cpuVectorNumPercent, p.cpuMemPercent, p.cpuWaitingAccPercent));
}

// Covers two sections, so it reports their advising through the out parameter, which must not be
// null; the CPU and accelerator fields are left alone.
void storeMpiAndIo(Filler &f, const PerformanceData &p, const ProfilerData &profile,
                   SectionsAdvising *advising)
{
    f.set("mpi.rateError", metricErrorText(translated("MPI Rate Metrics: %1"),
                                           profile.getFirstMetricError(p.mpiRateMetricId)));
    f.set("mpi.collectivePercent", p.mpiCollectivePercent);
    f.set("mpi.p2pPercent", p.mpiP2pPercent);
    f.set("mpi.collectiveRate", p.mpiCollectiveRate);
    f.set("mpi.p2pRate", p.mpiP2pRate);
    f.set("mpi.collectiveAbsolute", p.mpiCollectiveSeconds);
    f.set("mpi.p2pAbsolute", p.mpiP2pSeconds);
    // The rates take part in the advice besides the shares, so a change to either can change the
    // text and whether the summary points here.
    advising->mpi = f.advice("mpi",
                             mpiAdvice(p.mpiPercent, p.mpiCollectivePercent, p.mpiP2pPercent,
                                       p.mpiCollectiveRate, p.mpiP2pRate));

    f.set("io.rateError", metricErrorText(translated("I/O Rate Metrics: %1"),
                                          profile.getFirstMetricError(p.ioReadMetricId)));
    f.set("io.readPercent", p.ioReadPercent);
    f.set("io.writePercent", p.ioWritePercent);
    f.set("io.readRate", p.ioReadRate);
    f.set("io.writeRate", p.ioWriteRate);
    f.set("io.readAbsolute", p.ioReadSeconds);
    f.set("io.writeAbsolute", p.ioWriteSeconds);
    advising->io = f.advice(
        "io",
        ioAdvice(p.ioPercent, p.ioReadPercent, p.ioWritePercent, p.ioReadRate, p.ioWriteRate));
}

// The results of the advice calls are dropped on purpose: SectionsAdvising has no field for
// memory, OpenMP or threads, as the summary does not send the reader there.
void storeMemoryAndThreads(Filler &f, const PerformanceData &p, const ProfilerData &profile)
{
    f.set("memory.error", memoryErrorText(p, profile));
    f.set("memory.nodePeakPercent", p.nodeMemPeakPercent);
    f.set("memory.mean", p.rssMean);
    f.set("memory.peak", p.rssPeak);
    // The process count goes in with the memory figures, since mean and peak alone do not tell how
    // many processes share the load.
    f.advice("memory", memAdvice(p.rssMean, p.rssPeak, p.nodeMemPeakPercent,
                                 profile.numTargetProcs()));

    f.set("overview.systemLoadAvgError",
          metricErrorText(translated("System load: %1"),
                          profile.getFirstMetricError(p.loadAvgMetricId)));
    f.set("overview.systemLoadPercent", p.loadAvgMean);

    f.set("openmp.computePercent", p.ompComputePercent);
    f.set("openmp.overheadPercent", p.ompOverheadPercent);
    f.set("openmp.physicalCoreUtilizationPercent", p.ompPhysicalCoreUtilizationPercent);
    f.set("openmp.computeAbsolute", p.ompComputeSeconds);
    f.set("openmp.overheadAbsolute", p.ompOverheadSeconds);
    // The load average stored above is handed to this advice and to that of the threads section,
    // so both judge the same system load.
    f.advice("openmp", openmpAdvice(p.ompTotalPercent, p.ompOverheadPercent,
                                    p.ompPhysicalCoreUtilizationPercent, p.loadAvgMean));

    f.set("threads.computePercent", p.threadsComputePercent);
    f.set("threads.syncPercent", p.threadsSyncPercent);
    f.set("threads.physicalCoreUtilizationPercent", p.threadsPhysicalCoreUtilizationPercent);
    f.set("threads.computeAbsolute", p.threadsComputeSeconds);
    f.set("threads.syncAbsolute", p.threadsSyncSeconds);
    f.advice("threads", threadsAdvice(p.threadsComputePercent, p.threadsSyncPercent,
                                      p.threadsPhysicalCoreUtilizationPercent, p.loadAvgMean));
}

// Whether an accelerator section the report shows gives advice.
bool storeAccelerators(Filler &f, const PerformanceData &p, const ProfilerData &profile,
                       bool accelerators)
{
    // Becomes true if at least one kind of GPU both is present and has advice.
    bool advises = false;
    // Without accelerator metrics the ids are still stored, but as NaN, so a definition that
    // refers to them finds a value.
    const auto orNan = [&](double value) { return accelerators ? value : nan; };
    f.set("cuda.error", accelerators
                            ? profile.getFirstMetricError(QStringLiteral("nvidia_gpu_usage"))
                            : QString());
    f.set("cuda.gpusInUsePercent", orNan(p.nvidiaUsagePercent));
    f.set("cuda.peakMemoryPercent", orNan(p.nvidiaPeakMemoryPercent));
    f.set("cuda.meanMemoryPercent", orNan(p.nvidiaMeanMemoryPercent));
    // A section counts where the report shows it: with that kind of GPU.
    if (accelerators
        && f.advice("cuda", cudaAdvice(p.nvidiaUsagePercent, p.nvidiaPeakMemoryPercent))
        && p.hasNvidiaGpus)
        advises = true;
    // The accelerators flag is passed on, as the memory per GPU has to follow the same switch as
    // the percentages above.
    const DoublePrecision cudaMemory = gpuMemoryPerGpu(
        profile, QStringLiteral("nvidia_total_memory"), p.nvidiaGpusPerNode.value, accelerators);
    f.set("applicationDetails.cudaGpuMemory", cudaMemory.toQVariant());

    f.set("rocm.error", accelerators
                            ? profile.getFirstMetricError(QStringLiteral("rocm.gpu_utilization"))
                            : QString());
    f.set("rocm.gpusInUsePercent", orNan(p.rocmUsagePercent));
    f.set("rocm.peakMemoryPercent", orNan(p.rocmPeakMemoryPercent));
    f.set("rocm.meanMemoryPercent", orNan(p.rocmMeanMemoryPercent));
    // The order of the conditions matters. The advice is written whenever accelerator metrics
    // exist, and only the result depends on the GPU kind: with metrics and advice but no such GPU,
    // the slots are filled and advises stays as it was.
    if (accelerators && f.advice("rocm", rocmAdvice(p.rocmUsagePercent, p.rocmPeakMemoryPercent))
        && p.hasRocmGpus)
        advises = true;
    const DoublePrecision rocmMemory = gpuMemoryPerGpu(
        profile, QStringLiteral("rocm.gpu_total_memory"), p.rocmGpusPerNode.value, accelerators);
    f.set("applicationDetails.rocmGpuMemory", rocmMemory.toQVariant());

    // Combines the two memory figures above, so it must follow both.
    f.set("applicationDetails.hostGpuMemory.plain",
          hostGpuMemory(cudaMemory, rocmMemory).toQVariant());
    return advises;
}

// The energy part treats accelerator values by the accelerators flag and the GPU kinds, the NCCL
// part by hasNcclMetrics alone.
void storeEnergyAndNccl(Filler &f, const PerformanceData &p, const ProfilerData &profile,
                        bool accelerators)
{
    // The total decides for the whole section: if it is NaN, the profile counts as having no
    // energy metrics.
    f.set("energy.hasMetrics", !std::isnan(p.totalEnergyWh));
    f.set("energy.hasCpuPower", p.hasCpuEnergy);
    const QString note = energyNote(p.energySource);
    // Needs both the energy figures and the accelerator metrics; either one alone leaves the flag
    // false.
    f.set("energy.hasAccPower", p.hasAccEnergy && accelerators);
    f.set("energy.total.plain", p.totalEnergyWh);
    f.set("energy.cpuTotal.plain", p.cpuEnergyWh);
    f.set("energy.accTotal.plain", p.accEnergyWh);
    f.set("energy.cpuPercent", p.cpuEnergyPercent);
    f.set("energy.accPercent", p.accEnergyPercent);
    f.set("energy.otherPercent", p.otherEnergyPercent);
    // A negative peak marks a missing figure and is stored as NaN. NaN itself fails the comparison
    // and stays NaN.
    f.set("energy.nodePeakPower", p.systemPeakPower >= 0 ? p.systemPeakPower : nan);
    f.set("energy.nodeMeanPower", p.systemMeanPower);
    // The default report shows these, and no figure of a profile gives them:
    // left out, the report could not be rendered.
    for (const char *id :
         {DefaultMetrics::EnergyNodeMeanMpiCpuPower, DefaultMetrics::EnergyNodeMeanIoCpuPower,
          DefaultMetrics::EnergyNodeMeanOmpCpuPower, DefaultMetrics::EnergyNodeMeanOtherCpuPower,
          DefaultMetrics::EnergyMpiCpuPercent, DefaultMetrics::EnergyIoCpuPercent,
          DefaultMetrics::EnergyOmpCpuPercent, DefaultMetrics::EnergyOtherCpuPercent})
        f.setIfDefined(id, nan);
    f.setIfDefined(DefaultMetrics::EnergyError, QString(QLatin1String("")));
    // The two status texts carry the first error of the system and CPU power metrics into the
    // energy advice, so it can say why figures are absent.
    const QString systemStatus
        = energyMetricStatusText(translated("System power metrics"),
                                 profile.getFirstMetricError(p.systemPowerMetricId));
    const QString cpuStatus = energyMetricStatusText(
        translated("CPU metrics"), profile.getFirstMetricError(p.cpuPowerMetricId));
    // A GPU kind that is not present is passed as NaN, so its usage figure cannot influence the
    // advice. The NVIDIA and ROCm figures are decided separately, and a node may have either.
    f.advice("energy",
             energyAdvice(p.hasCpuEnergy, p.hasAccEnergy, note, systemStatus, cpuStatus,
                          p.nodeMemPeakPercent, p.mpiPercent, p.cpuEnergyPercent, p.cpuMemPercent,
                          p.hasNvidiaGpus ? p.nvidiaUsagePercent : nan,
                          p.hasRocmGpus ? p.rocmUsagePercent : nan));

    // Follows its own flag and not the accelerators one; without NCCL metrics all six values below
    // are stored as NaN.
    const auto nccl = [&](double value) { return p.hasNcclMetrics ? value : nan; };
    f.set("nccl.collectivePercent", nccl(p.ncclCollectivePercent));
    f.set("nccl.p2pPercent", nccl(p.ncclP2pPercent));
    f.set("nccl.collectiveRate", nccl(p.ncclCollectiveRate));
    f.set("nccl.p2pRate", nccl(p.ncclP2pRate));
    f.set("nccl.collectiveAbsolute", nccl(p.ncclCollectiveSeconds));
    f.set("nccl.p2pAbsolute", nccl(p.ncclP2pSeconds));
}

// The sections' advising decides where the entries send the reader.
void storeSummary(yardstick &report, Filler &f, const PerformanceData &p, bool accelerators,
                  const SectionsAdvising &advising)
{
    // The CPU entry alone weighs the advising of two sections, since its advice may lead to the
    // CPU or to the accelerator section.
    report.setSummaryEntryAdvice(
        QStringLiteral("overview.cpu"),
        summaryEntryAdvice(classifyCpu(p.computePercent, accelerators, p.isPython, advising.cpu,
                                       advising.accelerators)));
    report.setSummaryEntryAdvice(QStringLiteral("overview.mpi"),
                                 summaryEntryAdvice(classifyMpi(p.mpiPercent, advising.mpi)));
    report.setSummaryEntryAdvice(QStringLiteral("overview.io"),
                                 summaryEntryAdvice(classifyIo(p.ioPercent, advising.io)));
    // There is no Python field in SectionsAdvising, so this entry is classified by its percentage
    // only.
    report.setSummaryEntryAdvice(QStringLiteral("overview.python"),
                                 summaryEntryAdvice(classifyPython(p.pythonPercent)));
    report.setSummaryOverviewAdvice(overviewAdvice(p.mpiPercent));
    // Chosen from the same four percentages that the overview shows.
    report.setDominantMetric(
        dominantMetric(p.computePercent, p.mpiPercent, p.ioPercent, p.pythonPercent));
    // An empty name means the run has no second bound; the overview.bound2 values then stay as the
    // definition has them.
    const QString section = secondaryBoundSection(p);
    if (section.isEmpty())
        return;
    // These ids must exist in the definition. With a definition that lacks them the setter leaves
    // an error in the report instead of adding them, which is one reason why the summary is tied
    // to the default template.
    f.set("overview.bound2.long", translated("Accelerator-bound"), Mode::RejectIfUndefined);
    f.set("overview.bound2.short", translated("accelerator"), Mode::RejectIfUndefined);
    f.set("overview.bound2.subsectionHeading", translated("Accelerators"),
          Mode::RejectIfUndefined);
    // The section name serves both as the type and as the id of the subsection, so it must be the
    // id of a real section.
    f.set("overview.bound2.type", section, Mode::RejectIfUndefined);
    f.set("overview.bound2.subsectionId", section, Mode::RejectIfUndefined);
}

} // namespace

// Reads the sources itself and so asks the portal on the calling thread; a conversion on a worker
// uses the overload below with sources taken earlier.
void setApplicationDetails(yardstick &report, const PerformanceData &figures,
                           const ProfilerData &profile)
{
    setApplicationDetails(report, figures, profile, applicationSources(profile));
}

// Stores the list in the order applicationDetails built it. An id that the definition does not
// declare is rejected, so a new entry there needs its declaration too.
void setApplicationDetails(yardstick &report, const PerformanceData &figures,
                           const ProfilerData &profile, const ApplicationSources &sources)
{
    const ApplicationDetails details = applicationDetails(figures, profile, sources);
    // The units depend on how processes are named for this run, so they are set here and not left
    // to the definition.
    report.setMetricUnits(QStringLiteral("applicationDetails.processes.plain"),
                          details.processUnits);
    for (const auto &value : details.values)
        report.setMetricValue(value.first, value.second, Mode::RejectIfUndefined);
}

// Writes the five figures in any case, so their ids are always present; the advice follows only
// when the analyser left comments.
void setThreadAffinityFigures(yardstick &report, const ProfilerData &profile)
{
    const QString section = QStringLiteral("taa");
    // The existence of the section is passed on so that no exemplar is analysed for a report that
    // would not show the result. The figures are then NaN.
    const ThreadAffinityFigures figures
        = threadAffinityFigures(profile, report.sectionExists(section));
    report.setMetricValue(QStringLiteral("taa.boundLogicalCorePercent"),
                          figures.boundLogicalCorePercent, Mode::AddIfUndefined);
    report.setMetricValue(QStringLiteral("taa.boundLogicalCoreString"),
                          figures.boundLogicalCoreString, Mode::AddIfUndefined);
    report.setMetricValue(QStringLiteral("taa.meanComputeThreadsPerUsedLogicalCore"),
                          figures.meanComputeThreadsPerUsedLogicalCore, Mode::AddIfUndefined);
    report.setMetricValue(QStringLiteral("taa.meanLogicalCoresPerComputeThread"),
                          figures.meanLogicalCoresPerComputeThread, Mode::AddIfUndefined);
    report.setMetricValue(QStringLiteral("taa.meanLogicalCoresPerPhysicalCore"),
                          figures.meanLogicalCoresPerPhysicalCore, Mode::AddIfUndefined);
    // Without comments the advice slots of the section are left as they are.
    if (figures.comments.isEmpty())
        return;
    // The report decides how many slots there are, and affinityAdvice stays within that number.
    // Its numbering starts at 1, like the slots in Filler::advice.
    for (const auto &slot :
         affinityAdvice(figures.comments, report.getSubsectionAdviceMaxNumber(section)))
        report.setSubsectionAdvice(section, slot.first, slot.second);
}

// Stores the metrics that the definition itself asks for from the profile, in contrast to the
// built-in ids written by the store functions.
void setProfilerMetricValues(yardstick &report, const ReportDefinition &definition,
                             const ProfilerData &profile)
{
    for (const ProfilerMetricValue &value : profilerMetricValues(definition, profile)) {
        // A warning does not replace the value: both are stored under the same id.
        if (!value.warning.isEmpty())
            report.setWarningMessage(value.id, value.warning);
        report.setMetricValue(value.id, value.value, Mode::RejectIfUndefined);
    }
}

namespace {

// The conversion once the figures are known.
yardstick *reportOf(const PerformanceData &p, const ProfilerData &profile,
                    const ApplicationSources &sources, const ReportDefinition &definition,
                    const QString &templateName, YardstickSummary *summary)
{
    // The unique_ptr frees the report if a step throws; release hands it to the caller at the two
    // returns.
    auto report = std::make_unique<yardstick>(definition);
    // Without valid figures the caller still gets a report, never null, but one that holds nothing
    // beyond its definition. The summary, if given, is left unchanged.
    if (!p.valid)
        return report.release();
    // The caller may pass null if it does not need the four percentages.
    if (summary)
        *summary = {p.computePercent, p.mpiPercent, p.ioPercent, p.pythonPercent};
    // Taken once and passed to every section that needs it, so they cannot disagree on whether
    // accelerator metrics exist.
    const bool accelerators = p.hasAccPackMetrics();
    Filler f(*report);

    report->setMetricValuesSource(valuesSourceUrl(profile));
    storeFigures(f, p);
    setApplicationDetails(*report, p, profile, sources);
    SectionsAdvising advising;
    // The advising flags are collected here and in the next calls and read in storeSummary. A
    // section moved after the summary would count as giving no advice.
    advising.cpu = storeCpu(f, p, accelerators);
    storeMpiAndIo(f, p, profile, &advising);
    storeMemoryAndThreads(f, p, profile);
    advising.accelerators = storeAccelerators(f, p, profile, accelerators);
    storeEnergyAndNccl(f, p, profile, accelerators);
    // Needs a positive cycles figure, which NaN is not, and a definition with the section.
    // perfAdvice may also return nothing, and then no slot is written.
    if (p.perfCyclesPerInstruction > 0 && report->sectionExists(QStringLiteral("perf"))) {
        if (const auto advice = perfAdvice(p))
            f.advice("perf", *advice);
    }
    // Tells whether the profile has affinity data at all, which is separate from whether the
    // definition has a section for it.
    f.set("applicationDetails.hasThreadAffinityAdvisorEnabled", profile.hasThreadAffinityData());
    setThreadAffinityFigures(*report, profile);
    // Runs only for the default template and only now, when the advising of all sections is known.
    if (templateName == DefaultMetrics::templateName())
        storeSummary(*report, f, p, accelerators, advising);
    // Comes last and rejects undeclared ids, so it adds no metric to the report.
    setProfilerMetricValues(*report, definition, profile);
    return report.release();
}

} // namespace

// The caller owns the result. The tree is optional: with null the figures come from the profile
// alone. secondProfile has no influence on the result.
yardstick *convertToReport(const ProfilerData &profile, const ProfilerData *secondProfile,
                           const MultiSamplePSVModelRootItem *tree,
                           const ReportDefinition &definition, const QString &templateName,
                           YardstickSummary *summary)
{
    Q_UNUSED(secondProfile);
    // Reads portal and settings while building the argument, so this overload belongs on the
    // thread that may use them.
    return reportOf(tree ? computePerformanceData(profile, tree) : computePerformanceData(profile),
                    profile, applicationSources(profile), definition, templateName, summary);
}

// Collects beforehand what the conversion must not read on a worker. Call it on the GUI thread,
// then pass the result to the overload that takes a context.
ConversionContext ConversionContext::take(const ProfilerData &profile)
{
    return {MergedTreeContext::take(nullptr), applicationSources(profile)};
}

// Works from the context and does not call applicationSources, so it can run on a worker. Returns
// null when cancelled, which callers must check; otherwise they own the report. progress may be
// null, and then the conversion cannot be cancelled.
yardstick *convertToReport(const ProfilerData &profile, const ConversionContext &context,
                           const ReportDefinition &definition, const QString &templateName,
                           MultiSamplePSVModelProgress *progress)
{
    const PerformanceData p = computePerformanceData(profile, context.tree, progress);
    // Figures of a cancelled computation may be incomplete, so they are dropped before a report is
    // made from them.
    if (progress && progress->isCancelled())
        return nullptr;
    // Held by a unique_ptr so that a cancellation noticed below destroys the finished report. This
    // path hands out no summary, hence the null.
    std::unique_ptr<yardstick> report(
        reportOf(p, profile, context.sources, definition, templateName, nullptr));
    if (progress && progress->isCancelled())
        return nullptr;
    // Done after the last cancellation check, so the work is spent only on a report that is handed
    // over, and it is finished before the caller sees the report.
    report->prepareCachedInfo();
    return report.release();
}

} // namespace gauge
