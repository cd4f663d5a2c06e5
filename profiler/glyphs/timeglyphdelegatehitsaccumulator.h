#pragma once

#include "profiler/categories/categoryphylum.h"
#include "profiler/glyphs/timeglyphcolumns.h"
#include "profiler/glyphs/timeglyphdata.h"

#include <QColor>
#include <QMap>
#include <QStack>

class TimeGlyphData;
class TimeGlyphDataCategoryInfo;
struct GlyphCategoryColours;

// Sums a glyph's per-sample hits over a range of samples by category, and
// turns the sums into the bars of one pixel column.
class TimeGlyphDelegateHitsAccumulator
{
public:
    struct Bar
    {
        QColor colour;
        // Pixels above the column's bottom that the bar reaches.
        int height = 0;
    };

    TimeGlyphDelegateHitsAccumulator() = default;

    void setUseRescaledColours(bool use) { mUseRescaledColours = use; }
    bool useRescaledColours() const { return mUseRescaledColours; }
    void accumulateHits(const CategoryRef &category, float hits) { hitsByCategory[category] += hits; }
    float allAccumulatedHitsFromCategory(const CategoryRef &category) const
    {
        return hitsByCategory.value(category, 0.0f);
    }
    float allAccumulatedHits() const;

    // Samples first to last (a negative last: the glyph's last). The
    // capacity of the range is the range's share of the samples times the
    // glyph's capacity; 0 for a glyph without samples.
    void populate(const TimeGlyphData &glyph, int firstSample, int lastSample,
                  float *capacity = nullptr);
    // The same for the set records from the cursor up to the last sample,
    // for a caller that walks a glyph range after range: the cursor is left
    // on the first record after them, and the records' own capacities (the
    // sum of their maxHits) go to recordCapacity when given.
    void populateFrom(SparseArray<TimeGlyphHitCounts>::ConstIterator &cursor,
                      const SparseArray<TimeGlyphHitCounts>::ConstIterator &end, int lastSample,
                      float *recordCapacity = nullptr);
    // Where a walk over a glyph's runs of samples stands: the first run
    // that may hold samples of the next range. Ranges walked with one cursor
    // never start before the one before.
    struct RunCursor
    {
        size_t run = 0;
    };
    // The same for the set records of samples first to last, read straight
    // from the runs: painting and detail texts walk millions of samples.
    void populateRange(const SparseArray<TimeGlyphHitCounts> &samples, RunCursor &cursor,
                       int firstSample, int lastSample, float *recordCapacity = nullptr);
    // The stack holds the bars in glyph order, the last category's on top;
    // the stack is capped at the full height.
    void timeGlyphBars(QStack<Bar> &bars, int height, float capacity,
                       const TimeGlyphDataCategoryInfo &info) const;
    // The bars of timeGlyphBars that can paint, for drawing: a category
    // without hits adds no height, so its bar matches the one below and
    // paints nothing. Only the categories with hits are looked at, which
    // matters over tables of thousands of categories (the regions).
    void paintedTimeGlyphBars(QStack<Bar> &bars, int height, float capacity,
                              const TimeGlyphDataCategoryInfo &info) const;
    // One pixel column: what a fresh accumulator's populateRange and then
    // paintedTimeGlyphBars give, without building the map. Returns the
    // column's capacity (its records' own); the bars are built only when it
    // is not 0.
    static float paintedColumnBars(const SparseArray<TimeGlyphHitCounts> &samples,
                                   RunCursor &cursor, int firstSample, int lastSample, int height,
                                   const TimeGlyphDataCategoryInfo &info, QStack<Bar> &bars);
    // The places in a table's glyph order of a layout's categories, looked
    // up once for all the columns of a paint. Lives no longer than the
    // table's order stays as it is.
    class LaneOrder
    {
    public:
        LaneOrder(const TimeGlyphColumns &columns, const TimeGlyphDataCategoryInfo &info);

    private:
        friend class TimeGlyphDelegateHitsAccumulator;
        const TimeGlyphColumns &mColumns;
        const TimeGlyphDataCategoryInfo &mInfo;
        // The lanes of the categories with a place, by place, and the
        // colours of each.
        int mCount = 0;
        int mLanes[TimeGlyphColumns::MaxCategories];
        const GlyphCategoryColours *mColours[TimeGlyphColumns::MaxCategories];
    };
    // The same from the sums of a stretch of a glyph's laid-out samples,
    // with the layout's order in the table.
    static float paintedColumnBars(const LaneOrder &order, const TimeGlyphColumns::Sums &sums,
                                   int height, QStack<Bar> &bars);
    // populateRange from a glyph's laid-out samples, with the same sums.
    void populateRange(const TimeGlyphColumns &columns, TimeGlyphColumns::Cursor &cursor,
                       int firstSample, int lastSample, float *recordCapacity = nullptr);

private:
    QMap<CategoryRef, float> hitsByCategory;
    bool mUseRescaledColours = false;
};
