#pragma once

#include "profiler/samples/samplevalue.h"

#include <QList>
#include <QMap>
#include <QMetaType>
#include <QString>
#include <QStringList>
#include <QVariant>

class QDataStream;
class QDebug;
class QXmlStreamReader;
class QXmlStreamWriter;

// How the values of one metric in one sample spread over the ranks: a fixed
// number of bins over a value range, each with its count and its least and
// greatest value and the ranks that held them.
//
// Binary record (a big-endian data stream, carried as base64):
//   histogram := bins:int32 bin*
//   bin       := count:int32 minRank:int32 maxRank:int32 min:value max:value
//   value     := tag:int8 [payload:8 bytes when the tag is 1 to 3]
// The range travels beside the record, as the attributes "min" and "max".
class MetricHistogram
{
public:
    struct BinValue
    {
        int count = 0;
        // Negative: no rank holds the value.
        int minRank = 0;
        int maxRank = 0;
        SampleValue min;
        SampleValue max;

        // Adds the other's count; equal extremes keep the lowest rank for the
        // minimum and the highest for the maximum.
        void merge(const BinValue &other);
        // What merging a bin of count 1 holding v at the rank gives, without
        // making that bin.
        void mergeOne(const SampleValue &v, int rank);
        // All five fields equal; two empty values count as equal.
        bool operator==(const BinValue &other) const;
        bool operator!=(const BinValue &other) const { return !(*this == other); }

        void toBase64(QDataStream &stream) const;
        QString toBase64() const;
        static BinValue fromBase64(QDataStream &stream, bool *ok = nullptr);
        static BinValue fromBase64(const QString &text, bool *ok = nullptr);

        // A QList keeps each bin in a block of its own, and a histogram of a
        // large run has a million: the blocks are cut from larger pieces,
        // each given back when its last bin goes, from whichever thread.
        static void *operator new(size_t size);
        static void operator delete(void *block, size_t size);
        // The construction in place that QList's code names.
        static void *operator new(size_t, void *where) noexcept { return where; }
        static void operator delete(void *, void *) noexcept { }
    };

    MetricHistogram() = default;
    MetricHistogram(const QList<BinValue> &bins, const SampleValue &min, const SampleValue &max);

    const QList<BinValue> &bins() const { return mBins; }
    const SampleValue &min() const { return mMin; }
    const SampleValue &max() const { return mMax; }

    void setValues(const QList<BinValue> &bins) { mBins = bins; }
    void setRange(const SampleValue &min, const SampleValue &max);
    void clear();

    // Takes the other's bins into this one. Throws Exception* 21020 when both
    // have bins of different counts, 21022 when one range is complete and the
    // other not, 21021 when both ranges are complete and differ; all checks
    // come before any bin changes.
    void merge(const MetricHistogram &other);
    // The checks of merge alone: throws what merge would throw.
    void checkMerge(const MetricHistogram &other) const;

    // The base64 record of the bins; the range is not part of it.
    QString toBase64() const;
    // Bins read as far as the record allows, an empty range; ok false for a
    // record cut short or with a bad value tag.
    static MetricHistogram fromBase64(const QString &text, bool *ok = nullptr);

    // The attribute "histogram" on the writer's current element.
    void writeXml(QXmlStreamWriter &writer) const;
    // The range from "min" and "max" and the bins from "histogram" of the
    // reader's current element; the reader is not moved.
    bool readXml(QXmlStreamReader &reader, QString *error);

    // {"min", "max", "value"}: the range ends as variants and the record.
    QVariant toQVariant() const;
    static MetricHistogram fromQVariant(const QVariant &variant);

    bool operator==(const MetricHistogram &other) const;
    bool operator!=(const MetricHistogram &other) const { return !(*this == other); }

private:
    QList<BinValue> mBins;
    SampleValue mMin;
    SampleValue mMax;
};

// Every bin's count followed by ", ".
QDebug operator<<(QDebug debug, const MetricHistogram &histogram);

// The histograms of one sample by metric name.
//
// <shist ignore_sample="true|false">
//   <mhist name="..." min="..." max="..." histogram="base64"/>...
// </shist>
class SampleHistogram
{
public:
    SampleHistogram() = default;
    explicit SampleHistogram(const QMap<QString, MetricHistogram> &histograms);

    void setMetricHistograms(const QMap<QString, MetricHistogram> &histograms);
    void setIgnore(bool ignore) { mIgnore = ignore; }
    bool ignore() const { return mIgnore; }
    const QMap<QString, MetricHistogram> &metricHistograms() const { return mHistograms; }

    // A default histogram when the metric has none.
    MetricHistogram histogram(const QString &name) const { return mHistograms.value(name); }
    MetricHistogram operator[](const QString &name) const { return histogram(name); }
    MetricHistogram &operator[](const QString &name) { return mHistograms[name]; }
    bool metricExists(const QString &name) const { return mHistograms.contains(name); }
    QStringList metrics() const { return mHistograms.keys(); }

    // An ignored other changes nothing; an ignored this one becomes a copy of
    // the other. Otherwise metric by metric; histogram merge errors pass.
    void merge(const SampleHistogram &other);

    void writeXml(QXmlStreamWriter &writer) const;
    bool readXml(QXmlStreamReader &reader, QString *error);

    // The ignore flag is not compared.
    bool operator==(const SampleHistogram &other) const;
    bool operator!=(const SampleHistogram &other) const { return !(*this == other); }

private:
    QMap<QString, MetricHistogram> mHistograms;
    bool mIgnore = false;
};

Q_DECLARE_METATYPE(MetricHistogram)
Q_DECLARE_METATYPE(SampleHistogram)
