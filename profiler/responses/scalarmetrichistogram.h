#pragma once

#include "profiler/responses/compactstatistic.h"
#include "profiler/responses/mpicallhistogram.h"
#include "profiler/samples/scalarmetric.h"

#include <QString>
#include <QVector>

class QXmlStreamReader;
class QXmlStreamWriter;

// A binned distribution of MPI calls over ranks: per bin, the statistic of
// how many calls fell into it and the statistic of their summed size
// (T = unsigned long long, bytes) or duration (T = double, seconds).
//
// <metric_histogram name="mpi_msg_size_hist" num_bins="b" hist_limits="l0,l1,...">
//   <hist_bins><metric .../>... b of them</hist_bins>
//   <bin_totals><metric .../>... b of them</bin_totals>
// </metric_histogram>
// Without data only "name" is written. Limits are decimal integers, or
// doubles in the 'g' form of 6 significant digits.
//
// Bins and totals are held as compact statistics whenever all of them fit
// (unnamed, without histograms, as every sampler's are); the statistics the
// getters give are then made from them on the first call after a change.
// That cache makes a histogram, like the other values here, unsafe to read
// from two threads at once.
template<typename T> class ScalarMetricHistogram
{
public:
    static constexpr int MaxLimits = 31;

    // No layout, no data; the rank counts as one zero value when this
    // histogram meets one that has data.
    explicit ScalarMetricHistogram(int rank = 0);
    // One rank's histogram; it has data only with 2 to 30 bins.
    ScalarMetricHistogram(int rank, const QString &name, const MPICallHistogram<T> &histogram);

    bool isValid() const { return mValid; }
    bool hasData() const { return mHasData; }
    quint64 numBins() const { return mNumBins; }
    const QVector<T> &limits() const { return mLimits; }
    const QVector<ScalarMetric> &bins() const
    {
        makeStatistics();
        return mBins;
    }
    const QVector<ScalarMetric> &binTotals() const
    {
        makeStatistics();
        return mBinTotals;
    }
    const QString &name() const { return mName; }

    // Lets ScalarMetric::merge's exceptions through. Two histograms with data
    // but different numbers of bins do not merge: this one keeps its bins.
    void merge(const ScalarMetricHistogram &other);
    // Starts loading what a merge of the other reads here.
    void prefetchMerge(const ScalarMetricHistogram &other) const
    {
        if (mCompact && mHasData && other.mHasData && other.mCompact)
            mCells.prefetchMerge(other.mCells);
    }

    void writeXml(QXmlStreamWriter &writer) const;
    bool readXml(QXmlStreamReader &reader, QString *error);

private:
    bool resizeLimits(quint64 count);
    bool resizeBins(quint64 count);
    void updateLayout();
    void addZeroToEveryBin();
    void mergeIntoEveryBin(const ScalarMetric &statistic);
    int binCount() const { return mCompact ? mCells.size() / 2 : mBins.size(); }
    int totalCount() const { return mCompact ? mCells.size() / 2 : mBinTotals.size(); }
    bool makeCompact();
    void makeStatistics() const;
    void dropCompact();
    // The statistics are stale once the compact ones change.
    void compactChanged();

    bool mValid = false;
    quint64 mNumBins = 0;
    QVector<T> mLimits;
    // mCompact: mCells hold the bins and totals, and mBins and mBinTotals
    // are made from them when mStatisticsCurrent is clear. Otherwise mBins
    // and mBinTotals are the histogram's and mCells is empty.
    mutable QVector<ScalarMetric> mBins;
    mutable QVector<ScalarMetric> mBinTotals;
    CompactStatistics mCells;
    bool mCompact = false;
    mutable bool mStatisticsCurrent = true;
    QString mName;
    bool mHasData = false;
    ScalarMetric mZero;
};

extern template class ScalarMetricHistogram<unsigned long long>;
extern template class ScalarMetricHistogram<double>;
