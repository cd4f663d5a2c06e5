#pragma once

#include "profiler/samples/samplevalue.h"

#include <QCoreApplication>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

// The value range of every metric of every sample of a run, which the session
// sends to the back ends with its histogram request so that all of them bin a
// metric over the same range.
//
// Wire form: base64 of a big-endian data stream, the samples one after
// another without a leading count:
//   sample := count:u8 entry{count}       (entries in name order)
//   entry  := name:QString min:SampleValue max:SampleValue
// A sample with more than 255 entries cannot be carried; such a run gives the
// empty text and a warning naming the sample.
class SamplesRanges
{
    Q_DECLARE_TR_FUNCTIONS(SamplesRanges)

public:
    using Ranges = QMap<QString, SampleValueRange>;

    static const SampleValueRange emptyRange;
    static const Ranges emptyRanges;

    SamplesRanges() = default;
    explicit SamplesRanges(const QList<Ranges> &samples);

    void setNumSamples(int n);
    int numSamples() const { return m_samples.size(); }
    // The first sample's metric names.
    QStringList metrics() const;
    void append(const SamplesRanges &other);
    SamplesRanges selectMetrics(const QStringList &names) const;

    // Throw Exception* 20023 for an index that names no sample.
    Ranges &getSampleRanges(int index);
    SampleValueRange &range(int index, const QString &name);
    // The empty constants for an index or name that is not there.
    const Ranges &getSampleRanges(int index) const;
    const SampleValueRange &range(int index, const QString &name) const;
    SampleValue min(int index, const QString &name) const { return range(index, name).min; }
    SampleValue max(int index, const QString &name) const { return range(index, name).max; }

    QString toBase64() const;
    // The complete tables read before any damage; ok tells whether there was
    // none.
    static SamplesRanges fromBase64(const QString &text, bool *ok = nullptr);

private:
    void checkIndex(int index) const;

    QList<Ranges> m_samples;
};
