#include "profiler/glyphs/timeglyphcolumns.h"

#include "profiler/glyphs/timeglyphdata.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <mutex>
#include <new>

#include <sys/mman.h>

namespace {

// Adds count rows of W lanes to the lane sums, row by row: every lane is a
// sum of its own, so a row adds as a few vector additions and each lane
// still sees its values one by one, in order.
template<int W>
void addRows(const float *row, size_t count, float *sums)
{
    float lanes[W];
    for (int k = 0; k < W; ++k)
        lanes[k] = sums[k];
    for (size_t i = 0; i < count; ++i, row += W) {
        for (int k = 0; k < W; ++k)
            lanes[k] += row[k];
    }
    for (int k = 0; k < W; ++k)
        sums[k] = lanes[k];
}

// The rows' width for a capacity lane and this many categories.
int widthFor(int categories)
{
    return categories < 4 ? 4 : categories < 8 ? 8 : 16;
}

constexpr size_t largePage = size_t(1) << 21;

// The room of the last large layout given up, kept for the next one of
// about its size: views make a glyph afresh for each paint, and fresh
// memory costs a fault per page on its first write, as much again as
// writing the rows. No more than this is kept.
constexpr size_t mostSpareBytes = size_t(64) << 20;

struct SpareRows
{
    std::mutex lock;
    void *memory = nullptr;
    size_t bytes = 0;
};

// Never destroyed: a layout may go after the statics at exit.
SpareRows &spareRows()
{
    static SpareRows *spare = new SpareRows;
    return *spare;
}

} // namespace

TimeGlyphColumns::Rows TimeGlyphColumns::makeRows(size_t floats)
{
    size_t bytes = std::max<size_t>(floats * sizeof(float), 1);
    if (bytes >= largePage)
        bytes = (bytes + largePage - 1) & ~(largePage - 1);
    if (bytes >= largePage) {
        SpareRows &spare = spareRows();
        std::lock_guard<std::mutex> locked(spare.lock);
        if (spare.memory && spare.bytes >= bytes && spare.bytes / 2 <= bytes) {
            void *memory = spare.memory;
            const size_t spareBytes = spare.bytes;
            spare.memory = nullptr;
            spare.bytes = 0;
            return Rows(static_cast<float *>(memory), FreeRows(spareBytes));
        }
    }
    // A layout is written once as it is made and then read whole by every
    // paint: in 2 MiB pages where the system gives them on request, so
    // that making it takes fewer faults.
    void *memory = nullptr;
    if (bytes >= largePage) {
        memory = std::aligned_alloc(largePage, bytes);
#ifdef MADV_HUGEPAGE
        if (memory)
            madvise(memory, bytes, MADV_HUGEPAGE);
#endif
    } else {
        memory = std::malloc(bytes);
    }
    if (!memory)
        throw std::bad_alloc();
    return Rows(static_cast<float *>(memory), FreeRows(bytes));
}

void TimeGlyphColumns::FreeRows::operator()(float *rows) const
{
    if (bytes >= largePage && bytes <= mostSpareBytes) {
        SpareRows &spare = spareRows();
        void *replaced = rows;
        {
            std::lock_guard<std::mutex> locked(spare.lock);
            if (bytes >= spare.bytes) {
                replaced = spare.memory;
                spare.memory = rows;
                spare.bytes = bytes;
            }
        }
        std::free(replaced);
        return;
    }
    std::free(rows);
}

namespace {

// Writes a set record's row of W lanes: its capacity, then its hits above 0
// in the lanes of their categories, a new category taking the next lane.
// False, with nothing written, at a category that finds no lane free; the
// lanes given to the record's earlier categories stay given.
template<int W>
bool writeRow(const TimeGlyphHitCounts &record, CategoryRef *lanes, int &n, float *out)
{
    float row[W] = {};
    row[0] = record.maxHits;
    const TimeGlyphCategoryHits::Entry *hit = record.hits.entries();
    const TimeGlyphCategoryHits::Entry *const last = hit + record.hits.size();
    // Records list their categories in the same order, so the next lane is
    // tried first.
    int at = 0;
    for (; hit != last; ++hit) {
        const float value = hit->hits;
        if (!(value > 0))
            continue;
        if (at >= n || lanes[at] != hit->category) {
            at = 0;
            while (at < n && lanes[at] != hit->category)
                ++at;
            if (at == n) {
                if (n + 1 >= W)
                    return false;
                lanes[n++] = hit->category;
            }
        }
        row[1 + at] = value;
        ++at;
    }
    std::copy_n(row, W, out);
    return true;
}

// The rows' width for the first set record.
int firstWidth(const TimeGlyphHitCounts &record)
{
    int positive = 0;
    for (auto hit = record.hits.constBegin(); hit != record.hits.constEnd(); ++hit)
        positive += hit.value() > 0 ? 1 : 0;
    return widthFor(positive);
}

} // namespace

// Where the making of a layout stands: the next record to write and the
// categories given lanes so far.
struct TimeGlyphColumns::Fill
{
    size_t run = 0;
    size_t element = 0;
    size_t row = 0;
    CategoryRef lanes[MaxCategories];
    int categories = 0;
};

template<int W>
TimeGlyphColumns::FillResult
TimeGlyphColumns::fillRows(const SparseArray<TimeGlyphHitCounts> &samples, Fill &fill)
{
    // The lanes in locals: the stores into the rows could otherwise be
    // taken to change them.
    CategoryRef lanes[MaxCategories];
    int n = fill.categories;
    std::copy_n(fill.lanes, n, lanes);
    const auto &runs = samples.runs();
    float *out = mRows.get() + fill.row * size_t(W);
    FillResult result = Done;
    for (; fill.run < runs.size(); ++fill.run, fill.element = 0) {
        const auto &run = runs[fill.run];
        const TimeGlyphHitCounts *const records = run.elements.data();
        const size_t count = run.elements.size();
        for (; fill.element < count; ++fill.element) {
            const TimeGlyphHitCounts &record = records[fill.element];
            if (record.unset) {
                std::fill_n(out, W, 0.0f);
            } else {
                if (!writeRow<W>(record, lanes, n, out)) {
                    // Nothing of this record is written yet.
                    result = n == MaxCategories ? TooManyCategories : Wider;
                    goto stop;
                }
                if (record.rescaled)
                    addRescaled(run.start + qint32(fill.element), record);
            }
            out += W;
            ++fill.row;
        }
    }
stop:
    fill.categories = n;
    std::copy_n(lanes, n, fill.lanes);
    return result;
}

void TimeGlyphColumns::addRescaled(qint32 sample, const TimeGlyphHitCounts &record)
{
    const bool hits = record.totalHits() > 0;
    mRescaledSamples.push_back(sample);
    mRescaledHits.push_back(hits);
    if (hits)
        ++mRescaledWithHits;
}

void TimeGlyphColumns::widen(int &width, size_t rows, size_t room)
{
    const int wider = width * 2;
    Rows moved = makeRows(room * size_t(wider));
    for (size_t r = 0; r < rows; ++r) {
        float *to = moved.get() + r * size_t(wider);
        std::copy_n(mRows.get() + r * size_t(width), width, to);
        std::fill(to + width, to + wider, 0.0f);
    }
    mRows = std::move(moved);
    width = wider;
}

std::shared_ptr<const TimeGlyphColumns>
TimeGlyphColumns::build(const SparseArray<TimeGlyphHitCounts> &samples)
{
    std::shared_ptr<TimeGlyphColumns> columns(new TimeGlyphColumns);
    columns->mStamp = samples.contentStamp();
    const auto &runs = samples.runs();
    size_t elements = 0;
    columns->mRuns.reserve(runs.size());
    for (const auto &run : runs) {
        columns->mRuns.push_back(Run {run.start, qint32(run.elements.size()), elements});
        elements += run.elements.size();
    }
    Fill fill;
    // As wide as the first set record needs, so that most glyphs are laid
    // out in one go.
    int width = 4;
    if (samples.begin() != samples.end())
        width = firstWidth(*samples.begin());
    columns->mRows = makeRows(elements * size_t(width));
    for (;;) {
        const FillResult result = width == 4 ? columns->fillRows<4>(samples, fill)
            : width == 8                     ? columns->fillRows<8>(samples, fill)
                                             : columns->fillRows<16>(samples, fill);
        if (result == Done)
            break;
        if (result == TooManyCategories) {
            std::shared_ptr<TimeGlyphColumns> unusable(new TimeGlyphColumns);
            unusable->mStamp = columns->mStamp;
            unusable->mUsable = false;
            return unusable;
        }
        columns->widen(width, fill.row, elements);
    }
    columns->mWidth = width;
    columns->mCategories.assign(fill.lanes, fill.lanes + fill.categories);
    return columns;
}

TimeGlyphColumns::Builder::Builder(size_t expectedRecords)
    : mColumns(new TimeGlyphColumns)
    , mFill(new Fill)
    , mRoom(std::max<size_t>(expectedRecords, 1))
{
}

TimeGlyphColumns::Builder::~Builder() = default;

void TimeGlyphColumns::Builder::add(qint32 sample, const TimeGlyphHitCounts &record)
{
    if (mOutOfOrder || mTooManyCategories || !mColumns)
        return;
    if (sample <= mLastSample || sample < 0) {
        mOutOfOrder = true;
        return;
    }
    TimeGlyphColumns &columns = *mColumns;
    Fill &fill = *mFill;
    if (mWidth == 0) {
        // As wide as the first set record needs, as build() makes it.
        mWidth = firstWidth(record);
        columns.mRows = makeRows(mRoom * size_t(mWidth));
    } else if (fill.row == mRoom) {
        const size_t room = mRoom * 2;
        Rows moved = makeRows(room * size_t(mWidth));
        std::copy_n(columns.mRows.get(), fill.row * size_t(mWidth), moved.get());
        columns.mRows = std::move(moved);
        mRoom = room;
    }
    for (;;) {
        float *out = columns.mRows.get() + fill.row * size_t(mWidth);
        const bool written = mWidth == 4 ? writeRow<4>(record, fill.lanes, fill.categories, out)
            : mWidth == 8               ? writeRow<8>(record, fill.lanes, fill.categories, out)
                                        : writeRow<16>(record, fill.lanes, fill.categories, out);
        if (written)
            break;
        if (fill.categories == MaxCategories) {
            mTooManyCategories = true;
            return;
        }
        columns.widen(mWidth, fill.row, mRoom);
    }
    if (!columns.mRuns.empty() && columns.mRuns.back().lastIndex() + 1 == sample)
        ++columns.mRuns.back().count;
    else
        columns.mRuns.push_back(Run {sample, 1, fill.row});
    if (record.rescaled)
        columns.addRescaled(sample, record);
    ++fill.row;
    mLastSample = sample;
}

std::shared_ptr<const TimeGlyphColumns> TimeGlyphColumns::Builder::finish(quint64 stamp)
{
    std::shared_ptr<TimeGlyphColumns> columns = std::move(mColumns);
    if (!columns || mOutOfOrder)
        return nullptr;
    if (mTooManyCategories) {
        std::shared_ptr<TimeGlyphColumns> unusable(new TimeGlyphColumns);
        unusable->mStamp = stamp;
        unusable->mUsable = false;
        return unusable;
    }
    if (mWidth == 0) {
        mWidth = 4;
        columns->mRows = makeRows(0);
    }
    columns->mWidth = mWidth;
    columns->mStamp = stamp;
    columns->mCategories.assign(mFill->lanes, mFill->lanes + mFill->categories);
    return columns;
}

std::shared_ptr<const TimeGlyphColumns>
TimeGlyphColumns::patched(const std::shared_ptr<const TimeGlyphColumns> &made,
                          const SparseArray<TimeGlyphHitCounts> &samples)
{
    if (!made || !made->usable())
        return nullptr;
    const qint32 *written = nullptr;
    size_t count = 0;
    if (!samples.writesSince(made->stamp(), written, count))
        return nullptr;
    const std::shared_ptr<const TimeGlyphColumns> &base = made->mBase ? made->mBase : made;
    size_t rows = 0;
    for (const Run &run : base->mRuns)
        rows += size_t(run.count);
    // Each patched row is summed on its own and splits the base's rows it
    // falls among: past a few, the rows afresh sum faster.
    const size_t most = std::max<size_t>(64, rows / 64);
    if (made->mPatches.size() > most || count > 16 * most)
        return nullptr;
    // The samples written since the base was made: those the earlier patch
    // held and those written since it.
    std::vector<qint32> changed;
    changed.reserve(made->mPatches.size() + count);
    for (const Patch &patch : made->mPatches)
        changed.push_back(patch.sample);
    for (size_t i = 0; i < count; ++i) {
        if (written[i] >= 0 && written[i] < samples.size())
            changed.push_back(written[i]);
    }
    std::sort(changed.begin(), changed.end());
    changed.erase(std::unique(changed.begin(), changed.end()), changed.end());
    if (changed.size() > most)
        return nullptr;

    std::shared_ptr<TimeGlyphColumns> columns(new TimeGlyphColumns);
    columns->mStamp = samples.contentStamp();
    columns->mWidth = base->mWidth;
    columns->mBase = base;
    // The lanes stay where they were, and the categories new to the
    // records take the next ones, in order of sample.
    CategoryRef lanes[MaxCategories];
    int n = int(made->mCategories.size());
    std::copy(made->mCategories.begin(), made->mCategories.end(), lanes);
    columns->mPatches.resize(changed.size());
    std::vector<qint32> rescaled;
    std::vector<bool> rescaledHits;
    for (size_t i = 0; i < changed.size(); ++i) {
        Patch &patch = columns->mPatches[i];
        patch.sample = changed[i];
        const TimeGlyphHitCounts &record = samples.at(changed[i]);
        if (record.unset) {
            std::fill_n(patch.row, MaxCategories + 1, 0.0f);
            continue;
        }
        if (!writeRow<MaxCategories + 1>(record, lanes, n, patch.row))
            return nullptr;
        if (record.rescaled) {
            rescaled.push_back(changed[i]);
            rescaledHits.push_back(record.totalHits() > 0);
        }
    }
    columns->mCategories.assign(lanes, lanes + n);
    // The base's rescaled samples but the patched ones, and the patched
    // ones that are rescaled, in order.
    const size_t held = base->mRescaledSamples.size() + rescaled.size();
    columns->mRescaledSamples.reserve(held);
    columns->mRescaledHits.reserve(held);
    size_t p = 0;
    size_t c = 0;
    const auto take = [&](qint32 sample, bool hits) {
        columns->mRescaledSamples.push_back(sample);
        columns->mRescaledHits.push_back(hits);
        if (hits)
            ++columns->mRescaledWithHits;
    };
    for (size_t b = 0; b < base->mRescaledSamples.size(); ++b) {
        const qint32 sample = base->mRescaledSamples[b];
        for (; p < rescaled.size() && rescaled[p] < sample; ++p)
            take(rescaled[p], rescaledHits[p]);
        while (c < changed.size() && changed[c] < sample)
            ++c;
        if (c < changed.size() && changed[c] == sample)
            continue;
        take(sample, base->mRescaledHits[b]);
    }
    for (; p < rescaled.size(); ++p)
        take(rescaled[p], rescaledHits[p]);
    return columns;
}

void TimeGlyphColumns::addStretch(size_t &run, qint32 firstSample, qint32 lastSample,
                                  float *lanes) const
{
    const size_t count = mRuns.size();
    while (run < count && mRuns[run].lastIndex() < firstSample)
        ++run;
    for (size_t r = run; r < count && mRuns[r].start <= lastSample; ++r) {
        const Run &stretch = mRuns[r];
        const qint32 from = std::max(firstSample, stretch.start);
        const qint32 to = std::min(lastSample, stretch.lastIndex());
        if (to < from)
            continue;
        const float *first
            = mRows.get() + (stretch.row + size_t(from - stretch.start)) * size_t(mWidth);
        const size_t rows = size_t(to - from + 1);
        switch (mWidth) {
        case 4:
            ::addRows<4>(first, rows, lanes);
            break;
        case 8:
            ::addRows<8>(first, rows, lanes);
            break;
        default:
            ::addRows<16>(first, rows, lanes);
            break;
        }
    }
}

void TimeGlyphColumns::sum(Cursor &cursor, int firstSample, int lastSample, Sums &sums) const
{
    float lanes[MaxCategories + 1] = {};
    const TimeGlyphColumns &rows = mBase ? *mBase : *this;
    // The cursor stands at the first sample, and the walk goes on from it.
    while (cursor.run < rows.mRuns.size() && rows.mRuns[cursor.run].lastIndex() < firstSample)
        ++cursor.run;
    size_t run = cursor.run;
    if (mPatches.empty()) {
        rows.addStretch(run, firstSample, lastSample, lanes);
    } else {
        // The base's rows around the patched ones, each lane still adding
        // its values sample by sample in order.
        const size_t patches = mPatches.size();
        while (cursor.patch < patches && mPatches[cursor.patch].sample < firstSample)
            ++cursor.patch;
        qint32 from = firstSample;
        for (size_t p = cursor.patch; p < patches && mPatches[p].sample <= lastSample; ++p) {
            const Patch &patch = mPatches[p];
            if (from < patch.sample)
                rows.addStretch(run, from, patch.sample - 1, lanes);
            addRows<MaxCategories + 1>(patch.row, 1, lanes);
            from = patch.sample + 1;
        }
        if (from <= lastSample)
            rows.addStretch(run, from, lastSample, lanes);
    }
    sums.capacity = lanes[0];
    std::copy_n(lanes + 1, MaxCategories, sums.hits);

    const size_t rescaled = mRescaledSamples.size();
    while (cursor.rescaled < rescaled && mRescaledSamples[cursor.rescaled] < firstSample)
        ++cursor.rescaled;
    sums.rescaled = cursor.rescaled < rescaled && mRescaledSamples[cursor.rescaled] <= lastSample
        && firstSample <= lastSample;
}

void TimeGlyphColumns::partOf(int first, int count, int parts, int part, int &firstSample,
                              int &endSample)
{
    firstSample = first + int(qint64(part) * count / parts);
    endSample = first + int(qint64(part + 1) * count / parts);
    if (endSample == firstSample)
        endSample = firstSample + 1;
}

void TimeGlyphColumns::Split::sums(int part, Sums &sums) const
{
    const float *lanes = mSums.data() + size_t(part) * size_t(mLanes);
    sums.capacity = lanes[0];
    // A loop of fixed length, which compiles to a few vector moves.
    const int held = mLanes - 1;
    for (int k = 0; k < MaxCategories; ++k)
        sums.hits[k] = k < held ? lanes[1 + k] : 0.0f;
    sums.rescaled = mRescaled[size_t(part)];
}

std::shared_ptr<const TimeGlyphColumns::Split> TimeGlyphColumns::split(int first, int count,
                                                                       int parts) const
{
    std::shared_ptr<const Split> kept = std::atomic_load(&mSplit);
    if (kept && kept->mFirst == first && kept->mCount == count && kept->mParts == parts)
        return kept;
    std::shared_ptr<Split> made(new Split);
    made->mFirst = first;
    made->mCount = count;
    made->mParts = std::max(parts, 0);
    made->mLanes = 1 + int(mCategories.size());
    const size_t lanes = size_t(made->mLanes);
    made->mSums.resize(size_t(made->mParts) * lanes);
    made->mRescaled.resize(size_t(made->mParts));
    Cursor cursor;
    Sums sums;
    for (int part = 0; part < made->mParts; ++part) {
        int firstSample = 0;
        int endSample = 0;
        partOf(first, count, parts, part, firstSample, endSample);
        sum(cursor, firstSample, endSample - 1, sums);
        float *out = made->mSums.data() + size_t(part) * lanes;
        out[0] = sums.capacity;
        std::copy_n(sums.hits, lanes - 1, out + 1);
        made->mRescaled[size_t(part)] = sums.rescaled;
    }
    // Kept when it is small beside the rows it stands for; a split without
    // parts never takes the place of one with some.
    const TimeGlyphColumns &rows = mBase ? *mBase : *this;
    size_t rowFloats = 0;
    for (const Run &run : rows.mRuns)
        rowFloats += size_t(run.count) * size_t(rows.mWidth);
    if (made->mParts > 0 && 4 * made->mSums.size() <= rowFloats)
        std::atomic_store(&mSplit, std::shared_ptr<const Split>(made));
    return made;
}
