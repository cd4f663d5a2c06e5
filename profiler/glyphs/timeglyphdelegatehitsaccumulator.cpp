#include "profiler/glyphs/timeglyphdelegatehitsaccumulator.h"

#include "profiler/glyphs/timeglyphdata.h"
#include "profiler/glyphs/timeglyphdatacategoryinfo.h"

#include <algorithm>

float TimeGlyphDelegateHitsAccumulator::allAccumulatedHits() const
{
    float total = 0;
    for (auto it = mHitsByCategory.constBegin(); it != mHitsByCategory.constEnd(); ++it)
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
    const auto end = glyph.samples.end();
    for (auto it = glyph.samples.iteratorAt(firstSample); it != end && it.index() <= lastSample;
         ++it) {
        if (it->rescaled)
            mUseRescaledColours = true;
        for (auto hit = it->hits.constBegin(); hit != it->hits.constEnd(); ++hit) {
            if (hit.value() > 0)
                mHitsByCategory[hit.key()] += hit.value();
        }
    }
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
        running = std::min(capacity, running + mHitsByCategory.value(entry.category, 0.0f));
        bars.push(Bar{mUseRescaledColours ? entry.rescaledColour : entry.colour,
                      int(scale * running)});
    }
}
