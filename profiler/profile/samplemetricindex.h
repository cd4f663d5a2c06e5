#pragma once

#include "profiler/samples/scalarmetric.h"

#include <QHash>
#include <QList>
#include <QMap>
#include <QString>

#include <vector>

class Sample;

// Where each sample keeps each of its metric statistics, found in one walk
// of every sample's map: a metric's series then reads one pointer a sample
// instead of searching a map per sample. The index holds a shared copy of
// each sample's map, so that the statistics it points at live as long as it
// does; a sample whose map has changed since (it no longer shares the copy),
// or one that is not the sample indexed at its place, is not indexed.
class SampleMetricIndex
{
public:
    using Column = std::vector<const ScalarMetric *>;

    explicit SampleMetricIndex(const QList<Sample *> &samples);

    int sampleCount() const { return int(mMaps.size()); }
    // The statistics of id by sample (null where a sample has none), or null
    // when no sample indexed has id.
    const Column *column(const QString &id) const;
    // Whether sample is the one indexed at index and still holds that map,
    // so that a column's entry at index is its statistic.
    bool indexes(int index, const Sample *sample) const;

private:
    std::vector<const Sample *> mSamples;
    std::vector<QMap<QString, ScalarMetric>> mMaps;
    QHash<QString, Column> mColumns;
};
