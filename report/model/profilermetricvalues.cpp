/*
 * Turns the sampled metrics a report definition names into one number each, plus a warning where
 * no number can be given. profilerMetricValues walks the definition's metrics, and for each it
 * either explains why the metric is missing or failed, or hands it to aggregate. The reduction has
 * two stages: sampleValueOf picks one statistic over the processes at a sample, then aggregate
 * combines those over the samples. NaN stands for "no value" throughout. The requirement helpers
 * decide only whether an error is worth a warning, not whether a value is computed.
 */
#include "report/model/profilermetricvalues.h"

#include "profiler/metrics/metricdefinitions.h"
#include "profiler/profile/profilerdata.h"
#include "profiler/samples/scalarmetric.h"

#include <limits>

namespace gauge {

namespace {

constexpr double nan = std::numeric_limits<double>::quiet_NaN();

// A requirement is a metric name, or a name after "!" for the opposite. A metric that was sampled
// but recorded an error counts as unavailable, so "!x" holds for it. An empty requirement would be
// looked up as a metric with an empty name, which is why callers test for empty first.
bool requirementHolds(const QString &requirement, const ProfilerData &profile)
{
    const bool negated = requirement.startsWith(QLatin1Char('!'));
    const QString name = negated ? requirement.mid(1) : requirement;
    const bool available
        = profile.hasSampledMetric(name) && profile.getFirstMetricError(name).isEmpty();
    // Comparing the two flags covers both forms: for "!x" with x not sampled, available is false
    // and negated true, so the requirement holds.
    return available != negated;
}

// Whether a subsection entry the report shows holds the metric.
bool usedInReport(const QString &id, const QList<ReportDefinition::SubsectionDef> &subsections,
                  const ProfilerData &profile)
{
    for (const ReportDefinition::SubsectionDef &subsection : subsections) {
        // A subsection whose own requirement fails hides its entries, whatever they require
        // themselves. The same metric may still be found in a later subsection.
        if (!subsection.requires.isEmpty() && !requirementHolds(subsection.requires, profile))
            continue;
        for (const ReportDefinition::SubsectionEntryDef &entry : subsection.entries) {
            if (entry.reportMetric == id
                && (entry.requires.isEmpty() || requirementHolds(entry.requires, profile)))
                return true;
        }
    }
    return false;
}

// Picks the wording by matching phrases inside the profile's error text. The order matters: a
// disabled metric is a warning even if it is a perf metric. An error whose phrase is not
// recognised falls through to the last, general form.
QString errorWarning(const QString &metricRef, const QString &id, const QString &error)
{
    if (error.contains(QLatin1String("Disabled by the configuration."))
        || error.contains(QLatin1String("Disabled by the user.")))
        return QStringLiteral("\nMetric %1 (referenced by report metric %2) has a warning: %3")
            .arg(metricRef)
            .arg(id)
            .arg(error);
    // This form leaves out the error text, since the sentence already gives the reason.
    if (metricRef.startsWith(QLatin1String("com.zorvane.metrics.perf."))
        && error.contains(QLatin1String("not supported on this platform.")))
        return QStringLiteral("\nMetric %1 (referenced by report metric %2) is not included "
                              "because underlying performance counter is not supported on "
                              "this platform.")
            .arg(metricRef)
            .arg(id);
    return QStringLiteral("\nMetric %1 (referenced by report metric %2) has an error: %3")
        .arg(metricRef)
        .arg(id)
        .arg(error);
}

// Example: two samples whose chosen statistic is 3 and 5 give a mean of 4, a maximum of 5 and a
// minimum of 3.
double aggregate(const ProfilerData &profile, const ReportDefinition::MetricDef &metric)
{
    const int n = profile.numSamples();
    const auto s = [&](int i) {
        return sampleValueOf(profile.getMetricAt(metric.metricRef, i), metric.sampleValue);
    };
    switch (metric.aggregation) {
    case ReportDefinition::AggregationMean: {
        if (n == 0)
            return nan;
        double sum = 0;
        for (int i = 0; i < n; ++i)
            sum += s(i);
        return sum / n;
    }
    case ReportDefinition::AggregationMax: {
        // Without samples there is no sample 0 to start from, so this must come before the first
        // s(0).
        if (n == 0)
            return nan;
        double c = s(0);
        for (int i = 1; i < n; ++i) {
            const double v = s(i);
            if (v > c)
                c = v;
        }
        return c;
    }
    case ReportDefinition::AggregationMin: {
        if (n == 0)
            return nan;
        double c = s(0);
        for (int i = 1; i < n; ++i) {
            const double v = s(i);
            // Written as a negation, this also replaces a NaN held in c by the next sample,
            // whereas the maximum above keeps a NaN it started with.
            if (!(c < v))
                c = v;
        }
        return c;
    }
    case ReportDefinition::AggregationUnset:
        break;
    }
    return nan;
}

} // namespace

double sampleValueOf(const ScalarMetric &statistics, ReportDefinition::SampleValueType type)
{
    switch (type) {
    case ReportDefinition::SampleValueMin:
        return statistics.min().to_double();
    case ReportDefinition::SampleValueMax:
        return statistics.max().to_double();
    case ReportDefinition::SampleValueMean:
        return statistics.mean().to_double();
    case ReportDefinition::SampleValueSum:
        return statistics.sum().to_double();
    case ReportDefinition::SampleValueUnset:
        break;
    }
    return nan;
}

QVector<ProfilerMetricValue> profilerMetricValues(const ReportDefinition &definition,
                                                  const ProfilerData &profile)
{
    QVector<ProfilerMetricValue> values;
    // Fetched once ahead of the loop because getSubsectionList copies and sorts the whole list on
    // each call.
    const QList<ReportDefinition::SubsectionDef> subsections = definition.getSubsectionList();
    const auto &known = profile.getMetricDefinitions().getAllMetrics();
    for (const ReportDefinition::MetricDef &metric : definition.getMetricDefinitionList()) {
        if (metric.source != QLatin1String("metric"))
            continue;
        ProfilerMetricValue value;
        value.id = metric.id;
        // Overrides the struct's default of 0, so that a metric without data cannot be mistaken
        // for a measured zero.
        value.value = nan;
        if (!known.contains(metric.metricRef)) {
            value.warning = QStringLiteral("\nMetric %1 (referenced by report metric %2) was not "
                                           "collected when .lum file was generated.")
                                .arg(metric.metricRef)
                                .arg(metric.id);
        } else {
            const QString error = profile.getFirstMetricError(metric.metricRef);
            if (!error.isEmpty()) {
                // An error in a metric that no visible entry uses leaves the value at NaN without
                // a warning.
                if (usedInReport(metric.id, subsections, profile))
                    value.warning = errorWarning(metric.metricRef, metric.id, error);
            } else {
                value.value = aggregate(profile, metric);
            }
        }
        // Reached on success and failure alike, so a caller gets one result per metric taken from
        // the profile and can tell the cases apart by value and warning.
        values.append(value);
    }
    return values;
}

} // namespace gauge
