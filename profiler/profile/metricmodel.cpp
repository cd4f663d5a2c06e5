#include "profiler/profile/metricmodel.h"

#include "common/utils/htmlutil.h"

#include <QRegularExpression>

#include <cmath>

namespace {

MetricModel::UnitsChooser &unitsChooser()
{
    static MetricModel::UnitsChooser chooser;
    return chooser;
}

const QString PERCENT = QStringLiteral("%");

// Decimal digits of the value rounded to an integer, the sign ignored.
int digitCount(double value)
{
    double rounded = std::fabs(std::nearbyint(value));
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
    baseUnits = this->options.displayUnits;
}

int MetricModel::rowCount(const QModelIndex &parent) const
{
    if (parent.isValid() || definedCount == 0)
        return 0;
    return rows.size();
}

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
    rows.append(row);
    histogramMaxima.append(largestBin);
    maxHistogramCount = qMax(maxHistogramCount, largestBin);
}

void MetricModel::updateDisplayUnitsAndFactor(const SampleValue &value)
{
    if (baseUnits == PERCENT)
        return;
    // Profiles before version 2 stored "rss" in units of 1024 bytes.
    const bool kibibyteRss = options.metricId == QLatin1String("rss") && fileVersion < 2;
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
        shown = options.normalizePercentagesToCoresPerProcess ? value / coresPerProcess : value;
        if (options.clampPercentages)
            shown = SampleValue::max(SampleValue(0), SampleValue::min(SampleValue(100), shown));
        decimals = (shown >= 100 || shown < 0.1) ? 0 : 1;
    } else {
        shown = value / factor;
    }

    const double magnitude = std::fabs(shown.to_double());
    int used = 0;
    if (!(factor <= 1 && !shown.isDouble()) && magnitude > 0)
        used = qBound(0, options.significantFigures - digitCount(shown.to_double()),
                      qMax(0, decimals));

    QString number;
    if ((flags & MetricDisplayFlags::FixedDecimals) || percentage)
        number = shown.toStringDp(used);
    else if (magnitude >= 1000 || magnitude < 0.001)
        number = shown.toStringSf(options.significantFigures);
    else
        number = shown.toStringDp(used);

    if (flags & MetricDisplayFlags::Bold)
        number = HtmlUtil::strong(number);
    if (flags & MetricDisplayFlags::StripPerNodeSuffix) {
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

    SampleValue low(0);
    SampleValue high(0);
    SampleValue largestSum(0);
    SampleValue total(0);
    int lowRank = 0;
    int highRank = 0;
    int count = 0;
    QList<MetricHistogram> collected;
    const int from = qMax(0, first);
    const int to = qMin(last, rows.size() - 1);
    if (histograms && to >= from)
        collected.reserve(to - from + 1);
    for (int r = from; r <= to; ++r) {
        const MetricModelRow &row = rows.at(r);
        if (!row.defined)
            continue;
        if (count == 0) {
            low = row.minimum;
            high = row.maximum;
            lowRank = row.rankOfMinimum;
            highRank = row.rankOfMaximum;
            largestSum = row.sum;
        } else {
            if (row.minimum < low) {
                low = row.minimum;
                lowRank = row.rankOfMinimum;
            }
            if (row.maximum > high) {
                high = row.maximum;
                highRank = row.rankOfMaximum;
            }
            if (row.sum > largestSum)
                largestSum = row.sum;
        }
        total += row.mean;
        if (histograms)
            collected.append(row.histogram);
        ++count;
    }
    if (min)
        *min = low;
    if (max)
        *max = high;
    if (rankOfMin)
        *rankOfMin = lowRank;
    if (rankOfMax)
        *rankOfMax = highRank;
    if (mean)
        *mean = SampleValue(quotient(total, count));
    if (maxSum)
        *maxSum = largestSum;
    if (histograms)
        *histograms = collected;
}

SampleValue MetricModel::mean() const
{
    if (rows.isEmpty())
        return SampleValue(0);
    return SampleValue(quotient(sumOfMeans, definedCount));
}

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
