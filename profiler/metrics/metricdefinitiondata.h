#pragma once

#include <QByteArray>
#include <QMetaType>
#include <QString>
#include <QVariantMap>

class QXmlStreamReader;
class QXmlStreamWriter;

// A small typed item that a metric or a source hands to the sampler: a text
// or an unsigned 64-bit number, the number kept as its decimal text.
//
//   data := <data type="text|uint64"> value </data>   (value trimmed)
class MetricDefinitionData
{
public:
    // Stored in variant maps by name; numbers fixed.
    enum Type : qint32 { Invalid = 0, Text = 1, UInt64 = 2 };

    MetricDefinitionData() = default;
    explicit MetricDefinitionData(const QString &value);
    explicit MetricDefinitionData(quint64 value);
    // As a variant map holds it: the value's text and the type as is.
    MetricDefinitionData(const QString &value, Type type);

    void setData(const QString &value);
    void setData(quint64 value);

    bool isEmpty() const { return m_value.isEmpty(); }
    QString toString() const { return m_value; }
    Type type() const { return m_type; }
    // What the sampler receives: 8 little-endian bytes for a number (0 for
    // a text that is none), the Latin-1 bytes of a text, nothing for the
    // invalid type.
    QByteArray toByteArray() const;

    // Reads the "data" element the reader stands on, up to its end.
    bool readXml(QXmlStreamReader &reader, QString *error);
    // Writes nothing for an empty value.
    void writeXml(QXmlStreamWriter &writer) const;

    // The "data/value" and "data/type" keys of the owner's map.
    void writeQVariantMap(QVariantMap &map) const;
    bool readQVariantMap(const QVariantMap &map);
    static const QString &valueMapKey();
    static const QString &typeMapKey();
    static QString typeToString(Type type);
    static Type typeFromString(const QString &text);

    bool operator==(const MetricDefinitionData &other) const
    {
        return m_value == other.m_value && m_type == other.m_type;
    }
    bool operator!=(const MetricDefinitionData &other) const { return !(*this == other); }

private:
    QString m_value;
    Type m_type = Text;
};
Q_DECLARE_METATYPE(MetricDefinitionData)
