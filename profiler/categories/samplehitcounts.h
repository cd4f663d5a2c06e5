#pragma once

#include "profiler/categories/hitcounts.h"

#include <QtGlobal>

// One element of a merged node's per-sample arrays: the HitCounts of one
// sample, packed. The merge gives nearly every element what one sample's
// frames give a node, one category in both tables and as the category,
// with small counts; that is held here in 24 bytes, not a HitCounts' 56,
// as millions of elements make most of a merged tree's heap. Any other
// value spills to a HitCounts of its own, and comes back once it fits
// again, so the packed form is the only form of the values it can hold.
//
// The first word is 0 for the empty HitCounts (nothing at all); the
// category's address with the low bit set for a packed value (category
// objects are aligned, so the bit is free, and a null category is the bit
// alone), whose counts the four numbers hold; or the address of the spilled
// HitCounts, the numbers then 0.
class SampleHitCounts
{
public:
    SampleHitCounts() = default;
    explicit SampleHitCounts(const HitCounts &hits) { assign(hits); }
    SampleHitCounts(const SampleHitCounts &other) { copyFrom(other); }
    SampleHitCounts(SampleHitCounts &&other) noexcept { takeFrom(other); }
    SampleHitCounts &operator=(const SampleHitCounts &other)
    {
        if (&other != this) {
            release();
            copyFrom(other);
        }
        return *this;
    }
    SampleHitCounts &operator=(SampleHitCounts &&other) noexcept
    {
        if (&other != this) {
            release();
            takeFrom(other);
        }
        return *this;
    }
    SampleHitCounts &operator=(const HitCounts &hits)
    {
        assign(hits);
        return *this;
    }
    ~SampleHitCounts() { release(); }

    // As HitCounts::isEmpty: every value of both tables is 0.
    bool isEmpty() const
    {
        if (mWord == 0)
            return true;
        if (isPacked())
            return mActive == 0 && mSleeping == 0;
        return spilled()->isEmpty();
    }
    // The value needs a HitCounts of its own.
    bool isSpilled() const { return mWord != 0 && !isPacked(); }

    // The plain value.
    HitCounts hits() const;
    // The plain value without a copy of a spilled one: the spilled
    // HitCounts, or the scratch made the packed value.
    const HitCounts &plain(HitCounts &scratch) const
    {
        if (isSpilled())
            return *spilled();
        scratch = hits();
        return scratch;
    }

    void assign(const HitCounts &hits);
    void assign(HitCounts &&hits);
    // Applies a change to the plain value.
    template<typename Change> void change(Change change)
    {
        if (isSpilled()) {
            change(*spilled());
            if (packs(*spilled()))
                assign(HitCounts(*spilled()));
            return;
        }
        HitCounts h = hits();
        change(h);
        assign(std::move(h));
    }
    SampleHitCounts &operator+=(const HitCounts &other)
    {
        change([&other](HitCounts &h) { h += other; });
        return *this;
    }

    // As HitCounts::addHits; in place while the value stays packed, as it
    // does for every sample node merged.
    void addHits(qint64 activeTotal, qint64 sleepingTotal, qint64 activeSelf, qint64 sleepingSelf,
                 CategoryRef c)
    {
        if (mWord == 0 || (isPacked() && packedCategory() == c)) {
            qint32 active, sleeping, activeSelfSum, sleepingSelfSum;
            if (!__builtin_add_overflow(mActive, activeTotal, &active)
                && !__builtin_add_overflow(mSleeping, sleepingTotal, &sleeping)
                && !__builtin_add_overflow(mActiveSelf, activeSelf, &activeSelfSum)
                && !__builtin_add_overflow(mSleepingSelf, sleepingSelf, &sleepingSelfSum)) {
                mWord = tagged(c);
                mActive = active;
                mSleeping = sleeping;
                mActiveSelf = activeSelfSum;
                mSleepingSelf = sleepingSelfSum;
                return;
            }
        }
        change([&](HitCounts &h) {
            h.addHits(activeTotal, sleepingTotal, activeSelf, sleepingSelf, c);
        });
    }
    // Adds to the self hits alone, as adding to HitCounts' fields does.
    void addSelfHits(qint64 active, qint64 sleeping)
    {
        if (isPacked()) {
            qint32 activeSum, sleepingSum;
            if (!__builtin_add_overflow(mActiveSelf, active, &activeSum)
                && !__builtin_add_overflow(mSleepingSelf, sleeping, &sleepingSum)) {
                mActiveSelf = activeSum;
                mSleepingSelf = sleepingSum;
                return;
            }
        }
        change([active, sleeping](HitCounts &h) {
            h.activeSelfHits += active;
            h.sleepingSelfHits += sleeping;
        });
    }

    // Whether a HitCounts is held without a spill.
    static bool packs(const HitCounts &hits);

private:
    bool isPacked() const { return (mWord & 1) != 0; }
    CategoryRef packedCategory() const
    {
        return CategoryRef(reinterpret_cast<const CategoryObject *>(mWord & ~quintptr(1)));
    }
    static quintptr tagged(CategoryRef c) { return reinterpret_cast<quintptr>(c.object()) | 1; }
    HitCounts *spilled() const { return reinterpret_cast<HitCounts *>(mWord); }
    void setPacked(const HitCounts &hits);
    void release()
    {
        if (isSpilled())
            delete spilled();
    }
    // This element is released.
    void copyFrom(const SampleHitCounts &other)
    {
        mWord = other.isSpilled() ? reinterpret_cast<quintptr>(new HitCounts(*other.spilled()))
                                  : other.mWord;
        mActive = other.mActive;
        mSleeping = other.mSleeping;
        mActiveSelf = other.mActiveSelf;
        mSleepingSelf = other.mSleepingSelf;
    }
    void takeFrom(SampleHitCounts &other)
    {
        mWord = other.mWord;
        mActive = other.mActive;
        mSleeping = other.mSleeping;
        mActiveSelf = other.mActiveSelf;
        mSleepingSelf = other.mSleepingSelf;
        other.mWord = 0;
        other.mActive = other.mSleeping = other.mActiveSelf = other.mSleepingSelf = 0;
    }

    quintptr mWord = 0;
    qint32 mActive = 0;
    qint32 mSleeping = 0;
    qint32 mActiveSelf = 0;
    qint32 mSleepingSelf = 0;
};

// No pointer into itself: arrays may move it by its bytes.
Q_DECLARE_TYPEINFO(SampleHitCounts, Q_MOVABLE_TYPE);

static_assert(sizeof(SampleHitCounts) == sizeof(void *) + 16,
              "per-sample hits are held per node and sample: a word and four 32-bit counts");
