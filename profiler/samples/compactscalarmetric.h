#pragma once

#include "profiler/samples/samplevalue.h"

#include <QString>

class QXmlStreamReader;
class QXmlStreamWriter;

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
