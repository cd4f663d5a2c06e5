/*
 * Presents the MPI call statistics of a profile as tables for Qt views: one row per call with its
 * means, and the histogram of one chosen call. The call table gathers its rows once in the
 * constructor, and getMpiSampleValue supplies the raw mean behind both the text of a value cell
 * and its sort order in the proxy. The histogram model starts with no rows, is filled by
 * setDataSource and switched by setMode; both recompute the displayed row count inside a model
 * reset, and rowCount, headerData and data depend on that count.
 */
#include "profiler/analysis/lummpicallmetricsmodel.h"

#include "common/widgets/autodisplayfactor.h"
#include "common/widgets/humanbytes.h"
#include "profiler/mainwindow/timedisplay/timedisplayformat.h"

#include <QFont>
#include <QStringList>

#include <algorithm>
#include <cmath>

namespace {

// Rows with exactly these two names are set in bold italics by data(); the comparison is
// case-sensitive.
const QString PointToPoint = QStringLiteral("point-to-point");
const QString Collective = QStringLiteral("collective");
// The time display mode that picks the unit by size.
constexpr int AutomaticTimeMode = 1;

// Emptiness is tested first, so to_double() is asked only of a value that is set. NaN and both
// infinities are refused too.
bool isFiniteValue(const SampleValue &value)
{
    return !value.empty() && std::isfinite(value.to_double());
}

} // namespace

LUMMpiCallMetricsModel::LUMMpiCallMetricsModel(const MpiCallMetrics &metrics, QObject *parent)
    : QAbstractTableModel(parent)
    , mMetrics(metrics)
{
    const QSet<QString> calls = mMetrics.calls();
    // In the names' order, not the set's, which varies from one process to
    // the next: calls a sort finds equal stand in one order in every run.
    QStringList names(calls.cbegin(), calls.cend());
    std::sort(names.begin(), names.end());
    mCallNames.reserve(calls.size());
    mCalls.reserve(calls.size());
    // Both lists grow in step, so one row number finds a name and its metric. Appending to one
    // alone would pair names with the wrong figures.
    for (const QString &name : qAsConst(names)) {
        mCallNames.append(name);
        mCalls.append(mMetrics.metricsFor(name));
    }
}

int LUMMpiCallMetricsModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : mCallNames.size();
}

int LUMMpiCallMetricsModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : 5;
}

QVariant LUMMpiCallMetricsModel::headerData(int section, Qt::Orientation orientation,
                                            int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QVariant();
    switch (section) {
    case 0:
        return tr("Call name");
    case 1:
        return tr("#Calls");
    case 2:
        return tr("Time in calls");
    case 3:
        return tr("Bytes sent");
    case 4:
        return tr("Bytes received");
    default:
        return QVariant();
    }
}

// The row counts in this model's own order. A row taken from a sorted view has to be mapped
// through the proxy to its source row first.
MpiCallMetric LUMMpiCallMetricsModel::mpiCallMetricAtRow(int row) const
{
    if (row < 0 || row >= mCalls.size())
        return MpiCallMetric();
    return mCalls.at(row);
}

SampleValue LUMMpiCallMetricsModel::getMpiSampleValue(const QModelIndex &index) const
{
    const int row = index.row();
    if (!index.isValid() || row < 0 || row >= mCalls.size())
        return SampleValue();
    const MpiCallMetric &metric = mCalls.at(row);
    if (metric.isNull())
        return SampleValue();
    // The columns must keep the order of headerData and of the types array in data(). Column 0,
    // the name, falls to the empty default.
    switch (index.column()) {
    case 1:
        return metric.numCalls().mean();
    case 2:
        return metric.timeSeconds().mean();
    case 3:
        return metric.numBytesSent().mean();
    case 4:
        return metric.numBytesRecv().mean();
    default:
        return SampleValue();
    }
}

QVariant LUMMpiCallMetricsModel::data(const QModelIndex &index, int role) const
{
    // A valid index has no negative row or column, so only the upper ends need a test.
    if (!index.isValid() || index.row() >= mCallNames.size() || index.column() >= 5)
        return QVariant();
    const int column = index.column();
    if (column == 0) {
        const QString &name = mCallNames.at(index.row());
        if (role == Qt::DisplayRole)
            return name;
        if (role == Qt::FontRole && (name == PointToPoint || name == Collective)) {
            QFont font;
            // 75 is QFont::Bold on the 0 to 99 weight scale.
            font.setWeight(75);
            font.setItalic(true);
            return font;
        }
        return QVariant();
    }
    if (role != Qt::DisplayRole)
        return QVariant();
    const SampleValue value = getMpiSampleValue(index);
    if (value.empty())
        return QVariant();
    // Indexed by column: entry 0 only fills the place of the name column, which has returned
    // above.
    static const DisplayType types[] = {Count, Count, Time, Bytes, Bytes};
    return valueToString(value, types[column]);
}

QString LUMMpiCallMetricsModel::valueToString(const SampleValue &value, const DisplayType &type)
{
    // A mean that is no number (a broken profile) has no text to show.
    if (!isFiniteValue(value))
        return QString();
    switch (type) {
    case Time:
        // The mean is in seconds and is passed on in milliseconds: 0.25 s goes in as 250.
        return formatTimeForDisplayMode(AutomaticTimeMode, 2, value.to_double() * 1000.0);
    case Bytes:
        return humanBytes(value.to_uint64_t());
    case Count: {
        QString unit;
        double factor = 1;
        AutoDisplayFactor::getUnitsAndDisplayFactor(QString(), value, unit, factor, true);
        // A factor of zero or below, NaN or infinity would spoil the division, so the value is
        // then shown unscaled. With a factor of 1000, 12500 becomes 12.50, followed by a space and
        // the unit.
        if (!(factor > 0) || !std::isfinite(factor))
            factor = 1;
        QString text = QString::number(value.to_double() / factor, 'f', 2);
        if (!unit.isEmpty())
            text += QLatin1Char(' ') + unit.simplified();
        return text;
    }
    }
    return QString();
}

LumMpiCallMetricsProxy::LumMpiCallMetricsProxy(QObject *parent)
    : QSortFilterProxyModel(parent)
{
}

bool LumMpiCallMetricsProxy::lessThan(const QModelIndex &left, const QModelIndex &right) const
{
    // QString compares by character code, so capitals come first: MPI_Send sorts before
    // collective.
    if (left.column() == 0)
        return left.data(Qt::DisplayRole).toString() < right.data(Qt::DisplayRole).toString();
    const auto *model = qobject_cast<const LUMMpiCallMetricsModel *>(sourceModel());
    if (!model)
        return QSortFilterProxyModel::lessThan(left, right);
    // Comparing the raw means keeps the order numeric. As text, 10.00 would sort before 9.00, and
    // a scaled unit would hide the true size.
    return model->getMpiSampleValue(left) < model->getMpiSampleValue(right);
}

LUMMpiCallHistogramModel::LUMMpiCallHistogramModel(QObject *parent)
    : QAbstractTableModel(parent)
{
}

int LUMMpiCallHistogramModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : mDisplayedSize;
}

int LUMMpiCallHistogramModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : 3;
}

int LUMMpiCallHistogramModel::limitCount() const
{
    // Limits are the borders between bins: 4 limits make 5 bins, the last one open above limit 3.
    return mMode == MessageSize ? mMessageSizes.limits().size() : mCallTimes.limits().size();
}

int LUMMpiCallHistogramModel::getRealHistogramSize() const
{
    const bool hasData = mMode == MessageSize ? mMessageSizes.hasData() : mCallTimes.hasData();
    if (!hasData)
        return 0;
    const int bins = mMode == MessageSize ? mMessageSizes.bins().size() : mCallTimes.bins().size();
    // A histogram read from a damaged file may hold fewer counts than its
    // limits promise: only the bins that are there are read.
    return std::min(limitCount() + 1, bins);
}

ScalarMetric LUMMpiCallHistogramModel::getCountAt(int bin) const
{
    if (bin < 0 || bin >= getRealHistogramSize())
        return ScalarMetric();
    return mMode == MessageSize ? mMessageSizes.bins().at(bin) : mCallTimes.bins().at(bin);
}

// Cuts the empty bins off the end, so that the view stops at the last bin some process has a count
// in. It reads the current mode's histogram, so it must run after a change of mode or data and
// before the reset ends.
void LUMMpiCallHistogramModel::calculateHistogramSize()
{
    const int bins = getRealHistogramSize();
    int size = 0;
    for (int i = 0; i < bins; ++i) {
        const ScalarMetric count = getCountAt(i);
        // The maximum across processes decides: if it is zero, no process has a count here. Later
        // bins overwrite the size, so the last filled one wins. At least 3 rows are asked for: a
        // last filled bin 0 gives 3, bin 5 gives 6, and no filled bin leaves 0.
        if (!count.max().empty() && count.max().to_uint64_t() != 0)
            size = i < 3 ? 3 : i + 1;
    }
    // The minimum of 3 may exceed a small histogram; with 2 bins only 2 rows are shown.
    mDisplayedSize = std::min(size, bins);
}

void LUMMpiCallHistogramModel::setDataSource(const MpiCallMetric &metric)
{
    beginResetModel();
    // Both histograms are kept, so setMode can switch between them without being given the metric
    // again.
    mMessageSizes = metric.messageSizeHistogram();
    mCallTimes = metric.callTimeHistogram();
    calculateHistogramSize();
    endResetModel();
}

void LUMMpiCallHistogramModel::setMode(Mode mode)
{
    // Another mode may have another number of rows and other labels, so views must drop what they
    // hold. The reset happens even when the mode stays the same.
    beginResetModel();
    mMode = mode;
    calculateHistogramSize();
    endResetModel();
}

QString LUMMpiCallHistogramModel::binLabelString(double value, const QString &unit,
                                                 const QString &prefix) const
{
    if (!std::isfinite(value))
        return QString();
    QString units;
    double factor = 1;
    AutoDisplayFactor::getUnitsAndDisplayFactor(unit, SampleValue(value), units, factor, true);
    if (!(factor > 0) || !std::isfinite(factor))
        factor = 1;
    // Rounding comes before the choice of decimals, so that the choice fits the number shown:
    // 9.9996 becomes 10 and reads 10.0, not 10.00.
    const float shown = float(std::round(value / factor * 1000.0) / 1000.0);
    // Keeps about three digits: 1.50, 12.3, 128.
    const int decimals = shown >= 100 ? 0 : shown >= 10 ? 1 : 2;
    return prefix + QString::number(double(shown), 'f', decimals) + units.simplified();
}

QString LUMMpiCallHistogramModel::indexToString(int limit, const QString &prefix) const
{
    // Callers rely on this check: with a single bin they ask for limit -1 and get an empty label.
    if (limit < 0 || limit >= limitCount())
        return QString();
    if (mMode == MessageSize)
        return binLabelString(double(mMessageSizes.limits().at(limit)), QStringLiteral("B"), prefix);
    return binLabelString(mCallTimes.limits().at(limit), QStringLiteral("s"), prefix);
}

QVariant LUMMpiCallHistogramModel::headerData(int section, Qt::Orientation orientation,
                                              int role) const
{
    if (role != Qt::DisplayRole)
        return QVariant();
    if (orientation == Qt::Horizontal) {
        switch (section) {
        case 0:
            return tr("Min across processes");
        case 1:
            return tr("Mean across processes");
        case 2:
            return tr("Max across processes");
        default:
            return QVariant();
        }
    }
    // Vertical headers name the bins, but only those displayed, which may be fewer than the
    // histogram has.
    if (section < 0 || section >= mDisplayedSize)
        return QVariant();
    const int bins = getRealHistogramSize();
    // A bin is named by its upper limit, except the last, which has none and is named by the limit
    // below it. With 5 bins, section 3 shows limit 3 after two dots and section 4 shows limit 3
    // after a greater-than sign.
    if (section < bins - 1)
        return indexToString(section, QStringLiteral(".."));
    return indexToString(bins - 2, QStringLiteral(">"));
}

QVariant LUMMpiCallHistogramModel::data(const QModelIndex &index, int role) const
{
    if (role != Qt::DisplayRole && role != Qt::ToolTipRole)
        return QVariant();
    const int row = index.row();
    if (!index.isValid() || row < 0 || row >= mDisplayedSize)
        return QVariant();
    const ScalarMetric count = getCountAt(row);
    if (role == Qt::DisplayRole) {
        // The cells hand out plain numbers, not formatted text.
        switch (index.column()) {
        case 0:
            return count.min().to_double();
        case 1:
            return count.mean().to_double();
        case 2:
            return count.max().to_double();
        default:
            return 0.0;
        }
    }
    const int bins = getRealHistogramSize();
    QString range;
    // Bin n lies above limit n - 1 and goes up to and including limit n. With 5 bins, row 0 is at
    // most limit 0, row 2 lies between limits 1 and 2, and row 4 is above limit 3. The tooltip is
    // the same in all columns of a row.
    if (row == 0 && bins > 1)
        range = indexToString(0, QStringLiteral("<= "));
    else if (row < bins - 1)
        range = QStringLiteral("(%1, %2]").arg(indexToString(row - 1, QString()),
                                               indexToString(row, QString()));
    else
        range = indexToString(row - 1, QStringLiteral("> "));
    // The fewest and most calls are whole counts, while the mean may be a fraction and keeps two
    // decimals.
    const auto whole = [](const SampleValue &value) {
        return value.empty() ? QString() : QString::number(value.to_uint64_t(), 10);
    };
    const double mean = count.mean().to_double();
    return QStringLiteral("Bin Range: %1\n\n").arg(range)
        + QStringLiteral("Min count: %1\n").arg(whole(count.min()))
        + QStringLiteral("Mean count: %1\n").arg(std::isfinite(mean) ? QString::number(mean, 'f', 2)
                                                                       : QString())
        + QStringLiteral("Max count: %1").arg(whole(count.max()));
}
