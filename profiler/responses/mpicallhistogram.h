#pragma once

#include <QVector>
#include <QtGlobal>

// One rank's own histogram of its MPI calls, as the sampler measures it: T is
// unsigned long long for message sizes (bytes) and double for call durations
// (seconds). Bin 0 takes values up to and including limit 0, bin i those
// above limit i-1 up to limit i, the last bin those above the last limit;
// each bin has a number of calls and the summed size or duration of them.
template<typename T> class MPICallHistogram
{
public:
    MPICallHistogram() = default;
    MPICallHistogram(const QVector<T> &limits, const QVector<quint64> &counts,
                     const QVector<T> &totals)
        : mLimits(limits)
        , mCounts(counts)
        , mTotals(totals)
    {
    }

    const QVector<T> &limits() const { return mLimits; }
    const QVector<quint64> &counts() const { return mCounts; }
    const QVector<T> &totals() const { return mTotals; }

private:
    QVector<T> mLimits;
    QVector<quint64> mCounts;
    QVector<T> mTotals;
};
