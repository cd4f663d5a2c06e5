/*
 * Turns the metric maps of the samples into one column of pointers per metric id, filled in a
 * single walk by the constructor and looked up by hash afterwards.
 */
#include "profiler/profile/samplemetricindex.h"

#include "profiler/samples/sample.h"

SampleMetricIndex::SampleMetricIndex(const QList<Sample *> &samples)
{
    const size_t count = size_t(samples.size());
    mSamples.reserve(count);
    mMaps.reserve(count);
    for (size_t i = 0; i < count; ++i) {
        const Sample *sample = samples.at(int(i));
        mSamples.push_back(sample);
        // A null sample takes an empty map, so that positions still match the list.
        mMaps.push_back(sample ? sample->metricMap() : QMap<QString, ScalarMetric>());
        const QMap<QString, ScalarMetric> &map = mMaps.back();
        // Const iteration does not detach the map: a detached copy would fail the isSharedWith
        // check in indexes.
        for (auto it = map.cbegin(); it != map.cend(); ++it) {
            Column &column = mColumns[it.key()];
            if (column.empty())
                column.resize(count, nullptr);
            column[i] = &it.value();
        }
    }
}

const SampleMetricIndex::Column *SampleMetricIndex::column(const QString &id) const
{
    const auto it = mColumns.constFind(id);
    return it == mColumns.constEnd() ? nullptr : &*it;
}

bool SampleMetricIndex::indexes(int index, const Sample *sample) const
{
    const size_t i = size_t(index);
    return sample && index >= 0 && i < mSamples.size() && mSamples[i] == sample
        && mMaps[i].isSharedWith(sample->metricMap());
}
