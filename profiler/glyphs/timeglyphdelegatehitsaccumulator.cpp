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
    if (const auto columns = glyph.columns()) {
        TimeGlyphColumns::Cursor cursor;
        populateRange(*columns, cursor, firstSample, lastSample);
        return;
    }
    RunCursor cursor;
    populateRange(glyph.samples, cursor, firstSample, lastSample);
}

namespace {

// Per-category sums of a range in a flat table: a glyph has a handful of
// categories and many samples, and a map insertion per hit would dominate.
class RangeSums
{
public:
    bool add(const TimeGlyphCategoryHits &hits)
    {
        const TimeGlyphCategoryHits::Entry *hit = hits.entries();
        const TimeGlyphCategoryHits::Entry *const last = hit + hits.size();
        // The table's size and place held in locals: the sums written below
        // could otherwise be taken to change them.
        QPair<CategoryRef, float> *table = sums.data();
        int n = sums.size();
        int at = 0;
        for (; hit != last; ++hit) {
            const float value = hit->hits;
            if (!(value > 0))
                continue;
            const CategoryRef category = hit->category;
            // Samples list their categories in the same order, so the next
            // entry is tried first.
            if (at >= n || table[at].first != category) {
                at = 0;
                while (at < n && table[at].first != category)
                    ++at;
                if (at == n) {
                    sums.append({category, 0.0f});
                    table = sums.data();
                    n = sums.size();
                }
            }
            table[at].second += value;
            ++at;
        }
        return true;
    }
    void addTo(QMap<CategoryRef, float> &hitsByCategory) const
    {
        for (const auto &sum : sums)
            hitsByCategory[sum.first] += sum.second;
    }
    const QPair<CategoryRef, float> *begin() const { return sums.constData(); }
    const QPair<CategoryRef, float> *end() const { return sums.constData() + sums.size(); }
    int size() const { return sums.size(); }

private:
    QVarLengthArray<QPair<CategoryRef, float>, 32> sums;
};

// The same sums in a table of fixed size inside the function's frame, for
// the pixel columns of painting: no call in the loop over the samples lets
// the compiler keep its sums in registers. Refuses a category past the
// table's size.
class SmallRangeSums
{
public:
    bool add(const TimeGlyphCategoryHits &hits)
    {
        const TimeGlyphCategoryHits::Entry *hit = hits.entries();
        const TimeGlyphCategoryHits::Entry *const last = hit + hits.size();
        int at = 0;
        for (; hit != last; ++hit) {
            const float value = hit->hits;
            if (!(value > 0))
                continue;
            const CategoryRef category = hit->category;
            if (at >= n || table[at].first != category) {
                at = 0;
                while (at < n && table[at].first != category)
                    ++at;
                if (at == n) {
                    if (n == Size)
                        return false;
                    table[n++] = {category, 0.0f};
                }
            }
            table[at].second += value;
            ++at;
        }
        return true;
    }
    void addTo(QMap<CategoryRef, float> &hitsByCategory) const
    {
        for (const auto &sum : *this)
            hitsByCategory[sum.first] += sum.second;
    }
    const QPair<CategoryRef, float> *begin() const { return table; }
    const QPair<CategoryRef, float> *end() const { return table + n; }

private:
    static constexpr int Size = 24;
    QPair<CategoryRef, float> table[Size];
    int n = 0;
};

// Sums the set records of samples first to last from the runs, in the
// order of their samples as the array's iterator gives them, so that sums
// run in the same order. False when the sums refused a category.
template<typename Sums>
bool sumRange(const SparseArray<TimeGlyphHitCounts> &samples,
              TimeGlyphDelegateHitsAccumulator::RunCursor &cursor, int firstSample, int lastSample,
              Sums &sums, float &capacity, bool &rescaled)
{
    const auto &runs = samples.runs();
    while (cursor.run < runs.size() && runs[cursor.run].lastIndex() < firstSample)
        ++cursor.run;
    for (size_t r = cursor.run; r < runs.size() && runs[r].start <= lastSample; ++r) {
        const auto &run = runs[r];
        const qint32 from = std::max(firstSample, run.start);
        const qint32 to = std::min(lastSample, run.lastIndex());
        const TimeGlyphHitCounts *record = run.elements.data() + (from - run.start);
        const TimeGlyphHitCounts *const end = run.elements.data() + (to - run.start) + 1;
        for (; record < end; ++record) {
            if (record->unset)
                continue;
            capacity += record->maxHits;
            if (record->rescaled)
                rescaled = true;
            if (!sums.add(record->hits))
                return false;
        }
    }
    return true;
}

// Bars stacked bottom first in glyph order: each reaches as high as the
// hits up to it, held to the capacity (a number above 0).
class BarStack
{
public:
    BarStack(QStack<TimeGlyphDelegateHitsAccumulator::Bar> &bars, int height, float capacity,
             bool rescaled)
        : mBars(bars)
        , mCapacity(capacity)
        , mScale(float(height) / capacity)
        , mRescaled(rescaled)
    {
        mBars.clear();
    }
    void add(const GlyphCategoryColours &colours, float hits)
    {
        mRunning = std::min(mCapacity, mRunning + hits);
        mBars.push(TimeGlyphDelegateHitsAccumulator::Bar {
            mRescaled ? colours.rescaledColour : colours.colour, int(mScale * mRunning)});
    }

private:
    QStack<TimeGlyphDelegateHitsAccumulator::Bar> &mBars;
    const float mCapacity;
    const float mScale;
    const bool mRescaled;
    float mRunning = 0;
};

// The bars of the categories with hits among the sums, bottom first, when
// the table knows every category's place and leaving out the others is
// exact: the running sum then stays at or below a capacity that is a
// number above 0, so a category without hits gives a bar as high as the
// one below, which paints nothing. False when that does not hold.
template<typename Sums>
bool barsOfCategoriesWithHits(QStack<TimeGlyphDelegateHitsAccumulator::Bar> &bars, int height,
                              float capacity, bool rescaled, const Sums &sums,
                              const TimeGlyphDataCategoryInfo &info)
{
    if (height < 1 || !(capacity > 0) || !info.hasTimeGlyphPositions())
        return false;
    const QVector<GlyphCategoryColours> &order = info.timeGlyphOrderWithColours();
    QVarLengthArray<QPair<int, float>, 32> present;
    for (const auto &sum : sums) {
        const int at = info.timeGlyphPosition(sum.first);
        // Outside the order: no bar.
        if (at >= 0)
            present.append({at, sum.second});
    }
    std::sort(present.begin(), present.end(),
              [](const QPair<int, float> &a, const QPair<int, float> &b) {
                  return a.first < b.first;
              });
    BarStack stack(bars, height, capacity, rescaled);
    for (const auto &entry : present)
        stack.add(order.at(entry.first), entry.second);
    return true;
}

// The categories with hits of a laid-out stretch, as (category, hits)
// pairs: those a walk over its records adds up (a sum of values above 0 is
// above 0), with the same sums.
class ColumnSums
{
public:
    ColumnSums(const TimeGlyphColumns &columns, const TimeGlyphColumns::Sums &sums)
    {
        const std::vector<CategoryRef> &categories = columns.categories();
        for (size_t k = 0; k < categories.size(); ++k) {
            if (sums.hits[k] > 0)
                mPairs[n++] = {categories[k], sums.hits[k]};
        }
    }
    void addTo(QMap<CategoryRef, float> &hitsByCategory) const
    {
        for (const auto &pair : *this)
            hitsByCategory[pair.first] += pair.second;
    }
    const QPair<CategoryRef, float> *begin() const { return mPairs; }
    const QPair<CategoryRef, float> *end() const { return mPairs + n; }

private:
    QPair<CategoryRef, float> mPairs[TimeGlyphColumns::MaxCategories];
    int n = 0;
};

// A map's entries as (category, hits) pairs.
class MapPairs
{
public:
    explicit MapPairs(const QMap<CategoryRef, float> &map)
        : mMap(map)
    {
    }
    class Iterator
    {
    public:
        explicit Iterator(QMap<CategoryRef, float>::const_iterator it)
            : mIt(it)
        {
        }
        QPair<CategoryRef, float> operator*() const { return {mIt.key(), mIt.value()}; }
        Iterator &operator++()
        {
            ++mIt;
            return *this;
        }
        bool operator!=(const Iterator &other) const { return mIt != other.mIt; }

    private:
        QMap<CategoryRef, float>::const_iterator mIt;
    };
    Iterator begin() const { return Iterator(mMap.constBegin()); }
    Iterator end() const { return Iterator(mMap.constEnd()); }

private:
    const QMap<CategoryRef, float> &mMap;
};

} // namespace

void TimeGlyphDelegateHitsAccumulator::populateRange(const SparseArray<TimeGlyphHitCounts> &samples,
                                                     RunCursor &cursor, int firstSample,
                                                     int lastSample, float *recordCapacity)
{
    float capacity = 0;
    bool rescaled = false;
    SmallRangeSums small;
    if (sumRange(samples, cursor, firstSample, lastSample, small, capacity, rescaled)) {
        small.addTo(hitsByCategory);
    } else {
        // More categories than the small table holds: again with a table
        // that grows.
        capacity = 0;
        rescaled = false;
        RangeSums sums;
        sumRange(samples, cursor, firstSample, lastSample, sums, capacity, rescaled);
        sums.addTo(hitsByCategory);
    }
    if (rescaled)
        mUseRescaledColours = true;
    if (recordCapacity)
        *recordCapacity = capacity;
}

float TimeGlyphDelegateHitsAccumulator::paintedColumnBars(
    const SparseArray<TimeGlyphHitCounts> &samples, RunCursor &cursor, int firstSample,
    int lastSample, int height, const TimeGlyphDataCategoryInfo &info, QStack<Bar> &bars)
{
    float capacity = 0;
    bool rescaled = false;
    SmallRangeSums sums;
    if (sumRange(samples, cursor, firstSample, lastSample, sums, capacity, rescaled)) {
        if (capacity == 0)
            return capacity;
        // A fresh accumulator's map would hold these very sums (0 plus each).
        if (!barsOfCategoriesWithHits(bars, height, capacity, rescaled, sums, info)) {
            TimeGlyphDelegateHitsAccumulator hits;
            hits.mUseRescaledColours = rescaled;
            sums.addTo(hits.hitsByCategory);
            hits.timeGlyphBars(bars, height, capacity, info);
        }
        return capacity;
    }
    // More categories in the column than the small table holds: the same
    // walk again with a table that grows.
    TimeGlyphDelegateHitsAccumulator hits;
    hits.populateRange(samples, cursor, firstSample, lastSample, &capacity);
    if (capacity != 0)
        hits.paintedTimeGlyphBars(bars, height, capacity, info);
    return capacity;
}

void TimeGlyphDelegateHitsAccumulator::populateRange(const TimeGlyphColumns &columns,
                                                     TimeGlyphColumns::Cursor &cursor,
                                                     int firstSample, int lastSample,
                                                     float *recordCapacity)
{
    TimeGlyphColumns::Sums sums;
    columns.sum(cursor, firstSample, lastSample, sums);
    ColumnSums(columns, sums).addTo(hitsByCategory);
    if (sums.rescaled)
        mUseRescaledColours = true;
    if (recordCapacity)
        *recordCapacity = sums.capacity;
}

TimeGlyphDelegateHitsAccumulator::LaneOrder::LaneOrder(const TimeGlyphColumns &columns,
                                                       const TimeGlyphDataCategoryInfo &info)
    : mColumns(columns)
    , mInfo(info)
{
    if (!info.hasTimeGlyphPositions())
        return;
    const QVector<GlyphCategoryColours> &order = info.timeGlyphOrderWithColours();
    QPair<int, int> placed[TimeGlyphColumns::MaxCategories];
    const std::vector<CategoryRef> &categories = columns.categories();
    for (size_t k = 0; k < categories.size(); ++k) {
        const int at = info.timeGlyphPosition(categories[k]);
        // Outside the order: no bar.
        if (at >= 0)
            placed[mCount++] = {at, int(k)};
    }
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
    // GCC 12 follows std::sort's unrolled insertion sort past the end of an
    // array shorter than its threshold, on a path that never runs: the
    // columns hold at most MaxCategories categories.
#pragma GCC diagnostic ignored "-Warray-bounds"
#endif
    std::sort(placed, placed + mCount);
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif
    for (int i = 0; i < mCount; ++i) {
        mLanes[i] = placed[i].second;
        mColours[i] = &order.at(placed[i].first);
    }
}

float TimeGlyphDelegateHitsAccumulator::paintedColumnBars(const LaneOrder &order,
                                                          const TimeGlyphColumns::Sums &sums,
                                                          int height, QStack<Bar> &bars)
{
    const float capacity = sums.capacity;
    if (capacity == 0)
        return capacity;
    if (height < 1 || !(capacity > 0) || !order.mInfo.hasTimeGlyphPositions()) {
        // What barsOfCategoriesWithHits refuses: every bar of the table.
        TimeGlyphDelegateHitsAccumulator hits;
        hits.mUseRescaledColours = sums.rescaled;
        ColumnSums(order.mColumns, sums).addTo(hits.hitsByCategory);
        hits.timeGlyphBars(bars, height, capacity, order.mInfo);
        return capacity;
    }
    // barsOfCategoriesWithHits with the places looked up before: the
    // categories with hits above 0, by place.
    BarStack stack(bars, height, capacity, sums.rescaled);
    for (int i = 0; i < order.mCount; ++i) {
        const float hits = sums.hits[order.mLanes[i]];
        if (hits > 0)
            stack.add(*order.mColours[i], hits);
    }
    return capacity;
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

void TimeGlyphDelegateHitsAccumulator::paintedTimeGlyphBars(
    QStack<Bar> &bars, int height, float capacity, const TimeGlyphDataCategoryInfo &info) const
{
    if (!barsOfCategoriesWithHits(bars, height, capacity, mUseRescaledColours,
                                  MapPairs(hitsByCategory), info))
        timeGlyphBars(bars, height, capacity, info);
}
