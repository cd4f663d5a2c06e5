#pragma once

#include "profiler/samples/compactscalarmetric.h"

#include <QMap>
#include <QMetaType>
#include <QString>
#include <QStringList>
#include <QVariant>

class Position;
class QDebug;
class QXmlStreamAttributes;
class QXmlStreamReader;
class QXmlStreamWriter;

// Metric values of one source line, or of the lines one call-tree node
// stands for, by metric name (in name order).
//
// <line-metrics><metric name="..." value="..."/>...</line-metrics>, nothing
// at all without entries; or as attributes prefix + name = value on a
// node's element ("ac_" active cores, "mt_" main threads).
class LineMetrics
{
public:
    LineMetrics() = default;

    int metricCount() const { return mMetrics.size(); }
    QStringList metricNames() const { return mMetrics.keys(); }
    bool metricDefined(const QString &name) const { return mMetrics.contains(name); }
    CompactScalarMetric metric(const QString &name, const SampleValue &defaultValue) const;
    void setMetric(const QString &name, const SampleValue &value);

    // Entry by entry: sums for merge, the larger value for max; entries only
    // the other has are copied. Throws Exception* 21003 as the entries do.
    void merge(const LineMetrics &other);
    void max(const LineMetrics &other);

    QString toString() const;
    void writeXml(QXmlStreamWriter &writer) const;
    // The "metric" children alone, into the element the caller has open.
    void writeXmlToElement(QXmlStreamWriter &writer) const;
    // Defined entries only.
    void writeAsAttributes(const QString &prefix, QXmlStreamWriter &writer) const;
    bool readXml(QXmlStreamReader &reader, QString *error);
    bool readFromAttributes(const QString &prefix, const QXmlStreamAttributes &attributes,
                            QString *error);

private:
    void mergeWith(const LineMetrics &other, CompactScalarMetric::MergeMode mode);

    QMap<QString, CompactScalarMetric> mMetrics;
};

// Metric values for every pair of source file and line of a sample or a
// range of samples.
//
// <sample-line-metrics>
//   <line-metrics file="..." line="n"><metric .../>...</line-metrics>...
// </sample-line-metrics>
class SampleLineMetrics
{
public:
    // The key of a source line: files in QString order, then lines.
    class FileLine
    {
    public:
        FileLine() = default;
        FileLine(const Position &position); // NOLINT: positions stand for their lines
        FileLine(const QString &file, int line);

        QString file() const { return mFile; }
        int line() const { return mLine; }

        bool operator<(const FileLine &other) const
        {
            // One comparison of the texts: keys are compared in every step
            // of the merges.
            const int order = QString::compare(mFile, other.mFile);
            return order < 0 || (order == 0 && mLine < other.mLine);
        }
        bool operator>(const FileLine &other) const { return other < *this; }
        bool operator==(const FileLine &other) const
        {
            return mLine == other.mLine && mFile == other.mFile;
        }
        bool operator!=(const FileLine &other) const { return !(*this == other); }

        // {"file": text, "line": int}
        QVariant toVariant() const;
        static FileLine fromVariant(const QVariant &variant);

    private:
        QString mFile;
        int mLine = 0;
    };

    SampleLineMetrics() = default;

    bool hasMetrics() const { return !mLines.isEmpty(); }
    // Also when the line's values are empty.
    bool hasLineMetricsAt(const FileLine &position) const { return mLines.contains(position); }
    LineMetrics lineMetricsAt(const FileLine &position) const { return mLines.value(position); }
    // An entry of that name with an empty value when there is none.
    CompactScalarMetric metric(const FileLine &position, const QString &name) const;
    void setMetric(const FileLine &position, const QString &name, const SampleValue &value);
    void mergeMetrics(const FileLine &position, const LineMetrics &lineMetrics);
    void merge(const SampleLineMetrics &other);

    QString toString() const;
    void writeXml(QXmlStreamWriter &writer) const;
    bool readXml(QXmlStreamReader &reader, QString *error);

private:
    QMap<FileLine, LineMetrics> mLines;
};

uint qHash(const SampleLineMetrics::FileLine &key, uint seed = 0);
QDebug operator<<(QDebug debug, const SampleLineMetrics::FileLine &key);

Q_DECLARE_METATYPE(LineMetrics)
Q_DECLARE_METATYPE(SampleLineMetrics)
Q_DECLARE_METATYPE(SampleLineMetrics::FileLine)
