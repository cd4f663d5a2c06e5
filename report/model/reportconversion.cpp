/*
 * Supplies the small steps that turn a profile and its performance figures into the texts and
 * choices a report stores: its source address, error notes, energy wording, GPU memory, the
 * dominant metric and the perf advice. The functions keep no state and can be called in any order.
 * Missing figures arrive as NaN or as values not above zero, so many tests are written to treat
 * both as absent. An empty string or an empty optional tells the caller there is nothing to show.
 */
#include "report/model/reportconversion.h"

#include "platform/kiv-util/internstringcache.h"
#include "platform/kiv-util/pathstring.h"
#include "profiler/profile/profilerdata.h"

#include <QCoreApplication>

#include <cmath>

namespace gauge {

namespace {

// Looks texts up in the "QObject" context, the one QObject::tr uses, so both ways of translating
// share the same entries.
QString translated(const char *text)
{
    return QCoreApplication::translate("QObject", text);
}

} // namespace

// The made-up name joins its parts with underscores: program prog on 8 processes and 2 nodes, with
// a thread text of 4, reads prog_8p_2n_4t_ followed by the start time.
QUrl valuesSourceUrl(const ProfilerData &profile)
{
    const QString file = profile.sourceLumFile();
    if (!file.isEmpty())
        return QUrl::fromLocalFile(file);
    const QString text
        = QStringLiteral("zorvane:/%1_%2p_%3n_%4t_%5")
              .arg(PathString(InternStringCache::intern(profile.target())).fileName(),
                   QString::number(profile.numTargetProcs()), QString::number(profile.numNodes()),
                   profile.formatOmpNumThreads(),
                   profile.jobStartTime().toString(QStringLiteral("yyyy-MM-dd_hh-mm")));
    // A program name may hold characters such as spaces that a URL does not allow; tolerant
    // parsing accepts and encodes them.
    return QUrl(text, QUrl::TolerantMode);
}

QString metricErrorText(const QString &pattern, const QString &error)
{
    return error.isEmpty() ? QString() : pattern.arg(error);
}

QString memoryErrorText(const PerformanceData &p, const ProfilerData &profile)
{
    // A figure missing without a recorded error has nothing to name.
    auto missing = [&profile](double peak, const char *pattern, const QString &metricId) {
        // A NaN peak is not above zero, so it counts as missing just as zero does.
        return peak > 0
            ? QString()
            : metricErrorText(translated(pattern), profile.getFirstMetricError(metricId));
    };
    const QString process = missing(p.rssPeak, "Process memory usage metrics: %1", p.rssMetricId);
    const QString node
        = missing(p.nodeMemPeakPercent, "Node memory usage metrics: %1", p.nodeMemMetricId);
    // The separator is added only between two sentences, so a single one has no stray space around
    // it.
    const QString space
        = !process.isEmpty() && !node.isEmpty() ? QStringLiteral(" ") : QString();
    return QStringLiteral("%1%2%3").arg(process, space, node);
}

QString energyNote(PerformanceData::EnergySource source)
{
    switch (source) {
    case PerformanceData::NoEnergy:
        return translated("Energy metrics are not available on this system.");
    // With a reading for the whole system nothing was calculated from parts, so there is nothing
    // to explain.
    case PerformanceData::SystemMeter:
        return QString();
    case PerformanceData::CpuAndAccelerators:
        return translated("The <span class=\"%1\">whole system energy</span> has been calculated "
                          "using the <span class=\"%2\">CPU</span> and <span class=\"%3\">"
                          "accelerator</span> energy usage.")
            .arg(QStringLiteral("energy"), QStringLiteral("energy.cpuPercent"),
                 QStringLiteral("energy.accPercent"));
    case PerformanceData::CpuOnly:
        return translated("The <span class=\"%1\">whole system energy</span> has been calculated "
                          "using the <span class=\"%2\">CPU</span> energy usage.")
            .arg(QStringLiteral("energy"), QStringLiteral("energy.cpuPercent"));
    case PerformanceData::AcceleratorsOnly:
        return translated("The <span class=\"%1\">whole system energy</span> has been calculated "
                          "using the <span class=\"%2\">accelerator</span> energy usage.")
            .arg(QStringLiteral("energy"), QStringLiteral("energy.accPercent"));
    }
    return QString();
}

// Fits the error into a sentence after the label. With the label "Power metrics", "Not supported"
// becomes "Power metrics are not supported" and "Requires x" becomes "Power metrics requires x";
// any other error follows a colon unchanged.
QString energyMetricStatusText(const QString &label, const QString &error)
{
    if (error.isEmpty())
        return QString();
    QString text;
    QString rest = error;
    if (error.startsWith(QLatin1String("Not"))) {
        text = QStringLiteral("%1 are ").arg(label);
        rest.replace(QLatin1String("Not"), QLatin1String("not"));
    } else if (error.startsWith(QLatin1String("Requires"))) {
        text = QStringLiteral("%1 ").arg(label);
        rest.replace(QLatin1String("Requires"), QLatin1String("requires"));
    } else {
        text = QStringLiteral("%1: ").arg(label);
    }
    // The profile's text reaches the page as advice markup.
    return text + rest.toHtmlEscaped();
}

DoublePrecision gpuMemoryPerGpu(const ProfilerData &profile, const QString &totalMemoryId,
                                double gpusPerNode, bool accelerators)
{
    DoublePrecision memory;
    memory.value = PerformanceData::nan;
    memory.precision = 0;
    if (!accelerators)
        return memory;
    // A NaN mean stays NaN through the division, so an uncollected metric ends as {NaN, 0}, the
    // same as a run without accelerators.
    memory.value = wholeRunMeanOrNan(profile, totalMemoryId) / gpusPerNode;
    // The spread is that of the total metric, before the division by GPUs, and is read only once
    // the mean is known to exist.
    if (!std::isnan(memory.value))
        memory.precision = profile.metric(totalMemoryId).standardDeviation() > 104857600 ? 1 : 0;
    return memory;
}

// The figure is passed on whole, so the precision stays with the value it was worked out for. If
// both are NaN the result is NaN too.
DoublePrecision hostGpuMemory(const DoublePrecision &cuda, const DoublePrecision &rocm)
{
    return std::isnan(cuda.value) ? rocm : cuda;
}

QString summaryEntryAdvice(const Classification &classification)
{
    if (classification.second.isEmpty())
        return translated("This is <span class=\"summary_class\">%1</span>.")
            .arg(classification.first);
    return translated("This is <span class=\"summary_class\">%1</span>; %2")
        .arg(classification.first, classification.second);
}

// The order of the tests settles ties: with c and m at 40, i at 20 and p at 0, the I/O test fails
// and MPI wins over compute. Each test compares against all the other shares, so one NaN fails all
// three and the answer is compute.
QString dominantMetric(double c, double m, double i, double p)
{
    if (i >= c && i >= m && i >= p)
        return QStringLiteral("overview.io.percent");
    if (m >= c && m >= i && m >= p)
        return QStringLiteral("overview.mpi.percent");
    if (p >= m && p >= c && p >= i)
        return QStringLiteral("overview.python.percent");
    return QStringLiteral("overview.cpu.percent");
}

QString secondaryBoundSection(const PerformanceData &p)
{
    // The negated comparison also rejects a NaN count of GPUs.
    if (!p.hasAccPackMetrics() || !(p.gpusPerNode.value > 0))
        return QString();
    // Tested first, so a run with both kinds of GPU is reported as "cuda".
    if (p.hasNvidiaGpus && p.nvidiaGpusPerNode.value > 0)
        return QStringLiteral("cuda");
    if (p.hasRocmGpus && p.rocmGpusPerNode.value > 0)
        return QStringLiteral("rocm");
    return QString();
}

// Tells two empty results apart: no value when cycles per instruction are missing, and a pair of
// empty advices when they are known but the other counters give nothing to say.
std::optional<AdvicePair> perfAdvice(const PerformanceData &p)
{
    if (!(p.perfCyclesPerInstruction > 0))
        return std::nullopt;
    // The first advice needs all three counts. The second, below, is content with either kind of
    // stall, so it also serves runs where only part of the first set was measured.
    if (p.perfFpScalarOps > 0 && p.perfFpVectorOps > 0 && p.perfMemAccesses > 0)
        return linuxPerfAdvice1(p.perfCyclesPerInstruction, adviceCount(p.perfFpScalarOps),
                                adviceCount(p.perfFpVectorOps), adviceCount(p.perfMemAccesses));
    if (p.perfBackendStalls > 0 || p.perfFrontendStalls > 0)
        return linuxPerfAdvice2(p.perfCyclesPerInstruction, adviceCount(p.perfBackendStalls),
                                adviceCount(p.perfFrontendStalls));
    return AdvicePair();
}

} // namespace gauge
