#include "profiler/responses/corehistograms.h"

#include "common/protocol/exception.h"

#include <iterator>

namespace {

// Keys and statistic names are interned as samples are read, so equal texts
// usually share their data, which saves comparing the characters.
bool sameText(const QString &a, const QString &b)
{
    return a.isSharedWith(b) || a == b;
}

void prefetchStatistics(const ScalarMetric *statistics)
{
    const char *bytes = reinterpret_cast<const char *>(statistics);
    for (size_t at = 0; at < sizeof(ScalarMetric); at += 64)
        __builtin_prefetch(bytes + at);
}

} // namespace

CoreHistograms::CoreHistograms(int numBins)
    : mNumBins(numBins)
{
}

void CoreHistograms::build(const QList<QMap<QString, ScalarMetric>> &cores,
                           const SampleHistogram &ranges)
{
    mMetrics.clear();
    mRanges = ranges.metricHistograms();
    // Each core's map is walked once, in key order, beside the metrics met
    // so far (kept in the same order); cores of one host usually report
    // the same names, so each key costs one comparison.
    for (int c = 0; c < cores.size(); ++c) {
        const QMap<QString, ScalarMetric> &core = cores.at(c);
        size_t next = 0;
        for (auto it = core.cbegin(); it != core.cend(); ++it) {
            // The maps' nodes have gone cold: the next one's statistics are
            // loaded while this one's merge.
            const auto ahead = std::next(it);
            if (ahead != core.cend())
                prefetchStatistics(&ahead.value());
            bool repeated = false;
            Metric &metric = metricOf(it.key(), &next, &repeated);
            if (c == 0) {
                // Of repeated keys the first statistics count, as a look-up
                // by name finds them.
                if (!repeated)
                    startFirst(metric, it.value());
            } else if (it->isDefined()) {
                mergeCore(metric, it.value());
            }
        }
    }
}

CoreHistograms::Metric &CoreHistograms::metricOf(const QString &key, size_t *next, bool *repeated)
{
    size_t j = *next;
    if (j < mMetrics.size() && sameText(mMetrics[j].key, key)) {
        *next = j + 1;
        return mMetrics[j];
    }
    if (j > 0 && sameText(mMetrics[j - 1].key, key)) {
        *repeated = true;
        return mMetrics[j - 1];
    }
    while (j < mMetrics.size() && mMetrics[j].key < key)
        ++j;
    if (j == mMetrics.size() || !(mMetrics[j].key == key)) {
        // A metric the cores before did not report: statistics the first
        // core lacks are named for the metric, so that this core's values
        // merge into them.
        Metric added;
        added.key = key;
        added.name = key;
        const auto range = mRanges.constFind(key);
        if (range != mRanges.cend()) {
            added.lo = range->min();
            added.hi = range->max();
        }
        const auto isNumber = [](const SampleValue &v) {
            return v.getDataType() >= SampleValue::UInt64 && v.getDataType() <= SampleValue::Double;
        };
        if (mNumBins > 0 && isNumber(added.lo) && isNumber(added.hi)) {
            added.width = ((added.hi - added.lo) / mNumBins).to_double();
            added.widthKnown = true;
        }
        mMetrics.insert(mMetrics.begin() + std::ptrdiff_t(j), std::move(added));
    }
    *next = j + 1;
    return mMetrics[j];
}

void CoreHistograms::startFirst(Metric &metric, const ScalarMetric &statistics) const
{
    metric.name = statistics.name();
    metric.named = statistics.isNamed();
    metric.num = statistics.num();
    const SampleValue v = statistics.singleValue();
    if (!v.empty()) {
        const int bin = binOf(v, metric);
        metric.bins = oneRank(v, bin, statistics.minRank());
        metric.hasBins = true;
    }
}

void CoreHistograms::mergeCore(Metric &metric, const ScalarMetric &statistics) const
{
    const SampleValue v = statistics.singleValue();
    const int bin = v.empty() ? -1 : binOf(v, metric);
    if (!metric.named || !sameText(metric.name, statistics.name())) {
        throw new Exception(21003,
                            QStringLiteral("Metric names do not match in merge: %0 != %1")
                                .arg(metric.name, statistics.name()));
    }
    if (metric.num == 0) {
        // Statistics of no value take the other's over whole.
        metric.num = statistics.num();
        metric.hasBins = bin >= 0;
        metric.bins = metric.hasBins ? oneRank(v, bin, statistics.minRank())
                                     : QList<MetricHistogram::BinValue>();
        return;
    }
    if (metric.hasBins && bin >= 0) {
        const SampleValue &lo = metric.lo;
        const SampleValue &hi = metric.hi;
        if (!lo.empty() && !hi.empty() && (lo != lo || hi != hi)) {
            throw new Exception(
                21021,
                QStringLiteral("Histograms ranges do not match in merge: (%0, %1) != (%2, %3)")
                    .arg(lo.toFullString(), hi.toFullString(), lo.toFullString(),
                         hi.toFullString()));
        }
        metric.bins[bin].mergeOne(v, statistics.minRank());
    } else if (bin >= 0) {
        metric.bins = oneRank(v, bin, statistics.minRank());
        metric.hasBins = true;
    }
    metric.num += statistics.num();
}

int CoreHistograms::binOf(const SampleValue &v, const Metric &metric) const
{
    if (!metric.widthKnown)
        return ScalarMetric::singleRankBin(v, mNumBins, metric.lo, metric.hi);
    return ScalarMetric::singleRankBinOfWidth(v, mNumBins, metric.lo, metric.width);
}

QList<MetricHistogram::BinValue> CoreHistograms::oneRank(const SampleValue &value, int bin,
                                                         int rank) const
{
    MetricHistogram::BinValue none;
    none.minRank = none.maxRank = -1;
    QList<MetricHistogram::BinValue> bins;
    bins.reserve(mNumBins);
    for (int i = 0; i < mNumBins; ++i)
        bins.append(none);
    MetricHistogram::BinValue &hit = bins[bin];
    hit.count = 1;
    hit.minRank = hit.maxRank = rank;
    hit.min = hit.max = value;
    return bins;
}

void CoreHistograms::addTo(QMap<QString, MetricHistogram> &set) const
{
    for (const Metric &metric : mMetrics)
        set.insert(metric.key, MetricHistogram(metric.bins, metric.lo, metric.hi));
}
