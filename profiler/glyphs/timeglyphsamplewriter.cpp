#include "profiler/glyphs/timeglyphsamplewriter.h"

#include <atomic>

namespace {

SparseArray<TimeGlyphHitCounts> &cleared(TimeGlyphData &glyph)
{
    glyph.samples.clear();
    glyph.totals = TimeGlyphHitCounts();
    return glyph.samples;
}

} // namespace

TimeGlyphSampleWriter::TimeGlyphSampleWriter(TimeGlyphData &glyph, size_t expectedRecords)
    : mGlyph(glyph)
    , mCursor(cleared(glyph), 0)
    , mColumns(expectedRecords)
{
}

void TimeGlyphSampleWriter::addWritten()
{
    TimeGlyphHitCounts *const record = mWritten;
    mWritten = nullptr;
    if (!record || record->unset)
        return;
    if (mSample <= mLastSample)
        mOutOfOrder = true;
    mLastSample = mSample;
    // In order of sample, as a walk over the records adds them.
    if (!mOutOfOrder)
        mGlyph.totals += *record;
    mColumns.add(mSample, *record);
}

void TimeGlyphSampleWriter::finish()
{
    addWritten();
    if (mOutOfOrder) {
        mGlyph.totals = TimeGlyphHitCounts();
        for (auto it = mGlyph.samples.constBegin(); it != mGlyph.samples.constEnd(); ++it)
            mGlyph.totals += *it;
    }
    std::atomic_store(&mGlyph.mColumns, mColumns.finish(mGlyph.samples.contentStamp()));
}
