// The user's CPU hardware-event metrics of a run, added to the run's metric
// definitions, and the built-in metrics that count the same counters taken
// out of the run.
#include "profiler/session/lumworkflow.h"

#include "common/config/kivconfig.h"
#include "common/config/lumconfig.h"
#include "common/launch/portalutils.h"
#include "common/portal/portal.h"
#include "profiler/metrics/cpumetricselector.h"
#include "profiler/metrics/metric.h"
#include "profiler/metrics/pmuproberesult.h"

namespace {

// Metrics are sorted into families by id prefix alone. The trailing dot is part of the match:
// "com.zorvane.metrics.perf.x" is a legacy perf metric, while an id that goes on with
// "perf_event." after "metrics." is not.
const QLatin1String legacyPapiPrefix("com.zorvane.metrics.papi.");
const QLatin1String legacyPerfPrefix("com.zorvane.metrics.perf.");
const QLatin1String perfEventPrefixes[] = {QLatin1String("com.quarn.strix.metrics.perf_event."),
                                           QLatin1String("com.tavrel.strix.metrics.perf_event.")};

bool startsWith(const QString &id, QLatin1String prefix)
{
    return id.startsWith(prefix, Qt::CaseSensitive);
}

// Keeps every metric but the perf ones, legacy or configurable.
class MetricFilterExcludePerf : public MetricDefinitions::MetricFilter
{
public:
    // True keeps a metric, false takes it out. Both perf_event prefixes are tested as well as the
    // legacy one, so PAPI metrics pass.
    bool operator()(const Metric &metric) const override
    {
        const QString &id = metric.getId();
        if (startsWith(id, legacyPerfPrefix))
            return false;
        for (QLatin1String prefix : perfEventPrefixes) {
            if (startsWith(id, prefix))
                return false;
        }
        return true;
    }
};

// Keeps every metric but the legacy perf and PAPI ones.
class MetricFilterExcludeLegacyPerfPapi : public MetricDefinitions::MetricFilter
{
public:
    // Ids with a perf_event prefix pass here, unlike in the filter above.
    bool operator()(const Metric &metric) const override
    {
        const QString &id = metric.getId();
        return !startsWith(id, legacyPerfPrefix) && !startsWith(id, legacyPapiPrefix);
    }
};

// Portal::readTextFile's answers.
constexpr int FileRead = 0;
// Any answer other than these two is handled as "no such file".
constexpr int FileUnreadable = 2;

} // namespace

// Works in a fixed order: fetch the probes, set the target CPU, parse the metrics text, settle
// conflicts with the legacy metrics, then add the user's metrics. True does not mean that metrics
// were added: it is also the result when legacy PAPI wins or the selector is disabled.
bool LUMWorkflow::applyConfigurableCpuMetrics()
{
    // Cleared first, so that no early return leaves the summary of an earlier run behind.
    mCpuMetricsSummary = CpuMetricsSummary();
    // Returns false so that each failing step can end with "return fail(...)". The message and the
    // exit code come before the signal, whose directly connected receivers run inside the emit.
    auto fail = [this](const QString &text, const QString &details) {
        showCritical(text, details);
        setExitCodeIfOffline();
        emit startupAborted();
        return false;
    };

    CpuMetricSelector selector;
    const KIVConfig *config = KIVConfig::getInstance();
    const LUMConfig *profiler = config ? config->getLUMConfig() : nullptr;
    const QString cpuId = profiler ? profiler->getTargetHostCpuId() : QString();
    const QString probeFile = profiler ? profiler->getTargetHostProbeFile() : QString();
    const QString metricsText = profiler ? profiler->getPerfMetricsString() : QString();

    // Without a portal or its utils the probes stay invalid and the next check ends the start-up,
    // so portal is not null further down. This holds even when no metrics text is configured.
    Portal *portal = Portal::getInstance();
    const Maybe<PmuProbeResult> probes
        = portal && portal->utils() ? portal->utils()->getPmuProbes() : Maybe<PmuProbeResult>();
    if (!probes.isValid())
        return fail(QStringLiteral("Unable to retrive list of target host files : connection to "
                                   "the remote server lost"),
                    QString());
    // A valid answer can still carry an error of its own.
    if (!probes.value().error().isEmpty())
        return fail(QStringLiteral("Unable retrive list of target host files: %1")
                        .arg(probes.value().error()),
                    QString());

    // An empty CPU id skips this step and is no error.
    if (!cpuId.isEmpty()
        && !selector.setTargetCpu(cpuId, probes.value().getProbeWithFileName(probeFile)))
        return fail(
            QStringLiteral("Error in target host cpuid specification string: %1").arg(cpuId),
            selector.errorMessage());

    // The text is tried as a file name first, so an expression that is also the name of a readable
    // file is read as that file. The second argument of setMetrics is the file name, or empty for
    // an expression.
    if (!metricsText.isEmpty()) {
        QString contents;
        QString error;
        const int answer = portal->readTextFile(metricsText, contents, &error);
        bool parsed = false;
        if (answer == FileRead) {
            parsed = selector.setMetrics(contents, metricsText);
        } else if (answer == FileUnreadable) {
            return fail(QStringLiteral("Unable to open file '%1' : %2").arg(metricsText, error),
                        QString());
        } else {
            // No such file: the text is the expression itself.
            parsed = selector.setMetrics(metricsText, QString());
        }
        if (!parsed)
            return fail(QStringLiteral("Error in CPU metrics specification string (target cpuid "
                                       "= %1): %2")
                            .arg(cpuId, metricsText),
                        selector.errorMessage());
    }

    // The legacy PAPI metrics win: with one of them on, no perf metric runs.
    const QMap<QString, Metric> metrics = mMetricDefinitions.getAllMetrics();
    // One enabled legacy PAPI metric is enough; disabled ones don't count. The user's metrics are
    // then not added and the summary stays empty, although an error in their text has already
    // ended the start-up above.
    for (const Metric &metric : metrics) {
        if (!startsWith(metric.getId(), legacyPapiPrefix) || !metric.isEnabled())
            continue;
        QString error;
        // A failed filter is only shown: the run goes on.
        if (!mMetricDefinitions.applyFilter(MetricFilterExcludePerf(), error))
            showCritical(QStringLiteral("%1\nFailed to disable metrics that may conflict with the "
                                        "legacy PAPI metrics, all such CPU metrics may be "
                                        "inaccurate")
                             .arg(error));
        return true;
    }

    // Leaves the definitions as they were, legacy perf metrics included.
    if (selector.isDisabled())
        return true;
    if (!selector.isUsable())
        return fail(QStringLiteral("One or more events are not fully specified (missing "
                                   "type/config code): %1")
                        .arg(selector.friendlyString(CpuMetricSelector::ExcludeGlobalAttributes)),
                    selector.errorMessage());

    QString error;
    // Any PAPI metric still present is a disabled one, as an enabled one would have returned
    // above. As before, a failure here doesn't stop the run.
    if (!mMetricDefinitions.applyFilter(MetricFilterExcludeLegacyPerfPapi(), error))
        showCritical(QStringLiteral("%1\nFailed to disable metrics that may conflict with the "
                                    "configurable perf_event metrics, all such CPU metrics may "
                                    "be inaccurate")
                         .arg(error));
    selector.addToMetricDefinitions(mMetricDefinitions);

    // Filled only once the metrics are added. rawInput holds the file's name when they came from a
    // file, not its contents.
    mCpuMetricsSummary.fromFile = selector.isFromFile();
    mCpuMetricsSummary.rawInput
        = selector.isFromFile() ? selector.rawInputFilename() : selector.rawInputString();
    mCpuMetricsSummary.friendlyString
        = selector.friendlyString(CpuMetricSelector::ExcludeGlobalAttributes);
    mCpuMetricsSummary.globalAttributes = selector.globalAttributeStrings().join(QStringLiteral(", "));
    mCpuMetricsSummary.fullySpecified = selector.fullySpecifiedString();
    return true;
}
