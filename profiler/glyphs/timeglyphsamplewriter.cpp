/*
 * Keeps a glyph's totals and painting layout in step with its samples while they are written one
 * at a time. A record is counted only when the writer moves on from it, so finish() must run to
 * count the last one. Category sums gather in a small unsorted table and reach the totals when it
 * overflows or at the end.
 */
#include "profiler/glyphs/timeglyphsamplewriter.h"

#include <algorithm>
#include <atomic>

namespace {

// Runs in the constructor's initializer list, so the samples are already empty when the cursor is
// made on them.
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
{
    if (!TimeGlyphData::DeferredLayout::active())
        mColumns.emplace(expectedRecords);
}

void TimeGlyphSampleWriter::addWritten()
{
    TimeGlyphHitCounts *const record = mWritten;
    mWritten = nullptr;
    if (!record || record->unset)
        return;
    // Equality counts too: with samples 3, 5, 5 the second visit to 5 would add its record twice.
    if (mSample <= mLastSample)
        mOutOfOrder = true;
    mLastSample = mSample;
    // In order of sample, as a walk over the records adds them.
    if (!mOutOfOrder)
        addToTotals(*record);
    if (mColumns)
        mColumns->add(mSample, *record);
}

void TimeGlyphSampleWriter::addToTotals(const TimeGlyphHitCounts &record)
{
    TimeGlyphHitCounts &totals = mGlyph.totals;
    totals.maxHits += record.maxHits;
    totals.rescaled = totals.rescaled || record.rescaled;
    if (!record.unset)
        totals.unset = false;
    if (mSumsSpilled) {
        totals.hits.addFrom(record.hits);
        return;
    }
    const TimeGlyphCategoryHits::Entry *hit = record.hits.entries();
    const TimeGlyphCategoryHits::Entry *const last = hit + record.hits.size();
    // Records list their categories in the same order, so the next sum is
    // tried first.
    int at = 0;
    for (; hit != last; ++hit, ++at) {
        if (at >= mSumCount || mSums[at].category != hit->category) {
            at = 0;
            while (at < mSumCount && mSums[at].category != hit->category)
                ++at;
            if (at == mSumCount) {
                // A 33rd category lands here. This record's earlier hits are already in the moved
                // sums, so only those from `hit` onwards go straight to the totals.
                if (mSumCount == SumRoom) {
                    spillSums();
                    for (; hit != last; ++hit)
                        totals.hits[hit->category] += hit->hits;
                    return;
                }
                // A new category starts at 0, as the totals' would.
                mSums[mSumCount++] = TimeGlyphCategoryHits::Entry {hit->category, 0.0f};
            }
        }
        mSums[at].hits += hit->hits;
    }
}

void TimeGlyphSampleWriter::spillSums()
{
    std::sort(mSums, mSums + mSumCount,
              [](const TimeGlyphCategoryHits::Entry &a, const TimeGlyphCategoryHits::Entry &b) {
                  return a.category < b.category;
              });
    mGlyph.totals.hits.assignAscending(mSums, mSumCount);
    mSumCount = 0;
    mSumsSpilled = true;
}

void TimeGlyphSampleWriter::finish()
{
    addWritten();
    if (mOutOfOrder) {
        // Drops the partial totals; sums still in mSums are left unused.
        mGlyph.totals = TimeGlyphHitCounts();
        for (auto it = mGlyph.samples.constBegin(); it != mGlyph.samples.constEnd(); ++it)
            mGlyph.totals += *it;
    } else if (!mSumsSpilled) {
        spillSums();
    }
    // Without a builder this stores null, so no layout of the former samples stays behind.
    std::atomic_store(&mGlyph.mColumns,
                      mColumns ? mColumns->finish(mGlyph.samples.contentStamp())
                               : std::shared_ptr<const TimeGlyphColumns>());
}
