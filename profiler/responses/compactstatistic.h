#pragma once

#include "profiler/samples/scalarmetric.h"

#include <QVector>
#include <vector>

#include <QtGlobal>

// The numbers of one unnamed ScalarMetric without a histogram, in 72 bytes
// instead of the statistic's 176: each value as its type tag and its 64
// payload bits. Histograms of MPI calls hold 60 such statistics per
// function, and a job's merge folds every rank's into them, so their size
// and the cost of one merge decide the time of the end-of-run merge.
struct CompactStatistic
{
    quint64 min = 0;
    quint64 max = 0;
    quint64 sum = 0;
    quint64 mean = 0;
    quint64 variance = 0;
    quint64 m2 = 0;
    quint64 num = 0;
    qint32 minRank = -1;
    qint32 maxRank = -1;
    quint8 minType = 0;
    quint8 maxType = 0;
    quint8 sumType = 0;
    quint8 meanType = 0;
    quint8 varianceType = 0;
    quint8 m2Type = 0;
    bool exact = true;

    // The variance type of a statistic whose variance is its M2 (a double)
    // over its count, as the merge sets it; made when a statistic is.
    static constexpr quint8 varianceOfM2 = 4;

    // One value at a rank, as ScalarMetric(rank, QString(), value) holds it.
    static CompactStatistic single(int rank, unsigned long long value);
    static CompactStatistic single(int rank, double value);
    // count ranks that all hold Int64 0, as initMultipleZeroValues makes them.
    static CompactStatistic zeros(int rank, int count);
    // False, with *into untouched, for a statistic that has histogram bins
    // or a range, holds a value of no known type, or is named unless
    // anyName is set (the caller then keeps the name).
    static bool fromMetric(const ScalarMetric &metric, CompactStatistic *into,
                           bool anyName = false);
    // A statistic without a histogram holding these numbers.
    ScalarMetric toMetric(const QString &name = QString()) const;
    // The mean as the statistic holds it.
    SampleValue meanValue() const;

    // What ScalarMetric::merge gives for the two statistics, bit for bit.
    // Two unnamed statistics without histograms never throw.
    void merge(const CompactStatistic &other);

private:
    friend class CompactStatistics;
    static CompactStatistic single(int rank, quint8 tag, quint64 bits);
    static bool isInteger(quint8 tag) { return tag == 1 || tag == 2; }
    static bool isNumber(quint8 tag) { return tag >= 1 && tag <= 3; }
    // Exact zeros only: every number 0 or a double +0. Most bins of most
    // ranks hold nothing.
    bool isZero() const
    {
        return exact && (sum | mean | m2 | min | max) == 0 && isNumber(sumType)
            && isNumber(minType) && isNumber(maxType) && isNumber(meanType) && isNumber(m2Type);
    }
    // The merge of two exact statistics of which one has a double mean, the
    // case of every merge after the first; false, nothing changed, else.
    // addOneRank is the same for one rank's value, and tried first.
    bool mergeDoubleMeans(const CompactStatistic &other);
    bool addOneRank(const CompactStatistic &other);
    void mergeAsMetrics(const CompactStatistic &other);
};

inline void CompactStatistic::merge(const CompactStatistic &other)
{
    if (other.num == 0)
        return;
    if (num == 0) {
        *this = other;
        return;
    }
    // One rank's value into merged ranks, the common case, is tried first:
    // for zeros meeting zeros it gives what the path below gives, bit for
    // bit (every term is a zero of the same sign).
    if (addOneRank(other))
        return;
    // The merge of zeros into zeros with a double mean on one side: the
    // extremes stay, M2 and the mean are double zeros (delta and its term
    // are zero); two integer sums give a zero of the signed type when the
    // other's is, a double sum on either side a double zero.
    if ((meanType == 3 || other.meanType == 3) && isZero() && other.isZero()
        && num + other.num != 0) {
        num += other.num;
        m2Type = meanType = 3;
        varianceType = varianceOfM2;
        if (!isInteger(sumType) || !isInteger(other.sumType))
            sumType = 3;
        else if (other.sumType == 2)
            sumType = 2;
        return;
    }
    if (!mergeDoubleMeans(other))
        mergeAsMetrics(other);
}

Q_DECLARE_TYPEINFO(CompactStatistic, Q_PRIMITIVE_TYPE);

// The statistics of one histogram (its bins, then its totals; at most 64)
// as compact statistics, merged pairwise with another histogram's. Cells
// that hold zeros and are met by zeros change in their count alone; while
// every cell has the same count, such cells are left alone and take the
// shared count when they are read, so that a merge costs the cells that
// hold data.
class CompactStatistics
{
public:
    static constexpr int MaxCells = 64;

    CompactStatistics() = default;
    // False when there are more than MaxCells or one does not fit.
    static bool fromMetrics(const QVector<ScalarMetric> &bins, const QVector<ScalarMetric> &totals,
                            CompactStatistics *into);
    // Up to MaxCells cells, each as one value of a rank.
    void append(const CompactStatistic &cell);

    int size() const { return int(mCells.size()); }
    bool isEmpty() const { return mCells.empty(); }
    CompactStatistic at(int i) const;
    ScalarMetric metric(int i) const { return at(i).toMetric(); }

    // Cell i merges the other's cell i; both have as many cells.
    void merge(const CompactStatistics &other);
    // Every cell merges the statistic.
    void mergeIntoEach(const CompactStatistic &statistic);
    // Starts loading the cells a merge of the other would change: those
    // that are not zeros meeting zeros.
    void prefetchMerge(const CompactStatistics &other) const
    {
        const CompactStatistic *cells = mCells.data();
        if (!cells)
            return;
        __builtin_prefetch(cells);
        for (quint64 rest = ~(mImplicit & other.mZero) & allCells(); rest; rest &= rest - 1) {
            const char *cell = reinterpret_cast<const char *>(cells + __builtin_ctzll(rest));
            __builtin_prefetch(cell, 1);
            __builtin_prefetch(cell + sizeof(CompactStatistic) - 1, 1);
        }
    }

private:
    struct Incoming
    {
        const CompactStatistic *cells = nullptr;
        int step = 1; // 0: one statistic for every cell
        quint64 zero = 0;
        quint64 integerSum = 0;
        quint64 signedSum = 0;
        quint64 implicit = 0;
        quint64 uniformNum = 0;
    };
    void mergeIncoming(const Incoming &in);
    // The masks of cell i after it changed; implicit only when allowed.
    void classify(int i, bool mayBeImplicit);
    quint64 allCells() const
    {
        return mCells.size() >= 64 ? ~quint64(0) : (quint64(1) << mCells.size()) - 1;
    }

    std::vector<CompactStatistic> mCells;
    // Bit i stands for cell i.
    quint64 mZero = 0;       // CompactStatistic::isZero
    quint64 mIntegerSum = 0; // the sum is an integer
    quint64 mSignedSum = 0;  // the sum is an Int64
    // Zeros whose stored count is stale: their count is mUniformNum.
    quint64 mImplicit = 0;
    // The count of every cell, or 0 when the counts differ.
    quint64 mUniformNum = 0;
};
