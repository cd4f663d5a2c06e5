#include "profiler/glyphs/timeglyphdelegatehitsaccumulator.h"

#include "profiler/glyphs/timeglyphdata.h"
#include "profiler/glyphs/timeglyphdatacategoryinfo.h"

#include <QVarLengthArray>

#include <algorithm>

float TimeGlyphDelegateHitsAccumulator::allAccumulatedHits() const
{
    float total = 0;
    for (auto it = hitsByCategory.constBegin(); it != hitsByCategory.constEnd(); ++it)
        total += it.value();
    return total;
}

void TimeGlyphDelegateHitsAccumulator::populate(const TimeGlyphData &glyph, int firstSample,
                                                int lastSample, float *capacity)
{
    const int samples = glyph.numSamples();
    if (lastSample < 0)
        lastSample = samples - 1;
    if (capacity) {
        // A glyph without samples has no capacity (not 0/0).
        *capacity = samples <= 0 ? 0.0f
                                 : float(lastSample - firstSample + 1) / float(samples)
                * float(glyph.maximumPotentialHits);
    }
    if (lastSample < firstSample)
        return;
    auto cursor = glyph.samples.iteratorAt(firstSample);
    populateFrom(cursor, glyph.samples.end(), lastSample);
}

void TimeGlyphDelegateHitsAccumulator::populateFrom(
    SparseArray<TimeGlyphHitCounts>::ConstIterator &cursor,
    const SparseArray<TimeGlyphHitCounts>::ConstIterator &end, int lastSample,
    float *recordCapacity)
{
    float capacity = 0;
    // Sums in a flat table first: a glyph has a handful of categories and
    // many samples, and a map insertion per hit would dominate.
    QVarLengthArray<QPair<CategoryRef, float>, 32> sums;
    auto &it = cursor;
    for (; it != end && it.index() <= lastSample; ++it) {
        capacity += it->maxHits;
        if (it->rescaled)
            mUseRescaledColours = true;
        int at = 0;
        for (auto hit = it->hits.constBegin(); hit != it->hits.constEnd(); ++hit) {
            const float value = hit.value();
            if (!(value > 0))
                continue;
            const CategoryRef category = hit.key();
            // Samples list their categories in the same order, so the next
            // entry is tried first.
            const int n = sums.size();
            if (at >= n || sums[at].first != category) {
                at = 0;
                while (at < n && sums[at].first != category)
                    ++at;
                if (at == n)
                    sums.append({category, 0.0f});
            }
            sums[at].second += value;
            ++at;
        }
    }
    for (const auto &sum : sums)
        hitsByCategory[sum.first] += sum.second;
    if (recordCapacity)
        *recordCapacity = capacity;
}

void TimeGlyphDelegateHitsAccumulator::timeGlyphBars(QStack<Bar> &bars, int height,
                                                     float capacity,
                                                     const TimeGlyphDataCategoryInfo &info) const
{
    bars.clear();
    if (height < 1)
        return;
    const float scale = capacity == 0.0f ? 0.0f : float(height) / capacity;
    float running = 0;
    for (const GlyphCategoryColours &entry : info.timeGlyphOrderWithColours()) {
        running = std::min(capacity, running + hitsByCategory.value(entry.category, 0.0f));
        bars.push(Bar{mUseRescaledColours ? entry.rescaledColour : entry.colour,
                      int(scale * running)});
    }
}
