#pragma once

#include "profiler/samples/compactscalarmetric.h"

#include <QMap>
#include <QMetaType>
#include <QSharedData>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

#include <vector>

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

    int metricCount() const { return (mHasFirst ? 1 : 0) + mRest.size(); }
    QStringList metricNames() const;
    bool metricDefined(const QString &name) const { return find(name) != nullptr; }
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
    // Writes the attributes as writeAsAttributes does, as bytes.
    friend class SampleByteWriter;

    void mergeWith(const LineMetrics &other, CompactScalarMetric::MergeMode mode);
    const CompactScalarMetric *find(const QString &name) const;
    CompactScalarMetric *find(const QString &name);
    // Adds the metric under its own name, replacing one of that name.
    void put(const CompactScalarMetric &metric);
    void clear();
    // In name order.
    template<typename Visit> void forEachMetric(Visit visit) const;

    // Most lines hold a single metric: the first name in order is kept
    // inline and only the others in a map, so that tables of many lines
    // copy and merge without a tree node per line.
    bool mHasFirst = false;
    CompactScalarMetric mFirst;
    QMap<QString, CompactScalarMetric> mRest; // names after mFirst's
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

        // Negative, zero or positive as this key sorts before, with or after
        // the other. Interned file names share their text, so the same text
        // is seen without reading it; otherwise one comparison of the texts.
        int compare(const FileLine &other) const
        {
            if (mFile.constData() != other.mFile.constData()) {
                const int order = QString::compare(mFile, other.mFile);
                if (order != 0)
                    return order;
            }
            return mLine < other.mLine ? -1 : (other.mLine < mLine ? 1 : 0);
        }
        bool operator<(const FileLine &other) const { return compare(other) < 0; }
        bool operator>(const FileLine &other) const { return other < *this; }
        bool operator==(const FileLine &other) const
        {
            return mLine == other.mLine
                   && (mFile.constData() == other.mFile.constData() || mFile == other.mFile);
        }
        bool operator!=(const FileLine &other) const { return !(*this == other); }

        // {"file": text, "line": int}
        QVariant toVariant() const;
        static FileLine fromVariant(const QVariant &variant);

    private:
        QString mFile;
        int mLine = 0;
    };

    // The table's storage of one line; public only so that its type
    // information can be declared (moved as bytes when the array grows).
    struct Line
    {
        FileLine key;
        LineMetrics metrics;
    };

    SampleLineMetrics() = default;

    bool hasMetrics() const { return !mLines.isEmpty() || !mPending.isEmpty(); }
    // Also when the line's values are empty.
    bool hasLineMetricsAt(const FileLine &position) const { return find(position) != nullptr; }
    LineMetrics lineMetricsAt(const FileLine &position) const;
    // An entry of that name with an empty value when there is none.
    CompactScalarMetric metric(const FileLine &position, const QString &name) const;
    void setMetric(const FileLine &position, const QString &name, const SampleValue &value);
    void mergeMetrics(const FileLine &position, const LineMetrics &lineMetrics);
    void merge(const SampleLineMetrics &other);

    QString toString() const;
    void writeXml(QXmlStreamWriter &writer) const;
    bool readXml(QXmlStreamReader &reader, QString *error);

private:
    // The lines, shared by copies until one of them changes. They stay
    // where they were added, and an array of their indexes gives the key
    // order (none while they lie in key order), so that a merge writes the
    // lines it adds at the end and a new order beside them, and moves none
    // of those it holds.
    class LineArray
    {
    public:
        int size() const { return d ? d->size : 0; }
        bool isEmpty() const { return size() == 0; }
        bool isDetached() const { return !d || d->ref.loadRelaxed() == 1; }
        // The line at that place in key order.
        const Line &operator[](int place) const { return d->lines[index(place)]; }
        const Line &last() const { return (*this)[size() - 1]; }
        // The lines as they lie, and their key order (null while they lie
        // in key order).
        const Line *lines() const { return d ? d->lines : nullptr; }
        const quint32 *order() const { return d && !d->order.empty() ? d->order.data() : nullptr; }
        // Batches of lines added out of key order since the lines last lay
        // in it: each is one more stretch of memory a walk in key order
        // reads at once.
        int runs() const { return d ? d->runs : 0; }

        // This object's own lines, with room for at least capacity of them;
        // the room past size() is raw memory. A copy of shared lines is
        // made in key order.
        Line *reserve(int capacity);
        // After the caller has built the lines from size() to size - 1 in the
        // reserved room: their new key order, empty when it is the order
        // they lie in.
        void setLines(int size, std::vector<quint32> &&order);
        Line &at(int place)
        {
            Line *own = reserve(0);
            return own[index(place)];
        }
        void append(Line &&line);
        // Moves the lines into key order, as bytes.
        void compact();
        void clear() { d.reset(); }

    private:
        int index(int place) const { return d->order.empty() ? place : int(d->order[size_t(place)]); }

        struct Data : QSharedData
        {
            Data() = default;
            Data(const Data &other) = delete;
            Data &operator=(const Data &other) = delete;
            ~Data();

            Line *lines = nullptr;
            int size = 0;
            int capacity = 0;
            std::vector<quint32> order;
            int runs = 0;
        };

        QExplicitlySharedDataPointer<Data> d;
    };

    const LineMetrics *find(const FileLine &position) const;
    // The entry at that key, made empty when there was none. Valid until
    // the next change.
    LineMetrics &slot(const FileLine &position);
    // Folds the keys added out of order into the sorted lines once there
    // are enough of them to pay for a walk of all lines.
    void foldPendingIfLarge();
    void foldPending();
    // One walk of our lines, our pending lines and the other's (none when
    // null), in key order: values merged where keys meet, the lines we lack
    // added at the end of ours, and a new key order.
    void mergeWalk(const SampleLineMetrics *other);
    // visit(key, metrics) for all lines in key order, pending ones included.
    template<typename Visit> void forEachLine(Visit visit) const;

    // Sorted by key, each key once: look-ups search it, merges walk it.
    LineArray mLines;
    // Keys not in mLines, added since the last fold: added one by one in
    // no order, they would each shift the vector.
    QMap<FileLine, LineMetrics> mPending;
};

Q_DECLARE_TYPEINFO(SampleLineMetrics::Line, Q_MOVABLE_TYPE);

uint qHash(const SampleLineMetrics::FileLine &key, uint seed = 0);
QDebug operator<<(QDebug debug, const SampleLineMetrics::FileLine &key);

Q_DECLARE_METATYPE(LineMetrics)
Q_DECLARE_METATYPE(SampleLineMetrics)
Q_DECLARE_METATYPE(SampleLineMetrics::FileLine)
