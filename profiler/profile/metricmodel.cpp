/*
 * Keeps per-sample statistics of a metric as table rows and answers questions about the whole run
 * or a range of samples, including how values are written with units. Samples enter through
 * appendSample, which updates the running totals, then the row list, then a hierarchy of
 * precomputed spans over blocks of rows. Range queries join those spans instead of visiting each
 * row, so the rows, their histogram maxima and the levels must grow together and in order. Display
 * calls pick units through a chooser shared by the models, then format with the model's options.
 * Until a defined sample arrives the table reports no rows, and the formatting members return
 * empty text.
 */
#include "profiler/profile/metricmodel.h"

#include "common/utils/htmlutil.h"

#include <QRegularExpression>

#include <cmath>

namespace {

// The function-local static is created on first use, so a chooser can be installed even while
// other static objects are being initialised. While none is set it tests false, and
// chooseUnitsAndFactor takes its fallback.
MetricModel::UnitsChooser &unitsChooser()
{
    static MetricModel::UnitsChooser chooser;
    return chooser;
}

const QString PERCENT = QStringLiteral("%");

// Decimal digits of the value rounded to an integer, the sign ignored.
int digitCount(double value)
{
    // Rounding comes first so that a carry counts: 999.6 becomes 1000 and has four digits, while
    // 0.4 becomes 0 and has one.
    double rounded = std::fabs(std::nearbyint(value));
    // Infinity divided by ten stays infinity, so the loop below would never end without this exit.
    if (!std::isfinite(rounded))
        return 1;
    int digits = 1;
    while (rounded >= 10) {
        rounded /= 10;
        ++digits;
    }
    return digits;
}

double quotient(const SampleValue &total, int count)
{
    return total.to_double() / double(count);
}

} // namespace

void MetricModel::setUnitsChooser(UnitsChooser chooser)
{
    unitsChooser() = std::move(chooser);
}

// Without a chooser the units are kept as they are with a factor of 1, and an empty value gets no
// units. The factor is a divisor: displayValue divides the stored value by it.
void MetricModel::chooseUnitsAndFactor(const QString &units, const SampleValue &value,
                                       QString &displayUnits, double &factor, bool bytesInSI)
{
    if (const UnitsChooser &chooser = unitsChooser()) {
        chooser(units, value, displayUnits, factor, bytesInSI);
        return;
    }
    displayUnits = value.empty() ? QString() : units;
    factor = 1;
}

MetricModel::MetricModel(int numSamples, MetricModelDisplayOptions options,
                         MetricModelCollectionDetails details, int fileVersion, QObject *parent)
    : QAbstractTableModel(parent)
    , options(std::move(options))
    , details(details)
    , fileVersion(fileVersion)
{
    const int room = qMax(0, numSamples);
    rows.reserve(room);
    histogramMaxima.reserve(room);
    // Read through this-> because the parameter of the same name has been moved from. The copy is
    // needed because options.displayUnits is overwritten on rescaling, and each new choice must
    // start from the units the samples are stored in.
    baseUnits = this->options.displayUnits;
}

// Undefined rows alone leave the table empty; after the first defined sample, the undefined rows
// count too, so row numbers match sample indices.
int MetricModel::rowCount(const QModelIndex &parent) const
{
    if (parent.isValid() || definedCount == 0)
        return 0;
    return rows.size();
}

// Must agree with the column bound and the switch in data().
int MetricModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : 8;
}

QVariant MetricModel::data(const QModelIndex &index, int role) const
{
    if (role != Qt::DisplayRole || !index.isValid() || index.row() < 0 || index.row() >= rowCount()
        || index.column() < 0 || index.column() > 7)
        return QVariant();
    const MetricModelRow &row = rows.at(index.row());
    switch (index.column()) {
    case 0:
        return row.minimum.to_QVariant();
    case 1:
        return row.mean.to_QVariant();
    case 2:
        return row.maximum.to_QVariant();
    case 3:
        return row.deviation.to_QVariant();
    case 4:
        return row.rankOfMinimum;
    case 5:
        return row.rankOfMaximum;
    case 6:
        return row.defined;
    default:
        return row.histogram.bins().isEmpty() ? QVariant() : row.histogram.toQVariant();
    }
}

// Rows can only be added at the end. An undefined sample still takes a row, which keeps indices
// aligned, but it changes neither the extremes nor the sums that the means are made from.
void MetricModel::appendSample(bool defined, const SampleValue &min, const SampleValue &max,
                               int minRank, int maxRank, const SampleValue &mean,
                               const SampleValue &deviation, const MetricHistogram &histogram,
                               const SampleValue &sum)
{
    MetricModelRow row;
    row.defined = defined;
    row.sum = sum;
    row.histogram = histogram;
    if (details.accumulate) {
        // An accumulating metric is its sum over the ranks.
        row.minimum = row.maximum = row.mean = sum;
        row.rankOfMinimum = row.rankOfMaximum = 0;
        row.deviation = SampleValue(0);
    } else {
        row.minimum = min;
        row.maximum = max;
        row.rankOfMinimum = minRank;
        row.rankOfMaximum = maxRank;
        row.mean = mean;
        row.deviation = deviation;
    }

    // Stays 0 for an undefined sample, so its histogram cannot raise any maximum.
    int largestBin = 0;
    if (defined) {
        if (definedCount == 0) {
            maximum = row.maximum;
            maximumRank = row.rankOfMaximum;
            minimum = row.minimum;
            minimumRank = row.rankOfMinimum;
            maxSum = sum;
        } else {
            // On equal values the earlier sample's rank stays.
            if (row.maximum > maximum) {
                maximum = row.maximum;
                maximumRank = row.rankOfMaximum;
            }
            if (row.minimum < minimum) {
                minimum = row.minimum;
                minimumRank = row.rankOfMinimum;
            }
            if (sum > maxSum)
                maxSum = sum;
        }
        for (const MetricHistogram::BinValue &bin : histogram.bins())
            largestBin = qMax(largestBin, bin.count);
        ++definedCount;
        sumOfMeans += row.mean;
        sumOfSums += sum;
    }
    // The row must be stored before addToLevels runs, because that takes the new row's index from
    // rows.size() - 1 and may read back both lists.
    rows.append(row);
    histogramMaxima.append(largestBin);
    addToLevels(spanOfRow(row, largestBin));
    maxHistogramCount = qMax(maxHistogramCount, largestBin);
}

// Picks one factor for the model from a representative value. Percentages return early and keep
// the options they have.
void MetricModel::updateDisplayUnitsAndFactor(const SampleValue &value)
{
    if (baseUnits == PERCENT)
        return;
    // Profiles before version 2 stored "rss" in units of 1024 bytes.
    const bool kibibyteRss = options.metricId == QLatin1String("rss") && fileVersion < 2;
    // The chooser sees bytes, but the stored samples remain in units of 1024, so the factor is
    // scaled back afterwards. For example, a stored 2048 is offered as 2097152; if the chooser
    // answers with a factor of 1048576, the factor kept is 1024, and 2048 is shown as 2.
    const SampleValue scaled = kibibyteRss ? value * 1024 : value;
    QString units;
    double factor = 1;
    chooseUnitsAndFactor(baseUnits, scaled, units, factor, !details.nonSiBytes);
    if (kibibyteRss)
        factor *= 1.0 / 1024;
    options.displayFactor = factor;
    options.displayUnits = units;
}

void MetricModel::setDisplayUnitsAndFactor(const QString &units, double factor)
{
    options.displayUnits = units;
    options.displayFactor = factor;
}

MetricHistogram MetricModel::histogramForSample(int row) const
{
    if (row < 0 || row >= rows.size())
        return MetricHistogram();
    return rows.at(row).histogram;
}

// Uses the model's current factor, so values on one legend share their units, unlike
// displayMetricDetailValue.
QString MetricModel::displayMetricLegendValue(const SampleValue &value, unsigned flags) const
{
    return displayValue(value, options.displayFactor, options.displayUnits, flags);
}

QString MetricModel::displayValue(const SampleValue &value, double factor, const QString &units,
                                  unsigned flags) const
{
    if (rowCount() == 0 || value.empty())
        return QString();
    return displayValue(value, factor, units, flags, options, coresPerProcess);
}

// Chooses units afresh for this one value, starting from baseUnits, and leaves the model's display
// options untouched.
QString MetricModel::displayMetricDetailValue(const SampleValue &value, unsigned flags) const
{
    if (rowCount() == 0 || value.empty())
        return QString();
    QString units;
    double factor = 1;
    chooseUnitsAndFactor(baseUnits, value, units, factor, !details.nonSiBytes);
    return displayValue(value, factor, units, flags, options, coresPerProcess);
}

QString MetricModel::displayValue(const SampleValue &value, double factor, const QString &units,
                                  unsigned flags, const MetricModelDisplayOptions &options,
                                  int coresPerProcess)
{
    int decimals = options.decimalPlaces;
    QString shownUnits = units;
    const bool percentage = units == PERCENT;
    SampleValue shown;
    if (percentage) {
        // Normalising comes before clamping: 400 on 8 cores becomes 50, whereas clamping first
        // would give 12.5.
        shown = options.normalizePercentagesToCoresPerProcess ? value / coresPerProcess : value;
        if (options.clampPercentages)
            shown = SampleValue::max(SampleValue(0), SampleValue::min(SampleValue(100), shown));
        // The factor is not applied to percentages. They show one decimal from 0.1 up to just
        // below 100, and none outside that.
        decimals = (shown >= 100 || shown < 0.1) ? 0 : 1;
    } else {
        shown = value / factor;
    }

    const double magnitude = std::fabs(shown.to_double());
    int used = 0;
    // Decimals fill up the significant figures left after the integer digits, capped by
    // decimalPlaces. With 5 figures and 2 places, the double 123.456 has 3 integer digits and gets
    // 2 decimals, while 1234.56 gets 1. Values that are not doubles, with a factor of at most 1,
    // get none. The inner qMax keeps the upper bound from dropping below the lower one.
    if (!(factor <= 1 && !shown.isDouble()) && magnitude > 0)
        used = qBound(0, options.significantFigures - digitCount(shown.to_double()),
                      qMax(0, decimals));

    QString number;
    // Percentages and FixedDecimals bypass the significant-figure form that very large and very
    // small magnitudes, zero included, would otherwise take.
    if ((flags & MetricDisplayFlags::FixedDecimals) || percentage)
        number = shown.toStringDp(used);
    else if (magnitude >= 1000 || magnitude < 0.001)
        number = shown.toStringSf(options.significantFigures);
    else
        number = shown.toStringDp(used);

    if (flags & MetricDisplayFlags::Bold)
        number = HtmlUtil::strong(number);
    if (flags & MetricDisplayFlags::StripPerNodeSuffix) {
        // Anchored to the end, so only a trailing suffix goes: "MB/s/node" becomes "MB/s".
        static const QRegularExpression perNode(QStringLiteral("/(node|proc|process)$"));
        shownUnits.remove(perNode);
    }
    if ((flags & MetricDisplayFlags::WithUnits) && !shownUnits.isEmpty())
        return number + QLatin1Char(' ') + shownUnits;
    return number;
}

QString MetricModel::displayValueWithDefaultOptions(const SampleValue &value, const QString &units,
                                                    unsigned flags)
{
    QString chosenUnits;
    double factor = 1;
    chooseUnitsAndFactor(units, value, chosenUnits, factor, true);
    MetricModelDisplayOptions options;
    options.displayUnits = chosenUnits;
    options.displayFactor = factor;
    options.significantFigures = 5;
    options.decimalPlaces = 2;
    options.integerValues = !value.isDouble();
    return displayValue(value, factor, chosenUnits, flags, options, 1);
}

// Each row's sum is treated as a running total, so a range is the difference between its last row
// and the row before its first. With sums 10, 25 and 45, rows 1 to 2 give 45 - 10 = 35. The result
// stays 0 when the range is out of bounds or either row needed is undefined.
void MetricModel::totalForRange(int first, int last, SampleValue *total) const
{
    if (!total)
        return;
    *total = SampleValue(0);
    if (rows.isEmpty() || last < 0 || last >= rows.size() || first < 0 || first > rows.size()
        || !rows.at(last).defined)
        return;
    if (first == 0) {
        *total = rows.at(last).sum;
        return;
    }
    const MetricModelRow &before = rows.at(first - 1);
    if (before.defined)
        *total = rows.at(last).sum - before.sum;
}

// Each output pointer may be null and is then skipped. Ranks are -1 when the model has no defined
// sample at all, but 0 when it has some and none lies in the range.
void MetricModel::dataForRange(int first, int last, SampleValue *min, SampleValue *max,
                               int *rankOfMin, int *rankOfMax, SampleValue *mean,
                               QList<MetricHistogram> *histograms, SampleValue *maxSum) const
{
    if (rowCount() == 0) {
        if (min)
            *min = SampleValue(0);
        if (max)
            *max = SampleValue(0);
        if (rankOfMin)
            *rankOfMin = -1;
        if (rankOfMax)
            *rankOfMax = -1;
        if (mean)
            *mean = SampleValue(0);
        if (maxSum)
            *maxSum = SampleValue(0);
        if (histograms)
            histograms->clear();
        return;
    }

    // The range is clamped to the stored rows, and a range that ends up reversed is treated as
    // empty.
    const int from = qMax(0, first);
    const int to = qMin(last, rows.size() - 1);
    const MetricModelSpan span = to >= from ? spanForRange(from, to) : MetricModelSpan();
    const bool any = span.count > 0;
    if (min)
        *min = any ? span.minimum : SampleValue(0);
    if (max)
        *max = any ? span.maximum : SampleValue(0);
    if (rankOfMin)
        *rankOfMin = any ? span.rankOfMinimum : 0;
    if (rankOfMax)
        *rankOfMax = any ? span.rankOfMaximum : 0;
    if (mean)
        *mean = SampleValue(quotient(span.sumOfMeans, span.count));
    if (maxSum)
        *maxSum = any ? span.maxSum : SampleValue(0);
    if (histograms) {
        QList<MetricHistogram> collected;
        if (any)
            collected.reserve(span.count);
        for (int r = from; r <= to; ++r) {
            if (rows.at(r).defined)
                collected.append(rows.at(r).histogram);
        }
        *histograms = collected;
    }
}

int MetricModel::maxHistogramCountForRange(int first, int last) const
{
    const int from = qMax(0, first);
    const int to = qMin(last, rows.size() - 1);
    return to >= from ? spanForRange(from, to).maxBinCount : 0;
}

// Joins a span that follows this one in row order. The strict comparisons keep the earlier rank on
// ties, so the order of joining matters.
void MetricModelSpan::append(const MetricModelSpan &other)
{
    maxBinCount = qMax(maxBinCount, other.maxBinCount);
    if (other.count == 0)
        return;
    // Comparisons with NaN are false, so a NaN that came first would otherwise hold its place for
    // good. These tests let the first real number replace it.
    const auto isNan = [](const SampleValue &v) { return v.isDouble() && std::isnan(v.to_double()); };
    if (count == 0) {
        minimum = other.minimum;
        rankOfMinimum = other.rankOfMinimum;
        maximum = other.maximum;
        rankOfMaximum = other.rankOfMaximum;
        maxSum = other.maxSum;
    } else {
        if (other.minimum < minimum || (isNan(minimum) && !isNan(other.minimum))) {
            minimum = other.minimum;
            rankOfMinimum = other.rankOfMinimum;
        }
        if (other.maximum > maximum || (isNan(maximum) && !isNan(other.maximum))) {
            maximum = other.maximum;
            rankOfMaximum = other.rankOfMaximum;
        }
        if (other.maxSum > maxSum || (isNan(maxSum) && !isNan(other.maxSum)))
            maxSum = other.maxSum;
    }
    sumOfMeans += other.sumOfMeans;
    count += other.count;
}

MetricModelSpan MetricModel::spanOfRow(const MetricModelRow &row, int largestBin)
{
    MetricModelSpan span;
    span.maxBinCount = largestBin;
    // An undefined row keeps a count of 0, which makes append() ignore its values.
    if (!row.defined)
        return span;
    span.count = 1;
    span.minimum = row.minimum;
    span.maximum = row.maximum;
    span.rankOfMinimum = row.rankOfMinimum;
    span.rankOfMaximum = row.rankOfMaximum;
    span.sumOfMeans = row.mean;
    span.maxSum = row.sum;
    return span;
}

// Level k holds spans of 2^(k + LowestLevelShift) consecutive rows. Each existing level takes the
// new row into its last block, opening a block when the index passes into one; that last block may
// be partly filled.
void MetricModel::addToLevels(const MetricModelSpan &row)
{
    const int index = rows.size() - 1;
    for (int k = 0; k < levels.size(); ++k) {
        QVector<MetricModelSpan> &level = levels[k];
        const int block = index >> (k + LowestLevelShift);
        if (block == level.size())
            level.append(MetricModelSpan());
        level[block].append(row);
    }
    // A level starts once its first block is full: made from the two full
    // blocks below it, or from the rows for the lowest.
    const int top = levels.size();
    // The bound on top is tested first, which also limits the shift. The loop above has already
    // added the newest row, so both blocks joined below are complete.
    if (top > 24 || rows.size() != (1 << (top + LowestLevelShift)))
        return;
    MetricModelSpan first;
    if (top == 0) {
        for (int r = 0; r < rows.size(); ++r)
            first.append(spanOfRow(rows.at(r), histogramMaxima.value(r, 0)));
    } else {
        first = levels.at(top - 1).at(0);
        first.append(levels.at(top - 1).at(1));
    }
    levels.append(QVector<MetricModelSpan> {first});
}

// Walks from left to right, taking the largest aligned block that fits each time. If the lowest
// blocks held 16 rows, rows 10 to 50 would be read as single rows 10 to 15, blocks 16 to 31 and 32
// to 47, then single rows 48 to 50. The caller must pass bounds within the stored rows.
MetricModelSpan MetricModel::spanForRange(int first, int last) const
{
    MetricModelSpan span;
    int r = first;
    while (r <= last) {
        // The longest block that starts at r and ends by last.
        int k = -1;
        for (int level = levels.size() - 1; level >= 0; --level) {
            const int shift = level + LowestLevelShift;
            const int length = 1 << shift;
            // A partly filled last block is never used, since its nominal end lies beyond the last
            // stored row. The 64-bit sum keeps that end from overflowing.
            if ((r & (length - 1)) == 0 && qint64(r) + length - 1 <= last
                && (r >> shift) < levels.at(level).size()) {
                k = level;
                break;
            }
        }
        if (k < 0) {
            span.append(spanOfRow(rows.at(r), histogramMaxima.value(r, 0)));
            ++r;
        } else {
            const int shift = k + LowestLevelShift;
            span.append(levels.at(k).at(r >> shift));
            r += 1 << shift;
        }
    }
    return span;
}

SampleValue MetricModel::mean() const
{
    if (rows.isEmpty())
        return SampleValue(0);
    return SampleValue(quotient(sumOfMeans, definedCount));
}

// Averages the samples' sums, where mean() averages their per-sample means; both weight each
// defined sample equally.
SampleValue MetricModel::exactSumMean() const
{
    if (rows.isEmpty())
        return SampleValue(0);
    return SampleValue(quotient(sumOfSums, definedCount));
}

int MetricModel::numberOfSamplesOverValue(const SampleValue &threshold) const
{
    int count = 0;
    for (const MetricModelRow &row : rows) {
        if (row.mean > threshold)
            ++count;
    }
    return count;
}

SampleValue MetricModel::perSampleMeanOverMax() const
{
    double total = 0;
    for (const MetricModelRow &row : rows) {
        // A defined row whose maximum is 0 adds nothing but still counts in the divisor: ratios of
        // 2/4 and 0/0 give 0.5 / 2 = 0.25.
        if (row.defined && row.maximum != 0)
            total += row.mean.to_double() / row.maximum.to_double();
    }
    return SampleValue(total / double(definedCount));
}

int MetricModel::rankOfMin() const
{
    return rowCount() == 0 ? -1 : minimumRank;
}

int MetricModel::rankOfMax() const
{
    return rowCount() == 0 ? -1 : maximumRank;
}
