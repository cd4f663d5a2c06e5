/*
 * Keeps the lowest and highest number per bucket for one variable, joins such sets, and carries
 * them as base64 text in an XML attribute. Buckets are filled from outside through the public
 * vector; the code here merges them, finds the overall extremes and builds the display labels. The
 * labels are stored apart from the numbers, so after a direct change to the buckets they keep
 * their old text until setLabelsFromContents runs. Writing goes through writeToBase64 and reading
 * through readFromBase64, and the two must agree on the record layout byte for byte.
 */
#include "variableranges.h"

#include "debugger/values/numbertext.h"

#include <QRegularExpression>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>
#include <QtEndian>

#include <cstring>
#include <limits>

namespace {

const QString RANGES_ELEMENT = QStringLiteral("ranges");
const QString DATA_ATTRIBUTE = QStringLiteral("data");
const QString MIN_ATTRIBUTE = QStringLiteral("min");
const QString MAX_ATTRIBUTE = QStringLiteral("max");

// Bucket number at offset 0, min at 1, max at 9, minMaxSet at 17 and errors at 18: 1 + 8 + 8 + 1 +
// 1 bytes.
constexpr int recordSize = 19;

// Stores the bits rather than a converted text, so each double survives exactly, and in big-endian
// order, so that the payload does not depend on the host.
void putDouble(char *to, double value)
{
    quint64 bits;
    std::memcpy(&bits, &value, sizeof bits);
    qToBigEndian(bits, to);
}

// Fields beyond the end of the data read as zero.
double takeDouble(const QByteArray &data, int at)
{
    char bytes[8] = {};
    for (int i = 0; i < 8 && at + i < data.size(); ++i)
        bytes[i] = data.at(at + i);
    const quint64 bits = qFromBigEndian<quint64>(bytes);
    double value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

// A missing byte reads as false, so a record cut off before its flags leaves its bucket unused.
bool takeFlag(const QByteArray &data, int at)
{
    return at < data.size() && data.at(at) != 0;
}

// Most variables carry no number: their buckets share one zero vector
// until they change (the vector is copied on write).
const QVector<VariableRange> &zeroBuckets()
{
    static const QVector<VariableRange> zero(VariableRanges::NUM_RANGES);
    return zero;
}

} // namespace

void VariableRange::merge(const VariableRange &other)
{
    // Joined before the early return, because a bucket without numbers can still carry an error.
    errors = errors || other.errors;
    if (!other.minMaxSet)
        return;
    if (minMaxSet) {
        // A NaN here gives way to the other's value.
        if (!(min < other.min))
            min = other.min;
        if (other.max > max)
            max = other.max;
    } else {
        // Copied, not compared: the zeros of an unset bucket are no data, and comparing them with
        // 5 to 9 would give a minimum of 0.
        min = other.min;
        max = other.max;
        minMaxSet = true;
    }
}

void VariableRanges::ensureBuckets()
{
    if (ranges.isEmpty())
        ranges = zeroBuckets();
    else if (ranges.size() != NUM_RANGES)
        ranges.resize(NUM_RANGES);
}

void VariableRanges::merge(const VariableRanges &other)
{
    if (ranges.size() != other.ranges.size()) {
        if (ranges.isEmpty())
            ensureBuckets();
        if (other.ranges.isEmpty())
            return;
    }
    // Both extremes are taken before the buckets change, since afterwards this side would already
    // contain the other's numbers. With 3 to 7 here and 1 to 5 there, the minimum label comes from
    // the other side and the maximum label stays. On a tie the own label is kept.
    const QPair<double, double> mine = minMax();
    const QPair<double, double> theirs = other.minMax();
    if (mine.first > theirs.first)
        minLabel = other.minLabel;
    if (theirs.second > mine.second)
        maxLabel = other.maxLabel;
    const int n = qMin(ranges.size(), other.ranges.size());
    for (int i = 0; i < n; ++i) {
        const VariableRange &theirs = other.ranges.at(i);
        // An unused bucket changes nothing: no need to unshare the vector.
        if (theirs.minMaxSet || theirs.errors)
            ranges[i].merge(theirs);
    }
}

QPair<double, double> VariableRanges::minMax() const
{
    // The start values lose against ordinary numbers; a NaN fails both comparisons below and is
    // passed over.
    double lowest = std::numeric_limits<double>::max();
    double highest = -std::numeric_limits<double>::max();
    for (const VariableRange &r : ranges) {
        if (!r.minMaxSet)
            continue;
        if (r.min < lowest)
            lowest = r.min;
        if (r.max > highest)
            highest = r.max;
    }
    return qMakePair(lowest, highest);
}

// A bucket that holds only errors does not count as a value.
bool VariableRanges::hasValues() const
{
    for (const VariableRange &r : ranges) {
        if (r.minMaxSet)
            return true;
    }
    return false;
}

void VariableRanges::setLabelsFromContents()
{
    // With no numeric bucket these are the two start values of minMax, and the labels become their
    // texts; hasValues tells that case apart.
    const QPair<double, double> extremes = minMax();
    minLabel = numbertext::general(extremes.first, 6);
    maxLabel = numbertext::general(extremes.second, 6);
}

// Compares the displayed texts, not the numbers: extremes whose labels came out alike count as no
// range.
bool VariableRanges::visiblyDifferentRange() const
{
    return minLabel != maxLabel;
}

QString VariableRanges::getRangeLabel() const
{
    if (minLabel == maxLabel)
        return minLabel;
    return QStringLiteral("from %1 to %2").arg(minLabel, maxLabel);
}

QString VariableRanges::getRoundedRangeLabel() const
{
    // Both forms need a decimal point: labels without one skip the matching,
    // as a log's filter labels every row at once.
    if (!minLabel.contains(QLatin1Char('.')) && !maxLabel.contains(QLatin1Char('.')))
        return getRangeLabel();
    static const QRegularExpression exponentForm(QStringLiteral("^[+-]?\\d+\\.\\d+e[+-]?\\d+$"));
    static const QRegularExpression decimalForm(QStringLiteral("^[+-]?\\d+\\.\\d+$"));
    if (!exponentForm.match(minLabel).hasMatch() && !exponentForm.match(maxLabel).hasMatch()
        && !decimalForm.match(minLabel).hasMatch() && !decimalForm.match(maxLabel).hasMatch())
        return getRangeLabel();

    bool minOk = false;
    bool maxOk = false;
    const double low = minLabel.toDouble(&minOk);
    const double high = maxLabel.toDouble(&maxOk);
    if (minOk && minLabel == maxLabel)
        return numbertext::exponent(low, 1);
    // Raises the precision step by step and stops at the first one that tells the two ends apart,
    // so the label is as short as it can be without hiding the range. Ends still alike at 6 fall
    // through to the unrounded label.
    if (minOk && maxOk) {
        for (int p = 1; p <= 6; ++p) {
            const QString a = numbertext::exponent(low, p);
            const QString b = numbertext::exponent(high, p);
            if (a != b)
                return QStringLiteral("from %1 to %2").arg(a, b);
        }
    }
    return getRangeLabel();
}

void VariableRanges::writeXml(QXmlStreamWriter &writer) const
{
    writer.writeEmptyElement(RANGES_ELEMENT);
    writer.writeAttribute(MIN_ATTRIBUTE, minLabel);
    writer.writeAttribute(MAX_ATTRIBUTE, maxLabel);
    writer.writeAttribute(DATA_ATTRIBUTE, writeToBase64());
}

// Returns true even when the input ends before a start element; a parse error stays in the reader
// for the caller to find.
bool VariableRanges::readXml(QXmlStreamReader &reader, QString *)
{
    while (!reader.isStartElement()) {
        if (reader.atEnd() || reader.readNext() == QXmlStreamReader::Invalid)
            return true;
    }
    if (reader.name() != RANGES_ELEMENT)
        return true;
    readAttributes(reader.attributes());
    return true;
}

QString VariableRanges::writeToBase64() const
{
    QByteArray data;
    for (int i = 0; i < ranges.size(); ++i) {
        const VariableRange &r = ranges.at(i);
        if (!r.minMaxSet && !r.errors)
            continue;
        char record[recordSize];
        record[0] = char(i);
        putDouble(record + 1, r.min);
        putDouble(record + 9, r.max);
        record[17] = r.minMaxSet ? 1 : 0;
        record[18] = r.errors ? 1 : 0;
        // The length is passed explicitly because a record normally contains zero bytes.
        data.append(record, recordSize);
    }
    return QString::fromLatin1(data.toBase64());
}

void VariableRanges::readFromBase64(const QString &text)
{
    const QByteArray data = QByteArray::fromBase64(text.toLatin1());
    // Starts from unused buckets, so those without a record do not keep earlier contents. If two
    // records name the same bucket, the later one wins.
    ranges = zeroBuckets();
    for (int at = 0; at < data.size(); at += recordSize) {
        const int bucket = qint8(data.at(at));
        // Only the buckets we have: a record naming another is dropped.
        if (bucket < 0 || bucket >= NUM_RANGES)
            continue;
        VariableRange &r = ranges[bucket];
        r.min = takeDouble(data, at + 1);
        r.max = takeDouble(data, at + 9);
        r.minMaxSet = takeFlag(data, at + 17);
        r.errors = takeFlag(data, at + 18);
    }
}

QString VariableRanges::valuesAsString() const
{
    QStringList entries;
    // Skips the same buckets as writeToBase64, so the text lists what the payload would hold.
    for (int i = 0; i < ranges.size(); ++i) {
        const VariableRange &r = ranges.at(i);
        if (!r.minMaxSet && !r.errors)
            continue;
        entries.append(QStringLiteral("i=%1,min=%2,max=%3,minMaxSet=%4,errors=%5")
                               .arg(i)
                               .arg(numbertext::general(r.min, 6), numbertext::general(r.max, 6),
                                    r.minMaxSet ? QStringLiteral("yes") : QStringLiteral("no"),
                                    r.errors ? QStringLiteral("yes") : QStringLiteral("no")));
    }
    return entries.join(QStringLiteral("; "));
}
