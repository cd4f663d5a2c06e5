#pragma once

#include "profiler/samples/metrichistogram.h"
#include "profiler/samples/scalarmetric.h"

#include <QList>
#include <QMap>
#include <QString>

#include <vector>

// The per-core view of one sample for the histogram block's per-host step:
// every core's value of a metric counted as one rank into a histogram of
// numBins bins over the range the ranks' histogram of that metric gives.
//
// It gives what building a one-rank histogram for each core's statistics
// and merging the statistics over the cores gives, without building and
// merging a bin list per core: each core's value only adds itself to one
// bin. The statistics' own numbers are not needed, so they are not merged;
// the checks of the merge stay and throw what it throws, in the same order
// (cores in order, each core's metrics by name): 21003 when a core's
// statistics are named otherwise than the first core's of the same metric,
// 21021 when two histograms with bins meet over a range that is not equal
// to itself (NaN).
class CoreHistograms
{
public:
    explicit CoreHistograms(int numBins);

    // The view of one sample's cores, replacing the one before. One object
    // serves all samples of a block: its room is kept, so that no sample
    // asks the allocator for a large block just after the values of the one
    // before were freed (which makes it sort all freed blocks first).
    void build(const QList<QMap<QString, ScalarMetric>> &cores, const SampleHistogram &ranges);

    // Sets the histogram of every metric that any core reports.
    void addTo(QMap<QString, MetricHistogram> &set) const;

private:
    // What is known of the first core's statistics of one metric as the
    // later cores merge into them.
    struct Metric
    {
        QString key;
        QString name; // ScalarMetric::name() of the statistics
        bool named = true;
        quint64 num = 0;
        SampleValue lo;
        SampleValue hi;
        // Of one bin, as ScalarMetric::singleRankBin finds it, for a range
        // of two numbers; a range with an empty or broken end warns at each
        // value's bin, as the statistics' own step does, and is not kept.
        bool widthKnown = false;
        double width = 0;
        bool hasBins = false;
        QList<MetricHistogram::BinValue> bins;
    };

    // The metric of a key of a core's map walked in key order from *next,
    // added when no core before had it; a key equal to the one before gives
    // the same metric and sets *repeated.
    Metric &metricOf(const QString &key, size_t *next, bool *repeated);
    void startFirst(Metric &metric, const ScalarMetric &statistics) const;
    void mergeCore(Metric &metric, const ScalarMetric &statistics) const;
    // ScalarMetric::singleRankBin(v, mNumBins, metric.lo, metric.hi), with
    // the bins' width found once per metric instead of once per value.
    int binOf(const SampleValue &v, const Metric &metric) const;
    // numBins empty bins with the value counted at rank in its bin.
    QList<MetricHistogram::BinValue> oneRank(const SampleValue &value, int bin, int rank) const;

    QMap<QString, MetricHistogram> mRanges;
    int mNumBins;
    std::vector<Metric> mMetrics; // in key order, as the cores' maps
};
