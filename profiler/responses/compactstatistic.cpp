#include "profiler/responses/compactstatistic.h"

#include <cstring>

namespace {

// The tags of SampleValue::DataType.
constexpr quint8 uint64Tag = SampleValue::UInt64;
constexpr quint8 int64Tag = SampleValue::Int64;
constexpr quint8 doubleTag = SampleValue::Double;

// The bounds of ScalarMetric::merge: integer sums are turned into doubles
// before they can wrap, double sums past half the largest double are added
// as weighted means.
constexpr long long largestExactSum = 4611686018427387903LL; // 2^62 - 1
constexpr double largestSafeSum = 8.988465674311579e307;

inline double asDouble(quint64 bits)
{
    double value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

inline quint64 bitsOf(double value)
{
    quint64 bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

inline SampleValue valueOf(quint8 tag, quint64 bits)
{
    switch (tag) {
    case uint64Tag:
        return SampleValue(static_cast<unsigned long long>(bits));
    case int64Tag:
        return SampleValue(static_cast<long long>(bits));
    case doubleTag:
        return SampleValue(asDouble(bits));
    default:
        return SampleValue();
    }
}

// False for a tag outside the four types.
bool store(const SampleValue &value, quint8 *tag, quint64 *bits)
{
    switch (value.getDataType()) {
    case SampleValue::Empty:
        *bits = 0;
        break;
    case SampleValue::UInt64:
        *bits = value.to_uint64_t();
        break;
    case SampleValue::Int64:
        *bits = quint64(value.to_int64_t());
        break;
    case SampleValue::Double:
        *bits = bitsOf(value.to_double());
        break;
    default:
        return false;
    }
    *tag = quint8(value.getDataType());
    return true;
}

// The number of a value of a number type.
inline double number(quint8 tag, quint64 bits)
{
    return tag == doubleTag ? asDouble(bits)
        : tag == int64Tag   ? double(qint64(bits))
                            : double(bits);
}

// SampleValue's operator< for values of the four types.
inline bool lessThan(quint8 aTag, quint64 a, quint8 bTag, quint64 b)
{
    // Two values of one integer type, the common case of a merge.
    if (aTag == bTag && aTag == uint64Tag)
        return a < b;
    if (aTag == bTag && aTag == int64Tag)
        return qint64(a) < qint64(b);
    if (aTag == SampleValue::Empty || bTag == SampleValue::Empty)
        return false;
    if (aTag == doubleTag || bTag == doubleTag)
        return number(aTag, a) < number(bTag, b);
    // Exact integers: a negative Int64 is below every UInt64.
    const bool aNegative = aTag == int64Tag && qint64(a) < 0;
    const bool bNegative = bTag == int64Tag && qint64(b) < 0;
    if (aNegative != bNegative)
        return aNegative;
    return aNegative ? qint64(a) < qint64(b) : a < b;
}

inline bool exactSum(quint8 tag, quint64 bits)
{
    return tag == uint64Tag ? bits <= quint64(largestExactSum)
                            : qint64(bits) <= largestExactSum && qint64(bits) >= -largestExactSum;
}

} // namespace

CompactStatistic CompactStatistic::single(int rank, quint8 tag, quint64 bits)
{
    CompactStatistic statistic;
    statistic.min = statistic.max = statistic.sum = statistic.mean = bits;
    statistic.minType = statistic.maxType = statistic.sumType = statistic.meanType = tag;
    statistic.minRank = statistic.maxRank = rank;
    statistic.num = 1;
    // ScalarMetric's variance and M2 start as the integer 0.
    statistic.varianceType = statistic.m2Type = int64Tag;
    return statistic;
}

CompactStatistic CompactStatistic::single(int rank, unsigned long long value)
{
    return single(rank, uint64Tag, value);
}

CompactStatistic CompactStatistic::single(int rank, double value)
{
    return single(rank, doubleTag, bitsOf(value));
}

CompactStatistic CompactStatistic::zeros(int rank, int count)
{
    CompactStatistic statistic = single(rank, int64Tag, 0);
    statistic.num = quint64(qMax(count, 0));
    return statistic;
}

bool CompactStatistic::fromMetric(const ScalarMetric &metric, CompactStatistic *into,
                                  bool anyName)
{
    if (!anyName && metric.isNamed())
        return false;
    const MetricHistogram histogram = metric.histogram();
    if (!histogram.bins().isEmpty() || !histogram.min().empty() || !histogram.max().empty())
        return false;
    CompactStatistic statistic;
    if (!store(metric.min(), &statistic.minType, &statistic.min)
        || !store(metric.max(), &statistic.maxType, &statistic.max)
        || !store(metric.sum(), &statistic.sumType, &statistic.sum)
        || !store(metric.mean(), &statistic.meanType, &statistic.mean)
        || !store(metric.variance(), &statistic.varianceType, &statistic.variance)
        || !store(metric.m2(), &statistic.m2Type, &statistic.m2)) {
        return false;
    }
    statistic.minRank = metric.minRank();
    statistic.maxRank = metric.maxRank();
    statistic.num = metric.num();
    statistic.exact = metric.isExact();
    *into = statistic;
    return true;
}

ScalarMetric CompactStatistic::toMetric(const QString &name) const
{
    ScalarMetric metric;
    if (!name.isEmpty())
        metric.init(-1, name);
    const SampleValue var = varianceType == varianceOfM2 ? SampleValue(asDouble(m2) / double(num))
                                                         : valueOf(varianceType, variance);
    metric.setNumbers(valueOf(minType, min), minRank, valueOf(maxType, max), maxRank, num, exact,
                      valueOf(sumType, sum), valueOf(meanType, mean), var, valueOf(m2Type, m2));
    return metric;
}

SampleValue CompactStatistic::meanValue() const
{
    return valueOf(meanType, mean);
}

// ScalarMetric::mergeDoubleMeans step by step on the tags and bits, and
// also for a double sum meeting an integer one, which ScalarMetric::merge
// adds as doubles (the integer as its number) whatever the integer's size.
bool CompactStatistic::mergeDoubleMeans(const CompactStatistic &other)
{
    if (!exact || !other.exact || !isNumber(meanType) || !isNumber(other.meanType)
        || (meanType != doubleTag && other.meanType != doubleTag) || !isNumber(m2Type)
        || !isNumber(other.m2Type)) {
        return false;
    }
    const bool integerSums = isInteger(sumType) && isInteger(other.sumType);
    if (integerSums) {
        if (!exactSum(sumType, sum) || !exactSum(other.sumType, other.sum))
            return false;
    } else if (!isNumber(sumType) || !isNumber(other.sumType)
               || (sumType == doubleTag && asDouble(sum) > largestSafeSum)
               || (other.sumType == doubleTag && asDouble(other.sum) > largestSafeSum)) {
        return false;
    }
    const unsigned long long n = num;
    const unsigned long long m = other.num;
    const unsigned long long total = n + m;
    if (total == 0)
        return false;

    if (lessThan(other.minType, other.min, minType, min)) {
        min = other.min;
        minType = other.minType;
        minRank = other.minRank;
    }
    if (lessThan(maxType, max, other.maxType, other.max)) {
        max = other.max;
        maxType = other.maxType;
        maxRank = other.maxRank;
    }

    const double count = double(total);
    // x == 0 ? x : x / count, as the statistics' merge shares: a zero over a
    // positive count is that zero, sign and all, so the division alone
    // gives the same bits without a branch to mispredict.
    const auto share = [count](double x) { return x / count; };
    const double delta = number(other.meanType, other.mean) - number(meanType, mean);
    unsigned long long nm = 0;
    const double weight = __builtin_mul_overflow(n, m, &nm) ? double(n) * double(m) : double(nm);
    const double term = (delta * delta) * weight;
    double added;
    if (m2Type == doubleTag || other.m2Type == doubleTag) {
        added = number(m2Type, m2) + number(other.m2Type, other.m2);
    } else {
        // Two integers add as integers, signed when the other is.
        const quint8 tag = other.m2Type == int64Tag ? int64Tag : m2Type;
        added = number(tag, m2 + other.m2);
    }
    added += share(term);
    m2 = bitsOf(added);
    m2Type = doubleTag;
    // No merge reads the variance: it is divided out when a statistic is
    // made, from the same M2 and count.
    varianceType = varianceOfM2;

    if (integerSums) {
        sum += other.sum;
        if (other.sumType == int64Tag)
            sumType = int64Tag;
        mean = bitsOf(share(number(sumType, sum)));
    } else {
        const double sumOfBoth = number(sumType, sum) + number(other.sumType, other.sum);
        sum = bitsOf(sumOfBoth);
        sumType = doubleTag;
        mean = bitsOf(share(sumOfBoth));
    }
    meanType = doubleTag;
    num = total;
    return true;
}

// The common merge of all, one rank's value into merged ranks, with the
// types known: the steps of mergeDoubleMeans for n ranks and one, whose
// weight is n and whose M2 is the integer 0 (which adds as +0.0).
bool CompactStatistic::addOneRank(const CompactStatistic &other)
{
    if (!exact || meanType != doubleTag || m2Type != doubleTag || other.num != 1 || !other.exact
        || other.m2Type != int64Tag || other.m2 != 0 || other.meanType != other.sumType
        || num >= (quint64(1) << 62)) {
        return false;
    }
    // Counts and bytes (integers) or seconds (doubles) in every value of
    // both, the case of nearly every cell of a job's merge: the steps below
    // for that one type, without their tests of each value's type.
    const quint8 tag = other.sumType;
    if (minType == tag && maxType == tag && sumType == tag && other.minType == tag
        && other.maxType == tag) {
        // The lower minimum and the higher maximum with their ranks; the
        // merged ranks keep theirs on a tie.
        const auto takeExtremes = [&](auto less) {
            if (less(other.min, min)) {
                min = other.min;
                minRank = other.minRank;
            }
            if (less(max, other.max)) {
                max = other.max;
                maxRank = other.maxRank;
            }
        };
        // The other's mean and the sum of both, as numbers, once the sum is
        // known; then the spread, mean and count below, in one place.
        double otherMean = 0;
        double sumOfBoth = 0;
        bool known = true;
        if (tag == uint64Tag && sum <= quint64(largestExactSum)
            && other.sum <= quint64(largestExactSum)) {
            takeExtremes([](quint64 a, quint64 b) { return a < b; });
            sum += other.sum;
            otherMean = double(other.mean);
            sumOfBoth = double(sum);
        } else if (tag == int64Tag && exactSum(int64Tag, sum) && exactSum(int64Tag, other.sum)) {
            // Signed counts, as position tables hold them.
            takeExtremes([](quint64 a, quint64 b) { return qint64(a) < qint64(b); });
            sum += other.sum;
            otherMean = double(qint64(other.mean));
            sumOfBoth = double(qint64(sum));
        } else if (tag == doubleTag && !(asDouble(sum) > largestSafeSum)
                   && !(asDouble(other.sum) > largestSafeSum)) {
            takeExtremes([](quint64 a, quint64 b) { return asDouble(a) < asDouble(b); });
            sumOfBoth = asDouble(sum) + asDouble(other.sum);
            sum = bitsOf(sumOfBoth);
            otherMean = asDouble(other.mean);
        } else {
            known = false;
        }
        if (known) {
            // The one rank's M2 is the integer 0, which adds as +0.0.
            const quint64 total = num + 1;
            const double count = double(qint64(total));
            const double delta = otherMean - asDouble(mean);
            const double term = (delta * delta) * double(qint64(num));
            m2 = bitsOf((asDouble(m2) + 0.0) + term / count);
            varianceType = varianceOfM2;
            mean = bitsOf(sumOfBoth / count);
            num = total;
            return true;
        }
    }
    const bool integers = isInteger(other.sumType) && isInteger(sumType)
        && exactSum(sumType, sum) && exactSum(other.sumType, other.sum);
    const bool doubles = other.sumType == doubleTag && sumType == doubleTag
        && !(asDouble(sum) > largestSafeSum) && !(asDouble(other.sum) > largestSafeSum);
    if (!integers && !doubles)
        return false;

    if (lessThan(other.minType, other.min, minType, min)) {
        min = other.min;
        minType = other.minType;
        minRank = other.minRank;
    }
    if (lessThan(maxType, max, other.maxType, other.max)) {
        max = other.max;
        maxType = other.maxType;
        maxRank = other.maxRank;
    }
    const quint64 total = num + 1;
    const double count = double(qint64(total));
    // As in mergeDoubleMeans: the count is positive.
    const auto share = [count](double x) { return x / count; };
    const double delta = number(other.meanType, other.mean) - asDouble(mean);
    const double term = (delta * delta) * double(qint64(num));
    const double added = (asDouble(m2) + 0.0) + share(term);
    m2 = bitsOf(added);
    varianceType = varianceOfM2;
    if (integers) {
        sum += other.sum;
        // A signed value makes the sum signed.
        if (other.sumType == int64Tag)
            sumType = int64Tag;
        mean = bitsOf(share(number(sumType, sum)));
    } else {
        const double sumOfBoth = asDouble(sum) + asDouble(other.sum);
        sum = bitsOf(sumOfBoth);
        mean = bitsOf(share(sumOfBoth));
    }
    num = total;
    return true;
}

void CompactStatistic::mergeAsMetrics(const CompactStatistic &other)
{
    ScalarMetric metric = toMetric();
    metric.merge(other.toMetric());
    // The merge of two statistics of known types holds known types again.
    fromMetric(metric, this);
}

namespace {

inline quint64 bit(int i)
{
    return quint64(1) << i;
}

// The index of the lowest set bit, which it clears.
inline int takeLowest(quint64 &bits)
{
    const int i = __builtin_ctzll(bits);
    bits &= bits - 1;
    return i;
}

// A zero that a merge of zeros leaves as it is but for its count.
inline bool settledZero(const CompactStatistic &cell)
{
    return cell.meanType == doubleTag && cell.m2Type == doubleTag
        && cell.varianceType == CompactStatistic::varianceOfM2;
}

} // namespace

bool CompactStatistics::fromMetrics(const QVector<ScalarMetric> &bins,
                                    const QVector<ScalarMetric> &totals, CompactStatistics *into)
{
    if (bins.size() != totals.size() || bins.size() + totals.size() > MaxCells)
        return false;
    CompactStatistics statistics;
    statistics.mCells.reserve(bins.size() + totals.size());
    for (const QVector<ScalarMetric> *metrics : {&bins, &totals}) {
        for (const ScalarMetric &metric : *metrics) {
            CompactStatistic cell;
            if (!CompactStatistic::fromMetric(metric, &cell))
                return false;
            statistics.append(cell);
        }
    }
    *into = statistics;
    return true;
}

void CompactStatistics::append(const CompactStatistic &cell)
{
    Q_ASSERT(mCells.size() < MaxCells);
    if (mCells.empty())
        mUniformNum = cell.num;
    else if (cell.num != mUniformNum)
        mUniformNum = 0;
    mCells.push_back(cell);
    classify(size() - 1, false);
}

CompactStatistic CompactStatistics::at(int i) const
{
    if (i < 0 || i >= size())
        return CompactStatistic();
    CompactStatistic cell = mCells[size_t(i)];
    if (mImplicit & bit(i))
        cell.num = mUniformNum;
    return cell;
}

void CompactStatistics::classify(int i, bool mayBeImplicit)
{
    const CompactStatistic &cell = mCells[size_t(i)];
    const quint64 b = bit(i);
    mZero &= ~b;
    mIntegerSum &= ~b;
    mSignedSum &= ~b;
    mImplicit &= ~b;
    if (cell.isZero()) {
        mZero |= b;
        if (mayBeImplicit && settledZero(cell))
            mImplicit |= b;
    }
    if (CompactStatistic::isInteger(cell.sumType))
        mIntegerSum |= b;
    if (cell.sumType == int64Tag)
        mSignedSum |= b;
}

void CompactStatistics::merge(const CompactStatistics &other)
{
    Q_ASSERT(other.mCells.size() == mCells.size());
    if (&other == this) {
        const CompactStatistics copy(other);
        merge(copy);
        return;
    }
    Incoming in;
    in.cells = other.mCells.data();
    in.zero = other.mZero;
    in.integerSum = other.mIntegerSum;
    in.signedSum = other.mSignedSum;
    in.implicit = other.mImplicit;
    in.uniformNum = other.mUniformNum;
    mergeIncoming(in);
}

void CompactStatistics::mergeIntoEach(const CompactStatistic &statistic)
{
    Incoming in;
    in.cells = &statistic;
    in.step = 0;
    const quint64 all = allCells();
    in.zero = statistic.isZero() ? all : 0;
    in.integerSum = CompactStatistic::isInteger(statistic.sumType) ? all : 0;
    in.signedSum = statistic.sumType == int64Tag ? all : 0;
    in.uniformNum = statistic.num;
    mergeIncoming(in);
}

// Merging zeros into a settled zero changes its count alone unless its sum
// is an integer and meets a double (which makes it a double) or is unsigned
// and meets a signed one (which makes it signed). Those cells are skipped
// while the counts are shared: the shared count grows instead.
void CompactStatistics::mergeIncoming(const Incoming &in)
{
    const quint64 n = mUniformNum;
    const quint64 m = in.uniformNum;
    // Every cell's count becomes n + m: neither count is 0 (which would
    // copy or keep a statistic) and the sum does not wrap.
    const bool uniform = n != 0 && m != 0 && n + m > n;
    quint64 skip = 0;
    if (uniform) {
        // A double zero sum stays one; an integer one only meets integers,
        // and an unsigned one no signed one.
        const quint64 unsignedSum = mIntegerSum & ~mSignedSum;
        skip = mImplicit & in.zero
            & (~mIntegerSum | (in.integerSum & ~(unsignedSum & in.signedSum)));
    }
    quint64 leaving = mImplicit & ~skip;
    while (leaving) {
        const int i = takeLowest(leaving);
        mCells[size_t(i)].num = n;
        mImplicit &= ~bit(i);
    }
    CompactStatistic *cells = mCells.data();
    quint64 rest = allCells() & ~skip;
    // The few cells left to merge lie apart in memory that a job's merge
    // has seldom left in the cache: their loads are started together.
    for (quint64 ahead = rest; ahead;) {
        const int i = takeLowest(ahead);
        const char *mine = reinterpret_cast<const char *>(cells + i);
        const char *from = reinterpret_cast<const char *>(in.cells + i * in.step);
        __builtin_prefetch(mine, 1);
        __builtin_prefetch(mine + sizeof(CompactStatistic) - 1, 1);
        __builtin_prefetch(from);
        __builtin_prefetch(from + sizeof(CompactStatistic) - 1);
    }
    while (rest) {
        const int i = takeLowest(rest);
        const CompactStatistic &from = in.cells[i * in.step];
        if (in.implicit & bit(i)) {
            CompactStatistic incoming = from;
            incoming.num = m;
            cells[i].merge(incoming);
        } else {
            cells[i].merge(from);
        }
        classify(i, uniform);
    }
    mUniformNum = uniform ? n + m : 0;
}
