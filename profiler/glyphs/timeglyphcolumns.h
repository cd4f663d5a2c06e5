#pragma once

#include "profiler/categories/categoryphylum.h"
#include "profiler/categories/sparsearray.h"

#include <QtGlobal>

#include <memory>
#include <vector>

class TimeGlyphHitCounts;

// A glyph's per-sample records laid out for sums over stretches of
// samples, as painting and detail texts take them: one short row of floats
// per element of the sparse array, its capacity first and then the hits of
// each category. A record takes 72 bytes and more once it holds more than a
// few categories, a row 16 or 32, so a paint reads a fraction of the memory
// and adds a row as a few vectors.
//
// The sums are those of a walk over the records, bit for bit: each one
// starts at 0 and adds, sample by sample in order, the record's capacity
// and its hits above 0; an unset record, a value of 0 or below and NaN
// hold 0 in the rows, and adding 0 to a sum that started at +0 leaves it
// as it was (the sum is never -0).
class TimeGlyphColumns
{
    // Where the making of a layout stands.
    struct Fill;

public:
    // The most categories a row holds; glyphs with more (a regions table's)
    // are walked record by record.
    static constexpr int MaxCategories = 15;

    // The sums of a stretch of samples.
    struct Sums
    {
        // Of the set records' maxHits.
        float capacity = 0;
        // A set record is rescaled.
        bool rescaled = false;
        // Per category, in the order of categories().
        float hits[MaxCategories] = {};
    };

    // Where a walk over the rows stands; stretches summed with one cursor
    // never start before the one before.
    struct Cursor
    {
        size_t run = 0;
        size_t rescaled = 0;
        size_t patch = 0;
    };

    // The layout of the records, stamped with the array's content stamp;
    // one that is not usable when they hold too many categories.
    static std::shared_ptr<const TimeGlyphColumns>
    build(const SparseArray<TimeGlyphHitCounts> &samples);

    // The layout of the samples as they are now, from one made of them
    // before, when they were written since at a few samples only (through
    // findOrInsert, as a glyph is touched up after its fill): it shares the
    // earlier one's rows and holds rows of its own for those samples, with
    // the same sums. Null when what changed is not known, or when a layout
    // afresh would do better.
    static std::shared_ptr<const TimeGlyphColumns>
    patched(const std::shared_ptr<const TimeGlyphColumns> &made,
            const SparseArray<TimeGlyphHitCounts> &samples);

    // Lays records out as they are made, each one while it is fresh in the
    // cache, rather than in a walk over all of them afterwards: the same
    // categories in the same order, the same row width and sums. Only the
    // set records are given, in increasing order of sample; the samples
    // between them hold nothing.
    class Builder
    {
    public:
        // Room for this many records; more grow it.
        explicit Builder(size_t expectedRecords);
        Builder(const Builder &) = delete;
        Builder &operator=(const Builder &) = delete;
        ~Builder();

        // A set record of a sample after every sample given before; one
        // out of order makes finish() give null.
        void add(qint32 sample, const TimeGlyphHitCounts &record);
        // The layout, stamped with the stamp of the array the records were
        // written to; null when they came out of order. The builder is
        // spent.
        std::shared_ptr<const TimeGlyphColumns> finish(quint64 stamp);

    private:
        std::shared_ptr<TimeGlyphColumns> mColumns;
        std::unique_ptr<Fill> mFill;
        size_t mRoom = 0;
        int mWidth = 0;
        qint32 mLastSample = -1;
        bool mOutOfOrder = false;
        bool mTooManyCategories = false;
    };

    bool usable() const { return mUsable; }
    quint64 stamp() const { return mStamp; }
    // The categories with hits above 0 in some set record; a patched
    // layout may keep some that no record holds hits of any more.
    const std::vector<CategoryRef> &categories() const { return mCategories; }
    // The set records that are rescaled and hold hits (their total above
    // 0), as numRescaledSamples counts them.
    int rescaledSamplesWithHits() const { return mRescaledWithHits; }

    // Samples first to last.
    void sum(Cursor &cursor, int firstSample, int lastSample, Sums &sums) const;
    // A patched layout: the rows of some samples stand in for those of a
    // layout made before.
    bool isPatched() const { return bool(mBase); }

    // Part `part` of `count` samples from `first` cut into `parts` as a
    // glyph's pixel columns are: samples firstSample .. endSample - 1, one
    // at least.
    static void partOf(int first, int count, int parts, int part, int &firstSample, int &endSample);

    // The sums of every part of a stretch of samples cut as partOf cuts it,
    // each what sum() gives for it with a fresh cursor.
    class Split
    {
    public:
        int first() const { return mFirst; }
        int count() const { return mCount; }
        int parts() const { return mParts; }
        void sums(int part, Sums &sums) const;

    private:
        friend class TimeGlyphColumns;
        int mFirst = 0;
        int mCount = 0;
        int mParts = 0;
        // The capacity and the hits of each category, per part.
        int mLanes = 1;
        std::vector<float> mSums;
        std::vector<bool> mRescaled;
    };
    // The sums of the parts of samples first .. first + count - 1. The last
    // split made is kept with the layout while it takes a fraction of the
    // rows' memory: a glyph painted again at the same width then adds no
    // row up, and reads a few bytes a column instead of all its rows. A
    // layout never changes, and samples written since have a layout of
    // their own, so what is kept holds while the layout is used.
    std::shared_ptr<const Split> split(int first, int count, int parts) const;

private:
    struct Run
    {
        qint32 start = 0;
        qint32 count = 0;
        // The run's first row.
        size_t row = 0;
        qint32 lastIndex() const { return start + count - 1; }
    };

    // Lanes per row: the capacity and the categories, rounded up to 4, 8 or
    // 16 so that a row adds as a few vectors.
    int mWidth = 4;
    bool mUsable = true;
    quint64 mStamp = 0;
    int mRescaledWithHits = 0;
    std::vector<CategoryRef> mCategories;
    std::vector<Run> mRuns;
    enum FillResult { Done, Wider, TooManyCategories };
    // Writes rows of W lanes from where the fill stands, up to a record
    // whose categories do not fit.
    template<int W>
    FillResult fillRows(const SparseArray<TimeGlyphHitCounts> &samples, Fill &fill);
    // Moves the rows written so far to a layout of twice the lanes, with
    // room for this many.
    void widen(int &width, size_t rows, size_t room);
    // Adds this layout's own rows of samples first to last to the lanes.
    void addStretch(size_t &run, qint32 firstSample, qint32 lastSample, float *lanes) const;
    // Notes a set record that is rescaled.
    void addRescaled(qint32 sample, const TimeGlyphHitCounts &record);

    struct FreeRows
    {
        FreeRows() noexcept
            : bytes(0)
        {
        }
        explicit FreeRows(size_t allocated) noexcept
            : bytes(allocated)
        {
        }
        void operator()(float *rows) const;
        // What was allocated.
        size_t bytes;
    };
    using Rows = std::unique_ptr<float[], FreeRows>;
    // Room for rows, not cleared: every row is written once, whole.
    static Rows makeRows(size_t floats);

    Rows mRows;
    // The samples of the set records that are rescaled, in order, and
    // whether each holds hits.
    std::vector<qint32> mRescaledSamples;
    std::vector<bool> mRescaledHits;

    // A patched layout's rows: those of the layout it patches (never a
    // patched one itself), but for the samples written since, whose rows
    // it holds, as wide as a row gets, in order of sample. Its runs and
    // rows are the base's.
    struct Patch
    {
        qint32 sample = 0;
        float row[MaxCategories + 1];
    };
    std::shared_ptr<const TimeGlyphColumns> mBase;
    std::vector<Patch> mPatches;
    mutable std::shared_ptr<const Split> mSplit;
};
