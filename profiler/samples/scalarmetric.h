#pragma once

#include "profiler/samples/metrichistogram.h"
#include "profiler/samples/samplevalue.h"

#include <QMetaType>
#include <QString>

#include <memory>

class QXmlStreamReader;
class QXmlStreamWriter;

// The statistics of one named metric over a set of ranks: the extremes with
// the ranks that hold them, the count, sum, mean, population variance with
// the running sum of squared deviations that lets statistics merge pairwise,
// and a histogram of the per-rank values.
//
// <metric name="..." num="n" min="v" max="v" minRank="r" maxRank="r" sum="v"
//         exact="yes|no" mean="v" var="v" M2="v" histogram="base64"/>
// Values are SampleValue full texts; with num 0 only name and num are
// written, and the histogram only when it has bins. Its range is the
// element's min and max.
class ScalarMetric
{
public:
    ScalarMetric();
    ScalarMetric(int rank, const QString &name, const SampleValue &value);
    ScalarMetric(const ScalarMetric &) = default;
    ScalarMetric &operator=(const ScalarMetric &) = default;

    // No value; the name stays.
    void init();
    void init(int rank, const QString &name, const SampleValue &value);
    // A named statistic of no value at a rank.
    void init(int rank, const QString &name);
    // count ranks that all hold Int64 0.
    void initMultipleZeroValues(int rank, const QString &name, int count);
    // One value; name and ranks stay.
    void set(const SampleValue &value);
    // Every number at once, as the getters give them; name and histogram
    // stay. Compact stores of many unnamed statistics (the bins of MPI call
    // histograms) keep the numbers alone and make the statistics again.
    void setNumbers(const SampleValue &min, int minRank, const SampleValue &max, int maxRank,
                    quint64 num, bool exact, const SampleValue &sum, const SampleValue &mean,
                    const SampleValue &variance, const SampleValue &m2)
    {
        mMin = min;
        mMinRank = minRank;
        mMax = max;
        mMaxRank = maxRank;
        mNum = num;
        mExact = exact;
        mSum = sum;
        mMean = mean;
        mVar = variance;
        mM2 = m2;
    }

    // "---unnamed---" for an empty name. A reference, as the text is held
    // here or is a constant: per-core steps read it for every value, and a
    // copy costs two atomic operations.
    const QString &name() const;
    bool isNamed() const { return !mName.isEmpty(); }
    bool isDefined() const { return isNamed() && mNum != 0; }
    // Every rank had the same value.
    bool hasExactValue() const { return mMin.isIdentical(mMax); }
    SampleValue singleValue() const { return hasExactValue() ? mMin : mMean; }

    const SampleValue &min() const { return mMin; }
    const SampleValue &max() const { return mMax; }
    int minRank() const { return mMinRank; }
    int maxRank() const { return mMaxRank; }
    quint64 num() const { return mNum; }
    bool isExact() const { return mExact; }
    const SampleValue &sum() const { return mSum; }
    const SampleValue &mean() const { return mMean; }
    const SampleValue &variance() const { return mVar; }
    const SampleValue &m2() const { return mM2; }
    SampleValue standardDeviation() const { return SampleValue::sqrt(mVar); }
    MetricHistogram histogram() const { return mHist.get(); }
    void setHistogram(const MetricHistogram &histogram) { mHist.own() = histogram; }

    // Folds the statistics of other ranks into these. Throws Exception*
    // 21003 when the names differ, and the histogram merge's errors; a merge
    // that throws changes nothing.
    void merge(const ScalarMetric &other);
    // A histogram of bins equal parts of lo to hi holding this one-rank
    // statistic's value.
    void calculateSingleRankHistogram(int bins, int rank, SampleValue lo, SampleValue hi);
    // The bin of [lo, hi] split in bins that a single rank's value falls in.
    static int singleRankBin(const SampleValue &v, int bins, SampleValue lo, SampleValue hi);
    // The same with the range's bin width, (hi - lo) / bins, already known.
    static int singleRankBinOfWidth(const SampleValue &v, int bins, const SampleValue &lo,
                                    double width);
    // The statistics over n ranks, the ranks beyond num holding zeros (their
    // rank reads -6).
    ScalarMetric resized(unsigned long long n) const;

    bool readXml(QXmlStreamReader &reader, QString *error);
    void writeXml(QXmlStreamWriter &writer) const;

    // Sum and histogram are not compared; an Empty value equals nothing.
    bool operator==(const ScalarMetric &other) const;
    bool operator!=(const ScalarMetric &other) const { return !(*this == other); }
    QString toDebugString() const;

private:
    // Reads the same element from its bytes, field by field.
    friend class SampleByteReader;

    // The merge of two exact statistics without histograms whose means are
    // doubles (the usual case after the first merge); false, with nothing
    // changed, for any other case.
    bool mergeDoubleMeans(const ScalarMetric &other, unsigned long long n, unsigned long long m);

    // The histogram, held apart only when there is one: few statistics have
    // any, and a sample holds dozens of statistics. Copies are deep; none is
    // an empty histogram.
    class HeldHistogram
    {
    public:
        HeldHistogram() = default;
        HeldHistogram(const HeldHistogram &other)
            : m_histogram(other.m_histogram ? std::make_unique<MetricHistogram>(*other.m_histogram)
                                            : nullptr)
        {
        }
        HeldHistogram &operator=(const HeldHistogram &other)
        {
            if (this != &other) {
                if (!other.m_histogram)
                    m_histogram.reset();
                else if (m_histogram)
                    *m_histogram = *other.m_histogram;
                else
                    m_histogram = std::make_unique<MetricHistogram>(*other.m_histogram);
            }
            return *this;
        }
        HeldHistogram(HeldHistogram &&) noexcept = default;
        HeldHistogram &operator=(HeldHistogram &&) noexcept = default;

        const MetricHistogram &get() const { return m_histogram ? *m_histogram : none(); }
        MetricHistogram &own()
        {
            if (!m_histogram)
                m_histogram = std::make_unique<MetricHistogram>();
            return *m_histogram;
        }
        void clear() { m_histogram.reset(); }

    private:
        static const MetricHistogram &none();

        std::unique_ptr<MetricHistogram> m_histogram;
    };

    SampleValue mMin;
    SampleValue mMax;
    int mMinRank = -1;
    int mMaxRank = -1;
    quint64 mNum = 0;
    bool mExact = true;
    SampleValue mSum;
    SampleValue mMean;
    SampleValue mVar;
    SampleValue mM2;
    QString mName;
    HeldHistogram mHist;
};

Q_DECLARE_METATYPE(ScalarMetric)
