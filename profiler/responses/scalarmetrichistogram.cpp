/*
 * Keeps a count statistic and a total statistic for each bin of an MPI call histogram, and merges,
 * writes and reads them. The data has two forms: compact cells, and full ScalarMetric vectors.
 * While mCompact is set the cells are authoritative and mStatisticsCurrent tells whether the
 * vectors mirror them; otherwise the vectors are the data. Merging stays compact as long as both
 * sides fit and falls back to the vectors when one does not. XML is always written from and read
 * into the vectors.
 */
#include "profiler/responses/scalarmetrichistogram.h"

#include "common/protocol/response.h"
#include "profiler/responses/metricbundle.h"

#include <QObject>
#include <QStringList>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <cmath>
#include <limits>
#include <type_traits>

namespace {

const QString NAME = QStringLiteral("name");
const QString NUM_BINS = QStringLiteral("num_bins");
const QString HIST_LIMITS = QStringLiteral("hist_limits");
const QString HIST_BINS = QStringLiteral("hist_bins");
const QString BIN_TOTALS = QStringLiteral("bin_totals");

// A rank's own histogram gets data only with 2 to 30 bins, that is 1 to 29 limits; resizeBins()
// accepts up to maxBins.
constexpr int minDataBins = 2;
constexpr int maxDataBins = 30;
constexpr quint64 maxBins = 32;

QString limitText(unsigned long long limit)
{
    return QString::number(limit);
}

QString limitText(double limit)
{
    // Six significant digits are kept: 1234567 is written as "1.23457e+06", so a double limit can
    // come back slightly changed.
    return QString::number(limit, 'g', 6);
}

// Message sizes may be written in exponent form ("1e+06"): every limit is
// read as a double; sizes take its whole part, held inside the unsigned
// range so that a negative or huge text cannot make an undefined cast.
template<typename T> T limitFromText(const QString &text)
{
    const double value = text.toDouble();
    if constexpr (std::is_same<T, double>::value) {
        return value;
    } else {
        // Written as a negated comparison so that NaN, which compares false with everything, ends
        // up here along with zero and negative values.
        if (!(value > 0))
            return 0;
        // The bound is 2 to the power of 64, the first value that no longer fits. The largest
        // unsigned value has no exact double and would round up to this bound, hence ">=". Below
        // it the cast cuts the fraction: "2.9" gives 2.
        if (value >= 18446744073709551616.0)
            return std::numeric_limits<unsigned long long>::max();
        return static_cast<unsigned long long>(value);
    }
}

void setError(QString *error, const QString &text)
{
    if (error)
        *error = text;
}

// Reads one "hist_bins" or "bin_totals" element of count statistics; the
// reader stands before it.
bool readStatistics(QXmlStreamReader &reader, const QString &element, QVector<ScalarMetric> &into,
                    QString *error)
{
    if (!Response::readNextStartElement(reader)) {
        setError(error, QObject::tr("ScalarMetricHistogram: Unexpectedly reached end of XML"));
        return false;
    }
    if (reader.name() != element) {
        setError(error,
                 QObject::tr("ScalarMetricHistogram: Expected \"%1\" tag, but found \"%2\"")
                     .arg(element, reader.name().toString()));
        return false;
    }
    // Reads exactly as many statistics as the vector has places, so the caller must size it first.
    // Too few children end in the error below.
    for (ScalarMetric &statistic : into) {
        if (!Response::readNextStartElement(reader)) {
            setError(error, QObject::tr("ScalarMetricHistogram: Unexpectedly reached end of XML"));
            return false;
        }
        if (!statistic.readXml(reader, error))
            return false;
    }
    return Response::readNextEndElement(reader, element, error);
}

} // namespace

template<typename T> ScalarMetricHistogram<T>::ScalarMetricHistogram(int rank)
{
    // The rank's zero value, which merge() folds into every bin when only the other side has data.
    mZero.initMultipleZeroValues(rank, QString(), 1);
}

template<typename T>
ScalarMetricHistogram<T>::ScalarMetricHistogram(int rank, const QString &name,
                                                const MPICallHistogram<T> &histogram)
    : mName(name)
{
    const QVector<T> &limits = histogram.limits();
    mZero.initMultipleZeroValues(rank, QString(), 1);
    // Limits separate the bins, so 3 limits make 4 bins, the last one open upwards.
    const int bins = limits.size() + 1;
    if (limits.isEmpty() || limits.size() > MaxLimits) {
        updateLayout();
        return;
    }
    mLimits = limits;
    // A layout outside the data range keeps its limits and empty statistics, but returns before
    // mHasData is set at the end.
    if (bins < minDataBins || bins > maxDataBins) {
        mBins.resize(bins);
        mBinTotals.resize(bins);
        updateLayout();
        return;
    }
    // One value of the rank per bin and total, as ScalarMetric(rank,
    // QString(), value) holds it. A sampler that sent fewer counts than bins
    // has nothing in the others.
    for (int i = 0; i < bins; ++i)
        mCells.append(CompactStatistic::single(rank, histogram.counts().value(i)));
    // The totals follow all the counts: with 4 bins, cells 0 to 3 are counts and 4 to 7 totals.
    // makeStatistics() relies on this order.
    for (int i = 0; i < bins; ++i)
        mCells.append(CompactStatistic::single(rank, histogram.totals().value(i)));
    mCompact = true;
    // The vectors have not been built yet; makeStatistics() does that when they are first needed.
    mStatisticsCurrent = false;
    updateLayout();
    mHasData = true;
}

template<typename T> bool ScalarMetricHistogram<T>::makeCompact()
{
    if (mCompact)
        return true;
    // If a statistic does not fit the compact form, mCompact stays unset and the vectors remain
    // the data. Callers must therefore be ready to go on with the vectors.
    if (!CompactStatistics::fromMetrics(mBins, mBinTotals, &mCells))
        return false;
    mCompact = true;
    // The cells were just made from the vectors, so both agree until the next change.
    mStatisticsCurrent = true;
    return true;
}

// Although const, this fills mBins and mBinTotals as a cache, so even writeXml() on a const
// histogram can write to members.
template<typename T> void ScalarMetricHistogram<T>::makeStatistics() const
{
    if (!mCompact || mStatisticsCurrent)
        return;
    // Half the cells are counts and half totals: of 8 cells, cell 1 becomes mBins[1] and cell 5
    // becomes mBinTotals[1].
    const int bins = mCells.size() / 2;
    mBins.resize(bins);
    mBinTotals.resize(bins);
    for (int i = 0; i < bins; ++i) {
        mBins[i] = mCells.metric(i);
        mBinTotals[i] = mCells.metric(bins + i);
    }
    mStatisticsCurrent = true;
}

template<typename T> void ScalarMetricHistogram<T>::dropCompact()
{
    if (!mCompact)
        return;
    // The vectors must be brought up to date before the cells are cleared, or merges done only in
    // the cells would be lost.
    makeStatistics();
    mCells = CompactStatistics();
    mCompact = false;
}

// Has to accompany every change to the cells. Without it the vectors would still pass as current,
// and writeXml() would write the numbers from before the merge.
template<typename T> void ScalarMetricHistogram<T>::compactChanged()
{
    if (mStatisticsCurrent) {
        mStatisticsCurrent = false;
        mBins.clear();
        mBinTotals.clear();
    }
}

template<typename T> void ScalarMetricHistogram<T>::updateLayout()
{
    // Has to run after any change to the number of limits or bins: 3 limits are valid only with 4
    // bins and 4 totals. writeXml() takes its bin number from mNumBins.
    const int bins = binCount();
    mValid = !mLimits.isEmpty() && mLimits.size() <= MaxLimits && bins == mLimits.size() + 1
        && totalCount() == bins;
    mNumBins = quint64(bins);
}

template<typename T> bool ScalarMetricHistogram<T>::resizeLimits(quint64 count)
{
    // The range is checked on the 64-bit count, before the cast to int could turn 4294967297 into
    // 1.
    if (count < 1 || count > quint64(MaxLimits))
        return false;
    mLimits.resize(int(count));
    updateLayout();
    return true;
}

template<typename T> bool ScalarMetricHistogram<T>::resizeBins(quint64 count)
{
    if (count < quint64(minDataBins) || count > maxBins)
        return false;
    dropCompact();
    // Clearing first gives every place a fresh statistic; resizing alone would keep the old
    // values.
    mBins.clear();
    mBins.resize(int(count));
    mBinTotals.clear();
    mBinTotals.resize(int(count));
    updateLayout();
    return true;
}

template<typename T> void ScalarMetricHistogram<T>::addZeroToEveryBin()
{
    mergeIntoEveryBin(mZero);
}

template<typename T>
void ScalarMetricHistogram<T>::mergeIntoEveryBin(const ScalarMetric &statistic)
{
    CompactStatistic cell;
    // The statistic is tried first, so the histogram is not converted for a value that could not
    // be merged compactly anyway.
    if (CompactStatistic::fromMetric(statistic, &cell) && makeCompact()) {
        compactChanged();
        mCells.mergeIntoEach(cell);
        return;
    }
    // Makes the vectors the only data before they are changed; it does nothing if they already
    // are.
    dropCompact();
    for (ScalarMetric &bin : mBins)
        bin.merge(statistic);
    for (ScalarMetric &total : mBinTotals)
        total.merge(statistic);
}

template<typename T> void ScalarMetricHistogram<T>::merge(const ScalarMetricHistogram &other)
{
    if (!mHasData && !other.mHasData)
        return;
    // Takes over the other side's data whole, then adds this side's zero to each bin. If the other
    // side holds 5 in a bin, that bin then covers the values 5 and 0.
    if (!mHasData) {
        mHasData = other.mHasData;
        mName = other.mName;
        mBins = other.mBins;
        mBinTotals = other.mBinTotals;
        // The cells, the vectors and the two flags describe one another and must be copied
        // together.
        mCells = other.mCells;
        mCompact = other.mCompact;
        mStatisticsCurrent = other.mStatisticsCurrent;
        mLimits = other.mLimits;
        updateLayout();
        addZeroToEveryBin();
        return;
    }
    // The mirror case: the side without data contributes its zero to every bin here.
    if (!other.mHasData) {
        mergeIntoEveryBin(other.mZero);
        return;
    }
    // Bins pair by index: another layout would read past one side.
    if (other.binCount() != binCount() || other.totalCount() != totalCount()) {
        qWarning("Not merging MPI call histogram \"%s\": %d bins cannot take %d", qPrintable(mName),
                 binCount(), other.binCount());
        return;
    }
    // The other histogram is const, so its compact form is made in this local object, which must
    // outlive the merge below. The pointer becomes null when the other side does not fit.
    CompactStatistics converted;
    const CompactStatistics *otherCells = &other.mCells;
    if (!other.mCompact) {
        otherCells = CompactStatistics::fromMetrics(other.mBins, other.mBinTotals, &converted)
            ? &converted
            : nullptr;
    }
    if (otherCells && makeCompact()) {
        compactChanged();
        mCells.merge(*otherCells);
        return;
    }
    dropCompact();
    // The other side may still be compact here, when it was this side that did not fit, so its
    // statistics are fetched through the accessors and not from its members.
    const QVector<ScalarMetric> &otherBins = other.bins();
    const QVector<ScalarMetric> &otherTotals = other.binTotals();
    // One index serves both vectors because a histogram gets data only with as many totals as
    // bins.
    for (int i = 0; i < mBins.size(); ++i) {
        mBins[i].merge(otherBins.at(i));
        mBinTotals[i].merge(otherTotals.at(i));
    }
}

template<typename T> void ScalarMetricHistogram<T>::writeXml(QXmlStreamWriter &writer) const
{
    writer.writeStartElement(LUM_SCALAR_METRIC_HISTOGRAM);
    writer.writeAttribute(NAME, mName);
    // Without data only the name is written. readXml() recognises this by the absent num_bins.
    if (mHasData) {
        // The loops below use the vectors directly, and these may be empty while the cells hold
        // the data.
        makeStatistics();
        writer.writeAttribute(NUM_BINS, QString::number(mNumBins));
        QStringList limits;
        limits.reserve(mLimits.size());
        for (const T &limit : mLimits)
            limits.append(limitText(limit));
        writer.writeAttribute(HIST_LIMITS, limits.join(QLatin1Char(',')));
        writer.writeStartElement(HIST_BINS);
        for (const ScalarMetric &bin : mBins)
            bin.writeXml(writer);
        writer.writeEndElement();
        writer.writeStartElement(BIN_TOTALS);
        for (const ScalarMetric &total : mBinTotals)
            total.writeXml(writer);
        writer.writeEndElement();
    }
    writer.writeEndElement();
}

template<typename T>
bool ScalarMetricHistogram<T>::readXml(QXmlStreamReader &reader, QString *error)
{
    if (reader.tokenType() != QXmlStreamReader::StartElement)
        return false;
    if (reader.name() != LUM_SCALAR_METRIC_HISTOGRAM) {
        mHasData = false;
        setError(error,
                 QObject::tr("ScalarMetricHistogram: Trying to read a ScalarMetricHistogram "
                             "from an element which is not a ScalarMetricHistogram: \"%1\"")
                     .arg(reader.name().toString()));
        return false;
    }
    const QXmlStreamAttributes attributes = reader.attributes();
    mName = attributes.value(NAME).toString();
    const QStringRef numBins = attributes.value(NUM_BINS);
    if (numBins.isNull()) {
        mHasData = false;
        return Response::readNextEndElement(reader, LUM_SCALAR_METRIC_HISTOGRAM, error);
    }

    // Stays false until everything has been read and found valid, so a failure on the way leaves a
    // histogram without data, even if its limits or bins were already replaced.
    mHasData = false;
    const quint64 bins = numBins.toULongLong();
    const QStringList parts = attributes.value(HIST_LIMITS).toString().split(QLatin1Char(','));
    const quint64 limitCount = quint64(parts.size());
    // Four bins need three limits. A malformed num_bins reads as 0 and can never match, since
    // split() yields at least one part here.
    if (bins != limitCount + 1) {
        // The expected number is computed signed, so that 0 bins are reported as -1 and not as a
        // huge unsigned number.
        setError(error,
                 QObject::tr("ScalarMetricHistogram: The number of histogram bin limits "
                             "found (%1) does not match the expected (%2)")
                     .arg(limitCount)
                     .arg(qint64(bins) - 1));
        return false;
    }
    dropCompact();
    if (!resizeLimits(limitCount)) {
        setError(error,
                 QObject::tr("ScalarMetricHistogram: Unable to resize the histogram bin "
                             "limits. %1 is not a valid size (may be too large or too small)")
                     .arg(limitCount));
        return false;
    }
    for (int i = 0; i < parts.size(); ++i)
        mLimits[i] = limitFromText<T>(parts.at(i));

    // Must precede readStatistics(), which takes the number of elements to read from the vector
    // sizes.
    if (!resizeBins(bins)) {
        setError(error,
                 QObject::tr("ScalarMetricHistogram: Unable to resize histogram to given "
                             "size. %1 is not a valid size (may be too large or too small)")
                     .arg(bins));
        return false;
    }
    // The counts must come before the totals, as writeXml() writes them; the first failure skips
    // the rest.
    if (!readStatistics(reader, HIST_BINS, mBins, error)
        || !readStatistics(reader, BIN_TOTALS, mBinTotals, error)
        || !Response::readNextEndElement(reader, LUM_SCALAR_METRIC_HISTOGRAM, error)) {
        return false;
    }
    if (!mValid) {
        setError(error,
                 QObject::tr("ScalarMetricHistogram: Histogram read from XML is not valid. "
                             "The number of bin limits and histogram bins passed is "
                             "incorrect"));
    }
    mHasData = mValid;
    // The bins of a sampler's answer fit, and merge compact into the job's.
    if (mValid)
        makeCompact();
    return mValid;
}

// The member templates are defined in this source file, so other sources can link only against the
// types instantiated here. A further type needs a line here and has to suit limitText() and
// limitFromText().
template class ScalarMetricHistogram<unsigned long long>;
template class ScalarMetricHistogram<double>;
