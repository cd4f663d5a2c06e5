#pragma once

#include "profiler/samples/samplevalue.h"

#include <QString>

#include <cstring>

class QXmlStreamReader;
class QXmlStreamWriter;

// Whether two metric names hold the same text. Names that share their text
// (interned, or copies) are equal unread; the short names of metrics
// compare eight bytes at a time inline, where a call of memcmp cost as
// much as the merge of the values.
inline bool sameMetricName(const QString &a, const QString &b)
{
    if (a.constData() == b.constData())
        return true;
    if (a.size() != b.size())
        return false;
    const char *x = reinterpret_cast<const char *>(a.constData());
    const char *y = reinterpret_cast<const char *>(b.constData());
    size_t bytes = size_t(a.size()) * sizeof(QChar);
    for (; bytes >= 8; bytes -= 8, x += 8, y += 8) {
        quint64 p;
        quint64 q;
        std::memcpy(&p, x, 8);
        std::memcpy(&q, y, 8);
        if (p != q)
            return false;
    }
    for (; bytes > 0; bytes -= 2, x += 2, y += 2) {
        if (x[0] != y[0] || x[1] != y[1])
            return false;
    }
    return true;
}

// One named value of a metric at a source line, without the statistics of
// a ScalarMetric.
//
// <metric name="..." value="full text"/>; nothing when the value is empty.
class CompactScalarMetric
{
public:
    enum MergeMode : int { Sum = 0, Minimum = 1, Maximum = 2 };

    explicit CompactScalarMetric(const SampleValue &value = SampleValue());
    CompactScalarMetric(const QString &name, const SampleValue &value);

    bool isDefined() const { return !mName.isEmpty() && !mValue.empty(); }
    bool isNamed() const { return !mName.isEmpty(); }
    // "---unnamed---" for an empty name.
    QString name() const;
    // The name as held, empty when unnamed.
    const QString &rawName() const { return mName; }
    const SampleValue &value() const { return mValue; }
    void setValue(const SampleValue &value) { mValue = value; }

    // Throws Exception* 21003 when the names differ. Integer sums that would
    // overflow continue as doubles; an Empty value is never a minimum or
    // maximum.
    void merge(const CompactScalarMetric &other, MergeMode mode);

    void writeXml(QXmlStreamWriter &writer) const;
    bool readXml(QXmlStreamReader &reader, QString *error);
    QString toString() const;

private:
    QString mName;
    SampleValue mValue;
};
