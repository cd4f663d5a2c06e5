#include "profiler/samples/scalarmetric.h"

#include "common/protocol/exception.h"
#include "common/protocol/response.h"
#include "platform/kiv-util/internstringcache.h"
#include "profiler/samples/lumxmlnames.h"

#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <cmath>
#include <limits>

namespace {

using namespace SampleXmlNames;

// Integer sums are turned into doubles before they can wrap.
constexpr long long largestExactSum = 4611686018427387903LL; // 2^62 - 1
// Half the largest double: past it a sum could overflow to infinity.
constexpr double largestSafeSum = 8.988465674311579e307;

// The rank of an extreme that lies in the zero-filled ranks of resized.
constexpr int paddedRank = -6;

SampleValue countValue(unsigned long long count)
{
    return SampleValue(qulonglong(count));
}

// SampleValue::overflowCheckedMultiply without its call where it multiplies
// plainly: a double or empty left operand.
inline SampleValue checkedProduct(const SampleValue &a, const SampleValue &b)
{
    if (a.isDouble() || a.empty())
        return a * b;
    return SampleValue::overflowCheckedMultiply(a, b);
}

// value / count as SampleValue divides. A zero (most bins of a sparse
// histogram) gives the double of the same sign that dividing gives, without
// the division: a merge of mostly zero statistics is then a few additions.
inline SampleValue shareOf(const SampleValue &value, unsigned long long count)
{
    // An integer zero equals 0 whatever its tag; a double zero may be -0.
    if (count != 0 && value == 0) {
        if (!value.isDouble())
            return SampleValue(0.0);
        return SampleValue(std::signbit(value.to_double()) ? -0.0 : 0.0);
    }
    return value / countValue(count);
}

} // namespace

ScalarMetric::ScalarMetric()
{
    init();
}

ScalarMetric::ScalarMetric(int rank, const QString &name, const SampleValue &value)
{
    init(rank, name, value);
}

void ScalarMetric::init()
{
    mMinRank = mMaxRank = -1;
    mMin = mMax = mSum = mMean = SampleValue();
    mNum = 0;
    mExact = true;
    mVar = mM2 = SampleValue(qlonglong(0));
    mHist.clear();
}

void ScalarMetric::init(int rank, const QString &name, const SampleValue &value)
{
    mName = name;
    mMinRank = mMaxRank = rank;
    mMin = mMax = mSum = mMean = value;
    mNum = 1;
    mExact = true;
    mVar = mM2 = SampleValue(qlonglong(0));
    mHist.clear();
}

void ScalarMetric::init(int rank, const QString &name)
{
    init(rank, name, SampleValue());
    mNum = 0;
}

void ScalarMetric::initMultipleZeroValues(int rank, const QString &name, int count)
{
    init(rank, name, SampleValue(qlonglong(0)));
    // A negative count is no count of ranks.
    mNum = quint64(qMax(count, 0));
}

void ScalarMetric::set(const SampleValue &value)
{
    mMin = mMax = mSum = mMean = value;
    mNum = 1;
    mExact = true;
    mVar = mM2 = SampleValue(qlonglong(0));
    mHist.clear();
}

const MetricHistogram &ScalarMetric::HeldHistogram::none()
{
    static const MetricHistogram empty;
    return empty;
}

const QString &ScalarMetric::name() const
{
    return mName.isEmpty() ? LUM_UNNAMED_METRIC : mName;
}

void ScalarMetric::merge(const ScalarMetric &other)
{
    // Statistics of one kind usually share their name's text, which saves
    // comparing the characters.
    if (Q_UNLIKELY(!mName.isSharedWith(other.mName) && mName != other.mName)) {
        throw new Exception(21003,
                            QStringLiteral("Metric names do not match in merge: %0 != %1")
                                .arg(name(), other.name()));
    }
    if (other.mNum == 0)
        return;
    if (mNum == 0) {
        *this = other;
        return;
    }
    // The histograms are checked first: when they do not match, the merge
    // throws before anything of this statistic has changed. Two without
    // bins (the common case) have nothing to check or merge.
    const bool histograms = !mHist.get().bins().isEmpty() || !other.mHist.get().bins().isEmpty();
    if (histograms)
        mHist.get().checkMerge(other.mHist.get());

    const unsigned long long n = mNum;
    const unsigned long long m = other.mNum;
    const unsigned long long total = n + m;

    if (!histograms && mergeDoubleMeans(other, n, m))
        return;

    if (other.mMin < mMin) {
        mMin = other.mMin;
        mMinRank = other.mMinRank;
    }
    if (other.mMax > mMax) {
        mMax = other.mMax;
        mMaxRank = other.mMaxRank;
    }

    // Every product of the xmlM2 term is overflow-checked: integer deltas
    // against many ranks (bytes against zero-filled ranks) would otherwise
    // wrap into a negative variance.
    const SampleValue delta = other.mMean - mMean;
    unsigned long long nm = 0;
    const SampleValue weight
        = __builtin_mul_overflow(n, m, &nm) ? SampleValue(double(n) * double(m)) : countValue(nm);
    const SampleValue term = checkedProduct(checkedProduct(delta, delta), weight);
    mM2 = (mM2 + other.mM2) + shareOf(term, total);
    mVar = shareOf(mM2, total);

    if (!mSum.isDouble()
        && (mSum > largestExactSum || other.mSum > largestExactSum || mSum < -largestExactSum
            || other.mSum < -largestExactSum)) {
        mSum.convertToDouble();
    }
    if (mExact && other.mExact && !(mSum > largestSafeSum) && !(other.mSum > largestSafeSum)) {
        mSum += other.mSum;
        mMean = shareOf(mSum, total);
    } else {
        mExact = false;
        // Weighted by shares, so that means near the largest double do not
        // overflow on the way.
        mMean = mMean * (double(n) / double(total)) + other.mMean * (double(m) / double(total));
    }
    mNum = total;
    if (histograms)
        mHist.own().merge(other.mHist.get());
}

// The steps of merge for values whose types are known, on the raw numbers:
// each result is the one SampleValue's arithmetic gives (a double mean makes
// delta, the xmlM2 term, xmlM2, the variance and the mean doubles; integer sums
// add as integers).
bool ScalarMetric::mergeDoubleMeans(const ScalarMetric &other, unsigned long long n,
                                    unsigned long long m)
{
    using V = SampleValue;
    const auto number = [](const V &v) { return v.number(); };
    const auto isNumber = [](const V &v) { return v.mType >= V::UInt64 && v.mType <= V::Double; };
    const auto isInteger = [](const V &v) { return v.mType == V::UInt64 || v.mType == V::Int64; };
    if (!mExact || !other.mExact || !isNumber(mMean) || !isNumber(other.mMean)
        || (mMean.mType != V::Double && other.mMean.mType != V::Double) || !isNumber(mM2)
        || !isNumber(other.mM2)) {
        return false;
    }
    // Sums: both integers within the exact range, or both doubles below the
    // safe bound; anything else takes the general steps.
    const bool integerSums = isInteger(mSum) && isInteger(other.mSum);
    if (integerSums) {
        const auto exact = [](const V &v) {
            return v.mType == V::UInt64
                ? v.mPayload.u <= quint64(largestExactSum)
                : v.mPayload.s <= largestExactSum && v.mPayload.s >= -largestExactSum;
        };
        if (!exact(mSum) || !exact(other.mSum))
            return false;
    } else if (mSum.mType != V::Double || other.mSum.mType != V::Double
               || mSum.mPayload.d > largestSafeSum || other.mSum.mPayload.d > largestSafeSum) {
        return false;
    }
    const unsigned long long total = n + m;
    if (total == 0)
        return false;

    if (other.mMin < mMin) {
        mMin = other.mMin;
        mMinRank = other.mMinRank;
    }
    if (other.mMax > mMax) {
        mMax = other.mMax;
        mMaxRank = other.mMaxRank;
    }

    const double count = double(total);
    const auto share = [count](double x) { return x == 0 ? x : x / count; };
    const double delta = number(other.mMean) - number(mMean);
    unsigned long long nm = 0;
    const double weight = __builtin_mul_overflow(n, m, &nm) ? double(n) * double(m) : double(nm);
    const double term = (delta * delta) * weight;
    // xmlM2 + other xmlM2 adds as integers when both are integers.
    double m2;
    if (mM2.mType == V::Double || other.mM2.mType == V::Double) {
        m2 = number(mM2) + number(other.mM2);
    } else {
        V added = mM2;
        added.mPayload.u += other.mM2.mPayload.u;
        if (other.mM2.mType == V::Int64)
            added.mType = V::Int64;
        m2 = number(added);
    }
    m2 += share(term);
    mM2 = V(m2);
    mVar = V(share(m2));

    if (integerSums) {
        mSum.mPayload.u += other.mSum.mPayload.u;
        if (other.mSum.mType == V::Int64)
            mSum.mType = V::Int64;
        mMean = V(share(number(mSum)));
    } else {
        mSum.mPayload.d += other.mSum.mPayload.d;
        mMean = V(share(mSum.mPayload.d));
    }
    mNum = total;
    return true;
}

int ScalarMetric::singleRankBin(const SampleValue &v, int bins, SampleValue lo, SampleValue hi)
{
    return singleRankBinOfWidth(v, bins, lo, ((hi - lo) / bins).to_double());
}

int ScalarMetric::singleRankBinOfWidth(const SampleValue &v, int bins, const SampleValue &lo,
                                       double width)
{
    const double q = ((v - lo) / width).to_double();
    // A quotient without an int (lo equal to hi, NaN) counts as the lowest
    // and so lands in the first bin.
    int i = std::numeric_limits<int>::min();
    if (std::isfinite(q) && q > double(std::numeric_limits<int>::min()) - 1.0
        && q < double(std::numeric_limits<int>::max()) + 1.0) {
        i = int(q);
    }
    return qMax(qMin(i, bins - 1), 0);
}

void ScalarMetric::calculateSingleRankHistogram(int bins, int rank, SampleValue lo, SampleValue hi)
{
    const SampleValue v = singleValue();
    if (v.empty()) {
        mHist.own().setValues({});
    } else {
        MetricHistogram::BinValue none;
        none.minRank = none.maxRank = -1;
        QList<MetricHistogram::BinValue> values;
        for (int i = 0; i < bins; ++i)
            values.append(none);
        const int i = singleRankBin(v, bins, lo, hi);
        if (bins > 0) {
            MetricHistogram::BinValue &bin = values[i];
            bin.count = 1;
            bin.minRank = bin.maxRank = rank;
            bin.min = bin.max = v;
            mHist.own().setValues(values);
        }
    }
    mHist.own().setRange(lo, hi);
}

ScalarMetric ScalarMetric::resized(unsigned long long n) const
{
    const int added = int(n - mNum);
    if (added <= 0)
        return *this;
    ScalarMetric padded;
    // The name as held, so that an unnamed statistic merges into its
    // padding as well.
    padded.mName = mName;
    padded.mMinRank = padded.mMaxRank = paddedRank;
    padded.mMin = padded.mMax = padded.mSum = padded.mMean = SampleValue(qlonglong(0));
    padded.mNum = quint64(added);
    padded.mExact = true;
    padded.mVar = padded.mM2 = SampleValue(qlonglong(0));
    padded.merge(*this);
    return padded;
}

bool ScalarMetric::readXml(QXmlStreamReader &reader, QString *error)
{
    if (reader.name() != LUM_SCALAR_METRIC) {
        if (error) {
            *error = QObject::tr("Not in a ScalarMetric XML element: \"%1\"")
                         .arg(reader.name().toString());
        }
        return false;
    }
    const QXmlStreamAttributes attributes = reader.attributes();
    const QString readName
        = attributes.value(xmlName).toString().replace(QLatin1Char(' '), QLatin1Char('_'));
    if (mName.isNull()) {
        mName = InternStringCache::intern(readName);
    } else if (mName != readName) {
        if (error) {
            *error = QObject::tr("Metric names do not match in readXml: %1 != %2")
                         .arg(mName, readName);
        }
        return false;
    }

    mNum = attributes.value(xmlNum).toULongLong();
    if (mNum == 0) {
        mMin = mMax = mSum = mMean = mVar = mM2 = SampleValue(qlonglong(0));
        mMinRank = mMaxRank = -1;
        mExact = true;
    } else {
        mMin = SampleValue::fromString(attributes.value(xmlMin));
        mMax = SampleValue::fromString(attributes.value(xmlMax));
        mSum = SampleValue::fromString(attributes.value(xmlSum));
        mMean = SampleValue::fromString(attributes.value(xmlMean));
        mVar = SampleValue::fromString(attributes.value(xmlVar));
        mM2 = SampleValue::fromString(attributes.value(xmlM2));
        mMinRank = attributes.value(xmlMinRank).toInt();
        mMaxRank = attributes.value(xmlMaxRank).toInt();
        mExact = attributes.value(xmlExact) == QLatin1String("yes");
        if (attributes.hasAttribute(xmlHistogram) && !mHist.own().readXml(reader, error)) {
            if (error && !error->isEmpty()) {
                *error
                    = QObject::tr("Could not read the histogram of the metric \"%1\"").arg(name());
            }
            return false;
        }
    }
    return Response::readNextEndElement(reader, LUM_SCALAR_METRIC, error);
}

void ScalarMetric::writeXml(QXmlStreamWriter &writer) const
{
    writer.writeEmptyElement(LUM_SCALAR_METRIC);
    writer.writeAttribute(xmlName, mName);
    writer.writeAttribute(xmlNum, QString::number(qulonglong(mNum)));
    if (mNum == 0)
        return;
    writer.writeAttribute(xmlMin, mMin.toFullString());
    writer.writeAttribute(xmlMax, mMax.toFullString());
    writer.writeAttribute(xmlMinRank, QString::number(mMinRank));
    writer.writeAttribute(xmlMaxRank, QString::number(mMaxRank));
    writer.writeAttribute(xmlSum, mSum.toFullString());
    writer.writeAttribute(xmlExact, mExact ? QStringLiteral("yes") : QStringLiteral("no"));
    writer.writeAttribute(xmlMean, mMean.toFullString());
    writer.writeAttribute(xmlVar, mVar.toFullString());
    writer.writeAttribute(xmlM2, mM2.toFullString());
    if (!mHist.get().bins().isEmpty())
        mHist.get().writeXml(writer);
}

bool ScalarMetric::operator==(const ScalarMetric &other) const
{
    return mMin == other.mMin && mMax == other.mMax && mMinRank == other.mMinRank
        && mMaxRank == other.mMaxRank && mNum == other.mNum && mExact == other.mExact
        && mMean == other.mMean && mVar == other.mVar && mM2 == other.mM2 && mName == other.mName;
}

QString ScalarMetric::toDebugString() const
{
    return QStringLiteral("ScalarMetric{name=(%1) mean=(%2) min=(%3) max=(%4) var=(%5) "
                          "rank of min=(%6) rank of max=(%7)}")
        .arg(mName, mMean.toDebugString(), mMin.toDebugString(), mMax.toDebugString(),
             mVar.toDebugString(), QString::number(mMinRank), QString::number(mMaxRank));
}
