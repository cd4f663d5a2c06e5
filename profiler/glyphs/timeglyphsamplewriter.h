#pragma once

#include "profiler/glyphs/timeglyphcolumns.h"
#include "profiler/glyphs/timeglyphdata.h"

#include <optional>

// Fills a glyph's samples from another array's, in its order, the way the
// tree nodes make their glyphs: each record is added to the totals and laid
// out for painting as soon as the next one is asked for, while it is still
// in the cache, so that neither the totals nor the first paint walk the
// records again. The totals and the layout are those the walks would give.
class TimeGlyphSampleWriter
{
public:
    // Clears the glyph's samples (their size stays) and its totals; about
    // `expectedRecords` will be written.
    TimeGlyphSampleWriter(TimeGlyphData &glyph, size_t expectedRecords);
    TimeGlyphSampleWriter(const TimeGlyphSampleWriter &) = delete;
    TimeGlyphSampleWriter &operator=(const TimeGlyphSampleWriter &) = delete;

    // The record of the source element's sample, to be written before the
    // next call; a sample outside the glyph gets a scratch record.
    template<typename Iterator>
    TimeGlyphHitCounts &seek(const Iterator &source)
    {
        addWritten();
        mCursor.seek(source);
        const qint32 sample = source.index();
        mWritten = sample >= 0 && sample < mGlyph.samples.size() ? &*mCursor : nullptr;
        mSample = sample;
        return *mCursor;
    }

    // Sets the glyph's totals and layout; nothing is written after it.
    void finish();

private:
    void addWritten();
    // Adds a set record to the totals, as `totals += record` does.
    void addToTotals(const TimeGlyphHitCounts &record);
    // Moves the category sums into the totals.
    void spillSums();

    TimeGlyphData &mGlyph;
    SparseArray<TimeGlyphHitCounts>::Cursor mCursor;
    // None while the layout is deferred.
    std::optional<TimeGlyphColumns::Builder> mColumns;
    TimeGlyphHitCounts *mWritten = nullptr;
    qint32 mSample = -1;
    qint32 mLastSample = -1;
    // A sample came twice or out of order: the totals are summed afresh.
    bool mOutOfOrder = false;
    // The totals' hits while they are written, in the order their
    // categories came: each one the same chain of additions as the totals'
    // own, without a look-up in a sorted table per record. Past the room
    // they are moved into the totals, which take the rest.
    static constexpr int SumRoom = 32;
    TimeGlyphCategoryHits::Entry mSums[SumRoom];
    int mSumCount = 0;
    bool mSumsSpilled = false;
};
