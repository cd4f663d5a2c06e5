/*
 * Keeps one typed item as a text plus a type tag and converts it between its XML element, two keys
 * of its owner's variant map and the bytes for the sampler. Numbers stay decimal text in both
 * stored forms and leave as binary only through toByteArray. The XML reader refuses an unknown
 * type name or a malformed number, while the map reader makes no such check and takes an unknown
 * name as Invalid.
 */
#include "profiler/metrics/metricdefinitiondata.h"

#include "profiler/metrics/metricdefinitionsxmlstrings.h"
#include "profiler/metrics/metricxml_p.h"

#include <QXmlStreamReader>
#include <QXmlStreamWriter>

using namespace MetricDefinitionsXMLstrings;
using metricxml::latin;
using metricxml::setError;
using metricxml::tr;

// Made once: every metric and source map holds both.
const QString &MetricDefinitionData::valueMapKey()
{
    static const QString key = QStringLiteral("data/value");
    return key;
}

const QString &MetricDefinitionData::typeMapKey()
{
    static const QString key = QStringLiteral("data/type");
    return key;
}

MetricDefinitionData::MetricDefinitionData(const QString &value)
    : m_value(value)
{
}

MetricDefinitionData::MetricDefinitionData(quint64 value)
    : m_value(QString::number(value))
    , m_type(UInt64)
{
}

MetricDefinitionData::MetricDefinitionData(const QString &value, Type type)
    : m_value(value)
    , m_type(type)
{
}

// The overload chosen fixes the type: the text "42" is handed on as two Latin-1 bytes, the number
// 42 as eight.
void MetricDefinitionData::setData(const QString &value)
{
    m_value = value;
    m_type = Text;
}

void MetricDefinitionData::setData(quint64 value)
{
    m_value = QString::number(value);
    m_type = UInt64;
}

QByteArray MetricDefinitionData::toByteArray() const
{
    switch (m_type) {
    case UInt64: {
        quint64 number = m_value.toULongLong(); // 0 for a text that is no number
        QByteArray bytes(8, '\0');
        for (int i = 0; i < 8; ++i) {
            // Lowest byte first, whatever the machine's own order: 258 gives 02 01 and then six
            // zero bytes.
            bytes[i] = char(number & 0xFF);
            number >>= 8;
        }
        return bytes;
    }
    case Text:
        return m_value.toLatin1();
    case Invalid:
        break;
    }
    return QByteArray();
}

bool MetricDefinitionData::readXml(QXmlStreamReader &reader, QString *error)
{
    const QXmlStreamAttributes attributes = reader.attributes();
    if (!attributes.hasAttribute(latin(TYPE))) {
        setError(error, tr("Must provide a '%1' attribute to the <%2> element")
                            .arg(latin(TYPE), latin(DATA)));
        return false;
    }
    const QStringRef type = attributes.value(latin(TYPE));
    if (type == QLatin1String("uint64")) {
        m_type = UInt64;
    } else if (type == QLatin1String("text")) {
        m_type = Text;
    } else {
        m_type = Invalid;
        setError(error, tr("Invalid value for <%1> '%2' attribute: %3")
                            .arg(latin(DATA), latin(TYPE), type.toString()));
        return false;
    }
    // Reading the text also moves the reader to the element's end, which is why the attributes are
    // taken before it.
    m_value = reader.readElementText().trimmed();
    if (m_type == UInt64) {
        bool ok = false;
        // Only the conversion's success matters here: an empty text is refused, and so is
        // 18446744073709551616, one past the largest value.
        m_value.toULongLong(&ok, 10);
        if (!ok) {
            setError(error, tr("<%1> element value '%2' cannot be converted to a uint64")
                                .arg(latin(DATA), m_value));
            return false;
        }
    }
    return true;
}

void MetricDefinitionData::writeXml(QXmlStreamWriter &writer) const
{
    if (isEmpty())
        return;
    writer.writeStartElement(latin(DATA));
    writer.writeAttribute(latin(TYPE), typeToString(m_type));
    metricxml::writeText(writer, m_value);
    writer.writeEndElement();
}

void MetricDefinitionData::writeQVariantMap(QVariantMap &map) const
{
    map.insert(valueMapKey(), m_value);
    map.insert(typeMapKey(), typeToString(m_type));
}

// With the keys absent the value is empty and the type Invalid, not the Text a new item starts
// with.
bool MetricDefinitionData::readQVariantMap(const QVariantMap &map)
{
    m_value = map.value(valueMapKey()).toString();
    m_type = typeFromString(map.value(typeMapKey()).toString());
    return true;
}

QString MetricDefinitionData::typeToString(Type type)
{
    switch (type) {
    case Text:
        return QStringLiteral("text");
    case UInt64:
        return QStringLiteral("uint64");
    case Invalid:
        break;
    }
    return QStringLiteral("invalid");
}

MetricDefinitionData::Type MetricDefinitionData::typeFromString(const QString &text)
{
    // Matching is exact, case included; "invalid" and unknown names alike give Invalid.
    if (text == QLatin1String("uint64"))
        return UInt64;
    if (text == QLatin1String("text"))
        return Text;
    return Invalid;
}
