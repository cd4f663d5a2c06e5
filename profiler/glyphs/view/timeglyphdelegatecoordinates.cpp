// Mapping between positions in a glyph cell, samples and display times,
// with the cell layout, visible range and comparison scaling of the
// painting.

#include "profiler/glyphs/view/timeglyphdelegate.h"

#include <algorithm>
#include <cmath>

bool TimeGlyphDelegate::drawsGaps() const
{
    const LumDiffData *diff = comparisonData();
    return diff && drawGaps && diff->getBaselineSampleCount() > 0;
}

// Both ends of the visible range count, hence the + 1: samples 10 to 19 are 10 samples. The result
// is the divisor of the mappings below, so they test it for 0 first.
int TimeGlyphDelegate::sampleCountUsed(int numSamples) const
{
    return displayInMetricView() ? lastVisibleSample - firstVisibleSample + 1 : numSamples;
}

// The visible range includes its last millisecond, so 0 to 999 gives 1000. Elsewhere the result is
// 0 without comparison data.
qint64 TimeGlyphDelegate::displayDurationMs() const
{
    if (displayInMetricView())
        return visibleEndMs - visibleStartMs + 1;
    const LumDiffData *diff = comparisonData();
    return diff ? diff->getMaxDisplayTimeMs() : 0;
}

int TimeGlyphDelegate::sampleAt(const QRect &cell, int numSamples, int x) const
{
    const int used = sampleCountUsed(numSamples);
    if (used == 0 || numSamples <= 0)
        return 0;
    const QRect glyph = calculateGlyphRect(cell, calculateTextWidth());
    const double span = glyph.width() * glyphScalingFactor;
    // A cell too narrow for a glyph maps everything onto its first sample.
    if (!(span > 0))
        return 0;
    // Floor, not truncation, keeps positions left of the glyph going down: with base 10 and 50
    // samples over 100 pixels, one pixel left gives -0.5, so sample 9 and not 10. The limits are
    // applied while the value is still a double, since converting an out-of-range double to int is
    // undefined.
    const double sample = baseSample() + std::floor(double(x - glyph.left()) * double(used) / span);
    if (sample <= 0)
        return 0;
    return int(std::min(sample, double(numSamples - 1)));
}

qint64 TimeGlyphDelegate::displayTimeAt(const QRect &cell, int numSamples, int x) const
{
    const LumDiffData *diff = comparisonData();
    if (!diff)
        return 0;
    // With gaps, pixels are linear in display time: 50 pixels into a 200 pixel glyph standing for
    // 10000 ms gives 2500 ms. Without gaps they are linear in samples, so the time is looked up
    // through the sample.
    if (drawsGaps()) {
        const QRect glyph = calculateGlyphRect(cell, calculateTextWidth());
        const qint64 start = displayInMetricView() ? visibleStartMs : 0;
        qint64 time = start;
        if (glyph.width() > 0) {
            time = std::llrint(double(start)
                               + double(x - glyph.left()) * double(displayDurationMs())
                                   / double(glyph.width()));
        }
        if (time <= 0)
            return 0;
        return std::min(time, diff->getMaxDisplayTimeMs());
    }
    return diff->displayTimeForIndex(sampleAt(cell, numSamples, x), lumDiffProfile);
}

int TimeGlyphDelegate::offsetOfSample(const QRect &cell, int numSamples, int sample,
                                      bool relative) const
{
    const QRect glyph = calculateGlyphRect(cell, calculateTextWidth());
    const int used = sampleCountUsed(numSamples);
    // No samples to place: the glyph's left edge.
    if (used <= 0)
        return glyph.left();
    // A relative sample is already counted from the first visible one. With 100 as first visible
    // sample, 130 absolute and 30 relative land on the same pixel. Earlier samples stick to the
    // left edge.
    const qint64 base = displayInMetricView() && !relative ? firstVisibleSample : 0;
    const qint64 from = std::max<qint64>(0, qint64(sample) - base);
    return boundedPixels(glyph.left()
                         + glyph.width() * glyphScalingFactor * double(from) / double(used));
}

int TimeGlyphDelegate::offsetOfTimeMs(const QRect &cell, int numSamples, qint64 timeMs,
                                      bool relative) const
{
    const LumDiffData *diff = comparisonData();
    if (!diff)
        return 0;
    if (drawsGaps()) {
        const QRect glyph = calculateGlyphRect(cell, calculateTextWidth());
        const qint64 duration = displayDurationMs();
        if (duration <= 0)
            return glyph.left();
        const qint64 start = displayInMetricView() && !relative ? visibleStartMs : 0;
        const qint64 from = std::max<qint64>(0, timeMs - start);
        return boundedPixels(glyph.left() + glyph.width() * double(from) / double(duration));
    }
    // Without gaps a time has no position of its own, so it is placed where its sample starts.
    return offsetOfSample(cell, numSamples, diff->indexForDisplayTime(timeMs, lumDiffProfile),
                          relative);
}

void TimeGlyphDelegate::sampleRangeForPixel(int &first, int &end, int x, int left, int width,
                                            int count) const
{
    const qint64 b = baseSample();
    // A column of a glyph without width stands for one sample.
    const qint64 w = std::max(width, 1);
    // The end uses the formula that gives the next column its first sample, so neighbouring
    // columns neither skip nor share samples: 10 samples over 4 pixels split into 0-1, 2-4, 5-6
    // and 7-9. The product is 64 bits wide to keep large counts from overflowing.
    first = int(b + qint64(count) * (x - left) / w);
    end = int(b + qint64(count) * (x - left + 1) / w);
    // With fewer samples than pixels, neighbouring columns repeat a sample: 2 samples over 4
    // pixels give 0, 0, 1, 1.
    if (end == first)
        end = first + 1;
}
