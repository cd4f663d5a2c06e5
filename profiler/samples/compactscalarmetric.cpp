/*
 * Combines two equally named metric values by sum, minimum or maximum, and moves one value to and
 * from a single XML element. A sum stays an integer while the result fits: merge asks
 * integerSumOverflows first and turns its own side into a double before adding when it does not.
 * The name acts as the key, since merging, and reading into a named metric, both require it to
 * match.
 */
#include "profiler/samples/compactscalarmetric.h"

#include "common/protocol/exception.h"
#include "common/protocol/response.h"
#include "platform/kiv-util/internstringcache.h"
#include "profiler/samples/lumxmlnames.h"

#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <cstring>
#include <limits>

namespace {

// Whether adding two integer values wraps in the type the sum takes:
// unsigned when both are, signed otherwise.
bool integerSumOverflows(const SampleValue &a, const SampleValue &b)
{
    const bool aUnsigned = a.getDataType() == SampleValue::UInt64;
    const bool bUnsigned = b.getDataType() == SampleValue::UInt64;
    if (aUnsigned && bUnsigned) {
        quint64 r;
        return __builtin_add_overflow(a.to_uint64_t(), b.to_uint64_t(), &r);
    }
    // A signed sum: each side as a 128-bit integer, so that an unsigned
    // value above the signed range counts as it is.
    auto wide = [](const SampleValue &v, bool isUnsigned) {
        return isUnsigned ? __int128(v.to_uint64_t()) : __int128(v.to_int64_t());
    };
    // Two 64-bit values cannot overflow 128 bits, so the range check sees the true sum. Unsigned
    // 2^63 plus signed -1 gives 2^63 - 1, which fits; unsigned 2^63 plus signed 0 does not, and
    // merge goes on in doubles.
    const __int128 sum = wide(a, aUnsigned) + wide(b, bUnsigned);
    return sum > __int128(std::numeric_limits<qint64>::max())
        || sum < __int128(std::numeric_limits<qint64>::min());
}

} // namespace

CompactScalarMetric::CompactScalarMetric(const SampleValue &value)
    : mValue(value)
{
}

CompactScalarMetric::CompactScalarMetric(const QString &name, const SampleValue &value)
    : mName(name)
    , mValue(value)
{
}

QString CompactScalarMetric::name() const
{
    return mName.isEmpty() ? LUM_UNNAMED_METRIC : mName;
}

void CompactScalarMetric::merge(const CompactScalarMetric &other, MergeMode mode)
{
    const bool sameName = sameMetricName(mName, other.mName);
    if (!sameName) {
        throw new Exception(
            21003,
            QStringLiteral("Metric names do not match in merge: %1 != %2").arg(mName, other.mName));
    }
    switch (mode) {
    case Sum: {
        const SampleValue &b = other.mValue;
        if (!mValue.empty() && !b.empty()) {
            const bool integers = !mValue.isDouble() && !b.isDouble();
            // Converts when two integers would overflow, or when only the other side is a double,
            // so that += starts from a double in both cases.
            if (integers ? integerSumOverflows(mValue, b) : !mValue.isDouble())
                mValue.convertToDouble();
        }
        mValue += b;
        break;
    }
    case Minimum:
        if (other.mValue < mValue)
            mValue = other.mValue;
        break;
    case Maximum:
        if (other.mValue > mValue)
            mValue = other.mValue;
        break;
    }
}

void CompactScalarMetric::writeXml(QXmlStreamWriter &writer) const
{
    if (mValue.empty())
        return;
    writer.writeEmptyElement(LUM_SCALAR_METRIC);
    // The raw name goes out, not the placeholder of name(), so an unnamed metric is not stored
    // under the placeholder.
    writer.writeAttribute(QStringLiteral("name"), mName);
    writer.writeAttribute(QStringLiteral("value"), mValue.toFullString());
}

bool CompactScalarMetric::readXml(QXmlStreamReader &reader, QString *error)
{
    if (reader.name() != LUM_SCALAR_METRIC) {
        if (error) {
            *error = QObject::tr("Not in a CompactScalarMetric XML element: \"%1\"")
                         .arg(reader.name().toString());
        }
        return false;
    }
    const QXmlStreamAttributes attributes = reader.attributes();
    const QString readName = attributes.value(QStringLiteral("name"))
                                 .toString()
                                 .replace(QLatin1Char(' '), QLatin1Char('_'));
    // An unnamed metric takes whichever name it finds, while a named one accepts only its own,
    // compared after spaces became underscores.
    if (!mName.isEmpty() && mName != readName) {
        if (error) {
            *error = QObject::tr("Metric names do not match in readXml: %1 != %2")
                         .arg(mName, readName);
        }
        return false;
    }
    mName = InternStringCache::intern(readName);
    mValue = attributes.hasAttribute(QStringLiteral("value"))
        ? SampleValue::fromString(attributes.value(QStringLiteral("value")))
        : SampleValue();
    // Name and value are already replaced here, so a failure at the closing tag leaves the newly
    // read ones in place.
    return Response::readNextEndElement(reader, LUM_SCALAR_METRIC, error);
}

QString CompactScalarMetric::toString() const
{
    QString text;
    QXmlStreamWriter writer(&text);
    writeXml(writer);
    // An empty element is closed by what the writer writes next.
    writer.writeEndDocument();
    return text.trimmed();
}
